// The initial sections of a closed-ribbon relimitation: their search from every skin face, the range of each list on
// its "in" sections where they meet the border of the loop, the choice of the first list, and their relimitation
// states.

#include <cmath>
#include <limits>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "math/ZIMTolerance.h"
#include "relimitation/initialisation/ZIMCreatRlmRibOnClosedRibbon.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/initialisation/relimitation_status.h"
#include "relimitation/loop/ZIMComplFace.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/relimitation_conversions.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"

namespace {

constexpr const char* kInitialLabel = "ZIMCreatRlmRibOnClosedRibbon::UpdateInitialNuplets";
constexpr const char* kInIndicesLabel = "ZIMCreatRlmRibOnClosedRibbon::UpdateInIndices";
constexpr double kNoDistance = std::numeric_limits<double>::max();
/// The parameter of an entry that the isotopological check made, which no distance is compared with.
constexpr double kNoParameter = -1.0;

/// The relimiting support of a relimitation section: 3 minus its family's skin to relimit. Unlike the ribbon's
/// RelimitingIndexOf, which answers 0 for a caller to skip, a section without one is an internal error: every section
/// of a closed ribbon has a relimitation tool whose macro tool knows its skin.
int RequiredRelimitingIndexOf(const ZIMTopRibNuplet& iSection) {
  auto* tool = ToRlmTool(iSection.GetTool());
  if (!tool || tool->GetSkinToRlm() == 0) ThrowRibbonInternalError();
  return tool->GetRelimitingSupport();
}

/// The face of the support, or null.
ZIMFace* FaceOf(const ZIMTopRibSupport* iSupport) { return ZIMCast<ZIMFace>(iSupport->GetSuppCell()); }

/// A value that lists agree on: set by the first section, and null as soon as another one differs.
template <class T>
struct Common {
  T* value = nullptr;
  bool isSet = false;
  void Track(T* iValue) {
    if (!isSet) {
      value = iValue;
      isSet = true;
    } else if (value != iValue) {
      value = nullptr;
    }
  }
};

/// What the lists whose in-sections run on one relimiting support tell about it: the support is a loop extension or,
/// without one, the face it replaced. One entry per list: its first match on the border edge and whether its faces
/// make a good combination.
struct SupportRecord {
  struct Entry {
    int list = 0;
    double parameter = kNoParameter;
    int good = 0;
  };

  ZIMLoopExtension* extension = nullptr;
  ZIMFace* face = nullptr;
  std::vector<Entry> entries;

  /// The list's entry, made when the last one belongs to another list.
  Entry& EntryOf(int iList, double iParameter, int iGood, bool& oIsNew) {
    oIsNew = entries.empty() || entries.back().list != iList;
    if (oIsNew) entries.push_back({iList, iParameter, iGood});
    return entries.back();
  }
  void RecordMatch(int iList, double iParameter) {
    bool isNew = false;
    Entry& entry = EntryOf(iList, iParameter, 1, isNew);
    if (!isNew && iParameter < entry.parameter) entry.parameter = iParameter;
  }
  void RecordCombination(int iList, int iGood) {
    bool isNew = false;
    Entry& entry = EntryOf(iList, kNoParameter, iGood, isNew);
    if (!isNew) entry.good = iGood;
  }
};

/// The records of one placement of the ranges.
class SupportRecords {
 public:
  SupportRecord& Of(ZIMLoopExtension* iExtension, ZIMFace* iFace) {
    for (SupportRecord& record : _Records)
      if (record.extension == iExtension && record.face == iFace) return record;
    _Records.push_back({iExtension, iFace, {}});
    return _Records.back();
  }
  std::vector<SupportRecord>& All() { return _Records; }

