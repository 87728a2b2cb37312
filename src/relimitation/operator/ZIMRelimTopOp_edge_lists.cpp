// The initial edge lists of the shell relimitation: the edges where the skin meets the covered faces, in lists of one
// convexity, with the faces and signs that the initial section of each is made of.

#include <utility>

#include "base/faults.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/operator/ZIMRelimTopOp.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"

namespace {

/// Fills the first empty slot of a pair of faces with the face and its orientation. When both are filled, the face must
/// repeat the first with its orientation, or else stand as the second does.
bool FillFaceSlot(std::array<ZIMFace*, 2>& ioFaces, std::array<short, 2>& ioOrientations, ZIMFace* iFace,
                  short iOrientation) {
  for (int slot : {0, 1}) {
    if (ioFaces[slot]) continue;
    ioFaces[slot] = iFace;
    ioOrientations[slot] = iOrientation;
    return true;
  }
  if (iFace == ioFaces[0]) return iOrientation == ioOrientations[0];
  return iOrientation == ioOrientations[1];
}

bool SharesVertex(const ZIMEdge* iEdge1, const ZIMEdge* iEdge2) {
  return iEdge1 && iEdge2 && GetSharedVertex(iEdge1, iEdge2) != nullptr;
}

using InitialEdgeList = ZIMRelimTopOp::InitialEdgeList;
using ZIMDataForInitNuplet = ZIMRelimTopOp::ZIMDataForInitNuplet;

/// Destroys the edges of the groups from iFirst on.
void DestroyGroupsFrom(ZIMTopologicalOperator& ioContext, const std::vector<ZIMListPtrZIMEdge>& iGroups,
                       std::size_t iFirst) {
  for (std::size_t group = iFirst; group < iGroups.size(); ++group) {
    for (ZIMEdge* edge : iGroups[group]) {
      if (edge) ioContext.DestroyEdge(edge);
    }
  }
}

/// The edges after position iIndex of the list that the vertex bounds.
ZIMListPtrZIMEdge EdgesBoundedAfter(ZIMVertex* iVertex, const ZIMListPtrZIMEdge& iEdges, int iIndex) {
  ZIMListPtrZIMEdge bounded;
  for (int later = iIndex + 1; later <= iEdges.Size(); ++later)
    if (iEdges[later] && iVertex->IsOnBoundaryOf(iEdges[later])) bounded.Append(iEdges[later]);
  return bounded;
}

/// The first list whose last edge shares a vertex with the track, which goes on from it; none when there is none.
std::optional<std::size_t> ListEndingAt(const std::vector<InitialEdgeList>& iLists, const ZIMEdge* iTrack) {
  for (std::size_t list = 0; list < iLists.size(); ++list)
    if (!iLists[list].edges.IsEmpty() && SharesVertex(iLists[list].edges.Last(), iTrack)) return list;
  return std::nullopt;
}

/// The lists that go on from list ioBuilt join it, in their order; ioBuilt follows its list as they are erased.
void JoinListsGoingOn(std::vector<InitialEdgeList>& ioLists, std::size_t& ioBuilt) {
  for (std::size_t list = 0; list < ioLists.size();) {
    InitialEdgeList& target = ioLists[ioBuilt];
    if (list != ioBuilt && !ioLists[list].edges.IsEmpty() && !target.edges.IsEmpty() &&
        SharesVertex(ioLists[list].edges.First(), target.edges.Last())) {
      target.edges.Append(ioLists[list].edges);
      ioLists.erase(ioLists.begin() + static_cast<std::ptrdiff_t>(list));
      if (list < ioBuilt) --ioBuilt;
      continue;
    }
    ++list;
  }
}

}  // namespace

// ---- Faces of an initial edge ---------------------------------------------------------------------------------------

