#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "geoops/connect/ZIMConnectTool.h"

class ZIMCurve;
class ZIMLaw;
class ZIMSoftwareConfiguration;

/// A ball whose centre lies in the normal plane of a guide at its parameter w, with the radius law(mapping(w)); a null
/// mapping is the identity. The guide must be an edge curve: it becomes the third input of the connect, after the two
/// contacts, and the pieces end where w leaves its limits. The law refers to the guide, the radius law and the mapping
/// without owning them.
class ZIMVariableFilletTool : public ZIMConnectTool {
 public:
  ZIMVariableFilletTool(ZIMSoftwareConfiguration* iConfig, ZIMCurve* iGuide, ZIMLaw* iRadius, ZIMLaw* iMapping)
      : _Config(iConfig), _Guide(iGuide), _Radius(iRadius), _Mapping(iMapping) {}

  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const { return _Config; }

  /// Mode 1 asks that the section planes vary smoothly across the breaks of the guide; the operator then gives each
  /// piece a smoothing curve. 0 by default.
  void SetContinuityMode(int iMode) { _ContinuityMode = iMode; }
  int GetContinuityMode() const { return _ContinuityMode; }
  /// As for the constant ball; a fraction that is not strictly between 0 and 1 throws
  /// ZIMGeometricObjectsInternalError.
  void SetConicalSection(double iParameter = 0.5);
  std::optional<double> GetConicParameter() const { return _ConicParameter; }

  ZIMConnectToolType GetType() const override { return ZIMConnectToolType::kVariableFillet; }
  std::unique_ptr<ZIMConnectTool> Clone() const override;
  /// Null unless there are two inputs, the guide is an edge curve and there is a radius law.
  std::unique_ptr<ZIMSectionSystem> CreateSystem(std::vector<ZIMConnectInput> iInputs) const override;

 private:
  ZIMSoftwareConfiguration* _Config;
  ZIMCurve* _Guide;
  ZIMLaw* _Radius;
  ZIMLaw* _Mapping;
  int _ContinuityMode = 0;
  std::optional<double> _ConicParameter;
};

/// The same ball with a free radius whose contacts lie the chord law(mapping(w)) apart.
class ZIMVariableChordalFilletTool : public ZIMConnectTool {
 public:
  ZIMVariableChordalFilletTool(ZIMCurve* iGuide, ZIMLaw* iChord, ZIMLaw* iMapping)
      : _Guide(iGuide), _Chord(iChord), _Mapping(iMapping) {}

  void SetConicalSection(double iParameter = 0.5);
  std::optional<double> GetConicParameter() const { return _ConicParameter; }

  ZIMConnectToolType GetType() const override { return ZIMConnectToolType::kVariableChordalFillet; }
  std::unique_ptr<ZIMConnectTool> Clone() const override;
  std::unique_ptr<ZIMSectionSystem> CreateSystem(std::vector<ZIMConnectInput> iInputs) const override;

 private:
  ZIMCurve* _Guide;
  ZIMLaw* _Chord;
  ZIMLaw* _Mapping;
  std::optional<double> _ConicParameter;
};
