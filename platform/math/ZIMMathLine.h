#pragma once

#include "math/ZIMMathDirection.h"
#include "math/ZIMMathPoint.h"

/// An oriented straight line, parametrised by arc length from its origin. The x axis by default.
class ZIMMathLine {
 public:
  ZIMMathLine() = default;
  ZIMMathLine(const ZIMMathPoint& iOrigin, const ZIMMathVector& iDirection)
      : _Origin(iOrigin), _Direction(iDirection) {}
  ZIMMathLine(const ZIMMathPoint& iFrom, const ZIMMathPoint& iTo) : _Origin(iFrom), _Direction(iTo - iFrom) {}

  const ZIMMathPoint& GetOrigin() const { return _Origin; }
  const ZIMMathDirection& GetDirection() const { return _Direction; }
  ZIMMathPoint EvalPoint(double iParam) const { return _Origin + iParam * _Direction; }

 private:
  ZIMMathPoint _Origin;
  ZIMMathDirection _Direction;
};

/// The parameter of the foot of iPoint on iLine.
inline double Projection(const ZIMMathPoint& iPoint, const ZIMMathLine& iLine) {
  return Dot(iPoint - iLine.GetOrigin(), iLine.GetDirection());
}

inline double Distance(const ZIMMathPoint& iPoint, const ZIMMathLine& iLine) {
  return Cross(iPoint - iLine.GetOrigin(), iLine.GetDirection()).Norm();
}

/// Where two lines come nearest.
struct ZIMMathLineDistance {
  double distance = 0;
  double parameter1 = 0;
  double parameter2 = 0;
  bool isUnique = false;  ///< False for parallel lines; parameter1 is then 0.
};

ZIMMathLineDistance Distance(const ZIMMathLine& iLine1, const ZIMMathLine& iLine2);
