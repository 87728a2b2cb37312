/*
 * Searches for the initial solutions of ribbons along a wire and hands the resulting ribbons out
 * one at a time. An attempt builds its supports with GetSupports, lets the first ribbon add lists
 * of sections to _InitLists, sorts them, and ends in InitValidation, which moves one accepted list
 * into the last ribbon. A ribbon must therefore be in _Ribs before any search or validation
 * starts. _CurrentList and _ValidatedList count lists from 0, while _InitLists, _StartIndices and
 * _EndIndices are read from 1, hence the + 1 at each access.
 */
#include "parallel/ribbon/ZIMWireInit.h"

#include <utility>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "parallel/ribbon/ZIMParallelRib.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/package_sorting.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/adjacency.h"

namespace {

/// Deletes the sections of a list of initial sections and empties it.
void DeleteSections(ZIMListPtrZIMTopRibNuplet& ioSections) {
  for (ZIMTopRibNuplet*& section : ioSections) delete std::exchange(section, nullptr);
  ioSections.RemoveAll();
}

/// The faces among the cells.
ZIMListPtrZIMFace FacesOf(const ZIMListPtrZIMCell& iCells) {
  ZIMListPtrZIMFace faces;
  for (ZIMCell* cell : iCells) {
    // Edges are dropped here: GetSupportEdges puts them among the rolling candidates too, but only
    // faces can seed a ring.
    if (ZIMFace* face = ZIMCast<ZIMFace>(cell)) faces.Append(face);
  }
  return faces;
}

/// Cells as what a ribbon may start on.
ZIMRibStartList AsStarts(const ZIMListPtrZIMCell& iCells) { return ZIMRibStartList(iCells); }

}  // namespace

ZIMWireInit::ZIMWireInit(ZIMQRXJournalList* iJournal, ZIMBody* iInputBody, ZIMBody* iWireBody, ZIMDomain* iWire,
                         ZIMBody* iSupportBody, ZIMShell* iSupportShell)
    : ZIMWireInit(iJournal, iInputBody, iWireBody, iWire, iSupportBody, iSupportShell, iSupportBody, iSupportShell) {}

ZIMWireInit::ZIMWireInit(ZIMQRXJournalList* iJournal, ZIMBody* iInputBody, ZIMBody* iWireBody, ZIMDomain* iWire,
                         ZIMBody* iSupportBody, ZIMShell* iSupportShell, ZIMBody* iSearchBody, ZIMShell* iSearchShell)
    : ZIMRibInit(iJournal, iInputBody),
      _WireBody(iWireBody),
      _Wire(iWire),
      _SupportBody(iSupportBody),
      _SupportShell(iSupportShell),
      _SearchBody(iSearchBody),
      _SearchShell(iSearchShell) {}

// The sections still held are linked to the macro tool, which the base destroys after this body.
ZIMWireInit::~ZIMWireInit() { _InitLists.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, true); }

// ---- Framework ---------------------------------------------------------------------------------------------------

bool ZIMWireInit::Init() {
  ZIM_RETURN_IF_NULL(_Wire, false);
  _CurrentCell = _Wire->GetCell(1);
  _CurrentFace = FindFaceSupport(nullptr, nullptr);
  if (!_CurrentFace) return false;
  // Appended before the search because FindInitialSolutions runs on the first ribbon and
  // InitValidation fills the last one; here they are the same ribbon.
  _Ribs.Append(CreateNewRib(nullptr));
  return FirstFaceInit() || OtherFacesInit();
}

