// Where a relimitation ribbon running on one relimitation face of a boundary loop leaves that face: the ends of the
// chains of border elements on the face, and what lies beyond each end.

#include <algorithm>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/parting/ZIMParting.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/bad_topology.h"
#include "topology/edge_chains.h"
#include "topology/sharpness.h"

namespace {

// Gathers the border elements lying on one relimitation face into connected chains, finds both
// ends of each and clears the ends whose corner has the wrong convexity. GetExtrapolationVertices
// takes the ends from GetBorderVertices, lets GetAdjCandFaceAtVertex add the neighbours, then
// calls KeepEndsOfConvexity, which reads those neighbours and so must come last.
// GetFirstExtrapolationVertices picks the first chain with an end left. One index from 1 reads the
// border edges, relimitation faces and initial faces together, and a Locate result of 0 means
// absent.
bool BoundsEdge(const ZIMVertex* iVertex, const ZIMEdge* iEdge) {
  return iVertex && iEdge && iEdge->HasVertex(iVertex);
}

// Resets the whole end, not just its vertex, so that no neighbour data outlives it; callers
// recognise a dropped end by its null vertex.
void Drop(ZIMRelimCandidateFaces::ChainEnd& ioEnd) { ioEnd = {}; }

/// An end is kept only where the corner of the face has the convexity asked for; with a parting, the corner of an end
/// on a parting face is taken on that face. An end whose corner has no other edge leaves the chain not found. Whether
/// the chain stays found.
bool KeepEndsOfConvexity(ZIMRelimCandidateFaces::ExtrapolationChain& ioChain, ZIMFace* iFace, ZIMLoop* iLoop,
                         short iConvexity, ZIMSoftwareConfiguration* iConfig, ZIMParting* iParting, bool iIsFound) {
  bool isFound = iIsFound;
  for (ZIMRelimCandidateFaces::ChainEnd* end : {&ioChain.first, &ioChain.second}) {
    if (!end->endEdge || !end->vertex) continue;
    ZIMEdge* adjacentEdge = GetAdjEdge(end->endEdge, end->vertex, iFace);
    // The adjacent face is set only if GetAdjCandFaceAtVertex has run on this end. Only the second
    // edge of the corner changes here; the convexity is still computed in iFace and iLoop.
    if (iParting && end->adjacentFace && iParting->IsPartingFace(end->adjacentFace))
      adjacentEdge = GetAdjEdge(end->adjacentEdge, end->vertex, end->adjacentFace);
    if (!adjacentEdge) {
      isFound = false;
      continue;
    }
    const short convexity =
        ComputeVertexConvexityInFace(iConfig, end->vertex, end->endEdge, adjacentEdge, iLoop, iFace);
    // Nothing is dropped once the chain is not found. If the first end has no adjacent edge, the
    // second is kept whatever its convexity; in the opposite case the first may already be gone.
    if (isFound && convexity != iConvexity) Drop(*end);
  }
  return isFound;
}

}  // namespace

