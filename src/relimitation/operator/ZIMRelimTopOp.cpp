/*
 * Relimits a skin shell against a relimiting shell of the same body, then either isolates the skin
 * or sews it in. CompleteRun drives the whole operation: it makes the initial edges, calls Run,
 * cleans up and completes the body, while _Stage records how far it got so that a failure can be
 * turned into the matching error. Run works on two sides, each with a loop and a macro tool at the
 * same index, propagates ribbons along them, disconnects the skin and checks it before the result
 * is made. Options and edges must be set before the run, and CleanUp drops both shell pointers, so
 * an object serves one run.
 */
#include "relimitation/operator/ZIMRelimTopOp.h"

#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/propagation/ZIMRibMultiInitManager.h"
#include "ribbon/utilities/error_definition.h"
#include "ribbon/utilities/initial_solutions.h"
#include "ribbon/utilities/shell_cleaning.h"
#include "ribbon/utilities/shell_validity.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMBodyRestorePoint.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMCuttingScope.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopJournalTools.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/adjacency.h"
#include "topops/ZIMTopBooleanOperator.h"
#include "topops/skin_analysis.h"

namespace {

// Passed to the level checks of Run and also to those in FindReplacedFaces and SewSkin, which work
// as steps of the same run.
constexpr const char* kRunLabel = "ZIMRelimTopOp::Run";
constexpr const char* kFreeRelimitationLabel = "ZIMRelimTopOp::InitializeFreeRelimitation";

/// How far the extrapolated faces of the relimitation may reach, against the box of the volume.
constexpr double kFaceExtrapolRatio = 3.0;

/// The ids of the relimitation errors that reach the caller as they are.
constexpr int kRelimitationErrorId = 6156;
constexpr int kRelimitationWithPartingErrorId = 6179;

/// Drops the reference that the lists hold on each of their edges.
void ReleaseEdges(const std::vector<ZIMRelimTopOp::InitialEdgeList>& iLists) {
  // Null entries are skipped. The released pointers stay in the lists, so the caller has to clear
  // them at once, as CleanUp does, or a second pass would release the same edges again.
  for (const ZIMRelimTopOp::InitialEdgeList& list : iLists)
    for (ZIMEdge* edge : list.edges)
      if (edge) edge->Release();
}

}  // namespace

// ---- Construction and options ---------------------------------------------------------------------------------------

ZIMRelimTopOp::ZIMRelimTopOp(const ZIMTopData& iData, ZIMBody* ioBody, ZIMShell* iSkinShell, ZIMShell* iRelimitingShell,
                             const ZIMListPtrZIMShell& iPartingShells, short iSkinOrientation,
                             short iRelimitingOrientation, std::span<const short> iPartingOrientations)
    : ZIMRibTopOp(iData, ioBody),
      _SkinShell(iSkinShell),
      _RelimitingShell(iRelimitingShell),
      _PartingShells(iPartingShells),
      _SkinOrientation(iSkinOrientation),
      _RelimitingOrientation(iRelimitingOrientation) {
  // One orientation per parting shell; those not given stay unset.
  if (!_PartingShells.IsEmpty()) {
    // The vector takes its size from the shells, with 0 for unset. Three shells with orientations
    // {1, -1} give {1, -1, 0}, and orientations beyond the number of shells are ignored.
    _PartingOrientations.assign(static_cast<std::size_t>(_PartingShells.Size()), 0);
    for (std::size_t index = 0; index < _PartingOrientations.size() && index < iPartingOrientations.size(); ++index)
      _PartingOrientations[index] = iPartingOrientations[index];
  }
  // CompleteRun chooses the mode again from the previsualization. A caller that goes straight to
  // Run keeps this value, because Run itself changes the mode only to kIsolate.
  _ResultMode = ZIMRibResultMode::kIsolate;
}

// Also covers an object that never ran or that left CompleteRun early. After a normal run this is
// a second CleanUp, which finds empty lists and null pointers.
ZIMRelimTopOp::~ZIMRelimTopOp() { CleanUp(); }

// This option and SetCoveringFacesSimplifOnly exclude each other, so each one clears the other's
// flag and the last call wins. Passing false here therefore brings full simplification back, even
// after the covering-faces mode was chosen.
void ZIMRelimTopOp::SetNoSimplif(bool iIsOn) {
  _NoSimplification = iIsOn;
  _SimplifiesCoveringFacesOnly = false;
}

void ZIMRelimTopOp::SetCoveringFacesSimplifOnly() {
  _SimplifiesCoveringFacesOnly = true;
  _NoSimplification = false;
}

// In this mode the caller must use Run directly, since MakeInitialEdges throws for it. The mode
// also tells CleanUp not to release the initial edges, which remain the caller's.
void ZIMRelimTopOp::SetOnlyRelimitationMode() {
  _IsRelimitationOnly = true;
  _InitMode = InitializationMode::kRelimitationOnly;
}