 private:
  std::vector<SupportRecord> _Records;
};

/// What the walk of one list gathers.
struct ListWalk {
  int lastMatch = 0;
  int runStart = 0;
  int candidateStart = 0;
  int candidateEnd = 0;
  bool isPreviousIn = false;
  int nbIn = 0;
  bool isDisabled = false;
  Common<ZIMFace> relimFace;
  Common<ZIMFace> skinFace;
  Common<ZIMEdge> borderEdge;
  Common<ZIMFace> initialFace;
  /// The record of the last in-section, or null.
  SupportRecord* lastRecord = nullptr;
};

/// Moves the ends of the range of a list onto the sections whose contacts on the relimiting support are the cells
/// where the loop's extrapolation starts and ends. oIsMoved tells whether an end moved. False on a missing section.
bool MoveRangeOnExtrapolationCells(ZIMListPtrZIMTopRibNuplet& iSections, int iSkinIndex,
                                   ZIMRelimCandidateFaces* iCandidates, int& ioStart, int& ioEnd, bool& oIsMoved) {
  oIsMoved = false;
  if (ioStart == 0 || ioEnd == 0 || ioStart >= ioEnd || !iCandidates) return true;
  int newStart = 0;
  int newEnd = 0;
  for (int index = ioStart; index <= ioEnd; ++index) {
    auto* section = ToRlmNuplet(iSections[index]);
    ZIM_RETURN_IF_NULL(section, false);
    const int relimiting = RequiredRelimitingIndexOf(*section);
    ZIMCell* atStart = section->GetSupContact(kAtStart, relimiting).GetLinkCell();
    ZIMCell* atEnd = section->GetSupContact(kAtEnd, relimiting).GetLinkCell();
    ZIMCell* extrapolationStart = nullptr;
    ZIMCell* extrapolationEnd = nullptr;
    GetExtrapolContactCell(section, iSkinIndex, iCandidates, extrapolationStart, extrapolationEnd);
    if (extrapolationStart && atStart == extrapolationStart && index != ioStart) newStart = index;
    if (extrapolationEnd && atEnd == extrapolationEnd && index != ioEnd) newEnd = index;
  }
  if (newStart != 0) ioStart = newStart;
  if (newEnd != 0) ioEnd = newEnd;
  oIsMoved = newStart != 0 || newEnd != 0;
  return true;
}

/// A list that no longer counts: its range is emptied.
void DiscardList(int iList, ZIMRawCollint& ioStarts, ZIMRawCollint& ioEnds) { ioStarts[iList] = ioEnds[iList] = 0; }

/// The entry of the record nearest the start of its support, a nearer one winning only beyond the tolerance; null
/// when none has a parameter. oIsGood tells whether some entry is isotopologically good.
const SupportRecord::Entry* FindNearestEntry(const SupportRecord& iRecord, double iTolerance, bool& oIsGood) {
  double nearest = kNoDistance;
  const SupportRecord::Entry* best = nullptr;
  oIsGood = false;
  for (const SupportRecord::Entry& entry : iRecord.entries) {
    if (entry.parameter >= 0 && entry.parameter < nearest - iTolerance) {
      best = &entry;
      nearest = entry.parameter;
    }
    if (entry.good == 1) oIsGood = true;
  }
  return best;
}

/// Two lists start as near as each other on complementary faces of one extension: the one on the face beside the
/// extended face goes. False, after a report, when a start section or that face is missing.
bool SettleTieBesideExtendedFace(ZIMArrayOfNupletsLists& iLists, int iList, int iBestList, ZIMRawCollint& ioStarts,
                                 ZIMRawCollint& ioEnds) {
  // The section at the start of a list that still has a range, or null.
  const auto startSection = [&](int iOf, bool& oHasRange) -> ZIMTopRibNuplet* {
    const int start = ioStarts[iOf];
    oHasRange = start >= 1 && start <= iLists.GetNbNupletsInList(iOf);
    return oHasRange ? iLists.GetNupletInList(iOf, start) : nullptr;
  };
  bool hasRange = false;
  bool bestHasRange = false;
  ZIMTopRibNuplet* section = startSection(iList, hasRange);
  ZIMTopRibNuplet* bestSection = startSection(iBestList, bestHasRange);
  if (!hasRange || !bestHasRange) return true;
  ZIM_RETURN_IF_NULL(section && bestSection, false);
  ZIMTopRibSupport* support = section->GetSupp(RequiredRelimitingIndexOf(*section));
  ZIMTopRibSupport* bestSupport = bestSection->GetSupp(RequiredRelimitingIndexOf(*bestSection));
  if (support->GetLoopExtension() != bestSupport->GetLoopExtension() ||
      support->GetSuppCell() == bestSupport->GetSuppCell())
    return true;
  ZIMLoopExtension* extension = support->GetLoopExtension();
  ZIM_RETURN_IF_NULL(extension && extension->GetNbComplFaceAdjInitialFace() == 1, false);
  ZIMFace* beside = extension->GetComplFaceAdjInitialFace(1);
  if (beside == support->GetSuppCell())
    DiscardList(iList, ioStarts, ioEnds);
  else if (beside == bestSupport->GetSuppCell())
    DiscardList(iBestList, ioStarts, ioEnds);
  return true;
}

/// Of the lists that start on one relimiting support, keeps those nearest to the border edge, and among lists as near
/// on one loop extension, the one on the complementary face beside the extended face. False on a missing section or
/// complementary face.
bool FilterListsOnSameSupport(std::vector<SupportRecord>& ioRecords, ZIMArrayOfNupletsLists& iLists,
                              ZIMRawCollint& ioStarts, ZIMRawCollint& ioEnds, double iTolerance,
                              bool iFiltersIsotopology) {
  for (SupportRecord& record : ioRecords) {
    bool isGood = false;
    const SupportRecord::Entry* best = FindNearestEntry(record, iTolerance, isGood);
    if (!best) continue;
    const double nearest = best->parameter;

    for (const SupportRecord::Entry& entry : record.entries) {
      const int list = entry.list;
      if (record.face && isGood && iFiltersIsotopology) {
        if (entry.good == 0) DiscardList(list, ioStarts, ioEnds);
        continue;
      }
      if (!record.extension || entry.parameter < 0) continue;
      if (entry.parameter > nearest + iTolerance) {
        DiscardList(list, ioStarts, ioEnds);
        continue;
      }
      if (std::abs(entry.parameter - nearest) > iTolerance || list == best->list ||
          record.extension->GetNbComplFaces() <= 1)
        continue;
      // As near as the best one on another complementary face of the same extension: the face beside the extended
      // face decides.
      if (!SettleTieBesideExtendedFace(iLists, list, best->list, ioStarts, ioEnds)) return false;
    }
  }
  return true;
}

/// The starts of the supports, one each, in their order.
ZIMRibStartList StartsOf(const ZIMCreatRlmRibOnClosedRibbon::Supports& iSupports) {
  ZIMRibStartList starts;
  for (const std::unique_ptr<ZIMTopRibSupport>& support : iSupports) starts.Append(support.get());
  return starts;
}

}  // namespace

