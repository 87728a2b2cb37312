/*
 * Keeps an ordered list of distinct points and, outside Read, pairs each change of it with Use or
 * Unuse and a note to ZIMShapeEdits. AddPoint is the common way in: it drops nulls and duplicates
 * and replaces a macro point by its members, so that the list never nests. A macro point that
 * takes in a point with a higher tag than its own is also noted in a sorted list held as factory
 * state. GetGainersUpTo answers from that list and prunes it as it goes, and OnRevived puts back
 * what may have been pruned meanwhile.
 */
#include "geometry/ZIMMacroPoint.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMQRXStream.h"
#include "geometry/shape_edits.h"

ZIM_STREAMABLE(ZIMMacroPoint);

namespace {

/// The point's edge curve holds that curve as a component, at any depth.
bool IsOnHolderOf(const ZIMPointOnEdgeCurve& iPoint, const ZIMCurve* iCurve) {
  // The first test leaves out a point directly on the curve, so that the two passes of
  // VisitPointsOnCurve cannot visit the same point twice.
  return iPoint.GetCurve() != iCurve && iPoint.GetEdgeCurve()->IsContaining(iCurve);
}

/// The macro points that have held a point newer than themselves, kept with the factory so that finding them costs
/// what they are, not what the factory holds. One stays until it is found without such a point, or is collected; a
/// revival notes it again. The factory frees an object only when it collects, so that a macro point noted here is
/// reached without a search of the factory's objects until then.
struct Gainers final : ZIMFactoryState {
  struct Gainer {
    int tag;
    ZIMMacroPoint* macroPoint;
  };
  /// In increasing order of tags. A macro point that gains is mostly the newest one, which goes at the end.
  std::vector<Gainer> gainers;

  void Insert(ZIMMacroPoint* iMacroPoint) {
    const int tag = iMacroPoint->GetTag();
    // The last one noted gains again as a rule, while its vertex is being edited.
    if (!gainers.empty() && gainers.back().tag <= tag) {
      // An equal tag adds nothing, so that a macro point stands in the list once.
      if (gainers.back().tag < tag) gainers.push_back({tag, iMacroPoint});
      return;
    }
    // With tags 4 and 9 noted, 6 goes between them here, while 12 would have been appended above.
    // GetGainersUpTo searches by tag and needs this order.
    const auto place = std::ranges::lower_bound(gainers, tag, {}, &Gainer::tag);
    if (place == gainers.end() || place->tag != tag) gainers.insert(place, {tag, iMacroPoint});
  }

  void OnCollect(const ZIMGeoFactory& iFactory) override {
    // Compares the noted pointer without following it, since the collection may have freed the
    // object. The tag must still lead to that same object for the entry to stay.
    std::erase_if(gainers,
                  [&](const Gainer& iGainer) { return iFactory.FindByTag(iGainer.tag) != iGainer.macroPoint; });
  }
};

}  // namespace

ZIMMacroPoint* ZIMGeoFactory::CreateMacroPoint(const std::vector<ZIMPoint*>& iPoints) {
  return Make<ZIMMacroPoint>(std::span<ZIMPoint* const>(iPoints));
}

ZIMMacroPoint* ZIMGeoFactory::CreateMacroPoint(std::initializer_list<ZIMPoint*> iPoints) {
  return Make<ZIMMacroPoint>(std::span<ZIMPoint* const>(iPoints.begin(), iPoints.size()));
}

ZIMMacroPoint::ZIMMacroPoint(ZIMGeoFactory* iFactory, std::span<ZIMPoint* const> iPoints) : ZIMPoint(iFactory) {
  _Points.reserve(iPoints.size());
  // Going through AddPoint applies its rules on nulls, duplicates and macro points here too, so
  // fewer or more points than were reserved may result.
  for (ZIMPoint* point : iPoints) AddPoint(point);
}

void ZIMMacroPoint::AddPoint(ZIMPoint* iPoint) {
  // There is no RequireModifiable here, because gaining a point is legal when frozen. The test
  // against itself also keeps the loop below from walking the very list that it grows.
  if (!iPoint || iPoint == this || IsContaining(iPoint)) return;
  if (const ZIMMacroPoint* macroPoint = ZIMCast<ZIMMacroPoint>(iPoint)) {
    // The recursion is one level deep, as the members are never macro points. A macro point of b
    // and c added to {a, b} leaves {a, b, c}.
    for (ZIMPoint* point : macroPoint->_Points) AddPoint(point);
    return;
  }
  _Points.push_back(iPoint);
  Use(iPoint);
  NoteGain(iPoint);
  ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kRelinked);
}

void ZIMMacroPoint::RemovePoint(ZIMPoint* iPoint) {
  // Tested before the frozen check, so that asking a frozen macro point to remove a point it does
  // not hold has no effect instead of raising.
  if (!IsContaining(iPoint)) return;
  RequireModifiable("Taking out a point");
  std::erase(_Points, iPoint);
  Unuse(iPoint);
  ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kRelinked);
}