// Faces add up over several calls, while the priority of the last call applies to all of them. An
// index of -1 counts as not given, and CreateBlendRlmAndMacroTool then picks one for each side.
void ZIMRelimTopOp::SetHighPriorityFacesOnSkinShell(const ZIMListPtrZIMFace& iFaces, int iPriority) {
  _PriorityFaces.Append(iFaces);
  _PriorityIndex = iPriority;
}

void ZIMRelimTopOp::SetReplacingFacesBijection(const ZIMListPtrZIMFace& iReplaced,
                                               const ZIMListPtrZIMFace& iReplacing) {
  // Faces are paired by position. Refusing unequal sizes before anything is appended keeps the two
  // member lists the same length over repeated calls.
  if (iReplaced.Size() != iReplacing.Size()) ThrowInvalidInput();
  _ReplacedFaces.Append(iReplaced);
  _ReplacingFaces.Append(iReplacing);
}

// Can be filled once only: a second call after a non-empty list throws. A first call with an empty
// list leaves the way open for another.
void ZIMRelimTopOp::SetVerticesForRibbonRemoval(const ZIMListPtrZIMVertex& iVertices) {
  if (!_VerticesForRibbonRemoval.IsEmpty()) ThrowInternalError(kCodeImpossibleState);
  _VerticesForRibbonRemoval.Append(iVertices);
}

// Needs the body and the skin shell, so it has to be called before CleanUp drops the shell. The
// lists count from 1, and a null edge ends the call with the edges before it already recorded.
void ZIMRelimTopOp::SetListOfFreeEdges(const ZIMListPtrZIMEdge& iEdges, const ZIMRawCollint& iSides) {
  if (iEdges.IsEmpty()) return;
  ZIM_RETURN_IF_NULL(_Body && _SkinShell);
  ZIMTopologicalOperator context(_Factory, ZIMTopData(_Config, _Journal), _Body);
  const ZIMListPtrZIMFace skinFaces = _SkinShell->GetFaces();
  for (int index = 1; index <= iEdges.Size(); ++index) {
    ZIMEdge* edge = iEdges[index];
    ZIM_RETURN_IF_NULL(edge);
    _FreeEdges.Append(edge);
    // Keeps the sides parallel to the edges even when fewer sides are given. Three edges with
    // sides {1, -1} store 1, -1 and 0, and DisconnectSkin puts an edge with 0 on neither side.
    _FreeEdgeSides.Append(index <= iSides.Size() ? iSides[index] : 0);
    // The free edge cuts each skin face that it has a curve on.
    for (ZIMFace* face : skinFaces) {
      if (ZIMPCurve* pcurve = TopologicalBasic::GetGeometryOn(_Config, edge, face))
        context.SetCutting(face, edge, pcurve);
    }
    _FreeEdgeVertices.Append(edge->GetStartVertex());
    _FreeEdgeVertices.Append(edge->GetEndVertex());
  }
}

// ---- The whole operation --------------------------------------------------------------------------------------------

void ZIMRelimTopOp::CompleteRun(bool iComplete) {
  // Declared before the restore point, so it is destroyed after it and still exists while the
  // catch block puts the body back.
  const ZIMCuttingScope cuttings(_Factory);
  // The run works in the body itself, and a refusal may come after the skin was cut apart.
  ZIMBodyRestorePoint bodyBefore(_Body, _Journal);
  try {
    SetRecursiveCompletionAllowed(true);
    // False means that a needed object was missing, not that completion is off. This exit skips
    // CleanUp, which the destructor does later.
    if (_CompletesFreeBorders && !ReviewFreeBorderCompletion()) return;
    // Only the skin previsualization asks for an isolated skin; any other setting sews. This
    // replaces the mode set by the constructor.
    _ResultMode = GetPrevisu() == ZIMTopOpPrevisualization::kSkin ? ZIMRibResultMode::kIsolate : ZIMRibResultMode::kSew;
    MakeInitialEdges();
    // Set only once the initial edges exist, so that an error from here on is reported as a
    // relimitation error and not as one of the intersection or laying down.
    _Stage = Stage::kRun;
    RunWithRelimError();
    CleanUp();
    // Without completion the ribbons and tools are already gone, but the body is left for the
    // caller to complete.
    if (!iComplete) return;
    ZIM_RETURN_IF_NULL(_Body);
    ZIMTopologicalOperator::CleanNewerUnused(_Body);
    _Body->Completed(true, "ZIMRelimTopOp", ZIMTopData(_Config));
  } catch (const ZIMError& error) {
    ConvertError(error, bodyBefore);
  }
}

