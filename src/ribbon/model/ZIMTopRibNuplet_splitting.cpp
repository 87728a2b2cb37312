// Splitting a section in two, and splitting a track edge where its section ends.

#include <algorithm>
#include <optional>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "geometry/ZIMMacroPoint.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/model/track_parameters.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/cell_surgery.h"

namespace {

/// What splitting at a place does to one track.
struct Verdict {
  bool isCut = false;
  /// The end at which a part would have no length.
  int end = kAtNoEnd;
  /// The earlier support that has the same track, or 0.
  int twin = 0;
};

/// A track that is cut agrees with one that degenerates there, but not with one that does not reach the place.
Verdict Combine(const ZIMTopRibNuplet& iSection, const ZIMList<Verdict>& iVerdicts, bool& oAgree) {
  Verdict all;
  oAgree = true;
  for (int support = 1; support <= iVerdicts.Size(); ++support) {
    const ZIMTopRibSupport* owner = iSection.GetSupp(support);
    if (owner->GetSupportType() == kSupportGuide && owner->GetDimension() == kEdgeDimension) continue;
    const Verdict& verdict = iVerdicts[support];
    if (support == 1) all = verdict;
    if (verdict.isCut == all.isCut) continue;
    if ((all.isCut ? verdict.end : all.end) == kAtNoEnd) oAgree = false;
    all = {true, kAtNoEnd};
  }
  return all;
}

/// A new vertex on the track edge, at a parameter of the geometric track.
ZIMVertex* CreateSplitVertex(const ZIMTopRibNuplet& iSection, int iSupport, const ZIMEdge* iTrack,
                             const ZIMCrvParam& iParam) {
  const ZIMCurve* curve = ZIMTopRibObject::ConvertToCurve(iSection.GetGeoNuplet()->GetTrack(iSupport - 1));
  const ZIMCrvParam param = TransferTrackParam(iParam, curve, iTrack->GetCurve());
  ZIMVertex* vertex = TopologicalBasic::CreateVertexOnEdge(iSection.GetCreationBody(), iTrack, param);
  if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(iSection.GetSupp(iSupport)->GetSuppCell())) {
    ZIM_RETURN_IF_NULL(vertex && edge->GetCurve(), nullptr);
    AddPointToVertex(vertex, TransferTrackPoint(param, iTrack->GetCurve(), edge->GetCurve()));
  }
  return vertex;
}

/// Splits one track edge at one vertex.
struct TrackSplit {
  ZIMTopRibNuplet& section;
  int support;
  ZIMEdge* track;
  ZIMVertex* vertex;
  /// The face in which the vertex has been recorded.
  ZIMFace* face = nullptr;
  /// Set when the edge is split at this point, round another vertex, rather than at a record.
  ZIMPointOnEdgeCurve* point = nullptr;

  ZIMTopologicalOperator& Operator() const { return *section.GetTopologicalOperator(); }

  /// Ties the vertex to the track, unless it is already. False when there is nothing to split with.
  bool Prepare(ZIMWire*& oWire) {
    ZIMListPtrZIMCell hosts;
    Operator().GetAllCellSupports(vertex, hosts);
    if (hosts.Contains(track)) return true;

    ZIMPointOnEdgeCurve* onTrack = FindPointOnTrack();
    ZIMCell* cell = section.GetSupp(support)->GetSuppCell();
    if (!(section.GetSolTypeOnSupport(support) & kSolIn)) {
      point = onTrack;
    } else if (ZIMEdge* edge = ZIMCast<ZIMEdge>(cell)) {
      return RecordAlongEdge(edge, onTrack, oWire);
    } else {
      RecordInFace(ZIMCast<ZIMFace>(cell), onTrack);
    }
    return true;
  }

