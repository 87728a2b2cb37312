#include "geoops/connect/ZIMChordalFilletTool.h"

#include <cmath>
#include <utility>

#include "geoops/connect/ZIMChordalBallSystem.h"
#include "geoops/connect/connect_tolerances.h"

std::unique_ptr<ZIMConnectTool> ZIMChordalFilletTool::Clone() const {
  return std::make_unique<ZIMChordalFilletTool>(*this);
}

std::unique_ptr<ZIMSectionSystem> ZIMChordalFilletTool::CreateSystem(std::vector<ZIMConnectInput> iInputs) const {
  // A chord that is not above the resolution makes a placeholder, as a radius does.
  const double chord = GetChord();
  if (iInputs.size() != 2 || !(chord > kConnectResolution) || !std::isfinite(chord)) return nullptr;
  return std::make_unique<ZIMChordalBallSystem>(std::move(iInputs), chord, GetConicParameter());
}
