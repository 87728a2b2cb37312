/*
 * Groups loose edges into chains that run end to end and reads neighbours and end vertices off the
 * result. The finder indexes the edges by the cells that bound them, then takes one chain at a
 * time, striking each edge from a shared set so that none lands in two chains. Sorting lays the
 * chains out as a list of edges with a parallel list of orientations, and the neighbour lookup
 * needs both to be of one length.
 */
#include "topology/edge_chains.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

namespace {

class ChainFinder {
 public:
  explicit ChainFinder(const ZIMListPtrZIMEdge& iEdges) {
    for (ZIMEdge* edge : iEdges) {
      // A repeated edge would count twice at its vertices and look like a second edge there, so
      // the set lets in the first one only.
      if (!edge || !_Left.insert(edge).second) continue;
      for (const ZIMCellIterator::Entry& end : edge->GetBoundary()) _EdgesAt[end.cell].push_back(edge);
    }
  }

  bool IsLeft(const ZIMEdge* iEdge) const { return _Left.contains(iEdge); }

  ZIMEdgeChain TakeChainThrough(ZIMEdge* iSeed) {
    _Left.erase(iSeed);
    // This walk must come first: on a ring it takes all the other edges, so the walk from the
    // start vertex finds none and the chain begins with the seed.
    const ZIMEdgeChain after = TakeEdgesFrom(iSeed->GetEndVertex());
    ZIMEdgeChain chain = TakeEdgesFrom(iSeed->GetStartVertex());
    chain.edges.Reverse();
    std::ranges::reverse(chain.orientations);
    // The second walk ran away from the seed. An edge that ends at the seed's start was recorded
    // as -1 and becomes +1.
    for (short& orientation : chain.orientations) orientation = static_cast<short>(-orientation);

    chain.edges.Append(iSeed);
    chain.orientations.push_back(1);
    chain.edges.Append(after.edges);
    chain.orientations.insert(chain.orientations.end(), after.orientations.begin(), after.orientations.end());
    return chain;
  }

 private:
  /// Walks away from the vertex for as long as exactly two edges meet.
  ZIMEdgeChain TakeEdgesFrom(const ZIMVertex* iVertex) {
    ZIMEdgeChain chain;
    // The count includes edges already taken, so a junction of three still stops the walk when two
    // of them are gone.
    while (iVertex && _EdgesAt[iVertex].size() == 2) {
      const std::vector<ZIMEdge*>& pair = _EdgesAt[iVertex];
      ZIMEdge* edge = IsLeft(pair[0]) ? pair[0] : pair[1];
      // Both edges are taken once a ring has come back to the seed.
      if (_Left.erase(edge) == 0) break;
      const short orientation = edge->GetStartVertex() == iVertex ? 1 : -1;
      chain.edges.Append(edge);
      chain.orientations.push_back(orientation);
      iVertex = edge->GetVertex(static_cast<short>(-orientation));
    }
    return chain;
  }

  std::unordered_map<const ZIMCell*, std::vector<ZIMEdge*>> _EdgesAt;
  std::unordered_set<const ZIMEdge*> _Left;
};

}  // namespace

std::vector<ZIMEdgeChain> GetEdgeChains(const ZIMListPtrZIMEdge& iEdges) {
  std::vector<ZIMEdgeChain> chains;
  ChainFinder finder(iEdges);
  for (ZIMEdge* edge : iEdges) {
    if (finder.IsLeft(edge)) chains.push_back(finder.TakeChainThrough(edge));
  }
  return chains;
}

void SortEdges(const ZIMListPtrZIMEdge& iEdges, ZIMListPtrZIMEdge& oSorted, std::vector<short>& oOrientations) {
  for (const ZIMEdgeChain& chain : GetEdgeChains(iEdges)) {
    // Both outputs are appended to, not cleared.
    oSorted.Append(chain.edges);
    oOrientations.insert(oOrientations.end(), chain.orientations.begin(), chain.orientations.end());
  }
}

void SortEdges(ZIMListPtrZIMEdge& ioEdges, std::vector<short>& oOrientations) {
  ZIMListPtrZIMEdge sorted;
  SortEdges(ioEdges, sorted, oOrientations);
  ioEdges = std::move(sorted);
}

ZIMEdge* IsLinkedWithAnotherEdge(const ZIMEdge* iEdge, short iEnd, const ZIMListPtrZIMEdge& iSorted,
                                 const std::vector<short>& iOrientations) {
  const int position = iEdge ? iSorted.Locate(iEdge) : 0;
  if (position == 0 || static_cast<int>(iOrientations.size()) != iSorted.Size()) return nullptr;
  // Vertex 1 is an edge's start and -1 its end, so an edge of orientation -1 has its end as the
  // joint before it.
  const ZIMVertex* joint = iEdge->GetVertex(static_cast<short>((iEnd < 0 ? 1 : -1) * iOrientations[position - 1]));
  if (!joint || iEdge->IsClosed()) return nullptr;

  // The chain goes on, also round its closure, exactly where one other listed edge ends once.
  ZIMEdge* neighbour = nullptr;
  for (ZIMEdge* other : iSorted) {
    if (other == iEdge || !joint->IsOnBoundaryOf(other)) continue;
    if (neighbour || other->IsClosed()) return nullptr;
    neighbour = other;
  }
  return neighbour;
}

bool GetBorderVertices(const ZIMListPtrZIMEdge& iEdges, const ZIMFace* iFace, ZIMVertex*& oVertex1,
                       ZIMVertex*& oVertex2, ZIMEdge*& oEdge1, ZIMEdge*& oEdge2) {
  const std::vector<ZIMEdgeChain> chains = GetEdgeChains(iEdges);
  if (chains.empty()) return false;
  const ZIMEdgeChain& chain = chains.front();
  ZIMVertex* start = chain.edges.First()->GetVertex(chain.orientations.front());
  ZIMVertex* end = chain.edges.Last()->GetVertex(static_cast<short>(-chain.orientations.back()));
  if (!start || !end || start == end) return false;

  // With orientation +1 and side -1 the chain runs against the loop, so vertices and edges swap
  // together.
  const bool runsAgainstLoop = chain.edges.First()->GetSideOnFace(iFace) == -chain.orientations.front();
  oVertex1 = runsAgainstLoop ? end : start;
  oVertex2 = runsAgainstLoop ? start : end;
  oEdge1 = runsAgainstLoop ? chain.edges.Last() : chain.edges.First();
  oEdge2 = runsAgainstLoop ? chain.edges.First() : chain.edges.Last();
  return true;
}
