/*
 * Decides at which vertex a walk along the edges of a face has to stop when partings limit the
 * operation. The base iterator judges each vertex first, and its verdict may then be replaced by a
 * parting test. Which test runs depends on whether the walked shell is a parting shell, which is
 * settled once at construction. Off such a shell the edges around the vertex are compared with the
 * walked face; on one, the convexity of the initial shell across a cut edge decides. The tests
 * change nothing in the iterator itself and dereference the parting without a check, so
 * StopOnVertex has to rule out a null one first.
 */
#include "relimitation/ribbons/ZIMRlmExtrVertexIterator.h"

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "math/constants.h"
#include "relimitation/parting/ZIMParting.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/sharpness.h"

namespace {

/// Half a degree: below it two faces meet smoothly.
constexpr double kTangentAngle = ZIMHalfDegree;

/// The single edge of the list, or null.
ZIMEdge* SingleEdge(const ZIMListPtrZIMEdge& iEdges) { return iEdges.Size() == 1 ? iEdges.First() : nullptr; }

}  // namespace

// Without a parting or a shell the flag is false, so a true flag implies that a parting was given.
ZIMRlmExtrVertexIterator::ZIMRlmExtrVertexIterator(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMShell* iShell,
                                                   ZIMCell* iStartCell, const ZIMCrvParam* iStartParam,
                                                   bool iCheckParam, ZIMFace* iFace, ZIMLoop* iLoop, int iDir,
                                                   const StopSwitches& iSwitches, ZIMParting* iParting,
                                                   ZIMRlmMacroTool* iMacroTool)
    : ZIMVertexOnFaceIterator(iConfig, iBody, iShell, iStartCell, iStartParam, iCheckParam, iFace, iLoop, iDir,
                              iSwitches, iMacroTool),
      _Parting(iParting),
      _IsOnPartingShell(iParting && iShell && iParting->IsPartingShell(iShell)) {}

ZIMRlmExtrVertexIterator::~ZIMRlmExtrVertexIterator() { _Parting = nullptr; }

bool ZIMRlmExtrVertexIterator::StopOnVertex(ZIMVertex* iVertex, ZIMEdge* iBefore, ZIMEdge* iAfter,
                                            ZIMCell* iContactCell, const ZIMCrvParam* iContactParam, bool* oAbort,
                                            int* oStatus) {
  if (oAbort) *oAbort = false;
  ZIM_RETURN_IF_NULL(iVertex && iBefore && iAfter, false);

  // The base runs first in each case, because it also receives oAbort and oStatus; the parting
  // tests below change only the returned verdict.
  const bool stops =
      ZIMVertexOnFaceIterator::StopOnVertex(iVertex, iBefore, iAfter, iContactCell, iContactParam, oAbort, oStatus);
  const bool hasPartingSearch =
      HasLevel(ZIMQRXVersionLevel_Parting_ExtrVertexSearch, _Config, "RibVertexIterator::Parting_ExtrVertexSearch");
  // A stop from the base is final except on a parting shell at the newer level. There the code
  // goes on, and the convexity test may turn that stop into a pass.
  if (stops && (!hasPartingSearch || !_IsOnPartingShell)) return true;
  if (!_Parting || _Switches.onlyBeforeSmoothEdge) return false;

  // Off a parting shell the relimitation leaves the face where a parting edge does; on one, the walk stops where the
  // initial shell turns convex across a cut edge.
  if (!_IsOnPartingShell) return IsLeftByPartingEdge(iVertex, iBefore, iAfter);
  return TurnsConvexAcrossCutEdge(iVertex, iBefore, iAfter);
}

// Stops when the parting edges at the vertex lead off the walked face. A side with no edge or with
// several counts as null: with two first edges and one second edge, only the second is judged.
bool ZIMRlmExtrVertexIterator::IsLeftByPartingEdge(ZIMVertex* iVertex, ZIMEdge* iBefore, ZIMEdge* iAfter) {
  ZIMListPtrZIMEdge firstEdges;
  ZIMListPtrZIMEdge secondEdges;
  _Parting->GetDataForExtrSupport(iVertex, iBefore, _Face, _Face, firstEdges, secondEdges);
  ZIMEdge* first = SingleEdge(firstEdges);
  ZIMEdge* second = SingleEdge(secondEdges);
  if (!first && !second) return false;
  // With one usable edge it is enough to compare it with the two walked edges: the walk goes on if
  // the parting edge is one of them.
  if (!first || !second) {
    ZIMEdge* edge = first ? first : second;
    return edge != iBefore && edge != iAfter;
  }
  // An edge stays on the face if it bounds the face in the initial body or cuts it. The cut face
  // is added because the boundary lookup alone need not list it.
  const auto leavesFace = [&](ZIMEdge* iEdge) {
    ZIMListPtrZIMFace faces;
    TopologicalBasic::GetBnddFaces(iEdge, _Parting->GetBodyOfInitialShell(), faces);
    ZIMCell* cut = nullptr;
    if (_Parting->IsCuttingEdge(iEdge, &cut))
      if (auto* face = ZIMCast<ZIMFace>(cut)) faces.AppendIfAbsent(face);
    return !faces.Contains(_Face);
  };
  return leavesFace(first) || leavesFace(second);
}

