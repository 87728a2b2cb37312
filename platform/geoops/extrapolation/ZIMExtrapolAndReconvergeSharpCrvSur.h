#pragma once

#include <memory>
#include <optional>

#include "geoops/operands.h"
#include "math/ZIMMathLine.h"

/// Finds where a line that is about normal to a surface meets it near a start. The surface is extended in place if it
/// must be, by at most a given length.
class ZIMExtrapolAndReconvergeSharpCrvSur {
 public:
  ZIMExtrapolAndReconvergeSharpCrvSur(ZIMSurface* ioSurface, const ZIMSurParam& iStart, const ZIMMathLine& iLine,
                                      double iLength)
      : _Surface(ioSurface), _Start(iStart), _Line(iLine), _Length(iLength) {}

  void Run();
  /// False, leaving oParam alone, when there is no such point.
  bool GetReconvergedSurParam(ZIMSurParam& oParam) const;
  bool SurfaceHasBeenExtrapolated() const { return _Extrapolated; }

 private:
  ZIMSurface* _Surface;
  ZIMSurParam _Start;
  ZIMMathLine _Line;
  double _Length;
  std::optional<ZIMSurParam> _Result;
  bool _Extrapolated = false;
};

/// Null for a null surface. The operator needs Run().
std::unique_ptr<ZIMExtrapolAndReconvergeSharpCrvSur> ZIMCreateExtrapolAndReconvergeSharpCrvSur(
    ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, ZIMSurface* ioSurface, const ZIMSurParam& iStart,
    const ZIMMathLine& iLine, double iLength);
