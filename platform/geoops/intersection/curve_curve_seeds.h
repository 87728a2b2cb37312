#pragma once

// Where to look for the contacts of two curves. A seed is a pair of parameters whose points may be close; one contact
// may have several.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMCurve.h"
#include "geometry/curve_feet.h"

/// A curve over a range of values. The curve stays as it is while a span of it is in use, for one search.
struct ZIMCurveSpan {
  /// The curve's sample values over a range, and its points there.
  struct Samples {
    double low;
    double high;
    std::shared_ptr<const ZIMCurveSamples> kept;
  };

  const ZIMCurve* curve;
  double low;
  double high;
  /// Kept by GetSampleValues, for the range they were taken over.
  mutable std::optional<Samples> samples{};

  /// A foot found with no start, under the exact bits of the point it was sought from and of the range.
  struct KeptFoot {
    std::array<std::uint64_t, 5> key{};
    double value = 0;
  };
  /// The last two feet found with no start: an end of one curve is often where two curves of closed form are found to
  /// meet, and its foot is then sought again.
  mutable std::array<KeptFoot, 2> feet{};
  mutable std::size_t nbFeet = 0;
  /// Whether the curve is a line, once asked.
  mutable std::optional<bool> isLine{};

  ZIMMathPoint At(double iValue) const { return curve->EvalPoint(iValue); }
  /// The value of the nearest point; with a start, of the one reached from there.
  double FindFoot(const ZIMMathPoint& iPoint, std::optional<double> iStart = {}) const;
  /// Keeps a foot found with no start by other means, as FindFoot keeps those it finds.
  void KeepFoot(const ZIMMathPoint& iPoint, double iValue) const;
  /// The curve's samples over the range, with their points, taken again only when the range has changed; kept in the
  /// factory while the curve keeps its shape.
  const ZIMCurveSamples& GetSamples() const;
};

struct ZIMCurveCurveSeed {
  double value1;
  double value2;
};

/// Two curves of closed form meet in two places at most.
using ZIMClosedFormSeeds = ZIMInlineVector<ZIMCurveCurveSeed, 2>;
/// The points where two curves of closed form meet, or come closest: two at most.
using ZIMClosedFormMeeting = ZIMInlineVector<ZIMMathPoint, 2>;

/// In closed form, for two lines, for lines and circles in one plane, for a line that crosses the plane of a circle or
/// of an ellipse steeply (an ellipse being a conic, or the exact image of one), and for circles in planes that cross
/// where they cross the planes' common line clearly (iTolerance tells a crossing from a miss); nothing for other
/// curves.
std::optional<ZIMClosedFormSeeds> FindSeedsInClosedForm(const ZIMCurveSpan& iFirst, const ZIMCurveSpan& iSecond,
                                                        double iTolerance);

/// The points whose feet on the two curves FindSeedsInClosedForm gives as its seeds, in the same order; nothing where
/// it gives nothing.
std::optional<ZIMClosedFormMeeting> FindMeetingInClosedForm(const ZIMCurve* iFirst, const ZIMCurve* iSecond,
                                                            double iTolerance);

/// Whether the two curves are circles about one centre in parallel planes, for which FindSeedsInClosedForm finds no
/// seed whatever the tolerance: where such curves touch, they touch at the ends of one of them or all along.
bool AreConcentricCircles(const ZIMCurve& iFirst, const ZIMCurve& iSecond);

/// By subdivision, each converged on a crossing or a closest approach. iIsKnown tells the pairs of ranges, given by
/// their two lower and their two upper values, that need no search.
std::vector<ZIMCurveCurveSeed> FindSeedsBySubdivision(
    const ZIMCurveSpan& iFirst, const ZIMCurveSpan& iSecond, double iTolerance,
    const std::function<bool(const ZIMCurveCurveSeed&, const ZIMCurveCurveSeed&)>& iIsKnown);
