/*
 * Prepares the healing of a body, or of one shell in it: collects modes, starting cells, frozen
 * edges, new surfaces and target points, and checks them together when the run starts. `_Options`
 * records the modes, and several are also passed at once to the context, which the container works
 * with. The order of calls matters, since surfaces need the flexible mode, targets need the
 * 3D-sketcher mode, and scar or frozen cells are filtered by the modes set so far. A cell that
 * does not qualify is dropped silently, while a contradictory setting raises.
 */
#include "healing/operators/ZIMTopHealOpeImp.h"

#include <string>
#include <system_error>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "geometry/ZIMGeoFactory.h"
#include "healing/model/ZIMTopHealContainer.h"
#include "healing/model/ZIMTopHealContext.h"
#include "healing/model/dump_output.h"
#include "healing/operators/operator_helpers.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"

ZIMTopHealOpeImp::ZIMTopHealOpeImp(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody, ZIMShell* iShell) {
  ZIM_RETURN_IF_NULL(iFactory && iBody);
  SetFactory(iFactory->GetWorkingFactory());
  SetTopData(iData);
  _Body = iBody;
  _Shell = iShell;
  // The context comes first because the container is built with its address; `Init` then gives the
  // context the way back to the container.
  _Context = std::make_unique<ZIMTopHealContext>();
  _Container = std::make_unique<ZIMTopHealContainer>(GetFactory(), iData, _Body, _Shell, _Context.get());
  _Context->Init(_Container.get());
  // The resolution is also the smallest gap that `SetTrigger` accepts.
  _EdgeGapTrigger = _VertexGapTrigger = GetResolution();

  // Needs the context, to which it passes the switches, and must precede the first use of
  // `_DbgMode`.
  ReadDebugSwitches();
  if (_DbgMode) p_Total.Start();

  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  if (_DbgMode) out << "\n\n" << kBannerLine << "\n" << kBannerLine;
  out << "\nTOPHEAL : iPart = " << _Body->GetTag() << " iShell = " << (_Shell ? _Shell->GetTag() : -1);
  if (_DbgMode) out << "\n" << kBannerLine << "\n" << kBannerLine << "\n";
}

ZIMTopHealOpeImp::~ZIMTopHealOpeImp() {
  // The container was given the context's address, so it goes while the context still exists. Its
  // destruction also falls within the total time printed below.
  _Container.reset();
  if (!_DbgMode) return;
  ZIMQRXOutput::GetOut() << " Perfs p_Total : ";
  p_Total.StopAndPrint();
}

void ZIMTopHealOpeImp::ReadDebugSwitches() {
  _DbgMode = IsDebugSwitch("Healing_DbgMode", "Yes");
  // On by default: only "No" turns it off, and "Yes" for the second switch overrides that.
  _PerfoMode = !IsDebugSwitch("Healing_PerfoMode", "No") || IsDebugSwitch("Healing_PerfoPrioritaire", "Yes");
  _Context->SetDbgMode(_DbgMode);
  if (IsDebugSwitch("Healing_ForSTEP", "Yes") || IsDebugSwitch("Healing_ForSTEP", "YES")) {
    // The two calls belong together, as `OptionInitialization` refuses the external data mode
    // while free borders are to be healed.
    SetExternalDataMode();
    SetNoHealForFreeBorders();
  }
  _ForFreeze = IsDebugSwitch("Healing_ForFreeze", "Yes");
}

double ZIMTopHealOpeImp::GetResolution() const { return GetFactory()->GetResolution(); }

// Modes

void ZIMTopHealOpeImp::SetFreezeOff() {
  _Options.freezeBody = false;
  SetFreezeMode(ZIMBodyFreezeMode::kFreezeOff);
}

void ZIMTopHealOpeImp::FreezeInputBody() {
  ZIM_RETURN_IF_NULL(_Body);
  _Body->Freeze();
}

void ZIMTopHealOpeImp::SetTrigger(double& oTrigger, double iGap) const {
  ZIM_RETURN_IF_NULL(GetFactory());
  // The negated form also refuses NaN, for which the comparison is false. With a resolution of
  // 0.001, a gap of 0.0005 raises and 0.001 is accepted.
  if (!(iGap >= GetResolution())) ThrowInvalidInput();
  oTrigger = iGap;
}

