// Rewinding a relimitation ribbon whose end became complete but led nowhere: the end goes back to a section that still
// has candidate supports, so that propagation can try another way. Also the section of the ribbon to relimit that the
// exported part of an end touches.

#include <algorithm>
#include <cstdlib>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/end_sections.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMFace.h"

namespace {

constexpr ZIMTopRibPropagation kNormal = ZIMTopRibPropagation::kNormal;

/// Raised when a ribbon has rewound more sections than allowed over its life.
constexpr const char* kTooManyRewoundKey = "TopOpInDraftRelimitation_ERR_6156";

}  // namespace

bool ZIMRlmRib::Rewind(int iDir) {
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  const int relimiting = macroTool->GetRelimitingSupport();

  // Never back over the exported part.
  int limit = 0, end = 0;
  if (iDir == kForward) {
    limit = std::max(GetStartOfRib(), LastExported(kForward));
    end = GetEndOfRib();
  } else {
    limit = LastExported(kBackward);
    if (limit == 0) limit = GetEndOfRib();
    end = GetStartOfRib();
  }
  if (end == 0) return false;
  ZIMRlmNuplet* endSection = GetRlmNuplet(end);
  if (!endSection || !endSection->IsComplete(iDir, relimiting)) return false;

  int index = end - iDir;
  for (;; index -= iDir) {
    if (index * iDir < limit * iDir) return false;
    ZIMTopRibNupletCand* candidates = GetSupportCandidates(iDir, kNormal, GetNuplet(index), false);
    ZIM_RETURN_IF_NULL(candidates, false);
    if (candidates->HasCandidate()) break;
  }

  if (iDir == kForward)
    SetEndOfRib(index, kForward);
  else
    SetStartOfRib(index);
  _NbRewNup += std::abs(end - index);
  if (_NbRewNup > kMaxRewoundNuplets) throw ZIMTopOpInError(kTooManyRewoundKey);
  if (!HasToPropag(iDir)) ThrowInternalError(kCodeImpossibleState);
  UnsetInvalidEnd(iDir, 0);
  return true;
}

bool ZIMRlmRib::RewindFrom(int iDir, int iFrom) {
  if (iFrom < GetStartOfRib() || iFrom > GetEndOfRib()) ThrowInternalError(kCodeImpossibleState);

  // The one section to examine, and the far end that it is not to pass.
  int index = 0;
  if (iDir == kForward) {
    index = std::max({iFrom, LastExported(kForward), GetStartOfRib()});
  } else {
    index = LastExported(kBackward);
    if (index == 0) index = std::min(iFrom, GetEndOfRib());
  }
  const int far = GetEndNupletIndex(iDir);
  if (far == 0 || index * iDir > far * iDir) return false;

  auto* section = ToRlmNuplet(GetNuplet(index));
  ZIM_RETURN_IF_NULL(section, false);
  ZIMTopRibNupletCand* candidates = GetSupportCandidates(iDir, kNormal, section, false);
  ZIM_RETURN_IF_NULL(candidates, false);
  if (!candidates->HasCandidate()) return false;

  // A candidate on the surface of its present relimiting face would only lead the same way again.
  const int relimiting = section->GetRlmIndex();
  const ZIMFace* face = section->GetRlmFace();
  if (const ZIMTopRibSupCand* relimitingCandidates = candidates->ReadSupCandidate(relimiting - 1)) {
    for (int position = 1; position <= relimitingCandidates->GetNbSupportCandidates(); ++position) {
      const ZIMTopRibSupport* candidate = relimitingCandidates->ReadSupportCandidate(position);
      auto* candidateFace = candidate ? ZIMCast<ZIMFace>(candidate->GetSuppCell()) : nullptr;
      if (candidateFace && face && candidateFace->GetSurface() == face->GetSurface()) return false;
    }
  }

  if (iDir == kForward)
    SetEndOfRib(index, kForward);
  else
    SetStartOfRib(index);
  SetDirection(iDir, true);
  UnsetInvalidEnd(iDir, 0);
  return true;
}

void ZIMRlmRib::TryRewind(int iDir, int iExtrDir, ZIMRlmRib* ioRibbon, ZIMRlmNuplet* iFirst, ZIMRlmNuplet* iSecond,
                          bool& oFailed) {
  ZIM_RETURN_IF_NULL(ioRibbon && iFirst && iSecond);
  if (!IsADirection(iDir) || !IsADirection(iExtrDir)) ThrowInternalError(kCodeImpossibleState);

  const int from = iDir == kForward ? ioRibbon->GetStartOfRib() : ioRibbon->GetEndOfRib();
  if (ioRibbon->HasIndex(from) && ToRlmOutNuplet(ioRibbon->GetNuplet(from))) {
    oFailed = true;
    return;
  }
  oFailed = !ioRibbon->RewindFrom(iDir, from);
  if (!oFailed) oFailed = !ioRibbon->StepOver(iDir, 1);
}

int ZIMRlmRib::FindOriginalNuplet(int iDir, int& oOrientation, int* oSupport, bool iAll) {
  oOrientation = 0;
  int index = LastExported(iDir);
  if (index == 0) return 0;
  ZIM_RETURN_IF_NULL(_RibToRelimit, 0);

  for (; HasIndex(index); index -= iDir) {
    ZIMTopRibNuplet* section = GetNuplet(index);
    ZIMVertex* vertex = section->GetEndVertex(iDir, 1);
    ZIMCell* track = section->GetTrack(1, &oOrientation);
    int support = 0, touched = 0, touchedOrientation = 0;
    if (_RibToRelimit->TouchRib(track, vertex, support, touched, touchedOrientation, !iAll)) {
      oOrientation *= touchedOrientation;
      if (oSupport) *oSupport = support;
      return touched;
    }
    if (!iAll) return 0;
  }
  return 0;
}
