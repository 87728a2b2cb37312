#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "geoops/connect/ZIMConnectTool.h"

/// A ball of fixed radius that touches two surfaces or edges. The section is its shorter arc between the contacts.
class ZIMConstantFilletTool : public ZIMConnectTool {
 public:
  /// A radius that is not above the resolution makes a placeholder, which fits no connect.
  explicit ZIMConstantFilletTool(double iRadius = 0) : _Radius(iRadius) {}

  double GetRadius() const { return _Radius; }
  /// The section becomes the conic with the same ends and end tangents whose middle lies at that fraction of the way
  /// from the middle of the chord to where the tangents meet. Without the call it is a circle. A fraction that is not
  /// strictly between 0 and 1 throws ZIMGeometricObjectsInternalError.
  void SetConicalSection(double iParameter = 0.5);
  /// Nothing for a circle.
  std::optional<double> GetConicParameter() const { return _ConicParameter; }

  ZIMConnectToolType GetType() const override { return ZIMConnectToolType::kConstantFillet; }
  const ZIMConstantFilletTool* GetAsConstantFilletTool() const override { return this; }
  std::unique_ptr<ZIMConnectTool> Clone() const override;
  std::unique_ptr<ZIMSectionSystem> CreateSystem(std::vector<ZIMConnectInput> iInputs) const override;

 private:
  double _Radius;
  std::optional<double> _ConicParameter;
};
