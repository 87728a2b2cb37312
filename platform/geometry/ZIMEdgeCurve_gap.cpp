// Measuring how far apart the leaves of an edge curve are.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <numbers>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMConic.h"
#include "geometry/ZIMDerivedSurface.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMNurbsSurface.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPImage.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMRevolvedSurface.h"
#include "geometry/even_travel.h"
#include "geometry/kept_spans.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"

namespace {

constexpr const ZIMTolerance& kTolerance = ZIMGetDefaultTolerance();
constexpr int kSamplesPerInterval = 4;
constexpr int kGoldenSteps = 16;
/// A sampled peak lower than this share of the highest cannot rise above it.
constexpr double kRivalPeakRatio = 0.5;
/// An edge curve mostly has a curve and one p-curve, or two.
constexpr std::size_t kUsualLeaves = 4;

/// The maps from the edge curve down to a curve.
using Path = std::vector<const ZIMParamMap*>;

/// The curve whose evaluation gives the points of a leaf: an exact p-image's curve in space, a line or a conic whose
/// point is the same whatever the order of its evaluation, else the leaf itself.
const ZIMCurve* PointGiver(const ZIMCurve* iCurve) {
  const ZIMPImage* image = ZIMCast<ZIMPImage>(iCurve);
  if (!image || !image->IsExact()) return iCurve;
  const ZIMCurve* space = image->GetSpaceCurve();
  return ZIMCast<ZIMLine>(space) || ZIMCast<ZIMConic>(space) ? space : iCurve;
}

/// Where a p-curve's evaluation takes its point in space from its (u, v): the surface of revolution or the spline
/// surface that its surface is or derives from. Nothing for other p-curves, nor for a p-line on a plane, nor for the
/// curves that evaluate otherwise: they are evaluated as curves.
struct PointSource {
  const ZIMPCurve* pcurve = nullptr;
  const ZIMRevolvedSurface* revolved = nullptr;
  const ZIMNurbsSurface* spline = nullptr;

  static PointSource Of(const ZIMCurve* iCurve) {
    // These evaluate their points through the p-curve's evaluation, on any surface but a plane for the p-line.
    const ZIMPCurve* pcurve = ZIMCast<ZIMPCircle>(iCurve);
    if (!pcurve) pcurve = ZIMCast<ZIMPNurbs>(iCurve);
    if (const ZIMPLine* line = ZIMCast<ZIMPLine>(iCurve); line && !ZIMCast<ZIMPlane>(line->GetSurface())) pcurve = line;
    if (!pcurve) return {};
    const ZIMSurface* basic = ZIMEvaluatingSurface(pcurve->GetSurface());
    if (basic->IsOfAnyKind(ZIMRevolvedSurface::kKinds))
      return {pcurve, static_cast<const ZIMRevolvedSurface*>(basic), nullptr};
    if (ZIMCast<ZIMPlane>(basic)) return {};
    if (const ZIMNurbsSurface* spline = ZIMCast<ZIMNurbsSurface>(basic)) return {pcurve, nullptr, spline};
    return {};
  }
};

struct Leaf {
  const ZIMCurve* curve;
  Path path;
  PointSource source{};
  double low = 0;  ///< Where it is in use, on the edge curve.
  double high = 0;
  /// Over the stretch being measured, as kept for the curve contacts, which ask for the same stretches.
  std::shared_ptr<const ZIMCurveSamples> samples{};
  /// The first sample not passed yet by values asked in ascending order.
  std::size_t nextSample = 0;

  /// Its point at a value of the edge curve. At one of its samples the point is read rather than evaluated again; the
  /// values that may be samples come in ascending order.
  ZIMMathPoint PointAt(double iValue, bool iMayBeSample) {
    const double value = FromEdgeCurve(iValue);
    if (iMayBeSample && samples) {
      const std::vector<double>& values = samples->values;
      // Without maps the leaf's values ascend with the edge curve's.
      std::size_t& next = nextSample;
      if (!path.empty()) next = static_cast<std::size_t>(std::ranges::lower_bound(values, value) - values.begin());
      while (next < values.size() && values[next] < value) ++next;
      if (next < values.size() && values[next] == value) return samples->points[next];
    }
    return EvalPoint(value);
  }

