// The relimitation ribbons of both sides of the shell relimitation: made from the initial edge lists, pruned, extended
// and propagated by the side's relimitation loop.

#include <algorithm>
#include <memory>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "draft/ribbon/draft_ribbon_utilities.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/distance/pcurve_loop.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/operator/ZIMRelimTopOp.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/utilities/initial_solutions.h"
#include "ribbon/utilities/relimitation_queries.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/bad_topology.h"
#include "topology/sharpness.h"

namespace {

// Each initial edge becomes a section, each group of edges a ribbon, and the ribbons of a side
// pass through _InitialRibs into that side's loop, which owns them from then on. Slot 0 is the
// concave side and slot 1 the convex one. Both sides share _SideDirection, _SectionRuns and
// _InitialRibs, so InitVarPropagRelim has to be called before a side's phases, and _InitialRibs is
// emptied before side 1 makes its ribbons. The phases depend on their order: groups are dropped
// before ribbons are made from them, ribbons are pruned before they are extended, and the loop
// runs last.
constexpr const char* kRemovalLabel = "QRX_Versionning_Relim_BadAndBestCandidate. Sq2";

/// The status in effect before the first section of a group: no run is open on either side.
constexpr std::array<int, 2> kNoRunOpen = {ZIMRelimInit::kSectionNotRelimited, ZIMRelimInit::kSectionNotRelimited};

/// A section of a loop's ribbon on a face of the relimiting shell, as the pruning at tangent edges sees it.
struct PrunedSection {
  // Borrowed from the loop's ribbon, so it dangles once RemovePrunedRibs has deleted that ribbon.
  ZIMRlmNuplet* section = nullptr;
  ZIMFace* face = nullptr;
  // Counts from 1, as GetRlmRib does, and holds only while no ribbon has been taken out of the
  // loop.
  int ribIndex = 0;
  // The link cell of the section's contact at that end on the relimiting support; it may be null,
  // which LimitsOfSection refuses and LimitsOnRepeatedFace skips.
  ZIMCell* linkTowardsEnd = nullptr;
  ZIMCell* linkTowardsStart = nullptr;
  // The signed product worked out in RecordPrunedSections; it tells the walk which way to go round
  // the face.
  int value = 0;
};

/// The link edges on the face, with their loop number, between which the walk round the face goes.
struct WalkLimits {
  // The walk starts from this edge and stops at the other one; neither of them is examined for
  // tangency or concavity.
  ZIMEdge* first = nullptr;
  ZIMEdge* last = nullptr;
};

/// The edges of a face, with the number of the loop of each (1 for the outer one) and the count of loops, as the walk
/// round the face reads them.
struct FaceEdgeLoops {
  // Edges and loop numbers are parallel and count from 1, so the position that Locate gives for an
  // edge also finds its loop number.
  ZIMListPtrZIMEdge edges;
  ZIMRawCollint numbers;
  int count = 0;

  /// Whether the cell is an edge of the outer loop, taken as oEdge; a cell that is no edge of the face is impossible.
  bool IsOuterEdge(ZIMCell* iCell, ZIMEdge*& oEdge) const {
    // A cell that is not an edge gives position 0 and throws just as a foreign edge does, so a
    // false result can only mean an edge of an inner loop.
    oEdge = ZIMCast<ZIMEdge>(iCell);
    const int position = oEdge ? edges.Locate(oEdge) : 0;
    if (position == 0) ThrowInternalError(kCodeImpossibleState);
    return numbers[position] == 1;
  }
};

/// The limits of the walk round a face that one section crosses: its links towards its end and towards its start,
/// which must be two edges, one of them at least on the outer loop.
WalkLimits LimitsOfSection(const PrunedSection& iEntry, const FaceEdgeLoops& iLoops) {
  ZIMEdge *towardsEnd = nullptr, *towardsStart = nullptr;
  // With a single section there is nothing else to fall back on, so a missing link, or the same
  // link at both ends, is an error here.
  if (!iEntry.linkTowardsEnd || !iEntry.linkTowardsStart || iEntry.linkTowardsEnd == iEntry.linkTowardsStart)
    ThrowInternalError(kCodeImpossibleState);
  // Both calls are made before the test because each also fills its edge and checks that it
  // belongs to the face. Loop numbers 1 and 2 are accepted, 2 and 2 throw.
  const bool endIsOuter = iLoops.IsOuterEdge(iEntry.linkTowardsEnd, towardsEnd);
  const bool startIsOuter = iLoops.IsOuterEdge(iEntry.linkTowardsStart, towardsStart);
  if (!endIsOuter && !startIsOuter) ThrowInternalError(kCodeImpossibleState);
  return {towardsEnd, towardsStart};
}

/// The limits of the walk round a face that several sections cross: the first outer link towards an end and the
/// first towards a start among them, both needed; ioRibs gathers the ribbons of the sections that give them.
WalkLimits LimitsOnRepeatedFace(const std::vector<PrunedSection>& iRecorded, ZIMFace* iFace,
                                const FaceEdgeLoops& iLoops, ZIMRawCollint& ioRibs) {
  WalkLimits limits;
  // The sections were recorded ribbon by ribbon, so the first link found comes from the lowest
  // ribbon index.
  for (const PrunedSection& other : iRecorded) {
    if (other.face != iFace) continue;
    for (const bool towardsEnd : {true, false}) {
      ZIMCell* link = towardsEnd ? other.linkTowardsEnd : other.linkTowardsStart;
      ZIMEdge* linkEdge = nullptr;
      // A null link or one on an inner loop is passed over, but a link that is no edge of the face
      // still throws inside IsOuterEdge.
      if (!link || !iLoops.IsOuterEdge(link, linkEdge)) continue;
      ZIMEdge*& limit = towardsEnd ? limits.first : limits.last;
      // Later sections do not replace a limit, and their ribbons are not gathered for it. If
      // ribbon 1 gives the first limit and ribbon 2 the last, ioRibs ends with both 1 and 2.
      if (limit) continue;
      limit = linkEdge;
      ioRibs.AppendIfAbsent(other.ribIndex);
    }
  }
  if (!limits.first || !limits.last) ThrowInternalError(kCodeImpossibleState);
  return limits;
}

/// On a parting, the relimiting edge is the last edge of the borders that the two faces share, where they share one.
void TakeLastCommonBorderEdge(const std::array<ZIMFace*, 2>& iFaces, ZIMEdge*& ioRelimitingEdge) {
  // Each edge found overwrites the one before, which makes the last one win; when no common cell
  // is an edge, ioRelimitingEdge keeps its value.
  ZIMListPtrZIMCell common;
  TopologicalBasic::GetCommonBorderCells(iFaces[0], iFaces[1], 1, common);
  for (ZIMCell* cell : common) {
    if (ZIMEdge* commonEdge = ZIMCast<ZIMEdge>(cell)) ioRelimitingEdge = commonEdge;
  }
}

/// The edges of a group meet end to end, or else they run in opposite directions, and the orientation turns.
void FollowPreviousEdge(const ZIMEdge* iEdge, const ZIMEdge* iPrevious, short& ioOrientation) {
  // The orientation is carried along the group, so it turns only relative to the previous edge.
  // After V1 to V2, an edge V2 to V3 keeps 1, whereas V3 to V2 turns it to -1; a following V4 to
  // V3 ends where the previous one starts and so keeps -1.
  if (iEdge->GetStartVertex() != iPrevious->GetEndVertex() && iEdge->GetEndVertex() != iPrevious->GetStartVertex())
    ioOrientation = static_cast<short>(-ioOrientation);
}

}  // namespace

