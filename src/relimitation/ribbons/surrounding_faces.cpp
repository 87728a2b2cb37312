#include "relimitation/ribbons/surrounding_faces.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "base/faults.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertexIterator.h"
#include "topology/adjacency.h"

namespace {

/// The faces met in one stretch of the turn round the vertex: before the first of the two edges, between them, after
/// both.
constexpr int kNbSegments = 3;

/// What one turn round the vertex met of the four targets, and the faces between them.
struct RadialWalk {
  std::array<ZIMRlmFacesData, kNbSegments> segments;
  int nbHits = 0;
  /// Where E1 and E2 came among the targets met; -1 while not met.
  int firstEdgeIndex = -1;
  int secondEdgeIndex = -1;
  int segment = 0;
  ZIMEdge* firstEdgeOfWalk = nullptr;
  /// The segment and position of the last record made, or -1.
  int lastSegment = -1;
};

void Walk(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMShell* iShell, ZIMVertex* iVertex, ZIMFace* iF1,
          ZIMEdge* iE1, ZIMFace* iF2, ZIMEdge* iE2, RadialWalk& ioWalk, bool& oHasIterator) {
  std::unique_ptr<ZIMVertexIterator> around = CreateRadialIterator(iVertex, iBody, ZIMTopData(iConfig));
  oHasIterator = around != nullptr;
  if (!around) return;

  ZIMEdge* lastEdge = nullptr;
  bool isFirstCell = true;
  // Records made in the current segment since it was chosen.
  int nbNewRecords = 0;
  short orientation = 0;
  ZIMDomain* domain = nullptr;
  while (ZIMCell* cell = around->Next(&orientation, &domain)) {
    if (domain != iShell) continue;
    if (isFirstCell) nbNewRecords = 0;
    const bool isTarget = cell == iF2 || cell == iF1 || cell == iE2 || cell == iE1;
    if (isTarget) {
      const int index = ioWalk.nbHits++;
      if (cell == iE1 || cell == iE2) {
        ++ioWalk.segment;
        (cell == iE1 ? ioWalk.firstEdgeIndex : ioWalk.secondEdgeIndex) = index;
        nbNewRecords = 0;
      }
    }
    const int segment = std::min(ioWalk.segment, kNbSegments - 1);
    if (auto* face = ZIMCast<ZIMFace>(cell)) {
      ZIMRlmFaceData record(face, orientation);
      record.firstEdge = lastEdge;
      ioWalk.segments[segment].push_back(record);
      ioWalk.lastSegment = segment;
      ++nbNewRecords;
    } else if (auto* edge = ZIMCast<ZIMEdge>(cell)) {
      lastEdge = edge;
      if (nbNewRecords > 0) ioWalk.segments[segment].back().secondEdge = edge;
      if (isFirstCell) ioWalk.firstEdgeOfWalk = edge;
    }
    isFirstCell = false;
  }
}

void ExchangeEdges(ZIMRlmFacesData& ioRecords) {
  std::reverse(ioRecords.begin(), ioRecords.end());
  for (ZIMRlmFaceData& record : ioRecords) std::swap(record.firstEdge, record.secondEdge);
}

}  // namespace

bool GetSurroundingFaces(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMShell* iShell, ZIMVertex* iVertex,
                         ZIMFace* iF1, ZIMEdge* iE1, ZIMFace* iF2, ZIMEdge* iE2, ZIMRlmFacesData& ioRecords) {
  if (iE1 == iE2 || !iVertex) return false;
  RadialWalk walk;
  bool hasIterator = false;
  Walk(iConfig, iBody, iShell, iVertex, iF1, iE1, iF2, iE2, walk, hasIterator);
  if (!hasIterator || walk.lastSegment < 0) return false;
  if (ZIMRlmFaceData& latest = walk.segments[walk.lastSegment].back(); !latest.secondEdge)
    latest.secondEdge = walk.firstEdgeOfWalk;

  // One face with two edges at the vertex is met once between them, and so counts once.
  int expected = 4;
  if (iF1 == iF2) {
    ZIMListPtrZIMEdge edges;
    GetBorderEdgesOnVertex(iVertex, iBody, edges);
    edges.RemoveDuplicates();
    int nbOnFace = 0;
    for (ZIMEdge* edge : edges) nbOnFace += TopologicalBasic::IsOnBorder(edge, iF1) ? 1 : 0;
    if (nbOnFace == 2) expected = 3;
  }
  if (walk.nbHits != expected || walk.firstEdgeIndex < 0 || walk.secondEdgeIndex < 0 || walk.segment != 2)
    ThrowInternalError(kCodeImpossibleState);

  // The turn wraps round the vertex: what came before the first edge follows what came after the second.
  ZIMRlmFacesData& between = walk.segments[1];
  ZIMRlmFacesData& outside = walk.segments[2];
  outside.insert(outside.end(), walk.segments[0].begin(), walk.segments[0].end());
  if (between.empty() || outside.empty()) return false;

  // The arc from E1 to E2 that holds no other target.
  const int first = walk.firstEdgeIndex;
  const int second = walk.secondEdgeIndex;
  ZIMRlmFacesData chosen;
  if (first == second + 1) {
    chosen = between;
    ExchangeEdges(chosen);
  } else if (second == first + 1) {
    chosen = between;
  } else if (second == 0 && first == expected - 1) {
    chosen = outside;
  } else if (second == expected - 1 && first == 0) {
    chosen = outside;
    ExchangeEdges(chosen);
  } else {
    return false;
  }

  if (TopologicalBasic::IsOnBorder(iE1, chosen.front().face)) chosen.front().firstEdge = iE1;
  if (TopologicalBasic::IsOnBorder(iE2, chosen.back().face)) chosen.back().secondEdge = iE2;
  ioRecords.insert(ioRecords.end(), chosen.begin(), chosen.end());
  return true;
}
