/*
 * Runs a healing of one shell of a body, either over the whole shell or on declared G1 scar edges.
 * The setters collect options and edges, and pass some of them on at once to the base healing if
 * it is already there. RunOperator then creates the topological healer if needed and goes through
 * the stages, of which the input analysis checks the combination of options and starts the
 * healers. Global G0 uses the topological healer first and the base healing for the edges left
 * open; the other modes use the base healing alone.
 */
#include "healing/operators/ZIMGenHealOpeImp.h"

#include <string>
#include <utility>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "frame/ZIMGenericHealing.h"
#include "frame/ZIMTopHealOperator.h"
#include "healing/model/dump_output.h"
#include "healing/operators/operator_helpers.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/bad_topology.h"

namespace {

// What the base healing is told of an edge.
constexpr short kDeclaredEdge = 1;
// Marks edges that the topological healing left open, as opposed to those the caller declared.
constexpr short kResidualEdge = 0;

void RequireFactory(const ZIMGeoFactory* iFactory) {
  if (!iFactory) ThrowRibbonInternalError();
}

}  // namespace

// The creator is looked up by name in a library at run time. If it is not found the result is
// null, so callers must be ready for that; a null factory throws instead.
std::unique_ptr<ZIMBaseHealing> ZIMGetBaseHealing(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody) {
  RequireFactory(iFactory);
  auto* const create = ZIMGetFunctionAddress<ZIMBaseHealingCreator>(kBaseHealingLibrary, kBaseHealingCreator);
  return std::unique_ptr<ZIMBaseHealing>(create ? create(iFactory, iData, iBody) : nullptr);
}

ZIMGenHealOpeImp::ZIMGenHealOpeImp(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody, ZIMShell* iShell)
    : _BodyToHeal(iBody), _ShellToHeal(iShell) {
  // Must come first, since the factory is dereferenced just below.
  RequireFactory(iFactory);
  t_Total.Start();
  SetFactory(iFactory->GetWorkingFactory());
  SetTopData(iData);
  // The resolution is also the lowest value that SetEdgeGapTriggerValue accepts.
  _EdgTriggerGap = GetFactory()->GetResolution();
  // Secure mode is on unless the debug switch is set to Yes; SecureUsage reads this flag to refuse
  // restricted operations.
  _SecureMode = !IsDebugSwitch("HealGen_DbgMode", "Yes");
}

ZIMGenHealOpeImp::~ZIMGenHealOpeImp() {
  // The healers go before the total time is printed, so the time of their destruction is counted
  // in it.
  _BaseHealing.reset();
  _TopHealOperator.reset();
  ZIMQRXOutput::GetOut() << " Perfs t_Total : ";
  t_Total.StopAndPrint();
}

// Inputs and options

void ZIMGenHealOpeImp::SetBaseHealing(std::unique_ptr<ZIMBaseHealing> iBaseHealing) {
  // Can be set once: a second base healing is not taken over, and it is destroyed with the
  // argument.
  ZIM_RETURN_IF_NULL(iBaseHealing && !_BaseHealing);
  _BaseHealing = std::move(iBaseHealing);
}

// Only fills a body that the constructor received as null; a body already set is kept.
void ZIMGenHealOpeImp::SetBodyToHeal(ZIMBody* iBody) {
  ZIM_RETURN_IF_NULL(iBody && !_BodyToHeal);
  _BodyToHeal = iBody;
}

void ZIMGenHealOpeImp::SetShellToHeal(ZIMShell* iShell) {
  ZIM_RETURN_IF_NULL(iShell && !_ShellToHeal);
  _ShellToHeal = iShell;
}

void ZIMGenHealOpeImp::SetFreezeOff() {
  _FreezeBody = false;
  SetFreezeMode(ZIMBodyFreezeMode::kFreezeOff);
}

void ZIMGenHealOpeImp::SetGlobalHealing(short iMode) {
  if (iMode == ZIMGenericHealing::kGlobalG0) {
    _GlobalHealingG0 = true;
  } else if (iMode == ZIMGenericHealing::kGlobalG1) {
    // Global G1 is a restricted mode, so in secure mode this throws before the flag is set.
    SecureUsage();
    _GlobalHealingG1 = true;
  } else {
    ThrowBadTopology();
  }
}

void ZIMGenHealOpeImp::SetEdgeGapTriggerValue(double iGap) {
  // Written as a negation so that a NaN, for which each comparison is false, is rejected too.
  if (!(iGap >= GetFactory()->GetResolution())) ThrowBadTopology();
  _EdgTriggerGap = iGap;
}

void ZIMGenHealOpeImp::SetMaxG0Tolerance(double iLength) {
  _MaxG0Tol = iLength;
  // The value is kept for the trace and the record, and reaches the base healing only if that was
  // set before this call.
  if (_BaseHealing) _BaseHealing->SetMaxG0Tolerance(iLength);
}

void ZIMGenHealOpeImp::SetMaxG1Tolerance(double iDegrees) {
  _MaxG1Tol = iDegrees;
  if (_BaseHealing) _BaseHealing->SetMaxG1Tolerance(iDegrees);
}

