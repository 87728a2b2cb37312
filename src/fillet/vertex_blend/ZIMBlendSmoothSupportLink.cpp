// The track of a support link is a spline on the support shell between the two generated contacts.

#include "fillet/vertex_blend/ZIMBlendSmoothSupportLink.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "fillet/vertex_blend/ZIMBlendSmoothCorner.h"
#include "fillet/vertex_blend/ZIMBlendSmoothEdge.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersect.h"
#include "fillet/vertex_blend/ZIMBlendSmoothVertexOnEdgeContact.h"
#include "fillet/vertex_blend/ZIMBlendVertex.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/constants.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"

namespace {

/// Below this sine of the apex angle, the triangle of the tangents and the chord is too flat to scale them by.
constexpr double kFlatTriangleSine = 0.1;
/// The bounds of a tangent's scale factor.
constexpr double kSmallestFactor = 0.2;
constexpr double kLargestFactor = 5.0;
/// The track's cuttings are withdrawn whatever the operator recorded about them.
constexpr bool kIgnoreCuttingInfos = true;

}  // namespace

ZIMBlendSmoothSupportLink::ZIMBlendSmoothSupportLink(ZIMBlendSmoothCorner* iCorner, ZIMBlendSmoothContact* iFirst,
                                                     ZIMBlendSmoothContact* iSecond)
    : ZIMBlendSmoothLink(iCorner, iFirst, iSecond) {}

ZIMBlendSmoothSupportLink::~ZIMBlendSmoothSupportLink() = default;

void ZIMBlendSmoothSupportLink::BuildVertexOnEdgeContacts() {}

ZIMShell* ZIMBlendSmoothSupportLink::GetIntersectionShell() { return nullptr; }

bool ZIMBlendSmoothSupportLink::CorrectTangents(const ZIMMathPoint& iP0, const ZIMMathPoint& iP1, double iResolution,
                                                ZIMMathVector& ioT0, ZIMMathVector& ioT1) {
  const ZIMMathVector chord = iP1 - iP0;
  const double length = chord.Norm();
  // A tangent makes the same triangle with the chord whichever way it points.
  const auto angleTo = [&chord](const ZIMMathVector& iTangent) {
    const double angle = iTangent.GetAngleTo(chord);
    return angle > std::numbers::pi / 2 ? std::numbers::pi - angle : angle;
  };
  const std::array<double, 2> angles = {angleTo(ioT0), angleTo(ioT1)};
  const double apexSine = std::sin(std::numbers::pi - std::max(angles[0], angles[1]) - std::min(angles[0], angles[1]));
  if (apexSine <= kFlatTriangleSine) return true;

  // The cosine of a base angle is read from the dot product, so that a tangent square to the chord gives exactly 0.
  const auto baseCosine = [&chord, length](const ZIMMathVector& iTangent) {
    return ZIMSafeDivide(std::abs(Dot(iTangent, chord)), iTangent.Norm() * length).value_or(0);
  };
  const std::array<double, 2> sides = {baseCosine(ioT0) * length / apexSine, baseCosine(ioT1) * length / apexSine};
  const double longest = std::max(sides[0], sides[1]);
  if (iResolution > longest) return false;

  const std::array<double, 2> roots = {std::sqrt(sides[0] / longest), std::sqrt(sides[1] / longest)};
  std::array<double, 2> factors = {2 * roots[0] / (roots[0] + roots[1]), 2 * roots[1] / (roots[0] + roots[1])};
  if (factors[0] < kSmallestFactor || factors[1] < kSmallestFactor) {
    // The smaller factor is raised to the smallest one, the other with it as far as the largest.
    const double smaller = factors[1] < kSmallestFactor ? factors[1] : factors[0];
    const std::optional<double> raise = ZIMSafeDivide(kSmallestFactor, smaller);
    if (!raise) return false;
    for (double& factor : factors) factor = std::min(factor * *raise, kLargestFactor);
  }
  ioT0 *= factors[0];
  ioT1 *= factors[1];
  return true;
}

