/*
 * Answers questions about a finished run: its body, the edges it recomputed or modified, the gaps
 * that remain and whether they stay within the resolution. Cells are looked up in the model held
 * by _Container, and gaps are measured on the result shell and body. Several answers are worked
 * out on first request and kept in members, so later calls cost little. CheckResult judges the
 * result and should come last, because for a global healing it empties the model and refills it
 * from the result.
 */
#include <algorithm>

#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/model/ZIMTopHealContext.h"
#include "healing/operators/ZIMTopHealOpeImp.h"
#include "healing/operators/edge_gaps.h"
#include "healing/operators/model_walks.h"
#include "healing/operators/operator_helpers.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"
#include "topology/cell_geometry.h"

namespace {

// Null pointers are skipped, so optional outputs can be passed without a test. The void() branch
// gives both sides of the conditional the same type.
template <class... Lists>
void Empty(Lists*... oLists) {
  ((oLists ? oLists->RemoveAll() : void()), ...);
}

template <class List>
void CopyIfAsked(const List& iList, List* oList) {
  if (oList) *oList = iList;
}

// The key is the input edge, not its healed counterpart. Callers test the answer for null before
// they use it.
ZIMTopHealEdge* FindHealEdge(ZIMTopHealContainer& ioModel, ZIMEdge* iEdge) {
  return ZIMTopHealEdge::Cast(ioModel.GetTopOpObject(iEdge));
}

}  // namespace

// Answers null while there is no model, but throws if there is a model without a result body. The
// body handed out is the one set as the operator's result.
ZIMBody* ZIMTopHealOpeImp::GetResultBody() {
  ZIM_RETURN_IF_NULL(_Container, nullptr);
  if (!_Container->GetResultBody()) ThrowBadTopology();
  return GetResult();
}

void ZIMTopHealOpeImp::RequireResult() const {
  // The model of a run that failed at its very end still knows the body that was then removed.
  if (GetRunStatus() != kSuccess || !_Container->GetResultShell()) ThrowBadTopology();
}

// Measures on the result

ZIMEdgeGaps ZIMTopHealOpeImp::AnalyseResultEdge(ZIMEdge* iEdge, bool iTrace) const {
  return AnalyseEdgeGaps(GetFactory(), GetSoftwareConfiguration(), _Container->GetResultShell(),
                         _Container->GetResultBody(), iEdge, false, iTrace);
}

/// A free border answers the preset.
double ZIMTopHealOpeImp::GetResultCurveQuality(ZIMEdge* iEdge, double iPreset) const {
  // The parameter is a local copy that the call can overwrite, and a free border leaves it alone.
  // The callers choose 0 for the statistics and -1 for the check, so that a free border does not
  // pass for a gap.
  ZIMTopHealEdgeCurveQuality(GetFactory(), GetSoftwareConfiguration(), _Container->GetResultShell(),
                             _Container->GetResultBody(), iEdge, iPreset);
  return iPreset;
}

double ZIMTopHealOpeImp::GetResultVertexGap(const ZIMVertex* iVertex) const {
  double gap = 0;
  ComputeGapOnVertex(GetSoftwareConfiguration(), iVertex, _Container->GetResultBody(), gap,
                     _Container->GetResultShell());
  return gap;
}

/// What the scar vertices that the caller named have become.
ZIMListPtrZIMVertex ZIMTopHealOpeImp::GetResultScarVertices() const {
  // The list is cut short at the first vertex without a healed counterpart. Callers notice this by
  // comparing its size with _NbUsefulScarVertices.
  ZIMListPtrZIMVertex vertices;
  for (ZIMVertex* cell : _UsefulScarVertices) {
    // The set can hold more cells than the caller named, and those named come first. With five
    // cells and a count of 3, only the first three are answered.
    if (vertices.Size() == _NbUsefulScarVertices) break;
    ZIMTopHealVertex* vertex = ZIMTopHealVertex::Cast(_Container->GetTopOpObject(cell));
    ZIM_RETURN_IF_NULL(vertex && vertex->GetHVertex(), vertices);
    vertices.Append(vertex->GetHVertex());
  }
  return vertices;
}