bool ZIMRelimTopOp::GetCoveredAndSkinFaces(ZIMEdge* iEdge, EdgeFaces& oFaces, bool iAcceptAnyRelimitingFace) {
  oFaces = EdgeFaces{};
  ZIM_RETURN_IF_NULL(iEdge, false);
  bool isFound = true;

  // The faces that the edge bounds on each shell.
  ZIMFace* faces[2] = {nullptr, nullptr};
  ZIMTopTools::GetBnddFacesOnShell(iEdge, _SkinShell, _Body, faces, 2);
  for (int slot : {0, 1}) {
    oFaces.skin[slot] = faces[slot];
    if (faces[slot]) oFaces.skinOrientations[slot] = iEdge->GetSideOnFace(faces[slot]);
  }
  faces[0] = faces[1] = nullptr;
  ZIMTopTools::GetBnddFacesOnShell(iEdge, _RelimitingShell, _Body, faces, 2);
  if (faces[0] && faces[1]) oFaces.relimitingEdge = iEdge;
  for (ZIMFace* face : faces) {
    if (face && _CoveredFaces.Contains(face))
      FillFaceSlot(oFaces.covered, oFaces.coveredOrientations, face, iEdge->GetSideOnFace(face));
  }

  // The cells that the edge lies on: edges it runs along, faces it runs inside.
  ZIMListPtrZIMCell supports;
  ZIMTopologicalOperator(_Factory, ZIMTopData(_Config, _Journal), _Body).GetAllCellSupports(iEdge, supports);
  const bool seeksCovered = !oFaces.covered[0] && !oFaces.covered[1];
  const bool seeksSkin = !oFaces.skin[0] && !oFaces.skin[1];
  for (ZIMCell* cell : supports) {
    ZIMEdge* host = ZIMCast<ZIMEdge>(cell);
    if (host && !TakeFacesAlongHost(iEdge, host, seeksCovered, seeksSkin, iAcceptAnyRelimitingFace, oFaces))
      isFound = false;
  }
  // A face that the edge runs inside stands on both sides of it. The faces of the edges it runs along, which follow
  // those edges among the supports, are found already.
  for (ZIMCell* cell : supports) {
    ZIMFace* face = ZIMCast<ZIMFace>(cell);
    if (face && !TakeFaceRunInside(face, oFaces)) isFound = false;
  }
  return isFound;
}

bool ZIMRelimTopOp::TakeFacesAlongHost(ZIMEdge* iEdge, ZIMEdge* iHost, bool iSeeksCovered, bool iSeeksSkin,
                                       bool iAcceptAnyRelimitingFace, EdgeFaces& ioFaces) {
  bool isFound = true;
  const short relative = GetRelativeEdgeOrientation(iEdge, iHost);
  for (const bool onRelimiting : {true, false}) {
    if (onRelimiting ? !iSeeksCovered : !iSeeksSkin) continue;
    ZIMShell* shell = onRelimiting ? _RelimitingShell : _SkinShell;
    ZIMFace* faces[2] = {nullptr, nullptr};
    ZIMTopTools::GetBnddFacesOnShell(iHost, shell, _Body, faces, 2);
    for (ZIMFace* face : faces) {
      if (!face || (onRelimiting && !iAcceptAnyRelimitingFace && !_CoveredFaces.Contains(face))) continue;
      const std::optional<short> orientation = SideThroughRelativeOrientation(iHost->GetSideOnFace(face), relative);
      if (!orientation) {
        isFound = false;
        continue;
      }
      (onRelimiting ? ioFaces.relimitingEdge : ioFaces.skinEdge) = iHost;
      if (!FillFaceSlot(onRelimiting ? ioFaces.covered : ioFaces.skin,
                        onRelimiting ? ioFaces.coveredOrientations : ioFaces.skinOrientations, face, *orientation))
        isFound = false;
    }
  }
  return isFound;
}

bool ZIMRelimTopOp::TakeFaceRunInside(ZIMFace* iFace, EdgeFaces& ioFaces) {
  bool isFound = true;
  const bool isCovered = _CoveredFaces.Contains(iFace) && iFace != ioFaces.covered[0] && iFace != ioFaces.covered[1];
  const bool isSkin = _SkinShell && _SkinShell->Owns(iFace) && iFace != ioFaces.skin[0] && iFace != ioFaces.skin[1];
  for (const bool onRelimiting : {true, false}) {
    if (onRelimiting ? !isCovered : !isSkin) continue;
    std::array<ZIMFace*, 2>& slots = onRelimiting ? ioFaces.covered : ioFaces.skin;
    std::array<short, 2>& orientations = onRelimiting ? ioFaces.coveredOrientations : ioFaces.skinOrientations;
    if (slots[0] || slots[1]) {
      isFound = false;
      continue;
    }
    slots = {iFace, iFace};
    orientations = {1, -1};
  }
  return isFound;
}

// ---- List generation ------------------------------------------------------------------------------------------------

/// The initial edge lists as they are built: runs of one list, or of two parallel ones, the current run starting at
/// list runStart and runWidth lists wide (0 before the first).
struct ZIMRelimTopOp::EdgeListRuns {
  std::vector<InitialEdgeList> lists;
  std::size_t runStart = 0;
  std::size_t runWidth = 0;

  /// Lists that are not installed give their references back.
  void Release() {
    for (InitialEdgeList& list : lists) {
      for (ZIMEdge* edge : list.edges) edge->Release();
    }
    lists.clear();
  }

