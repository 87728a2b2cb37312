// Simple sections: where the two support faces already share edges, those edges are where they meet.

#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "ribbon/intersection/ZIMIntRibGeoNuplet.h"
#include "ribbon/intersection/ZIMIntRibNuplet.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/edge_chains.h"

namespace {

// Links hold positions counted from 0, so 0 names the first geometry and absence needs a negative
// value.
constexpr int kNoLink = -1;
// Each geometry has two link slots, and code reaches the opposite one as 1 - slot, so these two
// values must stay 0 and 1.
constexpr std::size_t kStartSlot = 0;
constexpr std::size_t kEndSlot = 1;

/// The matter side of the ribbon on a support face that the edge bounds: the side of the edge away from the face,
/// about the support's orientation.
int MatterSide(short iSideOnFace, int iSupportOrientation, short iOnCurve) {
  // Checked ahead of the product so that an undetermined side of the edge on the face is reported
  // as such.
  if (!IsADirection(iSideOnFace)) ThrowInternalError(kCodeUndeterminedValue);
  // The minus turns the side of the face into the side away from it. With a side of 1, a support
  // orientation of -1 and an edge along its curve (1), the result is 1; with both orientations 1
  // it is -1.
  const int side = -iSideOnFace * iSupportOrientation * iOnCurve;
  // Catches a bad factor from the support or from the curve, for example an orientation of 0,
  // which would make the product 0.
  if (!IsADirection(side)) ThrowInternalError(kCodeUndeterminedValue);
  return side;
}

/// Geometries that no section took are dropped on the way out.
class UnusedGeometries {
 public:
  // Keeps a reference, so the list must outlive this object, and what is appended after
  // construction is covered too.
  explicit UnusedGeometries(ZIMListPtrZIMTopRibGeoNuplet& iGeometries) : _Geometries(iGeometries) {}
  UnusedGeometries(const UnusedGeometries&) = delete;
  UnusedGeometries& operator=(const UnusedGeometries&) = delete;
  // Runs on normal return and when an exception unwinds the caller. Geometries that have users
  // stay alive; their slots are emptied like the others.
  ~UnusedGeometries() {
    for (ZIMTopRibGeoNuplet*& geometry : _Geometries) {
      // Null entries are ordinary here: they mark edges whose curve already has a geometry, or
      // geometries already handed over.
      if (geometry && geometry->GetNbOfUsers() == 0) delete geometry;
      geometry = nullptr;
    }
  }

