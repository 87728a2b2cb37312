#include "geoops/connect/ZIMBlendCarrier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMNurbsSurface.h"
#include "geometry/ZIMSphere.h"
#include "geometry/ZIMTorus.h"
#include "geoops/connect/ZIMConnectPath.h"
#include "geoops/connect/ZIMConnectStretch.h"
#include "geoops/connect/connect_tolerances.h"
#include "math/ZIMMathAxis.h"
#include "math/constants.h"

namespace {

constexpr int kWidthSamples = 8;
constexpr int kLongitudeSpans = 4;
constexpr int kNewtonSteps = 8;
/// The places along the path whose borders a revolved carrier keeps: the two ends of a range and its middle.
constexpr int kKeptBorders = 3;

/// U is the arc from the second contact to the first, and v the parameter of the path.
class CylinderCarrier final : public ZIMBlendCarrier {
 public:
  explicit CylinderCarrier(const ZIMConnectPath& iPath) {
    const ZIMCrossSection section = iPath.GetSection(0);
    const ZIMMathVector x = -section.GetNormal(1), y = Cross(section.center.rate, x);
    _Axes = ZIMMathAxis(section.center.point, x, y);
    _Radius = section.radius;
    _Angle = std::copysign(section.GetAngle(), -Dot(section.GetNormal(0), y));
  }

  ZIMSurface* CreateSurface(ZIMGeoFactory* iFactory, const ZIMMathInterval& iRange, const ZIMMathInterval&,
                            const std::vector<double>&) const override {
    return iFactory->CreateCylinder(_Axes, _Radius, iRange.low, iRange.high, std::min(0.0, _Angle),
                                    std::max(0.0, _Angle));
  }
  ZIMSample2D EvalBorder(int iTrack, double iAlong) const override {
    return {iAlong, {iTrack == 0 ? _Radius * _Angle : 0, iAlong}, {0, 1}};
  }
  bool HasLinearBorders() const override { return true; }
  ZIMIsoDirection GetTrackDirection() const override { return ZIMIsoDirection::kConstantU; }
  double FindSection(const ZIMSurParam& iParam) const override { return iParam[1]; }

 private:
  ZIMMathAxis _Axes;
  double _Radius, _Angle;
};

/// A torus, or a sphere when the centre is on the axis: each section is part of a meridian. The longitude grows along
/// the path, and is a half turn in the middle of the piece.
class RevolvedCarrier final : public ZIMBlendCarrier {
 public:
  /// iFirst is the section at the low end of the stretch.
  RevolvedCarrier(const ZIMConnectStretch& iStretch, const ZIMMathLine& iAxis, const ZIMCrossSection& iFirst)
      : _Path(*iStretch.path) {
    const ZIMCrossSection middle = _Path.GetSection(iStretch.range.GetMiddle());
    const ZIMMathPoint origin = iAxis.EvalPoint(Projection(middle.center.point, iAxis));
    const double fromAxis = origin.DistanceTo(middle.center.point);
    _Major = fromAxis > kConnectSlack ? fromAxis : 0;
    _Minor = middle.radius;
    _Leader = Distance(middle.contacts[0].point, iAxis) > Distance(middle.contacts[1].point, iAxis) ? 0 : 1;

    const ZIMMovingPoint& leader = middle.contacts[_Leader];
    ZIMMathVector ahead = Cross(iAxis.GetDirection(), leader.point - origin).Normalized();
    const ZIMMathVector outward = Cross(ahead, iAxis.GetDirection());
    if (Dot(ahead, leader.rate) < 0) ahead = -ahead;
    _Axes = ZIMMathAxis(origin, -outward, -ahead);
    const ZIMMathVector bisector = -(middle.GetNormal(0) + middle.GetNormal(1));
    _MiddleLatitude = ZIMAngleOfDirection(Dot(bisector, _Axes.GetThirdDirection()), Dot(bisector, outward));

    // A section that crosses the axis, or lies opposite its centre, is twisted.
    const auto isOnThisSide = [&](const ZIMMathPoint& iPoint) {
      return Dot(iPoint - origin, outward) >= -kConnectSlack;
    };
    _IsSound = isOnThisSide(middle.center.point) && isOnThisSide(middle.contacts[1 - _Leader].point) &&
               (_Major >= _Minor || std::abs(_MiddleLatitude) + middle.GetAngle() / 2 < ZIMPI);
    TabulateLongitudes(iStretch.range, {{{iStretch.range.low, &iFirst}, {iStretch.range.GetMiddle(), &middle}}});
  }

