#pragma once

// Whether the boundaries of faces cross themselves.

#include <optional>

#include "base/ZIMError.h"
#include "topology/topology_types.h"

class ZIMFaceBoundaryIntersectionChecker;

/// The check levels. A level below the lowest is taken as the lowest. From the level of edges sharing a vertex on,
/// edges with a common vertex are examined too; a touching of two boundary edges is tolerated below the level of
/// touchings, an overlap below that of overlaps, and anything else at no level.
constexpr int kLowestLevel = 1;
constexpr int kLevelOfEdgesSharingAVertex = 2;
constexpr int kLevelOfTouchings = 3;
constexpr int kLevelOfOverlaps = 4;

/// Whether no two boundary edges of a face of the shell meet in a way that the level does not tolerate.
/// Otherwise, given oError, it gets "TopOpInDraftRelimitation_ERR_6156", located on the faulty edges and on the others,
/// for the caller to raise or keep.
bool CheckShellValidity(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMShell* iShell, int iLevel,
                        std::optional<ZIMError>* oError = nullptr);
bool CheckFaceValidity(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMFace* iFace, int iLevel,
                       std::optional<ZIMError>* oError = nullptr);

/// Whether the checker found a fault that the level does not tolerate, as the check levels say. The edges of the faults
/// are appended to oFaulty.
bool AnalyzeFaceBoundaryIntersectionCheckerDiag(const ZIMFaceBoundaryIntersectionChecker* iChecker, int iLevel,
                                                ZIMListPtrZIMEdge& oFaulty);

/// Every edge of the shell once, in order of first use; and the edges of a face, in boundary order.
void GetShellEdges(const ZIMShell* iShell, ZIMListPtrZIMEdge& oEdges);
void GetFaceEdges(const ZIMFace* iFace, ZIMListPtrZIMEdge& oEdges);