 private:
  ZIMListPtrZIMTopRibGeoNuplet& _Geometries;
};

/// Links the geometry of one end of a run to the geometry of the edge next to it, and answers whether that end is
/// linked. iFind gives the neighbouring edge's position, from 1, or 0.
template <class FindNeighbour>
bool LinkSide(int iGeometry, std::size_t iSlot, ZIMIntRibNuplet::ZIMSimpleLinks& ioLinks,
              const ZIMListPtrZIMTopRibGeoNuplet& iGeometries, FindNeighbour iFind) {
  // iGeometry counts from 0 while iFind answers from 1, hence the subtraction further down before
  // the neighbour is used as a link.
  std::array<int, 2>& links = ioLinks[static_cast<std::size_t>(iGeometry)];
  // The slot may have been filled from the other side, when the neighbour was handled first. The
  // search is then skipped and the end counts as linked.
  if (links[iSlot] != kNoLink) return true;
  const int neighbour = iFind();
  if (neighbour == 0) return false;
  const int other = neighbour - 1;
  // A neighbour without a geometry of its own still makes the end linked, so the answer is true,
  // but no link is recorded because there is nothing to point at.
  if (iGeometries[neighbour]) {
    links[iSlot] = other;
    // The link is written in both directions, in opposite slots. If geometry 0 finds position 2 at
    // its end slot, links[0][1] becomes 1 and links[1][0] becomes 0.
    ioLinks[static_cast<std::size_t>(other)][1 - iSlot] = iGeometry;
  }
  return true;
}

/// The extrapolation mode of a run once one of its ends is known to be linked.
int UnlinkEnd(int iMode, bool iIsStartSide) {
  // Removes one direction and keeps the other. Both ends linked gives both directions, then
  // forward after the start side, then 0 after the end side, which means no extrapolation at all.
  if (iIsStartSide) return iMode == kBothDirections ? kForward : (iMode == kBackward ? 0 : iMode);
  return iMode == kBothDirections ? kBackward : (iMode == kForward ? 0 : iMode);
}

/// The run of the edge at that position: it and the following edges of the same curve.
ZIMListPtrZIMEdge RunFrom(const ZIMListPtrZIMEdge& iEdges, int iPosition) {
  // The run stops at the first edge on another curve. For curves A, A, B, A the run of position 1
  // holds two edges; the fourth is left out although it shares the curve.
  ZIMListPtrZIMEdge run;
  run.Append(iEdges[iPosition]);
  for (int next = iPosition + 1; next <= iEdges.Size() && iEdges[next]->GetCurve() == iEdges[iPosition]->GetCurve();
       ++next)
    run.Append(iEdges[next]);
  return run;
}

/// Links both sides of the run's geometry to their neighbours, and answers the extrapolation mode of its raw limits:
/// both directions, but for the linked sides. iNeighbourOf(isStartSide, edge) gives the neighbour of a side, from the
/// run's edge on that side.
template <class NeighbourOf>
int LinkRunSides(ZIMIntRibGeoNuplet& iGeometry, const ZIMListPtrZIMEdge& iRun, int iIndex,
                 ZIMIntRibNuplet::ZIMSimpleLinks& ioLinks, const ZIMListPtrZIMTopRibGeoNuplet& iGeometries,
                 NeighbourOf iNeighbourOf) {
  // Starts with both ends free and loses one direction for each side found linked.
  int mode = kBothDirections;
  for (const bool isStartSide : {true, false}) {
    ZIMEdge* edge = isStartSide ? iRun.First() : iRun.Last();
    std::size_t slot = isStartSide ? kStartSlot : kEndSlot;
    // Slots follow the geometry's own sense, while sides follow the order of the run. An edge that
    // goes against the geometry therefore has its start side in the end slot.
    if (iGeometry.GetRelativeOrientation(edge) == -1) slot = 1 - slot;
    const bool isLinked = LinkSide(iIndex, slot, ioLinks, iGeometries, [&] { return iNeighbourOf(isStartSide, edge); });
    // The mode is reduced by the side of the run, not by the slot, so the swap above has no effect
    // on it.
    if (isLinked) mode = UnlinkEnd(mode, isStartSide);
  }
  return mode;
}

/// Whether the track of one of the sections lies on the edge.
bool RunsAlong(ZIMTopologicalOperator* iOperator, const ZIMListPtrZIMTopRibNuplet& iSections, ZIMEdge* iEdge) {
  bool isAlong = false;
  for (ZIMTopRibNuplet* section : iSections) {
    // Track 1 alone is asked. Missing sections and sections without that track are passed over.
    ZIMCell* track = section ? section->GetTrack(1) : nullptr;
    if (!track) continue;
    // A fresh list for each section, so that the test below concerns the hosts of this track.
    ZIMListPtrZIMCell hosts;
    iOperator->GetAllCellSupports(track, hosts);
    isAlong = isAlong || hosts.Contains(iEdge);
  }
  return isAlong;
}

}  // namespace

// The edges are taken by value because the computation of the geometries may put them in another
// order; the caller's list stays as it was, and the sections are then made from the reordered
// copy.
void ZIMIntRibNuplet::ComputeSimpleNuplets(int iDirection, ZIMListPtrZIMEdge iEdges, ZIMArrayOfNupletsLists& ioLists) {
  RequireDirection(iDirection);
  if (iEdges.IsEmpty()) ThrowInternalError(kCodeSplitFailed);
  ZIMListPtrZIMTopRibGeoNuplet geometries;
  ZIMSimpleLinks links(static_cast<std::size_t>(iEdges.Size()), {kNoLink, kNoLink});
  // Declared after the list, so it is destroyed before it, and ahead of the computation, so that
  // geometries already made are released if a later step throws.
  UnusedGeometries unused(geometries);
  // When this is switched off the list of geometries stays empty, and the call below then has no
  // geometry to make sections from.
  if (_ComputesSimpleGeometry) ComputeSimpleGeoNuplet(iDirection, iEdges, geometries, links);
  CreateSimpleNuplets(iDirection, iEdges, geometries, links, ioLists);
}

