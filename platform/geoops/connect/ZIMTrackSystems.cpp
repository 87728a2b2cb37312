#include "geoops/connect/ZIMTrackSystems.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "geometry/ZIMCurve.h"
#include "geometry/ZIMLaw.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMSurface.h"
#include "geoops/connect/ZIMConnectDomain.h"
#include "geoops/connect/ZIMParallelConnectTool.h"
#include "geoops/connect/connect_tolerances.h"
#include "geoops/distance/ZIMDistanceTool.h"
#include "geoops/distance/nearest_point.h"

namespace {

/// Guide parameters and directions round the guide at which a parallel is looked for.
constexpr int kGuideSamples = 12;
constexpr int kTurnSamples = 12;
/// The surface is sampled on a grid of this many steps each way to find where to start.
constexpr int kSurfaceSteps = 10;
constexpr int kTraceSteps = 16;
/// The surface samples whose nearest guide points are tried too.
constexpr int kFootSteps = 5;
/// A projection that misses the circle round the guide by more than this part of its radius is no seed.
constexpr double kSeedMiss = 0.5;

struct GridPoint {
  ZIMSurParam param;
  ZIMMathPoint point;
};

std::vector<GridPoint> SampleSurface(const ZIMConnectInput& iSurface, const ZIMSurLimits& iBox, int iSteps) {
  std::vector<GridPoint> grid;
  grid.reserve((iSteps + 1) * (iSteps + 1));
  for (int row = 0; row <= iSteps; ++row) {
    for (int column = 0; column <= iSteps; ++column) {
      const ZIMSurParam param(1.0 * column / iSteps, 1.0 * row / iSteps, iBox);
      grid.push_back({param, iSurface.Eval(param).point});
    }
  }
  return grid;
}

/// The seeds of a parallel: places on the circle of the distance round a guide point, in the guide's normal plane,
/// brought onto the surface from the nearest sample of it.
class ParallelSeeder {
 public:
  ParallelSeeder(const ZIMParallelSystem& iSystem, const ZIMSurLimits& iOnSupport)
      : _System(iSystem),
        _Guide(iSystem.GetGuide()),
        _Support(iSystem.GetSupport()),
        _OnSupport(iOnSupport),
        _Grid(SampleSurface(_Support, iOnSupport, kSurfaceSteps)) {}

  /// The seeds round the guide point at iParam: in the direction of iToward when it is given, else all round; brought
  /// onto the surface from iFrom when it is given.
  void SeedAt(double iParam, const std::optional<ZIMMathPoint>& iToward, const ZIMSurParam* iFrom) {
    const ZIMConnectInput::Local local = _Guide.Eval({iParam, 0});
    if (local.alongU.Norm() < kConnectLeastSpeed) return;
    const double radius = std::abs(_System.EvalDistance(iParam));
    for (const ZIMMathPoint& target : FindTargets(local, radius, iToward)) Land(target, iParam, local, radius, iFrom);
  }

  std::vector<ZIMMarchVector> TakeSeeds() { return std::move(_Seeds); }

 private:
  /// The places on the circle; none when iToward lies on the guide's tangent line.
  std::vector<ZIMMathPoint> FindTargets(const ZIMConnectInput::Local& iLocal, double iRadius,
                                        const std::optional<ZIMMathPoint>& iToward) const {
    const ZIMMathVector tangent = iLocal.alongU.Normalized();
    const ZIMMathVector across = tangent.GetOrthogonal().Normalized(), other = Cross(tangent, across);
    std::vector<ZIMMathPoint> targets;
    if (iRadius < kConnectResolution) {
      targets.push_back(iLocal.point);
    } else if (iToward) {
      const ZIMMathVector toward = *iToward - iLocal.point;
      const ZIMMathVector inPlane = toward - Dot(toward, tangent) * tangent;
      if (inPlane.Norm() < kConnectResolution) return {};
      targets.push_back(iLocal.point + iRadius * inPlane.Normalized());
    } else {
      for (int turn = 0; turn < kTurnSamples; ++turn) {
        const double angle = 2 * std::numbers::pi * turn / kTurnSamples;
        targets.push_back(iLocal.point + iRadius * (std::cos(angle) * across + std::sin(angle) * other));
      }
    }
    return targets;
  }