  /// The sections turn about the axis one way, and by no more than a turn.
  bool IsMonotone() const {
    return std::ranges::is_sorted(_Longitudes) && _Longitudes.back() - _Longitudes.front() < ZIM2PI + kConnectAccuracy;
  }

  ZIMSurface* CreateSurface(ZIMGeoFactory* iFactory, const ZIMMathInterval& iRange, const ZIMMathInterval&,
                            const std::vector<double>&) const override {
    if (!_IsSound) return nullptr;
    ZIMSurLimits box;
    for (double along : _Path.GetKnots(iRange)) {
      for (const ZIMSample2D& border : EvalBorders(along)) box.AddInside(border.point);
    }
    if (_Major == 0) {
      ZIMSphere* sphere = iFactory->CreateSphere(_Axes, _Minor);
      if (sphere) sphere->SetLimits(box);
      return sphere;
    }
    const double start = box.GetLowU() / GetScale(), sweep = std::min(box.GetSizeU() / GetScale(), ZIM2PI);
    return iFactory->CreateTorus(_Axes, _Major, _Minor, start, start + sweep, box.GetLowV() / _Minor,
                                 box.GetHighV() / _Minor);
  }

  ZIMSample2D EvalBorder(int iTrack, double iAlong) const override {
    if (const Borders* known = FindBorders(iAlong)) return known->contacts[iTrack];
    return EvalContact(EvalMeridian(iAlong), iTrack);
  }
  std::array<ZIMSample2D, 2> EvalBorders(double iAlong) const override {
    if (const Borders* known = FindBorders(iAlong)) return known->contacts;
    const Meridian meridian = EvalMeridian(iAlong);
    Borders& kept = _Kept[_NextKept];
    _NextKept = (_NextKept + 1) % kKeptBorders;
    kept = {iAlong, {EvalContact(meridian, 0), EvalContact(meridian, 1)}};
    return kept.contacts;
  }

  bool HasLinearBorders() const override { return _Path.IsUniform(); }

  double FindSection(const ZIMSurParam& iParam) const override {
    double along = LookUp(_Longitudes, _Params, iParam[0] / GetScale());
    for (int step = 0; step < kNewtonSteps && !HasLinearBorders(); ++step) {
      const ZIMSample2D border = EvalBorder(_Leader, along);
      if (border.first[0] > kConnectLeastSpeed) along += (iParam[0] - border.point[0]) / border.first[0];
    }
    return along;
  }

 private:
  double GetScale() const { return _Major + _Minor; }

  /// The meridian of the section at a place along the path: its longitude, told by the leading contact, how fast that
  /// turns, and the direction out from the axis.
  struct Meridian {
    double along;
    ZIMCrossSection section;
    double longitude;
    double turning;
    ZIMMathVector outward;
  };
  Meridian EvalMeridian(double iAlong) const {
    const ZIMCrossSection section = _Path.GetSection(iAlong);
    const ZIMMathVector leader = _Axes.ToLocal(section.contacts[_Leader].point - _Axes.GetOrigin());
    const ZIMMathVector leaderRate = _Axes.ToLocal(section.contacts[_Leader].rate);
    const ZIMMathVector2D radial(leader[0], leader[1]);
    const double longitude =
        ZIMTurnNear(ZIMAngleOfDirection(radial[1], radial[0]), LookUp(_Params, _Longitudes, iAlong));
    const double turning = Cross(radial, {leaderRate[0], leaderRate[1]}) / radial.SquareNorm();
    const ZIMMathVector outward(radial.Normalized()[0], radial.Normalized()[1], 0);
    return {iAlong, section, longitude, turning, outward};
  }
  /// The contact of iTrack on that meridian: its latitude and how fast it climbs.
  ZIMSample2D EvalContact(const Meridian& iMeridian, int iTrack) const {
    const ZIMMathVector contact = _Axes.ToLocal(iMeridian.section.contacts[iTrack].point - _Axes.GetOrigin());
    const ZIMMathVector rate = _Axes.ToLocal(iMeridian.section.contacts[iTrack].rate);
    const ZIMMathVector& outward = iMeridian.outward;
    const ZIMMathVector2D spoke(Dot(contact, outward) - _Major, contact[2]);
    double latitude = ZIMTurnNear(ZIMAngleOfDirection(spoke[1], spoke[0]), _MiddleLatitude);
    if (_Major == 0) latitude = std::clamp(latitude, -ZIMPIBY2, ZIMPIBY2);
    const double climbing = Cross(spoke.Normalized(), {Dot(rate, outward), rate[2]});
    return {iMeridian.along,
            {GetScale() * iMeridian.longitude, _Minor * latitude},
            {GetScale() * iMeridian.turning, climbing}};
  }

