// What a ribbon does round the continuity test of a joint, and the score that tells two solutions apart.

#include <algorithm>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/propagation/connection.h"
#include "ribbon/propagation/continuity.h"
#include "ribbon/utilities/debug_display.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"

namespace {

// A null section answers false, so a caller can pass one untested. Both conditions must hold: a
// transition with even one track that is not a vertex does not count.
bool IsDegenerateTransition(ZIMTopRibNuplet* iNuplet) {
  return iNuplet && iNuplet->IsTransition() && iNuplet->AreAllTracksVertices();
}

/// The track crosses a face to its border, and the next one starts on another face, at another vertex, without a link.
bool MissesBorder(const ZIMSupContact& iPrevious, const ZIMSupContact& iEnd, const ZIMSupContact& iNext) {
  // Base cells that are not faces cast to null and make the answer false. The previous contact
  // must lie off the border on the same face as the end contact, which shows that the track
  // reached the border within that face rather than running along it.
  const ZIMFace* face = ZIMCast<ZIMFace>(iPrevious.GetBaseCell());
  const ZIMFace* nextFace = ZIMCast<ZIMFace>(iNext.GetBaseCell());
  return !iPrevious.IsOnBorder() && face && face == iEnd.GetBaseCell() && nextFace && nextFace != face &&
         !iNext.GetLinkCell() && iEnd.GetLinkCell() && iNext.GetEndVertex() != iEnd.GetEndVertex();
}

/// Whether the first two supports are fillets that have a support in common.
bool LiesOnRelatedFillets(ZIMTopRibNuplet& iNuplet) {
  // Gives null for a support without a cell or with a geometry other than a fillet, and either one
  // ends the test with false.
  const auto filletOf = [&](int iSupport) {
    const ZIMCell* cell = iNuplet.GetSupp(iSupport)->GetSuppCell();
    return cell ? ZIMCast<ZIMFilletSurface>(cell->GetGeometry()) : nullptr;
  };
  const ZIMFilletSurface* first = filletOf(1);
  const ZIMFilletSurface* second = filletOf(2);
  if (!first || !second) return false;
  // A shared support may be element 0 of one fillet and element 1 of the other, so all four
  // pairings are compared. Fillets over (A, B) and (B, C) match at ofFirst = 1, ofSecond = 0.
  for (const int ofFirst : {0, 1})
    for (const int ofSecond : {0, 1})
      if (first->GetSupportElement(ofFirst) == second->GetSupportElement(ofSecond)) return true;
  return false;
}

bool Touches(const ZIMCell* iLink, const ZIMEdge* iEdge) {
  // An edge link touches when it is the same edge or shares a vertex with it. Any other link can
  // touch only by being one of the edge's two end vertices.
  if (const ZIMEdge* linkEdge = ZIMCast<ZIMEdge>(iLink)) return linkEdge == iEdge || GetSharedVertex(linkEdge, iEdge);
  return iLink && (iLink == iEdge->GetStartVertex() || iLink == iEdge->GetEndVertex());
}

/// Whether the first track, which starts at iStart, ends on an edge that touches none of the links it started from.
bool RunsToNewEdge(ZIMTopRibNuplet& iNuplet, const ZIMVertex* iStart, const ZIMListPtrZIMCell& iLinks,
                   const ZIMTopologicalOperator& iTopOp) {
  // A first track that is not an edge, such as one shrunk to a vertex, has no far end and answers
  // false.
  const ZIMEdge* track = ZIMCast<ZIMEdge>(iNuplet.GetTrack(1));
  const ZIMVertex* farVertex = track ? GetOtherVertex(track, iStart) : nullptr;
  if (!farVertex) return false;

  // One suitable host is enough. If the start link is edge E1 and the far vertex lies on E2, the
  // answer is true when E1 and E2 have no common vertex, and false when they meet at a corner and
  // E2 is the only edge among the hosts.
  ZIMListPtrZIMCell hosts;
  iTopOp.GetAllCellSupports(farVertex, hosts);
  return std::ranges::any_of(hosts, [&](const ZIMCell* host) {
    const ZIMEdge* edge = ZIMCast<ZIMEdge>(host);
    return edge && std::ranges::none_of(iLinks, [&](const ZIMCell* link) { return Touches(link, edge); });
  });
}

}  // namespace