  /// A seed at the foot of the target on the surface, unless the foot misses the circle.
  void Land(const ZIMMathPoint& iTarget, double iParam, const ZIMConnectInput::Local& iLocal, double iRadius,
            const ZIMSurParam* iFrom) {
    const ZIMSurParam start = iFrom ? *iFrom : std::ranges::min_element(_Grid, {}, [&](const GridPoint& iPoint) {
                                                 return iPoint.point.SquareDistanceTo(iTarget);
                                               })->param;
    const ZIMSurParam foot = _Support.Approach(iTarget, start, _OnSupport);
    if (_Support.Eval(foot).point.DistanceTo(iTarget) > kSeedMiss * iRadius + kConnectResolution) return;
    ZIMMarchVector seed{};
    _Guide.SetParam({iParam, 0}, seed);
    _Support.SetParam(foot, seed);
    _System.SetCenter(iLocal.point.AsVector(), seed);
    _Seeds.push_back(seed);
  }

  const ZIMParallelSystem& _System;
  const ZIMConnectInput& _Guide;
  const ZIMConnectInput& _Support;
  const ZIMSurLimits& _OnSupport;
  const std::vector<GridPoint> _Grid;
  std::vector<ZIMMarchVector> _Seeds;
};

}  // namespace

// The common part

std::optional<ZIMMathVector> ZIMTrackSystem::GetSupportNormal(const ZIMMarchVector& iUnknowns) const {
  const std::optional<ZIMMathDirection> normal =
      GetSupport().GetSurface()->EvalNormal(GetSupport().GetParam(iUnknowns));
  if (!normal) return std::nullopt;
  return GetSupport().GetOrientation() * normal->AsVector();
}

ZIMMathPoint ZIMTrackSystem::EvaluateGuide(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues,
                                           ZIMMarchMatrix& oJacobian, ZIMCrvEvalLocal* oLocal) const {
  const ZIMConnectInput& guide = GetGuide();
  ZIMMathPoint onGuide;
  ZIMMathVector along;
  if (guide.GetPoint()) {
    onGuide = guide.Eval({}).point;
  } else {
    const ZIMCrvEvalLocal local = guide.GetCurve()->EvalAt(iPoint[guide.GetFirstUnknown()], 2);
    onGuide = local.point;
    along = local.first;
    if (oLocal) *oLocal = local;
  }
  const ZIMMathPoint center = GetCenter(iPoint);
  const int first = GetNbParams();
  for (int axis = 0; axis < 3; ++axis) {
    oValues[axis] = center[axis] - onGuide[axis];
    oJacobian[axis][first + axis] = 1;
    if (!guide.GetPoint()) oJacobian[axis][guide.GetFirstUnknown()] = -along[axis];
  }
  return onGuide;
}

ZIMCrossSection ZIMTrackSystem::GetSection(const ZIMMarchVector& iUnknowns, const ZIMMarchVector& iRates) const {
  const ZIMConnectInput& support = GetSupport();
  const ZIMConnectInput::Local local = support.Eval(support.GetParam(iUnknowns));
  const ZIMSurParam rate = support.GetParam(iRates);
  ZIMCrossSection section;
  section.contacts[0] = {GetCenter(iUnknowns), GetCenter(iRates).AsVector()};
  section.contacts[1] = {local.point, rate[0] * local.alongU + rate[1] * local.alongV};
  section.center = section.contacts[0];
  section.radius = std::max(section.GetChord().Norm(), kConnectResolution);
  // A straight section: the middle pole is the middle of the chord.
  section.apex = ZIMWeightedPoint::From(Middle(section.contacts[0].point, section.contacts[1].point));
  const ZIMMathVector apexRate = (section.contacts[0].rate + section.contacts[1].rate) / 2;
  section.apexRate = {apexRate.GetX(), apexRate.GetY(), apexRate.GetZ(), 0};
  section.isCircular = false;
  return section;
}

