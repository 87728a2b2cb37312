#pragma once

#include <atomic>
#include <memory>

#include "base/ZIMError.h"
#include "base/ZIMList.h"
#include "base/ZIMQRXVirtual.h"
#include "frame/ribbon_modes.h"

class ZIMCurve;
class ZIMEdge;
class ZIMMacroPoint;
class ZIMQRXOutput;
class ZIMShell;

/// Base of nearly every ribbon class. It is cheap, and a copy takes the master and nothing else.
///
/// Masters form a chain (section, tool, macro tool, initialisation, operator) whose top collects the warnings.
class ZIMTopRibObject : public ZIMQRXVirtual {
 public:
  /// The warning mode in which warnings are collected; in any other they are dropped.
  static constexpr int kCollectWarnings = 701;

  ZIMTopRibObject() = default;
  ZIMTopRibObject(const ZIMTopRibObject& iOther) noexcept : ZIMQRXVirtual(), _Master(iOther._Master) {}
  ZIMTopRibObject& operator=(const ZIMTopRibObject& iOther) noexcept {
    _Master = iOther._Master;
    return *this;
  }
  ~ZIMTopRibObject() override {
    if (_Extras) DropExtras();
  }

  virtual void Dump(ZIMQRXOutput&) {}
  virtual void Display(int /*iRed*/, int /*iGreen*/, int /*iBlue*/, ZIMListPtrZIMGeometry* /*ioShown*/) {}
  virtual void Check() {}

  /// A number for traces only.
  int GetTag() const;

  // The chain of masters

  /// The master is not owned, and may be set again.
  void SetMasterOperator(ZIMTopRibObject* iMaster) { _Master = iMaster; }
  ZIMTopRibObject* GetMasterOperator() const { return _Master; }

  /// These act on the top of the chain; an object without master is its own top.
  void SetWarningMode(int iMode);
  int GetWarningMode() const;
  void AppendWarning(const ZIMQRXDiagnosis& iWarning);
  const ZIMListPtrZIMQRXDiagnosis& GetWarnings() const;

  /// The owner will delete this object, which was made with new, unless it is deleted before. Null undoes the link.
  void LinkForDelete(ZIMTopRibObject* iOwner);

  // Interruption and errors

  /// May be called from any thread. One request ends one operation.
  static void RequestInterruption() { _IsInterruptionRequested = true; }
  /// Throws ZIMInterruption when one was requested.
  static void ThrowIfInterrupted() {
    if (_IsInterruptionRequested.load(std::memory_order_relaxed)) [[unlikely]]
      Interrupt();
  }
  /// Whether the error may be dropped, so that the caller tries its next strategy. Any ZIMError may.
  static bool FilteredFlush(const ZIMError&) { return true; }

  // Checks and traces, off by default

  /// From 1 on, ribbons and sections check themselves as they change. From 2 on it changes results at old levels.
  static int GetCheckOption() { return _CheckOption.load(std::memory_order_relaxed); }
  static void SetCheckOption(int iLevel) { _CheckOption = iLevel; }
  /// Channels run from 0 to 31.
  static bool GetTraceOption(int iChannel = 0) {
    return (_TraceChannels.load(std::memory_order_relaxed) & ChannelBit(iChannel)) != 0;
  }
  static void SetTraceOption(int iChannel, bool iIsOn);
  /// Traces a failed check, reports it to ZIMQRXnull and returns, fatal or not.
  static void CheckKO(const char* iText, bool iFatal);
  /// Reports a null; a dead object is left to the sanitizers.
  static void CheckIfAlive(const ZIMTopRibObject* iObject);

  // Checked casts: null for null or another kind

  static ZIMCurve* ConvertToCurve(ZIMGeometry* iObject);
  static ZIMMacroPoint* ConvertToMacroPoint(ZIMGeometry* iObject);
  static ZIMEdge* ConvertToEdge(ZIMGeometry* iObject);
  static ZIMShell* ConvertToShell(ZIMGeometry* iObject);

 private:
  /// What few objects need: tag, warnings and deletion links. Made on demand, and owned.
  struct Extras;

  static constexpr unsigned ChannelBit(int iChannel) { return iChannel >= 0 && iChannel < 32 ? 1u << iChannel : 0; }
  static void Interrupt();
  const ZIMTopRibObject& GetTop() const;
  Extras& GetExtras() const;
  void DropExtras() noexcept;

  static inline std::atomic<bool> _IsInterruptionRequested = false;
  static inline std::atomic<int> _CheckOption = 0;
  static inline std::atomic<unsigned> _TraceChannels = 0;

  ZIMTopRibObject* _Master = nullptr;
  mutable Extras* _Extras = nullptr;
};

/// Does nothing: nothing reads that state.
inline void ZIMTopRibSetIgnoreSharpEdgeCriticalZoneState(bool) {}
