#include "geoops/intersection/surfaces/ZIMSurfacePatch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "geoops/intersection/surfaces/tolerances.h"
#include "math/constants.h"

namespace {

/// The tangents and normals of a flat patch turn by less than this from one sample to the next.
constexpr double kFlatBend = 0.27;
/// More spans than its samples can speak for keep a patch from being flat.
constexpr std::size_t kMaxFlatBreaks = 2;
/// An arc stands off its chord by length × turn / 8; the rest is safety.
constexpr double kSagPerBend = 1.0 / 8;
/// A shorter direction is not halved, however it bends.
constexpr double kLeastLength = 10 * kSurSurResolution;
constexpr int kMaxVisits = 400000;

/// The unit vector, or zero where there is no direction.
ZIMMathVector GetUnit(const ZIMMathVector& iVector) {
  const double norm = iVector.Norm();
  return norm > kSurSurRounding ? iVector / norm : ZIMMathVector();
}

double GetTurn(const ZIMMathVector& iFrom, const ZIMMathVector& iTo) {
  return iFrom == ZIMMathVector() || iTo == ZIMMathVector() ? 0 : (iTo - iFrom).Norm();
}

class PatchPairWalk {
 public:
  using Visitor = ZIMFunctionRef<ZIMPatchVerdict(const ZIMSurfacePatch&, const ZIMSurfacePatch&)>;

  PatchPairWalk(double iGap, const ZIMMathBox& iRegion, Visitor iVisitor)
      : _Gap(iGap), _Region(iRegion), _Visitor(iVisitor) {}

  bool Walk(ZIMSurfacePatch& ioFirst, ZIMSurfacePatch& ioSecond) {
    if (!ioFirst.MayMeet(ioSecond, _Gap) || !_Region.IsIntersecting(ioFirst.GetBox(), _Gap) ||
        !_Region.IsIntersecting(ioSecond.GetBox(), _Gap)) {
      return true;
    }
    if (++_NbVisits > kMaxVisits) return false;

    const bool isFirstLarger = ioFirst.GetSize() > ioSecond.GetSize();
    bool halvesFirst = isFirstLarger, halvesLongest = false;
    if (ioFirst.IsFlat() != ioSecond.IsFlat()) halvesFirst = ioSecond.IsFlat();
    const ZIMSurfacePatch &larger = isFirstLarger ? ioFirst : ioSecond, &smaller = isFirstLarger ? ioSecond : ioFirst;
    if (ioFirst.IsFlat() && ioSecond.IsFlat() && larger.GetSag() <= smaller.GetSize()) {
      const ZIMPatchVerdict verdict = _Visitor(ioFirst, ioSecond);
      if (verdict == ZIMPatchVerdict::kDone || verdict == ZIMPatchVerdict::kStop)
        return verdict == ZIMPatchVerdict::kDone;
      halvesLongest = verdict != ZIMPatchVerdict::kHalveMostBent;
      if (verdict == ZIMPatchVerdict::kHalveMostBent) {
        halvesFirst = ioFirst.GetCone() > ioSecond.GetCone();
      } else if (verdict != ZIMPatchVerdict::kHalveLongest) {
        halvesFirst = verdict == ZIMPatchVerdict::kHalveFirst;
      }
    }
    ZIMSurfacePatch& patch = halvesFirst ? ioFirst : ioSecond;
    for (ZIMSurfacePatch& half :
         patch.Halve(halvesLongest ? patch.GetLongestDirection() : patch.GetMostBentDirection())) {
      if (!(halvesFirst ? Walk(half, ioSecond) : Walk(ioFirst, half))) return false;
    }
    return true;
  }

 private:
  double _Gap;
  const ZIMMathBox& _Region;
  Visitor _Visitor;
  int _NbVisits = 0;
};

/// The whole patch of a surface in a box, with the breaks that it and its halves read.
struct RootPatch {
  RootPatch(const ZIMSurface& iSurface, const ZIMSurLimits& iBox)
      : surface(&iSurface),
        surfaceTag(iSurface.GetTag()),
        box(iBox),
        breaksU(iSurface.GetBreaksU(iBox)),
        breaksV(iSurface.GetBreaksV(iBox)),
        patch(iSurface, iBox, {breaksU, breaksV}) {}
  RootPatch(const RootPatch&) = delete;
  RootPatch& operator=(const RootPatch&) = delete;

