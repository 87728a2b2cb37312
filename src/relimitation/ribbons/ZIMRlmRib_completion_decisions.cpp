// The questions asked before an end of a relimitation ribbon is completed: whether it must be, whether an in-section
// must turn round a sharp corner of its loop of candidate faces (and the preparation of that turn), the undoing of
// completion states, and the direction in which a ribbon is best propagated first.

#include <memory>
#include <optional>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "math/constants.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/end_sections.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/sharpness.h"

namespace {

using State = ZIMTopRibNuplet::StateOfNuplet;

constexpr ZIMTopRibPropagation kNormal = ZIMTopRibPropagation::kNormal;

/// Half a degree: the angle below which two faces meet smoothly.
constexpr double kSharpnessTolerance = ZIMHalfDegree;

/// Below this number of cells round a corner vertex, its completion edge is the third cell there.
constexpr int kCellsOfSimpleCorner = 4;

/// The support cell as a face, or null.
ZIMFace* FaceOf(const ZIMTopRibSupport* iSupport) {
  return iSupport ? ZIMCast<ZIMFace>(iSupport->GetSuppCell()) : nullptr;
}

/// Whether the end section is an out-section confused on a complementary loop with its neighbour at iNeighbour, which
/// lies on the same relimiting cell with a valid solution.
bool IsConfusedOnLoopWithNeighbour(const ZIMRlmRib& iRibbon, ZIMRlmNuplet* iLast, int iNeighbour, int iRelimiting) {
  ZIMRlmOutNuplet* out = ToRlmOutNuplet(iLast);
  if (!out || !out->IsConfusedOnComplLoop() || !iRibbon.HasIndex(iNeighbour)) return false;
  ZIMTopRibNuplet* before = iRibbon.GetNuplet(iNeighbour);
  ZIMCell* cell = iLast->GetSupp(iRelimiting)->GetSuppCell();
  return cell && before->GetSupp(iRelimiting)->GetSuppCell() == cell && before->IsSolOk(*iLast);
}

}  // namespace

// ---- Whether an end must be completed

// The steps of the completion question, kept inline in it, which every growth of a relimitation asks.

[[gnu::always_inline]] inline std::optional<bool> ZIMRlmRib::DecideExtrRibEnd(ZIMRlmMacroTool& iMacroTool, int iDir,
                                                                              int iSupport, bool& oComplete) {
  // The ribbon operator may forbid completing inside a completion.
  if (!iMacroTool.GetRecursiveCompletionAllowed()) {
    oComplete = true;
    return false;
  }
  ZIMRlmOutNuplet* end = ToRlmOutNuplet(GetLastNupletInList(iDir));
  if (end && end->GetRelimState(iDir, iSupport) == State::kUnset && end->GetSpecialCompl(iDir) &&
      iMacroTool.IsPartingFace(FaceOf(end->GetSupp(iSupport))))
    return true;
  return std::nullopt;
}

[[gnu::always_inline]] inline bool ZIMRlmRib::CompleteAtSkinJunction(ZIMRlmMacroTool& iMacroTool, ZIMRlmNuplet& ioLast,
                                                                     int iDir, int iSkin) {
  auto* junction = ZIMCast<ZIMVertex>(ioLast.GetContactLinkCell(iDir, iSkin));
  if (!junction || !iMacroTool.IsJunctionVertexOnSkin(junction)) return false;
  ioLast.SetRelimState(iDir, 1, State::kComplete);
  ioLast.SetRelimState(iDir, 2, State::kComplete);
  return true;
}

