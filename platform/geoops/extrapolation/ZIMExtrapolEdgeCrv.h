#pragma once

#include <memory>
#include <optional>

#include "geoops/operands.h"

enum class ZIMExtrapolDiag {
  kDone = 1,     ///< The border of the box, or the target, was reached.
  kFailed = 2,   ///< The curve could not go beyond its start, or missed the target.
  kPartial = 3,  ///< The curve ends inside the box.
};

/// Extends an edge curve and all its members in place, until one of its p-curves leaves a box or reaches a target.
/// It does not throw for a failure: see the diagnostic.
class ZIMExtrapolEdgeCrv {
 public:
  /// iFrom is on the edge curve, and iDirection is +1 towards its higher parameters.
  ZIMExtrapolEdgeCrv(ZIMEdgeCurve* ioEdgeCurve, ZIMPCurve* iPCurve, const ZIMCrvParam& iFrom, short iDirection,
                     const ZIMSurLimits& iBox, const std::optional<ZIMSurParam>& iTarget);

  /// The creation functions have already called it.
  void Run();

  ZIMExtrapolDiag GetSolutionDiagnostic() const { return _Diagnostic; }
  /// The farthest parameter reached, also after a failure, on the P-CURVE.
  ZIMCrvParam GetCrvParam() const;
  ZIMCrvParam ComputeEndParam() const { return GetCrvParam(); }
  /// The same place on the edge curve.
  ZIMCrvParam GetEdgeCurveParam() const { return _Reached; }

 private:
  ZIMCrvParam OnPCurve(const ZIMCrvParam& iParam) const;
  bool IsInBox(const ZIMCrvParam& iParam) const;
  ZIMCrvParam FindExit(ZIMCrvParam iInside, ZIMCrvParam iOutside) const;
  std::optional<ZIMCrvParam> FindTarget(const ZIMCrvParam& iFrom, const ZIMCrvParam& iTo) const;
  double ChooseStep() const;
  ZIMCrvParam Reach(const ZIMCrvParam& iWanted);
  ZIMExtrapolDiag Advance();

  ZIMEdgeCurve* _EdgeCurve;
  ZIMPCurve* _PCurve;
  ZIMCrvParam _From;
  short _Direction;
  ZIMSurLimits _Box;
  std::optional<ZIMSurParam> _Target;
  ZIMCrvParam _Reached;
  ZIMExtrapolDiag _Diagnostic = ZIMExtrapolDiag::kFailed;
};

/// Extends from iFrom until iPCurve, which lies on iSurface, leaves the box. Runs at once. Null for null input.
std::unique_ptr<ZIMExtrapolEdgeCrv> CreateExtrapolation(ZIMGeoFactory* iFactory, ZIMEdgeCurve* ioEdgeCurve,
                                                        ZIMPCurve* iPCurve, const ZIMPointOnEdgeCurve* iFrom,
                                                        short iDirection, const ZIMSurface* iSurface,
                                                        const ZIMSurLimits& iBox,
                                                        const ZIMSoftwareConfiguration* iConfig);

/// The same until it passes through iTarget on iSurface. iTargetOnOther is that point on the curve's other surface.
std::unique_ptr<ZIMExtrapolEdgeCrv> CreateExtrapolation(ZIMGeoFactory* iFactory, ZIMEdgeCurve* ioEdgeCurve,
                                                        ZIMPCurve* iPCurve, const ZIMPointOnEdgeCurve* iFrom,
                                                        short iDirection, const ZIMSurface* iSurface,
                                                        const ZIMSurParam& iTarget, const ZIMSurParam& iTargetOnOther,
                                                        const ZIMSurLimits& iBox,
                                                        const ZIMSoftwareConfiguration* iConfig);
