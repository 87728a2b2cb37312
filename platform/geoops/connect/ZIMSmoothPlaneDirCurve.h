#pragma once

class ZIMGeoFactory;
class ZIMSoftwareConfiguration;

/// Given to a connect piece of a variable fillet, asks that its section planes vary smoothly across the breaks of the
/// guide. It has no other operation. A piece rolls along one clean edge, whose curve turns its normal planes with its
/// tangent: the request holds by construction, and the piece keeps it as a record of what was asked.
class ZIMSmoothPlaneDirCurve {
 public:
  /// The factory and the configuration of the fillet that asks; the request needs neither.
  ZIMSmoothPlaneDirCurve(ZIMGeoFactory* /*iFactory*/, ZIMSoftwareConfiguration* /*iConfig*/) {}
};
