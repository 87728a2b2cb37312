#pragma once

#include <memory>
#include <optional>

#include "geoops/operands.h"

/// Carries the crossing of a gapped edge with a surface over the gap: finds it again on the p-curve of the face that
/// is entered.
class ZIMReportCrvSur {
 public:
  /// iEdgeLimits are on iEntered. ioCrossing is the crossing as it was found on the face that is left, and iOnOther its
  /// parameter on iOther; iGap is what may separate the two.
  ZIMReportCrvSur(ZIMPCurve* iEntered, const ZIMCrvLimits& iEdgeLimits, const ZIMSurface* iOther,
                  ZIMPointOnEdgeCurve* ioCrossing, const ZIMSurParam& iOnOther, double iGap);

  /// The domain on the other surface; its current limits by default.
  void SetLimits(const ZIMSurLimits& iLimits) { _OtherLimits = iLimits; }
  /// Leaves the given point as it is. By default it gains the parameter found on the entered p-curve.
  void SetNoAddSpecOnPOEC() { _RecordOnPoint = false; }
  void Run();

  /// Whether a single crossing was found near the given one.
  bool IsIsolatedSolution() const { return _Result.has_value(); }
  /// The crossing on the other surface. Throws when there is none.
  ZIMSurParam GetSurParam() const;

 private:
  ZIMPCurve* _Entered;
  ZIMCrvLimits _EdgeLimits;
  const ZIMSurface* _Other;
  ZIMSurLimits _OtherLimits;
  ZIMPointOnEdgeCurve* _Crossing;
  ZIMSurParam _OnOther;
  double _Gap;
  bool _RecordOnPoint = true;
  std::optional<ZIMSurParam> _Result;
};

/// iStart and iEnd bound the edge; iLeft and iEntered are its p-curves on the two faces. Null for null input. The
/// operator needs Run().
std::unique_ptr<ZIMReportCrvSur> ZIMCreateReportCrvSur(
    ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, const ZIMEdgeCurve* iEdgeCurve,
    const ZIMPointOnEdgeCurve* iStart, const ZIMPointOnEdgeCurve* iEnd, const ZIMPCurve* iLeft, ZIMPCurve* iEntered,
    const ZIMSurface* iOther, ZIMPointOnEdgeCurve* ioCrossing, const ZIMSurParam& iOnOther, double iGap);
