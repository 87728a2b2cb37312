/*
 * Joins split cells in two passes: edges first, by merging the faces on their two sides, then
 * vertices, by laying one edge over the two that meet there. The edge pass adds the ends of the
 * edges it removes to the vertices to try, so the second pass sees vertices that have just lost an
 * edge. At a vertex, the next edge is followed along the first one's curve and p-curves, and the
 * joined edge then takes the place of both in the loops. `_Uses` is scratch storage shared by
 * these steps, and a new query overwrites it.
 */
#include "topops/sewing/ZIMShellSimplifier.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMQRXJournalList.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_surgery.h"
#include "topology/shell_uses.h"
#include "topops/sewing/face_merging.h"

namespace {

// Samples lie at 1/4, 2/4, 3/4 and 4/4 of the next edge, so the last match is its far end.
constexpr int kNbSamples = 4;

/// An edge that would grow over its neighbour, at a vertex.
struct Junction {
  ZIMEdge* edge;
  ZIMEdge* next;
  ZIMVertex* vertex;

  short GetSide() const { return vertex->GetSideOnEdge(edge); }
  // If the edge ends at the vertex (-1) and the next one starts there (+1), the far side is -1 and
  // the direction (-1) * (-1) = +1.
  short GetFarSideOfNext() const { return static_cast<short>(-vertex->GetSideOnEdge(next)); }
  ZIMVertex* GetFarVertex() const { return next->GetVertex(GetFarSideOfNext()); }
  /// +1 when the two run the same way.
  short GetDirection() const { return static_cast<short>(GetSide() * GetFarSideOfNext()); }
};

/// One place, as parameters of the curves of the two edges.
struct Match {
  ZIMCrvParam onEdge;
  ZIMCrvParam onNext;
};

/// Only then is agreement at a few samples a proof.
bool MayBeOneCurve(const ZIMEdgeCurve* iFirst, const ZIMEdgeCurve* iSecond) {
  // Two points settle a line and three a circle, so for these the shared vertex and the samples
  // decide. Other curves must be known to be related or equal beforehand.
  return iFirst->IsRelatedTo(iSecond) || iFirst->HasSameGeometry(iSecond) ||
         (iFirst->GetMathLine() && iSecond->GetMathLine()) || (iFirst->GetMathCircle() && iSecond->GetMathCircle());
}

/// Follows the next edge to its far end on the first one's curve; nothing when they part.
std::vector<Match> FollowOnCurve(const Junction& iJunction) {
  const ZIMEdgeCurve *curve = iJunction.edge->GetCurve(), *nextCurve = iJunction.next->GetCurve();
  if (!MayBeOneCurve(curve, nextCurve)) return {};
  const double resolution = curve->GetFactory()->GetResolution();
  // Sides count +1 at the start of an edge and -1 at its end. Growing past the end of an edge that
  // runs with its curve thus gives -(-1) * 1 = +1, rising parameters.
  const double onwards = -iJunction.GetSide() * iJunction.edge->GetOrientation();
  const ZIMCrvParam start = *iJunction.next->GetParam(iJunction.vertex->GetSideOnEdge(iJunction.next));
  const ZIMCrvParam end = *iJunction.next->GetParam(iJunction.GetFarSideOfNext());
  Match last{*iJunction.edge->GetParam(iJunction.GetSide()), start};
  std::vector<Match> matches;
  for (int sample = 1; sample <= kNbSamples; ++sample) {
    const ZIMCrvParam onNext(static_cast<double>(sample) / kNbSamples, start, end);
    const ZIMMathPoint point = nextCurve->EvalPoint(onNext);
    // Turns the length of this quarter into a parameter step by the curve's speed at the last
    // match: a length of 5 at speed 2 gives a step of 2.5.
    const double step =
        onwards * nextCurve->GetLength(last.onNext, onNext) / iJunction.edge->EvalDerivative(last.onEdge).Norm();
    // The search runs from the last match to twice the step, with the guess in the middle. It so
    // goes onwards only, and cannot settle on a place already passed.
    const ZIMCrvParam foot =
        curve->FindNearestParam(point, ZIMCrvLimits(last.onEdge, last.onEdge + 2 * step), last.onEdge + step);
    // One miss discards the matches found so far, so an empty result means failure and any other
    // holds every sample.
    if (curve->EvalPoint(foot).DistanceTo(point) > resolution) return {};
    last = matches.emplace_back(foot, onNext);
  }
  return matches;
}

/// Whether the first edge's p-curve on that face, prolonged, stands in for the next one's.
bool ContinuesOnFace(const Junction& iJunction, const ZIMFace* iFace, const std::vector<Match>& iMatches) {
  const auto placeOf = [&](const ZIMEdge* edge, const ZIMCrvParam& param) {
    // Agreement in space is not enough, because the joined edge takes over the first edge's
    // p-curve on the face. Both edges must therefore give the same surface parameters at the
    // matches.
    const ZIMPCurve* pcurve = edge->GetPCurve(iFace);
    return pcurve->EvalSurParam(edge->GetCurve()->GetEquivalentParam(param, edge->GetCurve(), pcurve));
  };
  return std::ranges::none_of(iMatches, [&](const Match& match) {
    return iFace->GetSurface()->AreDistinct(placeOf(iJunction.edge, match.onEdge),
                                            placeOf(iJunction.next, match.onNext));
  });
}

/// A new edge over both, on the first one's curve, which is extended if need be; null when that does not serve.
ZIMEdge* CreateJoinedEdge(ZIMBody* ioBody, const Junction& iJunction, const std::vector<ZIMShellUse>& iUses) {
  const std::vector<Match> matches = FollowOnCurve(iJunction);
  if (matches.empty()) return nullptr;
  const auto continues = [&](const ZIMShellUse& use) { return ContinuesOnFace(iJunction, use.face, matches); };
  if (!std::ranges::all_of(iUses, continues)) return nullptr;
  ZIMEdgeCurve* curve = iJunction.edge->GetCurve();
  const ZIMCrvParam far = matches.back().onEdge;
  // An edge on the same curve needs no extension. Otherwise the curve must reach from the first
  // edge's other end to the far match, and the faces are tested again once it has been extended.
  if (curve != iJunction.next->GetCurve()) {
    const ZIMCrvLimits span(*iJunction.edge->GetParam(static_cast<short>(-iJunction.GetSide())), far);
    if (!curve->Extend(span) || !std::ranges::all_of(iUses, continues)) return nullptr;
  }
  ZIMEdge* joined = ioBody->CopyEdge(iJunction.edge);
  // The copy still ends at the vertex that is to go; that side moves to the far vertex, with a
  // point on the curve at the last match.
  joined->SetVertex(iJunction.GetFarVertex(), iJunction.GetSide(),
                    EnsurePointOnCurve(iJunction.GetFarVertex(), curve, far));
  // The first edge's sharpness wins if it has any, else the next one's is taken, so a mark on
  // either edge survives.
  if (!joined->HasSharpness() && iJunction.next->HasSharpness()) joined->InheritFlags(iJunction.next);
  return joined;
}

/// The two edges at the vertex, if it has no other in the shell, they bound the same faces, and they do not close.
/// The uses of the junction's edge in the shell are left in ioUses.
std::optional<Junction> FindJunction(const ZIMShell* iShell, ZIMVertex* iVertex, std::vector<ZIMShellUse>& ioUses) {
  ZIMInlineVector<ZIMEdge*, 2> edges;
  for (ZIMEdge* edge : iVertex->GetAllEdges()) {
    if (!iShell->Contains(edge)) continue;
    if (edges.size() == 2) return std::nullopt;  // A third edge.
    edges.push_back(edge);
  }
  if (edges.size() != 2 || edges[0]->IsClosed() || edges[1]->IsClosed()) return std::nullopt;
  const Junction junction{edges[0], edges[1], iVertex};
  // Two arcs that make up a full circle share both vertices, and joining them would give a closed
  // edge.
  if (junction.GetFarVertex()->IsOnBoundaryOf(junction.edge)) return std::nullopt;
  // The next edge is queried first and only its count is kept, since the second query overwrites
  // the list that the caller goes on to use.
  GetUsesInShell(junction.next, iShell, ioUses);
  const std::size_t nbNextUses = ioUses.size();
  GetUsesInShell(junction.edge, iShell, ioUses);
  const auto goesOn = [&](const ZIMShellUse& use) {
    // Where the two edges run opposite ways (direction -1), a face that uses the first with +1
    // must use the next with -1. With equal counts, this shows that both bound the same faces.
    return junction.next->GetSideOnFace(use.face) == use.use->orientation * junction.GetDirection();
  };
  if (ioUses.size() != nbNextUses || !std::ranges::all_of(ioUses, goesOn)) return std::nullopt;
  return junction;
}

}  // namespace

