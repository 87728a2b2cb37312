#include "geometry/shape_edits.h"

#include <algorithm>

#include "geometry/ZIMGeometry.h"

namespace {

/// The first reshaping after the last moment asked about, for as long as the list of reshapings stays as it was: the
/// objects that a result read are asked in turn about one moment, renewed for all of them at once, though each took
/// its own last tag. The list is known by the time of its last entry, as each edit is pushed at a time of its own.
struct FirstReshapingAfter : ZIMFactoryState {
  std::uint64_t listEnd = 0;
  std::uint64_t time = 0;
  int tag = 0;
};

/// The surfaces that sweep a curve (see ZIMShapeEdits::AddSweep), made only in a factory that has one: few as they are,
/// they are kept apart from the log, which every change reads.
struct Sweeps : ZIMFactoryState {
  struct Sweep {
    const ZIMGeometry* curve;
    const ZIMGeometry* surface;
  };
  std::vector<Sweep> list;
};

/// The edits that a list makes room for at first: those of an operator on a few edges.
constexpr std::size_t kFirstRoom = 64;

}  // namespace

ZIMShapeEdits::ZIMShapeEdits() { MakeFirstRoom(); }

void ZIMShapeEdits::MakeFirstRoom() {
  _Reshaped.reserve(kFirstRoom);
  _All.reserve(kFirstRoom);
}

void ZIMShapeEdits::Note(const ZIMGeometry* iObject, Kind iKind) {
  ZIMGeoFactory* factory = iObject ? iObject->GetFactory() : nullptr;
  if (!factory) return;
  ZIMShapeEdits& edits = factory->GetState<ZIMShapeEdits>();
  const Edit edit{++edits._Clock, iObject->GetTag()};
  if (iKind == Kind::kReshaped) {
    Push(edits._Reshaped, edit);
    edits._LastReshaping = edit.time;
    // A surface reshaped moves the points of the p-curves on it as much as one that gains spans.
    if (iObject->IsOfAnyKind(ZIMKindBit(kSurfaceType))) _SpansGained.fetch_add(1, std::memory_order_relaxed);
  }
  Push(edits._All, edit);
  // Of the surfaces, only those that may gain spans move their points when relinked. An edge curve relinked has
  // measured its gap anew, which widens where its edges may lie.
  constexpr ZIMKindSet kMovedPlaces = ZIMKindBit(kPointType) | ZIMKindBit(kNurbsSurfaceType) |
                                      ZIMKindBit(kTabulatedCylinderType) | ZIMKindBit(kEdgeCurveType);
  if (!iObject->IsModifiable() && iObject->IsOfAnyKind(kMovedPlaces)) edits._LastFrozenPlaceRelinking = edit.time;
  iObject->_LastShapeEdit = edit.time;
  if (_NbSweeps.load(std::memory_order_relaxed) != 0) TellSweeps(*factory, iObject, iKind);
}

void ZIMShapeEdits::TellSweeps(ZIMGeoFactory& ioFactory, const ZIMGeometry* iCurve, Kind iKind) {
  const std::vector<Sweeps::Sweep>& list = ioFactory.GetState<Sweeps>().list;
  const auto isOfCurve = [&](const Sweeps::Sweep& iSweep) { return iSweep.curve == iCurve; };
  if (std::ranges::none_of(list, isOfCurve)) return;
  // A surface told of the change may change the list, which is small.
  const std::vector<Sweeps::Sweep> sweeps = list;
  for (const Sweeps::Sweep& sweep : sweeps) {
    if (!isOfCurve(sweep)) continue;
    if (iKind == Kind::kReshaped) {
      Note(sweep.surface, Kind::kReshaped);
    } else {
      NoteSpansGained(sweep.surface);
    }
  }
}

void ZIMShapeEdits::AddSweep(const ZIMGeometry* iCurve, const ZIMGeometry* iSurface) {
  ZIMGeoFactory* factory = iSurface->GetFactory();
  if (!factory) return;
  factory->GetState<Sweeps>().list.push_back({iCurve, iSurface});
  _NbSweeps.fetch_add(1, std::memory_order_relaxed);
}

