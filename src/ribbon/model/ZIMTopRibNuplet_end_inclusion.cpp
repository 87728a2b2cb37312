// Whether the end of another section lies on this one, and whether this one lies along the border of its supports.

#include <algorithm>
#include <cmath>

#include "base/ZIMInlineVector.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/ZIMInclusion.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMXParam.h"
#include "ribbon/model/track_parameters.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"

namespace {

// Seeks the end of one section on the supports of another, and tells whether a section runs inside
// its supports or along their borders. For each support, the contact of the other section becomes
// a parameter on a surface or curve, which is then searched on the matching track; the first track
// that misses ends the search. When parameters or a cut are wanted, tracks with several solutions
// are settled against a reference track, and only then may the end move. Supports count from 1,
// while the lists kept per track count from 0. Closed pieces among mixed solutions are sorted out
// separately.
constexpr const char* kLabel = "ZIMTopRibNuplet::IncludeEndNuplet";

/// Places the contact of another section on one support of this one. The answer is empty when it is not on it.
struct ContactPlacement {
  // The braced list fills the members in this order, and the default of config reads section, so
  // section has to stay declared before it. The contact is held by reference and must outlive the
  // placement, as the local one in Locate does.
  ZIMTopRibNuplet& section;
  ZIMTopRibNuplet& other;
  int support;
  const ZIMSupContact& contact;
  const ZIMSoftwareConfiguration* config = section.GetSoftwareConfiguration();

  ZIMXParam Run() const {
    // A base cell that is neither a face nor an edge falls through to the empty answer, which
    // Locate reads as not included.
    if (const ZIMFace* face = ZIMCast<ZIMFace>(contact.GetBaseCell())) return FromFace(face);
    if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(contact.GetBaseCell())) return FromEdge(edge);
    return {};
  }

  // iThrough is the cell by which the end vertex is reached on the face: the track of the contact,
  // or a cell on the border of the support.
  ZIMXParam OnFace(const ZIMFace* iFace, const ZIMCell* iThrough) const {
    ZIMSurParam param;
    if (!TopologicalBasic::GetGeometryOn(config, iFace, iThrough, contact.GetEndVertex(), param)) return {};
    return param;
  }

  static ZIMXParam OnEdge(const ZIMVertex* iVertex, const ZIMEdge* iEdge) {
    ZIMCrvParam param;
    if (!TopologicalBasic::GetGeometryOn(iVertex, iEdge, param)) return {};
    return param;
  }

