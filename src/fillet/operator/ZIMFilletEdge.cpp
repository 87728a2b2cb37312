/*
 * Starts a fillet on an edge chain: it takes an initial edge and its two faces from the ribbon,
 * builds the macro tool and a first blend rib, and tries a series of searches until one succeeds.
 * Init prepares this state and RunInitialisation runs the series, with _CurrentRib pointing to the
 * rib in use. The GetSupports overloads hand cells and orientations to a search, and
 * FindNextInitialEdge moves on to an edge not yet tried. Many other methods forward queries and
 * body changes to the ribbon, which is not owned and must outlive this object.
 */
#include "fillet/operator/ZIMFilletEdge.h"

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMCoveredBumper.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/variants/FilCstMacroTool.h"
#include "frame/ZIMBlendTopOp.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/utilities/package_sorting.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMWire.h"
#include "topology/sharpness.h"
#include "topops/ZIMFilletRadius.h"
#include "topops/ZIMTopPropagationEdge.h"

namespace {

/// The share of the edge at which the tolerant matching cuts it, by mode.
constexpr double kTolerantRatioMode1 = 0.9;
constexpr double kTolerantRatioOther = 0.1;

/// Walks the chain from iStart towards +1, then from iStart towards -1, and hands each edge met to iVisit, which
/// answers true to stop the walk. A walk ends at the end of the chain, or when it comes back to iStart. Answers whether
/// iVisit stopped it.
template <class Visit>
bool WalkChainFrom(ZIMEdgeRibbon& iRibbon, ZIMEdge* iStart, Visit&& iVisit) {
  // Bounds each walk in case it runs into a loop that never meets iStart: a chain of 3 edges
  // allows 5 steps per direction. On a closed chain both directions can meet the same edges, so
  // visitors keep their own list of edges seen.
  const int bound = iRibbon.GetMacroEdge() ? iRibbon.GetMacroEdge()->Size() + 2 : 2;
  for (const int direction : {+1, -1}) {
    ZIMEdge* edge = iStart;
    for (int step = 0; step < bound; ++step) {
      // Reset at each step so that faces of the previous edge cannot reach the visitor.
      ZIMFace* first = nullptr;
      ZIMFace* second = nullptr;
      edge = iRibbon.GetNextAuthorizedEdge(edge, direction, first, second);
      if (!edge || edge == iStart) break;
      if (iVisit(edge, first, second)) return true;
    }
  }
  return false;
}

/// The supports whose segmentation mode keeps them untrimmed get the matching relimitation mode.
void SetSupportRelimModes(const ZIMBlendParams& iParams, ZIMTopRibMacroTool& ioTool) {
  for (int support = 1; support <= 2; ++support) {
    const ZIMDynSegmentationMode mode = iParams.GetSegmentationMode(support);
    if (mode == ZIMDynSegmentationMode::kNoTrim)
      ioTool.SetSupportRelimMode(support, ZIMTopRibMacroTool::kNoTrimRelimMode);
    if (mode == ZIMDynSegmentationMode::kNoTrimKeepCuts)
      ioTool.SetSupportRelimMode(support, ZIMTopRibMacroTool::kNoTrimKeepCutsRelimMode);
  }
}

}  // namespace

// ---- Construction and running

ZIMFilletEdge::ZIMFilletEdge(ZIMEdgeRibbon* iRibbon, ZIMBody* iWorkingBody, ZIMQRXJournalList* iJournal)
    : ZIMRibInit(iJournal, iWorkingBody) {
  ZIM_RETURN_IF_NULL(iRibbon);
  _Ribbon = iRibbon;
  _SkinMode = iRibbon->IsOnSkinSupport();
  // Reads _Ribbon, so it must follow the assignment above. The answer is dropped; HasExternalSpine
  // judges later by the three fields.
  GetExternalSpine(_ExternalSpineBody, _ExternalSpineWire, &_ExternalSpineCells);
  SetOriginalBodies({iRibbon->GetInitialBody()});
}

ZIMFilletEdge::~ZIMFilletEdge() {
  // Comes before _Ribbon is cleared, since CleanUp also cleans the ribbon.
  ZIMFilletEdge::CleanUp();
  _Ribbon = nullptr;
  _InitialEdge = nullptr;
  _ExternalSpineBody = nullptr;
  _ExternalSpineWire = nullptr;
}