  /// The curve's point there, as its evaluation gives it, without passing through the curve's evaluation when the
  /// surface that gives it is known.
  ZIMMathPoint EvalPoint(double iValue) const {
    if (!source.pcurve) return curve->EvalPoint(iValue);
    const ZIMSurParam uv = source.pcurve->EvalUVAt(iValue, 0).param;
    return source.revolved ? source.revolved->EvalPointAt(uv[0], uv[1]) : source.spline->EvalPointAt(uv[0], uv[1]);
  }

  double FromEdgeCurve(double iValue) const {
    for (const ZIMParamMap* map : path) iValue = map->Apply(iValue);
    return iValue;
  }
  double ToEdgeCurve(double iValue) const {
    for (auto map = path.rbegin(); map != path.rend(); ++map) iValue = (*map)->Invert(iValue);
    return iValue;
  }
};

/// The travels of leaves that are all lines or all turns.
using Travels = ZIMInlineVector<ZIMEvenTravel, kUsualLeaves>;

/// Adds the curve's travel, when it has one of the same kind as those already there.
bool AddEvenTravel(const ZIMCurve& iCurve, Travels& ioTravels) {
  const std::optional<ZIMEvenTravel> travel = GetEvenTravel(iCurve);
  if (!travel || (!ioTravels.empty() && travel->isTurning != ioTravels[0].isTurning)) return false;
  ioTravels.push_back(*travel);
  return true;
}

/// Whether two turns whose bound is iApart are one circle but for the rounding of their definitions, which is a few
/// hundred units of the last place of their size.
bool IsOneCircle(const ZIMEvenTravel& iA, const ZIMEvenTravel& iB, double iApart) {
  constexpr double kRoundingShare = 1e-13;
  const auto size = [](const ZIMEvenTravel& iTravel) {
    return iTravel.centre.AsVector().Norm() + iTravel.first.Norm() + iTravel.second.Norm();
  };
  return iApart <= kRoundingShare * (1 + size(iA) + size(iB));
}

/// The largest of the closed bounds of the distances between the travels, two by two, between iLow and iHigh, when it
/// is below what a peak must reach to be climbed; nothing when a pair has no bound, or two turns are not one circle.
std::optional<double> BoundTravelsApart(std::span<const ZIMEvenTravel> iTravels, double iLow, double iHigh) {
  double bound = 0;
  for (std::size_t i = 1; i < iTravels.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const std::optional<double> apart = BoundApart(iTravels[i], iTravels[j], iLow, iHigh);
      if (!apart || (iTravels[i].isTurning && !IsOneCircle(iTravels[i], iTravels[j], *apart))) return std::nullopt;
      bound = std::max(bound, *apart);
    }
  }
  if (!(bound < kTolerance.GetProductEpsilon())) return std::nullopt;
  return bound;
}

/// The stretch of the edge curve over which a member that is unmapped and no edge curve is in use, low end first;
/// nothing for any other member, or one in use nowhere.
std::optional<std::pair<double, double>> FindPlainStretch(const ZIMEdgeCurve& iCurve,
                                                          const ZIMEdgeCurve::Member& iMember,
                                                          const ZIMCrvLimits& iLimits) {
  if (!iMember.map.IsIdentity() || ZIMCast<ZIMEdgeCurve>(iMember.curve)) return std::nullopt;
  const ZIMCrvLimits limits = iCurve.GetLimitsOfMember(iMember, iLimits);
  if (limits.IsEmpty()) return std::nullopt;
  double from = limits.GetLowValue(), to = limits.GetHighValue();
  if (from > to) std::swap(from, to);
  return std::pair(from, to);
}

/// Calls iMeasure(low, high) over each stretch between two neighbouring bounds, sorted, that are farther apart than
/// the product epsilon, or over the one place when all bounds are one: between two bounds the same leaves are in use,
/// so that their spread is continuous. It stops at the first stretch for which iMeasure answers false; whether none
/// did.
template <class Measure>
bool MeasureBetweenBounds(std::span<const double> iBounds, Measure&& iMeasure) {
  for (std::size_t i = 1; i < iBounds.size(); ++i) {
    const bool isOnlyPlace = iBounds[0] == iBounds[iBounds.size() - 1];
    if ((iBounds[i] - iBounds[i - 1] > kTolerance.GetProductEpsilon() || isOnlyPlace) &&
        !iMeasure(iBounds[i - 1], iBounds[i]))
      return false;
  }
  return true;
}

