/*
 * Evaluates a circle in the (u, v) plane of a surface, at the angle phase + rate * value, where a
 * negative rate runs it the other way. CreatePCircle turns angles and limits into that form, and
 * SetDefinition stores it and resets what is derived from it. Boxes take one of three ways: a
 * closed form on a plane, a small store in the factory for frozen surfaces, or the general method
 * of ZIMPCurve.
 */
#include "geometry/ZIMPCircle.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/ZIMRecentList.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/kept_spans.h"
#include "geometry/shape_edits.h"
#include "geometry/shape_streaming.h"

ZIM_STREAMABLE(ZIMPCircle);

namespace {

/// The boxes of stretches of p-circles on frozen surfaces last worked out. A fillet made again on the same body lays
/// circles of the same definitions across the same frozen faces, each a p-circle of its own: a stretch's box is a
/// function of the circle's centre, radius, phase and rate, of the stretch's values and of the surface, and holds for
/// another p-circle of the same, bit for bit, as long as the surface is neither reshaped nor relinked.
class KeptCircleBoxes : public ZIMFactoryState {
 public:
  /// The bits of the centre, the radius, the phase, the rate and the stretch's values.
  using Key = std::array<std::uint64_t, 7>;

  static Key MakeKey(const ZIMPCircle& iCircle, const ZIMCrvLimits& iLimits) {
    const ZIMSurParam center = iCircle.GetCenter();
    const double values[] = {center[0],
                             center[1],
                             iCircle.GetRadius(),
                             iCircle.GetPhase(),
                             iCircle.GetRate(),
                             iLimits.GetLowValue(),
                             iLimits.GetHighValue()};
    // The key must have one place for each value, so a value added above without enlarging Key
    // stops the build.
    static_assert(std::size(values) == std::tuple_size_v<Key>);
    Key key;
    // Equal bits are stricter than equal numbers: 0.0 and -0.0 give different keys, which costs a
    // second calculation but never a wrong box.
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = std::bit_cast<std::uint64_t>(values[i]);
    return key;
  }

  // The pointer leads into the list, so it holds only until the next Keep or collection; GetBox
  // copies the box at once.
  const ZIMMathBox* Find(const ZIMSurface* iSurface, const Key& iKey) const {
    for (const Entry& entry : _Entries) {
      if (entry.surface != iSurface || entry.key != iKey) continue;
      // The tag tells the surface from another object at the same address, and the moment tells
      // whether its shape has changed since. A stale match ends the search with null.
      if (entry.surfaceTag != iSurface->GetTag() || ZIMShapeEdits::IsReshapedSince(iSurface, entry.moment) ||
          IsSurfaceRelinkedSince(*iSurface, entry.moment))
        return nullptr;
      return &entry.box;
    }
    return nullptr;
  }

  void Keep(const ZIMSurface* iSurface, const Key& iKey, const ZIMMathBox& iBox) {
    _Entries[_Entries.TakePlace()] = {iSurface, iSurface->GetTag(), ZIMShapeEdits::Now(iSurface), iKey, iBox};
  }

  // A collection may free surfaces whose addresses the entries hold, so all of them go.
  void OnCollect(const ZIMGeoFactory&) override { _Entries.Clear(); }

 private:
  struct Entry {
    const ZIMSurface* surface = nullptr;
    int surfaceTag = 0;
    ZIMShapeMoment moment;
    Key key{};
    ZIMMathBox box;
  };
  /// Enough for the circles that the tracks of a packet lay across frozen faces.
  ZIMRecentList<Entry, 16> _Entries;
};

}  // namespace

ZIMPCircle* ZIMGeoFactory::CreatePCircle(double iRadius, const ZIMSurParam& iCenter, double iStartAngle,
                                         double iEndAngle, ZIMSurface* iSurface) {
  // Without given limits, the parameter is the arc length in (u, v). Radius 2 from angle 0 to pi
  // gives limits 0 to 2 pi, hence a rate of 0.5, one over the radius.
  return CreatePCircle(iRadius, iCenter, iStartAngle, iEndAngle, iSurface,
                       ZIMCrvLimits(iRadius * iStartAngle, iRadius * iEndAngle));
}

