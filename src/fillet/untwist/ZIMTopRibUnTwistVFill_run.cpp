// The fill of one twisted zone: its life, the choice between the reconfigured ribbon, the straight ribbons and the
// fill across the zone, and the edges it hands on.

#include <memory>
#include <set>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeFilletRibbon.h"
#include "fillet/untwist/ZIMTopRibUnTwistVFill.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/end_cuttings.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"

// ---- Life ---------------------------------------------------------------------------------------------------------

ZIMTopRibUnTwistVFill::ZIMTopRibUnTwistVFill(ZIMBlendRib* iRib, short iSide, ZIMShell* iShell, ZIMShell* iFillShell,
                                             int iFirstNuplet, int iLastNuplet, ZIMSupContact* iContacts,
                                             int iSmoothSupport, bool iInnerFlag, ZIMFillFunction iFillFunction,
                                             bool iInnerTwistFill, ZIMQRXJournalList* iJournal)
    : _Rib(iRib),
      _Side(iSide),
      _Shell(iShell),
      _FillShell(iFillShell),
      _FirstNuplet(iFirstNuplet),
      _LastNuplet(iLastNuplet),
      _Contacts(iContacts),
      _SmoothSupport(iSmoothSupport),
      _InnerFlag(iInnerFlag),
      _FillFunction(iFillFunction),
      _InnerTwistFill(iInnerTwistFill),
      _Journal(iJournal) {
  // An early exit leaves the macro tool, body and factory unread, which is why Run tests _Rib and
  // _MacroTool before it starts.
  ZIM_RETURN_IF_NULL(iRib && iShell && iFillShell);
  _MacroTool = ToBlendMacroTool(iRib->GetMacroTool());
  ZIM_RETURN_IF_NULL(_MacroTool);
  _CreationBody = _MacroTool->GetCreationBody();
  _Factory = _CreationBody->GetFactory();
  _Level = GetQRXLevel(_MacroTool->GetSoftwareConfiguration(), "ZIMTopRibUnTwistVFill");
}

ZIMTopRibUnTwistVFill::~ZIMTopRibUnTwistVFill() {
  // Removing faces and cells may fail on a broken body; a destructor lets that go.
  try {
    // These need the ribbons and the body, so they come before the members are emptied. The first
    // error skips the rest of this block, but the releases and lists below are still handled.
    CleanStraightRibs();
    CleanReconfigRib();
    if (_SpineRibbon || _SpineWire) CleanVariableRadiusData();
    CleanCircRib();
  } catch (const ZIMError&) {
  }
  _FillSupports.clear();
  // Each entry answers one AddRef made in MakeCircularRib or CollectRibBorders, so an object
  // entered twice is released twice.
  for (ZIMGeometry* kept : _KeptGeometry)
    if (kept) kept->Release();
  _KeptGeometry.RemoveAll();
  ClearFillEdges();
  _NewEdges.RemoveAll();
  _NewFaces.RemoveAll();
  _NewSupports.RemoveAll();
  _SplittingEdges.RemoveAll();
  _SplittingFaces.RemoveAll();
  _SplittingSides.RemoveAll();
  _Rib = nullptr;
  _Shell = _FillShell = nullptr;
  _Contacts = nullptr;
  _Journal = nullptr;
}

// ---- Getters ------------------------------------------------------------------------------------------------------

short ZIMTopRibUnTwistVFill::GetSideFillEdges(int iSide, ZIMListPtrZIMEdge& ioEdges) const {
  if (iSide < 0 || iSide >= kSides) ThrowInternalError(kCodeBadSide);
  // Adds to the caller's list without emptying it. The single orientation returned for the whole
  // side is that of the edge which CollectRibBorders took last.
  for (ZIMEdge* edge : _SideEdges[iSide]) ioEdges.Append(edge);
  return _SideOrientation[iSide];
}

void ZIMTopRibUnTwistVFill::GetFillEdgesForRlm(ZIMListPtrZIMEdge& ioEdges, ZIMListPtrZIMCell& ioCells,
                                               ZIMListPtrZIMTopRibSupport* ioSupports) const {
  // New border edges come before fill edges in all the lists, so that edges, cells and supports
  // match by position; a cell may be null. The supports are only lent: the fill supports belong to
  // this object and end with it or with the next ClearFillEdges.
  for (ZIMEdge* edge : _NewEdges) ioEdges.Append(edge);
  for (ZIMFace* face : _NewFaces) ioCells.Append(face);
  if (ioSupports)
    for (ZIMTopRibSupport* support : _NewSupports) ioSupports->Append(support);
  for (ZIMEdge* edge : _FillEdges) ioEdges.Append(edge);
  for (ZIMCell* cell : _FillCells) ioCells.Append(cell);
  if (ioSupports)
    for (const std::unique_ptr<ZIMTopRibSupport>& support : _FillSupports) ioSupports->Append(support.get());
}

