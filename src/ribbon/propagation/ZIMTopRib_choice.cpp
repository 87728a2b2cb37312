// The choice, among the branches that a step computed, of the one that continues the ribbon and of the section of it
// from which it does.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMGeoFactory.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/debug_display.h"

namespace {

/// The criteria that tell several branches apart, in the order in which they count.
enum Criterion {
  kConfusedWithRibbon,
  kReachesExit,
  kDoesNotReturnBack,
  kDidNotReturnBack,
  kDidNotReturnOnInitial,
  kNotDegenerate,
  kIsotopologicallyValid,
  kNbCriteria
};

/// The one entry that meets a criterion: 0 while none has, -1 once two have.
constexpr int kAmbiguous = -1;

/// Whether the end section and the first section of a branch leave and reach their supports by different cells.
bool IsSpecialConnection(ZIMTopRibNuplet& iEnd, ZIMTopRibNuplet& iFirst, int iDir) {
  for (int support = 1; support <= iFirst.GetDimension(); ++support) {
    const ZIMCell* leaving = iEnd.GetContactLinkCell(iDir, support, ZIMTopRibPropagation::kNormal);
    const ZIMCell* reaching = iFirst.GetContactLinkCell(-iDir, support, ZIMTopRibPropagation::kNormal);
    if ((leaving == nullptr) != (reaching == nullptr)) return true;
    if (leaving && leaving != reaching) {
      ZIMQRXOutput::GetOut() << "Special Connection found!" << std::endl;
      return true;
    }
  }
  return false;
}

/// Whether the section starts where the end section starts, on every support: it would run back over it.
bool StartsWithEndSection(ZIMTopRibNuplet& iEnd, ZIMTopRibNuplet& iFirst, int iDir) {
  for (int support = 1; support <= iFirst.GetDimension(); ++support) {
    const ZIMVertex* start = iEnd.GetEndVertex(-iDir, support);
    if (iFirst.GetEndVertex(-iDir, support) != start || start == iEnd.GetEndVertex(iDir, support)) return false;
  }
  return true;
}

/// The first section of another branch than iBranch that matches the prototype. oIsComplete is false when a branch
/// holds a null section, which ends the search.
ZIMTopRibNuplet* FindOtherSolution(ZIMArrayOfNupletsLists& iSolutions, int iBranch, const ZIMTopRibNuplet& iPrototype,
                                   ZIMTopRibPropagation iMode, bool& oIsComplete) {
  for (int list = 1; list <= iSolutions.GetNbLists(); ++list) {
    if (list == iBranch) continue;
    for (ZIMTopRibNuplet* other : iSolutions.GetList(list)) {
      oIsComplete = other != nullptr;
      ZIM_RETURN_IF_NULL(other, nullptr);
      if (other->IsSolOk(iPrototype, false, iMode)) return other;
    }
  }
  return nullptr;
}

/// The only entry, counted from 1, for which the test holds; 0 when none or several do.
template <class Test>
int OnlyEntry(int iCount, Test iTest) {
  int only = 0;
  for (int entry = 1; entry <= iCount; ++entry) {
    if (!iTest(entry)) continue;
    if (only != 0) return 0;
    only = entry;
  }
  return only;
}

/// Shows the tracks of the sections that the choices name, none of which is the best.
void ShowUndecidedChoices(ZIMQRXActivateDebug& ioDebug, ZIMGeoFactory* iFactory, ZIMTopRib* iRib,
                          ZIMArrayOfNupletsLists& iSolutions, const ZIMRibInsertionChoices& iChoices) {
  ZIMTopDbgAttribut white{15, 15, 15};
  for (const ZIMRibInsertionChoice& choice : iChoices)
    if (ZIMTopRibNuplet* section = iSolutions.GetNupletInList(choice.listIndex + 1, choice.sectionIndex))
      section->ShowTrack(iFactory, &ioDebug, &white, iRib);
  ioDebug.CheckPoint("MultiSol");
}

/// Whether the section leaves its supports ahead (towards iDir) by no link cell, where it came from one behind: the
/// first support that leaves by a link ahead ends the search, and the last one read tells what lies behind.
bool LeavesByNoLinkAhead(ZIMTopRibNuplet& iSection, int iDir, ZIMTopRibPropagation iMode) {
  const ZIMCell* ahead = nullptr;
  const ZIMCell* behind = nullptr;
  for (int support = 1; support <= iSection.GetDimension() && !ahead; ++support) {
    ZIMSupContact contact;
    iSection.GetSupContact(iDir, iMode, support, &contact);
    ahead = contact.GetLinkCell();
    iSection.GetSupContact(-iDir, iMode, support, &contact);
    behind = contact.GetLinkCell();
  }
  return !ahead && behind;
}

}  // namespace