  ZIMPointOnEdgeCurve* FindPointOnTrack() const {
    ZIMMacroPoint* points = vertex->GetMacroPoint();
    if (!points) ThrowInternalError(kCodeBadGeometry);
    if (ZIMPointOnEdgeCurve* known = points->GetPointOnCurve(track->GetCurve())) return known;

    const ZIMCurve* curve = ZIMTopRibObject::ConvertToCurve(section.GetGeoNuplet()->GetTrack(support - 1));
    const ZIMPointOnEdgeCurve* onGeometry = curve ? points->GetPointOnCurve(curve) : nullptr;
    if (!onGeometry) ThrowInternalError(kCodeBadGeometry);
    ZIMPointOnEdgeCurve* added = TransferTrackPoint(onGeometry, track->GetCurve());
    points->AddPoint(added);
    return added;
  }

  void RecordInFace(ZIMFace* iFace, ZIMPointOnEdgeCurve* iOnTrack) {
    Operator().SetCutting(iFace, track, kSideUnknown, vertex, iOnTrack);
    face = iFace;
  }

  bool RecordAlongEdge(ZIMEdge* iEdge, ZIMPointOnEdgeCurve* iOnTrack, ZIMWire*& oWire) {
    ZIMListPtrZIMFace faces;
    TopologicalBasic::GetBnddFaces(iEdge, section.GetSupportBody(support), faces);
    for (ZIMFace* bounded : faces) RecordInFace(bounded, iOnTrack);
    if (!faces.IsEmpty()) return true;

    if (section.GetSupp(support)->GetNumberOfBumpers() == 0) {
      // Without the body, which has been reported, there is no wire to split on.
      ZIMBody* body = section.GetCreationBody();
      if (!body) return false;
      oWire = body->CreateWire();
      body->AddDomain(oWire);
      oWire->AddCell(track);
      int result = 0;
      Operator().SplitVertex(body, track, vertex, iOnTrack, result);
    } else if (ZIMFace* bumper = ZIMCast<ZIMFace>(section.GetSupp(support)->GetBumper(1))) {
      ZIMEdgeCurve* curve = iEdge->GetCurve();
      ZIMPointOnEdgeCurve* onEdge = iOnTrack->GetEdgeCurve() == curve ? iOnTrack : TransferTrackPoint(iOnTrack, curve);
      AddPointToVertex(vertex, onEdge);
      Operator().SetCutting(bumper, iEdge, kSideUnknown, vertex, onEdge, track);
      face = bumper;
      point = iOnTrack;
    }
    return true;
  }

  /// The end of the track on which the point of the split falls, if any: there the track is not split, and stays whole.
  ZIMVertex* FindEndAtPoint() const {
    const std::optional<ZIMCrvParam> param = point ? track->GetParamOfPoint(point) : std::nullopt;
    return param ? FindEndAt(track, *param) : nullptr;
  }

  /// The pieces in the edge's order. They get sides only when they are classified again.
  ZIMEdgePieces Run(ZIMWire* iWire, ZIMPieceSides& oSides) const {
    const bool cutsAgain = !point && !iWire && section.IsSingleTrack();
    if (FindEndAtPoint()) return {track};
    ZIMEdgePieces pieces =
        point   ? section.SplitEdge(track, point)
        : iWire ? section.SplitCuttingEdgeWithWorkingWire(iWire)
                : section.SplitCuttingEdge(face, track, nullptr, ZIMTopologicalOperator::kSideOfWhole, cutsAgain);

    ZIMFace* supportFace = ZIMCast<ZIMFace>(section.GetSupp(support)->GetSuppCell());
    if (HasLevel(ZIMQRXVersionLevel_Regul_NewFill, section.GetSoftwareConfiguration(),
                 "ZIMTopRibNuplet::SplitTrackOnSupport") &&
        pieces.size() > 1 && !cutsAgain && supportFace && section.GetSolTypeOnSupport(support) == kSolOut) {
      oSides.clear();
      oSides.resize(pieces.size(), kPositionOutside);
      section.CutAgain(supportFace, nullptr, pieces, &oSides, true, false, false, false);
    }
    return pieces;
  }
};

