// The levels strategy of the edge-fillet initialisation: pairs of rings of faces around the chain as the two supports.

#include <memory>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMFilletEdge.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "topology/BoundingOfDomain.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/adjacency.h"

namespace {

/// The debug channel that lists the levels, the keep edges and the pairs tried.
constexpr int kLevelsChannel = 9;
/// The trace channel of the forbidden bounding edges.
constexpr int kForbiddenChannel = 0;

void TraceLevels(const char* iTitle, const ZIMFilletEdge::Levels& iLevels) {
  ZIMQRXOutput::GetOut() << iTitle << "\n";
  for (std::size_t level = 0; level < iLevels.size(); ++level) {
    ZIMQRXOutput::GetOut() << "      Couche " << level + 1 << "\n";
    for (ZIMCell* cell : iLevels[level])
      ZIMQRXOutput::GetOut() << " Cellule " << (cell ? cell->GetTag() : 0)
                             << " dim= " << (cell ? cell->GetDimension() : -1) << "\n";
  }
}

void TracePairs(const ZIMFilletEdge::TriedPairs& iPairs) {
  ZIMQRXOutput::GetOut() << "ZIMFilletEdge::TryNewNonAdjLevels - Dump de NagNad\nGauche / Droite\n";
  for (const std::vector<bool>& row : iPairs) {
    if (row.empty()) ZIMQRXOutput::GetOut() << " vide";
    for (const bool tried : row) ZIMQRXOutput::GetOut() << ' ' << (tried ? 1 : 0);
    ZIMQRXOutput::GetOut() << "\n";
  }
}

ZIMListPtrZIMCell AsCells(const ZIMListPtrZIMEdge& iEdges) {
  ZIMListPtrZIMCell cells;
  for (ZIMEdge* edge : iEdges) cells.Append(edge);
  return cells;
}

/// Appends the cells of the levels but the last one when it is the implicit level.
void GatherExplicitLevels(const std::vector<ZIMListPtrZIMCell>& iLevels, bool iHasImplicit,
                          ZIMListPtrZIMCell& ioCells) {
  const std::size_t count = iLevels.size() - (iHasImplicit ? 1 : 0);
  for (std::size_t level = 0; level < count; ++level) ioCells.Append(iLevels[level]);
}

/// Keeps in the implicit level, the last, the cells of the boundary; an emptied level is taken out of the levels.
/// Whether the side keeps an implicit level.
bool RestrictImplicitLevel(std::vector<ZIMListPtrZIMCell>& ioLevels, bool iHasImplicit,
                           const ZIMListPtrZIMCell& iBoundary) {
  if (!iHasImplicit) return false;
  ZIMListPtrZIMCell& implicitLevel = ioLevels.back();
  implicitLevel.RemoveIf([&](ZIMCell* iCell) { return !iBoundary.Contains(iCell); });
  if (!implicitLevel.IsEmpty()) return true;
  ioLevels.pop_back();
  return false;
}

/// The edges that the ribbon forbids as bounding edges of its initialisation, from the level that rejects them on; null
/// before it.
ZIMListPtrZIMEdge* ForbiddenEdgesForInit(ZIMEdgeRibbon& iRibbon, ZIMSoftwareConfiguration* iConfig) {
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_RejectNonMatchMinimalPropagationInit, iConfig,
                "ZIMFilletEdge::NonAdjLevelsInit forbidden edges"))
    return nullptr;
  ZIMListPtrZIMEdge* forbidden = iRibbon.GetForbiddenBoundingEdgesForInit();
  if (ZIMTopRibObject::GetTraceOption(kForbiddenChannel) && forbidden && !forbidden->IsEmpty())
    ZIMQRXOutput::GetOut() << "FORBIDDEN_BOUNDING_EDGE\n";
  return forbidden;
}

/// A table of the pairs of levels with none tried but the first, the adjacent faces; left empty when a side is.
void MarkAdjacentPairTried(const ZIMFilletEdge::Levels& iLeft, const ZIMFilletEdge::Levels& iRight,
                           ZIMFilletEdge::TriedPairs& oPairs) {
  if (iLeft.empty() || iRight.empty()) return;
  oPairs.assign(iLeft.size(), std::vector<bool>(iRight.size(), false));
  oPairs[0][0] = true;
}

