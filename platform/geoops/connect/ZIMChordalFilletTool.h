#pragma once

#include <memory>
#include <vector>

#include "geoops/connect/ZIMConstantFilletTool.h"

/// A ball of free radius that touches two surfaces or edges with its contacts at a fixed distance, the chord. The
/// constant law's GetRadius gives the chord.
class ZIMChordalFilletTool : public ZIMConstantFilletTool {
 public:
  explicit ZIMChordalFilletTool(double iChord) : ZIMConstantFilletTool(iChord) {}

  double GetChord() const { return GetRadius(); }

  ZIMConnectToolType GetType() const override { return ZIMConnectToolType::kChordalFillet; }
  std::unique_ptr<ZIMConnectTool> Clone() const override;
  std::unique_ptr<ZIMSectionSystem> CreateSystem(std::vector<ZIMConnectInput> iInputs) const override;
};