ZIMPCircle* ZIMGeoFactory::CreatePCircle(double iRadius, const ZIMSurParam& iCenter, double iStartAngle,
                                         double iEndAngle, ZIMSurface* iSurface, const ZIMCrvLimits& iLimits,
                                         short iSense) {
  if (!iSurface || !IsUsableLength(iRadius) || !IsBounded(iCenter[0]) || !IsBounded(iCenter[1])) return nullptr;
  if (!TurnAround(iStartAngle, iEndAngle, ZIM2PI) || iLimits.IsEmpty() || std::abs(iSense) != 1) return nullptr;
  const double rate = (iEndAngle - iStartAngle) / iLimits.GetLength();
  // The maximal limits span one full turn in the parameter, of length 2 pi / rate: 4 pi at a rate
  // of 0.5.
  const std::optional<ZIMMathInterval> turn = TurnAround(iLimits.GetLowValue(), iLimits.GetHighValue(), ZIM2PI / rate);
  if (!turn) return nullptr;

  // Chosen so that the low limit falls on the start angle: start 1, rate 0.5 and low limit 4 give
  // phase -1, and -1 + 0.5 * 4 = 1. A sense of -1 negates phase and rate, so the angle there
  // becomes -1 and decreases from it.
  const double phase = iStartAngle - rate * iLimits.GetLowValue();
  ZIMPCircle* circle = Make<ZIMPCircle>(
      iSurface,
      ZIMPCircle::Definition{iCenter, iRadius, iSense * phase, iSense * rate, ZIMCrvLimits(turn->low, turn->high)});
  // The constructor sets the range to the whole turn; this narrows it to what was asked.
  circle->SetLimits(iLimits);
  return circle;
}

ZIMPCircle::ZIMPCircle(ZIMGeoFactory* iFactory, ZIMSurface* iSurface, const Definition& iDefinition)
    : ZIMPCurve(iFactory, iSurface) {
  // Must come before SetRange, which reads the turn stored by it.
  SetDefinition(iDefinition);
  SetRange(_Circle.turn.GetLowValue(), _Circle.turn.GetHighValue());
}

void ZIMPCircle::SetDefinition(const Definition& iDefinition) {
  _Circle = iDefinition;
  _AlongU = ZIMSinusoid::Of(_Circle.radius, 0);
  _AlongV = ZIMSinusoid::Of(0, _Circle.radius);
  // Everything derived from the former definition is dropped here, so a change of _Circle has to
  // come through this method. The tables are shared after the reset, as assigning an empty value
  // would undo the sharing.
  _Angles = {};
  _BoxEnds = {};
  _CircleOnPlane.reset();
  ZIMAngleTable* const angles = ZIMGetAngleTable(GetFactory());
  _Angles.Share(angles);
  _BoxEnds.Share(angles);
}

ZIMCrvLimits ZIMPCircle::GetMaxLimits() const {
  return CreateLimits(_Circle.turn.GetLowValue(), _Circle.turn.GetHighValue());
}

ZIMPCrvEvalLocal ZIMPCircle::EvalUVAt(double iValue, int iOrder) const {
  const auto [cosine, sine] = _Angles.Of(AngleAt(iValue));
  const ZIMMathVector2D radial(_Circle.radius * cosine, _Circle.radius * sine);
  ZIMPCrvEvalLocal local{_Circle.center + radial};
  // Each derivative is the one before, turned left by a quarter and scaled by the rate. At radius
  // 2, angle 0 and rate 0.5, the radial (2, 0) gives (0, 1), then (-0.5, 0), then (0, -0.25).
  if (iOrder > 0) local.first = radial.TurnedLeft() * _Circle.rate;
  if (iOrder > 1) local.second = local.first.TurnedLeft() * _Circle.rate;
  if (iOrder > 2) local.third = local.second.TurnedLeft() * _Circle.rate;
  return local;
}

ZIMMathBox ZIMPCircle::GetBox(const ZIMCrvLimits& iLimits) const {
  if (const std::optional<ZIMMathBox> box = GetBoxOnPlane(iLimits)) return *box;
  // Only a frozen surface gets as far as the store; for a modifiable one the box is worked out
  // each time.
  if (iLimits.IsEmpty() || _Surface->IsModifiable()) return ZIMPCurve::GetBox(iLimits);
  KeptCircleBoxes& kept = GetFactory()->GetState<KeptCircleBoxes>();
  const KeptCircleBoxes::Key key = KeptCircleBoxes::MakeKey(*this, iLimits);
  if (const ZIMMathBox* box = kept.Find(_Surface, key)) return *box;
  const ZIMMathBox box = ZIMPCurve::GetBox(iLimits);
  kept.Keep(_Surface, key, box);
  return box;
}

