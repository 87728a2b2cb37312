#include "topology/sharpness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMRevolvedSurface.h"
#include "geometry/kept_spans.h"
#include "geometry/shape_edits.h"
#include "math/ZIMTolerance.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/cell_geometry.h"
#include "topology/topology_clock.h"

namespace {

/// A whole edge is judged at the ends of this many equal stretches.
constexpr int kNbStretches = 8;
/// The sample at the middle, which a tally of identical samples keeps as it keeps them all.
constexpr int kMiddleSample = kNbStretches / 2;
/// A frozen edge keeps this many measured sharpnesses: the pairs of faces and shells that it is asked about.
constexpr std::size_t kNbMeasuredKept = 4;
/// An edge keeps this many keyed measures: whole ones where it or a face is modifiable, and turns at the places it is
/// asked about.
constexpr std::size_t kNbKeyedKept = 8;
constexpr double kZero = ZIMGetDefaultTolerance().GetScalarEpsilon();

short SignOf(double iValue) { return iValue > kZero ? 1 : iValue < -kZero ? -1 : 0; }

/// The limits over which an edge of those bounds is sampled: its curve's when it has none.
ZIMCrvLimits GetSampledLimits(const ZIMEdge* iEdge, const ZIMCrvLimits& iBounds) {
  return iBounds.IsEmpty() && iEdge->GetCurve() ? iEdge->GetCurve()->GetLimits() : iBounds;
}

ZIMCrvLimits GetSampledLimits(const ZIMEdge* iEdge) { return GetSampledLimits(iEdge, iEdge->GetLimits()); }

ZIMCrvParam GetSample(const ZIMCrvLimits& iLimits, int iIndex) {
  return ZIMCrvParam(static_cast<double>(iIndex) / kNbStretches, iLimits);
}

short GetSideInShell(const ZIMShell* iShell, const ZIMFace* iFace) {
  return iShell ? iShell->GetCellOrientation(iFace) : 0;
}

/// The sides of the two faces in the shell, 0 for each without one; found once for the key and the dihedral.
using SidesInShell = std::array<short, 2>;

SidesInShell GetSidesInShell(const ZIMShell* iShell, const ZIMFace* iFace1, const ZIMFace* iFace2) {
  return {GetSideInShell(iShell, iFace1), GetSideInShell(iShell, iFace2)};
}

/// The faces' sides in a shell under which a measure is kept, and the sign that turns the kept angle and convexity
/// into the ones asked.
struct KeptSides {
  SidesInShell sides;
  short sign;
};

/// A turn rises by the first face's side in the shell times what the faces make of each other, or by that alone when
/// neither has a side; only when the first has none and the second has one does it rise otherwise. Negating the rise
/// negates the angle (atan2 is odd in it) and its sign, and leaves its size and the orientation: what is measured with
/// a first side of +1, or with no side on either, is what is measured with no shell, and with a first side of -1 that
/// with the angle and the convexity negated.
KeptSides GetKeptSides(const SidesInShell& iSides) {
  const auto [side1, side2] = iSides;
  if (side1 == 1 || side1 == -1 || (side1 == 0 && side2 == 0)) return {{0, 0}, side1 == -1 ? short(-1) : short(1)};
  return {{side1, side2}, 1};
}

/// The cylinder whose meridian is a line along its axis, on which the surface evaluates its points, derivatives and
/// normals with the same parameters: the surface itself, or the basic surface of a fillet's. Its normal depends on u
/// alone. Null for another surface.
const ZIMCylinder* AsStraightCylinder(const ZIMSurface* iSurface) {
  const ZIMSurface* evaluating = ZIMCast<ZIMFilletSurface>(iSurface) ? iSurface->GetBasicSurface() : iSurface;
  const ZIMCylinder* cylinder = ZIMCast<ZIMCylinder>(evaluating);
  const bool isStraight =
      cylinder && cylinder->GetMeridian().halfAngle == 0 && cylinder->GetMeridian().circleRadius == 0;
  return isStraight ? cylinder : nullptr;
}

bool IsStraightCylinder(const ZIMSurface* iSurface) { return AsStraightCylinder(iSurface) != nullptr; }

/// A p-line along the axis of a straight cylinder: its u stays the same to the last bit, and so does every derivative
/// of the cylinder along it.
bool IsRulingOfCylinder(const ZIMCurve* iCurve) {
  const ZIMPLine* line = ZIMCast<ZIMPLine>(iCurve);
  return line && line->GetIsoDirection() == ZIMIsoDirection::kConstantU && IsStraightCylinder(line->GetSurface());
}

/// Whether the edge's tangent is the same vector to the last bit all along it: its curve evaluates as a line, a p-line
/// on a plane, or a ruling of a straight cylinder.
bool HasFixedTangent(const ZIMEdge* iEdge) {
  const ZIMEdgeCurve* curve = iEdge->GetCurve();
  const ZIMCurve* leaf = curve ? curve->GetLeadingLeaf() : nullptr;
  if (!leaf) return false;
  if (ZIMCast<ZIMLine>(leaf) || IsRulingOfCylinder(leaf)) return true;
  const ZIMPLine* line = ZIMCast<ZIMPLine>(leaf);
  return line && ZIMCast<ZIMPlane>(line->GetSurface());
}

/// Two directions are taken as one to well within the rounding of the shapes that hold them.
constexpr double kParallelSine = 1e-12;
/// At a place where the faces meet square, the normals and the tangent are this close to square to one another, and
/// the turn rises by at least this much: far from the bounds at which its kind or its sign would change.
constexpr double kSquareCosine = 1e-6;
constexpr double kSquareRise = 0.5;

bool AreAlong(const ZIMMathVector& iFirst, const ZIMMathVector& iSecond) {
  return Cross(iFirst, iSecond).Norm() <= kParallelSine * iFirst.Norm() * iSecond.Norm();
}

/// The axis of a straight cylinder, or none.
std::optional<ZIMMathVector> GetCylinderAxis(const ZIMSurface* iSurface) {
  const ZIMCylinder* cylinder = AsStraightCylinder(iSurface);
  if (!cylinder) return std::nullopt;
  return cylinder->GetFrame().z;
}

/// Whether the curve runs round the axis in a plane across it, so that its tangent is square to the axis everywhere:
/// a circle in the parameters of a plane across the axis, or a cross-section of a cylinder along the axis.
bool RunsRound(const ZIMCurve* iCurve, const ZIMMathVector& iAxis) {
  if (const ZIMPCircle* circle = ZIMCast<ZIMPCircle>(iCurve)) {
    const ZIMPlane* plane = ZIMCast<ZIMPlane>(circle->GetSurface());
    return plane && AreAlong(plane->GetFrame().z, iAxis);
  }
  const ZIMPLine* line = ZIMCast<ZIMPLine>(iCurve);
  if (!line || line->GetIsoDirection() != ZIMIsoDirection::kConstantV) return false;
  const std::optional<ZIMMathVector> axis = GetCylinderAxis(line->GetSurface());
  return axis && AreAlong(*axis, iAxis);
}

/// Whether a face on that surface, judged along an edge on that p-curve, has the same normal to the last bit wherever
/// the edge meets it: the surface is a plane, or the p-curve a ruling of a straight cylinder.
bool HasFixedNormal(const ZIMSurface* iSurface, const ZIMPCurve* iPCurve) {
  return ZIMCast<ZIMPlane>(iSurface) || (IsStraightCylinder(iSurface) && IsRulingOfCylinder(iPCurve));
}

/// A face as seen from an edge that bounds it or lies in it.
class Wing {
 public:
  // The use is found once, for the p-curve and for the side on which the face holds it.
  Wing(const ZIMEdge* iEdge, const ZIMFace* iFace, short iSeamSide) : _Curve(iEdge->GetCurve()), _Face(iFace) {
    short side = 0;
    _Use = iEdge->GetUseOnFace(iFace, iSeamSide, side);
    _PCurve = _Use ? iEdge->GetPCurveOfUse(iFace, *_Use) : iEdge->GetPCurve(iFace, iSeamSide);
    if (side != 0) _Side = side == kSideUnknown ? iSeamSide : side;
  }