// ---- Drivers --------------------------------------------------------------------------------------------------------

void ZIMRelimTopOp::PropagateRelimitation() {
  // A side without initial edges still takes part when its loop already holds ribbons.
  const auto hasRibs = [this](int iSide) { return _Loops[iSide] && _Loops[iSide]->GetNumberOfRibs() > 0; };
  if (_InitialEdges[0].empty() && _InitialEdges[1].empty() && !hasRibs(0) && !hasRibs(1))
    ThrowInternalError(kCodeImpossibleState);
  // Side 0 goes through all its phases, the run of its loop included, before anything is done for
  // side 1.
  InitVarPropagRelim(ZIMRelimInit::kConcaveSide);
  if (!_InitialEdges[0].empty() || hasRibs(0)) PropagateRelimitation(0);
  _InitialRibs.RemoveAll();
  // The call comes after the run of side 0 and before _InitialEdges[1] is tested, so the test sees
  // the lists as the call leaves them.
  if (_AreSide1ListsDerived) UpdateListOfEdgesConvex();
  InitVarPropagRelim(ZIMRelimInit::kConvexSide);
  if (!_InitialEdges[1].empty() || hasRibs(1)) PropagateRelimitation(1);
  _Stage = Stage::kPropagated;
  if (!CheckAndCleanMultipleInits(_Initialisations, true, false)) ThrowInternalError(kCodeImpossibleState);
}

// The created ribbons are held by group number and live only for this call. Each optional phase
// tests its own flags again, because the alternative mode calls the phases without these
// conditions.
void ZIMRelimTopOp::PropagateRelimitation(int iSide) {
  if (!_VerticesForRibbonRemoval.IsEmpty()) PropagateRelimitation_1_VtxRemoval(iSide);
  CreatedRibs ribs;
  PropagateRelimitation_2_Init(iSide, ribs);
  if (_NoTangencyPropagation || _NoConcavePropagation) PropagateRelimitation_3_NoTgcy(iSide, ribs);
  if (_IsAlignMode) PropagateRelimitation_4_Align(iSide, ribs);
  PropagateRelimitation_5_BlendRun(iSide, ribs);
}

// Does the work of PropagateRelimitation phase by phase instead of side by side, so both sides
// have been pruned and extended before either loop runs. The kRelimitationOnly mode is refused.
void ZIMRelimTopOp::PropagateRelimitationAltMode() {
  if (_InitMode == InitializationMode::kRelimitationOnly) ThrowInternalError(kCodeImpossibleState);
  const auto hasRibs = [this](int iSide) { return _Loops[iSide] && _Loops[iSide]->GetNumberOfRibs() > 0; };
  if (_InitialEdges[0].empty() && _InitialEdges[1].empty() && !hasRibs(0) && !hasRibs(1))
    ThrowInternalError(kCodeImpossibleState);

  // Each variant runs on both sides before the next one; each side keeps its ribbons until its loop runs.
  std::array<CreatedRibs, 2> ribs;
  // The direction is set anew before each call because the phases read _SideDirection. The test
  // for work is repeated too: a side whose groups have all been removed drops out of the later
  // phases unless its loop holds ribbons.
  const auto onBothSides = [&](auto&& iVariant) {
    for (int side : {0, 1}) {
      InitVarPropagRelim(SideOfSlot(side));
      if (!_InitialEdges[side].empty() || hasRibs(side)) iVariant(side);
    }
  };
  onBothSides([&](int iSide) { PropagateRelimitation_1_VtxRemoval(iSide); });
  // The loop of side 0 has taken its initial ribbons before side 1 makes its own.
  for (int side : {0, 1}) {
    // The list is shared by both sides; left full, it would offer the ribbons of side 0 to the
    // loop of side 1.
    if (side == 1) _InitialRibs.RemoveAll();
    InitVarPropagRelim(SideOfSlot(side));
    if (!_InitialEdges[side].empty() || hasRibs(side)) PropagateRelimitation_2_Init(side, ribs[side]);
  }
  onBothSides([&](int iSide) { PropagateRelimitation_3_NoTgcy(iSide, ribs[iSide]); });
  onBothSides([&](int iSide) { PropagateRelimitation_4_Align(iSide, ribs[iSide]); });
  onBothSides([&](int iSide) { PropagateRelimitation_5_BlendRun(iSide, ribs[iSide]); });
  _Stage = Stage::kPropagated;
  if (!CheckAndCleanMultipleInits(_Initialisations, true, false)) ThrowInternalError(kCodeImpossibleState);
}

