/*
 * Times a connect between two support surfaces, from its creation to its blend surface. The scene
 * and the supports are built once, before the timed loop; each iteration then makes, runs and
 * drops a connect of its own.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <optional>

#include "support/connect_scene.h"

namespace {

constexpr int kRunsPerCollection = 100;

using Supports = std::array<ZIMSurface*, 2>;

/// Times all that a fillet asks of a connect: its run, both tracks, the twist test and the blend surface.
void Connect(benchmark::State& ioState, const std::function<Supports(ConnectScene&)>& iBuild, short iSide,
             double iRadius, std::optional<ZIMConnectPoint> iStart) {
  ConnectScene scene(1);
  const Supports supports = iBuild(scene);
  // The loop collects the scene's factory while it goes on using these two surfaces, so they are
  // set explicit first.
  for (ZIMSurface* support : supports) support->SetMode(ZIMObjectMode::kExplicit);
  int runs = 0;
  for (auto _ : ioState) {
    if (++runs % kRunsPerCollection == 0) scene.factory.Collect();
    const auto connect = scene.Connect(supports[0], iSide, supports[1], iSide, iRadius);
    if (iStart) StartAt(*connect, {*iStart});
    ZIMConnectPiece& piece = *RunConnect(*connect).at(0);
    benchmark::DoNotOptimize(BlendOf(piece));
    ioState.counters["points"] = piece.GetNumberOfPoints();
  }
}

Supports BoxEdge(ConnectScene& ioScene) {
  return {ioScene.Level(40), ioScene.Plane({}, kAlongX, kAlongZ, {-60, 0, 60, 40})};
}
Supports Rim(ConnectScene& ioScene) { return {ioScene.Level(40), ioScene.Upright(30, 0, 40)}; }
Supports Tee(ConnectScene& ioScene) { return {ioScene.Lying(30, 50), ioScene.Upright(12, 0, 60, 5)}; }
Supports WaveEdge(ConnectScene& ioScene) {
  return {ioScene.Patch(), ioScene.Plane({}, kAlongX, kAlongZ, {-20, 0, 120, 60})};
}

// The seed gives two parameters on each support, in their order. With radius 8 the contact lies 8
// from the edge on the level face, and at 40 - 8 = 32 on the upright one.
BENCHMARK_CAPTURE(Connect, BoxEdge, BoxEdge, -1, 8, ZIMConnectPoint{0, 8, 0, 32})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Connect, Rim, Rim, -1, 8, ZIMConnectPoint{22, 0, 0, 32})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Connect, Tee, Tee, 1, 4, ZIMConnectPoint{90, 15, 0, 33})->Unit(benchmark::kMicrosecond);
// With no seed StartAt is not called, so the time differs from Tee's by what the starting point
// saves or costs.
BENCHMARK_CAPTURE(Connect, TeeWithoutSeed, Tee, 1, 4, std::nullopt)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Connect, WaveEdge, WaveEdge, -1, 8, ZIMConnectPoint{50, 8, 50, 32})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Connect, WaveEdgeWithoutSeed, WaveEdge, -1, 8, std::nullopt)->Unit(benchmark::kMicrosecond);

}  // namespace