bool ZIMRelimCandidateFaces::GetExtrapolationVertices(short iConvexity, ZIMFace* iFace,
                                                      std::vector<ExtrapolationChain>& oChains,
                                                      bool iWithNeighbours) const {
  if (!_HasRelimFaces) ThrowBadTopology();
  // From this level the neighbours are always found, since they can end a chain.
  const bool isPlacementImproved =
      HasLevel(ZIMQRXVersionLevel_Draft_InitClosedRelim2, _Config, "RCF::Amelioration positionnement");
  const bool withNeighbours = iWithNeighbours || isPlacementImproved;
  oChains.clear();

  ZIMListPtrZIMEdge onFace;
  ZIMListPtrZIMFace initialFacesOnFace;
  // The initial face is appended only when the edge is new, which keeps both lists parallel; a
  // repeated edge keeps the initial face of its first element.
  for (int k = 1; k <= GetNumberOfBorderEdges(); ++k)
    if (_RelimFaces[k] == iFace && onFace.AppendIfAbsent(_BorderEdges[k])) initialFacesOnFace.Append(_InitialFaces[k]);
  if (onFace.IsEmpty()) return false;

  // The loop of the first edge serves all chains; when it is null, the convexity filter is
  // skipped.
  ZIMLoop* faceLoop = TopologicalBasic::GetDomainOfBorderCell(onFace.First(), iFace);
  ZIM_RETURN_IF_NULL(_Body, false);
  ZIMListPtrZIMCell grouped;
  std::vector<int> sizes;
  // The sets come back to back in one list: sizes of 2 and 3 give the first chain positions 1 to 2
  // and the second 3 to 5.
  ZIMBody::GetConnectedSets(ZIMListPtrZIMCell(onFace), grouped, sizes);
  oChains.resize(sizes.size());

  bool isLastChainFound = false;
  int next = 1;
  for (std::size_t c = 0; c < sizes.size(); ++c) {
    ExtrapolationChain& chain = oChains[c];
    ZIMListPtrZIMEdge edges;
    ZIMListPtrZIMFace initialFaces;
    for (int pos = next; pos < next + sizes[c]; ++pos) {
      auto* edge = ZIMCast<ZIMEdge>(grouped[pos]);
      edges.Append(edge);
      // Grouping may reorder the edges, so the initial face is looked up through the position in
      // onFace, not through pos.
      initialFaces.Append(initialFacesOnFace[onFace.Locate(edge)]);
    }
    next += sizes[c];

    bool isFound = GetBorderVertices(edges, iFace, chain.first.vertex, chain.second.vertex, chain.first.endEdge,
                                     chain.second.endEdge);
    if (withNeighbours) {
      for (ChainEnd* end : {&chain.first, &chain.second}) {
        if (!isFound) break;
        isFound = end->endEdge && GetAdjCandFaceAtVertex(end->vertex, end->endEdge, edges, initialFaces, *end);
      }
    }

    // Below the improved level the parting is withheld, even if the caller asked for neighbours.
    if (faceLoop)
      isFound = KeepEndsOfConvexity(chain, iFace, faceLoop, iConvexity, _Config,
                                    isPlacementImproved ? _Parting : nullptr, isFound);
    isLastChainFound = isFound;
  }
  // The last chain decides: an earlier one not found does not fail the call, and oChains stays
  // filled even when false is returned.
  if (!isLastChainFound) return false;
  return std::any_of(oChains.begin(), oChains.end(), [](const ExtrapolationChain& iChain) {
    return iChain.first.vertex != nullptr || iChain.second.vertex != nullptr;
  });
}

// Passing oChain also requests the neighbours, and a missing neighbour makes a chain not found, so
// the result can depend on that argument.
bool ZIMRelimCandidateFaces::GetFirstExtrapolationVertices(short iConvexity, ZIMFace* iFace, ZIMVertex*& oFirst,
                                                           ZIMVertex*& oSecond, ExtrapolationChain* oChain) const {
  oFirst = nullptr;
  oSecond = nullptr;
  if (oChain) *oChain = {};
  std::vector<ExtrapolationChain> chains;
  const bool isFound = GetExtrapolationVertices(iConvexity, iFace, chains, oChain != nullptr);
  if (!isFound) return false;
  const auto kept = std::find_if(chains.begin(), chains.end(), [](const ExtrapolationChain& iChain) {
    return iChain.first.vertex != nullptr || iChain.second.vertex != nullptr;
  });
  if (kept != chains.end()) {
    oFirst = kept->first.vertex;
    oSecond = kept->second.vertex;
    if (oChain) *oChain = *kept;
  }
  return isFound;
}

bool ZIMRelimCandidateFaces::GetAdjCandFaceAtVertex(ZIMVertex* iVertex, ZIMEdge* iEdge, const ZIMListPtrZIMEdge& iChain,
                                                    const ZIMListPtrZIMFace& iChainInitialFaces,
                                                    ChainEnd& ioEnd) const {
  ioEnd.adjacentFace = nullptr;
  ioEnd.adjacentEdge = nullptr;
  ioEnd.initialFace = nullptr;
  const int inChain = iChain.Locate(iEdge);
  if (inChain == 0) return false;
  // On a false return this may stay set, for instance when no other border element touches the
  // vertex.
  if (inChain <= iChainInitialFaces.Size()) ioEnd.initialFace = iChainInitialFaces[inChain];

  // The next border element beyond the vertex.
  for (int k = 1; k <= GetNumberOfBorderEdges(); ++k) {
    ZIMEdge* edge = _BorderEdges[k];
    // The first match in border order wins: if elements 4 and 7 both touch the vertex, 4 supplies
    // the edge and the face.
    if (edge == iEdge || !BoundsEdge(iVertex, edge)) continue;
    ioEnd.adjacentEdge = edge;
    ioEnd.adjacentFace = _RelimFaces[k];
    break;
  }
  return ioEnd.adjacentFace && ioEnd.initialFace && ioEnd.adjacentEdge;
}
