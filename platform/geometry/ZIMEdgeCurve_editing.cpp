// Making edge curves, and changing them in place.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/curve_matching.h"
#include "geometry/shape_edits.h"
#include "math/ZIMTolerance.h"

namespace {

using Member = ZIMEdgeCurve::Member;

/// What to do with a curve that has no stretch in common with the leader.
enum class IfApart { kRefuse, kJoinEnds };

// The default map goes with limits taken from the curve itself, so low and high count both as
// values of the edge curve and as values of the member.
Member WithOwnParameter(ZIMCurve* iCurve, const ZIMCrvLimits& iLimits) {
  return {iCurve, {}, iLimits.GetLowValue(), iLimits.GetHighValue()};
}

/// Notes which ends of the edge curve the member reaches.
Member Placed(Member iMember, const ZIMCrvLimits& iLimits) {
  const double resolution = ZIMGetDefaultTolerance().GetResolution();
  // An end within the resolution of the limit counts as reached. With limits 0 to 10, a member
  // over 2 to 10 follows the high end only. ExtendMember later reads these flags to decide whether
  // the member goes along past that end.
  iMember.followsLow = iMember.low <= iLimits.GetLowValue() + resolution;
  iMember.followsHigh = iMember.high >= iLimits.GetHighValue() - resolution;
  return iMember;
}

/// Over the common stretch within the limits, or else anywhere on the leader; ends to ends if there is none.
Member MatchAnyhow(const ZIMCurve& iLeader, const ZIMCrvLimits& iLimits, ZIMCurve* iCurve, short iOrientation) {
  const ZIMComponent component{iCurve, iCurve->GetLimits(), iOrientation};
  std::optional<Member> member = MatchCommonStretch(iLeader, iLimits, component);
  // When the leader's maximal limits equal the given ones, a second search would only repeat the
  // first, so it is skipped.
  if (!member && iLeader.GetMaxLimits() != iLimits)
    member = MatchCommonStretch(iLeader, iLeader.GetMaxLimits(), component);
  return member ? std::move(*member) : MatchEndsToEnds(iLeader, iLimits, component);
}

bool IsUsable(const ZIMComponent& iComponent) {
  // One sum tests both ends: an infinite or NaN end makes it non-finite, and even minus infinity
  // plus infinity gives NaN.
  return iComponent.curve && std::isfinite(iComponent.limits.GetLowValue() + iComponent.limits.GetHighValue());
}

/// The members of an edge curve over these components; none when they are refused.
std::vector<Member> MatchAll(const std::vector<ZIMComponent>& iComponents, IfApart iIfApart) {
  // One unusable component refuses the whole list. The empty result becomes a null edge curve in
  // MakeEdgeCurve and an exception in SetComponents.
  if (iComponents.empty() || !std::ranges::all_of(iComponents, IsUsable)) return {};
  const ZIMComponent& first = iComponents.front();
  const ZIMCrvLimits limits = first.limits.IsEmpty() ? first.curve->GetLimits() : first.limits;

  std::vector<Member> members;
  members.reserve(iComponents.size());
  // The first component leads: it keeps its own parameter, and the later members are matched to it
  // over these limits.
  members.push_back(WithOwnParameter(first.curve, limits));
  for (auto given = iComponents.begin() + 1; given != iComponents.end(); ++given) {
    // Orientations are made relative to the leader. With a leader of -1, a given 1 becomes -1 and
    // a given -1 becomes 1, while 0 stays 0. The cast is needed because negating a short yields an
    // int.
    const auto orientation = static_cast<short>(first.orientation < 0 ? -given->orientation : given->orientation);
    std::optional<Member> member;
    if (!given->limits.IsEmpty()) {
      // Limits given explicitly are matched ends to ends with no search for a common stretch, so
      // IfApart plays no part here.
      member = MatchEndsToEnds(*first.curve, limits, {given->curve, given->limits, orientation});
    } else {
      const ZIMComponent whole{given->curve, given->curve->GetLimits(), orientation};
      member = MatchCommonStretch(*first.curve, limits, whole);
      // Refusing drops the members already matched as well: the caller gets all components or
      // none.
      if (!member && iIfApart == IfApart::kRefuse) return {};
      if (!member) member = MatchEndsToEnds(*first.curve, limits, whole);
    }
    members.push_back(Placed(std::move(*member), limits));
  }
  return members;
}

std::vector<Member> MembersWithOneParameter(const std::vector<ZIMCurve*>& iCurves) {
  std::vector<Member> members;
  members.reserve(iCurves.size());
  for (ZIMCurve* curve : iCurves) {
    if (!curve) return {};
    members.push_back(WithOwnParameter(curve, curve->GetLimits()));
  }
  return members;
}

template <class Kind>
Kind* MakeEdgeCurve(ZIMGeoFactory& ioFactory, std::span<const Member> iMembers) {
  return iMembers.empty() ? nullptr : ioFactory.Make<Kind>(iMembers);
}

/// An edge curve of a few curves that have one parameter, their members made in place; null when a curve is.
template <class Kind, class... Curves>
Kind* MakeWithOneParameter(ZIMGeoFactory& ioFactory, Curves*... iCurves) {
  // The null test has to come before the next statement, which calls GetLimits on each curve.
  if ((!iCurves || ...)) return nullptr;
  const std::array<Member, sizeof...(Curves)> members{WithOwnParameter(iCurves, iCurves->GetLimits())...};
  return MakeEdgeCurve<Kind>(ioFactory, members);
}

}  // namespace