void ZIMTopHealOpeImp::KeepForeignPCurvesOfBorderEdges() {
  // The context is null when the constructor left early for a null factory or body. The mode
  // setters with this test then change nothing.
  ZIM_RETURN_IF_NULL(_Context);
  _Options.keepFPC = true;
  _Context->SetKeepFPCforBorder(true);
}

void ZIMTopHealOpeImp::SetNoHealForFreeBorders() {
  ZIM_RETURN_IF_NULL(_Context);
  _Options.healFreeBorders = false;
}

void ZIMTopHealOpeImp::SetHealEdgesOnly() {
  ZIM_RETURN_IF_NULL(_Context);
  _Options.healEdgesOnly = true;
}

void ZIMTopHealOpeImp::SetSharpAndSmoothMode() {
  ZIM_RETURN_IF_NULL(_Context);
  _Options.sasMode = true;
  _Context->SetSASMode(true);
}

void ZIMTopHealOpeImp::SetExternalDataMode() {
  ZIM_RETURN_IF_NULL(_Context);
  _Options.stepMode = true;
  _Context->SetSTEPMode(true);
}

void ZIMTopHealOpeImp::SetGenHealMode() {
  ZIM_RETURN_IF_NULL(_Context);
  _Options.genHealMode = true;
}

void ZIMTopHealOpeImp::SetFlexibleMode() {
  ZIM_RETURN_IF_NULL(_Context);
  _Options.flexibleMode = true;
  _Context->SetFlexibleMode(true);
}

void ZIMTopHealOpeImp::Set3DSketcherMode() {
  ZIM_RETURN_IF_NULL(_Context);
  _Options.sketcherMode = true;
  _Context->Set3DSketcherMode(true);
  // `OptionInitialization` refuses the 3D-sketcher mode without the flexible one, so setting the
  // first brings the second.
  SetFlexibleMode();
}

// Cells

bool ZIMTopHealOpeImp::IsNewEdgeOfShell(ZIMEdge* iEdge) const {
  // An edge is a scar or frozen, never both: the first call wins and a later one is ignored. In
  // the 3D-sketcher mode, or without a shell, no edge qualifies.
  if (!iEdge || _Options.sketcherMode || _ScarEdges.Contains(iEdge) || _FrozenEdges.Contains(iEdge)) return false;
  return _Shell && ZIMTopTools::GetShell(iEdge, _Body) == _Shell;
}

void ZIMTopHealOpeImp::AddScarEdge(ZIMEdge* iEdge) {
  // Global healing takes no chosen starting edges, so a scar is dropped there; `AddFrozenEdge` has
  // no such limit.
  if (!_Options.globalHealing && IsNewEdgeOfShell(iEdge)) _ScarEdges.Insert(iEdge);
}

void ZIMTopHealOpeImp::AddFrozenEdge(ZIMEdge* iEdge) {
  if (IsNewEdgeOfShell(iEdge)) _FrozenEdges.Insert(iEdge);
}

void ZIMTopHealOpeImp::AddScarVertex(ZIMVertex* iVertex) {
  if (!iVertex || _Options.globalHealing) return;
  // The 3D-sketcher mode accepts a vertex from anywhere. Otherwise it must lie in the chosen
  // shell, and without one it is dropped.
  if (_Options.sketcherMode || (_Shell && ZIMTopTools::GetShell(iVertex, _Body) == _Shell))
    _ScarVertices.Insert(iVertex);
}

void ZIMTopHealOpeImp::SetFlexibleSurfaces(const ZIMListPtrZIMSurface& iSurfaces) {
  // Surfaces are given once, either here or through `SetNewSurfsOfFaces`; a second call to either
  // raises.
  if (iSurfaces.IsEmpty() || !_FlexibleSurfaces.IsEmpty()) ThrowInvalidInput();
  if (!_Options.flexibleMode || !_FacesWithNewSurfaces.IsEmpty()) ThrowInvalidInput();
  _FlexibleSurfaces = iSurfaces;
  _FlexibleSurfaces.RemoveDuplicates();
  _Context->SetFlexibleSurfaces(_FlexibleSurfaces);
}

