// The ribbons reorder at a vertex where ends of super edges meet: which comes first, which stops on which, and which
// two continue each other and become one.

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMRibbonsReorder.h"
#include "fillet/operator/fillet_operator_errors.h"
#include "math/ZIMTolerance.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/sharpness.h"
#include "topops/cell_measures.h"

using Reorder = ZIMRibbonsReorder;
using SuperEdge = ZIMExtendedSuperEdge;

namespace {

// Only the first ribbon is asked; having none, or one that is no edge fillet, gives false.
bool IsVariableFilletRibbon(const SuperEdge* iSuperEdge) {
  const ZIMEdgeRibbon* ribbon = FirstRibbon(iSuperEdge);
  return ribbon && ribbon->GetRibbonType() == ZIMEdgeRibbon::RibbonType::kEdgeFillet && ribbon->IsVariable();
}

/// iLate stops at the vertex on iFirst.
void StopsOn(SuperEdge* iLate, SuperEdge* iFirst, ZIMVertex* iVertex) {
  // This marks the end and names what it stops on, but sets no order. A caller that needs iLate
  // computed later must also call isDoneAfter.
  iLate->SetStop(iVertex);
  iLate->getListOfSAStopping().Append(iFirst);
}

/// The sharpness of the edge between its two faces of the shell.
ZIMTopSharpness SharpnessOnShell(const ZIMSoftwareConfiguration* iConfig, ZIMEdge* iEdge, ZIMShell* iShell,
                                 ZIMBody* iBody) {
  ZIMFace* faces[2] = {nullptr, nullptr};
  ZIMTopTools::GetBnddFacesOnShell(iEdge, iShell, iBody, faces, 2);
  ZIMTopSharpness sharpness;
  GetGlobalSharpness(iConfig, iEdge, faces[0], faces[1], sharpness, nullptr, iShell);
  return sharpness;
}

/// The slot of the one edge whose convexity differs from the two others; -1 when all agree or all differ.
int OddSlot(const Reorder::VertexSlots& iSlots) {
  // Slots count from 0. With p and q for two convexities, p, q, q gives 0, q, p, q gives 1 and q,
  // q, p gives 2.
  const short first = iSlots.sharpness[0].convexity;
  const short second = iSlots.sharpness[1].convexity;
  const short third = iSlots.sharpness[2].convexity;
  if (first != second && second == third) return 0;
  if (second != first && first == third) return 1;
  if (third != first && first == second) return 2;
  return -1;
}

/// Sorts the three super edges by decreasing radius, those of one radius keeping their order.
void SortByDecreasingRadius(std::array<SuperEdge*, 3>& ioSorted) {
  // The comparison is strict, which keeps equal radii in place and lets the loop end. Radii 3, 5,
  // 5 become 5, 3, 5 and then 5, 5, 3 in one pass.
  for (bool isSwapped = true; isSwapped;) {
    isSwapped = false;
    for (int i = 0; i < 2; ++i)
      if (ioSorted[i]->getRadius() < ioSorted[i + 1]->getRadius()) {
        std::swap(ioSorted[i], ioSorted[i + 1]);
        isSwapped = true;
      }
  }
}

/// A pair of super edges that cannot be merged comes after the odd one, its second after its first.
void OrderPairAfterOdd(SuperEdge* iOdd, SuperEdge* iFirst, SuperEdge* iSecond, ZIMVertex* iVertex) {
  // A closed chain can appear twice among the three; these tests keep it from waiting for itself
  // or stopping on itself.
  if (iOdd != iFirst) {
    iFirst->isDoneAfter(iOdd);
    StopsOn(iFirst, iOdd, iVertex);
  }
  if (iFirst != iSecond) iSecond->isDoneAfter(iFirst);
  if (iOdd != iSecond) iSecond->isDoneAfter(iOdd);
}

// DecideAtVertex gives no slot to a free edge without convexity, so an empty one found here comes
// from the sharpness of a super edge.
bool HasEmptyConvexity(const Reorder::VertexSlots& iSlots) {
  return iSlots.edges.Size() == 3 && std::ranges::any_of(iSlots.sharpness, [](const ZIMTopSharpness& iSharpness) {
           return iSharpness.convexity == kNoConvexity;
         });
}

}  // namespace