bool ZIMRlmExtrVertexIterator::TurnsConvexAcrossCutEdge(ZIMVertex* iVertex, ZIMEdge* iBefore, ZIMEdge* iAfter) {
  ZIMShell* initialShell = _Parting->GetInitialShell();
  ZIMEdge* edge = nullptr;
  ZIMFace* face = nullptr;
  ZIMFace* other = nullptr;
  bool isFound = _Parting->GetSurroundingCandidatesOfInitialShell(iBefore, iVertex, kPartingIn, edge, face, other,
                                                                  ZIMParting::kAmongCutEdges);
  // A rejected edge is cleared while isFound stays true, so the condition after this block has to
  // test the pointers as well as the flag.
  if (isFound && ZIMTopCheckRibVersion(ZIMQRXVersionLevel_MultiplePartingFaces_Contact, _Config,
                                       "ZIMRibVertexOnFaceIterator::StopOnVertex")) {
    if (edge && !_Parting->EdgeIsInOrUnknown(edge)) {
      edge = nullptr;
      face = nullptr;
      other = nullptr;
    }
  }
  // The search beyond the vertex runs only when the direct one gave no complete set of edge and
  // two faces; if both fail, the walk goes on.
  if (!(isFound && edge && face && other) && !FindCutEdgeBeyond(iVertex, iBefore, iAfter, edge, face, other))
    return false;
  ZIMTopSharpness sharpness;
  GetGlobalSharpness(_Config, edge, face, other, sharpness, nullptr, initialShell, kTangentAngle);
  // Only a convex edge stops the walk; a concave or smooth one lets it pass.
  return sharpness.convexity == kConvexEdge;
}

// Looks one edge further, for a cut edge at the far end of iAfter. On false the outputs may be
// partly filled, so the caller must not read them.
bool ZIMRlmExtrVertexIterator::FindCutEdgeBeyond(ZIMVertex* iVertex, ZIMEdge* iBefore, ZIMEdge* iAfter, ZIMEdge*& oEdge,
                                                 ZIMFace*& oFace, ZIMFace*& oOther) {
  ZIMEdge* unused = nullptr;
  ZIMFace* unusedFace = nullptr;
  ZIMFace* unusedOther = nullptr;
  // Only the success of these two searches matters: both an out and a cross candidate must exist
  // at the vertex before the far end is tried.
  if (!_Parting->GetSurroundingCandidatesOfInitialShell(iBefore, iVertex, kPartingOut, unused, unusedFace, unusedOther,
                                                        ZIMParting::kAmongCutEdges) ||
      !_Parting->GetSurroundingCandidatesOfInitialShell(iBefore, iVertex, kPartingCross, unused, unusedFace,
                                                        unusedOther, ZIMParting::kAmongCutEdges))
    return false;
  ZIMVertex* far = GetOtherVertex(iAfter, iVertex);
  // The caller may arrive with leftovers from its own search, such as an edge without a second
  // face, so they are cleared first.
  oEdge = nullptr;
  oFace = nullptr;
  oOther = nullptr;
  if (!_Parting->GetSurroundingCandidatesOfInitialShell(iAfter, far, kPartingIn, oEdge, oFace, oOther,
                                                        ZIMParting::kAmongCutEdges) ||
      !oEdge || !oFace || !oOther)
    return false;
  ZIMShell* initialShell = _Parting->GetInitialShell();
  ZIMBody* body = _Parting->GetBodyOfInitialShell();
  // Slots that get no face stay null, and the null test below keeps them from matching: {A, null}
  // against {B, null} shares nothing, while {A, B} against {B, null} shares B.
  ZIMFace* afterFaces[2] = {nullptr, nullptr};
  ZIMFace* edgeFaces[2] = {nullptr, nullptr};
  ZIMTopTools::GetBnddFacesOnShell(iAfter, initialShell, body, afterFaces, 2);
  ZIMTopTools::GetBnddFacesOnShell(oEdge, initialShell, body, edgeFaces, 2);
  bool isShared = false;
  for (ZIMFace* afterFace : afterFaces)
    for (ZIMFace* edgeFace : edgeFaces) isShared = isShared || (afterFace && afterFace == edgeFace);
  return isShared;
}