void ZIMTopHealOpeImp::SetNewSurfsOfFaces(const ZIMListPtrZIMFace& iFaces, const ZIMListPtrZIMSurface& iSurfaces) {
  if (!_FacesWithNewSurfaces.IsEmpty() || !_FlexibleSurfaces.IsEmpty()) ThrowInvalidInput();
  _FacesWithNewSurfaces = iFaces;
  _FacesWithNewSurfaces.RemoveDuplicates();
  if (iFaces.IsEmpty() || iFaces.Size() != iSurfaces.Size() || !_Options.flexibleMode) ThrowInvalidInput();

  // The context gets each surface once, while `_NewSurfaces` keeps the list as given, with repeats
  // where faces share a surface: S, S, T becomes S, T for the context and stays S, S, T here.
  _FlexibleSurfaces = iSurfaces;
  _FlexibleSurfaces.RemoveDuplicates();
  _Context->SetFlexibleSurfaces(_FlexibleSurfaces);
  _NewSurfaces = iSurfaces;
}

void ZIMTopHealOpeImp::SetTargetPoint(ZIMVertex* iVertex, const ZIMMathPoint& iTarget, const ZIMMathPoint& iInitial) {
  ZIM_RETURN_IF_NULL(iVertex);
  // `Insert` fails for a vertex that already has a target, so a second one raises.
  if (!_Options.sketcherMode || !_Targets.Insert(iVertex, {iTarget, iInitial})) ThrowInvalidInput();
}

void ZIMTopHealOpeImp::SetResCurve(ZIMEdge* iEdge, ZIMCurve* iCurve) {
  ZIM_RETURN_IF_NULL(iEdge);
  if (!_Options.sketcherMode || !_ResCurves.Insert(iEdge, iCurve)) ThrowInvalidInput();
}

// The first stage of the run

void ZIMTopHealOpeImp::OptionInitialization() {
  // Combinations are judged here, when all the setters have been called, because most modes can be
  // set in any order.
  if (_Options.healEdgesOnly && !_Options.globalHealing) ThrowInvalidInput();
  if (_Options.sketcherMode && (_Options.stepMode || !_Options.flexibleMode)) ThrowInvalidInput();
  // The flexible mode excludes keeping foreign pcurves; outside it, target points are refused.
  if (_Options.flexibleMode ? _Options.keepFPC : !_Targets.IsEmpty()) ThrowInvalidInput();
  // The flexible mode starts from vertices, and only the 3D-sketcher mode puts faces on new surfaces: either run would
  // hand back the body as it was.
  if (_Options.flexibleMode && !_ScarEdges.IsEmpty()) ThrowInvalidInput();
  if (!_Options.sketcherMode && !_NewSurfaces.IsEmpty()) ThrowInvalidInput();
  DebugInit();

  const short level = GetQRXLevel(GetSoftwareConfiguration(), "OptionInitialization");
  _Context->SetLevel(level);
  if (_ForFreeze) FreezeInputBody();
  // Sharp edges are included from a certain software level on, or at any level after
  // `SetSharpAndSmoothMode`.
  _Context->SetSmoothOnly(!_Options.sasMode && level < ZIMQRXVersionLevel_TopHeal_SharpEdges);

  if (!_ScarEdges.IsEmpty()) {
    // `AddScarEdge` already ignores edges under global healing, so this catches global healing
    // turned on after scars were added.
    if (_Options.globalHealing) ThrowInvalidInput();
    _Context->SetHealSpecifiedEdgesOnly(true);
  }
  _Context->SetHealFreeBorders(_Options.healFreeBorders);
  if (_Options.healFreeBorders && _Options.stepMode) ThrowInvalidInput();
  if (level >= ZIMQRXVersionLevel_TopHeal_RecupGapStocke) _Context->SetRecupGapStocke(true);
}

void ZIMTopHealOpeImp::DebugInit() {
  if (!_DbgMode) return;
  ZIMVY_NQRX::Save(GetOperatorId(), _Body);
  // In debug mode the body is saved at any level, but the text file is made only from `kFileLevel`
  // on.
  if (_Container->GetDebugLevel() < DumpOutput::kFileLevel) return;

  std::error_code failure;
  const std::filesystem::path directory = std::filesystem::temp_directory_path(failure);
  // The error code keeps a missing temporary directory from throwing: only the debug file is lost,
  // and the run goes on.
  ZIM_RETURN_IF_NULL(!failure);
  _DebugFilePath = ZIMMakePath(directory, "_HealingDbg.txt");
  _Container->SetDebugOutput(_DebugFilePath);

  const std::string line = std::string(84, '=') + "\n";
  ZIMQRXOutput file(_DebugFilePath, ZIMOpenMode::kCreate);
  file << line << line << "==================                Debug pour Healing                 ===============\n"
       << line << line;
}