// Walks from the covered faces to the cells connected with them, then to the border edges of that
// set. The result tells whether the check could be made; the decision itself is left in
// _CompletesFreeBorders.
bool ZIMRelimTopOp::ReviewFreeBorderCompletion() {
  // The completion stays on only where a face of the relimiting shell beside the covered region is missing.
  _CompletesFreeBorders = false;
  ZIM_RETURN_IF_NULL(_Body && _RelimitingShell, false);
  ZIMListPtrZIMCell coveredCells, connected, borderCells;
  for (ZIMFace* face : _CoveredFaces) coveredCells.Append(face);
  std::vector<int> sizes;
  ZIMBody::GetConnectedSets(coveredCells, connected, sizes);
  // The connected set may hold cells of other dimensions. Only faces may stay, so that the border
  // computed next is the border of a region of faces.
  connected.RemoveIf([](const ZIMCell* iCell) { return iCell->GetDimension() != kFaceDimension; });
  ZIMBody::GetBorderCells(connected, borderCells);
  for (ZIMCell* cell : borderCells) {
    ZIM_RETURN_IF_NULL(cell, false);
    ZIMEdge* edge = ZIMCast<ZIMEdge>(cell);
    if (!edge) continue;
    ZIMFace* faces[2] = {nullptr, nullptr};
    ZIMTopTools::GetBnddFacesOnShell(edge, _RelimitingShell, _Body, faces, 2);
    // Two slots are filled for the faces on either side of the edge. One empty slot is enough to
    // keep completion on, so the search stops at the first such edge.
    if (!faces[0] || !faces[1]) {
      _CompletesFreeBorders = true;
      break;
    }
  }
  return true;
}

// Stage and lay-down state are set before each intersection or laying down starts, because
// ConvertedError picks the error from the stage if that step throws. Leaving the switch always
// ends in the throw below it.
void ZIMRelimTopOp::MakeInitialEdges() {
  switch (_InitMode) {
    case InitializationMode::kIntersect:
      _Stage = Stage::kIntersection;
      _LayDownState = LayDownState::kIntersecting;
      IntersectSkinWithCoveredFaces();
      return;
    case InitializationMode::kLayDown:
      _Stage = Stage::kLayDown;
      _LayDownState = LayDownState::kLayingDown;
      LayDownSkinOnCoveredFaces();
      return;
    case InitializationMode::kLayDownOrIntersect:
      _LayDownState = LayDownState::kLayingDown;
      _Stage = Stage::kLayDown;
      // Intersection is tried only when laying down returns false outside align mode. In align
      // mode the method returns even after a false result, and the stage stays at kLayDown.
      if (LayDownSkinOnCoveredFaces() || _IsAlignMode) return;
      _LayDownState = LayDownState::kIntersecting;
      _Stage = Stage::kIntersection;
      // Clears what the laying down may have left in the flag, so that the intersection starts
      // from 0.
      _LayDownToleranceFlag = 0;
      IntersectSkinWithCoveredFaces();
      return;
    case InitializationMode::kAlreadyLaid:
      if (_AlreadyLaidEdges.empty()) ThrowInternalError(kCodeImpossibleState);
      AlreadyLaidOnEdgesOnSkin();
      return;
    case InitializationMode::kRelimitationOnly:
      // The relimitation alone is driven through Run by the caller.
      break;
  }
  ThrowInternalError(kCodeImpossibleState);
}

// Adds details from the loops to an error, which has to happen here: CompleteRun's handler calls
// CleanUp, and that destroys the loops.
void ZIMRelimTopOp::RunWithRelimError() {
  try {
    Run(kCompleteAndFreeze);
  } catch (const ZIMError& caught) {
    std::optional<ZIMError> relimitationError;
    try {
      const std::vector<ZIMBlendRlm*> loops = GetExistingLoops();
      relimitationError = MakeRelimError(caught, loops);
    } catch (const ZIMError&) {
      // The failure to build it is flushed, and the caught error goes on.
      caught.Raise();
    }
    // Raised outside the inner try on purpose. Inside it, the inner catch would take this error
    // and raise the original one in its place.
    relimitationError->Raise();
  }
}

void ZIMRelimTopOp::ConvertError(const ZIMError& iCaught, ZIMBodyRestorePoint& ioBodyBefore) {
  // Must come before CleanUp, because it reaches the ribbons through the loops that CleanUp
  // destroys.
  ResetExportedPartsIfNecessary();
  // The comparison relies on the order of the Stage enumerators. RunDeferredFreeInitialisation
  // sets kPropagated just before its own check of the multiple starts, so a failure there does not
  // run the check twice.
  if (_Stage < Stage::kPropagated) CheckAndCleanMultipleInits(_Initialisations, true, false);
  CleanUp();

  // Without a body there is no factory to locate an error in, and the caught one goes on.
  if (!_Body) {
    ZIMQRXnull();
    iCaught.Raise();
  }
  // The error is located before the body is put back: the cells that locate it are often the run's own, which the
  // putting back removes unless the error's location holds them.
  const std::optional<ZIMError> converted = ConvertedError(iCaught);
  ioBodyBefore.Restore();
  // An empty result means that the caught error already has an id meant for the caller. Both
  // branches raise, so CompleteRun never goes on after a failure.
  if (!converted) iCaught.Raise();
  converted->Raise();
}

