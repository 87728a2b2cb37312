/*
 * Measures how a section moves and finds where its arc runs backwards against its centre. The
 * twist search rules out degenerate sections first, then tests the two contacts, and the arc
 * between them last.
 */
#include "geoops/connect/ZIMCrossSection.h"

#include <cmath>

#include "geoops/connect/connect_tolerances.h"

namespace {

/// Normals whose sum is shorter than this are opposite.
constexpr double kLeastBisector = 1e-3;

}  // namespace

double ZIMCrossSection::GetSpeed() const {
  return std::sqrt((contacts[0].rate.SquareNorm() + contacts[1].rate.SquareNorm() + center.rate.SquareNorm()) / 3);
}

bool ZIMCrossSection::IsDegenerate() const {
  return GetChord().Norm() < kConnectResolution || (GetNormal(0) + GetNormal(1)).Norm() < kLeastBisector;
}

std::optional<ZIMConnectTwistKind> ZIMCrossSection::FindTwist() const {
  // Coincident or opposite contacts would bring sine, a divisor below, close to 0.
  if (IsDegenerate()) return std::nullopt;
  const ZIMMathVector across = Cross(GetNormal(1), GetNormal(0));
  const double sine = across.Norm(), cosine = Dot(GetNormal(0), GetNormal(1));
  const double signedSpeed = Dot(center.rate, across) / sine;
  const double speed = std::abs(signedSpeed);
  if (speed < kConnectLeastSpeed) return std::nullopt;

  const ZIMMathVector forward = across / std::copysign(sine, signedSpeed);
  const double speed0 = Dot(contacts[0].rate, forward), speed1 = Dot(contacts[1].rate, forward);
  if (speed0 < -kConnectLeastSpeed) return ZIMConnectTwistKind::kTrack0;
  if (speed1 < -kConnectLeastSpeed) return ZIMConnectTwistKind::kTrack1;

  // At the angle φ from the first contact, the arc advances at speed + a cos φ + b sin φ.
  const double a = speed0 - speed, b = (speed1 - speed - a * cosine) / sine;
  // The minimum, speed - hypot(a, b), counts only if its angle lies between the contacts. With
  // speed 1, both contacts at rest and a right angle, a = b = -1 gives 1 - √2, about -0.41, at 45
  // degrees.
  const bool slowestIsOnArc = b < 0 && a * sine - b * cosine < 0;
  if (slowestIsOnArc && speed - std::hypot(a, b) < -kConnectLeastSpeed) return ZIMConnectTwistKind::kInner;
  return std::nullopt;
}