[[gnu::always_inline]] inline bool ZIMRlmRib::IncompleteEndHasToBeCompleted(ZIMRlmMacroTool& iMacroTool,
                                                                            ZIMRlmNuplet* iLast, int iLastIndex,
                                                                            int iDir, int iSupport, int iSkin) {
  // Whether anything can follow the end at all.
  ZIMTopRibNupletCand* candidates = GetSupportCandidates(iDir, kNormal, iLast, false);
  if (!iMacroTool.GetExtrapolEdge() && !iLast->GetContactForExtrapolation(iDir)) {
    if (iSupport == iSkin) return true;
    ZIM_RETURN_IF_NULL(candidates, false);
    if (!candidates->HasCandidate()) return true;
    int first = 0, confusedEnd = 0;
    GetConfusedPart(iDir, iLastIndex, first, confusedEnd);
    const int beyond = confusedEnd + iDir;
    return HasIndex(beyond) && GetNuplet(beyond)->IsSolOk(*iLast);
  }

  if (!iMacroTool.QueryPropagateBeforeCompletion(this)) return true;
  if (!HasToBeCompletedIfPropagateBeforeCompletion(iDir, iSupport)) return false;
  const State unset = State::kUnset;
  UpdateNupletsOnSameSupport(iLastIndex, -iDir, iDir, &unset, nullptr);
  return true;
}

bool ZIMRlmRib::HasToBeCompleted(int iDir, int iSupport, bool& oComplete, bool* oConfusedOnLoop) {
  if (oConfusedOnLoop) *oConfusedOnLoop = false;
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  if (_IsExtrRib)
    if (const std::optional<bool> decided = DecideExtrRibEnd(*macroTool, iDir, iSupport, oComplete)) return *decided;

  int lastIndex = 0;
  ZIMTopRibNuplet* lastNuplet = GetLastNupletInList(iDir, &lastIndex);
  auto* last = ToRlmNuplet(lastNuplet);
  ZIM_RETURN_IF_NULL(last, false);

  if (ZIMComplementairesFixed(GetSoftwareConfiguration()))
    SetContactOnInitialFaceOfLoopExtension(iDir, iSupport, GetEndNupletIndex(-iDir), lastIndex, nullptr);

  const int skin = macroTool->GetSkinToRlm();
  const int relimiting = 3 - skin;
  if (skin != 0 && CompleteAtSkinJunction(*macroTool, *last, iDir, skin)) {
    oComplete = true;
    return false;
  }

  bool isConfused = false;
  oComplete = last->IsComplete(iDir, iSupport, &isConfused);

  if (oConfusedOnLoop && isConfused && oComplete && iSupport == relimiting)
    *oConfusedOnLoop = IsConfusedOnLoopWithNeighbour(*this, last, lastIndex + iDir, relimiting);

  if (oComplete) {
    ZIMRlmInNuplet* in = ToRlmInNuplet(last);
    if (in && iSupport == relimiting) return InNupletHasToBeCompleted(iDir, in, nullptr, false);
    return false;
  }
  return IncompleteEndHasToBeCompleted(*macroTool, last, lastIndex, iDir, iSupport, skin);
}

bool ZIMRlmRib::HasToBeCompletedIfPropagateBeforeCompletion(int iDir, int /*iSupport*/) {
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  int lastIndex = 0;
  ZIMTopRibNuplet* last = GetLastNupletInList(iDir, &lastIndex);
  ZIM_RETURN_IF_NULL(last, false);
  ZIMTopRibNupletCand* candidates = GetSupportCandidates(iDir, kNormal, last, false);
  ZIM_RETURN_IF_NULL(candidates, false);

  const int skin = macroTool->GetSkinToRlm();
  const int relimiting = 3 - skin;
  ZIMTopRibSupport* onSkin = nullptr;
  ZIMTopRibSupport* onRelimiting = nullptr;
  candidates->GetSupportCandidate(1, skin, onSkin);
  candidates->GetSupportCandidate(1, relimiting, onRelimiting);
  if (!onSkin || onRelimiting) return true;
  if (!HasValidEnd(iDir, kInvalidReason2)) return true;

  // Propagating first pays when the ribbon closes, or when it comes back onto the run of its own relimiting support.
  const ZIMRibClosure savedType = GetType();
  SetType(ZIMRibClosure::kUndecided);
  const bool isClosed = CheckIfClosed(kNormal, false, false);
  bool isContinuous = false;
  if (!isClosed) {
    int far = 0;
    SameSupport(-iDir, lastIndex, relimiting, far, true);
    if (far != 0 && far != lastIndex) {
      ZIMJointRecord record;
      isContinuous = CheckContinuity(last, iDir, GetNuplet(far), -iDir, record, nullptr, false, nullptr);
    }
  }
  SetType(savedType);
  return isClosed || isContinuous;
}

