#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "geoops/connect/ZIMConnectTool.h"

class ZIMCurve;
class ZIMLaw;

/// A circle in the normal plane of a spine at its parameter t, tangent there to the sections of both surfaces by that
/// plane, of the radius law(mapping(w)) read where the guide crosses the plane at w. Spine and guide may be one curve.
/// The law refers to its curves and laws without owning them.
class ZIMVariableCircleFilletTool : public ZIMConnectTool {
 public:
  ZIMVariableCircleFilletTool(ZIMCurve* iSpine, ZIMCurve* iGuide, ZIMLaw* iRadius, ZIMLaw* iMapping)
      : _Spine(iSpine), _Guide(iGuide), _Radius(iRadius), _Mapping(iMapping) {}

  /// The radius law, whose extreme values bound the reach of the section.
  ZIMLaw* GetRadius() const { return _Radius; }
  /// As for the constant ball; a fraction that is not strictly between 0 and 1 throws
  /// ZIMGeometricObjectsInternalError.
  void SetConicalSection(double iParameter = 0.5);
  std::optional<double> GetConicParameter() const { return _ConicParameter; }

  ZIMConnectToolType GetType() const override { return ZIMConnectToolType::kVariableCircleFillet; }
  std::unique_ptr<ZIMConnectTool> Clone() const override;
  std::unique_ptr<ZIMSectionSystem> CreateSystem(std::vector<ZIMConnectInput> iInputs) const override;

 private:
  ZIMCurve* _Spine;
  ZIMCurve* _Guide;
  ZIMLaw* _Radius;
  ZIMLaw* _Mapping;
  std::optional<double> _ConicParameter;
};