ZIMTopRib* ZIMWireInit::GetNextRib() {
  // The first call searches nothing: it only answers the ribbon that Init appended.
  if (_NbRibsHandedOut == 0) {
    if (_Ribs.IsEmpty()) return nullptr;
    _NbRibsHandedOut = 1;
    return _Ribs.First().get();
  }

  // Further solutions found with the earlier ones, which the ribbons handed out may cover by now; then solutions on
  // the faces and wire cells not tried yet, after which the lists are looked at again, as the widening may have left
  // some unexamined. A widening that gives up without being done has met a missing object, and is not tried again.
  for (bool mayWiden = true;; mayWiden = false) {
    // With kNoList (-1) this starts at list 0. InitValidation may run past this index: with lists
    // 1 to 3 left, it can refuse 1, then drop 2 as already covered and answer false. The next turn
    // starts at 2, finds it empty and examines 3.
    for (int list = _ValidatedList + 1; list < _InitLists.GetNbLists(); ++list) {
      _CurrentList = list;
      // The new ribbon must be the last one before validation, which gives it the accepted
      // sections; it is removed again when nothing is accepted.
      _Ribs.Append(CreateNewRib(_MacroTool.get()));
      ZIMTopRib* rib = _Ribs.Last().get();
      if (InitValidation()) {
        ++_NbRibsHandedOut;
        return rib;
      }
      RemoveRib(rib);
    }
    if (_SearchDone || !mayWiden) return nullptr;
    _Ribs.Append(CreateNewRib(_MacroTool.get()));
    ZIMTopRib* rib = _Ribs.Last().get();
    if (OtherFacesInit()) {
      ++_NbRibsHandedOut;
      return rib;
    }
    RemoveRib(rib);
  }
}

void ZIMWireInit::CleanBodies() {
  if (!_WorkingBody) return;
  ZIMTopologicalOperator remover(_WorkingBody->GetFactory(), ZIMTopData(GetSoftwareConfiguration(), _Journal));
  // The member is nulled as the body is removed, so a second call does nothing and GetWorkingBody
  // can make a new body later.
  remover.RemoveBody(std::exchange(_WorkingBody, nullptr));
}

std::unique_ptr<ZIMTopRib> ZIMWireInit::CreateNewRib(ZIMTopRibMacroTool* iMacroTool) {
  return std::make_unique<ZIMParallelRib>(iMacroTool);
}

ZIMBody* ZIMWireInit::GetWorkingBody() {
  if (!_WorkingBody && _Body && _Body->GetFactory()) _WorkingBody = _Body->GetFactory()->CreateBody();
  return _WorkingBody;
}

// ---- Search of initial solutions ---------------------------------------------------------------------------------

void ZIMWireInit::FindInitialSolutions(const ZIMRibStartSlots& iSupports, const ZIMRawCollint& iOrientations) {
  try {
    // The first ribbon does the searching even when a later ribbon will receive the solution.
    _Ribs.First()->FindInitialNuplet(iSupports, iOrientations, ZIMStartExtension::kNone, _InitLists, _StartIndices,
                                     _EndIndices, false, ZIMTopRib::RibArgType::kCells);
  } catch (const ZIMError& error) {
    error.Raise();
  }
}

void ZIMWireInit::SortInitialSolutions(const char* iLabel, bool iAlways) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  if (!iAlways && !HasLevel(ZIMQRXVersionLevel_Parallel_OrderedNuplets, config, iLabel)) return;
  SortNupletLists(config, _InitLists, _StartIndices, _EndIndices, true, nullptr);
}

bool ZIMWireInit::FirstFaceInit() {
  ZIMRibStartSlots supports;
  ZIMRawCollint orientations;
  GetSupports(supports, orientations);
  ZIM_RETURN_IF_NULL(!_Ribs.IsEmpty() && _Ribs.First(), false);
  FindInitialSolutions(supports, orientations);
  SortInitialSolutions("ZIMWireInit::FirstFaceInit", false);
  return InitValidation();
}

// Cells count from 1: on a wire of 3 cells, index 2 moves to cell 3 and index 3 answers false.
// True says only that the cell moved; the current face may be null.
bool ZIMWireInit::MoveToNextCell() {
  const int index = _Wire->GetCellIndex(_CurrentCell);
  if (index >= _Wire->GetNbCells()) return false;
  _CurrentCell = _Wire->GetCell(index + 1);
  _CurrentFace = FindFaceSupport(nullptr, nullptr);
  return true;
}