  // The cases run from the cheapest to the costliest: a shared surface, then a border edge or link
  // of the support, then a support that is itself an edge, and last a comparison of two distinct
  // surfaces.
  ZIMXParam FromFace(const ZIMFace* iBase) const {
    const ZIMCell* cell = section.GetSupp(support)->GetSuppCell();
    const ZIMFace* face = ZIMCast<ZIMFace>(cell);
    ZIMSurface* surface = face ? face->GetSurface() : nullptr;
    // Two faces on one surface share its parameters, so the place found through the base face
    // holds for the support as it is.
    if (surface && surface == iBase->GetSurface()) return OnFace(iBase, contact.GetTrackCell());

    const ZIMCell* link = contact.GetLinkCell();
    ZIMCell* along = nullptr;
    // IsConfused has to come first: it is what fills along, and with the operands swapped a
    // contact that has a link would skip the call and leave along null.
    if (other.IsConfused(support, &along) || link) {
      // The confused edge is preferred to the link; either counts only when it bounds the support
      // face, since the end is then placed on that face through it.
      if (face && ZIMCast<ZIMEdge>(along) && along->IsOnBoundaryOf(face)) return OnFace(face, along);
      if (face && link && link->IsOnBoundaryOf(face)) return OnFace(face, link);
      if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(cell)) return OnEdge(contact.GetEndVertex(), edge);
    }
    // With this level, a base face on another surface is accepted only if both surfaces have the
    // same geometry. Without it, the parameter on the base face is returned with no comparison.
    if (HasLevel(ZIMQRXVersionLevel_IncludeEndNuplet_ConfusionSurfaces, config, kLabel))
      return OnTwinSurface(iBase, surface);
    return OnFace(iBase, contact.GetTrackCell());
  }

  // Same geometry does not mean same parameters, so the place cannot be copied: it is evaluated to
  // a point on the base surface, and that point is sought again on the surface of the support.
  ZIMXParam OnTwinSurface(const ZIMFace* iBase, ZIMSurface* iSurface) const {
    const ZIMSurface* base = iBase->GetSurface();
    if (!iSurface || !base || !iSurface->HasSameGeometry(base)) return {};
    const ZIMXParam onBase = OnFace(iBase, contact.GetTrackCell());
    if (onBase.IsEmpty()) return {};
    ZIMGeoFactory* factory = section.GetFactory();
    const auto inclusion = ZIMCreateInclusion(factory, config, base->EvalPoint(onBase.GetSurParam()), iSurface,
                                              factory->GetResolution(), ZIMSkillValue::kRunOnRequest);
    // The inclusion is created to run on request, which leaves room to set the limits before Run.
    inclusion->SetLimits(iSurface->GetLimits());
    inclusion->Run();
    // No point means that the end is off the surface, and several leave the place ambiguous; both
    // give the empty answer.
    if (inclusion->GetNumberOfPoints() != 1) return {};
    return inclusion->GetParam();
  }

  ZIMXParam FromEdge(const ZIMEdge* iBase) const {
    const ZIMCell* track = contact.GetTrackCell();
    ZIM_RETURN_IF_NULL(track, {});
    // With this level, a track reduced to a vertex is placed directly on the base edge. Without
    // it, such a track reaches the cast below and throws, as does a track of any other kind that
    // is not an edge.
    if (ZIMCast<ZIMVertex>(track) && HasLevel(ZIMQRXVersionLevel_Fillet_LongPropagation_One, config, kLabel))
      return OnEdge(ZIMCast<ZIMVertex>(track), iBase);
    const ZIMEdge* edge = ZIMCast<ZIMEdge>(track);
    if (!edge) ThrowInternalError(kCodeBadTopology);
    ZIM_RETURN_IF_NULL(edge->GetCurve(), {});
    // The end is known on the track edge first, and its parameter is then carried from the curve
    // of that edge to the curve of the base edge.
    const ZIMXParam onTrack = OnEdge(contact.GetEndVertex(), edge);
    if (onTrack.IsEmpty()) return {};
    return CarryTrackParam(onTrack.GetCrvParam(), edge->GetCurve(), iBase->GetCurve());
  }
};

/// Whether the end of the other section can be sought on this one: it has as many supports. Both sections must have
/// their tools: a missing one throws.
bool CanInclude(const ZIMTopRibNuplet& iSection, const ZIMTopRibNuplet* iOther) {
  ZIM_RETURN_IF_NULL(iOther, false);
  // The supports are compared pair by pair under the same number, which needs equal dimensions.
  if (iSection.GetDimension() != iOther->GetDimension()) return false;
  return iSection.GetTool() && iOther->GetTool();
}

/// Where the end of another section lies on each track. A section has a few supports as a rule, and the lists of one
/// item a track lie inside the inclusion.
struct EndInclusion {
  template <class T>
  using PerTrack = ZIMInlineVector<T, 4>;

  /// ioRanges is kept when it holds one range a support.
  EndInclusion(ZIMTopRibNuplet& ioSection, std::vector<ZIMTopRibNuplet::TrackRange>* ioRanges) : section(ioSection) {
    const std::size_t nbTracks = section.GetDimension();
    counts.resize(nbTracks);
    params.resize(nbTracks);
    curves.resize(nbTracks);
    vertices.resize(nbTracks);
    // A list of another size is ignored rather than resized, and ranges stays null, so each track
    // is then searched without a kept range.
    if (ioRanges && ioRanges->size() == nbTracks) ranges = ioRanges;
  }

