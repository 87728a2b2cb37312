// The two ends of a ribbon: whether it closes on itself, whether it ends on a free or a sharp border, and what its
// end sections read; and the merge of a section with a neighbour on the same curves.

#include <algorithm>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/cut_tracks.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/propagation/connection.h"
#include "ribbon/utilities/track_utilities.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

// Decides whether the two ends of a ribbon meet and joins them, whether an end stands on a free or
// sharp border, where an end section stops, and absorbs a neighbouring section that lies on the
// same curves. Closure runs as a series of filters: CheckIfClosed settles the cheap cases and
// compares the end solutions, then JoinEndToStart tries the actual joint. _Type carries the
// verdict from one filter, and one call, to the next, while _StartOfRib and _EndOfRib hold the
// indices of the end sections, 0 meaning none. The free border test first picks the section that
// counts, then asks IsFreeLink through _BorderVerdicts. Simplify tests the pairs of tracks before
// it edits any edge, because its edits are not undone.
inline constexpr int kClosureChannel = 1;

/// Whether an edge bounds too few faces of the shell to have matter on both sides. The older rule took an edge that
/// no face of the shell uses for free as well.
bool IsFreeEdge(const ZIMEdge* iEdge, const ZIMDomain* iShell, const ZIMBody* iBody, bool iStrict) {
  // Two slots are enough, since the answer depends only on telling 0, 1 and 2 faces apart. An edge
  // with no face on the shell is free under the older rule (0 < 2) but not under the strict one (0
  // is not 1).
  ZIMFace* faces[2] = {nullptr, nullptr};
  const int nbFaces = ZIMTopTools::GetBnddFacesOnShell(iEdge, iShell, iBody, faces, 2);
  return iStrict ? nbFaces == 1 : nbFaces < 2;
}

/// Whether the neighbour's tracks can merge into the section's: each pair of tracks lies on one curve, or the
/// neighbour's fits within the section's curve, in which case oMustMove says that the neighbour's geometry is to be
/// moved onto the section's first.
bool AreTracksMergeable(ZIMTopRibNuplet& iSection, ZIMTopRibNuplet& iNeighbour, int iNbSupports, bool& oMustMove) {
  // oMustMove is only ever raised here, so the caller has to pass it in as false, and it means
  // nothing when the result is false.
  const double resolution = ZIMGetTolerance(iSection.GetFactory()).GetResolution();
  for (int support = 1; support <= iNbSupports; ++support) {
    ZIMCell* track = iSection.GetTrack(support);
    ZIMCell* neighbourTrack = iNeighbour.GetTrack(support);
    if (track == neighbourTrack) continue;
    ZIMEdge* edge = ZIMCast<ZIMEdge>(track);
    ZIMEdge* neighbourEdge = ZIMCast<ZIMEdge>(neighbourTrack);
    // Two different tracks can merge only if both are edges: a vertex facing an edge, or two
    // distinct vertices, refuse the whole merge.
    if (!edge || !neighbourEdge) return false;
    short orientation = 0, neighbourOrientation = 0;
    ZIMEdgeCurve* curve = edge->GetCurve(&orientation);
    ZIMEdgeCurve* neighbourCurve = neighbourEdge->GetCurve(&neighbourOrientation);
    if (!curve || !neighbourCurve) return false;
    // The same curve taken in the opposite orientation does not pass here; it goes on to the
    // relation and limit tests below like a different curve.
    if (curve == neighbourCurve && orientation == neighbourOrientation) continue;
    if (!curve->IsRelatedTo(neighbourCurve)) return false;
    const ZIMCrvLimits limits = curve->GetLimits();
    // Both ends of the neighbour's edge are read as parameters on the section's curve. With limits
    // from 0 to 10, ends at 8 and 9.5 fit, while ends at 8 and 12 refuse the merge, since moving
    // the geometry would leave part of the edge beyond the curve.
    for (const short side : {kSideStart, kSideEnd}) {
      const ZIMPointOnEdgeCurve* point = neighbourEdge->GetPoint(side);
      if (!point || !limits.IsContaining(point->GetParam(curve), resolution)) return false;
    }
    oMustMove = true;
  }
  return true;
}

}  // namespace

// Closure

