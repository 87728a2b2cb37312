// The places at which the ribbons of a family must stop.

#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"

namespace {

// Distances between the two ends of an exit, in resolutions.
constexpr double kSuspectDistance = 100;
// With a resolution of 0.001, ends up to 0.1 apart are accepted at once, and refusal becomes
// possible only beyond 2.
constexpr double kRefusedDistance = 2000;

ZIMMathPoint PointOf(const ZIMVertex& iVertex) {
  const ZIMMacroPoint* point = iVertex.GetMacroPoint();
  if (point && point->GetNbPoints() > 0) return point->GetMathPoint();
  Trace(point ? "SetExitContact : pas de Point dans le MacroPoint" : "SetExitContact : Pas de MacroPoint associe");
  ThrowInternalError(kCodeImpossibleState);
}

// Compares the end vertices of the first two contacts. Fewer than two contacts, or a missing end
// vertex, count as not meeting.
bool DoEndsMeet(const ZIMSupContacts& iContacts, const ZIMTopRibMacroTool& iMacroTool) {
  ZIM_RETURN_IF_NULL(iContacts.size() >= 2, false);
  const ZIMVertex* first = iContacts[0].GetEndVertex();
  const ZIMVertex* second = iContacts[1].GetEndVertex();
  ZIM_RETURN_IF_NULL(first && second, false);
  const double distance = PointOf(*first).DistanceTo(PointOf(*second));
  const ZIMBody* body = iMacroTool.GetCreationBody();
  const double resolution = body->GetFactory()->GetResolution();
  if (distance <= kSuspectDistance * resolution) return true;

  // The gaps are computed only for ends that are suspiciously far apart; they say how much
  // distance the vertices themselves can account for.
  double firstGap = -1, secondGap = -1;
  ComputeGapOnVertex(iMacroTool.GetSoftwareConfiguration(), first, body, firstGap);
  ComputeGapOnVertex(iMacroTool.GetSoftwareConfiguration(), second, body, secondGap);
  const bool isBeyondGaps = distance > firstGap + secondGap;
  // Both limits must be exceeded. With a resolution of 0.001, a distance of 3 is refused for gaps
  // of 1 and 1, but accepted for gaps of 2 and 2.
  const bool isRefused = isBeyondGaps && distance > kRefusedDistance * resolution;
  Trace(isBeyondGaps ? "SetExitContact : exit foireuse avec dist = " : "SetExitContact : exit avec dist = ", distance,
        isRefused ? " refusee" : "");
  Trace("SetExitContact : dist1 = ", firstGap, " et dist2 = ", secondGap);
  return !isRefused;
}

}  // namespace

// The number returned is the rank of the new exit, counted from 1, which GetExitNuplet takes.
// Clearing the exits of a ribbon can shift it.
int ZIMTopRibMacroTool::SetExitNuplet(ZIMTopRibNuplet* iSection, int iRibbonNumber, ZIMTopRib* iRibbon) {
  _ExitSections.Append(ExitSection{iSection, iRibbonNumber, iRibbon});
  return _ExitSections.Size();
}

ZIMTopRibNuplet* ZIMTopRibMacroTool::GetExitNuplet(int iExit, ZIMTopRib** oRibbon) const {
  const ExitSection& exit = _ExitSections[iExit];
  if (oRibbon) *oRibbon = exit.ribbon;
  ZIM_RETURN_IF_NULL(exit.section, nullptr);
  return exit.section;
}

// The first exit recorded for the ribbon gives the number; 0 means that it has none.
int ZIMTopRibMacroTool::GetNumRibOfExit(const ZIMTopRib* iRibbon) const {
  for (const ExitSection& exit : _ExitSections)
    if (exit.ribbon == iRibbon) return exit.ribbonNumber;
  return 0;
}

void ZIMTopRibMacroTool::SwapExitNuplet(int iExit, ZIMTopRibNuplet* iSection) {
  if (iExit <= _ExitSections.Size()) _ExitSections[iExit].section = iSection;
}

// Only the first exit with this ribbon number gets the new section, whereas
// ClearExitNupletsFromRibbon removes all that carry the number.
void ZIMTopRibMacroTool::SwapExitNuplet(ZIMTopRibNuplet* iSection, int iRibbonNumber) {
  for (ExitSection& exit : _ExitSections) {
    if (exit.ribbonNumber != iRibbonNumber) continue;
    exit.section = iSection;
    return;
  }
}

void ZIMTopRibMacroTool::ClearExitNupletsFromRibbon(int iRibbonNumber) {
  if (iRibbonNumber > 0)
    _ExitSections.RemoveIf([&](const ExitSection& iExit) { return iExit.ribbonNumber == iRibbonNumber; });
}

// Takes ownership in every case: a refused contact is destroyed on return. Below the version level
// tested, the distance is not checked and whatever is not null is kept.
bool ZIMTopRibMacroTool::SetExitContact(std::unique_ptr<ZIMSupContacts> iContacts) {
  const bool isChecked =
      HasLevel(ZIMQRXVersionLevel_Fillet_R16SP5, GetSoftwareConfiguration(), "ZIMTopRibMacroTool::SetExitContact");
  ZIM_RETURN_IF_NULL(iContacts, false);
  if (isChecked && !DoEndsMeet(*iContacts, *this)) return false;
  _ExitContacts.push_back(std::move(iContacts));
  return true;
}

// The macro tool keeps ownership, so the pointer holds only until that contact is released or
// cleared.
ZIMSupContacts* ZIMTopRibMacroTool::GetExitContact(int iExit) const {
  ZIM_ASSERT(iExit > 0 && iExit <= GetNbExitContact());
  return _ExitContacts[iExit - 1].get();
}

// Dropping the returned vector destroys the contacts; an index of 0 clears them all.
void ZIMTopRibMacroTool::ClearExitContact(int iExit) { ReleaseExitContact(iExit); }

// Hands ownership to the caller: 0 releases every contact, a valid rank just that one, and other
// values give an empty vector.
std::vector<std::unique_ptr<ZIMSupContacts>> ZIMTopRibMacroTool::ReleaseExitContact(int iExit) {
  std::vector<std::unique_ptr<ZIMSupContacts>> released;
  if (iExit == 0) {
    released.swap(_ExitContacts);
  } else if (iExit > 0 && iExit <= GetNbExitContact()) {
    released.push_back(std::move(_ExitContacts[iExit - 1]));
    // Later contacts move down by one: after rank 1 of 3 is released, the former rank 2 answers to
    // 1.
    _ExitContacts.erase(_ExitContacts.begin() + (iExit - 1));
  }
  return released;
}
