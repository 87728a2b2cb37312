#include "geoops/connect/ZIMConnectInput.h"

#include <algorithm>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "math/linear_solve.h"

namespace {

constexpr int kApproachSteps = 3;

ZIMCrvLimits ToRange(const ZIMCurve& iCurve, const ZIMSurLimits& iBox) {
  return iCurve.CreateLimits(iBox.GetLowU(), iBox.GetHighU());
}

}  // namespace

ZIMGeometry* ZIMConnectInput::GetGeometry() const {
  if (_Surface) return _Surface;
  return _Edge.curve;
}

void ZIMConnectInput::AddRef() const {
  GetGeometry()->AddRef();
  for (const ZIMConnectEdge::Bumper& bumper : _Edge.bumpers) {
    if (bumper.pcurve) bumper.pcurve->AddRef();
  }
}

void ZIMConnectInput::Release() const {
  GetGeometry()->Release();
  for (const ZIMConnectEdge::Bumper& bumper : _Edge.bumpers) {
    if (bumper.pcurve) bumper.pcurve->Release();
  }
}

ZIMConnectInput::Local ZIMConnectInput::Eval(const ZIMSurParam& iParam) const {
  if (_Surface) {
    const ZIMSurEvalLocal local = _Surface->Eval(iParam, 1);
    return {local.GetPoint(), local.GetDerivU(), local.GetDerivV()};
  }
  const ZIMCrvEvalLocal local = _Edge.curve->EvalAt(iParam[0], 1);
  return {local.point, local.first, {}};
}

ZIMSurParam ZIMConnectInput::Approach(const ZIMMathPoint& iPoint, const ZIMSurParam& iStart,
                                      const ZIMSurLimits& iLimits) const {
  ZIMSurParam param = iStart;
  for (int step = 0; step < kApproachSteps; ++step) {
    const auto [point, u, v] = Eval(param);
    const ZIMSmallMatrix<2> metric{{{Dot(u, u), Dot(u, v)}, {Dot(u, v), _Surface ? Dot(v, v) : 1}}};
    const auto move = SolveLinear<2>(metric, {Dot(iPoint - point, u), Dot(iPoint - point, v)});
    if (!move) break;
    param = iLimits.Clamp(param + ZIMMathVector2D((*move)[0], (*move)[1]));
  }
  return param;
}

ZIMSurLimits ZIMConnectInput::GetLimits() const {
  return _Surface ? _Surface->GetLimits() : ToBox(_Edge.curve->GetLimits());
}

ZIMSurLimits ZIMConnectInput::GetMaxLimits() const {
  return _Surface ? _Surface->GetMaxLimits() : ToBox(_Edge.curve->GetMaxLimits());
}

void ZIMConnectInput::Extend(const ZIMSurLimits& iLimits) const {
  if (_Surface) {
    _Surface->Extend(iLimits);
  } else {
    _Edge.curve->Extend(ToRange(*_Edge.curve, iLimits));
  }
}

bool ZIMConnectInput::CanGrowIn(int iCoordinate) const {
  if (!_Surface) return !_Edge.curve->GetMathCircle() && !_Edge.curve->IsClosed();
  return !_Surface->GetCanonicalSurface() && !(iCoordinate == 0 ? _Surface->IsClosedInU() : _Surface->IsClosedInV());
}

int ZIMConnectInput::CountBreaks(const ZIMSurLimits& iLimits) const {
  if (!_Surface) return static_cast<int>(_Edge.curve->GetBreaks(ToRange(*_Edge.curve, iLimits)).size());
  return static_cast<int>(std::max(_Surface->GetBreaksU(iLimits).size(), _Surface->GetBreaksV(iLimits).size()));
}

ZIMSurLimits ZIMConnectInput::ToBox(const ZIMCrvLimits& iLimits) {
  return iLimits.IsEmpty() ? ZIMSurLimits() : ZIMSurLimits(iLimits.GetLowValue(), 0, iLimits.GetHighValue(), 0);
}