// Reads the factory from _Body without a test, so the caller must check the body first. The early
// stages give an error located by _DiagnosisCells; the later ones are decided by the id of the
// caught error.
std::optional<ZIMError> ZIMRelimTopOp::ConvertedError(const ZIMError& iCaught) const {
  ZIMGeoFactory* factory = _Body->GetFactory();
  switch (_Stage) {
    case Stage::kIntersection: return MakeDiagError(kErrorTangentIntersection, factory, _DiagnosisCells);
    case Stage::kLayDown:
    case Stage::kConvexity: return MakeDiagError(kErrorInitialization, factory, _DiagnosisCells);
    case Stage::kEdgeCheck: return MakeDiagError(kErrorLocalAmbiguity, factory, _DiagnosisCells);
    case Stage::kRun:
    case Stage::kPropagated: break;
  }
  const int id = iCaught.GetId();
  // Id 6179 passes through unchanged, whereas an error with an id such as 12 is replaced by a new
  // one with id 6156.
  if (id == kRelimitationErrorId || id == kRelimitationWithPartingErrorId) return std::nullopt;
  return ZIMDraftDefineError(kRelimitationErrorId, nullptr);
}

// ---- The relimitation on the initial edges --------------------------------------------------------------------------

void ZIMRelimTopOp::Run(int /*iComplete*/) {
  // Repeats the choice made in CompleteRun, for callers that start Run themselves.
  if (GetPrevisu() == ZIMTopOpPrevisualization::kSkin) _ResultMode = ZIMRibResultMode::kIsolate;
  // Has to come first: the relimitation data and the border edges below are both handed to the
  // macro tools made here.
  CreateBlendRlmAndMacroTool();

  const bool hasBothSides = !_InitialEdges[0].empty() && !_InitialEdges[1].empty();
  const bool prunesPropagation = _NoTangencyPropagation || _NoConcavePropagation;
  if (!_IsRelimitationOnly && !_NoKeepFeature) {
    InitializeRelimitationData();
    // When propagation is pruned and both sides have initial edges, the free starts wait until
    // those sides are propagated. If only one side has edges, the free starts are made now.
    if (prunesPropagation && hasBothSides) _IsFreeInitDeferred = true;
    if (!_IsFreeInitDeferred) InitializeFreeRelimitation(false);
  }
  if (_NoKeepFeature && _IsAlignMode && !_RelimitingFaces.IsEmpty()) FindBorderEdgesOfRelimitingFaces();

  prunesPropagation ? PropagateRelimitationAltMode() : PropagateRelimitation();
  if (_IsFreeInitDeferred) RunDeferredFreeInitialisation();

  if (ZIMTopCheckRibVersion(ZIMQRXVersionLevel_DestroyEdge_UpdateTouch, _Config, kRunLabel) &&
      IsUpdateTouchOnShellsNeeded()) {
    // One update is enough, so the loop stops at the first side that has ribbons.
    for (const std::unique_ptr<ZIMBlendRlm>& loop : _Loops) {
      if (!loop || loop->GetNumberOfRibs() == 0) continue;
      loop->UpdateTouchFlagsOnShells();
      break;
    }
  }
  const std::array<ZIMBlendRlm*, 2> loopsFromSide1 = {_Loops[1].get(), _Loops[0].get()};
  TouchOnUsedLoopExtensions(loopsFromSide1);
  // The caller of this mode gets the propagated loops as they are: the skin is neither
  // disconnected nor sewn, and the loops live on until CleanUp.
  if (_IsRelimitationOnly) return;

  AddAlreadyLaidEdgesAsScars();
  DisconnectSkin();
  if (_Parting) UpdateSkinToSew(_SkinShell, loopsFromSide1, nullptr);

  // The complements are read now, while every ribbon lives; the sewing reads them later.
  ZIMSewingCompl* complements[2] = {nullptr, nullptr};
  // A side without a loop or without ribbons leaves a null complement, which is passed on to the
  // sewing as it is.
  for (int side : {1, 0}) {
    ZIMBlendRlm* loop = _Loops[side].get();
    if (loop && loop->GetNumberOfRibs() > 0) complements[side] = loop->GetCompl();
  }

  std::optional<ZIMError> invalidity;
  // An invalid skin must not reach the isolating or the sewing. The specific error is raised if
  // the check supplied one, otherwise a general relimitation error is thrown.
  if (!CheckShellValidity(_Config, _Body, _SkinShell, kLevelOfEdgesSharingAVertex, &invalidity)) {
    if (invalidity) invalidity->Raise();
    ThrowRibbonRelimitationError();
  }

  if (_ResultMode != ZIMRibResultMode::kSew) {
    IsolateSkin(_SkinShell, _RelimitingShell);
    if (ZIMFatEdgeFixed(_Config, 1)) SimplifyFatEdge(_Config, _SkinShell, _Body, false, nullptr, false);
    return;
  }
  // Side 1 gives the plus complement and side 0 the minus one. Swapping them would exchange the
  // two sides of the sewing.
  SewSkin(complements[1], complements[0]);
}

