#include "geoops/intersection/curve_curve_seeds.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <span>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMConic.h"
#include "geometry/ZIMPImage.h"
#include "geometry/curve_feet.h"
#include "geometry/kept_spans.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMMathCircle.h"
#include "math/ZIMMathLine.h"
#include "math/ZIMTolerance.h"
#include "math/roots.h"

namespace {

constexpr ZIMTolerance kTolerance;
constexpr double kConverged = kTolerance.GetProductEpsilon();
constexpr int kMaxIterations = 20;
constexpr int kMaxDepth = 40;
/// A line that crosses the plane of a circle more steeply than this many tolerances over its radius cannot come near
/// the circle twice.
constexpr double kFlatness = 8;
/// The pieces of so many stretches of curves are kept.
constexpr std::size_t kNbCutSpansKept = 1 << 8;

// Closed forms

/// The multiples of two directions that lead from the ends of iOffset to the closest points; nothing when parallel.
std::optional<ZIMCurveCurveSeed> SolveClosest(const ZIMMathVector& iOffset, const ZIMMathVector& iFirst,
                                              const ZIMMathVector& iSecond) {
  const ZIMMathVector normal = Cross(iFirst, iSecond);
  const double square = normal.SquareNorm();
  const double least = kTolerance.GetRelativeEpsilon() * kTolerance.GetRelativeEpsilon();
  if (square <= least * iFirst.SquareNorm() * iSecond.SquareNorm()) return std::nullopt;
  return ZIMCurveCurveSeed{Dot(Cross(iOffset, iSecond), normal) / square, Dot(Cross(iOffset, iFirst), normal) / square};
}

bool IsInPlane(const ZIMMathLine& iLine, const ZIMMathPlane& iPlane) {
  return std::abs(Dot(iLine.GetDirection(), iPlane.GetNormal())) <= kTolerance.GetRelativeEpsilon();
}

using Meeting = ZIMClosedFormMeeting;

/// The ends of the chord that the line cuts; the foot of the centre when it passes outside.
Meeting Meet(const ZIMMathLine& iLine, const ZIMMathCircle& iCircle) {
  const ZIMMathPoint foot = iLine.EvalPoint(Projection(iCircle.GetCenter(), iLine));
  const double offset = iCircle.GetPlane().Project(foot).DistanceTo(iCircle.GetCenter());
  if (offset >= iCircle.GetRadius() - kConverged) return {foot};
  const double halfChord = std::sqrt((iCircle.GetRadius() - offset) * (iCircle.GetRadius() + offset));
  return {foot - halfChord * iLine.GetDirection(), foot + halfChord * iLine.GetDirection()};
}

/// The second centre seen from the first in the first circle's plane.
ZIMMathVector GetCenterOffset(const ZIMMathCircle& iFirst, const ZIMMathCircle& iSecond) {
  return iFirst.GetPlane().Project(iSecond.GetCenter()) - iFirst.GetCenter();
}

/// Circles about one centre meet at no place of their own: they are apart, or one.
bool IsConcentric(double iCenterOffset) { return iCenterOffset <= kTolerance.GetLengthEpsilon(); }

bool AreInParallelPlanes(const ZIMMathCircle& iFirst, const ZIMMathCircle& iSecond) {
  return iFirst.GetPlane().GetNormal().IsParallel(iSecond.GetPlane().GetNormal(), kTolerance.GetRelativeEpsilon());
}

/// For circles in parallel planes.
Meeting Meet(const ZIMMathCircle& iFirst, const ZIMMathCircle& iSecond) {
  const ZIMMathVector between = GetCenterOffset(iFirst, iSecond);
  const double distance = between.Norm();
  if (IsConcentric(distance)) return {};
  // They meet on their radical axis, or come closest on the line of their centres.
  const double radius = iFirst.GetRadius();
  const double along = (distance + (radius - iSecond.GetRadius()) * (radius + iSecond.GetRadius()) / distance) / 2;
  const ZIMMathPoint foot = iFirst.GetCenter() + between * (std::clamp(along, -radius, radius) / distance);
  return Meet(ZIMMathLine(foot, Cross(iFirst.GetPlane().GetNormal(), between)), iFirst);
}

/// A line through the plane of a circle comes within iTolerance of it only near the point where it crosses the plane,
/// and no nearer than the gap there times the sine of its slope. Nothing when it is too flat to tell, or the gap is
/// too wide to be the crossing and too narrow to be a miss.
std::optional<Meeting> MeetThroughPlane(const ZIMMathLine& iLine, const ZIMMathCircle& iCircle, double iTolerance) {
  const ZIMMathVector& normal = iCircle.GetPlane().GetNormal();
  const double rate = Dot(iLine.GetDirection(), normal);
  const double sine = std::abs(rate);
  if (sine * iCircle.GetRadius() < kFlatness * iTolerance) return std::nullopt;
  const ZIMMathPoint crossing = iLine.EvalPoint(Dot(iCircle.GetCenter() - iLine.GetOrigin(), normal) / rate);
  const double gap = std::abs(crossing.DistanceTo(iCircle.GetCenter()) - iCircle.GetRadius());
  if (gap * sine > iTolerance) return Meeting();
  if (gap <= kConverged) return Meeting{crossing};
  return std::nullopt;
}

/// An ellipse: its centre, the unit directions of its axes in its plane, and its radii along them.
struct MathEllipse {
  ZIMMathPoint center;
  ZIMMathVector major, minor, normal;
  double majorRadius, minorRadius;
};

/// The ellipse that the curve is, or that a p-curve is the exact image of.
std::optional<MathEllipse> GetMathEllipse(const ZIMCurve* iCurve) {
  const ZIMCurve* space = iCurve;
  if (const auto* image = ZIMCast<ZIMPImage>(iCurve)) space = image->IsExact() ? image->GetSpaceCurve() : nullptr;
  const auto* conic = space ? ZIMCast<ZIMConic>(space) : nullptr;
  if (!conic) return std::nullopt;
  const ZIMMathPlane plane = conic->GetPlane();
  return MathEllipse{conic->GetCenter(), plane.GetFirstDirection(), plane.GetSecondDirection(),
                     plane.GetNormal(),  conic->GetMajorRadius(),   conic->GetMinorRadius()};
}

/// As for a circle, a line through the plane of an ellipse comes near it only near the point where it crosses the
/// plane, and no nearer than the gap there times the sine of its slope. The gap is at least the smaller radius times
/// how far the level of the crossing, the sum of the squares of its coordinates over the radii, is from one in root.
std::optional<Meeting> MeetThroughPlane(const ZIMMathLine& iLine, const MathEllipse& iEllipse, double iTolerance) {
  const double rate = Dot(iLine.GetDirection(), iEllipse.normal);
  const double sine = std::abs(rate);
  const double least = std::min(iEllipse.majorRadius, iEllipse.minorRadius);
  if (sine * least < kFlatness * iTolerance) return std::nullopt;
  const ZIMMathPoint crossing = iLine.EvalPoint(Dot(iEllipse.center - iLine.GetOrigin(), iEllipse.normal) / rate);
  const ZIMMathVector offset = crossing - iEllipse.center;
  const double x = Dot(offset, iEllipse.major) / iEllipse.majorRadius;
  const double y = Dot(offset, iEllipse.minor) / iEllipse.minorRadius;
  const double level = std::sqrt(x * x + y * y);
  if (least * std::abs(level - 1) * sine > iTolerance + kConverged) return Meeting();
  if (!(level > 0)) return std::nullopt;
  // The point of the ellipse at the same angle is within rounding of a crossing on it.
  const ZIMMathPoint onEllipse = iEllipse.center + iEllipse.major * (iEllipse.majorRadius * x / level) +
                                 iEllipse.minor * (iEllipse.minorRadius * y / level);
  if (onEllipse.DistanceTo(crossing) <= kConverged) return Meeting{crossing};
  return std::nullopt;
}

/// Where a circle crosses a line of its plane, and how far from those places its points within iReach of the line
/// may lie. No places when it stays farther away.
struct Passage {
  std::array<ZIMMathPoint, 2> places{};
  std::size_t nbPlaces = 0;
  double spread = 0;
};

/// Nothing when the circle comes near the line without crossing it clearly.
std::optional<Passage> Pass(const ZIMMathCircle& iCircle, const ZIMMathLine& iLine, double iReach) {
  const double radius = iCircle.GetRadius();
  const double offset = Distance(iCircle.GetCenter(), iLine);
  if (offset - iReach > radius + kConverged) return Passage{};
  if (offset + iReach >= radius - kConverged) return std::nullopt;
  const auto halfChord = [radius](double iOffset) { return std::sqrt((radius - iOffset) * (radius + iOffset)); };
  const double half = halfChord(offset);
  // Along the line, the feet of those points stay within this of the places.
  const double widest = offset <= iReach ? radius : halfChord(offset - iReach);
  const double along = std::max(half - halfChord(offset + iReach), widest - half);
  const ZIMMathPoint foot = iLine.EvalPoint(Projection(iCircle.GetCenter(), iLine));
  return Passage{{foot - half * iLine.GetDirection(), foot + half * iLine.GetDirection()}, 2, along + iReach};
}

/// Circles in planes that cross. A point of one within iTolerance of the other is within iTolerance over the sine of
/// the planes' angle of the line where the planes cross: when one circle crosses that line clearly, the circles meet
/// only near those crossings, where the other circle passes through them or stays away from them. Nothing when
/// neither crosses the line clearly, or the other circle passes a crossing too close to miss it and too far to meet.
std::optional<Meeting> MeetAcrossPlanes(const ZIMMathCircle& iFirst, const ZIMMathCircle& iSecond, double iTolerance) {
  const ZIMMathVector& normal1 = iFirst.GetPlane().GetNormal();
  const ZIMMathVector& normal2 = iSecond.GetPlane().GetNormal();
  const ZIMMathVector axis = Cross(normal1, normal2);
  const double square = axis.SquareNorm();
  const double rise = Dot(normal2, iSecond.GetCenter() - iFirst.GetCenter());
  const ZIMMathLine line(iFirst.GetCenter() + Cross(axis, normal1) * (rise / square), axis);
  const double reach = iTolerance / std::sqrt(square);
  // The first circle that crosses the line clearly, or stays away from it and so meets nothing.
  std::optional<Passage> passage = Pass(iFirst, line, reach);
  const ZIMMathCircle* other = &iSecond;
  if (!passage) {
    passage = Pass(iSecond, line, reach);
    other = &iFirst;
  }
  if (!passage) return std::nullopt;
  Meeting points;
  for (const ZIMMathPoint& place : std::span(passage->places).first(passage->nbPlaces)) {
    const double distance = other->DistanceTo(place);
    if (distance > passage->spread + iTolerance + kConverged) continue;
    if (distance > kConverged) return std::nullopt;
    points.push_back(place);
  }
  return points;
}

std::optional<Meeting> MeetInClosedForm(const ZIMCurve* iFirst, const ZIMCurve* iSecond, double iTolerance) {
  const std::optional<ZIMMathLine> line1 = iFirst->GetMathLine();
  const std::optional<ZIMMathLine> line2 = iSecond->GetMathLine();
  if (line1 && line2) {
    const auto closest =
        SolveClosest(line2->GetOrigin() - line1->GetOrigin(), line1->GetDirection(), line2->GetDirection());
    return closest ? Meeting{line1->EvalPoint(closest->value1)} : Meeting();
  }
  const std::optional<ZIMMathCircle> circle1 = line1 ? std::nullopt : iFirst->GetMathCircle();
  const std::optional<ZIMMathCircle> circle2 = line2 ? std::nullopt : iSecond->GetMathCircle();
  if (line1 && circle2 && IsInPlane(*line1, circle2->GetPlane())) return Meet(*line1, *circle2);
  if (circle1 && line2 && IsInPlane(*line2, circle1->GetPlane())) return Meet(*line2, *circle1);
  if (line1 && circle2) return MeetThroughPlane(*line1, *circle2, iTolerance);
  if (circle1 && line2) return MeetThroughPlane(*line2, *circle1, iTolerance);
  if (line1 && !circle2) {
    if (const std::optional<MathEllipse> ellipse = GetMathEllipse(iSecond))
      return MeetThroughPlane(*line1, *ellipse, iTolerance);
  }
  if (line2 && !circle1) {
    if (const std::optional<MathEllipse> ellipse = GetMathEllipse(iFirst))
      return MeetThroughPlane(*line2, *ellipse, iTolerance);
  }
  if (!circle1 || !circle2) return std::nullopt;
  if (AreInParallelPlanes(*circle1, *circle2)) return Meet(*circle1, *circle2);
  return MeetAcrossPlanes(*circle1, *circle2, iTolerance);
}

// Subdivision

/// A point of a curve and its tangent there.
struct Station {
  ZIMMathPoint point;
  ZIMMathVector first;

