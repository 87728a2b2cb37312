/*
 * Holds a p-curve as a spline in space whose first two coordinates are u and v, so evaluation,
 * boxes, copies and streaming go to the spline and results are cut back to two coordinates. The
 * knot range gives the maximal limits, so a change to the knots changes them too. The two edits
 * change the spline first, then record the change in ZIMShapeEdits, then notify the parents. When
 * the maximal limits grow, the curve is followed past its ends to find where it leaves the
 * surface, and that bounds the growth.
 */
#include "geometry/ZIMPNurbs.h"

#include <utility>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/shape_edits.h"
#include "geometry/shape_streaming.h"
#include "math/roots.h"

ZIM_STREAMABLE(ZIMPNurbs);

namespace {

// An excursion that leaves the domain and comes back between two neighbouring samples goes
// unnoticed. More samples narrow that gap but cost more evaluations.
constexpr int kExitSamples = 16;

ZIMSurParam InUV(const ZIMMathPoint& iPoint) { return {iPoint[0], iPoint[1]}; }
ZIMMathVector2D InUV(const ZIMMathVector& iVector) { return {iVector[0], iVector[1]}; }

/// Where the curve, followed from iEnd to iFar, leaves the maximal limits of its surface; iFar if it stays within.
double FindExit(const ZIMPCurve& iCurve, double iEnd, double iFar) {
  const ZIMSurLimits domain = iCurve.GetSurface()->GetMaxLimits();
  const auto depthOutside = [&](double iValue) {
    const ZIMSurParam place = iCurve.EvalSurParam(iValue);
    // Signed depth: negative inside, zero on the border, positive outside. In the domain 0 to 1 by
    // 0 to 1, the place (1.2, 0.5) gives max(-1.2, 0.2, -0.5, -0.5) = 0.2.
    return std::max({domain.GetLowU() - place[0], place[0] - domain.GetHighU(), domain.GetLowV() - place[1],
                     place[1] - domain.GetHighV()});
  };
  // The last sample found within the domain. It brackets the exit together with the first one
  // outside, and is itself the answer when no root is found between them.
  double inside = iEnd;
  for (int step = 1; step <= kExitSamples; ++step) {
    const double value = ValueAtStep(iEnd, iFar, step, kExitSamples);
    // The margin lets a curve that runs along a border go on.
    if (!(depthOutside(value) <= kShapeResolution)) return FindRoot(depthOutside, inside, value).value_or(inside);
    inside = value;
  }
  return iFar;
}

}  // namespace

ZIMPNurbs* ZIMGeoFactory::CreatePNurbs(ZIMSurface* iSurface, const ZIMKnotVector& iKnots,
                                       const std::vector<ZIMSurParam>& iPoles, const std::vector<double>& iWeights) {
  // Bad knots, poles or weights show up as invalid rows, and a spline shrunk to one point is
  // refused as well.
  ZIMPoleRows rows = ZIMSplineCurve::ToRows(ZIMSpline2D{iKnots, iPoles, iWeights});
  if (!iSurface || !rows.IsValid() || rows.IsOnePoint()) return nullptr;
  return Make<ZIMPNurbs>(iSurface, ZIMSplineCurve(std::move(rows)));
}

ZIMPNurbs::ZIMPNurbs(ZIMGeoFactory* iFactory, ZIMSurface* iSurface, ZIMSplineCurve iSpline)
    : ZIMPCurve(iFactory, iSurface), _Spline(std::move(iSpline)) {
  SetRange(GetKnotVector().GetLow(), GetKnotVector().GetHigh());
}

void ZIMPNurbs::Append(bool iAtHighEnd, const ZIMSpline2D& iSpans) {
  // The spline must grow first: the maximal limits are read from its knots, and Extend then widens
  // the current limits over the new spans.
  _Spline.Append(iAtHighEnd, ZIMSplineCurve::ToRows(iSpans));
  ZIMShapeEdits::NoteGrown(this);
  Extend(ZIMCrvLimits(iSpans.knots.GetLow(), iSpans.knots.GetHigh()));
  NotifyParents(false);
}