// Lists the edges at the vertex, drops the smooth ones, and notes for each of the rest its
// sharpness and which super edge of the record holds it. The cases are then tried in turn until
// one returns true. Body and shell are those of the first super edge.
void Reorder::DecideAtVertex(VertexRecord& ioRecord) {
  SuperEdge* first = ioRecord.superEdges.IsEmpty() ? nullptr : ioRecord.superEdges.First();
  ZIM_RETURN_IF_NULL(first);
  ZIMBody* body = first->getBody();
  ZIMShell* shell = first->getShell();
  ZIMListPtrZIMCell bounded;
  TopologicalBasic::GetAllBnddCell(ioRecord.vertex, body, bounded);
  ZIMListPtrZIMEdge edges;
  for (ZIMCell* cell : bounded)
    if (ZIMEdge* edge = ZIMTopRibObject::ConvertToEdge(cell)) edges.Append(edge);

  // Smooth edges go before the count: five edges of which two are smooth leave three, and the
  // vertex is still decided. With four or more left, nothing is set.
  RemoveSmoothEdges(edges, shell, body);
  if (edges.Size() >= 4) return;

  VertexSlots slots;
  for (ZIMEdge* edge : edges) {
    // The slot is the number of edges kept so far, so an edge that is passed over leaves no gap
    // and the next one takes its place.
    const int slot = slots.edges.Size();
    if (slot >= 3) break;
    int position = 0;
    // Positions count from 1, which leaves 0 for an edge that no super edge holds. The first super
    // edge that holds the edge wins.
    for (int k = 1; k <= ioRecord.superEdges.Size() && position == 0; ++k) {
      const ZIMListPtrZIMEdge* chain = ioRecord.superEdges[k] ? ioRecord.superEdges[k]->getListOfEdge() : nullptr;
      if (chain && chain->Contains(edge)) position = k;
    }
    if (position != 0) {
      slots.positions[slot] = position;
      slots.sharpness[slot] = ioRecord.superEdges[position]->GetSharpness();
    } else {
      const ZIMTopSharpness sharpness = SharpnessOnShell(_Config, edge, shell, body);
      // An edge that is neither convex nor concave takes no slot.
      if (sharpness.convexity == kNoConvexity) continue;
      slots.sharpness[slot] = sharpness;
    }
    slots.edges.Append(edge);
  }

  // A closed chain whose two ends meet here, alone, decides nothing.
  if (ioRecord.superEdges.Size() == 2 && ioRecord.superEdges[1] == ioRecord.superEdges[2]) return;

  // The cases of equal sharpness must come first: the later ones do not check that the edges
  // differ, and with three ends that all agree OddSlot would give -1 and throw.
  if (CaseSameSharpnessTwoSAInVertex(ioRecord, slots)) return;
  if (CaseSameSharpnessThreeSAInVertex(ioRecord, slots)) return;
  if (CaseDifferentSharpnessTwoSAInVertex(ioRecord, slots)) return;
  CaseDifferentSharpnessThreeSAInVertex(ioRecord, slots);
}

