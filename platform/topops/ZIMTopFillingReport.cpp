// What a fill function made, and whether its faces can be offset.

#include "topops/ZIMTopFillingReport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "geometry/ZIMCone.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMRevolvedSurface.h"
#include "geometry/ZIMSphere.h"
#include "geometry/ZIMSurface.h"
#include "geometry/ZIMTorus.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "topology/ZIMFace.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
/// How far from an apex, in parts of the box's v size, its curvature's sign is read: near enough to share it, far
/// enough to be a regular point.
constexpr double kApexStepRatio = 1e-3;

/// The span of the principal curvatures over a face, about its normal N: positive where the face bends towards N.
struct CurvatureSpan {
  double low = kInfinity;
  double high = -kInfinity;

  void Add(double iCurvature) {
    low = std::min(low, iCurvature);
    high = std::max(high, iCurvature);
  }
  bool IsEmpty() const { return low > high; }
};

/// The two principal curvatures at (u, v) about the unit normal S × iOrientation, from the two fundamental forms.
/// Nothing where the surface is singular.
std::optional<std::pair<double, double>> PrincipalCurvatures(const ZIMSurface* iSurface, double iU, double iV,
                                                             short iOrientation) {
  const ZIMSurEvalLocal local = iSurface->EvalAt(iU, iV, 2);
  const ZIMMathVector du = local.GetDerivU();
  const ZIMMathVector dv = local.GetDerivV();
  const ZIMMathVector cross = Cross(du, dv);
  const double e = Dot(du, du);
  const double f = Dot(du, dv);
  const double g = Dot(dv, dv);
  const double area = e * g - f * f;
  if (!(area > ZIMGetTolerance(iSurface->GetFactory()).GetNumericEpsilon() * e * g) || cross.Norm() == 0)
    return std::nullopt;
  const ZIMMathVector normal = cross.Normalized() * static_cast<double>(iOrientation);
  const double l = Dot(local.GetDerivUU(), normal);
  const double m = Dot(local.GetDerivUV(), normal);
  const double n = Dot(local.GetDerivVV(), normal);
  const double mean = (e * n - 2 * f * m + g * l) / (2 * area);
  const double gauss = (l * n - m * m) / area;
  const double spread = std::sqrt(std::max(0.0, mean * mean - gauss));
  return std::make_pair(mean - spread, mean + spread);
}

bool AddAt(const ZIMSurface* iSurface, double iU, double iV, short iOrientation, CurvatureSpan& ioSpan) {
  const std::optional<std::pair<double, double>> curvatures = PrincipalCurvatures(iSurface, iU, iV, iOrientation);
  if (!curvatures) return false;
  ioSpan.Add(curvatures->first);
  ioSpan.Add(curvatures->second);
  return true;
}

/// The general surface, sampled on the grid of the parameter box.
CurvatureSpan SampledSpan(const ZIMSurface* iSurface, const ZIMSurLimits& iBox, short iOrientation) {
  CurvatureSpan span;
  const int last = ZIMTopFillingReport::kOffsetSamples - 1;
  for (int i = 0; i <= last; ++i)
    for (int j = 0; j <= last; ++j)
      AddAt(iSurface, iBox.GetLowU() + iBox.GetSizeU() * i / last, iBox.GetLowV() + iBox.GetSizeV() * j / last,
            iOrientation, span);
  return span;
}

/// Where the parallel through the end v of the box shrinks to the axis (the apex of a cone, the axis point of a torus
/// that crosses it), its curvature grows without bound, with the sign it has just inside the box.
bool AddApex(const ZIMRevolvedSurface* iSurface, const ZIMSurLimits& iBox, double iV, double iInward,
             short iOrientation, CurvatureSpan& ioSpan) {
  const double resolution = ZIMGetTolerance(iSurface->GetFactory()).GetResolution();
  if (std::abs(iSurface->GetRadiusAt(iV)) > resolution) return false;
  const double step = std::min(iBox.GetSizeV(), std::max(resolution, kApexStepRatio * iBox.GetSizeV()));
  const std::optional<std::pair<double, double>> near =
      PrincipalCurvatures(iSurface, 0.5 * (iBox.GetLowU() + iBox.GetHighU()), iV + iInward * step, iOrientation);
  if (!near) return false;
  const double strongest = std::abs(near->first) > std::abs(near->second) ? near->first : near->second;
  ioSpan.Add(strongest > 0 ? kInfinity : -kInfinity);
  return true;
}

