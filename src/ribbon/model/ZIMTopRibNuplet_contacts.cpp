// How each track leaves its support at the two ends of the section.

#include <algorithm>
#include <cstdint>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/topology_clock.h"

namespace {

/// The first vertex among the hosts that is on the support's border, provided that all the other hosts meet there.
ZIMCell* CommonCorner(const ZIMListPtrZIMCell& iHosts, const ZIMCell* iSupportCell) {
  const auto corner = std::ranges::find_if(
      iHosts, [&](const ZIMCell* iHost) { return ZIMCast<ZIMVertex>(iHost) && iHost->IsOnBoundaryOf(iSupportCell); });
  if (corner == iHosts.end()) return nullptr;
  const auto meetsThere = [&](const ZIMCell* iHost) { return iHost == *corner || (*corner)->IsOnBoundaryOf(iHost); };
  return std::ranges::all_of(iHosts, meetsThere) ? *corner : nullptr;
}

/// The link cell of a vertex that several cells carry. Of two, that of a junction wins, and the other is no longer cut.
ZIMCell* ChooseLinkCell(const ZIMTopRibNuplet& iSection, ZIMVertex* iVertex, ZIMCell* iSupportCell) {
  ZIMTopologicalOperator* topOperator = iSection.GetTopologicalOperator();
  ZIMListPtrZIMCell hosts;
  topOperator->GetAllCellSupports(iVertex, hosts);
  for (int host = 1; hosts.Size() == 2 && host <= 2; ++host) {
    if (!iSection.GetTool()->IsGoodLinkCell(hosts[host])) continue;
    ZIMFace* face = ZIMCast<ZIMFace>(iSupportCell);
    ZIMEdge* other = ZIMCast<ZIMEdge>(hosts[3 - host]);
    if (face && other) topOperator->UnsetCutting(face, other, kSideUnknown, iVertex);
    return hosts[host];
  }
  return CommonCorner(hosts, iSupportCell);
}

/// The latest change of the records of the hosts of the vertex's records, dormant or not. A change of any of them takes
/// a stamp greater than every earlier one, so this moves with it while the vertex's own records stay as they are.
std::uint64_t LatestRecordChangeOfHosts(const ZIMVertex* iVertex) {
  std::uint64_t latest = 0;
  for (const ZIMCutting* record : iVertex->GetGuestCuttings())
    latest = std::max(latest, record->GetHost()->GetGuestRecordStamp());
  return latest;
}

/// Holds a reference on iCell in ioHeld, in place of the one held there.
void Hold(ZIMCell*& ioHeld, ZIMCell* iCell) {
  if (iCell == ioHeld) return;
  if (ioHeld) ioHeld->Release();
  if (iCell) iCell->AddRef();
  ioHeld = iCell;
}

}  // namespace

// Inline in the two forms of GetSupContact, so that each writes the parts where its contact lies.
[[gnu::always_inline]] inline ZIMTopRibNuplet::ContactParts ZIMTopRibNuplet::ReadSupContact(Slot& ioSlot, int iEnd,
                                                                                            ZIMTopRibPropagation iMode,
                                                                                            int iSupport) {
  CachedContact& cached = ioSlot.contacts[iEnd];
  Required(_Tool);

  if (iMode == ZIMTopRibPropagation::kNormal && cached.type != kContactNotComputed) {
    const auto [track, vertex] = ContactEndIn(ioSlot, iEnd);
    ZIMCell* base = Required(SupportIn(ioSlot))->GetSuppCell();
    return {vertex, cached.linkCell, track, base, cached.type, cached.isConfused, cached.upperLinkCell};
  }

  if (ioSlot.keptContacts[iEnd].isSet) {
    // As the border rule would give it again.
    if (const KeptContact* kept = HeldKeptContact(ioSlot, iEnd))
      return {kept->vertex,     kept->linkCell, kept->track,        kept->supportCell,
              kContactOnBorder, false,          kept->upperLinkCell};
  }
  const std::uint64_t clock = ZIMTopologyClock();
  _IsContactFromRecords = false;
  const ContactParts parts = ComputeSupContact(iEnd, iSupport);
  // A cell that is still being built may yet be split or merged away: its contact holds only while nothing changes.
  if (parts.linkCell && parts.linkCell->IsModifiable()) {
    if (_IsContactFromRecords && clock == ZIMTopologyClock()) KeepContact(parts, SlotOf(iSupport).keptContacts[iEnd]);
    return parts;
  }
  SetLinkCellOf(cached, parts.linkCell);
  Hold(cached.upperLinkCell, parts.upperLinkCell);
  cached.type = parts.type;
  cached.isConfused = parts.isConfused;
  return parts;
}