void ZIMFilletEdge::CleanUp() {
  for (ZIMListPtrZIMCell& supports : _AdjacentSupports) supports.RemoveAll();
  for (ZIMListPtrZIMTopRibSupport& supports : _SupportsFromRib) supports.RemoveAll();
  _CoveredBumpers.RemoveAll();
  DeleteSecondarySolutions();
  _PendingSecondarySolutions.RemoveAll();
  DeleteBoxExtensionTrials();
  if (_Ribbon) _Ribbon->CleanUp(_Journal);
  ZIMRibInit::CleanUp();
}

void ZIMFilletEdge::Isolate(bool iWiresOnly) {
  CheckIfAlive(_Ribbon);
  if (_Ribbon) _Ribbon->SetParting(nullptr);
  ZIMRibInit::Isolate(iWiresOnly);
}

// Answers false for a missing ribbon, a chain emptied by the parting, or when no search finds a
// start; an empty radius list or an incomplete face pair throws instead. The order is fixed: the
// faces, then the macro tool that reads them, then the rib that takes the tool.
bool ZIMFilletEdge::Init() {
  _OrientationTuning = true;
  ZIM_RETURN_IF_NULL(_Ribbon, false);
  ZIMListPtrZIMFilletRadius radii;
  _Ribbon->GetRadii(radii);
  if (radii.IsEmpty()) ThrowInternalError(kCodeImpossibleState);

  ZIMFace* firstFace = nullptr;
  ZIMFace* secondFace = nullptr;
  ZIMEdge* initialEdge = _Ribbon->GetInitEdge(firstFace, secondFace);
  if (!initialEdge) {
    // Having no initial edge is accepted only when the parting has emptied the ribbon; otherwise
    // the request is inconsistent.
    if (_Ribbon->IsEmptyBecauseOfParting()) return false;
    ThrowInternalError(kCodeImpossibleState);
  }
  ZIM_RETURN_IF_NULL(radii.First(), false);
  const double radius = radii.First()->GetRadius();
  _BoundingFaces.RemoveAll();
  if (firstFace) _BoundingFaces.Append(firstFace);
  if (secondFace) _BoundingFaces.Append(secondFace);
  if (_BoundingFaces.Size() != 2) ThrowInternalError(kCodeImpossibleState);
  // SwapSup gets the pair before the sides are recorded, so the order it leaves decides which face
  // is left (1) and which is right (2).
  _Ribbon->SwapSup(_BoundingFaces);
  SetLeftAdjCells(_BoundingFaces[1]);
  SetRightAdjCells(_BoundingFaces[2]);

  std::unique_ptr<FilCstMacroTool> macroTool = MakeMacroTool(initialEdge, radius);

  // Parameters that an append did not give are the defaults: no relimitation mode on the supports, no forced long
  // propagation and the circular section.
  ZIMBlendParams* params = GetSkinOptions();
  if (_SkinMode) SetSupportRelimModes(*params, *macroTool);
  // A plain pointer kept for the settings below, as the move on the next line leaves macroTool
  // empty; the object then belongs to _MacroTool.
  FilCstMacroTool* filletTool = macroTool.get();
  _MacroTool = std::move(macroTool);
  if (_Parting) filletTool->SetPartingElement(_Parting, kNoPartingTypes, kNoPartingTypes);
  filletTool->ForceFilletLongPropagation(params->GetFilletLongPropagation() == ZIMBlendParams::kLongPropagationForced);
  if (params->GetFilletSectionType() == ZIMBlendParams::kSectionConic)
    filletTool->SetSectionType(FilMacroTool::kConicSection, params->GetConicParameter());

  // Set before the searches run, because IsMatching and FindNextInitialEdge start from it.
  _InitialEdge = initialEdge;
  std::unique_ptr<ZIMBlendRib> ribbon = MakeBlendRib();
  // The address is taken before the move; _Ribs owns the rib and _CurrentRib only points to it.
  _CurrentRib = ribbon.get();
  _Ribs.Append(std::move(ribbon));
  if (ZIMFILTraceOn) Trace("ZIMFilletEdge:Init : Edge =", initialEdge->GetTag());
  return RunInitialisation();
}

