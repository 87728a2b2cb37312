#pragma once

#include <array>
#include <optional>

#include "geoops/operands.h"

/// The meeting of two nearly tangent surfaces along two p-curves that run the same way. End 0 is the low end of the
/// p-curves and end 1 the high one. Each end is checked and set, then the operator is run.
class ZIMIntersectionSurSurTg {
 public:
  static constexpr int kSharpEnd = 0;
  static constexpr int kSmoothEnd = 1;
  /// Bit of the answer of CheckAndReconvergeInit.
  static constexpr int kInitConverged = 1;

  ZIMIntersectionSurSurTg(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, ZIMSurface* iSurface1,
                          ZIMSurface* iSurface2, ZIMPCurve* iCurve1, ZIMPCurve* iCurve2,
                          const ZIMSurLimits& iSurfaceLimits1, const ZIMSurLimits& iSurfaceLimits2,
                          const ZIMCrvLimits& iCurveLimits1, const ZIMCrvLimits& iCurveLimits2, ZIMSkillValue iSkill);

  /// kSmoothEnd when the tangent planes agree there within half a degree; a kSharpEnd needs an init.
  int SmoothSharpStatus(int iEnd) const;
  /// Moves the two parameters to a nearby point that the surfaces share within the tolerance, and keeps them for that
  /// end. Leaves them alone, and the bit kInitConverged clear, when there is none.
  int CheckAndReconvergeInit(int iEnd, int iStatus, ZIMSurParam& ioParam1, ZIMSurParam& ioParam2);
  void SetInitType(int iEnd, int iStatus);
  void SetInit(int iEnd, const ZIMSurParam& iParam1, const ZIMSurParam& iParam2);
  /// The gap that may remain between the two surfaces; the resolution by default.
  void SetInputTolerance(double iTolerance) { _Tolerance = iTolerance; }

  /// Throws when there is no curve.
  void Run();
  /// The curve, which starts at end 0, and two new points at its ends. Null before a successful run.
  ZIMEdgeCurve* GetEdgeCurve(ZIMPointOnEdgeCurve*& oStart, ZIMPointOnEdgeCurve*& oEnd) const;

 private:
  struct Side {
    ZIMSurface* surface;
    ZIMPCurve* guide;
    ZIMSurLimits surfaceLimits;
    ZIMCrvLimits guideLimits;
    std::array<ZIMSurParam, 2> ends;
  };

  bool Intersect(bool iTangentMode);

  ZIMGeoFactory* _Factory;
  std::array<Side, 2> _Sides;
  std::array<int, 2> _Statuses{kSmoothEnd, kSmoothEnd};
  double _Tolerance;
  ZIMEdgeCurve* _Result = nullptr;
  std::array<ZIMCrvParam, 2> _ResultEnds;
};