// Chooses which of two chains is computed first: the one contained in more ribbons, or else the
// one of larger radius. The other stops on it and waits for it.
bool Reorder::CaseSameSharpnessTwoSAInVertex(VertexRecord& ioRecord, const VertexSlots& iSlots) {
  if (ioRecord.superEdges.Size() > 2) return false;
  // With other than three slots filled, only the first two are compared.
  const bool agree = iSlots.edges.Size() == 3 ? iSlots.sharpness[0].convexity == iSlots.sharpness[1].convexity &&
                                                    iSlots.sharpness[1].convexity == iSlots.sharpness[2].convexity
                                              : iSlots.sharpness[0].convexity == iSlots.sharpness[1].convexity;
  if (!agree) return false;
  ZIM_RETURN_IF_NULL(ioRecord.superEdges.Size() == 2, false);
  SuperEdge* a = ioRecord.superEdges[1];
  SuperEdge* b = ioRecord.superEdges[2];
  ZIM_RETURN_IF_NULL(a && b, false);

  SuperEdge* firstDone = a;
  SuperEdge* secondDone = b;
  bool isSwapped = false;
  const int containedA = a->IsContainedIn().Size();
  const int containedB = b->IsContainedIn().Size();
  // The counts come from ResolveContainedSuperEdges. When they are equal, or at an older level,
  // the radii decide.
  if (HasLevel(ZIMQRXVersionLevel_Fillet_MultiRibbon_SymmetrizeRibInits, _Config,
               "ZIMRibbonsReorder::CaseSameSharpnessTwoSAInVertex") &&
      containedA != containedB) {
    if (containedB > containedA) {
      firstDone = b;
      secondDone = a;
      isSwapped = true;
    }
  } else {
    const ZIMBody* body = a->getBody();
    const ZIMGeoFactory* factory = body ? body->GetFactory() : nullptr;
    const ZIMTolerance& tolerance = ZIMGetTolerance(factory);
    const int comparison = tolerance.Compare(a->getRadius(), b->getRadius(), tolerance.GetResolution());
    // With radii 3 and 5 the second chain goes first, and the first one stops on it and waits. A
    // larger first radius keeps the order of the record.
    if (comparison < 0) {
      firstDone = b;
      secondDone = a;
    } else if (comparison == 0 &&
               HasLevel(ZIMQRXVersionLevel_Fillet_FaceFaceMultiSolEnhancement, _Config,
                        "ZIMRibbonsReorder::CaseSameSharpnessTwoSAInVertex") &&
               !_IsTrueMultiRibbon && FirstIsLongerThanSecond(a, b)) {
      firstDone = b;
      secondDone = a;
      // Without this flag the equal radii would make the two stop on each other below; with it,
      // the longer chain waits for the shorter.
      isSwapped = true;
    }
  }

  if (firstDone != secondDone) {
    StopsOn(secondDone, firstDone, ioRecord.vertex);
    // Two ribbons of one radius stop on each other, and neither waits for the other.
    if (AreRadiiEqual(firstDone->getRadius(), secondDone->getRadius()) && !isSwapped)
      StopsOn(firstDone, secondDone, ioRecord.vertex);
    else
      secondDone->isDoneAfter(firstDone);
  }
  // One number for both lets GatherGroups bring them together, even when neither waits for the
  // other.
  RenumberGroup(secondDone->getID(), firstDone->getID());
  return true;
}

// Expects decreasing radii. Two chains of one radius form the pair, a candidate for merging, and
// the third is the odd one: radii 5, 5, 3 make the chain of radius 3 odd.
Reorder::OddAndPair Reorder::SplitOddFromPair(std::array<SuperEdge*, 3>& ioSorted) {
  SuperEdge* x = ioSorted[0];
  SuperEdge* y = ioSorted[1];
  SuperEdge* z = ioSorted[2];
  const auto equal = [](const SuperEdge* iFirst, const SuperEdge* iSecond) {
    return AreRadiiEqual(iFirst->getRadius(), iSecond->getRadius());
  };
  if (equal(x, y) && !equal(z, x)) return {z, y, x};
  if (equal(x, z) && !equal(y, x)) return {y, x, z};
  // Reached with 5, 3, 3, where the first is odd and the others pair up, and with 5, 4, 3, where
  // the largest radius is taken as the odd one.
  if (!equal(x, y) || !equal(z, y)) return {x, y, z};
  // All radii are equal from here on. A closed chain that appears twice is its own pair, and the
  // other chain is odd.
  if (x == y) return {z, x, y};
  if (x == z) return {y, x, z};
  if (y == z) return {x, y, z};
  // Three distinct chains of one radius: the one that waits for the fewest goes first.
  std::stable_sort(ioSorted.begin(), ioSorted.end(), [](SuperEdge* iFirst, SuperEdge* iSecond) {
    return iFirst->getListOfSATraversed().Size() < iSecond->getListOfSATraversed().Size();
  });
  return {ioSorted[0], ioSorted[1], ioSorted[2]};
}

