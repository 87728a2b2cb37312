// Keeping the gaps of an edge while the model is built again.

#include <algorithm>
#include <utility>

#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/model/ZIMInfoTopObject.h"
#include "healing/model/ZIMTopHealContainer.h"
#include "topology/ZIMEdge.h"
#include "topology/bad_topology.h"

// Storing needs a gap that has been computed, and it empties the edge: the start and end points
// are moved into the record, not copied. The container makes the record for _Edge, the same key
// with which RecoverStoredGaps looks it up.
void ZIMTopHealEdge::StoreInInfo() {
  if (!_GapComputed || _Gap == kUnsetEdgeGap) ThrowBadTopology();
  if (IsGapAboveTolerance() && std::min({_TgtGap, _AbsTgtGap, _EvalTgtGap}) == kUnsetEdgeGap) ThrowBadTopology();
  ZIM_RETURN_IF_NULL(GetHealContainer());
  ZIMInfoTopEdge* record = GetHealContainer()->CreateInfoTopEdge(_Edge);
  ZIM_RETURN_IF_NULL(record);
  record->SetGaps({_Gap, _TgtGap, _AbsTgtGap, _EvalTgtGap});
  record->SetStartPoints(std::exchange(_StPoints, {}));
  record->SetEndPoints(std::exchange(_EnPoints, {}));
}

void ZIMTopHealEdge::RecoverStoredGaps() {
  // Recovery is only for an edge without gaps; a computed flag or one positive value means that it
  // would overwrite a measurement.
  if (_GapComputed || std::max({_Gap, _TgtGap, _AbsTgtGap, _EvalTgtGap}) > 0) ThrowBadTopology();
  ZIM_RETURN_IF_NULL(GetContainer());
  const auto* record = static_cast<const ZIMInfoTopEdge*>(GetContainer()->GetInfoObject(_Edge));
  // An edge without a record is no error: it keeps _GapComputed false.
  if (!record) return;
  const ZIMInfoTopEdge::Gaps& gaps = record->GetGaps();
  _Gap = gaps.gap;
  _TgtGap = gaps.tangent;
  _AbsTgtGap = gaps.absoluteTangent;
  _EvalTgtGap = gaps.evaluatedTangent;
  _GapComputed = true;
}