/// Gives the piece to the extra sections at that end that lay on the whole track. False when none did.
bool HandToExtras(const ZIMTopRibNuplet& iSection, int iEnd, int iSupport, ZIMEdge* iTrack, ZIMEdge* iPiece) {
  bool isTaken = false;
  ZIMTopRibNuplet* first = iSection.NextExtraNuplet(iEnd);
  for (ZIMTopRibNuplet* extra = first; extra; extra = extra->NextExtraNuplet(iEnd)) {
    if (extra->SwapTrack(iSupport, iPiece, iTrack)) {
      isTaken = true;
      // The chain now starts where the piece does, on whichever of its sections took it.
      first->SwapEndVertex(nullptr, iSupport, -iEnd);
    }
    if (GetTopRibDebug(kExtraSectionsChannel)) extra->ShowTrack();
  }
  return isTaken;
}

}  // namespace

bool ZIMTopRibNuplet::CheckSplitAtParamOnSupport(const ZIMCrvParam& iParam, int iParamSupport, int iSupport, int* oEnd,
                                                 ZIMListPtrZIMCell* ioBefore, ZIMListPtrZIMCell* ioAfter,
                                                 std::vector<ZIMCrvParam>* ioParams) {
  if (oEnd) *oEnd = kAtNoEnd;
  ZIMCell* track = GetTrack(iSupport);
  ZIM_RETURN_IF_NULL(track, false);
  const auto answer = [&](ZIMCell* iBefore, ZIMCell* iAfter, int iEnd) {
    if (ioBefore) (*ioBefore)[iSupport] = iBefore;
    if (ioAfter) (*ioAfter)[iSupport] = iAfter;
    if (oEnd) *oEnd = iEnd;
  };
  if (IsVertexTrack(iSupport)) {
    answer(track, track, kBothDirections);
    return false;
  }

  ZIMTopRibGeoNuplet* geometry = GetGeoNuplet();
  ZIMCrvParam param = iParam;
  if (iSupport != iParamSupport) geometry->GetPointOnTrack(iParamSupport - 1, iParam, iSupport - 1, param);
  if (ioParams) ioParams->at(iSupport - 1) = param;

  ZIMCrvParam start, end;
  GetEndParam(kAtStart, iSupport, start);
  GetEndParam(kAtEnd, iSupport, end);
  const bool isAtStart = geometry->IsDegenerate(GetSoftwareConfiguration(), iSupport - 1, start, param);
  const bool isAtEnd = geometry->IsDegenerate(GetSoftwareConfiguration(), iSupport - 1, param, end);
  if (isAtStart) {
    answer(GetEndVertex(kAtStart, iSupport), track, isAtEnd ? kBothDirections : kAtStart);
  } else if (isAtEnd) {
    answer(track, GetEndVertex(kAtEnd, iSupport), kAtEnd);
  } else {
    answer(track, track, kAtNoEnd);
  }
  return !isAtStart && !isAtEnd && ZIMCrvLimits(start, end).IsContaining(param);
}

void ZIMTopRibNuplet::SplitAtParam(const ZIMCrvParam& iParam, int iParamSupport, ZIMTopRibNuplet*& oSecond, int* oEnd) {
  oSecond = nullptr;
  if (oEnd) *oEnd = kAtNoEnd;
  ZIMTopRibTool* tool = GetTool();
  const int nbSupports = GetDimension();
  ZIMListPtrZIMCell before, after;
  before.Resize(nbSupports);
  after.Resize(nbSupports);
  std::vector<ZIMCrvParam> params(nbSupports, iParam);
  ZIMList<Verdict> verdicts;
  for (int support = 1; support <= nbSupports; ++support) {
    int twin = support - 1;
    while (twin > 0 && GetTrack(twin) != GetTrack(support)) --twin;
    Verdict verdict;
    if (twin == 0) {
      verdict.isCut =
          CheckSplitAtParamOnSupport(iParam, iParamSupport, support, &verdict.end, &before, &after, &params);
    } else {
      verdict = {verdicts[twin].isCut, verdicts[twin].end, twin};
      before[support] = before[twin];
      after[support] = after[twin];
    }
    verdicts.Append(verdict);
  }

  bool agree = true;
  const Verdict all = Combine(*this, verdicts, agree);
  if (oEnd) *oEnd = all.end;
  if (!agree) ThrowInternalError(kCodeImpossibleState);
  if (!all.isCut) return;

  oSecond = tool->CloneNuplet(this);
  ZIM_RETURN_IF_NULL(oSecond);
  delete ExtractExtraNuplet(kAtEnd);
  for (int support = 1; support <= nbSupports; ++support) {
    SwapTrack(support, before[support]);
    oSecond->SwapTrack(support, after[support]);
    if (HasLevel(ZIMQRXVersionLevel_Fillet_R16SP3, GetSoftwareConfiguration(),
                 "ZIMTopRibNuplet::SplitAtParam according to Fillet_R16SP3")) {
      if (ZIMCast<ZIMVertex>(before[support])) AddEndVertex(kAtEnd, nullptr, support);
      if (ZIMCast<ZIMVertex>(after[support])) oSecond->AddEndVertex(kAtStart, nullptr, support);
    }

    const ZIMEdge* shared = before[support] == after[support] ? ZIMCast<ZIMEdge>(before[support]) : nullptr;
    if (!shared) continue;
    const int twin = verdicts[support].twin;
    ZIMVertex* vertex =
        twin != 0 ? GetEndVertex(kAtEnd, twin) : CreateSplitVertex(*this, support, shared, params[support - 1]);
    ZIM_RETURN_IF_NULL(vertex);
    SwapEndVertex(vertex, support, kAtEnd);
    oSecond->SwapEndVertex(vertex, support, kAtStart);
  }
}

