#pragma once

// The loci of centres of the planar corners: what the offsets of a p-curve at the radius are in (u, v), and where two
// of them meet.

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMSurParam.h"
#include "math/ZIMMathVector2D.h"

class ZIMPCurve;

/// A p-curve over limits with the offset on one side at the radius: its place, and the place of a centre, at each
/// parameter. A line or a circle in (u, v) is also known in closed form.
class ZIMUVOffset {
 public:
  enum class Form { kLine, kCircle, kOther };

  ZIMUVOffset(const ZIMPCurve* iCurve, const ZIMCrvLimits& iLimits, short iSide, double iRadius);

  Form GetForm() const { return _Form; }
  const ZIMCrvLimits& GetLimits() const { return _Limits; }

  ZIMSurParam EvalPoint(double iParam) const;
  /// The centre at that parameter: the point moved by the radius along the normal on the side; and its derivative.
  ZIMSurParam EvalCentre(double iParam, ZIMMathVector2D* oDerivative = nullptr) const;
  /// Parameters from one limit to the other between which the offset turns little.
  std::vector<double> GetSamples() const;

  /// A line: the locus of centres is the line through this point along the velocity.
  ZIMSurParam GetLineCentreOrigin() const { return _Origin + _Velocity.Normalized().TurnedLeft() * (_Side * _Radius); }
  ZIMMathVector2D GetVelocity() const { return _Velocity; }
  /// A circle: the locus of centres is the circle of this radius about its centre (0 when it is the centre alone).
  ZIMSurParam GetCircleCentre() const { return _Centre; }
  double GetCentreLocusRadius() const { return std::abs(_SignedLocusRadius); }

  /// The foot of a centre of the closed form on the curve, and its parameter within the limits (up to the tolerance,
  /// then clamped); nothing when it falls outside them, or when the centre has no single foot.
  std::optional<double> FindTangencyParam(const ZIMSurParam& iCentre, double iTolerance) const;
  /// The parameter, clamped to the limits, when the place at it is within the tolerance of them.
  std::optional<double> ClampToLimits(double iParam, double iTolerance) const;

 private:
  const ZIMPCurve* _Curve;
  ZIMCrvLimits _Limits;
  short _Side;
  double _Radius;
  Form _Form = Form::kOther;
  // A line: its place at parameter 0 and its velocity. A circle: its centre, angle at 0 and angular rate.
  ZIMSurParam _Origin;
  ZIMMathVector2D _Velocity;
  ZIMSurParam _Centre;
  double _PhaseAtZero = 0;
  double _Rate = 0;
  double _SignedLocusRadius = 0;
};

/// The meeting of two loci of centres in closed form: lines and circles of (u, v).
struct ZIMLocusMeeting {
  std::vector<ZIMSurParam> points;
  /// The loci overlap.
  bool isInfinite = false;
};
ZIMLocusMeeting MeetLineLine(const ZIMSurParam& iOrigin1, const ZIMMathVector2D& iDirection1,
                             const ZIMSurParam& iOrigin2, const ZIMMathVector2D& iDirection2, double iTolerance);
ZIMLocusMeeting MeetLineCircle(const ZIMSurParam& iOrigin, const ZIMMathVector2D& iDirection,
                               const ZIMSurParam& iCentre, double iRadius, double iTolerance);
ZIMLocusMeeting MeetCircleCircle(const ZIMSurParam& iCentre1, double iRadius1, const ZIMSurParam& iCentre2,
                                 double iRadius2, double iTolerance);

/// The crossings of two offsets of any form: their sampled polylines give starts, which a bounded Newton converges.
/// Each answer is a pair of parameters. Throws a ZIMGeometricObjectsInternalError when a start does not converge.
std::vector<std::array<double, 2>> CrossOffsets(const ZIMUVOffset& iOffset1, const ZIMUVOffset& iOffset2,
                                                double iTolerance);
/// The parameters where the offset of any form passes at the radius from the point: sign changes of the squared
/// distance less the squared radius, converged by a bounded Newton kept within its bracket.
std::vector<double> CrossOffsetWithCircle(const ZIMUVOffset& iOffset, const ZIMSurParam& iPoint, double iRadius,
                                          double iTolerance);