std::unique_ptr<FilCstMacroTool> ZIMFilletEdge::MakeMacroTool(ZIMEdge* iInitialEdge, double iRadius) {
  // The convexity of the initial edge, about the matter of its shell, orients both supports.
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMTopSharpness sharpness;
  GetGlobalSharpness(config, iInitialEdge, _BoundingFaces[1], _BoundingFaces[2], sharpness, nullptr,
                     _Ribbon->GetInitialShell());
  // Anything but a convex edge, one without convexity included, gives -1, and both supports get
  // the same sign: a convex edge gives {+1, +1}.
  const int orientation = sharpness.convexity == kConvexEdge ? +1 : -1;
  const ZIMRawCollint orientations = {orientation, orientation};
  // Overwrites the true that Init set at its start: tuning remains only for an edge without
  // convexity, and only from that level on.
  _OrientationTuning =
      sharpness.convexity == kNoConvexity && HasLevel(ZIMQRXVersionLevel_Fillet_OrientationTuningForInitialisation,
                                                      config, "ZIMFilletEdge::Init orientation tuning");

  auto macroTool = std::make_unique<FilCstMacroTool>(config);
  ZIMBody* supportBody = _Ribbon->GetSupportBody();
  const ZIMListPtrZIMBody supportBodies = {supportBody, supportBody};
  ZIMDomain* shell = _Ribbon->GetInitialShell();
  const ZIMListPtrZIMDomain supportDomains = {shell, shell};
  // An error of the platform deletes the macro tool with its owner; every error goes on.
  macroTool->Set(iRadius, _Ribbon->GetRadiusType(), _Body, &supportBodies, &supportDomains, &orientations,
                 GetRibTopOp() ? GetRibTopOp()->GetAsBlendTopOp() : nullptr);
  macroTool->SetBlendInit(this);
  return macroTool;
}

// The order of attempts is a ranking: adjacent then non-adjacent faces without extension, the same
// two up to the maximum limits, a secondary solution, the non-adjacent search with its flag
// raised, and last the box extension. Each attempt runs only while nothing was found, so moving
// one changes which start is taken.
bool ZIMFilletEdge::RunInitialisation() {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const bool withMaxLimits = !HasLevel(ZIMQRXVersionLevel_Fillet_Initialisation_NoMaxLimits, config,
                                       "ZIMFilletEdge::RunInitialisation max limits");
  // A strategy run in a frame of its own may fail on the platform: the cascade then goes on.
  const auto tryFlushing = [](auto&& iStrategy) {
    try {
      return iStrategy();
    } catch (const ZIMError& error) {
      // Only an error that the filtered flush releases counts as a failed attempt; others leave
      // the function.
      if (!FilteredFlush(error)) throw;
      return false;
    }
  };

  bool found = AdjacentFacesInit(ZIMStartExtension::kNone, nullptr);
  // Runs whether or not the search succeeded, so that solutions it left pending are available to
  // the fallback below.
  AdoptPendingSecondarySolutions();
  if (!found) found = NonAdjacentFacesInit(false, ZIMStartExtension::kNone);
  if (!found) {
    found = AdjacentFacesInit(ZIMStartExtension::kUpToMaxLimits, nullptr);
    AdoptPendingSecondarySolutions();
  }
  if (!found && withMaxLimits)
    found = tryFlushing([&] { return NonAdjacentFacesInit(false, ZIMStartExtension::kUpToMaxLimits); });
  if (!found && !_SecondarySolutions.IsEmpty()) {
    ZIMBlendRib* adopted = GetSecondarySolution();
    found = adopted != nullptr;
    if (found) _CurrentRib = adopted;
  }
  if (!found) {
    ZIM_RETURN_IF_NULL(_MacroTool, false);
    // A variable tool skips both of these attempts.
    if (!_MacroTool->IsVariable()) {
      found = NonAdjacentFacesInit(true, ZIMStartExtension::kNone);
      if (!found && withMaxLimits && !_MacroTool->IsVariable())
        found = tryFlushing([&] { return NonAdjacentFacesInit(true, ZIMStartExtension::kUpToMaxLimits); });
    }
  }
  // Emptied before the box extension so that the test after it sees only solutions added since. An
  // adopted rib must have left the list by now, or _CurrentRib would point to a deleted object.
  DeleteSecondarySolutions();
  if (!found && !_BoxExtensionTrials.IsEmpty()) {
    found = TryWithBoxExtension();
    if (!found && !_SecondarySolutions.IsEmpty()) {
      ZIMBlendRib* adopted = GetSecondarySolution();
      found = adopted != nullptr;
      if (found) _CurrentRib = adopted;
    }
  }
  DeleteBoxExtensionTrials();
  if (ZIMFILTraceOn)
    Trace("ZIMFilletEdge:Init : Edge =", _InitialEdge ? _InitialEdge->GetTag() : 0, found ? " init OK " : " init KO ");
  return found;
}