int ZIMTopRibUnTwistVFill::GetOtherRollingSupport(ZIMTopRibMacroTool* iMacroTool, int iSupport) {
  // With rolling supports at positions 1 and 3, support 1 gives 3 and support 3 gives 1, while 2
  // throws. A null macro tool gives 0.
  if (!iMacroTool) return 0;
  const int first = iMacroTool->GetPosRolling(1);
  const int last = iMacroTool->GetPosRolling(iMacroTool->GetNbRollingSupp());
  if (iSupport == first) return last;
  if (iSupport == last) return first;
  ThrowInternalError(kCodeUndeterminedValue);
}

// ---- Run ----------------------------------------------------------------------------------------------------------

void ZIMTopRibUnTwistVFill::Run() {
  if (!_Rib || !_MacroTool) return;
  if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Start processing...");
  // _SmoothSupport carries either a support number or one of the special twist kinds; only a
  // support number leads to the reconfiguration.
  switch (_SmoothSupport) {
    case ZIMBlendGeoNuplet::kTwistOther: _FailureType = kUnspecifiedTwistNotSupportedYet; break;
    case ZIMBlendGeoNuplet::kTwistInner: RunInnerTwist(); break;
    case ZIMBlendGeoNuplet::kTwistFlat: _FailureType = kFoldingTwistNotSupportedYet; break;
    default: RunReconfiguration(); break;
  }
  // After a failure the sections keep their twisted marks.
  if (_FailureType != kSuccess) return;
  MarkZoneUntwisted();
}

void ZIMTopRibUnTwistVFill::RunInnerTwist() {
  // An inner twist has no smoothed support to rebuild a ribbon on, so the fill is the only way,
  // and it needs both the function and the permission.
  if (!_FillFunction || !_InnerTwistFill) {
    _FailureType = kFillRequiredButNotAvailable;
    return;
  }
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  // The local fill depends on two levels: the first allows it, and from the second on _InnerFlag
  // must be set too.
  bool local = HasLevel(ZIMQRXVersionLevel_Fillet_LocalInnerTwist, config,
                        "ZIMTopRibUnTwistVFill::Run according to LocalInnerTwist");
  if (HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR16SP1, config,
               "ZIMTopRibUnTwistVFill::Run according to Fillet_UnTwistR16SP1"))
    local = local && _InnerFlag;
  ZIMQRXJournalList* partingJournal = nullptr;
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R16SP2, config, "ZIMTopRibUnTwistVFill::Run according to Fillet_R16SP2") &&
      _MacroTool->GetPartingElement())
    partingJournal = _MacroTool->GetPartingElement()->GetPartingJournal();
  if (ExportRibByFill(_Rib, _FirstNuplet, _LastNuplet, _CreationBody, _FillShell, _FillFunction, _Journal,
                      partingJournal, true, local, nullptr, nullptr, nullptr, &_FailureType)) {
    _FailureType = kSuccess;
    _FillFunctionUsed = true;
  }
}

void ZIMTopRibUnTwistVFill::RunReconfiguration() {
  // Both ways below read the support body, domain and partner set here.
  PrepareSupports();
  TryReconfiguredRib();
  // The result of the try is read from _FailureType, not from its return value. Some of its exits
  // leave that member alone, so it must not hold kSuccess beforehand.
  if (_FailureType != kSuccess) RunFallback();
  if (_FailureType != kSuccess) return;
  DestroyInnerTrackEdges();
  if (GetTraceOption()) Trace("ZIMTopRibUnTwist: UnTwist Done.");
}

void ZIMTopRibUnTwistVFill::PrepareSupports() {
  _SupportBody = _MacroTool->GetSupportBody(_SmoothSupport);
  _SupportDomain = _MacroTool->GetSupportDomain(_SmoothSupport);
  _OtherRolling = GetOtherRollingSupport(_MacroTool, _SmoothSupport);
  // The other border of the blend surface that the smoothed support borders.
  for (int surface = 1; surface <= _MacroTool->GetNbSurface(); ++surface) {
    int left = 0;
    int right = 0;
    _MacroTool->GetSurfBrdr(surface, left, right);
    // A blend surface with borders 1 and 2 gives partner 1 for a smoothed support 2. If several
    // surfaces touch the support, the first one decides.
    if (left == _SmoothSupport) {
      _PartnerSupport = right;
      return;
    }
    if (right == _SmoothSupport) {
      _PartnerSupport = left;
      return;
    }
  }
  ThrowInternalError(kCodeUndeterminedValue);
}

