#pragma once

#include <span>
#include <vector>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPointOnCurve.h"

struct ZIMCurveAndParam {
  ZIMCurve* curve = nullptr;
  ZIMCrvParam param{};
};

/// A point on an edge curve, held as one or more (curve, parameter) pairs on curves related to it. Several pairs let a
/// vertex have its own parameter on each side of a gap. Its position is that of the first pair.
class ZIMPointOnEdgeCurve final : public ZIMPointOnCurve {
 public:
  static constexpr ZIMGeometricType kType = kPointOnEdgeCurveType;

  /// A blank, to be read.
  explicit ZIMPointOnEdgeCurve(ZIMGeoFactory* iFactory) : ZIMPointOnCurve(iFactory) {}
  ZIMPointOnEdgeCurve(ZIMGeoFactory* iFactory, std::vector<ZIMCurveAndParam> iPairs, ZIMEdgeCurve* iEdgeCurve);
  /// The same, from pairs that stay with the caller.
  ZIMPointOnEdgeCurve(ZIMGeoFactory* iFactory, std::span<const ZIMCurveAndParam> iPairs, ZIMEdgeCurve* iEdgeCurve);

  ZIMEdgeCurve* GetEdgeCurve() const { return static_cast<ZIMEdgeCurve*>(_Curve); }
  /// The curve of the first pair.
  ZIMCurve* GetCurrentCurve() const { return _Pairs.front().curve; }
  const ZIMStoredVector<ZIMCurveAndParam>& GetPairs() const { return _Pairs; }
  /// The parameter on the edge curve.
  ZIMCrvParam GetParam() const override { return GetParam(_Curve); }
  /// On any related curve: its own pair if it has one, else transferred from the first. Raises for an unrelated curve.
  ZIMCrvParam GetParam(const ZIMCurve* iCurve) const;

  /// A pair on a curve already listed replaces the old one. A frozen point takes new pairs, and raises only when one
  /// that it has would move.
  void AddPair(ZIMCurve* iCurve, const ZIMCrvParam& iParam);
  /// Moves the point in place, and with it every vertex and edge that holds it. All pairs follow, on their curves. A
  /// frozen point raises only when it would move.
  void SetParam(const ZIMCurve* iCurve, const ZIMCrvParam& iParam);
  /// Replaces everything in place, the edge curve included.
  void SetPairs(std::vector<ZIMCurveAndParam> iPairs, ZIMEdgeCurve* iEdgeCurve);

  ZIMMathPoint GetMathPoint() const override;
  void VisitUsed(const ZIMGeometryVisitor& iVisit) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  ZIMStoredVector<ZIMCurveAndParam> _Pairs = ZIMStoredVector<ZIMCurveAndParam>(GetStorageAllocator());
};