// ---- Supports for the section search

void ZIMFilletEdge::GetSupports(ZIMRibStartSlots& oSupports, ZIMRawCollint& oOrientations) {
  ZIM_RETURN_IF_NULL(_CurrentRib && _MacroTool);
  oOrientations = _MacroTool->GetSupportOrientation();
  ZIMListPtrZIMFace& faces = GetBoundingFaces();
  // Refilled on each call, because FindNextInitialEdge may have changed the faces since the last
  // one.
  for (ZIMListPtrZIMCell& supports : _AdjacentSupports) supports.RemoveAll();
  if (faces.Size() >= 1) _AdjacentSupports[0].Append(faces[1]);
  if (faces.Size() >= 2) _AdjacentSupports[1].Append(faces[2]);
  // A slot is appended for each support even when its list is empty, so the slots keep their
  // places: left first, right second.
  for (const ZIMListPtrZIMCell& supports : _AdjacentSupports) oSupports.Append(ZIMRibStartList(supports));
  // The support cells hold every cell handed to the section search, the adjacent faces included.
  if (HasLevel(ZIMQRXVersionLevel_Fillet_KeepEdgeInitCorrection, GetSoftwareConfiguration(),
               "ZIMFilletEdge::GetSupports")) {
    // From this level on IsInitCell looks in these lists, so without this step it would not
    // recognise the adjacent faces as start cells.
    _LeftSupportCells.AppendMissing(_AdjacentSupports[0]);
    _RightSupportCells.AppendMissing(_AdjacentSupports[1]);
  }
}

void ZIMFilletEdge::GetSupports(ZIMRibStartSlots& oSupports, ZIMRawCollint& oOrientations, ZIMBlendRib* iTrial) {
  ZIM_RETURN_IF_NULL(iTrial && iTrial->GetMacroTool());
  oOrientations = iTrial->GetMacroTool()->GetSupportOrientation();
  for (ZIMListPtrZIMTopRibSupport& supports : _SupportsFromRib) supports.RemoveAll();
  GetSupportsFromRib(oSupports, iTrial);
}

void ZIMFilletEdge::GetSupports(const ZIMListPtrZIMCell* iLeftCells, const ZIMListPtrZIMCell* iRightCells,
                                ZIMRibStartSlots& oSupports, ZIMRawCollint& oOrientations) {
  ZIM_RETURN_IF_NULL(_MacroTool && iLeftCells && iRightCells);
  // Each cell is checked before anything is written, so a null one leaves both outputs unchanged.
  for (const ZIMListPtrZIMCell* cells : {iLeftCells, iRightCells})
    for (ZIMCell* cell : *cells) ZIM_RETURN_IF_NULL(cell);
  oOrientations = _MacroTool->GetSupportOrientation();
  oSupports.Append(ZIMRibStartList(*iLeftCells));
  oSupports.Append(ZIMRibStartList(*iRightCells));
}

// ---- The initial edge and the faces tried

ZIMListPtrZIMFace& ZIMFilletEdge::GetBoundingFaces() {
  // Runs SwapSup on the stored list at each call and hands out that list itself, so a caller's
  // change reaches the member.
  if (_Ribbon) _Ribbon->SwapSup(_BoundingFaces);
  return _BoundingFaces;
}