  /// 2 when the face lies on both sides of the edge.
  short GetSide() const { return _Side; }
  const ZIMPCurve* GetPCurve() const { return _PCurve; }
  const ZIMSurface* GetSurface() const { return _Face->GetSurface(); }
  bool IsPlanar() const { return _Face->IsPlanar(); }
  /// The face's normal is the same vector to the last bit wherever the edge meets it: the face lies on a plane, or the
  /// edge on a ruling of a straight cylinder.
  bool HasFixedNormal() const { return ::HasFixedNormal(_Face->GetSurface(), _PCurve); }
  /// The p-curve is one that the cells hold: the use's, or one of the edge curve's own, not one that a cutting record
  /// lends for a while.
  bool IsOnHeldPCurve() const {
    return _PCurve && _Use && (_Use->pcurve == _PCurve || (_Curve && _Curve->IsContaining(_PCurve)));
  }

  std::optional<ZIMMathVector> EvalNormal(const ZIMCrvParam& iParam) const {
    ZIMMathVector normal;
    if (!_Curve || !_PCurve) return std::nullopt;
    // A plane's normal is the same at every place, as the face gives it: no place on the p-curve is worked out for it.
    if (const ZIMPlane* plane = ZIMCast<ZIMPlane>(_Face->GetSurface()))
      return plane->GetNormal().AsVector() * _Face->GetOrientation();
    const ZIMSurParam place = _PCurve->EvalSurParam(_Curve->GetEquivalentParam(iParam, _Curve, _PCurve));
    return _Face->EvalNormal(place, normal) ? std::optional(normal) : std::nullopt;
  }

 private:
  const ZIMEdgeCurve* _Curve;
  const ZIMFace* _Face;
  /// The edge's use on the face, on that side of a seam; null when it does not bound the face.
  const ZIMCellUse* _Use = nullptr;
  const ZIMPCurve* _PCurve = nullptr;
  short _Side = kSideUnknown;
};

struct Turn {
  double angle = 0;
  ZIMTopSharpness sharpness;
  short orientation = 0;
};

/// The faces' normals and the edge's tangent at a place along it.
struct Place {
  ZIMMathVector normal1;
  ZIMMathVector normal2;
  ZIMMathVector tangent;
};

/// The kind, the convexity and the orientation over the samples of a stretch, taken in order.
class Tally {
 public:
  void Add(int iIndex, const Turn& iTurn) {
    if (iTurn.sharpness.kind == kUnknownSharpness) return;
    if (_Whole.orientation == 0 || iIndex <= kNbStretches / 2) _Whole.orientation = iTurn.orientation;
    _IsSharpSomewhere |= iTurn.sharpness.kind == kSharp;
    _IsSmoothInside |= iTurn.sharpness.kind == kSmooth && iIndex > 0 && iIndex < kNbStretches;
    _IsConvex |= iTurn.sharpness.convexity > 0;
    _IsConcave |= iTurn.sharpness.convexity < 0;
  }

  Turn GetWhole() const {
    if (_Whole.orientation == 0) return _Whole;
    Turn whole = _Whole;
    whole.sharpness.kind = !_IsSharpSomewhere ? kSmooth : _IsSmoothInside ? kUnknownSharpness : kSharp;
    whole.sharpness.convexity = static_cast<short>(_IsConvex - _IsConcave);
    return whole;
  }

 private:
  Turn _Whole;
  bool _IsSharpSomewhere = false;
  bool _IsSmoothInside = false;
  bool _IsConvex = false;
  bool _IsConcave = false;
};

/// The turns at the middle of an edge that a measure took where it took no other: of the faces as asked, and the other
/// way round where that was measured too.
using MiddleTurns = std::array<std::optional<Turn>, 2>;

/// Two faces along an edge.
class Dihedral {
 public:
  Dihedral(const ZIMEdge* iEdge, const ZIMFace* iFace1, const ZIMFace* iFace2, const SidesInShell& iSidesInShell,
           double iTolerance)
      : _Edge(iEdge),
        _First(iEdge, iFace1, iFace1 == iFace2 ? kSideLeft : kSideUnknown),
        _Second(iEdge, iFace2, iFace1 == iFace2 ? kSideRight : kSideUnknown),
        _IsOneFace(iFace1 == iFace2),
        _SideInShell1(iSidesInShell[0]),
        _SideInShell2(iSidesInShell[1]),
        _Tolerance(iTolerance) {}

  std::array<const ZIMPCurve*, 2> GetPCurves() const { return {_First.GetPCurve(), _Second.GetPCurve()}; }

  /// Whether the turn depends only on what a frozen edge and frozen faces keep: the edge has both bounds, and both
  /// faces are bounded by it on p-curves that they hold.
  bool IsLasting() const { return !GetBounds().IsEmpty() && _First.IsOnHeldPCurve() && _Second.IsOnHeldPCurve(); }

  /// The same faces the other way round, asked with no shell: what a dihedral built so would find.
  Dihedral Reversed() const {
    Dihedral reversed = *this;
    std::swap(reversed._First, reversed._Second);
    reversed._SideInShell1 = reversed._SideInShell2 = 0;
    return reversed;
  }

  /// The faces' normals and the edge's tangent at a place, where all three are defined.
  std::optional<Place> EvalPlace(const ZIMCrvParam& iParam) const {
    const std::optional<ZIMMathVector> normal1 = _First.EvalNormal(iParam), normal2 = _Second.EvalNormal(iParam);
    ZIMMathVector tangent;
    if (!normal1 || !normal2 || !_Edge->EvalTangent(iParam, tangent)) return std::nullopt;
    return Place{*normal1, *normal2, tangent};
  }

  /// Of unknown kind where the edge has no tangent or a face no normal.
  Turn Eval(const ZIMCrvParam& iParam) const {
    const std::optional<Place> place = EvalPlace(iParam);
    return place ? TurnAt(place->normal1, place->normal2, place->tangent) : Turn{};
  }

  /// The turn from the faces' normals and the edge's tangent at a place.
  Turn TurnAt(const ZIMMathVector& iNormal1, const ZIMMathVector& iNormal2, const ZIMMathVector& iTangent) const {
    // A face that lies on both sides of the edge is taken on the one that continues the other face.
    const ZIMMathVector left1 = Cross(iNormal1, iTangent), left2 = Cross(iNormal2, iTangent);
    const int continuing = Dot(left1, left2) < 0 ? 1 : -1;
    int side1 = _First.GetSide(), side2 = _IsOneFace ? kSideUnknown : _Second.GetSide();
    if (side1 == kSideUnknown) side1 = side2 == kSideUnknown ? kSideLeft : continuing * side2;
    if (side2 == kSideUnknown) side2 = continuing * side1;
    const ZIMMathVector into1 = left1 * side1, into2 = left2 * side2;

    const double rise = _SideInShell1 == 0 && _SideInShell2 != 0
                            ? Dot(into1, iNormal2) * _SideInShell2
                            : Dot(into2, iNormal1) * (_SideInShell1 == 0 ? 1 : _SideInShell1);
    Turn turn;
    turn.angle = ZIMAngleOfDirection(rise, -Dot(into1, into2));
    turn.orientation = side1 == side2 ? -1 : 1;
    turn.sharpness =
        std::abs(turn.angle) <= _Tolerance ? ZIMTopSharpness{kSmooth, 0} : ZIMTopSharpness{kSharp, SignOf(rise)};
    return turn;
  }

  /// Whether each place along the edge gives the same normals and tangent to the last bit, and so the same turn: the
  /// survey of its places is that of one.
  bool IsSameAllAlong() const { return HasFixedTangent(_Edge) && _First.HasFixedNormal() && _Second.HasFixedNormal(); }

