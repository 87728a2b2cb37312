#pragma once

#include <memory>

#include "geoops/operands.h"

/// Lengths along a curve. Cheap to make and to keep.
class ZIMMassProperties1D {
 public:
  ZIMMassProperties1D(const ZIMSoftwareConfiguration*, const ZIMCurve* iCurve) : _Curve(iCurve) {}

  /// Signed: negative when iEnd is below iStart.
  double GetLength(const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd) const;
  /// The parameter at a signed length from iStart. It may lie outside the limits.
  ZIMCrvParam GetParamFromLength(const ZIMCrvParam& iStart, double iSignedLength) const;

  /// An estimate from a few chords; never negative.
  static double GetRoughLengthFromParams(const ZIMCurve* iCurve, const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd);

 private:
  const ZIMCurve* _Curve;
};

/// Null for a null curve.
std::unique_ptr<ZIMMassProperties1D> ZIMDynCreateMassProperties1D(const ZIMSoftwareConfiguration* iConfig,
                                                                  const ZIMCurve* iCurve);