ZIMShellSimplifier::ZIMShellSimplifier(ZIMBody* ioBody, const ZIMTopData& iData)
    : _Operator(ioBody ? ioBody->GetFactory() : nullptr, iData, ioBody) {}

void ZIMShellSimplifier::Simplify(ZIMShell* ioShell, const ZIMListPtrZIMEdge* iEdges, bool iBetweenSkinFaces) {
  if (!ioShell) return;
  // Edges are gathered before any is removed, because a merge replaces the loops being walked
  // here.
  ZIMOrderedSet<ZIMEdge*> edges;
  const auto isOfSkin = [&](const ZIMShellUse& use) { return _SkinFaces.Contains(use.face); };
  for (const ZIMFace* face : _SkinFaces) {
    if (!ioShell->Owns(face)) continue;
    // The loops are read where they lie, the vertices in travel order; a cell met again adds nothing more.
    for (const ZIMDomain* loop : face->GetBoundingDomains()) {
      for (int position = 1; position <= loop->GetNbCells(); ++position) {
        const ZIMCellUse& use = loop->GetUse(position);
        auto* edge = static_cast<ZIMEdge*>(use.cell);
        for (const short side : {use.orientation, static_cast<short>(-use.orientation)}) {
          if (ZIMVertex* vertex = edge->GetVertex(side)) _Vertices.Insert(vertex);
        }
      }
    }
    for (const ZIMDomain* loop : face->GetBoundingDomains()) {
      for (int position = 1; position <= loop->GetNbCells(); ++position) {
        auto* edge = static_cast<ZIMEdge*>(loop->GetUse(position).cell);
        if (iBetweenSkinFaces) {
          edges.Insert(edge);
          continue;
        }
        GetUsesInShell(edge, ioShell, _Uses);
        // An edge with one use on a skin face and one on another face is taken. One whose uses are
        // all on skin faces, a free border included, is left out.
        if (!std::ranges::all_of(_Uses, isOfSkin)) edges.Insert(edge);
      }
    }
  }
  if (iEdges) edges.InsertAll(*iEdges);
  // Edges must go before vertices: a vertex where three edges meet is refused by `FindJunction`
  // until one of them has gone.
  for (ZIMEdge* edge : edges) RemoveEdge(ioShell, edge, _Vertices);
  for (ZIMVertex* vertex : _Vertices) RemoveVertex(ioShell, vertex);
}