std::vector<ZIMMathPoint> ZIMTrackSystem::GuessCenters(int iInput, const ZIMSurParam& iParam) const {
  if (iInput == 0) return {GetGuide().Eval(iParam).point};
  return {GetSupport().Eval(iParam).point};
}

// The parallel

ZIMParallelSystem::ZIMParallelSystem(std::vector<ZIMConnectInput> iInputs, const ZIMParallelConnectTool& iLaw)
    : ZIMTrackSystem(std::move(iInputs)),
      _Law(std::unique_ptr<ZIMParallelConnectTool>(static_cast<ZIMParallelConnectTool*>(iLaw.Clone().release()))) {
  for (ZIMGeometry* law :
       {static_cast<ZIMGeometry*>(_Law->GetEvaluatedLaw()), static_cast<ZIMGeometry*>(_Law->GetMapping()),
        static_cast<ZIMGeometry*>(_Law->GetOriginCurveSupport())}) {
    if (law) law->AddRef();
  }
  double low = 0, high = 0;
  _Law->GetEvaluatedLaw()->GetValueRange(low, high);
  _IsZero = std::max(std::abs(low), std::abs(high)) < kConnectResolution;
}

bool ZIMParallelSystem::EvaluateFoot(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues,
                                     ZIMMarchMatrix& oJacobian) const {
  // At the distance 0 the parallel point is the foot of the guide point on the surface: the spoke is normal to it.
  const ZIMConnectInput& support = GetSupport();
  const ZIMSurEvalLocal local = support.GetSurface()->Eval(support.GetParam(iPoint), 2);
  const ZIMMathVector spoke = local.GetPoint() - GetCenter(iPoint);
  const ZIMMathVector su = local.GetDerivU(), sv = local.GetDerivV();
  const int u = support.GetFirstUnknown(), center = GetNbParams();
  oJacobian[3] = {};
  oJacobian[4] = {};
  oValues[3] = Dot(spoke, su);
  oValues[4] = Dot(spoke, sv);
  oJacobian[3][u] = Dot(su, su) + Dot(spoke, local.GetDerivUU());
  oJacobian[3][u + 1] = Dot(sv, su) + Dot(spoke, local.GetDerivUV());
  oJacobian[4][u] = Dot(su, sv) + Dot(spoke, local.GetDerivUV());
  oJacobian[4][u + 1] = Dot(sv, sv) + Dot(spoke, local.GetDerivVV());
  for (int axis = 0; axis < 3; ++axis) {
    oJacobian[3][center + axis] = -su[axis];
    oJacobian[4][center + axis] = -sv[axis];
  }
  return true;
}

ZIMParallelSystem::~ZIMParallelSystem() {
  for (ZIMGeometry* law :
       {static_cast<ZIMGeometry*>(_Law->GetEvaluatedLaw()), static_cast<ZIMGeometry*>(_Law->GetMapping()),
        static_cast<ZIMGeometry*>(_Law->GetOriginCurveSupport())}) {
    if (law) law->Release();
  }
}

double ZIMParallelSystem::EvalDistance(double iGuideParam, double* oDerivative) const {
  return _Law->EvalDistance(iGuideParam, oDerivative);
}

bool ZIMParallelSystem::ThrowsOnTwist() const { return _Law->GetCheckTwist() == ZIMParallelTwistCheck::kThrow; }