void ZIMShapeEdits::RemoveSweep(const ZIMGeometry* iCurve, const ZIMGeometry* iSurface) {
  ZIMGeoFactory* factory = iSurface->GetFactory();
  if (!factory) return;
  std::vector<Sweeps::Sweep>& list = factory->GetState<Sweeps>().list;
  const auto found = std::ranges::find_if(
      list, [&](const Sweeps::Sweep& iSweep) { return iSweep.curve == iCurve && iSweep.surface == iSurface; });
  if (found == list.end()) return;
  list.erase(found);
  _NbSweeps.fetch_sub(1, std::memory_order_relaxed);
}

void ZIMShapeEdits::NoteSpansGained(const ZIMGeometry* iSurface) {
  NoteGrown(iSurface);
  _SpansGained.fetch_add(1, std::memory_order_relaxed);
}

void ZIMShapeEdits::NoteGrown(const ZIMGeometry* iObject) {
  Note(iObject, Kind::kRelinked);
  ZIMGeoFactory* factory = iObject ? iObject->GetFactory() : nullptr;
  if (!factory) return;
  ZIMShapeEdits& edits = factory->GetState<ZIMShapeEdits>();
  edits._LastGrowth = edits._Clock;
  edits._LastFrozenPlaceRelinking = edits._Clock;
  _Growths.fetch_add(1, std::memory_order_relaxed);
}

ZIMShapeMoment ZIMShapeEdits::Now(const ZIMGeometry* iObject) {
  ZIMGeoFactory* factory = iObject->GetFactory();
  if (!factory) return {};
  return {factory->GetState<ZIMShapeEdits>()._Clock, factory->GetLastTag()};
}

bool ZIMShapeEdits::IsReshapedAfter(ZIMGeoFactory& ioFactory, const ZIMShapeMoment& iMoment) const {
  if (iMoment.time < _Collected) return true;
  if (_Reshaped.empty() || iMoment.time >= _Reshaped.back().time) return false;
  // There is a reshaping after the moment: the first one has the lowest tag of them all.
  FirstReshapingAfter& first = ioFactory.GetState<FirstReshapingAfter>();
  if (first.listEnd != _Reshaped.back().time || first.time != iMoment.time) {
    const auto after = std::ranges::upper_bound(_Reshaped, iMoment.time, {}, &Edit::time);
    first.listEnd = _Reshaped.back().time;
    first.time = iMoment.time;
    first.tag = after->tag;
  }
  return first.tag <= iMoment.lastTag;
}

bool ZIMShapeEdits::IsAnyChangedSince(const ZIMGeometry* iObject, const ZIMShapeMoment& iMoment) {
  ZIMGeoFactory* factory = iObject->GetFactory();
  if (!factory) return true;
  ZIMShapeEdits& edits = factory->GetState<ZIMShapeEdits>();
  if (iMoment.time < edits._Collected) return true;
  if (iMoment.time >= edits._Clock) return false;
  // The cells of a face ask in turn about the moment that the face asked about.
  Answer& last = edits._LastAnswer;
  if (last.clock != edits._Clock || last.time != iMoment.time || last.lastTag != iMoment.lastTag) {
    last = {edits._Clock, iMoment.time, iMoment.lastTag, IsTouched(edits._All, iMoment)};
  }
  return last.isTouched;
}

void ZIMShapeEdits::Push(std::vector<Edit>& ioEdits, const Edit& iEdit) {
  // An earlier edit of a later object tells nothing that this one does not: every moment before it is before this.
  while (!ioEdits.empty() && ioEdits.back().tag >= iEdit.tag) ioEdits.pop_back();
  ioEdits.push_back(iEdit);
  // Folded into one edit of the lowest tag, made now: the moments before it see more than there was, which only has
  // results worked out again.
  if (ioEdits.size() > kListCapacity) ioEdits.assign(1, {iEdit.time, ioEdits.front().tag});
}

bool ZIMShapeEdits::IsTouched(const std::vector<Edit>& iEdits, const ZIMShapeMoment& iMoment) {
  const auto after = std::ranges::upper_bound(iEdits, iMoment.time, {}, &Edit::time);
  return after != iEdits.end() && after->tag <= iMoment.lastTag;
}

void ZIMShapeEdits::OnCollect(const ZIMGeoFactory&) {
  std::vector<Edit>().swap(_Reshaped);
  _LastReshaping = 0;
  std::vector<Edit>().swap(_All);
  MakeFirstRoom();
  _LastAnswer = {};
  _Collected = _Clock;
}
