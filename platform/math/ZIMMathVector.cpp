#include "math/ZIMMathVector.h"

#include <algorithm>
#include <ostream>

#include "math/constants.h"

ZIMMathVector ZIMMathVector::GetOrthogonal() const {
  int weakest = 0;
  for (int axis = 1; axis < 3; ++axis) {
    if (std::abs(_Coord[axis]) < std::abs(_Coord[weakest])) weakest = axis;
  }
  ZIMMathVector across;
  across[weakest] = 1;
  if (SquareNorm() < std::numeric_limits<double>::min()) return {0, 1, 0};
  const ZIMMathVector unit = Normalized();
  return (across - unit[weakest] * unit).Normalized();
}

double ZIMMathVector::GetAngleTo(const ZIMMathVector& iOther) const {
  const double sine = Cross(*this, iOther).Norm();
  const double cosine = Dot(*this, iOther);
  return sine == 0 && cosine == 0 ? 0 : std::atan2(sine, cosine);
}

double ZIMMathVector::GetAngleTo(const ZIMMathVector& iOther, const ZIMMathVector& iNormal) const {
  const double angle = GetAngleTo(iOther);
  if (Dot(Cross(*this, iOther), iNormal) >= 0) return angle;
  return ZIM2PI - angle < ZIM2PI ? ZIM2PI - angle : 0;
}

bool ZIMMathVector::IsParallel(const ZIMMathVector& iOther, double iAngle) const {
  const double angle = GetAngleTo(iOther);
  return std::min(angle, ZIMPI - angle) <= iAngle;
}

ZIMMathVector ZIMDerivNormedVector(const ZIMMathVector& iV, const ZIMMathVector& iDerivative) {
  const double norm = iV.Norm();
  if (norm == 0) return {};
  const ZIMMathVector unit = iV / norm;
  return (iDerivative - Dot(iDerivative, unit) * unit) / norm;
}

std::ostream& operator<<(std::ostream& ioStream, const ZIMMathVector& iVector) {
  return ioStream << '(' << iVector[0] << ", " << iVector[1] << ", " << iVector[2] << ')';
}