void ZIMShellSimplifier::SimplifyOnly(ZIMShell* ioShell, const ZIMListPtrZIMEdge& iEdges) {
  if (!ioShell) return;
  // A local set keeps the vertices gathered for the skin out of this run, and leaves no new ones
  // behind for `Simplify`.
  Vertices vertices;
  for (ZIMEdge* edge : iEdges) RemoveEdge(ioShell, edge, vertices);
  for (ZIMVertex* vertex : vertices) RemoveVertex(ioShell, vertex);
}

ZIMFace* ZIMShellSimplifier::MakeOwn(ZIMShell* ioShell, ZIMFace* iFace) {
  ZIMFace* own = MakeFaceOwn(_Operator.GetBody(), ioShell, iFace);
  _Operator.ReportImages(iFace, {own});
  // The face that stands in for a skin face must count as one too, or later choices between skin
  // and other faces would go wrong.
  if (_SkinFaces.Contains(iFace)) _SkinFaces.Insert(own);
  return own;
}

void ZIMShellSimplifier::RemoveEdge(ZIMShell* ioShell, ZIMEdge* iEdge, Vertices& ioLoosened) {
  if (!iEdge) return;
  GetUsesInShell(iEdge, ioShell, _Uses);
  // A border edge has one use and an edge where three faces meet has three; neither separates just
  // two faces.
  if (_Uses.size() != 2) return;
  ZIMFace *kept = _Uses[0].face, *absorbed = _Uses[1].face;
  const ZIMListPtrZIMEdge common = FindEdgesToMergeAcross(ioShell, kept, absorbed);
  // The common edges go together or not at all. One spared edge blocks the merge, since it would
  // be left with the same face on both sides.
  if (common.IsEmpty() || std::ranges::any_of(common, [&](const ZIMEdge* edge) { return _Spared.contains(edge); }))
    return;

  // Between a skin face and another face, the other one survives and the skin face is reported as
  // passing into it.
  if (_SkinFaces.Contains(kept) && !_SkinFaces.Contains(absorbed)) std::swap(kept, absorbed);
  kept = MakeOwn(ioShell, kept);
  // The end vertices are noted while the edges are still in place; they are the ones that may now
  // have just two edges.
  for (ZIMEdge* edge : common) {
    for (const short side : {kSideStart, kSideEnd}) ioLoosened.Insert(edge->GetVertex(side));
  }
  MergeFaces(_Operator.GetBody(), ioShell, kept, absorbed, common);
  _Operator.ReportImages(absorbed, {kept});
  if (ZIMQRXJournalList* journal = _Operator.GetJournalFor(kEdgeDimension))
    journal->ReportDeletion(ZIMListPtrZIMGeometry::From(common));
}