  void AppendTo(std::size_t iList, ZIMEdge* iEdge, const ZIMDataForInitNuplet& iRecord) {
    InitialEdgeList& list = lists[iList];
    list.convexity = iRecord.convexity;
    iEdge->AddRef();
    list.edges.Append(iEdge);
    list.records->push_back(iRecord);
  }

  void Open(std::size_t iAt) {
    if (lists.size() < iAt + 1) lists.resize(iAt + 1);
    lists[iAt].records.emplace();
  }

  /// An edge of one record joins the run when it is one list of its convexity and nothing forces a new run; else a
  /// single list opens after the run, and is the run from then on.
  void AddSingle(ZIMEdge* iEdge, const ZIMDataForInitNuplet& iRecord, bool iIsForcedNew) {
    const bool joinsRun = runWidth > 0 && !iIsForcedNew && lists[runStart].convexity == iRecord.convexity;
    if (!joinsRun) {
      runStart += runWidth;
      runWidth = 1;
      Open(runStart);
    }
    AppendTo(runStart, iEdge, iRecord);
  }

  /// An edge of two records goes on two parallel lists: a new pair after the run when a new run is forced or none is
  /// open, else the run, widened to a pair when it is one list. A list keeps its convexity: the record that has it goes
  /// to it. False, with nothing appended, when the run's lists cannot tell apart two records of one convexity and
  /// iTellsApart asks for it.
  bool AddPair(ZIMEdge* iEdge, const std::array<ZIMDataForInitNuplet, 2>& iRecords, bool iIsForcedNew,
               bool iTellsApart) {
    std::array<int, 2> order = {0, 1};
    if (iIsForcedNew || runWidth == 0) {
      runStart += runWidth;
      Open(runStart);
      Open(runStart + 1);
    } else {
      const bool isNewPair = runWidth == 1;
      if (isNewPair) Open(runStart + 1);
      const short first = lists[runStart].convexity, second = lists[runStart + 1].convexity;
      const bool isSwapped = isNewPair
                                 ? iRecords[1].convexity == first && iRecords[0].convexity != first
                                 : iRecords[1].convexity == first && iRecords[0].convexity == second && first != second;
      if (isSwapped)
        order = {1, 0};
      else if (iRecords[0].convexity == iRecords[1].convexity && iTellsApart)
        return false;
    }
    runWidth = 2;
    AppendTo(runStart, iEdge, iRecords[order[0]]);
    AppendTo(runStart + 1, iEdge, iRecords[order[1]]);
    return true;
  }
};

bool ZIMRelimTopOp::GenerateEdgeAndConvexityLists(EdgeGroups& ioGroups,
                                                  const std::vector<ZIMRawCollint>* iConvexities) {
  ZIMTopologicalOperator context(_Factory, ZIMTopData(_Config, _Journal), _Body);
  EdgeListRuns runs;
  bool areAllFacesFound = true;
  try {
    for (std::size_t group = 0; group < ioGroups.size(); ++group)
      AddGroupToEdgeLists(ioGroups, group, iConvexities, context, runs, areAllFacesFound);
  } catch (const ZIMError&) {
    runs.Release();
    throw;
  }

  const std::size_t nbLists = runs.runStart + runs.runWidth;
  if (nbLists == 0) return false;
  runs.lists.resize(nbLists);
  if (areAllFacesFound) {
    SetListOfInitialEdges(std::move(runs.lists));
  } else {
    for (InitialEdgeList& list : runs.lists) {
      for (ZIMEdge* edge : list.edges) {
        edge->Release();
        context.DestroyEdge(edge);
      }
    }
  }
  CheckListOfEdges();
  return areAllFacesFound;
}

