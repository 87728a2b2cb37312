#include "math/ZIMMathVector.h"

#include <algorithm>
#include <cmath>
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

namespace {

/// The angles for which a verdict may be plain: below the least angle that the arc tangent gives, and its difference
/// from pi, for a sine at least as large as the cosine (a quarter of pi, but for the rounding of both), and above the
/// rounding of that difference.
constexpr double kMostPlainAngle = 0.78;
constexpr double kLeastPlainAngle = 1e-12;
/// A share of the angle, and an angle, far larger than the rounding of the arc tangent and of its difference from pi.
constexpr double kShareBelow = 1 - 1e-9;
constexpr double kAngleBelow = 1e-14;
/// Cosines from which on their products with such angles are rounded to their last bit and no coarser.
constexpr double kLeastPlainCosine = 1e-280;

}  // namespace

bool ZIMMathVector::IsParallel(const ZIMMathVector& iOther, double iAngle) const {
  const double sine = Cross(*this, iOther).Norm();
  const double cosine = Dot(*this, iOther);
  // Far from parallel, or well within the angle of it, the verdict needs no arc tangent: the arc tangent of a ratio
  // lies below the ratio, and from a quarter turn on when the sine is the larger.
  if (iAngle >= kLeastPlainAngle && iAngle < kMostPlainAngle) {
    if (sine > 0 && sine >= std::abs(cosine)) return false;
    if (std::abs(cosine) >= kLeastPlainCosine) {
      if (cosine > 0 && sine <= cosine * (iAngle * kShareBelow)) return true;
      if (cosine < 0 && sine <= -cosine * ((iAngle - kAngleBelow) * kShareBelow)) return true;
    }
  }
  const double angle = sine == 0 && cosine == 0 ? 0 : std::atan2(sine, cosine);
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
