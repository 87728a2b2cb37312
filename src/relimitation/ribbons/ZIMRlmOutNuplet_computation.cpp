#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/intersection/surface_contact.h"
#include "math/ZIMMathBox.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "ribbon/intersection/ZIMIntersectRib.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/utilities/orientation_utilities.h"
#include "ribbon/utilities/relimitation_conversions.h"
#include "ribbon/utilities/relimitation_queries.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexIterator.h"
#include "topology/adjacency.h"

namespace {

/// The crossings of the extrapolation edge ribbon with the skin's edges, in step with the sections of the ribbon where
/// they lie. They are the computation's, the tool taking copies as exits.
struct Crossings {
  ZIMContactPairs pairs;
  ZIMRawCollint indices;

  Crossings() = default;
  Crossings(const Crossings&) = delete;
  Crossings& operator=(const Crossings&) = delete;
  ~Crossings() {
    for (ZIMContactPair* pair : pairs) delete pair;
  }
  int Size() const { return pairs.Size(); }
  /// The vertex where crossing i lies (from 1).
  ZIMVertex* VertexOf(int iCrossing) const {
    const ZIMContactPair* pair = pairs[iCrossing];
    return pair && !pair->empty() ? pair->front().GetEndVertex() : nullptr;
  }
};

void DeleteRibbonWithMacroTool(ZIMTopRib* iRibbon) {
  if (!iRibbon) return;
  ZIMTopRibMacroTool* macroTool = iRibbon->GetMacroTool();
  delete iRibbon;
  delete macroTool;
}

/// The skin's edges that lie on the common surface, and the face on that surface that they bound.
void FindSkinEdgesOnSurface(ZIMTopologicalOperator& iOperator, ZIMBody* iBody, ZIMFace* iSkinFace, ZIMSurface* iSurface,
                            ZIMListPtrZIMEdge& oEdges, ZIMFace*& oFace) {
  ZIMListPtrZIMEdge edges;
  ZIMTopTools::GetAllEdges(iSkinFace, edges);
  for (ZIMEdge* edge : edges) {
    ZIMListPtrZIMCell supports;
    iOperator.GetAllCellSupports(edge, supports);
    ZIMCell* lowest = nullptr;
    for (ZIMCell* support : supports)
      if (support && (!lowest || support->GetDimension() < lowest->GetDimension())) lowest = support;
    if (auto* face = ZIMCast<ZIMFace>(lowest)) {
      if (face->GetSurface() == iSurface) {
        oEdges.Append(edge);
        oFace = face;
      }
    } else if (auto* supportEdge = ZIMCast<ZIMEdge>(lowest)) {
      ZIMEdgeCurve* curve = supportEdge->GetCurve();
      if (!curve || !curve->GetPCurve(iSurface)) continue;
      if (!oFace) {
        ZIMListPtrZIMFace bounded;
        TopologicalBasic::GetBnddFaces(supportEdge, iBody, bounded);
        for (ZIMFace* face : bounded)
          if (face->GetSurface() == iSurface) {
            oFace = face;
            break;
          }
      }
      if (oFace) oEdges.Append(edge);
    }
  }
}

/// Keeps the solution that continues from the tool's start, destroys the crossings that no solution ends at, and hands
/// the extrapolation edge ribbon, cut at the one crossing kept, to the section of that solution that ends there.
void SelectSolution(ZIMRlmOutNuplet& ioSection, int iDirection, ZIMArrayOfNupletsLists& ioLists, ZIMRlmRib* ioRibbon,
                    int iRibbonEnd, short iRibbonKind, const Crossings& iCrossings) {
  const int rlm = ioSection.GetRlmIndex();
  ZIMTopRibTool* tool = ioSection.GetTool();
  const int nbCrossings = iCrossings.Size();
  // Per crossing: the position of the last section that ends at it, and the list (from 0) of the first one; -2 when
  // sections of several lists end at it.
  std::vector<int> positions(static_cast<std::size_t>(nbCrossings) + 1, 0);
  std::vector<int> lists(static_cast<std::size_t>(nbCrossings) + 1, -1);

  ZIMVertex* startVertex = nullptr;
  bool isTopological = false, isMathematical = false, isSingular = false, isValid = false;
  tool->GetQuality(kInitContact, isTopological, isMathematical, isSingular, isValid);
  if (isTopological && isValid) {
    ZIMSupContacts contacts(static_cast<std::size_t>(ioSection.GetDimension()));
    if (tool->GetContacts(kInitContact, iDirection, &ioSection, contacts) && !contacts.empty())
      startVertex = contacts.front().GetEndVertex();
  }

  int selected = -1;
  for (int list = 0; list < ioLists.GetNbLists(); ++list) {
    int startList = -1;
    const ZIMListPtrZIMTopRibNuplet& sections = ioLists.GetList(list + 1);
    for (int position = 1; position <= sections.Size(); ++position) {
      ZIMTopRibNuplet* section = sections[position];
      ZIM_RETURN_IF_NULL(section);
      if (!section->IsSolOk(ioSection, false, ZIMTopRibPropagation::kNormal, nullptr)) continue;
      if (startList == -1 && startVertex && section->GetEndVertex(-iDirection, rlm) == startVertex) startList = list;
      ZIMVertex* end = section->GetEndVertex(iDirection, rlm);
      bool isFirstMatch = false;
      if (end) {
        for (int crossing = 1; crossing <= nbCrossings; ++crossing) {
          if (iCrossings.VertexOf(crossing) != end) continue;
          positions[crossing] = position;
          if (lists[crossing] == -1) {
            lists[crossing] = list;
            isFirstMatch = true;
            break;
          }
          lists[crossing] = -2;
        }
      }
      // A second section that qualifies, even in the same list, leaves the choice open.
      if ((isFirstMatch || !end) && startList >= 0) selected = selected == -1 ? list : -2;
    }
  }

  if (selected >= 0) {
    ioLists.CleanNuplets(selected + 1, false);
    if (selected > 0) {
      ZIM_RETURN_IF_NULL(ioLists.GetList(1).IsEmpty());
      ioLists.GetList(1) = ioLists.GetList(selected + 1);
      ioLists.GetList(selected + 1).RemoveAll();
    }
    ioLists.Downsize(1);
  }

  ZIMTopRibMacroTool* macroTool = ioSection.GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  ZIMTopologicalOperator* topOp = macroTool->GetTopologicalOperator();
  int chosen = 0;
  for (int crossing = 1; crossing <= nbCrossings; ++crossing) {
    if (positions[crossing] == 0 && (selected < 0 || lists[crossing] < 0)) {
      if (ZIMVertex* vertex = iCrossings.VertexOf(crossing)) topOp->DestroyVertex(vertex);
    }
    if (lists[crossing] >= 0 && (lists[crossing] == selected || selected < 0)) chosen = chosen == 0 ? crossing : -1;
  }
  if (chosen <= 0) return;

  const int list = selected >= 0 ? 1 : lists[chosen] + 1;
  auto* receiver = ToRlmOutNuplet(ioLists.GetNupletInList(list, positions[chosen]));
  ZIM_RETURN_IF_NULL(receiver);
  if (receiver->GetRlmType() != ZIMRlmNuplet::kRlmOut) return;

  // The extrapolation edge ribbon now ends at the crossing.
  int crossingSection = iCrossings.indices[chosen];
  ZIMTopRibNuplet* last = ioRibbon->GetNuplet(crossingSection);
  ZIM_RETURN_IF_NULL(last);
  ZIMVertex* vertex = iCrossings.VertexOf(chosen);
  last->SwapEndVertex(vertex, 1, iRibbonEnd);
  last->SwapEndVertex(vertex, 2, iRibbonEnd);
  ioRibbon->SplitTrackOnNuplet(iRibbonEnd, crossingSection, false, false, nullptr);
  ioRibbon->RemoveFrom(crossingSection, iRibbonEnd, true);

  const int receiverRlm = receiver->GetRlmIndex();
  ZIMCell* contactCell = ioSection.GetExtrapolationContactCell(-iDirection, rlm);
  receiver->SetExtrapolationContactCell(-iDirection, receiverRlm, contactCell, true);
  ioSection.SetExtrapolationContactCell(-iDirection, rlm, contactCell, true);
  ioSection.SetExtrapolationEdgeRibbon(iDirection, rlm, nullptr, 0, kNoOrientation);
  receiver->SetExtrapolationEdgeRibbon(iDirection, receiverRlm, ioRibbon, iRibbonEnd, iRibbonKind);
  receiver->SetContactType(iDirection, kContactNotComputed, 1);
  receiver->SetContactType(iDirection, kContactNotComputed, 2);

  // The vertex at which the extrapolation leaves the face must belong to the body.
  if (ioSection.GetExtrapolationVertex(iDirection)) ZIM_RETURN_IF_NULL(tool->GetCreationBody());
}

}  // namespace