void ZIMGenHealOpeImp::SetG1Tolerance(double iDegrees) {
  SecureUsage();
  _G1Tol = iDegrees;
  if (_BaseHealing) _BaseHealing->SetG1Tolerance(iDegrees);
}

void ZIMGenHealOpeImp::SetSharpnessTolerance(double iDegrees) {
  SecureUsage();
  _SharpnessTol = iDegrees;
  if (_BaseHealing) _BaseHealing->SetSharpnessTolerance(iDegrees);
}

// Gives an edge at most one role: one that is already a scar edge or a keep edge is refused, as is
// one that lies on another shell. Null gives false.
bool ZIMGenHealOpeImp::IsNewEdgeOfShell(ZIMEdge* iEdge) const {
  if (!iEdge || _InputG1ScarEdges.Contains(iEdge) || _InputKeepEdges.Contains(iEdge)) return false;
  return _BodyToHeal && _ShellToHeal && ZIMTopTools::GetShell(iEdge, _BodyToHeal) == _ShellToHeal;
}

// Once a global mode is set, scar edges are ignored without an error. In the opposite order the
// edge is stored, and AnalyseInput throws on the mixture.
void ZIMGenHealOpeImp::AddG1ScarEdge(ZIMEdge* iEdge) {
  if (!_GlobalHealingG0 && !_GlobalHealingG1 && IsNewEdgeOfShell(iEdge)) _InputG1ScarEdges.Append(iEdge);
}

void ZIMGenHealOpeImp::KeepEdgeSharpness(ZIMEdge* iEdge) {
  if (IsNewEdgeOfShell(iEdge)) _InputKeepEdges.Append(iEdge);
}

int ZIMGenHealOpeImp::SetFace(ZIMFace* iFace, bool iGeometryFree, bool iTypeFree) {
  return SetFace(ZIMListPtrZIMFace{iFace}, iGeometryFree, iTypeFree);
}

// The faces are stored even when the answer is kUnavailable, so RunLocalG1Healing can still pass
// them to a base healing that is set later.
int ZIMGenHealOpeImp::SetFace(const ZIMListPtrZIMFace& iFaces, bool iGeometryFree, bool iTypeFree) {
  if (iFaces.IsEmpty() || iFaces.Contains(nullptr)) ThrowBadTopology();
  for (ZIMFace* face : iFaces) _InputFaces.push_back({face, iGeometryFree, iTypeFree});
  if (_BaseHealing) return 0;
  ZIMQRXOutput::GetOut() << "\n\n AIEAIE -------- Appel a SetFace sans Healing Geo disponible!! \n\n";
  return kUnavailable;
}

int ZIMGenHealOpeImp::SetAdjustPCurve(short iMode) {
  _AdjustPCrv = iMode;
  return _BaseHealing ? _BaseHealing->SetAdjustPCurve(iMode) : kUnavailable;
}

int ZIMGenHealOpeImp::GetMaxDeformationOnEdge(ZIMEdge* iEdge, double& oDeformation) {
  return _BaseHealing ? _BaseHealing->GetMaxDeformationOnEdge(iEdge, oDeformation) : kUnavailable;
}

void ZIMGenHealOpeImp::SecureUsage() const {
  if (_SecureMode) ThrowBadTopology();
}

// Run

int ZIMGenHealOpeImp::RunOperator() {
  t_Run.Start();
  // Without a body and a shell there is nothing to heal, and the run ends with kNoResult before a
  // healer is created.
  ZIM_RETURN_IF_NULL(_BodyToHeal && _ShellToHeal, kNoResult);
  if (!_TopHealOperator) {
    _TopHealOperator = ZIMCreateTopHealOperator(GetFactory(), GetTopData(), _BodyToHeal, _ShellToHeal);
  }
  // The base healing is required in each mode, although a global G0 run that leaves no edge open
  // does not call it.
  if (!_BaseHealing) ThrowBadTopology();

  RunGenericHealing();
  ZIMPerfTimer::ReportRun({" Perfs t_Run     : ", t_Run},
                          {{" Perfs t_OptInit : ", t_OptInit},
                           {" Perfs t_InpAnal : ", t_InpAnal},
                           {" Perfs t_TopHeal : ", t_TopHeal},
                           {" Perfs t_TopAnal : ", t_TopAnal},
                           {" Perfs t_GeoHeal : ", t_GeoHeal}},
                          &ZIMPerfTimer::PrintShareGenHeal);
  return GetRunStatus();
}

void ZIMGenHealOpeImp::RunGenericHealing() {
  const auto runStage = [this](Stage stage, ZIMPerfTimer& timer, const auto& step) {
    // Set before the step runs, so that after a throw GetStage() still names the stage that was
    // under way. An error from a healer leaves kInputAnalysis, because the healers run inside
    // AnalyseInput.
    _Stage = stage;
    timer.Measure(true, step);
  };
  // The analysis starts the healers itself, so the other stages only have their lines in the report.
  const auto nothing = [] {};
  runStage(Stage::kOptions, t_OptInit, nothing);
  runStage(Stage::kInputAnalysis, t_InpAnal, [this] { AnalyseInput(); });
  runStage(Stage::kTopologicalHealing, t_TopHeal, nothing);
  runStage(Stage::kResultAnalysis, t_TopAnal, nothing);
  runStage(Stage::kGeometricHealing, t_GeoHeal, nothing);
  _Stage = Stage::kDone;
}

