// Points and tracks that fall in the gap between a support face and its neighbour.

#include <algorithm>

#include "base/ZIMInlineVector.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/ZIMMassProperties1D.h"
#include "geoops/distance/ZIMConfusion.h"
#include "geoops/distance/ZIMInclusion.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/track_parameters.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"

namespace {

constexpr const char* kLabel = "ZIMTopRibNuplet::IsEdgeLocationInEdgeGap";

using ParamPair = std::array<ZIMCrvParam, 2>;

/// An edge as seen on a face.
struct EdgeOnFace {
  ZIMEdge* edge = nullptr;
  ZIMEdgeCurve* curve = nullptr;
  ZIMPCurve* pcurve = nullptr;
  /// On the p-curve, from the edge's start to its end.
  ParamPair ends{};

  ZIMCrvLimits Limits() const { return {ends[0], ends[1]}; }
};

/// A border edge whose faces stand apart by more than the resolution.
struct GapEdge : EdgeOnFace {
  short side = kSideUnknown;
  double gap = 0;
};

/// Matching stretches of a track and of a gap edge, each on its p-curve.
struct Match {
  ParamPair onTrack;
  ParamPair onBorder;
};

/// 0 when the face is not a support.
int SupportOnFace(const ZIMTopRibNuplet& iSection, const ZIMFace* iFace) {
  for (int support = 1; support <= iSection.GetDimension(); ++support)
    if (iSection.GetSupp(support)->GetSuppCell() == iFace) return support;
  return 0;
}

/// The least gap that makes an edge a gap edge: beyond the resolution by more than the length epsilon.
double GetLeastGap(ZIMGeoFactory* iFactory) {
  return iFactory->GetResolution() + ZIMGetTolerance(iFactory).GetLengthEpsilon();
}

/// Whether the edge's curve stands apart by the least gap, read from the gap known for the whole curve.
bool HasGap(const ZIMEdgeCurve* iCurve, double iLeastGap) { return !(iCurve->GetGap() < iLeastGap); }

/// The gaps round one support face.
class FaceGaps {
 public:
  FaceGaps(const ZIMTopRibNuplet& iSection, const ZIMFace* iFace, const ZIMBody* iBody)
      : _Factory(iSection.GetFactory()),
        _Config(iSection.GetSoftwareConfiguration()),
        _Face(iFace),
        _Body(iBody),
        _LeastGap(GetLeastGap(_Factory)) {}

  /// The gap, known for the whole curve, is asked before the side, which walks the uses of the edge.
  std::optional<GapEdge> AsGapEdge(ZIMEdge* iEdge) const {
    ZIMEdgeCurve* curve = iEdge->GetCurve();
    if (!curve || !HasGap(curve, _LeastGap)) return std::nullopt;
    GapEdge border{{iEdge, curve}};
    border.gap = curve->GetGap();
    border.side = iEdge->GetSideOnFace(_Face);
    if (border.side == kSideUnknown) return std::nullopt;
    short orientation = 1;
    border.pcurve = iEdge->GetPCurve(_Face, border.side, &orientation, &border.ends[0], &border.ends[1]);
    if (!border.pcurve) return std::nullopt;
    if (orientation < 0) std::swap(border.ends[0], border.ends[1]);
    return border;
  }

  std::optional<EdgeOnFace> AsTrack(ZIMEdge* iEdge) const {
    EdgeOnFace track{iEdge, iEdge->GetCurve()};
    ZIM_RETURN_IF_NULL(track.curve && iEdge->GetParams(track.ends[0], track.ends[1]), std::nullopt);
    track.pcurve = track.curve->GetPCurve(_Face->GetSurface());
    if (!track.pcurve) return std::nullopt;
    for (ZIMCrvParam& end : track.ends) end = CarryTrackParam(end, track.curve, track.pcurve);
    return track;
  }

