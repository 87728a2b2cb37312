/*
 * Copies a corner's settings and turns them, with a point and a surface in that order, into its
 * section system.
 */
#include "geoops/connect/ZIMEuclidianCornerTool.h"

#include <utility>

#include "geoops/connect/ZIMTrackSystems.h"
#include "geoops/connect/connect_tolerances.h"

std::unique_ptr<ZIMConnectTool> ZIMEuclidianCornerTool::Clone() const {
  return std::make_unique<ZIMEuclidianCornerTool>(*this);
}

std::unique_ptr<ZIMSectionSystem> ZIMEuclidianCornerTool::CreateSystem(std::vector<ZIMConnectInput> iInputs) const {
  if (iInputs.size() != 2 || !iInputs[0].GetPoint() || !iInputs[1].GetSurface()) return nullptr;
  // Negated so that a NaN radius is refused as well.
  if (!(_Radius > kConnectResolution)) return nullptr;
  return std::make_unique<ZIMCornerSystem>(std::move(iInputs), _Side < 0 ? -1 : 1, _Radius);
}
