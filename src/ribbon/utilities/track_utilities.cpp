/*
 * Changes and queries the tracks and link cells of ribbon sections. Sections and supports are
 * numbered from 1.
 */
#include "ribbon/utilities/track_utilities.h"

#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"

ZIMCell* UpdateTrack(const ZIMListPtrZIMTopRibNuplet& iSections, int iStart, int iSupport, ZIMCell* iTrack, int iStep) {
  ZIM_RETURN_IF_NULL(iStart >= 1 && iStart <= iSections.Size() && iSections[iStart], nullptr);
  ZIMCell* former = iSections[iStart]->SwapTrack(iSupport, iTrack);
  // A zero step would keep the loop below on the same index, so only the first section changes. A
  // negative step walks back.
  if (iStep == 0) return former;
  // The neighbours that shared the former track follow, up to the first one that has another.
  for (int index = iStart + iStep; index >= 1 && index <= iSections.Size(); index += iStep) {
    ZIMTopRibNuplet* section = iSections[index];
    // With tracks A, A, B, A, a start at 1 and a step of 1, sections 1 and 2 change; the walk
    // stops at 3, so the A of section 4 stays.
    if (!section || section->GetTrack(iSupport) != former) break;
    section->SwapTrack(iSupport, iTrack);
  }
  return former;
}

int FindSuppFromLinkCell(ZIMTopRib* iRibbon, int iIndex, ZIMCell* iCell) {
  ZIM_RETURN_IF_NULL(iRibbon, 0);
  ZIMTopRibNuplet* section = iRibbon->GetNuplet(iIndex);
  // The lowest support wins, whichever end matches. A null iCell matches the first support with an
  // end that has no link cell.
  for (int support = 1; support <= section->GetDimension(); ++support) {
    for (const int end : kBothEnds) {
      if (section->GetSupContact(end, support).GetLinkCell() == iCell) return support;
    }
  }
  return 0;
}

bool HasContacts(int iEnds, int iSupport, const ZIMListPtrZIMTopRibNuplet& iSections, int iFrom, int iTo,
                 ZIMListPtrZIMCell* oCells) {
  bool hasLink = false;
  const auto read = [&](int iIndex, int iEnd) {
    ZIMTopRibNuplet* section = iSections[iIndex];
    ZIM_RETURN_IF_NULL(section);
    ZIMCell* link = section->GetSupContact(iEnd, iSupport).GetLinkCell();
    // The start's cell comes before the end's when both are read. A missing section is reported
    // and appends nothing.
    if (oCells) oCells->Append(link);
    hasLink = hasLink || link;
  };
  if (iEnds == kAtStart || iEnds == kBothDirections) read(iFrom, kAtStart);
  if (iEnds == kAtEnd || iEnds == kBothDirections) read(iTo, kAtEnd);
  return hasLink;
}
