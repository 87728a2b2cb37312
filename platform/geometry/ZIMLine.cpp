/*
 * Implements a straight curve as an origin plus a unit direction times the parameter, so
 * parameters measure distance along it. The creations turn down unusable input with null before
 * anything is made, and the constructor relies on the direction it gets being of unit length.
 */
#include "geometry/ZIMLine.h"

#include "geometry/ZIMGeoFactory.h"
#include "geometry/shape_streaming.h"

ZIM_STREAMABLE(ZIMLine);

ZIMLine* ZIMGeoFactory::CreateLine(const ZIMMathPoint& iStart, const ZIMMathPoint& iEnd) {
  const double length = iStart.DistanceTo(iEnd);
  if (!IsBounded(iStart) || !IsUsableLength(length)) return nullptr;
  // From (0, 0, 0) to (3, 4, 0) the length is 5, the direction (0.6, 0.8, 0) and the range 0 to 5.
  return Make<ZIMLine>(iStart, (iEnd - iStart) / length, 0, length);
}

ZIMLine* ZIMGeoFactory::CreateLine(const ZIMMathPoint& iOrigin, const ZIMMathDirection& iDirection) {
  if (!IsBounded(iOrigin) || !IsUnit(iDirection)) return nullptr;
  return Make<ZIMLine>(iOrigin, iDirection, -kShapeInfinite, kShapeInfinite);
}

ZIMLine::ZIMLine(ZIMGeoFactory* iFactory, const ZIMMathPoint& iOrigin, const ZIMMathVector& iUnitDirection, double iLow,
                 double iHigh)
    : ZIMCurve(iFactory), _Origin(iOrigin), _Direction(iUnitDirection) {
  SetRange(iLow, iHigh);
}

ZIMCrvLimits ZIMLine::GetMaxLimits() const { return CreateLimits(-kShapeInfinite, kShapeInfinite); }

ZIMCrvEvalLocal ZIMLine::EvalAt(double iValue, int iOrder) const {
  return {_Origin + _Direction * iValue, iOrder > 0 ? _Direction : ZIMMathVector()};
}

double ZIMLine::GetLength(const ZIMCrvParam& iA, const ZIMCrvParam& iB) const { return std::abs(iB - iA); }

ZIMMathBox ZIMLine::GetBox(const ZIMCrvLimits& iLimits) const {
  ZIMMathBox box;
  if (iLimits.IsEmpty()) return box;
  // The two ends suffice for a straight piece; empty limits have returned the box as constructed.
  box.AddInside(EvalPoint(iLimits.GetLow()));
  box.AddInside(EvalPoint(iLimits.GetHigh()));
  return box;
}

std::optional<ZIMMathLine> ZIMLine::GetMathLine() const { return ZIMMathLine(_Origin, _Direction); }

ZIMGeometry* ZIMLine::Duplicate(const ZIMImages&) const {
  return GetFactory()->Make<ZIMLine>(_Origin, _Direction, GetStartLimit().GetValue(), GetEndLimit().GetValue());
}

void ZIMLine::Write(ZIMQRXStream& ioStream) const {
  ioStream.PutPoint(_Origin);
  WriteUnitVector(ioStream, _Direction);
  WriteRange(ioStream);
}

void ZIMLine::Read(ZIMQRXStream& ioStream) {
  // The order of reading must match Write: origin, direction, range.
  _Origin = ReadPosition(ioStream);
  _Direction = ReadUnitVector(ioStream);
  ReadRange(ioStream);
}

bool ZIMLine::HasSameDefinition(const ZIMCurve& iOther) const {
  // The cast is unchecked, so the caller must pass another ZIMLine.
  const auto& other = static_cast<const ZIMLine&>(iOther);
  // Ranges are not compared. The same straight line with a shifted origin or the opposite
  // direction counts as different, since its parameters fall on other points.
  return _Origin.DistanceTo(other._Origin) <= kShapeRounding &&
         (_Direction - other._Direction).Norm() <= kShapeRounding;
}
