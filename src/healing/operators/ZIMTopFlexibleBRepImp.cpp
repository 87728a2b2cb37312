/*
 * Puts a body on new surfaces, by surface or by face, and has a healing operator fit its edges and
 * vertices to them. Callers first give the replacements and target points; bad input is only noted
 * then, and raised when the run starts. The run builds `_NewBody`, heals it into `_HealedBody`,
 * checks that for new faults and hands it out as the result. Parallel lists, read by a common
 * index, tie each old item to its new one. The intermediate copy is removed after success and
 * failure alike, but the input body never is.
 */
#include "healing/operators/ZIMTopFlexibleBRepImp.h"

#include <vector>

#include "base/debug.h"
#include "base/faults.h"
#include "frame/ZIMTopHealOperator.h"
#include "geometry/ZIMCloneManager.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMSurface.h"
#include "healing/operators/operator_helpers.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMBodyChecker.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"

namespace {

constexpr const char* kDebugKey = "FlexibleBRep";
constexpr const char* kCompletionLabel = "nZIMTopFlexibleBRepImp::ComputeNewTopo";

/// The mean of the vertex's points.
ZIMMathPoint GetInitialPosition(const ZIMVertex* iVertex) {
  const ZIMMacroPoint* macroPoint = iVertex->GetMacroPoint();
  // A vertex without points has no position to average.
  if (!macroPoint || macroPoint->GetNbPoints() == 0) ThrowBadTopology();
  std::vector<ZIMMathPoint> positions;
  for (const ZIMPoint* point : macroPoint->GetPoints()) positions.push_back(point->GetMathPoint());
  return Centroid(positions);
}

/// The faces that the journal reports as modified into one other face.
ZIMListPtrZIMFace GetModifiedFaces(const ZIMQRXJournalList& iJournal) {
  ZIMListPtrZIMFace faces;
  for (const ZIMQRXJournalItem* item : iJournal.GetItems()) {
    // A split (one face into two) or a merge (two into one) is passed over, because its faces have
    // no single counterpart.
    const bool isOneToOne = item->GetFirstObjs().Size() == 1 && item->GetLastObjs().Size() == 1;
    if (item->GetType() != ZIMQRXJournal::kModification || !isOneToOne) continue;
    ZIMFace* face = ZIMCast<ZIMFace>(item->GetFirstObjs().First());
    if (face && ZIMCast<ZIMFace>(item->GetLastObjs().First())) faces.Append(face);
  }
  return faces;
}

// An edge without any face and an edge shared by two both answer false; only exactly one face
// makes a free border.
bool BoundsOneFace(const ZIMEdge* iEdge, const ZIMBody* iBody) {
  ZIMListPtrZIMFace faces;
  TopologicalBasic::GetBnddFaces(iEdge, iBody, faces);
  return faces.Size() == 1;
}

/// Null when the body has several.
ZIMShell* GetOnlyShell(const ZIMBody* iBody) {
  const ZIMListPtrZIMShell shells = iBody->GetShells();
  return shells.Size() == 1 ? shells.First() : nullptr;
}

/// The healing leaves a cell that cannot follow the new surfaces where it was, and lets an edge collapse. This raises
/// when the result has a kind of fault that the input did not have.
void RequireNoNewFault(const ZIMBody* iResult, const ZIMBody* iInput, double iResolution) {
  const ZIMBodyChecker checker({.allowFreeBorders = true, .tolerance = iResolution});
  const ZIMBodyCheckReport after = checker.Check(iResult);
  if (after.IsValid()) return;
  // The input is checked only once the result has shown faults. Kinds are compared, not numbers: a
  // kind that the input already had passes, however often it occurs in the result, and a single
  // fault of another kind raises.
  const ZIMBodyCheckReport before = checker.Check(iInput);
  for (const ZIMBodyFault& fault : after.GetFaults()) {
    if (!before.Has(fault.kind)) ThrowBadTopology();
  }
}

}  // namespace

// A null body leaves before `_TimersOn` is set, so the destructor prints nothing. A null factory
// leaves `_Part` null, and the stages of a run then have no body to work on.
ZIMTopFlexibleBRepImp::ZIMTopFlexibleBRepImp(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody) {
  ZIM_RETURN_IF_NULL(iBody);
  _TimersOn = true;
  p_Total.Start();
  ZIM_RETURN_IF_NULL(iFactory);
  SetFactory(iFactory->GetWorkingFactory());
  SetTopData(iData);
  _Part = iBody;
  _DebugMode = IsDebugSwitch("FlexBRep_DbgMode", "Yes");
  _ForFreeze = IsDebugSwitch("FlexBRep_ForFreeze", "Yes");
  Trace("\n\n", kBannerLine, "\n", kBannerLine,
        "\n                                  FlexibleBRep : iPart = ", iBody->GetTag(), "\n", kBannerLine, "\n",
        kBannerLine);
}