  /// Where the faces meet square all round a rim, the place at the middle of the edge: a plane across the axis of a
  /// straight cylinder, along an edge that runs round the axis in a plane across it. Wherever the edge meets them, the
  /// plane's normal is the axis and the cylinder's square to it, and the tangent is square to the axis, so that at
  /// every place the turn is a right angle rising the same way: its kind, convexity and orientation are those of the
  /// middle, which is checked to be square by a wide margin. None elsewhere, or when the middle is not clearly square.
  std::optional<Place> FindSquarePlace(const ZIMCrvLimits& iLimits) const {
    if (_IsOneFace || _First.GetSide() == kSideUnknown || _Second.GetSide() == kSideUnknown) return std::nullopt;
    const bool isFirstPlane = ZIMCast<ZIMPlane>(_First.GetSurface()) != nullptr;
    const ZIMPlane* plane = ZIMCast<ZIMPlane>((isFirstPlane ? _First : _Second).GetSurface());
    const std::optional<ZIMMathVector> axis = GetCylinderAxis((isFirstPlane ? _Second : _First).GetSurface());
    if (!plane || !axis || !_First.GetPCurve() || !_Second.GetPCurve() || !AreAlong(plane->GetFrame().z, *axis))
      return std::nullopt;
    const ZIMEdgeCurve* curve = _Edge->GetCurve();
    if (!curve || !RunsRound(curve->GetLeadingLeaf(), *axis)) return std::nullopt;
    const std::optional<Place> place = EvalPlace(GetSample(iLimits, kMiddleSample));
    if (!place) return std::nullopt;
    const ZIMMathVector &normal1 = place->normal1, &normal2 = place->normal2, &tangent = place->tangent;
    const bool isSquare = std::abs(Dot(normal1, normal2)) <= kSquareCosine &&
                          std::abs(Dot(normal1, tangent)) <= kSquareCosine &&
                          std::abs(Dot(normal2, tangent)) <= kSquareCosine &&
                          std::abs(Dot(Cross(normal1, normal2), tangent)) >= kSquareRise;
    return isSquare ? place : std::nullopt;
  }

  /// The middle of the edge, where a measure of the whole that takes one place takes it.
  ZIMCrvParam GetMiddle() const { return GetSample(GetSampledLimits(_Edge, GetBounds()), kMiddleSample); }

  /// Over the whole edge; at its middle alone when both faces are planes.
  Turn Measure(MiddleTurns* oMiddle = nullptr) const {
    const ZIMCrvLimits limits = GetSampledLimits(_Edge, GetBounds());
    if (_First.IsPlanar() && _Second.IsPlanar()) return NoteMiddle(Eval(GetSample(limits, kMiddleSample)), oMiddle);
    Tally tally;
    if (IsSameAllAlong()) {
      tally.Add(kMiddleSample, NoteMiddle(Eval(GetSample(limits, kMiddleSample)), oMiddle));
    } else if (const std::optional<Place> square = FindSquarePlace(limits)) {
      tally.Add(kMiddleSample, TurnAt(square->normal1, square->normal2, square->tangent));
    } else {
      return Survey(limits);
    }
    return tally.GetWhole();
  }

  /// Whether `Measure` finds it smooth; a sharp place ends the search.
  bool IsSmooth(MiddleTurns* oMiddle = nullptr) const {
    const ZIMCrvLimits limits = GetSampledLimits(_Edge, GetBounds());
    if ((_First.IsPlanar() && _Second.IsPlanar()) || IsSameAllAlong())
      return NoteMiddle(Eval(GetSample(limits, kMiddleSample)), oMiddle).sharpness.kind == kSmooth;
    // Where the faces meet square all round, no place is smooth.
    if (FindSquarePlace(limits)) return false;
    bool isKnown = false;
    for (int index = 0; index <= kNbStretches; ++index) {
      const short kind = Eval(GetSample(limits, index)).sharpness.kind;
      if (kind == kSharp) return false;
      isKnown |= kind != kUnknownSharpness;
    }
    return isKnown;
  }

  /// The kind, the convexity and the orientation over a stretch of the edge.
  Turn Survey(const ZIMCrvLimits& iLimits) const {
    Tally tally;
    for (int index = 0; index <= kNbStretches; ++index) tally.Add(index, Eval(GetSample(iLimits, index)));
    return tally.GetWhole();
  }

  /// `Measure` of this and of `Reversed`, which share the normals and the tangents that they evaluate. Not for one
  /// face on both sides of the edge, whose reversal is itself.
  std::array<Turn, 2> MeasureWithReversed(MiddleTurns* oMiddle = nullptr) const {
    const Dihedral reversed = Reversed();
    const auto turnsAt = [&](const ZIMCrvParam& iParam) -> std::array<Turn, 2> {
      const std::optional<Place> place = EvalPlace(iParam);
      if (!place) return {};
      return {TurnAt(place->normal1, place->normal2, place->tangent),
              reversed.TurnAt(place->normal2, place->normal1, place->tangent)};
    };
    const ZIMCrvLimits limits = GetSampledLimits(_Edge, GetBounds());
    const auto middleTurns = [&] {
      const std::array<Turn, 2> turns = turnsAt(GetSample(limits, kMiddleSample));
      if (oMiddle) *oMiddle = {turns[0], turns[1]};
      return turns;
    };
    if (_First.IsPlanar() && _Second.IsPlanar()) return middleTurns();
    std::array<Tally, 2> tallies;
    const bool isSameAllAlong = IsSameAllAlong();
    const std::optional<Place> square = isSameAllAlong ? std::nullopt : FindSquarePlace(limits);
    if (isSameAllAlong || square) {
      const std::array<Turn, 2> turns =
          square ? std::array<Turn, 2>{TurnAt(square->normal1, square->normal2, square->tangent),
                                       reversed.TurnAt(square->normal2, square->normal1, square->tangent)}
                 : middleTurns();
      tallies[0].Add(kMiddleSample, turns[0]);
      tallies[1].Add(kMiddleSample, turns[1]);
      return {tallies[0].GetWhole(), tallies[1].GetWhole()};
    }
    for (int index = 0; index <= kNbStretches; ++index) {
      const std::array<Turn, 2> turns = turnsAt(GetSample(limits, index));
      tallies[0].Add(index, turns[0]);
      tallies[1].Add(index, turns[1]);
    }
    return {tallies[0].GetWhole(), tallies[1].GetWhole()};
  }

 private:
  static const Turn& NoteMiddle(const Turn& iTurn, MiddleTurns* oMiddle) {
    if (oMiddle) (*oMiddle)[0] = iTurn;
    return iTurn;
  }

  /// The edge's limits between its vertices, read once for the measure and for whether it lasts.
  const ZIMCrvLimits& GetBounds() const {
    if (!_Bounds) _Bounds = _Edge->GetLimits();
    return *_Bounds;
  }

  const ZIMEdge* _Edge;
  Wing _First;
  Wing _Second;
  bool _IsOneFace;
  short _SideInShell1;
  short _SideInShell2;
  double _Tolerance;
  mutable std::optional<ZIMCrvLimits> _Bounds;
};

/// What is asked of a dihedral: the turn at a place, the whole measure, or only whether it is smooth.
struct Question {
  enum class Kind { kAt, kWhole, kSmoothness };
  Kind kind;
  /// Unset unless at a place.
  ZIMCrvParam place;
  bool operator==(const Question&) const = default;
};

/// What GetSharpness measured where the edge or a face is modifiable, or EvalSharpness at one place, with what it was
/// judged on: the p-curves that the dihedral chose, the edge's key and the faces' stamps taken before.
struct KeyedSharpness {
  int edgeTag;
  Question question;
  std::array<const ZIMFace*, 2> faces;
  std::array<int, 2> faceTags;
  std::array<short, 2> sidesInShell;
  double tolerance;
  std::array<const ZIMPCurve*, 2> pcurves;
  std::array<int, 2> pcurveTags;
  /// The edge's key; its moment is the faces' too, since a check of reshaping asks the factory of all three.
  ZIMCell::ShapeKey edgeKey;
  std::array<std::uint64_t, 2> faceStamps;
  Turn turn;

