#pragma once

#include <array>
#include <optional>
#include <vector>

#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMSurLimits.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMTopSharpness.h"

class ZIMVertexBoxes;

/// A cell of dimension 1: a stretch of an edge curve between two bounds, each a vertex with a point on the curve.
/// Any of these may be missing while the edge is being made. A closed edge has one vertex in both bounds.
class ZIMEdge final : public ZIMCell {
 public:
  static constexpr ZIMGeometricType kType = kEdgeType;

  explicit ZIMEdge(ZIMGeoFactory* iFactory) : ZIMCell(iFactory, kEdgeDimension) {}

  ZIMGeometry* GetGeometry(short* oOrientation = nullptr) const override;
  ZIMMathBox GetBoundingBox() const override;
  std::vector<ZIMCellIterator::Entry> GetBoundary() const override;

  /// The same box, taking the boxes of its vertices from those that the walk has met.
  ZIMMathBox GetBoundingBox(ZIMVertexBoxes& ioMet) const;

  // Curve

  /// The orientation is +1 when the parameter grows from the start to the end.
  ZIMEdgeCurve* GetCurve(short* oOrientation = nullptr) const {
    if (_Curve && oOrientation) *oOrientation = _Orientation;
    return _Curve;
  }
  short GetOrientation() const { return _Orientation; }
  /// Keeps the bounds and forgets a stored sharpness.
  void SetCurve(ZIMEdgeCurve* iCurve, short iOrientation);

  // Bounds, in the edge's direction

  ZIMVertex* GetStartVertex() const { return _Bounds[0].vertex; }
  ZIMVertex* GetEndVertex() const { return _Bounds[1].vertex; }
  /// The start for +1, the end for -1.
  ZIMVertex* GetVertex(short iSide) const { return GetBound(iSide).vertex; }
  void GetVertices(ZIMVertex*& oStart, ZIMVertex*& oEnd) const;
  bool IsClosed() const { return GetStartVertex() && GetStartVertex() == GetEndVertex(); }
  /// The point of that bound: when the bound has none yet, the vertex's point on the curve, which it takes. Inline, as
  /// the bounds are read far more often than they are first taken.
  ZIMPointOnEdgeCurve* GetPoint(short iSide) const {
    ZIMPointOnEdgeCurve* point = GetBound(iSide).point;
    return point ? point : TakePointOfVertex(iSide);
  }
  void GetPoints(ZIMPointOnEdgeCurve*& oStart, ZIMPointOnEdgeCurve*& oEnd) const;
  /// The parameter of one bound on the present curve; nothing when it has no point there.
  std::optional<ZIMCrvParam> GetParam(short iSide) const;
  /// The parameter of any point on the edge's curve or, when one is given, on a curve related to that; nothing when the
  /// point is null or on an unrelated curve.
  std::optional<ZIMCrvParam> GetParamOfPoint(const ZIMPointOnEdgeCurve* iPoint, const ZIMCurve* iOn = nullptr) const;
  /// Those of both bounds, decreasing when the orientation is -1; false when one is missing.
  bool GetParams(ZIMCrvParam& oStart, ZIMCrvParam& oEnd) const;
  /// The same interval, ordered; empty when a bound is missing.
  ZIMCrvLimits GetLimits() const;

  /// Replaces what that bound held; side 2 is the first empty bound. Without a point it takes the vertex's point on
  /// the curve, now or as soon as there is one.
  void SetVertex(ZIMVertex* iVertex, short iSide, ZIMPointOnEdgeCurve* iPoint = nullptr);
  /// Puts the new vertex in each bound that holds the old one. The bounds keep their points.
  void ReplaceVertex(const ZIMVertex* iOld, ZIMVertex* iNew);
  /// Empties each bound that holds it. The vertex survives.
  void RemoveVertex(const ZIMVertex* iVertex);

  // On a face. A side other than 2 matters only for a seam, where it picks one of the two uses.