bool ZIMTopRib::CheckContinuity(ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond, int iSecondSide,
                                ZIMJointRecord& oRecord, const ZIMRawCollint* iSkipped, bool iRollingOnly,
                                ZIMRawColldouble* oGaps) {
  return ZIMTopRibCheckContinuity(this, iFirst, iFirstSide, iSecond, iSecondSide, oRecord, iSkipped, iRollingOnly,
                                  oGaps);
}

// Both indices go by reference and may change during the connection, so a caller must read them
// again afterwards. ConnectJointBefore compares them with its own result to learn whether a
// section was added in the joint, and then moves the end of the ribbon.
void ZIMTopRib::ConnectNuplet(ZIMListPtrZIMTopRibNuplet& ioFirstList, int iFirstSide, int& ioFirstIndex,
                              ZIMListPtrZIMTopRibNuplet& ioSecondList, int iSecondSide, int& ioSecondIndex,
                              ZIMTopRibNupletConnexion* iRecord) {
  ZIMTopRibConnectNuplet(ioFirstList, iFirstSide, ioFirstIndex, ioSecondList, iSecondSide, ioSecondIndex, iRecord);
}

// Prepares the joint between iEnd, seen from iDir, and iNext, seen from -iDir, and answers whether
// any support was changed. This alters iNext itself, so the output lists tell the caller which
// supports were touched and what contact type they had.
bool ZIMTopRib::BeforeCheckContinuity(int iDir, ZIMRawCollint& oMerged, ZIMListPtrZIMCell& oFormerLinks,
                                      ZIMRawCollint& oFormerTypes, ZIMTopRibNuplet* iEnd, ZIMTopRibNuplet* iPrevious,
                                      ZIMTopRibNuplet* iNext, ZIMTopRibNupletConnexion*) {
  ZIM_RETURN_IF_NULL(iEnd && iPrevious && iNext, false);
  ZIMTopologicalOperator topOp(GetFactory(), GetSoftwareConfiguration(), GetCreationBody());
  const int nbSupports = iNext->GetDimension();
  // Emptied before being sized, so that no entry from an earlier call survives.
  oMerged = oFormerTypes = {};
  oFormerLinks = {};
  oMerged.Resize(nbSupports);
  oFormerLinks.Resize(nbSupports);
  oFormerTypes.Resize(nbSupports);

  bool hasMerged = false;
  for (int support = 1; support <= nbSupports; ++support) {
    const ZIMSupContact end = iEnd->GetSupContact(iDir, support), next = iNext->GetSupContact(-iDir, support);
    // Only a support where the end section has reached a border and the next one has not can need
    // the repair.
    if (!end.IsOnBorder() || next.IsOnBorder()) continue;
    const ZIMSupContact previous = iPrevious->GetSupContact(iDir, support);
    ZIM_RETURN_IF_NULL(previous.GetBaseCell() && end.GetBaseCell() && next.GetBaseCell(), false);
    if (!MissesBorder(previous, end, next)) continue;

    // MissesBorder has made sure that the two vertices differ. After the merge the next section
    // also takes over the end's link and a border contact, so that both sides describe the joint
    // alike.
    topOp.MergeVertices(next.GetEndVertex(), end.GetEndVertex());
    oMerged[support] = support;
    // Read from the contact fetched before the change below. The former link needs no such note,
    // since MissesBorder accepts only a next section that has none.
    oFormerTypes[support] = next.GetContactType();
    iNext->SetLinkCell(-iDir, end.GetLinkCell(), support);
    iNext->SetContactType(-iDir, kContactOnBorder, support);
    hasMerged = true;
    if (GetTraceOption()) {
      Trace("MergeVertices dans BeforeCheckContinuity");
      DumpFamily(next.GetEndVertex(), ZIMQRXOutput::GetOut(), 0);
    }
  }
  return hasMerged;
}

// Compares the end vertices by identity on every support, so vertices that merely coincide do not
// count. One track reduced to a vertex, or a difference in dimension, is enough to answer false.
bool ZIMTopRib::CheckIfAlreadyConnected(ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond,
                                        int iSecondSide) {
  ZIM_RETURN_IF_NULL(iFirst && iSecond, false);
  if (iFirst->GetDimension() != iSecond->GetDimension()) return false;
  for (int support = 1; support <= iFirst->GetDimension(); ++support) {
    if (iFirst->IsVertexTrack(support) || iSecond->IsVertexTrack(support)) return false;
    if (iFirst->GetSupContact(iFirstSide, support).GetEndVertex() !=
        iSecond->GetSupContact(iSecondSide, support).GetEndVertex())
      return false;
  }
  return true;
}

