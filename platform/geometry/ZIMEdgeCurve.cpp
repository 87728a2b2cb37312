// The structure of an edge curve: its components, transfers between them, and its life in the factory.

#include "geometry/ZIMEdgeCurve.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "base/ZIMError.h"
#include "base/ZIMInlineVector.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMQRXStream.h"
#include "geometry/kept_spans.h"

ZIM_STREAMABLE(ZIMSimCurve);
ZIM_STREAMABLE(ZIMIntCurve);
ZIM_STREAMABLE(ZIMMergedCurve);

namespace {

using Member = ZIMEdgeCurve::Member;

/// A stream that nests more curves than this under one edge curve is not one of ours.
constexpr int kMostNestedCurves = 10000;

// The cast is unchecked: the member's curve must be an edge curve. That holds when
// FindMemberHolding returned the member and its curve is not the one sought, since the curve is
// then held deeper.
const ZIMEdgeCurve& Nested(const Member& iMember) { return static_cast<const ZIMEdgeCurve&>(*iMember.curve); }

[[noreturn]] void RaiseUnrelated() {
  throw ZIMGeometricObjectsInternalError("The curve is not related to the edge curve");
}

/// Room for the leaves of an edge curve without an allocation.
constexpr std::size_t kFewLeaves = 8;

/// Visits the leaves depth first, until the visitor answers true.
template <class Visitor>
bool AnyLeaf(const ZIMEdgeCurve& iCurve, const Visitor& iVisit) {
  // A leaf shared by two branches is visited once for each path to it; a visitor that wants no
  // repeats must filter them. A true from any depth ends the whole walk.
  for (const Member& member : iCurve.GetMembers()) {
    const ZIMEdgeCurve* nested = ZIMCast<ZIMEdgeCurve>(member.curve);
    if (nested ? AnyLeaf(*nested, iVisit) : iVisit(member.curve)) return true;
  }
  return false;
}

// The budget is shared by the whole recursion and charged before going down, which also bounds the
// depth. Shared curves are charged on each path. With a budget of 2, three members take it to 1, 0
// and -1, and the third fails.
bool IsWithinBudget(const ZIMEdgeCurve& iCurve, int& ioBudget) {
  for (const Member& member : iCurve.GetMembers()) {
    const ZIMEdgeCurve* nested = ZIMCast<ZIMEdgeCurve>(member.curve);
    if (--ioBudget < 0 || (nested && !IsWithinBudget(*nested, ioBudget))) return false;
  }
  return true;
}

/// The member that is an edge curve holding iHeld at any depth, or null, where no member is iHeld itself. Apart from
/// the search of the direct members, which mostly ends the asking and then needs none of this one's frame.
[[gnu::noinline]] const Member* FindNestedHolder(const ZIMEdgeCurve& iCurve, const ZIMCurve* iHeld) {
  for (const Member& member : iCurve.GetMembers()) {
    const ZIMEdgeCurve* nested = ZIMCast<ZIMEdgeCurve>(member.curve);
    if (nested && nested->IsContaining(iHeld)) return &member;
  }
  return nullptr;
}

/// The first leaf on that surface, depth first; null when there is none.
[[gnu::noinline]] ZIMPCurve* FindFirstLeafOn(const ZIMEdgeCurve& iCurve, const ZIMSurface* iSurface) {
  // This is overwritten at each leaf, so after a walk without success it may hold a p-curve on
  // another surface. It counts only when AnyLeaf answered true.
  ZIMPCurve* pcurve = nullptr;
  const auto isOnSurface = [&](ZIMCurve* iLeaf) {
    pcurve = ZIMCast<ZIMPCurve>(iLeaf);
    return pcurve && pcurve->GetSurface() == iSurface;
  };
  return AnyLeaf(iCurve, isOnSurface) ? pcurve : nullptr;
}

/// The next leaf on that surface after iPrevious, in the order of GetPCurves, each leaf at its first visit, with no
/// list made: an edge curve has a few leaves.
[[gnu::noinline]] ZIMPCurve* FindLeafOnAfter(const ZIMEdgeCurve& iCurve, const ZIMSurface* iSurface,
                                             const ZIMPCurve* iPrevious) {
  // P-curves on every surface are recorded, so that a repeat is never taken for a next leaf. With
  // leaves A, B, A on the surface, asking after B gives null and not A, which would make a
  // caller's loop endless.
  ZIMInlineVector<const ZIMPCurve*, kFewLeaves> met;
  bool isPastPrevious = false;
  ZIMPCurve* next = nullptr;
  AnyLeaf(iCurve, [&](ZIMCurve* iLeaf) {
    ZIMPCurve* pcurve = ZIMCast<ZIMPCurve>(iLeaf);
    if (!pcurve || std::ranges::find(met, pcurve) != met.end()) return false;
    met.push_back(pcurve);
    // This test stands before the flag is set, or iPrevious would be returned as its own
    // successor.
    if (isPastPrevious && pcurve->GetSurface() == iSurface) next = pcurve;
    if (pcurve == iPrevious) isPastPrevious = true;
    return next != nullptr;
  });
  return next;
}

/// A leaf that does not lead may lie on a surface built on this very edge curve.
bool IsLoose(const ZIMStoredVector<Member>& iMembers, const Member& iMember) {
  // The leader is recognised by address, so iMember must be an element of iMembers and not a copy.
  return &iMember != &iMembers.front() && !ZIMCast<ZIMEdgeCurve>(iMember.curve);
}

}  // namespace

