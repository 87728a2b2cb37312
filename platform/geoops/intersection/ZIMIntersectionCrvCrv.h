#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "geoops/ZIMResultCursor.h"
#include "geoops/intersection/curve_contacts.h"
#include "geoops/operands.h"

/// The points where two curves come within the resolution, and the stretches where they overlap. A tangent contact is
/// one point; the ends of an overlap are not points. Ranks are 1 and 2.
class ZIMIntersectionCrvCrv {
 public:
  ZIMIntersectionCrvCrv(ZIMCurve* iCurve1, ZIMCurve* iCurve2) : _Curve1(iCurve1), _Curve2(iCurve2) {}
  virtual ~ZIMIntersectionCrvCrv() = default;

  /// Replaces the current limits of the curves.
  void SetLimits(const ZIMCrvLimits& iLimits1, const ZIMCrvLimits& iLimits2);
  void Run();

  int GetNumberOfPoints() const { return _Points.Size(); }
  void BeginningPoint() { _Points.Beginning(); }
  bool NextPoint() { return _Points.Next(); }
  ZIMMathPoint GetPoint() const { return _Points.Current().point; }
  ZIMCrvParam GetCurveParam(int iRank) const;
  /// A new point of the factory; null without a current point.
  ZIMPointOnCurve* GetPointOnCurve(int iRank) const;
  /// The same on one of the two operands; null for another curve.
  ZIMPointOnCurve* GetPointOnCurve(const ZIMCurve* iCurve) const;

  /// The number of stretches where the operands overlap.
  int GetNumberOfCurves() const { return static_cast<int>(_Overlaps.size()); }

 private:
  virtual ZIMCurveContacts Intersect(const ZIMCurve* iCurve1, const ZIMCrvLimits& iLimits1, const ZIMCurve* iCurve2,
                                     const ZIMCrvLimits& iLimits2, double iTolerance) const;

  ZIMCurve* _Curve1;
  ZIMCurve* _Curve2;
  std::optional<ZIMCrvLimits> _Limits1;
  std::optional<ZIMCrvLimits> _Limits2;
  ZIMResultCursor<ZIMCurveContact> _Points;
  std::vector<ZIMCurveOverlap> _Overlaps;
};

/// The same for two p-curves of one surface, or two disjoint ranges of one p-curve. Curves on opposite sides of a seam
/// do not meet.
class ZIMIntersectionPCrvPCrv : public ZIMIntersectionCrvCrv {
 public:
  ZIMIntersectionPCrvPCrv(ZIMPCurve* iCurve1, const ZIMCrvLimits& iLimits1, ZIMPCurve* iCurve2,
                          const ZIMCrvLimits& iLimits2);

 private:
  ZIMCurveContacts Intersect(const ZIMCurve* iCurve1, const ZIMCrvLimits& iLimits1, const ZIMCurve* iCurve2,
                             const ZIMCrvLimits& iLimits2, double iTolerance) const override;
};

/// Counts the points where a p-curve meets itself. Its closing point is not one.
class ZIMAutoIntersectionPCrv {
 public:
  ZIMAutoIntersectionPCrv(const ZIMPCurve* iCurve, const ZIMCrvLimits& iLimits) : _Curve(iCurve), _Limits(iLimits) {}

  void Run();
  int GetNumberOfSelfIntersection() const { return _Count; }

 private:
  const ZIMPCurve* _Curve;
  ZIMCrvLimits _Limits;
  int _Count = 0;
};

/// These give null for a null operand.
std::unique_ptr<ZIMIntersectionCrvCrv> ZIMCreateIntersection(ZIMGeoFactory* iFactory,
                                                             const ZIMSoftwareConfiguration* iConfig, ZIMCurve* iCurve1,
                                                             ZIMCurve* iCurve2,
                                                             ZIMSkillValue iSkill = ZIMSkillValue::kRunOnRequest);
std::unique_ptr<ZIMIntersectionPCrvPCrv> ZIMCreateIntersection(ZIMGeoFactory* iFactory,
                                                               const ZIMSoftwareConfiguration* iConfig,
                                                               ZIMPCurve* iCurve1, const ZIMCrvLimits& iLimits1,
                                                               ZIMPCurve* iCurve2, const ZIMCrvLimits& iLimits2,
                                                               ZIMSkillValue iSkill = ZIMSkillValue::kRunOnRequest);
std::unique_ptr<ZIMIntersectionPCrvPCrv> ZIMCreateIntersection(
    ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, const ZIMPointOnEdgeCurve* iStart1,
    const ZIMPointOnEdgeCurve* iEnd1, ZIMPCurve* iCurve1, const ZIMPointOnEdgeCurve* iStart2,
    const ZIMPointOnEdgeCurve* iEnd2, ZIMPCurve* iCurve2, ZIMSkillValue iSkill = ZIMSkillValue::kRunOnRequest);
std::unique_ptr<ZIMAutoIntersectionPCrv> ZIMCreateAutoIntersectionPCrv(ZIMGeoFactory* iFactory,
                                                                       const ZIMSoftwareConfiguration* iConfig,
                                                                       const ZIMPCurve* iCurve,
                                                                       const ZIMCrvLimits& iLimits);