/// A run that heals only smooth edges does not answer for an edge with an end that is not smooth.
bool ZIMTopHealOpeImp::IsLeftOutAsSharp(ZIMTopHealEdge& ioEdge) const {
  if (!_Context->GetSmoothOnly()) return false;
  // An edge that lacks an end vertex cannot be shown to be smooth, so it is left out.
  ZIM_RETURN_IF_NULL(ioEdge.GetStartVertex() && ioEdge.GetEndVertex(), true);
  return !ioEdge.GetStartVertex()->IsLocallyFullSmooth() || !ioEdge.GetEndVertex()->IsLocallyFullSmooth();
}

// Recomputed and modified edges

void ZIMTopHealOpeImp::GetRecomputedEdges(bool& oAvailable, ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMEdge* oInputEdges,
                                          ZIMRawColldouble* oResultGaps, ZIMRawColldouble* oInputGaps) {
  // Emptied before the analysis, which may throw, so the caller never keeps lists from an earlier
  // call.
  Empty(&oEdges, oInputEdges, oResultGaps, oInputGaps);
  oAvailable = true;
  // The walk is done once, and later requests copy the kept lists.
  if (!_Recomputed) _Recomputed = ImpactedGapEdgesAnalysis();
  oEdges = _Recomputed->edges;
  CopyIfAsked(_Recomputed->inputEdges, oInputEdges);
  CopyIfAsked(_Recomputed->resultGaps, oResultGaps);
  CopyIfAsked(_Recomputed->inputGaps, oInputGaps);
}

// Fills four parallel lists: one position gives the healed edge, its input edge, and the gap after
// and before healing. Edges that were not healed are left out of all four.
ZIMTopHealOpeImp::RecomputedEdges ZIMTopHealOpeImp::ImpactedGapEdgesAnalysis() {
  RecomputedEdges recomputed;
  ZIM_RETURN_IF_NULL(_Container, recomputed);
  RequireResult();
  ForEachEdge(*_Container, [&](ZIMTopHealEdge& edge) {
    if (!edge.IsHealed()) return;
    // A flexible run heals without having measured anything.
    if (!edge.IsGapComputed()) edge.ComputeGaps();
    recomputed.edges.Append(edge.GetHEdge());
    recomputed.inputEdges.Append(edge.GetCell());
    recomputed.resultGaps.Append(edge.GetResultGap());
    recomputed.inputGaps.Append(edge.GetGap());
  });
  return recomputed;
}

// Tests IsModified where the recomputed edges are chosen by IsHealed, and walks the model anew at
// each call instead of keeping the answer.
void ZIMTopHealOpeImp::GetModifiedEdges(bool& oAvailable, ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMEdge* oInputEdges) {
  Empty(&oEdges, oInputEdges);
  ZIM_RETURN_IF_NULL(_Container);
  oAvailable = true;
  RequireResult();
  ForEachEdge(*_Container, [&](ZIMTopHealEdge& edge) {
    if (!edge.IsModified()) return;
    oEdges.Append(edge.GetHEdge());
    if (oInputEdges) oInputEdges->Append(edge.GetCell());
  });
}

// Residual gaps

void ZIMTopHealOpeImp::GetResidualGapEdges(ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMEdge* oInputEdges,
                                           ZIMRawColldouble* oGaps, ZIMRawColldouble* oNormalGaps) {
  Empty(&oEdges, oInputEdges, oGaps, oNormalGaps);
  const ResidualEdges& residual = GetResidual();
  oEdges = residual.edges;
  CopyIfAsked(residual.inputEdges, oInputEdges);
  CopyIfAsked(residual.gaps, oGaps);
  CopyIfAsked(residual.normalGaps, oNormalGaps);
}