ZIMEdgeCurve::ZIMEdgeCurve(ZIMGeoFactory* iFactory, std::span<const Member> iMembers)
    : ZIMCurve(iFactory), _Members(iMembers.begin(), iMembers.end(), GetStorageAllocator()) {
  // At least one member is required, as front() has no meaning on an empty list.
  SetRange(_Members.front().low, _Members.front().high);
}

const Member* ZIMEdgeCurve::FindMemberHolding(const ZIMCurve* iCurve) const {
  // Mostly the curve is a direct member, or the members hold no edge curve to search below.
  if (const Member* direct = FindMember(iCurve)) return direct;
  return FindNestedHolder(*this, iCurve);
}

const ZIMCurve* ZIMEdgeCurve::FindCommonCurve(const ZIMCurve* iCurve) const {
  // The answer is a curve that both contain: iCurve itself, this curve, or something below both.
  // For {A, {B, C}} against {C, D}, neither holds the other, A is not shared, and the search
  // inside {B, C} finds C.
  if (IsContaining(iCurve)) return iCurve;
  const ZIMEdgeCurve* other = ZIMCast<ZIMEdgeCurve>(iCurve);
  if (!other) return nullptr;
  if (other->IsContaining(this)) return this;

  for (const Member& member : _Members) {
    if (other->IsContaining(member.curve)) return member.curve;
    const ZIMEdgeCurve* nested = ZIMCast<ZIMEdgeCurve>(member.curve);
    if (const ZIMCurve* common = nested ? nested->FindCommonCurve(other) : nullptr) return common;
  }
  return nullptr;
}

// Takes a value on this curve to iTarget. Each level down applies one member's map. When iTarget
// is not below, the way leads down to a common curve and then up from it inside iTarget.
double ZIMEdgeCurve::TransferDown(double iValue, const ZIMCurve* iTarget) const {
  if (iTarget == this) return iValue;
  if (const Member* member = FindMemberHolding(iTarget)) {
    const double value = member->map.Apply(iValue);
    return member->curve == iTarget ? value : Nested(*member).TransferDown(value, iTarget);
  }
  const ZIMCurve* common = FindCommonCurve(iTarget);
  if (!common) RaiseUnrelated();
  // The cast cannot give null: a common curve for an iTarget not contained here is found only if
  // iTarget is an edge curve. Both inner calls end, since the common curve is the curve they start
  // from or lies below it.
  return ZIMCast<ZIMEdgeCurve>(iTarget)->TransferUp(TransferDown(iValue, common), common);
}