// Makes the postponed free starts, then runs only the align and blend steps, with no newly created
// ribbons to add. With ribbon counts {0, 4}, side 0 only has its variables set and loses its loop,
// while side 1 goes through both steps.
void ZIMRelimTopOp::RunDeferredFreeInitialisation() {
  InitializeFreeRelimitation(false);
  std::array<int, 2> nbRibs{};
  for (int side : {0, 1}) nbRibs[side] = _Loops[side] ? _Loops[side]->GetNumberOfRibs() : 0;
  for (int side : {0, 1}) {
    InitVarPropagRelim(SideOfSlot(side));
    if (nbRibs[side] == 0) continue;
    CreatedRibs noRibs;
    PropagateRelimitation_4_Align(side, noRibs);
    PropagateRelimitation_5_BlendRun(side, noRibs);
  }
  for (int side : {0, 1}) {
    // Empty loops are dropped only after both sides are done. From here on a loop pointer can be
    // null, which the later steps of Run test for.
    if (nbRibs[side] == 0) _Loops[side].reset();
  }
  _Stage = Stage::kPropagated;
  if (!CheckAndCleanMultipleInits(_Initialisations, true, false)) ThrowInternalError(kCodeImpossibleState);
}

void ZIMRelimTopOp::AddAlreadyLaidEdgesAsScars() {
  if (_AlreadyLaidEdges.empty()) return;
  ZIM_RETURN_IF_NULL(_Body);
  ZIMTopBooleanOperator scars(_Body->GetFactory(), ZIMTopData(_Config, _Journal), _Body);
  for (const ZIMListPtrZIMEdge& group : _AlreadyLaidEdges) {
    for (ZIMEdge* edge : group) {
      if (edge) scars.AddInScar(edge, _RelimitingShell);
    }
  }
}

void ZIMRelimTopOp::DisconnectSkin() {
  // Loop 0 is looked at first; a missing loop 0 leaves loop 1 alone in the array.
  int nbLoops = 0;
  // Becomes true when just one loop exists, or when an existing loop has no ribbons.
  bool isSingleLoop = false;
  for (const std::unique_ptr<ZIMBlendRlm>& loop : _Loops) {
    if (!loop) continue;
    ++nbLoops;
    if (loop->GetNumberOfRibs() == 0) isSingleLoop = true;
  }
  if (nbLoops == 1) isSingleLoop = true;
  std::vector<ZIMBlendRlm*> loops;
  if (_Loops[0]) {
    loops = {_Loops[0].get(), _Loops[1].get()};
  } else {
    loops = {_Loops[1].get(), nullptr};
  }
  // Cuts off the null places. With only loop 1 the array is {loop 1, null} and shrinks to {loop
  // 1}; with no loop at all it ends up empty.
  loops.resize(static_cast<std::size_t>(nbLoops));

  // Splits the free edges by their stored side: 1 goes to the first list, -1 to the second and 0
  // to neither. The request below holds the addresses of these lists, so they must live until
  // DisconnectionShell returns.
  ZIMListPtrZIMEdge edgesGoingOnPlus, edgesGoingOnMinus;
  for (int index = 1; index <= _FreeEdges.Size(); ++index) {
    const int side = index <= _FreeEdgeSides.Size() ? _FreeEdgeSides[index] : 0;
    if (side == 1) edgesGoingOnPlus.Append(_FreeEdges[index]);
    if (side == -1) edgesGoingOnMinus.Append(_FreeEdges[index]);
  }
  ZIMShellDisconnection disconnection;
  disconnection.edgesOfSide = &edgesGoingOnPlus;
  disconnection.edgesOfOtherSide = &edgesGoingOnMinus;
  disconnection.journal = _Journal;
  disconnection.disconnect = true;
  disconnection.reportEdges = _IsFreeRelimBorderReached;
  disconnection.splittingEdgeOption = isSingleLoop;
  disconnection.usePerEdgeSides = true;
  DisconnectionShell(_SkinShell, _Body, _Config, loops, disconnection);
}

