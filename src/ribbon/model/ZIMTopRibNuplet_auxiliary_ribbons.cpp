// The ribbons that continue a section where one of its supports ran out.

#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

/// The link cell at which an extrapolation, whose last section is at iRibEnd, starts.
ZIMCell* FirstLinkCell(const ZIMTopRib* iRibbon, int iRibEnd, int iSupport) {
  // The last section is at iRibEnd, so the first one is at the opposite end, and its link cell is
  // asked for on that side too.
  ZIMTopRibNuplet* first = iRibbon->GetEndNuplet(-iRibEnd);
  ZIM_RETURN_IF_NULL(first, nullptr);
  return first->GetContactLinkCell(-iRibEnd, iSupport);
}

/// The cell when it lies on the support; for an edge that does not, its only vertex that does; else null.
ZIMCell* PartOnSupport(ZIMCell* iCell, const ZIMTopRibSupport& iSupport, const ZIMSoftwareConfiguration* iConfig) {
  const ZIMCell* cell = iSupport.GetSuppCell();
  const ZIMCell* old = iSupport.GetOldSuppCell();
  // The support's old cell takes precedence only if the configuration asks for it. The vertex test
  // further down uses the present cell in either case.
  const ZIMCell* carrier = old && ZIMComplementairesFixed(iConfig) ? old : cell;
  if (!carrier || iCell->LiesOn(carrier)) return iCell;

  const ZIMEdge* edge = ZIMCast<ZIMEdge>(iCell);
  if (!edge) return nullptr;
  ZIMVertex* start = Required(edge->GetStartVertex());
  ZIMVertex* end = Required(edge->GetEndVertex());
  // If both vertices lie on the support, or neither does, there is no single one to choose, and
  // the result is null.
  if (!cell || start->LiesOn(cell) == end->LiesOn(cell)) return nullptr;
  return start->LiesOn(cell) ? start : end;
}

}  // namespace

ZIMTopRib* ZIMTopRibNuplet::GetExtrapolationEdgeRibbon(int iEnd, int iSupport, int* oRibEnd,
                                                       short* oOrientation) const {
  RequireDirection(iEnd);
  // The table is created by the first setter, so an empty one means that nothing was ever set. The
  // outputs are then left untouched, and a caller that reads them must initialise them.
  if (_Extrapolations.empty()) return nullptr;
  const Extrapolation& extrapolation = _Extrapolations[SlotIndex(iSupport)][iEnd];
  if (oRibEnd) *oRibEnd = extrapolation.ribbonEnd;
  if (oOrientation) *oOrientation = extrapolation.orientation;
  return extrapolation.ribbon;
}

ZIMTopRib* ZIMTopRibNuplet::StealExtrapolationEdgeRibbon(int iEnd, int iSupport, int* oRibEnd, short* oOrientation) {
  if (!GetExtrapolationEdgeRibbon(iEnd, iSupport, oRibEnd, oOrientation)) return nullptr;
  // Detaches the ribbon without deleting it, which leaves that to the caller. The contact cell,
  // ribbon end and orientation stay as stored.
  return std::exchange(_Extrapolations[SlotIndex(iSupport)][iEnd].ribbon, nullptr);
}

// The end and orientation are checked only with a ribbon, since removal passes kAtNoEnd and
// kNoOrientation. A ribbon already in place is replaced but not deleted.
void ZIMTopRibNuplet::SetExtrapolationEdgeRibbon(int iEnd, int iSupport, ZIMTopRib* iRibbon, int iRibEnd,
                                                 short iOrientation) {
  RequireDirection(iEnd);
  if (iRibbon && !(IsADirection(iRibEnd) && IsADirection(iOrientation))) ThrowInternalError(kCodeImpossibleState);
  _Extrapolations.resize(_Slots.size());
  // This reference stays valid through the calls below: SetExtrapolationContactCell resizes the
  // table to the size it already has, which moves nothing.
  Extrapolation& extrapolation = _Extrapolations[SlotIndex(iSupport)][iEnd];

  if (iRibbon && !extrapolation.isContactFromRibbon)
    SetExtrapolationContactCell(iEnd, iSupport, FirstLinkCell(iRibbon, iRibEnd, iSupport), true);
  // When the ribbon goes, its starting cell is stored as the contact, for
  // GetExtrapolationContactCell to return from then on. This must happen before the ribbon pointer
  // is overwritten below.
  if (!iRibbon && extrapolation.ribbon)
    SetExtrapolationContactCell(iEnd, iSupport, FirstLinkCell(extrapolation.ribbon, extrapolation.ribbonEnd, iSupport),
                                true);
  extrapolation.ribbon = iRibbon;
  extrapolation.ribbonEnd = iRibEnd;
  extrapolation.orientation = iOrientation;
}

// True means that no ribbon is left, including when there was none; false means that a finished
// one was kept.
bool ZIMTopRibNuplet::RemoveExtrapolationEdgeRibbon(int iEnd, int iSupport, bool iKeepIfDone) {
  RequireDirection(iEnd);
  const bool isKept = iKeepIfDone && QueryEdgeExtrapolationDone(iEnd, iSupport);
  ZIMTopRib* ribbon = GetExtrapolationEdgeRibbon(iEnd, iSupport);
  if (!ribbon) return true;
  if (isKept) return false;
  // Detaching comes before deletion, because it still reads the ribbon's first section to store
  // the contact cell.
  SetExtrapolationEdgeRibbon(iEnd, iSupport, nullptr, kAtNoEnd, kNoOrientation);
  DeleteWithMacroTool(ribbon);
  return true;
}

