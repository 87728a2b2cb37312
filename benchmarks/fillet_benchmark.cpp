#include <benchmark/benchmark.h>

#include <string>

#include "cases/case_file.h"
#include "cases/case_runner.h"

namespace {

/// A fillet case that the benchmark times, by its family, its case file and its name.
struct TimedCase {
  const char* family;
  const char* file;
  const char* name;
};

/// The single runs of the cases that interactive modeling reruns at every drag of a radius, then the scaling cases:
/// many ribbons in one run.
constexpr TimedCase kTimedCases[] = {
    {"FilletCase", "edges.cases", "box_edge"},       {"FilletCase", "edges.cases", "cylinder_rim"},
    {"FilletCase", "edges.cases", "boss_root"},      {"FilletCase", "edges.cases", "hole_rim"},
    {"FilletCase", "edges.cases", "concave_edge"},   {"FilletCase", "edges.cases", "ends_on_leaning_faces"},
    {"FilletCase", "corners.cases", "top_loop"},     {"FilletCase", "corners.cases", "all_twelve_edges"},
    {"FilletCase", "freeform.cases", "tee"},         {"FilletCase", "freeform.cases", "wave_edge"},
    {"FilletCase", "freeform.cases", "wave_rim"},    {"FilletScaling", "scaling.cases", "bosses_16"},
    {"FilletScaling", "scaling.cases", "bosses_64"}, {"FilletScaling", "scaling.cases", "bosses_256"},
    {"FilletScaling", "scaling.cases", "comb_8"},    {"FilletScaling", "scaling.cases", "comb_32"},
    {"FilletScaling", "scaling.cases", "comb_128"},
};

/// One case, a new factory for each iteration. Only the fillet operator is timed, from its construction to its
/// result; building the body, picking the edges and checking the result are not.
void TimeFillet(benchmark::State& ioState, const TimedCase& iCase) {
  const std::string path = std::string(ZIM_CASES_DIR) + "/" + iCase.file;
  const FilletCase* chosen = nullptr;
  const std::vector<FilletCase> cases = ReadCaseFile(path);
  for (const FilletCase& filletCase : cases)
    if (filletCase.name == iCase.name) chosen = &filletCase;
  if (!chosen) return ioState.SkipWithError("No such case.");

  for (auto _ : ioState) {
    const CaseOutcome outcome = ExecuteCase(*chosen, CaseOptions{});
    if (!MeetsExpectation(*chosen, outcome)) return ioState.SkipWithError(FormatOutcome(iCase.name, outcome).c_str());
    ioState.SetIterationTime(outcome.milliseconds / 1000);
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const TimedCase& timed : kTimedCases) {
    const std::string name = std::string(timed.family) + "/" + timed.name;
    benchmark::RegisterBenchmark(name.c_str(), TimeFillet, timed)->UseManualTime()->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