bool ZIMTopRib::CheckIfClosed(ZIMTopRibPropagation iMode, bool iConnect, bool iSkipSolutionTest) {
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  if (GetCheckOption() && _StartOfRib != 0 && _EndOfRib != 0)
    ShowEndsThatMeet(100 * Required(macroTool->GetCreationBody()->GetContainer())->GetResolution(), true);

  // Only the coarse mode reopens a closure that was ruled out, because its conditions for ruling
  // out differ in RuleOutMismatchedEnd. A verdict of closed is kept in every mode.
  if (_Type == ZIMRibClosure::kRuledOut && iMode == ZIMTopRibPropagation::kCoarse) _Type = ZIMRibClosure::kUndecided;
  if (_StartOfRib == 0 || _EndOfRib == 0) {
    _Type = ZIMRibClosure::kUndecided;
    return false;
  }
  // A verdict reached by an earlier call stands, so the comparisons and the joint below run only
  // while the closure is undecided.
  if (_Type != ZIMRibClosure::kUndecided) return IsClosed();

  // A lone section cannot close on itself, nor can two end sections cut from one geometry, unless
  // that geometry is itself closed.
  ZIMTopRibNuplet* start = GetNuplet(_StartOfRib);
  ZIMTopRibNuplet* end = GetNuplet(_EndOfRib);
  if (start == end ||
      (start->ReadGeoNuplet() && start->ReadGeoNuplet() == end->ReadGeoNuplet() && !start->ReadGeoNuplet()->IsClosed()))
    _Type = ZIMRibClosure::kRuledOut;

  // Each list holds the supports whose track is going out at that end, and skipped is their union
  // without duplicates: {2} at the end and {2, 3} at the start give {2, 3}. The separate lists are
  // kept because JoinEndToStart must know which end a support came from.
  const ZIMRawCollint endList = GetOutPropagatedSupports(kForward, _EndOfRib);
  const ZIMRawCollint startList = GetOutPropagatedSupports(kBackward, _StartOfRib);
  ZIMRawCollint skipped = endList;
  skipped.AppendMissing(startList);

  // The two ends must be the same solution, unless one of them may still go elsewhere.
  if (!iSkipSolutionTest) {
    // The test is made in both directions, each end serving once as the reference. The second call
    // does nothing once the first has ruled the closure out.
    RuleOutMismatchedEnd(*end, start, kBackward, iMode, skipped);
    RuleOutMismatchedEnd(*start, end, kForward, iMode, skipped);
  }
  if (_Type != ZIMRibClosure::kUndecided) return IsClosed();
  return JoinEndToStart(end, iMode, iConnect, endList, startList, skipped);
}

void ZIMTopRib::RuleOutMismatchedEnd(const ZIMTopRibNuplet& iFrom, ZIMTopRibNuplet* iTo, int iToDir,
                                     ZIMTopRibPropagation iMode, const ZIMRawCollint& iSkipped) {
  // An earlier verdict or a matching solution leaves _Type untouched, so this method can only turn
  // undecided into ruled out, never the reverse.
  if (_Type != ZIMRibClosure::kUndecided || iFrom.IsSolOk(*iTo, false, ZIMTopRibPropagation::kNormal, &iSkipped))
    return;
  if (iMode == ZIMTopRibPropagation::kNormal) {
    _Type = ZIMRibClosure::kRuledOut;
    return;
  }
  // In the coarse mode a mismatch alone is not conclusive: the closure is ruled out only if iTo
  // still has support candidates on its side. In the modes other than normal and coarse, it stays
  // undecided.
  if (iMode != ZIMTopRibPropagation::kCoarse) return;
  ZIMTopRibNupletCand* candidates = GetSupportCandidates(iToDir, ZIMTopRibPropagation::kNormal, iTo, false);
  if (candidates && candidates->HasCandidate()) _Type = ZIMRibClosure::kRuledOut;
}