// Sets the two members that tell the phases which side they work on; any value other than the two
// side constants throws.
void ZIMRelimTopOp::InitVarPropagRelim(short iSide) {
  if (iSide != ZIMRelimInit::kConcaveSide && iSide != ZIMRelimInit::kConvexSide)
    ThrowInternalError(kCodeImpossibleState);
  // The index of _BuildsSide is not the slot. For kConvexSide, which is slot 1, it becomes {true,
  // false}, and InitialSidesOf puts _MacroTools[1] at entry 0 to match.
  _SideDirection = iSide;
  // Side 1 builds the sections of side A, side 0 those of side B.
  _BuildsSide = {iSide == ZIMRelimInit::kConvexSide, iSide == ZIMRelimInit::kConcaveSide};
}

// Brings the section settings back to their start values for a whole side. In _SectionSolTypes,
// entry 0 goes to the relimiting cell and entry 1 to the face; InitNuplet may widen entry 0, so a
// side must not inherit it from the other.
void ZIMRelimTopOp::Reset() {
  _SectionRuns = {};
  _SectionStatuses = {ZIMRelimInit::kSectionToRelimit, ZIMRelimInit::kSectionToRelimit};
  _SectionSolTypes = {kSolIn, kSolIn | kSolConfused};
  _SectionRuns.statusInEffect = kNoRunOpen;
}

// Clears what belongs to one group, so that its first section cannot continue a run of the group
// before. The statuses and solution types that Reset gives are left alone.
void ZIMRelimTopOp::LocalReset() {
  _SectionRuns.statusInEffect = kNoRunOpen;
  for (std::vector<ZIMListPtrZIMTopRibNuplet>& runs : _SectionRuns.runs) runs.clear();
  _SectionRuns.isPutAtFront = {};
}

// ---- Removal at vertices --------------------------------------------------------------------------------------------

void ZIMRelimTopOp::PropagateRelimitation_1_VtxRemoval(int iSide) {
  // The alternative mode calls this phase without looking at the list, and with no vertices there
  // is nothing to remove and no group to check.
  if (_VerticesForRibbonRemoval.IsEmpty()) return;
  // One vertex may gather several points, and an edge ends on one of them, so the points are
  // compared by identity and not the vertices. They are all collected before any edge is
  // destroyed.
  std::vector<const ZIMPoint*> points;
  for (ZIMVertex* vertex : _VerticesForRibbonRemoval) {
    ZIM_RETURN_IF_NULL(vertex);
    ZIMMacroPoint* macroPoint = ZIMCast<ZIMMacroPoint>(vertex->GetGeometry());
    ZIM_RETURN_IF_NULL(macroPoint);
    for (ZIMPoint* point : macroPoint->GetPoints()) {
      if (std::ranges::find(points, point) == points.end()) points.push_back(point);
    }
  }
  const auto endsAtRemovalPoint = [&points](const ZIMEdge* iEdge) {
    for (short end : {kSideStart, kSideEnd}) {
      if (std::ranges::find(points, static_cast<const ZIMPoint*>(iEdge->GetPoint(end))) != points.end()) return true;
    }
    return false;
  };

  // The groups that reach a removal vertex go whole.
  ZIMTopologicalOperator context(_Factory, ZIMTopData(_Config, _Journal), _Body);
  std::vector<InitialEdgeList>& lists = _InitialEdges[iSide];
  for (InitialEdgeList& list : lists) {
    // One edge at a removal point is enough: if only the second of three edges ends there, all
    // three are destroyed.
    bool isRemoved = false;
    for (ZIMEdge* edge : list.edges) isRemoved = isRemoved || (edge && endsAtRemovalPoint(edge));
    if (!isRemoved) continue;
    for (ZIMEdge* edge : list.edges) {
      context.DestroyEdge(edge);
      if (_InitMode != InitializationMode::kRelimitationOnly) edge->Release();
    }
    // Edges and records are emptied together, because the check below accepts a group only when it
    // has both or neither.
    list.edges.RemoveAll();
    list.records.reset();
  }
  std::vector<InitialEdgeList> kept;
  for (InitialEdgeList& list : lists) {
    // The two sides are equal in the two bad cases: records without edges (true and true) and
    // edges without records (false and false). What passes is either a full group, which is kept,
    // or an emptied one, which is dropped.
    if (list.records.has_value() == list.edges.IsEmpty()) ThrowBadTopology();
    if (list.records) kept.push_back(std::move(list));
  }
  lists = std::move(kept);
  // Losing all the groups of a side is an error only from this version level on; below it the side
  // goes on with an empty list.
  if (HasLevel(ZIMQRXVersionLevel_Relim_BadAndBestCandidate, _Config, kRemovalLabel) && lists.empty())
    ThrowBadTopology();
}

// ---- Creation from the initial edges --------------------------------------------------------------------------------

