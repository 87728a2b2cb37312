#pragma once

// How faces meet along an edge, and edges at a corner. See also `ZIMEdge::EvalSharpness`, `ZIMEdge::GetSharpness` and
// `ZIMVertex::EvalSharpness`.

#include <optional>

#include "base/ZIMInlineVector.h"
#include "math/ZIMMathVector.h"
#include "math/constants.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/topology_types.h"

/// The cosine of the turn from one face into the other: 1 where they are tangent.
double EvalLocalAngle(const ZIMEdge* iEdge, const ZIMCrvParam& iParam, const ZIMFace* iFace1, const ZIMFace* iFace2);

/// `ZIMEdge::GetSharpness`; returns the kind.
short GetGlobalSharpness(const ZIMSoftwareConfiguration* iConfig, const ZIMEdge* iEdge, const ZIMFace* iFace1,
                         const ZIMFace* iFace2, ZIMTopSharpness& oSharpness, short* oOrientation = nullptr,
                         const ZIMShell* iShell = nullptr, double iTolerance = ZIMHalfDegree);
/// The same against the face across, with their shell; unknown on a free border.
short GetGlobalSharpness(const ZIMSoftwareConfiguration* iConfig, const ZIMEdge* iEdge, const ZIMFace* iFace,
                         const ZIMBody* iBody, ZIMTopSharpness& oSharpness);
/// Against the face across: false on a free border, true on a seam.
bool IsSmoothEdge(const ZIMSoftwareConfiguration* iConfig, const ZIMEdge* iEdge, const ZIMFace* iFace,
                  const ZIMBody* iBody);
/// Whether `ZIMEdge::GetSharpness` finds the faces smooth along the edge, which is measured only up to its first sharp
/// place.
bool IsSmoothAlongEdge(const ZIMEdge* iEdge, const ZIMFace* iFace1, const ZIMFace* iFace2);
/// Whether `ZIMEdge::GetSharpness` in the shell finds the faces smooth along the edge. The faces' sides in a shell that
/// holds the first face, or neither, turn only the sign of the measured angle, which leaves the kind: that is then the
/// search above.
bool IsSmoothAlongEdge(const ZIMEdge* iEdge, const ZIMFace* iFace1, const ZIMFace* iFace2, const ZIMShell* iShell);

/// For faces of two shells that the edge lies on: the angle from the first matter normal to the second about the edge's
/// tangent, at mid edge, in [-pi, pi]. Both 0 and pi are tangent.
bool EvalSharpnessAngle(const ZIMSoftwareConfiguration* iConfig, const ZIMEdge* iEdge, const ZIMFace* iFace1,
                        const ZIMFace* iFace2, const ZIMShell* iShell1, const ZIMShell* iShell2, double& oAngle);
/// For a smooth edge: +1 when the face bends towards the matter across it, -1 when away, 0 when it is flat or does
/// both.
void EvalGlobalConvexityOnFace(const ZIMSoftwareConfiguration* iConfig, const ZIMEdge* iEdge, const ZIMFace* iFace,
                               short& oConvexity, const ZIMShell* iShell);

/// +1 for a convex corner of the face, -1 for a reflex one, 0 for a flat one. The edges come in either order, and one
/// of them may only lie on the face. The loop may be null.
short ComputeVertexConvexityInFace(const ZIMSoftwareConfiguration* iConfig, const ZIMVertex* iVertex,
                                   const ZIMEdge* iEdge1, const ZIMEdge* iEdge2, const ZIMDomain* iLoop,
                                   const ZIMFace* iFace);
/// The same for the face's own two edges there.
short ComputeVertexConvexityInFaceHigh(const ZIMSoftwareConfiguration* iConfig, const ZIMBody* iBody,
                                       const ZIMVertex* iVertex, const ZIMFace* iFace);

/// The turns at a vertex between its edges, each as `ZIMVertex::EvalSharpness` of the two gives it, to the bit: the way
/// that an edge leaves the vertex is found at its first ask and kept for every turn into or out of it after. The
/// vertex, its edges and their geometry must stay as they are while it is asked.
class ZIMVertexTurns {
 public:
  explicit ZIMVertexTurns(const ZIMVertex* iVertex) : _Vertex(iVertex) {}

  const ZIMVertex* GetVertex() const { return _Vertex; }
  /// `ZIMVertex::EvalSharpness(iEdge1, iEdge2, oAngle, oOrientation, iTolerance)` of the vertex.
  short EvalSharpness(const ZIMEdge* iEdge1, const ZIMEdge* iEdge2, double* oAngle = nullptr,
                      short* oOrientation = nullptr, double iTolerance = ZIMHalfDegree);

  /// How an edge leaves a vertex: the vertex's side on it, and the direction in which it leaves.
  struct Leaving {
    short side;
    ZIMMathVector direction;
  };

 private:
  /// The way found for an edge, asked with a side to take where the vertex bounds both of the edge's ends.
  struct Found {
    const ZIMEdge* edge;
    short preferredSide;
    /// Whether the side was the one preferred; else any preference finds the same way.
    bool isSideChosen;
    /// Null where the edge has no tangent there.
    std::optional<Leaving> leaving;
  };
  const std::optional<Leaving>& GetLeaving(const ZIMEdge* iEdge, short iPreferredSide);

  const ZIMVertex* _Vertex;
  ZIMInlineVector<Found, 4> _Found;
};