bool ZIMMacroPoint::TakeBackPointSince(ZIMPoint* iPoint, int iTag) {
  // With iTag 10, a macro point of tag 5 gives back a point of tag 12 but keeps one of tag 8. A
  // macro point of tag 11 gives back nothing.
  if (!iPoint || GetTag() > iTag || iPoint->GetTag() <= iTag || !IsContaining(iPoint)) return false;
  std::erase(_Points, iPoint);
  Unuse(iPoint);
  ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kRelinked);
  return true;
}

void ZIMMacroPoint::RemovePointsOn(const ZIMCurve* iCurve) {
  // Walks the copy from GetPoints, because RemovePoint erases from _Points and would invalidate an
  // iterator into it.
  for (ZIMPoint* point : GetPoints()) {
    const auto* onCurve = ZIMCast<ZIMPointOnCurve>(point);
    const auto* onEdgeCurve = ZIMCast<ZIMPointOnEdgeCurve>(point);
    if ((onCurve && onCurve->GetCurve() == iCurve) || (onEdgeCurve && IsOnHolderOf(*onEdgeCurve, iCurve))) {
      RemovePoint(point);
    }
  }
}

void ZIMMacroPoint::SetPoints(const std::vector<ZIMPoint*>& iPoints) {
  RequireModifiable("Replacing the points");
  ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kRelinked);
  // Emptying the list first makes the duplicate test of AddPoint look at the new points only. A
  // point in both lists thus gets a fresh Use, which balances its Unuse at the end.
  const ZIMStoredVector<ZIMPoint*> former = std::exchange(_Points, ZIMStoredVector<ZIMPoint*>(GetStorageAllocator()));
  for (ZIMPoint* point : iPoints) {
    if (point != this) {
      AddPoint(point);
    } else {
      // The macro point itself in the input stands for its former points: on {a, b}, the input {c,
      // itself} gives {c, a, b}.
      for (ZIMPoint* own : former) AddPoint(own);
    }
  }
  // The former uses are released only after the new ones are taken, so that a point in both lists
  // does not go unused in between.
  for (ZIMPoint* point : former) Unuse(point);
}

void ZIMMacroPoint::SetPlace(ZIMPoint* iPoint) {
  if (!iPoint || iPoint == this || ZIMCast<ZIMMacroPoint>(iPoint))
    throw ZIMTopObjInternalError("A macro point's place must be a point of its own.");
  // Returns ahead of the frozen check, since nothing would move: a frozen macro point accepts the
  // place it already has.
  if (!_Points.empty() && _Points.front() == iPoint) return;
  RequireModifiable("Moving the place");
  if (!IsContaining(iPoint)) {
    _Points.insert(_Points.begin(), iPoint);
    Use(iPoint);
    NoteGain(iPoint);
  } else {
    const auto found = std::ranges::find(_Points, iPoint);
    // Only the stretch up to the found point turns: in {a, b, c, d}, making c the place gives {c,
    // a, b, d}. The members and their uses stay the same, so neither Use nor NoteGain is needed.
    std::rotate(_Points.begin(), found, found + 1);
  }
  ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kRelinked);
}

std::vector<ZIMMacroPoint*> ZIMMacroPoint::GetGainersUpTo(ZIMGeoFactory* iFactory, int iTag) {
  std::vector<Gainers::Gainer>& noted = iFactory->GetState<Gainers>().gainers;
  // One past the last entry whose tag is at most iTag; the entries from there on are neither
  // looked at nor pruned.
  const auto end = std::ranges::upper_bound(noted, iTag, {}, &Gainers::Gainer::tag);
  std::vector<ZIMMacroPoint*> gainers;
  gainers.reserve(static_cast<std::size_t>(end - noted.begin()));
  // Those that still hold are moved up over those let go, in one pass.
  auto kept = noted.begin();
  for (auto gainer = noted.begin(); gainer != end; ++gainer) {
    ZIMMacroPoint* macroPoint = gainer->macroPoint;
    // A removed macro point may be dropped, because OnRevived notes it again if it comes back.
    if (macroPoint->IsRemoved() || !macroPoint->HoldsNewerPoint()) continue;
    gainers.push_back(macroPoint);
    *kept++ = *gainer;
  }
  // Closes the gap between the kept entries and the untouched newer ones. With tags 3, 5, 8, 12
  // and iTag 8, if 5 holds no newer point any more, then 3, 8 and 12 remain.
  noted.erase(kept, end);
  return gainers;
}

void ZIMMacroPoint::OnRevived() {
  // GetGainersUpTo may have dropped the entry while the object was removed. If it is still there,
  // Insert leaves the list as it is.
  if (HoldsNewerPoint()) GetFactory()->GetState<Gainers>().Insert(this);
}