  /// The parameter of the point on the edge's p-curve.
  std::optional<ZIMCrvParam> Include(const ZIMSurParam& iPoint, const EdgeOnFace& iOn, double iGap,
                                     bool iWithinEnds) const {
    const auto inclusion =
        ZIMCreateInclusion(_Factory, _Config, iPoint, iOn.pcurve, iOn.curve, iGap, ZIMSkillValue::kRunOnRequest);
    if (iWithinEnds) inclusion->SetLimits(iOn.Limits());
    inclusion->Run();
    return inclusion->HasSolution() ? std::optional(inclusion->GetParam()) : std::nullopt;
  }

  /// Whether the point lies between the two lips of the gap, at that parameter of the border's p-curve.
  bool IsBetweenLips(const GapEdge& iBorder, const ZIMPCurve* iFarLip, const ZIMCrvParam& iParam,
                     const ZIMMathPoint& iPoint) const {
    if (!iFarLip) return false;
    const ZIMMathPoint onNearLip = iBorder.pcurve->EvalPoint(iParam);
    const ZIMMathVector across =
        iFarLip->EvalPoint(iBorder.curve->GetEquivalentParam(iParam, iBorder.pcurve, iFarLip)) - onNearLip;
    const ZIMMathVector offset = iPoint - onNearLip;
    return offset.SquareNorm() < ZIMGetTolerance(_Factory).GetSquaredLengthEpsilon() ||
           (Dot(offset, across) > 0 && offset.SquareNorm() <= across.SquareNorm());
  }

  /// Both ends of the gap edge are found on the track.
  std::optional<Match> MatchBorderEnds(const EdgeOnFace& iTrack, const GapEdge& iBorder, bool iWithinEnds,
                                       bool iAnySide) const try {
    Match match{{}, iBorder.ends};
    for (const int end : {0, 1}) {
      const auto found = Include(iBorder.pcurve->EvalSurParam(iBorder.ends[end]), iTrack, iBorder.gap, iWithinEnds);
      if (!found ||
          !IsBetweenLips(iBorder, FarLip(iBorder, iAnySide), iBorder.ends[end], iTrack.pcurve->EvalPoint(*found)))
        return std::nullopt;
      match.onTrack[end] = *found;
    }
    return match;
  } catch (const ZIMError&) {
    return std::nullopt;
  }

  /// Both ends of the track are found on the gap edge.
  std::optional<Match> MatchTrackEnds(const EdgeOnFace& iTrack, const GapEdge& iBorder, bool iWithinEnds,
                                      bool iAnySide) const try {
    Match match{iTrack.ends, {}};
    for (const int end : {0, 1}) {
      const auto found = Include(iTrack.pcurve->EvalSurParam(iTrack.ends[end]), iBorder, iBorder.gap, iWithinEnds);
      if (!found ||
          !IsBetweenLips(iBorder, FarLip(iBorder, iAnySide), *found, iTrack.pcurve->EvalPoint(iTrack.ends[end])))
        return std::nullopt;
      match.onBorder[end] = *found;
    }
    return match;
  } catch (const ZIMError&) {
    return std::nullopt;
  }

  std::unique_ptr<ZIMConfusionCrvCrv> Compare(const EdgeOnFace& iTrack, const GapEdge& iBorder,
                                              const Match& iMatch) const {
    return ZIMCreateConfusion(_Factory, _Config, iTrack.pcurve, {iMatch.onTrack[0], iMatch.onTrack[1]}, iBorder.pcurve,
                              {iMatch.onBorder[0], iMatch.onBorder[1]}, iTrack.curve, iBorder.curve, iBorder.gap);
  }

 private:
  /// The border's p-curve on the neighbour. With iAnySide, that may be a face on the same side of it as this one.
  const ZIMPCurve* FarLip(const GapEdge& iBorder, bool iAnySide) const {
    const short opposite = iBorder.side == kSideLeft ? kSideRight : kSideLeft;
    ZIMListPtrZIMCell faces;
    TopologicalBasic::GetBoundedCellsOnSide(iBorder.edge, iBorder.side, _Body, faces);
    if (faces.Size() == 1) return iBorder.edge->GetPCurve(ZIMCast<ZIMFace>(faces[1]), opposite);
    if (!iAnySide) return nullptr;

    faces.RemoveAll();
    TopologicalBasic::GetBoundedCellsOnSide(iBorder.edge, opposite, _Body, faces);
    for (const ZIMCell* face : faces)
      if (face != _Face) return iBorder.edge->GetPCurve(ZIMCast<ZIMFace>(face), iBorder.side);
    return nullptr;
  }