bool ZIMTopRibUnTwistVFill::TryReconfiguredRib() {
  if (!SearchInitialization()) return false;
  // Uses the normals, signs and radius that the search has just stored, and settles _ZipPath
  // before the ribbon is built.
  CheckPlanarZip();
  // When the start is not level, the ribbon leaves the zone at the side that is behind, so the
  // splitting edges come from there: up to border 0 if side 1 is ahead, otherwise from border 1 to
  // the ribbon's end.
  if (!_Synchronous) {
    if (_SideAhead == 1)
      CollectSplittingEdges(_Rib->GetStartOfRib(), _BorderNuplet[0]);
    else
      CollectSplittingEdges(_BorderNuplet[1], _Rib->GetEndOfRib());
  }
  // If no spine can be made for the varying radius, the ribbon is still attempted with a constant
  // one.
  if (_VariableRadius && !ComputeVariableRadiusSpine()) _VariableRadius = false;
  if (!LoopOnCandidates()) return false;
  if (!_ReconfigRib || !_ReconfigMacroTool) return false;
  ComputeFillEdgesForRlm();

  // Without a zip the ribbon's skin is not exported; its two borders go straight to the fill.
  if (!_ZipPath) {
    CollectRibBorders(0, _ReconfigRib.get(), _ReconfigMacroTool->GetPosRolling(1));
    CollectRibBorders(1, _ReconfigRib.get(), _ReconfigMacroTool->GetPosRolling(2));
    if (FillZone())
      _FailureType = kSuccess;
    else
      CleanReconfigRib();
    return _FailureType == kSuccess;
  }
  ZipOrFillReconfiguredSkin();
  return _FailureType == kSuccess;
}

bool ZIMTopRibUnTwistVFill::LoopOnCandidates() {
  const int other = 1 - _SideAhead;
  // The vertex where the circular ribbon ended, read anew after each run, which may have moved it.
  auto circularEnd = [this]() -> ZIMVertex* {
    // Asks the ribbon again at every call, as a stored pointer could name a vertex that is no
    // longer its end.
    ZIMTopRibNuplet* last = _CircRib ? _CircRib->GetEndNuplet(kForward) : nullptr;
    return last ? last->GetEndVertex(kAtEnd, 1) : nullptr;
  };
  for (;;) {
    bool succeeded = false;
    for (;;) {
      if (GetTraceOption())
        Trace("ZIMTopRibUnTwist: Start Reconfig Rib. Synchronous=", _Synchronous ? 1 : 0,
              " Variable Radius=", _VariableRadius ? 1 : 0, "...");
      // Notes before the run whether the start is the circular ribbon's end, because the
      // comparison could fail once the run has moved that end.
      const bool fromCircularEnd = _CircRib && _StartVertex[other] && _StartVertex[other] == circularEnd();
      succeeded = RunReconfigRib();
      if (fromCircularEnd && _CircRib) _StartVertex[other] = circularEnd();
      if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Reconfig Rib OK = ", succeeded ? 1 : 0);
      if (succeeded) break;
      CleanReconfigRib();
      ++_Candidate;
      // Candidates count from 1 to Size. With two of them and a start at 1, the second is tried
      // next and the step to 3 ends the pass; with none, the first failure ends it.
      if (_Candidate > _CandidateEdges.Size()) {
        _Candidate = 0;
        break;
      }
      _BorderEdge[other] = _CandidateEdges[_Candidate];
      _BorderFaceOfBlend[other] = _CandidateFaces[_Candidate];
    }
    if (succeeded) return true;
    if (!_VariableRadius) return false;
    // A variable radius that failed is tried once more as a constant one, from the border tried last.
    _VariableRadius = false;
  }
}

