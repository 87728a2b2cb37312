// The ribbons reorder: one super edge per ribbon, the edges that ribbons share, the vertices where their ends meet,
// and the order in which they are computed.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMRibbonsReorder.h"
#include "fillet/operator/fillet_operator_errors.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopData.h"
#include "topops/ZIMFilletRadius.h"

using Reorder = ZIMRibbonsReorder;
using SuperEdge = ZIMExtendedSuperEdge;

namespace {

/// A manual propagation, and the value that stands for a missing one.
constexpr int kManualPropagation = 0;
// A missing ribbon must differ from kManualPropagation, so that RunWithOrder sends it to
// ResolveSharedEdges.
constexpr int kNoPropagationType = 666;

/// The edges of the super edge; an empty list for a null one.
const ZIMListPtrZIMEdge& EdgesOf(const SuperEdge* iSuperEdge) {
  // The static list lets a reference be returned when there is no list. In the other case the
  // result is the super edge's own list, so a loop over it must stop once an edge is removed.
  static const ZIMListPtrZIMEdge kNoEdges;
  const ZIMListPtrZIMEdge* edges = iSuperEdge ? iSuperEdge->getListOfEdge() : nullptr;
  return edges ? *edges : kNoEdges;
}

void TraceCycle(const SuperEdge* iSuperEdge, const SuperEdge* iPredecessor) {
  Trace("ZIMRibbonsReorder : cycle between two super edges");
  for (const ZIMEdge* edge : EdgesOf(iSuperEdge)) Trace("  edge ", edge->GetTag());
  Trace("  and");
  for (const ZIMEdge* edge : EdgesOf(iPredecessor)) Trace("  edge ", edge->GetTag());
}

}  // namespace

// ---- The order -----------------------------------------------------------------------------------------------------

Reorder::ZIMRibbonsReorder(ZIMBody*, ZIMSoftwareConfiguration* iConfig, bool iTrueMultiRibbon, bool iVertexBlending,
                           bool iFilletIntersection)
    : _IsTrueMultiRibbon(iTrueMultiRibbon),
      _Config(iConfig),
      _IsVertexBlending(iVertexBlending),
      _IsFilletIntersection(iFilletIntersection) {}

// _SuperEdges owns the super edges: the pointers handed out through oOrder and GetSuperEdge are
// dangling once this object is gone.
Reorder::~ZIMRibbonsReorder() = default;

// Makes one super edge per ribbon, lets RunWithOrder arrange them, then gives for each ribbon the
// position of its super edge, counted from 1. If the second of three chains was absorbed by the
// first and the order is third, first, the positions are 2, 2, 1.
void Reorder::ComputeOrder(const ZIMListPtrZIMEdgeRibbon& iRibbons, ZIMListPtrZIMExtendedSuperEdge& oOrder,
                           ZIMRawCollint& oPositions) {
  const int count = iRibbons.Size();
  ZIM_RETURN_IF_NULL(count > 0 && iRibbons.First() && iRibbons.First()->GetInitialBody());
  _SuperEdges.clear();
  _SuperEdges.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) _SuperEdges.push_back(std::make_unique<SuperEdge>());
  // Init receives the address of this local, which lives until the end of the call and so outlasts
  // RunWithOrder.
  const ZIMTopData data(_Config);
  ZIMGeoFactory* factory = iRibbons.First()->GetInitialBody()->GetFactory();

  ZIMListPtrZIMEdge initialEdges;
  // The lists count from 1 and the vector from 0, hence the i - 1 below.
  for (int i = 1; i <= count; ++i) {
    ZIMEdgeRibbon* ribbon = iRibbons[i];
    ZIM_RETURN_IF_NULL(ribbon);
    initialEdges.Append(ribbon->GetInitEdge());
    SuperEdge& superEdge = *_SuperEdges[i - 1];
    superEdge.Init(&data, factory);
    superEdge.SetRibbon(ribbon);
    ZIMListPtrZIMFilletRadius radii;
    ribbon->GetRadii(radii);
    // Only the first radius goes to the super edge. An empty list ends the call before anything is
    // ordered, while a null first entry throws.
    ZIM_RETURN_IF_NULL(!radii.IsEmpty());
    if (!radii.First()) ThrowRibbonInternalError();
    superEdge.SetRadius(radii.First()->GetRadius());
  }

  RunWithOrder();
  oOrder.Append(_Order);

  // Each ribbon goes where its initial edge went; a ribbon whose chain was absorbed follows the absorbing one.
  SuperEdge* previous = _SuperEdges.front().get();
  for (ZIMEdge* initial : initialEdges) {
    SuperEdge* found = nullptr;
    for (const std::unique_ptr<SuperEdge>& superEdge : _SuperEdges) {
      const ZIMListPtrZIMEdge* edges = superEdge->getListOfEdge();
      if (edges && edges->Contains(initial)) {
        found = superEdge.get();
        break;
      }
    }
    // No chain holds the initial edge any more, so the ribbon takes the super edge found for the
    // ribbon before it; the first ribbon falls back on the first super edge.
    if (!found) found = previous;
    // Locate gives 0 for a super edge that is not in the order.
    oPositions.Append(_Order.Locate(found));
    previous = found;
  }
}