  ZIMGeoFactory* _Factory;
  const ZIMSoftwareConfiguration* _Config;
  const ZIMFace* _Face;
  const ZIMBody* _Body;
  double _LeastGap;
};

bool IsShorterThanGap(const EdgeOnFace& iTrack, const GapEdge& iBorder, const Match& iMatch) {
  const auto isShort = [&](const ZIMCurve* iCurve, const ParamPair& iEnds) {
    return ZIMMassProperties1D::GetRoughLengthFromParams(iCurve, iEnds[0], iEnds[1]) < iBorder.gap;
  };
  return isShort(iTrack.pcurve, iMatch.onTrack) || isShort(iBorder.pcurve, iMatch.onBorder);
}

/// Three pieces, for cuts given in the edge's direction. None, and no change, unless each piece has a length.
ZIMEdgePieces SplitInThree(ZIMTopologicalOperator& ioOperator, ZIMEdge* iEdge, const ParamPair& iCuts) {
  std::array<ZIMCrvParam, 4> bounds{ZIMCrvParam(), iCuts[0], iCuts[1], ZIMCrvParam()};
  iEdge->GetParams(bounds.front(), bounds.back());
  for (const int piece : {0, 1, 2})
    if ((bounds[piece + 1] - bounds[piece]) * iEdge->GetOrientation() <= 0 ||
        iEdge->GetCurve()->CompareParams(bounds[piece], bounds[piece + 1]) != ZIMParamRelation::kDistinct)
      return {};

  ZIMEdgePieces pieces = ioOperator.SplitEdge(iEdge, iCuts[0]);
  if (pieces.size() == 2) {
    const ZIMEdgePieces rest = ioOperator.SplitEdge(pieces[1], iCuts[1]);
    if (rest.size() == 2) return {pieces[0], rest[0], rest[1]};
    pieces.insert(pieces.end(), rest.begin(), rest.end());
  }
  for (ZIMEdge* piece : pieces)
    if (piece != iEdge) ioOperator.GetFactory()->Remove(piece);
  return {};
}

/// Cuts out the stretch of the track that runs along the whole gap edge, and merges the two. No pieces on failure.
ZIMEdgePieces MergeWithGapEdge(ZIMTopologicalOperator& ioOperator, ZIMShell* iShell, const EdgeOnFace& iTrack,
                               ZIMEdge* iBorder, ParamPair iCuts) {
  for (ZIMCrvParam& cut : iCuts) cut = CarryTrackParam(cut, iTrack.pcurve, iTrack.curve);
  const bool isOpposite = (iCuts[1] - iCuts[0]) * iTrack.edge->GetOrientation() < 0;
  if (isOpposite) std::swap(iCuts[0], iCuts[1]);
  ZIMEdgePieces pieces = SplitInThree(ioOperator, iTrack.edge, iCuts);
  if (pieces.empty()) return pieces;

  ioOperator.MergeEdges(pieces[1], iBorder, isOpposite);
  const short start = isOpposite ? kSideEnd : kSideStart;
  const short end = isOpposite ? kSideStart : kSideEnd;
  ioOperator.SetCutting(iShell, nullptr, iBorder, kSideUnknown, pieces[1], iBorder->GetVertex(start),
                        iBorder->GetVertex(end), iBorder->GetPoint(start), iBorder->GetPoint(end));
  ioOperator.GetFactory()->Remove(iTrack.edge, ZIMRemoveMode::kWithDependencies);
  return pieces;
}

/// The edges of a face's loops, read in place in the order in which `ZIMFace::GetEdges` lists them. An edge that the
/// face uses twice comes twice, where the list holds it once: a walk that acts on an edge passes over one it took.
class LoopEdges {
 public:
  struct End {};
  class Iterator {
   public:
    explicit Iterator(const ZIMFace* iFace) : _Face(iFace) { Settle(); }
    ZIMEdge* operator*() const { return static_cast<ZIMEdge*>(_Domain->GetCell(_Position)); }
    Iterator& operator++() {
      ++_Position;
      Settle();
      return *this;
    }
    bool operator==(End) const { return _Loop > _Face->GetNbDomains(); }

