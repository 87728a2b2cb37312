#include "geometry/shape_edits.h"

#include <algorithm>

#include "geometry/ZIMGeometry.h"

void ZIMShapeEdits::Note(const ZIMGeometry* iObject, Kind iKind) {
  ZIMGeoFactory* factory = iObject ? iObject->GetFactory() : nullptr;
  if (!factory) return;
  ZIMShapeEdits& edits = factory->GetState<ZIMShapeEdits>();
  const Edit edit{++edits._Clock, iObject->GetTag()};
  if (iKind == Kind::kReshaped) Push(edits._Reshaped, edit);
  Push(edits._All, edit);
  if (edits._Changed.size() >= kRelinkedCapacity) {
    edits._Changed.clear();
    edits._Floor = edit.time;
  }
  edits._Changed[edit.tag] = edit.time;
}

ZIMShapeMoment ZIMShapeEdits::Now(const ZIMGeometry* iObject) {
  ZIMGeoFactory* factory = iObject->GetFactory();
  if (!factory) return {};
  return {factory->GetState<ZIMShapeEdits>()._Clock, factory->GetLastTag()};
}

bool ZIMShapeEdits::IsReshapedSince(const ZIMGeometry* iObject, const ZIMShapeMoment& iMoment) {
  ZIMGeoFactory* factory = iObject->GetFactory();
  if (!factory) return true;
  const ZIMShapeEdits& edits = factory->GetState<ZIMShapeEdits>();
  return iMoment.time < edits._Collected || IsTouched(edits._Reshaped, iMoment);
}

bool ZIMShapeEdits::IsAnyChangedSince(const ZIMGeometry* iObject, const ZIMShapeMoment& iMoment) {
  ZIMGeoFactory* factory = iObject->GetFactory();
  if (!factory) return true;
  const ZIMShapeEdits& edits = factory->GetState<ZIMShapeEdits>();
  return iMoment.time < edits._Collected || IsTouched(edits._All, iMoment);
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

bool ZIMShapeEdits::IsRelinkedSince(const ZIMGeometry* iObject, const ZIMShapeMoment& iMoment) {
  if (!iObject) return false;
  ZIMGeoFactory* factory = iObject->GetFactory();
  if (!factory) return true;
  const ZIMShapeEdits& edits = factory->GetState<ZIMShapeEdits>();
  if (iMoment.time < edits._Floor || iMoment.time < edits._Collected) return true;
  const auto found = edits._Changed.find(iObject->GetTag());
  return found != edits._Changed.end() && found->second > iMoment.time;
}

void ZIMShapeEdits::OnCollect(const ZIMGeoFactory&) {
  std::vector<Edit>().swap(_Reshaped);
  std::vector<Edit>().swap(_All);
  std::unordered_map<int, std::uint64_t>().swap(_Changed);
  _Collected = _Clock;
}
