// A relimitation ribbon near a vertex blend: its contacts in ribbon order, its crossings with its neighbours and the
// room it leaves between the setbacks of two corners.

#include "fillet/vertex_blend/ZIMBlendSmoothIntersectedRib.h"

#include <memory>
#include <optional>
#include <vector>

#include "base/faults.h"
#include "fillet/vertex_blend/ZIMBlendSmoothCorner.h"
#include "fillet/vertex_blend/ZIMBlendSmoothEdge.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersect.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersectionContact.h"
#include "geometry/ZIMGeoFactory.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMIntersectRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"

namespace {

/// The section's track runs along the ribbon with growing parameters (+1) or falling ones (-1).
int DirectionOnTrack(ZIMTopRibNuplet* iNuplet, int iSupport) {
  // The track must be an edge, since the direction is read from its curve; anything else throws.
  ZIMCell* track = iNuplet->GetTrack(iSupport);
  auto* edge = ZIMCast<ZIMEdge>(track);
  if (!edge) ThrowInternalError(kCodeBadArgument);
  // Starts at 0, which is no direction: if the edge leaves it unset, the product below is 0 and
  // the check throws.
  short curveOrientation = 0;
  edge->GetCurve(&curveOrientation);
  // Two reversals cancel out: a curve orientation of -1 on a section of orientation -1 gives +1,
  // while -1 with +1 gives -1.
  const int direction = curveOrientation * iNuplet->GetOrientation();
  if (!IsADirection(direction)) ThrowInternalError(kCodeBadArgument);
  return direction;
}

/// Where the tracks of two relimitation ribbons cross, over their whole lengths on the same supports and without
/// extrapolation: the contact pairs, which the caller owns, with the sections of each ribbon that hold them.
void IntersectTracks(ZIMRlmRib* iRib, ZIMRlmRib* iOtherRib, ZIMContactPairs& oPairs, ZIMRawCollint& oIndices,
                     ZIMRawCollint& oOtherIndices) {
  ZIMIntersectRib intersector(iRib, kForward, 1, iRib->GetSize(), 1, ZIMIntersectRib::kNoSelection);
  intersector.SetVsRib(iOtherRib, kForward, 1, iOtherRib->GetSize(), 1, ZIMIntersectRib::kNoSelection);
  intersector.SetExtrapol(false);
  intersector.SetOnlySameSupport(true);
  intersector.Run(oPairs, oIndices, oOtherIndices);
}

}  // namespace

ZIMBlendSmoothIntersectedRib::ZIMBlendSmoothIntersectedRib(ZIMBlendSmoothIntersect* iSmoothIntersect)
    : _SmoothIntersect(iSmoothIntersect) {}

ZIMBlendSmoothIntersectedRib::~ZIMBlendSmoothIntersectedRib() {
  _SmoothIntersect = nullptr;
  _Rib = nullptr;
  _BlendRib = nullptr;
}

// ---- The ribbon

void ZIMBlendSmoothIntersectedRib::SetRib(ZIMRlmRib* iRib, int iSupport, ZIMBlendRib* iBlendRib, int iBlendSupport) {
  // The ribbon is set once for the life of the object, and a second call throws. A call with a
  // null ribbon stores nothing, so it does not use up that one chance.
  if (_Rib) ThrowInternalError(kCodeBadArgument);
  ZIM_RETURN_IF_NULL(iRib);
  _Rib = iRib;
  _Support = iSupport;
  _BlendRib = iBlendRib;
  _BlendSupport = iBlendSupport;
  _IsClosed = iRib->CheckIfClosed(ZIMTopRibPropagation::kNormal, true, false);
}

ZIMRlmRib* ZIMBlendSmoothIntersectedRib::GetRib() const {
  ZIM_RETURN_IF_NULL(_Rib, nullptr);
  return _Rib;
}

int ZIMBlendSmoothIntersectedRib::GetNupletFromTrack(ZIMCell* iTrack) const {
  ZIM_RETURN_IF_NULL(_Rib, 0);
  // Sections are numbered from 1, which leaves 0 free to mean that no section has this track.
  for (int index = 1; index <= _Rib->GetSize(); ++index)
    if (_Rib->GetNuplet(index)->GetTrack(1) == iTrack) return index;
  return 0;
}

bool ZIMBlendSmoothIntersectedRib::HasCommonSupport(ZIMBlendSmoothIntersectedRib* iOther) const {
  ZIMRlmRib* otherRib = iOther ? iOther->_Rib : nullptr;
  ZIM_RETURN_IF_NULL(_Rib && otherRib, false);
  // Gathers the support cells of this ribbon first, each once, then stops at the first section of
  // the other ribbon that lies on one of them. Each ribbon is read at its own support index.
  ZIMListPtrZIMCell cells;
  for (int index = 1; index <= _Rib->GetSize(); ++index)
    cells.AppendIfAbsent(_Rib->GetNuplet(index)->GetSupp(_Support)->GetSuppCell());
  for (int index = 1; index <= otherRib->GetSize(); ++index)
    if (cells.Contains(otherRib->GetNuplet(index)->GetSupp(iOther->_Support)->GetSuppCell())) return true;
  return false;
}

