#pragma once

// How an edge curve finds the map and the stretch of a component. Private to the geometry layer. The leader is the
// curve that gives the edge curve its parameter.

#include <optional>

#include "geometry/ZIMEdgeCurve.h"

/// Ties the component to the leader over the longest stretch that they have in common within their limits, running
/// with the component's orientation if it has one. Nothing when there is none.
std::optional<ZIMEdgeCurve::Member> MatchCommonStretch(const ZIMCurve& iLeader, const ZIMCrvLimits& iLeaderLimits,
                                                       const ZIMComponent& iComponent);

/// Ties the component to the leader, ends to ends, however far apart they are. Neither limits are empty.
ZIMEdgeCurve::Member MatchEndsToEnds(const ZIMCurve& iLeader, const ZIMCrvLimits& iLeaderLimits,
                                     const ZIMComponent& iComponent);

/// Whether the member's curve, continued, stays with the leader from an end of its stretch to iValue.
bool StaysWithLeader(const ZIMCurve& iLeader, const ZIMEdgeCurve::Member& iMember, double iValue);

/// Grows the member's stretch to iValue, if that lies beyond it. The map gains nodes there if it needs them; an
/// identity stays one.
void ContinueMatch(const ZIMCurve& iLeader, ZIMEdgeCurve::Member& ioMember, double iValue);
