// The zip of two chains of coinciding edges into one chain, pair by pair from a common vertex.

#include "fillet/untwist/ZIMZipEdgeMerger.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/debug.h"
#include "base/faults.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/distance/ZIMTryConfusionCrvCrv.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

/// One edge of a pair, read from the current vertex.
struct ZIMZipEdgeMerger::Step {
  ZIMEdge* edge = nullptr;
  /// +1 when the edge leaves the current vertex along its own direction.
  short orientation = 1;
  /// +1 when, leaving the current vertex, the parameter of the edge's curve grows.
  short alongCurve = 1;
  ZIMVertex* farVertex = nullptr;
  ZIMEdgeCurve* curve = nullptr;
  ZIMCrvLimits limits;
  ZIMCrvParam farParam;
  bool covered = false;
  ZIMCrvParam splitParam;
};

namespace {

/// The outcome of reading one edge of a pair.
enum class Read { kDone, kNotTouching, kNull };

/// Reads the edge from the vertex: the way it leaves it, its far vertex, its curve and the stretch of it that the
/// edge and the points of its ends cover.
template <class Step>
Read ReadStep(ZIMEdge* iEdge, ZIMVertex* iVertex, Step& oStep) {
  if (!iEdge) {
    ZIMQRXnull();
    return Read::kNull;
  }
  oStep.edge = iEdge;
  if (iEdge->GetStartVertex() == iVertex) {
    oStep.orientation = 1;
    oStep.farVertex = iEdge->GetEndVertex();
  } else if (iEdge->GetEndVertex() == iVertex) {
    oStep.orientation = -1;
    oStep.farVertex = iEdge->GetStartVertex();
  } else {
    return Read::kNotTouching;
  }
  oStep.curve = iEdge->GetCurve();
  oStep.alongCurve = static_cast<short>(oStep.orientation * iEdge->GetOrientation());
  ZIMPointOnEdgeCurve* nearPoint = iEdge->GetPoint(oStep.orientation);
  ZIMPointOnEdgeCurve* farPoint = iEdge->GetPoint(static_cast<short>(-oStep.orientation));
  if (!oStep.curve || !nearPoint || !farPoint) {
    ZIMQRXnull();
    return Read::kNull;
  }
  // The edge's stretch of its curve, widened to every curve that the points of its ends carry.
  oStep.limits = iEdge->GetLimits();
  for (ZIMPointOnEdgeCurve* point : {nearPoint, farPoint})
    for (const ZIMCurveAndParam& pair : point->GetPairs())
      if (pair.curve && oStep.curve->IsContaining(pair.curve))
        oStep.limits.AddInside(oStep.curve->GetEquivalentParam(pair.param, pair.curve, oStep.curve));
  oStep.farParam = *iEdge->GetParam(static_cast<short>(-oStep.orientation));
  return Read::kDone;
}

}  // namespace

ZIMZipEdgeMerger::ZIMZipEdgeMerger(const ZIMListPtrZIMEdge& iEdges, ZIMBody* iBody,
                                   const ZIMListPtrZIMEdge& iOtherEdges, ZIMBody* iOtherBody, ZIMGeoFactory* iFactory,
                                   ZIMSoftwareConfiguration* iConfig, ZIMQRXJournalList* iJournal)
    : _Factory(iFactory), _Body(iBody), _OtherBody(iOtherBody), _Journal(iJournal), _Config(iConfig) {
  ZIM_RETURN_IF_NULL(iFactory && iConfig);
  _Edges = iEdges;
  _OtherEdges = iOtherEdges;
}

ZIMZipEdgeMerger::~ZIMZipEdgeMerger() {
  _Edges.RemoveAll();
  _OtherEdges.RemoveAll();
  _Factory = nullptr;
  _StartVertex = nullptr;
  _Body = _OtherBody = nullptr;
  _Journal = nullptr;
  _Config = nullptr;
}

void ZIMZipEdgeMerger::SetStartVertex(ZIMVertex* iVertex) {
  if (!_Done) _StartVertex = iVertex;
}