   private:
    /// On to the next loop of edges while past the last edge of this one.
    void Settle() {
      if (_Domain && _Position <= _Domain->GetNbCells()) return;
      for (; _Loop <= _Face->GetNbDomains(); ++_Loop, _Position = 1) {
        const ZIMDomain* loop = _Face->GetDomain(_Loop);
        if (loop->GetDimension() == kEdgeDimension && _Position <= loop->GetNbCells()) {
          _Domain = loop;
          return;
        }
      }
    }

    const ZIMFace* _Face;
    /// The loop of edges being walked, read once for all its edges.
    const ZIMDomain* _Domain = nullptr;
    int _Loop = 1;
    int _Position = 1;
  };

  explicit LoopEdges(const ZIMFace* iFace) : _Face(iFace) {}
  Iterator begin() const { return Iterator(_Face); }
  End end() const { return {}; }

 private:
  const ZIMFace* _Face;
};

/// Whether an edge of the face's loops, before the first that has no curve, is a gap edge.
bool HasGapEdge(const ZIMFace* iFace, double iLeastGap) {
  for (const ZIMEdge* edge : LoopEdges(iFace)) {
    const ZIMEdgeCurve* curve = edge->GetCurve();
    if (!curve) return false;
    if (HasGap(curve, iLeastGap)) return true;
  }
  return false;
}

/// The edges that a walk has acted on: few, since most edges have no gap.
class TakenEdges {
 public:
  /// Whether the edge was taken before; it is taken from now on.
  bool IsTakenAgain(const ZIMEdge* iEdge) {
    if (std::ranges::find(_Edges, iEdge) != _Edges.end()) return true;
    _Edges.push_back(iEdge);
    return false;
  }

 private:
  ZIMInlineVector<const ZIMEdge*, 4> _Edges;
};

}  // namespace

bool ZIMTopRibNuplet::IsVertexLocationInEdgeGap(ZIMFace* iFace, const ZIMSurParam& iLocation, ZIMEdge*& oEdge,
                                                ZIMCrvParam& oParam) {
  ZIM_RETURN_IF_NULL(iFace, false);
  oEdge = nullptr;
  const int support = SupportOnFace(*this, iFace);
  const ZIMBody* body = support ? GetSupportBody(support) : nullptr;
  if (!body || !iFace->GetSurface()) return false;

  const FaceGaps gaps(*this, iFace, body);
  TakenEdges taken;
  for (ZIMEdge* edge : LoopEdges(iFace)) {
    const std::optional<GapEdge> border = gaps.AsGapEdge(edge);
    if (!border || taken.IsTakenAgain(edge)) continue;
    try {
      const std::optional<ZIMCrvParam> found = gaps.Include(iLocation, *border, border->gap, true);
      if (!found) continue;
      oEdge = edge;
      oParam = CarryTrackParam(*found, border->pcurve, border->curve);
      const ZIMFace* neighbour = GetAdjFace(edge, iFace, body);
      const ZIMPCurve* farLip = neighbour ? edge->GetPCurve(neighbour, static_cast<short>(-border->side)) : nullptr;
      if (gaps.IsBetweenLips(*border, farLip, *found, iFace->GetSurface()->EvalPoint(iLocation))) return true;
    } catch (const ZIMError&) {
      // This edge does not match; another may.
    }
  }
  return false;
}

bool ZIMTopRibNuplet::HasGapEdgeOn(const ZIMFace* iFace) const {
  ZIM_RETURN_IF_NULL(iFace, false);
  return HasGapEdge(iFace, GetLeastGap(GetFactory()));
}

