/*
 * Answers yes-or-no questions about one section and its relimiting support: whether an edge is met
 * on the way to an end still to be completed, whether a cell or a confused track falls on a loop
 * of the relimiting face, and whether candidate supports meet the skin near that support.
 * IsConfusedOnComplLoop reduces the track to the cell that carries it and hands that cell to
 * IsCellOnRlmComplLoop, which gathers edges and lets LieOnOneLoop decide. The intersection test
 * stands apart and works inside a bounding box.
 */
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurLimits.h"
#include "geoops/intersection/surface_contact.h"
#include "math/ZIMMathBox.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexIterator.h"
#include "topology/adjacency.h"

namespace {

/// Empty without surface.
ZIMSurLimits LimitsOf(const ZIMFace& iFace) {
  const ZIMSurLimits* limits = iFace.GetLimits();
  return limits ? *limits : ZIMSurLimits();
}

/// Whether the edges lie on a loop of the face; edges on two loops of it are impossible (kCodeImpossibleState).
bool LieOnOneLoop(const ZIMListPtrZIMEdge& iEdges, ZIMFace* iFace) {
  ZIMLoop* loop = nullptr;
  for (ZIMEdge* edge : iEdges) {
    // An edge without a loop on the face is passed over: loops null, L, L give true, while L, M
    // throws. An empty list, or one with nothing but nulls, gives false.
    ZIMLoop* edgeLoop = TopologicalBasic::GetDomainOfBorderCell(edge, iFace);
    if (!loop)
      loop = edgeLoop;
    else if (edgeLoop && edgeLoop != loop)
      ThrowInternalError(kCodeImpossibleState);
  }
  return loop != nullptr;
}

}  // namespace

int ZIMRlmOutNuplet::EdgeMatchingTopo(ZIMEdge* iEdge, int, ZIMRawCollPV*, int*, int*, bool*, bool) {
  const int rlm = GetRlmIndex();
  // The end to extrapolate is the one opposite an existing contact on the relimiting support. With
  // contacts at both ends the start is tested first, so kAtEnd is taken; with none, side stays 0
  // and no extrapolation is tried.
  int side = 0;
  if (GetSupContact(kAtStart, rlm).GetLinkCell())
    side = kAtEnd;
  else if (GetSupContact(kAtEnd, rlm).GetLinkCell())
    side = kAtStart;
  if (!IsADirection(side)) return 0;

  ZIMEdge* arriving = nullptr;
  ZIMEdge* leaving = nullptr;
  int location = kCellNotLocated;
  ZIMVertex* vertex = GetExtrapolationVertex(side, &arriving, &leaving, iEdge, nullptr, false, &location);
  // A vertex alone is not enough: the location must come back as kCellOnTheWay, and the section
  // must still be incomplete at that end.
  return vertex && location == kCellOnTheWay && !IsComplete(side, rlm, nullptr) ? 1 : 0;
}

bool ZIMRlmOutNuplet::IsCellOnRlmComplLoop(ZIMCell* iCell) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const bool hasNeutralLevel =
      HasLevel(ZIMQRXVersionLevel_Draft_Junctions_NeutralEqParting, config, "ZIMRlmOutNuplet::IsCellOnRlmComplLoop");
  const bool hasPartingLevel =
      HasLevel(ZIMQRXVersionLevel_Relim_Parting_IsCellOnRlmComplLoop, config, "ZIMRlmOutNuplet::IsCellOnRlmComplLoop");
  if (!iCell) return false;
  ZIMTopRibSupport* relimiting = GetSupp(GetRlmIndex());

  // An extension with HasComplFace settles the question alone; the support's own face is then not
  // consulted, so its absence does not throw here.
  if (ZIMLoopExtension* extension = relimiting->GetLoopExtension(); extension && extension->HasComplFace())
    return extension->IsCellOnLink(iCell, false) != nullptr;

  auto* face = ZIMCast<ZIMFace>(relimiting->HasSuppCell() ? relimiting->GetSuppCell() : nullptr);
  if (!face) ThrowInternalError(kCodeImpossibleState);
  ZIMTopRibMacroTool* macroTool = GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  // Without the neutral level each edge qualifies. With it, an edge on the border of the face
  // needs an out face or must cut on the initial body, while an edge off the border passes here
  // and is left to LieOnOneLoop.
  const auto qualifies = [&](ZIMEdge* iEdge) {
    return !hasNeutralLevel || !TopologicalBasic::IsOnBorder(iEdge, face) ||
           macroTool->GetOutFace(face, iEdge, nullptr, true) || macroTool->IsEdgeCuttingOnInitialBody(iEdge, face);
  };

  ZIMBody* body = GetTool()->GetCreationBody();
  ZIMListPtrZIMEdge edges;
  if (auto* vertex = ZIMCast<ZIMVertex>(iCell)) {
    // A vertex is judged by the qualifying edges around it in the body. If none qualifies, the
    // list stays empty and the answer is false.
    std::unique_ptr<ZIMVertexIterator> cells = CreateRadialIterator(vertex, body, ZIMTopData(config));
    ZIM_RETURN_IF_NULL(cells, false);
    while (ZIMCell* cell = cells->Next())
      if (auto* edge = ZIMCast<ZIMEdge>(cell); edge && qualifies(edge)) edges.AppendIfAbsent(edge);
  } else if (auto* edge = ZIMCast<ZIMEdge>(iCell)) {
    if (qualifies(edge)) {
      edges.Append(edge);
    } else if (hasPartingLevel) {
      // Second chance for an edge that qualifies has refused; vertices do not get it.
      auto* rlmMacroTool = ToRlmMacroTool(macroTool);
      ZIM_RETURN_IF_NULL(rlmMacroTool, false);
      // Between two faces of the parting the edge belongs to the loop all the same.
      const bool isBetweenPartingFaces =
          rlmMacroTool->IsPartingFace(face) && rlmMacroTool->IsPartingFace(GetAdjFace(edge, face, body, nullptr));
      if (isBetweenPartingFaces) edges.Append(edge);
    }
  } else {
    ThrowInternalError(kCodeImpossibleState);
  }
  return LieOnOneLoop(edges, face);
}