// Indices run from 1 to the number of super edges; any other gives null.
SuperEdge* Reorder::GetSuperEdge(int iIndex) const {
  return iIndex >= 1 && iIndex <= GetNbSuperEdges() ? _SuperEdges[iIndex - 1].get() : nullptr;
}

// The steps depend on each other: shared edges are settled before the ends are recorded at
// vertices, the decisions at vertices or faces set who waits for whom, BuildOrder reads that, and
// CheckCycles examines the finished order.
void Reorder::RunWithOrder() {
  const bool isIndependantReorder = HasLevel(ZIMQRXVersionLevel_MultiRibbonFillet_ReorderOfIndependantRibs, _Config,
                                             "ZIMRibbonsReorder::RunWithOrder");
  if (isIndependantReorder) Trace("ZIMRibbonsReorder : ribbons that share a face are ordered together");

  const ZIMEdgeRibbon* firstRibbon = _SuperEdges.empty() ? nullptr : FirstRibbon(_SuperEdges.front().get());
  // The mode of the first ribbon decides for all of them.
  const int propagationType = firstRibbon ? static_cast<int>(firstRibbon->GetPropagationMode()) : kNoPropagationType;

  ZIMListPtrZIMEdge conflicts;
  if (propagationType != kManualPropagation ||
      !HasLevel(ZIMQRXVersionLevel_Fillet_MultiRibbon_SymmetrizeRibInits, _Config, "ZIMRibbonsReorder::RunWithOrder")) {
    // Without one constant radius for all, each shared edge becomes a conflict, and a single
    // conflict is enough to throw below.
    ResolveSharedEdges(conflicts, AllSameConstantRadius());
  } else {
    Trace("ZIMRibbonsReorder : manual propagation");
    ResolveContainedSuperEdges(conflicts);
  }
  if (!conflicts.IsEmpty()) ThrowMultipleSelection();

  std::vector<FaceRecord> faceRecords;
  GetRibbonsIntersection(faceRecords);

  if (!_VertexRecords.empty() && !_IsVertexBlending && HasVariableAtVertex()) ThrowVariableSelection();

  // One vertex where ends meet is enough to switch off the grouping by faces, even for ribbons
  // that touch no such vertex.
  if (!_VertexRecords.empty()) {
    for (VertexRecord& record : _VertexRecords) DecideAtVertex(record);
  } else if (!faceRecords.empty() && isIndependantReorder) {
    GroupIndependantRibbons(faceRecords);
  }
  faceRecords.clear();
  BuildOrder();

  const bool isNewerCycles =
      HasLevel(ZIMQRXVersionLevel_Fillet_FaceFaceMultiSolEnhancement, _Config, "ZIMRibbonsReorder::RunWithOrder");
  // CheckCycles also breaks the cycles it finds, so it stands first in the condition and runs
  // whatever the flag says. At the newer level a true multi ribbon goes on with the broken cycles,
  // and other cases throw.
  if (isNewerCycles && CheckCycles() && !_IsTrueMultiRibbon) ThrowRibbonOrder();
  // At the older level a cycle throws in both modes. At the newer one this is a second pass whose
  // result is not used.
  if (CheckCycles() && !isNewerCycles) ThrowRibbonOrder();
}