// ---- The initial sections ------------------------------------------------------------------------------------------

void ZIMCreatRlmRibOnClosedRibbon::UpdateInitialNuplets() {
  Supports skin, relimiting, complementary;
  CreateSupports(skin, relimiting, complementary);

  // One ribbon per list, or one ribbon with the other lists as alternatives.
  if (!relimiting.empty() && complementary.empty())
    _UseInitsContainer = true;
  else if (_NoSelection)
    _UseInitsContainer = true;
  else
    _UseInitsContainer = skin.size() > 1 && !_HasSingleBestSkinFace && _HasSeveralBestSkinFaces;
  if (_IsInnerAndOuterJunction && _UseInitsContainer && !_NoDraftFacesForClosedInit) _UseInitsContainer = false;

  if (!skin.empty()) {
    if (!SearchInitialNuplets(skin, relimiting, complementary)) return;
    UpdateInIndices();
  }
  KeepUsableLists(skin, relimiting, complementary);
}

bool ZIMCreatRlmRibOnClosedRibbon::SearchInitialNuplets(Supports& ioSkin, Supports& ioRelimiting,
                                                        Supports& ioComplementary) {
  const int relimitingSlot = 3 - _DraftSupportIndex;
  if (!OrientComplementaryFaces(ioComplementary, relimitingSlot)) return false;
  ZIM_RETURN_IF_NULL(_MacroTool && _Starts && _Ends, false);

  const ZIMRibStartList relimitingStarts = StartsOf(ioRelimiting);
  const ZIMRibStartList complementaryStarts = StartsOf(ioComplementary);

  for (std::size_t rank = 0; rank < ioSkin.size(); ++rank) {
    ZIM_RETURN_IF_NULL(_WorkingRib, false);
    ZIMRibStartSlots slots;
    slots.Resize(2);
    slots[_DraftSupportIndex] = {ioSkin[rank].get()};
    slots[relimitingSlot] = relimitingStarts;
    ZIMRibStartSlots inSlots;
    inSlots.Resize(2);
    inSlots[relimitingSlot] = complementaryStarts;
    ZIMList<ZIMRawCollint> inOrientations;
    inOrientations.Resize(2);
    inOrientations[relimitingSlot] = _ComplementaryOrientations;

    ZIMRawCollint orientations = SlotOrientations(static_cast<int>(rank) + 1, slots, relimitingSlot);

    try {
      _WorkingRib->FindInitialNuplet(slots, inSlots, orientations, inOrientations, _InitialNuplets, *_Starts, *_Ends,
                                     false, ZIMTopRib::RibArgType::kSupports);
      if (!_PropagateBeforeCompletion) _PropagateBeforeCompletion.emplace();
      _PropagateBeforeCompletion->Resize(_InitialNuplets.GetNbLists(), 0);
    } catch (const ZIMError&) {
      ioSkin.clear();
      ioRelimiting.clear();
      ioComplementary.clear();
      Clean();
      throw;
    }
  }
  return true;
}

