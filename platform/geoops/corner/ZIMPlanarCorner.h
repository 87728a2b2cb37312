#pragma once

#include <array>
#include <vector>

#include "geoops/ZIMResultCursor.h"
#include "geoops/operands.h"

class ZIMPCircle;

/// Base of the corners in the (u, v) of a surface: circles of a radius tangent to two p-curves of it, or passing
/// through a point of it and tangent to a p-curve. Distances, sides and angles are those of (u, v), so on a plane,
/// whose parameters are lengths, they are those of space. A side is +1 when the centre lies on the left of the p-curve
/// in (u, v), seen along its parameter, and -1 on its right.
///
/// The circles are listed by increasing parameter on the first curve input; circles whose centres are within the
/// resolution are one. A circle whose tangency points are not within the limits set, up to the resolution, is not one;
/// a circle whose two tangency points are one (a null arc) is dropped unless KeepNullArcs was called.
class ZIMPlanarCorner {
 public:
  /// One circle: its centre, and per input its tangency place in (u, v) and, for a curve, its parameter.
  struct Solution {
    ZIMSurParam centre;
    std::array<ZIMSurParam, 2> tangencies;
    std::array<double, 2> params{};
  };

  ZIMPlanarCorner(const ZIMPlanarCorner&) = delete;
  ZIMPlanarCorner& operator=(const ZIMPlanarCorner&) = delete;
  virtual ~ZIMPlanarCorner() = default;

  /// Keeps the circles whose two tangency points are within the resolution of each other.
  void KeepNullArcs() { _KeepNullArcs = true; }
  /// Computes the circles anew; goes before the first.
  virtual void Run() = 0;

  /// The last run met a continuum of centres (the two loci of centres overlap); those circles are not listed.
  bool HasInfiniteSolutions() const { return _HasInfiniteSolutions; }
  int GetNbOfSolutions() const { return _Solutions.Size(); }
  void Beginning() { _Solutions.Beginning(); }
  /// Moves to the next circle; false after the last.
  bool Next() { return _Solutions.Next(); }
  double GetRadius() const { return _Radius; }
  ZIMSurface* GetSurface() const { return _Surface; }

  /// A new point of the factory on the surface, where the current circle touches that curve (for a point input, the
  /// point itself); null for a curve that is not an input, and without a current circle.
  ZIMPointOnSurface* GetTangencyPoint(const ZIMPCurve* iCurve) const;
  /// A new circle of the factory on the surface: the shorter arc between the two tangency points of the current circle,
  /// counter-clockwise in (u, v), its start angle in [0, 2 pi); for a null arc, the whole circle from its tangency
  /// point. Null without a current circle.
  ZIMPCircle* GetCircle() const;

 protected:
  /// iOrderingInput is the input whose parameter orders the circles.
  ZIMPlanarCorner(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, ZIMSurface* iSurface,
                  double iRadius, int iOrderingInput)
      : _Factory(iFactory), _Config(iConfig), _Surface(iSurface), _Radius(iRadius), _OrderingInput(iOrderingInput) {}

  /// The input that iCurve is (0 or 1), or -1.
  virtual int GetInputIndex(const ZIMPCurve* iCurve) const = 0;
  /// Orders and merges the circles found, drops those that the options exclude, and goes before the first.
  void SetSolutions(std::vector<Solution> iFound, bool iHasInfiniteSolutions);

  ZIMGeoFactory* _Factory;
  const ZIMSoftwareConfiguration* _Config;
  ZIMSurface* _Surface;
  double _Radius;
  bool _KeepNullArcs = false;

 private:
  int _OrderingInput;
  bool _HasInfiniteSolutions = false;
  ZIMResultCursor<Solution> _Solutions;
};