// True means that the chain is exhausted, false that a new edge and its faces are in place. On an
// open chain a-b-c-d begun at b, successive calls move to c, then d, then a, and the fourth
// answers true.
bool ZIMFilletEdge::FindNextInitialEdge(int& /*ioTrial*/) {
  ZIMEdge* current = _InitialEdge;
  _TriedInitialEdges.AppendIfAbsent(current);
  ZIMEdge* candidate = nullptr;
  ZIMListPtrZIMFace candidateFaces;
  if (_Ribbon && current) {
    WalkChainFrom(*_Ribbon, current, [&](ZIMEdge* iEdge, ZIMFace* iFirst, ZIMFace* iSecond) {
      if (_TriedInitialEdges.Contains(iEdge)) return false;
      candidate = iEdge;
      if (iFirst) candidateFaces.Append(iFirst);
      if (iSecond) candidateFaces.Append(iSecond);
      return true;
    });
  }
  const bool recordsLast = HasLevel(ZIMQRXVersionLevel_Fillet_KeepEdgeInitCorrection, GetSoftwareConfiguration(),
                                    "ZIMFilletEdge::FindNextInitialEdge");
  if (!candidate) {
    if (recordsLast && _BoundingFaces.Size() == 2) SetLeftAndRightAdjCells(_BoundingFaces[1], _BoundingFaces[2]);
    return true;
  }
  // Must come before _BoundingFaces is replaced, or the old pair would be lost unrecorded.
  if (_BoundingFaces.Size() == 2) SetLeftAndRightAdjCells(_BoundingFaces[1], _BoundingFaces[2]);
  if (candidateFaces.Size() != 2) ThrowInternalError(kCodeImpossibleState);
  _BoundingFaces = candidateFaces;
  _InitialEdge = candidate;
  return false;
}

int ZIMFilletEdge::SetLeftAndRightAdjCells(ZIMCell* iFirst, ZIMCell* iSecond) {
  // How many of the two are known on the other side only.
  int crossed = 0;
  // With A known left and B known right, the pair (B, C) counts 1 and is recorded crossed, C left
  // and B right. The pair (B, A) counts 2: both are already known the other way round, and nothing
  // is recorded.
  if (_RightAdjCells.Contains(iFirst) && !_LeftAdjCells.Contains(iFirst)) ++crossed;
  if (_LeftAdjCells.Contains(iSecond) && !_RightAdjCells.Contains(iSecond)) ++crossed;
  if (crossed == 0) {
    SetLeftAdjCells(iFirst);
    SetRightAdjCells(iSecond);
    return kRecordedAsGiven;
  }
  if (crossed == 1) {
    SetLeftAdjCells(iSecond);
    SetRightAdjCells(iFirst);
    return kRecordedCrossed;
  }
  return kNotRecorded;
}

// ---- The request

int ZIMFilletEdge::IsInitCell(ZIMCell* iCell) {
  // Callers can rely only on zero or non-zero: this branch answers 1 or 0, the older one a
  // position in the left or the right list, counted from 1.
  if (HasLevel(ZIMQRXVersionLevel_Fillet_KeepEdgeInitCorrection, GetSoftwareConfiguration(),
               "ZIMFilletEdge::IsInitCell"))
    return _LeftSupportCells.Contains(iCell) || _RightSupportCells.Contains(iCell) ? 1 : 0;
  if (const int position = _LeftAdjCells.Locate(iCell)) return position;
  return _RightAdjCells.Locate(iCell);
}

void ZIMFilletEdge::GetListOfInitCells(ZIMListPtrZIMCell& ioCells) {
  ZIMTopPropagationEdge* propagation = _Ribbon ? _Ribbon->GetSA() : nullptr;
  ZIM_RETURN_IF_NULL(propagation);
  ioCells.Append(propagation->GetSideOneFaces());
  ioCells.Append(propagation->GetSideTwoFaces());
}

ZIMShell* ZIMFilletEdge::GetInitialShell() {
  if (!_Ribbon) ThrowInternalError(kCodeBadArgument);
  return _Ribbon->GetInitialShell();
}

// Answers the ribbon's support body, whereas GetAllInitialBodies appends its initial body.
ZIMBody* ZIMFilletEdge::GetInitialBody() {
  if (!_Ribbon) ThrowInternalError(kCodeBadArgument);
  return _Ribbon->GetSupportBody();
}

void ZIMFilletEdge::GetAllInitialBodies(ZIMListPtrZIMBody& ioBodies) {
  if (!_Ribbon) ThrowInternalError(kCodeBadArgument);
  ioBodies.Append(_Ribbon->GetInitialBody());
}

