#pragma once

#include <optional>
#include <vector>

#include "geoops/intersection/surfaces/ZIMPairContact.h"

/// One way in which the intersection leaves a point.
struct ZIMDeparture {
  ZIMMarchNode start;
  /// The end of the first step, where the tangent is not enough to find it.
  std::optional<ZIMMarchNode> second;
  double firstStep = 0;
  /// 0 along a curve of tangency.
  int signature = 0;
  bool isTaken = false;
};

/// A side of a box that is a single point of space.
struct ZIMPairPole {
  int unknown;  ///< the one that is constant along that side
  bool isHigh;
};

/// Finds the departures from a point of the intersection, whether or not they enter the boxes.
class ZIMDepartureFinder {
 public:
  /// The tracers are those of the pair and of its valleys.
  ZIMDepartureFinder(const ZIMSurfacePair& iPair, const ZIMCurveTracer& iCrossings, const ZIMCurveTracer& iValleys)
      : _Pair(iPair), _Crossings(iCrossings), _Valleys(iValleys) {}

  /// Where the surfaces cross: the positive one, then the negative one.
  std::vector<ZIMDeparture> FromCrossing(const ZIMMarchNode& iNode) const;
  /// Where they are tangent: none at an isolated contact or where they coincide, four at a saddle.
  std::vector<ZIMDeparture> FromTangency(const ZIMPairContact& iContact) const;
  /// Where a pole lies on the other surface. Each departure has its own value of the free parameter.
  std::vector<ZIMDeparture> FromPole(const ZIMPairPole& iPole, const ZIMPairPoint& iPoint) const;

 private:
  struct PoleRing;

  double GetFeatureSize(const ZIMPairContact& iContact) const;
  std::vector<ZIMDeparture> ProbeAround(const ZIMPairContact& iContact) const;
  /// The departures that a ring of that radius round a point of tangency meets. oMeetsOther tells whether it also met
  /// a crossing that does not come from the point.
  std::vector<ZIMDeparture> ProbeRing(const ZIMPairContact& iContact, double iRadius, bool& oMeetsOther) const;
  /// Whether the crossing through iProbe, on the ring round a point of tangency, comes from iStart.
  bool RunsThrough(const ZIMPairPoint& iStart, const ZIMPairPoint& iProbe) const;
  /// Turns a start on a curve of tangency to the tangent of that curve there. False where the start is not on one.
  bool AdoptValleyTangent(ZIMMarchNode& ioStart) const;
  /// Turns a start to the nearest direction along which the gap at the contact has no curvature, where one lies within
  /// the first turn of its tangent: where the curvatures tell a direction, it is better than the one of the chord.
  void AdoptFlatDirection(const ZIMPairContact& iContact, ZIMMarchNode& ioStart) const;
  std::optional<ZIMDeparture> Towards(const ZIMPairPoint& iStart, const ZIMPairPoint& iProbe, bool iIsTangent) const;

  const ZIMSurfacePair& _Pair;
  const ZIMCurveTracer& _Crossings;
  const ZIMCurveTracer& _Valleys;
};
