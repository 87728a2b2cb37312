#pragma once

#include <span>
#include <vector>

#include "geometry/ZIMPoint.h"
#include "math/ZIMFunctionRef.h"
#include "math/ZIMMathBox.h"

class ZIMCurve;
class ZIMPointOnEdgeCurve;
class ZIMPointOnSurface;
class ZIMSurface;

/// The geometry of a vertex: an ordered set of other points, possibly empty. Its position is that of its first point,
/// so adding never moves it; asking an empty one raises. A frozen one can gain points but not lose any.
class ZIMMacroPoint final : public ZIMPoint {
 public:
  static constexpr ZIMGeometricType kType = kMacroPointType;

  explicit ZIMMacroPoint(ZIMGeoFactory* iFactory, std::span<ZIMPoint* const> iPoints = {});

  /// No effect for null or a point that is there. A macro point gives its points.
  void AddPoint(ZIMPoint* iPoint);
  /// The point itself lives on.
  void RemovePoint(ZIMPoint* iPoint);
  /// Takes out the points on that curve, and those whose edge curve contains it.
  void RemovePointsOn(const ZIMCurve* iCurve);
  /// Takes out a point that is newer than the object of that tag, when the macro point itself is not: it gained the
  /// point since, so this only undoes an addition, and a frozen one allows it too. False, with no effect, otherwise.
  bool TakeBackPointSince(ZIMPoint* iPoint, int iTag);
  /// The live macro points of that tag or older that hold a point newer than themselves, in order of tags: only they
  /// can hold a point newer than the tag. Found without walking the factory.
  static std::vector<ZIMMacroPoint*> GetGainersUpTo(ZIMGeoFactory* iFactory, int iTag);
  void SetPoints(const std::vector<ZIMPoint*>& iPoints);
  /// Makes that point its first, hence its position: added when missing, else brought ahead of the others, which keep
  /// their order. Since it moves the macro point, a frozen one refuses it; so is null or a macro point refused.
  void SetPlace(ZIMPoint* iPoint);

  int GetNbPoints() const { return static_cast<int>(_Points.size()); }
  /// A copy, so that the caller may remove while walking.
  std::vector<ZIMPoint*> GetPoints() const;
  /// The same for reading; it holds until the points change.
  const ZIMStoredVector<ZIMPoint*>& ViewPoints() const { return _Points; }
  bool IsContaining(const ZIMPoint* iPoint) const;
  /// Those whose edge curve is that curve, then those whose edge curve contains it.
  std::vector<ZIMPointOnEdgeCurve*> GetPointsOnCurve(const ZIMCurve* iCurve) const;
  /// The same, one at a time and in that order, to a visit that leaves the points as they are; answers how many.
  int VisitPointsOnCurve(const ZIMCurve* iCurve, ZIMFunctionRef<void(ZIMPointOnEdgeCurve*)> iVisit) const;
  /// The first of them, or null.
  ZIMPointOnEdgeCurve* GetPointOnCurve(const ZIMCurve* iCurve) const;
  /// Only a ZIMPointOnSurface on that very surface, else null.
  ZIMPointOnSurface* GetPointOnSurface(const ZIMSurface* iSurface) const;
  /// Of all pairs of all its points; the diagonal is the spread of the vertex.
  ZIMMathBox GetBox() const;

  ZIMMathPoint GetMathPoint() const override;
  void OnRevived() override;
  void VisitUsed(const ZIMGeometryVisitor& iVisit) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  /// Keeps the macro point among the gainers when that point, just added, is newer than itself.
  void NoteGain(const ZIMPoint* iPoint);
  bool HoldsNewerPoint() const;

  ZIMStoredVector<ZIMPoint*> _Points = ZIMStoredVector<ZIMPoint*>(GetStorageAllocator());
};
