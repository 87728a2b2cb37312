#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "base/ZIMQRXVirtual.h"
#include "geometry/ZIMSurLimits.h"
#include "geometry/ZIMSurParam.h"
#include "geoops/intersection/ZIMIntersectionSign.h"

class ZIMEdgeCurve;
class ZIMGeoFactory;
class ZIMSoftwareConfiguration;
class ZIMSurface;
struct ZIMSurSurArc;
struct ZIMSurSurRequest;

/// The curves in which two surfaces meet within a box of parameters on each. Made by ZIMCreateIntersection, in
/// ZIMIntersectionSurSurWithInits.h.
///
/// Lines, circles and ellipses are exact where the two shapes meet in closed form. Any other curve is a pair of
/// splines within a hundredth of the resolution of each other, with arc length as its parameter. A curve ends at a side
/// of a box (so at a seam or a pole) and where it meets another; one shorter than the resolution is dropped.
class ZIMIntersectionSurSur {
 public:
  ZIM_POOLED_ALLOCATION(ZIMIntersectionSurSur);

  ZIMIntersectionSurSur(const ZIMIntersectionSurSur&) = delete;
  ZIMIntersectionSurSur& operator=(const ZIMIntersectionSurSur&) = delete;
  virtual ~ZIMIntersectionSurSur();

  // Settings

  /// The boxes, closed and good to the resolution: a curve that runs along a side is inside. They are honoured up to
  /// the maximal limits, and are the current limits by default.
  void HoldDomain(const ZIMSurLimits& iOn1, const ZIMSurLimits& iOn2);
  /// One box; iRank is 1 or 2.
  void SetLimits(int iRank, const ZIMSurLimits& iLimits);
  /// Point 0 is the start, the others are exits. Each pair is converged onto the intersection, or else skipped.
  ///
  /// With signs, each point gives the arc that leaves it as its sign says, up to the next given point; an arc between
  /// two points comes once, runs away from the lower-numbered one, and that of point 0 is the first. Where the surfaces
  /// are tangent at a point, every half-branch of that sign that enters both boxes is followed.
  ///
  /// With iBothWays the signs are ignored: each curve through the points comes once, trimmed to the outermost ones if
  /// it holds several. Raises when the sets differ in size.
  void SetStartingPoints(std::span<const ZIMSurParam> iOn1, std::span<const ZIMSurParam> iOn2,
                         const std::vector<ZIMIntersectionSign>& iSigns, bool iBothWays);
  /// The same, for places written out.
  void SetStartingPoints(std::initializer_list<ZIMSurParam> iOn1, std::initializer_list<ZIMSurParam> iOn2,
                         const std::vector<ZIMIntersectionSign>& iSigns, bool iBothWays) {
    SetStartingPoints(std::span(iOn1.begin(), iOn1.size()), std::span(iOn2.begin(), iOn2.size()), iSigns, iBothWays);
  }
  /// Asks that curves run up to the box of that surface, which they always do.
  void ReachBoundaryOf(const ZIMSurface* iSurface);
  /// When there are starting points, no curve is sought but from them. Otherwise the whole domain is searched when
  /// they give none.
  void SetFilletSpec(bool iOn);
  /// Also returns the curves along which the surfaces are tangent.
  void SetTangentSol(bool iOn);

  /// Coincident surfaces give no curve and no error. Raises when a curve cannot be followed.
  void Run();

  // Results

  int GetNumberOfCurves() const;
  void BeginningCurve() { _Current = -1; }
  /// To be called before each curve is read, the first included.
  bool NextCurve();
  /// The current curve: a ZIMIntCurve with a p-curve on each given surface object, limited to its ends. It is created
  /// at the first request and then belongs to the caller.
  ZIMEdgeCurve* GetEdgeCurve();
  /// Of the current curve, with that surface as the first; kUnknown for a tangent curve.
  ZIMIntersectionSign GetSignatureOn(const ZIMSurface* iSurface) const;
  /// The normals are within half a degree of parallel all along the current curve.
  bool GetUnstableWarning() const;
  /// The numbers of the given points at the low and high ends of the current curve. Of N points, an end that is none
  /// of them answers N + 1 (low) or N + 2 (high).
  void GetStartingPointsIndex(int& oFirst, int& oLast) const;
  /// The current curve as it was found, its place on the first surface before the second, with no object made of it.
  /// Raises when there is no current curve.
  const ZIMSurSurArc& GetCurrentArc() const;

 protected:
  /// Raises for a null factory or surface.
  ZIMIntersectionSurSur(ZIMGeoFactory* iFactory, ZIMSurface* iSurface1, ZIMSurface* iSurface2);

  virtual std::vector<ZIMSurSurArc> ComputeArcs() const;

  std::unique_ptr<ZIMSurSurRequest> _Request;

 private:
  std::vector<ZIMSurSurArc> _Arcs;
  std::vector<ZIMEdgeCurve*> _Curves;
  int _Current = -1;
};