  Station(const ZIMCurve* iCurve, double iValue) {
    const ZIMCrvEvalLocal local = iCurve->EvalAt(iValue, 1);
    point = local.point;
    first = local.first;
  }
  explicit Station(const ZIMCurveTangent& iTangent) : point(iTangent.point), first(iTangent.first) {}
};

/// The largest angle between the chord and the tangents, as GetAngleTo measures each. The tangent that turns most is
/// told by the sign of the sine of its angle to another, both lying between 0 and pi; an angle is measured only when
/// it is not clearly smaller than that one's, by far more than rounding.
double GetLargestTurn(const ZIMMathVector& iChord, const std::array<ZIMMathVector, 3>& iTangents) {
  std::array<double, 3> sines{}, cosines{};
  for (std::size_t i = 0; i < 3; ++i) {
    sines[i] = Cross(iChord, iTangents[i]).Norm();
    cosines[i] = Dot(iChord, iTangents[i]);
  }
  constexpr double kMargin = 1e-12;
  // The sign of the sine of the angle of iOne less that of iOther, when it is sure: +1, -1, or 0.
  const auto compare = [&](std::size_t iOne, std::size_t iOther) {
    const double lead = sines[iOne] * cosines[iOther] - cosines[iOne] * sines[iOther];
    const double size = (sines[iOne] + std::abs(cosines[iOne])) * (sines[iOther] + std::abs(cosines[iOther])) * kMargin;
    return lead > size ? 1 : lead < -size ? -1 : 0;
  };
  std::size_t most = 0;
  for (std::size_t i = 1; i < 3; ++i) {
    if (compare(i, most) > 0) most = i;
  }
  double turn = iChord.GetAngleTo(iTangents[most]);
  for (std::size_t i = 0; i < 3; ++i) {
    if (i != most && compare(i, most) >= 0) turn = std::max(turn, iChord.GetAngleTo(iTangents[i]));
  }
  return turn;
}

/// A piece of a curve that stays within `sag` of its chord, and whose tangents stay within `turn` of it. The box holds
/// the chord; the piece lies within `sag` of it.
struct Piece {
  double low, high;
  Station atLow, atHigh, atMiddle;
  double sag, turn;
  ZIMMathPoint least, most;
  /// The size of the coordinates of the box, for the margin of rounding.
  ZIMMathVector scale;

