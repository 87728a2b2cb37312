#pragma once

#include <array>
#include <memory>
#include <vector>

#include "base/ZIMQRXVirtual.h"
#include "geometry/ZIMSurParam.h"
#include "geometry/spline_fitting.h"
#include "math/ZIMMathInterval.h"

class ZIMGeoFactory;
class ZIMSurface;
struct ZIMConnectStretch;

/// The kind of surface that the sections of a piece lie on, and where they lie in its (u, v). That is the same on all
/// the surfaces that are made for one piece, and each section is isoparametric.
class ZIMBlendCarrier {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendCarrier);

  /// A cylinder, a torus or a sphere where the sections have that shape; otherwise a spline.
  static std::unique_ptr<ZIMBlendCarrier> Create(const ZIMConnectStretch& iStretch);

  virtual ~ZIMBlendCarrier() = default;

  /// A new basic surface whose current limits are the sections of iRange; null when there is none. A spline also holds
  /// those of iSurroundings within its maximal limits, and has a knot at each of iExactPoints.
  virtual ZIMSurface* CreateSurface(ZIMGeoFactory* iFactory, const ZIMMathInterval& iRange,
                                    const ZIMMathInterval& iSurroundings,
                                    const std::vector<double>& iExactPoints) const = 0;
  /// A contact in (u, v), with its derivative along the path.
  virtual ZIMSample2D EvalBorder(int iTrack, double iAlong) const = 0;
  /// Both contacts at one place along the path, each as EvalBorder gives it; what they share is worked out once.
  virtual std::array<ZIMSample2D, 2> EvalBorders(double iAlong) const {
    return {EvalBorder(0, iAlong), EvalBorder(1, iAlong)};
  }
  /// The borders along the tracks are linear in the parameter of the path.
  virtual bool HasLinearBorders() const = 0;
  virtual ZIMIsoDirection GetTrackDirection() const { return ZIMIsoDirection::kConstantV; }
  /// The parameter of the path whose section passes there.
  virtual double FindSection(const ZIMSurParam& iParam) const = 0;
};
