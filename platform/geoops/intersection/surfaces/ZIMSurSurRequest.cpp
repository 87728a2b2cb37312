#include "geoops/intersection/surfaces/ZIMSurSurRequest.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "base/ZIMRecordTable.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMRevolvedSurface.h"
#include "geometry/shape_edits.h"
#include "geoops/intersection/surfaces/ZIMSurSurMarcher.h"
#include "geoops/intersection/surfaces/exact_arcs.h"
#include "geoops/intersection/surfaces/tolerances.h"

namespace {

/// Picks from whole arcs, on which the given places are marked, the stretches that a request asks for.
class ArcSelector {
 public:
  ArcSelector(const ZIMSurSurRequest& iRequest, const ZIMGivenPlaces& iPlaces) : _Request(iRequest), _Places(iPlaces) {}

  /// The stretches of the arcs that pass the given points; the arcs stay as they are.
  std::vector<ZIMSurSurArc> FromPoints(std::span<const ZIMSurSurArc> iArcs) const {
    const auto isPassing = [&](const ZIMSurSurArc& iArc) { return IsWanted(iArc) && HasMarks(iArc); };
    // A closed arc is followed from a given point, on a copy that starts there; the copies stay where they are made.
    std::vector<ZIMSurSurArc> started;
    started.reserve(
        std::ranges::count_if(iArcs, [&](const ZIMSurSurArc& iArc) { return iArc.isClosed && isPassing(iArc); }));
    Passing passing;
    for (const ZIMSurSurArc& arc : iArcs) {
      if (!isPassing(arc)) continue;
      if (!arc.isClosed) {
        passing.push_back(&arc);
        continue;
      }
      ChooseClosingPoint(started.emplace_back(arc));
      passing.push_back(&started.back());
    }
    return _Request.bothWays ? Through(passing) : Leaving(passing);
  }

  /// Drops the arcs that the request does not hand out: the crossings too, where it asks only for curves of tangency.
  void DropUnasked(std::vector<ZIMSurSurArc>& ioArcs) const {
    std::erase_if(ioArcs, [&](const ZIMSurSurArc& iArc) {
      return !IsWanted(iArc) || (_Request.onlyTangentCurves && iArc.signature != 0);
    });
  }

  std::vector<ZIMSurSurArc> All(std::vector<ZIMSurSurArc> iArcs) const {
    DropUnasked(iArcs);
    for (ZIMSurSurArc& arc : iArcs) {
      if (arc.signature < 0) arc = arc.Reversed();
    }
    return iArcs;
  }

 private:
  int GetNbPoints() const { return static_cast<int>(_Request.points.size()); }

  /// The arcs that pass a given point, in their order. A request mostly gives an arc or two.
  using Passing = ZIMInlineVector<const ZIMSurSurArc*, 4>;

  bool IsWanted(const ZIMSurSurArc& iArc) const { return _Request.withTangentCurves || iArc.signature != 0; }

  static bool HasMarks(const ZIMSurSurArc& iArc) {
    return std::ranges::any_of(iArc.samples,
                               [](const ZIMArcSample& iSample) { return iSample.given != kNoGivenPoint; });
  }

  /// The samples that are given points, in order along the arc.
  static std::vector<int> GetMarks(const ZIMSurSurArc& iArc) {
    std::vector<int> marks;
    for (std::size_t k = 0; k < iArc.samples.size(); ++k) {
      if (iArc.samples[k].given != kNoGivenPoint) marks.push_back(static_cast<int>(k));
    }
    return marks;
  }