int ZIMZipEdgeMerger::Run() {
  if (_Done) return kMerged;
  _Done = true;
  ZIM_RETURN_IF_NULL(_Factory, kMerged);
  return Merge();
}

bool ZIMZipEdgeMerger::Next() {
  Run();
  if (_Position < _Edges.Size()) {
    ++_Position;
    return true;
  }
  _Position = 0;
  return false;
}

int ZIMZipEdgeMerger::GetOrigin(int iPosition) const {
  return iPosition >= 1 && iPosition <= static_cast<int>(_Origins.size()) ? _Origins[iPosition - 1] : 0;
}

ZIMEdge* ZIMZipEdgeMerger::GetEdge() {
  Run();
  if (_Position == 0) _Position = 1;
  return _Position >= 1 && _Position <= _Edges.Size() ? _Edges[_Position] : nullptr;
}

/// Where the merge stands: the positions of the next pair in both chains, and the vertex that it starts from.
struct ZIMZipEdgeMerger::Walk {
  int first = 1;
  int second = 1;
  ZIMVertex* vertex = nullptr;
  /// Where each edge of the second chain, split or not, came from.
  std::vector<int> otherOrigins;
};

int ZIMZipEdgeMerger::Merge() {
  _Position = 0;
  Walk walk;
  walk.otherOrigins.resize(static_cast<std::size_t>(_OtherEdges.Size()));
  for (std::size_t k = 0; k < walk.otherOrigins.size(); ++k) walk.otherOrigins[k] = static_cast<int>(k) + 1;
  _Origins.assign(static_cast<std::size_t>(_Edges.Size()), 0);
  walk.vertex = _StartVertex;
  while (walk.first <= _Edges.Size() && walk.second <= _OtherEdges.Size())
    if (const std::optional<int> result = MergePair(walk)) return *result;
  return kMerged;
}

std::optional<int> ZIMZipEdgeMerger::MergePair(Walk& ioWalk) {
  std::array<Step, 2> steps;
  for (int chain = 0; chain < 2; ++chain) {
    ZIMEdge* edge = chain == 0 ? _Edges[ioWalk.first] : _OtherEdges[ioWalk.second];
    const Read read = ReadStep(edge, ioWalk.vertex, steps[chain]);
    if (read == Read::kNull) return kMerged;
    if (read == Read::kNotTouching) return kVertexNotOnEdge;
  }
  ZIMEdgeCurve* common = FindCommonCurve(steps);
  if (!common) {
    ZIMVY_NQRX::Save("FilletZipFailed", steps[0].edge, steps[1].edge);
    return kCurvesDoNotCoincide;
  }
  MarkCoveredEdges(steps, common);
  if (!steps[0].covered && !steps[1].covered) return kCoincidenceEndsInsideBoth;

  // The longer edge is cut where the coincidence ends; its piece beyond goes on with the next pair.
  for (int chain = 0; chain < 2; ++chain)
    if (!steps[chain].covered && !CutAtCoincidenceEnd(ioWalk, chain, steps[chain])) return kSplitFailed;

  ZIMEdge* kept = steps[0].edge;
  MoveOntoCurve(kept, common);
  if (_Body != _OtherBody) return kBodiesDiffer;

  ZIMTopologicalOperator topOp(_Factory, ZIMTopData(_Config, _Journal), _Body);
  topOp.MergeEdges(kept, steps[1].edge, steps[0].orientation != steps[1].orientation);
  ioWalk.vertex = steps[0].orientation == 1 ? kept->GetEndVertex() : kept->GetStartVertex();
  _Edges[ioWalk.first] = kept;
  _Origins[static_cast<std::size_t>(ioWalk.first - 1)] =
      ioWalk.otherOrigins[static_cast<std::size_t>(ioWalk.second - 1)];
  ++ioWalk.first;
  ++ioWalk.second;
  return std::nullopt;
}

ZIMEdgeCurve* ZIMZipEdgeMerger::FindCommonCurve(const std::array<Step, 2>& iSteps) const {
  std::unique_ptr<ZIMTryConfusionCrvCrv> confusion =
      ZIMCreateTryConfusionCrvCrv(_Factory, _Config, iSteps[0].curve, iSteps[0].limits, iSteps[1].curve,
                                  iSteps[1].limits, _Factory->GetResolution(ZIMResolutionKind::kLength));
  if (!confusion) return nullptr;
  confusion->Run();
  return confusion->GetEdgeCurve();
}

