#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "geometry/ZIMCurve.h"
#include "geoops/distance/nearest_point.h"
#include "math/ZIMFunctionRef.h"

/// Visits the turns of a periodic value that lie within half a period of a range, ascending, each clamped to it. For
/// the angle of a point about a circle, they are the local minima of its distance to that arc.
void VisitClampedTurns(double iValue, double iPeriod, double iLow, double iHigh, ZIMFunctionRef<void(double)> iVisit);

/// The derivative of the unit tangent with respect to length; zero where the curve halts.
ZIMMathVector CurvatureVector(const ZIMCrvEvalLocal& iLocal);

/// A curve within limits, prepared for many questions about distances. The curve must outlive it unchanged.
class ZIMCurveStretch {
 public:
  struct Sample {
    double value = 0;
    ZIMMathPoint point;
    ZIMMathVector tangent;  ///< Of unit length.
    double sag = 0;         ///< How far the curve may stray from the chord to the next sample.
  };

  /// Throws for empty limits.
  ZIMCurveStretch(const ZIMCurve* iCurve, const ZIMCrvLimits& iLimits);

  const ZIMCurve* GetCurve() const { return _Curve; }
  double GetLow() const { return _Low; }
  double GetHigh() const { return _High; }
  bool IsEnd(double iValue) const { return iValue == _Low || iValue == _High; }
  const std::optional<ZIMMathLine>& GetLine() const { return _Line; }
  bool IsLineOrCircle() const { return _Line || _Circle; }
  /// Exact for a line or a circle, else that of the chords.
  double GetRoughLength() const;
  /// From end to end; the curve turns little between two. Kept in the curve's factory while it keeps its shape.
  const std::vector<Sample>& GetSamples() const;
  /// For a line, the part that is abreast of a box, or else its nearest end; any other stretch as it is.
  ZIMCurveStretch ClippedTo(const ZIMMathBox& iBox, double iMargin) const;
  ZIMMathBox GetBox() const { return _Curve->GetBox(ZIMCrvLimits(_Low, _High)); }

  ZIMCurveFoot FootAt(const ZIMMathPoint& iPoint, double iValue) const;
  /// The local minima of the distance, ends included, that are within iReach; by increasing parameter.
  ZIMCurveFeet FindMinima(const ZIMMathPoint& iPoint, double iReach) const;
  /// The local maxima of the distance that are feet of normals.
  std::vector<ZIMCurveFoot> FindMaxima(const ZIMMathPoint& iPoint) const;
  ZIMCurveFoot FindNearest(const ZIMMathPoint& iPoint) const;
  /// The local minimum reached from iStart, between two values in any order.
  double Slide(const ZIMMathPoint& iPoint, double iStart, double iBound1, double iBound2) const;
  double Slide(const ZIMMathPoint& iPoint, double iStart) const { return Slide(iPoint, iStart, _Low, _High); }

 private:
  double GetPeriod() const;
  std::vector<Sample> SampleAnew() const;
  /// The foot on the whole line, or on the turn of the circle that is centred on iNear.
  double Invert(const ZIMMathPoint& iPoint, double iNear) const;
  /// Where the distance is stationary between a sample and the next, at which its slopes differ in sign.
  double FindStationary(const ZIMMathPoint& iPoint, const Sample& iFrom, const Sample& iTo) const;
  ZIMCurveFeet FindSampledMinima(const ZIMMathPoint& iPoint, double iReach) const;
  /// The same on a line or a circle, in closed form.
  ZIMCurveFeet FindExactMinima(const ZIMMathPoint& iPoint, double iReach) const;

  const ZIMCurve* _Curve;
  double _Low;
  double _High;
  std::optional<ZIMMathLine> _Line;
  std::optional<ZIMMathCircle> _Circle;
  double _Speed = 1;                                            // of a line or a circle
  ZIMMathVector _Radial;                                        // of a circle at the low end, of unit length
  ZIMMathVector _Forward;                                       // likewise
  mutable std::shared_ptr<const std::vector<Sample>> _Samples;  // shared with the factory's kept samples
};