ZIMSimCurve* ZIMGeoFactory::CreateSimCurve(ZIMCurve* iCurve) {
  return MakeWithOneParameter<ZIMSimCurve>(*this, iCurve);
}

ZIMSimCurve* ZIMGeoFactory::CreateSimCurve(const std::vector<ZIMCurve*>& iCurves,
                                           const std::vector<short>& iOrientations) {
  std::vector<ZIMComponent> components(iCurves.size());
  for (std::size_t i = 0; i < iCurves.size(); ++i) {
    components[i].curve = iCurves[i];
    // A list of orientations shorter than the curves leaves the remaining components with their
    // default orientation; surplus entries are ignored.
    if (i < iOrientations.size()) components[i].orientation = iOrientations[i];
  }
  return MakeEdgeCurve<ZIMSimCurve>(*this, MatchAll(components, IfApart::kJoinEnds));
}

ZIMSimCurve* ZIMGeoFactory::CreateSimCurveWithOneParameter(const std::vector<ZIMCurve*>& iCurves) {
  std::vector<Member> members = MembersWithOneParameter(iCurves);
  // The front curve is read only inside the loop. An empty input, or one with a null curve, gives
  // no members, so front() is not reached then.
  for (Member& member : members) member = Placed(std::move(member), iCurves.front()->GetLimits());
  return MakeEdgeCurve<ZIMSimCurve>(*this, members);
}

ZIMIntCurve* ZIMGeoFactory::CreateIntCurve(ZIMPCurve* iOnFirst, ZIMPCurve* iOnSecond) {
  return MakeWithOneParameter<ZIMIntCurve>(*this, iOnFirst, iOnSecond);
}

ZIMMergedCurve* ZIMGeoFactory::CreateMergedCurve(ZIMCurve* iFirst, ZIMCurve* iSecond) {
  std::vector<ZIMComponent> components{{iFirst}};
  // A null second curve is left out here, giving an edge curve of one member. A null first curve
  // stays in the list and makes MatchAll refuse it.
  if (iSecond) components.push_back({iSecond});
  return CreateMergedCurve(components);
}

ZIMMergedCurve* ZIMGeoFactory::CreateMergedCurve(ZIMCurve* iFirst, const ZIMCrvLimits& iFirstLimits, ZIMCurve* iSecond,
                                                 const ZIMCrvLimits& iSecondLimits) {
  // Unlike the overload without limits, this one keeps a null second curve in the list, so that
  // nothing is made.
  return CreateMergedCurve(std::vector<ZIMComponent>{{iFirst, iFirstLimits}, {iSecond, iSecondLimits}});
}

ZIMMergedCurve* ZIMGeoFactory::CreateMergedCurve(const std::vector<ZIMComponent>& iComponents) {
  return MakeEdgeCurve<ZIMMergedCurve>(*this, MatchAll(iComponents, IfApart::kRefuse));
}

void ZIMEdgeCurve::RequireOutside(const ZIMCurve* iCurve) const {
  const ZIMEdgeCurve* nested = ZIMCast<ZIMEdgeCurve>(iCurve);
  // Taking a curve that already contains this one would close a loop, and a walk down nested
  // members, such as the one that gathers leaves for the gap, would not end.
  if (!iCurve || (nested && nested->IsContaining(this))) {
    throw ZIMGeometricObjectsInternalError("A component is null, or contains the edge curve that it is given to");
  }
}

// Throws for a null or enclosing curve, but answers false for one that is already a member, so
// that adding a curve twice changes nothing.
bool ZIMEdgeCurve::CanTake(const ZIMCurve* iCurve) const {
  RequireOutside(iCurve);
  return std::ranges::find(_Members, iCurve, &Member::curve) == _Members.end();
}

