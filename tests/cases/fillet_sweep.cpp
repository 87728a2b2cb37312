// fillet-sweep --seed S --count N [--first K] [--time-limit SECONDS] [--cases-out FILE] [--refused-out FILE]
//                [--results-out FILE] [--ribbon-checks]
//
// Runs N random fillet cases, those of indices K to K + N - 1 for the seed, each built and run in child processes as
// run-cases does. Prints one line for each case that does not give a solid, then counts: solids, refusals by key,
// broken results by reason (an unbuilt function reached, an internal code, anything else), crashes and hangs, and the
// share of solids among the regular cases that reach no unbuilt function. --cases-out writes each broken, crashed or
// hung case, and each regular one that gives no solid, as case-file text that run-cases reads. --refused-out writes
// each refused case of one radius under a quarter of the shortest edge near the ribbons, whatever its class.
// --results-out writes one line per case, its outcome without the time (a solid's volume to nine digits and its face
// count), so that two builds can be compared case by case. --ribbon-checks runs the ribbons' checks, which write their
// failures to standard error.
//
// The exit status is 0 when nothing crashed, hung or broke for another reason than an unbuilt function or an internal
// code; 1 otherwise; 2 for a bad command line.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <variant>

#include "cases/case_runner.h"
#include "cases/sweep_generator.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZIM_SWEEP_CHECKS_LEAKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZIM_SWEEP_CHECKS_LEAKS 1
#endif
#endif
#ifdef ZIM_SWEEP_CHECKS_LEAKS
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kExitFaults = 1;
constexpr int kExitUsage = 2;
/// A child that is killed this close to its time limit has hung rather than died.
constexpr double kHangShare = 0.98;
/// The case text travels from the child in one line, its line ends replaced.
constexpr char kLineEnd = '|';