  /// With the stations at its ends already taken.
  Piece(const ZIMCurve* iCurve, double iLow, double iHigh, const Station& iAtLow, const Station& iAtHigh)
      : low(iLow), high(iHigh), atLow(iAtLow), atHigh(iAtHigh), atMiddle(iCurve, GetMiddle()) {
    const ZIMMathVector chord = GetChord();
    turn = GetLargestTurn(chord, {atLow.first, atMiddle.first, atHigh.first});
    sag = std::max(turn * chord.Norm() / 2, 2 * Cross(atMiddle.point - GetStart(), chord.Normalized()).Norm());
    for (int axis = 0; axis < 3; ++axis) {
      least[axis] = std::min(GetStart()[axis], GetEnd()[axis]);
      most[axis] = std::max(GetStart()[axis], GetEnd()[axis]);
      scale[axis] = std::abs(least[axis]) + std::abs(most[axis]);
    }
  }

  /// The halves, which keep the stations already taken.
  Piece GetLowHalf(const ZIMCurve* iCurve) const { return Piece(iCurve, low, GetMiddle(), atLow, atMiddle); }
  Piece GetHighHalf(const ZIMCurve* iCurve) const { return Piece(iCurve, GetMiddle(), high, atMiddle, atHigh); }

  double GetMiddle() const { return (low + high) / 2; }
  const ZIMMathPoint& GetStart() const { return atLow.point; }
  const ZIMMathPoint& GetEnd() const { return atHigh.point; }
  ZIMMathVector GetChord() const { return GetEnd() - GetStart(); }
  /// The ratio, from 0 to 1, of the point of the chord that is nearest.
  double Project(const ZIMMathPoint& iPoint) const {
    const double square = GetChord().SquareNorm();
    return square == 0 ? 0 : std::clamp(Dot(iPoint - GetStart(), GetChord()) / square, 0.0, 1.0);
  }
  ZIMMathPoint OnChord(double iRatio) const { return GetStart() + iRatio * GetChord(); }
  double ValueAt(double iRatio) const { return low + iRatio * (high - low); }
};

/// Whether the boxes of two chords, or of two runs of them, are farther apart than iReach along some axis, so that no
/// point of one comes within iReach of a point of the other. A margin of rounding keeps the answer certain.
template <class First, class Second>
bool AreApart(const First& iFirst, const Second& iSecond, double iReach) {
  for (int axis = 0; axis < 3; ++axis) {
    const double margin = 1e-10 * (1 + iFirst.scale[axis] + iSecond.scale[axis]);
    if (iSecond.least[axis] - iFirst.most[axis] > iReach + margin) return true;
    if (iFirst.least[axis] - iSecond.most[axis] > iReach + margin) return true;
  }
  return false;
}

/// Consecutive pieces, with the box of their chords, their largest sag and the largest size of their coordinates: two
/// runs that are apart with the reach of their largest sags hold no pieces that are not.
struct Run {
  std::size_t first, last;
  ZIMMathPoint least, most;
  ZIMMathVector scale;
  double sag = 0;
};

/// Pieces are gathered in runs of this many; so many pairs of pieces are as quickly tested one by one.
constexpr std::size_t kRunLength = 8;
constexpr std::size_t kPairsForRuns = 256;

std::vector<Run> GatherRuns(const std::vector<Piece>& iPieces) {
  std::vector<Run> runs;
  runs.reserve((iPieces.size() + kRunLength - 1) / kRunLength);
  for (std::size_t first = 0; first < iPieces.size(); first += kRunLength) {
    Run run{first, std::min(first + kRunLength, iPieces.size()), iPieces[first].least, iPieces[first].most, {}, 0};
    for (std::size_t index = run.first; index < run.last; ++index) {
      const Piece& piece = iPieces[index];
      for (int axis = 0; axis < 3; ++axis) {
        run.least[axis] = std::min(run.least[axis], piece.least[axis]);
        run.most[axis] = std::max(run.most[axis], piece.most[axis]);
        run.scale[axis] = std::max(run.scale[axis], piece.scale[axis]);
      }
      run.sag = std::max(run.sag, piece.sag);
    }
    runs.push_back(run);
  }
  return runs;
}

/// The ratios at which the two chords come closest.
ZIMCurveCurveSeed FindClosestRatios(const Piece& iFirst, const Piece& iSecond) {
  const auto onLines = SolveClosest(iSecond.GetStart() - iFirst.GetStart(), iFirst.GetChord(), iSecond.GetChord());
  const double ratio2 = iSecond.Project(iFirst.OnChord(onLines ? std::clamp(onLines->value1, 0.0, 1.0) : 0));
  return {iFirst.Project(iSecond.OnChord(ratio2)), ratio2};
}

/// The stations at the values are those given, or else evaluated.
std::vector<Piece> CutAt(const ZIMCurve* iCurve, const std::vector<double>& iValues,
                         const std::vector<ZIMCurveTangent>& iTangents = {}) {
  std::vector<Piece> pieces;
  if (iValues.size() < 2) return pieces;
  pieces.reserve(iValues.size() - 1);
  const bool isGiven = iTangents.size() == iValues.size();
  const auto stationAt = [&](std::size_t iIndex) {
    return isGiven ? Station(iTangents[iIndex]) : Station(iCurve, iValues[iIndex]);
  };
  Station atLow = stationAt(0);
  for (std::size_t index = 1; index < iValues.size(); ++index) {
    const Station atHigh = stationAt(index);
    pieces.emplace_back(iCurve, iValues[index - 1], iValues[index], atLow, atHigh);
    atLow = atHigh;
  }
  return pieces;
}

/// The pieces of a stretch of a curve, and their runs once they are asked for.
struct Cut {
  std::vector<Piece> pieces;
  mutable std::optional<std::vector<Run>> runs{};