void ZIMIntRibNuplet::ComputeSimpleGeoNuplet(int iDirection, ZIMListPtrZIMEdge& ioEdges,
                                             ZIMListPtrZIMTopRibGeoNuplet& oGeoNuplets, ZIMSimpleLinks& oLinks) {
  RequireDirection(iDirection);
  if (ioEdges.IsEmpty()) ThrowInternalError(kCodeSplitFailed);
  // Levels below the threshold take the variant that keeps the edges in the order given; the
  // others take the one that sorts them first. The level thus decides the order in which sections
  // are made.
  if (GetQRXLevel(GetSoftwareConfiguration(), "ZIMIntRibNuplet::ComputeSimpleNuplets") <
      ZIMQRXVersionLevel_Rib_ComputeSimpleNuplets) {
    ComputeSimpleGeoNuplet1(iDirection, ioEdges, oGeoNuplets, oLinks);
  } else {
    ComputeSimpleGeoNuplet2(iDirection, ioEdges, oGeoNuplets, oLinks);
  }
}

// Answers false, with nothing appended, when a support is not on a face, when the edge is missing
// or when no geometry could be created. Callers depend on one entry per edge, so they stop on
// false.
bool ZIMIntRibNuplet::AppendSimpleGeoNuplet(ZIMEdge* iEdge, ZIMListPtrZIMTopRibGeoNuplet& ioGeoNuplets) {
  ZIMFace* face1 = ZIMCast<ZIMFace>(GetSupp(1)->GetSuppCell());
  ZIMFace* face2 = ZIMCast<ZIMFace>(GetSupp(2)->GetSuppCell());
  ZIM_RETURN_IF_NULL(face1 && face2 && iEdge, false);
  short onCurve = 1;
  ZIMEdgeCurve* curve = iEdge->GetCurve(&onCurve);
  const int orientation1 = GetSupp(1)->GetOrientation();
  const int orientation2 = GetSupp(2)->GetOrientation();
  // Both sides are settled before the geometry exists, so a throw from MatterSide leaves no object
  // behind.
  const int left = MatterSide(iEdge->GetSideOnFace(face1), orientation1, onCurve);
  const int right = MatterSide(iEdge->GetSideOnFace(face2), orientation2, onCurve);

  ZIMIntRibGeoNuplet* geometry = CreateGeoNuplet();
  ZIM_RETURN_IF_NULL(geometry, false);
  // A first value, the edge's orientation on its curve; the last step of this method may reverse
  // it.
  geometry->SetCommonTrackOrientation(onCurve);
  geometry->SetGeoFactory(GetFactory());
  geometry->SetLeftSurface(face1->GetSurface());
  geometry->SetRightSurface(face2->GetSurface());
  // The surface's orientation as the support sees it combines two senses: a support of -1 on a
  // face of -1 gives 1.
  geometry->SetLeftSurfaceOrientation(orientation1 * face1->GetOrientation());
  geometry->SetRightSurfaceOrientation(orientation2 * face2->GetOrientation());
  geometry->SetEdgeCurve(curve);
  geometry->SetMatterSideOnLeftSurface(left);
  geometry->SetMatterSideOnRightSurface(right);
  // Appended before the last step, which can throw. From here the list holds the geometry, and the
  // guard in ComputeSimpleNuplets releases it.
  ioGeoNuplets.Append(geometry);
  UpdateSimpleCommonTrackOrientation(iEdge, geometry);
  return true;
}

