/*
 * Makes, moves, copies and streams points held as parameters on an edge curve and on curves
 * related to it. The factory functions check their input and give null when it is unusable, while
 * changes to an existing point raise instead. The first pair is the reference: the position and
 * the transfer to unlisted curves start from it, so the list must not be empty. In-place changes
 * are noted to ZIMShapeEdits once the pairs hold their new values.
 */
#include "geometry/ZIMPointOnEdgeCurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXStream.h"
#include "geometry/shape_edits.h"

ZIM_STREAMABLE(ZIMPointOnEdgeCurve);

namespace {

using Pairs = std::vector<ZIMCurveAndParam>;

bool IsUsable(const ZIMCurveAndParam& iPair) { return iPair.curve && std::isfinite(iPair.param.GetValue()); }

// An empty list needs its own test, since all_of accepts it, while GetMathPoint and GetParam read
// the front pair without asking.
bool AreUsable(std::span<const ZIMCurveAndParam> iPairs, const ZIMEdgeCurve* iEdgeCurve) {
  return iEdgeCurve && !iPairs.empty() && std::ranges::all_of(iPairs, IsUsable);
}

void Require(bool iIsUsable) {
  if (!iIsUsable) throw ZIMGeometricObjectsInternalError("A point on an edge curve needs curves and finite parameters");
}

/// Each parameter is made to refer to its curve.
Pairs Seated(Pairs iPairs) {
  // The curve is dereferenced here, so the pairs must have passed AreUsable first, as SetPairs
  // sees to.
  for (ZIMCurveAndParam& pair : iPairs) pair.param = pair.curve->CreateParam(pair.param.GetValue());
  return iPairs;
}

// The test comes before Make because the constructor calls CreateParam on the curve of each pair
// without looking for null.
ZIMPointOnEdgeCurve* MakePoint(ZIMGeoFactory& ioFactory, Pairs iPairs, ZIMEdgeCurve* iEdgeCurve) {
  return AreUsable(iPairs, iEdgeCurve) ? ioFactory.Make<ZIMPointOnEdgeCurve>(std::move(iPairs), iEdgeCurve) : nullptr;
}

/// A point of one pair, which needs no list of its own on the way.
ZIMPointOnEdgeCurve* MakePoint(ZIMGeoFactory& ioFactory, const ZIMCurveAndParam& iPair, ZIMEdgeCurve* iEdgeCurve) {
  const std::span<const ZIMCurveAndParam> pairs(&iPair, 1);
  return AreUsable(pairs, iEdgeCurve) ? ioFactory.Make<ZIMPointOnEdgeCurve>(pairs, iEdgeCurve) : nullptr;
}

}  // namespace

ZIMPointOnEdgeCurve* ZIMGeoFactory::CreatePointOnEdgeCurve(ZIMEdgeCurve* iEdgeCurve, const ZIMCrvParam& iParam) {
  return MakePoint(*this, ZIMCurveAndParam{iEdgeCurve, iParam}, iEdgeCurve);
}

ZIMPointOnEdgeCurve* ZIMGeoFactory::CreatePointOnEdgeCurve(ZIMCurve* iCurve, const ZIMCrvParam& iParam,
                                                           ZIMEdgeCurve* iEdgeCurve) {
  return MakePoint(*this, ZIMCurveAndParam{iCurve, iParam}, iEdgeCurve);
}

ZIMPointOnEdgeCurve* ZIMGeoFactory::CreatePointOnEdgeCurve(const Pairs& iPairs, ZIMEdgeCurve* iEdgeCurve) {
  return MakePoint(*this, iPairs, iEdgeCurve);
}

ZIMPointOnEdgeCurve* ZIMGeoFactory::CreatePointOnEdgeCurve(const ZIMPointOnEdgeCurve* iPoint,
                                                           ZIMEdgeCurve* iEdgeCurve) {
  // Tested up front because GetParam raises for an unrelated curve; this way the caller gets null.
  if (!iPoint || !iEdgeCurve || !iPoint->GetEdgeCurve()->IsRelatedTo(iEdgeCurve)) return nullptr;

  // The pairs that mean something on the new curve are kept; the first fixes the position, so it is always there.
  Pairs pairs;
  // When the new edge curve does not contain the curve of the first pair, that pair is dropped
  // below, and the position would go with it. The parameter carried to iEdgeCurve then takes first
  // place, so that no other kept pair, perhaps across a gap, decides the position.
  if (!iEdgeCurve->IsContaining(iPoint->GetCurrentCurve())) pairs.push_back({iEdgeCurve, iPoint->GetParam(iEdgeCurve)});
  const bool hasOwnPair = !pairs.empty();
  for (const ZIMCurveAndParam& pair : iPoint->GetPairs()) {
    // A pair that the point already has on iEdgeCurve is what GetParam returned above, so keeping
    // it as well would list the curve twice.
    if (iEdgeCurve->IsContaining(pair.curve) && !(hasOwnPair && pair.curve == iEdgeCurve)) pairs.push_back(pair);
  }
  return MakePoint(*this, std::move(pairs), iEdgeCurve);
}

ZIMPointOnEdgeCurve::ZIMPointOnEdgeCurve(ZIMGeoFactory* iFactory, Pairs iPairs, ZIMEdgeCurve* iEdgeCurve)
    : ZIMPointOnEdgeCurve(iFactory, std::span<const ZIMCurveAndParam>(iPairs), iEdgeCurve) {}

