#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "geoops/intersection/surfaces/ZIMSurSurArc.h"

/// All that a caller has said about an intersection of two surfaces.
struct ZIMSurSurRequest {
  struct GivenPoint {
    ZIMPairPoint point;
    /// +1, -1, or 0 for either.
    int sign;
  };

  ZIMGeoFactory* factory = nullptr;
  std::array<ZIMSurface*, 2> surfaces{};
  /// The current limits where none is given.
  std::array<std::optional<ZIMSurLimits>, 2> boxes{};
  std::vector<GivenPoint> points{};
  bool bothWays = false;
  bool trimsToPoints = true;
  bool onlyFromPoints = false;
  bool withTangentCurves = false;
  /// Of the arcs that it would hand out, only those of curves of tangency are handed out.
  bool onlyTangentCurves = false;

  ZIMSurfacePair MakePair() const;
};

/// The given points, converged onto the intersection. Of several at one place, the first stands for all.
class ZIMGivenPlaces {
 public:
  ZIMGivenPlaces(const ZIMSurfacePair& iPair, std::span<const ZIMSurSurRequest::GivenPoint> iPoints);

  /// By number; nothing for a point that did not converge, or for which another stands.
  std::span<const std::optional<ZIMPairPoint>> GetPoints() const { return {_Points.begin(), _Points.end()}; }
  /// The number of the point that stands for this one, as a rule itself.
  int GetPlace(int iNumber) const { return _Places[iNumber]; }

 private:
  // A request mostly gives a start and an exit or two.
  ZIMInlineVector<std::optional<ZIMPairPoint>, 4> _Points;
  ZIMInlineVector<int, 4> _Places;
};

/// The arcs that the request asks for, in the order in which they are handed out.
std::vector<ZIMSurSurArc> IntersectSurfaces(const ZIMSurSurRequest& iRequest);
/// The direction in which a curve of the intersection leaves the request's first given point into both boxes, of the
/// sign given there (either for 0); none when there is none, or when branches leave it in directions apart. Each is
/// worked out once for surfaces of revolution and frozen planes of the same definitions, boxes, points and options, as
/// IntersectSurfaces keeps its arcs.
std::optional<ZIMMathDirection> FindUniqueTangent(const ZIMSurSurRequest& iRequest);