  /// +1 when the face lies on its left, -1 on its right; 2 for a seam or when it does not bound the face.
  short GetSideOnFace(const ZIMFace* iFace) const;
  /// The same, and whether it bounds the face.
  bool GetSideOnFace(const ZIMFace* iFace, short* oSide) const;
  /// Its place in a loop of the face, or null.
  const ZIMCellUse* GetUseOnFace(const ZIMFace* iFace, short iSide = kSideUnknown) const;
  /// The same, with the side that GetSideOnFace gives from the same walk of the uses: 0 when the edge does not bound
  /// the face.
  const ZIMCellUse* GetUseOnFace(const ZIMFace* iFace, short iSide, short& oSideOnFace) const;
  /// In loop order, whatever the edge's own direction.
  ZIMEdge* GetNextEdge(const ZIMFace* iFace, short iSide = kSideUnknown) const;
  ZIMEdge* GetPreviousEdge(const ZIMFace* iFace, short iSide = kSideUnknown) const;
  /// The first face that it bounds in the body.
  ZIMFace* GetFirstFace(const ZIMBody* iBody) const;

  /// The p-curve of that use; else of its record in the face; else its curve's p-curve on the face's surface. So
  /// the edge need not bound the face. The orientation is +1 when the p-curve runs with the edge. The parameters are
  /// those of the edge's ends on the p-curve, in the p-curve's own order.
  ZIMPCurve* GetPCurve(const ZIMFace* iFace, short iSide = kSideUnknown, short* oOrientation = nullptr,
                       ZIMCrvParam* oLow = nullptr, ZIMCrvParam* oHigh = nullptr) const;
  /// The same for that use of the edge on the face, which the face's loops need not hold yet: as a face will have it
  /// whose loops are rebuilt from uses worked out beforehand.
  ZIMPCurve* GetPCurveOfUse(const ZIMFace* iFace, const ZIMCellUse& iUse) const;
  /// The same, with what is asked of its orientation and ends.
  ZIMPCurve* GetPCurveOfUse(const ZIMFace* iFace, const ZIMCellUse& iUse, short* oOrientation,
                            ZIMCrvParam* oLow = nullptr, ZIMCrvParam* oHigh = nullptr) const;
  /// Whether the p-curve of that use may be taken from a record of the edge in the context face: the use's domain
  /// bounds no face, or it is a loop of the context and the use has no p-curve of its own that fits.
  bool MayTakeRecordedPCurve(const ZIMCellUse& iUse, const ZIMFace* iContext) const;
  /// Stores it on the use, if there is one, after adding it to the edge's curve if need be.
  void SetPCurve(ZIMFace* iFace, short iSide, ZIMPCurve* iPCurve);
  /// Adds the p-curve to the edge's curve in place. The orientation is the edge's on the p-curve; any value but +1
  /// and -1 has it found. The points, when given, tell where the edge starts and ends on the p-curve. This only
  /// adds, so a frozen edge allows it.
  void AddPCurve(ZIMPCurve* iPCurve, short iOrientation, const ZIMPointOnEdgeCurve* iStart = nullptr,
                 const ZIMPointOnEdgeCurve* iEnd = nullptr);
  /// The (u, v) box of its p-curve, or of the part between two vertices on it; empty without a p-curve.
  ZIMSurLimits Get2DBoundingBox(const ZIMFace* iFace, const ZIMVertex* iVertex1 = nullptr,
                                const ZIMVertex* iVertex2 = nullptr) const;

  // Evaluation, at parameters of its curve

  /// These two throw when the edge has no curve. The derivative points in the edge's direction.
  ZIMMathPoint EvalPoint(const ZIMCrvParam& iParam) const;
  ZIMMathVector EvalDerivative(const ZIMCrvParam& iParam) const;
  /// The unit tangent in the edge's direction; false when there is none.
  bool EvalTangent(const ZIMCrvParam& iParam, ZIMMathVector& oTangent) const;
  /// The unit tangent at one bound, pointing into the edge.
  std::optional<ZIMMathVector> GetLeavingTangent(short iSide) const;
  double GetLength() const;
  /// The gap of its curve.
  double GetTolerance() const;
  /// Neither its curve nor the points of its bounds, nor with iWithVertices the macro points of its vertices, their
  /// points, the curves of those points' pairs and the surfaces they are read on (once any curve or surface has grown,
  /// which moves a point at its former end), and the surface of the p-curve that leads its curve (which may gain spans
  /// where the p-curve runs past its end), as its box reads them, have been relinked since then (see `ZIMShapeEdits`),
  /// and its curve's gap has not moved with spans gained under another p-curve.
  bool AreLinksUnchangedSince(const ZIMShapeMoment& iMoment, bool iWithVertices) const;

