#pragma once

#include <optional>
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
  /// On a direct component of the edge curve, the same without a search of the curve's tree: its own pair there, or the
  /// first carried through the component's map. Nothing when the first pair is not on the edge curve.
  std::optional<ZIMCrvParam> GetParamOnMember(const ZIMEdgeCurve::Member& iMember) const;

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

inline std::optional<ZIMCrvParam> ZIMPointOnEdgeCurve::GetParamOnMember(const ZIMEdgeCurve::Member& iMember) const {
  for (const ZIMCurveAndParam& pair : _Pairs) {
    if (pair.curve == iMember.curve) return pair.param;
  }
  if (_Pairs.front().curve != _Curve) return std::nullopt;
  return iMember.curve->CreateParam(iMember.map.Apply(_Pairs.front().param.GetValue()));
}
