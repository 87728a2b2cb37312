#pragma once

#include <vector>

#include "base/ZIMList.h"
#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMGeometry.h"
#include "geometry/ZIMSurParam.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "topology/topology_types.h"

class ZIMTopData;

/// The shell on which a support body is searched: its first domain when that is a shell, else the first shell of its
/// lumps (a solid's first domain is a lump). Null for a null body or one without a shell.
ZIMShell* ZIMSupportShellOf(const ZIMBody* iSupport);

/// The faces of the shell under a laid edge or vertex: for a cell carried by an edge or a vertex of the shell, every
/// face round it. Per face, in step: the cell's p-curve or point on its surface, that geometry's orientation on the
/// cell (+1 for a point), and the sign from the face's surface normal to its matter normal in the shell. The lists are
/// emptied first.
void FindFacesSupport(ZIMCell* iCell, ZIMBody* iBody, ZIMShell* iShell, ZIMListPtrZIMCell& oCells,
                      ZIMListPtrZIMGeometry& oGeometries, ZIMRawCollint& oOrientations1, ZIMRawCollint& oOrientations2);
/// The one of those faces that lies in the shell, with its geometry; null when none does.
ZIMFace* FindFaceSupportInShell(ZIMCell* iCell, ZIMBody* iBody, ZIMShell* iShell, ZIMGeometry** oGeometry = nullptr);

/// The first face of the list that holds the vertex's point within the resolution, borders included, found by
/// geometry: its index from 1 (0 for none) and the point's surface parameter. When the point lies on an edge of that
/// face, oEdge and oCrvParam give it.
void ZIMSearchPointOnFaces(ZIMGeoFactory* iFactory, const ZIMTopData& iData, const ZIMListPtrZIMFace& iFaces,
                           ZIMVertex* iVertex, ZIMSurParam& oSurParam, int& oIndex, ZIMCrvParam* oCrvParam = nullptr,
                           ZIMEdge** oEdge = nullptr);

/// The other faces of the body that hold the point of that face within the tolerance, with the point's parameters on
/// each, in step. The lists are appended to.
void FindAdjacentFaceFromParam(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody,
                               ZIMFace* iFace, const ZIMSurParam& iParam, ZIMListPtrZIMFace& oFaces,
                               std::vector<ZIMSurParam>& oParams, double iTolerance);

/// Whether the two vertices stand at one parameter of the wire edge, within the resolution; the track edge gives the
/// place of a vertex that has no point on the wire edge.
bool AreSameVerticesOnEdge(ZIMGeoFactory* iFactory, ZIMVertex* iVertex1, ZIMVertex* iVertex2, ZIMEdge* iTrackEdge,
                           ZIMEdge* iWireEdge, const ZIMSoftwareConfiguration* iConfig);

/// The point at an end of the wire: iEnd 1 is its start, 2 its end; for a closed wire, the vertex where it closes.
/// False for an empty wire.
bool GetMathWireExtremity(const ZIMWire* iWire, int iEnd, ZIMMathPoint& oPoint);
/// The unit tangent along the first wire of the body at that end, and the edge that gives it. False without one.
bool GetMathWireTangent(const ZIMBody* iBody, int iEnd, ZIMMathVector& oTangent, ZIMEdge*& oEdge);

/// Removes the bodies from the factory; nulls and the bodies to keep are passed over. With a journal in the data, the
/// cells that go with them, those that no body to keep holds, are reported as deleted.
void ZIMTopParallelErase(ZIMGeoFactory* iFactory, const ZIMTopData& iData, const ZIMListPtrZIMBody& iBodies,
                         const ZIMListPtrZIMBody& iKeptBodies = {});

/// Checks on the dimensions of bodies.
class ZIMTopCheckType {
 public:
  /// Whether the body has exactly one domain, of that dimension. With iRaise, a false answer throws an input error.
  static bool IsBodyOneDimensionValid(ZIMBody* iBody, int iDimension, bool iRaise = false);
};