int ZIMBlendSmoothSupportLink::BuildTrack() {
  ZIM_RETURN_IF_NULL(_Corner, 0);
  if (!_TrackEdges.IsEmpty()) return 0;

  BuildVertexOnEdgeContacts();
  if (const int missing = AskLinkeesForContacts(); missing > 0) return missing;
  if (TryToMerge(_Generated[0], _Generated[1])) return 0;

  ZIMShell* cutter = GetIntersectionShell();
  std::array<ZIMFace*, 2> faces{};
  if (!ReadEnds(cutter, faces)) return 0;
  ZIMBlendTopOp* blendTopOp = GetBlendTopOp();
  ZIM_RETURN_IF_NULL(blendTopOp, 0);
  ZIMGeoFactory* factory = blendTopOp->GetFactory();
  if (!cutter && factory) {
    ZIMBlendVertex* blendVertex = _Corner->GetBlendVertex();
    ZIM_RETURN_IF_NULL(blendVertex, 0);
    if (blendVertex->GetTangentCorrectionMode()) {
      ZIMMathPoint start, end;
      _Generated[0]->GetMathPoint(start);
      _Generated[1]->GetMathPoint(end);
      if (!CorrectTangents(start, end, factory->GetResolution(), _Tangents[0], _Tangents[1])) return -1;
    }
  }

  ZIMShell* supportShell = _Generated[0]->GetSupportShell();
  ZIM_RETURN_IF_NULL(supportShell, 0);
  ZIMBlendSmoothIntersect* driver = GetDriver();
  ZIM_RETURN_IF_NULL(driver, 0);
  ZIMBody* creationBody = driver->GetCreationBody();
  _Spline.SetMasterOperator(this);
  _Spline.Set(supportShell, creationBody, creationBody, blendTopOp->GetSoftwareConfiguration());
  if (!SetSplineEnds(cutter, faces)) return 0;
  ZIM_RETURN_IF_NULL(creationBody, 0);
  const ZIMMathBox box = creationBody->GetBoundingBox();
  _Spline.SetSize(box.GetLow().DistanceTo(box.GetHigh()));
  if (cutter) _Spline.SetIntersectingShell(cutter);
  return RunSpline();
}

bool ZIMBlendSmoothSupportLink::ReadEnds(ZIMShell* iCutter, std::array<ZIMFace*, 2>& oFaces) {
  // Without a shell of its own the spline leaves and reaches the contacts along their tangents.
  for (int end = 0; end < 2; ++end) {
    ZIMBlendSmoothVertexOnEdgeContact* generated = _Generated[end];
    ZIM_RETURN_IF_NULL(generated, false);
    oFaces[end] = generated->GetSupportFace();
    if (iCutter) continue;
    ZIM_RETURN_IF_NULL(generated->GetTangent() && generated->GetCurvature(), false);
    _Tangents[end] = *generated->GetTangent();
  }
  // The curve runs from the first end to the second.
  if (!iCutter) _Tangents[1] = -1.0 * _Tangents[1];
  return true;
}

bool ZIMBlendSmoothSupportLink::SetSplineEnds(ZIMShell* iCutter, const std::array<ZIMFace*, 2>& iFaces) {
  if (iCutter) {
    auto* second = ZIMCast<ZIMFace>(_Generated[0]->ReadConstructionCell());
    auto* third = ZIMCast<ZIMFace>(_Generated[1]->ReadConstructionCell());
    ZIM_RETURN_IF_NULL(second && third, false);
    _Spline.SetStart(_Generated[0]->GetVertex(), nullptr, iFaces[0], second, third, _Generated[0]->ReadLinkCell());
    _Spline.SetEnd(_Generated[1]->GetVertex(), nullptr, iFaces[1], _Generated[1]->ReadLinkCell());
  } else {
    _Spline.SetStart(_Generated[0]->GetVertex(), &_Tangents[0], iFaces[0], nullptr, nullptr,
                     _Generated[0]->ReadLinkCell());
    _Spline.SetEnd(_Generated[1]->GetVertex(), &_Tangents[1], iFaces[1], _Generated[1]->ReadLinkCell());
  }
  return true;
}

int ZIMBlendSmoothSupportLink::RunSpline() {
  _Spline.Run(false);
  int support = 0;
  _Rib.reset(_Spline.RetrieveRib(&support));

  // The track may pass through the corner's own vertex; any other sharp edge it crosses fails the link.
  ZIMListPtrZIMGeometry passable;
  if (ZIMVertex* vertex = _Corner->ReadVertex()) passable.Append(vertex);
  if (!_Rib || _Rib->IsCrossingSharpEdge(support, &passable)) return -1;
  if (!AppendTracksOf(*_Rib, support)) return 0;
  return _Spline.IsResultOk() ? 0 : -1;
}

void ZIMBlendSmoothSupportLink::RemoveUselessCuttings(bool iAll) {
  if (!_Rib) return;
  if (iAll) _Rib->UnsetCutting(1, false, false, false, false, kIgnoreCuttingInfos);
  _Rib->UnsetCutting(2, false, false, false, false, kIgnoreCuttingInfos);
}
