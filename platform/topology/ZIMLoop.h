#pragma once

#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"

/// A cycle of edge uses that bounds one face. An edge's orientation in it is the edge's side on the face, and an
/// edge of side +1 is travelled from its start to its end.
class ZIMLoop final : public ZIMDomain {
 public:
  static constexpr ZIMGeometricType kType = kLoopType;

  explicit ZIMLoop(ZIMGeoFactory* iFactory, ZIMLocation iLocation = ZIMLocation::kOuter)
      : ZIMDomain(iFactory, iLocation, kEdgeDimension) {}

  /// Null when no live face holds it. Inline, as the operators ask it at each use of an edge that they walk.
  ZIMFace* GetFace() const {
    return GetBoundedCells().empty() ? nullptr : static_cast<ZIMFace*>(GetBoundedCells().front());
  }
  /// The loop's own orientation.
  short GetSense() const { return 1; }
  /// Null out of range.
  ZIMEdge* GetEdge(int iPosition, short* oSide = nullptr) const;
  /// The use after (+1) or before (-1) one of its uses.
  const ZIMCellUse& GetAdjacentUse(const ZIMCellUse& iUse, short iDirection) const;
  /// Sets the p-curve of the use at that position, and nothing else.
  void SetPCurveAt(int iPosition, ZIMPCurve* iPCurve) { SetUsePCurve(iPosition, iPCurve); }

  /// It is not empty, and each use ends at the vertex where the next starts.
  bool IsClosed() const;
  /// Puts the uses in travel order, keeping the first one first and the given order wherever it chains already; at
  /// a vertex met twice it takes the nearest in (u, v). Throws "TopOpIntBadTopology", and changes nothing, when they
  /// do not form one cycle. An empty loop is left as it is.
  void Close();
  /// Reverses the order and negates each side.
  void Invert() { InvertUses(); }

 private:
  ZIMDomain* MakeEmptyClone() const override { return MakeClone<ZIMLoop>(); }
};

/// Where the travel along an edge of a loop or a wire begins, and where it ends: inline, as the walks of long loops ask
/// them at every use.
inline ZIMVertex* GetDepartureVertex(const ZIMCellUse& iUse) {
  return static_cast<const ZIMEdge*>(iUse.cell)->GetVertex(iUse.orientation);
}
inline ZIMVertex* GetArrivalVertex(const ZIMCellUse& iUse) {
  return static_cast<const ZIMEdge*>(iUse.cell)->GetVertex(static_cast<short>(-iUse.orientation));
}
