#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "geometry/ZIMPCurve.h"

/// The p-curve of a curve in space that lies on an analytic surface, inverted in closed form. It has the parameter and
/// the maximal limits of that curve, and keeps an ellipse exact on its plane and on its cylinder.
class ZIMPImage final : public ZIMPCurve {
 public:
  static constexpr ZIMGeometricType kType = kPImageType;

  explicit ZIMPImage(ZIMGeoFactory* iFactory) : ZIMPCurve(iFactory) {}
  /// iAnchor is the place of the parameter iAnchorValue; it decides on which turn of the surface the p-curve lies.
  ZIMPImage(ZIMGeoFactory* iFactory, ZIMSurface* iSurface, ZIMCurve* iCurve, double iAnchorValue,
            const ZIMSurParam& iAnchor);

  ZIMCurve* GetSpaceCurve() const { return _Curve; }
  /// The space curve is a line or a conic, and lies on the surface but for rounding.
  bool IsExact() const {
    RequireGuide();
    return _IsExact;
  }

  ZIMCrvLimits GetMaxLimits() const override;
  ZIMPCrvEvalLocal EvalUVAt(double iValue, int iOrder) const override;
  ZIMSurLimits GetUVBox(const ZIMCrvLimits& iLimits) const override;
  ZIMPCurve* CreateCopyOn(ZIMSurface* iSurface) const override;
  std::vector<double> GetUVBreaks(const ZIMCrvLimits& iLimits) const override;
  ZIMCrvEvalLocal EvalAt(double iValue, int iOrder) const override;
  ZIMMathPoint EvalPointAt(double iValue) const override;
  ZIMMathBox GetBox(const ZIMCrvLimits& iLimits) const override;
  std::optional<ZIMMathLine> GetMathLine() const override;
  std::optional<ZIMMathCircle> GetMathCircle() const override;
  void VisitUsed(const ZIMGeometryVisitor& iVisit) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  void GrowMaxLimits(double iLow, double iHigh) override;
  bool HasSameDefinition(const ZIMCurve& iOther) const override;
  /// iMayShare: the curve is whole, so its samples may serve the next p-image of it; not while it is read or grown.
  void BuildGuide(bool iMayShare) const;
  /// The guide of a conic on a plane, which needs none: the anchor alone.
  void GuideByAnchor() const;
  /// The guide of a conic on a cylinder about whose axis it turns by a bounded rate: places evenly round its turn, none
  /// of them worked out yet.
  void GuideEvenly() const;
  /// The guide of other p-images: the curve's samples, or three values about the anchor for a line, refined near the
  /// surface's poles and unwrapped from the anchor; it also measures whether a line or a conic is exact, that of a
  /// conic on a cylinder being known.
  void GuideBySamples(bool iMayShare, bool iIsOnCylinder) const;
  /// A conic on an analytic surface keeps its shape, and the surface its own, from the p-image's making on: the guide
  /// is worked out at the first question that needs it, the same as it would have been at the making. Many p-images of
  /// the meetings of surfaces are made and dropped unread.
  void RequireGuide() const {
    if (!_HasGuide) [[unlikely]]
      BuildGuide(true);
  }
  /// The place of the guide at that value, chained from the anchor as far as it when it is not worked out yet.
  const ZIMSurParam& GetGuidePlace(std::size_t iNode) const {
    if (iNode < _GuideLow || iNode >= _GuideHigh) [[unlikely]]
      ChainGuideTo(iNode);
    return _Guide[iNode];
  }
  void ChainGuideTo(std::size_t iNode) const;

  ZIMCurve* _Curve = nullptr;
  double _AnchorValue = 0;
  ZIMSurParam _Anchor;
  // Places along the curve, without jumps of a period: the nearest tells on which turn to invert.
  mutable std::vector<double> _GuideValues;
  mutable std::vector<ZIMSurParam> _Guide;
  /// The places worked out, from _GuideLow up to _GuideHigh excluded. Those of an even guide round a conic's turn are
  /// chained outwards from the first value above the anchor, _GuideAbove, as evaluations reach them.
  mutable std::size_t _GuideLow = 0, _GuideHigh = 0, _GuideAbove = 0;
  mutable bool _IsExact = false;  // a line or a conic that is on the surface but for rounding
  mutable bool _HasGuide = false;
};
