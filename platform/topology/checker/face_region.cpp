// The loops of a face are replaced by polygons in (u, v), refined only where they come close to one another. They bound
// a proper region when every point clear of them is wound round once or not at all. Judging by winding numbers rather
// than by crossings lets borders touch and run into cusps, as they do at the ends of fillets.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMBoxTree.h"
#include "math/ZIMMathPoint2D.h"
#include "math/segment_geometry.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMTrimCurve.h"
#include "topology/checker/body_tests.h"

namespace {

using enum ZIMBodyFaultKind;

constexpr int kMaxRefinements = 24;
// A chord stands for its curve, wherever nothing else is near, when it sags by less than this part of its length.
constexpr double kFlatness = 0.1;
// The sag is sampled, so the curve is taken to lie within this many times that.
constexpr double kSagMargin = 1.5;
// These are parts of the tolerance.
constexpr double kFinestSag = 0.125;
constexpr double kProbeClearance = 0.75;
constexpr double kLeastWidth = 0.125;

struct Chord {
  ZIMMathPoint2D start, end;
  const ZIMPCurve* pcurve;  ///< Null for a jump along a pole.
  double from, to;
  double sag;
  int loop;

  double GetLength() const { return start.DistanceTo(end); }
  ZIMMathPoint2D GetPoint(double iRatio) const { return start + iRatio * (end - start); }
};

struct Approach {
  double distance;
  double ratioA, ratioB;
};

Approach FindApproach(const Chord& iA, const Chord& iB) {
  const ZIMMathVector2D a = iA.end - iA.start, b = iB.end - iB.start, between = iB.start - iA.start;
  Approach best{ZIMdoubleMax, 0, 0};
  const auto consider = [&](double iRatioA, double iRatioB) {
    const double distance = iA.GetPoint(iRatioA).DistanceTo(iB.GetPoint(iRatioB));
    if (distance < best.distance) best = {distance, iRatioA, iRatioB};
  };
  if (const double sine = Cross(a, b); sine != 0) {
    consider(std::clamp(Cross(between, b) / sine, 0.0, 1.0), std::clamp(Cross(between, a) / sine, 0.0, 1.0));
  }
  for (const double end : {0.0, 1.0}) {
    consider(end, ProjectOnSegment(iA.GetPoint(end), iB.start, iB.end));
    consider(ProjectOnSegment(iB.GetPoint(end), iA.start, iA.end), end);
  }
  return best;
}

class RegionChecker {
 public:
  RegionChecker(const ZIMFace* iFace, double iTolerance, ZIMBodyCheckReport& ioReport)
      : _Face(iFace), _Tolerance(iTolerance), _Report(ioReport) {}

  void Check();

 private:
  void ChooseScale(const std::vector<std::vector<ZIMTrimCurve>>& iLoops);
  ZIMMathPoint2D EvalPlace(const ZIMPCurve* iPCurve, double iValue) const;
  std::string Describe(const ZIMMathPoint2D& iPlace) const;
  Chord MakeChord(Chord iChord) const;
  void AddLoop(const std::vector<ZIMTrimCurve>& iTrims, int iLoop);

  void IndexChords();
  bool Precedes(int iFirst, int iSecond) const;
  bool MayMeet(int iA, int iB) const;
  bool RefineOnce();

  int CountWindings(const ZIMMathPoint2D& iPlace) const;
  std::optional<ZIMMathPoint2D> Probe(const Chord& iChord, double iRatio) const;
  bool CheckCrossings();
  bool CheckSenses();
  void CheckHoles();

