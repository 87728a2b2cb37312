// The crossings between fillet relimitation ribbons: the pruning of those that are artefacts of tangent skins, and the
// choice of one crossing among those that join the same two edge chains at one place.

#include <array>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/relimitation/ZIMFilSelfIntersect.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMTolerance.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/self_intersection_utilities.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/debug_display.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"

using Self = ZIMFilSelfIntersect;

namespace {

/// The solution type of a section or support that nobody set.
constexpr int kSolUnset = kSolAny;

/// The edge chain of the fillet ribbon, from its macro tool; null, reported, when a link is missing.
ZIMEdgeRibbon* EdgeRibbonOfFillet(ZIMTopRib* iFillet) {
  ZIM_RETURN_IF_NULL(iFillet, nullptr);
  auto* macroTool = ToBlendMacroTool(iFillet->GetMacroTool());
  ZIM_RETURN_IF_NULL(macroTool, nullptr);
  return macroTool->GetSA();
}

/// What one side of a crossing says about the section of the fillet that it touches.
struct CrossingSide {
  bool counts = false;
  int current = kSolUnset;
  int currentSupport = kSolUnset;
  int next = kSolUnset;
  int nextSupport = kSolUnset;
};

bool IsTransition(int iFrom, int iTo) {
  return ((iFrom & kSolIn) && (iTo & kSolOut)) || ((iFrom & kSolOut) && (iTo & kSolIn));
}

/// A count of 1 that a change between in and out next to the crossing explains: two changes make it 0, one makes it 2
/// when the side without change is out, else 0.
int ReviseCount(int iCount, const std::array<CrossingSide, 2>& iSides, bool iOnSupport) {
  if (iCount != 1) return iCount;
  int nbTransitions = 0;
  int withoutTransition = kSolUnset;
  for (const CrossingSide& side : iSides) {
    if (!side.counts) continue;
    const int current = iOnSupport ? side.currentSupport : side.current;
    const int next = iOnSupport ? side.nextSupport : side.next;
    if (next == kSolUnset) continue;
    if (IsTransition(current, next)) {
      ++nbTransitions;
    } else {
      withoutTransition = current;
    }
  }
  if (nbTransitions == 2) return 0;
  if (nbTransitions == 1) return (withoutTransition & kSolOut) ? 2 : 0;
  return iCount;
}

/// Whether the two edge chains share an end vertex.
bool DoChainsMeet(ZIMEdgeRibbon* iFirst, ZIMEdgeRibbon* iSecond) {
  const std::array<ZIMVertex*, 2> firstEnds = {iFirst->GetStartVertex(), iFirst->GetEndVertex()};
  const std::array<ZIMVertex*, 2> secondEnds = {iSecond->GetStartVertex(), iSecond->GetEndVertex()};
  for (ZIMVertex* end : firstEnds)
    for (ZIMVertex* other : secondEnds)
      if (end && end == other) return true;
  return false;
}

/// The vertices of the pair that lie at an end of their track edge.
void CollectInUseVertices(const ZIMContactPair& iPair, ZIMListPtrZIMVertex& ioInUse) {
  for (const ZIMSupContact& contact : iPair) {
    ZIMCell* track = contact.GetTrackCell();
    if (!track || track->GetDimension() != kEdgeDimension) continue;
    auto* edge = static_cast<ZIMEdge*>(track);
    ZIMVertex* vertex = contact.GetEndVertex();
    if (vertex && (vertex == edge->GetStartVertex() || vertex == edge->GetEndVertex())) ioInUse.AppendIfAbsent(vertex);
  }
}

void ShowCrossings(const ZIMCrossingLists& iCrossings, ZIMListPtrZIMGeometry& ioShown, const char* iCheckPoint) {
  ZIMQRXActivateDebug* debug = GetTopRibDebug(kSelfIntersectionChannel);
  if (!debug) return;
  for (int position = 1; position <= iCrossings.GetNbCrossings(); ++position) {
    const ZIMContactPair* pair = iCrossings.pairs[position];
    if (!pair) continue;
    for (const ZIMSupContact& contact : *pair)
      if (ZIMVertex* vertex = contact.GetEndVertex()) ShowGeometry(vertex, 1, 0, 0);
  }
  debug->CheckPoint(iCheckPoint);
  ClearDebugGeometry(ioShown);
}

/// The end (kAtStart or kAtEnd) of a section whose end vertex on the support lies at the crossing vertex; 0 for none.
int EndAtCrossing(ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMCell* iSupportCell,
                  ZIMTopRibNuplet* iSection, int iSupport) {
  for (const int candidate : {kAtStart, kAtEnd}) {
    double gap = 0.0, cellGap = 0.0;
    if (ComputeGap(iConfig, iVertex, iEdge, iSupportCell, iSection->GetEndVertex(candidate, iSupport), iEdge,
                   iSupportCell, gap, cellGap))
      return candidate;
  }
  return 0;
}

/// Reads one side of a crossing: the states of the fillet section that the contact's track edge touches and of the
/// section beyond it, and the edge chain of the fillet. A contact off an edge leaves the side uncounted. False when
/// the crossing is not kept (a closed edge, an edge the fillet does not touch) or a null was met (reported).
bool ReadCrossingSide(const ZIMSupContact& iContact, ZIMRlmRib* iRibbon, CrossingSide& oSide, ZIMEdgeRibbon*& oChain) {
  ZIMCell* track = iContact.GetTrackCell();
  if (!track || track->GetDimension() != kEdgeDimension) return true;
  ZIM_RETURN_IF_NULL(iRibbon, false);
  ZIMTopRib* fillet = iRibbon->GetRibToRelimit();
  ZIM_RETURN_IF_NULL(fillet, false);
  oChain = EdgeRibbonOfFillet(fillet);

  auto* edge = static_cast<ZIMEdge*>(track);
  ZIMVertex* vertex = iContact.GetEndVertex();
  if (edge->GetStartVertex() == edge->GetEndVertex()) return false;

  ZIMSoftwareConfiguration* config = fillet->GetSoftwareConfiguration();
  const bool isStrictTouch = !HasLevel(ZIMQRXVersionLevel_Fillet_SelfIntersectNoDestroyVertexOnInUseVertex, config,
                                       "SelfIntersectNoDestroyVertexOnInUseVertex");
  int support = 0, index = 0, orientation = 0;
  if (!fillet->TouchRib(edge, vertex, support, index, orientation, isStrictTouch)) return false;
  ZIMTopRibNuplet* section = fillet->GetNuplet(index);
  ZIM_RETURN_IF_NULL(section, false);
  ZIMTopRibSupport* supportOfSection = section->GetSupp(support);
  ZIMCell* supportCell = supportOfSection ? supportOfSection->GetSuppCell() : nullptr;
  if (!supportCell) ZIMQRXnull();

  oSide.counts = true;
  oSide.current = section->GetSolType();
  oSide.currentSupport = supportOfSection ? supportOfSection->GetSolType() : kSolUnset;

  // The section beyond the end that lies at the crossing.
  const int end = EndAtCrossing(config, vertex, edge, supportCell, section, support);
  const int neighbour = index + end;
  if (end != 0 && neighbour >= fillet->GetStartOfRib() && neighbour <= fillet->GetEndOfRib()) {
    ZIMTopRibNuplet* next = fillet->GetNuplet(neighbour);
    ZIM_RETURN_IF_NULL(next, false);
    oSide.next = next->GetSolType();
    oSide.nextSupport = next->GetSupp(support)->GetSolType();
  }
  return true;
}

/// The squared distance from iOrigin to the nearer end of an edge chain; -1 when neither end has a point.
double SquaredDistanceToChain(const ZIMMathPoint& iOrigin, ZIMEdgeRibbon* iChain) {
  double nearest = -1.0;
  for (ZIMVertex* end : {iChain->GetStartVertex(), iChain->GetEndVertex()}) {
    if (!end || !end->GetMacroPoint()) continue;
    const double distance = (end->GetMathPoint() - iOrigin).SquareNorm();
    if (nearest < 0.0 || distance < nearest) nearest = distance;
  }
  return nearest;
}

/// The first of the reference pair's edge chains that the current pair shares, or null when they share none.
ZIMEdgeRibbon* SharedChain(const std::array<ZIMEdgeRibbon*, 2>& iReference,
                           const std::array<ZIMEdgeRibbon*, 2>& iCurrent) {
  for (ZIMEdgeRibbon* member : iReference)
    if (member == iCurrent[0] || member == iCurrent[1]) return member;
  return nullptr;
}

}  // namespace

