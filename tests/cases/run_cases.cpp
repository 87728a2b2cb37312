// run-cases [--repeat N] [--alternate-radius FACTOR] [--obj DIR] [--only NAME,...] [--time-limit SECONDS]
//           [--ribbon-checks] FILE...
//
// Runs the fillet cases of each file and prints one line a case:
//
//     NAME solid volume=238626.5482 faces=7 gap=1.0e-07 ms=0.412
//     NAME refused TopOpInImpossibleTrim_ERR_6138
//     NAME broken REASON
//     NAME crashed
//
// --repeat makes each run N times on the same input and counts the median time; --alternate-radius multiplies the radii
// of every second of those runs by FACTOR, as a drag of the radius does (the result judged is that of the last run, an
// odd N ends on the case's radii); --obj writes each result as
// DIR/NAME.obj; --only runs the cases named, which must exist; --time-limit is the time a case may take, 600 s by
// default; --ribbon-checks runs the ribbons' checks, which write their failures to standard error. The exit status is 0
// when every case meets its expectation, 1 when one misses it, 2 for a bad command line or case file.

#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cases/case_runner.h"

namespace {

constexpr int kExitMissed = 1;
constexpr int kExitUsage = 2;
constexpr double kDefaultTimeLimit = 600;

struct CommandLine {
  CaseOptions options;
  double timeLimit = kDefaultTimeLimit;
  bool ribbonChecks = false;
  std::set<std::string> only;
  std::vector<std::string> files;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

double ToPositive(const std::string& iOption, const char* iText) {
  std::size_t end = 0;
  double value = 0;
  try {
    value = std::stod(iText, &end);
  } catch (const std::exception&) {
    end = 0;
  }
  if (end == 0 || iText[end] != '\0' || !(value > 0)) throw UsageError(iOption + " takes a positive number");
  return value;
}

CommandLine ReadCommandLine(int iArgc, char** iArgv) {
  CommandLine line;
  for (int index = 1; index < iArgc; ++index) {
    const std::string argument = iArgv[index];
    const bool hasValue = index + 1 < iArgc;
    if (argument == "--repeat" || argument == "--alternate-radius" || argument == "--obj" || argument == "--only" ||
        argument == "--time-limit") {
      if (!hasValue) throw UsageError(argument + " needs a value");
      const char* value = iArgv[++index];
      if (argument == "--repeat") {
        const double repeat = ToPositive(argument, value);
        if (repeat != static_cast<int>(repeat)) throw UsageError("--repeat takes a whole number");
        line.options.repeat = static_cast<int>(repeat);
      } else if (argument == "--alternate-radius") {
        line.options.alternateRadiusFactor = ToPositive(argument, value);
      } else if (argument == "--obj") {
        line.options.objDirectory = value;
      } else if (argument == "--only") {
        std::istringstream names(value);
        for (std::string name; std::getline(names, name, ',');) {
          if (!name.empty()) line.only.insert(name);
        }
      } else {
        line.timeLimit = ToPositive(argument, value);
      }
    } else if (argument == "--ribbon-checks") {
      line.ribbonChecks = true;
    } else if (argument.starts_with("--")) {
      throw UsageError("unknown option " + argument);
    } else {
      line.files.push_back(argument);
    }
  }
  if (line.files.empty()) throw UsageError("no case file given");
  return line;
}

/// The cases of every file, or only those asked for, each of which must be found.
std::vector<FilletCase> SelectCases(const CommandLine& iLine) {
  std::vector<FilletCase> selected;
  std::set<std::string> found;
  for (const std::string& file : iLine.files) {
    for (FilletCase& current : ReadCaseFile(file)) {
      if (!iLine.only.empty() && !iLine.only.contains(current.name)) continue;
      found.insert(current.name);
      selected.push_back(std::move(current));
    }
  }
  for (const std::string& name : iLine.only) {
    if (!found.contains(name)) throw UsageError("no case named " + name);
  }
  return selected;
}

}  // namespace

int main(int iArgc, char** iArgv) {
  CommandLine line;
  std::vector<FilletCase> cases;
  try {
    line = ReadCommandLine(iArgc, iArgv);
    cases = SelectCases(line);
  } catch (const UsageError& error) {
    std::cerr << "run-cases: " << error.what()
              << "\nusage: run-cases [--repeat N] [--alternate-radius FACTOR] [--obj DIR] [--only NAME,...] "
                 "[--time-limit SECONDS] [--ribbon-checks] FILE...\n";
    return kExitUsage;
  } catch (const CaseSyntaxError& error) {
    std::cerr << error.what() << '\n';
    return kExitUsage;
  }
  if (line.ribbonChecks) SwitchRibbonChecksOn();
  const CaseOptions& options = line.options;
  const int nbMissed = RunCases(
      cases, [&](const FilletCase& iCase) { return ExecuteCase(iCase, options); }, line.timeLimit, std::cout,
      std::cerr);
  return nbMissed == 0 ? EXIT_SUCCESS : kExitMissed;
}
