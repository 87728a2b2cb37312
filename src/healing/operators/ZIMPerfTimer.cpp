/*
 * Accumulates processor and elapsed time over start/stop intervals and prints them, alone or as
 * shares of a run. The printing and taking methods stop the timer first, so an open interval is
 * counted. Taking also resets, which is why the report prints the shares before it takes the stage
 * totals.
 */
#include "healing/operators/ZIMPerfTimer.h"

#include <cstdint>
#include <iomanip>
#include <utility>

#include "base/ZIMQRXOutput.h"

void ZIMPerfTimer::Start() {
  if (!std::exchange(_IsRunning, true)) _Timer = ZIMResetTimes(_Timer);
}

void ZIMPerfTimer::Stop() {
  // A `Reset` within an interval leaves the timer running with `kNoTimer`; this `Stop` then ends
  // the interval without adding a call.
  if (!std::exchange(_IsRunning, false) || _Timer == kNoTimer) return;
  ZIMULONG32 processorMs = 0, elapsedMs = 0;
  ZIMGetTimes(_Timer, processorMs, elapsedMs);
  _Totals.processorMs += processorMs;
  _Totals.elapsedMs += elapsedMs;
  ++_Totals.calls;
}

void ZIMPerfTimer::StopAndPrint() {
  Stop();
  ZIMQRXOutput::GetOut() << "Tps Cpu [ms] = " << _Totals.processorMs << " Tps Ela [ms] = " << _Totals.elapsedMs
                         << " Nb appel = " << _Totals.calls << "\n";
}

ZIMPerfTimer::Totals ZIMPerfTimer::StopAndTake() {
  Stop();
  const Totals totals = _Totals;
  Reset();
  return totals;
}

void ZIMPerfTimer::Reset() {
  if (_Timer != kNoTimer) ZIMReleaseTimes(std::exchange(_Timer, kNoTimer));
  _Totals = {};
}

int ZIMPerfTimer::PrintShare(ZIMULONG32 iTotalMs, const char* iErrorName) {
  Stop();
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  if (iTotalMs == 0 || _Totals.processorMs > iTotalMs) {
    out << "\n " << iErrorName
        << (iTotalMs == 0 ? " : Tps total nul, appel a WriteResults \n"
                          : " : Tps total < Tps courant,  appel a WriteResults\n");
    StopAndPrint();
    return -1;
  }
  // The product is made in 64 bits, since a long time multiplied by 100 would overflow 32. The
  // division truncates: 1 ms of 3 gives 33, so three equal shares sum to 99.
  const int percent = static_cast<int>(std::uint64_t{_Totals.processorMs} * 100 / iTotalMs);
  out << "Tps Cpu =  " << std::setw(7) << _Totals.processorMs << " soit   " << std::setw(2) << percent << " %\n";
  return percent;
}

void ZIMPerfTimer::ReportRun(const Stage& iRun, std::initializer_list<Stage> iStages, SharePrinter iPrintShare) {
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  iRun.timer.Stop();
  out << iRun.label;
  iRun.timer.StopAndPrint();
  // Printing left the totals in place; they are taken here as the base of the shares.
  const ZIMULONG32 totalMs = iRun.timer.StopAndTake().processorMs;

  int sumOfShares = 0;
  for (const Stage& stage : iStages) {
    out << stage.label;
    sumOfShares += (stage.timer.*iPrintShare)(totalMs);
  }
  out << "\nSomme des % = " << sumOfShares << "\n\n";

  double sumOfTimes = 0;
  for (const Stage& stage : iStages) sumOfTimes += stage.timer.StopAndTake().processorMs;
  out << "\nSomme precise des temps de Run= " << sumOfTimes << "\n\n";
}