  const std::vector<Run>& GetRuns() const {
    if (!runs) runs = GatherRuns(pieces);
    return *runs;
  }
};
using Pieces = std::shared_ptr<const Cut>;

/// A line is cut down to what faces the other curve, since it may be unbounded. The pieces of any other curve are
/// those of its samples, and are kept while it keeps its shape.
Pieces CutInPieces(const ZIMCurveSpan& iSpan, const ZIMCurveSpan& iOther, double iTolerance) {
  if (!iSpan.curve->GetMathLine()) {
    const auto cut = [&] {
      const ZIMCurveSamples& samples = iSpan.GetSamples();
      return std::make_shared<const Cut>(CutAt(iSpan.curve, samples.values, samples.tangents));
    };
    if (!iSpan.curve->GetFactory()) return cut();
    return GetKeptForSpan<Pieces, kNbCutSpansKept>(*iSpan.curve, iSpan.low, iSpan.high, cut);
  }
  ZIMMathBox box = iOther.curve->GetBox(ZIMCrvLimits(iOther.low, iOther.high));
  box.Inflate(iTolerance);
  ZIMCrvLimits facing;
  for (const ZIMMathPoint& corner : box.GetCorners()) facing.AddInside(ZIMCrvParam(iSpan.FindFoot(corner)));
  return std::make_shared<const Cut>(CutAt(iSpan.curve, iSpan.curve->GetSampleValues(facing)));
}

struct Subdivision {
  const ZIMCurveSpan& first;
  const ZIMCurveSpan& second;
  double tolerance;
  const std::function<bool(const ZIMCurveCurveSeed&, const ZIMCurveCurveSeed&)>& isKnown;
  std::vector<ZIMCurveCurveSeed> seeds{};

