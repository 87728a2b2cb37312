// The zip of a planar zone: the reconfigured ribbon's start is sewn onto the zone's tracks, and must be smooth there.

#include <memory>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/untwist/ZIMTopRibUnTwistVFill.h"
#include "fillet/untwist/ZIMZipEdgeMerger.h"
#include "math/constants.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/sharpness.h"

namespace {

/// Half a degree: two faces that meet within it are smooth along their edge.
constexpr double kZipSmoothAngle = ZIMHalfDegree;

/// The transversal edges at the start section of the reconfigured ribbon, one per blend surface, in the order of the
/// zone's sides.
ZIMListPtrZIMEdge StartTransversals(ZIMBlendNuplet& iStart, ZIMBlendMacroTool& iTool, bool iSwapped) {
  // Surfaces are numbered from 1. With swapped sides each edge goes in at the head, which reverses
  // the list: surfaces 1, 2, 3 give their edges in the order 3, 2, 1. An edge left null still
  // takes its place, so the positions keep matching the surfaces.
  ZIMListPtrZIMEdge transversals;
  for (int surface = 1; surface <= iTool.GetNbSurface(); ++surface) {
    int left = 0;
    int right = 0;
    iTool.GetSurfBrdr(surface, left, right);
    ZIMEdge* edge = nullptr;
    ZIMVertex* first = nullptr;
    ZIMVertex* second = nullptr;
    iStart.GetTransEdge(kAtStart, left, right, edge, first, second);
    if (iSwapped)
      transversals.InsertAt(1, edge);
    else
      transversals.Append(edge);
  }
  return transversals;
}

}  // namespace

// The order of the steps matters: the merger joins the transversals with the fill edges,
// TakeMergedEdges stores the outcome in the zone's lists, and only then can AreZippedEdgesSmooth
// judge it, because it reads _FillEdges.
bool ZIMTopRibUnTwistVFill::ZipReconfigRib() {
  auto* reconfigTool = ToBlendMacroTool(_ReconfigMacroTool.get());
  ZIM_RETURN_IF_NULL(_ReconfigRib && _MacroTool && reconfigTool, false);

  auto* start = ToBlendNuplet(_ReconfigRib->GetNuplet(_ReconfigRib->GetStartOfRib()));
  ZIM_RETURN_IF_NULL(start, false);
  const ZIMListPtrZIMEdge transversals = StartTransversals(*start, *reconfigTool, _Swapped);

  try {
    if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Start Merging a Zip Edge...");
    ZIMZipEdgeMerger merger(transversals, _CreationBody, _FillEdges, _CreationBody, _Factory,
                            _MacroTool->GetSoftwareConfiguration(), _Journal);
    merger.SetStartVertex(_StartVertex[_SideAhead]);
    if (merger.Run() != ZIMZipEdgeMerger::kMerged) {
      _FailureType = kZipFailed;
      return false;
    }
    TakeMergedEdges(merger);
    if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Merge OK.");

    // Without a fill function, or when the merge yields no edge, the zip is accepted without the
    // smoothness test.
    if (_FillFunction && _FillEdges.Size() > 0 && !AreZippedEdgesSmooth()) {
      if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Zip cancelled due to Sharpness.");
      return false;
    }
    CleanCircRib();
    return true;
  } catch (const ZIMError& error) {
    // Only an error that FilteredFlush accepts turns into a failed zip; the others go on to the
    // caller.
    if (!FilteredFlush(error)) throw;
    _FailureType = kZipFailed;
    return false;
  }
}

// Walks the merger's result once and builds four lists in step, so that one position designates
// the same edge, cell, flag and support in each.
void ZIMTopRibUnTwistVFill::TakeMergedEdges(ZIMZipEdgeMerger& ioMerger) {
  // The merged edges replace the fill edges; each keeps the cell and support of the fill edge that it took in.
  ZIMListPtrZIMEdge merged;
  ZIMListPtrZIMCell cells;
  ZIMRawCollint flags;
  std::vector<std::unique_ptr<ZIMTopRibSupport>> supports;
  for (int position = 1; ioMerger.Next(); ++position) {
    merged.Append(ioMerger.GetEdge());
    const int origin = ioMerger.GetOrigin(position);
    // An origin outside the fill cells means that no fill edge stands behind the merged one, which
    // then gets a null cell, the flag 1 and no support.
    const bool known = origin >= 1 && origin <= _FillCells.Size();
    cells.Append(known ? _FillCells[origin] : nullptr);
    flags.Append(known ? _FillFlags[origin] : 1);
    // The supports are a vector counted from 0, the other lists count from 1: origin 3 reads
    // _FillCells[3] and _FillSupports[2]. A clone gives each merged edge a support of its own,
    // even when two edges share an origin.
    supports.push_back(known && _FillSupports[static_cast<std::size_t>(origin - 1)]
                           ? _FillSupports[static_cast<std::size_t>(origin - 1)]->Clone()
                           : nullptr);
  }
  // The members are replaced after the loop, because its lookups by origin still read the old
  // lists.
  _FillEdges = merged;
  _FillCells = cells;
  _FillFlags = flags;
  _FillSupports = std::move(supports);
}

bool ZIMTopRibUnTwistVFill::AreZippedEdgesSmooth() {
  ZIMTopologicalOperator* topOp = _MacroTool->GetTopologicalOperator();
  const bool withCheck = _Level >= ZIMQRXVersionLevel_Fillet_UnTwist_Sharpness_Check;
  for (ZIMEdge* edge : _FillEdges) {
    try {
      ZIMFace* first = edge ? edge->GetFirstFace(_CreationBody) : nullptr;
      ZIMCell* support = edge ? topOp->GetCellSupport(edge) : nullptr;
      // The second face is the edge's support itself, or the first face in _SupportBody of a
      // supporting edge. The dimension is tested first because the static casts rely on it.
      ZIMFace* second = nullptr;
      if (support && support->GetDimension() == kFaceDimension)
        second = static_cast<ZIMFace*>(support);
      else if (support && support->GetDimension() == kEdgeDimension)
        second = static_cast<ZIMEdge*>(support)->GetFirstFace(_SupportBody);
      // With one face missing there is no angle to measure, so the edge does not count against the
      // zip.
      if (!first || !second) continue;
      bool smooth = false;
      // Below the level no angle is given to the sharpness test; from it on, kZipSmoothAngle
      // applies.
      if (!withCheck) {
        ZIMTopSharpness sharpness;
        smooth = GetGlobalSharpness(_MacroTool->GetSoftwareConfiguration(), edge, first, second, sharpness) == kSmooth;
      } else {
        smooth = IsMergedEdgeSmooth(_ReconfigMacroTool->GetSoftwareConfiguration(), edge, first, second);
      }
      if (!smooth) return false;
    } catch (const ZIMError& error) {
      if (!FilteredFlush(error)) throw;
    }
  }
  return true;
}

bool ZIMTopRibUnTwistVFill::IsMergedEdgeSmooth(ZIMSoftwareConfiguration* iConfig, ZIMEdge* iEdge, ZIMFace* iFirst,
                                               ZIMFace* iSecond) {
  ZIM_RETURN_IF_NULL(iEdge && iFirst && iSecond, false);
  // The platform measures the turn between the faces over the whole edge, whichever way each one faces.
  ZIMTopSharpness sharpness;
  return GetGlobalSharpness(iConfig, iEdge, iFirst, iSecond, sharpness, nullptr, nullptr, kZipSmoothAngle) == kSmooth;
}