void ZIMIntRibNuplet::ComputeSimpleGeoNuplet2(int /*iDirection*/, ZIMListPtrZIMEdge& ioEdges,
                                              ZIMListPtrZIMTopRibGeoNuplet& oGeoNuplets, ZIMSimpleLinks& oLinks) {
  std::vector<short> orientations;
  ZIMListPtrZIMEdge sorted;
  // The sort fills a second list and the orientations, which the search for neighbours needs along
  // with the sorted edges.
  SortEdges(ioEdges, sorted, orientations);
  // From here edges, geometries and links share one order: position n of the first two goes with
  // index n - 1 of the links.
  ioEdges = sorted;
  oLinks.assign(static_cast<std::size_t>(ioEdges.Size()), {kNoLink, kNoLink});

  // One geometry per curve, at its first edge.
  for (int position = 1; position <= ioEdges.Size(); ++position) {
    ZIMEdgeCurve* curve = ioEdges[position]->GetCurve();
    bool isShared = false;
    // All earlier edges are compared, not just the previous one, so a curve that comes back after
    // another one still gets a single geometry.
    for (int earlier = 1; earlier < position && !isShared; ++earlier) isShared = ioEdges[earlier]->GetCurve() == curve;
    if (isShared) {
      // The null entry keeps positions aligned with the edges: curves A, A, B give a geometry,
      // null and a geometry.
      oGeoNuplets.Append(nullptr);
    } else if (!AppendSimpleGeoNuplet(ioEdges[position], oGeoNuplets)) {
      // Leaves the list of geometries shorter than the list of edges, which later loops over both
      // must allow for.
      return;
    }
  }

  // Turns the neighbouring edge into its position in the sorted list, the form LinkSide expects.
  const auto neighbourOf = [&](ZIMEdge* iEdge, short iEnd) {
    return ioEdges.Locate(IsLinkedWithAnotherEdge(iEdge, iEnd, ioEdges, orientations));
  };
  // A second pass is needed because LinkSide looks at whether the neighbour has a geometry, and
  // that neighbour may come later in the list.
  for (int position = 1; position <= ioEdges.Size(); ++position) {
    auto* geometry = static_cast<ZIMIntRibGeoNuplet*>(oGeoNuplets[position]);
    if (!geometry) continue;
    ZIMListPtrZIMEdge run = RunFrom(ioEdges, position);
    const int mode = LinkRunSides(
        *geometry, run, position - 1, oLinks, oGeoNuplets,
        [&](bool iIsStartSide, ZIMEdge* iEdge) { return neighbourOf(iEdge, iIsStartSide ? kBackward : kForward); });
    ZIMCrvParam start, end;
    // The limits come from the whole run, not from its first edge alone, and the mode keeps linked
    // sides from being extrapolated.
    GetRawLimits(run, geometry, start, end, mode);
    geometry->SetEndParam(kAtStart, start);
    geometry->SetEndParam(kAtEnd, end);
  }
}

void ZIMIntRibNuplet::ComputeSimpleGeoNuplet1(int /*iDirection*/, ZIMListPtrZIMEdge& ioEdges,
                                              ZIMListPtrZIMTopRibGeoNuplet& oGeoNuplets, ZIMSimpleLinks& oLinks) {
  oLinks.assign(static_cast<std::size_t>(ioEdges.Size()), {kNoLink, kNoLink});
  // Asks the earlier geometries whether they contain the curve, where the other variant compares
  // the curves of the edges. Null entries among them are passed over.
  const auto isCovered = [&](int iPosition) {
    for (int earlier = 1; earlier < iPosition; ++earlier) {
      auto* geometry = static_cast<ZIMIntRibGeoNuplet*>(oGeoNuplets[earlier]);
      if (geometry && geometry->IsContaining(ioEdges[iPosition]->GetCurve())) return true;
    }
    return false;
  };
  for (int position = 1; position <= ioEdges.Size(); ++position) {
    if (isCovered(position)) {
      // Holds the place of the covered edge, so that positions in both lists still agree.
      oGeoNuplets.Append(nullptr);
    } else if (!AppendSimpleGeoNuplet(ioEdges[position], oGeoNuplets)) {
      return;
    }
  }

  for (int position = 1; position <= ioEdges.Size(); ++position) {
    auto* geometry = static_cast<ZIMIntRibGeoNuplet*>(oGeoNuplets[position]);
    if (!geometry) continue;
    ZIMEdge* edgeOfGeometry = ioEdges[position];
    ZIMListPtrZIMEdge run = RunFrom(ioEdges, position);

    // The neighbour of a side is the first later edge that has the vertex of that side of the geometry's edge.
    const auto neighbourAt = [&](ZIMVertex* iVertex) {
      // Earlier edges are not searched. A link with one of them can exist only because that edge's
      // geometry filled the slot on its own turn, and LinkSide then returns before coming here.
      for (int later = position + 1; later <= ioEdges.Size(); ++later) {
        const ZIMEdge* edge = ioEdges[later];
        // A missing vertex matches nothing, so that side ends up with no neighbour unless its slot
        // is already filled.
        if (iVertex && edge->HasVertex(iVertex)) return later;
      }
      return 0;
    };
    const int mode = LinkRunSides(*geometry, run, position - 1, oLinks, oGeoNuplets, [&](bool iIsStartSide, ZIMEdge*) {
      return neighbourAt(iIsStartSide ? edgeOfGeometry->GetStartVertex() : edgeOfGeometry->GetEndVertex());
    });
    ZIMCrvParam start, end;
    GetRawLimits(run, geometry, start, end, mode);
    geometry->SetEndParam(kAtStart, start);
    geometry->SetEndParam(kAtEnd, end);
  }
}