  void Search(const Piece& iFirst, const Piece& iSecond, int iDepth) {
    // Chords that are apart cannot come near, and the closest points below would tell the same.
    if (AreApart(iFirst, iSecond, iFirst.sag + iSecond.sag + tolerance)) return;
    const ZIMCurveCurveSeed ratios = FindClosestRatios(iFirst, iSecond);
    const double distance = iFirst.OnChord(ratios.value1).DistanceTo(iSecond.OnChord(ratios.value2));
    if (distance > iFirst.sag + iSecond.sag + tolerance) return;
    if (isKnown({iFirst.low, iSecond.low}, {iFirst.high, iSecond.high})) return;

    // Pieces that have no tangent direction in common cross once at most.
    const ZIMCurveCurveSeed start{iFirst.ValueAt(ratios.value1), iSecond.ValueAt(ratios.value2)};
    const bool areTransverse = !iFirst.GetChord().IsParallel(iSecond.GetChord(), 2 * (iFirst.turn + iSecond.turn));
    if (areTransverse && ConvergeOnCrossing(start, iFirst, iSecond)) return;
    if (iDepth == kMaxDepth || std::max(iFirst.sag, iSecond.sag) <= tolerance / 4) {
      return ConvergeOnApproach(iFirst, iSecond);
    }
    if (iFirst.sag >= iSecond.sag) {
      Search(iFirst.GetLowHalf(first.curve), iSecond, iDepth + 1);
      Search(iFirst.GetHighHalf(first.curve), iSecond, iDepth + 1);
    } else {
      Search(iFirst, iSecond.GetLowHalf(second.curve), iDepth + 1);
      Search(iFirst, iSecond.GetHighHalf(second.curve), iDepth + 1);
    }
  }

