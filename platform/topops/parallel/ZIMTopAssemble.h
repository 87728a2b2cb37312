#pragma once

#include <memory>

#include "topology/ZIMTopOperator.h"

/// Assembles wire and point bodies: ends that lie within the tolerance become one vertex, and a chain of wires becomes
/// one wire directed like the first body. A branch vertex ends wires, and separate chains stay separate. An edge that
/// is copied is reported as modified, one to one, and vertices that become one as merged.
class ZIMTopAssemble : public ZIMTopOperator {
 public:
  ZIMTopAssemble(ZIMGeoFactory* iFactory, const ZIMTopData& iData, const ZIMListPtrZIMBody& iBodies);

  /// The resolution by default.
  void SetTolerance(double iTolerance) { _Tolerance = iTolerance; }
  /// Does nothing.
  void SetCheckReport(int /*iMode*/) {}

  int RunOperator() override;

 private:
  ZIMListPtrZIMBody _Bodies;
  double _Tolerance = -1;
};

std::unique_ptr<ZIMTopAssemble> ZIMCreateTopAssemble(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                     const ZIMListPtrZIMBody& iBodies);