void ZIMTopRibUnTwistVFill::ZipOrFillReconfiguredSkin() {
  auto journal = std::make_unique<ZIMQRXJournalList>(_MacroTool->GetSoftwareConfiguration());
  ZIMTopologicalOperator* topOp = _MacroTool->GetTopologicalOperator(_CreationBody, journal.get());
  topOp->SetEdgeReporting(true);
  topOp->SetFaceReporting(true);
  topOp->SetVertexReporting(true);
  // The operator must not keep the private journal beyond it.
  struct JournalRelease {
    ZIMBlendMacroTool* macroTool;
    ZIMBody* body;
    // Since release is declared after journal, it is destroyed first: the operator lets go of the
    // private journal while that still exists, on an early return or an exception too.
    ~JournalRelease() { macroTool->GetTopologicalOperator(body, nullptr); }
  } release{_MacroTool, _CreationBody};

  _ReconfigRib->ExportSkinBlend(_FillShell, journal.get(), 1, false, ZIMTopRibPropagation::kNormal, _FillFunction);
  _ReconfigRib->RemoveUnusedNuplets(ZIMTopRib::kBothWays, true, true);
  _FillFunctionUsed = _ReconfigRib->IsUntwistFillFunctionUsed();
  if (!CheckReconfigRibInit()) {
    // ExportSkinBlend has already put faces in the fill shell; without this flag CleanReconfigRib
    // would drop the ribbon and leave them there.
    _FacesCreated = true;
    CleanReconfigRib();
    return;
  }
  // Comes after the check of the start, so that the events of a ribbon refused there stay in the
  // private journal.
  journal->Duplicate(_Journal);
  CollectRibBorders(0, _ReconfigRib.get(), _ReconfigMacroTool->GetPosRolling(1));
  CollectRibBorders(1, _ReconfigRib.get(), _ReconfigMacroTool->GetPosRolling(2));
  // A ribbon that is still twisted is not zipped, and a zip that fails falls through to the fill,
  // with the same borders collected above.
  if (!_ReconfigRib->IsTwisted() && ZipReconfigRib()) {
    _FailureType = kSuccess;
  } else if (FillZone()) {
    _FailureType = kSuccess;
  } else {
    _FacesCreated = true;
    CleanReconfigRib();
  }
}

void ZIMTopRibUnTwistVFill::RunFallback() {
  if (!_FillFunction) {
    _FailureType = kFillRequiredButNotAvailable;
    return;
  }
  // The failed try may have moved the start to a circular ribbon's end; the straight ribbons need
  // the zone's own borders again.
  if (!InitZoneBorders()) {
    _FailureType = kConfigurationNotSupportedYet;
    return;
  }
  if (!RunStraightRibs()) {
    CleanCircRib();
    return;
  }
  // Makes ComputeFillEdgesForRlm read the zone's own tracks, and makes DestroyInnerTrackEdges
  // spare them on the smoothed support.
  _DefaultInit = true;
  CleanCircRib();
  ComputeFillEdgesForRlm();
  if (FillZone())
    _FailureType = kSuccess;
  else
    CleanStraightRibs();
}

void ZIMTopRibUnTwistVFill::MarkZoneUntwisted() {
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_WithParting_JournalCorrection, _MacroTool->GetSoftwareConfiguration(),
                "ZIMTopRibUnTwistVFill::Run according to Fillet_WithParting_JournalCorrection"))
    return;
  // Follows neighbours instead of counting indices up, since a zone on a closed ribbon may run
  // past its last index to the first.
  int index = _FirstNuplet;
  for (int walked = 0; index != 0 && walked < _Rib->GetSize(); ++walked) {
    if (auto* nuplet = ToBlendNuplet(_Rib->GetNuplet(index))) nuplet->SetTwisted(ZIMBlendNuplet::kNotTwisted);
    if (index == _LastNuplet) break;
    index = _Rib->GetAdjacentNupletIndex(kForward, index, true);
  }
}

// ---- Edges of the fill --------------------------------------------------------------------------------------------

void ZIMTopRibUnTwistVFill::ClearFillEdges() {
  // Edges, cells, flags and supports form one table by position, so they are emptied together; the
  // supports are clones, which are destroyed here.
  _FillEdges.RemoveAll();
  _FillCells.RemoveAll();
  _FillFlags.RemoveAll();
  _FillSupports.clear();
}