ZIMSupContact ZIMTopRibNuplet::GetSupContact(int iEnd, int iSupport) {
  // Made from its parts where it is returned, rather than made empty and filled.
  const ContactParts parts = ReadSupContact(SlotOf(iSupport), iEnd, ZIMTopRibPropagation::kNormal, iSupport);
  ZIMSupContact contact(parts.endVertex, parts.linkCell, parts.trackCell, parts.baseCell, parts.type);
  if (parts.isConfused) contact.SetLinkCellAsConfused();
  contact.SetUpperLinkCell(parts.upperLinkCell);
  return contact;
}

ZIMCell* ZIMTopRibNuplet::GetContactLinkCell(int iEnd, int iSupport, ZIMTopRibPropagation iMode) {
  ZIMSupContact contact;
  GetSupContact(iEnd, iMode, iSupport, &contact);
  return contact.GetLinkCell();
}

ZIMTopRibNuplet::ContactCells ZIMTopRibNuplet::GetContactCells(int iEnd, int iSupport) {
  const Slot& slot = SlotOf(iSupport);
  const CachedContact& cached = slot.contacts[iEnd];
  Required(_Tool);
  if (cached.type == kContactNotComputed) {
    // The cells that GetSupContact writes from the kept contact, under the same checks.
    if (const KeptContact* kept = HeldKeptContact(slot, iEnd)) return {kept->linkCell, kept->supportCell};
    const ZIMSupContact contact = GetSupContact(iEnd, iSupport);
    return {contact.GetLinkCell(), contact.GetBaseCell()};
  }
  // The cells that GetSupContact writes from the cache.
  return {cached.linkCell, Required(SupportIn(slot))->GetSuppCell()};
}

int ZIMTopRibNuplet::GetContactType(int iEnd, int iSupport) {
  const Slot& slot = SlotOf(iSupport);
  const CachedContact& cached = slot.contacts[iEnd];
  Required(_Tool);
  if (cached.type != kContactNotComputed) return cached.type;
  if (HeldKeptContact(slot, iEnd)) return kContactOnBorder;
  return GetSupContact(iEnd, iSupport).GetContactType();
}

void ZIMTopRibNuplet::GetSupContact(int iEnd, ZIMTopRibPropagation iMode, int iSupport, ZIMSupContact* oContact) {
  Slot& slot = SlotOf(iSupport);
  ZIM_RETURN_IF_NULL(oContact);
  WriteContact(ReadSupContact(slot, iEnd, iMode, iSupport), *oContact);
}

ZIMTopRibNuplet::ContactParts ZIMTopRibNuplet::ComputeSupContact(int iEnd, int iSupport) {
  ZIMTopRibSupport* support = GetSupp(iSupport);
  ZIMCell* supportCell = support->GetSuppCell();
  ZIMCell* track = nullptr;
  ZIMCell* upper = nullptr;
  ZIMVertex* vertex = GetSupportContact(iEnd, iSupport, track);
  ZIMCell* link = vertex ? SupportBrdrContact(iEnd, support, vertex, &upper, iSupport) : nullptr;

  bool isConfused = false;
  if (!link && vertex && supportCell && track &&
      HasLevel(ZIMQRXVersionLevel_Fillet_ContinuePropagAfterConfusion, GetSoftwareConfiguration(),
               "ZIMTopRibNuplet::GetSupContact")) {
    try {
      isConfused = FindConfusdLinkCell(iSupport, vertex, supportCell, support, track, link);
    } catch (const ZIMError&) {
      link = nullptr;
    }
  }

  int type = link ? kContactOnBorder : kContactNoLink;
  if (!link && supportCell && supportCell->GetDimension() <= kEdgeDimension &&
      support->GetSupportType() == kSupportRolling && !IsStillRolling(iEnd, support)) {
    type = kContactOwnCell;
    link = supportCell;
  }

  return {vertex, link, track, supportCell, type, isConfused && link, upper};
}

const ZIMTopRibNuplet::KeptContact* ZIMTopRibNuplet::HeldKeptContact(const Slot& iSlot, int iEnd) const {
  const KeptContact& kept = iSlot.keptContacts[iEnd];
  if (!kept.isSet) return nullptr;
  // The end vertex and track as GetSupportContact gives them; a missing vertex is not the kept one, and the border
  // rule then reports it.
  RequireDirection(iEnd);
  const auto [track, vertex] = ContactEndIn(iSlot, iEnd);
  ZIMCell* supportCell = Required(SupportIn(iSlot))->GetSuppCell();
  if (vertex != kept.vertex || track != kept.track || supportCell != kept.supportCell) return nullptr;
  // A change of the vertex's records or of the support cell's boundary moves these stamps, and the contact is worked
  // out again.
  if (vertex->GetGuestRecordStamp() != kept.vertexRecords || supportCell->GetShapeStamp() != kept.supportShape)
    return nullptr;
  if (kept.isThroughHosts && LatestRecordChangeOfHosts(vertex) != kept.hostRecords) return nullptr;
  // The records hold the link, so it lives; it may have been frozen since, and is then cached as any frozen link.
  if (!kept.linkCell->IsModifiable()) return nullptr;
  return &kept;
}