// The steps of the choice of a list of new sections, kept inline in it, which every step of a growth runs.

[[gnu::always_inline]] inline void ZIMTopRib::CollectInsertionChoices(ZIMSoftwareConfiguration* iConfig, int iDir,
                                                                      ZIMTopRibPropagation iMode, int iEndIndex,
                                                                      ZIMTopRibNuplet* iPrototype,
                                                                      ZIMArrayOfNupletsLists& ioSolutions,
                                                                      ZIMRibInsertionChoices& oChoices) {
  for (int list = 0; list < ioSolutions.GetNbLists(); ++list) {
    // A fillet section computed on new supports carries contacts that the end section reads better.
    ZIMTopRibNuplet* reference = iPrototype;
    if (HasLevel(ZIMQRXVersionLevel_Fillet_R17SP3, iConfig) && Required(iPrototype)->IsSortOfBlendNuplet())
      reference = GetNuplet(iEndIndex);

    ZIMRibInsertionChoice choice{.listIndex = list, .record = nullptr};
    CheckNupletForInsertion(iMode, *Required(reference), ioSolutions.GetList(list + 1), iEndIndex, iDir,
                            choice.insertIndex, choice.sectionIndex, choice.record);
    if (choice.insertIndex != 0 &&
        HasLevel(ZIMQRXVersionLevel_ReflectLine_Concatenation_Improvement, iConfig, "ZIMTopRib::AdvCheckContinuity") &&
        CheckConnectionOverInvertedNuplets(iDir, iMode, iPrototype, iEndIndex, ioSolutions, list,
                                           choice.sectionIndex)) {
      choice = {.listIndex = list, .record = nullptr};
    }
    if (choice.insertIndex != 0) oChoices.Append(std::move(choice));
  }
}

[[gnu::always_inline]] inline bool ZIMTopRib::KeepBestChoice(int iDir, ZIMArrayOfNupletsLists& ioSolutions,
                                                             ZIMRibInsertionChoices& ioChoices) {
  if (const int best = SelectBestNupletList(iDir, ioSolutions, ioChoices); best != 0) {
    ZIMRibInsertionChoice& chosen = ioChoices[best];
    ioChoices.Append({chosen.insertIndex, chosen.sectionIndex, chosen.listIndex, std::move(chosen.record)});
    return true;
  }
  if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kTracksChannel))
    ShowUndecidedChoices(*debug, GetFactory(), this, ioSolutions, ioChoices);
  ioChoices.RemoveAll();
  bool ownsNuplets = false;
  if (&ioSolutions != &GetLastSolNuplet(iDir, ownsNuplets)) {
    ioSolutions.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
    ioSolutions.Clean(true, ZIMArrayOfNupletsLists::kKeepNone);
  }
  return false;
}

[[gnu::always_inline]] inline void ZIMTopRib::RearrangeSingleBranch(int iDir, ZIMTopRibPropagation iMode,
                                                                    ZIMArrayOfNupletsLists& ioSolutions,
                                                                    ZIMRibInsertionChoices& ioChoices) {
  ZIMListPtrZIMTopRibNuplet& branch = ioSolutions.GetList(1);
  ZIMTopRibNuplet* section = branch[ioChoices.Last().sectionIndex];
  ZIM_RETURN_IF_NULL(section);
  if (LeavesByNoLinkAhead(*section, iDir, iMode) &&
      RearrangeNupletsInsideList(branch, iDir, ioChoices.Last().sectionIndex)) {
    ioChoices.Last().sectionIndex = 1;
    _NeedToRearrange = true;
  }
}