  bool IsOf(const ZIMSurface& iSurface, const ZIMSurLimits& iBox) const {
    const auto bits = [](const ZIMSurLimits& iLimits) {
      return std::bit_cast<std::array<std::uint64_t, 4>>(
          std::array{iLimits.GetLowU(), iLimits.GetLowV(), iLimits.GetHighU(), iLimits.GetHighV()});
    };
    return surface == &iSurface && surfaceTag == iSurface.GetTag() && bits(box) == bits(iBox);
  }

  const ZIMSurface* surface;
  /// Another surface made where a removed one was has another tag.
  int surfaceTag;
  ZIMSurLimits box;
  std::vector<double> breaksU, breaksV;
  ZIMSurfacePatch patch;
};

/// The patches that the searches on this thread share while a ZIMSharedPatchesScope lives.
struct SharedPatches {
  int depth = 0;
  std::vector<std::unique_ptr<RootPatch>> roots;
};

thread_local SharedPatches tSharedPatches;

RootPatch& FindSharedRoot(const ZIMSurface& iSurface, const ZIMSurLimits& iBox) {
  std::vector<std::unique_ptr<RootPatch>>& roots = tSharedPatches.roots;
  const auto kept = std::ranges::find_if(roots, [&](const auto& iRoot) { return iRoot->IsOf(iSurface, iBox); });
  if (kept != roots.end()) return **kept;
  return *roots.emplace_back(std::make_unique<RootPatch>(iSurface, iBox));
}

/// The parameters of the rows, or of the columns, of a patch's samples, as each sample computes them.
std::array<double, 3> GetGridValues(const ZIMSurLimits& iLimits, int iDirection) {
  std::array<double, 3> values;
  for (int k = 0; k < 3; ++k) values[k] = ZIMSurParam(k / 2.0, k / 2.0, iLimits)[iDirection];
  return values;
}

/// For each of the values, the last of the parent's values that is the very same number; -1 where there is none.
std::array<int, 3> MatchValues(const std::array<double, 3>& iOwn, const std::array<double, 3>& iParents) {
  std::array<int, 3> known;
  known.fill(-1);
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 3; ++j) {
      if (ZIMIsSameBits(iOwn[k], iParents[j])) known[k] = j;
    }
  }
  return known;
}

/// Per direction, for each column or row of the samples, the parent's that has the very same parameter; -1 where
/// there is none, and everywhere without a parent.
std::array<std::array<int, 3>, 2> MatchGrids(const ZIMSurLimits& iLimits, const ZIMSurLimits* iParentLimits) {
  std::array<std::array<int, 3>, 2> known;
  for (int d = 0; d < 2; ++d) {
    known[d].fill(-1);
    if (iParentLimits) known[d] = MatchValues(GetGridValues(iLimits, d), GetGridValues(*iParentLimits, d));
  }
  return known;
}

}  // namespace

ZIMSurfacePatch::ZIMSurfacePatch(const ZIMSurface& iSurface, const ZIMSurLimits& iLimits, const Breaks& iBreaks)
    : _Surface(iSurface), _Limits(iLimits) {
  for (int d = 0; d < 2; ++d) {
    const auto first = std::ranges::upper_bound(iBreaks[d], iLimits.GetLow()[d]);
    _Breaks[d] = {first, std::lower_bound(first, iBreaks[d].end(), iLimits.GetHigh()[d])};
  }
  Sample(nullptr);
}

ZIMSurfacePatch::ZIMSurfacePatch(const ZIMSurfacePatch& iParent, const ZIMSurLimits& iLimits)
    : _Surface(iParent._Surface), _Limits(iLimits) {
  for (int d = 0; d < 2; ++d) {
    const auto first = std::ranges::upper_bound(iParent._Breaks[d], iLimits.GetLow()[d]);
    _Breaks[d] = {first, std::lower_bound(first, iParent._Breaks[d].end(), iLimits.GetHigh()[d])};
  }
  Sample(&iParent);
}