  /// Asked of those faces with those sides and tolerance. The fields are compared one by one, not the arrays through a
  /// call of memcmp each.
  bool IsAbout(const std::array<const ZIMFace*, 2>& iFaces, const std::array<int, 2>& iFaceTags,
               const std::array<short, 2>& iSides, double iTolerance) const {
    return faces[0] == iFaces[0] && faces[1] == iFaces[1] && faceTags[0] == iFaceTags[0] &&
           faceTags[1] == iFaceTags[1] && sidesInShell[0] == iSides[0] && sidesInShell[1] == iSides[1] &&
           tolerance == iTolerance;
  }
};

/// The keyed measures of an edge, in the order kept.
using KeyedMeasures = ZIMStoredVector<KeyedSharpness>;

/// The keyed measures of the edges asked so far, by edge; emptied when full, and of the edges that
/// collecting frees. A factory serves one thread at a time, and so does this. The map and the lists lie in the
/// factory's storage: they grow with the edges that later fillets make and that the factory keeps, and the storage's
/// regions are written already, where the global allocator would take fresh pages of its heap.
struct KeptSharpness : ZIMFactoryState {
  static constexpr std::size_t kCapacity = 1 << 13;
  using Map =
      std::unordered_map<const ZIMEdge*, KeyedMeasures, std::hash<const ZIMEdge*>, std::equal_to<const ZIMEdge*>,
                         ZIMStorageAllocator<std::pair<const ZIMEdge* const, KeyedMeasures>>>;

  explicit KeptSharpness(ZIMGeoFactory& ioFactory)
      : storage(ioFactory.GetStorageAllocator()), kept(0, Map::hasher(), Map::key_equal(), storage) {}

  /// Of the lists of measures.
  ZIMStorageAllocator<KeyedSharpness> storage;
  Map kept;