ZIMTopFlexibleBRepImp::~ZIMTopFlexibleBRepImp() {
  if (!_TimersOn) return;
  ZIMQRXOutput::GetOut() << " Perfs p_Total : ";
  p_Total.StopAndPrint();
}

// Inputs and options

void ZIMTopFlexibleBRepImp::ReplaceWith(ZIMSurface* iOld, ZIMSurface* iNew) {
  // A surface cannot be replaced and also be a replacement: after A to B, both B to C and C to A
  // are bad input.
  if (!iOld || !iNew || _OldSurfs.Contains(iNew) || _NewSurfs.Contains(iOld)) {
    _BadInput = true;
  } else if (!_OldSurfs.Contains(iOld) && !_NewSurfs.Contains(iNew)) {
    // A pair is added only if both surfaces are new to their lists. After A to B, the calls A to C
    // and C to B change nothing: the first pair stands, and the lists keep equal lengths.
    _OldSurfs.Append(iOld);
    _NewSurfs.Append(iNew);
  }
}

void ZIMTopFlexibleBRepImp::ReplaceWith(ZIMFace* iFace, ZIMSurface* iSurface) {
  // A face given twice is bad input, even with the same surface. The null tests come first, so a
  // refused call adds to neither list and index i keeps pairing a face with its surface. One
  // surface may serve several faces.
  if (iFace && iSurface && _OldFaces.AppendIfAbsent(iFace)) {
    _FacSurfs.Append(iSurface);
  } else {
    _BadInput = true;
  }
}

void ZIMTopFlexibleBRepImp::SetTargetPoint(ZIMVertex* iVertex, const ZIMMathPoint& iTarget) {
  // A second target for a vertex is refused; it does not replace the first.
  if (iVertex && _LVtx.AppendIfAbsent(iVertex)) {
    _LTPs.Append(iTarget);
  } else {
    _BadInput = true;
  }
}

void ZIMTopFlexibleBRepImp::SetFreezeOff() {
  _FreezeBody = false;
  SetFreezeMode(ZIMBodyFreezeMode::kFreezeOff);
}

void ZIMTopFlexibleBRepImp::FreezeInputBody() {
  ZIM_RETURN_IF_NULL(_Part);
  _Part->Freeze();
}

// Run

int ZIMTopFlexibleBRepImp::RunOperator() {
  if (_TimersOn) p_Run.Start();
  // Raised before the first stage begins, so a first run that fails here still reports `kNotRun`.
  if (_BadInput) ThrowInvalidInput();
  try {
    RunFlexibleBRep();
  } catch (...) {
    // Without this, a failed run would leave its intermediate copy behind.
    RemoveNewBody();
    throw;
  }
  if (_TimersOn) {
    ZIMPerfTimer::ReportRun({" Perfs p_Run     : ", p_Run},
                            {{" Perfs p_OptInit : ", p_OptInit},
                             {" Perfs p_TrfoMgr : ", p_TrfoMgr},
                             {" Perfs p_TopHeal : ", p_TopHeal},
                             {" Perfs p_CptNTopo: ", p_CptNTopo}},
                            &ZIMPerfTimer::PrintShare);
  }
  Trace("\n\n\n                          FlexibleBRep :  Fin du Run\n", kBannerLine, "\n", kBannerLine);
  return GetRunStatus();
}

void ZIMTopFlexibleBRepImp::RunFlexibleBRep() {
  const auto runStage = [this](Stage stage, ZIMPerfTimer& timer, void (ZIMTopFlexibleBRepImp::*step)()) {
    // Written before the step runs, because a throw skips whatever follows.
    _Stage = stage;
    timer.Measure(_TimersOn, [&] { (this->*step)(); });
  };
  runStage(Stage::kOptions, p_OptInit, &ZIMTopFlexibleBRepImp::OptionInitialization);
  runStage(Stage::kReplacement, p_TrfoMgr, &ZIMTopFlexibleBRepImp::PreproHealing);
  runStage(Stage::kHealing, p_TopHeal, &ZIMTopFlexibleBRepImp::HealBody);
  runStage(Stage::kNewTopology, p_CptNTopo, &ZIMTopFlexibleBRepImp::CompleteNewTopo);
  _Stage = Stage::kDone;
  if (_DebugMode) ZIMVY_NQRX::Save(kDebugKey);
}