struct CommandLine {
  std::uint64_t seed = 0;
  int first = 0;
  int count = 0;
  double timeLimit = 60;
  std::string casesOut;
  std::string refusedOut;
  std::string resultsOut;
  bool ribbonChecks = false;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

double ToNumber(const std::string& iOption, const std::string& iText, bool iIsWhole) {
  std::size_t end = 0;
  double value = 0;
  try {
    value = std::stod(iText, &end);
  } catch (const std::exception&) {
    end = 0;
  }
  if (end == 0 || end != iText.size() || !(value >= 0) || (iIsWhole && value != std::floor(value))) {
    throw UsageError(iOption + (iIsWhole ? " takes a whole number" : " takes a positive number"));
  }
  return value;
}

CommandLine ReadCommandLine(int iArgc, char** iArgv) {
  CommandLine line;
  bool hasSeed = false, hasCount = false;
  for (int index = 1; index < iArgc; ++index) {
    const std::string option = iArgv[index];
    if (option == "--ribbon-checks") {
      line.ribbonChecks = true;
      continue;
    }
    if (index + 1 >= iArgc) throw UsageError(option.starts_with("--") ? option + " needs a value" : "bad " + option);
    const std::string value = iArgv[++index];
    if (option == "--seed") {
      line.seed = static_cast<std::uint64_t>(ToNumber(option, value, true));
      hasSeed = true;
    } else if (option == "--count") {
      line.count = static_cast<int>(ToNumber(option, value, true));
      hasCount = true;
    } else if (option == "--first") {
      line.first = static_cast<int>(ToNumber(option, value, true));
    } else if (option == "--time-limit") {
      line.timeLimit = ToNumber(option, value, false);
      if (!(line.timeLimit > 0)) throw UsageError("--time-limit takes a positive number");
    } else if (option == "--cases-out") {
      line.casesOut = value;
    } else if (option == "--refused-out") {
      line.refusedOut = value;
    } else if (option == "--results-out") {
      line.resultsOut = value;
    } else {
      throw UsageError("unknown option " + option);
    }
  }
  if (!hasSeed || !hasCount) throw UsageError("--seed and --count are needed");
  return line;
}

enum class Fault { kNone, kUnbuilt, kInternal, kOther, kCrashed, kHung };

/// What broke a case, and the key under which it counts: the function, the error, or the reason.
std::pair<Fault, std::string> ClassifyBroken(const std::string& iDetail) {
  const auto [fault, key] = ClassifySweepBroken(iDetail);
  switch (fault) {
    case SweepFault::kUnbuilt: return {Fault::kUnbuilt, key};
    case SweepFault::kInternal: return {Fault::kInternal, key};
    case SweepFault::kOther: break;
  }
  return {Fault::kOther, key};
}

/// Whether the run has one radius, under a quarter of the shortest edge near the ribbons that the case text gives.
bool HasOneSmallRadius(const SweepCase& iCase) {
  static const std::regex shortestLine("shortest edge near the ribbons ([^,]+),");
  std::smatch match;
  if (!std::regex_search(iCase.text, match, shortestLine)) return false;
  const double shortest = std::stod(match[1].str());
  std::optional<double> radius;
  for (const CaseStep& step : iCase.fillet.steps) {
    const FilletStep* fillet = std::get_if<FilletStep>(&step);
    if (!fillet) continue;
    if (radius && *radius != fillet->radius) return false;
    radius = fillet->radius;
  }
  return radius && *radius < shortest / 4;
}

std::string Encode(std::string iText) {
  std::ranges::replace(iText, '\n', kLineEnd);
  return iText;
}

std::string Decode(std::string iText) {
  std::ranges::replace(iText, kLineEnd, '\n');
  return iText;
}

struct Tally {
  int nbCases = 0;
  int nbUngenerated = 0;
  int nbSolid = 0;
  std::map<std::string, int> refused;
  std::map<std::string, int> unbuilt;
  std::map<std::string, int> internal;
  std::map<std::string, int> other;
  int nbCrashed = 0;
  int nbHung = 0;
  int nbRegular = 0;
  int nbRegularUnbuilt = 0;
  int nbRegularSolid = 0;
  std::map<std::string, int> regularMisses;
  std::map<std::string, int> irregularities;