bool ZIMWireInit::OtherFacesInit() {
  // The faces already tried are read back from the rolling candidates, so a later call resumes
  // where the previous one stopped.
  ZIMListPtrZIMFace visited = FacesOf(_SupportLists[1]);
  ZIMListPtrZIMFace ring = visited;
  ZIMListPtrZIMFace next;
  ZIM_RETURN_IF_NULL(_Wire, false);

  bool found = false;
  while (!found && !_SearchDone) {
    ZIMRibStartSlots supports;
    ZIMRawCollint orientations;
    NewAdjLevelInit(&ring, visited, &next);
    if (next.IsEmpty() || CellBelongToARib()) {
      // This cell has nothing more to give: the search goes on from the faces under the next one.
      if (!MoveToNextCell()) {
        _SearchDone = true;
        continue;
      }
      GetSupports(supports, orientations);
      // A covered cell is passed over: the next turn finds it covered again in the test above and
      // moves on to the following cell.
      if (CellBelongToARib()) continue;
      found = FirstFaceInit();
      if (!found) {
        // The rings restart from the face under the new cell; faces visited for the previous cell
        // may be tried again with this one.
        ring.RemoveAll();
        if (_CurrentFace) ring.Append(_CurrentFace);
        visited = ring;
        next.RemoveAll();
      }
      continue;
    }

    GetSupports(&_SupportLists[0], &next, supports, orientations);
    ZIM_RETURN_IF_NULL(!_Ribs.IsEmpty() && _Ribs.First(), false);
    FindInitialSolutions(supports, orientations);
    SortInitialSolutions("ZIMWireInit::OtherFacesInit", false);
    // When GetNextRib comes here with its last list still accepted, the new solutions are only
    // collected; GetNextRib examines them in its second pass.
    if (_ValidatedList == kNoList) found = InitValidation();
    // Must precede the swap, which turns next into the ring. From face A with neighbours B and C,
    // visited becomes A, B, C and the ring B, C, so the following level cannot return to A.
    visited.Append(next);
    std::swap(ring, next);
    next.RemoveAll();
  }
  return found;
}

bool ZIMWireInit::AllOtherFacesInit() {
  // A solution accepted earlier, by FirstFaceInit for instance, counts as found, and the levels
  // below then only add further solutions.
  bool found = _ValidatedList != kNoList;
  ZIMListPtrZIMFace visited;
  if (_CurrentFace) visited.Append(_CurrentFace);
  ZIM_RETURN_IF_NULL(_Wire, false);
  ZIMListPtrZIMCell allCells;
  ZIMListPtrZIMCell otherCells;
  for (int position = 1; position <= _Wire->GetNbCells(); ++position) {
    ZIMCell* cell = _Wire->GetCell(position);
    allCells.Append(cell);
    if (cell != _CurrentCell) otherCells.Append(cell);
  }

  // On a wire of several cells the first pass tries the other cells on the current face itself.
  ZIMListPtrZIMFace level;
  bool onOtherCells = allCells.Size() > 1;
  if (onOtherCells) {
    level = visited;
  } else {
    ZIMListPtrZIMFace ring = visited;
    NewAdjLevelInit(&ring, visited, &level);
  }
  while (!level.IsEmpty()) {
    ZIMRibStartSlots supports;
    ZIMRawCollint orientations;
    // On a wire of 3 cells with cell 1 current, the first pass pairs cells 2 and 3 with the
    // current face, as cell 1 belongs to FirstFaceInit; later passes pair all three cells with
    // each new ring.
    GetSupports(onOtherCells ? &otherCells : &allCells, &level, supports, orientations);
    if (!_Ribs.IsEmpty() && _Ribs.First()) FindInitialSolutions(supports, orientations);
    if (!found) {
      SortInitialSolutions("ZIMWireInit::AllOtherFacesInit", false);
      found = InitValidation();
    }
    // The first pass works on the current face, which visited already holds.
    if (!onOtherCells) visited.Append(level);
    onOtherCells = false;
    ZIMListPtrZIMFace next;
    NewAdjLevelInit(&level, visited, &next);
    level = std::move(next);
  }
  // Every ring has been walked, so GetNextRib goes through the remaining lists without widening
  // again.
  _SearchDone = true;
  return found;
}