/// Whether a face of the level lies in one of the other side's levels: the two sides met.
bool MeetsOtherSide(const ZIMListPtrZIMCell& iLevel, const ZIMFilletEdge::Levels& iOtherLevels) {
  for (const ZIMListPtrZIMCell& level : iOtherLevels) {
    for (ZIMCell* cell : iLevel)
      if (ZIMCast<ZIMFace>(cell) && level.Contains(cell)) return true;
  }
  return false;
}

ZIMListPtrZIMFace FacesAmong(const ZIMListPtrZIMCell& iCells) {
  ZIMListPtrZIMFace faces;
  for (ZIMCell* cell : iCells)
    if (ZIMFace* face = ZIMCast<ZIMFace>(cell)) faces.Append(face);
  return faces;
}

}  // namespace

// ---- Entry

bool ZIMFilletEdge::NonAdjacentFacesInit(bool iImplicitKeep, ZIMStartExtension iExtension) {
  if (NonAdjacentFacesInitLow(iImplicitKeep, iExtension, false)) return true;
  GetKeepEdges()->RemoveAnyImplicit();
  const bool acceptsInterference = !HasLevel(ZIMQRXVersionLevel_Fillet_IsotopoInitForNonAdjFaces,
                                             GetSoftwareConfiguration(), "ZIMFilletEdge::NonAdjacentFacesInit");
  return NonAdjacentFacesInitLow(iImplicitKeep, iExtension, acceptsInterference);
}

// ---- One run over the pairs of levels

/// What every pair of levels of one run is searched and judged with, and the best distances found so far.
struct ZIMFilletEdge::LevelPairPass {
  LevelPairPass(ZIMStartExtension iExtension, bool iAcceptInterference)
      : extension(iExtension), acceptsInterference(iAcceptInterference) {}

  /// How far the section search may extend the supports.
  ZIMStartExtension extension;
  bool acceptsInterference;
  /// The supports of every pair searched are added to the support cells of both sides.
  bool recordsSupports = false;
  /// Pairs with a side's first level are judged with the iso-topological test.
  bool isoOnNextLevels = false;
  ZIMListPtrZIMEdge* chain = nullptr;
  double inDistance = ZIMdoubleMax;
  double outDistance = ZIMdoubleMax;
};

bool ZIMFilletEdge::NonAdjacentFacesInitLow(bool iImplicitKeep, ZIMStartExtension iExtension,
                                            bool iAcceptInterference) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  LevelPairPass pass(iExtension, iAcceptInterference);
  pass.recordsSupports =
      HasLevel(ZIMQRXVersionLevel_Fillet_KeepEdgeInitCorrection, config, "ZIMFilletEdge::NonAdjacentFacesInitLow");
  if (pass.recordsSupports) {
    _LeftSupportCells = _LeftAdjCells;
    _RightSupportCells = _RightAdjCells;
  }
  TriedPairs pairs;
  Levels left;
  Levels right;
  bool touchCounts = NonAdjLevelsInit(pairs, left, right, iImplicitKeep);
  if (pairs.empty() || left.empty() || right.empty()) return false;
  if (HasLevel(ZIMQRXVersionLevel_Fillet_InitialisationPerformanceOptimisation, config,
               "ZIMFilletEdge::NonAdjacentFacesInitLow touch"))
    touchCounts = false;
  ZIM_RETURN_IF_NULL(_CurrentRib && _Ribbon, false);
  pass.chain = _Ribbon->GetMacroEdge();
  ZIM_RETURN_IF_NULL(pass.chain, false);
  pass.isoOnNextLevels = HasLevel(ZIMQRXVersionLevel_Fillet_IsotopoInitForNonAdjFaces, config,
                                  "ZIMFilletEdge::NonAdjacentFacesInitLow iso");

  bool answer = false;
  int turn = 1;
  int leftLevel = 0;
  int rightLevel = 0;
  while ((!answer || touchCounts) && TryNewNonAdjLevels(pairs, leftLevel, rightLevel, turn)) {
    const ZIMListPtrZIMCell& leftCells = left[leftLevel - 1];
    const ZIMListPtrZIMCell& rightCells = right[rightLevel - 1];
    if (touchCounts && IdenticalSupports(&leftCells, &rightCells)) continue;
    Candidates found;
    FindLevelPairCandidates(pass, leftCells, rightCells, leftLevel == 1 || rightLevel == 1, found);
    if (found.inFound) answer = true;
    AdoptLevelPairCandidate(pass, found);
  }
  if (_Ribs.Size() > 1) _CurrentRib = _Ribs.Last().get();
  return answer;
}