bool ZIMParallelSystem::Evaluate(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues,
                                 ZIMMarchMatrix& oJacobian) const {
  oJacobian = {};
  ZIMCrvEvalLocal guide;
  EvaluateGuide(iPoint, oValues, oJacobian, &guide);
  const double tangentNorm = guide.first.Norm();
  if (tangentNorm < kConnectLeastSpeed) return false;

  const ZIMConnectInput& support = GetSupport();
  const ZIMConnectInput::Local local = support.Eval(support.GetParam(iPoint));
  const int w = GetGuide().GetFirstUnknown(), u = support.GetFirstUnknown(), center = GetNbParams();
  const ZIMMathVector spoke = local.point - GetCenter(iPoint);

  // In the normal plane: the spoke is across the unit tangent.
  const ZIMMathVector tangent = guide.first / tangentNorm;
  const ZIMMathVector tangentRate = (guide.second - Dot(guide.second, tangent) * tangent) / tangentNorm;
  oValues[3] = Dot(spoke, tangent);
  oJacobian[3][u] = Dot(local.alongU, tangent);
  oJacobian[3][u + 1] = Dot(local.alongV, tangent);
  oJacobian[3][w] = Dot(spoke, tangentRate);
  for (int axis = 0; axis < 3; ++axis) oJacobian[3][center + axis] = -tangent[axis];

  if (_IsZero) return EvaluateFoot(iPoint, oValues, oJacobian);

  // At the distance: (|spoke|² - d²) / 2|d|, which is about |spoke| - |d|.
  double rate = 0;
  const double distance = EvalDistance(iPoint[w], &rate);
  const double scale = std::max(std::abs(distance), kConnectResolution);
  oValues[4] = (spoke.SquareNorm() - distance * distance) / (2 * scale);
  oJacobian[4][u] = Dot(spoke, local.alongU) / scale;
  oJacobian[4][u + 1] = Dot(spoke, local.alongV) / scale;
  oJacobian[4][w] = -distance * rate / scale;
  for (int axis = 0; axis < 3; ++axis) oJacobian[4][center + axis] = -spoke[axis] / scale;
  return true;
}

ZIMMarchVector ZIMParallelSystem::Complete(const ZIMConnectPoint& iPoint) const {
  ZIMMarchVector unknowns{};
  std::copy_n(iPoint.begin(), GetNbParams(), unknowns.begin());
  SetCenter(GetGuide().Eval(GetGuide().GetParam(unknowns)).point.AsVector(), unknowns);
  return unknowns;
}

double ZIMParallelSystem::GetAdvance(const ZIMMarchVector& iPoint, const ZIMMarchVector& iRate) const {
  const int w = GetGuide().GetFirstUnknown();
  return GetGuide().GetOrientation() * iRate[w] * GetGuide().Eval(GetGuide().GetParam(iPoint)).alongU.Norm();
}

std::optional<double> ZIMParallelSystem::GetCuspMeasure(const ZIMMarchVector& iPoint,
                                                        const ZIMMarchVector& iRate) const {
  if (_Law->GetCheckTwist() == ZIMParallelTwistCheck::kNone) return std::nullopt;
  const ZIMCrossSection section = GetSection(iPoint, iRate);
  return Dot(section.contacts[1].rate, section.contacts[0].rate);
}

std::optional<ZIMMathVector> ZIMParallelSystem::GetOriginNormal(const ZIMMarchVector& iUnknowns) const {
  const ZIMSurface* origin = _Law->GetOriginCurveSupport();
  if (!origin) return std::nullopt;
  const ZIMMathPoint onGuide = GetCenter(iUnknowns);
  // A freeform origin has no closed-form foot: its nearest point within its limits stands for it.
  std::optional<ZIMSurParam> foot = origin->InvertNear(onGuide, ZIMSurParam(0.5, 0.5, origin->GetLimits()));
  if (!foot) foot = NearestOnSurface(onGuide, origin, origin->GetLimits()).param;
  const std::optional<ZIMMathDirection> normal = origin->EvalNormal(*foot);
  if (!normal) return std::nullopt;
  return _Law->GetOriginCurveOrientation() * normal->AsVector();
}