ZIMPointOnEdgeCurve::ZIMPointOnEdgeCurve(ZIMGeoFactory* iFactory, std::span<const ZIMCurveAndParam> iPairs,
                                         ZIMEdgeCurve* iEdgeCurve)
    : ZIMPointOnCurve(iFactory, iEdgeCurve) {
  _Pairs.assign(iPairs.begin(), iPairs.end());
  for (ZIMCurveAndParam& pair : _Pairs) pair.param = pair.curve->CreateParam(pair.param.GetValue());
}

ZIMMathPoint ZIMPointOnEdgeCurve::GetMathPoint() const { return GetCurrentCurve()->EvalPoint(_Pairs.front().param); }

ZIMCrvParam ZIMPointOnEdgeCurve::GetParam(const ZIMCurve* iCurve) const {
  for (const ZIMCurveAndParam& pair : _Pairs) {
    if (pair.curve == iCurve) return pair.param;
  }
  // Mostly the curve asked is the edge curve, and the first pair lies on a direct member of it: the transfer up to the
  // edge curve is that member's map alone.
  const ZIMCurveAndParam& first = _Pairs.front();
  if (iCurve == _Curve) {
    if (const ZIMEdgeCurve::Member* member = GetEdgeCurve()->FindMember(first.curve)) {
      // The map leads from the edge curve down to the member, as GetParamOnMember applies it, so
      // going up takes the inverse.
      return iCurve->CreateParam(member->map.Invert(first.param.GetValue()));
    }
  }
  return GetEdgeCurve()->GetEquivalentParam(first.param, first.curve, iCurve);
}

void ZIMPointOnEdgeCurve::AddPair(ZIMCurve* iCurve, const ZIMCrvParam& iParam) {
  Require(IsUsable({iCurve, iParam}));
  const ZIMCrvParam param = iCurve->CreateParam(iParam.GetValue());
  const auto listed = std::ranges::find(_Pairs, iCurve, &ZIMCurveAndParam::curve);
  // A new pair goes to the end and leaves the position alone, so a frozen point need not refuse
  // it. A listed curve with an equal parameter changes nothing and notes nothing.
  if (listed == _Pairs.end()) {
    _Pairs.push_back({iCurve, param});
    Use(iCurve);
    ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kRelinked);
  } else if (listed->param != param) {
    RequireModifiable("Moving a point");
    listed->param = param;
    ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kRelinked);
  }
}

void ZIMPointOnEdgeCurve::SetParam(const ZIMCurve* iCurve, const ZIMCrvParam& iParam) {
  // Setting the parameter that the point has already moves nothing, and a frozen point accepts it.
  if (GetParam(iCurve) == iParam) return;
  RequireModifiable("Moving a point");
  Require(std::isfinite(iParam.GetValue()));
  // The transfers are worked out on a copy, so if one of them raises, the point still has all its
  // old pairs.
  Pairs moved(_Pairs.begin(), _Pairs.end());
  for (ZIMCurveAndParam& pair : moved) pair.param = GetEdgeCurve()->GetEquivalentParam(iParam, iCurve, pair.curve);
  _Pairs.assign(moved.begin(), moved.end());
  ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kRelinked);
}

void ZIMPointOnEdgeCurve::SetPairs(Pairs iPairs, ZIMEdgeCurve* iEdgeCurve) {
  RequireModifiable("Moving a point");
  Require(AreUsable(iPairs, iEdgeCurve));
  const Pairs former(_Pairs.begin(), _Pairs.end());
  const Pairs seated = Seated(std::move(iPairs));
  _Pairs.assign(seated.begin(), seated.end());
  ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kRelinked);
  // The new curves are taken into use before the former ones are let go, so a curve that is in
  // both lists stays in use throughout.
  for (const ZIMCurveAndParam& pair : _Pairs) Use(pair.curve);
  Relink(_Curve, iEdgeCurve);
  for (const ZIMCurveAndParam& pair : former) Unuse(pair.curve);
}

void ZIMPointOnEdgeCurve::VisitUsed(const ZIMGeometryVisitor& iVisit) const {
  iVisit(_Curve);
  for (const ZIMCurveAndParam& pair : _Pairs) iVisit(pair.curve);
}

ZIMGeometry* ZIMPointOnEdgeCurve::Duplicate(const ZIMImages& iImages) const {
  auto* edgeCurve = ZIMCast<ZIMEdgeCurve>(iImages(_Curve));
  Pairs pairs(_Pairs.begin(), _Pairs.end());
  for (ZIMCurveAndParam& pair : pairs) pair.curve = iImages(pair.curve);
  // A null image, or a null edge curve after the cast, raises here instead of reaching the
  // constructor.
  Require(AreUsable(pairs, edgeCurve));
  return GetFactory()->Make<ZIMPointOnEdgeCurve>(std::move(pairs), edgeCurve);
}

void ZIMPointOnEdgeCurve::Write(ZIMQRXStream& ioStream) const {
  ioStream.WriteLink(_Curve);
  ioStream.PutInt(static_cast<int>(_Pairs.size()));
  for (const ZIMCurveAndParam& pair : _Pairs) {
    ioStream.WriteLink(pair.curve);
    ioStream.PutDouble(pair.param.GetValue());
  }
}

void ZIMPointOnEdgeCurve::Read(ZIMQRXStream& ioStream) {
  // Mirrors the order of Write: edge curve, count, then curve and parameter for each pair. The
  // curve must come before its number, because it creates the parameter.
  _Curve = ioStream.ReadLink<ZIMEdgeCurve>();
  _Pairs.resize(ioStream.TakeCount(1));
  for (ZIMCurveAndParam& pair : _Pairs) {
    pair.curve = ioStream.ReadLink<ZIMCurve>();
    pair.param = pair.curve->CreateParam(ioStream.TakeDouble());
  }
}
