#include "geoops/connect/ZIMConnectStretch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "base/ZIMInlineVector.h"
#include "geoops/connect/ZIMConnectPath.h"
#include "geoops/connect/bumpers.h"
#include "geoops/connect/connect_tolerances.h"
#include "math/constants.h"
#include "math/roots.h"

namespace {

constexpr int kCutSpans = 32;
constexpr double kCutTolerance = 1e-6 * kConnectResolution;

struct Cut {
  double param;
  ZIMConnectCut type;
};
/// A path is mostly cut at a few places, or at none but its ends.
using Cuts = ZIMInlineVector<Cut, 8>;

/// Where the centre stands against a bumper: how far over the face, and how far on its rolling side.
struct Stance {
  double over = 0;
  double above = 0;
};

std::optional<Stance> GetStance(const ZIMConnectPath& iPath, const ZIMConnectInput& iInput, int iBumper,
                                double iParam) {
  const ZIMConnectNode node = iPath.Eval(iParam);
  const ZIMSurParam place = iInput.GetParam(node.point);
  const std::optional<ZIMBumperFrame> bumper = EvalBumper(iInput.GetEdge(), iBumper, place[0]);
  if (!bumper) return std::nullopt;
  const ZIMMathVector spoke = iPath.GetSystem().GetCenter(node.point) - iInput.Eval(place).point;
  return Stance{Dot(spoke, bumper->inward), Dot(spoke, bumper->normal)};
}

/// The ball rolls on an edge while its centre is beyond the covered face or, with none covered, beyond one of the two.
bool ContactsHold(const ZIMConnectPath& iPath, double iParam) {
  return std::ranges::all_of(iPath.GetSystem().GetInputs(), [&](const ZIMConnectInput& iInput) {
    if (iInput.GetSurface()) return true;
    const auto isBeyond = [&](int iBumper) {
      const std::optional<Stance> stance = GetStance(iPath, iInput, iBumper, iParam);
      return !stance || stance->over <= kConnectResolution;
    };
    return isBeyond(0) || (!iInput.GetEdge().covered && isBeyond(1));
  });
}

/// Where a function passes from clearly one sign to clearly the other, and the ends at which it comes down to 0.
std::vector<double> FindSignChanges(ZIMFunctionRef<double(double)> iFunction, const std::vector<double>& iSamples,
                                    double iNoise) {
  std::vector<double> changes;
  double lastParam = 0, lastValue = 0;
  for (double param : iSamples) {
    const double value = iFunction(param);
    if (std::abs(value) <= iNoise) continue;
    if (lastValue == 0 && param != iSamples.front()) changes.push_back(iSamples.front());
    if (value * lastValue < 0) {
      changes.push_back(FindRoot(iFunction, lastParam, lastValue, param, value, kCutTolerance).value_or(param));
    }
    lastParam = param;
    lastValue = value;
  }
  if (lastValue != 0 && lastParam != iSamples.back()) changes.push_back(iSamples.back());
  return changes;
}

/// The cuts of a curve input: where the centre passes under one of its two bumpers, whose codes start at
/// ioBumperCode and double from one to the next, and where the curve's parameter turns back.
void AddCurveCuts(const ZIMConnectPath& iPath, const ZIMConnectInput& iInput, int& ioBumperCode, Cuts& ioCuts) {
  const std::vector<double> samples = iPath.GetSamples(iPath.GetRange(), kCutSpans);
  for (int bumper = 0; bumper < 2; ++bumper, ioBumperCode *= 2) {
    const auto stance = [&](double iParam) { return GetStance(iPath, iInput, bumper, iParam).value_or(Stance{}); };
    const auto over = [&](double iParam) { return stance(iParam).over; };
    for (double param : FindSignChanges(over, samples, kConnectResolution)) {
      ioCuts.push_back(
          {param, stance(param).above > 0 ? static_cast<ZIMConnectCut>(ioBumperCode) : ZIMConnectCut::kNone});
    }
  }
  const auto rate = [&](double iParam) { return iPath.Eval(iParam).rate[iInput.GetFirstUnknown()]; };
  for (double param : FindSignChanges(rate, samples, ZIMGetDefaultTolerance().GetScalarEpsilon())) {
    ioCuts.push_back({param, ZIMConnectCut::kFold});
  }
}

/// The cuts at the cusps of the sections inside the path, where the system measures cusps.
void AddCuspCuts(const ZIMConnectPath& iPath, Cuts& ioCuts) {
  const ZIMSectionSystem& system = iPath.GetSystem();
  const auto cusp = [&](double iParam) {
    const ZIMConnectNode node = iPath.Eval(iParam);
    return system.GetCuspMeasure(node.point, node.rate).value_or(0);
  };
  const ZIMConnectNode middle = iPath.Eval(iPath.GetRange().GetMiddle());
  if (!system.GetCuspMeasure(middle.point, middle.rate)) return;
  const std::vector<double> samples = iPath.GetSamples(iPath.GetRange(), kCutSpans);
  for (double param : FindSignChanges(cusp, samples, ZIMGetDefaultTolerance().GetScalarEpsilon())) {
    if (param > iPath.GetRange().low && param < iPath.GetRange().high) ioCuts.push_back({param, ZIMConnectCut::kCusp});
  }
}

/// In increasing order. A cut without a type is where the centre passes under a bumper, which ends a contact at most.
Cuts FindCuts(const ZIMConnectPath& iPath) {
  Cuts cuts;
  int bumperCode = static_cast<int>(ZIMConnectCut::kBumper1);
  for (const ZIMConnectInput& input : iPath.GetSystem().GetInputs()) {
    if (input.GetSurface() || input.GetNbParams() == 0) continue;
    AddCurveCuts(iPath, input, bumperCode, cuts);
  }
  AddCuspCuts(iPath, cuts);
  std::ranges::stable_sort(cuts, {}, &Cut::param);
  return cuts;
}

/// The cuts with the two ends of the path, those that are nearer than the resolution being one. A loop that is cut
/// starts at its first cut.
Cuts FindBounds(const ZIMConnectPath& iPath) {
  const ZIMMathInterval& range = iPath.GetRange();
  const Cuts cuts = FindCuts(iPath);
  Cut first{range.low, ZIMConnectCut::kNone}, last{range.high, ZIMConnectCut::kNone};
  if (iPath.IsLoop() && !cuts.empty()) {
    first = cuts.front();
    last = {first.param + range.GetLength(), first.type};
  }
  Cuts bounds{first};
  for (const Cut& cut : cuts) {
    Cut& near = cut.param > last.param - kConnectResolution ? last : bounds.back();
    if (std::abs(cut.param - near.param) > kConnectResolution) {
      bounds.push_back(cut);
    } else if (near.type == ZIMConnectCut::kNone) {
      near.type = cut.type;
    }
  }
  bounds.push_back(last);
  return bounds;
}

/// Finds what moves along a stretch, and answers its advance.
double Measure(ZIMConnectStretch& ioStretch) {
  const ZIMConnectPath& path = *ioStretch.path;
  const ZIMConnectPath::Knots knots = path.GetKnots(ioStretch.range);
  double advance = 0, centerLength = 0;
  std::array<double, 2> lengths{};
  const bool keepsTwists = !path.IsUniform();
  ioStretch.middleTwists.clear();
  if (keepsTwists) ioStretch.middleTwists.reserve(knots.size() - 1);
  for (std::size_t k = 1; k < knots.size(); ++k) {
    const double middle = (knots[k - 1] + knots[k]) / 2;
    const ZIMConnectNode node = path.Eval(middle);
    const ZIMCrossSection section = path.GetSystem().GetSection(node.point, node.rate);
    if (keepsTwists) ioStretch.middleTwists.emplace_back(middle, path.GetSystem().FindTwist(section));
    const double step = knots[k] - knots[k - 1];
    advance += step * path.GetSystem().GetAdvance(node.point, node.rate, section);
    centerLength += step * section.center.rate.Norm();
    for (int track = 0; track < 2; ++track) lengths[track] += step * section.contacts[track].rate.Norm();
  }
  ioStretch.trackMoves = {lengths[0] >= kConnectResolution, lengths[1] >= kConnectResolution};
  for (int index = 2; index < path.GetSystem().GetNbInputs(); ++index) {
    const ZIMConnectInput& guide = path.GetSystem().GetInput(index);
    const auto at = [&](double iAlong) { return guide.Eval(guide.GetParam(path.EvalPoint(iAlong))).point; };
    ioStretch.trackMoves[index] = at(ioStretch.range.low).DistanceTo(at(ioStretch.range.high)) >= kConnectResolution;
  }
  ioStretch.centerMoves = centerLength >= kConnectResolution;
  const ZIMConnectNode middle = path.Eval(ioStretch.range.GetMiddle());
  ioStretch.isTwisted = path.GetSystem().GetCuspMeasure(middle.point, middle.rate).value_or(1) < 0;
  return advance;
}

/// Measures the stretches of a chain, which all get one sense, and drops those without a length.
void Finish(ZIMConnectChain& ioChain) {
  double advance = 0;
  for (ZIMConnectStretch& stretch : ioChain.stretches) advance += Measure(stretch);
  for (ZIMConnectStretch& stretch : ioChain.stretches) stretch.sense = advance < 0 ? -1 : 1;
  std::erase_if(ioChain.stretches,
                [](const ZIMConnectStretch& iStretch) { return !iStretch.trackMoves[0] && !iStretch.trackMoves[1]; });
}

void Append(const ZIMConnectStretch& iStretch, ZIMConnectChain& ioChain) {
  if (ioChain.stretches.empty() || iStretch.cuts[0] != ZIMConnectCut::kNone) {
    ioChain.stretches.push_back(iStretch);
    return;
  }
  ioChain.stretches.back().range.high += iStretch.range.GetLength();
  ioChain.stretches.back().cuts[1] = iStretch.cuts[1];
}

/// Halves [iBefore, iAfter], whose start has the twist iKind and whose end another, down to the connect's accuracy:
/// the end of the last half, the first parameter found to have another twist.
template <class TwistAt>
double FindTwistChange(const TwistAt& iTwistAt, std::optional<ZIMConnectTwistKind> iKind, double iBefore,
                       double iAfter) {
  while (iAfter - iBefore > kConnectAccuracy) {
    const double middle = (iBefore + iAfter) / 2;
    (iTwistAt(middle) == iKind ? iBefore : iAfter) = middle;
  }
  return iAfter;
}

}  // namespace

