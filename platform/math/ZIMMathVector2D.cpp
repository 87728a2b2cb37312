/*
 * Measures angles between plane vectors from their cross and dot products.
 */
#include "math/ZIMMathVector2D.h"

#include <algorithm>
#include <ostream>

#include "math/constants.h"

double ZIMMathVector2D::GetSignedAngleTo(const ZIMMathVector2D& iOther) const {
  const double sine = Cross(*this, iOther);
  const double cosine = Dot(*this, iOther);
  // Settles zero vectors and exact opposites here, whatever the sign of the zero sine.
  if (sine == 0) return cosine < 0 ? ZIMPI : 0;
  const double angle = std::atan2(sine, cosine);
  // A tiny negative sine can round to -pi, which the half-open range excludes.
  return angle == -ZIMPI ? ZIMPI : angle;
}

bool ZIMMathVector2D::IsParallel(const ZIMMathVector2D& iOther, double iAngle) const {
  const double angle = GetAngleTo(iOther);
  return std::min(angle, ZIMPI - angle) <= iAngle;
}

std::ostream& operator<<(std::ostream& ioStream, const ZIMMathVector2D& iVector) {
  return ioStream << '(' << iVector[0] << ", " << iVector[1] << ')';
}