bool ZIMWireInit::GetSupportEdges(const ZIMListPtrZIMCell& iCells, const ZIMListPtrZIMEdge& iEdges,
                                  ZIMRibStartSlots& ioSupports, ZIMRawCollint& oOrientations,
                                  ZIMListPtrZIMEdge& oKeptEdges) {
  ZIMBody* workingBody = GetWorkingBody();
  ZIMGeoFactory* factory = workingBody ? workingBody->GetFactory() : nullptr;
  ZIM_RETURN_IF_NULL(factory && _MacroTool, false);
  oOrientations = _MacroTool->GetSupportOrientation();
  const double resolution = factory->GetResolution();
  for (ZIMEdge* edge : iEdges) {
    const ZIMEdgeCurve* curve = edge ? edge->GetCurve() : nullptr;
    // A gap equal to the resolution is kept; a null edge or one without a curve is skipped.
    if (!curve || curve->GetGap() < resolution) continue;
    _SupportLists[1].Append(static_cast<ZIMCell*>(edge));
    oKeptEdges.Append(edge);
  }
  // Both slots are appended even when no edge was kept, so the caller must test the answer before
  // using them.
  ioSupports.Append(AsStarts(iCells));
  ioSupports.Append(AsStarts(ZIMListPtrZIMCell(oKeptEdges)));
  return !oKeptEdges.IsEmpty();
}

bool ZIMWireInit::InitValidation() {
  _ValidatedList = kNoList;
  const int nbLists = _InitLists.GetNbLists();
  for (int list = _CurrentList; list < nbLists && _ValidatedList == kNoList; ++list) {
    ZIMListPtrZIMTopRibNuplet& sections = _InitLists.GetList(list + 1);
    // RibbonAnalysis writes the bounds of the usable piece straight into the index arrays, where
    // SetList reads them below.
    if (!sections.IsEmpty() &&
        RibbonAnalysis(sections, _StartIndices[list + 1], _EndIndices[list + 1], list + 1) != 0) {
      _ValidatedList = list;
    } else {
      DeleteSections(sections);
    }
  }
  if (_ValidatedList != kNoList) {
    ZIMListPtrZIMTopRibNuplet& sections = _InitLists.GetList(_ValidatedList + 1);
    // Coverage is tested only on the accepted list. If the ribbons already hold it, the answer is
    // false even though later lists may be usable; GetNextRib goes on with those.
    if (BelongToARib(_ValidatedList) != 0) {
      DeleteSections(sections);
      _ValidatedList = kNoList;
    } else {
      ZIM_RETURN_IF_NULL(!_Ribs.IsEmpty() && _Ribs.Last(), false);
      _Ribs.Last()->SetList(sections, _StartIndices[_ValidatedList + 1], _EndIndices[_ValidatedList + 1], kForward);
      // The ribbon now holds these sections, so the list is emptied without deleting them;
      // DeleteSections here would leave the ribbon with dangling pointers.
      sections.RemoveAll();
    }
  }
  return nbLists > 0 && _ValidatedList != kNoList;
}

void ZIMWireInit::GetSupports(const ZIMListPtrZIMCell* iCells, const ZIMListPtrZIMFace* iFaces,
                              ZIMRibStartSlots& ioSupports, ZIMRawCollint& oOrientations) {
  ZIM_RETURN_IF_NULL(_MacroTool);
  oOrientations = _MacroTool->GetSupportOrientation();
  // Adds to the rolling candidates instead of restarting them as the other overload does, so that
  // OtherFacesInit can tell which faces were tried.
  if (iFaces) _SupportLists[1].Append(ZIMListPtrZIMCell(*iFaces));
  if (iCells) ioSupports.Append(AsStarts(*iCells));
  if (iFaces) ioSupports.Append(AsStarts(ZIMListPtrZIMCell(*iFaces)));
}

void ZIMWireInit::GetSupports(ZIMRibStartSlots& oSupports, ZIMRawCollint& oOrientations) {
  ZIM_RETURN_IF_NULL(_MacroTool);
  oOrientations = _MacroTool->GetSupportOrientation();
  _SupportLists = {};
  _SupportLists[0].Append(_CurrentCell);
  _SupportLists[1].Append(_CurrentFace);
  // The order fixes the support numbers: the guide cell goes in first as support 1, the face
  // second as support 2.
  oSupports.Append(AsStarts(_SupportLists[0]));
  oSupports.Append(AsStarts(_SupportLists[1]));
}