  /// Newton's iteration; false when it fails or leaves the neighbourhood of the pieces.
  bool ConvergeOnCrossing(ZIMCurveCurveSeed iSeed, const Piece& iFirst, const Piece& iSecond) {
    const auto isNear = [](double iValue, const Piece& iPiece) {
      return std::abs(iValue - iPiece.GetMiddle()) <= 0.75 * (iPiece.high - iPiece.low);
    };
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
      const ZIMCrvEvalLocal on1 = first.curve->EvalAt(iSeed.value1, 1);
      const ZIMCrvEvalLocal on2 = second.curve->EvalAt(iSeed.value2, 1);
      const std::optional<ZIMCurveCurveSeed> step = SolveClosest(on2.point - on1.point, on1.first, on2.first);
      if (!step) return false;
      iSeed = {iSeed.value1 + step->value1, iSeed.value2 + step->value2};
      if (!isNear(iSeed.value1, iFirst) || !isNear(iSeed.value2, iSecond)) return false;
      if (std::abs(step->value1) + std::abs(step->value2) > kConverged) continue;
      seeds.push_back(
          {std::clamp(iSeed.value1, first.low, first.high), std::clamp(iSeed.value2, second.low, second.high)});
      return true;
    }
    return false;
  }

  void ConvergeOnApproach(const Piece& iFirst, const Piece& iSecond) {
    const ZIMCurveSpan facing{second.curve, iSecond.low, iSecond.high};
    const auto footOf = [&](const ZIMMathPoint& iPoint) {
      return facing.FindFoot(iPoint, iSecond.ValueAt(iSecond.Project(iPoint)));
    };
    const auto squareDistance = [&](double iValue) {
      const ZIMMathPoint point = first.At(iValue);
      return point.SquareDistanceTo(second.At(footOf(point)));
    };
    const double value = FindMinimum(squareDistance, iFirst.low, iFirst.high, kConverged).argument;
    seeds.push_back({value, footOf(first.At(value))});
  }
};