void ZIMIntRibNuplet::CreateSimpleNuplets(int iDirection, ZIMListPtrZIMEdge& iEdges,
                                          ZIMListPtrZIMTopRibGeoNuplet& ioGeoNuplets, ZIMSimpleLinks& iLinks,
                                          ZIMArrayOfNupletsLists& ioLists) {
  RequireDirection(iDirection);
  ZIMTopologicalOperator* op = GetTopologicalOperator();
  for (int position = 1; position <= ioGeoNuplets.Size(); ++position) {
    ZIMTopRibGeoNuplet* geometry = ioGeoNuplets[position];
    if (!geometry) continue;
    // Compared after the computation to tell whether this geometry gave any section.
    const int nbListsBefore = ioLists.GetNbLists();
    // From here on the users' count keeps the geometry.
    SetGeoNuplet(geometry);
    // Emptied once the section holds the geometry, so that the guard in ComputeSimpleNuplets does
    // not handle it again.
    ioGeoNuplets[position] = nullptr;
    ComputeIntersectionNuplets(iDirection, ioLists);

    // A later geometry whose edge the new sections already run along has nothing left to give.
    if (ioLists.GetNbLists() > nbListsBefore) {
      const ZIMListPtrZIMTopRibNuplet& sections = ioLists.GetLastList();
      // Both bounds matter: the list of geometries is shorter than the list of edges when its
      // computation stopped early.
      for (int later = position + 1; later <= iEdges.Size() && later <= ioGeoNuplets.Size(); ++later) {
        ZIMTopRibGeoNuplet*& laterGeometry = ioGeoNuplets[later];
        if (!laterGeometry || !RunsAlong(op, sections, iEdges[later])) continue;
        // Deleted here because emptying the slot hides the geometry from the guard. The main loop
        // then skips that position.
        if (laterGeometry->GetNbOfUsers() == 0) delete laterGeometry;
        laterGeometry = nullptr;
      }
    }
    // Done after each geometry, whether or not it gave sections, so that the next one does not
    // start with this one's outputs.
    ClearOutputs();
  }
  // Every slot of ioGeoNuplets is null by now, since each geometry was handed over or dropped; the
  // links still hold their positions.
  ConcatenateConnectedLists(ioGeoNuplets, iLinks, ioLists);
}

void ZIMIntRibNuplet::ConcatenateConnectedLists(ZIMListPtrZIMTopRibGeoNuplet& /*iGeoNuplets*/,
                                                ZIMSimpleLinks& /*iLinks*/, ZIMArrayOfNupletsLists& /*ioLists*/) {}