ZIMVertex* ZIMTopRibNuplet::SplitTrackOnSupport(int iEnd, int iSupport, ZIMCell*& oKept, ZIMCell*& oBeyond,
                                                ZIMWire*& ioWire, ZIMVertex* iVertex, short* oKeptSide,
                                                short* oBeyondSide) {
  oKept = oBeyond = nullptr;
  for (short* side : {oKeptSide, oBeyondSide})
    if (side) *side = kPositionUndetermined;
  if (ioWire) ThrowInternalError(kCodeBadArgument);
  if (!GetSupp(iSupport)->HasSuppCell()) return nullptr;
  TrackSplit split{*this, iSupport, GetTrackEdge(iSupport), iVertex ? iVertex : IsTrackToSplit(iEnd, iSupport)};
  if (!split.vertex) return nullptr;
  ZIM_RETURN_IF_NULL(GetTrack(iSupport), nullptr);
  if (!split.track) return nullptr;
  const int dimension = GetSupp(iSupport)->GetDimension();
  if (dimension != kFaceDimension && dimension != kEdgeDimension) ThrowInternalError(kCodeMissingCell);

  if (!split.Prepare(ioWire)) return nullptr;
  ZIMPieceSides sides;
  ZIMEdgePieces pieces = split.Run(ioWire, sides);

  // From here on the pieces stand in the order in which one meets them going out of the section.
  const short outerBound = _Orientation * iEnd == kAtEnd ? kSideEnd : kSideStart;
  if (outerBound == kSideStart) {
    std::ranges::reverse(pieces);
    std::ranges::reverse(sides);
  }
  if (pieces.size() == 3) split.Operator().DestroyEdge(pieces.back());
  // A track that ends where the point of the split falls lies whole on this side of the cut.
  const ZIMVertex* outerEnd = pieces.size() == 1 ? pieces.front()->GetVertex(outerBound) : nullptr;
  const bool isAllBeyond =
      pieces.size() == 1 && outerEnd != split.vertex && !(split.point && split.FindEndAtPoint() == outerEnd);
  if (isAllBeyond) split.Operator().DestroyEdge(pieces.front());
  if (isAllBeyond || pieces.empty() || pieces.size() > 3)
    throw ZIMTopOpInError("TopOpInCouldNotBePropagatedAsExpected_6115");

  ZIMEdge* kept = pieces.front();
  oKept = kept;
  if (oKeptSide && !sides.empty()) *oKeptSide = sides[0];
  if (oBeyondSide && sides.size() > 1) *oBeyondSide = sides[1];
  if (GetCheckOption() && !kept->Check()) ZIMQRXnull();
  if (pieces.size() > 1 && !HandToExtras(*this, iEnd, iSupport, split.track, pieces[1])) oBeyond = pieces[1];
  if (split.point) split.Operator().MergeVertices(split.vertex, kept->GetVertex(outerBound));
  return split.vertex;
}