void ZIMRelimTopOp::PropagateRelimitation_2_Init(int iSide, CreatedRibs& oRibs) {
  ZIMRlmMacroTool* macroTool = _MacroTools[iSide].get();
  ZIMBlendRlm* loop = _Loops[iSide].get();
  ZIM_RETURN_IF_NULL(macroTool && loop);
  if (_Parting)
    macroTool->SetPartingElement(_Parting, kPartingIn | kPartingOut,
                                 _SideDirection == ZIMRelimInit::kConvexSide ? kPartingIn : kPartingOut);

  std::vector<InitialEdgeList>& lists = _InitialEdges[iSide];
  // One slot for each group, null for an empty one, so that the index of a ribbon stays that of
  // its group.
  oRibs.assign(lists.size(), nullptr);
  Reset();
  for (std::size_t group = 0; group < lists.size(); ++group) {
    // The ribbons exist before the first is filled, so the handler below can free them all from
    // oRibs, whether or not they have reached _InitialRibs.
    if (!lists[group].edges.IsEmpty()) oRibs[group] = new ZIMRlmRib(nullptr, 0);
  }
  try {
    for (std::size_t group = 0; group < lists.size(); ++group) {
      if (lists[group].edges.IsEmpty()) continue;
      MakeRibbonOfGroup(iSide, static_cast<int>(group), oRibs[group]);
    }
  } catch (const ZIMError&) {
    for (ZIMRlmRib*& rib : oRibs) {
      // The ribbon leaves _InitialRibs before it is deleted, so the list keeps no dangling
      // pointer. The loop has not seen any of these ribbons yet, which is why all of them can be
      // deleted here.
      _InitialRibs.RemoveEvery(rib);
      delete rib;
      rib = nullptr;
    }
    oRibs.clear();
    throw;
  }

  try {
    // From this call on the loop takes ownership, and oRibs only borrows the same ribbons.
    UseInitsBlendRlmContainer(&_InitialRibs, _SideDirection, loop, nullptr, nullptr, nullptr, true, false);
  } catch (const ZIMError&) {
    // The loop owns the ribbons that it took; the others go.
    for (ZIMRlmRib* rib : _InitialRibs) {
      if (loop->Locate(rib) == 0) delete rib;
    }
    _InitialRibs.RemoveAll();
    oRibs.clear();
    throw;
  }
  // This goes over all the ribbons of the loop, including those it held before this call, which
  // MakeRibbonOfGroup never handled.
  for (int index = 1; index <= loop->GetNumberOfRibs(); ++index) {
    ZIMRlmRib* rib = loop->GetRlmRib(index);
    ZIM_RETURN_IF_NULL(rib);
    rib->GetSetRelimCandFacesFromMacroTool(kBackward);
    rib->GetSetRelimCandFacesFromMacroTool(kForward);
    rib->SetTypeOfRlmRib(ZIMRlmRib::kTypeFromNewSection);
  }
}

// Turns the edges of a group, in their order, into the sections of one ribbon, then settles its
// direction, its open ends and how it may be completed. The ribbon joins _InitialRibs only once it
// is ready.
void ZIMRelimTopOp::MakeRibbonOfGroup(int iSide, int iGroup, ZIMRlmRib* ioRib) {
  ZIMRlmMacroTool* macroTool = _MacroTools[iSide].get();
  LocalReset();
  short orientation = 1;
  int nbCreated = 0;
  bool isOnParting = false;
  ioRib->SetMacroTool(macroTool);
  ioRib->RemoveAllNuplets();
  const ZIMListPtrZIMEdge& edges = _InitialEdges[iSide][static_cast<std::size_t>(iGroup)].edges;
  // The orientation, the parting flag and the runs are carried from edge to edge, so the edges
  // have to be taken in list order. The counts of both sides are added up to give SetList its
  // range.
  for (int edge = 1; edge <= edges.Size(); ++edge) {
    InitNuplet(iSide, iGroup, edge, orientation, _SectionRuns, isOnParting);
    nbCreated += _SectionRuns.nbCreated[0] + _SectionRuns.nbCreated[1];
  }

  // The sections run backwards when the first does not end where the second starts.
  int direction = 1;
  for (std::vector<ZIMListPtrZIMTopRibNuplet>& runs : _SectionRuns.runs) {
    if (runs.empty()) continue;
    const ZIMListPtrZIMTopRibNuplet& sections = runs.front();
    // Sections A to B and B to C meet at B and keep direction 1. With B to C followed by A to B, C
    // differs from A and the direction becomes -1. A lone section has nothing to compare and keeps
    // 1.
    if (sections.Size() > 1 && sections[1]->GetEndVertex(kAtEnd, 1) != sections[2]->GetEndVertex(kAtStart, 1))
      direction = -1;
    ioRib->SetList(sections, 1, nbCreated, direction);
  }

  // An end on a free edge of the skin is not to be propagated.
  const int skin = macroTool->GetSkinToRlm();
  for (int end : {kAtEnd, kAtStart}) {
    // The vertex is taken on the skin support, since it is the skin's free edges that stop the
    // ribbon. A ribbon with no section at that end is skipped.
    ZIMTopRibNuplet* endSection = ioRib->GetLastNupletInList(end);
    if (endSection && !_FreeEdgeVertices.Contains(endSection->GetEndVertex(end, skin))) ioRib->SetDirection(end, true);
  }
  ioRib->UpdateExportedPart(direction, ioRib->GetStartOfRib(), ioRib->GetEndOfRib(), false);
  ioRib->SetTypeOfRlmRib(ZIMRlmRib::kTypeFromNewSection);
  macroTool->SetPropagateBeforeCompletion(ioRib);
  // Either completion is forbidden, or the edges at both ends of the ribbon are given to the macro
  // tool.
  if (_NoCompletionAllowed) {
    macroTool->SetNoCompletionAllowed();
  } else {
    UpdateRlmMacroTool(ioRib, macroTool);
  }
  _InitialRibs.Append(ioRib);
  // The ribbon has been given its sections, so the runs are emptied and the next group starts
  // afresh.
  for (std::vector<ZIMListPtrZIMTopRibNuplet>& runs : _SectionRuns.runs) runs.clear();
}

// Registers the edges on which the first and last sections run on the relimiting support. The
// ribbon must have at least one section, since section 1 is read straight away.
void ZIMRelimTopOp::UpdateRlmMacroTool(ZIMRlmRib* iRib, ZIMRlmMacroTool* ioMacroTool) {
  ZIM_RETURN_IF_NULL(iRib && ioMacroTool && iRib->GetSize() > 0);
  const int relimiting = ioMacroTool->GetRelimitingSupport();
  ZIMCell* first = iRib->GetNuplet(1)->GetTrack(relimiting);
  ZIMCell* last = iRib->GetNuplet(iRib->GetSize())->GetTrack(relimiting);
  ZIM_RETURN_IF_NULL(first && last);
  // A track that is not an edge is no error; it is just not registered. A ribbon of one section
  // has the same track at both ends, and it is added once.
  if (ZIMEdge* edge = ZIMCast<ZIMEdge>(first)) ioMacroTool->AddEdgeForOutNuplet(edge);
  if (ZIMEdge* edge = ZIMCast<ZIMEdge>(last); edge && last != first) ioMacroTool->AddEdgeForOutNuplet(edge);
}

