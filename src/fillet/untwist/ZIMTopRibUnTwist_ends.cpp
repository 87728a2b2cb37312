// Twisted sections at an end of an open fillet ribbon: where the part to export must stop.

#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "fillet/blend/blend_section.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMRibInit.h"
#include "frame/ZIMSupContact.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMFace.h"

namespace {

/// The work of ReplaceTwistedNuplet for one end.
struct TwistedEnd {
  ZIMSoftwareConfiguration* config;
  ZIMBlendRib* rib;
  // The step from the kept sections towards the end, added to section indices: 1 for kForward, -1
  // for kBackward.
  int dir;
  ZIMTopRibPropagation mode;
  int end;
  bool newSearch = false;
  ZIMBlendGeoNuplet* geometry = nullptr;
  // Filled by SameGeometry, which searches from the end inward; FindCandidates bounds its walk
  // with it.
  int sharedTo = 0;
  int kept = 0;
  // Stays 0 when the section found twisted names no support.
  int twistedSupport = 0;

  ZIMBlendNuplet* Section(int iIndex) const { return BlendSectionAt(*rib, iIndex); }
  /// Whether the index lies before the end, or at it, seen from the kept sections.
  bool IsUpToEnd(int iIndex) const { return (end - iIndex) * dir >= 0; }
  // A missing section gives 0, so tests for kSolIn and kSolOut both fail on it.
  int GlobalSolType(int iIndex) const {
    ZIMBlendNuplet* section = Section(iIndex);
    return section ? section->GetGlobalSolType() : 0;
  }

