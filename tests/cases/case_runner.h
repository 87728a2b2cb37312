#pragma once

// Runs fillet cases as any caller would: builds each body with the platform's builders, picks the edges through the
// given points, runs the public fillet, and judges what comes out.
//
//   solid    the result passes the body checker, and the input body is unchanged;
//   refused  the fillet raised an error that a caller can act on (an input error, or the failure to initialise or to
//            relimit a ribbon), the input is unchanged, and the factory holds nothing new once the error's location
//            bodies are removed and Collect() has run;
//   broken   anything else, an internal code and an unbuilt function included;
//   crashed  the case died or did not end. Each case runs in a child process of its own, so the others still run.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/ZIMList.h"
#include "cases/case_file.h"
#include "topology/ZIMTopData.h"
#include "topology/topology_types.h"

class ZIMError;

enum class CaseStatus { kSolid, kRefused, kBroken, kCrashed };

/// What a case came to. The measures are those of the last result; the time is summed over the case's runs.
struct CaseOutcome {
  CaseStatus status = CaseStatus::kBroken;
  double volume = 0;
  int nbFaces = 0;
  double gap = 0;
  double milliseconds = 0;
  /// The key of a refusal; the reason why a case is broken. One line.
  std::string detail;
};

/// The line of a case, without its end, as `run-cases` prints it.
std::string FormatOutcome(const std::string& iName, const CaseOutcome& iOutcome);
bool MeetsExpectation(const FilletCase& iCase, const CaseOutcome& iOutcome);

/// Whether a caller can act on the error: an input error, or the failure to initialise or to relimit a ribbon.
bool IsRefusal(const ZIMError& iError);

/// The one edge of the body that passes within iTolerance of the point. Throws a std::runtime_error when there is
/// none, or more than one.
ZIMEdge* PickEdge(const ZIMBody* iBody, const ZIMMathPoint& iPoint, double iTolerance);

/// Makes or changes the body as a body statement of a case says (a place also adds its move to ioMotion, by which
/// later points are moved); the body it replaces goes, with what the new one does not share. Answers false, and
/// changes nothing, for any other statement.
bool ApplyBodyStep(ZIMGeoFactory* iFactory, const CaseStep& iStep, ZIMBody*& ioBody, ZIMMathTransformation& ioMotion);

/// One ribbon of a run: its radius, on the edges that were picked.
struct RibbonRequest {
  double radius = 0;
  ZIMListPtrZIMEdge edges;
};

/// What one fillet operator is given.
struct FilletRequest {
  ZIMGeoFactory* factory = nullptr;
  ZIMTopData data;
  ZIMBody* input = nullptr;
  std::vector<RibbonRequest> ribbons;
};

/// Runs one fillet operator and answers its result, which is the caller's. Sets oMilliseconds to the time from
/// constructing the operator to having its result. Errors pass through.
using FilletRunner = std::function<ZIMBody*(const FilletRequest& iRequest, double& oMilliseconds)>;

/// The public fillet, ZIMDynFillet, with one ribbon of tangent propagation and default options per request, appended
/// in the order of the request.
ZIMBody* RunDynFillet(const FilletRequest& iRequest, double& oMilliseconds);
/// The same with the true multi-ribbon mode on or off. Profiles switch their collection at every entry and exit of
/// RunDynFillet and its namesakes, so this name must not begin like it.
ZIMBody* RunFilletOperator(const FilletRequest& iRequest, double& oMilliseconds, bool iTrueMultiRibbon);

struct CaseOptions {
  /// Each run is made this many times on the same input, and the median time counts.
  int repeat = 1;
  /// When not 0, every second run of a repeat multiplies each ribbon's radius by it, as a drag of the radius would;
  /// an odd repeat ends on the radii of the case.
  double alternateRadiusFactor = 0;
  /// Where each result is written as NAME.obj; empty: nowhere.
  std::string objDirectory;
  FilletRunner runner = RunDynFillet;
};

/// Turns the ribbons' checks on for the rest of the process and its children, and sends the trace stream, where their
/// failures are written, to standard error. They change no result.
void SwitchRibbonChecksOn();

/// Runs the case in this process, in a new factory at the newest level. Anything thrown is caught and judged, but a
/// crash or a hang is not: see RunCases.
CaseOutcome ExecuteCase(const FilletCase& iCase, const CaseOptions& iOptions);

using CaseExecutor = std::function<CaseOutcome(const FilletCase& iCase)>;

/// Runs each case in a child process that must end within iTimeLimit seconds, prints its line to ioOut, and a line
/// to ioErr for each case that misses its expectation. Answers the number of those.
int RunCases(const std::vector<FilletCase>& iCases, const CaseExecutor& iExecutor, double iTimeLimit,
             std::ostream& ioOut, std::ostream& ioErr);

/// The work in a child process, which must answer within iTimeLimit seconds: a child that dies, does not end in
/// time or answers nothing is crashed.
CaseOutcome RunIsolated(const std::function<CaseOutcome()>& iWork, double iTimeLimit);