  // Sharpness. Each face is evaluated on its own p-curve, and may be one that the edge merely lies in.

  /// The turn from the first face into the second, in [-pi, pi], with the sign of the convexity: 0 for a tangent
  /// continuation whatever the faces' orientations. The orientation is +1 when their normals agree across the edge.
  /// Where a face cannot be evaluated the kind is unknown and the angle 0.
  double EvalSharpness(const ZIMCrvParam& iParam, const ZIMFace* iFace1, const ZIMFace* iFace2,
                       ZIMTopSharpness* oSharpness = nullptr, short* oOrientation = nullptr,
                       const ZIMShell* iShell = nullptr, double iTolerance = ZIMHalfDegree) const;
  /// Over the whole edge: smooth when it is so everywhere, sharp when it is so everywhere between the ends, else
  /// unknown. The convexity is kNoConvexity unless it is the same wherever the edge is sharp.
  ZIMTopSharpness GetSharpness(const ZIMFace* iFace1, const ZIMFace* iFace2, const ZIMShell* iShell = nullptr,
                               short* oOrientation = nullptr, double iTolerance = ZIMHalfDegree) const;
  /// Stores the kind, which then overrides that of `GetSharpness`. The other arguments are not kept.
  void SetSharpness(const ZIMFace* iFace1, const ZIMFace* iFace2, short iKind, short iConvexity,
                    const ZIMShell* iShell = nullptr);
  bool HasSharpness() const { return _Sharpness != kUnknownSharpness; }
  /// The stored kind, or kUnknownSharpness.
  short GetStoredSharpness() const { return _Sharpness; }

  // Flags. A frozen edge takes them too.

  /// Marks an edge that bridges two others.
  bool IsJunction() const { return _IsJunction; }
  void SetJunction(bool iIsJunction) { _IsJunction = iIsJunction; }
  /// Marks an edge along which a shell has just been cut. Completing or freezing the body clears it.
  bool IsDisconnector() const { return _IsDisconnector; }
  void SetDisconnector(bool iIsDisconnector) { _IsDisconnector = iIsDisconnector; }
  /// Takes what passes from an edge to its pieces and copies: the junction flag and the stored sharpness.
  void InheritFlags(const ZIMEdge* iOriginal);

  /// A retired edge was split, merged away or destroyed, but may still be held. It keeps its curve and its bounds.
  bool IsRetired() const { return _IsRetired; }
  /// Drops its records, and has the factory remove it, with its dependencies, once nothing uses it. A frozen edge is
  /// left as it is.
  void Retire();

  void VisitUsed(const ZIMGeometryVisitor& iVisit) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

  /// Whether the vertex is in one of its bounds. A null vertex is so when a bound is empty.
  bool HasVertex(const ZIMVertex* iVertex) const { return GetStartVertex() == iVertex || GetEndVertex() == iVertex; }

 private:
  friend class ZIMCell;
  friend class ZIMVertex;

  /// The box reads no cutting record: one kept under the stamp that a change of the records replaced is kept under the
  /// new one.
  void KeepBoxAcrossRecords(std::uint64_t iFormerStamp) const {
    if (_BoxKey.isSet && _BoxKey.stamp == iFormerStamp) _BoxKey.stamp = GetShapeStamp();
  }
  /// Whether a curve of a pair of a point of its vertices, or the surface that one is read on, has been relinked since
  /// then, as by growing past the point.
  bool ArePlacesOfVerticesMovedSince(const ZIMShapeMoment& iMoment) const;

  struct Bound {
    ZIMVertex* vertex = nullptr;
    ZIMPointOnEdgeCurve* point = nullptr;
  };

  const Bound& GetBound(short iSide) const { return _Bounds[iSide == kSideEnd ? 1 : 0]; }
  Bound& GetBound(short iSide) { return _Bounds[iSide == kSideEnd ? 1 : 0]; }
  void SetBound(short iSide, ZIMVertex* iVertex, ZIMPointOnEdgeCurve* iPoint);
  ZIMPointOnEdgeCurve* FindPointOfVertex(short iSide) const;
  /// GetPoint for a bound that has no point.
  ZIMPointOnEdgeCurve* TakePointOfVertex(short iSide) const;