void ZIMTopFlexibleBRepImp::OptionInitialization() {
  if (_DebugMode) ZIMVY_NQRX::Save(kDebugKey, _Part);
  if (_ForFreeze) FreezeInputBody();
}

void ZIMTopFlexibleBRepImp::PreproHealing() {
  // Only the 3D-sketcher mode puts faces on new surfaces: without it they would come back as they were.
  if (!_OldFaces.IsEmpty() && (!_OldSurfs.IsEmpty() || !_3DSketcherMode)) ThrowInvalidInput();
  ZIM_RETURN_IF_NULL(_Part);

  // The positions are read from the input before anything is replaced, as the healing needs both
  // the start and the target of each vertex.
  for (const ZIMVertex* vertex : _LVtx) _InitPoints.Append(GetInitialPosition(vertex));
  // An input that can still be modified is frozen before either path builds on it.
  if (_Part->IsModifiable()) FreezeInputBody();
  // Without surface pairs the face path is taken, even when no face was given. `HealBody` then
  // finds both lists of new surfaces empty and raises.
  _OldSurfs.IsEmpty() ? ReplaceSurfaceOfFace() : ReplaceSurfacesInBody();
}

void ZIMTopFlexibleBRepImp::ReplaceSurfacesInBody() {
  if (_NewBody) ThrowBadTopology();
  ZIMSimplifyManager manager(GetFactory());
  manager.SetNoCheckInAdd();
  // Body and surface pairs go into one run, so that the image of the body refers to the new
  // surfaces.
  manager.Add(_Part);
  for (int i = 1; i <= _OldSurfs.Size(); ++i) manager.Add(_OldSurfs[i], _NewSurfs[i]);
  manager.Run();
  _NewBody = manager.ReadImage(_Part);
  if (!_NewBody) ThrowBadTopology();

  // A private journal comes first: `ReportMovedBorders` finds the modified faces in it and adds
  // their edges and vertices, and only then does the whole go into the operator's journal.
  ZIMQRXJournalList trfoJournal(GetSoftwareConfiguration());
  manager.WriteReport(&trfoJournal, ZIMQRXJournal::kModification);
  ZIM_RETURN_IF_NULL(ReportMovedBorders(manager, trfoJournal));
  UpdateOfficialJournalWithPrivate(GetJournal(), &trfoJournal, true);

  // The healing works on the copy, so each target vertex is exchanged for its image there. Keeping
  // the order of `_LVtx` lets `HealBody` find the matching point by index.
  for (ZIMVertex* vertex : _LVtx) {
    _TPVertices.Append(manager.ReadImage(vertex));
    if (!_TPVertices.Last()) ThrowBadTopology();
  }
  // A vertex whose image is another object was touched by the replacement and becomes a scar,
  // where the healing starts. One that is its own image did not change and is left out.
  for (ZIMVertex* vertex : _Part->GetVertices()) {
    ZIMVertex* image = manager.ReadImage(vertex);
    ZIM_RETURN_IF_NULL(image);
    if (image != vertex) _ScarVertices.Insert(image);
  }
}

/// Adds the border cells of the modified faces to the journal: the free borders or, in the 3D-sketcher mode, all edges
/// and then their vertices, which become scars. False when an edge has no image.
bool ZIMTopFlexibleBRepImp::ReportMovedBorders(const ZIMSimplifyManager& iManager, ZIMQRXJournalList& ioJournal) {
  // A set, so that an edge between two modified faces is handled once.
  ZIMOrderedSet<ZIMEdge*> edges;
  for (const ZIMFace* face : GetModifiedFaces(ioJournal)) edges.InsertAll(face->GetEdges());

  ZIMListPtrZIMCell movedEdges, movedVertices;
  for (ZIMEdge* edge : edges) {
    const ZIMEdge* image = iManager.ReadImage(edge);
    if (!image) return false;
    if (image == edge) continue;
    if (_3DSketcherMode || BoundsOneFace(edge, _Part)) movedEdges.Append(edge);
    if (!_3DSketcherMode) continue;
    for (const short side : {kSideStart, kSideEnd}) {
      ZIMVertex* vertex = edge->GetVertex(side);
      ZIMVertex* vertexImage = image->GetVertex(side);
      // The start of the image must be the image of the start, and likewise at the end; otherwise
      // the journal would pair the wrong vertices.
      if (iManager.ReadImage(vertex) != vertexImage) ThrowBadTopology();
      // `Insert` is true only the first time, so a vertex where several edges meet is reported
      // once.
      if (vertexImage != vertex && _ScarVertices.Insert(vertexImage)) movedVertices.Append(vertex);
    }
  }
  for (const ZIMListPtrZIMCell* cells : {&movedEdges, &movedVertices}) {
    for (ZIMCell* cell : *cells) ioJournal.Report(ZIMQRXJournal::kModification, {cell}, {iManager.ReadImage(cell)});
  }
  return true;
}