  /// Lets go of the measures of freed edges, and of those judged on freed p-curves, which a check would read.
  void OnCollect(const ZIMGeoFactory& iFactory) override {
    const auto isFound = [&](const ZIMGeometry* iObject, int iTag) { return iFactory.FindByTag(iTag) == iObject; };
    for (auto& [edge, measures] : kept) {
      std::erase_if(measures, [&](const KeyedSharpness& iMeasured) {
        return !isFound(iMeasured.pcurves[0], iMeasured.pcurveTags[0]) ||
               !isFound(iMeasured.pcurves[1], iMeasured.pcurveTags[1]);
      });
    }
    std::erase_if(kept, [&](const auto& iEntry) {
      return iEntry.second.empty() || !isFound(iEntry.first, iEntry.second.front().edgeTag);
    });
  }
};

/// The surfaces that give their normals from their definition alone, whatever their limits: a plane and a surface of
/// revolution, or one derived from them, which takes their normals. Any other may gain spans in place, which moves its
/// points past its former end, or read its limits for the normal at a pole.
constexpr ZIMKindSet kNormalsOfDefinitionKinds = ZIMRevolvedSurface::kKinds | ZIMKindBit(kPlaneType);

/// Whether a face's surface has been relinked since in a way that a dihedral reads: a surface that gives its normals
/// from its definition alone is relinked only in its limits, which no turn reads.
bool IsRelinkedUnderNormals(const ZIMSurface* iSurface, const ZIMShapeMoment& iMoment) {
  return ZIMShapeEdits::IsRelinkedSince(iSurface, iMoment) &&
         !iSurface->GetBasicSurface()->IsOfAnyKind(kNormalsOfDefinitionKinds);
}

/// Whether a keyed measure still holds. A dihedral reads the edge's curve, orientation, bounds and the records of the
/// cuttings of which it is the guest (all in the edge's key), the curve's members, maps and limits, and the points of
/// the bounds (the edge's links); each face's surface, orientation, loops, and the uses and p-curves in them (the
/// face's key); the p-curves judged on (not relinked) and the faces' surfaces, of which a spline or a tabulated
/// cylinder may gain spans in place, which moves the points evaluated at a former end, and any surface whose normals
/// are not in closed form may read its limits (not relinked, `IsRelinkedUnderNormals`); and the shape of every object
/// there was (no reshaping, which each key tells). The p-curve that a face is judged on is chosen from these alone (the
/// use's, a guest record's, or one of the curve's on the surface), and so are the faces' sides along the edge: while
/// all hold, the dihedral would be built on the same p-curves and sides, and would turn as it did.
[[gnu::always_inline]] inline bool IsStillMeasured(const KeyedSharpness& iMeasured, const ZIMEdge* iEdge) {
  // The edge's key and the faces' stamps are taken together, in one factory: the edge's check of reshaping is the
  // faces' too. Measures on p-curves that a collection freed are gone (`KeptSharpness::OnCollect`).
  const ZIMShapeMoment& moment = iMeasured.edgeKey.moment;
  return iEdge->IsUnchangedSince(iMeasured.edgeKey) && iMeasured.faces[0]->GetShapeStamp() == iMeasured.faceStamps[0] &&
         iMeasured.faces[1]->GetShapeStamp() == iMeasured.faceStamps[1] &&
         iEdge->AreLinksUnchangedSince(moment, false) &&
         !ZIMShapeEdits::IsRelinkedSince(iMeasured.pcurves[0], moment) &&
         !ZIMShapeEdits::IsRelinkedSince(iMeasured.pcurves[1], moment) &&
         !IsRelinkedUnderNormals(iMeasured.faces[0]->GetSurface(), moment) &&
         !IsRelinkedUnderNormals(iMeasured.faces[1]->GetSurface(), moment);
}

/// A turn kept under sides of a sign (`KeptSides`) as asked under the sides of the other, or the other way round. The
/// angle is turned only at a place: that of a whole measure is not asked.
Turn Signed(Turn iTurn, short iSign, const Question& iQuestion) {
  if (iQuestion.kind == Question::Kind::kAt) iTurn.angle *= iSign;
  iTurn.sharpness.convexity = static_cast<short>(iTurn.sharpness.convexity * iSign);
  return iTurn;
}

/// The keyed measures of the edge. A freed edge's storage may serve a new one: what the old one kept goes.
KeyedMeasures& GetKeyedMeasures(const ZIMEdge* iEdge) {
  KeptSharpness& state = iEdge->GetFactory()->GetState<KeptSharpness>();
  if (state.kept.size() >= KeptSharpness::kCapacity) state.kept.clear();
  KeyedMeasures& measures = state.kept.try_emplace(iEdge, state.storage).first->second;
  if (!measures.empty() && measures.front().edgeTag != iEdge->GetTag()) measures.clear();
  return measures;
}

/// The measure kept that answers the question about those faces with those sides, or null. Asked whether they are
/// smooth, a whole measure answers as well as a kept answer to the same question. The faces asked are alive, so a
/// measure found may be checked against their keys.
const KeyedSharpness* FindKept(const KeyedMeasures& iMeasures, const ZIMEdge* iEdge, const Question& iAsked,
                               const std::array<const ZIMFace*, 2>& iFaces, const std::array<int, 2>& iFaceTags,
                               const std::array<short, 2>& iSides, double iTolerance) {
  const auto found = std::ranges::find_if(iMeasures, [&](const KeyedSharpness& iMeasured) {
    const bool answers = iMeasured.question == iAsked || (iAsked.kind == Question::Kind::kSmoothness &&
                                                          iMeasured.question.kind == Question::Kind::kWhole);
    return answers && iMeasured.IsAbout(iFaces, iFaceTags, iSides, iTolerance) && IsStillMeasured(iMeasured, iEdge);
  });
  return found == iMeasures.end() ? nullptr : &*found;
}

/// Whether a turn kept at one place is the turn at every other: the dihedral that it was worked out on gives the same
/// normals and tangent to the last bit at every place (`Dihedral::IsSameAllAlong`), read from the p-curves that it was
/// judged on.
bool IsTurnEverywhere(const KeyedSharpness& iMeasured, const ZIMEdge* iEdge) {
  return HasFixedTangent(iEdge) && HasFixedNormal(iMeasured.faces[0]->GetSurface(), iMeasured.pcurves[0]) &&
         HasFixedNormal(iMeasured.faces[1]->GetSurface(), iMeasured.pcurves[1]);
}

/// A turn kept at another place that answers the turn at a place, as FindKept finds a measure, or null: the turn at a
/// place where every place turns alike, still measured.
const KeyedSharpness* FindTurnElsewhere(const KeyedMeasures& iMeasures, const ZIMEdge* iEdge, const Question& iAsked,
                                        const std::array<const ZIMFace*, 2>& iFaces,
                                        const std::array<int, 2>& iFaceTags, const std::array<short, 2>& iSides,
                                        double iTolerance) {
  if (iAsked.kind != Question::Kind::kAt || !std::isfinite(iAsked.place.GetValue())) return nullptr;
  const auto found = std::ranges::find_if(iMeasures, [&](const KeyedSharpness& iMeasured) {
    return iMeasured.question.kind == Question::Kind::kAt && iMeasured.IsAbout(iFaces, iFaceTags, iSides, iTolerance) &&
           IsTurnEverywhere(iMeasured, iEdge) && IsStillMeasured(iMeasured, iEdge);
  });
  return found == iMeasures.end() ? nullptr : &*found;
}

/// The answer of a kept measure, under the sign of the sides asked; a whole measure asked only about the smoothness
/// tells no more than that.
Turn AnswerFromKept(const KeyedSharpness& iMeasured, short iSign, const Question& iQuestion) {
  if (iMeasured.question == iQuestion) return Signed(iMeasured.turn, iSign, iQuestion);
  Turn turn;
  turn.sharpness.kind = iMeasured.turn.sharpness.kind == kSmooth ? kSmooth : kSharp;
  return turn;
}

/// The same question about the faces the other way round, judged on the same p-curves under the same keys, with no
/// sides in the shell and nothing measured yet.
KeyedSharpness Reversed(const KeyedSharpness& iAsked) {
  return {iAsked.edgeTag,
          iAsked.question,
          {iAsked.faces[1], iAsked.faces[0]},
          {iAsked.faceTags[1], iAsked.faceTags[0]},
          {0, 0},
          iAsked.tolerance,
          {iAsked.pcurves[1], iAsked.pcurves[0]},
          {iAsked.pcurveTags[1], iAsked.pcurveTags[0]},
          iAsked.edgeKey,
          {iAsked.faceStamps[1], iAsked.faceStamps[0]},
          {}};
}

/// The answer worked out on the dihedral. A whole measure asked with the reversed one gives that too, and a measure of
/// the whole or of the smoothness that took the middle alone gives the turns there.
Turn MeasureAnew(const Dihedral& iDihedral, const Question& iQuestion, bool iWithReversed, Turn& oReversed,
                 MiddleTurns& oMiddle) {
  Turn turn;
  switch (iQuestion.kind) {
    case Question::Kind::kAt: turn = iDihedral.Eval(iQuestion.place); break;
    case Question::Kind::kWhole:
      if (iWithReversed) {
        const std::array<Turn, 2> turns = iDihedral.MeasureWithReversed(&oMiddle);
        turn = turns[0];
        oReversed = turns[1];
      } else {
        turn = iDihedral.Measure(&oMiddle);
      }
      break;
    case Question::Kind::kSmoothness: turn.sharpness.kind = iDihedral.IsSmooth(&oMiddle) ? kSmooth : kSharp; break;
  }
  return turn;
}

/// What no longer holds gives its place to what is measured anew.
void Keep(KeyedMeasures& ioMeasures, const KeyedSharpness& iMeasured) {
  const auto former = std::ranges::find_if(ioMeasures, [&](const KeyedSharpness& iKept) {
    return iKept.question == iMeasured.question &&
           iKept.IsAbout(iMeasured.faces, iMeasured.faceTags, iMeasured.sidesInShell, iMeasured.tolerance);
  });
  if (former != ioMeasures.end()) {
    *former = iMeasured;
    return;
  }
  if (ioMeasures.size() == kNbKeyedKept) ioMeasures.erase(ioMeasures.begin());
  // An edge is mostly asked a few questions, the faces in both orders: room for them is made at once.
  if (ioMeasures.empty()) ioMeasures.reserve(kNbKeyedKept / 2);
  ioMeasures.push_back(iMeasured);
}

/// The question about those faces with those sides, judged under the keys of the edge and the faces taken now, before
/// anything is worked out; nothing is measured yet.
KeyedSharpness StartAsking(const ZIMEdge* iEdge, const Question& iQuestion, const std::array<const ZIMFace*, 2>& iFaces,
                           const std::array<int, 2>& iFaceTags, const SidesInShell& iKeptSides, double iTolerance) {
  return {iEdge->GetTag(),
          iQuestion,
          iFaces,
          iFaceTags,
          iKeptSides,
          iTolerance,
          {},
          {},
          iEdge->GetShapeKey(),
          {iFaces[0]->GetShapeStamp(), iFaces[1]->GetShapeStamp()},
          {}};
}

/// The same question about the faces the other way round, to be measured with it: only for a whole measure of two
/// faces, when that is not kept already.
std::optional<KeyedSharpness> FindReversedToMeasure(const KeyedMeasures& iMeasures, const ZIMEdge* iEdge,
                                                    const KeyedSharpness& iAsked) {
  if (iAsked.question.kind != Question::Kind::kWhole || iAsked.faces[0] == iAsked.faces[1]) return std::nullopt;
  KeyedSharpness reversed = Reversed(iAsked);
  if (FindKept(iMeasures, iEdge, reversed.question, reversed.faces, reversed.faceTags, reversed.sidesInShell,
               reversed.tolerance))
    return std::nullopt;
  return reversed;
}

/// Where every place turns alike, the turn that the measure took at the middle alone answers a turn asked at any place
/// after (`FindTurnElsewhere`), as the turn asked there would: it is kept as one asked at the middle, under the keys
/// and on the p-curves of the measure, and holds while they do (`IsStillMeasured`).
void KeepTurnsAtMiddle(KeyedMeasures& ioMeasures, const Dihedral& iDihedral, const KeyedSharpness& iAsked, short iSign,
                       const std::optional<KeyedSharpness>& iReversed, const MiddleTurns& iMiddle) {
  if (iAsked.question.kind == Question::Kind::kAt || !iDihedral.IsSameAllAlong()) return;
  const Question atMiddle{Question::Kind::kAt, iDihedral.GetMiddle()};
  const auto keepAtMiddle = [&](KeyedSharpness iMeasured, const std::optional<Turn>& iTurn, short iTurnSign) {
    if (!iTurn || std::isnan(iTurn->angle)) return;
    iMeasured.question = atMiddle;
    iMeasured.turn = Signed(*iTurn, iTurnSign, atMiddle);
    Keep(ioMeasures, iMeasured);
  };
  keepAtMiddle(iAsked, iMiddle[0], iSign);
  if (iReversed) keepAtMiddle(*iReversed, iMiddle[1], 1);
}

/// The answer to a question about two faces along an edge, kept under the keys of the three (for a whole measure or
/// the smoothness, only where one of them is modifiable; a frozen edge keeps those itself): a question asked again
/// while they hold is answered without building the dihedral. A place is judged by its value alone, as evaluation is,
/// and where every place gives the same normals and tangent to the last bit, the turn at one answers the others; the
/// sides in the shell are kept as `KeptSides` tells, and the tolerance is part of the question. Asked only whether
/// it is smooth, the answer's kind is smooth or sharp, and nothing else of it is worked out; a whole measure kept
/// answers it too, since it is smooth exactly where that search finds no sharp place and some known one. A whole
/// measure also keeps the faces the other way round, measured on the same normals.
Turn MeasureKept(const ZIMEdge* iEdge, const ZIMFace* iFace1, const ZIMFace* iFace2, const ZIMShell* iShell,
                 double iTolerance, const Question& iQuestion) {
  KeyedMeasures& measures = GetKeyedMeasures(iEdge);
  const SidesInShell sidesInShell = GetSidesInShell(iShell, iFace1, iFace2);
  const KeptSides kept = GetKeptSides(sidesInShell);
  const std::array<const ZIMFace*, 2> faces{iFace1, iFace2};
  const std::array<int, 2> faceTags{iFace1->GetTag(), iFace2->GetTag()};
  if (const KeyedSharpness* measured = FindKept(measures, iEdge, iQuestion, faces, faceTags, kept.sides, iTolerance))
    return AnswerFromKept(*measured, kept.sign, iQuestion);
  if (const KeyedSharpness* elsewhere =
          FindTurnElsewhere(measures, iEdge, iQuestion, faces, faceTags, kept.sides, iTolerance))
    return Signed(elsewhere->turn, kept.sign, iQuestion);

  KeyedSharpness asked = StartAsking(iEdge, iQuestion, faces, faceTags, kept.sides, iTolerance);
  const Dihedral dihedral(iEdge, iFace1, iFace2, sidesInShell, iTolerance);
  asked.pcurves = dihedral.GetPCurves();
  if (asked.pcurves[0] && asked.pcurves[1]) asked.pcurveTags = {asked.pcurves[0]->GetTag(), asked.pcurves[1]->GetTag()};
  std::optional<KeyedSharpness> reversed = FindReversedToMeasure(measures, iEdge, asked);
  Turn reversedTurn;
  MiddleTurns middle;
  const Turn turn = MeasureAnew(dihedral, iQuestion, reversed.has_value(), reversedTurn, middle);
  // A turn that is not a number is worked out again at every asking, whatever sign it would be asked under.
  if (!dihedral.IsLasting() || std::isnan(turn.angle)) return turn;
  asked.turn = Signed(turn, kept.sign, iQuestion);
  Keep(measures, asked);
  if (reversed) {
    reversed->turn = reversedTurn;
    Keep(measures, *reversed);
  }
  KeepTurnsAtMiddle(measures, dihedral, asked, kept.sign, reversed, middle);
  return turn;
}

/// How an edge leaves a vertex.
struct Branch {
  const ZIMEdge* edge;
  /// The vertex's side on the edge; 2 when it only lies on the edge, which is then followed forwards.
  short side;
  ZIMCrvParam param;
  ZIMMathVector direction;
};

/// The preferred side is taken where the vertex bounds both of the edge's ends, which the flag tells.
std::optional<Branch> FindBranch(const ZIMVertex* iVertex, const ZIMEdge* iEdge, short iPreferredSide,
                                 bool* oIsSideChosen = nullptr) {
  if (oIsSideChosen) *oIsSideChosen = false;
  if (!iVertex || !iEdge) return std::nullopt;
  short side = kSideUnknown;
  if (iVertex->IsOnBoundaryOf(iEdge, &side) && side == kSideUnknown) {
    side = iPreferredSide;
    if (oIsSideChosen) *oIsSideChosen = true;
  }
  const std::optional<ZIMCrvParam> param = iEdge->GetParamOfPoint(iVertex->GetPointOnEdge(iEdge, side));
  ZIMMathVector tangent;
  if (!param || !iEdge->EvalTangent(*param, tangent)) return std::nullopt;
  return Branch{iEdge, side, *param, side == kSideEnd ? -tangent : tangent};
}

/// The curvature vector of the branch at its vertex.
ZIMMathVector GetBend(const Branch& iBranch) {
  const ZIMCrvEvalLocal local = iBranch.edge->GetCurve()->EvalAt(iBranch.param.GetValue(), 2);
  const ZIMMathVector across = local.second - iBranch.direction * Dot(local.second, iBranch.direction);
  return across / std::max(local.first.SquareNorm(), ZIMGetDefaultTolerance().GetNumericEpsilon());
}

/// The face is on the left of a border that comes in along one branch and goes out along the other.
short GetCornerConvexity(const Branch& iArriving, const Branch& iLeaving, const ZIMMathVector& iNormal) {
  const double turn = (-iArriving.direction).GetAngleTo(iLeaving.direction);
  if (turn <= ZIMHalfDegree) return 0;
  if (turn < ZIMPI - ZIMHalfDegree) return SignOf(Dot(Cross(iLeaving.direction, iArriving.direction), iNormal));
  // At a cusp the corner is convex when the arriving edge bends away to the left of the leaving one.
  const double opening = Dot(GetBend(iArriving) - GetBend(iLeaving), Cross(iNormal, iLeaving.direction));
  return opening < 0 ? -1 : 1;
}

const ZIMShell* FindCommonShell(const ZIMFace* iFace1, const ZIMFace* iFace2, const ZIMBody* iBody) {
  for (const ZIMCellUse* use : iFace1->GetUses()) {
    if (use->domain->Owns(iFace2) && use->domain->IsInBody(iBody)) return static_cast<const ZIMShell*>(use->domain);
  }
  return ZIMTopTools::GetShell(iFace1, iBody);
}

}  // namespace

