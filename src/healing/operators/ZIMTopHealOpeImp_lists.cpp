/*
 * Sorts the cells into those the healing works on and those it leaves fixed, filling the
 * `_Useful...` sets and `_ExtraEndVertices` from which the model is then built. With global
 * healing off, it measures the cells that the caller named and drops those whose gap is too small.
 * With it on, it puts the whole shell, or in sketcher mode the whole body, into a temporary model,
 * measures every cell there and empties the model again. On both paths the ends of a chosen edge
 * are listed with it, as scars or, when only edges are to be healed, as extra ends.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "geometry/ZIMPlane.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/model/ZIMTopHealContext.h"
#include "healing/operators/ZIMTopHealOpeImp.h"
#include "healing/operators/edge_gaps.h"
#include "healing/operators/model_walks.h"
#include "healing/operators/operator_helpers.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"
#include "topology/cell_geometry.h"

namespace {

// Shared by the local and the global selection, so that both report their count under the same
// text.
constexpr const char* kIncurableCountLabel = "\nNb de trous incurables sur edges detectes : ";

/// A tangent gap of this share of the resolution is worth closing, when the faces themselves meet.
constexpr double kSmallestUsefulGap = 0.1;

/// How the gaps of the given scar edges compare with one another and with the resolution.
void TraceGapStudy(const std::vector<ZIMEdgeGaps>& iGaps, double iResolution) {
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  // Labels are padded to 20 characters so that the equals signs line up; a longer label keeps its
  // full length.
  const auto writeCount = [&](std::string label, const auto& test) {
    label.resize(std::max<std::size_t>(label.size(), 20), ' ');
    out << "\n " << label << "= " << std::ranges::count_if(iGaps, test);
  };
  // Writes one line per multiple. With the prefix "NbTgtSupA", the multiple 2 and the suffix
  // "Tol", the label is "NbTgtSupA2Tol" and the count is of the gaps above twice the resolution.
  const auto writeCounts = [&](const char* prefix, const char* suffix, std::vector<int> multiples,
                               const auto& measure) {
    for (const int multiple : multiples) {
      writeCount(prefix + std::to_string(multiple) + suffix,
                 [&](const ZIMEdgeGaps& gaps) { return measure(gaps) > multiple * iResolution; });
    }
  };
  const auto tangent = [](const ZIMEdgeGaps& gaps) { return gaps.tangent; };
  const auto normal = [](const ZIMEdgeGaps& gaps) { return gaps.normal; };
  const auto snapped = [](const ZIMEdgeGaps& gaps) { return gaps.GetTangentOrSnap(); };
  const auto isAboveNormal = [&](const ZIMEdgeGaps& gaps) { return snapped(gaps) > gaps.normal; };
  std::string frame = "\n\n\n";
  frame.append(75, '+');

  out << frame << "\n   Etude du gap tgt par rapport au gap normal";
  writeCount("NbTgtSupANor", [](const ZIMEdgeGaps& gaps) { return gaps.tangent > gaps.normal; });
  out << "\n   Etude du gap tgt par rapport a Tol";
  writeCounts("NbTgtSupA", "Tol", {1, 2, 5}, tangent);
  writeCounts("NbTgSSupA", "Tol", {10, 20, 50}, snapped);
  out << "\n   Etude du gap tgt avec le snapping";
  writeCount("NbTgSSupANor", isAboveNormal);
  writeCounts("NbTgSSupA", "Tol", {1, 2, 5, 10, 20, 50}, snapped);
  out << "\n   Etude du gap tgt avec le snapping, filtre par le trou normal";
  // A gap that does not exceed the normal one is measured as 0, which is above no multiple of the
  // resolution, so it drops out of these counts.
  writeCounts("NbTgSSupA", "Tol_Nor", {1, 2, 5, 10, 20, 50},
              [&](const ZIMEdgeGaps& gaps) { return isAboveNormal(gaps) ? snapped(gaps) : 0; });
  out << "\n   Etude du gap normal par rapport a Tol";
  writeCounts("NbNorSupA", "Tol", {1, 2, 5, 10}, normal);
  out << frame;
}

/// The edges of a body's shells, and their vertices, apart by whether several shells share them.
struct SharedCellCensus {
  ZIMOrderedSet<ZIMEdge*> sharedEdges, manifoldEdges;
  ZIMOrderedSet<ZIMVertex*> sharedVertices, manifoldVertices;

  // An edge met in one shell goes to `manifoldEdges`; when a second shell brings it again, the
  // insertion fails and the edge is noted as shared. It stays in both sets until the next loop
  // takes it out of the manifold one.
  explicit SharedCellCensus(const ZIMBody* iBody) {
    for (const ZIMShell* shell : iBody->GetShells()) {
      for (ZIMEdge* edge : shell->GetEdges()) {
        if (!manifoldEdges.Insert(edge)) sharedEdges.Insert(edge);
      }
    }
    for (ZIMEdge* edge : sharedEdges) {
      manifoldEdges.Remove(edge);
      for (ZIMVertex* end : {edge->GetStartVertex(), edge->GetEndVertex()}) sharedVertices.Insert(end);
    }
    // This loop has to follow the one over the shared edges: a vertex that ends both a shared and
    // a manifold edge counts as shared, which is known only once `sharedVertices` is complete.
    for (const ZIMEdge* edge : manifoldEdges) {
      for (ZIMVertex* end : {edge->GetStartVertex(), edge->GetEndVertex()}) {
        if (!sharedVertices.Contains(end)) manifoldVertices.Insert(end);
      }
    }
  }
};

}  // namespace

void ZIMTopHealOpeImp::GenScarLists() { _Options.globalHealing ? GenGlobalLists() : GenInternalLists(); }

// From the cells that the caller named

void ZIMTopHealOpeImp::GenInternalLists() {
  SelectScarEdges();
  _UsefulFrozenEdges.InsertAll(_FrozenEdges);
  // Runs after the frozen edges are in their set, because it discards vertices whose gap belongs
  // to one of them. It also runs before the ends of the scar edges are added, so that the count it
  // takes covers the caller's vertices only.
  SelectScarVertices();

  ZIMQRXOutput::GetOut() << "\n"
                         << kDashLine << "\n---------------- Stats for Healing local ----------------------"
                         << "\nNb aretes scar   en input  = " << _ScarEdges.Size()
                         << "\nNb aretes scar utiles      = " << _UsefulScarEdges.Size()
                         << "\nNb aretes frozen en input  = " << _FrozenEdges.Size()
                         << "\nNb sommets scar  en input  = " << _ScarVertices.Size()
                         << "\nNb sommets scar utiles     = " << _UsefulScarVertices.Size() << kDashLine << kDashLine;

  // When only the named edges are to be healed, their ends are kept apart, and the model takes
  // them as border vertices. Otherwise they become scars like the vertices that the caller named.
  // An end that is already a scar is never listed as an extra end too.
  auto& ends = _Context->GetHealSpecifiedEdgesOnly() ? _ExtraEndVertices : _UsefulScarVertices;
  for (const ZIMEdge* edge : _UsefulScarEdges) {
    for (ZIMVertex* end : {edge->GetStartVertex(), edge->GetEndVertex()}) {
      if (end && !_UsefulScarVertices.Contains(end)) ends.Insert(end);
    }
  }
}

void ZIMTopHealOpeImp::SelectScarEdges() {
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  std::vector<ZIMEdgeGaps> study;
  for (ZIMEdge* edge : _ScarEdges) {
    ZIMEdgeGaps gaps = AnalyseEdgeGaps(GetFactory(), GetSoftwareConfiguration(), _Shell, _Body, edge, true, false);
    if (!_Context->GetSmoothOnly()) {
      ZIMTopHealEdgeCurveQuality(GetFactory(), GetSoftwareConfiguration(), _Shell, _Body, edge, gaps.tangent);
    }
    // The study takes in every named edge, also those dropped below, so its counts can exceed the
    // number of useful edges.
    if (_DbgMode) {
      study.push_back(gaps);
      if (gaps.startSnap < 0 || gaps.endSnap < 0) {
        out << "\n PbPb : Sn1Gap = " << gaps.startSnap << " et Sn2Gap = " << gaps.endSnap;
      }
    }
    // The trigger is at least the resolution, so this also drops every edge that is closed within that.
    if (gaps.tangent < _EdgeGapTrigger) {
      out << "\nRien a faire pour l'edge : " << edge->GetTag();
    } else {
      _UsefulScarEdges.Insert(edge);
    }
  }
  // Every named edge that was not kept counts here: with 5 edges named and 3 kept, the trace shows
  // 2.
  out << kIncurableCountLabel << _ScarEdges.Size() - _UsefulScarEdges.Size();
  if (_DbgMode) TraceGapStudy(study, GetResolution());
}

void ZIMTopHealOpeImp::SelectScarVertices() {
  const auto frozenEdges = ZIMListPtrZIMEdge::From(_UsefulFrozenEdges);
  const double resolution = GetResolution();
  int nbClosed = 0;
  for (ZIMVertex* vertex : _ScarVertices) {
    // In flexible mode every named vertex is kept without being measured, even one that has no
    // gap.
    if (!_Options.flexibleMode) {
      double gap = 0;
      ComputeGapOnVertex(GetSoftwareConfiguration(), vertex, _Body, gap, _Shell);
      if (gap <= resolution) {
        ++nbClosed;
        continue;
      }
      const bool isGapOfFrozenEdge =
          ZIMTopHealEdgeEvalPoints(vertex, gap, resolution, frozenEdges, GetSoftwareConfiguration(), _Shell, _Body);
      // Such a vertex is dropped too, but it is not added to `nbClosed`, since it does have a gap.
      if (isGapOfFrozenEdge) continue;
    }
    _UsefulScarVertices.Insert(vertex);
  }
  ZIMQRXOutput::GetOut() << "\nNb de sommets sans trou detectes : " << nbClosed;
  // Must be taken before `GenInternalLists` appends the ends of the scar edges. The set keeps the
  // order of insertion, so this number marks where the caller's vertices stop.
  _NbUsefulScarVertices = _UsefulScarVertices.Size();
}

// From a provisional model of the whole shell, of which only the gaps are kept

void ZIMTopHealOpeImp::GenGlobalLists() {
  _Options.sketcherMode ? GenGlobalLists_nmf() : GenGlobalLists_c();
  _Container->Dump();
  // The gaps have to be stored before the container is emptied, as they are held by the objects of
  // the provisional model. The lists survive because they hold cells of the body, not model
  // objects. The container must be empty again because the real model creates its own objects for
  // the same cells.
  _Container->StoreGapsInInfos();
  _Container->Clear();
}

void ZIMTopHealOpeImp::GenGlobalLists_c() {
  for (const ZIMFace* face : _Shell->GetFaces()) {
    for (ZIMEdge* edge : face->GetEdges()) {
      // Neighbouring faces share edges and neighbouring edges share vertices, so the same cell
      // comes up several times; only the first visit creates its object.
      _Container->GetOrCreateHEdge(edge, ZIMTopHealFree);
      _Container->GetOrCreateHVertex(edge->GetStartVertex(), ZIMTopHealFree);
      _Container->GetOrCreateHVertex(edge->GetEndVertex(), ZIMTopHealFree);
    }
  }
  SelectGappedCells();
}

void ZIMTopHealOpeImp::GenGlobalLists_nmf() {
  if (_Body->GetNbDomains() == 0) ThrowBadTopology();
  // Each cell is in exactly one of the census sets, so plain creation is enough here and no cell
  // gets two objects.
  const SharedCellCensus census(_Body);
  for (ZIMEdge* edge : census.sharedEdges) _Container->CreateMHEdge(edge, ZIMTopHealFree);
  for (ZIMEdge* edge : census.manifoldEdges) _Container->CreateHEdge(edge, ZIMTopHealFree);
  for (ZIMVertex* vertex : census.sharedVertices) _Container->CreateMHVertex(vertex, ZIMTopHealFree);
  for (ZIMVertex* vertex : census.manifoldVertices) _Container->CreateHVertex(vertex, ZIMTopHealFree);
  SelectGappedCells();
}

void ZIMTopHealOpeImp::SelectGappedCells() {
  ForEachVertex(*_Container, [&](ZIMTopHealVertex& vertex) {
    // The gap is computed even when only edges are healed and the vertex is not listed, because
    // `GenGlobalLists` stores the gaps of the whole model afterwards.
    vertex.ComputeGap(true, false);
    if (vertex.IsGapAboveTolerance() && !_Options.healEdgesOnly) _UsefulScarVertices.Insert(vertex.GetCell());
  });

  auto& ends = _Options.healEdgesOnly ? _ExtraEndVertices : _UsefulScarVertices;
  int nbIncurable = 0;
  ForEachEdge(*_Container, [&](ZIMTopHealEdge& edge) {
    edge.ComputeGaps();
    ZIMEdge* cell = edge.GetCell();
    // Tested before the gap: a free border that must not be healed is frozen even if it is closed.
    if (edge.IsFreeBorder() && !edge.GetHealFreeBorders()) {
      _UsefulFrozenEdges.Insert(cell);
      return;
    }
    if (!edge.IsGapAboveTolerance()) return;

    if (bool isSmooth = false; !IsWorthHealing(edge, isSmooth)) {
      nbIncurable += NoteIncurableEdge(edge, isSmooth);
      return;
    }
    _Container->SetScarHEdge(&edge);
    _UsefulScarEdges.Insert(cell);
    // The ends go along with the edge whatever their own gap, since a new curve may need them to
    // move. A vertex already listed for its own gap is not added twice.
    for (ZIMVertex* end : {cell->GetStartVertex(), cell->GetEndVertex()}) {
      if (end) ends.Insert(end);
    }
  });
  ZIMQRXOutput::GetOut() << kIncurableCountLabel << nbIncurable;
  if (_Options.stepMode) FreezeForFlattenedFaces();
}

/// For an edge with a gap: whether enough of it lies within the faces, where a new curve can close it.
bool ZIMTopHealOpeImp::IsWorthHealing(ZIMTopHealEdge& ioEdge, bool& oIsSmooth) {
  // A sketcher gap is judged by its tangent part alone, and `oIsSmooth` keeps the caller's value.
  // An edge that is not non-manifold must lie between two planes here; anything else is refused as
  // bad topology.
  if (_Options.sketcherMode && ioEdge.HasSketcherGap()) {
    if (!ioEdge.IsNonManifold() && !(ZIMCast<ZIMPlane>(ioEdge.GetSurf1()) && ZIMCast<ZIMPlane>(ioEdge.GetSurf2()))) {
      ThrowBadTopology();
    }
    return ioEdge.GetTangentGap() >= _EdgeGapTrigger;
  }
  const ZIMEdgeGaps gaps =
      AnalyseEdgeGaps(GetFactory(), GetSoftwareConfiguration(), _Shell, _Body, ioEdge.GetCell(), true, false);
  oIsSmooth = gaps.isSmooth;
  if (gaps.GetTangentOrSnap() >= _EdgeGapTrigger) return true;
  // Accepts some edges below the trigger. With a resolution of 0.001, a tangent gap of 0.0005 and
  // a normal gap of 0.0004 pass, because 0.0005 is above 0.0001 and 0.0004 is below 0.001. With a
  // normal gap of 0.002 the edge is refused.
  return gaps.tangent > kSmallestUsefulGap * GetResolution() && gaps.normal < GetResolution();
}

/// For an edge whose gap is not worth healing: whether it counts as incurable.
bool ZIMTopHealOpeImp::NoteIncurableEdge(ZIMTopHealEdge& ioEdge, bool iIsSmooth) {
  // The result is added to the count of incurable edges as 0 or 1. Flexible mode reports none.
  // Outside the sharp and smooth mode every edge that gets past this line counts.
  if (_Options.flexibleMode) return false;
  const char* label = "\nTrou incurable detecte pour l'edge : ";
  if (_Options.sasMode && iIsSmooth) {
    if (_Options.genHealMode) _IncurableGapEdges.Append(ioEdge.GetCell());
  } else if (_Options.sasMode) {
    ZIM_RETURN_IF_NULL(ioEdge.GetStartVertex() && ioEdge.GetEndVertex(), false);
    // A sharp edge counts only if it is locally smooth at one end or both; if it is sharp at both
    // ends, it is passed over without a trace.
    if (!ioEdge.IsLocallySmooth(ioEdge.GetStartVertex()) && !ioEdge.IsLocallySmooth(ioEdge.GetEndVertex()))
      return false;
    label = "\nTrou incurable [cas locsmooth] detecte pour l'edge : ";
  }
  if (_DbgMode) ZIMQRXOutput::GetOut() << label << ioEdge.GetCell()->GetTag();
  return true;
}

void ZIMTopHealOpeImp::FreezeForFlattenedFaces() {
  if (!_Options.globalHealing) ThrowBadTopology();
  // The work takes three walks over the model. Every edge must have added itself to its faces
  // before a face computes its edge lists, and all the faces have their lists before the first one
  // is tested for flattening.
  ForEachEdge(*_Container, [](ZIMTopHealEdge& edge) {
    edge.LinkFaces();
    for (int side = 1; side <= edge.GetNbFaces(); ++side) {
      ZIMTopOpFace* face = edge.GetFace(side);
      ZIM_RETURN_IF_NULL(face);
      face->Append(&edge);
    }
  });
  ForEachFace(*_Container, [](ZIMTopHealFace& face) { face.ComputeEdgeLists(); });
  ForEachFace(*_Container, [&](ZIMTopHealFace& face) {
    ZIMListPtr<ZIMTopHealEdge> flattened;
    face.FreezeIfFlattened(flattened);
    for (ZIMTopHealEdge* edge : flattened) {
      // The edge changes sets instead of being in both, because `GenScarHEdges` and
      // `GenFrozHEdges` each create an object for every edge in their own set.
      _UsefulScarEdges.Remove(edge->GetCell());
      _UsefulFrozenEdges.Insert(edge->GetCell());
    }
  });
}
