#pragma once

#include <array>
#include <memory>

#include "geoops/operands.h"

/// Measures how two faces meet along an edge. The vector from each p-curve to the nearest point of the other is split
/// in the frame of the first one's surface. A query with a p-curve answers for that side, and without for the worse.
class ZIMConnectChecker {
 public:
  struct Side {
    const ZIMPCurve* curve;
    ZIMCrvParam start;  ///< The ends of the edge, on the p-curve.
    ZIMCrvParam end;
    short faceSide;  ///< The side of the p-curve, in (u, v), on which the face lies; +1 is the left.
  };

  ZIMConnectChecker(const Side& iSide1, const Side& iSide2) : _Sides{iSide1, iSide2} {}

  /// Also searches between the samples for the extreme values.
  void SetOptimalSamplingMode() { _Refine = true; }
  void Run();

  /// The gap across the edge in the tangent plane: positive opens, negative overlaps.
  double GetMaxTgtGap(const ZIMPCurve* iCurve = nullptr) const;
  double GetMinTgtGap(const ZIMPCurve* iCurve = nullptr) const;
  /// The gap along the normal; never negative.
  double GetMaxNoGap(const ZIMPCurve* iCurve = nullptr) const;
  /// The offset of the two sides along the edge, at each end; never negative.
  void GetSnapping(double& oStart, double& oEnd) const;

 private:
  struct Gaps {
    double maxTangent = 0;
    double minTangent = 0;
    double maxNormal = 0;
  };

  Gaps Measure(const Side& iSide, const Side& iOther) const;
  Gaps GetGaps(const ZIMPCurve* iCurve) const;

  std::array<Side, 2> _Sides;
  std::array<Gaps, 2> _Gaps;
  bool _Refine = false;
};

/// iFaceSide1 and iFaceSide2 are the sides of the p-curves on which the faces lie. Null for null input. The operator
/// needs Run().
std::unique_ptr<ZIMConnectChecker> ZIMCreateConnectChecker(
    ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, const ZIMEdgeCurve* iEdgeCurve,
    const ZIMSurface* iSurface1, const ZIMSurface* iSurface2, const ZIMSurLimits& iLimits1,
    const ZIMSurLimits& iLimits2, const ZIMPointOnEdgeCurve* iStart, const ZIMPointOnEdgeCurve* iEnd,
    const ZIMPCurve* iCurve1, const ZIMPCurve* iCurve2, short iFaceSide1, short iFaceSide2, bool iSmooth);
