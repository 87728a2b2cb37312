/*
 * Holds the settings of a fixed-radius section law and hands them, with exactly two inputs, to a
 * rolling-ball system.
 */
#include "geoops/connect/ZIMConstantFilletTool.h"

#include <cmath>
#include <utility>

#include "geoops/connect/ZIMRollingBallSystem.h"
#include "geoops/connect/connect_tolerances.h"

void ZIMConstantFilletTool::SetConicalSection(double iParameter) {
  // This throws before the assignment, so a rejected value leaves the earlier section in place.
  CheckConicParameter(iParameter);
  _ConicParameter = iParameter;
}

std::unique_ptr<ZIMConnectTool> ZIMConstantFilletTool::Clone() const {
  return std::make_unique<ZIMConstantFilletTool>(*this);
}

std::unique_ptr<ZIMSectionSystem> ZIMConstantFilletTool::CreateSystem(std::vector<ZIMConnectInput> iInputs) const {
  // The negated comparison turns away a NaN radius too.
  if (iInputs.size() != 2 || !(_Radius > kConnectResolution) || !std::isfinite(_Radius)) return nullptr;
  return std::make_unique<ZIMRollingBallSystem>(std::move(iInputs), _Radius, _ConicParameter);
}