// Between two faces

double ZIMEdge::EvalSharpness(const ZIMCrvParam& iParam, const ZIMFace* iFace1, const ZIMFace* iFace2,
                              ZIMTopSharpness* oSharpness, short* oOrientation, const ZIMShell* iShell,
                              double iTolerance) const {
  // The same place is often asked again before anything changes, along frozen cells as along modifiable ones.
  const bool isKept = iFace1 && iFace2;
  const Turn turn =
      isKept ? MeasureKept(this, iFace1, iFace2, iShell, iTolerance, {Question::Kind::kAt, iParam})
             : Dihedral(this, iFace1, iFace2, GetSidesInShell(iShell, iFace1, iFace2), iTolerance).Eval(iParam);
  if (oSharpness) *oSharpness = turn.sharpness;
  if (oOrientation)
    *oOrientation = turn.orientation ? turn.orientation : TopologicalBasic::GetGoodOrientation(iFace1, iFace2, this);
  return turn.angle;
}

ZIMTopSharpness ZIMEdge::GetSharpness(const ZIMFace* iFace1, const ZIMFace* iFace2, const ZIMShell* iShell,
                                      short* oOrientation, double iTolerance) const {
  if (!iFace1 || !iFace2) return {};
  // Frozen faces along a frozen edge turn the same way at every asking, so the edge remembers what it measured; where
  // one of the three is modifiable, the measure is kept under their keys.
  const bool isFrozen = !IsModifiable() && !iFace1->IsModifiable() && !iFace2->IsModifiable();
  Turn turn;
  if (isFrozen)
    turn.sharpness = GetFrozenSharpness(iFace1, iFace2, iShell, iTolerance, turn.orientation);
  else
    turn = MeasureKept(this, iFace1, iFace2, iShell, iTolerance, {Question::Kind::kWhole, {}});
  if (HasSharpness()) turn.sharpness.kind = _Sharpness;
  if (turn.sharpness.kind == kSmooth) turn.sharpness.convexity = kNoConvexity;
  if (oOrientation)
    *oOrientation = turn.orientation ? turn.orientation : TopologicalBasic::GetGoodOrientation(iFace1, iFace2, this);
  return turn.sharpness;
}