// Searches the supports of an initial edge that has no record. Covered faces come first; faces of
// the relimiting shell count only when there are no covered faces, and the parting shells are
// tried last.
void ZIMRelimTopOp::FindSupportsOfInitialEdge(ZIMEdge* iEdge, std::array<ZIMFace*, 2>& ioFaces,
                                              ZIMEdge*& ioRelimitingEdge, ZIMShell*& ioShell, short& ioShellOrientation,
                                              bool& oOnParting) {
  ZIMListPtrZIMCell supports;
  ZIMTopologicalOperator(_Factory, ZIMTopData(_Config, _Journal), _Body).GetAllCellSupports(iEdge, supports);
  for (ZIMCell* cell : supports) {
    if (ZIMEdge* host = ZIMCast<ZIMEdge>(cell)) {
      // A host edge outside the relimiting shell is ignored; of several inside it, the last one
      // found is kept.
      if (_RelimitingShell->Contains(host)) ioRelimitingEdge = host;
      continue;
    }
    ZIMFace* face = ZIMCast<ZIMFace>(cell);
    if (!face) continue;
    if (_CoveredFaces.Contains(face)) {
      ioFaces[0] = face;
    } else if (_CoveredFaces.IsEmpty() && _RelimitingShell->Contains(face)) {
      // The new face goes in front and the former one moves back: F1 and then F2 give {F2, F1}.
      // The pair is what the search for a common border edge needs on a parting.
      ioFaces = {face, ioFaces[0]};
    } else if (int index = 0; _Parting) {
      ZIMShell* partingShell = _Parting->GetPartingShell(face, &index);
      if (!partingShell) continue;
      ioShell = partingShell;
      ioFaces = {face, ioFaces[0]};
      // The index counts from 1. With two orientations in _PartingOrientations, index 2 reads the
      // second entry, while index 3 falls back on the parting's own orientation.
      ioShellOrientation = index >= 1 && index <= static_cast<int>(_PartingOrientations.size())
                               ? _PartingOrientations[static_cast<std::size_t>(index - 1)]
                               : _Parting->GetOrientation(index);
      // A shell with the kPartingIn bit counts the other way round, so an orientation of 1 becomes
      // -1.
      if (_Parting->GetPartingShellType(partingShell) & kPartingIn)
        ioShellOrientation = static_cast<short>(-ioShellOrientation);
      // Nothing sets this back to false within a group, so it also holds for the edges that
      // follow.
      oOnParting = true;
    }
  }
}

// Makes the section of one edge: finds the face it lies on, its orientation and its skin side,
// then has ZIMRelimInit append the section to the runs.
void ZIMRelimTopOp::InitNuplet(int iSide, int iGroup, int iEdge, short& ioOrientation,
                               ZIMRelimInit::InitialSectionRuns& ioRuns, bool& oOnParting) {
  const InitialEdgeList& list = _InitialEdges[iSide][static_cast<std::size_t>(iGroup)];
  ZIMEdge* edge = list.edges[iEdge];
  ZIMShell* shell = _RelimitingShell;
  short shellOrientation = _RelimitingOrientation;
  // Edges count from 1 and records from 0. An edge past the end of the records is treated like one
  // that has none, and its supports are searched.
  const ZIMDataForInitNuplet* record =
      list.records && iEdge <= static_cast<int>(list.records->size()) ? &(*list.records)[iEdge - 1] : nullptr;

  // The face of the relimiting shell, or of a parting shell, that the edge lies on.
  std::array<ZIMFace*, 2> faces{};
  ZIMEdge* relimitingEdge = nullptr;
  if (record) {
    faces[0] = record->relimitingFace;
  } else {
    FindSupportsOfInitialEdge(edge, faces, relimitingEdge, shell, shellOrientation, oOnParting);
  }
  if (oOnParting && faces[0] && faces[1]) TakeLastCommonBorderEdge(faces, relimitingEdge);
  if (!faces[0]) ThrowInternalError(kCodeImpossibleState);
  // The orientation must be settled before the sides are worked out, since both branches below use
  // it. The first edge has no predecessor and keeps the 1 it was given.
  if (iEdge > 1) FollowPreviousEdge(edge, list.edges[iEdge - 1], ioOrientation);

  std::array<ZIMFace*, 2> skinFaces{};
  short relimitationSide = 0, skinSide = kNoOrientation;
  if (record) {
    // The same skin face fills both entries, so the side being built finds it whichever entry it
    // reads.
    skinFaces = {record->skinFace, record->skinFace};
    // The recorded side refers to the edge's own direction: side 1 on an edge followed backwards
    // (-1) becomes -1. The skin side does not depend on that direction and is taken as it is.
    relimitationSide = static_cast<short>(record->relimitationSide * ioOrientation);
    skinSide = record->skinSide;
    // A section along an edge of the relimiting shell is confused with it there.
    if (record->isRelimitingShellEdge) _SectionSolTypes[0] = kSolIn | kSolConfused;
  } else {
    GetFacesAndOrientation(shell, shellOrientation, edge, faces, relimitingEdge, ioOrientation, skinSide,
                           relimitationSide, skinFaces);
  }

  // The cell's orientation is the opposite of the face's side in its shell times the shell's
  // orientation: 1 and 1 give -1, and -1 and 1 give 1.
  const ZIMRelimInit::InitialSection section{
      .relimitingCell = faces[0],
      .cellOrientation = -(GetSideFaceVsShell(shell, faces[0]) * shellOrientation),
      .track = edge,
      .orientationFactor = ioOrientation,
      .cellSolType = _SectionSolTypes[0],
      .faceSolType = _SectionSolTypes[1],
      .status = _SectionStatuses};
  const ZIMRelimInit::InitialSectionSides sides = InitialSidesOf(skinFaces, relimitationSide, skinSide);
  // One section is passed at a time; ioRuns remembers the status in effect, which is how the
  // sections of successive edges can join the same run.
  ZIMRelimInit(_Body, _Config, nullptr, false, false, false)
      .CreateInitialRelimNuplets(1, 1, std::span(&section, 1), sides, ioRuns);
}