std::vector<ZIMConnectChain> CutIntoChains(const std::shared_ptr<const ZIMConnectPath>& iPath) {
  const Cuts bounds = FindBounds(*iPath);
  std::vector<ZIMConnectChain> chains(1);
  for (std::size_t k = 1; k < bounds.size(); ++k) {
    const ZIMConnectStretch stretch{
        iPath, {bounds[k - 1].param, bounds[k].param}, {bounds[k - 1].type, bounds[k].type}};
    if (ContactsHold(*iPath, stretch.range.GetMiddle())) {
      Append(stretch, chains.back());
    } else {
      chains.emplace_back();
    }
  }
  if (iPath->IsLoop() && chains.size() == 1) {
    chains[0].isRing = chains[0].stretches.size() > 1;
  } else if (iPath->IsLoop()) {
    // The last chain goes on into the first, one period later.
    for (ZIMConnectStretch stretch : chains.front().stretches) {
      const double period = iPath->GetRange().GetLength();
      stretch.range = {stretch.range.low + period, stretch.range.high + period};
      Append(stretch, chains.back());
    }
    chains.front().stretches.clear();
  }
  for (ZIMConnectChain& chain : chains) Finish(chain);
  std::erase_if(chains, [](const ZIMConnectChain& iChain) { return iChain.stretches.empty(); });
  return chains;
}

