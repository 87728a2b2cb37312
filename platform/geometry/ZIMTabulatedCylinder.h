#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/ZIMSurface.h"

/// Any curve swept along a direction: u is the curve's parameter, v the length from it. Extending it in u extends the
/// curve.
class ZIMTabulatedCylinder final : public ZIMSurface {
 public:
  static constexpr ZIMGeometricType kType = kTabulatedCylinderType;

  explicit ZIMTabulatedCylinder(ZIMGeoFactory* iFactory) : ZIMSurface(iFactory) {}
  ZIMTabulatedCylinder(ZIMGeoFactory* iFactory, ZIMCurve* iProfile, const ZIMMathVector& iUnitDirection,
                       const ZIMSurLimits& iLimits);

  ZIMCurve* GetProfile() const { return _Profile; }
  ZIMMathDirection GetDirection() const { return _Direction; }

  ZIMSurLimits GetMaxLimits() const override;
  bool IsClosedInV() const override { return false; }
  double GetPeriodU() const override;
  ZIMSurEvalLocal EvalAt(double iU, double iV, int iOrder) const override;
  std::optional<ZIMMathLine> GetIsoLine(ZIMIsoDirection iDirection, const ZIMSurParam& iParam) const override;
  ZIMMathBox GetBox(const ZIMSurLimits& iLimits) const override;
  std::vector<double> GetBreaksU(const ZIMSurLimits& iLimits) const override;
  void VisitUsed(const ZIMGeometryVisitor& iVisit) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  void GrowMaxLimits(const ZIMSurLimits& iLimits) override;
  /// Each change of the profile is told of the cylinder (see `ZIMShapeEdits::AddSweep`); a revived one tells of the
  /// changes that it did not hear of while it was removed.
  void OnRevived() override;
  void OnRemoved() override;
  bool HasSameDefinition(const ZIMSurface& iOther) const override;

  ZIMCurve* _Profile = nullptr;
  ZIMMathVector _Direction;  // unit, and never normalised again
  /// The time of its factory's edits when it was last removed; none while it never was.
  std::optional<std::uint64_t> _RemovedAt;
};