  /// A closed arc starts at its first given point; followed both ways, opposite the stretch between its first two.
  void ChooseClosingPoint(ZIMSurSurArc& ioArc) const {
    const auto getNumber = [&](int iMark) { return ioArc.samples[iMark].given; };
    std::vector<int> marks = GetMarks(ioArc);
    if (marks.empty()) return;
    ioArc.StartAt(std::ranges::min(marks, {}, getNumber));
    marks = GetMarks(ioArc);
    if (!_Request.bothWays || marks.size() < 3) return;

    const int second = std::ranges::min(std::span(marks).subspan(1, marks.size() - 2), {}, getNumber);
    const double start = ioArc.samples.front().param, end = ioArc.samples.back().param,
                 at = ioArc.samples[second].param;
    const double opposite = (at + (at - start <= end - at ? end : start)) / 2;
    const auto closing = std::ranges::min_element(
        ioArc.samples, {}, [&](const ZIMArcSample& iSample) { return std::abs(iSample.param - opposite); });
    ioArc.StartAt(static_cast<int>(closing - ioArc.samples.begin()));
  }

  /// The stretches of arcs already chosen: the arc and the lower end of the stretch.
  using TakenStretches = std::vector<std::tuple<const ZIMSurSurArc*, int>>;

  std::vector<ZIMSurSurArc> Leaving(const Passing& iArcs) const {
    std::vector<ZIMSurSurArc> chosen;
    TakenStretches taken;
    for (int number = 0; number < GetNbPoints(); ++number) {
      for (const ZIMSurSurArc* arc : iArcs) {
        const int last = static_cast<int>(arc->samples.size()) - 1;
        for (int from = 0; from <= last; ++from) {
          if (arc->samples[from].given == _Places.GetPlace(number)) AddLeavingFrom(*arc, from, number, taken, chosen);
        }
      }
    }
    return chosen;
  }

  /// The stretches that leave the given point at the sample iFrom of an arc, each way that its sign allows, up to the
  /// next given point or the arc's end; each stretch once.
  void AddLeavingFrom(const ZIMSurSurArc& iArc, int iFrom, int iNumber, TakenStretches& ioTaken,
                      std::vector<ZIMSurSurArc>& ioChosen) const {
    const int last = static_cast<int>(iArc.samples.size()) - 1;
    for (const int sense : {1, -1}) {
      if (sense * iArc.signature * _Request.points[iNumber].sign < 0 || iFrom == (sense > 0 ? last : 0)) continue;
      int to = iFrom + sense;
      while (to > 0 && to < last && iArc.samples[to].given == kNoGivenPoint) to += sense;
      const std::tuple stretch(&iArc, std::min(iFrom, to));
      if (std::ranges::count(ioTaken, stretch) > 0) continue;
      ioTaken.push_back(stretch);
      AddLeaving(iArc.Extract(iFrom, to), iNumber, ioChosen);
    }
  }

  void AddLeaving(ZIMSurSurArc iArc, int iNumber, std::vector<ZIMSurSurArc>& ioChosen) const {
    if (iArc.GetLength() < kSurSurResolution) return;
    // Of several points at its end, it arrives at the one that would leave by it.
    const int place = iArc.samples.back().given;
    for (int number = GetNbPoints() - 1; number >= 0; --number) {
      if (_Places.GetPlace(number) == place && _Request.points[number].sign == -iArc.signature)
        iArc.samples.back().given = number;
    }
    iArc.samples.front().given = iNumber;
    ioChosen.push_back(std::move(iArc));
  }

  std::vector<ZIMSurSurArc> Through(const Passing& iArcs) const {
    std::vector<ZIMSurSurArc> chosen;
    for (const ZIMSurSurArc* passing : iArcs) {
      const ZIMSurSurArc& arc = *passing;
      const std::vector<int> marks = GetMarks(arc);
      const bool trims = _Request.trimsToPoints && marks.size() > 1;
      int first = trims ? marks.front() : 0, last = trims ? marks.back() : static_cast<int>(arc.samples.size()) - 1;
      const int order = arc.samples[marks.back()].given - arc.samples[marks.front()].given;
      if (order < 0 || (order == 0 && arc.signature < 0)) std::swap(first, last);
      chosen.push_back(arc.Extract(first, last));
      MarkSecondPassage(chosen.back());
    }
    return chosen;
  }