bool ZIMParallelSystem::IsOnSide(const ZIMMarchVector& iUnknowns) const {
  const ZIMConnectInput& guide = GetGuide();
  const double param = guide.GetParam(iUnknowns)[0];
  const double distance = EvalDistance(param);
  if (std::abs(distance) < kConnectResolution) return true;

  ZIMDistanceTool* tool = _Law->GetDistanceTool();
  if (!_Law->GetOriginCurveSupport() && tool) {
    const int valid = tool->ValidateInitSide(guide.GetCurve(), guide.GetCurve()->CreateParam(param),
                                             GetSupport().GetSurface(), GetSupport().GetParam(iUnknowns), distance);
    // A topological tool takes its side along the wire, as the law's side is restated from it; the others along the
    // curve, on their own side, which the law may have turned over.
    if (valid >= 0 && tool->GetType() > ZIMDistanceTool::kGeodesic) return valid == 1;
    if (valid >= 0) return (valid == 1) == (tool->GetSide() == _Law->GetSide());
  }
  const ZIMMathVector tangent = (guide.GetOrientation() * guide.Eval({param, 0}).alongU).Normalized();
  const ZIMMathVector spoke = GetSupport().Eval(GetSupport().GetParam(iUnknowns)).point - GetCenter(iUnknowns);
  const double wanted = _Law->GetSide() * (distance < 0 ? -1 : 1);
  if (_Law->GetOriginCurveSupport()) {
    // About the normal under the guide, and nothing else: the origin is the face on the parallel's side, so a point
    // straight along that normal, on a face that meets it along the guide, is on the other side.
    const std::optional<ZIMMathVector> normal = GetOriginNormal(iUnknowns);
    if (!normal) return false;
    const double aside = Dot(Cross(*normal, tangent), spoke);
    return std::abs(aside) >= kConnectResolution && aside * wanted > 0;
  }
  const std::optional<ZIMMathVector> normal = GetSupportNormal(iUnknowns);
  if (!normal) return true;
  const double measure = Dot(Cross(*normal, tangent), spoke);
  if (std::abs(measure) < kConnectResolution) return true;
  return measure * wanted > 0;
}

std::optional<std::vector<ZIMMarchVector>> ZIMParallelSystem::GuessSeeds(const ZIMConnectDomain& iDomain) const {
  const ZIMConnectInput& guide = GetGuide();
  const ZIMSurLimits &onGuide = iDomain.GetWanted(0), &onSupport = iDomain.GetWanted(1);
  ParallelSeeder seeder(*this, onSupport);
  for (int sample = 0; sample < kGuideSamples; ++sample) {
    seeder.SeedAt(ZIMSurParam((sample + 0.5) / kGuideSamples, 0, onGuide)[0], std::nullopt, nullptr);
  }
  // Where the surface faces a short stretch of a long guide, the guide points nearest to its samples.
  const ZIMCrvLimits guideRange(guide.GetCurve()->CreateParam(onGuide.GetLowU()),
                                guide.GetCurve()->CreateParam(onGuide.GetHighU()));
  for (const GridPoint& sample : SampleSurface(GetSupport(), onSupport, kFootSteps)) {
    const ZIMCurveFoot foot = NearestOnCurve(sample.point, guide.GetCurve(), guideRange);
    seeder.SeedAt(foot.param.GetValue(), sample.point, &sample.param);
  }
  return seeder.TakeSeeds();
}

// The corner

ZIMCornerSystem::ZIMCornerSystem(std::vector<ZIMConnectInput> iInputs, short iSide, double iRadius)
    : ZIMTrackSystem(std::move(iInputs)), _Side(iSide), _Radius(iRadius) {}