// For a curve with no edge at hand: the matter sides come from the orientation instead of an
// edge's side on the faces. On an early return oGeoNuplet keeps the value it came with; otherwise
// the caller receives a geometry that no list here holds.
void ZIMIntRibNuplet::ComputeGeoNupletFromEdgeCurve(ZIMEdgeCurve* iCurve, short iOrientation,
                                                    ZIMIntRibGeoNuplet*& oGeoNuplet) {
  ZIMFace* face1 = ZIMCast<ZIMFace>(GetSupp(1)->GetSuppCell());
  ZIMFace* face2 = ZIMCast<ZIMFace>(GetSupp(2)->GetSuppCell());
  ZIM_RETURN_IF_NULL(face1 && face2);
  ZIMIntRibGeoNuplet* geometry = CreateGeoNuplet();
  ZIM_RETURN_IF_NULL(geometry);
  geometry->SetCommonTrackOrientation(iOrientation);
  geometry->SetGeoFactory(GetFactory());
  geometry->SetLeftSurface(face1->GetSurface());
  geometry->SetRightSurface(face2->GetSurface());
  geometry->SetLeftSurfaceOrientation(GetSupp(1)->GetOrientation() * face1->GetOrientation());
  geometry->SetRightSurfaceOrientation(GetSupp(2)->GetOrientation() * face2->GetOrientation());
  oGeoNuplet = geometry;
  geometry->SetEdgeCurve(iCurve);
  // An orientation of 1 puts matter on side -1 of the left surface and 1 of the right one. Without
  // a definite orientation both sides are left unset.
  if (IsADirection(iOrientation)) {
    geometry->SetMatterSideOnLeftSurface(-iOrientation);
    geometry->SetMatterSideOnRightSurface(iOrientation);
  }
  // A missing curve is accepted: the geometry is still handed out, without end parameters.
  if (!iCurve) return;
  geometry->SetEndParam(kAtStart, iCurve->GetStartLimit());
  geometry->SetEndParam(kAtEnd, iCurve->GetEndLimit());
}

// Reverses the present value instead of setting it, so the orientation must be set beforehand and
// a second call would undo the first.
void ZIMIntRibNuplet::UpdateSimpleCommonTrackOrientation(ZIMEdge* iEdge, ZIMTopRibGeoNuplet* ioGeoNuplet) {
  ZIM_RETURN_IF_NULL(iEdge && ioGeoNuplet);
  const ZIMFace* face = ZIMCast<ZIMFace>(GetSupp(1)->GetSuppCell());
  ZIM_RETURN_IF_NULL(face);
  const short side = iEdge->GetSideOnFace(face);
  if (!IsADirection(side)) ThrowInternalError(kCodeUndeterminedValue);
  // The support's orientation is applied to the side first, so the decision is made as seen from
  // support 1. Support 2 has no part in it.
  if (side * GetSupp(1)->GetOrientation() == kSideRight)
    ioGeoNuplet->SetCommonTrackOrientation(static_cast<short>(-ioGeoNuplet->GetCommonTrackOrientation()));
}

bool ZIMIntRibNuplet::GetTrackCurveForEdgeOnEdge(ZIMEdgeCurve* iCurve1, ZIMEdgeCurve* iCurve2, short iOrientation,
                                                 ZIMEdgeCurve*& oCurve, short& oOrientation) {
  // Two edges on one curve need no merge; the orientation passes through unchanged.
  if (iCurve1 == iCurve2) {
    oCurve = iCurve2;
    oOrientation = iOrientation;
    return true;
  }
  ZIMGeoFactory* factory = GetFactory();
  ZIM_RETURN_IF_NULL(factory, false);
  ZIMEdgeCurve* merged = nullptr;
  try {
    merged = factory->CreateMergedCurve(iCurve1, iCurve2);
  } catch (const ZIMError&) {
    // A merge refused with a ZIMError becomes a plain false, with both outputs untouched. Other
    // exceptions go through.
    return false;
  }
  if (!merged) return false;
  oCurve = merged;
  // iOrientation is carried over from the second curve to the merged one: -1 on a curve that the
  // merged one holds reversed (-1) gives 1.
  oOrientation = static_cast<short>(iOrientation * merged->GetOrientation(iCurve2));
  return true;
}

void ZIMIntRibNuplet::GetTrackCurveForEdgeOnFace(ZIMEdgeCurve* iCurve, short iOrientation, ZIMEdgeCurve*& oCurve,
                                                 short& oOrientation) {
  // The face brings no second curve, so there is nothing to merge and the edge's own curve serves.
  oCurve = iCurve;
  oOrientation = iOrientation;
}