void ZIMFilletEdge::GetAllCellsToWatch(ZIMListPtrZIMCell& ioCells, ZIMBody* iBody) {
  if (!_Ribbon) ThrowInternalError(kCodeBadArgument);
  ZIMRibInit::GetAllCellsToWatch(ioCells, iBody);
  if (ZIMListPtrZIMEdge* chain = _Ribbon->GetMacroEdge()) ioCells.Append(*chain);
  ZIMListPtrZIMEdge keepEdges;
  GetKeepEdges()->Read(keepEdges);
  ioCells.Append(keepEdges);
}

double ZIMFilletEdge::GetRadius() {
  if (!_Ribbon) ThrowInternalError(kCodeBadArgument);
  ZIMListPtrZIMFilletRadius radii;
  _Ribbon->GetRadii(radii);
  if (radii.IsEmpty()) ThrowInternalError(kCodeBadArgument);
  ZIM_RETURN_IF_NULL(radii.First(), 0.);
  return radii.First()->GetRadius();
}

bool ZIMFilletEdge::IsEmptyBecauseOfParting() {
  ZIM_RETURN_IF_NULL(_Ribbon, false);
  return _Ribbon->IsEmptyBecauseOfParting();
}

bool ZIMFilletEdge::HasExternalSpine() const {
  return _ExternalSpineBody && _ExternalSpineWire && !_ExternalSpineCells.IsEmpty();
}

bool ZIMFilletEdge::GetExternalSpine(ZIMBody*& oBody, ZIMWire*& oWire, ZIMListPtrZIMCell* oCells) {
  ZIM_RETURN_IF_NULL(_Ribbon, false);
  oBody = _Ribbon->GetExternalSpine();
  oWire = _Ribbon->GetExternalSpineWire();
  if (!oBody) return false;
  if (_Ribbon->GetGeomToolType() != ZIMBlendParams::kToolExternalSpine) ThrowInternalError(kCodeNotImplemented);
  if (!oWire) {
    ZIMListPtrZIMDomain wires;
    oBody->GetAllDomains(1, 1, wires);
    if (wires.IsEmpty()) {
      // Both outputs go back to null so that a false answer does not leave a body without its
      // wire.
      oBody = nullptr;
      oWire = nullptr;
      return false;
    }
    oWire = ZIMCast<ZIMWire>(wires.First());
    if (!oWire) {
      oBody = nullptr;
      return false;
    }
  }
  const ZIMListPtrZIMEdge edges = oWire->GetEdges();
  if (edges.Size() != 1) ThrowInternalError(kCodeImpossibleState);
  if (oCells) {
    oCells->RemoveAll();
    oCells->Append(edges.First());
  }
  return true;
}

bool ZIMFilletEdge::IsMatching(ZIMTopRibNuplet* iNuplet, ZIMEdge** oEdge, bool* /*oFlag*/) {
  ZIM_RETURN_IF_NULL(iNuplet, false);
  if (!_InitialEdge) ThrowInternalError(kCodeBadArgument);
  // A nuplet flagged kSolOut matches no edge. The distance serves the call alone and is dropped.
  const auto matches = [&](ZIMEdge* iEdge) {
    if (iNuplet->GetGlobalSolType() & kSolOut) return false;
    double distance = ZIMdoubleMax;
    return iNuplet->EdgeMatching(iEdge, distance, distance);
  };
  if (matches(_InitialEdge)) {
    if (oEdge) *oEdge = _InitialEdge;
    return true;
  }
  if (!_Ribbon) ThrowInternalError(kCodeBadArgument);
  // Starts with the initial edge, just tested, and keeps an edge met from both directions of a
  // closed chain from being tested twice.
  ZIMListPtrZIMEdge tested = {_InitialEdge};
  ZIMEdge* found = nullptr;
  WalkChainFrom(*_Ribbon, _InitialEdge, [&](ZIMEdge* iEdge, ZIMFace*, ZIMFace*) {
    if (!tested.AppendIfAbsent(iEdge)) return false;
    if (!matches(iEdge)) return false;
    found = iEdge;
    return true;
  });
  // Written on a match only, so callers preset their pointer, as the overload below does.
  if (found && oEdge) *oEdge = found;
  return found != nullptr;
}

