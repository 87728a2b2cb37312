/*
 * Counts the points where a fault could be raised and makes a chosen one fail. A counting run,
 * from StartCounting to Stop, gives the number of points; further runs can then call Arm with 1, 2
 * and so on up to it, to fail at each in turn.
 */
#include "base/fault_injection.h"

#include <mutex>
#include <string>

#include "base/operator_errors.h"

std::atomic<bool> ZIMFaultInjection::_On = false;

namespace {

std::atomic<std::int64_t> nbPassed = 0;
// 0: nothing armed.
std::atomic<std::int64_t> armedAt = 0;
std::atomic<bool> hasFired = false;
std::source_location firedLocation;
// Recording is for counting runs only, which may take a lock.
std::atomic<bool> isRecording = false;
std::mutex recordMutex;
std::vector<std::source_location> passedPoints;

std::string InjectedText(std::source_location iWhere) {
  return std::string("Injected fault at ") + iWhere.file_name() + ':' + std::to_string(iWhere.line());
}

}  // namespace

void ZIMFaultInjection::StartCounting() {
  // Arm resets the counters but also switches injection on, so it goes off again until the list is
  // empty and recording has begun.
  Arm(0);
  _On = false;
  {
    const std::lock_guard lock(recordMutex);
    passedPoints.clear();
  }
  isRecording = true;
  _On = true;
}

void ZIMFaultInjection::Arm(std::int64_t iNth) {
  _On = false;
  isRecording = false;
  nbPassed = 0;
  armedAt = iNth;
  hasFired = false;
  _On = true;
}

std::int64_t ZIMFaultInjection::Stop() {
  _On = false;
  isRecording = false;
  armedAt = 0;
  // The count, the recorded points and the fired state remain readable after stopping.
  return nbPassed;
}

std::int64_t ZIMFaultInjection::GetNbPassed() { return nbPassed; }

std::vector<std::source_location> ZIMFaultInjection::GetPassedPoints() {
  const std::lock_guard lock(recordMutex);
  return passedPoints;
}

bool ZIMFaultInjection::HasFired() { return hasFired; }

std::source_location ZIMFaultInjection::GetFiredLocation() { return firedLocation; }

bool ZIMFaultInjection::Pass(ZIMFaultKind iKind, std::source_location iWhere) {
  if (isRecording) {
    const std::lock_guard lock(recordMutex);
    passedPoints.push_back(iWhere);
    ++nbPassed;
    return false;
  }
  const std::int64_t rank = ++nbPassed;
  // Ranks start at 1, so 0 never matches. After Arm(3) only the third pass fires; later ranks
  // differ.
  if (rank != armedAt.load()) return false;
  // Stored before hasFired is set, so whoever sees the flag finds the location complete.
  firedLocation = iWhere;
  hasFired = true;
  switch (iKind) {
    case ZIMFaultKind::kGeometric: throw ZIMGeometricObjectsInternalError(InjectedText(iWhere), iWhere);
    case ZIMFaultKind::kTopological: throw ZIMTopObjInternalError(InjectedText(iWhere), iWhere);
    case ZIMFaultKind::kBadTopology: throw MakeOperatorError(kBadTopologyError, iWhere);
    case ZIMFaultKind::kAnswer: break;
  }
  return true;
}