int ZIMWireInit::RibbonAnalysis(ZIMListPtrZIMTopRibNuplet& iList, int& oStart, int& oEnd, int iListNumber) {
  if (HasLevel(ZIMQRXVersionLevel_Parallel_OrderedNuplets, GetSoftwareConfiguration(), "ZIMWireInit::RibbonAnalysis")) {
    // From this level the bounds are those already stored for the list, and a zero in either one
    // means that it has no usable piece.
    oStart = _StartIndices[iListNumber];
    oEnd = _EndIndices[iListNumber];
    return oStart != 0 && oEnd != 0 ? oStart : 0;
  }

  // The first section that is in, or confused, on every support.
  const int nbSupports = _MacroTool ? _MacroTool->GetNbSupports() : 0;
  // Below that level the piece is a single section. If section 1 misses support 2, and section 2
  // is in on support 1 and confused on support 2, the answer, the start and the end are all 2.
  // Without a macro tool there is no support to check, and the first non-null section is taken.
  for (int position = 1; position <= iList.Size(); ++position) {
    ZIMTopRibNuplet* section = iList[position];
    if (!section) continue;
    bool usable = true;
    for (int support = 1; support <= nbSupports && usable; ++support)
      usable = (section->GetSolTypeOnSupport(support) & (kSolIn | kSolConfused)) != 0;
    if (usable) {
      oStart = oEnd = position;
      return position;
    }
  }
  return 0;
}

void ZIMWireInit::SetInitSolution(const ZIMRawCollint& iStarts, const ZIMRawCollint& iEnds) {
  // With no accepted list the upper bound is -1 and nothing happens. With _CurrentList 1 and
  // _ValidatedList 3, lists 1 and 2 are deleted and list 3 goes to the ribbon.
  for (int list = _CurrentList; list < _InitLists.GetNbLists() && list <= _ValidatedList; ++list) {
    ZIMListPtrZIMTopRibNuplet& sections = _InitLists.GetList(list + 1);
    if (list < _ValidatedList) {
      DeleteSections(sections);
      continue;
    }
    ZIM_RETURN_IF_NULL(!_Ribs.IsEmpty() && _Ribs.Last());
    _Ribs.Last()->SetList(sections, iStarts[list + 1], iEnds[list + 1], kForward);
    sections.RemoveAll();
  }
}

int ZIMWireInit::NewAdjLevelInit(ZIMListPtrZIMFace* iRing, ZIMListPtrZIMFace iVisited, ZIMListPtrZIMFace* oNextRing) {
  ZIM_RETURN_IF_NULL(iRing && oNextRing, 0);
  // The version level decides which edges a ring may cross, and so which faces the search can
  // reach.
  const int mode = HasLevel(ZIMQRXVersionLevel_Parallel_Of_PCurve, GetSoftwareConfiguration(), "ParallelPCurveModif")
                       ? kAcrossAnyEdge
                       : kAcrossSmoothEdges;
  const std::vector<ZIMListPtrZIMCell> earlier = {ZIMListPtrZIMCell(iVisited)};
  ZIMListPtrZIMEdge keepEdgesMet;
  // Emptied before the ring is read, so oNextRing and iRing must be different lists.
  oNextRing->RemoveAll();
  GetAllAdjacentFaces(GetSoftwareConfiguration(), _SearchBody, ZIMListPtrZIMCell(*iRing), earlier, {}, *oNextRing, mode,
                      &keepEdgesMet);
  return oNextRing->IsEmpty() ? 0 : 1;
}

int ZIMWireInit::BelongToARib(int iListIndex) {
  const ZIMListPtrZIMTopRibNuplet& sections = _InitLists.GetList(iListIndex + 1);
  if (sections.IsEmpty() || _Ribs.IsEmpty()) return 1;
  for (ZIMTopRibNuplet* section : sections) {
    // Only sections that are in count. A list holding none, such as one with confused sections
    // only, falls through to the final 1 and is treated as covered.
    if (!section || (section->GetSolType() & kSolIn) == 0) continue;
    bool contained = false;
    for (const std::unique_ptr<ZIMTopRib>& rib : _Ribs) {
      if (rib && rib->Contains(section, nullptr, ZIMTopRib::kIgnoreConfusion, 0, 0, nullptr, false)) {
        contained = true;
        break;
      }
    }
    // One section that no ribbon contains is enough to make the list a new solution.
    if (!contained) return 0;
  }
  return 1;
}
