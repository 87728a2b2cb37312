/*
 * Holds what a section keeps for each of its two ends, by side -1 or +1, and passes it on to the
 * code that completes them. Candidates for a switch move in and out by unique_ptr, so one owner
 * has them at a time.
 */
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"

#include <utility>

#include "base/faults.h"
#include "relimitation/ribbons/ZIMRlmRib.h"

ZIMRlmOutNuplet::ZIMRlmOutNuplet() = default;

ZIMRlmOutNuplet::~ZIMRlmOutNuplet() {
  for (const int side : kBothEnds) {
    _Tangents[side].clear();
    _SwitchCandidates[side].reset();
    _PrevExtrVertex[side] = nullptr;
    _Strategies[side] = StrategyForExtrapolation::kNone;
  }
  _BestFace = nullptr;
}

void ZIMRlmOutNuplet::DuplicateContents(ZIMTopRibNuplet* iFrom) {
  ZIMRlmNuplet::DuplicateContents(iFrom);
  ZIM_RETURN_IF_NULL(iFrom);
  auto* source = ToRlmOutNuplet(iFrom);
  // A source of another kind throws only after the base part was copied, so the target is then
  // already changed.
  if (!source || source->GetRlmType() != kRlmOut) ThrowInternalError(kCodeBadDirection);
  // The completion state of the ends belongs to the source alone.
  _BestFace = source->_BestFace;
  _BestFaceCode = source->_BestFaceCode;
}

void ZIMRlmOutNuplet::SetSupportForSwitch(int iSide, std::unique_ptr<ZIMTopRibSupCand> iCandidates) {
  _SwitchCandidates[iSide] = std::move(iCandidates);
}

std::unique_ptr<ZIMTopRibSupCand> ZIMRlmOutNuplet::TakeSupportForSwitch(int iSide) {
  // The move leaves the slot null, so GetSupportForSwitch answers null there until new candidates
  // are set.
  return std::move(_SwitchCandidates[iSide]);
}

void ZIMRlmOutNuplet::SetSpecialCompl(int iSide, bool iIsSpecial) {
  if (!IsADirection(iSide)) ThrowInternalError(kCodeImpossibleState);
  _IsSpecialCompl[iSide] = iIsSpecial;
}

bool ZIMRlmOutNuplet::GetSpecialCompl(int iSide) const {
  if (!IsADirection(iSide)) ThrowInternalError(kCodeImpossibleState);
  return _IsSpecialCompl[iSide];
}

void ZIMRlmOutNuplet::SetExtrapolationTangents(int iSide, std::vector<ZIMMathDirection> iTangents) {
  _Tangents[iSide] = std::move(iTangents);
}