  bool CheckOwnData() const override;
  void OnRevived() override;
  void OnRemoved() override;
  void OnFrozen() override;

  ZIMEdgeCurve* _Curve = nullptr;
  std::array<Bound, 2> _Bounds;
  short _Orientation = 1;
  short _Sharpness = kUnknownSharpness;
  bool _IsJunction = false;
  bool _IsDisconnector = false;
  bool _IsRetired = false;
  mutable std::optional<ZIMMathBox> _FrozenBox;
  mutable ShapeKey _BoxKey;
  mutable ZIMMathBox _KeptBox;

  /// What `GetSharpness` measured between two frozen faces, before a stored kind overrides it: the faces with their
  /// tags (a freed face's storage may serve a new one), the p-curves judged on, the faces' sides in the shell asked,
  /// and when it was measured (a frozen spline surface that gains spans where the edge runs past its end moves its
  /// points there).
  struct MeasuredSharpness {
    std::array<const ZIMFace*, 2> faces;
    std::array<int, 2> faceTags;
    std::array<const ZIMPCurve*, 2> pcurves;
    std::array<short, 2> sidesInShell;
    double tolerance;
    ZIMTopSharpness sharpness;
    short orientation;
    ZIMShapeMoment moment;

    /// The same faces, p-curves and sides asked under the same tolerance: the one measure answers both. Compared
    /// field by field, which the compiler inlines, where the arrays compared whole call memcmp, one call for each.
    bool IsSameAsking(const MeasuredSharpness& iOther) const {
      return faces[0] == iOther.faces[0] && faces[1] == iOther.faces[1] && pcurves[0] == iOther.pcurves[0] &&
             pcurves[1] == iOther.pcurves[1] && faceTags[0] == iOther.faceTags[0] &&
             faceTags[1] == iOther.faceTags[1] && sidesInShell[0] == iOther.sidesInShell[0] &&
             sidesInShell[1] == iOther.sidesInShell[1] && tolerance == iOther.tolerance;
    }
    /// The same faces the other way round, judged on the same p-curves at the same moment, with no sides in the shell
    /// and nothing measured yet.
    MeasuredSharpness Reversed() const {
      return {
          {faces[1], faces[0]}, {faceTags[1], faceTags[0]}, {pcurves[1], pcurves[0]}, {0, 0}, tolerance, {}, 0, moment};
    }
  };
  /// `GetSharpness` between two frozen faces along this frozen edge: found among the measures kept, or measured and
  /// kept. oOrientation takes the orientation measured, 0 when the measure gives none.
  ZIMTopSharpness GetFrozenSharpness(const ZIMFace* iFace1, const ZIMFace* iFace2, const ZIMShell* iShell,
                                     double iTolerance, short& oOrientation) const;
  /// The measure kept that answers the asking, or null. It stays valid until a measure is kept or all are let go.
  MeasuredSharpness* FindMeasured(const MeasuredSharpness& iAsked) const;
  /// Where the edge's uses on both faces asked have p-curves: the asking takes them, and the measure kept on them is
  /// returned, or null. Null, with the asking unchanged, where a use or its p-curve is missing.
  MeasuredSharpness* FindMeasuredOnUses(MeasuredSharpness& ioAsked) const;
  /// Whether a measure kept still holds: its moment is brought up to now where the frozen places moved since, unless a
  /// spline surface of its faces gained spans since, which moves the points that it was measured on (false).
  bool RenewMeasured(MeasuredSharpness& ioMeasured) const;
  /// Gives the asking what it measured and keeps it, in place of the oldest measure when as many are kept as may be.
  void KeepMeasured(MeasuredSharpness& ioAsked, const ZIMTopSharpness& iSharpness, short iOrientation) const;
  // Only a frozen edge keeps them, a few, the latest last; a factory serves one thread at a time.
  mutable ZIMStoredVector<MeasuredSharpness> _MeasuredSharpness =
      ZIMStoredVector<MeasuredSharpness>(GetStorageAllocator());
};