// ---- Contacts

ZIMBlendSmoothIntersectionContact* ZIMBlendSmoothIntersectedRib::GetContact(int iIndex) const {
  if (iIndex < 1 || iIndex > _Contacts.Size()) ThrowInternalError(kCodeBadArgument);
  return _Contacts[iIndex];
}

// Keeps _Contacts sorted along the ribbon: by section number, then by position on the section's
// track. The new contact goes before the first one that lies after it, or to the end when there is
// none.
void ZIMBlendSmoothIntersectedRib::AddContact(ZIMBlendSmoothIntersectionContact* iContact) {
  ZIM_RETURN_IF_NULL(iContact);
  const int index = iContact->GetNupletIndex();
  std::optional<ZIMCrvParam> param;
  for (int position = 1; position <= _Contacts.Size(); ++position) {
    ZIMBlendSmoothIntersectionContact* existing = _Contacts[position];
    const int existingIndex = existing->GetNupletIndex();
    bool isAfter = existingIndex > index;
    // The parameter of the new contact is computed at most once, and only when another contact
    // shares its section.
    if (existingIndex == index) {
      // On one section, the order of the parameters on its track read in the ribbon's direction.
      if (!param) iContact->GetParam(param.emplace());
      ZIMCrvParam existingParam;
      existing->GetParam(existingParam);
      const int direction = DirectionOnTrack(_Rib->GetNuplet(index), _Support);
      // Example on one section with contacts at 0.3 and 0.6 and a new one at 0.4: with direction
      // +1 the list becomes 0.3, 0.4, 0.6; with -1 it becomes 0.6, 0.4, 0.3. The comparison is
      // strict, so contacts at equal parameters stay in order of arrival.
      isAfter =
          direction > 0 ? existingParam.GetValue() > param->GetValue() : existingParam.GetValue() < param->GetValue();
    }
    if (isAfter) {
      _Contacts.InsertAt(position, iContact);
      return;
    }
  }
  _Contacts.Append(iContact);
}

void ZIMBlendSmoothIntersectedRib::GetContactsOwnedByEdge(
    ZIMBlendSmoothEdge* iEdge, ZIMListPtrZIMBlendSmoothIntersectionContact& ioContacts) const {
  // The contacts are appended in ribbon order, behind whatever the caller's list already holds.
  for (ZIMBlendSmoothIntersectionContact* contact : _Contacts)
    if (contact->IsOwner(iEdge)) ioContacts.Append(contact);
}

// ---- Corners

void ZIMBlendSmoothIntersectedRib::IntersectWithRib(ZIMBlendSmoothIntersectedRib* iOther, ZIMBlendSmoothEdge* iEdge1,
                                                    ZIMBlendSmoothEdge* iEdge2) {
  ZIM_RETURN_IF_NULL(iOther && iEdge1 && iEdge2 && iEdge1->GetSmoothCorner());
  ZIMBlendSmoothCorner* corner = iEdge1->GetSmoothCorner();
  // The tracks of two ribbons are intersected only once. When the same pair comes back, for
  // instance from another corner, the crossings found the first time are reused, with the new
  // edges as further owners.
  if (_IntersectedWith.Contains(iOther)) {
    ShareCrossingsWith(iOther, iEdge1, iEdge2, corner);
    return;
  }

  // Noted on both ribbons, so the pair is recognised whichever of them asks next, and noted before
  // the computation, so a pair without crossings is not computed again.
  _IntersectedWith.Append(iOther);
  iOther->_IntersectedWith.Append(this);

  ZIMRlmRib* rib = GetRib();
  ZIMRlmRib* otherRib = iOther->GetRib();
  ZIM_RETURN_IF_NULL(rib && otherRib && _SmoothIntersect);
  ZIMContactPairs pairs;
  ZIMRawCollint indices, otherIndices;
  IntersectTracks(rib, otherRib, pairs, indices, otherIndices);

  // The pairs are ours: all of them go, also when a crossing cannot be placed on its ribbon.
  std::vector<std::unique_ptr<ZIMContactPair>> owned;
  for (ZIMContactPair* pair : pairs) owned.emplace_back(pair);
  bool isInconsistent = false;
  for (int rank = 1; rank <= pairs.Size(); ++rank) {
    // The lists count from 1 and the vector from 0, hence rank - 1; pairs, indices and
    // otherIndices share the same rank.
    const ZIMContactPair* pair = owned[rank - 1].get();
    // A usable crossing has two contacts that end on the same vertex, one for each ribbon. A null
    // pair, another size, a missing vertex or two different vertices mark the result as
    // inconsistent.
    ZIMVertex* vertex = pair && pair->size() == 2 ? (*pair)[0].GetEndVertex() : nullptr;
    if (!vertex || vertex != (*pair)[1].GetEndVertex()) {
      isInconsistent = true;
      continue;
    }
    AddTwinContacts(iOther, vertex, indices[rank], otherIndices[rank], iEdge1, iEdge2, corner);
  }
  // Thrown only after the loop, so the usable crossings are already registered on both ribbons and
  // known to the corner.
  if (isInconsistent) ThrowInternalError(kCodeBadArgument);
}

