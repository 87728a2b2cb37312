#pragma once

#include <vector>

#include "math/ZIMFunctionRef.h"
#include "math/ZIMMathPoint.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMTopSharpness.h"

/// A cell of dimension 0, whose geometry is a macro point.
class ZIMVertex final : public ZIMCell {
 public:
  static constexpr ZIMGeometricType kType = kVertexType;

  explicit ZIMVertex(ZIMGeoFactory* iFactory) : ZIMCell(iFactory, kVertexDimension) {}

  ZIMGeometry* GetGeometry(short* oOrientation = nullptr) const override;
  ZIMMathBox GetBoundingBox() const override;
  bool IsInBody(const ZIMBody* iBody) const override;

  ZIMMacroPoint* GetMacroPoint() const { return _MacroPoint; }
  void SetMacroPoint(ZIMMacroPoint* iMacroPoint);
  /// Its position: that of its macro point, or else of its point on one of its edges. Throws when it has neither.
  ZIMMathPoint GetMathPoint() const;
  short GetOrientation() const { return 1; }

  /// Every live edge that it bounds, once, whatever its body and with or without a curve. Copy it before editing.
  const ZIMStoredVector<ZIMEdge*>& GetAllEdges() const { return _Edges; }
  /// +1 at the start, -1 at the end, 2 when it bounds both ends or none.
  short GetSideOnEdge(const ZIMEdge* iEdge) const;

  /// The point of that bound, the live object. For an edge that it does not bound: the point of its record on that
  /// edge, else its macro point's point on the edge's curve, else null.
  ZIMPointOnEdgeCurve* GetPointOnEdge(const ZIMEdge* iEdge, short iSide = kSideUnknown) const;
  /// Replaces the point of the bound. It edits the edge, and does not add the point to the macro point.
  void SetPointOnEdge(ZIMEdge* iEdge, ZIMPointOnEdgeCurve* iPoint, short iSide = kSideUnknown);
  /// Its macro point's points on that curve; failing any, those on a related edge curve.
  std::vector<ZIMPointOnEdgeCurve*> GetPointsOnCurve(const ZIMEdgeCurve* iCurve) const;
  /// The same, one at a time and in that order, to a visit that leaves the macro point as it is.
  void VisitPointsOnCurve(const ZIMEdgeCurve* iCurve, ZIMFunctionRef<void(ZIMPointOnEdgeCurve*)> iVisit) const;

  /// `kSharp` or `kSmooth`; unknown when an edge has no tangent there. The angle is the turn from one edge into the
  /// other: 0 when smooth, pi at a cusp. The orientation is +1 when one edge ends and the other starts there.
  short EvalSharpness(const ZIMEdge* iEdge1, const ZIMEdge* iEdge2, double* oAngle = nullptr,
                      short* oOrientation = nullptr, double iTolerance = ZIMHalfDegree) const;

  void VisitUsed(const ZIMGeometryVisitor& iVisit) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  friend class ZIMEdge;

  bool CheckOwnData() const override;

  ZIMMacroPoint* _MacroPoint = nullptr;
  ZIMStoredVector<ZIMEdge*> _Edges = ZIMStoredVector<ZIMEdge*>(GetStorageAllocator());
};
