#pragma once

// Which cells meet which. Output lists are appended to, without duplicates or nulls, and a query that finds nothing
// answers null, false or 0. See also `TopologicalBasic`, `ZIMTopTools` and `edge_chains.h`.

#include <optional>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "topology/topology_types.h"

class ZIMVertexBoxes;

// Upwards

/// The face's side in the shell; kSideUnknown when absent.
short GetSideFaceVsShell(const ZIMDomain* iShell, const ZIMFace* iFace);
/// All its edges in the body, not only free borders.
void GetBorderEdgesOnVertex(const ZIMVertex* iVertex, const ZIMBody* iBody, ZIMListPtrZIMEdge& oEdges);
/// The face across the edge, in that domain; without one, a face of the given face's own shell is preferred. Null on a
/// free border; the face itself across a seam.
ZIMFace* GetAdjFace(const ZIMEdge* iEdge, const ZIMFace* iFace, const ZIMBody* iBody,
                    const ZIMDomain* iDomain = nullptr);
inline ZIMFace* GetAdjacentFace(const ZIMEdge* iEdge, const ZIMFace* iFace, const ZIMBody* iBody,
                                const ZIMDomain* iDomain = nullptr) {
  return GetAdjFace(iEdge, iFace, iBody, iDomain);
}
/// Whether it has exactly one use in the body. The counts are its uses, and the active records of which it is guest.
bool IsFreeBorderEdge(const ZIMBody* iBody, const ZIMEdge* iEdge, int& oNbFaces, int& oNbCuttings);

// Within a face

/// One passage of a loop through a vertex.
struct ZIMFaceCorner {
  const ZIMCellUse* arriving;
  const ZIMCellUse* leaving;
};
/// The face's corners at the vertex, in loop order: mostly one, which lies inside the list.
using ZIMFaceCorners = ZIMInlineVector<ZIMFaceCorner, 2>;
ZIMFaceCorners GetCorners(const ZIMVertex* iVertex, const ZIMFace* iFace);

/// The edge that leaves the vertex along (+1) or against (-1) the order of the loop (null: of any); 2 gives both.
void GetBnddEdgesOnFaceAndLoop(const ZIMVertex* iVertex, const ZIMFace* iFace, const ZIMDomain* iLoop, short iDirection,
                               ZIMListPtrZIMEdge& oEdges);
/// The other edge of that corner of the face.
ZIMEdge* GetAdjEdge(const ZIMEdge* iEdge, const ZIMVertex* iVertex, const ZIMFace* iFace);
inline ZIMEdge* GetAdjacentEdge(const ZIMEdge* iEdge, const ZIMVertex* iVertex, const ZIMFace* iFace) {
  return GetAdjEdge(iEdge, iVertex, iFace);
}
/// The end reached by travelling the edge along (+1) or against (-1) its loop.
ZIMVertex* GetBrdrVertexOnFace(const ZIMEdge* iEdge, const ZIMFace* iFace, short iDirection, ZIMLoop** oLoop = nullptr);
/// All edge uses, loop after loop in travel order, a seam twice, each with the number of its loop and its side.
void GetPseudoLoop(const ZIMFace* iFace, ZIMListPtrZIMEdge& oEdges, ZIMRawCollint* oLoopNumbers = nullptr,
                   int* oNbLoops = nullptr, ZIMRawCollint* oSides = nullptr);
/// In what `GetPseudoLoop` gave: the edge after (+1) or before (-1) it round its own loop; null when it is not listed.
ZIMEdge* GetNextInPseudoLoop(const ZIMEdge* iEdge, const ZIMListPtrZIMEdge& iEdges, const ZIMRawCollint& iLoopNumbers,
                             int iNbLoops, short iDirection);

// Between cells