ZIMTopRibNuplet* ZIMTopRibNuplet::GetLastExtrapolationEdgeNuplet(int iEnd, int iSupport, int* oIndex) const {
  int ribbonEnd = 0;
  const ZIMTopRib* ribbon = GetExtrapolationEdgeRibbon(iEnd, iSupport, &ribbonEnd);
  if (!ribbon) return nullptr;
  const int index = ribbon->GetEndNupletIndex(ribbonEnd);
  if (oIndex) *oIndex = index;
  return ribbon->GetNuplet(index);
}

// Without another section given, the last one of the extrapolation ribbon is taken, and iOtherEnd
// is replaced by that ribbon's end. The two ends meet if they share a vertex or, with
// iUseTopology, if the vertex of one lies on the track or the end vertex of the other.
bool ZIMTopRibNuplet::QueryEdgeExtrapolationDone(int iEnd, int iSupport, ZIMTopRibNuplet* iOther, int iOtherEnd,
                                                 bool iUseTopology) {
  if (!iOther && GetExtrapolationEdgeRibbon(iEnd, iSupport, &iOtherEnd))
    iOther = GetLastExtrapolationEdgeNuplet(iEnd, iSupport);
  if (!iOther) return false;

  ZIMVertex* own = GetEndVertex(iEnd, 1);
  ZIMVertex* other = iOther->GetEndVertex(iOtherEnd, 1);
  if (own == other) return true;
  if (!iUseTopology) return false;

  const auto liesOn = [&](const ZIMVertex* iVertex, ZIMCell* iTrack, ZIMCell* iEndVertex) {
    ZIMListPtrZIMCell hosts;
    // A null vertex leaves the list of hosts empty.
    if (iVertex) GetTopologicalOperator()->GetAllCellSupports(iVertex, hosts);
    return hosts.Contains(iTrack) || hosts.Contains(iEndVertex);
  };
  return liesOn(own, iOther->GetTrack(1), other) || liesOn(other, GetTrack(1), own);
}

// A null cell clears the contact, but a cell with no part on the support, or a removed one,
// changes nothing: the return comes before anything is stored. The parameter is touched only with
// iSetParam, and a null iParam then erases it.
void ZIMTopRibNuplet::SetExtrapolationContactCell(int iEnd, int iSupport, ZIMCell* iCell, bool iIsFromRibbon,
                                                  const ZIMCrvParam* iParam, bool iSetParam) {
  RequireDirection(iEnd);
  if (iCell) {
    Required(_Tool);
    iCell = PartOnSupport(iCell, *GetSupp(iSupport), GetSoftwareConfiguration());
    if (!iCell || iCell->IsRemoved()) return;
  }
  _Extrapolations.resize(_Slots.size());
  Extrapolation& extrapolation = _Extrapolations[SlotIndex(iSupport)][iEnd];
  extrapolation.contactCell = iCell;
  extrapolation.isContactFromRibbon = iIsFromRibbon;
  if (iSetParam) extrapolation.contactParam = iParam ? std::optional(*iParam) : std::nullopt;
}

ZIMCell* ZIMTopRibNuplet::GetExtrapolationContactCell(int iEnd, int iSupport, bool* oIsFromRibbon) const {
  RequireDirection(iEnd);
  if (_Extrapolations.empty()) return nullptr;
  const Extrapolation& extrapolation = _Extrapolations[SlotIndex(iSupport)][iEnd];
  if (oIsFromRibbon) *oIsFromRibbon = extrapolation.isContactFromRibbon;
  // The stored cell counts only without a ribbon. With one, the cell is read from the ribbon's
  // first section at each call, and must lie on the support as a whole; no vertex is taken in its
  // place.
  if (!extrapolation.ribbon) return extrapolation.contactCell;

  ZIMCell* link = FirstLinkCell(extrapolation.ribbon, extrapolation.ribbonEnd, iSupport);
  if (!link) return nullptr;
  Required(_Tool);
  const ZIMCell* cell = GetSupp(iSupport)->GetSuppCell();
  return !cell || link->LiesOn(cell) ? link : nullptr;
}

// The outputs are written only when a parameter is stored, so the caller must set oIsFound to
// false beforehand.
void ZIMTopRibNuplet::GetCrvParamOnExtrapolationContactCell(int iEnd, int iSupport, ZIMCrvParam& oParam,
                                                            bool& oIsFound) const {
  RequireDirection(iEnd);
  if (_Extrapolations.empty()) return;
  if (const std::optional<ZIMCrvParam>& param = _Extrapolations[SlotIndex(iSupport)][iEnd].contactParam) {
    oParam = *param;
    oIsFound = true;
  }
}

void ZIMTopRibNuplet::SetCompletionRibbon(int iEnd, ZIMTopRib* iRibbon) {
  // Setting the same ribbon again would delete it just below and then store the dead pointer, so
  // it is refused. Any other ribbon replaces the old one, which is deleted; null only deletes.
  if (iRibbon && iRibbon == _CompletionRibbons[iEnd]) ThrowInternalError(kCodeBadGeometry);
  DeleteCompletionRibbon(iEnd);
  _CompletionRibbons[iEnd] = iRibbon;
}

void ZIMTopRibNuplet::DeleteCompletionRibbon(int iEnd) {
  if (!IsADirection(iEnd)) ThrowInternalError(kCodeBadGeometry);
  // The slot is emptied before the deletion starts, so the section no longer points to the ribbon
  // while it is being destroyed.
  DeleteWithMacroTool(std::exchange(_CompletionRibbons[iEnd], nullptr));
}
