/*
 * Answers questions about one stretch of a connect's path by turning a parameter of any track into
 * the path's own parameter and evaluating the path there. ToPath and FromPath are the two halves
 * of that conversion, and the limits, transfers, radii and twist zones all pass through one or
 * both. A track that moves along a curve keeps the curve's parameter, so ToPath has to solve for
 * the path parameter; on a surface the two values are the same. Tracks, twists and the closed
 * state are worked out at the first request and kept in mutable members, so const queries may
 * write to the piece.
 */
#include "geoops/connect/ZIMConnectPiece.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ZIMError.h"
#include "base/ZIMPooledAllocator.h"
#include "base/fault_injection.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPoint.h"
#include "geometry/ZIMPointOnCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMSimCurve.h"
#include "geometry/shape_edits.h"
#include "geoops/connect/ZIMBlendCarrier.h"
#include "geoops/connect/ZIMConnectPath.h"
#include "geoops/connect/ZIMSmoothPlaneDirCurve.h"
#include "geoops/connect/connect_tolerances.h"
#include "geoops/connect/support_order.h"
#include "math/roots.h"

namespace {

/// How far beyond a piece a section is sought, as a part of its range.
constexpr double kBeyondPart = 0.1;
constexpr double kTransferTolerance = 1e-9 * kConnectResolution;

}  // namespace

ZIMConnectPiece::ZIMConnectPiece(ZIMGeoFactory* iFactory, ZIMConnectStretch iStretch,
                                 const ZIMSupportOrder& iSupportOrder, std::array<int, 2> iCutIdentifiers)
    : _Factory(iFactory),
      _Stretch(std::move(iStretch)),
      _SupportOrder(iSupportOrder),
      _CutIdentifiers(iCutIdentifiers) {}

// Gives back the one reference that GetTrack took on each track it made; slots never asked for are
// still null.
ZIMConnectPiece::~ZIMConnectPiece() {
  for (const ZIMGeometry* track : _Tracks) {
    if (track) track->Release();
  }
}

// The copy shares the path through its stretch but starts with no tracks, twists or closed state,
// and makes its own on request. The pointer returned is not an owning one: _Copies holds the
// piece, so it lives at least as long as this one.
ZIMConnectPiece* ZIMConnectPiece::Duplicate() {
  _Copies.push_back(std::allocate_shared<ZIMConnectPiece>(ZIMPooledAllocator<ZIMConnectPiece>(), _Factory, _Stretch,
                                                          _SupportOrder, _CutIdentifiers));
  _Copies.back()->_ExactPoints = _ExactPoints;
  return _Copies.back().get();
}

bool ZIMConnectPiece::HasOwnTrack(int iInput) const {
  return iInput >= 0 && iInput < _Stretch.path->GetSystem().GetNbInputs();
}

ZIMGeometry* ZIMConnectPiece::GetInputGeometry(int iInput) const { return GetInput(iInput).GetGeometry(); }

ZIMGeometry* ZIMConnectPiece::GetTrack(int iInput) const {
  if (!HasOwnTrack(iInput) || !_Tracks[iInput]) {
    ZIMGeometry* track = CreateTrack(iInput);
    if (!track) throw ZIMGeometricObjectsInternalError("A track of the connect cannot be built.");
    track->AddRef();
    _Tracks[iInput] = track;
  }
  return _Tracks[iInput];
}

