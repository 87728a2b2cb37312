/*
 * Keeps what is known of the joint between two sections, support by support and as a whole. Merge
 * folds each record into the whole, at once in SetSupp or from scratch in Completed, once
 * RemoveSupp or UnLock has marked the totals as out of date. The setters for the start and the end
 * of a track share the same helpers, which also write the trace. A record counts a reference on
 * its common cell, while its geometry, vertex and supports are plain pointers.
 */
#include "ribbon/model/ZIMTopRibNupletConnexion.h"

#include <algorithm>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "topology/ZIMCell.h"

namespace {

void Merge(ZIMJointMeasures& ioAll, const ZIMJointMeasures& iOne) {
  for (int measure = 0; measure < kNbJointMeasures; ++measure) {
    int& flags = ioAll.flags[measure];
    // Failure is 0, so a plain OR would lose it: 0 | 1 gives 1. It is therefore tested on both
    // sides and, once reached, stays. Otherwise the bits add up, and 1 with 2 gives 3.
    if (flags != kJointFailed) flags = iOne.flags[measure] == kJointFailed ? kJointFailed : flags | iOne.flags[measure];
    ioAll.gaps[measure] = std::max(ioAll.gaps[measure], iOne.gaps[measure]);
  }
  ioAll.maxGap = std::max(ioAll.maxGap, iOne.maxGap);
}

using OptionalDeformation = std::optional<ZIMTopRibSuppConnexion::Deformation>;

void SetDeformation(OptionalDeformation& ioData, const char* iName, const ZIMCrvParam& iOnTrack,
                    const ZIMSurParam& iTarget, const ZIMCrvParam* iOnEdgeCurve) {
  // Data already present is kept and overwritten field by field, so an earlier parameter on the
  // edge curve survives a call that gives none.
  if (!ioData) ioData.emplace();
  ioData->onTrack = iOnTrack;
  ioData->target = iTarget;
  if (iOnEdgeCurve) ioData->onEdgeCurve = *iOnEdgeCurve;

  if (!ZIMTopRibObject::GetTraceOption()) return;
  Trace(iName);
  Trace("   iParamOnTrack : ", iOnTrack);
  Trace("   iTargetParam   : ", iTarget.GetParamU(), "  ,  ", iTarget.GetParamV());
  if (iOnEdgeCurve)
    Trace("   iParamOnEC    : ", *iOnEdgeCurve);
  else
    Trace("   Pas de iParamOnEC");
}

void RemoveDeformation(OptionalDeformation& ioData, const char* iName) {
  if (ioData && ZIMTopRibObject::GetTraceOption()) Trace(iName);
  ioData.reset();
}

void SetHermetisation(std::optional<ZIMCrvParam>& oData, const char* iName, const ZIMCrvParam& iOnTrack) {
  oData = iOnTrack;
  if (!ZIMTopRibObject::GetTraceOption()) return;
  Trace(iName);
  Trace("   iParamHermOnTrack : ", iOnTrack);
}

}  // namespace

ZIMTopRibSuppConnexion::ZIMTopRibSuppConnexion(ZIMGeometry* iCommonGeometry, short iDimension,
                                               ZIMTopRibSupport* iPrevious, ZIMTopRibSupport* iNext)
    : _CommonGeometry(iCommonGeometry), _Dimension(iDimension), _Supports{iPrevious, iNext} {}

// Without a cell the geometry stays null and the dimension keeps its default, kFaceDimension.
ZIMTopRibSuppConnexion::ZIMTopRibSuppConnexion(ZIMCell* iCommonCell, ZIMVertex* iCommonVertex)
    : _CommonVertex(iCommonVertex) {
  if (!iCommonCell) return;
  SetCommonCell(iCommonCell);
  _CommonGeometry = iCommonCell->GetGeometry();
  _Dimension = static_cast<short>(iCommonCell->GetDimension());
}

ZIMTopRibSuppConnexion::~ZIMTopRibSuppConnexion() { UnsetCommonCell(); }

void ZIMTopRibSuppConnexion::SetCommonCell(ZIMCell* iCell) {
  // The new reference is taken before the old one is released, so setting the same cell again
  // cannot drop its last reference in between. The common geometry and dimension are not updated
  // here.
  if (iCell) iCell->AddRef();
  if (_CommonCell) _CommonCell->Release();
  _CommonCell = iCell;
}

