#include <benchmark/benchmark.h>

#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMTopHealOperator.h"
#include "geometry/ZIMGeoFactory.h"
#include "support/gapped_bodies.h"
#include "topology/ZIMBody.h"

namespace {

/// The global healing of a prism all of whose side faces were moved. The time should grow like their number.
void HealPrism(benchmark::State& ioState) {
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMBody* prism = CreateGappedPrism(&factory, static_cast<int>(ioState.range(0)));
  const auto heal = [&] {
    auto healing = ZIMCreateTopHealOperator(&factory, {&config}, prism, prism->GetFirstShell());
    healing->SetGlobalHealing();
    healing->Run();
    return healing;
  };
  if (MeasureGap(heal()->GetResult()) > factory.GetResolution()) return ioState.SkipWithError("A gap is left.");

  for (auto _ : ioState) {
    auto healing = heal();
    // Freeing the model and the result is not part of the healing.
    ioState.PauseTiming();
    healing.reset();
    factory.Collect();
    ioState.ResumeTiming();
  }
  ioState.SetItemsProcessed(ioState.iterations() * ioState.range(0));
}

BENCHMARK(HealPrism)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond);

}  // namespace