void ZIMTopRibUnTwistVFill::ComputeFillEdgesForRlm() {
  ClearFillEdges();
  if (!_DefaultInit && _CircRib) {
    TakeCircRibTracksAsFillEdges();
    return;
  }

  const bool smooth = _MacroTool->GetEdgeSharpnessOnSupport(_SmoothSupport) == kSmoothTracks;
  ZIMTopRibNuplet* previous = nullptr;
  ZIMCell* lastTrack = nullptr;
  int index = _FirstNuplet;
  for (int walked = 0; index != 0 && walked < _Rib->GetSize(); ++walked) {
    ZIMTopRibNuplet* nuplet = _Rib->GetNuplet(index);
    // The cuttings between neighbouring sections are brought up to date before the track is read,
    // so that the edge taken is the current one; the call after the loop does the same for the
    // free end of the last section.
    UpdateCutting(previous, kAtEnd, nuplet, kAtStart, _SmoothSupport);
    ZIMCell* track = nuplet->GetTrack(_SmoothSupport);
    ZIMTopRibSupport* support = nuplet->GetSupp(_SmoothSupport);
    ZIMCell* bound = nullptr;
    if (!(support->GetSolType() & kSolOut) && smooth) bound = support->GetSuppCell();
    // Only a repeat directly after itself is skipped: tracks A, A, B, A give the fill edges A, B,
    // A.
    if (ZIMEdge* edge = ZIMCast<ZIMEdge>(track); edge && track != lastTrack) {
      AppendFillEdge(edge, support, bound);
      lastTrack = track;
    }
    previous = nuplet;
    if (index == _LastNuplet) break;
    index = _Rib->GetAdjacentNupletIndex(kForward, index, true);
  }
  if (previous) UpdateCutting(previous, kAtEnd, nullptr, kAtStart, _SmoothSupport);
}

void ZIMTopRibUnTwistVFill::TakeCircRibTracksAsFillEdges() {
  // The circular or planar ribbon's tracks on its support stand for the zone's border.
  for (int index = _CircRib->GetStartOfRib(); index >= 1 && index <= _CircRib->GetEndOfRib(); ++index) {
    // The ribbon was made on the smoothed support alone, so its tracks and supports are all read
    // at position 1.
    ZIMTopRibNuplet* nuplet = _CircRib->GetNuplet(index);
    ZIMEdge* track = ZIMCast<ZIMEdge>(nuplet->GetTrack(1));
    if (!track) continue;
    ZIMTopRibSupport* support = nuplet->GetSupp(1);
    _FillEdges.Append(track);
    _FillCells.Append((support->GetSolType() & kSolOut) ? nullptr : support->GetSuppCell());
    _FillFlags.Append(1);
    _FillSupports.push_back(support->Clone());
  }
}

void ZIMTopRibUnTwistVFill::AppendFillEdge(ZIMEdge* iTrack, ZIMTopRibSupport* iSupport, ZIMCell* iBound) {
  _FillEdges.Append(iTrack);
  _FillSupports.push_back(iSupport->Clone());
  if (!ZIMCast<ZIMEdge>(iBound)) {
    _FillFlags.Append(1);
    _FillCells.Append(iBound);
    return;
  }
  // An edge support stands for the face that bounds it and that the ribbon does not cover.
  _FillFlags.Append(0);
  // With two bumpers and number 1 covered, 3 - 1 = 2 picks the other one, and the reverse for
  // number 2. If neither case tells which face is free, the edge itself stays as the bound.
  const int bumpers = iSupport->GetNumberOfBumpers();
  const int covered = iSupport->GetCoveredBumper();
  if (bumpers == 1)
    _FillCells.Append(iSupport->GetBumper(1));
  else if (bumpers == 2 && covered != 0)
    _FillCells.Append(iSupport->GetBumper(3 - covered));
  else
    _FillCells.Append(iBound);
}

void ZIMTopRibUnTwistVFill::CollectRibBorders(int iSide, ZIMTopRib* iRib, int iSupport) {
  ZIM_RETURN_IF_NULL(iRib);
  ZIMTopRibMacroTool* macroTool = iRib->GetMacroTool();
  for (int index = iRib->GetStartOfRib(); index >= 1 && index <= iRib->GetEndOfRib(); ++index) {
    ZIMTopRibNuplet* nuplet = iRib->GetNuplet(index);
    int orientation = 1;
    ZIMEdge* edge = ZIMCast<ZIMEdge>(nuplet->GetTrack(iSupport, &orientation));
    ZIMTopRibSupport* support = nuplet->GetSupp(iSupport);
    ZIMFace* face = support->HasSuppCell() ? ZIMCast<ZIMFace>(support->GetSuppCell()) : nullptr;
    if (!edge || !face) continue;
    // Neighbouring sections can share a track, which must enter the side only once.
    if (_SideEdges[iSide].Contains(edge)) continue;
    // A face in neither shell is not part of what is being filled, so its edge goes to the new
    // borders for the relimitation. The references taken here keep edge and face alive after the
    // ribbon is gone, until the destructor.
    if (!_Shell->Contains(face) && !_FillShell->Contains(face)) {
      _NewEdges.Append(edge);
      _NewFaces.Append(face);
      _NewSupports.Append(support);
      edge->AddRef();
      face->AddRef();
      _KeptGeometry.Append(edge);
      _KeptGeometry.Append(face);
      continue;
    }
    _SideEdges[iSide].Append(edge);
    _SideFaces[iSide].Append(face);
    // Overwritten at each edge, so the last one stands for the side. A side to keep of 1 with
    // track and support both at 1 gives -1; one reversed orientation gives 1.
    _SideOrientation[iSide] =
        static_cast<short>(-(macroTool->GetSideToKeep(iSupport) * orientation) * support->GetOrientation());
  }
}