void ZIMMacroPoint::NoteGain(const ZIMPoint* iPoint) {
  if (iPoint->GetTag() > GetTag()) GetFactory()->GetState<Gainers>().Insert(this);
}

bool ZIMMacroPoint::HoldsNewerPoint() const {
  return std::ranges::any_of(_Points, [&](const ZIMPoint* iPoint) { return iPoint->GetTag() > GetTag(); });
}

std::vector<ZIMPoint*> ZIMMacroPoint::GetPoints() const { return {_Points.begin(), _Points.end()}; }

bool ZIMMacroPoint::IsContaining(const ZIMPoint* iPoint) const {
  return std::ranges::find(_Points, iPoint) != _Points.end();
}

std::vector<ZIMPointOnEdgeCurve*> ZIMMacroPoint::GetPointsOnCurve(const ZIMCurve* iCurve) const {
  std::vector<ZIMPointOnEdgeCurve*> found;
  VisitPointsOnCurve(iCurve, [&](ZIMPointOnEdgeCurve* iPoint) { found.push_back(iPoint); });
  return found;
}

int ZIMMacroPoint::VisitPointsOnCurve(const ZIMCurve* iCurve, ZIMFunctionRef<void(ZIMPointOnEdgeCurve*)> iVisit) const {
  int count = 0;
  // Two passes over the same list put the direct points first, whatever their places among the
  // members.
  for (const bool isDirect : {true, false}) {
    for (ZIMPoint* member : _Points) {
      auto* point = ZIMCast<ZIMPointOnEdgeCurve>(member);
      if (point && (isDirect ? point->GetCurve() == iCurve : IsOnHolderOf(*point, iCurve))) {
        iVisit(point);
        ++count;
      }
    }
  }
  return count;
}

ZIMPointOnEdgeCurve* ZIMMacroPoint::GetPointOnCurve(const ZIMCurve* iCurve) const {
  // One pass finds what VisitPointsOnCurve would visit first: a direct point is returned at once,
  // while the first point on a holder waits in case a direct one follows.
  ZIMPointOnEdgeCurve* onHolder = nullptr;
  for (ZIMPoint* member : _Points) {
    auto* point = ZIMCast<ZIMPointOnEdgeCurve>(member);
    if (!point) continue;
    if (point->GetCurve() == iCurve) return point;
    if (!onHolder && IsOnHolderOf(*point, iCurve)) onHolder = point;
  }
  return onHolder;
}

ZIMPointOnSurface* ZIMMacroPoint::GetPointOnSurface(const ZIMSurface* iSurface) const {
  for (ZIMPoint* member : _Points) {
    auto* point = ZIMCast<ZIMPointOnSurface>(member);
    if (point && point->GetSurface() == iSurface) return point;
  }
  return nullptr;
}

ZIMMathBox ZIMMacroPoint::GetBox() const {
  ZIMMathBox box;
  for (const ZIMPoint* member : _Points) {
    if (const auto* point = ZIMCast<ZIMPointOnEdgeCurve>(member)) {
      // The point of an edge curve is taken on each of its curves, not only at its one position,
      // so that gaps between those curves widen the box.
      for (const ZIMCurveAndParam& pair : point->GetPairs()) box.AddInside(pair.curve->EvalPoint(pair.param));
    } else {
      box.AddInside(member->GetMathPoint());
    }
  }
  return box;
}

ZIMMathPoint ZIMMacroPoint::GetMathPoint() const {
  if (_Points.empty()) throw ZIMGeometricObjectsInternalError("An empty macro point has no position");
  return _Points.front()->GetMathPoint();
}

void ZIMMacroPoint::VisitUsed(const ZIMGeometryVisitor& iVisit) const {
  for (ZIMPoint* point : _Points) iVisit(point);
}

ZIMGeometry* ZIMMacroPoint::Duplicate(const ZIMImages& iImages) const {
  std::vector<ZIMPoint*> points(_Points.begin(), _Points.end());
  // The images replace the pointers in a local copy. The constructor then drops a null image, or
  // one that two points share.
  for (ZIMPoint*& point : points) point = iImages(point);
  return GetFactory()->Make<ZIMMacroPoint>(std::span<ZIMPoint* const>(points));
}

void ZIMMacroPoint::Write(ZIMQRXStream& ioStream) const {
  ioStream.PutInt(GetNbPoints());
  for (const ZIMPoint* point : _Points) ioStream.WriteLink(point);
}

void ZIMMacroPoint::Read(ZIMQRXStream& ioStream) {
  for (int left = ioStream.TakeCount(); left > 0; --left) {
    ZIMPoint* point = ioStream.ReadLink<ZIMPoint>();
    // Holds the stream to what AddPoint guarantees, no nested macro point and no duplicate,
    // because the point is pushed directly.
    ioStream.Require(!point->IsATypeOf(kMacroPointType) && !IsContaining(point));
    _Points.push_back(point);
  }
}
