// Queries that the relimitation and the operator ask of a fillet ribbon once it exists: shifted tracks, the runs of one
// connect piece, free ends, and the skin of a tritangent ribbon.

#include <array>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

// True in two cases: each of the two rolling supports has exactly one counted section in, or one
// support is out over the whole active range and the other is not. Track 1 in at section 4 alone
// and track 2 in at 6 alone gives true, with 4 and 6 returned.
bool ZIMBlendRib::HasOneShiftedTrackIn(int* oFirst, int* oSecond) {
  // These first returns come before the outputs are set to zero, so a caller must not read them
  // after such an answer.
  if (HasNupletIn()) return false;
  ZIM_RETURN_IF_NULL(_MacroTool, false);
  if (_MacroTool->GetNbRollingSupp() != 2) return false;
  if (oFirst) *oFirst = 0;
  if (oSecond) *oSecond = 0;
  if (GetStartOfRib() < 1) return false;

  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const char* label = "ZIMBlendRib::HasOneShiftedTrackIn";
  const bool newNotches = HasLevel(ZIMQRXVersionLevel_Fillet_NewNotches_One, config, label);
  const std::array<int, 2> rolling{_MacroTool->GetPosRolling(1), _MacroTool->GetPosRolling(2)};
  std::array<int, 2> counts{0, 0};
  std::array<bool, 2> allOut{true, true};
  std::array<int*, 2> firsts{oFirst, oSecond};

  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index) {
    ZIMBlendNuplet* section = AsBlend(GetNuplet(index));
    for (int rank = 0; rank < 2; ++rank) {
      const int support = rolling[rank];
      const int type = section->GetSolTypeOnSupport(support);
      if (!(type & kSolOut)) allOut[rank] = false;
      if (!(type & kSolIn)) continue;
      // Being in counts at once when both levels are on; otherwise the section must also match its
      // specification, as a whole or on this support alone.
      bool countsHere = true;
      if (!HasLevel(ZIMQRXVersionLevel_Fillet_IsotopoSpecsOnSupports, config, label))
        countsHere = section->IsIsoTopoSpecMatching();
      else if (!newNotches)
        countsHere = section->IsIsoTopoSpecMatching(support);
      if (!countsHere) continue;
      ++counts[rank];
      // Zero marks "none yet", so only the first counted index is kept.
      if (firsts[rank] && *firsts[rank] == 0) *firsts[rank] = index;
    }
  }
  return (counts[0] == 1 && counts[1] == 1) || allOut[0] != allOut[1];
}

// Returns the piece of section iIndex and extends oLast over the following sections that share it:
// pieces P, P, Q from index 2 give oLast = 3. Without a piece oLast stays iIndex. iIndex must be a
// valid index.
ZIMConnectPiece* ZIMBlendRib::SameConnectPiece(int iIndex, int& oLast) {
  oLast = iIndex;
  ZIMTopRibNuplet* section = GetNuplet(iIndex);
  ZIMConnectPiece* piece = section->ReadGeoNuplet() ? AsBlend(section)->GetConnectPiece() : nullptr;
  while (piece && oLast < GetSize()) {
    ZIMTopRibNuplet* next = GetNuplet(oLast + 1);
    if (!next->ReadGeoNuplet() || AsBlend(next)->GetConnectPiece() != piece) break;
    ++oLast;
  }
  return piece;
}

bool ZIMBlendRib::IsOnFreeEnd(int iDir, ZIMCell* iCell, bool& oAllOut, ZIMBlendNuplet** oNuplet) {
  if (!iCell) return false;
  const int last = LastExported(iDir);
  // A closed ribbon exported up to that end has no free end there.
  if (IsClosed() && last == (iDir == kBackward ? GetStartOfRib() : GetEndOfRib())) return false;

  ZIMBlendNuplet* section = AsBlend(GetNuplet(last));
  ZIMTopRibTool* tool = Required(section->GetTool());
  // Written only past the early returns above. One rolling support that is not out is enough to
  // make it false.
  oAllOut = true;
  for (int rank = 1; rank <= tool->GetNbRollingSupp(); ++rank)
    if (!(section->GetSolTypeOnSupport(tool->GetPosRolling(rank)) & kSolOut)) oAllOut = false;

  ZIMListPtrZIMEdge edges;
  ZIMListPtrZIMFace faces;
  section->GetTransEdges(iDir, edges, faces);
  for (ZIMEdge* edge : edges) {
    if (!edge) continue;
    // The cell may be a transverse edge of the last exported section or either vertex of one.
    if (edge == iCell || edge->GetStartVertex() == iCell || edge->GetEndVertex() == iCell) {
      if (oNuplet) *oNuplet = section;
      return true;
    }
  }
  return false;
}

bool ZIMBlendRib::ShouldContinueOnSkin() const {
  auto* macroTool = ToBlendMacroTool(_MacroTool);
  // The second guide must have no relimitation mode; any other mode, or a blend that is not
  // tritangent, answers false.
  return macroTool && macroTool->GetBlendType() == kTritangentBlend &&
         macroTool->GetSupportRelimMode(macroTool->GetPosGuide(2)) == ZIMTopRibMacroTool::kNoRelimMode;
}
