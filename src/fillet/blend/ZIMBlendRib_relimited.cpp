// The blend sections under a relimitation ribbon's sections, and the edge chain that such a ribbon comes from.

#include <optional>
#include <utility>

#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

namespace {

bool IsBetween(const ZIMCrvParam& iValue, const ZIMCrvParam& iBound1, const ZIMCrvParam& iBound2) {
  return (iBound1 <= iValue && iValue <= iBound2) || (iBound2 <= iValue && iValue <= iBound1);
}

/// The parameter of the vertex on the edge; nothing, reported, when the vertex is not on it.
std::optional<ZIMCrvParam> ParamOn(ZIMVertex* iVertex, ZIMEdge* iEdge) {
  ZIMCrvParam param;
  ZIM_RETURN_IF_NULL(iVertex && TopologicalBasic::GetGeometryOn(iVertex, iEdge, param), std::nullopt);
  return param;
}

/// The end vertices of a relimitation section, first to last in the sense of the ribbon it relimits.
std::pair<ZIMVertex*, ZIMVertex*> OrientedEnds(ZIMRlmRib* iRlmRib, ZIMTopRibNuplet* iSection) {
  const int first = iRlmRib->GetRelativeOrientation() == -1 ? kAtEnd : kAtStart;
  return {iSection->GetEndVertex(first, 1), iSection->GetEndVertex(-first, 1)};
}

/// Whether the relimitation ribbon is recorded on a surface of the section's support.
bool IsRecordedOn(const ZIMBlendMacroTool& iMacroTool, ZIMBlendNuplet* iSection, int iSupport, ZIMRlmRib* iRlmRib) {
  bool recorded = false;
  for (int surface = 1; surface <= iMacroTool.GetNbSurface() && !recorded; ++surface)
    recorded = iSection->GetRlmRib(iSupport, surface) == iRlmRib;
  return recorded;
}

/// Whether the section's stretch of its edge track on the support holds both vertices, each being the section's own
/// end on its side or lying between its ends. False, reported, when an end of the section is not on the edge.
bool StretchHolds(ZIMTopRibNuplet* iSection, int iSupport, ZIMEdge* iEdge, ZIMVertex* iVertexA, ZIMVertex* iVertexB) {
  ZIMVertex* start = iSection->GetEndVertex(kAtStart, iSupport);
  ZIMVertex* end = iSection->GetEndVertex(kAtEnd, iSupport);
  const std::optional<ZIMCrvParam> first = ParamOn(start, iEdge), last = ParamOn(end, iEdge);
  if (!first || !last) return false;
  auto lies = [&](ZIMVertex* iVertex, ZIMVertex* iOwn) {
    if (iVertex == iOwn) return true;
    const std::optional<ZIMCrvParam> param = ParamOn(iVertex, iEdge);
    return param && IsBetween(*param, *first, *last);
  };
  return lies(iVertexA, start) && lies(iVertexB, end);
}

}  // namespace

void ZIMBlendRib::GetRelimitedNuplets(ZIMRlmRib* iRlmRib, int iIndex, int& oSupport,
                                      ZIMListPtrZIMTopRibNuplet& ioNuplets) {
  oSupport = 0;
  ZIM_RETURN_IF_NULL(_MacroTool && iRlmRib && iRlmRib->HasIndex(iIndex));
  ZIMTopRibNuplet* relimitation = iRlmRib->GetNuplet(iIndex);
  for (int index = 1; index <= GetSize(); ++index) {
    ZIMTopRibNuplet* section = GetNuplet(index);
    for (int support = 1; support <= section->GetDimension(); ++support) {
      if (_MacroTool->GetSupportType(support) != kSupportRolling) continue;
      ZIMCell* track = section->GetTrack(support);
      ZIMCell* relimitationTrack = relimitation->GetTrack(1);
      ZIM_RETURN_IF_NULL(track && relimitationTrack);
      if (track != relimitationTrack) continue;

      bool contained = false;
      if (auto* edge = ZIMCast<ZIMEdge>(track)) {
        // The section lies within the stretch of the relimitation section on their common edge.
        ZIMVertex* start = section->GetEndVertex(kAtStart, support);
        ZIMVertex* end = section->GetEndVertex(kAtEnd, support);
        const std::optional<ZIMCrvParam> first = ParamOn(start, edge), last = ParamOn(end, edge);
        if (!first || !last) return;
        const auto [vertexA, vertexB] = OrientedEnds(iRlmRib, relimitation);
        const std::optional<ZIMCrvParam> boundA = vertexA == start ? first : ParamOn(vertexA, edge);
        const std::optional<ZIMCrvParam> boundB = vertexB == end ? last : ParamOn(vertexB, edge);
        if (!boundA || !boundB) return;
        contained = IsBetween(*first, *boundA, *boundB) && IsBetween(*last, *boundA, *boundB);
      } else if (ZIMCast<ZIMVertex>(track) && ZIMCast<ZIMVertex>(relimitationTrack)) {
        contained = true;
      } else {
        ThrowInternalError(kCodeBadArgument);
      }
      if (!contained) continue;
      oSupport = support;
      ioNuplets.Append(section);
    }
  }
}

ZIMBlendNuplet* ZIMBlendRib::GetNupletFromRelimitation(ZIMRlmRib* iRlmRib, int iIndex, int& oSupport) {
  ZIM_RETURN_IF_NULL(iRlmRib && iRlmRib->HasIndex(iIndex), nullptr);
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  if (!macroTool) return nullptr;
  ZIMTopRibNuplet* relimitation = iRlmRib->GetNuplet(iIndex);
  ZIMCell* relimitationTrack = relimitation->GetTrack(1);
  const auto [vertexA, vertexB] = OrientedEnds(iRlmRib, relimitation);
  for (int index = 1; index <= GetSize(); ++index) {
    ZIMBlendNuplet* section = AsBlend(GetNuplet(index));
    for (int support = 1; support <= section->GetDimension(); ++support) {
      if (macroTool->GetSupportType(support) != kSupportRolling || !IsRecordedOn(*macroTool, section, support, iRlmRib))
        continue;
      ZIMCell* track = section->GetTrack(support);
      if (!track || track != relimitationTrack) continue;
      // An edge track holds the relimitation section's ends within the section's stretch; a vertex track, both ends.
      auto* edge = ZIMCast<ZIMEdge>(track);
      if (!edge && !(ZIMCast<ZIMVertex>(track) && ZIMCast<ZIMVertex>(relimitationTrack)))
        ThrowInternalError(kCodeBadArgument);
      if (edge && !StretchHolds(section, support, edge, vertexA, vertexB)) continue;
      oSupport = support;
      return section;
    }
  }
  return nullptr;
}

ZIMEdgeRibbon* ZIMBlendRib::GetSA(ZIMRlmRib* iRlmRib) {
  ZIM_RETURN_IF_NULL(iRlmRib, nullptr);
  for (int index = 1; index <= iRlmRib->GetSize(); ++index) {
    ZIMListPtrZIMTopRibNuplet sections;
    int support = 0;
    GetRelimitedNuplets(iRlmRib, index, support, sections);
    for (ZIMTopRibNuplet* section : sections)
      if (ZIMEdgeRibbon* chain = AsBlend(section)->GetOriginalSA()) return chain;
  }
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  return macroTool ? macroTool->GetSA() : nullptr;
}