double ZIMEdgeCurve::TransferUp(double iValue, const ZIMCurve* iSource) const {
  if (iSource == this) return iValue;
  if (const Member* member = FindMemberHolding(iSource)) {
    // The maps are undone from the deepest outwards, the reverse of TransferDown. If the outer map
    // doubles and the inner adds 1, then 3 goes down as 6 and 7, and 7 comes up as 6 and 3.
    return member->map.Invert(member->curve == iSource ? iValue : Nested(*member).TransferUp(iValue, iSource));
  }
  const ZIMCurve* common = FindCommonCurve(iSource);
  if (!common) RaiseUnrelated();
  return TransferUp(ZIMCast<ZIMEdgeCurve>(iSource)->TransferDown(iValue, common), common);
}

double ZIMEdgeCurve::GetEquivalentValue(double iValue, const ZIMCurve* iFrom, const ZIMCurve* iTo) const {
  if (iFrom == iTo) {
    // Equal curves need no transfer, but an unrelated one must still raise as it does on the other
    // paths.
    if (!IsRelatedTo(iTo)) RaiseUnrelated();
    return iValue;
  }
  // Mostly each of the two is this curve or a direct member of it: the transfer is their maps alone, as TransferUp and
  // TransferDown apply them, without a search of the tree.
  const Member* from = iFrom == this ? nullptr : FindMember(iFrom);
  const Member* to = iTo == this ? nullptr : FindMember(iTo);
  // A null pointer alone is ambiguous: it stands for this curve or for one that is not a direct
  // member. The comparisons with this tell them apart, and the second case goes to the full
  // search.
  if ((from || iFrom == this) && (to || iTo == this)) {
    const double value = from ? from->map.Invert(iValue) : iValue;
    return to ? to->map.Apply(value) : value;
  }
  return TransferDown(TransferUp(iValue, iFrom), iTo);
}

ZIMCrvParam ZIMEdgeCurve::GetEquivalentParam(const ZIMCrvParam& iParam, const ZIMCurve* iFrom,
                                             const ZIMCurve* iTo) const {
  const double value = GetEquivalentValue(iParam.GetValue(), iFrom, iTo);
  return iTo->CreateParam(value);
}

ZIMCrvLimits ZIMEdgeCurve::GetEquivalentLimits(const ZIMCrvLimits& iLimits, const ZIMCurve* iFrom,
                                               const ZIMCurve* iTo) const {
  if (iLimits.IsEmpty()) return {};
  return {GetEquivalentParam(iLimits.GetLow(), iFrom, iTo), GetEquivalentParam(iLimits.GetHigh(), iFrom, iTo)};
}

// iContained must be this curve or lie below it, because the result of the search is dereferenced
// without a test. The signs multiply along the path, so two reversals give 1.
short ZIMEdgeCurve::OrientationOfContained(const ZIMCurve* iContained) const {
  if (iContained == this) return 1;
  const Member& member = *FindMemberHolding(iContained);
  const short below = member.curve == iContained ? 1 : Nested(member).OrientationOfContained(iContained);
  return static_cast<short>(member.map.GetOrientation() * below);
}

short ZIMEdgeCurve::GetOrientation(const ZIMCurve* iCurve) const {
  const ZIMCurve* common = FindCommonCurve(iCurve);
  if (!common) return 0;
  // A sign is its own inverse, so the direction of the common curve in each of the two can simply
  // be multiplied, whichever way the comparison is read.
  const short inOther = common == iCurve ? 1 : ZIMCast<ZIMEdgeCurve>(iCurve)->OrientationOfContained(common);
  return static_cast<short>(OrientationOfContained(common) * inOther);
}