bool ZIMRlmRib::ExtrRibHasToBeCompleted(int iDir, int iSupport) {
  if (!IsADirection(iDir)) ThrowInternalError(kCodeImpossibleState);
  if (GetStartOfRib() < GetEndOfRib()) {
    const ZIMTopRibSupport* support = GetNuplet(GetEndNupletIndex(iDir))->GetSupp(iSupport);
    ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
    ZIMFace* face = FaceOf(support);
    if (!support->GetOldSuppCell() && face && macroTool && macroTool->IsPartingFace(face)) return true;
  }
  bool isComplete = false;
  return HasToBeCompleted(iDir, iSupport, isComplete, nullptr);
}

// ---- Turning round a sharp corner of the loop of candidate faces

namespace {

/// The state that the corner test of an in-section builds, step after step.
struct CornerOfLoop {
  ZIMRelimCandidateFaces* loop = nullptr;
  int nbElements = 0;
  /// The element of the in-section, the first on the next face, and the last before that one.
  int current = 0;
  int next = 0;
  int beforeNext = 0;
  ZIMFace* face = nullptr;
  ZIMFace* nextFace = nullptr;
  ZIMTopSharpness sharpness;
  ZIMTopSharpness nextSharpness;
  ZIMEdge* lastEdge = nullptr;
  ZIMEdge* nextEdge = nullptr;
  ZIMVertex* vertex = nullptr;
  /// The cells round the vertex in the relimiting body, and the edge along which the completion goes on.
  int nbCellsAtVertex = 0;
  ZIMEdge* completionEdge = nullptr;

