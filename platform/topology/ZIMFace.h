#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/ZIMSurLimits.h"
#include "math/ZIMMathVector.h"
#include "topology/ZIMCell.h"

class ZIMVertexBoxes;
struct ZIMOrientedCell;

/// A cell of dimension 2: a region of the (u, v) plane of a surface, on the left of its loops about its normal.
class ZIMFace final : public ZIMCell {
 public:
  static constexpr ZIMGeometricType kType = kFaceType;

  explicit ZIMFace(ZIMGeoFactory* iFactory) : ZIMCell(iFactory, kFaceDimension) {}

  ZIMGeometry* GetGeometry(short* oOrientation = nullptr) const override;
  ZIMMathBox GetBoundingBox() const override;
  /// The same, taking the boxes of its vertices from those that the walk has met.
  ZIMMathBox GetBoundingBox(ZIMVertexBoxes& ioMet) const;

  // Surface

  /// The face normal is the surface normal times the orientation.
  ZIMSurface* GetSurface(short* oOrientation = nullptr) const {
    if (_Surface && oOrientation) *oOrientation = _Orientation;
    return _Surface;
  }
  short GetOrientation() const { return _Orientation; }
  /// Leaves the loops alone.
  void SetSurface(ZIMSurface* iSurface, short iOrientation);
  bool IsPlanar() const;
  /// The (u, v) box of its p-curves; the surface's limits when it has no outer loop; null without a surface. The
  /// pointer stays valid as long as the face, and what it points to is refreshed by each call.
  const ZIMSurLimits* GetLimits() const;
  /// For limits that the caller has just read from the stretches of the face's uses as GetLimits would read them now:
  /// GetLimits gives them from here on, unless it keeps some that hold. They are kept under the face's key of now, as
  /// those it works out itself, so that a change of the face, or of what its loops read, drops them.
  void TakeLimits(const ZIMSurLimits& iLimits) const;
  /// The unit face normal, also outside the face; false where the surface is singular.
  bool EvalNormal(const ZIMSurParam& iParam, ZIMMathVector& oNormal) const;

  // Loops

  int GetNbLoops() const { return GetNbDomains(); }
  /// From 1, the outer loop first; null out of range.
  ZIMLoop* GetLoop(int iIndex) const;
  /// It has no outer loop.
  bool IsInfinite() const;
  /// `kNoLocation` keeps the loop's own location. A loop that another face holds leaves that face.
  void AddLoop(ZIMLoop* iLoop, ZIMLocation iLocation = ZIMLocation::kNoLocation);
  void RemoveLoop(ZIMLoop* iLoop);
  /// As AddLoop for each in turn, but a face that held some of them lets go of them all at once.
  void AddLoops(std::span<const std::pair<ZIMLoop*, ZIMLocation>> iLoops);
  /// Appends a use to the loop, which is added to the face if need be. A null loop is the outer one.
  void AddEdge(ZIMEdge* iEdge, short iSide, ZIMLoop* iLoop);
  /// As AddEdge and then ZIMEdge::SetPCurve on this face from iSide: the new use holds iPCurve as it is made, and the
  /// edge's curve then takes iPCurve in as SetPCurve does, so that the use is neither found again nor stamped twice.
  /// An edge that the face already uses from iSide, or a loop that the face does not hold yet (which brings its uses of
  /// the edge), goes that longer way, as SetPCurve may find an earlier use.
  void AddEdge(ZIMEdge* iEdge, short iSide, ZIMLoop* iLoop, ZIMPCurve* iPCurve);
  /// As AddEdge with a p-curve for each edge of iEdges in turn (their cells, sides and p-curves), the loop taking its
  /// new stamp once: when all are new uses on a loop that the face holds, the uses are made together and the edges'
  /// curves then take the p-curves in, in the same order; otherwise each goes its own way as AddEdge.
  void AddEdges(ZIMLoop* iLoop, std::span<const ZIMOrientedCell> iEdges);
  /// Removes all the edge's uses.
  void RemoveEdge(ZIMEdge* iEdge);
  /// Negates the orientation and inverts each loop.
  void Invert();

  /// One loop, in order.
  void GetBorderCells(const ZIMLoop* iLoop, ZIMListPtrZIMEdge& oEdges, std::vector<short>& oSides) const;
  /// Each once, loop after loop in travel order.
  ZIMListPtrZIMEdge GetEdges() const;
  ZIMListPtrZIMVertex GetVertices() const;

  /// When the face is not the body's own and it or a border cell hosts an active record, puts a copy with the same
  /// edges in its place in the shell, reports a modification, and returns the copy. Otherwise returns the face.
  ZIMFace* SmartDuplicate(ZIMBody* iBody, ZIMShell* ioShell, ZIMQRXJournalList* iJournal = nullptr);

  /// The records, active or dormant, that have it as their context. Copy the list before changing any of them.
  const ZIMCuttingRecords& GetContextCuttings() const { return _ContextCuttings; }

  void VisitUsed(const ZIMGeometryVisitor& iVisit) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  friend class ZIMTopCutting;

  ZIMSurLimits ComputeLimits() const;
  /// Whether the limits kept hold as the face is now.
  bool AreLimitsKept() const;
  /// Keeps the limits worked out under the key, or the surface's where they are empty.
  void KeepLimits(const ShapeKey& iKey, const ZIMSurLimits& iLimits) const;
  /// oIsWithinBorder tells whether it is the box of the loops alone.
  ZIMMathBox ComputeBox(bool& oIsWithinBorder, ZIMVertexBoxes& ioMet) const;
  /// What was kept under the key still holds: the surface, which may gain spans where the loops run past its end, has
  /// not been relinked since, and see `ZIMEdge::AreLinksUnchangedSince`. The key is renewed when it does.
  bool IsKeptUnder(ShapeKey& ioKey, bool iWithVertices) const;
  bool CheckOwnData() const override;

  ZIMSurface* _Surface = nullptr;
  short _Orientation = 1;
  ZIMCuttingRecords _ContextCuttings;
  // Geometry may be moved in place under a modifiable face, so it keeps what it has computed only under a key.
  /// The stamp under which the limits of the frozen face are final.
  mutable std::optional<std::uint64_t> _FinalLimitsStamp;
  mutable ZIMSurLimits _Limits;
  mutable ShapeKey _LimitsKey;
  mutable std::optional<ZIMMathBox> _FrozenBox;
  mutable ShapeKey _BoxKey;
  mutable ZIMMathBox _KeptBox;
};
