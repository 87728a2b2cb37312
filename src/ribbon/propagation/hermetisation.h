#pragma once

// Closes the small gap, overlap or crossing between the tracks of two sections that follow each other.

#include "topology/topology_types.h"

class ZIMMathPoint;
class ZIMTopRib;

/// One side of a joint: the end of the track of a section on a support.
struct ZIMRibTrackEnd {
  ZIMTopRib* ribbon = nullptr;
  int index = 0;
  int support = 0;
  int side = 1;
};

enum class ZIMHermetisationMode {
  kDeform = 0,  ///< the end points of the tracks are moved at once
  kRecord = 1   ///< the ribbon records where they must go, if both sides are on one support of one ribbon
};

/// Finds where two tracks should meet: on the one cell that they lie on, or across the link between their two cells.
/// True when the joint was closed or its data recorded; false also when there is no gap.
bool ComputeHermetizationOnCommonSupport(const ZIMRibTrackEnd& iFirst, const ZIMRibTrackEnd& iSecond,
                                         ZIMHermetisationMode iMode);
bool ComputeHermetizationOnLink(const ZIMRibTrackEnd& iFirst, const ZIMRibTrackEnd& iSecond,
                                ZIMHermetisationMode iMode);

/// The same when one track is a vertex, to which the other is brought. iJoint is the index of the later section.
bool ComputeHermetizationVertexEdgeOnCommonSupport(const ZIMRibTrackEnd& iVertexSide, const ZIMRibTrackEnd& iEdgeSide,
                                                   ZIMHermetisationMode iMode, int iJoint);
bool ComputeHermetizationVertexEdgeOnLink(const ZIMRibTrackEnd& iVertexSide, const ZIMRibTrackEnd& iEdgeSide,
                                          ZIMHermetisationMode iMode, int iJoint);

/// Moves a point to a parameter of an edge curve; false when it lies on none of its curves. The points of ioMacroPoint,
/// which may be null, on the parent of that curve move too.
bool UpdatePoecWithParam(ZIMEdgeCurve* iCurve, const ZIMCrvParam& iParam, ZIMPointOnEdgeCurve* ioPoint,
                         ZIMMacroPoint* ioMacroPoint);

/// The parameter of the point of a curve that is nearest to iPoint. False, with the outputs unchanged, on failure.
bool ZIMTopRibDistanceMin(ZIMGeoFactory* iFactory, const ZIMMathPoint& iPoint, ZIMCurve* iCurve, ZIMCrvParam& oFoot,
                          const ZIMCrvLimits* iLimits = nullptr, double* oDistance = nullptr);