bool ZIMTopRib::JoinEndToStart(ZIMTopRibNuplet* iEnd, ZIMTopRibPropagation iMode, bool iConnect,
                               const ZIMRawCollint& iEndSupports, const ZIMRawCollint& iStartSupports,
                               const ZIMRawCollint& iSkipped) {
  int first = 0, last = 0;
  GetConfusedPart(kBackward, _StartOfRib, first, last);
  // The start section may be preceded by a run of confused sections, and each is tried in turn up
  // to the start itself. With last at 2 and the start at 4, sections 2, 3 and 4 are tried; with
  // last at 6, only section 4 is.
  for (int index = std::min(last, _StartOfRib); index <= _StartOfRib; ++index) {
    // A pair that still needs propagation is passed over without touching _Type, so a later call
    // can try the closure again.
    if (HasLevel(ZIMQRXVersionLevel_Rib_InhibitPrematureClosingConnection, GetSoftwareConfiguration(),
                 "ZIMTopRib::CheckIfClosed") &&
        CheckIfNupletsNeedPropagationForConnection(iEnd, kAtEnd, GetNuplet(index), kAtStart, iMode))
      continue;

    ZIMJointRecord record;
    int joined = AdvCheckContinuity(_EndOfRib, kForward, kJoinConfusedRun | kJoinAtIndex, GetNuplet(index), record,
                                    nullptr, iMode, false);

    // A support that only one end takes out of its cell is joined one section further on.
    if (joined != 0 && iSkipped.Size() == 1 && iStartSupports.Size() != iEndSupports.Size()) {
      // The union has one support and the lists differ in size, so exactly one end lets that
      // support out. If it is the end, both indices step back by one; if it is the start, both
      // step forward.
      const int step = iEndSupports.Contains(iSkipped[1]) ? -1 : 1;
      if (!JoinOneSectionFurther(step, iSkipped[1], iMode, index, record, joined)) return false;
    }
    if (joined != 0 && RibbonIsSmallerThanGap()) joined = 0;

    // A failed joint, or one that needs a geometry of its own, rules the closure out for this
    // index only: the loop goes on, and a later index may still set _Type to closed.
    if (joined == 0 || (record && record->HasDefGeo())) {
      _Type = ZIMRibClosure::kRuledOut;
      continue;
    }
    // Without iConnect the ribbon is not connected and _Type is not set to closed, so the caller
    // has to rely on the returned value.
    if (iConnect) {
      _Type = ZIMRibClosure::kClosed;
      int startIndex = index;
      ConnectRib(this, joined, kAtEnd, this, startIndex, kAtStart, record.get(), nullptr);
    }
    return true;
  }
  return false;
}

ZIMRawCollint ZIMTopRib::GetOutPropagatedSupports(int iDir, int iIndex) {
  ZIMRawCollint supports;
  const int nbSupports = Required(GetMacroTool())->GetNbSupports();
  for (int support = 1; support <= nbSupports; ++support)
    if (TrackIsBeingOutPropagated(iDir, iIndex, support)) supports.Append(support);
  return supports;
}

// Borders

bool ZIMTopRib::IsOnFreeBrdr(int iDir, int iSupport, bool iAlongTrackCounts) {
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMBody* body = macroTool->GetSupportBody(iSupport, 0);
  ZIMDomain* shell = macroTool->GetSupportDomain(iSupport, nullptr, 0);
  // A support whose domain is a wire or anything else but faces has no free border; a null domain
  // is let through to the tests below.
  if (shell && shell->GetDimension() != kFaceDimension) return false;
  if (_StartOfRib == 0) return false;

  // From the confusions on free edges on, the section that matters is the last one that is in on the support.
  const int endIndex = GetEndNupletIndex(iDir);
  int index = endIndex;
  if (HasLevel(ZIMQRXVersionLevel_Fillet_ConfusionsOnFreeEdges, config, "ZIMTopRib::IsOnFreeBrdr")) {
    // The walk goes from the end section inwards: forward from 7 it reads 7, 6, 5 and so on. If no
    // section is in on the support, index keeps the end section.
    for (int candidate = endIndex; IsInEffectivePart(candidate); candidate -= iDir == kForward ? 1 : -1) {
      if (GetNuplet(candidate)->GetSolTypeOnSupport(iSupport) & kSolIn) {
        index = candidate;
        break;
      }
    }
  }
  if (!HasIndex(index)) return false;
  ZIMTopRibNuplet* section = GetNuplet(index);
  if (HasLevel(ZIMQRXVersionLevel_Fillet_LongPropagation_Three, config, "ZIMTopRib::IsOnFreeBrdr") &&
      (section->GetSolTypeOnSupport(iSupport) & kSolOut))
    return false;

  const ZIMSupContact contact = section->GetSupContact(iDir, iSupport);
  ZIMCell* link = contact.GetLinkCell();

  // Away from a border, the end can still be free when the section is confused with a free edge.
  // That case uses the older face count and does not look at iAlongTrackCounts.
  if (!contact.IsOnBorder()) {
    ZIMCell* confusedWith = nullptr;
    const ZIMEdge* edge = section->IsConfused(iSupport, &confusedWith) ? ZIMCast<ZIMEdge>(confusedWith) : nullptr;
    return edge && IsFreeEdge(edge, shell, body, false);
  }
  ZIM_RETURN_IF_NULL(link, false);

  // The question spells out what the answer depends on besides the link. iSupport is absent
  // because IsFreeLink uses it only to fetch the body and the shell, which are both given; a new
  // input to IsFreeLink belongs here as well.
  const ZIMBorderVerdicts::Question question = ZIMBorderVerdicts::Question::About(
      iAlongTrackCounts ? ZIMBorderVerdicts::Test::kFreeAlongTrack : ZIMBorderVerdicts::Test::kFree, config, body,
      shell, macroTool->ReadCreationBody(), contact);
  const auto test = [&] { return ZIMBorderVerdicts::Answer{IsFreeLink(contact, iSupport, iAlongTrackCounts), false}; };
  return _BorderVerdicts.Ask(question, link, test).verdict;
}

