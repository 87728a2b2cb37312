#pragma once

#include <atomic>
#include <cstdint>
#include <source_location>
#include <vector>

// The platform's fault-injection facility, a test facility. Points placed in the platform operations that can fail
// for real (intersections, projections, solvers, constructions, topological operators) are counted when the
// facility is on, and the point armed fails as its operation does when it fails: it raises that operation's error,
// or, for an operation that answers its failure, makes it answer so. Off, which is the default, a point costs one
// relaxed load and one predictable branch. The state is process-wide: a point counts whatever thread passes it.
//
//   ZIMFaultInjection::StartCounting();  run;  n = ZIMFaultInjection::Stop();     the points of a clean run, recorded
//   ZIMFaultInjection::Arm(k);           run;  ZIMFaultInjection::Stop();         the k-th point fails, once

/// How a point fails: the error that its operation raises, or the failure that it answers.
enum class ZIMFaultKind {
  /// A failure of mathematics, geometry or geometric operations: ZIMGeometricObjectsInternalError.
  kGeometric,
  /// A failure of topology or of a topological operator that names no error: ZIMTopObjInternalError.
  kTopological,
  /// Bad topology: the ZIMTopOpIntError 15 "TopOpIntBadTopology".
  kBadTopology,
  /// An operation that fails its own way (a null creation, a solver that answers nothing, an error of its own): the
  /// point raises nothing, and ZIM_FAULT_ANSWER tells the operation to fail so.
  kAnswer
};

class ZIMFaultInjection {
 public:
  /// Counts the points passed from now on, and records where each is; none fails.
  static void StartCounting();
  /// Counts the points passed from now on, and makes the iNth of them (1 is the next) fail, once.
  static void Arm(std::int64_t iNth);
  /// Turns the facility off, and answers how many points were passed since StartCounting or Arm.
  static std::int64_t Stop();

  /// The points passed so far in this count.
  static std::int64_t GetNbPassed();
  /// Since StartCounting, the place of each point passed, in order: the N-th is the one that Arm(N) would fail.
  static std::vector<std::source_location> GetPassedPoints();
  /// Whether the armed point has failed, and where it is; the location is that of the last failure.
  static bool HasFired();
  static std::source_location GetFiredLocation();

  static bool IsOn() { return _On.load(std::memory_order_relaxed); }
  /// Counts a point; for the armed one, raises the error of its kind, or answers true for kAnswer. Otherwise false.
  static bool Pass(ZIMFaultKind iKind, std::source_location iWhere = std::source_location::current());

 private:
  static std::atomic<bool> _On;
};

/// A point in an operation that fails by raising the error of `kind` (a ZIMFaultKind other than kAnswer).
#define ZIM_FAULT_POINT(kind)                   \
  do {                                          \
    if (ZIMFaultInjection::IsOn()) [[unlikely]] \
      ZIMFaultInjection::Pass(kind);            \
  } while (false)

/// A point in an operation that fails its own way: true when the operation must fail now.
#define ZIM_FAULT_ANSWER() (ZIMFaultInjection::IsOn() && ZIMFaultInjection::Pass(ZIMFaultKind::kAnswer))