  bool FindCandidates();
  bool IsLeftToTheSpecification();
  bool MayStopOnTheFace();
  bool CutAtTheTwist(bool& oDone);
  bool IsKeptPartOutOnASupport();
};

/// The last section to keep before the twisted ones, and the support whose twist is first met after it.
bool TwistedEnd::FindCandidates() {
  // This search walks inward from the end until a section has kSolIn, and no further than one
  // section past sharedTo. With dir 1, end 9 and sharedTo 6, it tries 8, 7 and 6 and stops at 5 at
  // the latest.
  if (!newSearch) {
    kept = end - dir;
    while (Section(kept) && kept != sharedTo - dir && !(GlobalSolType(kept) & kSolIn)) kept -= dir;
    // The walk ran off the ribbon, so only the end section itself remains a candidate.
    if (!Section(kept)) kept = end - dir;
  } else {
    // This search goes the other way, from just outside the shared geometry towards the end,
    // passing sections that have kSolOut. If it reaches the end, no candidate is left and the loop
    // below does not run.
    kept = Section(sharedTo - dir) ? sharedTo - dir : sharedTo;
    while (kept != end && (GlobalSolType(kept) & kSolOut)) kept += dir;
  }
  for (int index = kept + dir; IsUpToEnd(index); index += dir) {
    ZIMBlendNuplet* section = Section(index);
    if (!section) return false;
    int twist = 0;
    if (section->IsTwisted(&twist)) {
      twistedSupport = twist;
      return true;
    }
  }
  return false;
}

/// Whether some candidate matches the specification untwisted, and none snaps: the end is left as it is.
bool TwistedEnd::IsLeftToTheSpecification() {
  bool matching = false;
  bool snaps = false;
  for (int index = kept + dir; IsUpToEnd(index); index += dir) {
    ZIMBlendNuplet* section = Section(index);
    // A gap ends the scan, but what was seen before it still counts.
    if (!section) break;
    if (!section->IsTwisted() && section->IsSpecMatching()) matching = true;
    ZIMTopRibNupletCand* candidates = rib->GetSupportCandidates(dir, mode, section, false);
    if (section->CheckIfSnapped(dir, candidates)) snaps = true;
  }
  return matching && !snaps;
}

/// Whether the twisted support rolls on past the first candidate onto a face where the ribbon may stop.
bool TwistedEnd::MayStopOnTheFace() {
  ZIMBlendNuplet* first = Section(kept + dir);
  const int before = rib->GetAdjacentNupletIndex(-dir, kept + dir, false);
  ZIMBlendNuplet* neighbour = Section(before);
  if (!first || !neighbour) return false;
  ZIMSupContact contact;
  try {
    neighbour->GetSupContact(dir, ZIMTopRibPropagation::kNormal, twistedSupport, &contact);
  } catch (const ZIMError& error) {
    // An error that the filter accepts only means that the ribbon cannot stop on the face; others
    // go on to the caller.
    if (!ZIMTopRibObject::FilteredFlush(error)) throw;
    return false;
  }
  if (!contact.GetLinkCell() || !contact.GetBaseCell() || !contact.GetEndVertex()) return false;
  ZIMTopRibSupport* support = first->GetSupp(twistedSupport);
  auto* face = ZIMCast<ZIMFace>(support->GetSuppCell());
  if (!face) return false;
  int orientation = support->GetOrientation();
  if (!rib->IsNextRolling(dir, neighbour, twistedSupport, &contact, face, true, orientation)) return false;
  return !rib->CannotBeStopped(support, contact, twistedSupport, face, orientation);
}

/// Splits the first candidate where the twist of its geometric section starts. oDone when the end must stay.
bool TwistedEnd::CutAtTheTwist(bool& oDone) {
  oDone = false;
  ZIMBlendNuplet* first = Section(kept + dir);
  ZIMBlendNuplet* last = Section(end);
  ZIMCrvParam low, high;
  int support = 0, unused = 0;
  // The range covers all the candidates, with low below high in both directions: one bound comes
  // from the end section, the other from the side of the first candidate that touches the kept
  // part.
  if (dir == kBackward) {
    last->GetEndParam(kBackward, low, &support);
    first->GetEndParam(kForward, high, &unused);
  } else {
    last->GetEndParam(kForward, high, &support);
    first->GetEndParam(kBackward, low, &unused);
  }
  ZIMBlendTool* tool = last->GetBlendTool();
  std::vector<ZIMBlendGeoNuplet::TwistedZone> zones;
  geometry->GetTwistedZones(config, low, high, support - 1, tool->GetPosRolling(tool->GetNbRollingSupp()),
                            tool->GetPosRolling(1), zones, ZIMBlendGeoNuplet::kEveryTwistedZone);
  // The geometry shows no twist, so the first candidate joins the kept sections; from the tested
  // level on, the end stays as it is instead.
  if (zones.empty()) {
    kept += dir;
    oDone = HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR16SP1, config, "ZIMTopRibUnTwist::ReplaceTwistedNuplet");
    return true;
  }

  // The twist starts at P, seen from the kept sections.
  const ZIMCrvParam twist = dir == kForward ? zones.front().start : zones.back().end;
  // The bound next to the kept sections. For a range of 0 to 10 with zones 3 to 4 and 6 to 8,
  // going forward gives twist 3 and nearEnd 0, going backward twist 8 and nearEnd 10.
  const ZIMCrvParam nearEnd = dir == kForward ? low : high;
  // Strict comparisons: a twist on a bound leaves nothing to split off.
  const bool inside = low < twist && twist < high;
  bool split = false;
  if (inside && !(dir == kForward ? geometry->IsDegenerate(config, support - 1, nearEnd, twist)
                                  : geometry->IsDegenerate(config, support - 1, twist, nearEnd))) {
    int before = 0, after = 0;
    split = rib->Split(kept + dir, twist, support, before, after, false, nullptr, zones.front().kind > 0);
    // Splitting shifts later indices up by one. Forward, with kept 5, section 6 becomes 6 and 7,
    // and the sound half is 6. Backward, section 4 becomes 4 and 5, so kept already names the
    // sound half.
    if (split && dir == kForward) ++kept;
  }
  if (!split && zones.front().kind == ZIMBlendGeoNuplet::kTwistInner) {
    ZIMBlendMacroTool* macroTool = rib->GetBlendMacroTool();
    ZIMRibInit* init = macroTool ? macroTool->GetBlendInit() : nullptr;
    ZIM_RETURN_IF_NULL(init, false);
    // Inner twists at an end are left to the fill.
    const ZIMBlendParams* params = init->GetSkinOptions();
    if (params && params->GetReconfigFillFunction() && params->GetInnerTwistFill()) oDone = true;
  }
  return true;
}