/// An unmapped member of an edge curve, with the stretch of the edge curve over which it is in use, low end first, and
/// its even travel.
struct MemberInUse {
  const ZIMCurve* curve;
  double low;
  double high;
  ZIMEvenTravel travel;
};

/// Fills oInUse from the member at iNext on: that one in use over iFrom to iTo, the later ones over their plain
/// stretches. False when a later one is not plain, or when one of them does not travel evenly as the first of oInUse,
/// which is filled already, does.
bool FillMembersInUse(const ZIMEdgeCurve& iCurve, const ZIMCrvLimits& iLimits, std::size_t iNext, double iFrom,
                      double iTo, std::span<MemberInUse> oInUse) {
  const auto& members = iCurve.GetMembers();
  for (std::size_t index = iNext; index < oInUse.size(); ++index) {
    const ZIMEdgeCurve::Member& member = members[index];
    // The one at iNext was found plain already.
    std::pair<double, double> stretch(iFrom, iTo);
    if (index > iNext) {
      const std::optional<std::pair<double, double>> found = FindPlainStretch(iCurve, member, iLimits);
      if (!found) return false;
      stretch = *found;
    }
    const auto [from, to] = stretch;
    // All lines or all turns, as `AddEvenTravel` asks.
    const std::optional<ZIMEvenTravel> travel = GetEvenTravel(*member.curve);
    if (!travel || travel->isTurning != oInUse[0].travel.isTurning) return false;
    oInUse[index] = {member.curve, from, to, *travel};
  }
  return true;
}

/// The ends of the members' stretches, sorted, in the room given.
std::span<const double> SortBounds(std::span<const MemberInUse> iInUse, std::array<double, 2 * kUsualLeaves>& oRoom) {
  for (std::size_t index = 0; index < iInUse.size(); ++index) {
    oRoom[2 * index] = iInUse[index].low;
    oRoom[2 * index + 1] = iInUse[index].high;
  }
  const std::span<double> sorted(oRoom.data(), 2 * iInUse.size());
  std::ranges::sort(sorted);
  return sorted;
}

/// The closed bound of the distances between the members in use between the two bounds, as the meter measures it:
/// 0 where fewer than two are in use, or where they take their points from one curve, which they do alike; nothing
/// when there is no closed bound.
std::optional<double> BoundMembersApart(std::span<const MemberInUse> iInUse, double iLow, double iHigh) {
  const double middle = (iLow + iHigh) / 2;
  std::array<std::size_t, kUsualLeaves> active;
  std::size_t nbActive = 0;
  for (std::size_t index = 0; index < iInUse.size(); ++index) {
    if (iInUse[index].low <= middle && middle <= iInUse[index].high) active[nbActive++] = index;
  }
  if (nbActive < 2) return 0.0;
  const ZIMCurve* giver = PointGiver(iInUse[active[0]].curve);
  const bool haveOneGiver = std::all_of(active.begin(), active.begin() + nbActive, [&](std::size_t iIndex) {
    const ZIMCurve* curve = iInUse[iIndex].curve;
    return PointSource::Of(curve).pcurve == nullptr && PointGiver(curve) == giver;
  });
  if (haveOneGiver) return 0.0;
  std::array<ZIMEvenTravel, kUsualLeaves> travels;
  for (std::size_t k = 0; k < nbActive; ++k) travels[k] = iInUse[active[k]].travel;
  return BoundTravelsApart(std::span<const ZIMEvenTravel>(travels.data(), nbActive), iLow, iHigh);
}

