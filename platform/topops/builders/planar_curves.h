#pragma once

#include <optional>

#include "math/ZIMMathPoint.h"
#include "topops/builders/ZIMProfile.h"

class ZIMPCurve;
class ZIMPlane;

inline ZIMMathPoint AtLevel(const ZIMMathPoint2D& iPoint, double iZ) { return {iPoint.GetX(), iPoint.GetY(), iZ}; }

/// A segment in space or, with a middle, the circular arc through it. Its parameter goes from 0 to its length.
struct ZIMStroke {
  ZIMMathPoint start;
  ZIMMathPoint end;
  std::optional<ZIMMathPoint> middle;
  double length;

  static ZIMStroke Segment(const ZIMMathPoint& iStart, const ZIMMathPoint& iEnd);
  /// The side in the plane z = iZ.
  static ZIMStroke AtLevel(const ZIMProfileSide& iSide, double iZ);
};

/// The p-curve, with the stroke's parameter, of a stroke that lies in the plane.
ZIMPCurve* CreatePlanarCurve(ZIMPlane* iPlane, const ZIMStroke& iStroke);
