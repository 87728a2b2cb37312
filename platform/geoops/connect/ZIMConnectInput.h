#pragma once

#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMSurLimits.h"
#include "geoops/connect/connect_types.h"
#include "geoops/marching/ZIMMarchSystem.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"

class ZIMGeometry;
class ZIMSurface;

/// A surface or an edge that a section touches, and the place of its parameters among the unknowns. To spare callers
/// a distinction, an edge is seen as a surface whose u is its parameter and whose v is always 0.
class ZIMConnectInput {
 public:
  struct Local {
    ZIMMathPoint point;
    ZIMMathVector alongU, alongV;
  };

  ZIMConnectInput(ZIMSurface* iSurface, short iOrientation, int iFirstUnknown)
      : _Surface(iSurface), _Orientation(iOrientation), _First(iFirstUnknown) {}
  ZIMConnectInput(const ZIMConnectEdge& iEdge, int iFirstUnknown) : _Edge(iEdge), _First(iFirstUnknown) {}

  /// Null for an edge.
  ZIMSurface* GetSurface() const { return _Surface; }
  /// 0 for an edge.
  short GetOrientation() const { return _Orientation; }
  /// Its curve is null for a surface.
  const ZIMConnectEdge& GetEdge() const { return _Edge; }
  ZIMGeometry* GetGeometry() const;
  void AddRef() const;
  void Release() const;

  int GetFirstUnknown() const { return _First; }
  int GetNbParams() const { return _Surface ? 2 : 1; }
  ZIMSurParam GetParam(const ZIMMarchVector& iUnknowns) const {
    return {iUnknowns[_First], _Surface ? iUnknowns[_First + 1] : 0};
  }
  void SetParam(const ZIMSurParam& iParam, ZIMMarchVector& ioUnknowns) const {
    for (int k = 0; k < GetNbParams(); ++k) ioUnknowns[_First + k] = iParam[k];
  }

  Local Eval(const ZIMSurParam& iParam) const;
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
  int _First;
};
