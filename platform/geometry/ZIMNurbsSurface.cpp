/*
 * Wraps a ZIMSplineSurface as a surface object, with maximal limits taken from the knots in u and
 * v. The pole rows carry the knots in u, while the knots in v travel beside them, which shapes
 * creation, streaming and comparison alike. Evaluation, boxes and growth forward to the spline.
 */
#include "geometry/ZIMNurbsSurface.h"

#include <utility>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/shape_edits.h"
#include "geometry/shape_streaming.h"

ZIM_STREAMABLE(ZIMNurbsSurface);

ZIMNurbsSurface* ZIMGeoFactory::CreateNurbsSurface(const ZIMKnotVector& iKnotsU, const ZIMKnotVector& iKnotsV,
                                                   const std::vector<ZIMMathPoint>& iPoles,
                                                   const std::vector<double>& iWeights) {
  // The number of poles in v follows from the knots in v and tells From how to divide the flat
  // list of poles.
  ZIMPoleRows rows = ZIMPoleRows::From(iKnotsU, iKnotsV.GetNbPoles(), iPoles, iWeights);
  if (!rows.IsValid() || rows.IsOnePoint()) return nullptr;
  return Make<ZIMNurbsSurface>(ZIMSplineSurface(std::move(rows), iKnotsV));
}

ZIMNurbsSurface::ZIMNurbsSurface(ZIMGeoFactory* iFactory, ZIMSplineSurface iSpline)
    : ZIMSurface(iFactory), _Spline(std::move(iSpline)) {
  _Limits = GetMaxLimits();
}

void ZIMNurbsSurface::Append(bool iAtHighEnd, const ZIMSplineSurfaceData& iSpans) {
  _Spline.Append(iAtHighEnd, iSpans);
  ZIMShapeEdits::NoteSpansGained(this);
  // Adding one corner widens u alone, since its v is already a limit. With u from 0 to 10 and v
  // from 0 to 5, an append up to u = 14 adds (14, 0) and leaves v as it was.
  _Limits.AddInside(
      ZIMSurParam(iAtHighEnd ? GetKnotVectorU().GetHigh() : GetKnotVectorU().GetLow(), _Limits.GetLowV()));
}

ZIMSurLimits ZIMNurbsSurface::GetMaxLimits() const {
  return {GetKnotVectorU().GetLow(), GetKnotVectorV().GetLow(), GetKnotVectorU().GetHigh(), GetKnotVectorV().GetHigh()};
}

ZIMSurEvalLocal ZIMNurbsSurface::EvalAt(double iU, double iV, int iOrder) const { return _Spline.Eval(iU, iV, iOrder); }

ZIMMathBox ZIMNurbsSurface::GetBox(const ZIMSurLimits& iLimits) const { return _Spline.GetBox(iLimits); }

std::vector<double> ZIMNurbsSurface::GetBreaksU(const ZIMSurLimits& iLimits) const {
  return GetKnotVectorU().GetBreaks(iLimits.GetLowU(), iLimits.GetHighU());
}

std::vector<double> ZIMNurbsSurface::GetBreaksV(const ZIMSurLimits& iLimits) const {
  return GetKnotVectorV().GetBreaks(iLimits.GetLowV(), iLimits.GetHighV());
}

ZIMGeometry* ZIMNurbsSurface::Duplicate(const ZIMImages&) const {
  // The constructor opens the limits to the full knot ranges, so the current ones are carried over
  // afterwards.
  return WithSameLimits(GetFactory()->Make<ZIMNurbsSurface>(_Spline));
}

void ZIMNurbsSurface::Write(ZIMQRXStream& ioStream) const {
  // The knots in v go first, because Read needs their number of poles before it can read the rows.
  ZIMPoleRows::WriteKnots(ioStream, GetKnotVectorV());
  _Spline.GetRows().Write(ioStream);
  WriteLimits(ioStream);
}

void ZIMNurbsSurface::Read(ZIMQRXStream& ioStream) {
  const ZIMKnotVector knotsV = ZIMPoleRows::ReadKnots(ioStream);
  _Spline = ZIMSplineSurface(ZIMPoleRows::Read(ioStream, knotsV.GetNbPoles()), knotsV);
  ReadLimits(ioStream);
}

void ZIMNurbsSurface::GrowMaxLimits(const ZIMSurLimits& iLimits) { _Spline.Grow(iLimits); }

bool ZIMNurbsSurface::HasSameDefinition(const ZIMSurface& iOther) const {
  const auto& other = static_cast<const ZIMNurbsSurface&>(iOther);
  // IsSameAs compares the rows, which do not hold the knots in v, so these are compared
  // separately.
  return GetKnotVectorV() == other.GetKnotVectorV() && _Spline.GetRows().IsSameAs(other._Spline.GetRows());
}