  /// An arc that starts and ends at one place ends at the second point given there.
  void MarkSecondPassage(ZIMSurSurArc& ioArc) const {
    const int place = ioArc.samples.front().given;
    for (int number = place + 1; number < GetNbPoints() && ioArc.samples.back().given == place; ++number) {
      if (_Places.GetPlace(number) == place) ioArc.samples.back().given = number;
    }
  }

  const ZIMSurSurRequest& _Request;
  const ZIMGivenPlaces& _Places;
};

std::vector<ZIMSurSurArc> MarchFromPoints(const ZIMSurfacePair& iPair, const ZIMSurSurRequest& iRequest,
                                          const ZIMGivenPlaces& iPlaces) {
  ZIMSurSurMarcher marcher(iPair, iPlaces.GetPoints());
  for (int number = 0; number < static_cast<int>(iRequest.points.size()); ++number) {
    if (iRequest.bothWays) {
      marcher.FollowThrough(iPlaces.GetPlace(number));
    } else {
      marcher.FollowFrom(iPlaces.GetPlace(number), iRequest.points[number].sign, iRequest.withTangentCurves);
    }
  }
  return marcher.TakeArcs();
}

std::vector<ZIMSurSurArc> MarchEverywhere(const ZIMSurfacePair& iPair, const ZIMGivenPlaces& iPlaces) {
  ZIMSurSurMarcher marcher(iPair, iPlaces.GetPoints());
  marcher.SearchDomain();
  return marcher.TakeArcs();
}

/// The curves that are not curves of tangency, taken out of ioCurves.
std::vector<ZIMExactCurve> TakeCrossings(std::vector<ZIMExactCurve>& ioCurves) {
  std::vector<ZIMExactCurve> crossings;
  for (const ZIMExactCurve& curve : ioCurves) {
    if (!curve.isTangent) crossings.push_back(curve);
  }
  std::erase_if(ioCurves, [](const ZIMExactCurve& iCurve) { return !iCurve.isTangent; });
  return crossings;
}

/// One surface of a pair and its box: a surface of revolution by its definition, a frozen plane by itself. It is left
/// unset where it is made, as the table's room for records is, and written whole.
struct KeptSide {
  const ZIMSurface* plane;  ///< Null for a surface of revolution.
  int planeTag;
  ZIMRevolvedSurface::DefinitionBits definition;  ///< Naught for a plane.
  std::array<std::uint64_t, 4> box;
  bool operator==(const KeptSide&) const = default;
};

/// What the arcs of an intersection are worked out from: the pair's surfaces and boxes, and the request's points and
/// options.
struct IntersectionKey {
  std::array<KeptSide, 2> sides;
  /// The bits of each given point, then its sign: a request mostly gives a start and an exit or two.
  ZIMInlineVector<std::uint64_t, 3 * (std::tuple_size_v<ZIMPairPoint> + 1)> points;
  std::array<bool, 5> options;
  bool operator==(const IntersectionKey&) const = default;
};

/// Of the bits that tell keys apart, mostly those of the boxes, of the places of the surfaces of revolution and of the
/// given points already do; equal keys are compared whole.
struct IntersectionKeyHash {
  std::size_t operator()(const IntersectionKey& iKey) const noexcept {
    std::uint64_t hash = 0;
    const auto add = [&](std::uint64_t iValue) { hash = (hash ^ iValue) * 0x100000001B3ull; };
    for (const KeptSide& side : iKey.sides) {
      add(std::bit_cast<std::uintptr_t>(side.plane));
      for (std::size_t word = 0; word < kPlaceWords; ++word) add(side.definition[word]);
      for (const std::uint64_t word : side.box) add(word);
    }
    for (const std::uint64_t word : iKey.points) add(word);
    return static_cast<std::size_t>(hash);
  }