/// When both ends are shared, the side picks that end of the first edge, 0 its start.
ZIMVertex* GetSharedVertex(const ZIMEdge* iEdge1, const ZIMEdge* iEdge2, short iSide = 0);
/// Null when the vertex does not bound the edge.
ZIMVertex* GetOtherVertex(const ZIMEdge* iEdge, const ZIMVertex* iVertex);
/// They have an edge or a vertex in common.
bool IsSharingTopology(const ZIMFace* iFace1, const ZIMFace* iFace2);
/// +1 when they run the same way, by their record or a common curve; -1 when opposite; kSideUnknown when unknown.
short GetRelativeEdgeOrientation(const ZIMEdge* iGuest, const ZIMEdge* iHost);
/// A host edge's side iHostSide in a face, as an edge that runs along it sees it, iRelative being their relative
/// orientation: the same side for +1, whatever it is; the other side for -1, when the side is +1 or -1; none otherwise.
inline std::optional<short> SideThroughRelativeOrientation(short iHostSide, short iRelative) {
  if (iRelative == 1) return iHostSide;
  if (iRelative != -1 || (iHostSide != 1 && iHostSide != -1)) return std::nullopt;
  return static_cast<short>(-iHostSide);
}
/// False only when their boxes are farther apart than the tolerance.
bool CheckCellBoxesIntersection(const ZIMCell* iCell1, const ZIMCell* iCell2, double iTolerance);
/// The same, for a walk over many cells that edits none of them: the boxes of the vertices of edges and faces are read
/// from those it has met, and those worked out are added to them.
bool CheckCellBoxesIntersection(const ZIMCell* iCell1, const ZIMCell* iCell2, double iTolerance, ZIMVertexBoxes& ioMet);
/// True when an edge with a box bounds both faces: each face's box holds its loops' edges' boxes, so the two boxes
/// meet. Asks neither face's box, nor the box of an edge whose curve has limits.
bool HaveBoxedEdgeInCommon(const ZIMFace* iFace1, const ZIMFace* iFace2);

/// Modes of `GetAllAdjacentFaces`.
inline constexpr int kAcrossAnyEdge = 1;
inline constexpr int kAcrossSmoothEdges = 2;

/// The other faces across the face's edges, in that domain if one is given.
void GetAllAdjacentFaces(const ZIMSoftwareConfiguration* iConfig, const ZIMFace* iFace, const ZIMBody* iBody,
                         const ZIMDomain* iDomain, ZIMListPtrZIMFace& oFaces, int iMode = kAcrossAnyEdge);
/// The next ring of faces: those across the edges of the level that are neither in it, nor in an earlier level, nor
/// stopping faces. A level that holds edges stands for their faces. Keep edges and forbidden edges are not crossed;
/// the keep edges met are reported, and so are the sharp edges that stopped a smooth propagation.
void GetAllAdjacentFaces(const ZIMSoftwareConfiguration* iConfig, const ZIMBody* iBody, const ZIMListPtrZIMCell& iLevel,
                         const std::vector<ZIMListPtrZIMCell>& iEarlierLevels, const ZIMListPtrZIMFace& iStoppingFaces,
                         ZIMListPtrZIMFace& oFaces, int iMode, ZIMListPtrZIMEdge* oKeepEdgesMet = nullptr,
                         const ZIMListPtrZIMEdge* iKeepEdges = nullptr, ZIMListPtrZIMEdge* oImplicitKeepEdges = nullptr,
                         const ZIMListPtrZIMEdge* iForbiddenEdges = nullptr);
/// The ring of faces across the smooth edges of the faces of a body, the faces themselves left out: what
/// GetAllAdjacentFaces gives for them as the level and its one earlier level, in kAcrossSmoothEdges mode and with
/// nothing else. For frozen faces of a live frozen body it is kept, as fillets made again on the body ask it again:
/// nothing that it reads changes then but the kinds stored on frozen edges, the domains of a frozen body and the order
/// of the users of its cells, which a revival of the body may change, all of which move the count of frozen edits, and
/// the places of frozen objects, whose relinking the shape edits tell. Either lets the rings kept go, and so does every
/// collection.
ZIMListPtrZIMFace GetRingAcrossSmoothEdges(const ZIMBody* iBody, const ZIMListPtrZIMFace& iFaces);