void ZIMTopHealOpeImp::GetResidualNormalGapEdges(ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMEdge* oInputEdges) {
  Empty(&oEdges, oInputEdges);
  oEdges = GetResidual().normalGapEdges;
  // The second call to GetResidual costs no second analysis, as the first has filled _Residual.
  CopyIfAsked(GetResidual().normalGapInputEdges, oInputEdges);
}

// The reference points into _Residual and is good only as long as that member keeps its value.
const ZIMTopHealOpeImp::ResidualEdges& ZIMTopHealOpeImp::GetResidual() {
  if (!_Residual) _Residual = ResidualGapEdgesAnalysis();
  return *_Residual;
}

// Measures the candidates on the result and sorts them in two steps. A combined gap above the
// resolution puts an edge in the first four lists, and only then can its normal gap put it in the
// last two as well. With a resolution of 0.001, gaps of 0.005 combined and 0.0004 normal fill the
// first four lists only.
ZIMTopHealOpeImp::ResidualEdges ZIMTopHealOpeImp::ResidualGapEdgesAnalysis() {
  ResidualEdges residual;
  ZIM_RETURN_IF_NULL(_Container, residual);
  RequireResult();
  // This is a copy, so adding the incurable edges leaves _UsefulScarEdges unchanged. Being a set,
  // it measures an edge found in both only once.
  ZIMOrderedSet<ZIMEdge*> candidates = _UsefulScarEdges;
  if (_Options.genHealMode) candidates.InsertAll(_IncurableGapEdges);

  for (ZIMEdge* candidate : candidates) {
    // An incurable edge that the model did not reach is shared with the result.
    ZIMEdge* measured = candidate;
    // A useful scar edge has to be in the model, and if it is missing the analysis ends with what
    // it has gathered so far. An incurable edge is looked up only if the model knows it.
    if (_UsefulScarEdges.Contains(candidate) || _Container->HasTopOpObject(candidate)) {
      ZIMTopHealEdge* edge = FindHealEdge(*_Container, candidate);
      ZIM_RETURN_IF_NULL(edge, residual);
      if (IsLeftOutAsSharp(*edge)) continue;
      measured = edge->GetHEdge();
    }
    ZIM_RETURN_IF_NULL(measured, residual);

    const ZIMEdgeGaps gaps = AnalyseResultEdge(measured, false);
    // A gap equal to the resolution counts as closed.
    if (gaps.combined <= GetResolution()) continue;
    residual.edges.Append(measured);
    residual.inputEdges.Append(candidate);
    residual.gaps.Append(gaps.combined);
    residual.normalGaps.Append(gaps.normal);
    if (gaps.normal <= GetResolution()) continue;
    residual.normalGapEdges.Append(measured);
    residual.normalGapInputEdges.Append(candidate);
  }
  return residual;
}

// Counters

int ZIMTopHealOpeImp::GetNbIntersectionsKO() {
  ZIM_RETURN_IF_NULL(_Container, 0);
  if (!_NbIntersectionsKO) {
    // The optional tells "not counted yet" from a count of zero. It must hold a value before the
    // walk, because the lambda adds to it in place.
    _NbIntersectionsKO = 0;
    ForEachEdge(*_Container, [&](ZIMTopHealEdge& edge) { *_NbIntersectionsKO += edge.GetNbKO(); });
  }
  return *_NbIntersectionsKO;
}

int ZIMTopHealOpeImp::GetNbInvalidations() {
  if (!_NbInvalidations) {
    _NbInvalidations = 0;
    ForEachEdge(*_Container, [&](ZIMTopHealEdge& edge) { *_NbInvalidations += edge.GetNbInvalidations(); });
  }
  return *_NbInvalidations;
}

