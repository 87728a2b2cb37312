#pragma once

// Closed chains of p-curves on one surface. Where one curve does not end at the start of the next (a gap, or the
// stretch of (u, v) at a pole), a straight segment closes the chain.

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "geoops/operands.h"

/// A p-curve walked from start to end, which may be downwards.
struct ZIMLoopArc {
  const ZIMPCurve* curve = nullptr;
  ZIMCrvParam start;
  ZIMCrvParam end;
};

/// How often the loop turns counter-clockwise round a point of (u, v) that is not on it.
int WindingNumber(const ZIMSurParam& iParam, std::span<const ZIMLoopArc> iLoop);

/// The same, counted from the crossings of a ray from the point with the arcs in its way, iBoxes holding
/// ZIMPCurve::GetUVBox of each arc's stretch: only the arcs and gaps whose boxes the ray meets are evaluated. Nothing
/// when that is not plain: an arc in the ray's way is neither straight nor a circle, one whose box proves nothing (not
/// a p-line, a p-circle or a spline) is in the loop, or each ray tried passes within rounding of an end, a tangent or
/// the point itself; the walk round the point then tells.
std::optional<int> FindWindingNumberByRay(const ZIMSurParam& iParam, std::span<const ZIMLoopArc> iLoop,
                                          std::span<const ZIMSurLimits> iBoxes);

/// The area enclosed in (u, v), positive counter-clockwise.
double SignedAreaInUV(std::span<const ZIMLoopArc> iLoop);

/// The position of a point against a loop, which may turn either way.
class ZIMPositionPtLoop {
 public:
  static constexpr int kInside = 1;
  static constexpr int kOutside = -1;
  static constexpr int kOnLoop = 0;

  /// iTolerance is a length in space. Throws when the three arrays differ in size or a curve is null.
  ZIMPositionPtLoop(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, const ZIMSurParam& iParam,
                    const std::vector<ZIMPCurve*>& iCurves, const std::vector<ZIMCrvParam>& iStarts,
                    const std::vector<ZIMCrvParam>& iEnds, double iTolerance);

  void Run();
  int GetPosition() const { return _Position; }

 private:
  ZIMSurParam _Param;
  std::vector<ZIMLoopArc> _Loop;
  double _Tolerance;
  int _Position = kOutside;
};

/// The sense in which a loop turns.
class ZIMOrientationLoop {
 public:
  explicit ZIMOrientationLoop(std::vector<ZIMLoopArc> iLoop);

  void Run();
  /// +1 counter-clockwise in (u, v), else -1.
  short GetOrientation() const { return _Orientation; }

 private:
  std::vector<ZIMLoopArc> _Loop;
  short _Orientation = 1;
};

/// Null for an empty loop. The operator needs Run().
std::unique_ptr<ZIMOrientationLoop> ZIMCreateOrientationLoop(ZIMGeoFactory* iFactory,
                                                             const ZIMSoftwareConfiguration* iConfig,
                                                             const std::vector<ZIMPCurve*>& iCurves,
                                                             const std::vector<ZIMCrvParam>& iStarts,
                                                             const std::vector<ZIMCrvParam>& iEnds);
