#pragma once

#include <memory>
#include <optional>

#include "geometry/ZIMCrvLimits.h"
#include "geoops/ZIMSkillValue.h"
#include "geoops/intersection/ZIMIntersectionSurSur.h"
#include "math/ZIMMathSet.h"

class ZIMMathDirection;
class ZIMPCurve;
struct ZIMSurSurGuides;

/// The surface-surface intersection, with what concerns its starting points.
class ZIMIntersectionSurSurWithInits : public ZIMIntersectionSurSur {
 public:
  ZIMIntersectionSurSurWithInits(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                 ZIMSurface* iSurface1, ZIMSurface* iSurface2);
  ~ZIMIntersectionSurSurWithInits() override;

  /// A curve followed both ways runs on beyond its starting points, to the border of the domain.
  void SetNonCutting(bool iOn);

  /// Without running: the direction in which a curve leaves the first starting point into both boxes. False when
  /// there is none, or when two branches are equally possible.
  bool ComputeMyUniqueTangentVector(ZIMMathDirection& oTangent) const;

  // The starting points on the current curve. A closed curve does not close between point 0 and point 1, taken the
  // shorter way round.

  /// Their numbers, once each, in the order met along it.
  const ZIMMathSetOfLongs& GetExitNumero();
  /// The parameter of one of them on the edge curve, which this creates; false when it is not on the curve.
  bool GetExitPoint(int iNumber, ZIMCrvParam& oParam);
  /// The parameters of them all, in the order of GetExitNumero.
  ZIMSetOfCrvParams GetStartingParams();

  // The tangent mode, for a smooth edge. It gives one curve from one of two starting points to the other, which
  // follows two guides: its p-curves face each other along the normal, across whatever gap parts the surfaces. It works
  // on coincident surfaces and on one surface given twice. There is no curve when the guides cannot be followed.

  /// Without effect: an overlap is never an error.
  void SetCheckSurfsOverlap(bool iOn);
  /// With guides, selects the tangent mode. Without, only the curves of tangency are returned.
  void SetOnlyTangentComputation(bool iOn);
  /// The guides lie on surfaces 1 and 2, about iTolerance apart at most; iRelativeOrientation is -1 when they run
  /// against each other. The curve runs with guide 1, at whose ends the two numbered starting points lie.
  void UseGuidePCurves(const ZIMPCurve* iGuide1, const ZIMPCurve* iGuide2, const ZIMCrvLimits& iLimits1,
                       const ZIMCrvLimits& iLimits2, short iRelativeOrientation, double iTolerance, int iPointAtLowEnd,
                       int iPointAtHighEnd);

 protected:
  std::vector<ZIMSurSurArc> ComputeArcs() const override;

 private:
  std::unique_ptr<ZIMSurSurGuides> _Guides;
  std::array<int, 2> _GuidedPoints{0, 1};
  bool _OnlyTangent = false;
  ZIMMathSetOfLongs _ExitNumbers;
};

/// Null for a null factory or surface.
std::unique_ptr<ZIMIntersectionSurSurWithInits> ZIMCreateIntersection(
    ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, ZIMSurface* iSurface1, ZIMSurface* iSurface2,
    ZIMSkillValue iSkill = ZIMSkillValue::kRunOnRequest);
std::unique_ptr<ZIMIntersectionSurSurWithInits> CreateIntersection(ZIMGeoFactory* iFactory, ZIMSurface* iSurface1,
                                                                   ZIMSurface* iSurface2,
                                                                   ZIMSkillValue iSkill = ZIMSkillValue::kRunOnRequest);
