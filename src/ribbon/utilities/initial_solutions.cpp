/*
 * Computes the lists of initial sections for a ribbon and then thins them out. A temporary section
 * does the computation, after which a start and an end position are determined for the lists; the
 * coverage analysis can take such ranges to decide which sections must lie in an existing ribbon.
 * Clone removal empties a list but leaves it in its place, so the numbers of the other lists stay
 * valid. Lists are read from position 1, while the numbers handed back to callers count from 0.
 * The manager check at the end works on its own list of pointers and shares nothing with the rest.
 */
#include "ribbon/utilities/initial_solutions.h"

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMRibMultiInitManager.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/propagation/initial_nuplets.h"

namespace {

/// The channel on which the analysis shows the ribbon, and the first section that it does not cover.
constexpr int kInitialSolutionsChannel = 2;
constexpr int kUncoveredColour = 13;

}  // namespace

void CreateResultingNuplets(int iDir, ZIMTopRibTool* iTool, const ZIMListPtrZIMTopRibSupport& iSupports,
                            ZIMArrayOfNupletsLists& oSolutions, ZIMRawCollint& oStarts, ZIMRawCollint& oEnds,
                            ZIMTopRibGeoNuplet* iGeoNuplet, bool iUseConfused) {
  ZIM_RETURN_IF_NULL(iTool);
  ZIMTopRibNuplet* section = iTool->CreateNuplet(iSupports);
  ZIM_RETURN_IF_NULL(section);
  section->SetTool(iTool);
  if (iGeoNuplet) section->SetGeoNuplet(iGeoNuplet);

  // A failed computation leaves the section to the macro tool, which deletes it with the others.
  section->ComputeNuplets(iDir, oSolutions, nullptr);

  // The macro tool can switch this option on but never off: true from the caller stays true, and
  // false becomes true only when the version level is reached and the macro tool asks for confused
  // inits. Without a macro tool the caller's value is used.
  bool useConfused = iUseConfused;
  if (ZIMTopRibMacroTool* macroTool = iTool->GetMacroTool()) {
    if (HasLevel(ZIMQRXVersionLevel_Fillet_UseConfusedInit, macroTool->GetSoftwareConfiguration(),
                 "CreateResultingNuplets") &&
        macroTool->UseConfusedInits())
      useConfused = true;
  } else {
    ZIMQRXnull();
  }
  ZIMTopRibDetermineInitNupletList(section->GetSolType(ZIMTopRibNuplet::kAllSupports, nullptr), oSolutions, oStarts,
                                   oEnds, useConfused);
  delete section;
}

void InitialSolutionAnalysis(ZIMTopRib* iRibbon, ZIMArrayOfNupletsLists& iSolutions, const ZIMRawCollint* iStarts,
                             const ZIMRawCollint* iEnds, ZIMRawCollint& ioCovered, ZIMListPtrZIMTopRibNuplet* iSearched,
                             bool iEffectivePartOnly) {
  ZIMQRXActivateDebug* debug = GetTopRibDebug(kInitialSolutionsChannel);
  if (debug) {
    ZIM_RETURN_IF_NULL(iRibbon);
    iRibbon->ShowTrack(nullptr, debug, nullptr);
  }

  for (int list = 1; list <= iSolutions.GetNbLists(); ++list) {
    const ZIMListPtrZIMTopRibNuplet& solution = iSolutions.GetList(list);
    const bool hasRange = iStarts && iEnds;
    // Without both ranges the bounds are -1 and -1, which no position from 1 upwards can meet, so
    // only the kSolIn test is left. With a start of 2 and an end of 3, sections 2 and 3 count
    // whatever their type, and the others only when they are kSolIn.
    const int first = hasRange ? (*iStarts)[list] : -1;
    const int last = hasRange ? (*iEnds)[list] : -1;

    // Coverage is assumed until a counting section disproves it, so an empty list, or one in which
    // no section counts, is reported as covered.
    bool isCovered = true;
    for (int position = 1; position <= solution.Size() && isCovered; ++position) {
      ZIMTopRibNuplet* section = solution[position];
      ZIM_RETURN_IF_NULL(section);
      const bool counts = (section->GetSolType(ZIMTopRibNuplet::kAllSupports, nullptr) & kSolIn) ||
                          (position >= first && position <= last);
      if (!counts) continue;
      // The ribbon is needed only once a section counts, so a null one gets this far without debug
      // output.
      ZIM_RETURN_IF_NULL(iRibbon);
      const int from = iEffectivePartOnly ? iRibbon->GetStartOfRib() : 0;
      const int to = iEffectivePartOnly ? iRibbon->GetEndOfRib() : 0;
      if (iRibbon->Contains(section, iSearched, ZIMTopRib::kIgnoreConfusion, from, to, nullptr, false)) continue;
      // This also ends the loop, so at most one uncovered section per list is drawn.
      isCovered = false;
      if (debug) {
        ZIMTopDbgAttribut uncovered{kUncoveredColour, kUncoveredColour, kUncoveredColour};
        section->ShowTrack(nullptr, debug, &uncovered);
      }
    }
    if (isCovered) ioCovered.Append(list - 1);
  }
}

void RemoveCloneInits(ZIMArrayOfNupletsLists& ioSolutions, int iReference, bool iDelete, ZIMRawCollint* ioEmptied) {
  // Any number outside the lists gives no reference, not just a negative one. With three lists, 2
  // selects the third, while 3 and -1 both select none; having a clone at all is then enough to
  // empty a list.
  const ZIMListPtrZIMTopRibNuplet* reference =
      iReference >= 0 && iReference < ioSolutions.GetNbLists() ? &ioSolutions.GetList(iReference + 1) : nullptr;

  for (int list = 1; list <= ioSolutions.GetNbLists(); ++list) {
    if (list == iReference + 1) continue;
    ZIMListPtrZIMTopRibNuplet& solution = ioSolutions.GetList(list);
    // Lists that were empty beforehand are not reported in ioEmptied.
    if (solution.IsEmpty()) continue;
    bool isClone = false;
    // One matching section condemns its whole list, including the sections that have no clone.
    for (ZIMTopRibNuplet* section : solution) {
      ZIMTopRibNuplet* clone = section ? section->GetCloneNuplet() : nullptr;
      if (clone && (!reference || reference->Locate(clone))) {
        isClone = true;
        break;
      }
    }
    if (!isClone) continue;
    // Deletion has to come before RemoveAll, which drops the pointers. Without iDelete the
    // sections live on and need another owner.
    if (iDelete)
      for (ZIMTopRibNuplet* section : solution) delete section;
    solution.RemoveAll();
    if (ioEmptied) ioEmptied->Append(list - 1);
  }
}

bool CheckAndCleanMultipleInits(ZIMList<ZIMRibMultiInitManager*>& ioManagers, bool iGoOn, bool iKeep) {
  bool passed = true;
  // The loop variable is a reference to the pointer, so nulling it below changes the caller's
  // list.
  for (ZIMRibMultiInitManager*& manager : ioManagers) {
    if (!manager) continue;
    if (passed && !manager->CheckAndCleanInits(iGoOn, true)) passed = false;
    // Those after a failure are never checked; with iGoOn they go all the same.
    const bool hasFailed = !passed;
    // Take three managers of which the second fails. Without iGoOn the first is deleted and the
    // other two stay for the caller; with iGoOn all three go; with iKeep none does.
    if (!iKeep && (!hasFailed || iGoOn)) {
      delete manager;
      manager = nullptr;
    }
  }
  return passed;
}