bool ZIMCreatRlmRibOnClosedRibbon::OrientComplementaryFaces(const Supports& iComplementary, int iRelimitingSlot) {
  const int nbComplementary = static_cast<int>(iComplementary.size());
  if (_ComplementaryOrientations.Size() > nbComplementary) _ComplementaryOrientations.Resize(nbComplementary);
  for (int index = 1; index <= nbComplementary; ++index) {
    ZIMTopRibSupport* support = iComplementary[static_cast<std::size_t>(index - 1)].get();
    ZIM_RETURN_IF_NULL(support, false);
    if (!support->HasSuppCell()) {
      ZIMQRXnull();
      continue;
    }
    ZIM_RETURN_IF_NULL(_MacroTool, false);
    const short side = _MacroTool->GetSideInOwningDomain(iRelimitingSlot, support->GetSuppCell());
    if (side != kSideUnknown && index <= _ComplementaryOrientations.Size()) _ComplementaryOrientations[index] *= side;
  }
  return true;
}

ZIMRawCollint ZIMCreatRlmRibOnClosedRibbon::SlotOrientations(int iSkinRank, const ZIMRibStartSlots& iSlots,
                                                             int iRelimitingSlot) {
  ZIMRawCollint orientations;
  orientations.Resize(2, 0);
  orientations[_DraftSupportIndex] = _SkinOrientations[iSkinRank];
  orientations[iRelimitingSlot] = _RelimitingOrientations.IsEmpty() ? 0 : _RelimitingOrientations.First();
  for (int slot = 1; slot <= 2; ++slot) {
    if (!_MacroTool->GetSupportDomain(slot) || iSlots[slot].IsEmpty()) continue;
    ZIMTopRibSupport* first = iSlots[slot].First().support;
    if (!first || !first->HasSuppCell()) continue;
    const short side = _MacroTool->GetSideInOwningDomain(slot, first->GetSuppCell());
    if (side != kSideUnknown) orientations[slot] *= side;
  }
  return orientations;
}

void ZIMCreatRlmRibOnClosedRibbon::KeepUsableLists(const Supports& iSkin, const Supports& iRelimiting,
                                                   const Supports& iComplementary) {
  if (_InitialNuplets.IsEmpty()) return;
  ZIM_RETURN_IF_NULL(_PropagateBeforeCompletion && _Starts && _Ends && _MacroTool);
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  ZIMSoftwareConfiguration* statusConfig =
      HasLevel(ZIMQRXVersionLevel_DraftRibbonInit_NonConnected, config, kInitialLabel) ? config : nullptr;
  // Between one skin face and one face to relimit against, the first usable list is the one.
  const bool isSinglePair = iSkin.size() == 1 && iRelimiting.size() + iComplementary.size() == 1;

  bool hasRetained = false;
  for (int list = 1; list <= _InitialNuplets.GetNbLists(); ++list) {
    ZIM_RETURN_IF_NULL(list <= _PropagateBeforeCompletion->Size() && list <= _Starts->Size() && list <= _Ends->Size());
    (*_PropagateBeforeCompletion)[list] = 0;
    ZIMListPtrZIMTopRibNuplet& sections = _InitialNuplets.GetList(list);
    const int nbSections = sections.Size();
    if (nbSections == 0) continue;
    const int start = (*_Starts)[list];
    const int end = (*_Ends)[list];
    const bool isInRange = start >= 1 && start <= nbSections && end >= 1 && end <= nbSections;
    if (isInRange && !(hasRetained && isSinglePair)) {
      hasRetained = true;
      bool propagates = false;
      SetInitialNupletsStatus(statusConfig, sections, _DraftSupportIndex, _CandidateFaces, _NoSelection, start, end,
                              &propagates);
      if (propagates) (*_PropagateBeforeCompletion)[list] = 1;
      continue;
    }
    for (ZIMTopRibNuplet*& section : sections) delete std::exchange(section, nullptr);
    sections.RemoveAll();
  }
}