void ZIMFilletEdge::FindLevelPairCandidates(LevelPairPass& ioPass, const ZIMListPtrZIMCell& iLeft,
                                            const ZIMListPtrZIMCell& iRight, bool iOnFirstLevel, Candidates& oFound) {
  // The solution count given to the analysis: the pair's two supports.
  constexpr int kNbListsOfAPair = 2;
  ZIMRibStartSlots supports;
  ZIMRawCollint orientations;
  GetSupports(&iLeft, &iRight, supports, orientations);
  try {
    _CurrentRib->FindInitialNuplet(supports, orientations, ioPass.extension, oFound.lists, oFound.starts, oFound.ends,
                                   _OrientationTuning, ZIMTopRib::RibArgType::kCells);
    if (ioPass.recordsSupports) {
      _LeftSupportCells.Append(iLeft);
      _RightSupportCells.Append(iRight);
    }
    const int nbLists = oFound.lists.GetNbLists();
    oFound.ranges.assign(nbLists, SolutionRange());
    const bool isoTest = ioPass.isoOnNextLevels && iOnFirstLevel;
    for (int list = 0; list < nbLists; ++list) {
      ZIMListPtrZIMTopRibNuplet& sections = oFound.lists.GetList(list + 1);
      if (GetTraceOption(kLevelsChannel) && !sections.IsEmpty() && sections.First())
        sections.First()->Dump(ZIMQRXOutput::GetOut());
      const int result = RibbonAnalysis(*ioPass.chain, kNbListsOfAPair, sections, 1, sections.Size(), ioPass.inDistance,
                                        ioPass.outDistance, oFound.ranges[list], !ioPass.acceptsInterference, isoTest,
                                        nullptr, nullptr);
      if (result != kNoSolution && !(oFound.inFound && result == kConfusedSolution)) oFound.best = list;
      if (result == kInSolution) oFound.inFound = true;
      if (result == kConfusedSolution) oFound.confusedFound = true;
    }
  } catch (...) {
    oFound.Drop();
    throw;
  }
}

void ZIMFilletEdge::AdoptLevelPairCandidate(LevelPairPass& ioPass, Candidates& ioFound) {
  bool adopted = false;
  if (ioFound.inFound || !ioFound.confusedFound) {
    SetInitSolution(ioFound.lists, ioFound.ranges, ioFound.best, ioPass.inDistance, ioPass.outDistance,
                    kNoInterference);
    adopted = ioFound.inFound && ioFound.best >= 0;
  } else {
    SetInitSecondarySolution(ioFound.lists, ioFound.ranges, ioFound.best, ioPass.inDistance, ioPass.outDistance, false);
  }
  if (!adopted && !ioFound.lists.IsFree()) ioFound.lists.Clean(false, ZIMArrayOfNupletsLists::kKeepNone);
}

// ---- Building the levels