bool ZIMTopRib::GetBestNupletListForInsertion(int iDir, ZIMTopRibPropagation iMode, int iEndIndex,
                                              ZIMTopRibNuplet* iPrototype, ZIMArrayOfNupletsLists& ioSolutions,
                                              ZIMRibInsertionChoices& oChoices) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  CollectInsertionChoices(config, iDir, iMode, iEndIndex, iPrototype, ioSolutions, oChoices);

  const bool selects = oChoices.Size() >= 2 && _SelectBestList &&
                       (GetCheckOption() >= 2 || HasLevel(ZIMQRXVersionLevel_Rib_UnstableMultipleSolutions, config));
  if (selects && !KeepBestChoice(iDir, ioSolutions, oChoices)) return false;

  // A single branch whose chosen section leaves its supports by no link cell, where it reached one, may be put in the
  // order of the ribbon by the family.
  if (HasLevel(ZIMQRXVersionLevel_Corner_NupletRelimitedByGeometryFix, config) && ioSolutions.GetNbLists() == 1 &&
      !oChoices.IsEmpty() && oChoices.Last().insertIndex > 0 && oChoices.Last().sectionIndex != 1)
    RearrangeSingleBranch(iDir, iMode, ioSolutions, oChoices);
  return true;
}

void ZIMTopRib::CheckNupletForInsertion(ZIMTopRibPropagation iMode, ZIMTopRibNuplet& iReference,
                                        ZIMListPtrZIMTopRibNuplet& iList, int iEndIndex, int iDir, int& oInsertIndex,
                                        int& oSectionIndex, ZIMJointRecord& ioRecord) {
  ZIMQRXActivateDebug* debug = GetTopRibDebug(kCandidatesChannel);
  oInsertIndex = 0;
  for (int position = 1; position <= iList.Size() && oInsertIndex == 0; ++position) {
    ZIMTopRibNuplet* section = iList[position];
    ZIM_RETURN_IF_NULL(section);
    if (debug) {
      try {
        ZIMGeoFactory* factory = GetFactory();
        for (int support = 1; support <= section->GetDimension(); ++support)
          ShowRibbon(factory, this, support, kNoBreak, kKeepShown, kColourDefault, &_DebugGeometry, nullptr);
        section->ShowTrack(factory, debug, nullptr, this);
        debug->CheckPoint("CheckInsert");
        ClearDebugGeometry(_DebugGeometry);
        section->CleanDebug();
      } catch (const ZIMError&) {
        Trace("Debug Error PartToExport");
      }
    }

    ZIMJointRecord record;
    int insertIndex = 0;
    if (section->IsSolOk(iReference, false, iMode))
      insertIndex = AdvCheckContinuity(iEndIndex, iDir, kJoinAnywhere, section, record, nullptr, iMode, false);
    if (insertIndex != 0 && CheckIfNupletConfusedWithRibbon(iMode, iList, position, insertIndex, iDir))
      insertIndex = -insertIndex;
    if (insertIndex != 0) {
      oSectionIndex = position;
      ioRecord = std::move(record);
    }
    oInsertIndex = insertIndex;
    if (debug) debug->CheckPoint(insertIndex != 0 ? "OKNupletInsert" : "KONupletInsert");
  }
}

