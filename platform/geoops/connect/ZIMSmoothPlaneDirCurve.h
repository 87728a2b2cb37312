#pragma once

class ZIMGeoFactory;
class ZIMSoftwareConfiguration;

/// Given to a connect piece of a variable fillet, asks that its section planes vary smoothly across the breaks of the
/// guide. It has no other operation.
class ZIMSmoothPlaneDirCurve {
 public:
  ZIMSmoothPlaneDirCurve(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig);
};
