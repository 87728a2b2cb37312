#pragma once

// Lengths along edges, curves and tracks, and places given as a share of an edge's length.

#include "ribbon/model/ribbon_types.h"

class ZIMTopData;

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
