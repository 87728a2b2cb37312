#pragma once

// Measures of the gaps of a shell, which need no model. Measuring an edge without a face in the shell throws
// "TopOpIntBadTopology".

#include "healing/model/healing_types.h"

/// The gap of an edge that cannot be measured.
inline constexpr double kFailedAnalysisGap = 1000;

/// The gap between the two faces of an edge: its part in their tangent planes, its part along their normals, both
/// together, and the offset of the two sides along the edge at each end. All are -1 on a free border. Outputs given by
/// pointer may be null.
void ZIMTopHealEdgeGapAnalyse(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, const ZIMShell* iShell,
                              const ZIMBody* iBody, const ZIMEdge* iEdge, bool iOptimalSampling, double& oGap,
                              double* oTangentGap, double* oNormalGap, double* oStartSnap, double* oEndSnap,
                              bool* oIsSmooth, bool iTrace);

/// The largest distance between the two p-curves. The output is left alone on a free border.
void ZIMTopHealEdgeCurveQuality(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                const ZIMShell* iShell, const ZIMBody* iBody, const ZIMEdge* iEdge, double& ioMaxGap);

/// Whether the gap of the vertex is, within the trigger, just the gap across one of those edges, a smooth one.
bool ZIMTopHealEdgeEvalPoints(const ZIMVertex* iVertex, double iVertexGap, double iTrigger,
                              const ZIMListPtrZIMEdge& iEdges, const ZIMSoftwareConfiguration* iConfig,
                              const ZIMShell* iShell, const ZIMBody* iBody);

/// The sum of the edge gaps above the resolution, plain and weighted by chord. A smooth edge counts its tangent gap.
void ZIMTopHealGetGlobalGap(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, const ZIMShell* iShell,
                            const ZIMBody* iBody, bool iOptimalSampling, double& oSum, double& oWeightedSum);

/// Traces the gaps of every edge.
void ZIMTopHealShellEdgeGapAnalyse(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                   const ZIMShell* iShell, const ZIMBody* iBody, bool iOptimalSampling);