bool Self::IsExitContactToKeep(ZIMContactPair* iPair, ZIMRlmRib* iRibA, ZIMRlmRib* iRibB, int& oClass) {
  oClass = 0;
  ZIM_RETURN_IF_NULL(iPair && iPair->size() >= 2, false);
  const std::array<ZIMRlmRib*, 2> ribbons = {iRibA, iRibB};
  std::array<CrossingSide, 2> sides;
  std::array<ZIMEdgeRibbon*, 2> chains = {nullptr, nullptr};
  int nbNotIn = 0;
  int nbSupportsNotIn = 0;

  for (int k = 0; k < 2; ++k) {
    if (!ReadCrossingSide((*iPair)[k], ribbons[k], sides[k], chains[k])) return false;
    if (!sides[k].counts) continue;
    if (!(sides[k].current & kSolIn)) ++nbNotIn;
    if (!(sides[k].currentSupport & kSolIn)) ++nbSupportsNotIn;
  }

  nbNotIn = ReviseCount(nbNotIn, sides, false);
  nbSupportsNotIn = ReviseCount(nbSupportsNotIn, sides, true);
  if (nbNotIn != 1 && nbSupportsNotIn != 1) {
    oClass = (nbNotIn == 2 || nbSupportsNotIn == 2) ? kKeptBothOut : kKeptBothIn;
    return true;
  }
  // Where two edge chains meet, their fillets cross by nature.
  if (chains[0] && chains[1] && chains[0] != chains[1] && DoChainsMeet(chains[0], chains[1])) {
    oClass = kKeptBetweenMeetingChains;
    return true;
  }
  return false;
}

