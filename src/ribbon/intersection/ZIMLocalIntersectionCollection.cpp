/*
 * Puts each question to the local intersections in the order of insertion and merges their answers
 * into one. The yes/no questions stop at the first answer that settles them, so later entries may
 * not be asked at all. The other calls go on down the list and hand the same arguments to each
 * entry, so what one entry appends stands before what the next one adds.
 */
#include "ribbon/intersection/ZIMLocalIntersectionCollection.h"

ZIMLocalIntersectionCollection::~ZIMLocalIntersectionCollection() = default;

void ZIMLocalIntersectionCollection::AddLocalIntersection(std::unique_ptr<ZIMLocalIntersection> iLocal) {
  _LocalIntersections.push_back(std::move(iLocal));
}

bool ZIMLocalIntersectionCollection::IsRibRibIntersectionNeeded(ZIMRlmRib* iRibbon1, ZIMRlmRib* iRibbon2) {
  for (const std::unique_ptr<ZIMLocalIntersection>& local : _LocalIntersections) {
    ZIM_RETURN_IF_NULL(local, false);
    // One refusal settles it: with the answers true, false, true, the third entry is not asked.
    if (!local->IsRibRibIntersectionNeeded(iRibbon1, iRibbon2)) return false;
  }
  return true;
}

void ZIMLocalIntersectionCollection::IntersectTracks(ZIMBlendRlm* iRelimitation) {
  for (const std::unique_ptr<ZIMLocalIntersection>& local : _LocalIntersections) {
    ZIM_RETURN_IF_NULL(local);
    local->IntersectTracks(iRelimitation);
  }
}

void ZIMLocalIntersectionCollection::CreateIntersectionRibs(std::vector<std::unique_ptr<ZIMRlmRib>>& ioRibs,
                                                            ZIMRawCollint& ioDirections, ZIMRawCollint& ioEndStates) {
  for (const std::unique_ptr<ZIMLocalIntersection>& local : _LocalIntersections) {
    ZIM_RETURN_IF_NULL(local);
    // Each entry has to append to all three lists alike, since a ribbon, its direction and its end
    // state are found by one common position.
    local->CreateIntersectionRib(ioRibs, ioDirections, ioEndStates);
  }
}

void ZIMLocalIntersectionCollection::GetCouples(ZIMListPtrZIMRibContactCouple& ioCouples) {
  for (const std::unique_ptr<ZIMLocalIntersection>& local : _LocalIntersections) {
    ZIM_RETURN_IF_NULL(local);
    local->GetCouples(ioCouples);
  }
}

bool ZIMLocalIntersectionCollection::HasIntersection() const {
  for (const std::unique_ptr<ZIMLocalIntersection>& local : _LocalIntersections) {
    ZIM_RETURN_IF_NULL(local, false);
    // The base class answers true without a virtual call, so a first entry that is not null
    // already decides.
    if (local->HasIntersection()) return true;
  }
  return false;
}

bool ZIMLocalIntersectionCollection::IsContactInvalid(ZIMRibContactCouple* iCouple) {
  for (const std::unique_ptr<ZIMLocalIntersection>& local : _LocalIntersections) {
    ZIM_RETURN_IF_NULL(local, false);
    if (local->IsContactInvalid(iCouple)) return true;
  }
  return false;
}

bool ZIMLocalIntersectionCollection::HasAnIntersectionOnVertex(ZIMVertex* iVertex) {
  for (const std::unique_ptr<ZIMLocalIntersection>& local : _LocalIntersections) {
    ZIM_RETURN_IF_NULL(local, false);
    // A null vertex does not end the loop: each entry reports it and answers false.
    if (local->IsUsingVertex(iVertex)) return true;
  }
  return false;
}