namespace {

/// With one skin face, the covered faces are reported as replaced by it: whether they are (oReplaces), and which.
/// False, reported, at a missing skin shell where a replacement may be.
bool FindReplacedFaces(ZIMSoftwareConfiguration* iConfig, const ZIMListPtrZIMFace& iCovered, ZIMShell* iSkinShell,
                       bool iIsAlreadyLaid, ZIMListPtrZIMFace& oFaces, bool& oReplaces) {
  // A single covered face may always be replaced; several need the level check. The return value
  // only says whether the skin shell was there, and oReplaces keeps the caller's false when the
  // skin doesn't have exactly one face.
  const bool mayReplace =
      iCovered.Size() == 1 || ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Regul_SmoothFacesAdj, iConfig, kRunLabel);
  if (!mayReplace) return true;
  ZIM_RETURN_IF_NULL(iSkinShell, false);
  if (iSkinShell->GetFaces().Size() != 1) return true;
  oReplaces = true;
  // At this level, three covered faces are all reported if the edges were already laid, and
  // otherwise none is and oReplaces goes back to false. Below it, only the first of the three is
  // reported.
  if (ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_R16SP4, iConfig, kRunLabel)) {
    if (iIsAlreadyLaid)
      oFaces.Append(iCovered);
    else if (iCovered.Size() == 1)
      oFaces.Append(iCovered.First());
    else
      oReplaces = false;
  } else if (!iCovered.IsEmpty()) {
    oFaces.Append(iCovered.First());
  } else {
    oReplaces = false;
  }
  return true;
}

}  // namespace

void ZIMRelimTopOp::SewSkin(ZIMSewingCompl* iPlus, ZIMSewingCompl* iMinus) {
  ZIMListPtrZIMFace replacedFaces;
  bool replaces = false;
  if (!FindReplacedFaces(_Config, _CoveredFaces, _SkinShell, _InitMode == InitializationMode::kAlreadyLaid,
                         replacedFaces, replaces))
    return;

  // Edges that are null or have no container are left out of the later cleaning.
  for (const ZIMListPtrZIMEdge& group : _AlreadyLaidEdges)
    for (ZIMEdge* edge : group)
      if (edge && edge->GetContainer()) AddEdgeToCleanAfterDisconnect(edge);

  // The edges that both sides start from, between the covering faces.
  const bool isAtSimplificationLevel = HasLevel(ZIMQRXVersionLevel_Fillet_R18SP4, _Config, kRunLabel);
  // Only the first edge list of each side is compared. Lists {a, b, c} and {b, c, d} give {b, c}.
  ZIMListPtrZIMEdge commonEdges;
  if ((isAtSimplificationLevel || _SimplifiesCoveringFacesOnly) && !_InitialEdges[0].empty() &&
      !_InitialEdges[1].empty()) {
    commonEdges = ZIMListPtrZIMEdge::Intersection(_InitialEdges[0].front().edges, _InitialEdges[1].front().edges);
  }
  const ZIMListPtrZIMEdge* simplificationEdges =
      isAtSimplificationLevel && !commonEdges.IsEmpty() ? &commonEdges : nullptr;

  // By default simplification is full. _NoSimplification turns it off and, depending on the level,
  // also keeps the skin faces; the covering-faces mode turns it off too but passes the common
  // edges as the place where it still applies.
  bool noSimplification = false, keepsSkinFaces = false;
  const ZIMListPtrZIMEdge* coveringEdges = nullptr;
  if (_NoSimplification) {
    noSimplification = true;
    keepsSkinFaces = ZIMTopCheckRibVersion(ZIMQRXVersionLevel_TweakNoSimplifOfSkinFaces, _Config, kRunLabel);
  } else if (_SimplifiesCoveringFacesOnly) {
    noSimplification = true;
    coveringEdges = &commonEdges;
  }

  // The relative orientation is the product of the two: -1 and -1 give 1, while 1 and -1 give -1.
  // The product of two shorts is an int, hence the cast.
  Sewing(_SkinShell, _RelimitingShell, static_cast<short>(_SkinOrientation * _RelimitingOrientation), nullptr, iPlus,
         iMinus, &replacedFaces, replaces, _IsAlignMode, noSimplification, keepsSkinFaces, _IsFreeRelimBorderReached,
         _SplitsEdgesForConvexityChange, _RemovesIdenticalCoveredFaces, coveringEdges,
         _NoTangencyPropagation ? &_TangencyEdges : nullptr, simplificationEdges);

  if (_TrimsJournal) ZIMTopJournalTools(_Journal, _Body).TrimJournal();
}

// Null loops are skipped, so a position in the result is not a side number: without loop 0, loop 1
// comes first.
std::vector<ZIMBlendRlm*> ZIMRelimTopOp::GetExistingLoops() const {
  std::vector<ZIMBlendRlm*> loops;
  for (const std::unique_ptr<ZIMBlendRlm>& loop : _Loops) {
    if (loop) loops.push_back(loop.get());
  }
  return loops;
}

// ---- Set-up of a run ------------------------------------------------------------------------------------------------

