/*
 * Finds where a line pierces a surface by Newton's iteration in (u, v), then extends the surface
 * if that point lies beyond its limits. Run() solves on the surface as it stands and changes it
 * only once the point is known to be near enough. On failure the result stays empty, which the
 * getter reports.
 */
#include "geoops/extrapolation/ZIMExtrapolAndReconvergeSharpCrvSur.h"

#include "base/fault_injection.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMTolerance.h"
#include "math/linear_solve.h"

namespace {

constexpr ZIMTolerance kTolerance;
constexpr int kMaxIterations = 30;

/// Newton's iteration, whatever the limits: beyond them a surface evaluates as its extension will.
std::optional<ZIMSurParam> Pierce(const ZIMSurface* iSurface, const ZIMMathLine& iLine, ZIMSurParam iParam) {
  // A point is on the line when both its coordinates in this plane vanish, which gives two
  // equations for the two unknowns u and v.
  const ZIMMathPlane across(iLine.GetOrigin(), iLine.GetDirection());
  const ZIMMathVector x = across.GetFirstDirection();
  const ZIMMathVector y = across.GetSecondDirection();
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    const ZIMSurEvalLocal local = iSurface->Eval(iParam, 1);
    const ZIMMathPoint2D offset = across.GetCoordinates(local.GetPoint());
    if (offset.AsVector().Norm() <= kTolerance.GetProductEpsilon()) return iParam;
    const auto step = SolveLinear<2>({{{Dot(local.GetDerivU(), x), Dot(local.GetDerivV(), x)},
                                       {Dot(local.GetDerivU(), y), Dot(local.GetDerivV(), y)}}},
                                     {-offset[0], -offset[1]});
    // Without a step, as for a singular system where the line runs in the tangent plane, there is
    // nowhere to go on from.
    if (!step) break;
    iParam = iParam + ZIMMathVector2D((*step)[0], (*step)[1]);
  }
  return std::nullopt;
}

}  // namespace

void ZIMExtrapolAndReconvergeSharpCrvSur::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  _Result.reset();
  const std::optional<ZIMSurParam> param = Pierce(_Surface, _Line, _Start);
  if (!param) return;
  const ZIMSurLimits limits = _Surface->GetLimits();
  if (!limits.IsContaining(*param, kTolerance.GetParameterTolerance())) {
    // The extension needed is measured in space from the point clamped to the limits: with u
    // ending at 10, a hit at (12, 5) is compared with (10, 5). Too long a way leaves the surface
    // untouched.
    if (_Surface->EvalPoint(*param).DistanceTo(_Surface->EvalPoint(limits.Clamp(*param))) > _Length) return;
    const bool isReached = _Surface->Extend(ZIMSurLimits(*param));
    // Set before the return, so that a surface that grew but fell short still counts as extended.
    _Extrapolated = _Surface->GetLimits() != limits;
    if (!isReached) return;
  }
  _Result = param;
}

bool ZIMExtrapolAndReconvergeSharpCrvSur::GetReconvergedSurParam(ZIMSurParam& oParam) const {
  if (_Result) oParam = *_Result;
  return _Result.has_value();
}

std::unique_ptr<ZIMExtrapolAndReconvergeSharpCrvSur> ZIMCreateExtrapolAndReconvergeSharpCrvSur(
    ZIMGeoFactory*, const ZIMSoftwareConfiguration*, ZIMSurface* ioSurface, const ZIMSurParam& iStart,
    const ZIMMathLine& iLine, double iLength) {
  return ioSurface ? std::make_unique<ZIMExtrapolAndReconvergeSharpCrvSur>(ioSurface, iStart, iLine, iLength) : nullptr;
}
