// Whether a face covers a plane at one of its vertices.

#include <cmath>
#include <optional>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "math/constants.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/cell_geometry.h"

namespace {

/// The unit tangent with which the use of an edge leaves the vertex, pointing into the edge. A use of orientation +1
/// runs from the edge's start to its end, so it leaves from the start and arrives at the end.
std::optional<ZIMMathVector> TangentAway(const ZIMCellUse* iUse, bool iIsLeaving) {
  const ZIMEdge* edge = iUse ? ZIMCast<ZIMEdge>(iUse->cell) : nullptr;
  if (!edge) return std::nullopt;
  const bool isAtStart = (iUse->orientation == 1) == iIsLeaving;
  return edge->GetLeavingTangent(isAtStart ? kSideStart : kSideEnd);
}

/// Where one corner lies against the plane of normal iDirection through the vertex, as IsCovered tells it.
int ClassifyCorner(const ZIMFaceCorner& iCorner, const std::optional<ZIMMathVector>& iNormal,
                   const ZIMMathVector& iDirection) {
  const std::optional<ZIMMathVector> leaving = TangentAway(iCorner.leaving, true);
  const std::optional<ZIMMathVector> arriving = TangentAway(iCorner.arriving, false);
  if (!leaving || !arriving) return kCornerOffDirectionSide;

  // The face lies on the left of its loop: the corner turns counter-clockwise about the normal from the leaving edge
  // to the arriving one, and its bisector points into the face.
  ZIMMathVector inside = *leaving + *arriving;
  if (iNormal) {
    const double opening = leaving->GetAngleTo(*arriving, *iNormal);
    const ZIMMathVector across = Cross(*iNormal, *leaving);
    inside = *leaving * std::cos(opening / 2) + across.Normalized() * std::sin(opening / 2);
  }
  const double tolerance = std::sin(ZIMHalfDegree);
  const std::vector<double> heights = {Dot(*leaving, iDirection), Dot(*arriving, iDirection),
                                       Dot(inside.Normalized(), iDirection)};
  if (heights[2] > tolerance) return kCornerOnDirectionSide;
  for (const double height : heights)
    if (std::fabs(height) > tolerance) return kCornerOffDirectionSide;
  return kCornerAlongPlane;
}

}  // namespace

int IsCovered(const ZIMSoftwareConfiguration* iConfig, const ZIMVertex* iVertex, const ZIMFace* iFace,
              const ZIMMathVector& iDirection, const ZIMMathPoint& iPoint) {
  if (!iVertex || !iFace || iDirection.SquareNorm() == 0) return kCornerOffDirectionSide;
  const ZIMMathVector direction = iDirection.Normalized();
  ZIMMathPoint place;
  ZIMMathVector normal;
  std::optional<ZIMMathVector> faceNormal;
  if (EvalOnCell(iConfig, iVertex, iFace, iFace, kCellPointAndDirection, &place, &normal)) {
    faceNormal = normal;
  } else if (!EvalOnCell(iConfig, iVertex, iVertex, iVertex, kCellPoint, &place, nullptr)) {
    return kCornerOffDirectionSide;
  }

  // A vertex off the plane lies wholly on one side of it.
  const double offset = Dot(place - iPoint, direction);
  if (std::fabs(offset) > iFace->GetFactory()->GetResolution())
    return offset > 0 ? kCornerOnDirectionSide : kCornerOffDirectionSide;

  int answer = kCornerOffDirectionSide;
  for (const ZIMFaceCorner& corner : GetCorners(iVertex, iFace)) {
    const int position = ClassifyCorner(corner, faceNormal, direction);
    if (position == kCornerOnDirectionSide) return kCornerOnDirectionSide;
    if (position == kCornerAlongPlane) answer = kCornerAlongPlane;
  }
  return answer;
}