void ZIMShellSimplifier::RemoveVertex(ZIMShell* ioShell, ZIMVertex* iVertex) {
  std::optional<Junction> junction = FindJunction(ioShell, iVertex, _Uses);
  if (!junction || _Spared.contains(junction->edge) || _Spared.contains(junction->next)) return;
  // The far vertex gains a point, with which a frozen one would keep the other edge's curve alive.
  if (!junction->GetFarVertex()->IsModifiable()) std::swap(junction->edge, junction->next);
  ZIMBody* body = _Operator.GetBody();
  GetUsesInShell(junction->edge, ioShell, _Uses);
  // This is the shared list itself, not a copy, so `_Uses` must not be queried again before the
  // loop over it is done.
  const std::vector<ZIMShellUse>& uses = _Uses;
  ZIMEdge* joined = CreateJoinedEdge(body, *junction, uses);
  if (!joined) {
    // The second try grows the other edge instead, whose curve may serve where the first did not.
    // The uses still fit, because both edges bound the same faces and only the face is read from
    // them.
    std::swap(junction->edge, junction->next);
    joined = CreateJoinedEdge(body, *junction, uses);
  }
  // No loop has been changed up to here, so giving up leaves the shell's cells as they were.
  if (!joined) return;

  for (const ZIMShellUse& old : uses) {
    ZIMFace* face = MakeOwn(ioShell, old.face);
    // The use is looked up on the body's own face, which may have just replaced the one in the
    // list. The joined edge is a copy of this edge and runs the same way, so orientation and
    // p-curve carry over.
    const ZIMCellUse* use = junction->edge->GetUseOnFace(face);
    const ZIMOrientedCell cell{joined, use->orientation, junction->edge->GetPCurve(face)};
    // Replacing comes before removing the next edge, which shortens the loop and could shift the
    // position just read.
    use->domain->ReplaceUse(use->position, {&cell, 1});
    face->RemoveEdge(junction->next);
  }
  for (ZIMEdge* edge : {junction->edge, junction->next}) {
    _Operator.ReportImages(edge, {joined});
    // An edge of another body, or one that is still in use elsewhere, is left alone.
    if (edge->IsOwnedBy(body) && !edge->IsInBody(nullptr)) edge->Retire();
  }
}