bool ZIMCornerSystem::Evaluate(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const {
  oJacobian = {};
  const ZIMMathPoint center = EvaluateGuide(iPoint, oValues, oJacobian, nullptr);
  const ZIMConnectInput& support = GetSupport();
  const ZIMConnectInput::Local local = support.Eval(support.GetParam(iPoint));
  const ZIMMathVector spoke = local.point - GetCenter(iPoint);
  const int u = support.GetFirstUnknown(), first = GetNbParams();
  // On the sphere: (|spoke|² - R²) / 2R, which is about |spoke| - R.
  oValues[3] = (spoke.SquareNorm() - _Radius * _Radius) / (2 * _Radius);
  oJacobian[3][u] = Dot(spoke, local.alongU) / _Radius;
  oJacobian[3][u + 1] = Dot(spoke, local.alongV) / _Radius;
  for (int axis = 0; axis < 3; ++axis) oJacobian[3][first + axis] = -spoke[axis] / _Radius;
  return center.DistanceTo(local.point) > kConnectResolution;
}

ZIMMarchVector ZIMCornerSystem::Complete(const ZIMConnectPoint& iPoint) const {
  ZIMMarchVector unknowns{};
  std::copy_n(iPoint.begin(), GetNbParams(), unknowns.begin());
  SetCenter(GetGuide().Eval({}).point.AsVector(), unknowns);
  return unknowns;
}

double ZIMCornerSystem::GetAdvance(const ZIMMarchVector& iPoint, const ZIMMarchVector& iRate) const {
  // About the natural normal: the caller has restated the side for it, from the orientation that it passes too.
  const std::optional<ZIMMathDirection> normal = GetSupport().GetSurface()->EvalNormal(GetSupport().GetParam(iPoint));
  if (!normal) return 0;
  const ZIMCrossSection section = GetSection(iPoint, iRate);
  return _Side * Dot(Cross(section.GetChord(), section.contacts[1].rate), normal->AsVector()) / _Radius;
}

namespace {

/// Hands iAdd the places where the trace of a sphere crosses the edges of a grid on the support: where the distance to
/// the centre passes the radius.
template <class Add>
void AddGridCrossings(const ZIMConnectInput& iSupport, const ZIMSurLimits& iBox, const ZIMMathPoint& iCenter,
                      double iRadius, const Add& iAdd) {
  const std::vector<GridPoint> grid = SampleSurface(iSupport, iBox, kTraceSteps);
  const auto excess = [&](const GridPoint& iPoint) { return iPoint.point.DistanceTo(iCenter) - iRadius; };
  const auto tryEdge = [&](const GridPoint& iA, const GridPoint& iB) {
    const double a = excess(iA), b = excess(iB);
    if (a * b > 0 || a == b) return;
    iAdd(ZIMSurParam(a / (a - b), a / (a - b), iA.param, iB.param));
  };
  const int side = kTraceSteps + 1;
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      const GridPoint& here = grid[row * side + column];
      if (column + 1 < side) tryEdge(here, grid[row * side + column + 1]);
      if (row + 1 < side) tryEdge(here, grid[(row + 1) * side + column]);
    }
  }
}

/// Hands iAdd places spread round the trace of a sphere too small for the grid: a circle round the foot of the centre,
/// in the tangent plane there. None when the sphere misses the support there, or the support has no tangent plane.
template <class Add>
void AddCircleRoundFoot(const ZIMConnectInput& iSupport, const ZIMSurLimits& iBox, const ZIMMathPoint& iCenter,
                        double iRadius, const Add& iAdd) {
  const ZIMSurfaceFoot foot = NearestOnSurface(iCenter, iSupport.GetSurface(), iBox);
  const ZIMConnectInput::Local local = iSupport.Eval(foot.param);
  const double square = iRadius * iRadius - foot.distance * foot.distance;
  if (square <= 0 || Cross(local.alongU, local.alongV).Norm() < kConnectLeastSpeed) return;
  const ZIMMathVector along = local.alongU.Normalized();
  const ZIMMathVector across = Cross(Cross(local.alongU, local.alongV), along).Normalized();
  for (int turn = 0; turn < kTurnSamples; ++turn) {
    const double angle = 2 * std::numbers::pi * turn / kTurnSamples;
    const ZIMMathPoint target = foot.point + std::sqrt(square) * (std::cos(angle) * along + std::sin(angle) * across);
    iAdd(iSupport.Approach(target, foot.param, iBox));
  }
}

}  // namespace

std::optional<std::vector<ZIMMarchVector>> ZIMCornerSystem::GuessSeeds(const ZIMConnectDomain& iDomain) const {
  const ZIMConnectInput& support = GetSupport();
  const ZIMSurLimits& box = iDomain.GetWanted(1);
  const ZIMMathPoint center = GetGuide().Eval({}).point;
  std::vector<ZIMMarchVector> seeds;
  const auto addSeed = [&](const ZIMSurParam& iParam) {
    ZIMMarchVector seed{};
    support.SetParam(iParam, seed);
    SetCenter(center.AsVector(), seed);
    seeds.push_back(seed);
  };
  AddGridCrossings(support, box, center, _Radius, addSeed);
  AddCircleRoundFoot(support, box, center, _Radius, addSeed);
  return seeds;
}

// Closed forms on a plane

