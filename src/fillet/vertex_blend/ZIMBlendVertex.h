#pragma once

#include "frame/ZIMDynFilletBlendVertex.h"
#include "topology/topology_types.h"

class ZIMTopPropagationEdge;

/// One edge of a vertex blend: the edge, with the ratio and side of the setback, and, once attached to a fillet
/// ribbon's chain, the vertex and the edge of that chain at which the blend lies. It holds one reference on each cell.
///
/// Only what the fillet operator calls is declared here; the rest comes with the vertex blends.
class ZIMBlendVertexSpec : public ZIMDynFilletBlendVertexSpec {
 public:
  ZIMBlendVertexSpec(const ZIMBlendVertexSpec&) = delete;
  ZIMBlendVertexSpec& operator=(const ZIMBlendVertexSpec&) = delete;
  ~ZIMBlendVertexSpec() override;

  /// Null, reported, when the cell is missing or not an edge.
  ZIMEdge* GetEdge() const;
  /// Finds the start edge of the specification on the chain, given the other specifications of its vertex blend, and
  /// keeps it with its vertex; none found, or a null chain, is reported.
  void AttachSA(ZIMSoftwareConfiguration* iConfig, ZIMTopPropagationEdge* iChain,
                ZIMListPtrZIMDynFilletBlendVertexSpec& iSpecs);
  /// The edge of the chain at which the specification starts, with its orientation: +1 when the specification's vertex
  /// is the edge's start vertex, -1 its end vertex. Null when there is none.
  ZIMEdge* RetrieveStartEdge(ZIMSoftwareConfiguration* iConfig, int& oOrientation, ZIMTopPropagationEdge* iChain,
                             ZIMListPtrZIMDynFilletBlendVertexSpec& iSpecs);
};

/// A vertex blend: the specifications of the edges that meet at one vertex, and the modes of its corner. It owns its
/// specifications.
///
/// Only what the fillet operator calls is declared here; the rest comes with the vertex blends.
class ZIMBlendVertex : public ZIMDynFilletBlendVertex {
 public:
  ZIMBlendVertex(const ZIMBlendVertex&) = delete;
  ZIMBlendVertex& operator=(const ZIMBlendVertex&) = delete;
  ~ZIMBlendVertex() override;

  void SetCornerMode(CornerMode iMode) override;
  void SetMultiConvexityMode(bool iIsOn) override;
  void SetTangentCorrectionMode(bool iIsOn) override;

  int GetSpecNumber() const;
  /// From 1; a null entry is reported and answers null.
  ZIMBlendVertexSpec* GetSpec(int iIndex) const;
  /// The shell of the body that holds both faces of the first specification's edge; null when they are not in one
  /// shell, and (reported) for a missing specification or edge or an edge of more than two faces.
  ZIMShell* FindShell(ZIMBody* iBody) const;
  /// The vertex common to all specifications' start vertices, or null. The start edges found are appended to oFound,
  /// the edges of specifications without start edge to oNotFound; either may be null.
  ZIMVertex* RetrieveCommonVertex(ZIMListPtrZIMEdge* oFound, ZIMListPtrZIMEdge* oNotFound) const;
};
