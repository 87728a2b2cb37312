#pragma once

#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMSurLimits.h"
#include "geoops/connect/connect_types.h"
#include "geoops/marching/ZIMMarchSystem.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"

class ZIMCurve;
class ZIMGeometry;
class ZIMPoint;
class ZIMSurface;

/// A surface, an edge, a curve or a point that a section touches, and the place of its parameters among the unknowns.
/// To spare callers a distinction, an edge or a curve is seen as a surface whose u is its parameter and whose v is
/// always 0, and a point as one that has no parameter, whose u and v are always 0.
class ZIMConnectInput {
 public:
  struct Local {
    ZIMMathPoint point;
    ZIMMathVector alongU, alongV;
  };

  ZIMConnectInput(ZIMSurface* iSurface, short iOrientation, int iFirstUnknown)
      : _Surface(iSurface), _Orientation(iOrientation), _First(iFirstUnknown) {}
  ZIMConnectInput(const ZIMConnectEdge& iEdge, int iFirstUnknown);
  /// A curve without bumpers, run along its parameter for a sense of +1, against it for -1.
  ZIMConnectInput(ZIMCurve* iCurve, short iSense, int iFirstUnknown)
      : _Orientation(iSense), _Curve(iCurve), _First(iFirstUnknown) {}
  ZIMConnectInput(ZIMPoint* iPoint, int iFirstUnknown) : _Point(iPoint), _First(iFirstUnknown) {}

  /// Null for an edge, a curve or a point.
  ZIMSurface* GetSurface() const { return _Surface; }
  /// 0 for an edge or a point; the sense of a curve.
  short GetOrientation() const { return _Orientation; }
  /// Its curve is null for a surface, a curve or a point.
  const ZIMConnectEdge& GetEdge() const { return _Edge; }
  /// The curve of an edge, or the curve; null for a surface or a point.
  ZIMCurve* GetCurve() const { return _Curve; }
  /// Null unless the input is a point.
  ZIMPoint* GetPoint() const { return _Point; }
  ZIMGeometry* GetGeometry() const;
  void AddRef() const;
  void Release() const;

  int GetFirstUnknown() const { return _First; }
  int GetNbParams() const { return _Surface ? 2 : _Point ? 0 : 1; }
  ZIMSurParam GetParam(const ZIMMarchVector& iUnknowns) const {
    if (_Point) return {0, 0};
    return {iUnknowns[_First], _Surface ? iUnknowns[_First + 1] : 0};
  }
  void SetParam(const ZIMSurParam& iParam, ZIMMarchVector& ioUnknowns) const {
    for (int k = 0; k < GetNbParams(); ++k) ioUnknowns[_First + k] = iParam[k];
  }

  Local Eval(const ZIMSurParam& iParam) const;
  /// The point of Eval, to the last bit.
  ZIMMathPoint EvalPoint(const ZIMSurParam& iParam) const;
  /// A few steps from iStart towards the foot of a point, within iLimits: good enough for a guess.
  ZIMSurParam Approach(const ZIMMathPoint& iPoint, const ZIMSurParam& iStart, const ZIMSurLimits& iLimits) const;

  ZIMSurLimits GetLimits() const;
  ZIMSurLimits GetMaxLimits() const;
  void Extend(const ZIMSurLimits& iLimits) const;
  /// Extend may move the maximal limits of u (0) or v (1): this is a spline, and is open that way.
  bool CanGrowIn(int iCoordinate) const;
  /// The number of places in iLimits where spans meet.
  int CountBreaks(const ZIMSurLimits& iLimits) const;

  static ZIMSurLimits ToBox(const ZIMCrvLimits& iLimits);

 private:
  ZIMSurface* _Surface = nullptr;
  short _Orientation = 0;
  ZIMConnectEdge _Edge;
  ZIMCurve* _Curve = nullptr;
  ZIMPoint* _Point = nullptr;
  int _First;
};