// Radii are compared with that of the first super edge: 5, 5, 5 gives true and 5, 5, 6 false. One
// variable ribbon, or one that is no edge fillet, also gives false, as do fewer than two super
// edges.
bool Reorder::AllSameConstantRadius() const {
  if (_SuperEdges.size() < 2) return false;
  const double radius = _SuperEdges.front()->getRadius();
  for (const std::unique_ptr<SuperEdge>& superEdge : _SuperEdges)
    if (!IsConstantFilletRibbon(FirstRibbon(superEdge.get())) || !AreRadiiEqual(superEdge->getRadius(), radius))
      return false;
  return true;
}

// Take the chains e1, e2 and e2, e3. With one radius the first chain loses e2 and the second keeps
// it; otherwise e2 goes to oConflicts and both chains stay as they are.
void Reorder::ResolveSharedEdges(ZIMListPtrZIMEdge& oConflicts, bool iSameRadius) {
  // The lists only lose edges here: an edge that one list alone held at first has no other holder later.
  std::unordered_map<const ZIMEdge*, int> nbMentions;
  for (const std::unique_ptr<SuperEdge>& superEdge : _SuperEdges)
    for (const ZIMEdge* edge : EdgesOf(superEdge.get())) ++nbMentions[edge];
  const auto holderOtherThan = [&](const SuperEdge* iSuperEdge, ZIMEdge* iEdge) -> SuperEdge* {
    // The counts are not lowered when an edge is removed, so they can only spare a search; with
    // two mentions or more, the search decides.
    return nbMentions[iEdge] < 2 ? nullptr : OtherSuperEdgeHolding(iSuperEdge, iEdge);
  };
  if (!iSameRadius) {
    for (const std::unique_ptr<SuperEdge>& superEdge : _SuperEdges)
      for (ZIMEdge* edge : EdgesOf(superEdge.get()))
        if (holderOtherThan(superEdge.get(), edge)) oConflicts.AppendIfAbsent(edge);
    return;
  }
  // One radius: a shared edge stays with the last super edge that holds it.
  for (const std::unique_ptr<SuperEdge>& superEdge : _SuperEdges) {
    // Remove changes the list being walked, so the walk stops there and starts again until it
    // removes nothing. There is no test on size: a chain whose edges are all held elsewhere ends
    // up empty, and ComputeOrder then finds its initial edge in the other chain.
    for (bool isRemoved = true; isRemoved;) {
      isRemoved = false;
      for (ZIMEdge* edge : EdgesOf(superEdge.get())) {
        if (!holderOtherThan(superEdge.get(), edge)) continue;
        superEdge->Remove(edge);
        isRemoved = true;
        break;
      }
    }
  }
}

// Works in two passes. First a container gives up the edges of a ribbon it contains: e1, e2, e3
// around e2 leaves e1, e3 beside e2. Then the edges still shared are removed one by one. Where the
// two ribbons lack one constant radius, the edges are reported as conflicts instead.
void Reorder::ResolveContainedSuperEdges(ZIMListPtrZIMEdge& oConflicts) {
  if (_SuperEdges.size() < 2) return;
  for (const std::unique_ptr<SuperEdge>& contained : _SuperEdges) {
    for (const std::unique_ptr<SuperEdge>& container : _SuperEdges) {
      if (contained == container) continue;
      ZIMEdgeRibbon* containedRibbon = FirstRibbon(contained.get());
      ZIMEdgeRibbon* containerRibbon = FirstRibbon(container.get());
      if (!containedRibbon || !containerRibbon || !containerRibbon->Contains(containedRibbon)) continue;
      // The container must hold strictly more edges, so two chains of the same size are left to
      // the second pass.
      if (EdgesOf(container.get()).Size() <= EdgesOf(contained.get()).Size()) continue;
      const ZIMListPtrZIMEdge edges = EdgesOf(contained.get());
      if (HaveSameConstantRadius(contained.get(), container.get())) {
        for (ZIMEdge* edge : edges) container->Remove(edge);
        // The number of containers noted here later helps CaseSameSharpnessTwoSAInVertex choose
        // which chain goes first.
        contained->SetIsContainedIn(container.get());
      } else {
        for (ZIMEdge* edge : edges) oConflicts.AppendIfAbsent(edge);
      }
    }
  }

  // RemoveOneSharedEdge returns after each removal, so every call walks a list that does not
  // change under it.
  for (const std::unique_ptr<SuperEdge>& superEdge : _SuperEdges)
    while (RemoveOneSharedEdge(superEdge.get(), oConflicts)) {
    }
}

