#pragma once

#include <array>
#include <memory>
#include <vector>

#include "geometry/ZIMSurParam.h"
#include "math/ZIMMathVector2D.h"

class ZIMGeoFactory;
class ZIMSoftwareConfiguration;
class ZIMSurface;

/// The directions in which an intersection can leave a point where two surfaces are tangent: those in which both
/// have the same normal curvature.
class ZIMTangentSurSurSingular {
 public:
  ZIMTangentSurSurSingular(const ZIMSurface* iSurface1, const ZIMSurParam& iParam1, const ZIMSurface* iSurface2,
                           const ZIMSurParam& iParam2);

  /// Where the normals are more than half a degree apart, it finds the one tangent of the crossing.
  void Run();

  /// 0, 1 or 2; 0 also when the curvatures are equal in every direction.
  int GetNumberOfTangents() const { return static_cast<int>(_Tangents.size()); }
  /// From 0; a non-zero vector in the (u, v) of surface 1.
  ZIMMathVector2D GetTangent(int iIndex) const;

 private:
  std::array<const ZIMSurface*, 2> _Surfaces;
  std::array<ZIMSurParam, 2> _Params;
  std::vector<ZIMMathVector2D> _Tangents;
};

/// Null for a null factory or surface.
std::unique_ptr<ZIMTangentSurSurSingular> ZIMCreateTangentSurSurSingular(
    ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, const ZIMSurface* iSurface1,
    const ZIMSurParam& iParam1, const ZIMSurface* iSurface2, const ZIMSurParam& iParam2);