  int Sum(const std::map<std::string, int>& iCounts) const {
    int sum = 0;
    for (const auto& [key, count] : iCounts) sum += count;
    return sum;
  }
};

void PrintCounts(std::ostream& ioOut, const std::map<std::string, int>& iCounts, const char* iIndent) {
  std::vector<std::pair<int, std::string>> sorted;
  for (const auto& [key, count] : iCounts) sorted.emplace_back(-count, key);
  std::ranges::sort(sorted);
  for (const auto& [count, key] : sorted) ioOut << iIndent << -count << ' ' << key << '\n';
}

void PrintSummary(std::ostream& ioOut, const Tally& iTally, double iSeconds) {
  ioOut << "cases " << iTally.nbCases << " (" << iTally.nbUngenerated << " could not be generated), " << iSeconds
        << " s\n";
  ioOut << "solid " << iTally.nbSolid << '\n';
  ioOut << "refused " << iTally.Sum(iTally.refused) << '\n';
  PrintCounts(ioOut, iTally.refused, "  ");
  const int nbUnbuilt = iTally.Sum(iTally.unbuilt), nbInternal = iTally.Sum(iTally.internal);
  const int nbOther = iTally.Sum(iTally.other);
  ioOut << "broken " << nbUnbuilt + nbInternal + nbOther << '\n';
  ioOut << "  unbuilt function reached " << nbUnbuilt << '\n';
  PrintCounts(ioOut, iTally.unbuilt, "    ");
  ioOut << "  internal code " << nbInternal << '\n';
  PrintCounts(ioOut, iTally.internal, "    ");
  ioOut << "  other " << nbOther << '\n';
  PrintCounts(ioOut, iTally.other, "    ");
  ioOut << "crashed " << iTally.nbCrashed << '\n';
  ioOut << "hung " << iTally.nbHung << '\n';
  const int nbJudged = iTally.nbRegular - iTally.nbRegularUnbuilt;
  ioOut << "regular " << iTally.nbRegular << ", of which " << iTally.nbRegularUnbuilt
        << " reach an unbuilt function; solid " << iTally.nbRegularSolid << " of " << nbJudged;
  if (nbJudged > 0) ioOut << " (" << 100.0 * iTally.nbRegularSolid / nbJudged << "%)";
  ioOut << '\n';
  PrintCounts(ioOut, iTally.regularMisses, "  ");
  ioOut << "not regular " << iTally.Sum(iTally.irregularities) << ", by the first reason\n";
  PrintCounts(ioOut, iTally.irregularities, "  ");
}

/// The case of that index, made in a child process, since building random bodies may fail in any way.
std::optional<SweepCase> Generate(const CommandLine& iLine, int iIndex, Tally& ioTally, std::ostream& ioOut) {
  const CaseOutcome made = RunIsolated(
      [&] {
        CaseOutcome outcome;
        try {
          outcome.detail = Encode(GenerateSweepCase(iLine.seed, iIndex).text);
          outcome.status = CaseStatus::kSolid;
        } catch (const std::exception& error) {
          outcome.detail = error.what();
        }
        return outcome;
      },
      iLine.timeLimit);
  const std::string name = "sweep_" + std::to_string(iLine.seed) + '_' + std::to_string(iIndex);
  if (made.status == CaseStatus::kSolid) {
    try {
      return ReadSweepCase(Decode(made.detail));
    } catch (const std::exception& error) {
      ioOut << name << " not generated: " << error.what() << std::endl;
    }
  } else {
    ioOut << name << " not generated: " << (made.status == CaseStatus::kCrashed ? "crashed" : made.detail) << std::endl;
  }
  ++ioTally.nbUngenerated;
  return std::nullopt;
}

/// The outcome of a case as --results-out writes it: the same in any run of the same build.
std::string ResultLine(const std::string& iName, const CaseOutcome& iOutcome, Fault iFault) {
  std::ostringstream line;
  line << iName << ' ';
  switch (iOutcome.status) {
    case CaseStatus::kSolid:
      line.precision(9);
      line << "solid volume=" << iOutcome.volume << " faces=" << iOutcome.nbFaces;
      break;
    case CaseStatus::kRefused: line << "refused " << iOutcome.detail; break;
    case CaseStatus::kBroken: line << "broken " << iOutcome.detail; break;
    case CaseStatus::kCrashed: line << (iFault == Fault::kHung ? "hung" : "crashed"); break;
  }
  line << '\n';
  return line.str();
}

CaseOutcome Execute(const FilletCase& iCase) {
  CaseOutcome outcome = ExecuteCase(iCase, CaseOptions{});
#ifdef ZIM_SWEEP_CHECKS_LEAKS
  if (__lsan_do_recoverable_leak_check() != 0) {
    outcome.status = CaseStatus::kBroken;
    outcome.detail = "memory leaked, after: " + FormatOutcome(iCase.name, outcome);
  }
#endif
  return outcome;
}

}  // namespace

