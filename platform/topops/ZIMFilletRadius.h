#pragma once

#include <optional>

#include "base/ZIMQRXVirtual.h"

class ZIMCell;

/// One radius of a fillet, placed on a cell of the chain (an edge, or a vertex of it), optionally at a ratio along
/// that edge from its start and with a slope there. A ratio makes the fillet variable.
///
/// A plain value; it refers to its cell and owns nothing. Whoever makes it deletes it: an edge ribbon keeps those that
/// it is given without owning them. A fillet makes one for each placed radius and drops them as it ends, so that they
/// are pooled.
class ZIMFilletRadius {
 public:
  ZIM_POOLED_ALLOCATION(ZIMFilletRadius);

  /// The ratio and the slope are copied when given.
  explicit ZIMFilletRadius(double iRadius, ZIMCell* iLocation = nullptr, const double* iRatio = nullptr,
                           const double* iSlope = nullptr)
      : _Radius(iRadius), _Location(iLocation) {
    if (iRatio) _Ratio = *iRatio;
    if (iSlope) _Slope = *iSlope;
  }

  double GetRadius() const { return _Radius; }
  ZIMCell* GetLocation() const { return _Location; }

  bool HasRatio() const { return _Ratio.has_value(); }
  /// Along the edge from its start, in [0, 1]; 0 without ratio.
  double GetRatio() const { return _Ratio.value_or(0.); }
  bool HasSlope() const { return _Slope.has_value(); }
  /// 0 without slope.
  double GetSlope() const { return _Slope.value_or(0.); }

 private:
  double _Radius;
  ZIMCell* _Location;
  std::optional<double> _Ratio;
  std::optional<double> _Slope;
};