  bool IsElement(int iIndex) const { return iIndex >= 1 && iIndex <= nbElements; }
};

/// Whether the link cell of the contact is one of the loop's border edges between the in-section's element and the
/// corner, or a vertex of one.
bool IsLinkOnBorderBeforeCorner(const CornerOfLoop& iCorner, int iDir, ZIMCell* iLink) {
  ZIMListPtrZIMEdge atVertex;
  if (auto* vertex = ZIMCast<ZIMVertex>(iLink)) iCorner.loop->GetAdjBorderEdges(vertex, atVertex);
  int element = iCorner.current;
  for (int count = 0; count < iCorner.nbElements; ++count) {
    ZIMEdge* border = nullptr;
    iCorner.loop->GetRCFBorderEdge(element, border);
    if (border && (iLink == border || atVertex.Contains(border))) return true;
    if (element == iCorner.beforeNext) return false;
    element = iCorner.loop->GetNextIndexAndFace(iDir, element);
    if (!iCorner.IsElement(element)) ThrowInternalError(kCodeImpossibleState);
  }
  return false;
}

/// The edge of the relimiting shell that leaves the corner vertex between the two faces, or null.
bool FindCompletionEdge(CornerOfLoop& ioCorner, ZIMBody* iBody) {
  ZIMListPtrZIMCell around;
  TopologicalBasic::GetBnddCells(ioCorner.vertex, iBody, around);
  ioCorner.nbCellsAtVertex = around.Size();
  if (ioCorner.nbCellsAtVertex < kCellsOfSimpleCorner) {
    for (int position = 1; position <= std::min(3, around.Size()); ++position) {
      ZIMCell* cell = around[position];
      if (cell == ioCorner.lastEdge || cell == ioCorner.nextEdge) continue;
      if (ioCorner.completionEdge) return false;
      ioCorner.completionEdge = ZIMCast<ZIMEdge>(cell);
    }
    return true;
  }
  ZIMListPtrZIMCell common;
  TopologicalBasic::GetCommonBorderCells(ioCorner.face, ioCorner.nextFace, 1, common);
  for (ZIMCell* cell : common) {
    auto* edge = ZIMCast<ZIMEdge>(cell);
    ZIM_RETURN_IF_NULL(edge, false);
    if (edge->GetStartVertex() == ioCorner.vertex || edge->GetEndVertex() == ioCorner.vertex)
      ioCorner.completionEdge = edge;
  }
  return true;
}

/// Whether an exit out-section says that the corner is taken care of already.
bool ExitContradictsCorner(const CornerOfLoop& iCorner, int iDir, int iRelimiting, ZIMRlmOutNuplet* iExit,
                           const ZIMTopRibSupport* iInSupport, bool& ioAnswer) {
  ZIMTopRibSupport* support = iExit->GetSupp(iRelimiting);
  ZIMCell* cell = support->HasLoopExtension() ? support->GetOldSuppCell() : support->GetSuppCell();
  auto* face = ZIMCast<ZIMFace>(cell);
  if (!face || !iCorner.nextFace) {
    ZIMQRXnull();
    return true;
  }

  ZIMRlmRib* ribbon = GetExtrapolationRlmRib(iExit, -iDir, iRelimiting);
  if (face == iCorner.nextFace && iExit->QueryEdgeExtrapolationDone(-iDir, iRelimiting) &&
      iExit->GetExtrapolationVertex(-iDir) == iCorner.vertex) {
    // The exit runs on a complementary face of the next face's loop extension, from the same vertex.
    ZIMTopRibSupport* next = iExit->GetNextRelimSupport(-iDir);
    if (iCorner.nbCellsAtVertex >= kCellsOfSimpleCorner || (next && next->IsEquivalentTo(iInSupport))) {
      ioAnswer = false;
    } else if (ribbon) {
      for (int index = ribbon->GetStartOfRib(); index >= 1 && index < ribbon->GetEndOfRib() && ioAnswer; ++index) {
        auto* section = ToRlmNuplet(ribbon->GetNuplet(index));
        if (section && section->GetSupp(section->GetRlmIndex())->IsEquivalentTo(iInSupport)) ioAnswer = false;
      }
    }
  }
  if (ioAnswer && ribbon && face->GetSurface() == iCorner.nextFace->GetSurface()) {
    ZIMTopRibNuplet* end = ribbon->GetLastNupletInList(iDir);
    if (end && end->GetContactLinkCell(-iDir, iRelimiting) == iCorner.vertex) ioAnswer = false;
  }
  return false;
}

/// Whether the loop runs from the in-section's element into a sharp corner between a convex and a concave run, which
/// the contact has not passed on the border already. Fills the corner's elements, faces and sharpnesses.
bool IsSharpCornerAhead(CornerOfLoop& ioCorner, int iDir, ZIMRlmInNuplet* iIn, ZIMFace* iFace, int iRelimiting,
                        ZIMSoftwareConfiguration* iConfig) {
  ioCorner.loop->GetRelimCandidateFace(ioCorner.current, ioCorner.face, ioCorner.sharpness);
  if (!iFace || ioCorner.face != iFace) return false;

  ioCorner.next = ioCorner.loop->GetNextRelimCandidateIndex(iDir, ioCorner.current);
  if (!ioCorner.IsElement(ioCorner.next)) return false;
  if (HasLevel(ZIMQRXVersionLevel_Relim_InNupletCompletionThruConnection, iConfig,
               "ZIMRlmRib::InNupletHasToBeCompleted") &&
      iIn->GetRelimState(iDir, iRelimiting) == State::kComplete)
    return false;

  // Only a sharp corner between a convex and a concave run of the loop is turned round.
  ioCorner.beforeNext = ioCorner.loop->GetNextIndexAndFace(-iDir, ioCorner.next);
  ioCorner.loop->GetRelimCandidateFace(ioCorner.next, ioCorner.nextFace, ioCorner.nextSharpness);
  if (ioCorner.loop->IsSpecialFace(ioCorner.nextFace)) return false;
  if (ioCorner.sharpness.kind != kSharp || ioCorner.nextSharpness.kind != kSharp ||
      ioCorner.sharpness.convexity != -ioCorner.nextSharpness.convexity ||
      ioCorner.nextSharpness.convexity == kNoConvexity)
    return false;

  // The contact must not have passed onto the border before the corner already.
  if (ZIMCell* link = iIn->GetContactLinkCell(iDir, iRelimiting))
    if (IsLinkOnBorderBeforeCorner(ioCorner, iDir, link)) return false;
  return true;
}

/// Finds the corner vertex, between the border edges of the two runs, on the side that the relimitation keeps.
/// Whether there is one from which the relimitation may extrapolate.
bool FindCornerVertex(CornerOfLoop& ioCorner, int iDir, ZIMFace* iFace, const ZIMTopRibSupport* iInSupport,
                      int iRelimiting, ZIMRlmMacroTool* iMacroTool) {
  ZIMListPtrZIMEdge borderEdges;
  ioCorner.loop->GetListOfBorderEdges(borderEdges);
  ioCorner.lastEdge = borderEdges[ioCorner.beforeNext];
  ioCorner.nextEdge = borderEdges[ioCorner.next];
  ZIM_RETURN_IF_NULL(ioCorner.lastEdge, false);
  short side = 0;
  short sideOnFace = kSideUnknown;
  if (ioCorner.lastEdge->GetSideOnFace(iFace, &sideOnFace)) {
    const int sideToKeep = iMacroTool->GetSideToKeep(iRelimiting);
    const int orientation = iInSupport->GetOrientation();
    const bool alongKept =
        (sideOnFace == sideToKeep && orientation == 1) || (sideOnFace != sideToKeep && orientation == -1);
    side = static_cast<short>(alongKept ? iDir : -iDir);
  }
  ioCorner.vertex = ioCorner.nextEdge ? GetSharedVertex(ioCorner.lastEdge, ioCorner.nextEdge, side) : nullptr;
  return ioCorner.vertex && !iMacroTool->IsNonExtrapolVertex(ioCorner.vertex);
}

/// Whether the edge that the completion follows, if any, turns the same way as the corner.
bool CompletionEdgeTurnsWithCorner(const CornerOfLoop& iCorner, ZIMDomain* iRelimitingDomain, ZIMBody* iRelimitingBody,
                                   ZIMSoftwareConfiguration* iConfig) {
  if (!iCorner.completionEdge) return true;
  auto* shell = ZIMCast<ZIMShell>(iRelimitingDomain);
  ZIMFace* faces[2] = {nullptr, nullptr};
  ZIMTopTools::GetBnddFacesOnShell(iCorner.completionEdge, shell, iRelimitingBody, faces, 2);
  ZIMTopSharpness sharpness;
  GetGlobalSharpness(iConfig, iCorner.completionEdge, faces[0], faces[1], sharpness, nullptr, shell,
                     kSharpnessTolerance);
  return sharpness.convexity == iCorner.sharpness.convexity;
}

}  // namespace