// Gathers the data of both sides for one section; isBuilt says which of them is really made.
ZIMRelimInit::InitialSectionSides ZIMRelimTopOp::InitialSidesOf(const std::array<ZIMFace*, 2>& iSkinFaces,
                                                                short iRelimitationSide, short iSkinSide) const {
  ZIMRelimInit::InitialSectionSides sides;
  sides.faces = iSkinFaces;
  sides.side = iRelimitationSide;
  sides.faceOrientation = iSkinSide;
  sides.isBuilt = _BuildsSide;
  sides.facePosition = {1, 2};
  // The order is crossed on purpose: entry 0 is side A, which the convex slot 1 builds, as
  // _BuildsSide has it.
  sides.macroTools = {_MacroTools[1].get(), _MacroTools[0].get()};
  sides.isReversed = false;
  sides.faceType = ZIMIntRibNuplet::NupletType::kComputed;
  sides.cellType = ZIMIntRibNuplet::NupletType::kComputed;
  return sides;
}

// ---- Pruning at tangent and concave edges ---------------------------------------------------------------------------

struct ZIMRelimTopOp::PrunedSections {
  /// The macro tool of all the loop's ribbons, and the body their sections were made on.
  ZIMRlmMacroTool* macroTool = nullptr;
  // Taken from the first section of the loop; all the questions about adjacency and sharpness are
  // put on this body.
  ZIMBody* referenceBody = nullptr;
  std::vector<PrunedSection> recorded;
  /// The faces that several sections lie on.
  ZIMListPtrZIMFace repeatedFaces;
};

// What the walks round the faces gather. The ribbon indices count from 1 and must be turned into
// pointers before the first ribbon is removed.
struct ZIMRelimTopOp::PrunedFaces {
  ZIMRawCollint removedRibIndices;
  ZIMListPtrZIMFace collectedFaces;
  ZIMListPtrZIMEdge walkedEdges;
};

// Drops the ribbons whose faces lead, through a tangent or concave edge, to a face that no section
// crosses. It works on the loop's ribbons, so phase 2 must have handed them over.
void ZIMRelimTopOp::PropagateRelimitation_3_NoTgcy(int iSide, CreatedRibs& ioRibs) {
  ZIMBlendRlm* loop = _Loops[iSide].get();
  if (!(_NoTangencyPropagation || _NoConcavePropagation) || _InitialEdges[iSide].empty() || !loop ||
      loop->GetNumberOfRibs() == 0)
    return;

  PrunedSections sections;
  if (!RecordPrunedSections(*loop, sections) || !sections.macroTool) return;
  PrunedFaces faces;
  WalkPrunedFaces(iSide, sections, faces);

  ZIMListPtrZIMRlmRib removedRibs;
  // All the indices are resolved first, since taking a ribbon out of the loop would shift those
  // after it.
  for (int ribIndex : faces.removedRibIndices) removedRibs.AppendIfAbsent(loop->GetRlmRib(ribIndex));
  // This has to come before the removal: the recorded sections belong to the loop's ribbons, and
  // some of those are about to be deleted.
  if (_IsFreeInitDeferred && !removedRibs.IsEmpty()) {
    ZIMListPtrZIMTopRibNuplet recordedSections;
    ZIMListPtrZIMFace recordedFaces;
    ZIMRawCollint values;
    for (const PrunedSection& entry : sections.recorded) {
      recordedSections.Append(entry.section);
      recordedFaces.Append(entry.face);
      values.Append(entry.value);
    }
    FilterInitDataForLocalTweaking(removedRibs, recordedSections, recordedFaces, values, faces.collectedFaces,
                                   faces.walkedEdges);
  }
  RemovePrunedRibs(iSide, removedRibs, ioRibs);
}

// Lists the sections that count for the pruning, in ribbon order, and notes the faces that hold
// more than one. All the ribbons must share one macro tool, as the relimiting support is read from
// it.
bool ZIMRelimTopOp::RecordPrunedSections(const ZIMBlendRlm& iLoop, PrunedSections& oSections) const {
  ZIMRlmMacroTool*& macroTool = oSections.macroTool;
  for (int ribIndex = 1; ribIndex <= iLoop.GetNumberOfRibs(); ++ribIndex) {
    ZIMRlmRib* rib = iLoop.GetRlmRib(ribIndex);
    ZIM_RETURN_IF_NULL(rib, false);
    ZIMRlmMacroTool* ribMacroTool = rib->GetRlmMacroTool();
    if (!macroTool) macroTool = ribMacroTool;
    if (ribMacroTool != macroTool) ThrowInternalError(kCodeImpossibleState);
    ZIM_RETURN_IF_NULL(macroTool, false);
    const int support = macroTool->GetRelimitingSupport();
    for (int index = 1; index <= rib->GetSize(); ++index) {
      ZIMRlmNuplet* section = rib->GetRlmNuplet(index);
      if (!oSections.referenceBody) oSections.referenceBody = section->GetTool()->GetCreationBody();
      // A section with the kSolOut bit takes no part in the pruning, though it may already have
      // given the reference body.
      if (section->GetSolType(ZIMTopRibNuplet::kAllSupports, nullptr) & kSolOut) continue;
      ZIMFace* face = ZIMCast<ZIMFace>(section->GetSupp(support)->GetSuppCell());
      if (!face) ThrowInternalError(kCodeImpossibleState);
      // A product of four signs, turned round for the convex side: 1, -1, 1 and 1 give -1 on the
      // concave side and 1 on the convex one.
      int value = GetSideFromNup(section, _SideDirection, support) * section->GetOrientation() *
                  section->GetSupp(support)->GetOrientation() * macroTool->GetSideToKeep(support);
      if (_SideDirection != ZIMRelimInit::kConcaveSide) value = -value;
      // The test comes before the section is recorded, so a face counts as repeated from its
      // second section on.
      if (std::ranges::any_of(oSections.recorded,
                              [face](const PrunedSection& iSection) { return iSection.face == face; }))
        oSections.repeatedFaces.AppendIfAbsent(face);
      oSections.recorded.push_back({section, face, ribIndex, section->GetSupContact(kAtEnd, support).GetLinkCell(),
                                    section->GetSupContact(kAtStart, support).GetLinkCell(), value});
    }
  }
  return true;
}