bool ZIMFilletEdge::NonAdjLevelsInit(TriedPairs& oPairs, Levels& oLeft, Levels& oRight, bool iImplicitKeep) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  oPairs.clear();
  oLeft = {_LeftAdjCells};
  oRight = {_RightAdjCells};
  if (GetTraceOption(kLevelsChannel)) {
    TraceLevels("ZIMFilletEdge:NonAdjLevelsInit : Cells left =", oLeft);
    TraceLevels("ZIMFilletEdge:NonAdjLevelsInit : Cells right =", oRight);
  }
  ZIM_RETURN_IF_NULL(_Ribbon, false);

  ZIMListPtrZIMEdge* forbidden = ForbiddenEdgesForInit(*_Ribbon, config);
  ZIMBody* body = _Ribbon->GetSupportBody();
  ZIMListPtrZIMFace leftStopping = _Ribbon->GetStoppingFaces();
  ZIMListPtrZIMFace rightStopping = _Ribbon->GetStoppingFaces();
  // The keep-edge list of the initialisation always exists, empty or not.
  auto keepNotMet = std::make_unique<ZIMListPtrZIMEdge>();
  GetKeepEdges()->Read(*keepNotMet);

  std::unique_ptr<ZIMListPtrZIMEdge> leftImplicit;
  std::unique_ptr<ZIMListPtrZIMEdge> rightImplicit;
  if (iImplicitKeep && ImplicitKeepEdgesMode()) {
    leftImplicit = std::make_unique<ZIMListPtrZIMEdge>();
    rightImplicit = std::make_unique<ZIMListPtrZIMEdge>();
    if (HasLevel(ZIMQRXVersionLevel_Fillet_EdgesRecordForImplicitKeep, config,
                 "ZIMFilletEdge::NonAdjLevelsInit implicit keep"))
      SetImplicitKeepInitialisation();
  }

  bool leftStop = false;
  bool rightStop = false;
  bool touch = false;
  bool leftImplicitLevel = false;
  bool rightImplicitLevel = false;
  while (!leftStop || !rightStop) {
    if (!leftStop) {
      SearchForNewlevel(body, oLeft, oRight, leftStop, touch, leftStopping, forbidden, keepNotMet.get(),
                        leftImplicit.get(), leftImplicitLevel);
      if (keepNotMet && keepNotMet->IsEmpty()) keepNotMet.reset();
    }
    if (!rightStop) {
      SearchForNewlevel(body, oRight, oLeft, rightStop, touch, rightStopping, forbidden, keepNotMet.get(),
                        rightImplicit.get(), rightImplicitLevel);
      if (keepNotMet && keepNotMet->IsEmpty()) keepNotMet.reset();
    }
  }

  // An implicit keep edge is kept only where it bounds the faces of the other levels.
  if (leftImplicitLevel || rightImplicitLevel)
    KeepImplicitLevelsOnBoundary(oLeft, leftImplicitLevel, oRight, rightImplicitLevel);

  MarkAdjacentPairTried(oLeft, oRight, oPairs);
  return touch;
}

void ZIMFilletEdge::KeepImplicitLevelsOnBoundary(Levels& ioLeft, bool iLeftImplicit, Levels& ioRight,
                                                 bool iRightImplicit) {
  ZIMListPtrZIMCell others;
  GatherExplicitLevels(ioLeft, iLeftImplicit, others);
  GatherExplicitLevels(ioRight, iRightImplicit, others);
  BoundingOfDomain bounding(nullptr);
  bounding.Run(others);
  ZIMListPtrZIMCell boundary;
  bounding.GetCells(boundary);
  const bool keepsLeft = RestrictImplicitLevel(ioLeft, iLeftImplicit, boundary);
  const bool keepsRight = RestrictImplicitLevel(ioRight, iRightImplicit, boundary);
  for (const auto& [levels, keeps] : {std::pair<Levels*, bool>{&ioLeft, keepsLeft}, {&ioRight, keepsRight}}) {
    if (!keeps) continue;
    for (ZIMCell* cell : levels->back())
      if (ZIMEdge* edge = ZIMCast<ZIMEdge>(cell)) GetKeepEdges()->AppendImplicit(edge);
  }
  if (GetTraceOption(kLevelsChannel)) {
    ZIMQRXOutput::GetOut() << "ZIMFilletEdge:NonAdjLevelsInit : Toutes les keep edges\n";
    for (ZIMEdge* edge : GetKeepEdges()->GetCopyOfEdgeList())
      ZIMQRXOutput::GetOut() << " " << (edge ? edge->GetTag() : 0) << "\n";
  }
}