// A point input is its own track. A contact that does not move becomes a point on its edge curve,
// curve or surface, and one that moves becomes a sim curve. A null from the factory is passed on,
// and GetTrack raises for it.
ZIMGeometry* ZIMConnectPiece::CreateTrack(int iInput) const {
  const ZIMConnectInput& input = GetInput(iInput);
  if (input.GetPoint()) return input.GetPoint();
  ZIMEdgeCurve* edge = input.GetEdge().curve;
  ZIMCurve* curve = input.GetCurve();
  if (!_Stretch.trackMoves[iInput]) {
    // The contact is the same all along the stretch, so one evaluation in the middle gives its
    // place. FromPath uses the same middle, which keeps its parameters in step with this point.
    const ZIMSurParam place = input.GetParam(_Stretch.path->EvalPoint(_Stretch.range.GetMiddle()));
    if (edge) return _Factory->CreatePointOnEdgeCurve(edge, edge->CreateParam(place[0]));
    if (curve) return _Factory->CreatePointOnCurve(curve, curve->CreateParam(place[0]));
    return _Factory->CreatePointOnSurface(input.GetSurface(), place);
  }
  if (!curve) return _Factory->CreateSimCurve(_Stretch.path->CreateTrack(_Factory, input, _Stretch.range));
  // A guide given as a curve may be an edge curve, whose reference curve relates the track to it.
  if (!edge) edge = ZIMCast<ZIMEdgeCurve>(curve);
  ZIMSimCurve* track = _Factory->CreateSimCurve(edge ? edge->GetRefCurve() : curve);
  // This must not lead back to GetTrack, whose slot is still empty here. It does not, because a
  // moving track on a curve takes the first return of FromPath, which needs no track.
  if (track) track->SetLimits(GetTrackLimits(iInput));
  return track;
}

// Off a curve the path parameter is used as it is, tied to the track when that moves. Asking for
// it there builds the track if it was not yet made.
ZIMCrvParam ZIMConnectPiece::FromPath(int iInput, double iAlong) const {
  const ZIMConnectInput& input = GetInput(iInput);
  if (RunsOnCurve(iInput)) return input.GetCurve()->CreateParam(input.GetParam(_Stretch.path->EvalPoint(iAlong))[0]);
  // A contact that stays put on its curve (a ball blocked at its guide's end) meets it at the place of its track
  // point all along the piece.
  if (input.GetCurve()) {
    const ZIMConnectNode still = _Stretch.path->Eval(_Stretch.range.GetMiddle());
    return input.GetCurve()->CreateParam(input.GetParam(still.point)[0]);
  }
  const ZIMCurve* track = _Stretch.trackMoves[iInput] ? ZIMCast<ZIMCurve>(GetTrack(iInput)) : nullptr;
  return track ? track->CreateParam(iAlong) : ZIMCrvParam(iAlong);
}

// On a curve this looks for the path parameter at which the input's first unknown equals the one
// asked: first at the two ends, then inside the range, then a little beyond the nearer end.
double ZIMConnectPiece::ToPath(int iInput, const ZIMCrvParam& iParam) const {
  if (!RunsOnCurve(iInput)) return iParam.GetValue();
  const auto [low, high] = _Stretch.range;
  const int unknown = GetInput(iInput).GetFirstUnknown();
  const auto miss = [&](double iAlong) { return _Stretch.path->EvalPoint(iAlong)[unknown] - iParam.GetValue(); };
  const double atLow = miss(low), atHigh = miss(high);
  if (atLow == 0 || atHigh == 0) return atLow == 0 ? low : high;
  // On a uniform path the unknown is linear, so no search is needed, and values beyond the ends
  // extrapolate. With a range of 0 to 10 over curve parameters 2 to 4, asking 2.5 gives misses of
  // -0.5 and 1.5, hence a fraction of 0.25 and the answer 2.5; asking 5 gives 15.
  if (_Stretch.path->IsUniform()) return std::lerp(low, high, atLow / (atLow - atHigh));
  if (const std::optional<double> inside = FindRoot(miss, low, atLow, high, atHigh, kTransferTolerance)) return *inside;

  const int end = std::abs(atLow) < std::abs(atHigh) ? 0 : 1;
  // The factor (2 * end - 1) is -1 at the low end and +1 at the high one. For a range of 0 to 10
  // the search reaches to -1 or to 11.
  const double from = end == 0 ? low : high, beyond = from + (2 * end - 1) * kBeyondPart * (high - low);
  // At a fold the path is not searched beyond its end; only the tolerance check below can still
  // accept the parameter.
  if (_Stretch.cuts[end] != ZIMConnectCut::kFold) {
    if (const std::optional<double> outside =
            FindRoot(miss, std::min(from, beyond), std::max(from, beyond), kTransferTolerance))
      return *outside;
  }
  if (std::abs(miss(from)) <= kConnectResolution) return from;
  throw ZIMGeometricObjectsInternalError("The connect has no section at this parameter of the edge.");
}