// The maximum covers all the gaps, while count and sum cover only those above the resolution. Gaps
// of 0.0005, 0.002 and 0.003 with a resolution of 0.001 give a count of 2, a sum of 0.005 and a
// maximum of 0.003. An empty list gives three zeros.
void ZIMTopHealOpeImp::GapCounters::Count(const std::vector<double>& iGaps, double iResolution) {
  *this = {0, 0, 0};
  for (const double gap : iGaps) {
    max = std::max(max, gap);
    if (gap <= iResolution) continue;
    ++count;
    sum += gap;
  }
}

const ZIMTopHealOpeImp::Evaluation& ZIMTopHealOpeImp::EvalResults() {
  // In performance mode nothing is measured and the evaluation is returned as it stands. isDone is
  // set only at the end of a complete evaluation, so one that stopped early is tried again at the
  // next call.
  if (!_PerfoMode && !_Evaluation.isDone) _Options.globalHealing ? EvalGlobalResults() : EvalLocalResults();
  return _Evaluation;
}

void ZIMTopHealOpeImp::EvalGlobalResults() {
  const ZIMShell* shell = _Container->GetResultShell();
  ZIM_RETURN_IF_NULL(shell);
  EvalEdgResults(shell->GetEdges());
  EvalVtxResults(shell->GetVertices());
  _Evaluation.isDone = true;
}

// Measures only the scar edges and vertices that count as useful. Both lists are gathered before
// any measuring, so a missing edge or vertex leaves _Evaluation untouched instead of half updated.
void ZIMTopHealOpeImp::EvalLocalResults() {
  ZIMListPtrZIMEdge edges;
  for (ZIMEdge* cell : _UsefulScarEdges) {
    ZIMTopHealEdge* edge = FindHealEdge(*_Container, cell);
    ZIM_RETURN_IF_NULL(edge && edge->GetHEdge());
    edges.Append(edge->GetHEdge());
  }
  const ZIMListPtrZIMVertex vertices = GetResultScarVertices();
  if (vertices.Size() != _NbUsefulScarVertices) return;
  EvalEdgResults(edges);
  EvalVtxResults(vertices);
  _Evaluation.isDone = true;
}

void ZIMTopHealOpeImp::EvalEdgResults(const ZIMListPtrZIMEdge& iEdges) {
  std::vector<double> gaps;
  for (ZIMEdge* edge : iEdges) gaps.push_back(GetResultCurveQuality(edge, 0));
  _Evaluation.edges.Count(gaps, GetResolution());
}

void ZIMTopHealOpeImp::EvalVtxResults(const ZIMListPtrZIMVertex& iVertices) {
  std::vector<double> gaps;
  for (const ZIMVertex* vertex : iVertices) gaps.push_back(GetResultVertexGap(vertex));
  _Evaluation.vertices.Count(gaps, GetResolution());
}

// The check

bool ZIMTopHealOpeImp::CheckResult() {
  // Performance mode reports success without looking at the result.
  if (_PerfoMode) return true;
  // A completed check cannot be repeated; after a global one the model no longer describes the
  // input.
  if (_ResultChecked) ThrowBadTopology();
  const bool isSound = _Options.globalHealing ? CheckGlobalResult() : CheckLocalResult();
  Trace("\n\n CheckResult : ", isSound ? "OK" : "KO");
  return isSound;
}

bool ZIMTopHealOpeImp::CheckGlobalResult() {
  // A global check is allowed only for a smooth-only run or in SASMode.
  if (!_Context->GetSmoothOnly() && !_Options.sasMode) ThrowBadTopology();
  const ZIMShell* shell = _Container->GetResultShell();
  ZIM_RETURN_IF_NULL(shell, false);
  // The model is emptied, turned to the result and then filled again from the result shell. From
  // here on, lookups by input edge no longer find the cells of the run.
  _Container->Clear();
  _Container->SwitchToResult();

  ZIMListPtrZIMEdge smoothEdges;
  for (ZIMEdge* edge : shell->GetEdges()) {
    _Container->GetOrCreateHEdge(edge, ZIMTopHealFree);
    ZIMTopHealVertex* start = _Container->GetOrCreateHVertex(edge->GetStartVertex(), ZIMTopHealFree);
    ZIMTopHealVertex* end = _Container->GetOrCreateHVertex(edge->GetEndVertex(), ZIMTopHealFree);
    ZIM_RETURN_IF_NULL(start && end, false);
    // Both ends are completed before they are asked whether they are smooth.
    start->Complete();
    end->Complete();
    // With SASMode alone no edge is gathered, and the check of the empty list then answers true.
    if (_Context->GetSmoothOnly() && start->IsLocallyFullSmooth() && end->IsLocallyFullSmooth())
      smoothEdges.Append(edge);
  }
  _ResultChecked = true;
  return CheckSmoEdgResult(smoothEdges);
}

