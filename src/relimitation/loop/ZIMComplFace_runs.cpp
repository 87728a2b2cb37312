// A complementary face: its face and link, the copy of loops onto it, and the runs of sections laid on it.

#include <algorithm>

#include "base/faults.h"
#include "relimitation/loop/ZIMComplFace.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/utilities/shell_cleaning.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/bad_topology.h"

namespace {

/// Reverses a run in place: the order of its sections, and the direction of each along it.
template <class RunT>
void ReverseRun(RunT& ioRun) {
  ioRun.sections.Reverse();
  ioRun.orientations.Reverse();
  ioRun.supports.Reverse();
  for (int& orientation : ioRun.orientations) orientation = -orientation;
}

/// Moves the source run's entries after the target's, leaving the source empty.
template <class RunT>
void AppendRun(RunT& ioTarget, RunT& ioSource) {
  ioTarget.sections.Append(ioSource.sections);
  ioTarget.orientations.Append(ioSource.orientations);
  ioTarget.supports.Append(ioSource.supports);
  ioSource.sections.RemoveAll();
  ioSource.orientations.RemoveAll();
  ioSource.supports.RemoveAll();
}

/// The edges of the face that something else uses too, such as the link with the initial face or a side shared with
/// another complementary face: they go on with it.
ZIMListPtrZIMEdge GetSharedEdges(const ZIMFace* iFace) {
  ZIMListPtrZIMEdge shared;
  for (ZIMEdge* edge : iFace->GetEdges()) {
    const bool isShared = std::ranges::any_of(edge->GetUses(), [iFace](const ZIMCellUse* iUse) {
      return !std::ranges::count(iFace->GetBoundingDomains(), iUse->domain);
    });
    if (isShared) shared.AppendIfAbsent(edge);
  }
  return shared;
}

}  // namespace

ZIMComplFace::ZIMComplFace(ZIMBody* iCreationBody, ZIMFace* iInitialFace, ZIMLoop* iInitialLoop,
                           ZIMSoftwareConfiguration* iConfig, ZIMFace* iComplementaryFace, ZIMLoop* iCreatedLoop,
                           bool iLinkOnBorder)
    : _InitialFace(iInitialFace),
      _ComplementaryFace(iComplementaryFace),
      _InitialLoop(iInitialLoop),
      _CreatedLoop(iCreatedLoop),
      _CreationBody(iCreationBody),
      _IsLinkOnBorder(iLinkOnBorder),
      _Config(iConfig) {}

ZIMComplFace::~ZIMComplFace() {
  try {
    Reset();
  } catch (const ZIMError&) {
    // A face that cannot be cleaned away stays in the body; a destructor does not throw.
    ZIMQRXnull();
  }
}

void ZIMComplFace::Reset() {
  _Runs.clear();
  ZIMFace* face = _ComplementaryFace;
  ZIMBody* body = _CreationBody;
  ZIMSoftwareConfiguration* config = _Config;
  const bool destroy = !_IsExported && face;
  _CreationBody = nullptr;
  _Config = nullptr;
  _InitialFace = nullptr;
  _ComplementaryFace = nullptr;
  _InitialLoop = nullptr;
  _CreatedLoop = nullptr;
  _LoopExtension = nullptr;
  _IsExported = false;
  // The face goes with the edges that only it bounds; the edges of the link stay with the initial face, untouched.
  if (!destroy) return;
  const ZIMListPtrZIMEdge shared = GetSharedEdges(face);
  CleanAndRemove(body, config, face, &shared, nullptr, nullptr, false, false);
}

ZIMFace* ZIMComplFace::ExportComplementaryFace() {
  if (!_ComplementaryFace) ThrowBadTopology();
  _IsExported = true;
  return _ComplementaryFace;
}

ZIMFace* ZIMComplFace::UnExportComplementaryFace() {
  if (!_ComplementaryFace) ThrowBadTopology();
  _IsExported = false;
  return _ComplementaryFace;
}

// Loops

