#pragma once

#include <algorithm>

#include "healing/cells/gap_analysis.h"

/// All that `ZIMTopHealEdgeGapAnalyse` measures; -1 where it measures nothing, as on a free border.
struct ZIMEdgeGaps {
  double combined = -1;
  double tangent = -1;
  double normal = -1;
  double startSnap = -1;
  double endSnap = -1;
  bool isSmooth = false;

  double GetSnap() const { return std::max(startSnap, endSnap); }
  /// What moving the edge within its faces can close.
  double GetTangentOrSnap() const { return std::max(tangent, GetSnap()); }
};

inline ZIMEdgeGaps AnalyseEdgeGaps(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, ZIMShell* iShell,
                                   ZIMBody* iBody, ZIMEdge* iEdge, bool iOptimalSampling, bool iTrace) {
  ZIMEdgeGaps gaps;
  ZIMTopHealEdgeGapAnalyse(iFactory, iConfig, iShell, iBody, iEdge, iOptimalSampling, gaps.combined, &gaps.tangent,
                           &gaps.normal, &gaps.startSnap, &gaps.endSnap, &gaps.isSmooth, iTrace);
  return gaps;
}