// ---- The ranges ----------------------------------------------------------------------------------------------------

namespace {

/// What an in-section of a list holds on its supports.
struct InSection {
  ZIMTopRibNuplet* section = nullptr;
  int relimiting = 0;
  /// The face of the relimiting support, the loop extension on it, and the face it replaced (the face itself when it
  /// replaced none).
  ZIMFace* face = nullptr;
  ZIMLoopExtension* extension = nullptr;
  ZIMFace* replaced = nullptr;
  ZIMFace* skinFace = nullptr;
  /// The record of the support, or null.
  SupportRecord* record = nullptr;
};

}  // namespace

/// The working state of one call of UpdateInIndices: the switches that the software levels set, the records of the
/// supports met, and the best list so far.
class ZIMCreatRlmRibOnClosedRibbon::InRanges {
 public:
  explicit InRanges(ZIMCreatRlmRibOnClosedRibbon& ioCreator)
      : creator(ioCreator),
        config(ioCreator.GetSoftwareConfiguration()),
        checksConfusion(HasLevel(ZIMQRXVersionLevel_Fillet_R17SP3, config, kInIndicesLabel)),
        filtersIsotopology(HasLevel(ZIMQRXVersionLevel_Relim_MultipleSolFilterForIsotopInit, config, kInIndicesLabel)),
        locatesOnComplFaces(HasLevel(ZIMQRXVersionLevel_Ribbon_ComplFaceEdgeLocationChange, config, kInIndicesLabel)),
        filtersByDistance(
            HasLevel(ZIMQRXVersionLevel_Rib_Relim_PropagConfCand_MinDistMultipleFreeList, config, kInIndicesLabel)),
        starts(*ioCreator._Starts),
        ends(*ioCreator._Ends),
        nbLists(std::min({ioCreator._InitialNuplets.GetNbLists(), starts.Size(), ends.Size()})) {
    if (creator._CandidateFaces) creator._CandidateFaces->GetListOfBorderEdges(loopBorderEdges);
  }

  /// Places the range of the list on its in-sections; false after a report, which ends the update.
  bool PlaceRange(int iList);
  /// Filters the lists that meet one relimiting support, when the level asks for it; false when the filter failed.
  bool FilterOnSameSupport(double iTolerance);
  /// The best list comes first.
  void PutBestFirst();
  int NbLists() const { return nbLists; }

 private:
  /// Whether the section is in; one that runs along an edge of its relimiting face is in only along the border of the
  /// loop. False after a report.
  bool IsIn(ZIMTopRibNuplet* iSection, bool& oIsIn) const;
  /// Takes in-section iIndex into the walk of the list; false after a report.
  bool ReadInSection(int iList, int iIndex, ZIMTopRibNuplet* iSection, ListWalk& ioWalk, bool& oIsExact);
  /// The relimiting support, the face it replaced, and the skin face; their record.
  InSection ReadSupports(ZIMTopRibNuplet* iSection, ListWalk& ioWalk);
  /// The border edge that the relimitation starts from on the relimiting support, or null.
  ZIMEdge* BorderEdgeOf(const InSection& iAt) const;
  /// Matches the section with the border edge; false after a report.
  bool MatchBorder(int iList, int iIndex, const InSection& iAt, ZIMEdge* iBorder, ListWalk& ioWalk, bool& oIsMarked,
                   bool& oIsExact);
  /// Off the border on a complementary face that is not linked to it, such a list may not start here: oIsMarked.
  /// False after a report.
  bool MarkOffBorder(const InSection& iAt, bool& oIsMarked) const;
  /// The range of the list once its sections are walked; false when its move onto the extrapolation cells failed.
  bool CloseRange(int iList, ZIMListPtrZIMTopRibNuplet& ioSections, const ListWalk& iWalk);