ZIMCrvParam ZIMConnectPiece::GetStartParam(int iInput) const { return FromPath(iInput, _Stretch.range.low); }

ZIMCrvParam ZIMConnectPiece::GetEndParam(int iInput) const { return FromPath(iInput, _Stretch.range.high); }

ZIMCrvLimits ZIMConnectPiece::GetTrackLimits(int iInput) const { return {GetStartParam(iInput), GetEndParam(iInput)}; }

// On a curve both ends are needed, since the curve may run against the piece and only comparing
// them tells which is higher.
ZIMCrvParam ZIMConnectPiece::GetTrackLimit(int iInput, bool iHigh) const {
  if (RunsOnCurve(iInput)) {
    const ZIMCrvLimits limits = GetTrackLimits(iInput);
    return iHigh ? limits.GetHigh() : limits.GetLow();
  }
  // Off a curve the ends' values are the range's own, or one and the same, and the limits order them as the range's.
  const bool isReversed = _Stretch.range.high < _Stretch.range.low;
  // For a range from 5 down to 2, isReversed is true, so asking for the high limit takes
  // range.low, which is 5.
  return FromPath(iInput, iHigh != isReversed ? _Stretch.range.high : _Stretch.range.low);
}

ZIMConnectPoint ZIMConnectPiece::GetPoint(double iAlong) const {
  return _Stretch.path->GetSystem().ToConnectPoint(_Stretch.path->EvalPoint(iAlong));
}

ZIMConnectPoint ZIMConnectPiece::GetStartPoint() const { return GetPoint(_Stretch.range.low); }

ZIMConnectPoint ZIMConnectPiece::GetEndPoint() const { return GetPoint(_Stretch.range.high); }

// Input 0 lies on the opposite side from the other inputs, so its sign is flipped.
short ZIMConnectPiece::GetSide(int iInput) const { return iInput == 0 ? -_Stretch.sense : _Stretch.sense; }

bool ZIMConnectPiece::IsClosed() const {
  // A piece this short would have its end sections within the tolerance of each other without
  // coming round, so it counts as open.
  if (HasPointedEnd() || _Stretch.range.GetLength() < 2 * kConnectResolution) return false;
  // The end sections are evaluated on the inputs, and on surfaces alone they stay where they were while those stay.
  const ZIMConnectPath& path = *_Stretch.path;
  const bool isKeepable = path.AreInputsSurfaces();
  if (_IsClosed && isKeepable && path.AreInputsUnchangedSince({_ClosedTime, _ClosedLastTag})) return *_IsClosed;

  // Taken before the sections are read, so that the kept answer is dated no later than the
  // geometry it rests on.
  const ZIMShapeMoment moment = isKeepable ? path.InputsNow() : ZIMShapeMoment{};
  const ZIMSectionPlaces start = _Stretch.path->GetPlaces(_Stretch.range.low);
  const ZIMSectionPlaces end = _Stretch.path->GetPlaces(_Stretch.range.high);
  const bool isClosed =
      std::max({start.contacts[0].DistanceTo(end.contacts[0]), start.contacts[1].DistanceTo(end.contacts[1]),
                start.center.DistanceTo(end.center)}) < kConnectResolution;
  if (isKeepable) {
    _IsClosed = isClosed;
    _ClosedTime = moment.time;
    _ClosedLastTag = moment.lastTag;
  }
  return isClosed;
}