namespace {

/// Directions this near are parallel.
constexpr double kParallelSine = 1e-12;

const ZIMPlane* PlaneOf(const ZIMConnectInput& iInput) {
  return iInput.GetSurface() ? ZIMCast<ZIMPlane>(iInput.GetSurface()->GetBasicSurface()) : nullptr;
}

/// How a section moves along a guide over a plane of that normal: a translation along a line that keeps in a plane
/// parallel to it, or a rotation about the axis of a circle in such a plane. Nothing for another guide.
std::optional<ZIMConnectMotion> FindMotionAlong(const ZIMCurve& iGuide, const ZIMMathVector& iNormal) {
  if (const std::optional<ZIMMathLine> line = iGuide.GetMathLine()) {
    if (std::abs(Dot(line->GetDirection().AsVector(), iNormal)) > kParallelSine) return std::nullopt;
    return ZIMConnectMotion{false, *line};
  }
  if (const std::optional<ZIMMathCircle> circle = iGuide.GetMathCircle()) {
    if (Cross(circle->GetPlane().GetNormal().AsVector(), iNormal).Norm() > kParallelSine) return std::nullopt;
    return ZIMConnectMotion{true, {circle->GetCenter(), iNormal}};
  }
  return std::nullopt;
}

}  // namespace

std::optional<ZIMTrackSystem::ClosedForm> ZIMParallelSystem::FindClosedForm(const ZIMConnectDomain& iDomain) const {
  const ZIMPlane* plane = PlaneOf(GetSupport());
  const ZIMCurve* guide = GetGuide().GetCurve();
  if (!plane || !guide) return std::nullopt;
  const ZIMLaw* law = _Law->GetEvaluatedLaw();
  double low = 0, high = 0;
  law->GetValueRange(low, high);
  if (high - low > kConnectAccuracy) return std::nullopt;

  const ZIMMathVector normal = plane->GetNormal().AsVector();
  const std::optional<ZIMConnectMotion> found = FindMotionAlong(*guide, normal);
  if (!found) return std::nullopt;
  const ZIMConnectMotion& motion = *found;

  // In the normal plane at the middle of the guide, the support is the line through the foot F of the guide point,
  // across the tangent; the parallel points are on it at the distance from the guide point.
  const ZIMSurParam middle(0.5, 0, iDomain.GetWanted(0));
  const ZIMConnectInput::Local local = GetGuide().Eval(middle);
  const ZIMMathVector along = Cross(normal, local.alongU).Normalized();
  const double height = Dot(local.point - plane->GetFrame().origin, normal);
  const double distance = std::abs(EvalDistance(middle[0]));
  const double square = distance * distance - height * height;
  if (square < 0) return ClosedForm{motion, {}};
  const ZIMMathPoint foot = local.point - height * normal;
  ClosedForm form{motion, {}};
  for (double sense : {1.0, -1.0}) {
    const ZIMMathPoint onPlane = foot + sense * std::sqrt(square) * along;
    ZIMMarchVector solution{};
    GetGuide().SetParam(middle, solution);
    GetSupport().SetParam(plane->Project(onPlane), solution);
    SetCenter(local.point.AsVector(), solution);
    form.solutions.push_back(solution);
    if (square <= 0) break;
  }
  return form;
}

std::optional<ZIMTrackSystem::ClosedForm> ZIMCornerSystem::FindClosedForm(const ZIMConnectDomain&) const {
  const ZIMPlane* plane = PlaneOf(GetSupport());
  if (!plane) return std::nullopt;
  const ZIMMathVector normal = plane->GetNormal().AsVector();
  const ZIMMathPoint center = GetGuide().Eval({}).point;
  const double height = Dot(center - plane->GetFrame().origin, normal);
  const ZIMMathPoint foot = center - height * normal;
  ClosedForm form{{true, {foot, normal}}, {}};
  const double square = _Radius * _Radius - height * height;
  if (!(square > kConnectResolution * kConnectResolution)) return form;
  ZIMMarchVector solution{};
  GetSupport().SetParam(plane->Project(foot + std::sqrt(square) * plane->GetFrame().x), solution);
  SetCenter(center.AsVector(), solution);
  form.solutions.push_back(solution);
  return form;
}