bool ZIMRlmRib::InNupletHasToBeCompleted(int iDir, ZIMRlmInNuplet* iIn, ZIMRlmOutNuplet* iExit, bool iQueryOnly) {
  ZIM_RETURN_IF_NULL(iIn, false);
  if (const ZIMExtrapolationCandidates* prepared = iIn->GetExtrapolationCandidates(iDir, false))
    if (prepared->supports->HasNewSupport()) return true;
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const int relimiting = iIn->GetRlmIndex();

  CornerOfLoop corner;
  GetSetRelimCandFacesFromMacroTool(iDir, iIn, nullptr, &corner.loop, &corner.current);
  if (!corner.loop) return false;
  corner.nbElements = corner.loop->GetNumberOfBorderEdges();
  if (!corner.IsElement(corner.current)) return false;

  ZIMTopRibSupport* inSupport = iIn->GetSupp(relimiting);
  ZIMFace* face = FaceOf(inSupport);
  if (!IsSharpCornerAhead(corner, iDir, iIn, face, relimiting, config)) return false;
  if (!FindCornerVertex(corner, iDir, face, inSupport, relimiting, macroTool)) return false;

  iIn->SetExtrapolationContactCell(iDir, relimiting, corner.vertex, true);
  ZIMTopRibTool& tool = *iIn->GetTool();
  ZIMDomain* relimitingDomain = tool.GetSupportDomain(relimiting);
  ZIM_RETURN_IF_NULL(relimitingDomain, false);
  ZIMBody* relimitingBody = iIn->GetSupportBody(relimiting);
  if (!FindCompletionEdge(corner, relimitingBody)) return false;
  if (!CompletionEdgeTurnsWithCorner(corner, relimitingDomain, relimitingBody, config)) return false;

  // An exit that already runs round this corner settles it.
  bool answer = true;
  if (iExit && ExitContradictsCorner(corner, iDir, relimiting, iExit, inSupport, answer)) return answer;
  for (int exit = 1; exit <= macroTool->GetNbExitNuplet() && answer; ++exit) {
    ZIMRlmOutNuplet* out = ToRlmOutNuplet(macroTool->GetExitNuplet(exit));
    if (out && ExitContradictsCorner(corner, iDir, relimiting, out, inSupport, answer)) return answer;
  }

  if (answer && !iQueryOnly) {
    ZIMCell* along = corner.completionEdge ? static_cast<ZIMCell*>(corner.completionEdge) : corner.vertex;
    PrepareCompletion(iDir, iIn, along, corner.nextFace, corner.nextEdge, relimiting);
    SetRelimCandidateIndex(iDir, corner.next);
  }
  return answer;
}