  /// The kind and the origin of a surface of revolution lead its definition.
  static constexpr std::size_t kPlaceWords = 4;
};

/// The answers of a kind worked out so far for pairs of surfaces of revolution and frozen planes, emptied when full. A
/// fillet made again on the same body, as after its previsualization, intersects new surfaces of the same definitions
/// with the same frozen faces: the arcs of an intersection, as the direction in which a curve leaves a given point, are
/// a function of the pair's surfaces and boxes and of the request's points and options, and hold for another pair of
/// the same, bit for bit, as long as its frozen planes are neither reshaped nor relinked. A surface of revolution
/// redefined in place makes another key; a frozen plane that is reshaped or relinked since drops its answers when they
/// are asked for, and one that the factory no longer holds drops them when it collects.
template <class Answer>
struct KeptAnswers : ZIMFactoryState {
  static constexpr std::size_t kCapacity = 1 << 7;
  struct Kept {
    ZIMShapeMoment moment;
    Answer answer;
  };
  ZIMRecordTable<IntersectionKey, Kept, IntersectionKeyHash> kept;

  void OnCollect(const ZIMGeoFactory& iFactory) override {
    kept.EraseIf([&](const IntersectionKey& iKey, const Kept&) {
      return std::ranges::any_of(iKey.sides, [&](const KeptSide& iSide) {
        return iSide.plane && iFactory.FindByTag(iSide.planeTag) != iSide.plane;
      });
    });
  }

  /// The answer kept for a pair and a request of that key, while its frozen planes have not changed since.
  const Answer* Find(const IntersectionKey& iKey) {
    Kept* found = kept.Find(iKey);
    if (!found) return nullptr;
    const bool isChanged = std::ranges::any_of(iKey.sides, [&](const KeptSide& iSide) {
      return iSide.plane && (ZIMShapeEdits::IsReshapedSince(iSide.plane, found->moment) ||
                             ZIMShapeEdits::IsRelinkedSince(iSide.plane, found->moment));
    });
    if (!isChanged) return &found->answer;
    kept.Erase(iKey);
    return nullptr;
  }

  void Keep(const ZIMSurface& iSurface, const IntersectionKey& iKey, const Answer& iAnswer) {
    if (kept.GetSize() >= kCapacity) kept.Clear();
    kept.Add(iKey, {ZIMShapeEdits::Now(&iSurface), iAnswer});
  }

  /// The answer for the request on that pair: the kept one, or the one worked out by iWorkOut and kept. A pair that has
  /// a surface neither of revolution nor a frozen plane is worked out each time.
  template <class WorkOut>
  Answer FindOrWorkOut(ZIMSurfacePair& ioPair, const ZIMSurSurRequest& iRequest, WorkOut iWorkOut);
};

/// Writes the key of the pair and the request; false when a surface of the pair is neither a surface of revolution nor
/// a frozen plane.
bool MakeIntersectionKey(const ZIMSurfacePair& iPair, const ZIMSurSurRequest& iRequest, IntersectionKey& oKey) {
  for (int i = 0; i < 2; ++i) {
    const ZIMSurface& surface = iPair.GetSurface(i);
    KeptSide& side = oKey.sides[static_cast<std::size_t>(i)];
    if (const ZIMRevolvedSurface* revolved = ZIMRevolvedSurface::From(&surface)) {
      side.plane = nullptr;
      side.planeTag = 0;
      side.definition = revolved->GetDefinitionBits();
    } else if (surface.IsATypeOf(kPlaneType) && !surface.IsModifiable()) {
      side.plane = &surface;
      side.planeTag = surface.GetTag();
      side.definition = {};
    } else {
      return false;
    }
    const ZIMSurLimits& box = iPair.GetBox(i);
    side.box = {std::bit_cast<std::uint64_t>(box.GetLowU()), std::bit_cast<std::uint64_t>(box.GetLowV()),
                std::bit_cast<std::uint64_t>(box.GetHighU()), std::bit_cast<std::uint64_t>(box.GetHighV())};
  }
  oKey.points.reserve(iRequest.points.size() * (std::tuple_size_v<ZIMPairPoint> + 1));
  for (const ZIMSurSurRequest::GivenPoint& given : iRequest.points) {
    for (const double value : given.point) oKey.points.push_back(std::bit_cast<std::uint64_t>(value));
    oKey.points.push_back(static_cast<std::uint64_t>(given.sign));
  }
  oKey.options = {iRequest.bothWays, iRequest.trimsToPoints, iRequest.onlyFromPoints, iRequest.withTangentCurves,
                  iRequest.onlyTangentCurves};
  return true;
}

template <class Answer>
template <class WorkOut>
Answer KeptAnswers<Answer>::FindOrWorkOut(ZIMSurfacePair& ioPair, const ZIMSurSurRequest& iRequest, WorkOut iWorkOut) {
  IntersectionKey key;
  if (!MakeIntersectionKey(ioPair, iRequest, key)) return iWorkOut(ioPair);
  if (const Answer* answer = Find(key)) return *answer;
  Answer answer = iWorkOut(ioPair);
  Keep(ioPair.GetSurface(0), key, answer);
  return answer;
}

/// The arcs of the intersections worked out.
struct KeptIntersections : KeptAnswers<std::vector<ZIMSurSurArc>> {};
/// The directions in which a single curve leaves the first given point, or none, as worked out.
struct KeptUniqueTangents : KeptAnswers<std::optional<ZIMMathDirection>> {};

}  // namespace

