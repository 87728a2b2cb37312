#pragma once

#include <memory>

#include "topology/ZIMTopOperator.h"

/// Lays points or wires that lie on a carrier already onto it: on a shell, or a point on a wire or on a point. Edges
/// are split at the borders of the carrier's faces and get their p-curves there; every cell of the result lies on
/// exactly one cell of the carrier; domains keep their number and order. Each edge and vertex is reported as replaced
/// by its image (a subdivision for a split edge); the carrier is not a source.
class ZIMLayDownOperator : public ZIMTopOperator {
 public:
  /// What the run found.
  static constexpr int kNotOnCarrier = 301;
  static constexpr int kLaid = 302;
  static constexpr int kAlreadyLaid = 303;
  static constexpr int kPartlyOnCarrier = 304;

  ZIMLayDownOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody, ZIMBody* iCarrier);

  /// Answers 0 and sets the diagnostic. A cell finds its host within the resolution; a vertex rests on the lowest
  /// cell under it (a vertex before an edge before a face), an edge piece on a face or along a border edge. A cell that
  /// rests on one cell of the carrier already is taken as it is. Throws a ZIMQRXInputError without body or carrier,
  /// for a body of faces, and for a wire on a carrier without faces.
  int RunOperator() override;
  /// kNotOnCarrier (no result), kPartlyOnCarrier (the result is the parts on it), kLaid, kAlreadyLaid; 0 before the
  /// run.
  int GetDiagnostic() const { return _Diagnostic; }

 private:
  ZIMBody* _Body;
  ZIMBody* _Carrier;
  int _Diagnostic = 0;
};

/// The lay-down of the body on the carrier.
std::unique_ptr<ZIMLayDownOperator> ZIMCreateTopLayDown(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                        ZIMBody* iBody, ZIMBody* iCarrier);

/// The lay-down of a wire body on a support, as the parallels and the corners use it: a wire that lies on the support
/// only in parts gives one domain per part.
std::unique_ptr<ZIMLayDownOperator> ZIMCreateTopPoseSur(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                        ZIMBody* iWire, ZIMBody* iSupport);