  /// A section already worked out, and where along the path it lies.
  using KnownSection = std::pair<double, const ZIMCrossSection*>;

  /// The samples that fall on a known section take it rather than working it out again.
  void TabulateLongitudes(const ZIMMathInterval& iRange, const std::array<KnownSection, 2>& iKnown) {
    _Params = _Path.GetSamples(iRange, kLongitudeSpans);
    _Longitudes.reserve(_Params.size());
    for (double along : _Params) {
      const auto known = std::ranges::find(iKnown, along, &KnownSection::first);
      const ZIMMathPoint point =
          known != iKnown.end() ? known->second->contacts[_Leader].point : _Path.GetPlaces(along).contacts[_Leader];
      const ZIMMathVector leader = _Axes.ToLocal(point - _Axes.GetOrigin());
      const double angle = ZIMAngleOfDirection(leader[1], leader[0]);
      _Longitudes.push_back(_Longitudes.empty() ? angle : ZIMTurnNear(angle, _Longitudes.back()));
    }
    const double middle = LookUp(_Params, _Longitudes, iRange.GetMiddle());
    for (double& longitude : _Longitudes) longitude += ZIMTurnNear(middle, ZIMPI) - middle;
  }

  /// Linear interpolation in an ascending table, and beyond it.
  static double LookUp(const std::vector<double>& iFrom, const std::vector<double>& iTo, double iValue) {
    const auto k = std::upper_bound(iFrom.begin() + 1, iFrom.end() - 1, iValue) - iFrom.begin();
    const double step = iFrom[k] - iFrom[k - 1];
    return step > 0 ? std::lerp(iTo[k - 1], iTo[k], (iValue - iFrom[k - 1]) / step) : iTo[k];
  }

  /// Both contacts at one place along the path, as EvalBorders gave them.
  struct Borders {
    double along = std::numeric_limits<double>::quiet_NaN();
    std::array<ZIMSample2D, 2> contacts;
  };
  /// The borders that EvalBorders last gave: a surface and its borders ask for those at the ends of their range
  /// several times. They are read from the path, as the table of longitudes is, and kept as long as it is.
  const Borders* FindBorders(double iAlong) const {
    for (const Borders& kept : _Kept)
      if (kept.along == iAlong) return &kept;
    return nullptr;
  }

  const ZIMConnectPath& _Path;
  ZIMMathAxis _Axes;
  double _Major, _Minor;
  /// The track that is farther from the axis, and so tells the longitude.
  int _Leader;
  double _MiddleLatitude;
  bool _IsSound;
  std::vector<double> _Params, _Longitudes;
  mutable std::array<Borders, kKeptBorders> _Kept;
  mutable int _NextKept = 0;
};

/// U is the parameter of the path; v crosses from the first contact to the second over about the widest arc.
class SplineCarrier final : public ZIMBlendCarrier {
 public:
  explicit SplineCarrier(const ZIMConnectStretch& iStretch) : _Path(*iStretch.path) {
    for (int k = 0; k < kWidthSamples; ++k) {
      const ZIMCrossSection section =
          _Path.GetSection(std::lerp(iStretch.range.low, iStretch.range.high, (k + 0.5) / kWidthSamples));
      _Width = std::max(_Width, section.radius * section.GetAngle());
    }
  }