ZIMSurfacePair ZIMSurSurRequest::MakePair() const {
  return {{surfaces[0], surfaces[1]},
          {boxes[0] ? *boxes[0] : surfaces[0]->GetLimits(), boxes[1] ? *boxes[1] : surfaces[1]->GetLimits()}};
}

ZIMGivenPlaces::ZIMGivenPlaces(const ZIMSurfacePair& iPair, std::span<const ZIMSurSurRequest::GivenPoint> iPoints) {
  const ZIMCurveTracer tracer(iPair, iPair.GetPlainSettings());
  const auto isSamePlace = [&](const ZIMPairPoint& iA, const ZIMPairPoint& iB) {
    return iPair.EvalPoint(iA, 0).DistanceTo(iPair.EvalPoint(iB, 0)) <= kSurSurResolution &&
           !iPair.GetSurface(0).AreDistinct(GetSurParam(iA, 0), GetSurParam(iB, 0)) &&
           !iPair.GetSurface(1).AreDistinct(GetSurParam(iA, 1), GetSurParam(iB, 1));
  };
  _Places.reserve(iPoints.size());
  _Points.reserve(iPoints.size());
  for (const ZIMSurSurRequest::GivenPoint& given : iPoints) {
    const std::optional<ZIMPairPoint> point = ConvergeGivenPoint(iPair, tracer, given.point);
    const auto earlier = std::ranges::find_if(_Points, [&](const std::optional<ZIMPairPoint>& iOther) {
      return point && iOther && isSamePlace(*point, *iOther);
    });
    _Places.push_back(static_cast<int>(earlier - _Points.begin()));
    _Points.push_back(earlier == _Points.end() ? point : std::nullopt);
  }
}

