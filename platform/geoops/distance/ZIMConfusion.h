#pragma once

// Confusions: whether two things are one within a tolerance.

#include <memory>

#include "geoops/operands.h"

/// Two points, by their distance in space.
class ZIMConfusionPtPt {
 public:
  ZIMConfusionPtPt(const ZIMPoint* iPoint1, const ZIMPoint* iPoint2, double iTolerance)
      : _Point1(iPoint1), _Point2(iPoint2), _Tolerance(iTolerance) {}

  void Run();
  bool GetConfusion() const { return _Confused; }

 private:
  const ZIMPoint* _Point1;
  const ZIMPoint* _Point2;
  double _Tolerance;
  bool _Confused = false;
};

/// Two points of a curve, by their distance along it: the two ends of a full circle are not confused.
class ZIMConfusionPtOnCrv {
 public:
  ZIMConfusionPtOnCrv(const ZIMCrvParam& iParam1, const ZIMCrvParam& iParam2, const ZIMCurve* iCurve, double iTolerance)
      : _Param1(iParam1), _Param2(iParam2), _Curve(iCurve), _Tolerance(iTolerance) {}

  void Run();
  bool GetConfusion() const { return _Confused; }

 private:
  ZIMCrvParam _Param1;
  ZIMCrvParam _Param2;
  const ZIMCurve* _Curve;
  double _Tolerance;
  bool _Confused = false;
};

/// A stretch of a p-curve against a stretch of another.
class ZIMConfusionCrvCrv {
 public:
  ZIMConfusionCrvCrv(const ZIMPCurve* iCurve1, const ZIMCrvLimits& iLimits1, const ZIMPCurve* iCurve2,
                     const ZIMCrvLimits& iLimits2, double iTolerance)
      : _Curve1(iCurve1), _Curve2(iCurve2), _Limits1(iLimits1), _Limits2(iLimits2), _Tolerance(iTolerance) {}

  void Run();
  /// The whole first stretch runs along the second.
  bool GetConfusion() const { return _Confused; }
  /// The first stretch lies within the tolerance of the second, but is too short to run along it.
  bool IsAbsorbed() const { return _Absorbed; }

 private:
  const ZIMPCurve* _Curve1;
  const ZIMPCurve* _Curve2;
  ZIMCrvLimits _Limits1;
  ZIMCrvLimits _Limits2;
  double _Tolerance;
  bool _Confused = false;
  bool _Absorbed = false;
};

/// These give null for a null point or curve.
std::unique_ptr<ZIMConfusionPtPt> ZIMCreateConfusion(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                                     const ZIMPoint* iPoint1, const ZIMPoint* iPoint2,
                                                     double iTolerance,
                                                     ZIMSkillValue iSkill = ZIMSkillValue::kRunAtCreation);
std::unique_ptr<ZIMConfusionPtOnCrv> ZIMCreateConfusion(ZIMGeoFactory* iFactory,
                                                        const ZIMSoftwareConfiguration* iConfig,
                                                        const ZIMCrvParam& iParam1, const ZIMCrvParam& iParam2,
                                                        const ZIMEdgeCurve* iCurve, double iTolerance,
                                                        ZIMSkillValue iSkill = ZIMSkillValue::kRunAtCreation);
/// A point may lie on another edge curve that shares a member with iCurve.
std::unique_ptr<ZIMConfusionPtOnCrv> ZIMCreateConfusion(ZIMGeoFactory* iFactory,
                                                        const ZIMSoftwareConfiguration* iConfig,
                                                        const ZIMPointOnEdgeCurve* iPoint1,
                                                        const ZIMPointOnEdgeCurve* iPoint2, const ZIMEdgeCurve* iCurve,
                                                        double iTolerance,
                                                        ZIMSkillValue iSkill = ZIMSkillValue::kRunAtCreation);
/// The edge curves of the two p-curves have no bearing on the answer, and may be null.
std::unique_ptr<ZIMConfusionCrvCrv> ZIMCreateConfusion(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                                       const ZIMPCurve* iCurve1, const ZIMCrvLimits& iLimits1,
                                                       const ZIMPCurve* iCurve2, const ZIMCrvLimits& iLimits2,
                                                       const ZIMEdgeCurve* iEdgeCurve1, const ZIMEdgeCurve* iEdgeCurve2,
                                                       double iTolerance,
                                                       ZIMSkillValue iSkill = ZIMSkillValue::kRunAtCreation);
