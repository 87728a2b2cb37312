#include "geoops/connect/ZIMChordalFilletTool.h"

std::unique_ptr<ZIMConnectTool> ZIMChordalFilletTool::Clone() const {
  return std::make_unique<ZIMChordalFilletTool>(*this);
}