void ZIMSurfacePatch::Sample(const ZIMSurfacePatch* iParent) {
  // A half shares two rows or two columns with its parent, bit for bit, and takes their points and derivatives from it.
  const std::array<std::array<int, 3>, 2> known = MatchGrids(_Limits, iParent ? &iParent->_Limits : nullptr);
  for (int k = 0; k < kNbSamples; ++k) {
    const int column = known[0][k % 3], row = known[1][k / 3];
    if (column >= 0 && row >= 0) {
      _Points[k] = iParent->_Points[3 * row + column];
      _Derivs[k] = iParent->_Derivs[3 * row + column];
      continue;
    }
    const ZIMSurEvalLocal sample = _Surface.Eval(ZIMSurParam(k % 3 / 2.0, k / 3 / 2.0, _Limits), 1);
    _Points[k] = sample.GetPoint();
    _Derivs[k] = {sample.GetDerivU(), sample.GetDerivV()};
  }
  Measure();
  if (_IsFlat) {
    Bound();
  } else {
    _Box = _Surface.GetBox(_Limits);
  }
}

void ZIMSurfacePatch::Measure() {
  Directions normals;
  std::array<Directions, 2> tangents;
  for (int k = 0; k < kNbSamples; ++k) {
    tangents[0][k] = GetUnit(_Derivs[k][0]);
    tangents[1][k] = GetUnit(_Derivs[k][1]);
    normals[k] = GetUnit(Cross(tangents[0][k], tangents[1][k]));
  }
  for (int d = 0; d < 2; ++d) MeasureAlong(d, tangents[d], normals);
  _IsFlat = std::max(_Bends[0], _Bends[1]) <= kFlatBend;
  _Cone = std::hypot(_Bends[0], _Bends[1]);
  _Sag = kSagPerBend * (_Bends[0] * _Lengths[0] + _Bends[1] * _Lengths[1]);
}

void ZIMSurfacePatch::MeasureAlong(int iDirection, const Directions& iTangents, const Directions& iNormals) {
  const int d = iDirection;
  const int along = d == 0 ? 1 : 3, across = d == 0 ? 3 : 1;
  for (int row = 0; row < 3; ++row) {
    for (const int from : {row * across, row * across + along}) {
      const int to = from + along;
      const ZIMMathVector chord = _Points[to] - _Points[from];
      _Lengths[d] = std::max(_Lengths[d], 2 * chord.Norm());
      // The chord betrays a wave that leaves the samples' own directions alike.
      _Bends[d] = std::max({_Bends[d], GetTurn(iTangents[from], iTangents[to]), GetTurn(iNormals[from], iNormals[to]),
                            2 * GetTurn(iTangents[from], GetUnit(chord))});
    }
  }
  if (_Breaks[d].size() > kMaxFlatBreaks) _Bends[d] = std::max(_Bends[d], 2 * kFlatBend);
  if (_Lengths[d] < kLeastLength) _Bends[d] = 0;
}

void ZIMSurfacePatch::Bound() {
  const Derivs& middle = _Derivs[kNbSamples / 2];
  _Axes[2] = Cross(middle[0], middle[1]).Normalized();
  _Axes[0] = (GetLongestDirection() == 0 ? middle[0] : middle[1]).Normalized();
  _Axes[1] = Cross(_Axes[2], _Axes[0]);
  _Extents.fill({ZIMdoubleMax, -ZIMdoubleMax});
  for (const ZIMMathPoint& point : _Points) {
    _Box.AddInside(point);
    for (int axis = 0; axis < 3; ++axis) {
      const double position = Dot(point.AsVector(), _Axes[axis]);
      _Extents[axis] = {std::min(_Extents[axis].low, position), std::max(_Extents[axis].high, position)};
    }
  }
  _Box.Inflate(_Sag);
}

bool ZIMSurfacePatch::MayMeet(const ZIMSurfacePatch& iOther, double iGap) const {
  return _Box.IsIntersecting(iOther._Box, iGap) && !IsApartAlongAxes(iOther, iGap) &&
         !iOther.IsApartAlongAxes(*this, iGap);
}