// True lets the joint stand. Only two degenerate transitions in a row are refused, and the record
// is then dropped so that the caller keeps no data for a refused joint. HasIndex must come before
// GetNuplet, as iIndex may lie outside the ribbon.
bool ZIMTopRib::CheckDegenNupletsSeries(int, int iIndex, ZIMTopRibNuplet* iNew, ZIMJointRecord& ioRecord) const {
  if (!IsDegenerateTransition(iNew) || !HasIndex(iIndex) || !IsDegenerateTransition(GetNuplet(iIndex))) return true;
  ioRecord.reset();
  return false;
}

void ZIMTopRib::UpdateCandidatesForCheckContinuity(ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond,
                                                   int iSecondSide, ZIMTopRibPropagation iMode) {
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_SymetricGapMaxConnectCandidates, GetSoftwareConfiguration(),
                "Fillet_SymetricGapMaxConnectCandidates"))
    return;
  // The single-track test looks at the first section only, yet it decides for both.
  if (iMode == ZIMTopRibPropagation::kNone || !iFirst || !iSecond || iFirst->IsSingleTrack()) return;
  GetSupportCandidates(iFirstSide, iMode, iFirst, false);
  GetSupportCandidates(iSecondSide, iMode, iSecond, false);
}

/// Whether the two sections meet through the same links, and close on every support a gap that a former joint left.
bool ZIMTopRib::CheckBetterContinuity(ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond,
                                      int iSecondSide, const ZIMRawColldouble& iFormerGaps,
                                      const ZIMRawCollint* iSkipped, bool iRollingOnly) {
  ZIM_RETURN_IF_NULL(IsADirection(iFirstSide) && IsADirection(iSecondSide) && iFirst && iSecond, false);
  const ZIMGeoFactory* factory = GetFactory();
  ZIM_RETURN_IF_NULL(factory, false);

  const int nbSupports = iFirst->GetDimension();
  // Done before the continuity test, so a pair that meets through different cells is refused
  // without computing any gap.
  for (int support = 1; support <= nbSupports; ++support)
    if (iFirst->GetContactLinkCell(iFirstSide, support) != iSecond->GetContactLinkCell(iSecondSide, support))
      return false;

  // The record is local and is discarded on return; only the gaps serve here.
  ZIMJointRecord record;
  ZIMRawColldouble gaps;
  if (!CheckContinuity(iFirst, iFirstSide, iSecond, iSecondSide, record, iSkipped, iRollingOnly, &gaps)) return false;

  // With iRollingOnly there are fewer gaps than supports.
  if (iFormerGaps.Size() < gaps.Size()) return false;
  const double resolution = factory->GetResolution();
  // Each gap must have been open before and be closed now, with equality failing on both sides. At
  // a resolution of 0.001, going from 0.01 to 0.0005 passes, while 0.0005 to 0 fails because there
  // was nothing to close.
  for (int support = 1; support <= gaps.Size(); ++support)
    if (iFormerGaps[support] <= resolution || gaps[support] >= resolution) return false;
  return true;
}

// The score adds 2 when the first section runs to a new edge and 1 when the second does: 3 means
// both, 0 neither. It is also 0 without start contacts or related fillets, and 1 when a section is
// null.
int ZIMTopRib::SelectBestNuplet(ZIMTopRibNuplet* iFirst, ZIMTopRibNuplet* iSecond,
                                const ZIMSupContacts* iStartContacts) {
  ZIM_RETURN_IF_NULL(iFirst && iSecond, 1);
  if (!iStartContacts || iStartContacts->empty() || !LiesOnRelatedFillets(*iFirst)) return 0;

  ZIMListPtrZIMCell links;
  for (const ZIMSupContact& contact : *iStartContacts) links.Append(contact.GetLinkCell());
  // One vertex is enough because RunsToNewEdge follows track 1 alone, whereas the links of all the
  // start contacts are weighed. The list is known not to be empty at this point.
  const ZIMVertex* start = iStartContacts->front().GetEndVertex();
  const ZIMTopologicalOperator topOp(GetFactory(), GetSoftwareConfiguration());
  return (RunsToNewEdge(*iFirst, start, links, topOp) ? 2 : 0) + (RunsToNewEdge(*iSecond, start, links, topOp) ? 1 : 0);
}