bool ZIMTopRib::IsFreeLink(const ZIMSupContact& iContact, int iSupport, bool iAlongTrackCounts) {
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMBody* body = macroTool->GetSupportBody(iSupport, 0);
  ZIMDomain* shell = macroTool->GetSupportDomain(iSupport, nullptr, 0);
  ZIMCell* link = iContact.GetLinkCell();
  ZIMEdge* trackEdge = ZIMCast<ZIMEdge>(iContact.GetTrackCell());

  const bool strict = HasLevel(ZIMQRXVersionLevel_Fillet_CorrectActivationOfRlmRibs, config, "ZIMTopRib::IsOnFreeBrdr");
  // A free edge that the track itself runs along does not end the ribbon, unless asked.
  const bool alongTrackIgnored =
      HasLevel(ZIMQRXVersionLevel_Fillet_ConfusionsOnFreeEdges, config, "ZIMTopRib::IsOnFreeBrdr") &&
      !iAlongTrackCounts && trackEdge;
  const auto isAlongTrack = [&](const ZIMCell* iEdge) {
    if (!alongTrackIgnored) return false;
    const ZIMTopologicalOperator topOp(GetFactory(), ZIMTopData(config));
    ZIMListPtrZIMCell hosts;
    topOp.GetAllCellSupports(trackEdge, hosts);
    return hosts.Contains(iEdge);
  };

  if (ZIMEdge* linkEdge = ZIMCast<ZIMEdge>(link)) {
    // A free link edge settles the answer at once: if the track runs along it, the result is false
    // and the other edges at the end vertex are not looked at.
    if (IsFreeEdge(linkEdge, shell, body, strict)) return !isAlongTrack(linkEdge);

    // The end vertex may stand on another edge of the border, which is free.
    ZIMListPtrZIMCell hosts;
    try {
      const ZIMTopologicalOperator topOp(GetFactory(), ZIMTopData(config), macroTool->GetCreationBody());
      topOp.GetAllCellSupports(iContact.GetEndVertex(), hosts);
    } catch (const ZIMError&) {
      // When the hosts of the end vertex cannot be computed, the end counts as not free instead of
      // failing the propagation.
      return false;
    }
    // The link was just found not to be free, so only the other edges through the vertex matter.
    // The exception for edges along the track is not applied to them.
    hosts.RemoveValue(link);
    return std::ranges::any_of(hosts, [&](ZIMCell* iHost) {
      const ZIMEdge* edge = ZIMCast<ZIMEdge>(iHost);
      return edge && IsFreeEdge(edge, shell, body, strict);
    });
  }

  ZIMVertex* linkVertex = ZIMCast<ZIMVertex>(link);
  ZIMCell* base = iContact.GetBaseCell();
  if (!linkVertex || !base) return false;
  // For a link that is a vertex, the edges bounding the base cell that touch it are searched,
  // either through topology or because the vertex lies on them. One free edge that the track does
  // not follow is enough.
  const std::unique_ptr<ZIMCellIterator> boundary = base->CreateBoundaryIterator();
  while (ZIMCell* cell = boundary->Next()) {
    ZIMEdge* edge = ZIMCast<ZIMEdge>(cell);
    if (!edge || !(linkVertex->IsOnBoundaryOf(edge) || linkVertex->LiesOn(edge))) continue;
    if (IsFreeEdge(edge, shell, body, false) && !isAlongTrack(edge)) return true;
  }
  return false;
}

bool ZIMTopRib::IsOnFreeBrdr(int iDir) {
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  // Ranks run over the rolling supports only, and GetPosRolling turns each into a support number.
  // One support on a free border is enough, and a free edge along the track does not count.
  for (int rank = 1; rank <= macroTool->GetNbRollingSupp(); ++rank)
    if (IsOnFreeBrdr(iDir, macroTool->GetPosRolling(rank), false)) return true;
  return false;
}

