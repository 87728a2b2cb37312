#pragma once

#include "geometry/ZIMCrvLimits.h"
#include "math/ZIMMathPoint.h"
#include "topology/topology_types.h"

class ZIMTopologicalOperator;
struct ZIMTopSharpness;

/// Small services that drafts and ribbons share.
class DraftUtilities {
 public:
  /// A new body on the same edges; null unless they form one wire.
  static ZIMBody* CreateSingleWireFromEdges(ZIMGeoFactory* iFactory, const ZIMListPtrZIMEdge& iEdges);

  /// The crossing of the curve with the surface, within its current limits, that is nearest the point.
  static bool FindSingleIntersectionCrvSur(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                           const ZIMCurve* iCurve, const ZIMSurface* iSurface,
                                           const ZIMMathPoint& iNear, const ZIMCrvLimits& iLimits, double iTolerance,
                                           ZIMCrvParam& oParam);

  /// Empties the list, then gives the edges that the faces of the first list share with those of the second, the number
  /// of chains that they form and the sharpness along them.
  static void GetCommonEdges(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody,
                             ZIMDomain* iDomain, const ZIMListPtrZIMFace& iFirstFaces,
                             const ZIMListPtrZIMFace& iSecondFaces, ZIMListPtrZIMEdge& oEdges, int& oNbChains,
                             ZIMTopSharpness& oSharpness);

  /// Empties the list, then gives the edges of the body's one shell that bound two of its faces, in the shell's order.
  /// False, with the shell null, when the body has no shell or more than one.
  static bool GetInternalEdgesOfShellBody(const ZIMBody* iBody, ZIMListPtrZIMEdge& oEdges, ZIMShell*& oShell);

  /// The distance between the points of the two vertices.
  static double DistanceVertexVertex(const ZIMVertex* iFirst, const ZIMVertex* iSecond);

  /// Splits an edge of a modifiable body in place at a parameter of its curve, in all its faces, and reports nothing.
  /// The first piece is the one at the vertex, which is an end of the edge. False, with nothing split, when the
  /// parameter is not strictly inside the edge.
  static bool SplitEdge(const ZIMSoftwareConfiguration* iConfig, const ZIMTopologicalOperator& iOperator,
                        ZIMEdge* iEdge, const ZIMCrvParam& iParam, const ZIMVertex* iVertex,
                        ZIMListPtrZIMEdge& oPieces);
};
