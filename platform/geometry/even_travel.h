#pragma once

// Curves whose point moves evenly with the parameter: a line at a constant speed, or a circle at a constant rate of
// turn. The distance between two such curves at equal parameters has a closed bound, where it would be sampled.

#include <optional>

#include "geometry/ZIMCurve.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"

/// centre + velocity × t for a line; for a turn, centre + first × cos(phase + rate × t) + second × sin(phase + rate ×
/// t). In exact arithmetic, the curve's evaluation is this point.
struct ZIMEvenTravel {
  bool isTurning = false;
  ZIMMathPoint centre{};
  ZIMMathVector first{};  ///< The velocity of a line.
  ZIMMathVector second{};
  double phase = 0;
  double rate = 0;
};

/// Whether the curve is a straight line whose points move in proportion to the parameter: a line, or a p-line on a
/// plane or along a ruling of a cylinder or a cone (of a derived surface over one too).
bool IsEvenLine(const ZIMCurve& iCurve);

/// The travel of a p-line on a plane, of a p-circle on a plane, and of an isoparametric p-line that runs along a
/// parallel or a meridian of a surface of revolution (a derived surface evaluates as its basic one); nothing for
/// any other curve.
std::optional<ZIMEvenTravel> GetEvenTravel(const ZIMCurve& iCurve);

/// The same travel at the parameter iOffset + iScale × t, as t.
ZIMEvenTravel ComposeWithAffine(const ZIMEvenTravel& iTravel, double iOffset, double iScale);

/// At least the largest distance between the points of two turns at one parameter, for the parameters between iLow
/// and iHigh, as exact arithmetic gives it from their definitions; nothing unless both turn. Two circles about one
/// centre, turned at one rate from one phase, are that distance apart all along: the bound is that distance.
std::optional<double> BoundTurnsApart(const ZIMEvenTravel& iA, const ZIMEvenTravel& iB, double iLow, double iHigh);

/// The same for two turns or two lines; for lines it is that largest distance, at an end. Nothing for a line and a
/// turn.
std::optional<double> BoundApart(const ZIMEvenTravel& iA, const ZIMEvenTravel& iB, double iLow, double iHigh);

/// At least how far the evaluation of the curve of a travel may fall from its exact point through rounding, for the
/// parameters between iLow and iHigh.
double BoundRoundingOf(const ZIMEvenTravel& iTravel, double iLow, double iHigh);
