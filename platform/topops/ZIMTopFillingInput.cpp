// The boundary of a hole to fill: its records, queries and gaps.

#include "topops/ZIMTopFillingInput.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "base/debug.h"
#include "base/faults.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"

namespace {

using Boundary = ZIMTopFillingInput::Boundary;

/// Widens the gaps by the mismatch of the two boundaries at a vertex that they share.
void WidenGapsAt(const ZIMSoftwareConfiguration* iConfig, const ZIMVertex* iVertex, const Boundary& iOne,
                 const Boundary& iOther, double& ioG0, double& ioG1) {
  ZIMMathPoint point1, point2;
  // The same vertex is evaluated once through each edge, and the distance between the two answers
  // is the gap. If either evaluation fails, the pair leaves the gap as it was.
  if (EvalOnCell(iConfig, iVertex, iOne.edge, iOne.edge, kCellPoint, &point1, nullptr) &&
      EvalOnCell(iConfig, iVertex, iOther.edge, iOther.edge, kCellPoint, &point2, nullptr))
    ioG0 = std::max(ioG0, point1.DistanceTo(point2));
  if (!iOne.tangentTo || !iOther.tangentTo) return;
  // Tangent planes: the faces may be oriented either way, so the angle is that of the lines of the normals.
  ZIMMathVector normal1, normal2;
  if (EvalOnCell(iConfig, iVertex, iOne.edge, iOne.tangentTo, kCellDirection, nullptr, &normal1) &&
      EvalOnCell(iConfig, iVertex, iOther.edge, iOther.tangentTo, kCellDirection, nullptr, &normal2)) {
    // The absolute value folds opposite normals together, so normals 170 degrees apart count as 10
    // and the angle never exceeds a right angle. The cap at 1 is needed because rounding can push
    // the product of two parallel normals slightly above it, where acos yields NaN.
    const double cosine = std::min(1.0, std::abs(Dot(normal1, normal2)));
    ioG1 = std::max(ioG1, std::acos(cosine));
  }
}

/// Widens the gaps by the mismatch of the two boundaries at each end of the first that the second shares.
void WidenGaps(const ZIMSoftwareConfiguration* iConfig, const Boundary& iOne, const Boundary& iOther, double& ioG0,
               double& ioG1) {
  for (short side : {kSideStart, kSideEnd}) {
    const ZIMVertex* vertex = iOne.edge->GetVertex(side);
    // Edges meet only if they share the vertex object itself; ends that merely coincide in space
    // are not compared.
    if (!vertex || (iOther.edge->GetStartVertex() != vertex && iOther.edge->GetEndVertex() != vertex)) continue;
    WidenGapsAt(iConfig, vertex, iOne, iOther, ioG0, ioG1);
  }
}

}  // namespace

ZIMTopFillingInput::ZIMTopFillingInput(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig,
                                       const ZIMListPtrZIMEdge& iEdges, const ZIMListPtrZIMFace& iFaces)
    : _Body(iBody), _Config(iConfig) {
  // Faces pair with edges by their index in the input lists, which start at 1. With five edges and
  // three faces, the last two edges become free borders, and a null edge is dropped along with its
  // face without shifting the others.
  for (int index = 1; index <= iEdges.Size(); ++index)
    Append(iEdges[index], 1, index <= iFaces.Size() ? iFaces[index] : nullptr, kPlainSide, 0);
}

void ZIMTopFillingInput::Append(ZIMEdge* iEdge, short iOrientation, ZIMFace* iTangentTo, int iSideType,
                                int iSideIndex) {
  // This check keeps the edge of every record non-null, which the gap measurement and Check rely
  // on when they dereference it.
  ZIM_RETURN_IF_NULL(iEdge);
  _Boundaries.push_back({iEdge, iOrientation, iTangentTo, iSideType, iSideIndex});
}

void ZIMTopFillingInput::GetEdges(int iSideType, int iSideIndex, ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMFace* oFaces,
                                  std::vector<short>* oOrientations) const {
  for (const Boundary& boundary : _Boundaries) {
    if (iSideType != kAllSides && boundary.sideType != iSideType) continue;
    // Index 0 widens the query to the whole type: type 1 with index 0 returns both transversal
    // ends. With type 3 the index is ignored, even when it is not 0.
    if (iSideType != kAllSides && iSideIndex != 0 && boundary.sideIndex != iSideIndex) continue;
    oEdges.Append(boundary.edge);
    // A null face is appended as well, since skipping it would break the match between the
    // positions of edges and faces.
    if (oFaces) oFaces->Append(boundary.tangentTo);
    if (oOrientations) oOrientations->push_back(boundary.orientation);
  }
}

void ZIMTopFillingInput::GetGaps(double& oG0, double& oG1) const {
  oG0 = 0;
  oG1 = 0;
  for (std::size_t first = 0; first < _Boundaries.size(); ++first) {
    // Each pair is compared once, whatever the order of the appends, so the closing corner between
    // the last and first edges needs no special case. Four edges make six pairs, and those without
    // a common vertex change nothing.
    for (std::size_t second = first + 1; second < _Boundaries.size(); ++second)
      WidenGaps(_Config, _Boundaries[first], _Boundaries[second], oG0, oG1);
  }
}

bool ZIMTopFillingInput::Check() const {
  for (const Boundary& boundary : _Boundaries) {
    // Without a body, membership is not tested and only the orientation and side type can fail.
    if (_Body && !boundary.edge->IsInBody(_Body)) return false;
    if (boundary.orientation != 1 && boundary.orientation != -1) return false;
    if (boundary.sideType < kPlainSide || boundary.sideType > kTrackSide) return false;
  }
  return true;
}

void ZIMTopFillingInput::Dump(std::ostream& ioStream) const {
  ioStream << "Filling input: " << _Boundaries.size() << " edges" << std::endl;
  for (const Boundary& boundary : _Boundaries)
    ioStream << "  edge " << boundary.edge << " orientation " << boundary.orientation << " tangent to "
             << boundary.tangentTo << " side " << boundary.sideType << "." << boundary.sideIndex << std::endl;
}

void ZIMTopFillingInput::Save(const char* iKey) const {
  ZIMListPtrZIMEdge edges;
  ZIMListPtrZIMFace faces;
  GetEdges(kAllSides, 0, edges, &faces);
  ZIMVY_NQRX::Save(iKey ? iKey : "FillingInput", edges, faces);
}