void ZIMTopRibNuplet::KeepContact(const ContactParts& iParts, KeptContact& oKept) const {
  ZIMVertex* vertex = iParts.endVertex;
  ZIMCell* supportCell = iParts.baseCell;
  oKept = {vertex->GetGuestRecordStamp(),
           supportCell->GetShapeStamp(),
           _IsContactThroughHosts ? LatestRecordChangeOfHosts(vertex) : 0,
           true,
           _IsContactThroughHosts,
           vertex,
           iParts.trackCell,
           supportCell,
           iParts.linkCell,
           iParts.upperLinkCell};
}

void ZIMTopRibNuplet::WriteContact(const ContactParts& iParts, ZIMSupContact& oContact) {
  oContact.SetMasterOperator(nullptr);
  oContact.SetEndVertex(iParts.endVertex);
  oContact.SetLinkCell(iParts.linkCell);
  oContact.SetTrackCell(iParts.trackCell);
  oContact.SetBaseCell(iParts.baseCell);
  oContact.SetContactType(iParts.type);
  if (iParts.isConfused) oContact.SetLinkCellAsConfused();
  oContact.SetUpperLinkCell(iParts.upperLinkCell);
}

ZIMVertex* ZIMTopRibNuplet::GetSupportContact(int iEnd, int iSupport, ZIMCell*& oTrack) {
  oTrack = nullptr;
  RequireDirection(iEnd);
  const Slot& slot = SlotOf(iSupport);
  oTrack = TrackIn(slot);
  if (slot.isVertexTrack || !slot.track) return ZIMCast<ZIMVertex>(oTrack);
  ZIMVertex* vertex = EndVertexIn(slot, iEnd, nullptr);
  if (!vertex) ThrowInternalError(kCodeMissingCell);
  return vertex;
}

ZIMCell* ZIMTopRibNuplet::SupportBrdrContact(int /*iEnd*/, ZIMTopRibSupport* iSupport, ZIMVertex* iVertex,
                                             ZIMCell** oUpperCell, int /*iSupportIndex*/) {
  ZIM_RETURN_IF_NULL(iSupport && iSupport->HasSuppCell() && iVertex, nullptr);
  ZIMCell* supportCell = iSupport->GetSuppCell();
  const bool isTraced = GetTopRibDebug(kCuttingChannel) != nullptr;
  if (isTraced) Trace("ZIMTopRibNuplet::SupportBrdrContact - ContactVertex = ", iVertex->GetTag());

  int nbHosts = 0;
  ZIMCell* upper = nullptr;
  ZIMCell* link = AdvGetCellSupport(GetTopologicalOperator(), iVertex, supportCell, &nbHosts, &upper);
  if (oUpperCell) *oUpperCell = upper;
  // Unless the vertex's own records gave the host, those of their hosts were read too.
  _IsContactThroughHosts = !link || upper;
  // To lie on an edge support is not to leave it.
  if (ZIMCast<ZIMEdge>(supportCell) && ZIMCast<ZIMEdge>(link)) link = nullptr;
  // Of several hosts, the choice asks the tool, and may withdraw a record.
  if (nbHosts >= 2) link = ChooseLinkCell(*this, iVertex, supportCell);
  if (!link && iVertex->IsOnBoundaryOf(supportCell)) link = iVertex;
  _IsContactFromRecords = nbHosts < 2 && link;

  if (isTraced && link) Trace("ZIMTopRibNuplet::SupportBrdrContact - Cellule trouvee ", link->GetTag());
  if (isTraced && !link)
    Trace("ZIMTopRibNuplet::SupportBrdrContact - Sd Echec lecture du pose sur pour vertex ", iVertex->GetTag());
  return link;
}