/// The runs of the second curve that are not apart from a run of the first.
using NearRuns = ZIMInlineVector<const Run*, 16>;

/// Every pair of pieces that are not apart, in order.
void SearchEveryPair(Subdivision& ioSubdivision, const std::vector<Piece>& iFirsts, const std::vector<Piece>& iSeconds,
                     double iTolerance) {
  for (const Piece& first : iFirsts) {
    for (const Piece& second : iSeconds) {
      if (!AreApart(first, second, first.sag + second.sag + iTolerance)) ioSubdivision.Search(first, second, 0);
    }
  }
}

/// The pairs of one piece of the first curve with the pieces of the near runs, in order; a run that is apart from the
/// piece passes by whole.
void SearchNearRuns(Subdivision& ioSubdivision, const Piece& iFirst, const NearRuns& iNear,
                    const std::vector<Piece>& iSeconds, double iTolerance) {
  for (const Run* secondRun : iNear) {
    if (AreApart(iFirst, *secondRun, iFirst.sag + secondRun->sag + iTolerance)) continue;
    for (std::size_t other = secondRun->first; other < secondRun->last; ++other) {
      const Piece& second = iSeconds[other];
      if (!AreApart(iFirst, second, iFirst.sag + second.sag + iTolerance)) ioSubdivision.Search(iFirst, second, 0);
    }
  }
}

}  // namespace

namespace {

/// The key of a foot: the exact bits of the point it was sought from and of the range.
std::array<std::uint64_t, 5> FootKey(const ZIMMathPoint& iPoint, double iLow, double iHigh) {
  return {std::bit_cast<std::uint64_t>(iPoint.GetX()), std::bit_cast<std::uint64_t>(iPoint.GetY()),
          std::bit_cast<std::uint64_t>(iPoint.GetZ()), std::bit_cast<std::uint64_t>(iLow),
          std::bit_cast<std::uint64_t>(iHigh)};
}

}  // namespace