  ZIMTopRibNuplet& section;
  PerTrack<int> counts;
  PerTrack<ZIMCrvParam> params;
  PerTrack<ZIMCurve*> curves;
  PerTrack<ZIMVertex*> vertices;
  /// The first support with a single solution on a curve; 0 for none.
  int reference = 0;
  /// Where the searches of the tracks look, kept from an inclusion before when given.
  std::vector<ZIMTopRibNuplet::TrackRange>* ranges = nullptr;
  /// The places that the search of one track finds; the searches of the others reuse its room.
  ZIMTopRibNuplet::TrackSolutions solutions{};

  /// Locates the end on every track (iSupport -1) or on one, and stops at the first that it is not on.
  bool LocateOn(ZIMTopRibNuplet& iOther, int iOtherEnd, int iSupport, bool iUseEndParams) {
    const int first = iSupport == ZIMTopRibNuplet::kEveryTrack ? 1 : iSupport;
    const int last = iSupport == ZIMTopRibNuplet::kEveryTrack ? section.GetDimension() : iSupport;
    // The loop leaves at the first miss, so the entries of later tracks are not filled by this
    // call.
    bool isIncluded = true;
    for (int support = first; isIncluded && support <= last; ++support)
      isIncluded = Locate(iOther, iOtherEnd, support, iUseEndParams);
    return isIncluded;
  }

  bool Locate(ZIMTopRibNuplet& iOther, int iOtherEnd, int iSupport, bool iUseEndParams) {
    const ZIMSupContact contact = iOther.GetSupContact(iOtherEnd, iSupport);
    // A support on which the other section has no base cell counts as a miss, not as an error.
    ZIM_RETURN_IF_NULL(contact.GetBaseCell(), false);
    const int track = iSupport - 1;
    vertices[track] = contact.GetEndVertex();
    ZIMXParam point = ContactPlacement{section, iOther, iSupport, contact}.Run();
    if (point.IsEmpty()) return false;

    ZIMGeoFactory* factory = section.GetFactory();
    // The count may exceed one. The first solution is kept for now, and Settle may replace it once
    // every track has been searched.
    counts[track] = section.IsPointIncludedOnTrack(point, iSupport, factory->GetResolution(), &solutions,
                                                   &curves[track], iUseEndParams, ranges ? &(*ranges)[track] : nullptr);
    if (!solutions.empty()) params[track] = solutions.front();
    // Only a single solution on a known curve is certain enough to guide the choice on other
    // tracks. With counts of 2, 1 and 1 and all curves known, the reference is support 2.
    if (reference == 0 && counts[track] == 1 && curves[track]) reference = iSupport;
    return counts[track] > 0;
  }

  /// Keeps, of several solutions, the one that goes with the reference.
  bool Settle() {
    // The parameters before the choice, for the trace of the tracks that had several.
    const bool hasSeveral = std::ranges::any_of(counts, [](int iCount) { return iCount >= 2; });
    const PerTrack<ZIMCrvParam> first = hasSeveral ? params : PerTrack<ZIMCrvParam>();
    // The curves and counts must be complete before this call, which rewrites params in place. The
    // loop after it only traces the tracks that had several solutions.
    if (!section.SolveUnknownParam(params, curves, counts, reference)) return false;
    for (std::size_t track = 0; track < counts.size(); ++track) {
      if (counts[track] < 2) continue;
      Trace("IsIncludedCasTordu : ParmOnECurve =", first[track]);
      Trace("IsIncludedCasTordu : ParmOnECurve =", params[track]);
      DebugStop(kTracksChannel, "IsIncluded");
    }
    return true;
  }

  // The search may have answered on another curve than the edge curve of the geometric track, so
  // the parameter is converted before the split is checked. A track that is no curve gives a
  // default parameter.
  ZIMCrvParam ParamOnEdgeCurve(int iTrack) const {
    const ZIMCurve* curve = ZIMCast<ZIMCurve>(section.GetGeoNuplet()->GetTrack(iTrack));
    return curve ? CarryTrackParam(params[iTrack], curves[iTrack], curve->GetEdgeCurve()) : ZIMCrvParam();
  }

