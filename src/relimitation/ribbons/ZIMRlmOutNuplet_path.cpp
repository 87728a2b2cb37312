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
  for (const int direction : {kForward, kBackward}) {
    ZIMListPtrZIMEdge collected;
    bool isLeavingMet = false;
    ZIMEdge* edge = GetNextInPseudoLoop(iLink, pseudoLoop, loopNumbers, nbLoops, static_cast<short>(direction));
    if (!edge && direction == kBackward) return {};
    for (int step = 0; edge && edge != iLink && step < pseudoLoop.Size(); ++step) {
      if (edge == iLeaving) isLeavingMet = true;
      if (edge == iOther) break;
      collected.Append(edge);
      edge = GetNextInPseudoLoop(edge, pseudoLoop, loopNumbers, nbLoops, static_cast<short>(direction));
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

/// How many ends of the exit sections that still propagate have a link edge on one of the two faces.
int CountExitContactsOnFaces(ZIMRlmMacroTool& iMacroTool, int iRlm, ZIMBody* iBody, ZIMFace* iFirst, ZIMFace* iSecond) {
  int nbContacts = 0;
  for (int exit = 1; exit <= iMacroTool.GetNbExitNuplet(); ++exit) {
    ZIMTopRib* ribbon = nullptr;
    ZIMTopRibNuplet* section = iMacroTool.GetExitNuplet(exit, &ribbon);
    if (!section || !ribbon) continue;
    for (const int direction : kBothEnds) {
      if (!ribbon->HasToPropag(direction)) continue;
      auto* link = ZIMCast<ZIMEdge>(section->GetSupContact(direction, iRlm).GetLinkCell());
      if (!link) continue;
      ZIMListPtrZIMFace faces;
      TopologicalBasic::GetBnddFaces(link, iBody, faces);
      if (faces.Contains(iFirst) || faces.Contains(iSecond)) ++nbContacts;
    }
  }
  return nbContacts;
}

/// The sides with which the loop uses the edges of the path but the first, at their positions (from 1); false when
/// the loop does not use one of them.
bool GetOrientationsInLoop(const ZIMLoop& iLoop, const ZIMListPtrZIMEdge& iPath, std::vector<short>& oOrientations) {
  oOrientations.assign(static_cast<std::size_t>(iPath.Size()) + 1, 0);
  for (int arc = 2; arc <= iPath.Size(); ++arc) {
    const std::optional<short> orientation = OrientationInLoop(iLoop, iPath[arc]);
    if (!orientation) return false;
    oOrientations[static_cast<std::size_t>(arc)] = *orientation;
  }
  return true;
}

/// The path's p-curves with the parameters at which the walk enters and leaves each.
struct PathArcs {
  std::vector<ZIMPCurve*> curves;
  std::vector<ZIMCrvParam> starts;
  std::vector<ZIMCrvParam> ends;
};

/// What the arcs of the closed path are cut from: the path, the sides of its edges in the loop, the ends of the
/// section on the relimiting support and the face.
struct PathFrame {
  ZIMSoftwareConfiguration* config = nullptr;
  const ZIMListPtrZIMEdge& path;
  const std::vector<short>& orientations;
  ZIMVertex* ownEnd = nullptr;
  ZIMVertex* otherEnd = nullptr;
  ZIMFace* face = nullptr;
};

/// The arc of a contact edge, the second or the last of the path: from the contact to the vertex that it shares with
/// its neighbour in the path, or back. False when they share none or the contact is not on the edge.
bool GetContactArc(const PathFrame& iFrame, int iArc, PathArc& ioPiece, const ZIMCrvParam& iAtStart,
                   const ZIMCrvParam& iAtEnd) {
  const int nbArcs = iFrame.path.Size();
  ZIMEdge* edge = iFrame.path[iArc];
  ZIMEdge* neighbour = iArc == 2 ? iFrame.path[3] : iFrame.path[nbArcs - 1];
  ZIMVertex* shared = GetSharedVertex(edge, neighbour);
  if (!shared) return false;
  if (shared != edge->GetStartVertex() && shared != edge->GetEndVertex()) ThrowInternalError(kCodeImpossibleState);
  const ZIMCrvParam atShared = shared == edge->GetStartVertex() ? iAtStart : iAtEnd;
  ZIMCrvParam atContact;
  if (!TopologicalBasic::GetGeometryOn(iFrame.config, iArc == 2 ? iFrame.ownEnd : iFrame.otherEnd, edge, iFrame.face,
                                       atContact))
    return false;
  ioPiece.start = iArc == 2 ? atContact : atShared;
  ioPiece.end = iArc == 2 ? atShared : atContact;
  return true;
}

/// The arc of the path at iArc: the track from the other end to the own end, a contact edge, or a border edge walked
/// with the other contact's side. False when its geometry is missing.
bool GetPathArc(const PathFrame& iFrame, int iArc, PathArc& oPiece) {
  ZIMEdge* edge = iFrame.path[iArc];
  if (iArc == 1) {
    ZIMCrvParam atStart;
    oPiece.curve = TopologicalBasic::GetGeometryOn(iFrame.config, iFrame.otherEnd, edge, iFrame.face, atStart);
    if (!oPiece.curve || !TopologicalBasic::GetGeometryOn(iFrame.config, iFrame.ownEnd, edge, iFrame.face, oPiece.end))
      return false;
    oPiece.start = atStart;
    return true;
  }
  ZIMCrvParam atStart;
  ZIMCrvParam atEnd;
  if (!GetEdgeArc(edge, iFrame.face, oPiece, atStart, atEnd)) return false;
  const int nbArcs = iFrame.path.Size();
  if (iArc == 2 || iArc == nbArcs) return GetContactArc(iFrame, iArc, oPiece, atStart, atEnd);
  const bool isAlongOther =
      iFrame.orientations[static_cast<std::size_t>(iArc)] == iFrame.orientations[static_cast<std::size_t>(nbArcs)];
  oPiece.start = isAlongOther ? atStart : atEnd;
  oPiece.end = isAlongOther ? atEnd : atStart;
  return true;
}

/// The arcs of the whole path, in its order; false when one is missing.
bool MakePathArcs(const PathFrame& iFrame, PathArcs& oArcs) {
  for (int arc = 1; arc <= iFrame.path.Size(); ++arc) {
    PathArc piece;
    if (!GetPathArc(iFrame, arc, piece)) return false;
    oArcs.curves.push_back(piece.curve);
    oArcs.starts.push_back(piece.start);
    oArcs.ends.push_back(piece.end);
  }
  return true;
}

/// The orientation of the closed path of arcs; none when it cannot be computed.
std::optional<short> OrientationOfPath(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                       const PathArcs& iArcs) {
  std::unique_ptr<ZIMOrientationLoop> orientation =
      ZIMCreateOrientationLoop(iFactory, iConfig, iArcs.curves, iArcs.starts, iArcs.ends);
  if (!orientation) return std::nullopt;
  orientation->Run();
  return orientation->GetOrientation();
}

/// Writes the orientations that judge the path to the trace stream; false, with a report, when the initial face lies
/// in no shell of the body.
bool TracePathBetweenContacts(ZIMFace* iInitialFace, ZIMBody* iBody, short iLoopOrientation, short iFaceOrientation,
                              int iSide, int iSupportOrientation) {
  short initialOrientation = 2;
  iInitialFace->GetSurface(&initialOrientation);
  short sideInShell = 2;
  ZIMShell* shell = ZIMTopTools::GetShell(iInitialFace, iBody, &sideInShell);
  ZIM_RETURN_IF_NULL(shell, false);
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  out << "\n\n\nPath between contacts :";
  out << "\n LoopOri           = " << iLoopOrientation;
  out << "\n OriFacVsSurf      = " << iFaceOrientation;
  out << "\n OriFacVsSurf_orig = " << initialOrientation;
  out << "\n iDirection        = " << iSide;
  out << "\n SideFacrlInShell = " << sideInShell;
  out << "\n SuppOri          = " << iSupportOrientation;
  return true;
}

/// Whether the path turns as the end asks: the start end wants it one way, the other end the other, and each of the
/// path, the face and the relimiting support that runs against its reference turns the answer over.
bool IsPathTurningAsAsked(int iSide, short iLoopOrientation, short iFaceOrientation, int iSupportOrientation) {
  bool isGood = iSide != kAtEnd;
  if (iLoopOrientation == -1) isGood = !isGood;
  if (iFaceOrientation == -1) isGood = !isGood;
  if (iSupportOrientation == -1) isGood = !isGood;
  return isGood;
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
  if (CountExitContactsOnFaces(*macroTool, rlm, body, initialFace, iFace) > 2) {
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
  const std::optional<short> pathOrientation =
      OrientationOfPathBetweenContacts(iSide, iFace, *loop, link, border, other, body, config);
  if (!pathOrientation) return false;
  const short loopOrientation = *pathOrientation;

  if (!TracePathBetweenContacts(initialFace, body, loopOrientation, faceOrientation, iSide, supportOrientation))
    return false;
  const bool isGood = IsPathTurningAsAsked(iSide, loopOrientation, faceOrientation, supportOrientation);
  if (!isGood) macroTool->AddRlmFacWithBadPathBetweenContacts(iFace);
  return isGood;
}

std::optional<short> ZIMRlmOutNuplet::OrientationOfPathBetweenContacts(int iSide, ZIMFace* iFace, ZIMLoop& iLoop,
                                                                       ZIMEdge* iLink, const ZIMListPtrZIMEdge& iBorder,
                                                                       ZIMEdge* iOther, ZIMBody* iBody,
                                                                       ZIMSoftwareConfiguration* iConfig) {
  ZIMEdge* track = GetTrackEdge(1);
  ZIM_RETURN_IF_NULL(track, std::nullopt);

  // The closed path: the track, the link edge, the border, and the other contact's edge.
  ZIMListPtrZIMEdge path = {track, iLink};
  path.Append(iBorder);
  path.Append(iOther);
  ZIM_RETURN_IF_NULL(path.Size() == iBorder.Size() + 3, std::nullopt);
  const int nbArcs = path.Size();
  if (nbArcs < 3) ThrowInternalError(kCodeImpossibleState);
  std::vector<short> orientations;
  if (!GetOrientationsInLoop(iLoop, path, orientations)) return std::nullopt;

  const int rlm = GetRlmIndex();
  ZIMVertex* ownEnd = GetEndVertex(iSide, rlm);
  ZIMVertex* otherEnd = GetEndVertex(-iSide, rlm);
  ZIM_RETURN_IF_NULL(ownEnd && otherEnd, std::nullopt);
  PathArcs arcs;
  if (!MakePathArcs(PathFrame{iConfig, path, orientations, ownEnd, otherEnd, iFace}, arcs)) return std::nullopt;
  return OrientationOfPath(iBody->GetFactory(), iConfig, arcs);
}
