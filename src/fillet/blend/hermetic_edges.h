#pragma once

// Hermetic junctions between fillet sections: one edge, in the creation body, whose curve lies on the blend surfaces
// of both sections where their transversal curves meet, so that the faces built on either side close.
//
// Sections are given by their ribbon and index, from 1; supports by index, from 1; a side is -1 for the start of a
// section and +1 for its end. Missing inputs or geometry are reported and answer false or null; the errors of the
// platform's intersections are flushed inside.

#include <array>
#include <span>

#include "topology/topology_types.h"

class ZIMArrayOfNupletsLists;
class ZIMTopRib;

/// One end of a hermetic edge, as the two sections see it.
struct ZIMHermetizationInfoForMergeVertices {
  /// The support of this end in the first section, and in the second.
  int _Support1 = 0;
  int _Support2 = 0;
  /// The vertex made at this end; null until the edge exists. It belongs to the creation body.
  ZIMVertex* _Vertex = nullptr;
  /// The distance between the two curves at this end: first the transversal curves, then the hermetic curve's two
  /// curves on the surfaces.
  double _Gap = 0.;
  /// The first section has a link cell at its side on _Support1.
  bool _HasLinkCell = false;
  /// The hermetic curve ends within ten resolutions of the end of the first, and of the second, transversal curve.
  bool _OnFirstCurve = false;
  bool _OnSecondCurve = false;
};

/// The intersection of the two surfaces that runs along the two p-curves, with its end points. The start of each
/// end may be repaired onto the other curve or surface, from a level on; null when it cannot be computed.
ZIMEdgeCurve* ComputeHermeticIntersectionCurve(ZIMSoftwareConfiguration* iConfig, ZIMGeoFactory* iFactory,
                                               ZIMSurface* iSurface1, ZIMSurface* iSurface2, ZIMPCurve* iCurve1,
                                               ZIMPCurve* iCurve2, ZIMPointOnEdgeCurve*& oStart,
                                               ZIMPointOnEdgeCurve*& oEnd);

/// Builds the hermetic edge between the transversal curve of section iNuplet1 at iSide1 and that of section iNuplet2
/// at iSide2, each between its two supports; support iSupports1[k] faces iSupports2[k]. An intersection curve that
/// leaves the band between the two curves is rejected; with iAllowMergedCurve, two curves already within tolerance
/// are merged instead. True when oEdge was made, with its two new vertices in oEnds.
bool ComputeHermeticTransversalEdge(ZIMTopRib* iRib1, int iNuplet1, int iSide1, const std::array<int, 2>& iSupports1,
                                    ZIMTopRib* iRib2, int iNuplet2, int iSide2, const std::array<int, 2>& iSupports2,
                                    bool iAllowMergedCurve, ZIMEdge*& oEdge,
                                    std::span<ZIMHermetizationInfoForMergeVertices, 2> oEnds);

/// A support cell that the two sections share among their two rolling supports, with its index in each.
bool FindCommonSupportOfNuplets(ZIMTopRib* iRib1, int iNuplet1, ZIMTopRib* iRib2, int iNuplet2, int& oSupport1,
                                int& oSupport2);

/// The hermetic edge between the first and last rolling supports of each section, merging allowed.
bool ComputeHermeticEdgeBetweenRollingSupports(ZIMTopRib* iRib1, int iNuplet1, int iSide1, ZIMTopRib* iRib2,
                                               int iNuplet2, int iSide2, ZIMEdge*& oEdge,
                                               std::span<ZIMHermetizationInfoForMergeVertices, 2> oEnds);

/// Makes the two tracks meet on their common support, then builds the hermetic edge; true when it was made.
bool ComputeHermeticEdgeOnCommonSupport(ZIMTopRib* iRib1, int iNuplet1, int iSide1, ZIMTopRib* iRib2, int iNuplet2,
                                        int iSide2, ZIMEdge*& oEdge,
                                        std::span<ZIMHermetizationInfoForMergeVertices, 2> oEnds);

/// After a section computation towards iDirection, tells each geometric section the exact end parameters of the runs
/// of sections that share it, and marks their end vertices as lying on them. A missing section or geometric section
/// throws the ribbon internal error.
void SetExactPointsOfGeoNuplets(ZIMArrayOfNupletsLists& ioLists, int iDirection);
