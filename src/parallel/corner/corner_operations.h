#pragma once

// The few platform operations on bodies that the steps of the shell corner chain together. Every body answered is a
// new body of the factory, the caller's, unless said otherwise.

#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "topology/ZIMTopData.h"
#include "topology/topology_types.h"

/// The lay-down of the body on the carrier: its result, which may be the body itself; null when nothing lies on it.
ZIMBody* LayBodyOn(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody, ZIMBody* iCarrier);
/// The intersection of two wire bodies, or of a wire body and a shell: an empty body when they do not meet.
ZIMBody* IntersectBodies(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody1, ZIMBody* iBody2);
/// A square sheet of the plane through the point, of that normal, reaching iHalfSize from it; null for a zero normal.
ZIMBody* CreatePlaneSkin(ZIMGeoFactory* iFactory, const ZIMMathPoint& iOrigin, const ZIMMathVector& iNormal,
                         double iHalfSize);
/// A new body that holds the domain, which it shares.
ZIMBody* CreateBodyHolding(ZIMGeoFactory* iFactory, ZIMDomain* iDomain);
/// The least distance between the points of a body of points and the cells of another body; infinite when either
/// has nothing to measure.
double DistanceFromPoints(const ZIMBody* iPoints, const ZIMBody* iOther);
/// Removes the body unless it is null or one of those to keep.
void RemoveUnless(ZIMGeoFactory* iFactory, ZIMBody* iBody, const ZIMBody* iKeep1, const ZIMBody* iKeep2 = nullptr);