bool ZIMTopHealOpeImp::CheckLocalResult() {
  ZIMListPtrZIMEdge smoothEdges, sharpEdges;
  for (ZIMEdge* cell : _UsefulScarEdges) {
    ZIMTopHealEdge* edge = FindHealEdge(*_Container, cell);
    ZIM_RETURN_IF_NULL(edge && edge->GetHEdge(), false);
    if (!IsLeftOutAsSharp(*edge)) (edge->IsSmooth() ? smoothEdges : sharpEdges).Append(edge->GetHEdge());
  }
  const ZIMListPtrZIMVertex vertices = GetResultScarVertices();
  if (vertices.Size() != _NbUsefulScarVertices) return false;

  // The three answers are stored before they are combined. Joined directly with &&, a first
  // failure would keep the later checks from running and writing their messages.
  const bool areSmoothEdgesSound = CheckSmoEdgResult(smoothEdges);
  const bool areSharpEdgesSound = CheckShaEdgResult(sharpEdges);
  const bool areVerticesSound = CheckVtxResult(vertices);
  _ResultChecked = true;
  return areSmoothEdgesSound && areSharpEdgesSound && areVerticesSound;
}

bool ZIMTopHealOpeImp::CheckSmoEdgResult(const ZIMListPtrZIMEdge& iEdges) const {
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  bool isSound = true;
  for (ZIMEdge* edge : iEdges) {
    const ZIMEdgeGaps gaps = AnalyseResultEdge(edge, true);
    if (gaps.tangent > GetResolution()) out << "\nCheckSmoEdgResult : Pb gap tangentiel en sortie";
    if (gaps.GetSnap() > GetResolution()) out << "\nCheckSmoEdgResult : Pb snapping en sortie";
    // The verdict rests on this combined measure, while the two messages above tell which part of
    // it is too large.
    if (gaps.GetTangentOrSnap() > GetResolution()) isSound = false;
  }
  out << "\n\n\n";
  return isSound;
}

bool ZIMTopHealOpeImp::CheckShaEdgResult(const ZIMListPtrZIMEdge& iEdges) const {
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  bool isSound = true;
  for (ZIMEdge* edge : iEdges) {
    // The preset of -1 lies below the resolution, so a free border passes here.
    if (GetResultCurveQuality(edge, -1) <= GetResolution()) continue;
    out << "\nCheckShaEdgResult : Pb gap global en sortie";
    isSound = false;
  }
  out << "\n\n\n";
  return isSound;
}

// Vertices are judged more loosely than edges. With a resolution of 0.001, a gap of 0.004 is
// reported but accepted, and a gap of 0.02 makes the check fail.
bool ZIMTopHealOpeImp::CheckVtxResult(const ZIMListPtrZIMVertex& iVertices) const {
  constexpr double kToleratedResolutions = 10;
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  bool isSound = true;
  for (const ZIMVertex* vertex : iVertices) {
    const double gap = GetResultVertexGap(vertex);
    if (gap > GetResolution())
      out << "\nCheckVtxResult : Gap " << gap << " en sortie pour le vertex : " << vertex->GetTag();
    if (gap > kToleratedResolutions * GetResolution()) isSound = false;
  }
  out << "\n\n\n";
  return isSound;
}
