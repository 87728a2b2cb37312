/*
 * Wraps a ZIMSplineCurve as a curve object whose maximal limits are read from the knots. The
 * factory methods answer null for input they refuse, and interpolation ends in CreateNurbsCurve,
 * so that a fitted spline passes the same checks as given poles. Evaluation and boxes forward to
 * the spline. An edit changes the spline first, then notes the change with ZIMShapeEdits and
 * notifies the parents.
 */
#include "geometry/ZIMNurbsCurve.h"

#include <utility>

#include "base/fault_injection.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/shape_edits.h"
#include "geometry/shape_streaming.h"
#include "geometry/spline_fitting.h"

ZIM_STREAMABLE(ZIMNurbsCurve);

ZIMNurbsCurve* ZIMGeoFactory::CreateNurbsCurve(const ZIMKnotVector& iKnots, const std::vector<ZIMMathPoint>& iPoles,
                                               const std::vector<double>& iWeights) {
  if (ZIM_FAULT_ANSWER()) return nullptr;
  // A curve is a single row of poles, hence the 1 here and in Read.
  ZIMPoleRows rows = ZIMPoleRows::From(iKnots, 1, iPoles, iWeights);
  if (!rows.IsValid() || rows.IsOnePoint()) return nullptr;
  return Make<ZIMNurbsCurve>(ZIMSplineCurve(std::move(rows)));
}

ZIMNurbsCurve* ZIMGeoFactory::CreateInterpolation(const std::vector<ZIMMathPoint>& iPoints,
                                                  const std::vector<ZIMMathVector>& iTangents) {
  if (ZIM_FAULT_ANSWER()) return nullptr;
  const bool hasAllTangents = iTangents.size() == iPoints.size();
  // Accepts no tangents, one for each point, or two for the ends. With exactly two points, two
  // tangents count as one for each.
  if (iPoints.size() < 2 || !(hasAllTangents || iTangents.empty() || iTangents.size() == 2)) return nullptr;
  for (const ZIMMathVector& tangent : iTangents) {
    if (!tangent.IsFinite() || tangent.Norm() <= kShapeRounding) return nullptr;
  }

  // Each parameter is the sum of the chords so far: (0, 0, 0), (3, 0, 0), (3, 4, 0) get 0, 3 and
  // 7.
  std::vector<ZIMSample3D> samples{{0, iPoints.front()}};
  for (std::size_t i = 1; i < iPoints.size(); ++i) {
    const double chord = iPoints[i].DistanceTo(iPoints[i - 1]);
    if (!IsUsableLength(chord) || !IsBounded(samples.back().param + chord)) return nullptr;
    samples.push_back({samples.back().param + chord, iPoints[i]});
  }
  for (std::size_t i = 0; i < iTangents.size(); ++i) {
    (hasAllTangents || i == 0 ? samples[i] : samples.back()).first = iTangents[i].Normalized();
  }
  const ZIMSpline3D spline = hasAllTangents      ? FitSpline(samples, ZIMFitOrder::kFirstDerivative)
                             : iTangents.empty() ? FitSpline(samples, ZIMFitOrder::kPoints)
                                                 : FitClampedCubic(samples);
  return CreateNurbsCurve(spline.knots, spline.poles);
}

ZIMNurbsCurve::ZIMNurbsCurve(ZIMGeoFactory* iFactory, ZIMSplineCurve iSpline)
    : ZIMCurve(iFactory), _Spline(std::move(iSpline)) {
  // A new curve starts with its whole knot range as current limits; Duplicate then puts back the
  // narrower range of its source.
  SetRange(GetKnotVector().GetLow(), GetKnotVector().GetHigh());
}

ZIMSpline3D ZIMNurbsCurve::GetDefinition() const {
  return {GetKnotVector(), _Spline.GetRows().GetPoles(), _Spline.GetRows().GetWeights()};
}

void ZIMNurbsCurve::Append(bool iAtHighEnd, const ZIMSpline3D& iSpans) {
  // Comes first because it raises when the spans do not meet the curve, and then nothing has been
  // noted, widened or notified.
  _Spline.Append(iAtHighEnd, ZIMSplineCurve::ToRows(iSpans));
  ZIMShapeEdits::NoteGrown(this);
  Extend(ZIMCrvLimits(iSpans.knots.GetLow(), iSpans.knots.GetHigh()));
  NotifyParents(false);
}

void ZIMNurbsCurve::Deform(const ZIMCrvParam& iMoved, const ZIMMathPoint& iTarget, const ZIMCrvParam& iFixed) {
  RequireModifiable("deforming a curve");
  _Spline.Deform(iMoved.GetValue(), iTarget, iFixed.GetValue());
  ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kReshaped);
  NotifyParents(true);
}

ZIMCrvLimits ZIMNurbsCurve::GetMaxLimits() const {
  return CreateLimits(GetKnotVector().GetLow(), GetKnotVector().GetHigh());
}

ZIMCrvEvalLocal ZIMNurbsCurve::EvalAt(double iValue, int iOrder) const { return _Spline.Eval(iValue, iOrder); }

ZIMMathBox ZIMNurbsCurve::GetBox(const ZIMCrvLimits& iLimits) const {
  // Empty limits get a default box before their ends are asked for.
  return iLimits.IsEmpty() ? ZIMMathBox() : _Spline.GetBox(iLimits.GetLowValue(), iLimits.GetHighValue());
}

std::vector<double> ZIMNurbsCurve::GetBreaks(const ZIMCrvLimits& iLimits) const {
  return GetKnotVector().GetBreaks(iLimits.GetLowValue(), iLimits.GetHighValue());
}

ZIMGeometry* ZIMNurbsCurve::Duplicate(const ZIMImages&) const {
  return WithSameRange(GetFactory()->Make<ZIMNurbsCurve>(_Spline));
}

void ZIMNurbsCurve::Write(ZIMQRXStream& ioStream) const {
  _Spline.GetRows().Write(ioStream);
  WriteRange(ioStream);
}

void ZIMNurbsCurve::Read(ZIMQRXStream& ioStream) {
  // The spline is replaced before the range is read, so that GetMaxLimits already answers from the
  // new knots.
  _Spline = ZIMSplineCurve(ZIMPoleRows::Read(ioStream, 1));
  ReadRange(ioStream);
}

void ZIMNurbsCurve::GrowMaxLimits(double iLow, double iHigh) { _Spline.Grow(iLow, iHigh); }

bool ZIMNurbsCurve::HasSameDefinition(const ZIMCurve& iOther) const {
  // The cast is unchecked: the caller must pass another ZIMNurbsCurve.
  return _Spline.GetRows().IsSameAs(static_cast<const ZIMNurbsCurve&>(iOther)._Spline.GetRows());
}