  ZIMCreatRlmRibOnClosedRibbon& creator;
  ZIMSoftwareConfiguration* config;
  bool checksConfusion;
  bool filtersIsotopology;
  bool locatesOnComplFaces;
  bool filtersByDistance;
  ZIMRawCollint& starts;
  ZIMRawCollint& ends;
  int nbLists;
  double bestParameter = kNoDistance;
  int bestList = -1;
  SupportRecords records;
  ZIMListPtrZIMEdge loopBorderEdges;
};

void ZIMCreatRlmRibOnClosedRibbon::UpdateInIndices() {
  ZIM_RETURN_IF_NULL(_CreationBody);
  const double tolerance = ZIMGetTolerance(_CreationBody->GetFactory()).GetResolution();
  ZIM_RETURN_IF_NULL(_Starts && _Ends && _MacroTool);
  InRanges ranges(*this);
  for (int list = 1; list <= ranges.NbLists(); ++list)
    if (!ranges.PlaceRange(list)) return;
  if (!ranges.FilterOnSameSupport(tolerance)) return;
  ranges.PutBestFirst();
}

bool ZIMCreatRlmRibOnClosedRibbon::InRanges::PlaceRange(int iList) {
  ZIMListPtrZIMTopRibNuplet& sections = creator._InitialNuplets.GetList(iList);
  const int nbSections = sections.Size();
  ListWalk walk;
  bool isExact = false;
  for (int index = 1; index <= nbSections && !isExact; ++index) {
    ZIMTopRibNuplet* section = sections[index];
    ZIM_RETURN_IF_NULL(section, false);
    bool isIn = false;
    if (!IsIn(section, isIn)) return false;
    if (!isIn) {
      if (walk.isPreviousIn && walk.candidateStart == walk.runStart) walk.candidateEnd = index - 1;
      walk.isPreviousIn = false;
      continue;
    }
    if (!ReadInSection(iList, index, section, walk, isExact)) return false;
  }
  return CloseRange(iList, sections, walk);
}

bool ZIMCreatRlmRibOnClosedRibbon::InRanges::IsIn(ZIMTopRibNuplet* iSection, bool& oIsIn) const {
  oIsIn = iSection->IsInOrConfused();
  if (!oIsIn || !checksConfusion) return true;
  const int relimiting = RequiredRelimitingIndexOf(*iSection);
  ZIMCell* confused = nullptr;
  if (iSection->GetSolType() != kSolIn && iSection->GetSolTypeOnSupport(3 - relimiting) == kSolIn &&
      iSection->GetSolTypeOnSupport(relimiting) != kSolIn && iSection->IsConfused(relimiting, &confused)) {
    ZIM_RETURN_IF_NULL(creator._CandidateFaces, false);
    oIsIn = loopBorderEdges.Contains(confused);
  }
  return true;
}

bool ZIMCreatRlmRibOnClosedRibbon::InRanges::ReadInSection(int iList, int iIndex, ZIMTopRibNuplet* iSection,
                                                           ListWalk& ioWalk, bool& oIsExact) {
  ++ioWalk.nbIn;
  if (!ioWalk.isPreviousIn) ioWalk.runStart = iIndex;
  ioWalk.isPreviousIn = true;

  const InSection at = ReadSupports(iSection, ioWalk);
  bool isMarked = false;
  if (ZIMEdge* border = BorderEdgeOf(at))
    if (!MatchBorder(iList, iIndex, at, border, ioWalk, isMarked, oIsExact)) return false;

  if (ioWalk.nbIn == 1)
    ioWalk.isDisabled = isMarked;
  else if (!isMarked)
    ioWalk.isDisabled = false;
  return true;
}