// The three are split into an odd one and a pair. A pair that can be merged becomes one super
// edge, computed after the odd one; true is returned whether or not anything could be set.
bool Reorder::CaseSameSharpnessThreeSAInVertex(VertexRecord& ioRecord, const VertexSlots& iSlots) {
  if (ioRecord.superEdges.Size() != 3) return false;
  if (iSlots.sharpness[0].convexity != iSlots.sharpness[1].convexity ||
      iSlots.sharpness[1].convexity != iSlots.sharpness[2].convexity)
    return false;
  std::array<SuperEdge*, 3> sorted = {ioRecord.superEdges[1], ioRecord.superEdges[2], ioRecord.superEdges[3]};
  ZIM_RETURN_IF_NULL(sorted[0] && sorted[1] && sorted[2], false);
  SortByDecreasingRadius(sorted);
  const OddAndPair split = SplitOddFromPair(sorted);
  SuperEdge* odd = split.odd;
  SuperEdge* pairFirst = split.first;
  SuperEdge* pairSecond = split.second;

  if (!CanBeMerged(ioRecord, pairFirst, pairSecond)) {
    // A pair of one radius that cannot be merged gets no stop and no wait here.
    if (!AreRadiiEqual(pairFirst->getRadius(), pairSecond->getRadius()))
      OrderPairAfterOdd(odd, pairFirst, pairSecond, ioRecord.vertex);
    return true;
  }
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_MoreCandForSupportRelim, _Config,
                "ZIMRibbonsReorder::CaseSameSharpnessThreeSAInVertex")) {
    // The wait goes on the super edge that MergeSuperEdges keeps, its first argument. The test
    // keeps a closed chain from waiting for itself.
    if (odd != pairFirst) pairFirst->isDoneAfter(odd);
    MergeSuperEdges(pairFirst, pairSecond, ioRecord.vertex);
  } else {
    // At this level the second of the pair is kept instead, so the wait moves to it as well.
    if (odd != pairSecond) pairSecond->isDoneAfter(odd);
    MergeSuperEdges(pairSecond, pairFirst, ioRecord.vertex);
  }
  return true;
}

// Two chains of one convexity are ordered by radius, the first winning a tie, and grouped. Two of
// different convexity get only an order, and only when three edges hold slots; nothing stops.
bool Reorder::CaseDifferentSharpnessTwoSAInVertex(VertexRecord& ioRecord, const VertexSlots& iSlots) {
  if (ioRecord.superEdges.Size() != 2 || HasEmptyConvexity(iSlots)) return false;
  SuperEdge* a = ioRecord.superEdges[1];
  SuperEdge* b = ioRecord.superEdges[2];
  ZIM_RETURN_IF_NULL(a && b, false);

  if (a->GetSharpness().convexity == b->GetSharpness().convexity) {
    SuperEdge* firstDone = b->getRadius() > a->getRadius() ? b : a;
    SuperEdge* secondDone = firstDone == a ? b : a;
    StopsOn(secondDone, firstDone, ioRecord.vertex);
    secondDone->isDoneAfter(firstDone);
    RenumberGroup(secondDone->getID(), firstDone->getID());
  } else if (iSlots.edges.Size() == 3) {
    // The chain that holds the odd edge comes last.
    const int odd = OddSlot(iSlots);
    // If the first chain is convex while the second and the free edge are concave, the odd edge is
    // in the first chain, which then waits for the second.
    if (odd >= 0 && iSlots.positions[odd] == 1)
      a->isDoneAfter(b);
    else
      b->isDoneAfter(a);
    // RunWithOrder lets a variable fillet through when vertices are blended, or at vertices of two
    // ends in a true multi ribbon; here it still throws.
    if (IsVariableFilletRibbon(a) || IsVariableFilletRibbon(b)) ThrowVariableSelection();
  }
  return true;
}

