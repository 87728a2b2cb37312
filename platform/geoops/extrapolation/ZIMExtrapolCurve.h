#pragma once

// Curves are extended in place, and no existing parameter moves.

#include <memory>

#include "geoops/operands.h"

/// Grows the limits of any curve to hold iTarget. An intersection curve is extended by marching on, and an edge curve
/// with all its members. False when it falls short; what was gained stays.
bool ExtendCurveTo(ZIMCurve* ioCurve, const ZIMCrvParam& iTarget);

/// Extends a curve by an amount of parameter beyond iEnd: downwards for the direction -1, upwards for +1.
class ZIMExtrapolCurve {
 public:
  ZIMExtrapolCurve(ZIMGeoFactory* iFactory, ZIMCurve* ioCurve, const ZIMCrvParam& iEnd, double iAmount,
                   short iDirection, const ZIMSoftwareConfiguration* iConfig);

  /// Throws when the curve cannot be extended at all; falling short is not an error.
  void Run();
  /// The curve that was given.
  ZIMCurve* GetResult() const { return _Curve; }

 private:
  ZIMCurve* _Curve;
  ZIMCrvParam _Target;
};

/// Extends an edge curve and all its members by a length in space beyond a parameter.
class ZIMExtrapolByLength {
 public:
  ZIMExtrapolByLength(ZIMEdgeCurve* ioCurve, const ZIMCrvParam& iFrom, double iLength, bool iHighEnd)
      : _Curve(ioCurve), _From(iFrom), _Length(iLength), _HighEnd(iHighEnd) {}

  /// Throws when it falls short.
  void Run();

 private:
  ZIMEdgeCurve* _Curve;
  ZIMCrvParam _From;
  double _Length;
  bool _HighEnd;
};

/// Null for a null curve. The operator needs Run().
std::unique_ptr<ZIMExtrapolByLength> ZIMCreateExtrapolation(ZIMGeoFactory* iFactory, ZIMEdgeCurve* ioCurve,
                                                            const ZIMCrvParam& iFrom, double iLength, bool iHighEnd,
                                                            const ZIMSoftwareConfiguration* iConfig);
