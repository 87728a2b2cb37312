/*
 * Records the outcome of one propagation step: a state, the support it concerns and a flag for
 * normal propagation. The three are set independently, so SetStatus leaves the support and the
 * flag as the previous step left them, and an object that is used again keeps those values until
 * they are set.
 */
#pragma once

#include "frame/ZIMTopRibObject.h"

/// How one step of a propagation has ended.
class ZIMTopRibPropagationStatus : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopRibPropagationStatus);

  enum State { kNormal = 0, kTryComplete = 1, kCompleted = 2, kNextIncluded = 3, kOutPropag = 4, kStop = 5 };

  State GetStatus() const { return _State; }
  void SetStatus(State iState) { _State = iState; }
  bool IsNormal() const { return _State == kNormal; }
  bool IsTryComplete() const { return _State == kTryComplete; }
  bool IsCompleted() const { return _State == kCompleted; }
  bool IsNextIncluded() const { return _State == kNextIncluded; }
  /// The ribbon is running outside its supports.
  bool IsOutPropag() const { return _State == kOutPropag; }
  bool IsStop() const { return _State == kStop; }

  /// The support concerned; 0 for none.
  int GetSupp() const { return _Support; }
  void SetSupp(int iSupport) { _Support = iSupport; }
  bool GetNormalPropag() const { return _IsNormalPropag; }
  void SetNormalPropag(bool iIsNormal) { _IsNormalPropag = iIsNormal; }

 private:
  State _State = kNormal;
  int _Support = 0;
  bool _IsNormalPropag = true;
};