void ZIMFilletEdge::SearchForNewlevel(ZIMBody* iBody, Levels& ioLevels, const Levels& iOtherLevels, bool& ioStop,
                                      bool& ioTouch, ZIMListPtrZIMFace& ioStoppingFaces,
                                      ZIMListPtrZIMEdge* iForbiddenEdges, ZIMListPtrZIMEdge* ioKeepNotMet,
                                      ZIMListPtrZIMEdge* ioImplicitKeep, bool& oImplicitLevel) {
  // A side that cannot grow stops, so that the caller's loop ends.
  ioStop = true;
  ZIM_RETURN_IF_NULL(!ioLevels.empty());
  const ZIMListPtrZIMCell current = ioLevels.back();
  ioStop = false;

  if (MeetsOtherSide(current, iOtherLevels)) {
    ioStop = true;
    ioTouch = true;
  }

  if (!ioStop) {
    ZIMListPtrZIMFace newFaces;
    ZIMListPtrZIMEdge keepMet;
    GetAllAdjacentFaces(GetSoftwareConfiguration(), iBody, current, ioLevels, ioStoppingFaces, newFaces,
                        kAcrossSmoothEdges, ioKeepNotMet ? &keepMet : nullptr, ioKeepNotMet, ioImplicitKeep,
                        iForbiddenEdges);
    keepMet.RemoveNulls();
    if (!keepMet.IsEmpty()) {
      ioLevels.push_back(AsCells(keepMet));
      if (HasLevel(ZIMQRXVersionLevel_Fillet_KeepEdgeNewSearchForBumbers, GetSoftwareConfiguration(),
                   "ZIMFilletEdge::SearchForNewlevel bumpers")) {
        ZIMListPtrZIMFace currentFaces = FacesAmong(current);
        SaveBumpersForEdges(&keepMet, &currentFaces);
      }
      if (ioKeepNotMet) ioKeepNotMet->Remove(keepMet);
    }
    if (!newFaces.IsEmpty()) {
      ZIMListPtrZIMCell level;
      for (ZIMFace* face : newFaces) level.Append(face);
      ioLevels.push_back(level);
      if (static_cast<int>(ioLevels.size()) >= kMaxNbLevels) ioStop = true;
    } else {
      ioStop = true;
    }
  }

  if (ioStop && ioImplicitKeep && !ioImplicitKeep->IsEmpty() && !oImplicitLevel) {
    ioLevels.push_back(AsCells(*ioImplicitKeep));
    oImplicitLevel = true;
  }
}

// ---- Pairs of levels

namespace {

/// Marks and gives the first pair not yet tried (levels from 1), row by row or column by column. False when every
/// pair was tried.
bool TakeFirstUntriedPair(std::vector<std::vector<bool>>& ioPairs, bool iByRows, int& oLeft, int& oRight) {
  const int nbRows = static_cast<int>(ioPairs.size());
  const int nbColumns = nbRows == 0 ? 0 : static_cast<int>(ioPairs[0].size());
  const int nbOuter = iByRows ? nbRows : nbColumns;
  const int nbInner = iByRows ? nbColumns : nbRows;
  for (int outer = 0; outer < nbOuter; ++outer)
    for (int inner = 0; inner < nbInner; ++inner) {
      const int row = iByRows ? outer : inner;
      const int column = iByRows ? inner : outer;
      if (column >= static_cast<int>(ioPairs[row].size()) || ioPairs[row][column]) continue;
      ioPairs[row][column] = true;
      oLeft = row + 1;
      oRight = column + 1;
      return true;
    }
  return false;
}

}  // namespace

bool ZIMFilletEdge::TryNewNonAdjLevels(TriedPairs& ioPairs, int& oLeft, int& oRight, int& ioTurn) {
  if (GetTraceOption(kLevelsChannel)) TracePairs(ioPairs);
  if (!TakeFirstUntriedPair(ioPairs, ioTurn == 1, oLeft, oRight)) return false;
  ioTurn = ioTurn == 1 ? 2 : 1;
  return true;
}

bool ZIMFilletEdge::IdenticalSupports(const ZIMListPtrZIMCell* iFirst, const ZIMListPtrZIMCell* iSecond) {
  ZIM_RETURN_IF_NULL(iFirst, false);
  if (!iSecond) return false;
  for (ZIMCell* cell : *iFirst)
    if (iSecond->Contains(cell)) return true;
  return false;
}