  const ZIMFace* _Face;
  double _Tolerance;
  ZIMBodyCheckReport& _Report;
  ZIMMathVector2D _Scale;      // Makes (u, v) about lengths, and the face's own sense counter-clockwise.
  std::vector<Chord> _Chords;  // Loop after loop, in travel order.
  ZIMBoxTree _Tree;
  std::vector<ZIMBoxTree::Pair> _Pairs;  // The chords whose boxes meet.
};

void RegionChecker::ChooseScale(const std::vector<std::vector<ZIMTrimCurve>>& iLoops) {
  ZIMSurLimits box;
  for (const ZIMTrimCurve& trim : iLoops.front()) {
    box.AddInside(trim.pcurve->GetUVBox(trim.pcurve->CreateLimits(trim.from, trim.to)));
  }
  for (const double ratioU : {0.25, 0.75}) {
    for (const double ratioV : {0.25, 0.75}) {
      const ZIMSurEvalLocal local = _Face->GetSurface()->Eval(ZIMSurParam(ratioU, ratioV, box), 1);
      _Scale += ZIMMathVector2D(local.GetDerivU().Norm(), local.GetDerivV().Norm()) / 4;
    }
  }
  _Scale[1] *= _Face->GetOrientation();
}

ZIMMathPoint2D RegionChecker::EvalPlace(const ZIMPCurve* iPCurve, double iValue) const {
  const ZIMSurParam place = iPCurve->EvalSurParam(iValue);
  return {place[0] * _Scale[0], place[1] * _Scale[1]};
}

std::string RegionChecker::Describe(const ZIMMathPoint2D& iPlace) const {
  return DescribePlace(_Face->GetSurface()->EvalPoint({iPlace[0] / _Scale[0], iPlace[1] / _Scale[1]}));
}

// The sag is that of the curve from its own chord, so a gap at a vertex does not count.
Chord RegionChecker::MakeChord(Chord iChord) const {
  const ZIMMathPoint2D start = EvalPlace(iChord.pcurve, iChord.from);
  iChord.sag = 0;
  for (const double ratio : {0.25, 0.5, 0.75}) {
    const ZIMMathPoint2D place = EvalPlace(iChord.pcurve, std::lerp(iChord.from, iChord.to, ratio));
    iChord.sag = std::max(iChord.sag, DistanceToSegment(place, start, iChord.end));
  }
  return iChord;
}

void RegionChecker::AddLoop(const std::vector<ZIMTrimCurve>& iTrims, int iLoop) {
  ZIMMathPoint2D last = EvalPlace(iTrims.back().pcurve, iTrims.back().to);
  for (const ZIMTrimCurve& trim : iTrims) {
    if (const ZIMMathPoint2D start = EvalPlace(trim.pcurve, trim.from); start.DistanceTo(last) > _Tolerance) {
      _Chords.push_back({last, start, nullptr, 0, 0, 0, iLoop});
      last = start;
    }
    std::vector<double> values = trim.pcurve->GetSampleValues(trim.pcurve->CreateLimits(trim.from, trim.to));
    if (values.size() < 2) values = {trim.from, trim.to};
    if (values.front() != trim.from) std::reverse(values.begin(), values.end());
    for (std::size_t index = 1; index < values.size(); ++index) {
      const ZIMMathPoint2D end = EvalPlace(trim.pcurve, values[index]);
      _Chords.push_back(MakeChord({last, end, trim.pcurve, values[index - 1], values[index], 0, iLoop}));
      last = end;
    }
  }
}

void RegionChecker::IndexChords() {
  std::vector<ZIMMathBox> boxes(_Chords.size());
  for (std::size_t index = 0; index < _Chords.size(); ++index) {
    const Chord& chord = _Chords[index];
    for (const ZIMMathPoint2D& end : {chord.start, chord.end}) boxes[index].AddInside(ZIMMathPoint(end[0], end[1], 0));
    boxes[index].Inflate(kSagMargin * chord.sag + _Tolerance);
  }
  _Tree = ZIMBoxTree(boxes);
  _Pairs = _Tree.FindSelfPairs();
}

bool RegionChecker::Precedes(int iFirst, int iSecond) const {
  const int loop = _Chords[iFirst].loop;
  if (_Chords[iSecond].loop != loop) return false;
  if (iFirst + 1 < std::ssize(_Chords) && _Chords[iFirst + 1].loop == loop) return iSecond == iFirst + 1;
  return iSecond == 0 || _Chords[iSecond - 1].loop != loop;
}

// Whether the curves of two chords may meet elsewhere than at a common end.
bool RegionChecker::MayMeet(int iA, int iB) const {
  const Chord &a = _Chords[iA], &b = _Chords[iB];
  if (!Precedes(iA, iB) && !Precedes(iB, iA)) {
    return FindApproach(a, b).distance <= kSagMargin * (a.sag + b.sag) + _Tolerance;
  }
  // An arc leaves its chord at an angle of four times its sag over its length.
  const double spread = 4 * kSagMargin * (a.sag * b.GetLength() + b.sag * a.GetLength());
  return (a.end - a.start).GetAngleTo(b.start - b.end) * a.GetLength() * b.GetLength() <= spread;
}

bool RegionChecker::RefineOnce() {
  std::vector<bool> isCrowded(_Chords.size(), false);
  for (const auto& [a, b] : _Pairs) {
    if (MayMeet(a, b)) isCrowded[a] = isCrowded[b] = true;
  }
  std::vector<Chord> refined;
  for (std::size_t index = 0; index < _Chords.size(); ++index) {
    const Chord& chord = _Chords[index];
    if (chord.sag > kFinestSag * _Tolerance && (isCrowded[index] || chord.sag > kFlatness * chord.GetLength())) {
      const double middle = (chord.from + chord.to) / 2;
      const ZIMMathPoint2D place = EvalPlace(chord.pcurve, middle);
      refined.push_back(MakeChord({chord.start, place, chord.pcurve, chord.from, middle, 0, chord.loop}));
      refined.push_back(MakeChord({place, chord.end, chord.pcurve, middle, chord.to, 0, chord.loop}));
    } else {
      refined.push_back(chord);
    }
  }
  if (refined.size() == _Chords.size()) return false;
  _Chords = std::move(refined);
  IndexChords();
  return true;
}

int RegionChecker::CountWindings(const ZIMMathPoint2D& iPlace) const {
  const ZIMMathBox ray({iPlace[0], iPlace[1], 0}, {ZIMdoubleMax, iPlace[1], 0});
  int windings = 0;
  for (const int index : _Tree.FindIntersecting(ray)) {
    const Chord& chord = _Chords[index];
    const int rise = (chord.end[1] > iPlace[1]) - (chord.start[1] > iPlace[1]);
    if (rise * Cross(chord.end - chord.start, iPlace - chord.start) > 0) windings += rise;
  }
  return windings;
}

// A place beside the chord, clear of all chords, that is neither plainly in the face nor plainly out of it.
std::optional<ZIMMathPoint2D> RegionChecker::Probe(const Chord& iChord, double iRatio) const {
  const ZIMMathVector2D across = (iChord.end - iChord.start).TurnedLeft().Normalized() * _Tolerance;
  for (const ZIMMathPoint2D& place : {iChord.GetPoint(iRatio) + across, iChord.GetPoint(iRatio) - across}) {
    if (const int windings = CountWindings(place); windings == 0 || windings == 1) continue;
    const ZIMMathPoint point(place[0], place[1], 0);
    const std::vector<int> near = _Tree.FindIntersecting({point, point});
    const bool isClear = std::all_of(near.begin(), near.end(), [&](int iIndex) {
      return DistanceToSegment(place, _Chords[iIndex].start, _Chords[iIndex].end) > kProbeClearance * _Tolerance;
    });
    if (isClear) return place;
  }
  return std::nullopt;
}

// The winding number changes only across the polygons, so it is enough to look beside them between their contacts.
bool RegionChecker::CheckCrossings() {
  std::vector<std::vector<double>> contacts(_Chords.size());
  for (const auto& [a, b] : _Pairs) {
    if (Precedes(a, b) || Precedes(b, a)) continue;
    const Approach approach = FindApproach(_Chords[a], _Chords[b]);
    if (approach.distance > _Tolerance) continue;
    contacts[a].push_back(approach.ratioA);
    contacts[b].push_back(approach.ratioB);
  }
  std::vector<bool> isTouched(_Face->GetNbLoops(), false);
  for (std::size_t index = 0; index < _Chords.size(); ++index) {
    if (!contacts[index].empty()) isTouched[_Chords[index].loop] = true;
  }
  for (std::size_t index = 0; index < _Chords.size(); ++index) {
    if (!isTouched[_Chords[index].loop]) continue;
    std::vector<double>& ends = contacts[index];
    ends.insert(ends.end(), {0.0, 1.0});
    std::sort(ends.begin(), ends.end());
    for (std::size_t end = 1; end < ends.size(); ++end) {
      if (const auto place = Probe(_Chords[index], (ends[end - 1] + ends[end]) / 2)) {
        _Report.AddFault(kLoopsCross, _Face, Describe(*place));
        return false;
      }
    }
  }
  return true;
}

bool RegionChecker::CheckSenses() {
  bool isSound = true;
  for (auto chord = _Chords.begin(); chord != _Chords.end();) {
    const Chord& first = *chord;
    double area = 0, perimeter = 0;
    for (; chord != _Chords.end() && chord->loop == first.loop; ++chord) {
      area += Cross(chord->start - first.start, chord->end - first.start) / 2;
      perimeter += chord->GetLength();
    }
    const bool isDegenerate = !(std::abs(area) > kLeastWidth * _Tolerance * perimeter / 2);
    if (!isDegenerate && (area > 0) == (first.loop == 0)) continue;
    _Report.AddFault(isDegenerate ? kDegenerateLoop : kLoopSense, _Face, Describe(first.start));
    isSound = false;
  }
  return isSound;
}

void RegionChecker::CheckHoles() {
  std::vector<const Chord*> longest(_Face->GetNbLoops(), nullptr);
  for (const Chord& chord : _Chords) {
    if (!longest[chord.loop] || chord.GetLength() > longest[chord.loop]->GetLength()) longest[chord.loop] = &chord;
  }
  for (std::size_t loop = 1; loop < longest.size(); ++loop) {
    if (const auto place = Probe(*longest[loop], 0.5)) _Report.AddFault(kMisplacedHole, _Face, Describe(*place));
  }
}

void RegionChecker::Check() {
  std::vector<std::vector<ZIMTrimCurve>> loops;
  for (int index = 1; index <= _Face->GetNbLoops(); ++index)
    loops.push_back(GetTrimCurves(_Face, _Face->GetLoop(index)));
  ChooseScale(loops);
  for (int loop = 0; loop < std::ssize(loops); ++loop) AddLoop(loops[loop], loop);
  IndexChords();
  for (int round = 0; round < kMaxRefinements; ++round) {
    if (!RefineOnce()) break;
  }
  const bool isUncrossed = CheckCrossings();
  if (CheckSenses() && isUncrossed) CheckHoles();
}

}  // namespace

void CheckFaceRegion(const ZIMFace* iFace, double iTolerance, ZIMBodyCheckReport& ioReport) {
  RegionChecker(iFace, iTolerance, ioReport).Check();
}