ZIMTopSharpness ZIMEdge::GetFrozenSharpness(const ZIMFace* iFace1, const ZIMFace* iFace2, const ZIMShell* iShell,
                                            double iTolerance, short& oOrientation) const {
  const SidesInShell sidesInShell = GetSidesInShell(iShell, iFace1, iFace2);
  const KeptSides kept = GetKeptSides(sidesInShell);
  MeasuredSharpness asked{
      {iFace1, iFace2}, {iFace1->GetTag(), iFace2->GetTag()}, {}, kept.sides, iTolerance, {}, 0, {}};
  MeasuredSharpness* measured = FindMeasuredOnUses(asked);
  std::optional<Dihedral> dihedral;
  if (!measured) {
    dihedral.emplace(this, iFace1, iFace2, sidesInShell, iTolerance);
    asked.pcurves = dihedral->GetPCurves();
    measured = FindMeasured(asked);
  }
  // A measure holds until a spline surface of the faces gains spans, which moves its points past its former end: all
  // that the edge kept is then measured again.
  if (measured && !RenewMeasured(*measured)) [[unlikely]] {
    _MeasuredSharpness.clear();
    return GetFrozenSharpness(iFace1, iFace2, iShell, iTolerance, oOrientation);
  }
  if (measured) {
    oOrientation = measured->orientation;
    return {measured->sharpness.kind, static_cast<short>(measured->sharpness.convexity * kept.sign)};
  }
  if (!dihedral->IsLasting()) {
    const Turn turn = dihedral->Measure();
    oOrientation = turn.orientation;
    return turn.sharpness;
  }

  // The faces the other way round are often asked next: they are measured on the same normals and tangents. Nothing
  // has changed in place since the measure began.
  asked.moment = ZIMShapeEdits::Now(this);
  MeasuredSharpness reversed = asked.Reversed();
  const bool isReversedKept = iFace1 == iFace2 || FindMeasured(reversed);
  const std::array<Turn, 2> turns =
      isReversedKept ? std::array<Turn, 2>{dihedral->Measure(), {}} : dihedral->MeasureWithReversed();
  KeepMeasured(asked, {turns[0].sharpness.kind, static_cast<short>(turns[0].sharpness.convexity * kept.sign)},
               turns[0].orientation);
  if (!isReversedKept) KeepMeasured(reversed, turns[1].sharpness, turns[1].orientation);
  oOrientation = turns[0].orientation;
  return turns[0].sharpness;
}

inline ZIMEdge::MeasuredSharpness* ZIMEdge::FindMeasured(const MeasuredSharpness& iAsked) const {
  const auto measured = std::ranges::find_if(
      _MeasuredSharpness, [&](const MeasuredSharpness& iMeasured) { return iMeasured.IsSameAsking(iAsked); });
  return measured == _MeasuredSharpness.end() ? nullptr : &*measured;
}

inline ZIMEdge::MeasuredSharpness* ZIMEdge::FindMeasuredOnUses(MeasuredSharpness& ioAsked) const {
  // A use's p-curve that fits the curve is what a face is judged on before any that a record lends; a frozen edge
  // keeps its curve and a frozen face its surface and its loops, so a measure taken on the p-curves of both uses
  // is found on them without working out the faces' p-curves again.
  const bool isOneFace = ioAsked.faces[0] == ioAsked.faces[1];
  const ZIMCellUse* use1 = GetUseOnFace(ioAsked.faces[0], isOneFace ? kSideLeft : kSideUnknown);
  const ZIMCellUse* use2 = GetUseOnFace(ioAsked.faces[1], isOneFace ? kSideRight : kSideUnknown);
  if (!use1 || !use2 || !use1->pcurve || !use2->pcurve) return nullptr;
  ioAsked.pcurves = {use1->pcurve, use2->pcurve};
  return FindMeasured(ioAsked);
}

inline bool ZIMEdge::RenewMeasured(MeasuredSharpness& ioMeasured) const {
  if (!ZIMShapeEdits::IsFrozenPlaceRelinkedSince(this, ioMeasured.moment)) [[likely]]
    return true;
  if (IsSpannedSurfaceRelinkedSince(*ioMeasured.faces[0]->GetSurface(), ioMeasured.moment.time) ||
      IsSpannedSurfaceRelinkedSince(*ioMeasured.faces[1]->GetSurface(), ioMeasured.moment.time))
    return false;
  ZIMShapeEdits::Renew(this, ioMeasured.moment);
  return true;
}

void ZIMEdge::KeepMeasured(MeasuredSharpness& ioAsked, const ZIMTopSharpness& iSharpness, short iOrientation) const {
  ioAsked.sharpness = iSharpness;
  ioAsked.orientation = iOrientation;
  if (_MeasuredSharpness.size() == kNbMeasuredKept) _MeasuredSharpness.erase(_MeasuredSharpness.begin());
  _MeasuredSharpness.push_back(ioAsked);
}

void ZIMEdge::SetSharpness(const ZIMFace*, const ZIMFace*, short iKind, short, const ZIMShell*) {
  // No edge takes a new stamp for it: what is kept of the cells hears of the kind by the counts of stored kinds.
  ZIMNoteStoredKind();
  if (!IsModifiable()) ZIMNoteFrozenEdit();
  _Sharpness = iKind == kSharp || iKind == kSmooth ? iKind : kUnknownSharpness;
}

double EvalLocalAngle(const ZIMEdge* iEdge, const ZIMCrvParam& iParam, const ZIMFace* iFace1, const ZIMFace* iFace2) {
  ZIM_RETURN_IF_NULL(iEdge, 0);
  return std::cos(iEdge->EvalSharpness(iParam, iFace1, iFace2));
}

short GetGlobalSharpness(const ZIMSoftwareConfiguration*, const ZIMEdge* iEdge, const ZIMFace* iFace1,
                         const ZIMFace* iFace2, ZIMTopSharpness& oSharpness, short* oOrientation,
                         const ZIMShell* iShell, double iTolerance) {
  oSharpness = iEdge ? iEdge->GetSharpness(iFace1, iFace2, iShell, oOrientation, iTolerance) : ZIMTopSharpness();
  return oSharpness.kind;
}

short GetGlobalSharpness(const ZIMSoftwareConfiguration*, const ZIMEdge* iEdge, const ZIMFace* iFace,
                         const ZIMBody* iBody, ZIMTopSharpness& oSharpness) {
  const ZIMFace* across = iFace ? GetAdjFace(iEdge, iFace, iBody) : nullptr;
  oSharpness = across ? iEdge->GetSharpness(iFace, across, FindCommonShell(iFace, across, iBody)) : ZIMTopSharpness();
  return oSharpness.kind;
}

bool IsSmoothEdge(const ZIMSoftwareConfiguration*, const ZIMEdge* iEdge, const ZIMFace* iFace, const ZIMBody* iBody) {
  const ZIMFace* across = iFace ? GetAdjFace(iEdge, iFace, iBody) : nullptr;
  return across && (across == iFace || IsSmoothAlongEdge(iEdge, iFace, across));
}

bool IsSmoothAlongEdge(const ZIMEdge* iEdge, const ZIMFace* iFace1, const ZIMFace* iFace2) {
  if (!iEdge || !iFace1 || !iFace2) return false;
  // A stored kind overrides any measure, and a frozen edge remembers its whole measure for GetSharpness; else the
  // answer is kept under the keys of the cells.
  if (iEdge->HasSharpness()) return iEdge->GetStoredSharpness() == kSmooth;
  const bool isFrozen = !iEdge->IsModifiable() && !iFace1->IsModifiable() && !iFace2->IsModifiable();
  if (isFrozen) return iEdge->GetSharpness(iFace1, iFace2).kind == kSmooth;
  return MeasureKept(iEdge, iFace1, iFace2, nullptr, ZIMHalfDegree, {Question::Kind::kSmoothness, {}}).sharpness.kind ==
         kSmooth;
}

bool IsSmoothAlongEdge(const ZIMEdge* iEdge, const ZIMFace* iFace1, const ZIMFace* iFace2, const ZIMShell* iShell) {
  if (iShell && iEdge && iFace1 && iFace2) {
    // Only where the second face has a side in the shell and the first has none is the turn measured another way.
    const KeptSides kept = GetKeptSides(GetSidesInShell(iShell, iFace1, iFace2));
    if (kept.sides != SidesInShell{0, 0}) return iEdge->GetSharpness(iFace1, iFace2, iShell).kind == kSmooth;
  }
  return IsSmoothAlongEdge(iEdge, iFace1, iFace2);
}