void ZIMRelimTopOp::AddGroupToEdgeLists(EdgeGroups& ioGroups, std::size_t iGroup,
                                        const std::vector<ZIMRawCollint>* iConvexities,
                                        ZIMTopologicalOperator& ioContext, EdgeListRuns& ioRuns,
                                        bool& ioAreAllFacesFound) {
  int lastAccepted = 0;
  for (int position = 1; position <= ioGroups[iGroup].Size(); ++position) {
    ZIMEdge* edge = ioGroups[iGroup][position];
    if (!edge) continue;
    // A new group, or a gap in this one, starts a new run.
    const bool isForcedNew = lastAccepted == 0 ? iGroup > 0 : position > lastAccepted + 1;

    EdgeFaces faces;
    if (ioAreAllFacesFound && !GetCoveredAndSkinFaces(edge, faces, false)) ioAreAllFacesFound = false;
    if (!ioAreAllFacesFound || (!faces.covered[0] && !faces.covered[1])) {
      ioContext.DestroyEdge(edge);
      continue;
    }
    lastAccepted = position;
    if (iConvexities && faces.skin[0] == faces.skin[1] && iGroup < iConvexities->size() &&
        position <= (*iConvexities)[iGroup].Size()) {
      const short convexity = static_cast<short>((*iConvexities)[iGroup][position]);
      faces.skinOrientations = {static_cast<short>(-convexity), static_cast<short>(-convexity)};
    }
    CollectEdgesAroundInitialEdge(edge, faces.relimitingEdge);

    std::array<ZIMDataForInitNuplet, 2> records;
    const int nbRecords = GetConvexity(edge, faces, records);
    const bool isRelimitingShellEdge = faces.relimitingEdge == edge;
    if (nbRecords == 1) {
      records[0].isRelimitingShellEdge = isRelimitingShellEdge;
      ioRuns.AddSingle(edge, records[0], isForcedNew);
    } else if (nbRecords == 2) {
      for (ZIMDataForInitNuplet& record : records) record.isRelimitingShellEdge = isRelimitingShellEdge;
      if (ioRuns.AddPair(edge, records, isForcedNew, !_CompletesFreeBorders)) continue;
      _Stage = Stage::kConvexity;
      ioContext.DestroyEdge(edge);
      ThrowInternalError(kCodeImpossibleState);
    } else {
      // No record was determined: the rest is destroyed.
      _DiagnosisCells.Append(edge);
      DestroyGroupsFrom(ioContext, ioGroups, iGroup + 1);
      ThrowInternalError(kCodeImpossibleState);
    }
  }
}

void ZIMRelimTopOp::CollectEdgesAroundInitialEdge(ZIMEdge* iEdge, ZIMEdge* iRelimitingEdge) {
  if (iRelimitingEdge) {
    _EdgesAroundInitialEdges.AppendIfAbsent(iRelimitingEdge);
    return;
  }
  // The edges of the relimiting shell at the ends of the edge, and the border edges there.
  ZIMTopologicalOperator context(_Factory, ZIMTopData(_Config, _Journal), _Body);
  ZIMListPtrZIMCell cells;
  for (ZIMVertex* vertex : {iEdge->GetStartVertex(), iEdge->GetEndVertex()}) {
    if (!vertex) continue;
    cells.AppendIfAbsent(vertex);
    context.GetAllCellSupports(vertex, cells);
  }
  for (ZIMCell* cell : cells) {
    if (ZIMEdge* edge = ZIMCast<ZIMEdge>(cell); edge && _RelimitingShell->Contains(edge)) {
      _EdgesAroundInitialEdges.AppendIfAbsent(edge);
    } else if (ZIMVertex* vertex = ZIMCast<ZIMVertex>(cell)) {
      ZIMListPtrZIMEdge borderEdges;
      GetBorderEdgesOnVertex(vertex, _Body, borderEdges);
      for (ZIMEdge* borderEdge : borderEdges) {
        if (_RelimitingShell->Contains(borderEdge)) _EdgesAroundInitialEdges.AppendIfAbsent(borderEdge);
      }
    }
  }
}

// ---- Installing lists -----------------------------------------------------------------------------------------------

void ZIMRelimTopOp::SetListOfInitialEdges(std::vector<InitialEdgeList> iLists) {
  if (iLists.empty()) ThrowInternalError(kCodeImpossibleState);
  bool hasOtherConvexity = false;
  for (InitialEdgeList& list : iLists) {
    _RelimitationEdges.Append(list.edges);
    if (list.convexity == kConvexEdge) {
      _InitialEdges[1].push_back(std::move(list));
    } else if (list.convexity == kConcaveEdge) {
      _InitialEdges[0].push_back(std::move(list));
    } else {
      // Side 1 is to be derived from the ribbons of side 0.
      list.records.reset();
      _InitialEdges[0].push_back(std::move(list));
      _AreSide1ListsDerived = true;
      hasOtherConvexity = true;
    }
  }
  if (hasOtherConvexity && _InitMode != InitializationMode::kRelimitationOnly) ThrowInternalError(kCodeImpossibleState);
}

void ZIMRelimTopOp::SetListOfAlreadyLaidOnEdges(std::vector<ZIMListPtrZIMEdge> iGroups,
                                                std::vector<ZIMRawCollint> iConvexities, bool iLaidEdgesCarryGeometry) {
  if (!iGroups.empty()) {
    _AlreadyLaidEdges = std::move(iGroups);
    _AlreadyLaidConvexities = std::move(iConvexities);
  }
  _LaidEdgesCarryGeometry = iLaidEdgesCarryGeometry;
}