std::optional<ZIMMathBox> ZIMPCircle::GetBoxOnPlane(const ZIMCrvLimits& iLimits) const {
  const ZIMPlane* plane = ZIMCast<ZIMPlane>(_Surface);
  if (!plane) return std::nullopt;
  if (iLimits.IsEmpty()) return ZIMMathBox();
  // The plane carries (u, v) into space by its frame, so that each coordinate of the circle's points is that of its
  // centre and a sinusoid of the angle.
  const auto [from, to] = std::minmax({AngleAt(iLimits.GetLowValue()), AngleAt(iLimits.GetHighValue())});
  const ZIMAngleSpan span(from, to, _BoxEnds);
  const ZIMFrame& frame = plane->GetFrame();
  ZIMMathPoint low = plane->EvalPointAt(_Circle.center[0], _Circle.center[1]);
  ZIMMathPoint high = low;
  for (int axis = 0; axis < 3; ++axis) {
    const ZIMMathInterval range = SinusoidRange(_Circle.radius * frame.x[axis], _Circle.radius * frame.y[axis], span);
    // Low and high both start at the centre and move by the extremes along each axis. With radius
    // 2, frame axes along x and y, and angles 0 to pi, x spans -2 to 2 around the centre, y spans
    // 0 to 2, and z does not move.
    low[axis] += range.low;
    high[axis] += range.high;
  }
  return ZIMMathBox(low, high);
}

ZIMSurLimits ZIMPCircle::GetUVBox(const ZIMCrvLimits& iLimits) const {
  if (iLimits.IsEmpty()) return {};
  const auto [from, to] = std::minmax({AngleAt(iLimits.GetLowValue()), AngleAt(iLimits.GetHighValue())});
  const ZIMAngleSpan span(from, to, _BoxEnds);
  const ZIMMathInterval u = _AlongU.Over(span);
  const ZIMMathInterval v = _AlongV.Over(span);
  return {_Circle.center + ZIMMathVector2D(u.low, v.low), _Circle.center + ZIMMathVector2D(u.high, v.high)};
}

std::optional<ZIMMathCircle> ZIMPCircle::GetMathCircle() const {
  if (_CircleOnPlane) return _CircleOnPlane;
  const ZIMPlane* plane = ZIMCast<ZIMPlane>(_Surface->GetBasicSurface());
  if (!plane) return std::nullopt;
  const ZIMFrame& frame = plane->GetFrame();
  // The second axis is flipped for a negative sense, so that the circle's own angle grows in the
  // direction in which the curve runs.
  const ZIMMathCircle circle({plane->EvalPoint(_Circle.center), frame.x, frame.y * GetSense()}, _Circle.radius);
  // Kept only when the plane is the curve's surface itself; when it is just the basic surface of
  // another, the circle is built anew on each call.
  if (plane == _Surface) _CircleOnPlane = circle;
  return circle;
}

ZIMPCurve* ZIMPCircle::CreateCopyOn(ZIMSurface* iSurface) const {
  // The definition is taken over as it is, with the same (u, v) values on the new surface. A null
  // surface gives null.
  return iSurface ? WithSameRange(GetFactory()->Make<ZIMPCircle>(iSurface, _Circle)) : nullptr;
}

ZIMGeometry* ZIMPCircle::Duplicate(const ZIMImages& iImages) const { return CreateCopyOn(iImages(_Surface)); }

void ZIMPCircle::Write(ZIMQRXStream& ioStream) const {
  ioStream.WriteLink(_Surface);
  WriteSurParam(ioStream, _Circle.center);
  for (double value : {_Circle.radius, _Circle.phase, _Circle.rate}) ioStream.PutDouble(value);
  WriteCrvLimits(ioStream, _Circle.turn);
  WriteRange(ioStream);
}

void ZIMPCircle::Read(ZIMQRXStream& ioStream) {
  _Surface = ioStream.ReadLink<ZIMSurface>();
  // The braces matter: their elements are evaluated from left to right, so the reads follow the
  // order of Write. Arguments of an ordinary call would have no such order.
  SetDefinition({ReadSurParam(ioStream), ReadBounded(ioStream), ReadBounded(ioStream), ReadBounded(ioStream),
                 ReadCrvLimits(ioStream)});
  // The turn must cover 2 pi in angle; the absolute value admits circles of negative sense.
  ZIMQRXStream::Require(IsUsableLength(_Circle.radius) &&
                        IsOneTurn(_Circle.turn.GetLength() * std::abs(_Circle.rate), ZIM2PI));
  ReadRange(ioStream);
}

bool ZIMPCircle::HasSameDefinition(const ZIMCurve& iOther) const {
  const auto& other = static_cast<const ZIMPCircle&>(iOther);
  // The sense is compared through the signs of phase and rate; the turn and the current range take
  // no part.
  return _Surface->HasSameGeometry(other._Surface) &&
         _Circle.center.DistanceTo(other._Circle.center) <= kShapeRounding &&
         IsSameNumber(_Circle.radius, other._Circle.radius) && IsSameNumber(_Circle.phase, other._Circle.phase) &&
         IsSameNumber(_Circle.rate, other._Circle.rate);
}
