#pragma once

// Whether a relimitation that leaves a vertex in a direction stays on a face, leaves it, or runs along its border: the
// solution types kSolIn, kSolOut and kSolConfused, or unions of them. A failed evaluation, or a result that decides
// nothing, throws kCodeImpossibleState.

#include <array>

#include "ribbon/model/ribbon_types.h"

/// Against the edges of the face at the vertex: iEdgeA and iEdgeB, or the other one of them when iCommonEdge is one of
/// them, in which case the direction is computed along the common edge and written to ioDirection. The orientations,
/// when given and not 0, replace those of the edges on the face; oTangentSides, when given, gets 1 when the first edge
/// tested is confused, plus 2 when the second is. One edge in and the other out is out.
int CheckIfComplementNeeded(ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex, ZIMFace* iFace, ZIMEdge* iEdgeA,
                            ZIMEdge* iEdgeB, ZIMEdge* iCommonEdge, ZIMMathDirection& ioDirection,
                            const std::array<short, 2>* iOrientations = nullptr, int* oTangentSides = nullptr);

/// From the curvature of the face iOther across the direction, at the vertex of the edge on the face; kSolAny for a
/// null edge or face. A face without factory throws the ribbon internal error.
int CheckIfComplementNeeded(ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMFace* iFace,
                            ZIMFace* iOther, ZIMMathDirection& iDirection, ZIMBody* iBody);
