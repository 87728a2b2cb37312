#pragma once

// Whether the boundaries of faces cross themselves.

#include <optional>

#include "base/ZIMError.h"
#include "topology/topology_types.h"

class ZIMFaceBoundaryIntersectionChecker;

/// Whether no two boundary edges of a face of the shell meet in a way that the level does not tolerate (below 1: 1).
/// Otherwise, given oError, it gets "TopOpInDraftRelimitation_ERR_6156", located on the faulty edges and on the others,
/// for the caller to raise or keep.
bool CheckShellValidity(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMShell* iShell, int iLevel,
                        std::optional<ZIMError>* oError = nullptr);
bool CheckFaceValidity(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMFace* iFace, int iLevel,
                       std::optional<ZIMError>* oError = nullptr);

/// Whether the checker found a fault that the level does not tolerate. From level 2, edges that share a vertex are
/// examined too; kinds 3 to 5 become faults from level 3, kinds 7 to 10 from level 4. The edges of the faults are
/// appended to oFaulty.
bool AnalyzeFaceBoundaryIntersectionCheckerDiag(const ZIMFaceBoundaryIntersectionChecker* iChecker, int iLevel,
                                                ZIMListPtrZIMEdge& oFaulty);

/// Every edge of the shell once, in order of first use; and the edges of a face, in boundary order.
void GetShellEdges(const ZIMShell* iShell, ZIMListPtrZIMEdge& oEdges);
void GetFaceEdges(const ZIMFace* iFace, ZIMListPtrZIMEdge& oEdges);