void ZIMPNurbs::Deform(const ZIMCrvParam& iMoved, const ZIMSurParam& iTarget, const ZIMCrvParam& iFixed) {
  RequireModifiable("deforming a curve");
  // The zero third coordinate keeps the spline in the plane z = 0, on which the cut back to (u, v)
  // relies.
  _Spline.Deform(iMoved.GetValue(), {iTarget[0], iTarget[1], 0}, iFixed.GetValue());
  ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kReshaped);
  NotifyParents(true);
}

ZIMCrvLimits ZIMPNurbs::GetMaxLimits() const {
  return CreateLimits(GetKnotVector().GetLow(), GetKnotVector().GetHigh());
}

ZIMPCrvEvalLocal ZIMPNurbs::EvalUVAt(double iValue, int iOrder) const {
  // A request for the point alone skips the derivatives, which stay at their defaults.
  if (iOrder < 1) return {InUV(_Spline.EvalPoint(iValue))};
  const ZIMCrvEvalLocal local = _Spline.Eval(iValue, iOrder);
  return {InUV(local.point), InUV(local.first), InUV(local.second), InUV(local.third)};
}

ZIMSurLimits ZIMPNurbs::GetUVBox(const ZIMCrvLimits& iLimits) const {
  if (iLimits.IsEmpty()) return {};
  const ZIMMathBox box = _Spline.GetBox(iLimits.GetLowValue(), iLimits.GetHighValue());
  return {InUV(box.GetLow()), InUV(box.GetHigh())};
}

std::vector<double> ZIMPNurbs::GetUVBreaks(const ZIMCrvLimits& iLimits) const {
  return GetKnotVector().GetBreaks(iLimits.GetLowValue(), iLimits.GetHighValue());
}

ZIMPCurve* ZIMPNurbs::CreateCopyOn(ZIMSurface* iSurface) const {
  return iSurface ? WithSameRange(GetFactory()->Make<ZIMPNurbs>(iSurface, _Spline)) : nullptr;
}

ZIMGeometry* ZIMPNurbs::Duplicate(const ZIMImages& iImages) const { return CreateCopyOn(iImages(_Surface)); }

void ZIMPNurbs::Write(ZIMQRXStream& ioStream) const {
  ioStream.WriteLink(_Surface);
  _Spline.GetRows().Write(ioStream);
  WriteRange(ioStream);
}

void ZIMPNurbs::Read(ZIMQRXStream& ioStream) {
  _Surface = ioStream.ReadLink<ZIMSurface>();
  _Spline = ZIMSplineCurve(ZIMPoleRows::Read(ioStream, 1));
  ReadRange(ioStream);
}

void ZIMPNurbs::GrowMaxLimits(double iLow, double iHigh) {
  // The new knots may pass the range asked for by an end span, so the surface's border is sought that far.
  const std::vector<double>& knots = GetKnotVector().GetKnots();
  // The margin is the width of the end span: with first knots 0 and 1 and iLow = -0.5, the border
  // is sought down to -1.5.
  const double farLow = std::max(iLow - (knots[1] - knots[0]), -kShapeInfinite);
  const double farHigh = std::min(iHigh + (knots.back() - knots[knots.size() - 2]), kShapeInfinite);
  // Both exits are worked out before Grow runs, so FindExit follows the old spline continued past
  // its end knots. An end that does not grow passes its own knot as its bound.
  _Spline.Grow(iLow, iHigh,
               {iLow < knots.front() ? FindExit(*this, knots.front(), farLow) : knots.front(),
                iHigh > knots.back() ? FindExit(*this, knots.back(), farHigh) : knots.back()});
}

bool ZIMPNurbs::HasSameDefinition(const ZIMCurve& iOther) const {
  // The cast is unchecked, so the caller must already know that iOther is a ZIMPNurbs.
  const auto& other = static_cast<const ZIMPNurbs&>(iOther);
  return _Surface->HasSameGeometry(other._Surface) && _Spline.GetRows().IsSameAs(other._Spline.GetRows());
}