// Walks round each face at most once and examines the edges strictly between the limits. It
// changes no ribbon; it gathers the indices of those to remove and fills _TangencyEdges.
void ZIMRelimTopOp::WalkPrunedFaces(int iSide, const PrunedSections& iSections, PrunedFaces& oFaces) {
  const std::vector<PrunedSection>& recorded = iSections.recorded;
  const int support = iSections.macroTool->GetRelimitingSupport();
  ZIMListPtrZIMFace walkedFaces;
  for (const PrunedSection& entry : recorded) {
    // A face is walked from its first section, and only when that section runs along an edge.
    if (walkedFaces.Contains(entry.face)) continue;
    walkedFaces.Append(entry.face);
    if (!entry.section->GetTrackEdge(support)) continue;
    FaceEdgeLoops loops;
    bool isNotCut = false, isConfused = false;
    ZIMRawCollint positions;
    iSections.macroTool->GetEdgesPositionVsParting(entry.face, isNotCut, isConfused, loops.edges, positions,
                                                   &loops.numbers, &loops.count);
    ZIMRawCollint gatheredRibs{entry.ribIndex};
    const WalkLimits limits = iSections.repeatedFaces.Contains(entry.face)
                                  ? LimitsOnRepeatedFace(recorded, entry.face, loops, gatheredRibs)
                                  : LimitsOfSection(entry, loops);

    // Round the face from one limit to the other, the faces beyond its tangent or concave edges are gathered.
    bool collectsHere = false;
    ZIMEdge* edge = limits.first;
    // The count of edges bounds the walk even if it never meets a limit. On a loop a, b, c, d with
    // limits a and c, one direction examines only b and the other only d.
    for (int step = 0; step < loops.edges.Size(); ++step) {
      edge = GetNextInPseudoLoop(edge, loops.edges, loops.numbers, loops.count, static_cast<short>(entry.value));
      if (!edge || edge == limits.first || edge == limits.last) break;
      oFaces.walkedEdges.Append(edge);
      ZIMTopSharpness sharpness;
      const bool isTangent = _NoTangencyPropagation && IsSmoothEdge(_Config, edge, entry.face, iSections.referenceBody);
      // Concave edges matter only on the concave side, slot 0; tangent edges are looked for on
      // both sides.
      const bool isConcave = _NoConcavePropagation && SideOfSlot(iSide) == ZIMRelimInit::kConcaveSide &&
                             GetGlobalSharpness(_Config, edge, entry.face, iSections.referenceBody, sharpness) &&
                             sharpness.convexity == kConcaveEdge;
      if (!isTangent && !isConcave) continue;
      ZIMFace* beyond = GetAdjFace(edge, entry.face, iSections.referenceBody, nullptr);
      // A face that is covered, already gathered, or crossed by a recorded section does not
      // condemn the ribbon: it needs no new propagation to be reached.
      if (beyond && !oFaces.collectedFaces.Contains(beyond) && !_CoveredFaces.Contains(beyond) &&
          std::ranges::none_of(recorded, [beyond](const PrunedSection& iSection) { return iSection.face == beyond; })) {
        oFaces.collectedFaces.Append(beyond);
        collectsHere = true;
      }
      // The edge is noted even when the face beyond it was not gathered, and concave edges go into
      // the same list as tangent ones.
      _TangencyEdges.AppendIfAbsent(edge);
    }
    if (collectsHere) oFaces.removedRibIndices.AppendMissing(gatheredRibs);
  }
}

// Takes the ribbons out of everything that names them, deletes them, and empties the initial
// groups they came from.
void ZIMRelimTopOp::RemovePrunedRibs(int iSide, const ZIMListPtrZIMRlmRib& iRibs, CreatedRibs& ioRibs) {
  ZIMBlendRlm* loop = _Loops[iSide].get();
  ZIMListPtrZIMEdge tracks;
  for (ZIMRlmRib* rib : iRibs) {
    // No connexion may name the ribbon once it is gone.
    loop->RemoveConnexion(rib);
    loop->RemoveRib(rib);
    for (int index = 1; index <= rib->GetSize(); ++index) {
      // The tracks are read before the ribbon is deleted; they are the only way back from it to
      // its initial group.
      if (ZIMEdge* track = rib->GetNuplet(index)->GetTrackEdge(1)) tracks.AppendIfAbsent(track);
    }
    // The slot becomes null instead of being erased, so the other ribbons keep their group
    // numbers.
    std::ranges::replace(ioRibs, rib, static_cast<ZIMRlmRib*>(nullptr));
    _InitialRibs.RemoveEvery(rib);
    delete rib;
  }
  for (InitialEdgeList& list : _InitialEdges[iSide]) {
    // One edge in common with the tracks is enough to empty the whole group. The emptied group
    // stays in its place, unlike in the removal at vertices, where the list is compacted.
    if (std::ranges::none_of(list.edges, [&](ZIMEdge* iEdge) { return tracks.Contains(iEdge); })) continue;
    if (_InitMode != InitializationMode::kRelimitationOnly) {
      for (ZIMEdge* edge : list.edges) edge->Release();
    }
    list.edges.RemoveAll();
    list.records.reset();
  }
}