bool ZIMTopRibNuplet::FindConfusdLinkCell(int iSupport, ZIMVertex* iVertex, ZIMCell* iSupportCell,
                                          ZIMTopRibSupport* iSupportObject, ZIMCell* iTrack, ZIMCell*& oLink) {
  ZIM_RETURN_IF_NULL(iVertex && iSupportCell && iSupportObject && iTrack, false);
  const ZIMEdge* track = ZIMCast<ZIMEdge>(iTrack);
  if (!ZIMCast<ZIMFace>(iSupportCell) || iSupportObject->GetSupportType() != kSupportRolling || !track) return false;

  oLink = nullptr;
  ZIMCell* along = nullptr;
  ZIMEdge* border = IsConfused(iSupport, &along) ? ZIMCast<ZIMEdge>(along) : nullptr;
  if (!border || IsKeepEdge(border)) return true;
  const ZIMPointOnEdgeCurve* onTrack = TopologicalBasic::GetGeometryOn(iVertex, track);
  if (!onTrack) return true;

  // From now on the vertex also lies on the edge that the track runs along.
  ZIMEdgeCurve* curve = border->GetCurve();
  ZIMGeoFactory* factory = GetFactory();
  ZIM_RETURN_IF_NULL(curve && track->GetCurve() && factory && iVertex->GetMacroPoint(), false);
  iVertex->GetMacroPoint()->AddPoint(factory->CreatePointOnEdgeCurve(curve, onTrack->GetParam(curve)));
  oLink = border;
  return true;
}

void ZIMTopRibNuplet::GetAllLinkCellsOnBorder(ZIMVertex* iVertex, ZIMFace* iFace, ZIMListPtrZIMCell& oCells) const {
  oCells.RemoveAll();
  // Each host carries the vertex by a record of its own: a vertex with fewer than two records has fewer than two hosts.
  if (!iVertex || iVertex->GetGuestCuttings().size() < 2) return;
  ZIMListPtrZIMCell hosts;
  GetTopologicalOperator()->GetAllCellSupports(iVertex, hosts);
  if (hosts.Size() < 2) return;
  for (ZIMCell* host : hosts)
    if (host->IsOnBoundaryOf(iFace)) oCells.AppendIfAbsent(host);
}

bool ZIMTopRibNuplet::Contains(int iOtherEnd, ZIMTopRibNuplet* iOther) {
  ZIM_RETURN_IF_NULL(iOther, false);
  if (GetDimension() != iOther->GetDimension()) return false;
  for (int support = 1; support <= GetDimension(); ++support) {
    if (iOther->GetSupContact(iOtherEnd, support).GetEndVertex() == GetEndVertex(-iOtherEnd, support)) return false;
    if (!IncludeEndNuplet(iOtherEnd, iOther, kAtNoEnd, nullptr, nullptr, nullptr, nullptr, true, support)) return false;
  }
  return true;
}

// The cache

void ZIMTopRibNuplet::SetLinkCell(int iEnd, ZIMCell* iCell, int iSupport) {
  SetLinkCellOf(SlotOf(iSupport).contacts[iEnd], iCell);
}

void ZIMTopRibNuplet::SetLinkCellOf(CachedContact& ioCached, ZIMCell* iCell) {
  ZIMCell*& link = ioCached.linkCell;
  if (iCell == link) return;
  if (link && link->IsRemoved()) ZIMQRXnull();
  if (link) link->Release();
  if (iCell) iCell->AddRef();
  link = iCell;
  Hold(ioCached.upperLinkCell, nullptr);
}

void ZIMTopRibNuplet::SetUpperLinkCell(int iEnd, ZIMCell* iCell, int iSupport) {
  Hold(SlotOf(iSupport).contacts[iEnd].upperLinkCell, iCell);
}

void ZIMTopRibNuplet::SetContactType(int iEnd, int iType, int iSupport) {
  CachedContact& cached = SlotOf(iSupport).contacts[iEnd];
  cached.type = iType;
  if (iType != kContactNotComputed) return;
  SetLinkCellOf(cached, nullptr);
  Hold(cached.upperLinkCell, nullptr);
  cached.isConfused = false;
}

void ZIMTopRibNuplet::ReleaseContactCells() {
  for (Slot& slot : _Slots) {
    for (const int end : {kAtEnd, kAtStart}) {
      SetLinkCellOf(slot.contacts[end], nullptr);
      Hold(slot.contacts[end].upperLinkCell, nullptr);
    }
  }
}

void ZIMTopRibNuplet::ForgetContacts(int iSupport) {
  for (const int end : kBothEnds) SetContactType(end, kContactNotComputed, iSupport);
  SlotOf(iSupport).keptContacts = {};
}

void ZIMTopRibNuplet::ClearContact(int iEnd, int iSupport) {
  SetContactType(iEnd, kContactNotComputed, iSupport);
  ClearSupCand(iEnd, iSupport);
}

void ZIMTopRibNuplet::ClearSupCand(int iDirection, int iSupport) {
  if (const auto& candidates = _Candidates[StartElseEnd(iDirection)]) candidates->ClearSupCand(iSupport);
}