SuperEdge* Reorder::OtherSuperEdgeHolding(const SuperEdge* iSuperEdge, ZIMEdge* iEdge) const {
  for (const std::unique_ptr<SuperEdge>& candidate : _SuperEdges)
    if (candidate.get() != iSuperEdge && EdgesOf(candidate.get()).Contains(iEdge)) return candidate.get();
  return nullptr;
}

// True means that one edge was removed and the caller should ask again. Edges in conflict are
// noted and passed over, and do not count as a removal.
bool Reorder::RemoveOneSharedEdge(SuperEdge* ioSuperEdge, ZIMListPtrZIMEdge& ioConflicts) {
  for (ZIMEdge* edge : EdgesOf(ioSuperEdge)) {
    SuperEdge* other = OtherSuperEdgeHolding(ioSuperEdge, edge);
    if (!other) continue;
    if (!HaveSameConstantRadius(ioSuperEdge, other)) {
      ioConflicts.AppendIfAbsent(edge);
      continue;
    }
    // A chain keeps its last edge even when it is shared. With chains e1 and e1, e2, the first
    // keeps e1 and the second gives it up on its own turn, leaving e2.
    if (EdgesOf(ioSuperEdge).Size() > 1) {
      ioSuperEdge->Remove(edge);
      return true;
    }
  }
  return false;
}

// The vertex records come first, since the check and the reordering that follow work on them. The
// faces seen are kept for the whole loop, so that each super edge is compared with those before
// it.
void Reorder::GetRibbonsIntersection(std::vector<FaceRecord>& oFaceRecords) {
  RecordVertexEnds();
  if (_IsFilletIntersection) CheckIntersectionVertices();
  if (_IsTrueMultiRibbon && HasLevel(ZIMQRXExperimentalLevel, _Config, "ZIMRibbonsReorder::GetRibbonsIntersection"))
    DelayVerticesOfThree();

  if (!HasLevel(ZIMQRXVersionLevel_MultiRibbonFillet_ReorderOfIndependantRibs, _Config,
                "ZIMRibbonsReorder::GetRibbonsIntersection"))
    return;
  SeenFaces seen;
  for (const std::unique_ptr<SuperEdge>& superEdge : _SuperEdges)
    CollectSharedFaces(superEdge.get(), oFaceRecords, seen);
}

// A vertex gets a record only when a second end arrives. Chains v1 to v2 and v2 to v3 give one
// record, at v2. A chain that starts and ends at one vertex is recorded there twice, which is how
// later steps recognise a closed chain.
void Reorder::RecordVertexEnds() {
  std::vector<std::pair<ZIMVertex*, SuperEdge*>> firstEnds;
  // The end joins the record of its vertex, or the end that waits there, or waits there itself.
  const auto record = [&](ZIMVertex* iVertex, SuperEdge* iSuperEdge) {
    const auto recorded = std::ranges::find(_VertexRecords, iVertex, &VertexRecord::vertex);
    if (recorded != _VertexRecords.end()) {
      recorded->superEdges.Append(iSuperEdge);
      return;
    }
    const auto waiting = std::ranges::find(firstEnds, iVertex, &std::pair<ZIMVertex*, SuperEdge*>::first);
    if (waiting != firstEnds.end())
      _VertexRecords.push_back({iVertex, {waiting->second, iSuperEdge}});
    else
      firstEnds.emplace_back(iVertex, iSuperEdge);
  };
  for (const std::unique_ptr<SuperEdge>& superEdge : _SuperEdges)
    for (ZIMVertex* vertex : {superEdge->getStartVertex(), superEdge->getEndVertex()})
      if (vertex) record(vertex, superEdge.get());
}