bool ZIMSurfacePatch::IsApartAlongAxes(const ZIMSurfacePatch& iOther, double iGap) const {
  for (int axis = 2; axis >= 0 && _IsFlat; --axis) {
    ZIMMathInterval other{ZIMdoubleMax, -ZIMdoubleMax};
    if (iOther._IsFlat) {
      for (const ZIMMathPoint& point : iOther._Points) {
        const double position = Dot(point.AsVector(), _Axes[axis]);
        other = {std::min(other.low, position - iOther._Sag), std::max(other.high, position + iOther._Sag)};
      }
    } else {
      other = ComputeBoxExtension(_Axes[axis], iOther._Box);
    }
    if (std::max(other.low - _Extents[axis].high, _Extents[axis].low - other.high) > _Sag + iGap) return true;
  }
  return false;
}

std::array<ZIMSurfacePatch, 2>& ZIMSurfacePatch::Halve(int iDirection) {
  if (!_Halves[iDirection]) {
    const std::span<const double> breaks = _Breaks[iDirection];
    const double cut = breaks.size() > kMaxFlatBreaks ? breaks[breaks.size() / 2] : GetMiddle()[iDirection];
    const ZIMSurParam low = _Limits.GetLow(), high = _Limits.GetHigh();
    const ZIMSurLimits lower(low, iDirection == 0 ? ZIMSurParam(cut, high[1]) : ZIMSurParam(high[0], cut));
    const ZIMSurLimits upper(iDirection == 0 ? ZIMSurParam(cut, low[1]) : ZIMSurParam(low[0], cut), high);
    _Halves[iDirection] = std::make_unique<std::array<ZIMSurfacePatch, 2>>(
        std::array{ZIMSurfacePatch(*this, lower), ZIMSurfacePatch(*this, upper)});
  }
  return *_Halves[iDirection];
}

ZIMSharedPatchesScope::ZIMSharedPatchesScope() { ++tSharedPatches.depth; }

ZIMSharedPatchesScope::~ZIMSharedPatchesScope() {
  if (--tSharedPatches.depth == 0) tSharedPatches.roots.clear();
}

bool VisitClosePatches(const ZIMSurfacePair& iPair, double iGap, const ZIMMathBox& iRegion,
                       ZIMFunctionRef<ZIMPatchVerdict(const ZIMSurfacePatch&, const ZIMSurfacePatch&)> iVisitor) {
  if (iPair.IsEmpty()) return true;
  PatchPairWalk walk(iGap, iRegion, iVisitor);
  const ZIMSurface &first = iPair.GetSurface(0), &second = iPair.GetSurface(1);
  const ZIMSurLimits &firstBox = iPair.GetBox(0), &secondBox = iPair.GetBox(1);
  if (tSharedPatches.depth == 0) {
    RootPatch firstRoot(first, firstBox), secondRoot(second, secondBox);
    return walk.Walk(firstRoot.patch, secondRoot.patch);
  }
  RootPatch& firstRoot = FindSharedRoot(first, firstBox);
  // A surface met in its own box walks a second tree, as the walk halves one side at a time.
  if (firstRoot.IsOf(second, secondBox)) {
    RootPatch secondRoot(second, secondBox);
    return walk.Walk(firstRoot.patch, secondRoot.patch);
  }
  return walk.Walk(firstRoot.patch, FindSharedRoot(second, secondBox).patch);
}

ZIMPairPoint FindFacingPoint(const ZIMSurfacePair& iPair, const ZIMSurfacePatch& iFirst,
                             const ZIMSurfacePatch& iSecond) {
  const std::array<const ZIMSurfacePatch*, 2> patches{&iFirst, &iSecond};
  ZIMPairPoint point = MakePairPoint(iFirst.GetMiddle(), iSecond.GetMiddle());
  // Flat patches are all but linear, so one step towards each other comes near the foot.
  const int larger = iFirst.GetSize() > iSecond.GetSize() ? 0 : 1;
  for (const int i : {larger, 1 - larger, larger}) {
    const ZIMSurEvalLocal local = iPair.Eval(point, i, 1);
    const ZIMMathVector2D step = ToSurfaceStep(local, iPair.EvalPoint(point, 1 - i) - local.GetPoint());
    SetSurParam(point, i, patches[i]->GetLimits().Clamp(GetSurParam(point, i) + step));
  }
  return point;
}