int ZIMTopRib::SelectBestNupletList(int iDir, ZIMArrayOfNupletsLists& iSolutions,
                                    const ZIMRibInsertionChoices& iChoices) {
  const ZIMGeoFactory* factory = GetFactory();
  ZIM_RETURN_IF_NULL(factory, 0);
  const double resolution = factory->GetResolution();
  const int count = iChoices.Size();
  const auto sectionOf = [&](int iEntry) {
    const ZIMRibInsertionChoice& choice = iChoices[iEntry];
    return iSolutions.GetNupletInList(choice.listIndex + 1, choice.sectionIndex);
  };

  std::array<int, kNbCriteria> only{};
  for (int entry = 1; entry <= count; ++entry) {
    if (std::ranges::all_of(only, [](int iOnly) { return iOnly == kAmbiguous; })) break;
    ZIMTopRibNuplet* section = sectionOf(entry);
    ZIM_RETURN_IF_NULL(section, 0);
    ZIMTopRibNuplet* joined = GetNuplet(std::abs(iChoices[entry].insertIndex));

    const auto meets = [&](int iCriterion) {
      switch (iCriterion) {
        case kConfusedWithRibbon: return iChoices[entry].insertIndex < 0;
        case kReachesExit: return CheckIfNupletReachedExit(section, iDir) != 0;
        case kDoesNotReturnBack: return !CheckReturnBack(joined, iDir, section);
        case kDidNotReturnBack: return !CheckIfNupletReturnedBack(joined, iDir, section);
        case kDidNotReturnOnInitial: return !CheckIfNupletReturnedOnInitial(section);
        case kNotDegenerate: return !section->IsDegenerate(resolution);
        default: return !CheckIfNupletWasIsotopologicallyInvalid(joined, iDir, section);
      }
    };
    for (int criterion = 0; criterion < kNbCriteria; ++criterion)
      if (only[criterion] != kAmbiguous && meets(criterion))
        only[criterion] = only[criterion] == 0 ? entry : kAmbiguous;
  }
  for (const int entry : only)
    if (entry > 0) return entry;

  // Nothing tells them apart. Two fillet branches may still differ by where they run from the start.
  if (count == 2 && HasLevel(ZIMQRXVersionLevel_Rib_Relim_SpecSurSurWithInits, GetSoftwareConfiguration())) {
    ZIMTopRibNuplet* first = sectionOf(1);
    ZIMTopRibNuplet* second = sectionOf(2);
    ZIM_RETURN_IF_NULL(first && second, 0);
    const int best = SelectBestNuplet(first, second, first->GetTool()->GetInitContact());
    if (best == 1 || best == 2) return best;
  }
  if (const int fromInit =
          OnlyEntry(count, [&](int iEntry) { return CheckIfNupletStartsFromInit(sectionOf(iEntry), iDir); });
      fromInit != 0)
    return fromInit;
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R18SP3, GetSoftwareConfiguration()))
    return OnlyEntry(count, [&](int iEntry) { return CheckIfNupletBetweenInitExit(sectionOf(iEntry)); });
  return 0;
}

bool ZIMTopRib::CheckConnectionOverInvertedNuplets(int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet* iPrototype,
                                                   int iEndIndex, ZIMArrayOfNupletsLists& iSolutions, int iListIndex,
                                                   int iSectionIndex) {
  ZIM_RETURN_IF_NULL(IsADirection(iDir) && iPrototype && !iSolutions.IsEmpty(), false);
  ZIM_RETURN_IF_NULL(iListIndex >= 0 && iListIndex < iSolutions.GetNbLists(), false);
  const ZIMListPtrZIMTopRibNuplet& branch = iSolutions.GetList(iListIndex + 1);
  ZIM_RETURN_IF_NULL(iSectionIndex >= 1 && iSectionIndex <= branch.Size() && branch[iSectionIndex], false);
  ZIMTopRibNuplet* first = branch[iSectionIndex];
  ZIMTopRibNuplet* end = GetNuplet(iEndIndex);

  // Where the branch joins the end section through other cells, another branch may join it better.
  if (iSolutions.GetNbLists() > 1 && IsSpecialConnection(*end, *first, iDir)) {
    bool isComplete = true;
    if (ZIMTopRibNuplet* other = FindOtherSolution(iSolutions, iListIndex + 1, *iPrototype, iMode, isComplete)) {
      ZIMJointRecord record;
      ZIMRawColldouble gaps;
      CheckContinuity(end, iDir, first, -iDir, record, nullptr, false, &gaps);
      if (CheckBetterContinuity(end, iDir, other, iDir, gaps, nullptr, false) &&
          CheckBetterContinuity(first, -iDir, other, -iDir, gaps, nullptr, false))
        return true;
    }
    if (!isComplete) return false;
  }

  return HasLevel(ZIMQRXVersionLevel_Fillet_R17SP3, GetSoftwareConfiguration()) &&
         StartsWithEndSection(*end, *first, iDir);
}
