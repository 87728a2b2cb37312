#pragma once

#include <memory>
#include <vector>

#include "geoops/connect/ZIMConnectTool.h"

class ZIMSoftwareConfiguration;

/// The section law of a corner: on the connect of a point P and a surface, the point Q of the surface lies on the
/// sphere of the radius about P. The branch is the meeting of the surface and the sphere; it runs about the surface's
/// natural normal in the sense of the side: +1 counter-clockwise seen from that normal, -1 clockwise. The orientation
/// given to the connect plays no part: a side taken about an oriented normal is restated for the natural one.
class ZIMEuclidianCornerTool : public ZIMConnectTool {
 public:
  ZIMEuclidianCornerTool(ZIMSoftwareConfiguration* iConfig, short iSide, double iRadius)
      : _Config(iConfig), _Side(iSide), _Radius(iRadius) {}

  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const { return _Config; }
  void SetSide(short iSide) { _Side = iSide; }
  short GetSide() const { return _Side; }
  double GetRadius() const { return _Radius; }

  ZIMConnectToolType GetType() const override { return ZIMConnectToolType::kEuclidianCorner; }
  std::unique_ptr<ZIMConnectTool> Clone() const override;
  /// Null unless the inputs are a point then a surface, and the radius is above the resolution.
  std::unique_ptr<ZIMSectionSystem> CreateSystem(std::vector<ZIMConnectInput> iInputs) const override;

 private:
  ZIMSoftwareConfiguration* _Config;
  short _Side;
  double _Radius;
};