// ---- Branch check ---------------------------------------------------------------------------------------------------

void ZIMRelimTopOp::CheckListOfEdges() {
  for (int side : {0, 1}) {
    ZIMListPtrZIMEdge edges;
    for (const InitialEdgeList& list : _InitialEdges[side]) edges.Append(list.edges);
    ZIMListPtrZIMVertex visited;
    for (int index = 1; index <= edges.Size(); ++index) {
      ZIMEdge* edge = edges[index];
      if (!edge) {
        if (side == 1) ZIM_RETURN_IF_NULL(edge);
        continue;
      }
      for (ZIMVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()}) {
        if (!vertex || visited.Contains(vertex)) continue;
        const ZIMListPtrZIMEdge laterEdges = EdgesBoundedAfter(vertex, edges, index);
        if (laterEdges.Size() <= 1) continue;
        // The side's edges branch here.
        _Stage = Stage::kEdgeCheck;
        _DiagnosisCells.Append(vertex);
        _DiagnosisCells.Append(laterEdges);
      }
      visited.Append(edge->GetStartVertex());
      visited.Append(edge->GetEndVertex());
    }
  }
  if (_Stage == Stage::kEdgeCheck) ThrowInternalError(kCodeImpossibleState);
}

// ---- Side-1 lists from the ribbons of side 0 ------------------------------------------------------------------------

void ZIMRelimTopOp::UpdateListOfEdgesConvex() {
  ZIMBlendRlm* loop = _Loops[0].get();
  ZIM_RETURN_IF_NULL(loop && _MacroTools[0]);
  const int relimiting = _MacroTools[0]->GetRelimitingSupport();
  std::vector<InitialEdgeList>& lists = _InitialEdges[1];
  for (int connexion = 1; connexion <= loop->GetNbConnexion(); ++connexion) {
    ZIMRlmRib *first = nullptr, *second = nullptr;
    loop->GetConnexion(connexion, first, second);
    ZIM_RETURN_IF_NULL(first && second);
    if (std::optional<std::size_t> built = ChainTracksIntoLists(first, relimiting, lists))
      JoinListsGoingOn(lists, *built);
  }
  if (!lists.empty() && lists.back().edges.IsEmpty()) lists.pop_back();
}

std::optional<std::size_t> ZIMRelimTopOp::ChainTracksIntoLists(ZIMRlmRib* iRibbon, int iRelimiting,
                                                               std::vector<InitialEdgeList>& ioLists) const {
  std::optional<std::size_t> open, built;
  bool isFirstChain = true;
  for (int index = iRibbon->GetStartOfRib(); index <= iRibbon->GetEndOfRib(); ++index) {
    ZIMTopRibNuplet* nuplet = iRibbon->GetNuplet(index);
    ZIMEdge* track = nuplet->GetTrackEdge(iRelimiting);
    ZIMFace* face = ZIMCast<ZIMFace>(nuplet->GetSupp(iRelimiting)->GetSuppCell());
    const bool chains = track && face && _RelimitingShell->Contains(face) && !_PartingSupportFaces.Contains(face);
    if (!chains) {
      open.reset();
      continue;
    }
    if (!open) {
      if (isFirstChain) open = ListEndingAt(ioLists, track);
      isFirstChain = false;
      if (!open) {
        ioLists.push_back(InitialEdgeList{1, {}, std::nullopt});
        open = ioLists.size() - 1;
      }
    }
    ZIMListPtrZIMEdge& edges = ioLists[*open].edges;
    if (edges.IsEmpty() || edges.Last() != track) edges.Append(track);
    built = open;
  }
  return built;
}

// ---- Side lookup ----------------------------------------------------------------------------------------------------

short ZIMRelimTopOp::GetSideFromNup(ZIMTopRibNuplet* iNuplet, int iSide, int iSupport) const {
  ZIM_RETURN_IF_NULL(iNuplet, 0);
  ZIMEdge* edge = iNuplet->GetTrackEdge(iSupport);
  ZIM_RETURN_IF_NULL(edge, 0);
  for (const InitialEdgeList& list : _InitialEdges[SlotOfSide(iSide)]) {
    const int position = list.edges.Locate(edge);
    if (position == 0) continue;
    ZIM_RETURN_IF_NULL(list.records && position <= static_cast<int>(list.records->size()), 0);
    return (*list.records)[static_cast<std::size_t>(position - 1)].relimitationSide;
  }
  ZIMQRXnull();
  return 0;
}