namespace {

/// IntersectSurfaces for the pair that the request makes, which it may shrink.
std::vector<ZIMSurSurArc> IntersectPair(ZIMSurfacePair& ioPair, const ZIMSurSurRequest& iRequest) {
  std::optional<ZIMClosedForm> form = IntersectInClosedForm(ioPair.GetSurface(0), ioPair.GetSurface(1));
  if (form ? form->curves.empty() : ioPair.GetSurface(0).HasSameGeometry(&ioPair.GetSurface(1))) return {};
  // Every arc of a curve of tangency has no signature, and the selection drops all of them unless they are asked
  // for: such a curve is not clipped. The arcs of each curve are clipped on their own, so the others stay as they were.
  if (form && !iRequest.withTangentCurves)
    std::erase_if(form->curves, [](const ZIMExactCurve& iCurve) { return iCurve.isTangent; });
  // Where only curves of tangency are handed out, a crossing is clipped only when the choice between the arcs from
  // the points and all arcs needs it.
  std::vector<ZIMExactCurve> crossings;
  if (form && iRequest.onlyTangentCurves) {
    crossings = TakeCrossings(form->curves);
    if (form->curves.empty()) return {};
  }
  if (!form) ioPair.ShrinkToEachOther();
  if (ioPair.IsEmpty()) return {};

  const ZIMGivenPlaces places(ioPair, iRequest.points);
  const ArcSelector selector(iRequest, places);
  // Every arc in both boxes, in closed form or marched.
  const auto allArcs = [&] {
    return selector.All(form ? ClipClosedForm(ioPair, *form, places.GetPoints()) : MarchEverywhere(ioPair, places));
  };
  if (iRequest.points.empty()) return allArcs();
  // In closed form, the selection from the points reads only the arcs on which a point is marked, and leaves them as
  // they are: when none leaves a point, all the arcs are taken as clipped.
  std::vector<ZIMSurSurArc> arcs = form ? ClipClosedForm(ioPair, *form, places.GetPoints(), ZIMClippedArcs::kMarked)
                                        : MarchFromPoints(ioPair, iRequest, places);
  std::vector<ZIMSurSurArc> chosen = selector.FromPoints(arcs);
  // A crossing that leaves a point keeps the curves of tangency from being taken whole.
  if (chosen.empty() && !crossings.empty() && !iRequest.onlyFromPoints &&
      !selector
           .FromPoints(ClipClosedForm(ioPair, {std::move(crossings), form->branchings}, places.GetPoints(),
                                      ZIMClippedArcs::kMarked))
           .empty())
    return {};
  if (chosen.empty() && !iRequest.onlyFromPoints) return allArcs();
  selector.DropUnasked(chosen);
  return chosen;
}

/// FindUniqueTangent for the pair that the request makes, which it shrinks to each other: the directions in which the
/// marcher's branches enter both boxes from the first given point.
std::optional<ZIMMathDirection> FindUniqueTangentOfPair(ZIMSurfacePair& ioPair, const ZIMSurSurRequest& iRequest) {
  ioPair.ShrinkToEachOther();
  if (ioPair.IsEmpty()) return std::nullopt;
  const ZIMGivenPlaces places(ioPair, std::span(iRequest.points).first(1));
  std::optional<ZIMMathDirection> tangent;
  for (const ZIMDeparture& departure : ZIMSurSurMarcher(ioPair, places.GetPoints()).GetEnteringDepartures(0)) {
    if (departure.signature * iRequest.points.front().sign < 0) continue;
    const ZIMMathDirection direction = ioPair.GetVelocity(departure.start.point, departure.start.tangent, 0);
    if (tangent && !tangent->IsParallel(direction, ZIMHalfDegree)) return std::nullopt;
    if (!tangent) tangent = direction;
  }
  return tangent;
}

}  // namespace

std::vector<ZIMSurSurArc> IntersectSurfaces(const ZIMSurSurRequest& iRequest) {
  ZIMSurfacePair pair = iRequest.MakePair();
  if (pair.IsEmpty()) return {};
  KeptIntersections& kept = pair.GetSurface(0).GetFactory()->GetState<KeptIntersections>();
  return kept.FindOrWorkOut(pair, iRequest, [&](ZIMSurfacePair& ioPair) { return IntersectPair(ioPair, iRequest); });
}

std::optional<ZIMMathDirection> FindUniqueTangent(const ZIMSurSurRequest& iRequest) {
  if (iRequest.points.empty()) return std::nullopt;
  ZIMSurfacePair pair = iRequest.MakePair();
  KeptUniqueTangents& kept = pair.GetSurface(0).GetFactory()->GetState<KeptUniqueTangents>();
  return kept.FindOrWorkOut(pair, iRequest,
                            [&](ZIMSurfacePair& ioPair) { return FindUniqueTangentOfPair(ioPair, iRequest); });
}