InSection ZIMCreatRlmRibOnClosedRibbon::InRanges::ReadSupports(ZIMTopRibNuplet* iSection, ListWalk& ioWalk) {
  InSection at;
  at.section = iSection;
  at.relimiting = RequiredRelimitingIndexOf(*iSection);
  ZIMTopRibSupport* relimitingSupport = iSection->GetSupp(at.relimiting);
  if (!relimitingSupport->GetSuppCell()) ZIMQRXnull();
  at.face = FaceOf(relimitingSupport);
  at.extension = relimitingSupport->GetLoopExtension();
  at.replaced = relimitingSupport->GetOldSuppCell();
  if (!at.replaced) at.replaced = at.face;
  at.skinFace = FaceOf(iSection->GetSupp(3 - at.relimiting));
  ioWalk.relimFace.Track(at.replaced);
  ioWalk.skinFace.Track(at.skinFace);

  if (at.face && at.extension)
    at.record = &records.Of(at.extension, nullptr);
  else if (at.face && filtersIsotopology && at.replaced)
    at.record = &records.Of(nullptr, at.replaced);
  ioWalk.lastRecord = at.record;
  return at;
}

ZIMEdge* ZIMCreatRlmRibOnClosedRibbon::InRanges::BorderEdgeOf(const InSection& iAt) const {
  if (!iAt.face) return nullptr;
  ZIMEdge* border = nullptr;
  if (filtersIsotopology && iAt.replaced && iAt.skinFace && creator._CandidateFaces)
    border = creator._CandidateFaces->GetUniqueBorderEdge(iAt.skinFace, iAt.replaced);
  if (border) return border;
  if (const int position = creator._ComplementaryFaces.Locate(iAt.face); position != 0)
    return position <= creator._ComplementaryBorderEdges.Size() ? creator._ComplementaryBorderEdges[position] : nullptr;
  if (const int position = creator._RelimitingFaces.Locate(iAt.face); position != 0)
    return position <= creator._RelimitingBorderEdges.Size() ? creator._RelimitingBorderEdges[position] : nullptr;
  return nullptr;
}

bool ZIMCreatRlmRibOnClosedRibbon::InRanges::MatchBorder(int iList, int iIndex, const InSection& iAt, ZIMEdge* iBorder,
                                                         ListWalk& ioWalk, bool& oIsMarked, bool& oIsExact) {
  ZIMTopRibNuplet* section = iAt.section;
  ioWalk.borderEdge.Track(iBorder);
  double distance = kNoDistance;
  double secondDistance = kNoDistance;
  if (section->EdgeMatching(iBorder, distance, secondDistance)) {
    ioWalk.lastMatch = iIndex;
    if (iAt.record) iAt.record->RecordMatch(iList, distance);
    ioWalk.candidateStart = ioWalk.runStart;
    if (distance < bestParameter) {
      bestList = iList;
      bestParameter = distance;
    }
  } else if (section->EdgeMatchingTopo(iBorder, iAt.relimiting, nullptr, nullptr, nullptr, nullptr, false) == 1) {
    ioWalk.lastMatch = iIndex;
    bestList = iList;
    ioWalk.candidateStart = ioWalk.runStart;
  } else if (iAt.extension && locatesOnComplFaces && iAt.extension->GetNbComplFaces() > 1 &&
             iAt.extension->GetInitialLoop() && iAt.extension->GetInitialLoop()->Owns(iBorder)) {
    if (!MarkOffBorder(iAt, oIsMarked)) return false;
  }

  // A track on the border edge itself starts the ribbon there, alone.
  ZIMListPtrZIMCell confusedCells;
  if (section->IsInOrConfused(iAt.relimiting, &confusedCells, true) && iAt.relimiting <= confusedCells.Size() &&
      confusedCells[iAt.relimiting] == iBorder) {
    ioWalk.lastMatch = iIndex;
    starts[iList] = ends[iList] = iIndex;
    ioWalk.candidateStart = ioWalk.candidateEnd = iIndex;
    bestList = iList;
    oIsExact = true;
  }
  if (creator._CandidateFaces) ioWalk.initialFace.Track(creator._CandidateFaces->GetInitialFace(iBorder));
  return true;
}