double ZIMCurveSpan::FindFoot(const ZIMMathPoint& iPoint, std::optional<double> iStart) const {
  if (iStart) return curve->FindNearestParam(iPoint, ZIMCrvLimits(low, high), ZIMCrvParam(*iStart)).GetValue();
  const std::array<std::uint64_t, 5> key = FootKey(iPoint, low, high);
  for (std::size_t slot = 0; slot < std::min(nbFeet, feet.size()); ++slot) {
    if (feet[slot].key == key) return feet[slot].value;
  }
  // A line's foot is the descent from its origin, which a start there gives without looking up its shape.
  if (!isLine) isLine = curve->GetMathLine().has_value();
  const double value =
      *isLine ? curve->FindNearestParam(iPoint, ZIMCrvLimits(low, high), ZIMCrvParam(0.0)).GetValue()
              : FindNearestParamAmong(*curve, iPoint, ZIMCrvLimits(low, high), [this]() -> const ZIMCurveSamples& {
                  return GetSamples();
                }).GetValue();
  feet[nbFeet++ % feet.size()] = {key, value};
  return value;
}

void ZIMCurveSpan::KeepFoot(const ZIMMathPoint& iPoint, double iValue) const {
  feet[nbFeet++ % feet.size()] = {FootKey(iPoint, low, high), iValue};
}

const ZIMCurveSamples& ZIMCurveSpan::GetSamples() const {
  if (!samples || samples->low != low || samples->high != high) {
    samples = Samples{low, high, GetKeptSamples(*curve, low, high)};
  }
  return *samples->kept;
}

bool AreConcentricCircles(const ZIMCurve& iFirst, const ZIMCurve& iSecond) {
  // As the closed form tells them: neither a line, both circles, in parallel planes.
  if (iFirst.GetMathLine() || iSecond.GetMathLine()) return false;
  const std::optional<ZIMMathCircle> first = iFirst.GetMathCircle();
  const std::optional<ZIMMathCircle> second = first ? iSecond.GetMathCircle() : std::nullopt;
  return second && AreInParallelPlanes(*first, *second) && IsConcentric(GetCenterOffset(*first, *second).Norm());
}

std::optional<ZIMClosedFormMeeting> FindMeetingInClosedForm(const ZIMCurve* iFirst, const ZIMCurve* iSecond,
                                                            double iTolerance) {
  return MeetInClosedForm(iFirst, iSecond, iTolerance);
}

std::optional<ZIMClosedFormSeeds> FindSeedsInClosedForm(const ZIMCurveSpan& iFirst, const ZIMCurveSpan& iSecond,
                                                        double iTolerance) {
  const std::optional<Meeting> points = MeetInClosedForm(iFirst.curve, iSecond.curve, iTolerance);
  if (!points) return std::nullopt;
  ZIMClosedFormSeeds seeds;
  for (const ZIMMathPoint& point : *points) seeds.push_back({iFirst.FindFoot(point), iSecond.FindFoot(point)});
  return seeds;
}

std::vector<ZIMCurveCurveSeed> FindSeedsBySubdivision(
    const ZIMCurveSpan& iFirst, const ZIMCurveSpan& iSecond, double iTolerance,
    const std::function<bool(const ZIMCurveCurveSeed&, const ZIMCurveCurveSeed&)>& iIsKnown) {
  Subdivision subdivision{iFirst, iSecond, iTolerance, iIsKnown};
  const Pieces secondCut = CutInPieces(iSecond, iFirst, iTolerance);
  const Pieces firstCut = CutInPieces(iFirst, iSecond, iTolerance);
  const std::vector<Piece>& seconds = secondCut->pieces;
  const std::vector<Piece>& firsts = firstCut->pieces;
  // Every pair of pieces that are not apart is searched, in order; the runs of those that are pass by whole.
  if (firsts.size() * seconds.size() <= kPairsForRuns) {
    SearchEveryPair(subdivision, firsts, seconds, iTolerance);
    return std::move(subdivision.seeds);
  }
  const std::vector<Run>& firstRuns = firstCut->GetRuns();
  const std::vector<Run>& secondRuns = secondCut->GetRuns();
  NearRuns near;
  near.reserve(secondRuns.size());
  for (const Run& firstRun : firstRuns) {
    near.clear();
    for (const Run& secondRun : secondRuns) {
      if (!AreApart(firstRun, secondRun, firstRun.sag + secondRun.sag + iTolerance)) near.push_back(&secondRun);
    }
    for (std::size_t index = firstRun.first; index < firstRun.last; ++index) {
      SearchNearRuns(subdivision, firsts[index], near, seconds, iTolerance);
    }
  }
  return std::move(subdivision.seeds);
}
