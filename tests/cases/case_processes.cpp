// Each case runs in a child process, which sends its outcome back through a pipe as one line of tab-separated fields.
// A child that dies, that does not end in time or whose line cannot be read has crashed; the next case still runs.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <system_error>

#include "cases/case_runner.h"

namespace {

constexpr int kExitAnswered = 0;
constexpr int kExitUnanswered = 3;

std::string Encode(const CaseOutcome& iOutcome) {
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, "%d\t%.17g\t%d\t%.17g\t%.17g\t", static_cast<int>(iOutcome.status),
                iOutcome.volume, iOutcome.nbFaces, iOutcome.gap, iOutcome.milliseconds);
  return numbers + iOutcome.detail + '\n';
}

std::optional<CaseOutcome> Decode(const std::string& iText) {
  std::istringstream fields(iText);
  CaseOutcome outcome;
  int status = -1;
  char tab = 0;
  fields >> status >> outcome.volume >> outcome.nbFaces >> outcome.gap >> outcome.milliseconds;
  if (!fields || !fields.get(tab) || tab != '\t' || !std::getline(fields, outcome.detail)) return std::nullopt;
  if (status < static_cast<int>(CaseStatus::kSolid) || status > static_cast<int>(CaseStatus::kCrashed)) {
    return std::nullopt;
  }
  outcome.status = static_cast<CaseStatus>(status);
  return outcome;
}

bool WriteAll(int iDescriptor, const std::string& iText) {
  for (std::size_t done = 0; done < iText.size();) {
    const ssize_t count = write(iDescriptor, iText.data() + done, iText.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    done += static_cast<std::size_t>(count);
  }
  return true;
}

[[noreturn]] void AnswerAsChild(const std::function<CaseOutcome()>& iWork, int iDescriptor) {
  int code = kExitUnanswered;
  try {
    if (WriteAll(iDescriptor, Encode(iWork()))) code = kExitAnswered;
  } catch (...) {
  }
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // Nothing of the parent's state may run down in the child: no handler, no destructor.
  _exit(code);
}

/// Reads what the child sends until it closes the pipe; false when the deadline comes first.
bool ReadUntilClosed(int iDescriptor, std::chrono::steady_clock::time_point iDeadline, std::string& oText) {
  char buffer[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(iDeadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd request{iDescriptor, POLLIN, 0};
    const int ready = poll(&request, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    const ssize_t count = read(iDescriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return true;
    oText.append(buffer, static_cast<std::size_t>(count));
  }
}

std::string DescribeExpectation(const FilletCase& iCase) {
  switch (iCase.expectation) {
    case CaseExpectation::kVolume: {
      std::ostringstream text;
      text.precision(12);
      text << "a solid of volume " << iCase.volume << " within " << iCase.tolerance;
      return text.str();
    }
    case CaseExpectation::kRefusal: return "a refusal";
    case CaseExpectation::kSound: return "a solid or a refusal";
  }
  return {};
}

}  // namespace

CaseOutcome RunIsolated(const std::function<CaseOutcome()>& iWork, double iTimeLimit) {
  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(iTimeLimit));
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  int ends[2];
  if (pipe(ends) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  const pid_t child = fork();
  if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (child == 0) {
    close(ends[0]);
    AnswerAsChild(iWork, ends[1]);
  }
  close(ends[1]);
  std::string text;
  const bool isInTime = ReadUntilClosed(ends[0], deadline, text);
  close(ends[0]);
  if (!isInTime) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  CaseOutcome crashed;
  crashed.status = CaseStatus::kCrashed;
  if (!isInTime || !WIFEXITED(status) || WEXITSTATUS(status) != kExitAnswered) return crashed;
  return Decode(text).value_or(crashed);
}

int RunCases(const std::vector<FilletCase>& iCases, const CaseExecutor& iExecutor, double iTimeLimit,
             std::ostream& ioOut, std::ostream& ioErr) {
  int nbMissed = 0;
  for (const FilletCase& current : iCases) {
    const CaseOutcome outcome = RunIsolated([&] { return iExecutor(current); }, iTimeLimit);
    ioOut << FormatOutcome(current.name, outcome) << std::endl;
    if (MeetsExpectation(current, outcome)) continue;
    ++nbMissed;
    ioErr << current.file << ':' << current.line << ": " << current.name << " misses its expectation, "
          << DescribeExpectation(current) << std::endl;
  }
  return nbMissed;
}
