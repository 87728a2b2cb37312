// Surface-surface intersection, each time from the creation of the operator to that of its curves.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/intersection/ZIMIntersectionSurSurWithInits.h"
#include "support/surface_pairs.h"

namespace {

// The loop collects the factory at every 256th run, so that what the runs create does not pile up;
// the cost of it is part of the measured time.
constexpr int kRunsPerCollection = 256;

/// With iFromPoint, the first curve of the whole intersection is followed from its start, as a fillet's end is.
void Intersect(benchmark::State& ioState, const SurfaceRecipe& iFirst, const SurfaceRecipe& iSecond, bool iAsNurbs,
               bool iFromPoint) {
  ZIMGeoFactory factory;
  ZIMSurface *first = iFirst.Create(factory, {}, iAsNurbs), *second = iSecond.Create(factory, {}, iAsNurbs);
  first->SetMode(ZIMObjectMode::kExplicit);
  second->SetMode(ZIMObjectMode::kExplicit);
  // Both sets stay empty unless iFromPoint is set, so that the timed loop makes the same calls in
  // both modes.
  ZIMSetOfSurParams onFirst, onSecond;
  if (iFromPoint) {
    const auto whole = CreateIntersection(&factory, first, second, ZIMSkillValue::kRunAtCreation);
    // The operator must be moved to its first curve before that curve can be read. The result is
    // not tested here: a pair timed from a point has to intersect.
    whole->NextCurve();
    const ZIMEdgeCurve* curve = whole->GetEdgeCurve();
    // The start of the curve is taken through its curve on each surface, which gives the same
    // point in the parameters of either one. Only these values are kept; the operator ends with
    // this block, before the timing starts.
    onFirst = {curve->GetPCurve(first)->EvalSurParam(curve->GetStartLimit())};
    onSecond = {curve->GetPCurve(second)->EvalSurParam(curve->GetStartLimit())};
  }
  int nbRuns = 0;
  for (auto _ : ioState) {
    if (++nbRuns % kRunsPerCollection == 0) factory.Collect();
    const auto intersection = CreateIntersection(&factory, first, second);
    // This operator is created without the run mode used above, so the starting points and the
    // tangent setting are in place before Run.
    intersection->SetStartingPoints(onFirst, onSecond, {ZIMIntersectionSign::kPositive}, false);
    intersection->SetTangentSol(true);
    intersection->Run();
    while (intersection->NextCurve()) benchmark::DoNotOptimize(intersection->GetEdgeCurve());
    ioState.counters["curves"] = intersection->GetNumberOfCurves();
  }
}

void IntersectWhole(benchmark::State& ioState, const std::string& iCase, bool iAsNurbs = false,
                    bool iFromPoint = false) {
  // The name has to be one of the listed cases, since the result of the search is dereferenced at
  // once.
  const SurfacePairCase& pair = *std::ranges::find(GetSurfacePairCases(), iCase, &SurfacePairCase::name);
  Intersect(ioState, pair.first, pair.second, iAsNurbs, iFromPoint);
}

// A function of its own, because the benchmark's reported name starts with that of the function:
// the followed runs are listed apart from the whole ones.
void IntersectFromPoint(benchmark::State& ioState, const std::string& iCase, bool iAsNurbs = false) {
  IntersectWhole(ioState, iCase, iAsNurbs, true);
}

SurfaceRecipe Round(const ZIMMathVector& iAxis, double iRadius) {
  // The axis passes iRadius below the origin, so a cylinder with a horizontal axis touches the
  // plane z = 0 there, whatever its radius: at 8 the axis is at z = -8, at 4 it is at z = -4.
  return {SurfaceRecipe::kCylinder, {0, 0, -iRadius}, iAxis, iRadius, 0, 40, {0, 0, 1}, ZIMPIBY2};
}

void IntersectFilletEnd(benchmark::State& ioState, const SurfaceRecipe& iEnd, bool iAsNurbs = false) {
  Intersect(ioState, Round({1, 0, 0}, 8), iEnd, iAsNurbs, true);
}

BENCHMARK_CAPTURE(IntersectFilletEnd, square, {.axis = {1, 0, 0}});
// The axis leans by 0.3 in 1, about 17 degrees from that of the round.
BENCHMARK_CAPTURE(IntersectFilletEnd, leaning, {.axis = {1, 0.3, 0}});
BENCHMARK_CAPTURE(IntersectFilletEnd, on_wave, {.kind = SurfaceRecipe::kWave, .axis = {1, 0, 0}});
// Equal radii put both axes through (0, 0, -8), so the cylinders meet in plane curves. With radii
// 8 and 4 the axes pass each other 4 apart, and the curve is no longer plane.
BENCHMARK_CAPTURE(IntersectFilletEnd, mitre, Round({0, 1, 0}, 8));
BENCHMARK_CAPTURE(IntersectFilletEnd, mitre_two_radii, Round({0, 1, 0}, 4));
BENCHMARK_CAPTURE(IntersectFilletEnd, mitre_nurbs, Round({0, 1, 0}, 8), true);

BENCHMARK_CAPTURE(IntersectFromPoint, cylinders_tee, "cylinders_tee");
BENCHMARK_CAPTURE(IntersectFromPoint, cylinders_tee_nurbs, "cylinders_tee", true);
BENCHMARK_CAPTURE(IntersectFromPoint, waves, "waves");

BENCHMARK_CAPTURE(IntersectWhole, planes, "planes");
BENCHMARK_CAPTURE(IntersectWhole, plane_cylinder_across, "plane_cylinder_across");
BENCHMARK_CAPTURE(IntersectWhole, cylinders_equal, "cylinders_equal");
BENCHMARK_CAPTURE(IntersectWhole, cylinders_equal_nurbs, "cylinders_equal", true);
BENCHMARK_CAPTURE(IntersectWhole, cylinders_tee, "cylinders_tee");
BENCHMARK_CAPTURE(IntersectWhole, tori, "tori");
BENCHMARK_CAPTURE(IntersectWhole, wave_cylinder, "wave_cylinder");
BENCHMARK_CAPTURE(IntersectWhole, tangent_nurbs, "plane_torus_tangent", true);
BENCHMARK_CAPTURE(IntersectWhole, coincident_nurbs, "cylinders_coincident", true);

}  // namespace