/// The surfaces of revolution in closed form: their curvatures hang on v alone; the meridian's is constant, and the
/// parallel's, a monotone function of the distance to the axis and the slope of the meridian, is extreme at the ends
/// of the v range, or on a torus where the section circle is farthest from or nearest to the axis.
CurvatureSpan RevolvedSpan(const ZIMRevolvedSurface* iSurface, const ZIMSurLimits& iBox, short iOrientation) {
  CurvatureSpan span;
  const double u = 0.5 * (iBox.GetLowU() + iBox.GetHighU());
  std::vector<double> places = {iBox.GetLowV(), iBox.GetHighV()};
  if (dynamic_cast<const ZIMCylinder*>(iSurface) || dynamic_cast<const ZIMSphere*>(iSurface)) {
    // Constant curvatures: any regular point tells them; the middle of the box is regular unless it is a pole.
    places = {0.5 * (iBox.GetLowV() + iBox.GetHighV())};
  } else if (const auto* torus = dynamic_cast<const ZIMTorus*>(iSurface)) {
    // v is the minor radius times the angle from the outer equator: extremes of the distance at multiples of pi.
    const double half = ZIMPI * torus->GetMinorRadius();
    for (double k = std::ceil(iBox.GetLowV() / half); k * half < iBox.GetHighV(); k += 1)
      if (k * half > iBox.GetLowV()) places.push_back(k * half);
  }
  for (double v : places) {
    if (v == iBox.GetLowV() && AddApex(iSurface, iBox, v, 1, iOrientation, span)) continue;
    if (v == iBox.GetHighV() && AddApex(iSurface, iBox, v, -1, iOrientation, span)) continue;
    if (v != iBox.GetLowV() && v != iBox.GetHighV() && AddApex(iSurface, iBox, v, 1, iOrientation, span)) {
      AddApex(iSurface, iBox, v, -1, iOrientation, span);
      continue;
    }
    AddAt(iSurface, u, v, iOrientation, span);
  }
  // A sphere whose box has a pole at its middle answers through the grid.
  return span.IsEmpty() ? SampledSpan(iSurface, iBox, iOrientation) : span;
}

}  // namespace

bool ZIMTopFillingReport::IsFaceOffsetable(int iIndex, double iSignedOffset, ZIMSoftwareConfiguration*) const {
  ZIMFace* face = GetFace(iIndex);
  if (!face) return false;
  short orientation = 1;
  const ZIMSurface* surface = face->GetSurface(&orientation);
  const ZIMSurLimits* box = face->GetLimits();
  if (!surface || !box || box->IsEmpty()) return false;
  if (iSignedOffset == 0) return true;

  // Each point moves by d along N; a principal curvature k makes the offset fold where 1 - d k <= 0.
  const ZIMSurface* canonical = surface->GetCanonicalSurface();
  CurvatureSpan span;
  if (dynamic_cast<const ZIMPlane*>(canonical))
    span.Add(0);
  else if (const ZIMRevolvedSurface* revolved = ZIMRevolvedSurface::From(canonical))
    span = RevolvedSpan(revolved, *box, orientation);
  else
    span = SampledSpan(surface, *box, orientation);
  if (span.IsEmpty()) return false;
  const double worst = iSignedOffset > 0 ? iSignedOffset * span.high : iSignedOffset * span.low;
  return 1 - worst > 0;
}
