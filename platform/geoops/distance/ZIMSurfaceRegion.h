#pragma once

#include <vector>

#include "geometry/ZIMSurface.h"
#include "geoops/distance/nearest_point.h"

class ZIMRevolvedSurface;

/// A surface within limits, prepared for many questions about distances. The surface must outlive it unchanged.
class ZIMSurfaceRegion {
 public:
  /// Throws for empty limits.
  ZIMSurfaceRegion(const ZIMSurface* iSurface, const ZIMSurLimits& iLimits);

  const ZIMSurface* GetSurface() const { return _Surface; }
  const ZIMSurLimits& GetLimits() const { return _Limits; }
  bool IsAnalytic() const { return _Canonical != nullptr; }

  ZIMSurfaceFoot FootAt(const ZIMMathPoint& iPoint, const ZIMSurParam& iParam) const;
  /// The local minima of the distance, borders included, that are within iReach. One may come several times.
  std::vector<ZIMSurfaceFoot> FindMinima(const ZIMMathPoint& iPoint, double iReach) const;
  /// Places among which are the feet of normals that are not minima; the caller sorts out the others.
  std::vector<ZIMSurfaceFoot> FindOtherFeet(const ZIMMathPoint& iPoint) const;
  ZIMSurfaceFoot FindNearest(const ZIMMathPoint& iPoint) const;
  /// The local minimum reached from iStart.
  ZIMSurfaceFoot Slide(const ZIMMathPoint& iPoint, const ZIMSurParam& iStart) const;

 private:
  struct Grid {
    std::vector<double> u, v;
    std::vector<ZIMMathPoint> points;  // by rows of constant u
    double longestStep = 0;
  };

  const Grid& GetGrid() const;
  /// The foot on the whole meridian at u, on the turn centred on iNear.
  double InvertOnMeridian(const ZIMMathPoint& iPoint, double iU, double iNear) const;
  double GetMeridianPeriod() const;
  std::vector<ZIMSurfaceFoot> FindSampledMinima(const ZIMMathPoint& iPoint, double iReach) const;
  ZIMSurfaceFoot Descend(const ZIMMathPoint& iPoint, const ZIMSurParam& iStart) const;
  ZIMSurfaceFoot ConvergeOnNormal(const ZIMMathPoint& iPoint, ZIMSurParam iParam) const;
  /// The feet on a surface of revolution: on the meridians every half turn from the nearest one, and on each meridian
  /// every half of its period from its nearest point when it is closed.
  void AddFeetHalfTurnsApart(const ZIMMathPoint& iPoint, std::vector<ZIMSurfaceFoot>& ioFeet) const;
  /// A foot converged from the middle of each cell of the grid where both slopes of the distance may vanish.
  void AddFeetInGridCells(const ZIMMathPoint& iPoint, std::vector<ZIMSurfaceFoot>& ioFeet) const;

  const ZIMSurface* _Surface;
  ZIMSurLimits _Limits;
  const ZIMSurface* _Canonical = nullptr;
  const ZIMRevolvedSurface* _Revolved = nullptr;
  mutable Grid _Grid;
};