void Self::RemoveUselessExitContacts(ZIMCrossingLists& ioCrossings) {
  ZIM_RETURN_IF_NULL(_MToolSelfRelim);
  ZIMListPtrZIMGeometry shown;
  ShowCrossings(ioCrossings, shown, "All self intersections");
  ZIMSelfIntersect::RemoveUselessExitContacts(ioCrossings);
  ShowCrossings(ioCrossings, shown, "After first sort");

  ZIMSoftwareConfiguration* config = _MToolSelfRelim->GetSoftwareConfiguration();
  const bool collectsForEvery = HasLevel(ZIMQRXVersionLevel_Fillet_IgnoreSharpEdgeCorrectNupletSelection, config,
                                         "Fillet_IgnoreSharpEdgeCorrectNupletSelection");
  const bool keepsInUse = HasLevel(ZIMQRXVersionLevel_Fillet_SelfIntersectNoDestroyVertexOnInUseVertex, config,
                                   "SelfIntersectNoDestroyVertexOnInUseVertex");

  ZIMRawCollint listed;
  ZIMListPtrZIMVertex inUse;
  if (!ListUselessExitContacts(ioCrossings, collectsForEvery, keepsInUse, listed, inUse, shown)) return;
  if (!listed.IsEmpty() && !DropExitContacts(ioCrossings, listed, inUse)) return;
  ShowCrossings(ioCrossings, shown, "Remaining Self Intersections");
}

bool Self::ListUselessExitContacts(ZIMCrossingLists& ioCrossings, bool iCollectsForEvery, bool iKeepsInUse,
                                   ZIMRawCollint& ioListed, ZIMListPtrZIMVertex& ioInUse,
                                   ZIMListPtrZIMGeometry& ioShown) {
  const int nbCrossings = ioCrossings.GetNbCrossings();
  for (int runStart = 1; runStart <= nbCrossings;) {
    int runEnd = runStart;
    while (runEnd < nbCrossings && ioCrossings.ribs1[runEnd + 1] == ioCrossings.ribs1[runStart] &&
           ioCrossings.ribs2[runEnd + 1] == ioCrossings.ribs2[runStart])
      ++runEnd;

    ZIMRawCollint counted;
    for (int position = runStart; position <= runEnd; ++position) {
      ZIMContactPair* pair = ioCrossings.pairs[position];
      int crossingClass = 0;
      const bool isKept =
          IsExitContactToKeep(pair, ioCrossings.ribs1[position], ioCrossings.ribs2[position], crossingClass);
      if (iCollectsForEvery || (!isKept && iKeepsInUse)) {
        ZIM_RETURN_IF_NULL(pair, false);
        CollectInUseVertices(*pair, ioInUse);
      }
      if (isKept) {
        if (crossingClass != kKeptBetweenMeetingChains) counted.Append(position);
        continue;
      }
      ioListed.AppendIfAbsent(position);
      ShowCrossings({}, ioShown, "Remove self intersection");
    }
    // Where a crossing of the run stands for it, the others go.
    if (runEnd > runStart && !counted.IsEmpty()) {
      for (int position = runStart; position <= runEnd; ++position)
        if (!counted.Contains(position)) ioListed.AppendIfAbsent(position);
    }
    runStart = runEnd + 1;
  }
  return true;
}