void ZIMBlendSmoothIntersectedRib::ShareCrossingsWith(ZIMBlendSmoothIntersectedRib* iOther, ZIMBlendSmoothEdge* iEdge1,
                                                      ZIMBlendSmoothEdge* iEdge2, ZIMBlendSmoothCorner* ioCorner) {
  // Each twin points back at its partner, so this works from either ribbon: crossings made by a
  // call on A with B are found from B through the twins that lie on A. iEdge1 always goes with
  // this ribbon and iEdge2 with iOther.
  for (ZIMBlendSmoothIntersectionContact* contact : _Contacts) {
    ZIMBlendSmoothIntersectionContact* twin = contact->GetTwin();
    if (!twin || twin->GetSmoothRib() != iOther) continue;
    contact->AddOwner(iEdge1);
    twin->AddOwner(iEdge2);
    ioCorner->TwinLinkNotification(contact, twin);
  }
}

void ZIMBlendSmoothIntersectedRib::AddTwinContacts(ZIMBlendSmoothIntersectedRib* iOther, ZIMVertex* iVertex, int iIndex,
                                                   int iOtherIndex, ZIMBlendSmoothEdge* iEdge1,
                                                   ZIMBlendSmoothEdge* iEdge2, ZIMBlendSmoothCorner* ioCorner) {
  // The driver owns both contacts; the ribbons, the twins and the corner only receive plain
  // pointers. The cast gives back the type that was just made, since AddSmoothContact returns the
  // base class.
  auto* contact = static_cast<ZIMBlendSmoothIntersectionContact*>(
      _SmoothIntersect->AddSmoothContact(std::make_unique<ZIMBlendSmoothIntersectionContact>(this, iIndex)));
  auto* twin = static_cast<ZIMBlendSmoothIntersectionContact*>(
      _SmoothIntersect->AddSmoothContact(std::make_unique<ZIMBlendSmoothIntersectionContact>(iOther, iOtherIndex)));
  // Vertex, twin and owner are set before the contacts go onto the ribbons, because AddContact may
  // already ask for a parameter, and before the corner is notified of the pair.
  contact->SetVertex(iVertex);
  twin->SetVertex(iVertex);
  contact->SetTwin(twin);
  twin->SetTwin(contact);
  contact->AddOwner(iEdge1);
  twin->AddOwner(iEdge2);
  AddContact(contact);
  iOther->AddContact(twin);
  ioCorner->TwinLinkNotification(contact, twin);
}

bool ZIMBlendSmoothIntersectedRib::CheckIntegrity(ZIMListPtrZIMBlendSmoothVertexContact& iContacts,
                                                  ZIMRawCollint& iDirections) const {
  if (iContacts.Size() != iDirections.Size()) ThrowInternalError(kCodeBadArgument);
  // Only exactly two contacts are compared; with any other number the ribbon passes.
  if (iContacts.Size() != 2) return true;
  // One contact must have direction +1 and the other -1, in either order; two equal directions are
  // an internal error, not a collision.
  if (iDirections[1] * iDirections[2] != -1 || !IsADirection(iDirections[1])) ThrowInternalError(kCodeBadArgument);

  ZIMBody* body = _SmoothIntersect ? _SmoothIntersect->GetCreationBody() : nullptr;
  ZIMGeoFactory* factory = body ? body->GetFactory() : nullptr;
  // Without a factory there is no resolution to compare with, and the ribbon counts as failed.
  ZIM_RETURN_IF_NULL(factory, false);
  // The contact whose corner lies at the ribbon's low end must come first along the ribbon, or the two corners'
  // setbacks overlap.
  const int low = iDirections[1] > 0 ? 1 : 2;
  // Directions (-1, +1) give low = 2, so the high contact is 3 - 2 = 1; directions (+1, -1) give 1
  // and 2.
  ZIMBlendSmoothVertexContact* lowContact = iContacts[low];
  ZIMBlendSmoothVertexContact* highContact = iContacts[3 - low];
  ZIM_RETURN_IF_NULL(lowContact && highContact, false);
  // A result of 0 fails like a negative one, and false here makes CheckCollisionBetweenCorners
  // report a collision.
  return lowContact->CompareWithContact(highContact, kForward, factory->GetResolution()) > 0;
}
