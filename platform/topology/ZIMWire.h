#pragma once

#include "math/ZIMMathVector.h"
#include "topology/ZIMDomain.h"

/// Edges in the order given; one of orientation +1 is travelled from its start to its end. A wire may be unconnected,
/// pass a vertex several times, or hold an edge twice.
class ZIMWire final : public ZIMDomain {
 public:
  static constexpr ZIMGeometricType kType = kWireType;

  explicit ZIMWire(ZIMGeoFactory* iFactory) : ZIMDomain(iFactory, ZIMLocation::kFull, kEdgeDimension) {}

  /// Null out of range.
  ZIMEdge* GetEdge(int iPosition, short* oOrientation = nullptr) const;
  /// Vertex 0 starts the first edge and vertex k ends edge k, in the wire's direction; null out of range.
  ZIMVertex* GetVertex(int iIndex) const;
  /// The first index of that vertex; -1 when absent.
  int GetVertexIndex(const ZIMVertex* iVertex) const;
  /// It is not empty, and its first and last vertices are one.
  bool IsClosed() const;
  /// Both vertices are null for a closed or an empty wire. The tangents are unit and point along the wire.
  void GetExtremities(ZIMVertex*& oStart, ZIMVertex*& oEnd, ZIMMathVector* oStartTangent = nullptr,
                      ZIMMathVector* oEndTangent = nullptr) const;
  /// Reverses the order and the orientations.
  void Invert() { InvertUses(); }

 private:
  ZIMDomain* MakeEmptyClone() const override { return MakeClone<ZIMWire>(); }
};