// Accepts only vertices where two ends meet, and requires every super edge to touch one of them
// and all to have the same convexity.
void Reorder::CheckIntersectionVertices() {
  for (const VertexRecord& record : _VertexRecords)
    if (record.superEdges.Size() >= 3) throw ZIMTopOpInError("TopOpInFilletIntersection_ERR_8051");
  // Closed chains must go before the tests below, or a chain that meets only itself would count as
  // meeting another.
  std::erase_if(_VertexRecords, [](const VertexRecord& iRecord) {
    return iRecord.superEdges.Size() == 2 && iRecord.superEdges[1] == iRecord.superEdges[2];
  });
  if (_VertexRecords.empty() && !_SuperEdges.empty()) throw ZIMTopOpInError("TopOpInFilletIntersection_ERR_6147");
  for (const std::unique_ptr<SuperEdge>& superEdge : _SuperEdges) {
    const bool meets = std::ranges::any_of(_VertexRecords, [&](const VertexRecord& iRecord) {
      return iRecord.vertex == superEdge->getStartVertex() || iRecord.vertex == superEdge->getEndVertex();
    });
    if (!meets) throw ZIMTopOpInError("TopOpInFilletIntersection_ERR_6147");
  }
  for (const std::unique_ptr<SuperEdge>& superEdge : _SuperEdges)
    if (superEdge->GetSharpness().convexity != _SuperEdges.front()->GetSharpness().convexity)
      throw ZIMTopOpInError("TopOpInFilletIntersection_ERR_6148");
}

// RunWithOrder decides the vertices in the order of the records, so those of two ends are moved
// ahead of those of three. Sizes 3, 3, 2, 2 become 2, 3, 3, 2 and then 2, 2, 3, 3.
void Reorder::DelayVerticesOfThree() {
  for (std::size_t i = 0; i < _VertexRecords.size(); ++i) {
    if (_VertexRecords[i].superEdges.Size() != 3) continue;
    std::size_t j = i + 1;
    while (j < _VertexRecords.size() && _VertexRecords[j].superEdges.Size() != 2) ++j;
    if (j == _VertexRecords.size()) break;
    std::swap(_VertexRecords[i], _VertexRecords[j]);
  }
}

// A true multi ribbon tolerates a variable fillet where two ends meet, but not where three or more
// do.
bool Reorder::HasVariableAtVertex() const {
  for (const VertexRecord& record : _VertexRecords)
    for (const SuperEdge* superEdge : record.superEdges) {
      const ZIMEdgeRibbon* ribbon = FirstRibbon(superEdge);
      if (ribbon && ribbon->GetRibbonType() == ZIMEdgeRibbon::RibbonType::kEdgeFillet && ribbon->IsVariable() &&
          (!_IsTrueMultiRibbon || record.superEdges.Size() >= 3))
        return true;
    }
  return false;
}

void Reorder::BuildOrder() {
  OrderByPredecessors();
  if (_IsTrueMultiRibbon) GatherGroups();
}

// Each super edge is appended after those it waits for. From A, B, C with A waiting for C, the
// order is C, A, B. Absorbed super edges are null and are left out.
void Reorder::OrderByPredecessors() {
  ZIMListPtrZIMExtendedSuperEdge work;
  for (const std::unique_ptr<SuperEdge>& superEdge : _SuperEdges)
    if (!superEdge->IsNull()) work.Append(superEdge.get());

  while (!work.IsEmpty()) {
    SuperEdge* next = work.First();
    work.RemovePosition(1);
    if (!work.IsEmpty()) {
      const ZIMListPtrZIMExtendedSuperEdge predecessors = next->getListOfSATraversed();
      for (SuperEdge* predecessor : predecessors) {
        // A predecessor no longer in the work list is already placed or is being placed by an
        // outer call. Passing over it is what ends the recursion on a cycle.
        if (_Order.Contains(predecessor) || !work.Contains(predecessor)) continue;
        work.RemoveValue(predecessor);
        InsertWithPredecessors(predecessor, work);
      }
    }
    _Order.Append(next);
  }
}

// Walks from the end, with the number 0 meaning no group. In A, B, C, where A and C share a
// number, A moves next to C and gives B, A, C; if B waits for A, then A stays and leaves the
// group.
void Reorder::GatherGroups() {
  // Members of a group come together, before the last of them, unless one must come before a super edge between.
  for (int i = _Order.Size(); i >= 1; --i) {
    SuperEdge* last = _Order[i];
    if (!last || last->getID() == 0) continue;
    const int group = last->getID();
    ZIMListPtrZIMExtendedSuperEdge mustComeFirst;
    int blockStart = i;
    for (int j = i - 1; j >= 1; --j) {
      SuperEdge* member = _Order[j];
      if (!member) continue;
      if (member->getID() != group) {
        mustComeFirst.AppendMissing(member->getListOfSATraversed());
      } else if (mustComeFirst.Contains(member)) {
        // The member loses its number, and what it waits for must now stay ahead as well.
        member->setID(0);
        mustComeFirst.AppendMissing(member->getListOfSATraversed());
      } else if (j == blockStart - 1) {
        blockStart = j;
      } else {
        // A null is left in the old place so that the positions still to be visited do not shift;
        // the nulls are removed at the end.
        _Order[j] = nullptr;
        _Order.InsertAt(i, member);
      }
    }
  }
  _Order.RemoveNulls();
}