  /// Moves that end of the section there, unless nothing would be left of it.
  bool Cut(int iCutEnd, bool* oIsAtFarEnd) {
    bool canCut = true, isAtFarEnd = true;
    // All supports are checked before anything moves. A failed check at no end forbids the cut.
    // The end counts as far only if every support lands on an end other than iCutEnd: when cutting
    // at the end, start and start is far, while start and no end is not.
    for (int support = 1; support <= section.GetDimension(); ++support) {
      int end = kAtNoEnd;
      if (!section.CheckSplitAtParamOnSupport(ParamOnEdgeCurve(support - 1), support, support, &end) && end == kAtNoEnd)
        canCut = false;
      if (end == kAtNoEnd || end == iCutEnd) isAtFarEnd = false;
    }
    // At the far end the section would shrink to nothing, so it is left alone; the answer can
    // still be true, and oIsAtFarEnd is what tells the two cases apart.
    if (canCut && !isAtFarEnd) section.UpdateVerticesOnNuplet(iCutEnd, params, curves, vertices);
    if (oIsAtFarEnd) *oIsAtFarEnd = isAtFarEnd;
    return canCut;
  }
};

/// The border edge that the track runs along from end to end, or null.
ZIMEdge* ConfusedBorder(ZIMTopRibNuplet& iSection, int iSupport, bool iStrict) {
  const ZIMCell* track = iSection.GetTrack(iSupport);
  const ZIMCell* cell = iSection.GetSupp(iSupport)->GetSuppCell();
  ZIM_RETURN_IF_NULL(track && cell, nullptr);
  // A vertex track has no length to run along a border, and an edge track on an edge support has
  // no face border to look for. Past these two, only an edge on a face is legal.
  if (ZIMCast<ZIMVertex>(track)) return nullptr;
  if (ZIMCast<ZIMEdge>(track) && ZIMCast<ZIMEdge>(cell)) return nullptr;
  if (!ZIMCast<ZIMEdge>(track) || !ZIMCast<ZIMFace>(cell)) ThrowInternalError(kCodeBadCellKind);

  ZIMEdge* border = ZIMCast<ZIMEdge>(iSection.GetTopologicalOperator()->GetCellSupport(track, cell));
  if (!border) return nullptr;
  const ZIMCell* start = iSection.GetContactLinkCell(kAtStart, iSupport);
  const ZIMCell* end = iSection.GetContactLinkCell(kAtEnd, iSupport);
  // Two ends on the same link do not show that the track covers the border, unless that link is
  // the border itself, with both ends inside it.
  if (!start || !end || (start == end && start != border)) return nullptr;
  const auto isOnBorder = [&](const ZIMCell* iLink) {
    // The strict test accepts only the end vertices of the border, so a track that covers just
    // part of the edge passes only when iStrict is false.
    return iLink == border->GetStartVertex() || iLink == border->GetEndVertex() || (!iStrict && iLink == border);
  };
  return isOnBorder(start) && isOnBorder(end) ? border : nullptr;
}

/// Whether a closed piece only fills the gap at the body vertex that it stands on.
bool IsInVertexHole(const ZIMTopRibNuplet& iSection, const ZIMEdge* iPiece) {
  ZIMListPtrZIMCell hosts;
  iSection.GetTopologicalOperator()->GetAllCellSupports(iPiece->GetStartVertex(), hosts);
  hosts.RemoveIf([](const ZIMCell* iHost) { return !ZIMCast<ZIMVertex>(iHost); });
  // With no host vertex there is no hole to fill, and with several it is unclear which one is
  // meant.
  if (hosts.Size() != 1) return false;

  const ZIMVertex* vertex = ZIMCast<ZIMVertex>(hosts[1]);
  const ZIMSoftwareConfiguration* config = iSection.GetSoftwareConfiguration();
  double hole = 0;
  ComputeGapOnVertex(config, vertex, iSection.GetCreationBody(), hole);
  // Both ends must lie within the gap of the vertex, and the piece must be no longer than that
  // gap. With a gap of 0.02, ends at 0.015 pass, yet a piece of length 0.03 is refused as a real
  // loop.
  for (const short side : {kSideStart, kSideEnd}) {
    const ZIMPointOnEdgeCurve* point = iPiece->GetPoint(side);
    ZIM_RETURN_IF_NULL(point, false);
    double gap = 0;
    ComputeGapOnVertex(config, vertex, point->GetMathPoint(), iSection.GetCreationBody(), gap);
    if (gap > hole + ZIMGetTolerance(iSection.GetFactory()).GetLengthEpsilon()) return false;
  }
  return iPiece->GetLength() <= hole;
}

}  // namespace

