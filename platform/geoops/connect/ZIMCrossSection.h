#pragma once

#include <array>
#include <optional>

#include "geometry/ZIMSplineData.h"
#include "geoops/connect/connect_types.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"

/// A point, and its derivative along the path of a connect.
struct ZIMMovingPoint {
  ZIMMathPoint point;
  ZIMMathVector rate;
};

/// Where a section of a connect touches its two inputs, and its centre.
struct ZIMSectionPlaces {
  std::array<ZIMMathPoint, 2> contacts;
  ZIMMathPoint center;
};

/// One section of a connect, in motion: a rational quadratic from one contact to the other, and the ball under it.
struct ZIMCrossSection {
  std::array<ZIMMovingPoint, 2> contacts;
  ZIMMovingPoint center;
  double radius = 0;
  /// The middle pole; the contacts are the end poles, of weight 1.
  ZIMWeightedPoint apex, apexRate;
  /// Whether the section is the ball's arc; a conic section has the same ends and end tangents, and is not.
  bool isCircular = true;

  /// The unit normal of a support at its contact, towards the centre.
  ZIMMathVector GetNormal(int iTrack) const { return (center.point - contacts[iTrack].point) / radius; }
  /// From the first contact to the second.
  ZIMMathVector GetChord() const { return contacts[1].point - contacts[0].point; }
  /// The angle that the section spans at the centre.
  double GetAngle() const { return GetNormal(0).GetAngleTo(GetNormal(1)); }
  /// The quadratic mean of the speeds of the contacts and the centre. It is not 0 even at a cusp of one of them.
  double GetSpeed() const;
  /// The contacts coincide or are opposite, so that the section has no plane.
  bool IsDegenerate() const;

  /// The kind of twist at this section, if any.
  std::optional<ZIMConnectTwistKind> FindTwist() const;
};