bool ZIMRlmRib::PrepareCompletion(int iDir, ZIMRlmNuplet* ioSection, ZIMCell* iCell, ZIMFace* iNextFace, ZIMEdge* iEdge,
                                  int iSupport) {
  ZIM_RETURN_IF_NULL(ioSection && iCell && iNextFace, false);
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);

  const ZIMTopRibSupport* current = ioSection->GetSupp(iSupport);
  ZIMFace* face = FaceOf(current);
  if (!face) ThrowInternalError(kCodeImpossibleState);
  ZIMBody* supportBody = macroTool->GetSupportBody(iSupport, 0);
  ZIMShell* shell = ZIMTopTools::GetShell(face, supportBody);
  if (!shell) ThrowInternalError(kCodeImpossibleState);

  // The support on the next face, oriented across the common cell.
  const bool isNextInShell = ZIMTopTools::GetShell(iNextFace, supportBody) == shell;
  const int factor = macroTool->CalculateGoodOrientation(iSupport, ioSection, face, iNextFace, iCell, isNextInShell);
  auto next = std::make_unique<ZIMTopRibSupport>(iNextFace, current->GetOrientation() * factor,
                                                 current->GetSupportType(), kSolOut);
  ZIMTopRibSupport* nextSupport = next.get();

  // It may move onto the complementary faces of the next face's loop extension; those after the first are new.
  ZIMListPtrZIMTopRibSupport supports;
  macroTool->SwitchToLoopExtension(nextSupport, supports, iSupport, iEdge, nullptr, nullptr);
  std::vector<std::unique_ptr<ZIMTopRibSupport>> offered;
  for (ZIMTopRibSupport* support : supports) {
    if (!support) continue;
    if (support == nextSupport)
      offered.push_back(std::move(next));
    else
      offered.push_back(std::unique_ptr<ZIMTopRibSupport>(support));
  }
  if (offered.size() > 1 && !HasLevel(ZIMQRXVersionLevel_Rib_Relim_ClosedSurfaceLoopExtension,
                                      GetSoftwareConfiguration(), " ZIMRlmRib::PrepareCompletion")) {
    ZIMQRXnull();
    return false;
  }

  // Each support offered is taken over by the candidates, which delete one that they hold already.
  ZIMExtrapolationCandidates* existing = ioSection->GetExtrapolationCandidates(iDir, false);
  std::unique_ptr<ZIMTopRibSupCand> created;
  ZIMTopRibSupCand* candidates = existing ? existing->supports.get() : nullptr;
  if (!candidates) {
    created = std::make_unique<ZIMTopRibSupCand>();
    candidates = created.get();
  }
  bool isAdded = false;
  for (std::unique_ptr<ZIMTopRibSupport>& support : offered)
    if (candidates->AddIfNew(std::move(support))) isAdded = true;

  if (isAdded && created) ioSection->SetExtrapolationCandidates(iDir, std::move(created));
  return isAdded;
}