  ZIMSurface* CreateSurface(ZIMGeoFactory* iFactory, const ZIMMathInterval& iRange,
                            const ZIMMathInterval& iSurroundings,
                            const std::vector<double>& iExactPoints) const override {
    ZIMConnectPath::Knots knots = _Path.GetKnots(iSurroundings);
    const auto insert = [&](double iKnot) {
      const auto after = std::ranges::lower_bound(knots, iKnot);
      // Beside a knot the surface is already exact to the second order.
      if (after == knots.begin() || after == knots.end() ||
          std::min(*after - iKnot, iKnot - after[-1]) < kConnectResolution)
        return;
      knots.insert(after, iKnot);
    };
    insert(iRange.low);
    insert(iRange.high);
    std::ranges::for_each(iExactPoints, insert);

    std::vector<ZIMSectionSample> samples;
    samples.reserve(knots.size());
    for (double knot : knots) samples.push_back(Sample(knot));
    const ZIMSplineSurfaceData data =
        FitSurface(samples, ZIMKnotVector::Clamped(2, {0, _Width}), ZIMFitOrder::kFirstDerivative);
    // A weight vanishes where the contacts are opposite.
    if (std::ranges::any_of(data.weights, [](double iWeight) { return !(iWeight > 0); })) return nullptr;
    ZIMSurface* surface = iFactory->CreateNurbsSurface(data.knotsU, data.knotsV, data.poles, data.weights);
    if (surface) surface->SetURange(iRange.low, iRange.high);
    return surface;
  }

  ZIMSample2D EvalBorder(int iTrack, double iAlong) const override {
    return {iAlong, {iAlong, iTrack * _Width}, {1, 0}};
  }
  bool HasLinearBorders() const override { return true; }
  double FindSection(const ZIMSurParam& iParam) const override { return iParam[0]; }

 private:
  ZIMSectionSample Sample(double iAlong) const {
    const ZIMCrossSection section = _Path.GetSection(iAlong);
    const auto& [first, second] = section.contacts;
    return {iAlong,
            {ZIMWeightedPoint::From(first.point), section.apex, ZIMWeightedPoint::From(second.point)},
            {{first.rate[0], first.rate[1], first.rate[2], 0},
             section.apexRate,
             {second.rate[0], second.rate[1], second.rate[2], 0}}};
  }

  const ZIMConnectPath& _Path;
  double _Width = kConnectResolution;
};

/// The axis about which the sections turn: that of a known rotation, or for a blocked ball its one fixed contact.
std::optional<ZIMMathLine> FindAxis(const ZIMConnectStretch& iStretch) {
  const std::optional<ZIMConnectMotion>& motion = iStretch.path->GetMotion();
  if (motion && motion->isRotation) return motion->axis;
  if (iStretch.centerMoves || iStretch.trackMoves[0] == iStretch.trackMoves[1]) return std::nullopt;
  const ZIMCrossSection middle = iStretch.path->GetSection(iStretch.range.GetMiddle());
  return ZIMMathLine(middle.center.point, middle.contacts[iStretch.trackMoves[0] ? 1 : 0].point);
}

}  // namespace

std::unique_ptr<ZIMBlendCarrier> ZIMBlendCarrier::Create(const ZIMConnectStretch& iStretch) {
  // Only the ball's arcs sweep out cylinders and tori.
  const ZIMCrossSection first = iStretch.path->GetSection(iStretch.range.low);
  if (!first.isCircular) return std::make_unique<SplineCarrier>(iStretch);
  if (const std::optional<ZIMMathLine> axis = FindAxis(iStretch)) {
    auto revolved = std::make_unique<RevolvedCarrier>(iStretch, *axis, first);
    if (revolved->IsMonotone()) return revolved;
  } else if (iStretch.path->IsUniform()) {
    return std::make_unique<CylinderCarrier>(*iStretch.path);
  }
  return std::make_unique<SplineCarrier>(iStretch);
}