void ZIMEdgeCurve::Append(Member iMember) {
  // The pointer is copied first because iMember is moved from in the next statement.
  ZIMCurve* curve = iMember.curve;
  _Members.push_back(Placed(std::move(iMember), GetLimits()));
  Use(curve);
  if (!IsRemoved()) curve->AddParent(this);
  // What a frozen curve takes is frozen with it, so that no component moves under what is kept of the curve.
  if (!IsModifiable()) curve->Freeze();
  ForgetGap();
}

void ZIMEdgeCurve::AddCurve(ZIMCurve* iCurve, short iOrientation) {
  if (CanTake(iCurve)) Append(MatchAnyhow(*Leader(), GetLimits(), iCurve, iOrientation));
}

void ZIMEdgeCurve::AddCurve(const ZIMComponent& iComponent, const ZIMCrvLimits& iOwnLimits) {
  if (!CanTake(iComponent.curve)) return;
  // Empty own limits stand for the whole present range of the edge curve.
  const ZIMCrvLimits limits = iOwnLimits.IsEmpty() ? GetLimits() : iOwnLimits;
  Append(iComponent.limits.IsEmpty() ? MatchAnyhow(*Leader(), limits, iComponent.curve, iComponent.orientation)
                                     : MatchEndsToEnds(*Leader(), limits, iComponent));
}

void ZIMEdgeCurve::AddCurveWithSameParameter(ZIMCurve* iCurve) {
  // No matching is done: the caller must know that the curve already runs with the edge curve's
  // parameter.
  if (CanTake(iCurve)) Append(WithOwnParameter(iCurve, iCurve->GetLimits()));
}

void ZIMEdgeCurve::SetComponents(const std::vector<ZIMComponent>& iComponents) {
  RequireModifiable("Replacing the components");
  // All checks, and the matching itself, come before the first change, so an exception from them
  // leaves the edge curve with its former members.
  for (const ZIMComponent& component : iComponents) RequireOutside(component.curve);
  std::vector<Member> members = MatchAll(iComponents, IfApart::kJoinEnds);
  if (members.empty()) throw ZIMGeometricObjectsInternalError("An edge curve needs a component with finite limits");

  const ZIMCurve* formerReference = GetRefCurve();
  // The former members are copied because assigning the new ones overwrites them, and their links
  // still have to be undone.
  const std::vector<Member> former(_Members.begin(), _Members.end());
  _Members.assign(members.begin(), members.end());
  SetRange(_Members.front().low, _Members.front().high);
  if (!IsRemoved()) {
    // The order matters for a curve in both lists: it is taken into use again before its former
    // use is given up, and its old parent link is removed before the new one is added, so that the
    // removal cannot undo the addition.
    for (const Member& member : _Members) Use(member.curve);
    for (const Member& member : former) member.curve->RemoveParent(this);
    for (const Member& member : _Members) member.curve->AddParent(this);
    for (const Member& member : former) Unuse(member.curve);
  }
  ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kReshaped);
  if (GetRefCurve() != formerReference) RematchParents();
  ForgetGap();
}

void ZIMEdgeCurve::RematchParents() {
  for (ZIMEdgeCurve* parent : GetParents()) {
    ZIMShapeEdits::Note(parent, ZIMShapeEdits::Kind::kReshaped);
    const bool leads = parent->Leader() == this;
    // A parent led by this curve shares its parameter, so it takes over the range and all its
    // other members need new maps. Otherwise only the member that is this curve is matched again.
    if (leads) parent->SetRange(GetStartLimit().GetValue(), GetEndLimit().GetValue());
    const ZIMCrvLimits limits = parent->GetLimits();
    for (auto member = parent->_Members.begin() + 1; member != parent->_Members.end(); ++member) {
      if (leads || member->curve == this) *member = Placed(MatchAnyhow(*parent, limits, member->curve, 0), limits);
    }
    // The parent's own parameter has changed too, so its parents must follow in turn.
    if (leads) parent->RematchParents();
  }
}

void ZIMEdgeCurve::Update() {
  // The components of a frozen curve are frozen too: none can have moved.
  RequireModifiable("Rebuilding the maps");
  for (Member& member : _Members) {
    if (member.map.IsIdentity()) continue;
    // The old map gives the places on the member that correspond to its ends. The new map is built
    // between those same places, so low, high and the follow flags stay valid.
    const ZIMCrvLimits limits(member.map.Apply(member.low), member.map.Apply(member.high));
    const ZIMComponent component{member.curve, limits, member.map.GetOrientation()};
    member.map = MatchEndsToEnds(*Leader(), ZIMCrvLimits(member.low, member.high), component).map;
  }
  _GapSpans = kUnmeasured;
  ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kReshaped);
  NotifyParents(true);
}