/// The gap as `GapMeter::Measure` finds it for an edge curve of a few unmapped members that travel evenly, in use over
/// stretches that differ, as `MeasureAtOnce` found them up to iNext: those before it over iLow to iHigh, their travels
/// in iTravels, and that one over iFrom to iTo. Between each two bounds of the stretches that are farther apart than
/// the product epsilon, the members in use there are nowhere apart when they take their points from one curve, and are
/// else measured in closed form as the meter measures them. Nothing for a curve of other members, or when a stretch has
/// no closed bound, which the meter then samples.
[[gnu::noinline]] std::optional<double> MeasureStretchesAtOnce(const ZIMEdgeCurve& iCurve, const ZIMCrvLimits& iLimits,
                                                               std::size_t iNext, double iLow, double iHigh,
                                                               double iFrom, double iTo, const Travels& iTravels) {
  const auto& members = iCurve.GetMembers();
  if (members.size() > kUsualLeaves) return std::nullopt;
  std::array<MemberInUse, kUsualLeaves> room;
  const std::span<MemberInUse> inUse(room.data(), members.size());
  for (std::size_t index = 0; index < iNext; ++index)
    inUse[index] = {members[index].curve, iLow, iHigh, iTravels[index]};
  if (!FillMembersInUse(iCurve, iLimits, iNext, iFrom, iTo, inUse)) return std::nullopt;

  std::array<double, 2 * kUsualLeaves> boundsRoom;
  double gap = 0;
  const bool isBounded = MeasureBetweenBounds(SortBounds(inUse, boundsRoom), [&](double iLowBound, double iHighBound) {
    const std::optional<double> bound = BoundMembersApart(inUse, iLowBound, iHighBound);
    if (bound) gap = std::max(gap, *bound);
    return bound.has_value();
  });
  if (!isBounded) return std::nullopt;
  return gap;
}

/// The gap as `GapMeter` measures it, without its leaves being gathered, where that is told at once: an edge curve of
/// one leaf, or of leaves that are its own members, unmapped, and travelling evenly within their closed bound. Over the
/// same stretch the meter measures the one stretch between the bounds, or the one place, in closed form; over
/// stretches that differ, each between two bounds (`MeasureStretchesAtOnce`); nothing for any other curve.
std::optional<double> MeasureAtOnce(const ZIMEdgeCurve& iCurve, const ZIMCrvLimits& iLimits) {
  const auto& members = iCurve.GetMembers();
  if (members.size() == 1 && !ZIMCast<ZIMEdgeCurve>(members[0].curve)) return 0.0;
  if (members.size() < 2) return std::nullopt;
  Travels travels;
  double low = 0, high = 0;
  for (std::size_t index = 0; index < members.size(); ++index) {
    const ZIMEdgeCurve::Member& member = members[index];
    const std::optional<std::pair<double, double>> stretch = FindPlainStretch(iCurve, member, iLimits);
    if (!stretch) return std::nullopt;
    const auto [from, to] = *stretch;
    if (travels.empty()) {
      low = from;
      high = to;
    } else if (!ZIMIsSameBits(from, low) || !ZIMIsSameBits(to, high)) {
      return MeasureStretchesAtOnce(iCurve, iLimits, index, low, high, from, to, travels);
    }
    if (!AddEvenTravel(*member.curve, travels)) return std::nullopt;
  }
  // A stretch no longer than the product epsilon is not measured.
  if (low != high && !(high - low > kTolerance.GetProductEpsilon())) return 0.0;
  return BoundTravelsApart(travels, low, high);
}

class GapMeter {
 public:
  GapMeter(const ZIMEdgeCurve& iCurve, const ZIMCrvLimits& iLimits) {
    _Leaves.reserve(iCurve.GetMembers().size());
    Gather(iCurve, iLimits, {});
  }

  double Measure() {
    if (_Leaves.size() < 2) return 0;
    ZIMInlineVector<double, 2 * kUsualLeaves> bounds;
    for (const Leaf& leaf : _Leaves) {
      bounds.push_back(leaf.low);
      bounds.push_back(leaf.high);
    }
    std::ranges::sort(bounds);
    MeasureBetweenBounds(std::span<const double>(bounds.data(), bounds.size()), [this](double iLow, double iHigh) {
      MeasureOver(iLow, iHigh);
      return true;
    });
    return _Gap;
  }

 private:
  /// Room for the values of a straight leaf beside a circular one, without allocation.
  using Values = ZIMInlineVector<double, 40>;

