/*
 * Turns the two intersection contacts of a link into vertex-on-edge contacts, one per end, each at
 * the vertex that its end already holds. BuildTrack resolves both ends and their owners before it
 * makes anything, so a missing piece or a throw there leaves the driver without a half-made pair.
 */
#include "fillet/vertex_blend/ZIMBlendSmoothTwinLink.h"

#include <memory>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "fillet/vertex_blend/ZIMBlendSmoothEdge.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersect.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersectionContact.h"
#include "fillet/vertex_blend/ZIMBlendSmoothVertexOnEdgeContact.h"
#include "ribbon/model/ribbon_types.h"

namespace {

/// The one owner of the contact that is a blend edge of the corner; throws for none or several.
ZIMBlendSmoothEdge* OwnerInCorner(ZIMListPtrZIMBlendSmoothEdge& iOwners, const ZIMBlendSmoothCorner* iCorner) {
  ZIMBlendSmoothEdge* found = nullptr;
  for (ZIMBlendSmoothEdge* owner : iOwners) {
    // The scan runs on after a match so that a second one is noticed. With owners in corners A, B
    // and A, a search for B finds the middle one and a search for A throws; one edge listed twice
    // also counts as two.
    if (!owner || owner->GetSmoothCorner() != iCorner) continue;
    if (found) ThrowInternalError(kCodeBadArgument);
    found = owner;
  }
  if (!found) ThrowInternalError(kCodeBadArgument);
  return found;
}

}  // namespace

ZIMBlendSmoothTwinLink::ZIMBlendSmoothTwinLink(ZIMBlendSmoothCorner* iCorner, ZIMBlendSmoothIntersectionContact* iFirst,
                                               ZIMBlendSmoothIntersectionContact* iSecond)
    : ZIMBlendSmoothSupportLink(iCorner, iFirst, iSecond) {}

int ZIMBlendSmoothTwinLink::BuildTrack() {
  ZIM_RETURN_IF_NULL(_Corner, 0);
  std::array<ZIMBlendSmoothEdge*, 2> owners{};
  std::array<ZIMBlendSmoothIntersectionContact*, 2> ends{};
  for (int end = 0; end < 2; ++end) {
    ends[end] = dynamic_cast<ZIMBlendSmoothIntersectionContact*>(_Contacts[end]);
    ZIM_RETURN_IF_NULL(ends[end], 0);
    ZIMListPtrZIMBlendSmoothEdge* candidates = ends[end]->GetOwners();
    ZIM_RETURN_IF_NULL(candidates, 0);
    owners[end] = OwnerInCorner(*candidates, _Corner);
  }

  // Each end gets a contact of its own blend edge at the vertex where the two ribbons cross.
  ZIMBlendSmoothIntersect* driver = GetDriver();
  ZIM_RETURN_IF_NULL(driver, 0);
  for (int end = 0; end < 2; ++end) {
    auto made = std::make_unique<ZIMBlendSmoothVertexOnEdgeContact>(owners[end], ends[end]->GetSmoothRib(),
                                                                    ends[end]->GetNupletIndex(), false);
    made->SetVertex(ends[end]->GetVertex());
    // The plain pointer is taken before the move, which leaves made empty; from then on the driver
    // holds the contact and the link only refers to it.
    _Generated[end] = made.get();
    driver->AddSmoothContact(std::move(made));
  }
  return 0;
}
