#pragma once

#include <array>

#include "topology/topology_types.h"

/// +1 when the cell's orientation in the domain is the given one, or is unknown; -1 otherwise; 0 for a null cell.
/// oFound gets that orientation, the given one when unknown. An orientation other than +1 or -1 throws
/// kCodeImpossibleState.
int GetGoodOrientation(ZIMCell* iCell, ZIMBody* iBody, ZIMDomain* iDomain, short iOrientation, short& oFound);

/// Adds the face to the shell on the side that agrees with its neighbours there, across the first of its edges that
/// the shell holds faces of. False, with the shell unchanged, when it has no such neighbour or they disagree.
bool AddFaceIntoShellWithCorrectOri(ZIMCell* iFace, ZIMShell* ioShell, ZIMBody* iBody);

/// For each edge of a connected chain, +1 when it runs along the chain, -1 when against it. The chain's direction is
/// that of its first edge, unless the second edge meets only its start. Throws kCodeBadCellKind unless the first
/// cell is an edge.
void ComputeCellOrientation(const ZIMListPtrZIMEdge& iChain, ZIMRawCollint& oOrientations);

/// Empties the domain and groups its cells into connected domains of the body, which are appended to oDomains.
void BuildDomains(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMDomain* ioDomain,
                  ZIMListPtrZIMDomain& oDomains);

/// Among the candidates iFirst to iLast (from 1; out of range: the first or the last), keeps the vertex nearest the
/// edge's start (iSide kAtStart) or end (any other side), and with iDestroyOthers destroys the rest. Given oNbKept, the
/// candidates confused with the best are kept beside it, and the arrays must hold iLast - iFirst + 1 entries; without
/// it, one. Kept indices are positions in the candidate list.
void KeepOnlyBestVertexOnEdge(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMEdge* iEdge,
                              const ZIMListPtrZIMVertex& iCandidates, int iSide, ZIMVertex** oKept, int iFirst,
                              int iLast, int* oKeptIndices, int* oNbKept, bool iDestroyOthers);

/// A new body of the factory with one vertex domain for each vertex; null on failure.
ZIMBody* CreateBodyFromVertices(ZIMGeoFactory* iFactory, const ZIMListPtrZIMVertex& iVertices);

/// The surface that the two faces share through an edge curve that one of them is built on and that has a curve on the
/// other, as between a fillet face and its rolling support; null when there is none.
ZIMSurface* GetCommonSurfaceWithRollingSupport(const std::array<ZIMFace*, 2>& iFaces);

/// Writes the cuttings recorded on the edge for the face (null: for each face of the edge), or on the face, or on the
/// vertex, to the trace stream.
void DumpCutting(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMFace* iFace, ZIMEdge* iEdge, ZIMVertex* iVertex);