void ZIMComplFace::CopyLoop(ZIMLoop* iSource, ZIMFace* iSourceFace, ZIMLoop* ioTarget, ZIMFace* ioTargetFace) {
  ZIM_RETURN_IF_NULL(iSource && ioTarget && ioTargetFace);
  ZIM_RETURN_IF_NULL(iSourceFace);
  const ZIMLocation sourcePosition = iSource->GetLocation();
  const ZIMLocation targetPosition = ioTarget->GetLocation();
  if (!IsOuterOrInner(sourcePosition) || !IsOuterOrInner(targetPosition)) ThrowInternalError(kCodeBadSide);

  ZIMListPtrZIMEdge edges;
  std::vector<short> sides;
  iSourceFace->GetBorderCells(iSource, edges, sides);
  // Between an outer and an inner loop the copy runs the other way round the same edges.
  const bool flip = sourcePosition != targetPosition;
  const int count = edges.Size();
  for (int step = 1; step <= count; ++step) {
    const int position = flip ? count - step + 1 : step;
    ZIMEdge* edge = edges[position];
    const short side = sides[static_cast<std::size_t>(position - 1)];
    if (side != kSideLeft && side != kSideRight) ThrowInternalError(kCodeUndeterminedValue);
    ZIM_RETURN_IF_NULL(edge);
    const short targetSide = flip ? static_cast<short>(-side) : side;
    // Both faces lie on one surface, so the edge's p-curve on the source serves the target.
    ZIMPCurve* pcurve = edge->GetPCurve(iSourceFace, side);
    ioTargetFace->AddEdge(edge, targetSide, ioTarget);
    if (pcurve) edge->SetPCurve(ioTargetFace, targetSide, pcurve);
  }
  ioTarget->Close();
}

void ZIMComplFace::CopyFace(ZIMFace* iFace) {
  ZIM_RETURN_IF_NULL(iFace);
  if (!_ComplementaryFace) return;
  ZIM_RETURN_IF_NULL(_CreationBody);
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
    ZIMLoop* loop = iFace->GetLoop(index);
    ZIM_RETURN_IF_NULL(loop);
    ZIMLoop* copy = _CreationBody->CreateLoop(ZIMLocation::kInner);
    _ComplementaryFace->AddLoop(copy, ZIMLocation::kNoLocation);
    CopyLoop(loop, iFace, copy, _ComplementaryFace);
  }
}

ZIMLoop* ZIMComplFace::IsCellOnLink(ZIMCell* iCell, bool iDeep) const {
  ZIM_RETURN_IF_NULL(iCell, nullptr);
  if (!_InitialLoop) return nullptr;
  const auto onLink = [this](const ZIMCell* iCandidate) -> ZIMLoop* {
    if (iCandidate->GetDimension() == kEdgeDimension) return _InitialLoop->Owns(iCandidate) ? _InitialLoop : nullptr;
    if (iCandidate->GetDimension() == kVertexDimension) {
      ZIMListPtrZIMEdge edges;
      GetBnddEdgesOnFaceAndLoop(static_cast<const ZIMVertex*>(iCandidate), _InitialFace, _InitialLoop, 1, edges);
      return edges.IsEmpty() ? nullptr : _InitialLoop;
    }
    return nullptr;
  };
  if (iDeep && _CreationBody) {
    // A cell made on a cut of the link is carried by a cell of the link.
    const ZIMTopologicalOperator topOperator(_CreationBody->GetFactory(), ZIMTopData(_Config));
    ZIMListPtrZIMCell supports;
    topOperator.GetAllCellSupports(iCell, supports);
    for (ZIMCell* support : supports) {
      if (!support) continue;
      if (ZIMLoop* loop = onLink(support)) return loop;
    }
  }
  return onLink(iCell);
}

// Runs of relimitation sections

void ZIMComplFace::AppendNuplet(ZIMTopRibNuplet* iNuplet, int iSupport, int* ioRun, int* ioPosition,
                                short& ioOrientation) {
  for (const Run& run : _Runs)
    if (run.sections.Contains(iNuplet)) return;

  Run* run = nullptr;
  if (!ioRun || *ioRun == 0) {
    _Runs.emplace_back();
    run = &_Runs.back();
    if (ioRun) *ioRun = static_cast<int>(_Runs.size());
  } else {
    ZIM_RETURN_IF_NULL(*ioRun >= 1 && *ioRun <= static_cast<int>(_Runs.size()));
    run = &_Runs[static_cast<std::size_t>(*ioRun - 1)];
  }
  if (ioOrientation == kNoOrientation) ioOrientation = 1;

  if (ioPosition && *ioPosition != 0) {
    run->sections.InsertAt(*ioPosition, iNuplet);
    run->orientations.InsertAt(*ioPosition, ioOrientation);
    run->supports.InsertAt(*ioPosition, iSupport);
  } else {
    run->sections.Append(iNuplet);
    run->orientations.Append(ioOrientation);
    run->supports.Append(iSupport);
    if (ioPosition) *ioPosition = run->sections.Size();
  }
}

