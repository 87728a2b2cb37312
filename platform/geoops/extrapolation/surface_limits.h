#pragma once

// Growing the domain of a surface. Surfaces are extended in place, and no existing parameter moves.

#include <memory>
#include <optional>

#include "geoops/operands.h"

class ZIMMathBox;

/// The iSides of ZIMExtandSurLimits that moves all four sides. It is the empty mask, which that function alone reads
/// so; elsewhere, as in its iFirstSides, an empty mask names no side.
inline constexpr ZIMSurSides kExtendAllSides = 0;

/// Moves sides of iLimits outwards by iRatio (100 at most), or by their own ratios, times the size of iLimits. iSides
/// is a ZIMSurSides mask, or kExtendAllSides. The result stays within iOuter, unless there is a surface and iExtend is
/// set: the surface's limits then grow to hold the result as far as they can, the sides of iFirstSides first. oResult
/// may be iLimits. False when there is no result.
bool ZIMExtandSurLimits(const ZIMSoftwareConfiguration* iConfig, const ZIMSurLimits& iLimits,
                        const ZIMSurLimits& iOuter, double iRatio, ZIMSurLimits& oResult,
                        ZIMSurface* iSurface = nullptr, ZIMSurSides iSides = kExtendAllSides, bool iExtend = false,
                        std::optional<double> iLowURatio = {}, std::optional<double> iHighURatio = {},
                        std::optional<double> iLowVRatio = {}, std::optional<double> iHighVRatio = {},
                        ZIMSurSides iFirstSides = kNoSurSides);

/// Widens ioLimits, within the admissible limits, so that they hold the parameter; true when they have grown.
bool ExtendSurLimitsToParam(const ZIMSurParam* iParam, int* oCrossed, const ZIMSurLimits* iReference,
                            const ZIMSurLimits* iAdmissible, ZIMSurface* iSurface, ZIMSurLimits* ioLimits);

/// The largest box round iMiddle on which the surface is regular and does not overlap itself.
void GetSurfaceValidMaxBox(ZIMGeoFactory* iFactory, const ZIMSurface* iSurface, const ZIMSurParam& iMiddle,
                           ZIMSurLimits& oBox, const ZIMSoftwareConfiguration* iConfig = nullptr);

/// iLimits grown, possibly beyond the maximal limits, so as to cover the box; an estimate from the derivatives at
/// iFrom. False for an empty box.
bool GetExtrapolSurfaceHeuristicLimits(const ZIMSurface* iSurface, const ZIMSurLimits& iLimits,
                                       const ZIMSurParam& iFrom, const ZIMMathBox& iBox, ZIMSurLimits& oLimits);

/// The parameter that the surface must reach to follow an edge from iFrom to its farther end. ioRatio is raised to the
/// ratio by which iLimits must grow to hold it. False when the surface has no tangent plane at iFrom.
bool GetExtrapolSurfaceHeuristicRatio(const ZIMSurface* iSurface, const ZIMSurLimits& iLimits,
                                      const ZIMEdgeCurve* iEdgeCurve, const ZIMCrvLimits& iEdgeLimits,
                                      const ZIMSurParam& iFrom, ZIMSurParam& oTarget, double& ioRatio,
                                      const ZIMSoftwareConfiguration* iConfig = nullptr);

/// Grows the box on a big surface until it reaches across the box of another, as far as its current limits allow.
class ZIMExtrapolSurfaces {
 public:
  ZIMExtrapolSurfaces(const ZIMSurface* iBig, const ZIMSurLimits& iBigLimits, const ZIMSurface* iOther,
                      const ZIMSurLimits& iOtherLimits)
      : _Big(iBig), _Other(iOther), _BigLimits(iBigLimits), _OtherLimits(iOtherLimits) {}

  void Run();
  void GetLimits(ZIMSurLimits& oBigLimits, ZIMSurLimits& oOtherLimits) const;

 private:
  const ZIMSurface* _Big;
  const ZIMSurface* _Other;
  ZIMSurLimits _BigLimits;
  ZIMSurLimits _OtherLimits;
};

/// Null for a null surface.
std::unique_ptr<ZIMExtrapolSurfaces> CreateExtrapolSurfaces(ZIMGeoFactory* iFactory, const ZIMSurface* iBig,
                                                            const ZIMSurLimits& iBigLimits, const ZIMSurface* iOther,
                                                            const ZIMSurLimits& iOtherLimits,
                                                            ZIMSkillValue iSkill = ZIMSkillValue::kRunAtCreation);