int main(int iArgc, char** iArgv) {
  CommandLine line;
  try {
    line = ReadCommandLine(iArgc, iArgv);
  } catch (const UsageError& error) {
    std::cerr << "fillet-sweep: " << error.what()
              << "\nusage: fillet-sweep --seed S --count N [--first K] [--time-limit SECONDS] [--cases-out FILE]"
                 " [--refused-out FILE] [--results-out FILE] [--ribbon-checks]\n";
    return kExitUsage;
  }
  if (line.ribbonChecks) SwitchRibbonChecksOn();
  std::ofstream casesOut;
  if (!line.casesOut.empty()) {
    casesOut.open(line.casesOut);
    if (!casesOut) {
      std::cerr << "fillet-sweep: cannot write " << line.casesOut << '\n';
      return kExitUsage;
    }
  }
  std::ofstream refusedOut;
  if (!line.refusedOut.empty()) {
    refusedOut.open(line.refusedOut);
    if (!refusedOut) {
      std::cerr << "fillet-sweep: cannot write " << line.refusedOut << '\n';
      return kExitUsage;
    }
  }
  std::ofstream resultsOut;
  if (!line.resultsOut.empty()) {
    resultsOut.open(line.resultsOut);
    if (!resultsOut) {
      std::cerr << "fillet-sweep: cannot write " << line.resultsOut << '\n';
      return kExitUsage;
    }
  }
  Tally tally;
  const auto start = std::chrono::steady_clock::now();
  for (int index = line.first; index < line.first + line.count; ++index) {
    ++tally.nbCases;
    const std::optional<SweepCase> generated = Generate(line, index, tally, std::cout);
    if (!generated) continue;
    const SweepCase& current = *generated;
    const auto caseStart = std::chrono::steady_clock::now();
    CaseOutcome outcome = RunIsolated([&] { return Execute(current.fillet); }, line.timeLimit);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - caseStart).count();
    Fault fault = Fault::kNone;
    std::string key;
    switch (outcome.status) {
      case CaseStatus::kSolid: ++tally.nbSolid; break;
      case CaseStatus::kRefused: ++tally.refused[outcome.detail]; break;
      case CaseStatus::kBroken:
        std::tie(fault, key) = ClassifyBroken(outcome.detail);
        ++(fault == Fault::kUnbuilt ? tally.unbuilt : fault == Fault::kInternal ? tally.internal : tally.other)[key];
        break;
      case CaseStatus::kCrashed:
        fault = seconds >= kHangShare * line.timeLimit ? Fault::kHung : Fault::kCrashed;
        ++(fault == Fault::kHung ? tally.nbHung : tally.nbCrashed);
        break;
    }
    if (!current.isRegular) {
      static const std::regex numbers("[0-9]+(\\.[0-9]+)?");
      ++tally.irregularities[std::regex_replace(current.irregularity, numbers, "#")];
    }
    if (current.isRegular) {
      ++tally.nbRegular;
      if (fault == Fault::kUnbuilt) {
        ++tally.nbRegularUnbuilt;
      } else if (outcome.status == CaseStatus::kSolid) {
        ++tally.nbRegularSolid;
      } else {
        const std::string miss = outcome.status == CaseStatus::kRefused ? "refused " + outcome.detail
                                 : fault == Fault::kHung                ? std::string("hung")
                                 : fault == Fault::kCrashed             ? std::string("crashed")
                                                                        : "broken " + key;
        ++tally.regularMisses[miss];
      }
    }
    if (resultsOut.is_open()) resultsOut << ResultLine(current.fillet.name, outcome, fault) << std::flush;
    if (outcome.status == CaseStatus::kSolid) continue;
    const std::string result =
        fault == Fault::kHung ? current.fillet.name + " hung" : FormatOutcome(current.fillet.name, outcome);
    std::cout << result << " [" << current.kind << (current.isRegular ? ", regular" : "") << ']' << std::endl;
    const bool isFault = outcome.status == CaseStatus::kBroken || outcome.status == CaseStatus::kCrashed;
    if (casesOut.is_open() && (isFault || current.isRegular)) {
      casesOut << "# " << result << '\n' << current.text << std::flush;
    }
    if (refusedOut.is_open() && outcome.status == CaseStatus::kRefused && HasOneSmallRadius(current)) {
      refusedOut << "# " << result << '\n' << current.text << std::flush;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  PrintSummary(std::cout, tally, seconds);
  const bool hasFaults = tally.nbCrashed + tally.nbHung + tally.Sum(tally.other) + tally.nbUngenerated > 0;
  return hasFaults ? kExitFaults : EXIT_SUCCESS;
}