ZIMVertex* ZIMComplFace::GetEndVertex(int iRun, int iSide) const {
  ZIM_RETURN_IF_NULL(iRun >= 1 && iRun <= static_cast<int>(_Runs.size()), nullptr);
  const Run& run = _Runs[static_cast<std::size_t>(iRun - 1)];
  if (run.sections.IsEmpty()) return nullptr;
  const bool atStart = iSide == kAtStart;
  const int position = atStart ? 1 : run.sections.Size();
  ZIMTopRibNuplet* section = run.sections[position];
  ZIM_RETURN_IF_NULL(section, nullptr);
  const int orientation = run.orientations[position];
  return section->GetEndVertex(atStart ? -orientation : orientation, run.supports[position]);
}

void ZIMComplFace::ConcatNupletList() {
  if (_Runs.size() < 2) return;
  const auto erase = [this](int iRun) { _Runs.erase(_Runs.begin() + (iRun - 1)); };
  const auto same = [](const ZIMVertex* iFirst, const ZIMVertex* iSecond) { return iFirst && iFirst == iSecond; };
  for (int r = 2; r <= static_cast<int>(_Runs.size()); ++r) {
    ZIMVertex* start = GetEndVertex(r, kAtStart);
    ZIMVertex* end = GetEndVertex(r, kAtEnd);
    for (int q = 1; q < r; ++q) {
      Run& earlier = _Runs[static_cast<std::size_t>(q - 1)];
      Run& later = _Runs[static_cast<std::size_t>(r - 1)];
      ZIMVertex* earlierStart = GetEndVertex(q, kAtStart);
      ZIMVertex* earlierEnd = GetEndVertex(q, kAtEnd);
      if (same(earlierStart, start)) {
        // Both start at one vertex: the earlier one, turned round, leads into the later one.
        ReverseRun(earlier);
        AppendRun(earlier, later);
        erase(r);
      } else if (same(earlierStart, end)) {
        AppendRun(later, earlier);
        erase(q);
      } else if (same(earlierEnd, start)) {
        AppendRun(earlier, later);
        erase(r);
      } else if (same(earlierEnd, end)) {
        ReverseRun(earlier);
        AppendRun(later, earlier);
        erase(q);
      } else {
        continue;
      }
      break;
    }
  }
}

void ZIMComplFace::RemoveUnnecessaryExtrRib() {
  if (_Runs.empty()) return;
  ConcatNupletList();
  for (int runIndex = 1; runIndex <= static_cast<int>(_Runs.size()); ++runIndex) {
    ZIMVertex* start = GetEndVertex(runIndex, kAtStart);
    ZIMVertex* end = GetEndVertex(runIndex, kAtEnd);
    if (start != end && !(IsCellOnLink(start, true) && IsCellOnLink(end, true))) continue;

    const Run& run = _Runs[static_cast<std::size_t>(runIndex - 1)];
    for (ZIMTopRibNuplet* section : run.sections) {
      ZIM_RETURN_IF_NULL(section);
      auto* relimitation = ToRlmNuplet(section);
      if (!relimitation || relimitation->GetRlmType() != ZIMRlmNuplet::kRlmOut) continue;
      // The tool is required here: its absence is a ribbon internal error.
      const int rlmSupport = relimitation->GetRlmIndex();
      for (const int side : kBothEnds) {
        int ribEnd = 0;
        if (!section->GetExtrapolationEdgeRibbon(side, rlmSupport, &ribEnd)) continue;
        ZIMTopRibNuplet* last = section->GetLastExtrapolationEdgeNuplet(side, rlmSupport);
        ZIM_RETURN_IF_NULL(last);
        ZIMVertex* reached = last->GetEndVertex(ribEnd, 1);
        // The extrapolation is useless unless it leads back onto the link.
        if (!reached || !IsCellOnLink(reached, true)) section->RemoveExtrapolationEdgeRibbon(side, rlmSupport, false);
      }
    }
  }
}