bool ZIMTopRibNuplet::IsEdgeLocationInEdgeGap(ZIMFace* iFace, ZIMEdge* iEdge, ZIMEdgePieces& oPieces,
                                              ZIMPieceSides& oSides) {
  ZIM_RETURN_IF_NULL(iFace && iEdge, false);
  oPieces.clear();
  oSides.clear();
  // Most faces have no gap edge, as their edges tell before anything else is read.
  if (!HasGapEdgeOn(iFace)) return false;
  const int support = SupportOnFace(*this, iFace);
  const ZIMBody* body = support ? GetSupportBody(support) : nullptr;
  if (!body) return false;
  ZIMDomain* domain = GetSupportDomain(support);
  if (!domain) domain = TopologicalBasic::GetDomain(iFace, body, kFaceDimension);
  if (!domain) return false;
  const FaceGaps gaps(*this, iFace, body);
  // The track is taken on the face at the first gap edge: most faces have none.
  std::optional<EdgeOnFace> track;

  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const bool isEnhanced = HasLevel(ZIMQRXVersionLevel_Rib_InitVertexGapEval_Enhancement2, config, kLabel);
  const bool anySide = HasLevel(ZIMQRXVersionLevel_RibSweep_Remove180ArcInit, config, kLabel);
  TakenEdges taken;
  for (ZIMEdge* edge : LoopEdges(iFace)) {
    if (!edge->GetCurve()) break;
    const std::optional<GapEdge> border = gaps.AsGapEdge(edge);
    if (!border || taken.IsTakenAgain(edge)) continue;
    if (!track && !(track = gaps.AsTrack(iEdge))) return false;
    if (border->pcurve == track->pcurve) continue;
    std::optional<Match> match = gaps.MatchBorderEnds(*track, *border, isEnhanced, anySide);
    const bool coversBorder = match.has_value();
    if (!match && isEnhanced) match = gaps.MatchTrackEnds(*track, *border, false, anySide);
    if (!match) continue;
    const auto confusion = gaps.Compare(*track, *border, *match);
    if (!confusion->GetConfusion() && !confusion->IsAbsorbed()) continue;

    if (!confusion->GetConfusion() || (!coversBorder && IsShorterThanGap(*track, *border, *match))) {
      GetFactory()->Remove(iEdge, ZIMRemoveMode::kWithDependencies);
      return true;
    }
    if (!coversBorder) return false;
    oPieces = MergeWithGapEdge(*GetTopologicalOperator(), ConvertToShell(domain), *track, edge, match->onTrack);
    if (!oPieces.empty()) oSides = {kPositionOutside, kPositionOnBorder, kPositionOutside};
    return !oPieces.empty();
  }
  return false;
}

bool ZIMTopRibNuplet::IsEdgeLocationInEdgeOverlap(ZIMFace* iFace, ZIMEdge* iEdge) {
  ZIM_RETURN_IF_NULL(iFace && iEdge, false);
  const int support = SupportOnFace(*this, iFace);
  const ZIMBody* body = support ? GetSupportBody(support) : nullptr;
  if (!body || !(GetSupportDomain(support) || TopologicalBasic::GetDomain(iFace, body, kFaceDimension))) return false;
  const FaceGaps gaps(*this, iFace, body);
  const std::optional<EdgeOnFace> track = gaps.AsTrack(iEdge);
  if (!track) return false;

  TakenEdges taken;
  for (ZIMEdge* edge : LoopEdges(iFace)) {
    if (!edge->GetCurve()) break;
    const std::optional<GapEdge> border = gaps.AsGapEdge(edge);
    if (!border || taken.IsTakenAgain(edge) || border->pcurve == track->pcurve) continue;
    const std::optional<Match> match = gaps.MatchTrackEnds(*track, *border, true, true);
    if (match && gaps.Compare(*track, *border, *match)->GetConfusion()) return true;
  }
  return false;
}