bool ZIMTopRibNuplet::IncludeEndNuplet(int iOtherEnd, ZIMTopRibNuplet* iOther, int iCutEnd,
                                       std::vector<ZIMCrvParam>* oParams, std::vector<ZIMCurve*>* oCurves,
                                       std::vector<ZIMVertex*>* oVertices, bool* oIsAtFarEnd, bool iUseEndParams,
                                       int iSupport) {
  return IncludeEndNupletWithin(iOtherEnd, iOther, iCutEnd, oParams, oCurves, oVertices, oIsAtFarEnd, iUseEndParams,
                                iSupport, nullptr);
}

bool ZIMTopRibNuplet::IncludeEndNupletWithin(int iOtherEnd, ZIMTopRibNuplet* iOther, int iCutEnd,
                                             std::vector<ZIMCrvParam>* oParams, std::vector<ZIMCurve*>* oCurves,
                                             std::vector<ZIMVertex*>* oVertices, bool* oIsAtFarEnd, bool iUseEndParams,
                                             int iSupport, std::vector<TrackRange>* ioRanges) {
  // When this fails the output lists are left untouched. Past this point they are overwritten even
  // if the answer is false, so a caller has to test the result before reading them.
  if (!CanInclude(*this, iOther)) return false;
  EndInclusion inclusion{*this, ioRanges};
  bool isIncluded = inclusion.LocateOn(*iOther, iOtherEnd, iSupport, iUseEndParams);
  // Parameters mean nothing without the curves that they are on.
  if (isIncluded && (oParams || iCutEnd != kAtNoEnd))
    isIncluded = (oCurves || iCutEnd != kAtNoEnd) && inclusion.Settle();
  // The cut comes after Settle because it moves the vertices to the chosen parameters. oIsAtFarEnd
  // is written only when this step is reached.
  if (isIncluded && iCutEnd != kAtNoEnd) isIncluded = inclusion.Cut(iCutEnd, oIsAtFarEnd);

  if (oParams) oParams->assign(inclusion.params.begin(), inclusion.params.end());
  if (oCurves) oCurves->assign(inclusion.curves.begin(), inclusion.curves.end());
  if (oVertices) oVertices->assign(inclusion.vertices.begin(), inclusion.vertices.end());
  return isIncluded;
}

bool ZIMTopRibNuplet::IncludeEndNuplet(int iOtherEnd, ZIMTopRibNuplet* iOther, int iSupport, ZIMCrvParam& oParam) {
  return IncludeEndNupletWithin(iOtherEnd, iOther, iSupport, oParam, nullptr);
}

std::array<bool, 2> ZIMTopRibNuplet::IncludeEndsNuplet(ZIMTopRibNuplet* iOther, int iSupport,
                                                       std::array<ZIMCrvParam, 2>& ioParams) {
  // The list has one range a support so that the constructor of EndInclusion accepts it; the
  // search of the second end then reuses what the first left there. Each end gets its own answer,
  // and a miss at the start does not stop the search at the end.
  std::vector<TrackRange> ranges(GetDimension());
  const bool start = IncludeEndNupletWithin(kAtStart, iOther, iSupport, ioParams[0], &ranges);
  const bool end = IncludeEndNupletWithin(kAtEnd, iOther, iSupport, ioParams[1], &ranges);
  return {start, end};
}