ZIMCrvLimits ZIMEdgeCurve::GetLimitsOfMember(const Member& iMember, const ZIMCrvLimits& iLimits) const {
  if (iLimits.IsEmpty()) return {};
  double low = iLimits.GetLowValue();
  double high = iLimits.GetHighValue();
  // The leader is in use everywhere and is never cut. Another member is cut only when the limits
  // pass its matched stretch. With limits 0 to 10, a stretch 2 to 6 that follows only the high
  // end, and a curve defined up to 8 in this parameter, the result comes from 2 to 8.
  if (&iMember != &_Members.front() && (low < iMember.low || high > iMember.high)) {
    const ZIMCrvLimits reach = iMember.GetReach();
    low = std::max(low, reach.GetLowValue());
    high = std::min(high, reach.GetHighValue());
  }
  // Limits wholly outside the reach cross here: 7 to 10 against a reach of 2 to 6 leaves 7 and 6,
  // and so gives empty limits.
  return low <= high ? iMember.curve->CreateLimits(iMember.map.Apply(low), iMember.map.Apply(high)) : ZIMCrvLimits();
}

ZIMCrvLimits ZIMEdgeCurve::Member::GetReach() const {
  const ZIMCrvLimits defined = curve->GetMaxLimits();
  const ZIMCrvLimits mapped(map.Invert(defined.GetLowValue()), map.Invert(defined.GetHighValue()));
  // An end that is followed can only widen the matched stretch, never shrink it; an end that is
  // not followed stays where it was matched.
  return ZIMCrvLimits(followsLow ? std::min(low, mapped.GetLowValue()) : low,
                      followsHigh ? std::max(high, mapped.GetHighValue()) : high);
}

ZIMComponent ZIMEdgeCurve::GetComponent(int iIndex) const {
  if (iIndex < 1 || iIndex > GetNbComponents()) {
    throw ZIMGeometricObjectsInternalError("The edge curve has no component of that index");
  }
  // Index 1 is the leader, stored at position 0. The limits in the answer are empty when the
  // component is out of use over the current limits.
  const Member& member = _Members[iIndex - 1];
  return {member.curve, GetLimitsOfMember(member, GetLimits()), member.map.GetOrientation()};
}

ZIMCrvLimits ZIMEdgeCurve::GetLimitsOn(const ZIMCurve* iCurve) const {
  ZIMCrvLimits limits = GetLimits();
  // For a curve that is not contained the ends are only transferred, with no cut to the stretch of
  // each member.
  if (!IsContaining(iCurve)) return GetEquivalentLimits(limits, this, iCurve);
  // Goes down one level at a time, cutting the limits to each member's reach before they are
  // mapped further. The static_cast holds because a level that is not yet iCurve contains it, and
  // so is an edge curve.
  for (const ZIMCurve* level = this; level != iCurve;) {
    const auto* holder = static_cast<const ZIMEdgeCurve*>(level);
    const Member& member = *holder->FindMemberHolding(iCurve);
    limits = holder->GetLimitsOfMember(member, limits);
    level = member.curve;
  }
  return limits;
}

ZIMPCurve* ZIMEdgeCurve::GetPCurve(const ZIMSurface* iSurface, const ZIMPCurve* iPrevious) const {
  if (iPrevious) return FindLeafOnAfter(*this, iSurface, iPrevious);
  // Mostly the members are the leaves themselves, which the walk meets in their order.
  for (const Member& member : _Members) {
    // The full walk starts again from the first member, which loses nothing: the members passed so
    // far were not on the surface.
    if (ZIMCast<ZIMEdgeCurve>(member.curve)) return FindFirstLeafOn(*this, iSurface);
    ZIMPCurve* pcurve = ZIMCast<ZIMPCurve>(member.curve);
    if (pcurve && pcurve->GetSurface() == iSurface) return pcurve;
  }
  return nullptr;
}