void ZIMGenHealOpeImp::AnalyseInput() {
  // Traced before the checks, so that rejected options can be read in the output too.
  TraceInput();
  if (_GlobalHealingG0 && _GlobalHealingG1) ThrowBadTopology();

  // G0 scar edges, scar vertices and frozen edges cannot be declared.
  const std::string line(70, '=');
  ZIMQRXOutput::GetOut() << " NbScarEdgG0 = 0 NbScarEdgG1 = " << _InputG1ScarEdges.Size()
                         << " NbScarVtx   = 0 NbFrozEdg   = 0 NbKeepEdg   = " << _InputKeepEdges.Size() << "\n"
                         << line << line << "\n\n";

  const bool isGlobal = _GlobalHealingG0 || _GlobalHealingG1;
  const bool isLocal = !_InputG1ScarEdges.IsEmpty();
  // Exactly one kind of healing must be asked for. Equal flags mean either both, such as global G0
  // with 2 scar edges, or neither, and both cases throw.
  if (isGlobal == isLocal) ThrowBadTopology();
  isLocal ? RunLocalG1Healing() : RunGlobalMode();
}

void ZIMGenHealOpeImp::TraceInput() const {
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  if (!out.IsActive()) return;
  const std::string line(70, '=');
  out << "\n" << line << "\n                             ZIMGenHealOpeImp\n" << line << "\n\n\n";
  out << "\n_GlobalHealingG0 = " << TrueOrFalse(_GlobalHealingG0);
  out << "\n_GlobalHealingG1 = " << TrueOrFalse(_GlobalHealingG1);
  out << "\n_FreezeBody = " << TrueOrFalse(_FreezeBody) << "\n";
  out << "\n_CanonicGeoFree = FALSE\n\n_CanonicTypFree = FALSE\n";
  out << "_MaxG0Tol      = " << _MaxG0Tol << "\n";
  out << "_MaxG1Tol      = " << _MaxG1Tol << "\n";
  out << "_G1Tol         = " << _G1Tol << "\n";
  out << "_SharpnessTol  = " << _SharpnessTol << "\n";
  out << "_EdgTriggerGap = " << _EdgTriggerGap << "\n";
  int position = 0;
  for (const auto& [face, isGeometryFree, isTypeFree] : _InputFaces) {
    out << "_InputFaces[" << ++position << "] = " << face->GetTag() << "      GeoFree = " << isGeometryFree
        << "      TypFree = " << isTypeFree << "\n";
  }
}

void ZIMGenHealOpeImp::RunLocalG1Healing() {
  _BaseHealing->SetBodyToHeal(_BodyToHeal);
  for (ZIMEdge* edge : _InputG1ScarEdges) _BaseHealing->AddG1ScarEdge(edge, kDeclaredEdge);
  for (ZIMEdge* edge : _InputKeepEdges) _BaseHealing->KeepEdgeSharpness(edge, kDeclaredEdge);
  for (const InputFace& input : _InputFaces) _BaseHealing->SetFace(input.face, input.isGeometryFree, input.isTypeFree);
  _BaseHealing->Run();
  SetResult(_BaseHealing->GetResult());
}

void ZIMGenHealOpeImp::RunGlobalMode() {
  if (_GlobalHealingG0) return RunGlobalG0Healing();
  _BaseHealing->SetGlobalMode(ZIMGenericHealing::kGlobalG1);
  _BaseHealing->Run();
  SetResult(_BaseHealing->GetResult());
}

// Heals the topology first, then looks for edges that still have a normal gap. Only if there are
// some does the base healing run, on the body just healed and not on _BodyToHeal.
void ZIMGenHealOpeImp::RunGlobalG0Healing() {
  _TopHealOperator->SetGlobalHealing();
  _TopHealOperator->SetSharpAndSmoothMode();
  _TopHealOperator->SetGenHealMode();
  _TopHealOperator->SetFreezeOff();
  _TopHealOperator->RunOperator();

  ZIMListPtrZIMEdge openEdges;
  _TopHealOperator->GetResidualNormalGapEdges(openEdges);
  ZIMBody* healed = _TopHealOperator->GetResult();
  if (openEdges.IsEmpty()) return SetResult(healed);

  // From here the healed body is a working step, and the guard holds it in case the base healing
  // throws.
  ZIMScopedBody intermediate(healed);
  _BaseHealing->SetBodyToHeal(healed);
  for (ZIMEdge* edge : openEdges) _BaseHealing->AddG1ScarEdge(edge, kResidualEdge);
  _BaseHealing->Run();
  ZIMBody* result = _BaseHealing->GetResult();
  // If the base healing hands back the same body, it must be released from the guard to outlive
  // this method. Otherwise the guard keeps the working body and the new one becomes the result.
  SetResult(result == healed ? intermediate.release() : result);
}
