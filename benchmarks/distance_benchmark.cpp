/*
 * Times the basic contact and distance queries: curve with curve, in a plane's parameters or in
 * space, line with surface, and nearest point on a surface or an arc. Each function builds its
 * geometry from the shared recipes before the loop, so that only the query itself is timed.
 */
#include <benchmark/benchmark.h>

#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geoops/distance/nearest_point.h"
#include "geoops/intersection/curve_contacts.h"
#include "support/curve_recipes.h"
#include "support/surface_pairs.h"

namespace {

constexpr double kTolerance = 1e-3;
const SurfaceRecipe kPlane{SurfaceRecipe::kPlane}, kCylinder{SurfaceRecipe::kCylinder, {}, {0, 0, 1}, 10},
    kTorus{SurfaceRecipe::kTorus, {}, {0, 0, 1}, 20, 5}, kWave{SurfaceRecipe::kWave};
// The recipes are placed so that each pair meets in a known way. kCrossing follows y = x - 4 and
// cuts kAxis at (4, 0); kAlong runs against kAxis and shares x from 12 to 20 with it. kTouching,
// of centre (1, 7) and radius 7, touches kAxis at (1, 0), where kLeaving starts along the same
// circle. The centre of kSecant is 4 below that of kTouching, so these circles cross at y = 5.
const CurveRecipe kAxis = CurveRecipe::Segment({-20, 0, 0}, {20, 0, 0}),
                  kCrossing = CurveRecipe::Segment({1, -3, 0}, {5, 1, 0}),
                  kAlong = CurveRecipe::Segment({30, 0, 0}, {12, 0, 0}),
                  kLeaving = CurveRecipe::Arc({1, 7, 0}, 7, 270, 350), kTouching = CurveRecipe::Arc({1, 7, 0}, 7),
                  kSecant = CurveRecipe::Arc({1, 3, 0}, 7);

ZIMPCurve* CreateOnPlane(ZIMGeoFactory& ioFactory, const CurveRecipe& iRecipe, ZIMSurface* iPlane) {
  // The first two coordinates of the recipe serve as the plane's parameters. For an arc this point
  // is the centre, for a line its start; a positive radius tells the two apart.
  const ZIMSurParam from(iRecipe.from[0], iRecipe.from[1]);
  if (iRecipe.radius > 0) return ioFactory.CreatePCircle(iRecipe.radius, from, iRecipe.start, iRecipe.end, iPlane);
  return ioFactory.CreatePLine(from, {iRecipe.to[0], iRecipe.to[1]}, iPlane);
}

void PCurves(benchmark::State& ioState, const CurveRecipe& iFirst, const CurveRecipe& iSecond) {
  ZIMGeoFactory factory;
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPlane());
  // Both curves lie on the same plane, so their parameters are comparable.
  const ZIMPCurve *first = CreateOnPlane(factory, iFirst, plane), *second = CreateOnPlane(factory, iSecond, plane);
  for (auto _ : ioState) {
    benchmark::DoNotOptimize(IntersectPCurves(first, first->GetLimits(), second, second->GetLimits(), kTolerance));
  }
}
BENCHMARK_CAPTURE(PCurves, lines_cross, kAxis, kCrossing);
BENCHMARK_CAPTURE(PCurves, lines_overlap, kAxis, kAlong);
BENCHMARK_CAPTURE(PCurves, arc_leaves_line, kAxis, kLeaving);
BENCHMARK_CAPTURE(PCurves, circles_cross, kSecant, kTouching);
BENCHMARK_CAPTURE(PCurves, arcs_overlap, kLeaving, kTouching);

void Splines(benchmark::State& ioState, const CurveRecipe& iFirst, const CurveRecipe& iSecond) {
  ZIMGeoFactory factory;
  const ZIMCurve *first = iFirst.Create(factory, {}, true), *second = iSecond.Create(factory, {}, true);
  for (auto _ : ioState) {
    benchmark::DoNotOptimize(IntersectCurves(first, first->GetLimits(), second, second->GetLimits(), kTolerance));
  }
}
BENCHMARK_CAPTURE(Splines, cross, kSecant, kTouching);
BENCHMARK_CAPTURE(Splines, touch, kAxis, kTouching);
BENCHMARK_CAPTURE(Splines, overlap, kLeaving, kTouching);

void LineAndSurface(benchmark::State& ioState, const SurfaceRecipe& iSurface) {
  ZIMGeoFactory factory;
  const ZIMSurface* surface = iSurface.Create(factory);
  // The direction is neither parallel nor perpendicular to the z axis of the cylinder and the
  // torus, which keeps the line out of their special positions.
  const ZIMCurve* line = factory.CreateLine(ZIMMathPoint(1, 2, 0), ZIMMathDirection(5, 1, 0.7));
  for (auto _ : ioState) {
    benchmark::DoNotOptimize(IntersectCurveSurface(line, line->GetLimits(), surface, surface->GetLimits(), kTolerance));
  }
}
BENCHMARK_CAPTURE(LineAndSurface, plane, kPlane);
BENCHMARK_CAPTURE(LineAndSurface, cylinder, kCylinder);
BENCHMARK_CAPTURE(LineAndSurface, torus, kTorus);
BENCHMARK_CAPTURE(LineAndSurface, bicubic, kWave);

void PointAndSurface(benchmark::State& ioState, const SurfaceRecipe& iSurface) {
  ZIMGeoFactory factory;
  const ZIMSurface* surface = iSurface.Create(factory);
  // For the torus, the point is about 14.8 from the axis, so 5.2 inside the circle of radius 20
  // and 9 above it: 10.4 from that circle, and 5.4 from the surface.
  for (auto _ : ioState) benchmark::DoNotOptimize(NearestOnSurface({13, 7, 9}, surface, surface->GetLimits()));
}
BENCHMARK_CAPTURE(PointAndSurface, torus, kTorus);
BENCHMARK_CAPTURE(PointAndSurface, bicubic, kWave);

void PointAndArc(benchmark::State& ioState, bool iAsNurbs) {
  ZIMGeoFactory factory;
  const ZIMCurve* arc = kTouching.Create(factory, {}, iAsNurbs);
  // The point is about 12.2 from the arc's centre in the plane, so 5.2 outside the circle, and 9
  // above it: the distance is about 10.4 in both forms of the arc.
  for (auto _ : ioState) benchmark::DoNotOptimize(NearestOnCurve({13, 5, 9}, arc, arc->GetLimits()));
}
BENCHMARK_CAPTURE(PointAndArc, circle, false);
BENCHMARK_CAPTURE(PointAndArc, spline, true);

}  // namespace