bool ZIMCreatRlmRibOnClosedRibbon::InRanges::MarkOffBorder(const InSection& iAt, bool& oIsMarked) const {
  int count = 0;
  for (int index = 1; index <= iAt.extension->GetNbComplFaces(); ++index) {
    ZIMComplFace* complement = iAt.extension->GetComplFace(index);
    ZIM_RETURN_IF_NULL(complement, false);
    if (complement->GetComplementaryFace() != iAt.face) continue;
    ++count;
    if (!complement->IsLinkOnBorder()) oIsMarked = count == 1;
  }
  return true;
}

bool ZIMCreatRlmRibOnClosedRibbon::InRanges::CloseRange(int iList, ZIMListPtrZIMTopRibNuplet& ioSections,
                                                        const ListWalk& iWalk) {
  const int nbSections = ioSections.Size();
  // Whether the faces the list runs between make a combination that the loop knows.
  if (filtersIsotopology && iWalk.borderEdge.value && iWalk.relimFace.value && iWalk.skinFace.value &&
      iWalk.initialFace.value && creator._CandidateFaces && iWalk.lastRecord && iWalk.lastRecord->face) {
    const bool isGood = creator._CandidateFaces->CheckIfGoodCombination(iWalk.initialFace.value, iWalk.skinFace.value,
                                                                        iWalk.relimFace.value);
    iWalk.lastRecord->RecordCombination(iList, isGood ? 1 : 0);
  }
  int candidateEnd = iWalk.candidateEnd;
  if (iWalk.isPreviousIn && iWalk.candidateStart == iWalk.runStart) candidateEnd = nbSections;
  if (iWalk.isDisabled) starts[iList] = ends[iList] = 0;
  if (iWalk.lastMatch >= 1 && iWalk.lastMatch <= nbSections &&
      (iWalk.lastMatch < starts[iList] || iWalk.lastMatch > ends[iList])) {
    starts[iList] = iWalk.candidateStart;
    ends[iList] = candidateEnd;
  }
  bool isMoved = false;
  if (!MoveRangeOnExtrapolationCells(ioSections, creator._DraftSupportIndex, creator._CandidateFaces, starts[iList],
                                     ends[iList], isMoved))
    return false;
  if (isMoved) bestList = iList;
  return true;
}

bool ZIMCreatRlmRibOnClosedRibbon::InRanges::FilterOnSameSupport(double iTolerance) {
  return !filtersByDistance ||
         FilterListsOnSameSupport(records.All(), creator._InitialNuplets, starts, ends, iTolerance, filtersIsotopology);
}

void ZIMCreatRlmRibOnClosedRibbon::InRanges::PutBestFirst() {
  if (bestList < 2 || bestList > nbLists) return;
  std::swap(creator._InitialNuplets.GetList(1), creator._InitialNuplets.GetList(bestList));
  starts.Swap(1, bestList);
  ends.Swap(1, bestList);
}

void ZIMCreatRlmRibOnClosedRibbon::SetNupletStatusIfConfused(int iListIndex) {
  if (!_Starts || !_Ends) return;
  const int list = iListIndex + 1;
  if (list < 1 || list > _InitialNuplets.GetNbLists() || list > _Starts->Size() || list > _Ends->Size()) return;
  ZIMListPtrZIMTopRibNuplet& sections = _InitialNuplets.GetList(list);
  const int start = (*_Starts)[list];
  const int end = (*_Ends)[list];
  if (start < 1 || start > sections.Size() || end < 1 || end > sections.Size() || start > end) return;

  // A range that runs confused on a loop extension is given its states again, as a whole.
  auto* first = ToRlmNuplet(sections[start]);
  ZIM_RETURN_IF_NULL(first);
  const int relimiting = first->GetRlmIndex();
  bool isConfusedOnExtension = false;
  for (int index = start; index <= end && !isConfusedOnExtension; ++index) {
    ZIMTopRibNuplet* section = sections[index];
    ZIM_RETURN_IF_NULL(section);
    isConfusedOnExtension = (section->GetSolTypeOnSupport(relimiting) & kSolConfused) != 0 &&
                            section->GetSupp(relimiting)->HasLoopExtension();
  }
  if (!isConfusedOnExtension) return;
  ZIM_RETURN_IF_NULL(_MacroTool);
  SetInitialNupletsStatus(_MacroTool->GetSoftwareConfiguration(), sections, _DraftSupportIndex, _CandidateFaces, true,
                          0, 0, nullptr);
}
