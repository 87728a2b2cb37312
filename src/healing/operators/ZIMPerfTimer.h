#pragma once

#include <initializer_list>

#include "base/process_services.h"

/// Adds up the time spent between each `Start` and the next `Stop`, and prints it to the trace stream.
class ZIMPerfTimer {
 public:
  struct Totals {
    ZIMULONG32 processorMs = 0;
    ZIMULONG32 elapsedMs = 0;
    ZIMULONG32 calls = 0;
  };
  /// A stage of a run, with the label of its line in the report.
  struct Stage {
    const char* label;
    ZIMPerfTimer& timer;
  };
  using SharePrinter = int (ZIMPerfTimer::*)(ZIMULONG32);

  ZIMPerfTimer() = default;
  ZIMPerfTimer(const ZIMPerfTimer&) = delete;
  ZIMPerfTimer& operator=(const ZIMPerfTimer&) = delete;
  ~ZIMPerfTimer() { Reset(); }

  /// Both do nothing when repeated.
  void Start();
  void Stop();
  void StopAndPrint();
  /// Hands out the totals, and resets them.
  Totals StopAndTake();
  /// Forgets the totals. A running timer stays so, and its interval is lost.
  void Reset();

  /// Runs the step, and measures it if asked to.
  template <class Step>
  void Measure(bool iIsOn, const Step& iStep) {
    if (iIsOn) Start();
    iStep();
    Stop();
  }

  /// They print the processor time as a share of the total, and answer it in percent; -1 when it is no share of it.
  int PrintShare(ZIMULONG32 iTotalMs) { return PrintShare(iTotalMs, "HealPerf_Error"); }
  int PrintShareGenHeal(ZIMULONG32 iTotalMs) { return PrintShare(iTotalMs, "GenHealPerf_Error"); }

  /// Prints the time of a run and the share of each stage in it, and resets them all.
  static void ReportRun(const Stage& iRun, std::initializer_list<Stage> iStages, SharePrinter iPrintShare);

 private:
  int PrintShare(ZIMULONG32 iTotalMs, const char* iErrorName);

  ZIMULONG32 _Timer = kNoTimer;
  Totals _Totals;
  bool _IsRunning = false;
};
