#pragma once

#include <optional>
#include <vector>

#include "geometry/ZIMGeometry.h"
#include "geometry/ZIMSurLimits.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMMathCircle.h"
#include "math/ZIMMathDirection.h"
#include "math/ZIMMathLine.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"

class ZIMCurve;

/// A point of a surface with its partial derivatives. Those above the order asked for are zero.
class ZIMSurEvalLocal {
 public:
  static constexpr int kMaxOrder = 3;

  ZIMMathPoint GetPoint() const { return ZIMMathPoint() + _Derivs[0]; }
  ZIMMathVector GetDerivU() const { return GetDeriv(1, 0); }
  ZIMMathVector GetDerivV() const { return GetDeriv(0, 1); }
  ZIMMathVector GetDerivUU() const { return GetDeriv(2, 0); }
  ZIMMathVector GetDerivUV() const { return GetDeriv(1, 1); }
  ZIMMathVector GetDerivVV() const { return GetDeriv(0, 2); }
  /// The total order is 3 at most; (0, 0) is the point.
  ZIMMathVector GetDeriv(int iOrderU, int iOrderV) const { return _Derivs[Slot(iOrderU, iOrderV)]; }
  void SetDeriv(int iOrderU, int iOrderV, const ZIMMathVector& iValue) { _Derivs[Slot(iOrderU, iOrderV)] = iValue; }

 private:
  static constexpr int Slot(int iU, int iV) { return (iU + iV) * (iU + iV + 1) / 2 + iV; }

  ZIMMathVector _Derivs[10];
};

/// A surface, parametrised close to lengths. Its current limits, the part in service, lie inside its maximal limits,
/// where it is defined and regular today. No parameter is ever wrapped, and evaluation never fails: beyond the
/// maximal limits a formula goes on and a spline continues its end span.
class ZIMSurface : public ZIMGeometry {
 public:
  static constexpr ZIMGeometricType kType = kSurfaceType;

  int GetDimension() const override { return 2; }

  // Limits

  virtual ZIMSurLimits GetLimits() const { return _Limits; }
  /// Infinite along a straight direction, one turn along an angular one, up to an apex; the knot range of a spline.
  virtual ZIMSurLimits GetMaxLimits() const = 0;
  /// Takes the part of iLimits within the maximal limits; no parameter moves.
  /// Raises when nothing is left, or when it would narrow a frozen surface.
  virtual void SetLimits(const ZIMSurLimits& iLimits);
  void SetURange(double iLow, double iHigh);
  /// Grows the current and maximal limits to hold iLimits; every old parameter keeps its point. False when it falls
  /// short (of a full turn, an apex, a fold), having gone as far as it can. Legal on a frozen surface.
  virtual bool Extend(const ZIMSurLimits& iLimits);
  /// The current limits span the whole period; the seam is at those limits.
  virtual bool IsClosedInU() const;
  virtual bool IsClosedInV() const;
  /// One turn of an angular direction, whatever the limits; 0 for any other direction.
  virtual double GetPeriodU() const { return 0; }
  virtual double GetPeriodV() const { return 0; }

  // Evaluation

  /// The point and the derivatives up to the total order iOrder (0 to 3). Allocates nothing.
  virtual ZIMSurEvalLocal EvalAt(double iU, double iV, int iOrder) const = 0;
  ZIMSurEvalLocal Eval(const ZIMSurParam& iParam, int iOrder) const { return EvalAt(iParam[0], iParam[1], iOrder); }
  /// The point of Eval, to the last bit. Planes, surfaces of revolution and splines, and the derived surfaces on them,
  /// give it without working out derivatives.
  ZIMMathPoint EvalPoint(const ZIMSurParam& iParam) const;
  /// The unit vector along dS/du × dS/dv. At a pole its limit; none at an apex.
  virtual std::optional<ZIMMathDirection> EvalNormal(const ZIMSurParam& iParam) const;