std::pair<ZIMPCurve*, bool> ZIMEdgeCurve::GetFirstPCurve(const ZIMSurface* iSurface) const {
  ZIMPCurve* first = nullptr;
  // Leaves on other surfaces, and the first met again, are passed by: the walk stops at another leaf on the surface.
  const bool hasAnother = AnyLeaf(*this, [&](ZIMCurve* iLeaf) {
    ZIMPCurve* pcurve = ZIMCast<ZIMPCurve>(iLeaf);
    if (!pcurve || pcurve->GetSurface() != iSurface || pcurve == first) return false;
    if (first) return true;
    first = pcurve;
    return false;
  });
  return {first, hasAnother};
}

std::vector<ZIMPCurve*> ZIMEdgeCurve::GetPCurves(const ZIMSurface* iSurface) const {
  std::vector<ZIMPCurve*> found;
  AnyLeaf(*this, [&](ZIMCurve* iLeaf) {
    ZIMPCurve* pcurve = ZIMCast<ZIMPCurve>(iLeaf);
    const bool isWanted = pcurve && (!iSurface || pcurve->GetSurface() == iSurface);
    if (isWanted && std::ranges::find(found, pcurve) == found.end()) found.push_back(pcurve);
    // Answering false at each leaf keeps the walk going to the end.
    return false;
  });
  return found;
}

bool ZIMEdgeCurve::IsSpannedLeafRelinkedSince(std::uint64_t iTime) const {
  return AnyLeaf(*this, [&](const ZIMCurve* iLeaf) {
    const auto* pcurve = ZIMCast<ZIMPCurve>(iLeaf);
    return pcurve && IsSpannedSurfaceRelinkedSince(*pcurve->GetSurface(), iTime);
  });
}

bool ZIMEdgeCurve::IsValid() const {
  const auto isSound = [](const Member& iMember) {
    const ZIMEdgeCurve* nested = ZIMCast<ZIMEdgeCurve>(iMember.curve);
    // Nested curves are asked in turn, so a map that is not monotone, or empty limits, at any
    // depth makes the whole invalid.
    return iMember.map.IsMonotone() && (!nested || nested->IsValid());
  };
  return !GetLimits().IsEmpty() && std::ranges::all_of(_Members, isSound);
}

void ZIMEdgeCurve::VisitUsed(const ZIMGeometryVisitor& iVisit) const {
  for (const Member& member : _Members) iVisit(member.curve);
}

void ZIMEdgeCurve::VisitEssential(const ZIMGeometryVisitor& iVisit) const {
  for (const Member& member : _Members) {
    // The leader and the nested edge curves are essential; other leaves are passed over. Write
    // marks its links by the same test.
    if (!IsLoose(_Members, member)) iVisit(member.curve);
  }
}

void ZIMEdgeCurve::OnRevived() {
  _GapSpans = kUnmeasured;  // It heard nothing from its components while it was removed.
  // Restores the parent links that OnRemoved took away. The two must stay mirror images, one call
  // for each member; the member list itself is kept in between.
  for (const Member& member : _Members) member.curve->AddParent(this);
}

void ZIMEdgeCurve::OnRemoved() {
  _GapSpans = kUnmeasured;
  for (const Member& member : _Members) member.curve->RemoveParent(this);
}

ZIMGeometry* ZIMEdgeCurve::Duplicate(const ZIMImages& iImages) const {
  std::vector<Member> members(_Members.begin(), _Members.end());
  for (Member& member : members) member.curve = iImages(member.curve);
  // The constructor takes the current limits from the first member, so that member must carry the
  // limits of this curve as they are now.
  members.front().low = GetStartLimit().GetValue();
  members.front().high = GetEndLimit().GetValue();

  if (IsATypeOf(kIntCurveType)) return GetFactory()->Make<ZIMIntCurve>(std::move(members));
  if (IsATypeOf(kMergedCurveType)) return GetFactory()->Make<ZIMMergedCurve>(std::move(members));
  // Whatever is neither an intersection nor a merged curve is copied as a ZIMSimCurve.
  return GetFactory()->Make<ZIMSimCurve>(std::move(members));
}