// Marks as used the free inner loops that the cut already settles. Sections, faces and values are
// parallel lists: entry n of each describes the same section.
void ZIMRelimTopOp::FilterInitDataForLocalTweaking(const ZIMListPtrZIMRlmRib& /*iRibs*/,
                                                   const ZIMListPtrZIMTopRibNuplet& iNuplets,
                                                   const ZIMListPtrZIMFace& iFaces, const ZIMRawCollint& iValues,
                                                   const ZIMListPtrZIMFace& /*iCollectedFaces*/,
                                                   const ZIMListPtrZIMEdge& /*iWalkedEdges*/) {
  if (!_IsFreeInitDeferred || iNuplets.IsEmpty() || iFaces.Size() != iNuplets.Size() ||
      iValues.Size() != iNuplets.Size())
    ThrowInvalidInput();
  ZIM_RETURN_IF_NULL(_RelimInit);
  const double resolution = _Factory->GetResolution();

  // A free inner loop that lies inside the part of the face that the section cuts off is settled already.
  for (int index = 1; index <= _RelimInit->GetNbFreeInnerLoops(); ++index) {
    ZIMRelimCandidateFaces* loop = _RelimInit->GetFreeInnerRelimFaces(index);
    ZIM_RETURN_IF_NULL(loop);
    ZIMListPtrZIMEdge borderEdges;
    ZIMListPtrZIMFace initialFaces, relimFaces;
    loop->GetBorderElementsLists(borderEdges, initialFaces, relimFaces);
    initialFaces.RemoveDuplicates();
    // The first initial face that also carries a recorded section is taken; a loop with no such
    // face is not concerned and is left as it is.
    const auto sectionFace = std::ranges::find_if(initialFaces, [&](ZIMFace* iFace) { return iFaces.Contains(iFace); });
    if (sectionFace == initialFaces.end()) continue;
    ZIM_RETURN_IF_NULL(!borderEdges.IsEmpty() && borderEdges.First());
    ZIMEdge* borderEdge = borderEdges.First();
    // One point, the start vertex of the first border edge, stands for the whole inner loop, and
    // it is located in the parameters of the section's face.
    ZIMSurParam param;
    ZIM_RETURN_IF_NULL(
        TopologicalBasic::GetGeometryOn(_Config, *sectionFace, borderEdge, borderEdge->GetStartVertex(), param));
    // Several sections are refused only here, once a free loop lies on one of their faces, because
    // the test that follows compares the point with a single section.
    if (iNuplets.Size() != 1) ThrowInvalidInput();
    const int position = IsPointInsideSplitNupFace(param, static_cast<ZIMRlmNuplet*>(iNuplets.First()), *sectionFace,
                                                   static_cast<short>(iValues[1]), resolution);
    // Inside marks the loop as used and outside leaves it available; any other answer, such as a
    // point on the limit, cannot be decided and throws.
    if (position == ZIMPositionPtLoop::kInside) {
      loop->SetHasBeenUsed(true);
    } else if (position != ZIMPositionPtLoop::kOutside) {
      ThrowInvalidInput();
    }
  }
}

// ---- Align extension ------------------------------------------------------------------------------------------------

void ZIMRelimTopOp::PropagateRelimitation_4_Align(int iSide, CreatedRibs& /*ioRibs*/) {
  if (!_IsAlignMode) return;
  ZIMBlendRlm* loop = _Loops[iSide].get();
  ZIM_RETURN_IF_NULL(loop);
  for (int index = 1; index <= loop->GetNumberOfRibs(); ++index) {
    ZIMRlmRib* rib = loop->GetRlmRib(index);
    ZIM_RETURN_IF_NULL(rib);
    for (int direction : {kBackward, kForward}) {
      const int end = rib->GetEndNupletIndex(direction);
      // With five sections and ends at 2 and 5, the backward end can grow (2 > 1) but the forward
      // one cannot (5 < 5 is false).
      const bool canGrow = direction == kBackward ? end > 1 : end < rib->GetSize();
      if (!rib->HasToPropag(direction) || !canGrow) continue;
      int newEnd = end;
      rib->AddFollowingNupletsForAlign(direction, newEnd);
      // An index that has not moved means no section was added, so the state of that end need not
      // be looked at again.
      if (newEnd == end) continue;
      const int verdict = loop->CheckIfEnded(index, direction, true, false);
      if (verdict == ZIMBlendRlm::kEndConnected || verdict == ZIMBlendRlm::kEndClosed) {
        rib->UnsetFreeDir(direction);
        rib->SetTouched();
      } else if (!rib->QueryAnyNupletsToComplete()) {
        rib->ToggleNupletsToCompleteFlag();
      }
    }
  }
  // Done once, after all the ribbons have been extended, so that it sees every flag set above.
  loop->CompleteInitialNuplets(true);
}

// ---- Run of the loop ------------------------------------------------------------------------------------------------

void ZIMRelimTopOp::PropagateRelimitation_5_BlendRun(int iSide, CreatedRibs& ioRibs) {
  ZIMBlendRlm* loop = _Loops[iSide].get();
  ZIM_RETURN_IF_NULL(loop);
  loop->SetSelfIntersectMode(ZIMBlendRlm::kKeepSelfIntersections);
  loop->SetOpenLoopRemovalMode(false);
  bool isRun = false;
  try {
    const bool updatesTouch = IsUpdateTouchOnShellsNeeded();
    isRun = loop->Run(nullptr, true, false, updatesTouch);
    _IsFreeRelimBorderReached = loop->HasFreeRelimBorderBeenReached();
  } catch (const ZIMError&) {
    // The ribbons belong to the loop, so the borrowed pointers are dropped and nothing is deleted.
    ioRibs.clear();
    throw;
  }
  // A run that returns false is no error: it yields no edges, a message is written and the caller
  // goes on. The edges are appended, so those of both sides gather in _RelimitationEdges.
  if (isRun) {
    ZIMListPtrZIMEdge splittingEdges;
    loop->GetSplittingEdge(splittingEdges, nullptr, false, false, false);
    _RelimitationEdges.Append(splittingEdges);
    ZIMQRXOutput::GetOut() << "La propagation du ruban  marche " << std::endl;
  } else {
    ZIMQRXOutput::GetOut() << "La propagation du ruban ne marche pas" << std::endl;
  }
  for (int index = 1; index <= loop->GetNumberOfRibs(); ++index) {
    if (ZIMTopRib* rib = loop->GetRib(index)) rib->RemoveUnusedNuplets(ZIMTopRib::kBothWays, true, true);
  }
  // Only the borrowed pointers go; the ribbons themselves stay with the loop.
  ioRibs.clear();
}