// ---- Undoing completion

bool ZIMRlmRib::UnsetCompletionOfLastNuplets(int iDir, int iSupport) {
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  int lastIndex = 0;
  if (!GetLastNupletInList(iDir, &lastIndex)) return true;
  int far = lastIndex;
  SameSupport(-iDir, lastIndex, macroTool->GetRelimitingSupport(), far, true);
  if (far == 0) far = lastIndex;
  for (int index = lastIndex; (index - far) * iDir >= 0; index -= iDir) {
    ZIMRlmNuplet* section = GetRlmNuplet(index);
    if (section && !section->UnsetCompletion(iDir, iSupport)) return false;
  }
  return true;
}

// ---- The best direction to propagate first

int ZIMRlmRib::GetBestDirection() {
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, 0);
  const int relimiting = macroTool->GetRelimitingSupport();
  ZIMPerEnd<ZIMTopRibSupport*> next;
  const auto isOpen = [&](int iDir) { return HasToPropag(iDir) && HasValidEnd(iDir, 0); };

  // An end whose extrapolation is done knows its next relimiting support.
  for (const int dir : kBothEnds) {
    if (!isOpen(dir)) continue;
    ZIMRlmOutNuplet* end = ToRlmOutNuplet(GetLastNupletInList(dir));
    if (end && end->QueryEdgeExtrapolationDone(dir, relimiting)) next[dir] = end->GetNextRelimSupport(dir);
  }
  if (next[kAtStart] && !next[kAtEnd]) return kBackward;
  if (next[kAtEnd] && !next[kAtStart]) return kForward;

  // Else the first relimiting candidate of each end that is in, or complete.
  if (!next[kAtStart] && !next[kAtEnd]) {
    for (const int dir : kBothEnds) {
      ZIMTopRibNuplet* end = GetLastNupletInList(dir);
      auto* section = ToRlmNuplet(end);
      if (!section || !isOpen(dir)) continue;
      const bool isIn = section->GetRlmType() == ZIMRlmNuplet::kRlmIn;
      if (!isIn && !(section->GetRlmType() == ZIMRlmNuplet::kRlmOut && section->IsComplete(dir, relimiting))) continue;
      ZIMTopRibNupletCand* candidates = GetSupportCandidates(dir, kNormal, section, false);
      ZIM_RETURN_IF_NULL(candidates, 0);
      candidates->GetSupportCandidate(1, relimiting, next[dir]);
    }
    if (!next[kAtStart] || !next[kAtEnd]) return 0;
  }

  // Both ends have one: the end that goes onto a loop extension comes first.
  const bool startOnExtension = next[kAtStart]->HasLoopExtension();
  const bool endOnExtension = next[kAtEnd]->HasLoopExtension();
  if (startOnExtension == endOnExtension) return 0;
  return endOnExtension ? kForward : kBackward;
}