// When the two chains of equal convexity merge, the result waits for the odd chain. When they
// cannot, it is the odd chain that waits for both.
bool Reorder::CaseDifferentSharpnessThreeSAInVertex(VertexRecord& ioRecord, const VertexSlots& iSlots) {
  if (ioRecord.superEdges.Size() != 3 || HasEmptyConvexity(iSlots)) return false;
  SuperEdge* first = ioRecord.superEdges[1];
  SuperEdge* second = ioRecord.superEdges[2];
  SuperEdge* third = ioRecord.superEdges[3];
  ZIM_RETURN_IF_NULL(first && second && third, false);
  const int odd = OddSlot(iSlots);
  // Three different convexities leave no pair to work with.
  if (odd < 0) ThrowMultipleSelection();

  SuperEdge* oddChain = third;
  SuperEdge* others[2] = {first, second};
  SuperEdge* merged = nullptr;
  switch (iSlots.positions[odd]) {
    case 1: oddChain = first, others[0] = second, others[1] = third; break;
    case 2: oddChain = second, others[0] = first, others[1] = third; break;
    case 3: oddChain = third, others[0] = first, others[1] = second; break;
    default:
      // The odd edge is no chain's: nothing merges.
      break;
  }
  if (iSlots.positions[odd] != 0 && CanBeMerged(ioRecord, others[0], others[1])) {
    MergeSuperEdges(others[0], others[1], ioRecord.vertex);
    merged = others[0];
  }

  if (merged) {
    merged->isDoneAfter(oddChain);
    return true;
  }
  // With radii 4 and 6, the chain of radius 6 goes first, that of radius 4 stops on it and
  // follows, and the odd chain comes last. A tie keeps others[0] first.
  SuperEdge* firstDone = others[1]->getRadius() > others[0]->getRadius() ? others[1] : others[0];
  SuperEdge* secondDone = firstDone == others[0] ? others[1] : others[0];
  StopsOn(secondDone, firstDone, ioRecord.vertex);
  secondDone->isDoneAfter(firstDone);
  oddChain->isDoneAfter(firstDone);
  oddChain->isDoneAfter(secondDone);
  return true;
}

// A chain can always be merged with itself, and MergeSuperEdges then does nothing. Two distinct
// chains need equal radii and constant fillets, so that one ribbon can continue the other.
bool Reorder::CanBeMerged(const VertexRecord& iRecord, SuperEdge* iFirst, SuperEdge* iSecond) const {
  if (iFirst == iSecond) return true;
  if (!iFirst || !iSecond || iFirst->IsNull() || iSecond->IsNull()) return false;
  if (!AreRadiiEqual(iFirst->getRadius(), iSecond->getRadius())) return false;
  if (!IsConstantFilletRibbon(FirstRibbon(iFirst)) || !IsConstantFilletRibbon(FirstRibbon(iSecond))) return false;
  if (iRecord.superEdges.Size() != 3) return true;
  // The third one must not wait for either of them.
  for (SuperEdge* third : iRecord.superEdges) {
    if (third == iFirst || third == iSecond) continue;
    if (!third) break;
    // Each search has its own visited list: sharing one would make the second pass over super
    // edges that the first search tested only against iFirst.
    ZIMListPtrZIMExtendedSuperEdge visitedForFirst;
    ZIMListPtrZIMExtendedSuperEdge visitedForSecond;
    // The callers make the merged chain wait for the third one, so a third that already waits for
    // either would close a cycle.
    if (IsReachable(third, iFirst, visitedForFirst) || IsReachable(third, iSecond, visitedForSecond)) return false;
    break;
  }
  return true;
}