// The caller must take iSuperEdge out of ioWork first, otherwise a cycle could come back to it.
void Reorder::InsertWithPredecessors(SuperEdge* iSuperEdge, ZIMListPtrZIMExtendedSuperEdge& ioWork) {
  const ZIMListPtrZIMExtendedSuperEdge predecessors = iSuperEdge->getListOfSATraversed();
  for (SuperEdge* predecessor : predecessors) {
    if (ioWork.IsEmpty()) break;
    if (_Order.Contains(predecessor) || !ioWork.Contains(predecessor)) continue;
    ioWork.RemoveValue(predecessor);
    InsertWithPredecessors(predecessor, ioWork);
  }
  _Order.Append(iSuperEdge);
}

// A super edge placed before one it waits for is a cycle, and the wait is turned round. If A and B
// wait for each other, the order is B, A: B then stops waiting for A, and A still waits for B.
// _Order itself is not changed.
bool Reorder::CheckCycles() {
  bool hasCycle = false;
  for (int position = 1; position <= _Order.Size(); ++position) {
    SuperEdge* superEdge = _Order[position];
    // This has to be a copy, because the loop removes predecessors from the super edge's own list.
    const ZIMListPtrZIMExtendedSuperEdge predecessors = superEdge->getListOfSATraversed();
    for (SuperEdge* predecessor : predecessors) {
      if (!predecessor || predecessor->IsNull()) continue;
      const int at = _Order.Locate(predecessor);
      // A live predecessor that is missing from the order is treated like one that comes too late.
      if (at != 0 && at < position) continue;
      TraceCycle(superEdge, predecessor);
      predecessor->isDoneAfter(superEdge);
      superEdge->getListOfSATraversed().RemoveValue(predecessor);
      hasCycle = true;
    }
  }
  return hasCycle;
}

// Super edges that stand in no vertex record keep their number. The numbers are passed by value,
// so changing the super edge that iOld was read from does not disturb the loop.
void Reorder::RenumberGroup(int iOld, int iNew) {
  for (VertexRecord& record : _VertexRecords)
    for (SuperEdge* superEdge : record.superEdges)
      if (superEdge && superEdge->getID() == iOld) superEdge->setID(iNew);
}

// ---- Radii ---------------------------------------------------------------------------------------------------------

bool Reorder::AreRadiiEqual(double iFirst, double iSecond) {
  // Equal means within the default tolerance, not bit for bit.
  return ZIMGetDefaultTolerance().Compare(iFirst, iSecond) == 0;
}

bool Reorder::IsConstantFilletRibbon(ZIMEdgeRibbon* iRibbon) {
  return iRibbon && iRibbon->GetRibbonType() == ZIMEdgeRibbon::RibbonType::kEdgeFillet && !iRibbon->IsVariable();
}

// Reads the first radius of each ribbon rather than the one stored in the super edge. A missing
// ribbon or radius gives false, which the callers that resolve shared edges treat as a conflict.
bool Reorder::HaveSameConstantRadius(SuperEdge* iFirst, SuperEdge* iSecond) {
  ZIMEdgeRibbon* first = FirstRibbon(iFirst);
  ZIMEdgeRibbon* second = FirstRibbon(iSecond);
  if (!IsConstantFilletRibbon(first) || !IsConstantFilletRibbon(second)) return false;
  ZIMListPtrZIMFilletRadius firstRadii;
  ZIMListPtrZIMFilletRadius secondRadii;
  first->GetRadii(firstRadii);
  second->GetRadii(secondRadii);
  if (firstRadii.IsEmpty() || secondRadii.IsEmpty() || !firstRadii.First() || !secondRadii.First()) return false;
  return AreRadiiEqual(firstRadii.First()->GetRadius(), secondRadii.First()->GetRadius());
}