bool ZIMTopRib::IsOnSharpBrdr(int iDir) {
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  for (int rank = 1; rank <= macroTool->GetNbRollingSupp(); ++rank)
    if (IsOnSharpBrdr(iDir, macroTool->GetPosRolling(rank))) return true;
  return false;
}

// End sections

ZIMVertex* ZIMTopRib::GetEndVertex(int iDir, int iSupport) const {
  // Any direction other than kForward reads the start section. The index is used untested, so the
  // ribbon must already have its ends.
  return GetNuplet(iDir == kForward ? _EndOfRib : _StartOfRib)->GetEndVertex(iDir, iSupport);
}

void ZIMTopRib::GetEndParam(int iDir, int iIndex, ZIMCrvParam& oParam, int* oSupport) const {
  ZIMTopRibNuplet* section = GetNuplet(iIndex);
  int track = 0;
  section->GetEndParam(iDir, oParam, &track);

  // Where the neighbour has shrunk to a vertex on the reference track, the other tracks that are edges tell where the
  // section ends, each carried over to the reference track in turn: the last one gives the end.
  const int neighbour = GetAdjacentNupletIndex(iDir == kForward ? kForward : kBackward, iIndex, true);
  if (HasIndex(neighbour) && GetNuplet(neighbour)->IsVertexTrack(track)) {
    for (int support = 1; support <= section->GetDimension(); ++support) {
      ZIMCrvParam param;
      if (support == track || !section->GetTrackEdge(support) || !section->GetEndParam(iDir, support, param)) continue;
      // Supports count from 1 and the tracks of the geometry from 0, hence the shifts: support 3
      // is track 2. Only oParam is replaced; the reference track returned in oSupport stays the
      // one first read.
      section->GetGeoNuplet()->GetPointOnTrack(support - 1, param, track - 1, oParam);
    }
  }
  if (oSupport) *oSupport = track;
}

// Merging neighbours

bool ZIMTopRib::Simplify(int iIndex, int iDir) {
  if (iIndex < 1 || iIndex > GetSize() - 1) return false;
  const int neighbourIndex = GetAdjacentNupletIndex(iDir == kForward ? kForward : kBackward, iIndex, true);
  if (neighbourIndex == 0) return false;
  ZIMTopRibNuplet* section = GetNuplet(iIndex);
  ZIMTopRibNuplet* neighbour = GetNuplet(neighbourIndex);
  const int nbSupports = section->IsSingleTrack() ? 1 : section->GetDimension();
  bool mustMove = false;
  if (!AreTracksMergeable(*section, *neighbour, nbSupports, mustMove)) return false;

  // The move has to come before the loop, which compares curves by pointer: related but distinct
  // curves would be skipped there, and the neighbour would then be removed without its edge being
  // covered.
  if (mustMove) {
    ZIMGeometrySwitches switched, deferred;
    neighbour->SwitchToNewGeoNuplet(section->GetGeoNuplet(), &switched, &deferred, true);
    neighbour->SwitchToNewGeoNuplet(section->GetGeoNuplet(), &switched, &deferred, false);
  }
  for (int support = 1; support <= nbSupports; ++support) {
    int orientation = 0, neighbourOrientation = 0;
    ZIMEdge* edge = ZIMCast<ZIMEdge>(section->GetTrack(support, &orientation));
    ZIMEdge* neighbourEdge = ZIMCast<ZIMEdge>(neighbour->GetTrack(support, &neighbourOrientation));
    // Both sections already share the edge, so no geometry grows; only the section's end vertex
    // moves on to the neighbour's.
    if (edge && edge == neighbourEdge) {
      section->SwapEndVertex(neighbour->GetEndVertex(iDir, support), support, iDir);
      continue;
    }
    // After the merge test, a pair that is not two edges is a single shared cell, which has
    // nothing to extend.
    if (!edge || !neighbourEdge) continue;
    short curveOrientation = 0, neighbourCurveOrientation = 0;
    if (edge->GetCurve(&curveOrientation) != neighbourEdge->GetCurve(&neighbourCurveOrientation) ||
        curveOrientation != neighbourCurveOrientation)
      continue;

    // The section's edge grows over the neighbour's, up to its far vertex.
    const short farSide = neighbourOrientation == iDir ? kSideEnd : kSideStart;
    // Each side depends on how its own edge runs relative to iDir. If the section's edge runs A to
    // B along iDir and the neighbour's runs C to B against it, the far vertex is the neighbour's
    // start, C, and the section's end side takes it: the edge becomes A to C.
    const short boundSide = orientation == iDir ? kSideEnd : kSideStart;
    edge->SetVertex(neighbourEdge->GetVertex(farSide), boundSide, neighbourEdge->GetPoint(farSide));
    section->SwapEndVertex(neighbour->GetEndVertex(iDir, support), support, iDir);
    UpdateTrack(_Nuplets, neighbourIndex, support, edge, iDir);
  }

  // Removal waits until the loop has ended, since each support reads the neighbour's vertices and
  // passes its index to UpdateTrack.
  RemoveNuplet(neighbourIndex, false);
  if (ZIMMathDebug::IsActive()) {
    ZIMListPtrZIMCell tracks;
    for (int support = 1; support <= section->GetDimension(); ++support) tracks.Append(section->GetTrack(support));
    DebugStop(kClosureChannel, "After Nuplet Simplify", tracks);
  }
  if (GetCheckOption()) Check();
  return true;
}