void ZIMRelimTopOp::CreateBlendRlmAndMacroTool() {
  for (std::unique_ptr<ZIMBlendRlm>& loop : _Loops) loop = std::make_unique<ZIMBlendRlm>(this, false);
  // Side 0 relimits the skin as support 2, side 1 as support 1.
  _MacroTools[0] = CreateMacroTool(2, {_RelimitingShell, _SkinShell}, _PriorityIndex == -1 ? 0 : _PriorityIndex);
  // The order of the domains has to agree with the support number, which puts the skin second for
  // side 0 and first here. A priority of -1 becomes 0 for side 0 and 1 for side 1; any other value
  // serves both sides.
  _MacroTools[1] = CreateMacroTool(1, {_SkinShell, _RelimitingShell}, _PriorityIndex == -1 ? 1 : _PriorityIndex);
}

std::unique_ptr<ZIMRlmMacroTool> ZIMRelimTopOp::CreateMacroTool(int iSkinToRlm, const ZIMListPtrZIMDomain& iDomains,
                                                                int iPriority) {
  const ZIMListPtrZIMBody bodies = {_Body, _Body};
  auto macroTool = std::make_unique<ZIMRlmMacroTool>(_Config);
  macroTool->Set(_Body, iSkinToRlm, kSolIn, &bodies, &iDomains, nullptr, nullptr, false);
  macroTool->SetRibTopOp(this);
  macroTool->SetDoNotAvoidRelimCandidateFacesForExtrRib();
  macroTool->SetCoveredFaces(_CoveredFaces, false);
  macroTool->SetAlignMode(_IsAlignMode);
  // Passing a copy leaves _PriorityFaces as it was set for the second macro tool.
  ZIMListPtrZIMFace priorityFaces = _PriorityFaces;
  macroTool->AddPriorityFacesOnSkin(priorityFaces, iPriority);
  for (ZIMFace* face : _NonRelimitingFaces) macroTool->AddNonRelimitingFace(face);
  macroTool->SetFaceExtrapolRatioVsVolumeBox(kFaceExtrapolRatio);
  macroTool->SetFaceTypeFilter(_HasFaceTypeFilter);
  if (_CompletesFreeBorders) macroTool->SetFreeBorderCompletion();
  // The free starts build their sections before any side is propagated: they cut the tracks at the parting's cutting
  // edges and look for the face beyond the parting through the macro tool, which must know the parting by then.
  if (_Parting)
    macroTool->SetPartingElement(_Parting, kPartingIn | kPartingOut,
                                 iSkinToRlm == kFirstSupport ? kPartingIn : kPartingOut);
  return macroTool;
}

void ZIMRelimTopOp::InitializeRelimitationData() {
  // Makes the set-up happen once, since a second pass would append the covered-face supports
  // again. CleanUp resets the pointer.
  if (_RelimInit) return;
  _RelimInit = std::make_unique<ZIMRelimInit>(_Body, _Config, _Parting, false, false, false);
  ZIMListPtrZIMTopRibSupport supports;
  for (ZIMFace* face : _CoveredFaces) {
    // The vector owns the supports and the list only borrows them. When the vector grows it moves
    // the owners, not the supports, so the borrowed addresses stay valid.
    _CoveredFaceSupports.push_back(std::make_unique<ZIMTopRibSupport>(face, 1, 0, kSolAny));
    supports.Append(_CoveredFaceSupports.back().get());
  }
  _RelimInit->SetRlmMacroTools(_MacroTools[1].get(), _MacroTools[0].get());
  _RelimInit->SetRlmRibs(&_ConvexRibs, &_ConcaveRibs);
  _RelimInit->InitializeRelimitationData(_Body, _RelimitingShell, _SkinShell, _SkinOrientation, &supports,
                                         &_EdgesAroundInitialEdges, 1, _CompletesFreeBorders);
  _RelimInit->SetRelimInitType(ZIMRelimInit::kConvexSide, ZIMRelimInit::RelimInitType::kOpen);
  _RelimInit->SetRelimInitType(ZIMRelimInit::kConcaveSide, ZIMRelimInit::RelimInitType::kOpen);
  if (!_ReplacedFaces.IsEmpty()) _RelimInit->SetReplacingFacesBijection(_ReplacedFaces, _ReplacingFaces);
}