void ZIMEdgeCurve::Write(ZIMQRXStream& ioStream) const {
  ioStream.PutDouble(GetStartLimit().GetValue());
  ioStream.PutDouble(GetEndLimit().GetValue());
  ioStream.PutInt(GetNbComponents());
  // The leader is written as a link alone. Its map is the identity and its stretch is given by the
  // two limits above, from which Read fills it.
  ioStream.WriteLink(Leader());
  for (auto member = _Members.begin() + 1; member != _Members.end(); ++member) {
    // The flag precedes the link because Read must know which kind of link to take before it takes
    // it.
    ioStream.PutInt(IsLoose(_Members, *member));
    ioStream.WriteLink(member->curve);
    member->map.Write(ioStream);
    ioStream.PutDouble(member->low);
    ioStream.PutDouble(member->high);
    ioStream.PutInt(member->followsLow);
    ioStream.PutInt(member->followsHigh);
  }
}

void ZIMEdgeCurve::Read(ZIMQRXStream& ioStream) {
  const double low = ioStream.TakeDouble();
  const double high = ioStream.TakeDouble();
  // The comparison is also false for a NaN, so such limits are refused too.
  ioStream.Require(low <= high);
  SetRange(low, high);
  _Members.resize(ioStream.TakeCount(1));
  // The leader is filled first and the list has its final size, since IsLoose compares addresses
  // with the front member.
  _Members.front() = {ioStream.ReadLink<ZIMCurve>(), {}, low, high};
  for (auto member = _Members.begin() + 1; member != _Members.end(); ++member) {
    const bool isLoose = ioStream.TakeInt(0, 1);
    member->curve = isLoose ? ioStream.ReadLooseLink<ZIMCurve>() : ioStream.ReadLink<ZIMCurve>();
    member->map.Read(ioStream);
    member->low = ioStream.TakeDouble();
    member->high = ioStream.TakeDouble();
    member->followsLow = ioStream.TakeInt(0, 1);
    member->followsHigh = ioStream.TakeInt(0, 1);
    // The flag must agree with the curve that was actually read: one that marks an edge curve as
    // loose, or another leaf as not loose, is refused.
    ioStream.Require(member->curve && isLoose == IsLoose(_Members, *member) && member->low <= member->high);
  }
  int budget = kMostNestedCurves;
  // Counted by paths and not by distinct curves: a few curves that each list the next one twice
  // double the walk at every level, though the stream is short.
  ioStream.Require(IsWithinBudget(*this, budget));
}

void ZIMEdgeCurveIterator::SetLeafScan(bool iLeafScan) {
  _LeafScan = iLeafScan;
  // Emptying the entries makes the following Next gather again, so components added in the
  // meantime are then seen.
  _Entries.clear();
  _Position = 0;
}

ZIMCurve* ZIMEdgeCurveIterator::Next(short* oOrientation) {
  // The whole list is gathered at the first call and only read afterwards. Without a curve it
  // stays empty, and the answer is null.
  if (_Entries.empty() && _Curve) Gather(*_Curve, 1);
  if (_Position == _Entries.size()) return nullptr;
  const Entry& entry = _Entries[_Position++];
  if (oOrientation) *oOrientation = entry.orientation;
  return entry.curve;
}

void ZIMEdgeCurveIterator::Gather(const ZIMEdgeCurve& iCurve, short iOrientation) {
  for (const Member& member : iCurve.GetMembers()) {
    // The sign builds up along the path, so a leaf reversed inside a reversed component comes out
    // as 1.
    const auto orientation = static_cast<short>(iOrientation * member.map.GetOrientation());
    if (_LeafScan && ZIMCast<ZIMEdgeCurve>(member.curve)) {
      Gather(Nested(member), orientation);
    } else if (_Repetitions || std::ranges::find(_Entries, member.curve, &Entry::curve) == _Entries.end()) {
      _Entries.push_back({member.curve, orientation});
    }
  }
}