// Whether a single rolling support has kSolOut on all existing sections of the kept part;
// different supports for different sections do not count.
bool TwistedEnd::IsKeptPartOutOnASupport() {
  ZIMBlendNuplet* last = Section(rib->GetEndOfRib());
  ZIMBlendTool* tool = last ? last->GetBlendTool() : nullptr;
  if (!tool) return false;
  // The kept part runs from the ribbon's opposite end to kept, put in ascending order for the
  // loop.
  const int first = dir == kForward ? rib->GetStartOfRib() : kept;
  const int final = dir == kForward ? kept : rib->GetEndOfRib();
  for (int rank = 1; rank <= tool->GetNbRollingSupp(); ++rank) {
    const int position = tool->GetPosRolling(rank);
    bool allOut = true;
    for (int index = first; index <= final && allOut; ++index)
      if (ZIMBlendNuplet* section = Section(index)) allOut = (section->GetSolTypeOnSupport(position) & kSolOut) != 0;
    if (allOut) return true;
  }
  return false;
}

}  // namespace

// Returns the index of the last section to keep, or 0 when there is nothing to replace. The index
// is valid for the ribbon after any split made here.
int ZIMTopRibUnTwist::ReplaceTwistedNuplet(ZIMSoftwareConfiguration* iConfig, ZIMBlendRib* iRib, int iDir,
                                           ZIMTopRibPropagation iMode, int iEnd) {
  ZIM_RETURN_IF_NULL(iRib, 0);
  if (iRib->GetType() == ZIMRibClosure::kUndecided) iRib->CheckIfClosed(iMode, true, false);
  if (iRib->GetType() != ZIMRibClosure::kRuledOut) return 0;

  TwistedEnd work{iConfig, iRib, iDir, iMode, iEnd};
  ZIMBlendNuplet* endSection = work.Section(iEnd);
  // The geometry must be readable here before the search for the sections that share it.
  if (!endSection || !endSection->ReadGeoNuplet()) return 0;
  work.geometry = ToBlendGeoNuplet(iRib->SameGeometry(iEnd, work.sharedTo, -iDir));
  ZIM_RETURN_IF_NULL(work.geometry, 0);
  const char* label = "ZIMTopRibUnTwist::ReplaceTwistedNuplet";
  const bool endTwistManagement = HasLevel(ZIMQRXVersionLevel_Fillet_EndTwistManagement, iConfig, label);
  // Must be set before FindCandidates, which chooses its search by it.
  work.newSearch = endTwistManagement;

  if (!work.FindCandidates()) return 0;
  if (work.newSearch && HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP2, iConfig, label) &&
      work.IsLeftToTheSpecification())
    return 0;
  if (work.twistedSupport == 0 && (work.GlobalSolType(work.kept + iDir) & kSolIn)) return 0;

  // MayStopOnTheFace needs a support number, so 0 goes straight to the cut. When the face allows a
  // stop, kept stands and nothing is split.
  if (work.twistedSupport == 0 || !work.MayStopOnTheFace()) {
    bool done = false;
    if (!work.CutAtTheTwist(done) || done) return 0;
  }
  // At least three sections are required, counted after a possible split: 4 to 6 passes, 4 to 5
  // does not.
  if (iRib->GetEndOfRib() - iRib->GetStartOfRib() < 2) return 0;
  if (endTwistManagement && work.IsKeptPartOutOnASupport()) return 0;
  return work.kept;
}
