#pragma once

#include <vector>

#include "topology/topology_types.h"

/// Edges end to end; one of orientation +1 is travelled from its start to its end.
struct ZIMEdgeChain {
  ZIMListPtrZIMEdge edges;
  std::vector<short> orientations;
};

/// Joins the edges into chains, in the order of their first listed edge, whose direction each takes. An open chain
/// begins at an end, a closed one with that edge. A chain stops at a vertex of three listed edges or more.
std::vector<ZIMEdgeChain> GetEdgeChains(const ZIMListPtrZIMEdge& iEdges);

/// The same, chain after chain in one list.
void SortEdges(const ZIMListPtrZIMEdge& iEdges, ZIMListPtrZIMEdge& oSorted, std::vector<short>& oOrientations);
void SortEdges(ZIMListPtrZIMEdge& ioEdges, std::vector<short>& oOrientations);

/// In what `SortEdges` gave: the neighbour before (-1) or after (+1) the edge in its chain, or null.
ZIMEdge* IsLinkedWithAnotherEdge(const ZIMEdge* iEdge, short iEnd, const ZIMListPtrZIMEdge& iSorted,
                                 const std::vector<short>& iOrientations);

/// The ends of one chain of a face's edges, in loop order, with the edge at each; false when it is closed.
bool GetBorderVertices(const ZIMListPtrZIMEdge& iEdges, const ZIMFace* iFace, ZIMVertex*& oVertex1,
                       ZIMVertex*& oVertex2, ZIMEdge*& oEdge1, ZIMEdge*& oEdge2);
