#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/distance/pcurve_loop.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"

namespace {

/// The side with which the loop uses the edge; nothing when it does not.
std::optional<short> OrientationInLoop(const ZIMLoop& iLoop, const ZIMEdge* iEdge) {
  short side = 0;
  for (int position = 1; ZIMEdge* edge = iLoop.GetEdge(position, &side); ++position)
    if (edge == iEdge) return side;
  return std::nullopt;
}

/// The border edges of the face from the link edge round to the other contact's edge, in the walk's direction; empty
/// unless the walk passes by the edge that leaves the extrapolation vertex.
ZIMListPtrZIMEdge CollectBorderPath(ZIMFace* iFace, ZIMEdge* iLink, ZIMEdge* iOther, ZIMEdge* iLeaving) {
  ZIMListPtrZIMEdge pseudoLoop;
  ZIMRawCollint loopNumbers;
  int nbLoops = 0;
  GetPseudoLoop(iFace, pseudoLoop, &loopNumbers, &nbLoops);
  for (const short direction : {short(1), short(-1)}) {
    ZIMListPtrZIMEdge collected;
    bool isLeavingMet = false;
    ZIMEdge* edge = GetNextInPseudoLoop(iLink, pseudoLoop, loopNumbers, nbLoops, direction);
    if (!edge && direction == -1) return {};
    for (int step = 0; edge && edge != iLink && step < pseudoLoop.Size(); ++step) {
      if (edge == iLeaving) isLeavingMet = true;
      if (edge == iOther) break;
      collected.Append(edge);
      edge = GetNextInPseudoLoop(edge, pseudoLoop, loopNumbers, nbLoops, direction);
    }
    if (isLeavingMet) return collected;
  }
  return {};
}

/// A p-curve of the path, walked from start to end.
struct PathArc {
  ZIMPCurve* curve = nullptr;
  ZIMCrvParam start;
  ZIMCrvParam end;
};

/// The edge's p-curve on the face, and the parameters of its start and end vertices on it.
bool GetEdgeArc(ZIMEdge* iEdge, ZIMFace* iFace, PathArc& oArc, ZIMCrvParam& oAtStart, ZIMCrvParam& oAtEnd) {
  if (!iEdge->GetCurve()) return false;
  short sense = 1;
  ZIMCrvParam low;
  ZIMCrvParam high;
  oArc.curve = iEdge->GetPCurve(iFace, iEdge->GetSideOnFace(iFace), &sense, &low, &high);
  if (!oArc.curve) return false;
  oAtStart = sense == -1 ? high : low;
  oAtEnd = sense == -1 ? low : high;
  return true;
}

}  // namespace

