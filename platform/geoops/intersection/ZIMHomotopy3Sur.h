#pragma once

#include <array>
#include <memory>

#include "geometry/ZIMSurParam.h"
#include "geoops/ZIMSkillValue.h"

class ZIMGeoFactory;
class ZIMSoftwareConfiguration;
class ZIMSurface;

/// A parameter on each of three surfaces, near a point that they have in common.
struct ZIMInitialPoint3Sur {
  ZIMInitialPoint3Sur(const ZIMSurParam& iOn1, const ZIMSurParam& iOn2, const ZIMSurParam& iOn3)
      : params{iOn1, iOn2, iOn3} {}

  std::array<ZIMSurParam, 3> params;
};

enum class ZIMHomotopyDiag {
  kConverged = 0,
  kSingular = 1,  ///< the three normals lie in one plane
  kDiverged = 2
};

/// The point common to three surfaces near a start, within their maximal limits and on the period of the start.
/// It never throws.
class ZIMHomotopy3Sur {
 public:
  /// Each surface counts as moved by its offset along its normal.
  ZIMHomotopy3Sur(const ZIMGeoFactory* iFactory, const std::array<const ZIMSurface*, 3>& iSurfaces,
                  const std::array<double, 3>& iOffsets, const ZIMInitialPoint3Sur& iStart);

  void Run();

  /// kDiverged before Run.
  ZIMHomotopyDiag GetDiagnostic() const { return _Diagnostic; }
  /// The solution on a surface, from 1 to 3; the start unless it converged.
  ZIMSurParam GetSurParam(int iRank) const;

 private:
  double _Resolution;
  std::array<const ZIMSurface*, 3> _Surfaces;
  std::array<double, 3> _Offsets;
  std::array<ZIMSurParam, 3> _Params;
  ZIMHomotopyDiag _Diagnostic = ZIMHomotopyDiag::kDiverged;
};

/// Each surface is followed by two offsets, which add up. Null for a null factory or surface.
std::unique_ptr<ZIMHomotopy3Sur> CreateHomotopy3Sur(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                                    const ZIMSurface* iSurface1, double iOffset1, double iExtra1,
                                                    const ZIMSurface* iSurface2, double iOffset2, double iExtra2,
                                                    const ZIMSurface* iSurface3, double iOffset3, double iExtra3,
                                                    const ZIMInitialPoint3Sur& iStart,
                                                    ZIMSkillValue iSkill = ZIMSkillValue::kRunOnRequest);