ZIMGeometry* ZIMTopRibSuppConnexion::GetCommonGeometry(short* oDimension) const {
  if (oDimension) *oDimension = _Dimension;
  return _CommonGeometry;
}

void ZIMTopRibSuppConnexion::SetDataForDeformationStart(const ZIMCrvParam& iOnTrack, const ZIMSurParam& iTarget,
                                                        const ZIMCrvParam* iOnEdgeCurve) {
  SetDeformation(deformation.start, "ZIMTopRibSuppConnexion::SetDataForDeformationStart", iOnTrack, iTarget,
                 iOnEdgeCurve);
}

void ZIMTopRibSuppConnexion::RemoveDataForDeformationStart() {
  RemoveDeformation(deformation.start, "ZIMTopRibSuppConnexion::RemoveDataForDeformationStart");
}

void ZIMTopRibSuppConnexion::SetDataForHermetisationStart(const ZIMCrvParam& iOnTrack) {
  SetHermetisation(hermetisation.start, "ZIMTopRibSuppConnexion::SetDataForHermetisationStart", iOnTrack);
}

void ZIMTopRibSuppConnexion::SetDataForDeformationEnd(const ZIMCrvParam& iOnTrack, const ZIMSurParam& iTarget,
                                                      const ZIMCrvParam* iOnEdgeCurve) {
  SetDeformation(deformation.end, "ZIMTopRibSuppConnexion::SetDataForDeformationEnd", iOnTrack, iTarget, iOnEdgeCurve);
}

void ZIMTopRibSuppConnexion::RemoveDataForDeformationEnd() {
  RemoveDeformation(deformation.end, "ZIMTopRibSuppConnexion::RemoveDataForDeformationEnd");
}

void ZIMTopRibSuppConnexion::SetDataForHermetisationEnd(const ZIMCrvParam& iOnTrack) {
  SetHermetisation(hermetisation.end, "ZIMTopRibSuppConnexion::SetDataForHermetisationEnd", iOnTrack);
}

ZIMTopRibSuppConnexion* ZIMTopRibNupletConnexion::GetSupp(int iSlot) const {
  return iSlot >= 0 && iSlot < GetNbSupports() ? _Records[iSlot].get() : nullptr;
}

// The merge must come first, as the record is moved away on the next line. Merging only adds: the
// measures of a record replaced here stay in the totals until UnLock and Completed rebuild them.
void ZIMTopRibNupletConnexion::SetSupp(int iSlot, std::unique_ptr<ZIMTopRibSuppConnexion> iRecord) {
  ZIM_RETURN_IF_NULL(iRecord);
  Merge(*this, *iRecord);
  _Records.at(iSlot) = std::move(iRecord);
}

// A maximum or an OR cannot be undone, so the totals are only marked. With gaps of 0.3 and 0.1,
// removing the first record leaves 0.3 until Completed finds 0.1. Unlike GetSupp, a slot out of
// range throws.
void ZIMTopRibNupletConnexion::RemoveSupp(int iSlot) {
  _Records.at(iSlot).reset();
  UnLock();
}

void ZIMTopRibNupletConnexion::Completed() {
  if (_IsCompleted) return;
  // Only the measures go back to their defaults; the records and the two data flags stay. The
  // flags restart at kJointContinuous, since a start at 0 would count as a failure and absorb
  // every record.
  ZIMJointMeasures::operator=({});
  for (const auto& record : _Records)
    if (record) Merge(*this, *record);
  _IsCompleted = true;
}

bool ZIMTopRibNupletConnexion::IsHealingNeeded(ZIMSupportFlags& oSupports) const {
  bool isNeeded = false;
  // Runs over the whole flag array, not just the existing slots: GetSupp gives null beyond them,
  // so the remaining flags are cleared.
  for (int slot = 0; slot < kMaxNbSupports; ++slot) {
    const ZIMTopRibSuppConnexion* record = GetSupp(slot);
    oSupports[slot] = record && record->needsHealing;
    isNeeded |= oSupports[slot];
  }
  return isNeeded;
}