bool EvalSharpnessAngle(const ZIMSoftwareConfiguration*, const ZIMEdge* iEdge, const ZIMFace* iFace1,
                        const ZIMFace* iFace2, const ZIMShell* iShell1, const ZIMShell* iShell2, double& oAngle) {
  if (!iEdge) return false;
  const ZIMCrvParam middle(0.5, GetSampledLimits(iEdge));
  const std::optional<ZIMMathVector> normal1 = Wing(iEdge, iFace1, kSideUnknown).EvalNormal(middle);
  const std::optional<ZIMMathVector> normal2 = Wing(iEdge, iFace2, kSideUnknown).EvalNormal(middle);
  ZIMMathVector tangent;
  if (!normal1 || !normal2 || !iEdge->EvalTangent(middle, tangent)) return false;
  const ZIMMathVector matter1 = GetSideInShell(iShell1, iFace1) < 0 ? -*normal1 : *normal1;
  const ZIMMathVector matter2 = GetSideInShell(iShell2, iFace2) < 0 ? -*normal2 : *normal2;
  oAngle = ZIMAngleOfDirection(Dot(Cross(matter1, matter2), tangent), Dot(matter1, matter2));
  return true;
}

void EvalGlobalConvexityOnFace(const ZIMSoftwareConfiguration*, const ZIMEdge* iEdge, const ZIMFace* iFace,
                               short& oConvexity, const ZIMShell* iShell) {
  oConvexity = 0;
  if (!iEdge) return;
  const ZIMCrvLimits limits = GetSampledLimits(iEdge);
  bool bendsToNormal = false, bendsAway = false;
  for (int index = 0; index <= kNbStretches; ++index) {
    double curvature = 0;
    ZIMTopTools::EvalTransversalCurvature(iEdge, GetSample(limits, index), iFace, curvature);
    bendsToNormal |= SignOf(curvature) > 0;
    bendsAway |= SignOf(curvature) < 0;
  }
  oConvexity = static_cast<short>((bendsToNormal - bendsAway) * (GetSideInShell(iShell, iFace) < 0 ? -1 : 1));
}

// Between two edges

namespace {

std::optional<ZIMVertexTurns::Leaving> FindLeaving(const ZIMVertex* iVertex, const ZIMEdge* iEdge, short iPreferredSide,
                                                   bool* oIsSideChosen = nullptr) {
  const std::optional<Branch> branch = FindBranch(iVertex, iEdge, iPreferredSide, oIsSideChosen);
  if (!branch) return std::nullopt;
  return ZIMVertexTurns::Leaving{branch->side, branch->direction};
}

/// The turn from the first edge into the second, as ZIMVertex::EvalSharpness tells it.
short EvalTurn(const std::optional<ZIMVertexTurns::Leaving>& iFirst,
               const std::optional<ZIMVertexTurns::Leaving>& iSecond, double* oAngle, short* oOrientation,
               double iTolerance) {
  if (!iFirst || !iSecond) return kUnknownSharpness;
  const ZIMMathVector arriving = -iFirst->direction;
  const bool isThrough = iFirst->side == kSideUnknown || iSecond->side == kSideUnknown;
  // Asked for the kind alone, it is the verdict of IsParallel to the bit, which takes the lesser of the angle and its
  // difference from pi, as a turn through the vertex does. Any other turn is smooth only below a quarter turn, where
  // the angle is the lesser: one whose cosine is negative is sharp.
  if (!oAngle && !oOrientation && iTolerance < ZIMPIBY2) {
    if (!isThrough && Dot(arriving, iSecond->direction) < 0) return kSharp;
    return arriving.IsParallel(iSecond->direction, iTolerance) ? kSmooth : kSharp;
  }
  double angle = arriving.GetAngleTo(iSecond->direction);
  bool runsOn = (iFirst->side == kSideEnd) != (iSecond->side == kSideEnd);
  // An edge that passes through the vertex is followed the way that turns less.
  if (isThrough && angle > ZIMPIBY2) {
    angle = ZIMPI - angle;
    runsOn = !runsOn;
  }
  if (oAngle) *oAngle = angle;
  if (oOrientation) *oOrientation = runsOn ? 1 : -1;
  return angle <= iTolerance ? kSmooth : kSharp;
}

}  // namespace

short ZIMVertex::EvalSharpness(const ZIMEdge* iEdge1, const ZIMEdge* iEdge2, double* oAngle, short* oOrientation,
                               double iTolerance) const {
  const std::optional<ZIMVertexTurns::Leaving> first = FindLeaving(this, iEdge1, kSideEnd);
  const std::optional<ZIMVertexTurns::Leaving> second = FindLeaving(this, iEdge2, kSideStart);
  return EvalTurn(first, second, oAngle, oOrientation, iTolerance);
}

short ZIMVertexTurns::EvalSharpness(const ZIMEdge* iEdge1, const ZIMEdge* iEdge2, double* oAngle, short* oOrientation,
                                    double iTolerance) {
  // The second may be found into the room of the list, which moves the first: it is copied out before.
  const std::optional<Leaving> first = GetLeaving(iEdge1, kSideEnd);
  return EvalTurn(first, GetLeaving(iEdge2, kSideStart), oAngle, oOrientation, iTolerance);
}

const std::optional<ZIMVertexTurns::Leaving>& ZIMVertexTurns::GetLeaving(const ZIMEdge* iEdge, short iPreferredSide) {
  const auto found = std::ranges::find_if(_Found, [&](const Found& iFound) {
    return iFound.edge == iEdge && (!iFound.isSideChosen || iFound.preferredSide == iPreferredSide);
  });
  if (found != _Found.end()) return found->leaving;
  bool isSideChosen = false;
  std::optional<Leaving> leaving = FindLeaving(_Vertex, iEdge, iPreferredSide, &isSideChosen);
  _Found.push_back({iEdge, iPreferredSide, isSideChosen, leaving});
  return _Found.back().leaving;
}

short ComputeVertexConvexityInFace(const ZIMSoftwareConfiguration* iConfig, const ZIMVertex* iVertex,
                                   const ZIMEdge* iEdge1, const ZIMEdge* iEdge2, const ZIMDomain* iLoop,
                                   const ZIMFace* iFace) {
  // The corner of the face that has the most of the two edges says which of them arrives.
  const auto countEdges = [&](const ZIMFaceCorner& corner) {
    const auto has = [&](const ZIMEdge* edge) { return corner.arriving->cell == edge || corner.leaving->cell == edge; };
    const int count = has(iEdge1) + has(iEdge2);
    return count == 0 ? 0 : 2 * count + (corner.arriving->domain == iLoop);
  };
  const ZIMFaceCorners corners = GetCorners(iVertex, iFace);
  const auto corner = std::ranges::max_element(corners, {}, countEdges);
  if (corner == corners.end() || countEdges(*corner) == 0) return 0;
  if (corner->arriving->cell != iEdge1 && corner->leaving->cell != iEdge2) std::swap(iEdge1, iEdge2);

  const auto arriving = FindBranch(iVertex, iEdge1, static_cast<short>(-corner->arriving->orientation));
  const auto leaving = FindBranch(iVertex, iEdge2, corner->leaving->orientation);
  ZIMMathVector normal;
  if (!arriving || !leaving || !EvalOnCell(iConfig, iVertex, iFace, iFace, kCellDirection, nullptr, &normal)) return 0;
  return GetCornerConvexity(*arriving, *leaving, normal);
}

short ComputeVertexConvexityInFaceHigh(const ZIMSoftwareConfiguration* iConfig, const ZIMBody*,
                                       const ZIMVertex* iVertex, const ZIMFace* iFace) {
  const ZIMFaceCorners corners = GetCorners(iVertex, iFace);
  if (corners.empty()) return 0;
  const auto [arriving, leaving] = corners.front();
  return ComputeVertexConvexityInFace(iConfig, iVertex, static_cast<const ZIMEdge*>(arriving->cell),
                                      static_cast<const ZIMEdge*>(leaving->cell), arriving->domain, iFace);
}