void ZIMTopRibUnTwistVFill::DestroyInnerTrackEdges() {
  int first = _BorderNuplet[0] + 1;
  int last = _BorderNuplet[1] - 1;
  // Handles zones that pass the seam of a closed ribbon: with sections 1 to 6 and borders at 6 and
  // 2, first becomes 7 and wraps to 1, last is 1, and only section 1 is treated.
  if (first > _Rib->GetEndOfRib()) first = _Rib->GetStartOfRib();
  if (last < _Rib->GetStartOfRib()) last = _Rib->GetEndOfRib();
  if (first > last && !_Rib->IsClosed()) return;
  // Neighbouring borders, such as 3 and 4 on a closed ribbon, have nothing between them; without
  // this exit the walk would go round the rest of the ribbon.
  if (first == _BorderNuplet[1] || last == _BorderNuplet[0]) return;

  ZIMTopologicalOperator* topOp = _MacroTool->GetTopologicalOperator(_CreationBody, nullptr);
  std::set<ZIMEdge*> destroyed;
  int index = first;
  for (int walked = 0; index != 0 && walked < _Rib->GetSize(); ++walked) {
    ZIMTopRibNuplet* nuplet = _Rib->GetNuplet(index);
    for (int support = 1; support <= nuplet->GetDimension(); ++support) {
      // With the default start these tracks were recorded as fill edges and are still handed on,
      // so they must survive.
      if (support == _SmoothSupport && _DefaultInit) continue;
      ZIMEdge* edge = ZIMCast<ZIMEdge>(nuplet->GetTrack(support));
      // The set lets an edge shared by several sections be destroyed only once.
      if (edge && destroyed.insert(edge).second) topOp->DestroyEdge(edge);
    }
    if (index == last) break;
    index = _Rib->GetAdjacentNupletIndex(kForward, index, true);
  }
}

// ---- Dropping what a way made ---------------------------------------------------------------------------------------

void ZIMTopRibUnTwistVFill::CleanReconfigRib() {
  if (_ReconfigRib && _FacesCreated)
    for (int index = 1; index <= _ReconfigRib->GetSize(); ++index) _ReconfigRib->RemoveFaces(index, nullptr, 0);
  // Cleared with the ribbon, so that a later clean-up does not look for faces that a new ribbon
  // has not made.
  _FacesCreated = false;
  _ReconfigRib.reset();
  for (int side = 0; side < kSides; ++side) {
    _SideEdges[side].RemoveAll();
    _SideFaces[side].RemoveAll();
  }
  // The new border edges came from the ribbon just dropped, and their supports were its own: they go with it, so that
  // the next way does not fill against them and the relimitation is not handed dead supports.
  _NewEdges.RemoveAll();
  _NewFaces.RemoveAll();
  _NewSupports.RemoveAll();
  // Goes last, after the ribbon that was run with it.
  _ReconfigMacroTool.reset();
}

void ZIMTopRibUnTwistVFill::CleanCircRib() {
  // The candidates continue the circular ribbon's end and mean nothing without it. _Candidate is
  // not reset here; InitZoneBorders does that.
  _CandidateEdges.RemoveAll();
  _CandidateFaces.RemoveAll();
  _CircRib.reset();
  _CircRibMaker.reset();
}

void ZIMTopRibUnTwistVFill::CleanStraightRibs() {
  for (std::unique_ptr<ZIMPlanarRibMaker>& maker : _StraightRibMaker) {
    // The ribbon is taken from its maker and dropped at once, so it goes before the maker, the
    // same order as in CleanCircRib.
    if (maker) maker->GetRib();
    maker.reset();
  }
  // Likewise for the new border edges of the straight ribbons.
  _NewEdges.RemoveAll();
  _NewFaces.RemoveAll();
  _NewSupports.RemoveAll();
}
