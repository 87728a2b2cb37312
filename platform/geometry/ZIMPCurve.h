#pragma once

#include <vector>

#include "geometry/ZIMCurve.h"
#include "geometry/ZIMSurLimits.h"
#include "geometry/ZIMSurface.h"

/// A place of a p-curve in (u, v) with its derivatives. Those above the order asked for are zero.
struct ZIMPCrvEvalLocal {
  ZIMSurParam param{};
  ZIMMathVector2D first{};
  ZIMMathVector2D second{};
  ZIMMathVector2D third{};

  ZIMSurParam GetSurParam() const { return param; }
  ZIMMathVector2D GetFirstDeriv() const { return first; }
};

/// A curve in the (u, v) of a surface; its form in space is the surface's image of it.
/// Extending a p-curve never extends its surface.
class ZIMPCurve : public ZIMCurve {
 public:
  static constexpr ZIMGeometricType kType = kPCurveType;

  ZIMSurface* GetSurface() const { return _Surface; }

  /// The place in (u, v) and its derivatives up to iOrder (0 to 3) at a parameter value. Allocates nothing.
  virtual ZIMPCrvEvalLocal EvalUVAt(double iValue, int iOrder) const = 0;
  ZIMPCrvEvalLocal EvalUV(const ZIMCrvParam& iParam, ZIMCrvEvalCommand iCommand) const {
    return EvalUVAt(iParam.GetValue(), static_cast<int>(iCommand));
  }
  ZIMSurParam EvalSurParam(const ZIMCrvParam& iParam) const { return EvalUVAt(iParam.GetValue(), 0).param; }
  ZIMSurParam EvalSurParam(double iValue) const { return EvalUVAt(iValue, 0).param; }

  /// Holds the curve in (u, v); may be loose.
  virtual ZIMSurLimits GetUVBox(const ZIMCrvLimits& iLimits) const = 0;
  /// The breaks of the curve in (u, v) alone; GetBreaks adds where it crosses those of the surface.
  virtual std::vector<double> GetUVBreaks(const ZIMCrvLimits& iLimits) const;

  /// A new p-curve with the same (u, v), parameter and limits on a surface that has the same parameters, such as a
  /// derived surface and its basic one.
  virtual ZIMPCurve* CreateCopyOn(ZIMSurface* iSurface) const = 0;

  ZIMCrvEvalLocal EvalAt(double iValue, int iOrder) const override;
  ZIMMathPoint EvalPointAt(double iValue) const override;
  ZIMMathBox GetBox(const ZIMCrvLimits& iLimits) const override;
  /// What GetBox here reads the box of a stretch from: the points at the low and the high value of its limits, for a
  /// straight p-curve, as GetBoxOfEnds gives it; the stretch's GetUVBox, for a parallel or a meridian of a surface of
  /// revolution, whose box over it the surface gives; else the surface's boxes of its pieces. For a caller that works
  /// out the points or the (u, v) box anyway, of a kind that does not override GetBox.
  enum class BoxSource { kEnds, kUVBox, kPieces };
  BoxSource GetBoxSource() const;
  static ZIMMathBox GetBoxOfEnds(const ZIMMathPoint& iLow, const ZIMMathPoint& iHigh) {
    ZIMMathBox box;
    box.AddInside(iLow);
    box.AddInside(iHigh);
    return box;
  }
  /// The same for BoxSource::kPieces, of a stretch that is not empty.
  ZIMMathBox GetBoxOfPieces(const ZIMCrvLimits& iLimits) const;
  std::vector<double> GetBreaks(const ZIMCrvLimits& iLimits) const override;
  void VisitUsed(const ZIMGeometryVisitor& iVisit) const override;

 protected:
  explicit ZIMPCurve(ZIMGeoFactory* iFactory, ZIMSurface* iSurface = nullptr)
      : ZIMCurve(iFactory), _Surface(iSurface) {}

  /// The chain rule, up to iOrder.
  static ZIMCrvEvalLocal Compose(const ZIMSurEvalLocal& iSurface, const ZIMPCrvEvalLocal& iCurve, int iOrder);

  ZIMSurface* _Surface;
};

/// Whether ZIMExactUVBox of a stretch that is not empty is the p-curve's own GetUVBox of it.
bool IsUVBoxExact(const ZIMPCurve& iCurve);
/// The tight box of a p-curve in (u, v).
ZIMSurLimits ZIMExactUVBox(const ZIMPCurve* iCurve, const ZIMCrvLimits& iLimits);
/// The same from samples of the stretch and the extrema of each coordinate between them, for a p-curve that keeps no
/// closed form or box of its own.
ZIMSurLimits ZIMSampledUVBox(const ZIMPCurve* iCurve, const ZIMCrvLimits& iLimits);