void ZIMTopRib::ShowEndsThatMeet(double iCloseness, bool iFatal) {
  // The display stops only if the ends meet on every support. A missing vertex or point clears the
  // flag, but the loop goes on so that the other supports are reported too.
  bool areClose = true;
  for (int support = 1; support <= Required(GetMacroTool())->GetNbSupports(); ++support) {
    ZIMVertex* start = GetNuplet(_StartOfRib)->GetEndVertex(kAtStart, support);
    ZIMVertex* end = GetNuplet(_EndOfRib)->GetEndVertex(kAtEnd, support);
    // One shared vertex meets by definition, and two null vertices pass here as well without being
    // reported.
    if (start == end) continue;
    if (!start || !end || !start->GetMacroPoint() || !end->GetMacroPoint()) {
      CheckKO("Nuplet End Vertex has no Geometric Point.", iFatal);
      areClose = false;
      continue;
    }
    areClose &= start->GetMathPoint().DistanceTo(end->GetMathPoint()) < iCloseness;
  }
  if (areClose) DebugStop(kClosureChannel, "CheckIfClosed...");
}

bool ZIMTopRib::JoinOneSectionFurther(int iStep, int iSupport, ZIMTopRibPropagation iMode, int& ioIndex,
                                      ZIMJointRecord& ioRecord, int& ioJoined) {
  // Both indices shift the same way, so the ribbon keeps its number of sections: from 5 to 9 with
  // a step of -1 gives 4 to 8. Where either would leave the ribbon, the joint already found is
  // kept.
  const int shiftedIndex = ioIndex + iStep, shiftedEnd = _EndOfRib + iStep;
  if (!HasIndex(shiftedIndex) || !HasIndex(shiftedEnd)) return true;
  // The section that the shift brings in is the one before the start for a step back, and the one
  // after the end for a step forward. With start 5 and end 9, that is 4 beside 5, or 10 beside 9.
  ZIMTopRibNuplet* shifted = _Nuplets[iStep < 0 ? shiftedIndex : shiftedEnd];
  ZIMTopRibNuplet* beside = iStep < 0 ? _Nuplets[ioIndex] : _Nuplets[_EndOfRib];
  ZIM_RETURN_IF_NULL(shifted && beside, false);
  // The shift is allowed only within one geometry, and only if the section brought in is in on the
  // other rolling supports. Otherwise true is returned with nothing changed: false is kept for a
  // null section, which stops the closure.
  if (!shifted->ReadGeoNuplet() || shifted->ReadGeoNuplet() != beside->ReadGeoNuplet() ||
      !shifted->IsNupletInOnAllOtherRollingSupports(iSupport))
    return true;
  ZIMJointRecord shiftedRecord;
  const int shiftedJoined = AdvCheckContinuity(shiftedEnd, kForward, kJoinConfusedRun | kJoinAtIndex,
                                               GetNuplet(shiftedIndex), shiftedRecord, nullptr, iMode, false);
  if (shiftedJoined == 0) return true;
  // Everything is replaced together, and only after the shifted joint has succeeded, so a failed
  // try leaves the first record and indices intact. The ends of the ribbon move here even when
  // CheckIfClosed was called without iConnect.
  ioRecord = std::move(shiftedRecord);
  SetStartOfRib(shiftedIndex);
  SetEndOfRib(shiftedEnd, kForward);
  ioIndex = shiftedIndex;
  ioJoined = shiftedJoined;
  return true;
}