// Both sides are started unless the skin clearly lies on one side, which is tested only without
// initial edges and without parting shells. A side value of 0 leaves kBoth in place.
void ZIMRelimTopOp::InitializeFreeRelimitation(bool iSecondary) {
  using FreeSides = ZIMRelimInit::FreeSides;
  // A skin that starts from no initial edge and meets no parting may need one side only.
  FreeSides sides = FreeSides::kBoth;
  if (ZIMTopCheckRibVersion(ZIMQRXVersionLevel_TrimSew_FreeRelimInit_AddOrRemoveDetection, _Config,
                            kFreeRelimitationLabel) &&
      _InitialEdges[0].empty() && _InitialEdges[1].empty() && _PartingShells.IsEmpty()) {
    const short side = EvaluateSkinVsRelimSide();
    if (side == ZIMRelimInit::kConvexSide) sides = FreeSides::kConvexOnly;
    if (side == ZIMRelimInit::kConcaveSide) sides = FreeSides::kConcaveOnly;
  }
  if (!_RelimInit) return;
  // With a parting the free start goes convex then concave: the in-then-out order refuses a parting.
  const bool goesInThenOut = !_LayDownResult && _PartingShells.IsEmpty() &&
                             ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_R18SP6, _Config, kFreeRelimitationLabel);
  // Loop 1 goes before loop 0, as the macro tools do in InitializeRelimitationData. The managers
  // gathered in _Initialisations are deleted by CleanUp.
  _RelimInit->InitializeFreeRelimitation(
      sides, goesInThenOut ? ZIMRelimInit::FreeOrder::kInThenOut : ZIMRelimInit::FreeOrder::kConvexThenConcave,
      _Loops[1].get(), _Loops[0].get(), &_Initialisations, iSecondary);
}

short ZIMRelimTopOp::EvaluateSkinVsRelimSide() {
  ZIM_RETURN_IF_NULL(_SkinShell, 0);
  return EvaluateSideOfFaces(_Config, _Body, _SkinShell->GetFaces(), _SkinShell, _CoveredFaces, _RelimitingShell);
}

// Needs both macro tools to exist. An edge counts as border when the face across it on the
// relimiting shell is not in the list, so an edge shared by two listed faces is left out.
void ZIMRelimTopOp::FindBorderEdgesOfRelimitingFaces() {
  ZIMListPtrZIMEdge borderEdges;
  for (ZIMFace* face : _RelimitingFaces) {
    ZIM_RETURN_IF_NULL(face);
    for (ZIMRlmMacroTool* macroTool : {_MacroTools[0].get(), _MacroTools[1].get()}) macroTool->AddRelimitingFace(face);
    const std::unique_ptr<ZIMCellIterator> boundary = face->CreateBoundaryIterator();
    ZIM_RETURN_IF_NULL(boundary);
    while (ZIMCell* cell = boundary->Next()) {
      ZIMEdge* edge = ZIMCast<ZIMEdge>(cell);
      if (!edge) continue;
      if (!_RelimitingFaces.Contains(GetAdjFace(edge, face, _Body, _RelimitingShell))) borderEdges.AppendIfAbsent(edge);
    }
  }
  for (ZIMRlmMacroTool* macroTool : {_MacroTools[0].get(), _MacroTools[1].get()})
    macroTool->SetListOfBrdrEdgesOfRelimitFaces(borderEdges);
}

// ---- Results and clean-up -------------------------------------------------------------------------------------------

void ZIMRelimTopOp::ResetExportedPartsIfNecessary() {
  for (const std::unique_ptr<ZIMBlendRlm>& loop : _Loops) {
    if (!loop) continue;
    for (int index = 1; index <= loop->GetNumberOfRibs(); ++index) {
      if (ZIMTopRib* rib = loop->GetRib(index)) rib->RazExportedPart();
    }
  }
}

// Called after success, after failure and by the destructor, so each step must stand being
// repeated. The options and the free edge lists are not reset.
void ZIMRelimTopOp::CleanUp() {
  _PartingOrientations.clear();
  // The caller's edges and records are left alone in the relimitation-only mode.
  for (std::vector<InitialEdgeList>& lists : _InitialEdges) {
    // Releasing and clearing belong together: the emptied lists keep the next CleanUp from
    // releasing the same edges twice.
    if (_InitMode != InitializationMode::kRelimitationOnly) ReleaseEdges(lists);
    lists.clear();
  }
  _AlreadyLaidEdges.clear();
  _AlreadyLaidConvexities.clear();

  for (std::unique_ptr<ZIMBlendRlm>& loop : _Loops) loop.reset();
  for (std::unique_ptr<ZIMRlmMacroTool>& macroTool : _MacroTools) macroTool.reset();
  _RelimInit.reset();
  // The shells are not owned, so only the pointers are dropped.
  _SkinShell = nullptr;
  _RelimitingShell = nullptr;
  _SectionRuns = {};
  // Comes after the reset of _RelimInit, which was given plain pointers to these supports.
  _CoveredFaceSupports.clear();
  // The list holds plain pointers that this object owns, so each manager is deleted by hand before
  // the list is emptied.
  for (ZIMRibMultiInitManager*& initialisation : _Initialisations) {
    delete initialisation;
    initialisation = nullptr;
  }
  _Initialisations.RemoveAll();
  _ConvexRibs.RemoveAll();
  _ConcaveRibs.RemoveAll();
  // The loops own the initial ribbons that they took.
  _InitialRibs.RemoveAll();
}