void ZIMZipEdgeMerger::MarkCoveredEdges(std::array<Step, 2>& ioSteps, ZIMEdgeCurve* iCommon) const {
  const short firstInCommon = iCommon->GetOrientation(ioSteps[0].curve);
  // An edge may run against its curve: what counts is the way the parameter goes from the current vertex.
  const ZIMCrvParam commonEnd =
      firstInCommon * ioSteps[0].alongCurve == 1 ? iCommon->GetEndLimit() : iCommon->GetStartLimit();
  for (Step& step : ioSteps) {
    step.splitParam = iCommon->GetEquivalentParam(commonEnd, iCommon, step.curve);
    const bool reaches = step.alongCurve == 1 ? step.farParam <= step.splitParam : step.farParam >= step.splitParam;
    step.covered = reaches || step.curve->CompareParams(step.farParam, step.splitParam) != ZIMParamRelation::kDistinct;
  }
  if (ioSteps[0].farVertex == ioSteps[1].farVertex) {
    const bool either = ioSteps[0].covered || ioSteps[1].covered;
    ioSteps[0].covered = ioSteps[1].covered = either;
  }
}

bool ZIMZipEdgeMerger::CutAtCoincidenceEnd(Walk& ioWalk, int iChain, Step& ioStep) {
  ZIMTopologicalOperator topOp(_Factory, ZIMTopData(_Config, _Journal), iChain == 0 ? _Body : _OtherBody);
  const ZIMEdgePieces pieces = topOp.SplitEdge(ioStep.edge, ioStep.splitParam);
  if (pieces.size() != 2) return false;
  ZIMVertex* vertex = ioWalk.vertex;
  const bool firstAtVertex = pieces[0]->HasVertex(vertex);
  ZIMEdge* atVertex = firstAtVertex ? pieces[0] : pieces[1];
  ZIMEdge* beyond = firstAtVertex ? pieces[1] : pieces[0];
  ZIMListPtrZIMEdge& list = iChain == 0 ? _Edges : _OtherEdges;
  const int position = iChain == 0 ? ioWalk.first : ioWalk.second;
  list[position] = atVertex;
  list.InsertAt(position + 1, beyond);
  if (iChain == 0)
    _Origins.insert(_Origins.begin() + position, 0);
  else
    ioWalk.otherOrigins.insert(ioWalk.otherOrigins.begin() + position,
                               ioWalk.otherOrigins[static_cast<std::size_t>(position - 1)]);
  ioStep.edge = atVertex;
  ioStep.farVertex = atVertex->GetStartVertex() == vertex ? atVertex->GetEndVertex() : atVertex->GetStartVertex();
  return true;
}

void ZIMZipEdgeMerger::MoveOntoCurve(ZIMEdge* ioEdge, ZIMEdgeCurve* iCurve) {
  // The edge's ends go with it: each end vertex takes a point on the new curve.
  ZIMEdgeCurve* former = ioEdge->GetCurve();
  const short orientation = static_cast<short>(iCurve->GetOrientation(former) * ioEdge->GetOrientation());
  std::array<ZIMCrvParam, 2> ends{*ioEdge->GetParam(kSideStart), *ioEdge->GetParam(kSideEnd)};
  ioEdge->SetCurve(iCurve, orientation);
  const std::array<short, 2> sides{kSideStart, kSideEnd};
  for (int end = 0; end < 2; ++end) {
    ZIMVertex* bound = ioEdge->GetVertex(sides[end]);
    ZIMPointOnEdgeCurve* point =
        _Factory->CreatePointOnEdgeCurve(iCurve, iCurve->GetEquivalentParam(ends[end], former, iCurve));
    if (bound->GetMacroPoint()) bound->GetMacroPoint()->AddPoint(point);
    ioEdge->SetVertex(bound, sides[end], point);
  }
}