void ZIMEdgeCurve::OnComponentChanged(bool iMoved) {
  if (iMoved) {
    Update();
  } else {
    FollowLimits();
  }
}

void ZIMEdgeCurve::ForgetGap() {
  // GetGap compares this mark with the count of spans gained, so the next call for a curve that is
  // not removed measures afresh.
  _GapSpans = kUnmeasured;
  ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kRelinked);
  NotifyParents(false);
}

void ZIMEdgeCurve::SetLimits(const ZIMCrvLimits& iLimits) {
  // The base class must store the limits first, since FollowLimits reads them back.
  ZIMCurve::SetLimits(iLimits);
  FollowLimits();
}

/// Carries the maps as far as the limits and their curves now go.
void ZIMEdgeCurve::FollowLimits() {
  const double low = GetStartLimit().GetValue();
  const double high = GetEndLimit().GetValue();
  for (Member& member : _Members) {
    if (member.map.IsIdentity()) continue;
    // Maps only grow here, and no farther than the member's reach. If low is 0, the member starts
    // at 3 and its reach starts at 1, the map is carried to 1. Narrower limits leave the maps as
    // they are.
    if (low < member.low) ContinueMatch(*Leader(), member, std::max(low, member.GetReach().GetLowValue()));
    if (high > member.high) ContinueMatch(*Leader(), member, std::min(high, member.GetReach().GetHighValue()));
  }
  ForgetGap();
}

bool ZIMEdgeCurve::Extend(const ZIMCrvLimits& iLimits) {
  if (iLimits.IsEmpty()) return false;
  const bool isComplete = Leader()->Extend(iLimits);

  // The range between the old limits and the wanted ones comes into service too.
  ZIMCrvLimits limits = GetLimits();
  // Old limits 0 to 10 and wanted 15 to 20 give 0 to 20. If the maximal limits end at 18, the
  // intersection gives 0 to 18, and adding the old limits back ensures that the range never
  // shrinks.
  limits.AddInside(iLimits);
  limits.SetToIntersection(limits, GetMaxLimits());
  limits.AddInside(GetLimits());
  const auto reached = [&](double iValue) { return std::clamp(iValue, limits.GetLowValue(), limits.GetHighValue()); };

  SetRange(limits.GetLowValue(), limits.GetHighValue());
  // The leader was extended above, so only the others remain. Their success does not affect the
  // returned value, which is the leader's answer.
  for (auto member = _Members.begin() + 1; member != _Members.end(); ++member) {
    ExtendMember(*member, reached(iLimits.GetLowValue()));
    ExtendMember(*member, reached(iLimits.GetHighValue()));
  }
  FollowLimits();
  return isComplete;
}

void ZIMEdgeCurve::ExtendMember(Member& ioMember, double iValue) {
  // For a member over 2 to 10, a value of 1 needs followsLow, 5 is accepted as it lies inside, and
  // 12 needs followsHigh. A member that stopped short of the end goes on only if it stays with the
  // leader.
  const bool follows = iValue < ioMember.low ? ioMember.followsLow : iValue <= ioMember.high || ioMember.followsHigh;
  if (!follows && !StaysWithLeader(*Leader(), ioMember, iValue)) return;

  // The map is carried on over the curve as extended, and may then ask for a little more of it.
  constexpr int kMaxRounds = 4;
  for (int round = 0; round < kMaxRounds; ++round) {
    const double wanted = ioMember.map.Apply(iValue);
    // The nearest value in use, carried through the map, so that the curve is extended from there
    // to the wanted place: for a member over 0 to 10 and a value of 12, from the image of 10.
    const double inside = ioMember.map.Apply(std::clamp(iValue, ioMember.low, ioMember.high));
    ioMember.curve->Extend(ZIMCrvLimits(inside, wanted));
    const ZIMCrvLimits defined = ioMember.curve->GetMaxLimits();
    const bool fallsShort = !defined.IsContaining(ZIMCrvParam(wanted));
    const double last = std::clamp(wanted, defined.GetLowValue(), defined.GetHighValue());
    // If the curve could not be extended far enough, the map is carried only to the edge curve
    // value at which the curve ends.
    ContinueMatch(*Leader(), ioMember, fallsShort ? ioMember.map.Invert(last) : iValue);
    // Once carrying the map on no longer changes the place asked for, another round would ask for
    // the same extension.
    if (ioMember.map.Apply(iValue) == wanted) break;
  }
}