int ZIMConnectPiece::GetNumberOfPoints() const {
  return static_cast<int>(_Stretch.path->GetKnots(_Stretch.range).size());
}

// Goes through the path parameter that both tracks share. Within one track on a curve the value is
// returned unchanged, which spares the search in ToPath and its possible failure.
ZIMCrvParam ZIMConnectPiece::TransferParam(int iFrom, const ZIMCrvParam& iParam, int iTo) const {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  if (iFrom == iTo && RunsOnCurve(iTo)) return GetInput(iTo).GetCurve()->CreateParam(iParam.GetValue());
  return FromPath(iTo, ToPath(iFrom, iParam));
}

double ZIMConnectPiece::GetFilletRadius(int iInput, const ZIMCrvParam& iParam) const {
  return _Stretch.path->GetSection(ToPath(iInput, iParam)).radius;
}

// The list of inputs asked for is not read: oGaps gets one entry for each input of the system, all
// with the path's largest gap.
bool ZIMConnectPiece::ComputeMaxGaps(const std::vector<int>&, std::vector<double>& oGaps) const {
  oGaps.assign(_Stretch.path->GetSystem().GetNbInputs(), _Stretch.path->GetMaxGap());
  return true;
}

std::array<ZIMConnectEnd, 2> ZIMConnectPiece::GetEndStatuses() const {
  return {_Stretch.GetEnd(0).status, _Stretch.GetEnd(1).status};
}

bool ZIMConnectPiece::HasPointedEnd() const { return _Stretch.GetEnd(0).isPointed || _Stretch.GetEnd(1).isPointed; }

ZIMConnectState ZIMConnectPiece::GetState() const {
  return _Stretch.centerMoves ? ZIMConnectState::kRegular : ZIMConnectState::kBlockedSphere;
}

const std::vector<ZIMTwistRange>& ZIMConnectPiece::GetTwists() const {
  if (!_Twists) _Twists = _Stretch.FindTwists();
  return *_Twists;
}

bool ZIMConnectPiece::GetTwistedZones(int iReference, const ZIMCrvParam& iLow, const ZIMCrvParam& iHigh,
                                      std::vector<ZIMConnectTwist>& oZones) const {
  oZones.clear();
  if (GetTwists().empty()) return true;
  const double a = ToPath(iReference, iLow), b = ToPath(iReference, iHigh);
  for (const auto& [kind, range] : GetTwists()) {
    // The two parameters may come in descending path order when the track runs against the piece,
    // hence the min and max. A twist over 2 to 6, asked between 8 and 4, is clipped to 4 to 6.
    const ZIMMathInterval asked{std::max(range.low, std::min(a, b)), std::min(range.high, std::max(a, b))};
    if (asked.GetLength() < kConnectResolution) continue;
    const ZIMCrvLimits limits(FromPath(iReference, asked.low), FromPath(iReference, asked.high));
    oZones.push_back({kind, limits.GetLow(), limits.GetHigh()});
  }
  // The zones were gathered in the path's direction, so a track that runs the other way needs them
  // turned round.
  if (GetTrackOrientation(iReference) < 0) std::ranges::reverse(oZones);
  return true;
}

void ZIMConnectPiece::SetExactPoints(std::span<const ZIMCrvParam> iParams, int iInput) {
  for (const ZIMCrvParam& param : iParams) InsertExactPoint(param, iInput);
}

// Kept as a path parameter, so it no longer depends on the track it was given on. A uniform path
// records none.
void ZIMConnectPiece::InsertExactPoint(const ZIMCrvParam& iParam, int iInput) {
  if (!_Stretch.path->IsUniform()) _ExactPoints.push_back(ToPath(iInput, iParam));
}

void ZIMConnectPiece::SetSmoothingCurve(std::unique_ptr<ZIMSmoothPlaneDirCurve> iCurve) {
  _SmoothingCurve = std::move(iCurve);
}
