#pragma once

/// Decides whether two tracks that miss each other across an edge can be joined along it.
class ZIMCouplingRibbon {
 public:
  virtual ~ZIMCouplingRibbon() = default;

  virtual void Run() = 0;
  bool GetCoupling() const { return _Coupled; }

 protected:
  bool _Coupled = false;
};