ZIMConnectBranchEnd ZIMConnectStretch::GetEnd(int iEnd) const {
  const double shortfall = iEnd == 0 ? range.low - path->GetRange().low : path->GetRange().high - range.high;
  return shortfall < kConnectResolution ? path->GetEnd(iEnd) : ZIMConnectBranchEnd();
}

std::vector<ZIMTwistRange> ZIMConnectStretch::FindTwists() const {
  // A ball whose centre stays put while one contact stays put too turns about the line through them: its sections
  // are arcs of one sphere from that contact, which meet only there, and the rate of the centre, against which the
  // tracks are measured, is only noise.
  if (!centerMoves && trackMoves[0] != trackMoves[1]) return {};
  const auto twistAt = [this](double iParam) { return path->GetSystem().FindTwist(path->GetSection(iParam)); };
  std::vector<ZIMTwistRange> zones;
  std::optional<ZIMConnectTwistKind> kind = twistAt(range.low);
  if (kind) zones.push_back({*kind, range});
  if (path->IsUniform()) return zones;

  // The section at a sample that the measure met, at the very same parameter, is the one it worked out.
  std::size_t middle = 0;
  const auto twistAtSample = [&](double iParam) {
    while (middle < middleTwists.size() && middleTwists[middle].first < iParam) ++middle;
    if (middle < middleTwists.size() && ZIMIsSameBits(middleTwists[middle].first, iParam))
      return middleTwists[middle].second;
    return twistAt(iParam);
  };
  const ZIMConnectPath::Knots knots = path->GetKnots(range);
  double before = range.low;
  for (double sample : path->GetSamples(range, 2 * static_cast<int>(knots.size() - 1))) {
    const std::optional<ZIMConnectTwistKind> next = twistAtSample(sample);
    while (kind != next) {
      const double after = FindTwistChange(twistAt, kind, before, sample);
      if (kind) zones.back().range.high = after;
      before = after;
      kind = twistAt(after);
      if (kind) zones.push_back({*kind, {after, range.high}});
    }
    before = sample;
  }
  return zones;
}