bool ZIMRlmOutNuplet::IsConfusedOnComplLoop() {
  const int rlm = GetRlmIndex();
  if (!(GetSolTypeOnSupport(rlm) & (kSolConfused | kSolAny))) return false;
  ZIMTopRibSupport* relimiting = GetSupp(rlm);
  ZIM_RETURN_IF_NULL(relimiting->HasSuppCell(), false);
  ZIMTopRibMacroTool* macroTool = GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  ZIMCell* track = GetTrack(rlm);
  if (!track) return false;
  // The loop test needs the cell that carries the track, not the track itself; without such a cell
  // the answer is false.
  ZIMCell* support = macroTool->GetTopologicalOperator()->GetCellSupport(track, relimiting->GetSuppCell());
  return support && IsCellOnRlmComplLoop(support);
}

bool ZIMRlmOutNuplet::SupportsAreIntersectingWithRelimSupport(ZIMTopRibSupCand* iCandidates) {
  ZIM_RETURN_IF_NULL(iCandidates, false);
  ZIMTopRibTool* tool = GetTool();
  ZIMBody* body = tool->GetCreationBody();
  ZIM_RETURN_IF_NULL(body, false);
  const double tolerance = body->GetFactory()->GetResolution(ZIMResolutionKind::kLength);

  ZIMTopRibMacroTool* macroTool = GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  ZIMDomain* relimitingDomain = tool->GetSupportDomain(GetRlmIndex());
  ZIM_RETURN_IF_NULL(relimitingDomain, false);
  ZIMMathBox box = relimitingDomain->GetBoundingBox();
  box.LocalScale(macroTool->GetFaceExtrapolRatioVsVolumeBox());
  ZIMMathBox skinBox = box;
  if (auto* rlmMacroTool = ToRlmMacroTool(macroTool); rlmMacroTool && rlmMacroTool->GetSkinShell())
    skinBox = rlmMacroTool->GetSkinShell()->GetBoundingBox();
  ZIMMathBox working;
  // Without a skin shell skinBox equals box, so the scaled box is used as it is.
  working.SetToIntersection(box, skinBox);

  ZIMTopRibSupport* skin = GetSupp(GetSkinIndex());
  auto* skinFace = ZIMCast<ZIMFace>(skin->HasSuppCell() ? skin->GetSuppCell() : nullptr);
  if (!skinFace) return false;
  const ZIMSurLimits skinLimits = LimitsOf(*skinFace);
  const ZIMListPtrZIMTopRibSupport candidates = iCandidates->GetSupportCandidatesList();
  // The first candidate that meets the skin ends the search with true. One without a face or
  // surface is skipped, but a null candidate ends the search with false.
  for (ZIMTopRibSupport* candidate : candidates) {
    ZIM_RETURN_IF_NULL(candidate, false);
    auto* face = ZIMCast<ZIMFace>(candidate->HasSuppCell() ? candidate->GetSuppCell() : nullptr);
    if (face && face->GetSurface() && skinFace->GetSurface() &&
        IsSurfaceIntersecting(skinFace->GetSurface(), skinLimits, face->GetSurface(), LimitsOf(*face), working,
                              tolerance))
      return true;
  }
  return false;
}