bool ZIMFilletEdge::IsMatching(ZIMTopRibNuplet* iNuplet, int iMode) {
  ZIMEdge* edge = nullptr;
  // The plain match picks the edge first; the tolerant one then tests that same edge, with the
  // ratio 0.9 for mode 1 and 0.1 for every other mode.
  if (!IsMatching(iNuplet, &edge, nullptr) || !edge) return false;
  double distance = ZIMdoubleMax;
  ZIMMathBox box;
  double measure = 0.;
  const double ratio = iMode == 1 ? kTolerantRatioMode1 : kTolerantRatioOther;
  return iNuplet->EdgeMatching(edge, distance, distance, ratio, box, measure, false);
}

// ---- Following the body

void ZIMFilletEdge::Update(ZIMQRXJournalList* iJournal) {
  if (_Ribbon) _Ribbon->Update(iJournal);
}

void ZIMFilletEdge::Update(ZIMBody* iBody, ZIMDomain* iDomain, ZIMQRXJournalList* iJournal, ZIMCellHashTable* iCells,
                           ZIMQRXJournalList* iOtherJournal) {
  ZIMRibInit::Update(iBody, iDomain, iJournal, iCells, iOtherJournal);
  if (_Ribbon) _Ribbon->Set(iBody, iJournal, iCells);
}

void ZIMFilletEdge::UpdateWithNewBody(ZIMBody* iOld, ZIMBody* iNew, ZIMQRXJournalList* iJournal,
                                      ZIMQRXJournalList* iSecondJournal, ZIMQRXJournalList* iThirdJournal) {
  ZIMRibInit::UpdateWithNewBody(iOld, iNew, iJournal, iSecondJournal, iThirdJournal);
  if (_Ribbon) _Ribbon->UpdateWithNewBody(iOld, iNew, iJournal, iSecondJournal, iThirdJournal);
}

void ZIMFilletEdge::UpdateInputBody(ZIMBody* iBody) {
  ZIMRibInit::UpdateInputBody(iBody);
  if (_Ribbon) _Ribbon->UpdateInputBody(iBody);
}

void ZIMFilletEdge::UpdateSupports(ZIMListPtrZIMBody* iOldBodies, ZIMBody* iNewBody, ZIMListPtrZIMDomain* iOldDomains,
                                   ZIMListPtrZIMDomain* iNewDomains) {
  if (!_Ribbon) return;
  if (iOldBodies && iOldBodies->Contains(_Ribbon->GetSupportBody())) _Ribbon->SetSupportBody(iNewBody);
  if (!iOldDomains || !iNewDomains) return;
  // The two lists correspond by position: a shell found second among the old domains takes the
  // second new one. Position 0 means not found, and a new list that is too short leaves the shell
  // as it is: with {d1, d2} against {n1}, d2 stays.
  const int position = iOldDomains->Locate(static_cast<ZIMDomain*>(_Ribbon->GetInitialShell()));
  if (position != 0 && position <= iNewDomains->Size())
    _Ribbon->SetInitialShell(ZIMCast<ZIMShell>((*iNewDomains)[position]));
}

void ZIMFilletEdge::UpdateParting(ZIMParting* iParting) {
  ZIMRibInit::UpdateParting(iParting);
  if (_Ribbon) _Ribbon->SetParting(iParting);
}

// ---- Private steps

std::unique_ptr<ZIMBlendRib> ZIMFilletEdge::MakeBlendRib() const {
  // The rib is given a plain pointer to the tool, which _MacroTool goes on owning. Without ribbon
  // the propagation is minimal.
  return std::make_unique<ZIMBlendRib>(
      ToBlendMacroTool(_MacroTool.get()),
      _Ribbon ? _Ribbon->GetPropagationMode() : ZIMBody::ZIMPropagationTypePr3::kMinimal, _PropagationMode);
}

void ZIMFilletEdge::AdoptPendingSecondarySolutions() {
  // Moving transfers the ownership; what RemoveAll then drops are emptied pointers, not ribs.
  for (std::unique_ptr<ZIMBlendRib>& ribbon : _PendingSecondarySolutions) _SecondarySolutions.Append(std::move(ribbon));
  _PendingSecondarySolutions.RemoveAll();
}

void ZIMFilletEdge::DeleteSecondarySolutions() { _SecondarySolutions.RemoveAll(); }

void ZIMFilletEdge::DeleteBoxExtensionTrials() { _BoxExtensionTrials.RemoveAll(); }
