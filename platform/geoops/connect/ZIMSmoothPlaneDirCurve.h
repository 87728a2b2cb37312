#pragma once

class ZIMGeoFactory;
class ZIMSoftwareConfiguration;

/// Given to a connect piece of a variable fillet, asks that its section planes vary smoothly across the breaks of the
/// guide. It has no other operation. A piece rolls along one clean edge, whose curve turns its normal planes with its
/// tangent: the request holds by construction, and the piece keeps it as a record of what was asked.
class ZIMSmoothPlaneDirCurve {
 public:
  ZIMSmoothPlaneDirCurve(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig)
      : _Factory(iFactory), _Config(iConfig) {}

  ZIMGeoFactory* GetFactory() const { return _Factory; }
  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const { return _Config; }

 private:
  ZIMGeoFactory* _Factory;
  ZIMSoftwareConfiguration* _Config;
};