bool ZIMRlmOutNuplet::CheckPathBetweenContactsOnRlmFac(int iSide, ZIMCell* iOtherCell, ZIMCell* iLink,
                                                       ZIMVertex* iVertex, ZIMEdge* iE1, ZIMEdge* iE2, ZIMFace* iFace) {
  ZIM_RETURN_IF_NULL(iOtherCell && iLink && iVertex && iE1 && iE2 && iFace, false);
  ZIMTopRibTool* tool = GetTool();
  auto* macroTool = ToRlmMacroTool(tool->GetMacroTool());
  ZIMBody* body = tool->GetCreationBody();
  ZIM_RETURN_IF_NULL(macroTool && body, false);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const int rlm = GetRlmIndex();

  short faceOrientation = 2;
  ZIMSurface* surface = iFace->GetSurface(&faceOrientation);
  ZIMTopRibSupport* relimiting = GetSupp(rlm);
  const int supportOrientation = relimiting->GetOrientation();
  ZIMLoop* loop = TopologicalBasic::GetDomainOfBorderCell(iE2, iFace);
  ZIM_RETURN_IF_NULL(loop && surface, false);
  ZIMFace* initialFace = relimiting->GetOldSuppCell();
  if (!initialFace) return true;

  // Faces met by more than two exit contacts are left alone, and so, from then on, is a face with a bad path.
  int nbContacts = 0;
  for (int exit = 1; exit <= macroTool->GetNbExitNuplet(); ++exit) {
    ZIMTopRib* ribbon = nullptr;
    ZIMTopRibNuplet* section = macroTool->GetExitNuplet(exit, &ribbon);
    if (!section || !ribbon) continue;
    for (const int direction : kBothEnds) {
      if (!ribbon->HasToPropag(direction)) continue;
      auto* link = ZIMCast<ZIMEdge>(section->GetSupContact(direction, rlm).GetLinkCell());
      if (!link) continue;
      ZIMListPtrZIMFace faces;
      TopologicalBasic::GetBnddFaces(link, body, faces);
      if (faces.Contains(initialFace) || faces.Contains(iFace)) ++nbContacts;
    }
  }
  if (nbContacts > 2) {
    macroTool->AddRlmFacWithMultiContacts(iFace);
    return true;
  }
  if (macroTool->IsRlmFacWithMultiContacts(iFace)) return true;
  if (macroTool->IsRlmFacWithBadPathBetweenContacts(iFace)) return false;

  if (!IsCellOnRlmComplLoop(GetSupContact(-iSide, rlm).GetLinkCell())) return true;
  auto* other = ZIMCast<ZIMEdge>(iOtherCell);
  auto* link = ZIMCast<ZIMEdge>(iLink);
  if (!other || !link) return true;

  const ZIMListPtrZIMEdge border = CollectBorderPath(iFace, link, other, iE2);
  if (border.IsEmpty()) return true;
  ZIMEdge* track = GetTrackEdge(1);
  ZIM_RETURN_IF_NULL(track, false);

  // The closed path: the track, the link edge, the border, and the other contact's edge.
  ZIMListPtrZIMEdge path = {track, link};
  path.Append(border);
  path.Append(other);
  ZIM_RETURN_IF_NULL(path.Size() == border.Size() + 3, false);
  const int nbArcs = path.Size();
  if (nbArcs < 3) ThrowInternalError(kCodeImpossibleState);
  std::vector<short> orientations(static_cast<std::size_t>(nbArcs) + 1, 0);
  for (int arc = 2; arc <= nbArcs; ++arc) {
    const std::optional<short> orientation = OrientationInLoop(*loop, path[arc]);
    if (!orientation) return false;
    orientations[static_cast<std::size_t>(arc)] = *orientation;
  }
  const short otherOrientation = orientations[static_cast<std::size_t>(nbArcs)];

  ZIMVertex* ownEnd = GetEndVertex(iSide, rlm);
  ZIMVertex* otherEnd = GetEndVertex(-iSide, rlm);
  ZIM_RETURN_IF_NULL(ownEnd && otherEnd, false);
  std::vector<ZIMPCurve*> curves;
  std::vector<ZIMCrvParam> starts;
  std::vector<ZIMCrvParam> ends;
  for (int arc = 1; arc <= nbArcs; ++arc) {
    ZIMEdge* edge = path[arc];
    PathArc piece;
    if (arc == 1) {
      ZIMCrvParam atStart;
      piece.curve = TopologicalBasic::GetGeometryOn(config, otherEnd, edge, iFace, atStart);
      if (!piece.curve || !TopologicalBasic::GetGeometryOn(config, ownEnd, edge, iFace, piece.end)) return false;
      piece.start = atStart;
    } else {
      ZIMCrvParam atStart;
      ZIMCrvParam atEnd;
      if (!GetEdgeArc(edge, iFace, piece, atStart, atEnd)) return false;
      if (arc == 2 || arc == nbArcs) {
        ZIMEdge* neighbour = arc == 2 ? path[3] : path[nbArcs - 1];
        ZIMVertex* shared = GetSharedVertex(edge, neighbour);
        if (!shared) return false;
        if (shared != edge->GetStartVertex() && shared != edge->GetEndVertex())
          ThrowInternalError(kCodeImpossibleState);
        const ZIMCrvParam atShared = shared == edge->GetStartVertex() ? atStart : atEnd;
        ZIMCrvParam atContact;
        if (!TopologicalBasic::GetGeometryOn(config, arc == 2 ? ownEnd : otherEnd, edge, iFace, atContact))
          return false;
        piece.start = arc == 2 ? atContact : atShared;
        piece.end = arc == 2 ? atShared : atContact;
      } else if (orientations[static_cast<std::size_t>(arc)] == otherOrientation) {
        piece.start = atStart;
        piece.end = atEnd;
      } else {
        piece.start = atEnd;
        piece.end = atStart;
      }
    }
    curves.push_back(piece.curve);
    starts.push_back(piece.start);
    ends.push_back(piece.end);
  }
  std::unique_ptr<ZIMOrientationLoop> orientation =
      ZIMCreateOrientationLoop(body->GetFactory(), config, curves, starts, ends);
  if (!orientation) return false;
  orientation->Run();
  const short loopOrientation = orientation->GetOrientation();
  orientation.reset();

  short initialOrientation = 2;
  initialFace->GetSurface(&initialOrientation);
  short sideInShell = 2;
  ZIMShell* shell = ZIMTopTools::GetShell(initialFace, body, &sideInShell);
  ZIM_RETURN_IF_NULL(shell, false);
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  out << "\n\n\nPath between contacts :";
  out << "\n LoopOri           = " << loopOrientation;
  out << "\n OriFacVsSurf      = " << faceOrientation;
  out << "\n OriFacVsSurf_orig = " << initialOrientation;
  out << "\n iDirection        = " << iSide;
  out << "\n SideFacrlInShell = " << sideInShell;
  out << "\n SuppOri          = " << supportOrientation;

  bool isGood = iSide != 1;
  if (loopOrientation == -1) isGood = !isGood;
  if (faceOrientation == -1) isGood = !isGood;
  if (supportOrientation == -1) isGood = !isGood;
  if (!isGood) macroTool->AddRlmFacWithBadPathBetweenContacts(iFace);
  return isGood;
}
