/*
 * Lets a connect treat surfaces, edges, curves and points alike, by giving each a box of u and v,
 * an evaluation and a way to grow. The methods branch on which pointer is set, and ToBox and
 * ToRange translate between the range of a curve and a box. The input holds plain pointers: its
 * constructors take no reference, so whoever keeps one pairs AddRef with Release. Extend is const
 * but changes the geometry itself, which others may share.
 */
#include "geoops/connect/ZIMConnectInput.h"

#include <algorithm>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPoint.h"
#include "geometry/ZIMSurface.h"
#include "math/linear_solve.h"

namespace {

constexpr int kApproachSteps = 3;

// Reads the u sides only; the v of a curve carries nothing.
ZIMCrvLimits ToRange(const ZIMCurve& iCurve, const ZIMSurLimits& iBox) {
  return iCurve.CreateLimits(iBox.GetLowU(), iBox.GetHighU());
}

}  // namespace

ZIMConnectInput::ZIMConnectInput(const ZIMConnectEdge& iEdge, int iFirstUnknown)
    : _Edge(iEdge), _Curve(iEdge.curve), _First(iFirstUnknown) {}

ZIMGeometry* ZIMConnectInput::GetGeometry() const {
  if (_Surface) return _Surface;
  if (_Point) return _Point;
  return _Curve;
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
  if (_Point) return {_Point->GetMathPoint(), {}, {}};
  const ZIMCrvEvalLocal local = _Curve->EvalAt(iParam[0], 1);
  return {local.point, local.first, {}};
}

ZIMMathPoint ZIMConnectInput::EvalPoint(const ZIMSurParam& iParam) const {
  // A surface gives its point alone by the operations of its evaluation; a curve is evaluated as Eval does.
  if (_Surface) return _Surface->EvalPoint(iParam);
  if (_Point) return _Point->GetMathPoint();
  return _Curve->EvalAt(iParam[0], 1).point;
}

// Each step solves the normal equations of the tangents for the move that brings the point
// nearest. On a straight curve of speed 2 with the foot 6 ahead, that is 12 / 4 = 3 in u. There is
// no test of convergence, and a point input returns iStart as it is.
ZIMSurParam ZIMConnectInput::Approach(const ZIMMathPoint& iPoint, const ZIMSurParam& iStart,
                                      const ZIMSurLimits& iLimits) const {
  ZIMSurParam param = iStart;
  if (_Point) return param;
  for (int step = 0; step < kApproachSteps; ++step) {
    const auto [point, u, v] = Eval(param);
    // A curve has no derivative along v, so the 1 keeps the matrix solvable and leaves v where it
    // is.
    const ZIMSmallMatrix<2> metric{{{Dot(u, u), Dot(u, v)}, {Dot(u, v), _Surface ? Dot(v, v) : 1}}};
    const auto move = SolveLinear<2>(metric, {Dot(iPoint - point, u), Dot(iPoint - point, v)});
    // With dependent or vanishing tangents there is no single move, and the last parameter is
    // kept.
    if (!move) break;
    param = iLimits.Clamp(param + ZIMMathVector2D((*move)[0], (*move)[1]));
  }
  return param;
}

ZIMSurLimits ZIMConnectInput::GetLimits() const {
  // A box of one place, not an empty one, which the domain would take as nothing wanted.
  if (_Point) return {0, 0, 0, 0};
  return _Surface ? _Surface->GetLimits() : ToBox(_Curve->GetLimits());
}

ZIMSurLimits ZIMConnectInput::GetMaxLimits() const {
  if (_Point) return {0, 0, 0, 0};
  return _Surface ? _Surface->GetMaxLimits() : ToBox(_Curve->GetMaxLimits());
}

void ZIMConnectInput::Extend(const ZIMSurLimits& iLimits) const {
  if (_Surface) {
    _Surface->Extend(iLimits);
  } else if (_Curve) {
    _Curve->Extend(ToRange(*_Curve, iLimits));
  }
}

bool ZIMConnectInput::CanGrowIn(int iCoordinate) const {
  if (_Point) return false;
  if (!_Surface) return !_Curve->GetMathCircle() && !_Curve->IsClosed();
  // Closure matters only in the direction asked: a surface closed in u can still grow in v.
  return !_Surface->GetCanonicalSurface() && !(iCoordinate == 0 ? _Surface->IsClosedInU() : _Surface->IsClosedInV());
}

int ZIMConnectInput::CountBreaks(const ZIMSurLimits& iLimits) const {
  if (_Point) return 0;
  if (!_Surface) return static_cast<int>(_Curve->GetBreaks(ToRange(*_Curve, iLimits)).size());
  // Takes the larger count, not the sum: 3 breaks in u and 5 in v give 5.
  return static_cast<int>(std::max(_Surface->GetBreaksU(iLimits).size(), _Surface->GetBreaksV(iLimits).size()));
}

ZIMSurLimits ZIMConnectInput::ToBox(const ZIMCrvLimits& iLimits) {
  // An empty range has to stay empty, so that callers can still tell it from a real one.
  return iLimits.IsEmpty() ? ZIMSurLimits() : ZIMSurLimits(iLimits.GetLowValue(), 0, iLimits.GetHighValue(), 0);
}