// Nothing is copied on this path. The healing gets the input body itself, with the faces and their
// new surfaces, so each target vertex stands for itself and only those vertices are scars.
void ZIMTopFlexibleBRepImp::ReplaceSurfaceOfFace() {
  _ScarVertices.InsertAll(_LVtx);
  _TPVertices.Append(_LVtx);
  _NewBody = _Part;
}

void ZIMTopFlexibleBRepImp::HealBody() {
  ZIM_RETURN_IF_NULL(_NewBody);
  const auto healing = ZIMCreateTopHealOperator(GetFactory(), GetTopData(), _NewBody, GetOnlyShell(_NewBody));
  healing->SetFreezeOff();
  healing->SetSharpAndSmoothMode();
  // The mode must precede the calls below: `ZIMTopHealOpeImp` refuses surfaces outside the
  // flexible mode and target points outside the 3D-sketcher mode, and it filters scar vertices by
  // the mode in force at that moment.
  _3DSketcherMode ? healing->Set3DSketcherMode() : healing->SetFlexibleMode();
  if (!_NewSurfs.IsEmpty()) {
    healing->SetFlexibleSurfaces(_NewSurfs);
  } else if (!_FacSurfs.IsEmpty()) {
    healing->SetNewSurfsOfFaces(_OldFaces, _FacSurfs);
  } else {
    ThrowInvalidInput();
  }
  for (ZIMVertex* vertex : _ScarVertices) healing->AddScarVertex(vertex);

  // The loop reads the three lists by one index; a missing entry would give a vertex the target of
  // another.
  ZIM_RETURN_IF_NULL(_TPVertices.Size() == _LTPs.Size() && _InitPoints.Size() == _LTPs.Size());
  for (int i = 1; i <= _LTPs.Size(); ++i) healing->SetTargetPoint(_TPVertices[i], _LTPs[i], _InitPoints[i]);
  healing->Run();
  _HealedBody = healing->GetResult();
  ZIM_RETURN_IF_NULL(_HealedBody);
}

void ZIMTopFlexibleBRepImp::CompleteNewTopo() {
  // The next line leaves the method without a throw, so the handler in `RunOperator` would not
  // remove the copy.
  if (!_HealedBody) RemoveNewBody();
  ZIM_RETURN_IF_NULL(_HealedBody);
  // Holds the healed body until `release`, so that a new fault or an error in `Completed` does not
  // leave it behind.
  ZIMScopedBody healed(_HealedBody);
  RequireNoNewFault(_HealedBody, _Part, GetFactory()->GetResolution());
  if (_FreezeBody) {
    Trace("\nZIMTopFlexibleBRepImp::CompleteNewTopo - Completed lance");
    _HealedBody->Completed(true, kCompletionLabel, {GetSoftwareConfiguration()});
  }
  SetResult(healed.release());
  CleanBody();
}

void ZIMTopFlexibleBRepImp::CleanBody() {
  RemoveNewBody();
  // `Completed` runs once in either mode: before the result is set when the body is to be frozen,
  // otherwise here, after the intermediate copy is gone.
  if (_FreezeBody) return;
  Trace("\nZIMTopFlexibleBRepImp::CompleteNewTopo - Completed lance qd meme ds le Clean!");
  _HealedBody->Completed(true, kCompletionLabel, {GetSoftwareConfiguration()});
}

void ZIMTopFlexibleBRepImp::RemoveNewBody() {
  // On the face path `_NewBody` is the caller's input, and the healing may have handed back the
  // very body it was given. Removing either would destroy a body still in use.
  if (!_NewBody || _NewBody == _Part || _NewBody == _HealedBody) return;
  // The new surfaces are the caller's, who may try again with them after a failure.
  for (const ZIMSurface* surface : _NewSurfs) surface->AddRef();
  ZIMBodyRemover()(_NewBody);
  // Balances the references taken above, now that the remover can no longer take the surfaces
  // along with the body.
  for (const ZIMSurface* surface : _NewSurfs) surface->Release();
}