// ---- Computation

void ZIMRlmOutNuplet::ComputeNuplets(int iDirection, ZIMArrayOfNupletsLists& ioLists,
                                     ZIMSupportFlags* /*oSplitFlags*/) {
  std::array<ZIMFace*, 2> faces{};
  std::array<ZIMFace*, 2> initialFaces{};
  for (int support = 1; support <= 2; ++support) {
    ZIMTopRibSupport* held = GetSupp(support);
    ZIM_RETURN_IF_NULL(held->HasSuppCell());
    faces[support - 1] = ZIMCast<ZIMFace>(held->GetSuppCell());
    ZIM_RETURN_IF_NULL(faces[support - 1]);
    initialFaces[support - 1] = held->GetOldSuppCell();
  }
  ZIMTopRibTool* tool = GetTool();
  ZIMBody* body = tool->GetCreationBody();
  ZIM_RETURN_IF_NULL(body);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const int rlm = GetRlmIndex();
  const int skin = GetSkinIndex();

  ZIMSurface* surface = nullptr;
  if ((initialFaces[0] != nullptr) != (initialFaces[1] != nullptr))
    surface = GetCommonSurface(faces.data(), initialFaces.data(), body, config, false);
  else if (!initialFaces[0] && !initialFaces[1])
    surface = GetCommonSurfaceWithRollingSupport(faces);
  ZIMTopRibMacroTool* macroTool = GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  ZIMTopologicalOperator* topOp = macroTool->GetTopologicalOperator();
  if (skin == 0) surface = nullptr;

  ZIMListPtrZIMEdge skinEdges;
  ZIMFace* bestFace = nullptr;
  if (surface) FindSkinEdgesOnSurface(*topOp, body, faces[skin - 1], surface, skinEdges, bestFace);

  // The relimitation is extrapolated at once along the common surface, and cut against the skin's edges there.
  Crossings crossings;
  ZIMRlmRib* extrapolation = nullptr;
  int extrapolationEnd = 0;
  short extrapolationKind = kNoOrientation;
  const bool hasBestFaceLevel =
      HasLevel(ZIMQRXVersionLevel_Relim_BestFaceForExtrapolRibbon, config, "ZIMRlmOutNuplet::ComputeNuplets");
  if (ZIMTopRibNuplet* previous = tool->GetPrevNuplet(); bestFace && previous) {
    TransferRelimComplementData(config, iDirection, previous, this);
    if (GetExtrapolationContactCell(-iDirection, rlm)) {
      if (hasBestFaceLevel) SetBestFaceForExtrRib(bestFace, kBestFaceFound);
      bool isOnOtherEnd = false;
      Complete(iDirection, rlm, true, extrapolation, extrapolationEnd, extrapolationKind, isOnOtherEnd);
      ZIMTopRibSupport* next = extrapolation ? GetNextRelimSupport(iDirection, kEvenIfUnfinished) : nullptr;
      if (next && (next->GetSolType() & kSolIn)) {
        for (ZIMEdge* edge : skinEdges) {
          ZIMIntersectRib intersector(extrapolation, extrapolationEnd, 1, extrapolation->GetSize(), 2, 0);
          intersector.SetVsEdge(edge, 0, edge->GetStartVertex(), edge->GetEndVertex(), bestFace);
          intersector.Run(crossings.pairs, crossings.indices);
        }
      }
      if (crossings.Size() == 0) {
        // Forgetting the ribbon keeps its contact cell: the cells are cleared after it.
        SetExtrapolationEdgeRibbon(iDirection, rlm, nullptr, 0, kNoOrientation);
        for (const int end : {iDirection, -iDirection}) SetExtrapolationContactCell(end, rlm, nullptr, true);
        DeleteRibbonWithMacroTool(std::exchange(extrapolation, nullptr));
        if (hasBestFaceLevel) SetBestFaceForExtrRib(bestFace, kBestFaceFound);
      } else {
        for (ZIMContactPair* pair : crossings.pairs) {
          if (!pair || pair->size() < 2) continue;
          // The pair has its contact on the skin's edge first: the exit takes them in the order of the supports.
          if (skin != 1) std::swap((*pair)[0], (*pair)[1]);
          tool->SetExitContact(*pair, true);
        }
      }
    }
  }

  ZIMIntRibNuplet::ComputeNuplets(iDirection, ioLists, nullptr);

  int ribbonEnd = 0;
  short ribbonKind = kNoOrientation;
  auto* ribbon = ToRlmRib(GetExtrapolationEdgeRibbon(iDirection, rlm, &ribbonEnd, &ribbonKind));
  if (!ribbon) return;
  SelectSolution(*this, iDirection, ioLists, ribbon, ribbonEnd, ribbonKind, crossings);
}