  // Parameters

  /// The parameters, within the maximal limits, of a point that lies on an analytic surface to the resolution: one
  /// answer, two on a seam. A plane always answers, by projection. Empty on any other surface.
  virtual std::vector<ZIMSurParam> GetParams(const ZIMMathPoint& iPoint) const;
  /// The foot of any point on an analytic surface, in closed form, whatever the limits: an angle is taken in the turn
  /// centred on iNear, and is that of iNear where the point leaves it open. Nothing on any other surface.
  virtual std::optional<ZIMSurParam> InvertNear(const ZIMMathPoint& iPoint, const ZIMSurParam& iNear) const;
  /// The straight path between them in (u, v) is longer in space than the resolution.
  bool AreDistinct(const ZIMSurParam& iA, const ZIMSurParam& iB) const;

  // Shape

  /// The surface that gives this one its points and parameters: itself unless it is derived. Never null.
  virtual ZIMSurface* GetBasicSurface() const { return const_cast<ZIMSurface*>(this); }
  /// The basic surface if it is a plane, a cylinder, a cone, a sphere or a torus, else null.
  virtual ZIMSurface* GetCanonicalSurface() const { return nullptr; }
  /// The same basic surface, or equal definitions with equal parameters, whatever the limits.
  bool HasSameGeometry(const ZIMSurface* iOther) const;
  /// Which isoparametric curves are circles.
  virtual ZIMIsoDirection GetCircularDirections() const { return ZIMIsoDirection::kNotIso; }
  /// The isoparametric curve through iParam when it is a circle; it runs with the varying coordinate.
  virtual std::optional<ZIMMathCircle> GetIsoCircle(ZIMIsoDirection iDirection, const ZIMSurParam& iParam) const;
  /// The isoparametric curve through iParam when it is a line that has the varying coordinate as its parameter.
  virtual std::optional<ZIMMathLine> GetIsoLine(ZIMIsoDirection iDirection, const ZIMSurParam& iParam) const;
  /// A new curve across the current limits: a ZIMLine or a ZIMCircle when exact, else a p-line. Null for another
  /// direction than kConstantU or kConstantV.
  ZIMCurve* CreateIsoCurve(ZIMIsoDirection iDirection, const ZIMSurParam& iParam) const;
  /// Holds the surface over iLimits, also beyond the maximal limits; may be loose.
  virtual ZIMMathBox GetBox(const ZIMSurLimits& iLimits) const = 0;
  /// The values strictly inside iLimits where spans meet, ascending. The surface is smooth between them.
  virtual std::vector<double> GetBreaksU(const ZIMSurLimits& iLimits) const;
  virtual std::vector<double> GetBreaksV(const ZIMSurLimits& iLimits) const;

 protected:
  explicit ZIMSurface(ZIMGeoFactory* iFactory) : ZIMGeometry(iFactory) {}

  /// Gives a new copy of this surface the same current limits, and returns it.
  ZIMSurface* WithSameLimits(ZIMSurface* ioCopy) const {
    ioCopy->_Limits = _Limits;
    return ioCopy;
  }

  /// The current limits, for Write and Read. ReadLimits comes last, since it checks them against the maximal limits.
  void WriteLimits(ZIMQRXStream& ioStream) const;
  void ReadLimits(ZIMQRXStream& ioStream);

  /// Pushes the maximal limits out towards iLimits, moving no point. By default they are fixed.
  virtual void GrowMaxLimits(const ZIMSurLimits& iLimits);
  /// iOther is another basic surface of the same class.
  virtual bool HasSameDefinition(const ZIMSurface& iOther) const;

  ZIMSurLimits _Limits;
};

/// ZIMSurface::EvalNormal; false, leaving oNormal alone, when there is none.
bool NormalOnSurface(const ZIMSurface* iSurface, const ZIMSurParam& iParam, ZIMMathDirection& oNormal);
