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

ZIMTopFillingInput::ZIMTopFillingInput(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig,
                                       const ZIMListPtrZIMEdge& iEdges, const ZIMListPtrZIMFace& iFaces)
    : _Body(iBody), _Config(iConfig) {
  for (int index = 1; index <= iEdges.Size(); ++index)
    Append(iEdges[index], 1, index <= iFaces.Size() ? iFaces[index] : nullptr, kPlainSide, 0);
}

void ZIMTopFillingInput::Append(ZIMEdge* iEdge, short iOrientation, ZIMFace* iTangentTo, int iSideType,
                                int iSideIndex) {
  ZIM_RETURN_IF_NULL(iEdge);
  _Boundaries.push_back({iEdge, iOrientation, iTangentTo, iSideType, iSideIndex});
}

void ZIMTopFillingInput::GetEdges(int iSideType, int iSideIndex, ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMFace* oFaces,
                                  std::vector<short>* oOrientations) const {
  for (const Boundary& boundary : _Boundaries) {
    if (iSideType != kAllSides && boundary.sideType != iSideType) continue;
    if (iSideType != kAllSides && iSideIndex != 0 && boundary.sideIndex != iSideIndex) continue;
    oEdges.Append(boundary.edge);
    if (oFaces) oFaces->Append(boundary.tangentTo);
    if (oOrientations) oOrientations->push_back(boundary.orientation);
  }
}

void ZIMTopFillingInput::GetGaps(double& oG0, double& oG1) const {
  oG0 = 0;
  oG1 = 0;
  for (std::size_t first = 0; first < _Boundaries.size(); ++first) {
    const Boundary& one = _Boundaries[first];
    for (std::size_t second = first + 1; second < _Boundaries.size(); ++second) {
      const Boundary& other = _Boundaries[second];
      for (short side : {kSideStart, kSideEnd}) {
        ZIMVertex* vertex = one.edge->GetVertex(side);
        if (!vertex || (other.edge->GetStartVertex() != vertex && other.edge->GetEndVertex() != vertex)) continue;
        ZIMMathPoint point1, point2;
        if (EvalOnCell(_Config, vertex, one.edge, one.edge, kCellPoint, &point1, nullptr) &&
            EvalOnCell(_Config, vertex, other.edge, other.edge, kCellPoint, &point2, nullptr))
          oG0 = std::max(oG0, point1.DistanceTo(point2));
        if (!one.tangentTo || !other.tangentTo) continue;
        // Tangent planes: the faces may be oriented either way, so the angle is that of the lines of the normals.
        ZIMMathVector normal1, normal2;
        if (EvalOnCell(_Config, vertex, one.edge, one.tangentTo, kCellDirection, nullptr, &normal1) &&
            EvalOnCell(_Config, vertex, other.edge, other.tangentTo, kCellDirection, nullptr, &normal2)) {
          const double cosine = std::min(1.0, std::abs(Dot(normal1, normal2)));
          oG1 = std::max(oG1, std::acos(cosine));
        }
      }
    }
  }
}

bool ZIMTopFillingInput::Check() const {
  for (const Boundary& boundary : _Boundaries) {
    if (_Body && !boundary.edge->IsInBody(_Body)) return false;
    if (boundary.orientation != 1 && boundary.orientation != -1) return false;
    if (boundary.sideType < kPlainSide || boundary.sideType > kTrackSide) return false;
  }
  return true;
}

void ZIMTopFillingInput::Clean() {
  _Boundaries.clear();
  _CuttingCurveMode = 0;
  _CutAndDisconnect = _AdvancedParabola = _DraftReorder = false;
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
