#pragma once

#include <array>
#include <memory>
#include <span>

#include "geoops/intersection/surfaces/ZIMSurfacePair.h"
#include "math/ZIMFunctionRef.h"

/// A rectangle of a surface, with bounds for its points and its normals. It is halved on demand.
class ZIMSurfacePatch {
 public:
  /// The breaks of the surface in u and in v, ascending; they must outlive the patch.
  using Breaks = std::array<std::span<const double>, 2>;

  ZIMSurfacePatch(const ZIMSurface& iSurface, const ZIMSurLimits& iLimits, const Breaks& iBreaks);

  const ZIMSurLimits& GetLimits() const { return _Limits; }
  ZIMSurParam GetMiddle() const { return {0.5, 0.5, _Limits}; }
  const ZIMMathBox& GetBox() const { return _Box; }
  /// It bends so little that a few samples describe it. The normal and the cone need that.
  bool IsFlat() const { return _IsFlat; }
  const ZIMMathVector& GetNormal() const { return _Axes[2]; }
  /// About the greatest angle between that normal and any other.
  double GetCone() const { return _Cone; }
  double GetSize() const { return _Lengths[0] + _Lengths[1]; }
  /// How far it may stray from the hull of its samples.
  double GetSag() const { return _Sag; }

  /// The places at which it was sampled, and the normal at each, not of unit length.
  static constexpr int kNbSamples = 9;
  const ZIMMathPoint& GetSample(int iSample) const { return _Points[iSample]; }
  ZIMSurParam GetSampleParam(int iSample) const { return {iSample % 3 / 2.0, iSample / 3 / 2.0, _Limits}; }
  ZIMMathVector GetSampleNormal(int iSample) const { return Cross(_Derivs[iSample][0], _Derivs[iSample][1]); }

  /// Never wrongly false.
  bool MayMeet(const ZIMSurfacePatch& iOther, double iGap) const;

  /// 0 for u, 1 for v.
  int GetMostBentDirection() const { return _Bends[1] > _Bends[0] ? 1 : 0; }
  int GetLongestDirection() const { return _Lengths[1] > _Lengths[0] ? 1 : 0; }
  std::array<ZIMSurfacePatch, 2>& Halve(int iDirection);

 private:
  /// The derivatives in u and in v.
  using Derivs = std::array<ZIMMathVector, 2>;
  /// A unit direction at each sample.
  using Directions = std::array<ZIMMathVector, kNbSamples>;

  /// A half of iParent takes the samples that it shares with it.
  ZIMSurfacePatch(const ZIMSurfacePatch& iParent, const ZIMSurLimits& iLimits);

  /// Samples at the corners, the middles of the sides and the middle, u first.
  void Sample(const ZIMSurfacePatch* iParent);
  void Measure();
  /// The length and the bend of the patch along one of its parameters, from the unit tangents along it and the unit
  /// normals at the samples.
  void MeasureAlong(int iDirection, const Directions& iTangents, const Directions& iNormals);
  void Bound();
  bool IsApartAlongAxes(const ZIMSurfacePatch& iOther, double iGap) const;

  const ZIMSurface& _Surface;
  ZIMSurLimits _Limits;
  Breaks _Breaks;
  std::array<ZIMMathPoint, kNbSamples> _Points;
  std::array<Derivs, kNbSamples> _Derivs;
  std::array<double, 2> _Lengths{}, _Bends{};
  bool _IsFlat = false;
  double _Cone = 0, _Sag = 0;
  ZIMMathBox _Box;
  std::array<ZIMMathVector, 3> _Axes;
  std::array<ZIMMathInterval, 3> _Extents;
  std::array<std::unique_ptr<std::array<ZIMSurfacePatch, 2>>, 2> _Halves;
};

enum class ZIMPatchVerdict {
  kDone,
  kHalveMostBent,  ///< halve the patch that has the wider cone, and visit again
  kHalveLongest,   ///< halve the larger patch, and visit again
  kHalveFirst,     ///< halve the first patch along its longest direction, and visit again
  kHalveSecond,    ///< the same with the second
  kStop
};

/// While one lives on this thread, the searches of pairs of surfaces share the patches of each surface in each box:
/// what one search sampled and halved, another reads. The surfaces must not change while it lives. Scopes nest; the
/// patches are let go when the outermost one ends.
class ZIMSharedPatchesScope {
 public:
  ZIMSharedPatchesScope();
  ZIMSharedPatchesScope(const ZIMSharedPatchesScope&) = delete;
  ZIMSharedPatchesScope& operator=(const ZIMSharedPatchesScope&) = delete;
  ~ZIMSharedPatchesScope();
};

/// Shows the visitor every pair of flat patches, one of each box, that may come within iGap of each other inside
/// iRegion. False when the visitor stopped it, or when there were too many.
bool VisitClosePatches(const ZIMSurfacePair& iPair, double iGap, const ZIMMathBox& iRegion,
                       ZIMFunctionRef<ZIMPatchVerdict(const ZIMSurfacePatch&, const ZIMSurfacePatch&)> iVisitor);

/// Places on two flat patches that face each other, about where the patches are nearest.
ZIMPairPoint FindFacingPoint(const ZIMSurfacePair& iPair, const ZIMSurfacePatch& iFirst,
                             const ZIMSurfacePatch& iSecond);