// iKept takes over the ribbons, edges, predecessors and stops of iAbsorbed, and then replaces it
// wherever the vertex records lead to it. iAbsorbed ends as null, which OrderByPredecessors leaves
// out.
void Reorder::MergeSuperEdges(SuperEdge* iKept, SuperEdge* iAbsorbed, ZIMVertex* iVertex) {
  if (iKept == iAbsorbed || !iKept || !iAbsorbed) return;
  iKept->SetRibbons(&iAbsorbed->GetRibbons());
  if (const ZIMListPtrZIMEdge* edges = iAbsorbed->getListOfEdge()) {
    const ZIMListPtrZIMEdge absorbedEdges = *edges;
    for (ZIMEdge* edge : absorbedEdges) iKept->AddEdge(edge);
  }

  // iKept is skipped here, or it would come to wait for itself.
  for (SuperEdge* predecessor : iAbsorbed->getListOfSATraversed())
    if (predecessor != iKept) iKept->getListOfSATraversed().AppendIfAbsent(predecessor);
  iAbsorbed->isDoneAfter(iKept);
  for (SuperEdge* stop : iAbsorbed->getListOfSAStopping())
    if (stop != iKept) iKept->getListOfSAStopping().Append(stop);
  iAbsorbed->getListOfSAStopping().Append(iKept);

  // The end at iVertex disappears in the join, so only a stop at the far end of iAbsorbed passes
  // to iKept.
  if (iAbsorbed->getStartVertex() == iVertex && iAbsorbed->isStop(SuperEdge::kEndEnd))
    iKept->SetStop(SuperEdge::kEndEnd);
  else if (iAbsorbed->getEndVertex() == iVertex && iAbsorbed->isStop(SuperEdge::kStartEnd))
    iKept->SetStop(SuperEdge::kStartEnd);

  for (VertexRecord& record : _VertexRecords) {
    // The reference changes the record itself. If the two chains also met at another vertex, its
    // record now lists iKept twice, and DecideAtVertex takes that for a closed chain.
    for (SuperEdge*& entry : record.superEdges)
      if (entry == iAbsorbed) entry = iKept;
    for (SuperEdge* other : record.superEdges) {
      if (!other || other == iKept) continue;
      // Only a super edge that waited for iAbsorbed is made to wait for iKept; the count of
      // removals tells which ones did.
      if (other->getListOfSATraversed().RemoveEvery(iAbsorbed) > 0) other->isDoneAfter(iKept);
      if (other->getListOfSAStopping().RemoveEvery(iAbsorbed) > 0) other->getListOfSAStopping().AppendIfAbsent(iKept);
    }
  }
  // This comes last because the steps above still read the edges, lists and ends of iAbsorbed.
  iAbsorbed->SetNull();
}

// Follows the waits depth first: if A waits for B and B for C, C is reachable from A, but A is not
// reachable from C. ioVisited must start empty; it keeps a cycle from recursing without end.
bool Reorder::IsReachable(SuperEdge* iStart, SuperEdge* iTarget, ZIMListPtrZIMExtendedSuperEdge& ioVisited) {
  if (!iStart) return false;
  ioVisited.Append(iStart);
  for (SuperEdge* predecessor : iStart->getListOfSATraversed()) {
    if (predecessor == iTarget) return true;
    // A predecessor met before is passed over; the others may still lead to the target.
    if (!predecessor || ioVisited.Contains(predecessor)) continue;
    if (IsReachable(predecessor, iTarget, ioVisited)) return true;
  }
  return false;
}

// More edges win at once. Otherwise the lengths decide, even when the first chain has fewer edges:
// two edges of total length 10 are longer than three of total length 8.
bool Reorder::FirstIsLongerThanSecond(SuperEdge* iFirst, SuperEdge* iSecond) const {
  ZIM_RETURN_IF_NULL(iFirst && iSecond, false);
  const ZIMListPtrZIMEdge* firstEdges = iFirst->getListOfEdge();
  const ZIMListPtrZIMEdge* secondEdges = iSecond->getListOfEdge();
  ZIM_RETURN_IF_NULL(firstEdges && secondEdges, false);
  if (firstEdges->Size() > secondEdges->Size()) return true;

  const bool withData =
      HasLevel(ZIMQRXVersionLevel_Fillet_NotchesWithMaxRelim, _Config, "ZIMRibbonsReorder::FirstIsLongerThanSecond");
  // Below that level the measures are made without the configuration.
  const ZIMTopData data(withData ? _Config : nullptr);
  const auto length = [&data](const ZIMListPtrZIMEdge& iEdges) {
    double sum = 0.;
    for (const ZIMEdge* edge : iEdges)
      if (const std::unique_ptr<ZIMDynMassProperties1DOnEdge> measure = ZIMDynCreateMassProperties1DOnEdge(data, edge))
        sum += measure->GetLength();
    return sum;
  };
  // Equal lengths give false, so the caller keeps the order of the record.
  return length(*firstEdges) > length(*secondEdges);
}

void Reorder::RemoveSmoothEdges(ZIMListPtrZIMEdge& ioEdges, ZIMShell* iShell, ZIMBody* iBody) const {
  // Smoothness is judged between the faces of iShell. Null entries are kept in the list.
  ioEdges.RemoveIf(
      [&](ZIMEdge* iEdge) { return iEdge && SharpnessOnShell(_Config, iEdge, iShell, iBody).kind == kSmooth; });
}
