#pragma once

#include <array>

#include "topology/topology_types.h"

class ZIMBlendNuplet;
class ZIMTopRibSupport;

/// Where a fillet is pointed: its section shrinks to nothing because its two supports meet tangentially, so that the
/// ball touches both at one point and the skin closes into it. The fillet sections and the ribbon-end strategies ask
/// whether a chord is below the resolution, whether a vertex is pointed for topological reasons (every edge crossed
/// around it between the two faces is smooth in its global sharpness), and which vertices of a section are pointed.
///
/// Static operations without state. Null inputs are reported and answer false or nothing. A section without tool or
/// with a missing support throws "TopOpIntRibbonInternalError".
class ZIMPointedBlendUtilities {
 public:
  ZIMPointedBlendUtilities() = delete;

  /// Whether the chord 2 r sin(a / 2) of an arc of radius iRadius and angle a = acos(iCosAngle) is at most the body's
  /// resolution (ten of them when iWide); equality counts.
  static bool IsChordBelowResolution(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, double iCosAngle,
                                     double iRadius, bool iWide);
  /// Whether the fillet between the two faces is pointed at the vertex: walking round it from iStart, from the first
  /// face, no two edges follow each other, every edge crossed (but iIgnoredEdge) is of sharpness kind 2 between its two
  /// faces, more than one face is passed and the walk ends on one of the two. Never below level
  /// StablePointingDeformationCrvSur_MaxLength.
  static bool TopoPointedCheck(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex, ZIMCell* iStart,
                               const std::array<ZIMFace*, 2>& iFaces, ZIMEdge* iIgnoredEdge);
  /// TopoPointedCheck between the two faces of the edge, when the vertex lies on the border of iFace.
  static bool IsTopoPointedOnEdge(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex, ZIMEdge* iEdge,
                                  ZIMEdge* iIgnoredEdge, ZIMFace* iFace);
  /// The vertices where the section is pointed, each with an orientation: through the section's AreTangents between two
  /// faces (oFaceFace then true, and oSeveralCommonCells when they share more than one cell), or at an end of an open
  /// edge ribbon between an edge and a face, else geometrically. oVertices is emptied first; iUnused has no effect.
  static void GetTopoPointedVertices(ZIMBlendNuplet* iNuplet, int iUnused, ZIMListPtrZIMVertex& oVertices,
                                     ZIMRawCollint& oOrientations, bool& oFaceFace, bool& oSeveralCommonCells);
  /// One pointed vertex, orientation 0, where the two edges' points at the parameters meet with tangent surfaces and
  /// the chord (wide) is below the resolution: a vertex on each edge, merged. The parameters are carried onto the
  /// edges' curves.
  static bool CreatePointedVertexOnEdges(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, double iRadius,
                                         ZIMEdge* iEdge1, ZIMEdge* iEdge2, ZIMSurface* iSurface1, ZIMSurface* iSurface2,
                                         short iOrientation1, short iOrientation2, ZIMPCurve* iPCurve1,
                                         ZIMPCurve* iPCurve2, ZIMCrvParam& ioParam1, ZIMCrvParam& ioParam2,
                                         ZIMListPtrZIMVertex& ioVertices, ZIMRawCollint& ioOrientations);
  /// Under the debug switch "ZIMTopRibGeoPointedBlend" only: appends the geometric pointed vertices between two face
  /// supports. A platform error inside is traced and dropped.
  static void CreateGeoPointedVertices(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig,
                                       const std::array<ZIMTopRibSupport*, 2>& iSupports, double iRadius,
                                       ZIMListPtrZIMVertex& ioVertices, ZIMRawCollint& ioOrientations);

 private:
  /// The debug switch, read once, in the mathematics debug mode only.
  static bool IsGeoPointedBlendActivated();
};
