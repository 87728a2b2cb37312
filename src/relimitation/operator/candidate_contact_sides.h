#pragma once

// On which side of each of two edges of a face, in the face's parameter plane, a 3D direction points at the vertex
// where the edges meet. The relimitation ribbon's candidate connection test reads the sides.

#include "geometry/ZIMCrvParam.h"
#include "math/ZIMMathVector.h"
#include "topology/topology_types.h"

/// What the side test needs of a face, a vertex and its two edges there. The pointers stay null when an input or a
/// p-curve is missing.
struct CandidateContactData {
  ZIMVertex* vertex = nullptr;
  ZIMSurface* surface = nullptr;
  ZIMPCurve* pcurve1 = nullptr;
  ZIMPCurve* pcurve2 = nullptr;
  ZIMCrvParam param1;
  ZIMCrvParam param2;
  /// The second edge's side on the face times the vertex's side on that edge times the vertex's own sign.
  short combinedSign = 1;
  /// Each edge's side on the face times its curve's orientation times its p-curve's orientation.
  short sign1 = 1;
  short sign2 = 1;
};

/// A null input or a missing p-curve is reported.
void BuildCandidateContactData(CandidateContactData& oData, ZIMFace* iFace, ZIMVertex* iVertex, ZIMEdge* iEdge1,
                               ZIMEdge* iEdge2);

/// The least-squares a and b of w = a u + b v; false, with both 0, when u and v are too near parallel to tell.
bool DecomposeOnTwoVectors(const ZIMMathVector& iW, const ZIMMathVector& iU, const ZIMMathVector& iV, double& oA,
                           double& oB);

/// The sides (-1, 0 or +1) of the direction against the two edges; both 0 when it cannot be expressed on the surface.
void EvalCandidateContactSides(const CandidateContactData& iData, const ZIMMathVector& iDirection, short& oSide1,
                               short& oSide2);

/// The same from the direction (a, b) in the parameter plane.
void DecideCandidateContactSides(const CandidateContactData& iData, double iA, double iB, short& oSide1, short& oSide2);