bool Self::DropExitContacts(ZIMCrossingLists& ioCrossings, const ZIMRawCollint& iListed,
                            const ZIMListPtrZIMVertex& iInUse) {
  const int nbCrossings = ioCrossings.GetNbCrossings();
  ZIMListPtrZIMVertex surviving;
  for (int position = 1; position <= nbCrossings; ++position) {
    if (iListed.Contains(position) || !ioCrossings.pairs[position]) continue;
    for (const ZIMSupContact& contact : *ioCrossings.pairs[position]) surviving.AppendIfAbsent(contact.GetEndVertex());
  }
  ZIMRlmRib* firstRibbon = ioCrossings.ribs1[1];
  ZIM_RETURN_IF_NULL(firstRibbon, false);
  ZIMRlmMacroTool* ribbonMacroTool = firstRibbon->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(ribbonMacroTool, false);
  ZIMBody* body = ribbonMacroTool->GetCreationBody();
  ZIMGeoFactory* factory = Required(Required(body)->GetFactory());
  ZIMTopologicalOperator topOperator(factory, ZIMTopData(ribbonMacroTool->GetSoftwareConfiguration()), body);

  ZIMListPtrZIMVertex destroyed;
  for (const int position : iListed) {
    ZIMContactPair* pair = ioCrossings.pairs[position];
    if (pair) {
      for (const ZIMSupContact& contact : *pair) {
        ZIMVertex* vertex = contact.GetEndVertex();
        if (!vertex || surviving.Contains(vertex) || iInUse.Contains(vertex) || destroyed.Contains(vertex)) continue;
        topOperator.DestroyVertex(vertex);
        destroyed.Append(vertex);
      }
      // The crossing was recorded both ways: the other record goes with it.
      ClearMirroredExitContact(*_MToolSelfRelim, *pair, ioCrossings.pairs);
      LetGoOfPair(*_MToolSelfRelim, pair);
    }
    ioCrossings.pairs[position] = nullptr;
    ioCrossings.ribs1[position] = nullptr;
    ioCrossings.ribs2[position] = nullptr;
    ioCrossings.indices1[position] = 0;
    ioCrossings.indices2[position] = 0;
  }
  // The cleared entries are exactly the listed positions.
  RemoveCrossings(iListed, ioCrossings);
  return true;
}

int Self::ComputeRedondantContactToKeep(const ZIMRawCollint& iGroup, ZIMCrossingLists& ioCrossings) {
  ZIM_RETURN_IF_NULL(_BlendTopOp, 0);
  const int baseChoice = ZIMSelfIntersect::ComputeRedondantContactToKeep(iGroup, ioCrossings);
  if (baseChoice != 0 || _BlendTopOp->GetNbRibInits() < 2 || iGroup.IsEmpty()) return baseChoice;

  const int first = iGroup[1];
  ZIMRlmRib* firstRibbon = ioCrossings.ribs1[first];
  ZIM_RETURN_IF_NULL(firstRibbon, 0);
  ZIMRlmMacroTool* macroTool = firstRibbon->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, 0);
  ZIMGeoFactory* factory = Required(Required(macroTool->GetCreationBody())->GetFactory());
  const double resolution = ZIMGetTolerance(factory).GetResolution();
  const double squaredResolution = resolution * resolution;
  ZIMContactPair* firstPair = ioCrossings.pairs[first];
  ZIM_RETURN_IF_NULL(firstPair, 0);
  ZIMVertex* firstVertex = (*firstPair)[0].GetEndVertex();
  ZIM_RETURN_IF_NULL(firstVertex && firstVertex->GetMacroPoint(), 0);
  const ZIMMathPoint origin = firstVertex->GetMathPoint();

  std::array<ZIMEdgeRibbon*, 2> reference = {nullptr, nullptr};
  ZIMEdgeRibbon* common = nullptr;
  double referenceDistance = 0.0;
  int choice = 0;
  for (int rank = 1; rank <= iGroup.Size(); ++rank) {
    const int position = iGroup[rank];
    ZIMRlmRib* ribA = ioCrossings.ribs1[position];
    ZIMRlmRib* ribB = ioCrossings.ribs2[position];
    ZIM_RETURN_IF_NULL(ribA && ribB, 0);
    const std::array<ZIMEdgeRibbon*, 2> current = {EdgeRibbonOfFillet(ribA->GetRibToRelimit()),
                                                   EdgeRibbonOfFillet(ribB->GetRibToRelimit())};
    ZIM_RETURN_IF_NULL(current[0] && current[1], 0);
    if (rank == 1) {
      reference = current;
      continue;
    }
    if (!common) {
      common = SharedChain(reference, current);
      if (!common) return 0;
      referenceDistance = SquaredDistanceToChain(origin, reference[0] == common ? reference[1] : reference[0]);
    } else if (current[0] != common && current[1] != common) {
      return 0;
    }
    const double currentDistance = SquaredDistanceToChain(origin, current[0] == common ? current[1] : current[0]);
    if (std::abs(currentDistance - referenceDistance) < squaredResolution) continue;
    if (referenceDistance <= currentDistance) {
      if (choice == 0) choice = first;
    } else {
      choice = position;
      referenceDistance = currentDistance;
    }
  }
  return choice;
}
