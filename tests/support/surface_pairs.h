#pragma once

// Pairs of surfaces whose intersections are known, in any placement and as analytic surfaces or exact NURBS copies.

#include <random>
#include <string>
#include <vector>

#include "math/ZIMMathAxis.h"
#include "math/constants.h"

class ZIMGeoFactory;
class ZIMSurface;

/// A bounded surface, before it is placed.
struct SurfaceRecipe {
  enum Kind { kPlane, kCylinder, kCone, kSphere, kTorus, kWave, kExtrudedWave };

  Kind kind = kPlane;
  ZIMMathPoint origin{};
  ZIMMathVector axis{0, 0, 1};
  double radius = 0;
  /// The half angle of a cone, the minor radius of a torus.
  double second = 0;
  /// Half the side of a plane or a wave, half the length of a cylinder or of a cone's ruling.
  double reach = 40;
  /// Where u starts; any vector that is not along the axis.
  ZIMMathVector start{0.83, 0.47, 0.29};
  double turn = ZIM2PI;

  ZIMSurface* Create(ZIMGeoFactory& ioFactory, const ZIMMathAxis& iPlacement = {}, bool iAsNurbs = false) const;
};

struct SurfacePairCase {
  std::string name;
  SurfaceRecipe first, second;
  /// Between branchings, whatever the seams and poles cut them into.
  int nbBranches = 0;
  enum Form { kMarched, kExact, kTangent, kExactTangent } form = kMarched;
  /// Of all branches; 0 when there is no closed form for it.
  double length = 0;
};

const std::vector<SurfacePairCase>& GetSurfacePairCases();

/// Any orientation, with the origin within a few hundred of the world's.
ZIMMathAxis DrawPlacement(std::mt19937& ioRandom);

/// The current limits of a plane, cylinder, cone, sphere or torus as a NURBS, with the same limits and normals.
ZIMSurface* CopyAnalyticAsNurbs(const ZIMSurface* iSurface);