bool ZIMTopRibNuplet::IncludeEndNupletWithin(int iOtherEnd, ZIMTopRibNuplet* iOther, int iSupport, ZIMCrvParam& oParam,
                                             std::vector<TrackRange>* ioRanges) {
  if (!CanInclude(*this, iOther)) return false;
  EndInclusion inclusion{*this, ioRanges};
  // Every track is searched although one parameter is asked, since the other tracks confirm the
  // inclusion and help to choose among several solutions. oParam keeps its value on any failure.
  if (!inclusion.LocateOn(*iOther, iOtherEnd, kEveryTrack, false) || !inclusion.Settle()) return false;
  const int index = SlotIndex(iSupport);
  const ZIMGeometry* track = GetGeoNuplet()->GetTrack(index);
  ZIM_RETURN_IF_NULL(track, false);
  const ZIMEdgeCurve* curve = ZIMCast<ZIMEdgeCurve>(track);
  if (curve) oParam = CarryTrackParam(inclusion.params[index], inclusion.curves[index], curve);
  return curve != nullptr;
}

bool ZIMTopRibNuplet::IsInOrConfused(int iSupport, ZIMListPtrZIMCell* ioEdges, bool iStrict) {
  // The list only grows, and slot n belongs to support n. Supports without a border keep whatever
  // their slot held.
  if (ioEdges && ioEdges->Size() < GetDimension()) ioEdges->Resize(GetDimension());
  // A number outside 1 to the dimension means that all supports must pass.
  const bool isSingle = iSupport >= 1 && iSupport <= GetDimension();
  for (int support = 1; support <= GetDimension(); ++support) {
    if (isSingle && support != iSupport) continue;
    const int type = GetSolTypeOnSupport(support);
    const bool isIn = (type & kSolIn) != 0;
    // The border is sought only when it matters: either the solution is not inside, so the border
    // decides, or the caller collects the edges. A support that is both in and confused passes
    // without the search when ioEdges is null.
    ZIMEdge* border = (type & kSolConfused) && (!isIn || ioEdges) ? ConfusedBorder(*this, support, iStrict) : nullptr;
    if (!isIn && !border) return false;
    if (border && ioEdges) (*ioEdges)[support] = border;
  }
  return true;
}

bool ZIMTopRibNuplet::ManageMixedSolutions(ZIMEdgePieces& ioPieces, ZIMPieceSides* ioSides) {
  constexpr const char* kMixedLabel = "ZIMTopRibNuplet::ManageMixedSolutions";
  // The index does not advance after an erasure, because the next piece has moved into the same
  // slot.
  for (std::size_t index = 0; index < ioPieces.size();) {
    ZIMEdge* piece = ioPieces[index];
    if (!piece || !piece->IsClosed()) {
      ++index;
      continue;
    }
    const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
    // With the first level, the size is read again for each piece: of three closed pieces, two are
    // dropped unseen and the last, now alone, goes through the test of its side. Otherwise the
    // second level alone decides for all closed pieces.
    const bool isDroppedUnseen =
        HasLevel(ZIMQRXVersionLevel_Fillet_R16SP5, config, kMixedLabel)
            ? ioPieces.size() > 1
            : HasLevel(ZIMQRXVersionLevel_Draft_Junctions_NeutralEqParting, config, kMixedLabel);
    if (!isDroppedUnseen) {
      ZIM_RETURN_IF_NULL(ioSides, false);
      // A piece outside is kept. Any other must only fill a vertex hole, or the whole call fails,
      // possibly after earlier pieces have been destroyed.
      if ((*ioSides)[index] == kPositionOutside) {
        ++index;
        continue;
      }
      if (!IsInVertexHole(*this, piece)) return false;
      Trace("YKE_SOLMIXTE_DANS_TROU_VERTEX");
    }
    // Pieces and sides are parallel lists, so both lose the same index; otherwise later pieces
    // would be judged by the side of a neighbour.
    GetTopologicalOperator()->DestroyEdge(piece);
    ioPieces.erase(ioPieces.begin() + index);
    if (ioSides) ioSides->erase(ioSides->begin() + index);
  }
  return true;
}
