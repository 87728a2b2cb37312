#pragma once

#include "ribbon/model/ribbon_types.h"

class ZIMPointOnCurve;
class ZIMTopData;

/// Copies a track edge into the body: a new edge on the same edge curve, with the same orientation, bounded by new
/// vertices at the points of iFirst and iSecond on that curve, which need not be the edge's own ends. What could be
/// made stays in the body when a step fails.
void CreateTrackAndVertices(ZIMBody* iBody, ZIMEdge* iEdge, ZIMVertex* iFirst, ZIMVertex* iSecond, ZIMEdge*& oEdge,
                            ZIMVertex*& oFirst, ZIMVertex*& oSecond);

/// A new edge of the body on the curve from iStart to iEnd, with two new vertices; null on failure.
ZIMEdge* CreateEdgeFromGeometry(ZIMBody* iBody, ZIMCurve* iCurve, const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd);

/// The vertex's point on the edge's curve. Throws kCodeBadArgument when it has none, or for a null cell.
ZIMPointOnCurve* GetVertexPointOnCurve(ZIMVertex* iVertex, ZIMEdge* iEdge);

/// The vertex's (u, v) on the face's surface, read from its points, never projected. oSurface, when given, gets the
/// surface. oFound, when given, tells whether a parameter was found; without it, not finding one throws
/// kCodeBadArgument.
void GetVertexGeometryOnFace(ZIMVertex* iVertex, ZIMFace* iFace, ZIMSurParam& oParam, ZIMSurface** oSurface = nullptr,
                             bool* oFound = nullptr);

/// Merges the second vertex into the first when their points are within the resolution plus the distance.
bool MergeVerticesIfYouCan(ZIMTopologicalOperator* iOperator, ZIMVertex* iKept, ZIMVertex* iRemoved, double iDistance);

/// Where the place at that ratio of the edge's length lies once the journal has changed the edge: on which of its last
/// images, and at which ratio of that one. The edge and the ratio themselves when the journal leaves it, or the ratio
/// lies beyond its images.
void FollowEdgeAndRatio(const ZIMTopData* iData, ZIMEdge* iEdge, double iRatio, ZIMQRXJournalList& iJournal,
                        ZIMEdge*& oEdge, double& oRatio);

/// 1 when the curve is longer than the length between the two parameters, -1 when shorter, 0 when as long.
int CompareLengthBetweenParams(ZIMSoftwareConfiguration* iConfig, ZIMCurve* iCurve, const ZIMCrvParam& iFirst,
                               const ZIMCrvParam& iSecond, double iLength);

/// The length of the section's track on the support, between its ends; 0 for a vertex track.
double GetTrackLengthOnSupport(ZIMTopRibNuplet* iNuplet, int iSupport);