  void Gather(const ZIMEdgeCurve& iCurve, const ZIMCrvLimits& iLimits, const Path& iPath) {
    for (const ZIMEdgeCurve::Member& member : iCurve.GetMembers()) {
      const ZIMCrvLimits limits = iCurve.GetLimitsOfMember(member, iLimits);
      if (limits.IsEmpty()) continue;
      Leaf leaf{member.curve, iPath};
      if (!member.map.IsIdentity()) leaf.path.push_back(&member.map);
      if (const ZIMEdgeCurve* nested = ZIMCast<ZIMEdgeCurve>(member.curve)) {
        Gather(*nested, limits, leaf.path);
        continue;
      }
      leaf.low = leaf.ToEdgeCurve(limits.GetLowValue());
      leaf.high = leaf.ToEdgeCurve(limits.GetHighValue());
      if (leaf.low > leaf.high) std::swap(leaf.low, leaf.high);
      leaf.source = PointSource::Of(leaf.curve);
      _Leaves.push_back(std::move(leaf));
    }
  }

  void MeasureOver(double iLow, double iHigh) {
    const double middle = (iLow + iHigh) / 2;
    _Active.clear();
    for (Leaf& leaf : _Leaves) {
      if (leaf.low <= middle && middle <= leaf.high) _Active.push_back(&leaf);
    }
    if (_Active.size() < 2 || HaveOnePointGiver() || IsBoundInClosedForm(iLow, iHigh)) return;
    _Points.resize(_Active.size());

    ChooseSamples(iLow, iHigh);
    const Values& values = _Values;
    Values& spreads = _Spreads;
    spreads.clear();
    spreads.reserve(values.size());
    for (const double value : values) spreads.push_back(SpreadAt(value, true));
    for (Leaf* leaf : _Active) leaf->samples.reset();

    const double rival = std::max(kRivalPeakRatio * _Gap, kTolerance.GetProductEpsilon());
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::size_t before = i > 0 ? i - 1 : i;
      const std::size_t after = std::min(i + 1, values.size() - 1);
      const bool isPeak = spreads[i] >= spreads[before] && spreads[i] >= spreads[after];
      if (isPeak && spreads[i] > rival) ClimbPeak(values[before], values[after]);
    }
  }

  /// Leaves in use that take their points from one curve through the same maps give the same points, to the last bit,
  /// at every value: they are nowhere apart, and nothing is sampled.
  bool HaveOnePointGiver() const {
    const Leaf& first = *_Active[0];
    const ZIMCurve* giver = PointGiver(first.curve);
    return std::ranges::all_of(_Active, [&](const Leaf* iLeaf) {
      return iLeaf->path == first.path && iLeaf->source.pcurve == nullptr && PointGiver(iLeaf->curve) == giver;
    });
  }

  /// Where every leaf in use travels evenly with the edge curve's parameter, all along lines or all round circles,
  /// their distances have a closed bound; when it is below what a peak must reach to be climbed, it is the gap there,
  /// and nothing is sampled. Lines are farthest apart at an end, where the bound is their distance. The bound of two
  /// turns is their distance only when they are one circle but for rounding: it adds the distance of their centres to
  /// the spread of their arms over every angle, so that off one centre, or over a part of a turn, it is larger.
  bool IsBoundInClosedForm(double iLow, double iHigh) {
    Travels travels;
    for (const Leaf* leaf : _Active) {
      if (!leaf->path.empty() || !AddEvenTravel(*leaf->curve, travels)) return false;
    }
    const std::optional<double> bound = BoundTravelsApart(travels, iLow, iHigh);
    if (!bound) return false;
    _Gap = std::max(_Gap, *bound);
    return true;
  }

  /// Appends to ioCuts the values of the edge curve at which the leaf's samples lie between iLow and iHigh, and at
  /// which a map of its path passes from one cubic to the next; the leaf keeps the samples that it will be evaluated
  /// at.
  static void AppendCuts(Leaf& ioLeaf, double iLow, double iHigh, Values& ioCuts) {
    const ZIMCrvLimits limits(ioLeaf.FromEdgeCurve(iLow), ioLeaf.FromEdgeCurve(iHigh));
    // A straight leaf is sampled at its ends alone, as its sample values are, more quickly than its samples are
    // looked up and with no list made for the two.
    if (ioLeaf.curve->GetMathLine()) {
      if (!limits.IsEmpty())
        for (const double value : {limits.GetLowValue(), limits.GetHighValue()})
          ioCuts.push_back(ioLeaf.ToEdgeCurve(value));
    } else {
      ioLeaf.samples = GetKeptSamples(*ioLeaf.curve, limits.GetLowValue(), limits.GetHighValue());
      ioLeaf.nextSample = 0;
      for (const double value : ioLeaf.samples->values) ioCuts.push_back(ioLeaf.ToEdgeCurve(value));
    }
    for (std::size_t level = 0; level < ioLeaf.path.size(); ++level) {
      const Leaf above{nullptr, Path(ioLeaf.path.begin(), ioLeaf.path.begin() + level)};
      for (const ZIMParamMap::Node& node : ioLeaf.path[level]->GetNodes())
        ioCuts.push_back(above.ToEdgeCurve(node.from));
    }
  }

  /// Several values in each interval over which every leaf turns little and every map is one cubic.
  void ChooseSamples(double iLow, double iHigh) {
    Values& cuts = _Cuts;
    cuts.clear();
    cuts.push_back(iHigh);
    for (Leaf* leaf : _Active) AppendCuts(*leaf, iLow, iHigh, cuts);
    erase_if(cuts, [&](double iCut) { return !(iCut > iLow && iCut <= iHigh); });
    std::ranges::sort(cuts);

    Values& values = _Values;
    values.clear();
    values.reserve(1 + kSamplesPerInterval * cuts.size());
    values.push_back(iLow);
    for (const double cut : cuts) {
      const double start = values[values.size() - 1];
      if (cut - start < kTolerance.GetProductEpsilon()) continue;
      for (int i = 1; i <= kSamplesPerInterval; ++i) {
        values.push_back(std::lerp(start, cut, static_cast<double>(i) / kSamplesPerInterval));
      }
    }
  }

  /// The largest distance between two leaves there. Every value computed counts towards the gap.
  double SpreadAt(double iValue, bool iMayBeSample = false) {
    double squared = 0;
    for (std::size_t i = 0; i < _Active.size(); ++i) {
      _Points[i] = _Active[i]->PointAt(iValue, iMayBeSample);
      for (std::size_t j = 0; j < i; ++j) squared = std::max(squared, _Points[i].SquareDistanceTo(_Points[j]));
    }
    const double spread = std::sqrt(squared);
    _Gap = std::max(_Gap, spread);
    return spread;
  }

  /// Golden-section search.
  void ClimbPeak(double iEnd, double iOtherEnd) {
    constexpr double kRatio = 2 - std::numbers::phi;
    double best = std::lerp(iEnd, iOtherEnd, kRatio);
    double height = SpreadAt(best);
    for (int step = 0; step < kGoldenSteps; ++step) {
      const double probe = std::lerp(best, iOtherEnd, kRatio);
      if (const double spread = SpreadAt(probe); spread > height) {
        iEnd = std::exchange(best, probe);
        height = spread;
      } else {
        iOtherEnd = std::exchange(iEnd, probe);
      }
    }
  }

  /// Room for the usual leaves, so that a measure mostly asks the heap for nothing.
  alignas(Leaf) std::array<std::byte, kUsualLeaves * sizeof(Leaf)> _Room;
  std::pmr::monotonic_buffer_resource _Memory{_Room.data(), _Room.size()};
  std::pmr::vector<Leaf> _Leaves{&_Memory};
  ZIMInlineVector<Leaf*, kUsualLeaves> _Active;
  ZIMInlineVector<ZIMMathPoint, kUsualLeaves> _Points;  ///< Of the active leaves at the value measured.
  Values _Cuts;
  Values _Values;
  Values _Spreads;
  double _Gap = 0;
};

}  // namespace

double ZIMEdgeCurve::GetGap(const ZIMCrvLimits& iLimits) const {
  ZIMCrvLimits limits;
  limits.SetToIntersection(iLimits, ZIMCrvLimits(-kTolerance.GetModelSize(), kTolerance.GetModelSize()));
  if (const std::optional<double> gap = MeasureAtOnce(*this, limits)) return *gap;
  return GapMeter(*this, limits).Measure();
}

double ZIMEdgeCurve::GetGap() const {
  // A removed curve is not told when its components change.
  if (IsRemoved()) return GetGap(GetLimits());
  // Nor is any curve told when the surface of a p-curve among its leaves gains spans, which is rare.
  const std::uint64_t spans = ZIMShapeEdits::GetSpansGained();
  if (_GapSpans != spans) {
    _Gap = GetGap(GetLimits());
    _GapSpans = spans;
  }
  return _Gap;
}
