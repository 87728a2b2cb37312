#include <benchmark/benchmark.h>

#include <string>

#include "cases/case_file.h"
#include "cases/case_runner.h"

namespace {

/// One case of the scaling cases: many ribbons in one run. Only the fillet operator is timed, from its construction to
/// its result; building the body, picking the edges and checking the result are not.
void FilletScaling(benchmark::State& ioState, const std::string& iName) {
  const std::string path = std::string(ZIM_CASES_DIR) + "/scaling.cases";
  const FilletCase* chosen = nullptr;
  const std::vector<FilletCase> cases = ReadCaseFile(path);
  for (const FilletCase& filletCase : cases)
    if (filletCase.name == iName) chosen = &filletCase;
  if (!chosen) return ioState.SkipWithError("No such case.");

  for (auto _ : ioState) {
    const CaseOutcome outcome = ExecuteCase(*chosen, CaseOptions{});
    if (!MeetsExpectation(*chosen, outcome)) return ioState.SkipWithError(FormatOutcome(iName, outcome).c_str());
    ioState.SetIterationTime(outcome.milliseconds / 1000);
  }
}

BENCHMARK_CAPTURE(FilletScaling, bosses_16, std::string("bosses_16"))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FilletScaling, bosses_64, std::string("bosses_64"))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FilletScaling, bosses_256, std::string("bosses_256"))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FilletScaling, comb_8, std::string("comb_8"))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FilletScaling, comb_32, std::string("comb_32"))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FilletScaling, comb_128, std::string("comb_128"))->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
