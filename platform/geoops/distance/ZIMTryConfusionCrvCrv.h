#pragma once

#include <memory>
#include <vector>

#include "geoops/ZIMResultCursor.h"
#include "geoops/intersection/curve_contacts.h"
#include "geoops/operands.h"

/// Finds the stretches where two curves coincide within a tolerance.
class ZIMTryConfusionCrvCrv {
 public:
  ZIMTryConfusionCrvCrv(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, ZIMCurve* iCurve1,
                        const ZIMCrvLimits& iLimits1, ZIMCurve* iCurve2, const ZIMCrvLimits& iLimits2,
                        double iTolerance);
  virtual ~ZIMTryConfusionCrvCrv() = default;

  void Run();

  int GetNumberOfConfusions() const { return _Overlaps.Size(); }
  void BeginningConfusion() { _Overlaps.Beginning(); }
  bool NextConfusion() { return _Overlaps.Next(); }
  /// The current stretch on curve 1 or 2.
  ZIMCrvLimits GetLimits(int iRank) const;
  /// A new edge curve that holds both curves over the current stretch, with the parameter of the first. Before any
  /// NextConfusion() it is that of the first stretch; null when there is none.
  ZIMEdgeCurve* GetEdgeCurve() const;

 private:
  ZIMGeoFactory* _Factory;
  ZIMCurve* _Curve1;
  ZIMCurve* _Curve2;
  ZIMCrvLimits _Limits1;
  ZIMCrvLimits _Limits2;
  double _Tolerance;
  ZIMResultCursor<ZIMCurveOverlap> _Overlaps;
};

/// Null for a null curve. The operator needs Run().
std::unique_ptr<ZIMTryConfusionCrvCrv> ZIMCreateTryConfusionCrvCrv(ZIMGeoFactory* iFactory,
                                                                   const ZIMSoftwareConfiguration* iConfig,
                                                                   ZIMCurve* iCurve1, const ZIMCrvLimits& iLimits1,
                                                                   ZIMCurve* iCurve2, const ZIMCrvLimits& iLimits2,
                                                                   double iTolerance);
