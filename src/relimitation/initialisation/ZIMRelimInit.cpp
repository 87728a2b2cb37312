#include "relimitation/initialisation/ZIMRelimInit.h"

#include <algorithm>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/process_services.h"
#include "draft/ribbon/ZIMDrftRib.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMTolerance.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/bad_topology.h"
#include "topology/cell_geometry.h"
#include "topology/sharpness.h"

namespace {

constexpr const char* kLoopsLabel = "ZIMRelimInit::GetListsOfRelimCandidateFaces";

/// The marks of one key that an operation lays on cells, all removed when it goes out of scope, whatever the way out.
class TemporaryMarks {
 public:
  TemporaryMarks() : _Key(ZIMGiveUniqueAttributeKey()) {}
  TemporaryMarks(const TemporaryMarks&) = delete;
  TemporaryMarks& operator=(const TemporaryMarks&) = delete;
  ~TemporaryMarks() {
    for (ZIMCell* cell : _Cells) cell->RemoveAttribute(_Key);
  }

  ZIMLONG32 GetKey() const { return _Key; }
  void Put(ZIMCell* iCell, ZIMAttributeValue iValue) {
    iCell->PutAttribute(_Key, iValue);
    _Cells.AppendIfAbsent(iCell);
  }
  /// Marks laid by others with this key, to be removed with the rest.
  void Adopt(ZIMCell* iCell) { _Cells.AppendIfAbsent(iCell); }

 private:
  ZIMLONG32 _Key;
  ZIMListPtrZIMCell _Cells;
};

bool IsMarked(const ZIMCell* iCell, ZIMLONG32 iKey) { return iCell && iCell->GetAttribute(iKey) != nullptr; }

/// The pointer a mark holds, or null.
void* MarkData(const ZIMCell* iCell, ZIMLONG32 iKey) {
  const ZIMAttributeValue* value = iCell ? iCell->GetAttribute(iKey) : nullptr;
  if (!value) return nullptr;
  void* const* pointer = std::get_if<void*>(value);
  return pointer ? *pointer : nullptr;
}

bool HoldsFace(const ZIMShell* iShell, const ZIMFace* iFace) { return iShell && iFace && iShell->Owns(iFace); }

}  // namespace

// ---- Life and set-up -----------------------------------------------------------------------------------------------

ZIMRelimInit::ZIMRelimInit(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMParting* iParting,
                           bool iPartingEqualsNeutral, bool iWithCoveredFaces, bool iSecondary)
    : _Body(iBody),
      _Parting(iParting),
      _IsPartingEqualToNeutral(iPartingEqualsNeutral),
      _WithCoveredFaces(iWithCoveredFaces),
      _IsSecondary(iSecondary),
      _Config(iConfig) {}

ZIMRelimInit::~ZIMRelimInit() { FreeRelimitationData(); }

void ZIMRelimInit::SetRlmMacroTools(ZIMRlmMacroTool* iConvex, ZIMRlmMacroTool* iConcave) {
  _ConvexMacroTool = iConvex;
  _ConcaveMacroTool = iConcave;
}

void ZIMRelimInit::SetRlmRibs(ZIMListPtrZIMTopRib* iConvex, ZIMListPtrZIMTopRib* iConcave) {
  _ConvexRibs = iConvex;
  _ConcaveRibs = iConcave;
}

void ZIMRelimInit::SetReplacingFacesBijection(const ZIMListPtrZIMFace& iReplaced, const ZIMListPtrZIMFace& iReplacing) {
  _ReplacedFaces.Append(iReplaced);
  _ReplacingFaces.Append(iReplacing);
}

void ZIMRelimInit::SetRelimInitType(short iSide, RelimInitType iType) {
  if (iSide == 1) _ConvexType = iType;
  if (iSide == -1) _ConcaveType = iType;
}

ZIMRelimInit::RelimInitType ZIMRelimInit::GetRelimInitType(short iSide) const {
  if (iSide == 1) return _ConvexType;
  if (iSide == -1) return _ConcaveType;
  return RelimInitType::kNotSet;
}

ZIMRlmMacroTool* ZIMRelimInit::GetMacroTool(short iSide) const {
  return iSide == 1 ? _ConvexMacroTool : _ConcaveMacroTool;
}

// ---- Boundary loops ------------------------------------------------------------------------------------------------

void ZIMRelimInit::InitializeRelimitationData(ZIMBody* iRelimitedBody, ZIMShell* iRelimitingShell, ZIMShell* iSkinShell,
                                              short iShellOrientation,
                                              const ZIMListPtrZIMTopRibSupport* iInitialSupports,
                                              const ZIMListPtrZIMEdge* iContactEdges, short iSortSide, bool iNoThrow) {
  ZIM_RETURN_IF_NULL(iRelimitedBody && iRelimitingShell);
  _RelimitedBody = iRelimitedBody;
  _RelimitingShell = iRelimitingShell;
  _ShellOrientation = iShellOrientation;
  _SkinShell = iSkinShell;
  _NoThrow = iNoThrow;

  GetListsOfRelimCandidateFaces(iInitialSupports, iContactEdges, iSortSide);
  if (_ConvexMacroTool && _ConvexMacroTool->IsAlignMode())
    ExtrapolRCFForAlign(_ConvexMacroTool->GetFaceExtrapolRatioVsVolumeBox());
  if (_IsSecondary) RemoveNonAdjLoopsFromRelimInit();
  if (_NoThrow) SetNoThrowOnSurfacicRCFs();
}

void ZIMRelimInit::InitializeRelimitationData(ZIMDrftRib* iDraftRibbon,
                                              const ZIMListPtrZIMTopRibSupport* iInitialSupports,
                                              const ZIMListPtrZIMEdge* iContactEdges) {
  ZIM_RETURN_IF_NULL(iDraftRibbon);
  _DraftRibbon = iDraftRibbon;
  _ConvexRuleLine = iDraftRibbon->GetRuleLineForHighRelim();
  _ConcaveRuleLine = iDraftRibbon->GetRuleLineForLowRelim();
  _NbInitialConvexLists = iDraftRibbon->GetNbOfInitialConvexRelimNupletLists();
  _NbInitialConcaveLists = iDraftRibbon->GetNbOfInitialConcavRelimNupletLists();

  ZIMTopRibMacroTool* macroTool = iDraftRibbon->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const int support = iDraftRibbon->GetInitialIndex();
  ZIMBody* body = macroTool->GetSupportBody(support, 0);
  auto* shell = ZIMCast<ZIMShell>(macroTool->GetSupportDomain(support, nullptr, 0));
  auto* skin = ZIMCast<ZIMShell>(iDraftRibbon->GetSkin());
  InitializeRelimitationData(body, shell, skin, 1, iInitialSupports, iContactEdges, 1, false);
}

void ZIMRelimInit::FreeRelimitationData() {
  _InitialFaces.RemoveAll();
  for (auto& loops : _Loops) loops.clear();
}

ZIMRelimCandidateFaces* ZIMRelimInit::GetLoop(LoopKind iKind, int iIndex) const {
  const auto& loops = _Loops[static_cast<int>(iKind)];
  if (iIndex < 1 || iIndex > static_cast<int>(loops.size())) return nullptr;
  return loops[static_cast<std::size_t>(iIndex - 1)].get();
}

ZIMListPtrZIMRelimCandidateFaces ZIMRelimInit::GetLoops(LoopKind iKind) const {
  ZIMListPtrZIMRelimCandidateFaces loops;
  for (const auto& loop : _Loops[static_cast<int>(iKind)]) loops.Append(loop.get());
  return loops;
}

void ZIMRelimInit::GetFacesOfConnectedArea(int iIndex, ZIMListPtrZIMFace& ioFaces) const {
  // Without any area, as before an initialisation, there is nothing to index.
  ZIM_RETURN_IF_NULL(!_ConnectedAreas.empty());
  if (iIndex < 1 || iIndex > GetNumberOfConnectedAreas()) ThrowBadTopology();
  ioFaces.Append(_ConnectedAreas[static_cast<std::size_t>(iIndex - 1)]);
}

void ZIMRelimInit::SetConnectedAreas(const ZIMRawCollint& iSizes, const ZIMListPtrZIMCell& iCells) {
  _ConnectedAreas.clear();
  int pos = 1;
  for (int size : iSizes) {
    ZIMListPtrZIMFace area;
    for (int count = 0; count < size && pos <= iCells.Size(); ++count, ++pos) {
      auto* face = ZIMCast<ZIMFace>(iCells[pos]);
      if (!face) ThrowBadTopology();
      area.Append(face);
    }
    _ConnectedAreas.push_back(std::move(area));
  }
}

void ZIMRelimInit::SetNoThrowOnSurfacicRCFs() {
  for (auto& loops : _Loops)
    for (auto& loop : loops) loop->SetNoThrowForOutIndexes(true);
}

void ZIMRelimInit::RemoveNonAdjLoopsFromRelimInit() {
  ZIM_RETURN_IF_NULL(_DraftRibbon);
  ZIMListPtrZIMFace faces;
  for (ZIMTopRibSupport* support : _DraftRibbon->GetListOfInitialSupports()) {
    if (!support) continue;
    ZIMCell* cell = support->GetSuppCell();
    if (auto* face = ZIMCast<ZIMFace>(cell)) {
      faces.AppendIfAbsent(face);
    } else if (ZIMCast<ZIMEdge>(cell)) {
      for (int bumper = 1; bumper <= support->GetNumberOfBumpers(); ++bumper)
        if (auto* bumperFace = ZIMCast<ZIMFace>(support->GetBumper(bumper))) faces.AppendIfAbsent(bumperFace);
    }
  }
  if (faces.IsEmpty()) return;
  for (auto& loops : _Loops)
    for (auto& loop : loops)
      if (!loop->ContainsInitialFaces(faces)) loop->SetHasBeenUsed(true);
}

// ---- Handing the loops to a macro tool -----------------------------------------------------------------------------

void ZIMRelimInit::AddContactRelimCandidatesToMacroTool(short iSide) {
  ZIMRlmMacroTool* macroTool = GetMacroTool(iSide);
  if (!macroTool) return;
  for (LoopKind kind : {LoopKind::kOuterContact, LoopKind::kInnerContact})
    for (auto& loop : _Loops[static_cast<int>(kind)]) macroTool->AddRelimCandidateFaces(loop.get());
}

void ZIMRelimInit::AddFreeRelimCandidatesToMacroTool(short iSide) {
  ZIMRlmMacroTool* macroTool = GetMacroTool(iSide);
  if (!macroTool) return;
  for (LoopKind kind : {LoopKind::kFreeOuter, LoopKind::kFreeInner})
    for (auto& loop : _Loops[static_cast<int>(kind)]) macroTool->AddRelimCandidateFaces(loop.get());
}

void ZIMRelimInit::AddIsotoInfoForOutNupletToMacroTool(short iSide) {
  ZIMRlmMacroTool* macroTool = GetMacroTool(iSide);
  if (!macroTool) return;
  for (LoopKind kind : {LoopKind::kOuterContact, LoopKind::kInnerContact, LoopKind::kFreeOuter, LoopKind::kFreeInner})
    macroTool->SetIsotopoInfoForOutNuplet(GetLoops(kind));
}

// ---- The loops of the region ---------------------------------------------------------------------------------------

namespace {

/// The marks of one search for loops: initial faces (with their support), cutting edges of the parting (with the
/// initial face they cut), covered faces and contact edges. Declared in that order, removed in the reverse one.
struct LoopMarks {
  TemporaryMarks initial;
  TemporaryMarks cutting;
  TemporaryMarks covered;
  TemporaryMarks contact;
};

/// The faces that a support stands for: its face, or the bumpers of its edge.
void GetFacesOfSupport(ZIMTopRibSupport* iSupport, ZIMListPtrZIMFace& oFaces) {
  ZIMCell* cell = iSupport->GetSuppCell();
  if (!cell) {
    ZIMQRXnull();
    return;
  }
  if (auto* face = ZIMCast<ZIMFace>(cell)) {
    oFaces.Append(face);
  } else if (ZIMCast<ZIMEdge>(cell)) {
    for (int bumper = 1; bumper <= std::min(iSupport->GetNumberOfBumpers(), 2); ++bumper)
      if (auto* bumperFace = ZIMCast<ZIMFace>(iSupport->GetBumper(bumper))) oFaces.Append(bumperFace);
  }
}

/// Whether an edge bounds two faces of the shell.
bool IsInnerEdgeOfShell(ZIMEdge* iEdge, ZIMShell* iShell, ZIMBody* iBody) {
  ZIMFace* faces[2] = {nullptr, nullptr};
  ZIMTopTools::GetBnddFacesOnShell(iEdge, iShell, iBody, faces, 2);
  return faces[0] && faces[1];
}

}  // namespace

void ZIMRelimInit::GetListsOfRelimCandidateFaces(const ZIMListPtrZIMTopRibSupport* iInitialSupports,
                                                 const ZIMListPtrZIMEdge* iContactEdges, short iSortSide) {
  for (auto& loops : _Loops) loops.clear();
  ZIM_RETURN_IF_NULL(_RelimitedBody && _RelimitingShell);
  const bool hasPartingLevel = GetQRXLevel(_Config, kLoopsLabel) >= ZIMQRXVersionLevel_Rib_RCFWithParting;

  // Every mark laid below goes with these, also when an error passes through.
  LoopMarks marks;
  const ZIMLONG32 initialKey = marks.initial.GetKey();

  // The initial faces, from the supports.
  const ZIMListPtrZIMTopRibSupport* supports =
      iInitialSupports && !iInitialSupports->IsEmpty() ? iInitialSupports : nullptr;
  if (!supports && _DraftRibbon) supports = &_DraftRibbon->GetListOfInitialSupports();
  _InitialFaces.RemoveAll();
  if (supports) {
    for (ZIMTopRibSupport* support : *supports) {
      ZIM_RETURN_IF_NULL(support);
      if (hasPartingLevel && support->GetPartingType() == kPartingOut) continue;
      ZIMListPtrZIMFace faces;
      GetFacesOfSupport(support, faces);
      for (ZIMFace* face : faces) {
        if (IsMarked(face, initialKey)) continue;
        _InitialFaces.Append(face);
        marks.initial.Put(face, static_cast<void*>(support));
      }
    }
  }
  if (!_IsForLoopExtension &&
      ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Relim_CoveredFacesForKeepFeature, _Config, kLoopsLabel)) {
    CompleteListOfInitialFaces(_InitialFaces, initialKey);
    for (ZIMFace* face : _InitialFaces) marks.initial.Adopt(face);
  }

  if (_WithCoveredFaces) {
    if (_DraftRibbon) {
      ZIMListPtrZIMFace covered;
      ZIMRawCollint sides;
      _DraftRibbon->SearchDRLCoveredFaces(_InitialFaces, covered, sides, nullptr);
      covered.RemoveDuplicates();
      for (ZIMFace* face : covered) {
        ZIM_RETURN_IF_NULL(face);
        _InitialFaces.Append(face);
        marks.covered.Put(face, 1);
      }
    } else {
      ZIMQRXnull();
    }
  }

  // The contact edges.
  // Without a draft ribbon, no given list means no contact edge.
  const ZIMListPtrZIMEdge* contactEdges = iContactEdges && !iContactEdges->IsEmpty() ? iContactEdges : nullptr;
  if (!contactEdges && _DraftRibbon) {
    contactEdges = _DraftRibbon->GetListOfContactEdges();
    ZIM_RETURN_IF_NULL(contactEdges);
  }
  if (contactEdges) {
    for (ZIMEdge* edge : *contactEdges) {
      ZIM_RETURN_IF_NULL(edge);
      marks.contact.Put(edge, 1);
    }
  }

  // The connected areas of the initial faces.
  {
    ZIMListPtrZIMCell grouped;
    std::vector<int> sizes;
    ZIMBody::GetConnectedSets(ZIMListPtrZIMCell(_InitialFaces), grouped, sizes);
    SetConnectedAreas(ZIMRawCollint::From(sizes), grouped);
  }

  // The border of the region on the relimiting shell.
  ZIMListPtrZIMCell border;
  ZIMBody::GetBorderCells(ZIMListPtrZIMCell(_InitialFaces), border);
  if (_DraftRibbon)
    if (const ZIMListPtrZIMEdge* skipped = _DraftRibbon->GetBorderEdgesToSkipInRCF())
      for (ZIMEdge* edge : *skipped) border.RemoveValue(edge);
  border.RemoveIf([&](ZIMCell* iCell) {
    auto* edge = ZIMCast<ZIMEdge>(iCell);
    return !edge || !IsInnerEdgeOfShell(edge, _RelimitingShell, _RelimitedBody);
  });

  ZIMListPtrZIMEdge removedEdges;
  if (_Parting) {
    _IsPartingAboveNeutral = true;
    if (_DraftRibbon)
      for (int type :
           _DraftRibbon->GetPartingTypesOfNuplets(_DraftRibbon->GetStartOfRib(), _DraftRibbon->GetEndOfRib()))
        if (type != kPartingOut) _IsPartingAboveNeutral = false;

    for (ZIMFace* face : _InitialFaces) {
      ZIMListPtrZIMEdge cutEdges;
      ZIMRawCollint cutTypes;
      _Parting->GetCutEdgesOfInitialFace(face, cutEdges, cutTypes, true);
      ZIMListPtrZIMEdge toRemove;
      for (int pos = 1; pos <= cutEdges.Size() && pos <= cutTypes.Size(); ++pos)
        if (cutTypes[pos] & kPartingOut) toRemove.Append(cutEdges[pos]);
      if (!hasPartingLevel && cutEdges.IsEmpty())
        for (ZIMEdge* edge : _Parting->GetConfusedEdges(face))
          if (!toRemove.Contains(edge) && IsSmoothEdge(_Config, edge, face, _Body)) toRemove.Append(edge);
      for (ZIMEdge* edge : toRemove) {
        border.RemoveValue(edge);
        removedEdges.AppendIfAbsent(edge);
      }
    }
    for (ZIMFace* face : _InitialFaces) {
      ZIMListPtrZIMEdge cuttingEdges;
      _Parting->GetCuttingEdges(face, cuttingEdges, nullptr, nullptr);
      for (ZIMEdge* edge : cuttingEdges) {
        marks.cutting.Put(edge, static_cast<void*>(face));
        border.Append(edge);
      }
    }
  }

  if (_IsPartingEqualToNeutral &&
      GetQRXLevel(_Config, kLoopsLabel) >= ZIMQRXVersionLevel_Draft_RCFforPartingEqNtrlCases)
    PartingEqNtrlTtmt(border, marks.contact.GetKey());

  // The connected sets of the border, and their kinds.
  ZIMListPtrZIMCell cells;
  std::vector<int> sizes;
  ZIMBody::GetConnectedSets(border, cells, sizes);
  std::array<ZIMRawCollint, 4> setsOfKind;
  ZIMRawCollint firsts;
  ZIMRawCollint lasts;
  int first = 1;
  for (std::size_t set = 0; set < sizes.size(); ++set) {
    const int last = first + sizes[set] - 1;
    firsts.Append(first);
    lasts.Append(last);

    bool isContact = false;
    bool hasCuttingEdge = false;
    bool touchesRemoved = false;
    for (int pos = first; pos <= last; ++pos) {
      ZIMCell* cell = cells[pos];
      if (IsMarked(cell, marks.contact.GetKey())) isContact = true;
      auto* edge = ZIMCast<ZIMEdge>(cell);
      if (_Parting && edge) {
        if (_Parting->IsCuttingEdge(edge)) hasCuttingEdge = true;
        for (ZIMEdge* removed : removedEdges)
          if (GetSharedVertex(edge, removed)) touchesRemoved = true;
      }
    }
    const bool isKept = !(_Parting && !hasCuttingEdge && touchesRemoved);

    bool isOuter = false;
    bool isInner = false;
    bool isCut = false;
    for (int pos = first; pos <= last && isKept && !isOuter && !isCut; ++pos) {
      auto* edge = ZIMCast<ZIMEdge>(cells[pos]);
      if (!edge) continue;
      if (_Parting && _Parting->IsCuttingEdge(edge)) {
        isCut = true;
        break;
      }
      ZIMFace* faces[2] = {nullptr, nullptr};
      ZIMTopTools::GetBnddFacesOnShell(edge, _RelimitingShell, _RelimitedBody, faces, 2);
      for (ZIMFace* face : faces) {
        if (!face || !(IsMarked(face, initialKey) || IsMarked(face, marks.covered.GetKey()))) continue;
        ZIMLoop* loop = TopologicalBasic::GetDomainOfBorderCell(edge, face);
        if (!loop) {
          // Without the loop of a border edge nothing can be told: no loop at all.
          ZIMQRXnull();
          return;
        }
        if (loop->GetLocation() == ZIMLocation::kOuter) {
          isOuter = true;
          break;
        }
        if (loop->GetLocation() == ZIMLocation::kInner) isInner = true;
      }
    }
    if (isKept) {
      if (!isOuter && !isCut && !isInner) ThrowInternalError(kCodeImpossibleState);
      const bool isOuterSet = isOuter || isCut;
      LoopKind kind = isContact ? (isOuterSet ? LoopKind::kOuterContact : LoopKind::kInnerContact)
                                : (isOuterSet ? LoopKind::kFreeOuter : LoopKind::kFreeInner);
      setsOfKind[static_cast<int>(kind)].Append(static_cast<int>(set) + 1);
    }
    first = last + 1;
  }
  if (_IsSecondary) {
    setsOfKind[static_cast<int>(LoopKind::kInnerContact)].RemoveAll();
    setsOfKind[static_cast<int>(LoopKind::kOuterContact)].RemoveAll();
  }

  for (LoopKind kind : {LoopKind::kFreeInner, LoopKind::kFreeOuter, LoopKind::kInnerContact, LoopKind::kOuterContact}) {
    const ZIMRawCollint& sets = setsOfKind[static_cast<int>(kind)];
    if (!sets.IsEmpty())
      GetRelimCandidateFaces(sets, firsts, lasts, cells, initialKey, marks.cutting.GetKey(), marks.covered.GetKey(),
                             kind, iSortSide);
  }
}

void ZIMRelimInit::GetRelimCandidateFaces(const ZIMRawCollint& iSets, const ZIMRawCollint& iSetFirsts,
                                          const ZIMRawCollint& iSetLasts, const ZIMListPtrZIMCell& iCells,
                                          ZIMLONG32 iInitialKey, ZIMLONG32 iCuttingKey, ZIMLONG32 iCoveredKey,
                                          LoopKind iKind, short iSortSide) {
  auto& loops = _Loops[static_cast<int>(iKind)];
  loops.clear();
  ZIM_RETURN_IF_NULL(_RelimitingShell && _RelimitedBody);
  const bool hasPartingLevel = GetQRXLevel(_Config, kLoopsLabel) >= ZIMQRXVersionLevel_Rib_RCFWithParting;

  for (int set : iSets) {
    ZIMRelimCandidateFaces working(_Config);
    working.SetShell(_RelimitingShell);
    working.SetBody(_RelimitedBody);
    working.SetParting(_Parting);

    for (int pos = iSetFirsts[set]; pos <= iSetLasts[set]; ++pos) {
      auto* edge = ZIMCast<ZIMEdge>(iCells[pos]);
      if (!edge) continue;
      ZIMListPtrZIMFace faces;
      TopologicalBasic::GetBnddFaces(edge, _RelimitedBody, faces);
      if (_IsForLoopExtension && faces.Size() > 2) ChooseBoundedFaces(edge, faces, iInitialKey, iCoveredKey);

      ZIMFace* initialFace = nullptr;
      ZIMFace* relimFace = nullptr;
      bool isPartingBorder = false;
      for (ZIMFace* face : faces) {
        if (HoldsFace(_RelimitingShell, face)) {
          if (IsMarked(face, iInitialKey) || IsMarked(face, iCoveredKey)) {
            if (initialFace) ThrowBadTopology();
            initialFace = face;
          } else if (!relimFace) {
            relimFace = face;
          } else if (HoldsFace(_RelimitingShell, relimFace)) {
            ThrowBadTopology();
          } else if (!hasPartingLevel) {
            // Before parting faces were taken, the shell's face wins over the parting face.
            relimFace = face;
          }
          continue;
        }
        if (!_Parting) continue;
        int type = 0;
        if (!_Parting->IsPartingFace(face, &type) || !(type & kPartingIn) || (type & kPartingCross)) continue;
        ZIMFace* outFace = _Parting->GetOutPartingFace(face, edge, nullptr, false);
        if (!outFace || (_Parting->GetPartingFaceType(outFace) & kPartingCross)) continue;
        if (relimFace) ThrowBadTopology();
        relimFace = face;
        if (IsMarked(edge, iCuttingKey)) {
          initialFace = static_cast<ZIMFace*>(MarkData(edge, iCuttingKey));
        } else {
          ZIMListPtrZIMFace bounded;
          TopologicalBasic::GetBnddFaces(edge, _RelimitedBody, bounded);
          if (bounded.Size() != 4) ThrowBadTopology();
        }
        isPartingBorder = true;
      }
      if (!initialFace) ThrowBadTopology();
      std::optional<ZIMTopSharpness> sharpness;
      if (isPartingBorder) sharpness = ZIMTopSharpness{1, 1};
      working.AddBorderElement(edge, initialFace, relimFace, sharpness);
    }
    working.GetGlobalSharpness();

    if (_DraftRibbon) {
      const ZIMListPtrZIMVertex& junctions = _DraftRibbon->GetJunctionVertex();
      working.AddJunctionVertexList(junctions);
      const ZIMListPtrZIMFace* initialOfHigh = nullptr;
      const ZIMListPtrZIMFace* initialDrafted = nullptr;
      const ZIMListPtrZIMFace* high = _DraftRibbon->GetDraftFacesForRelim(1, initialOfHigh);
      const ZIMListPtrZIMFace* low = _DraftRibbon->GetDraftFacesForRelim(-1, initialDrafted);
      ZIM_RETURN_IF_NULL(high && low && initialDrafted);
      const bool isUnequal = (!high->IsEmpty() && high->Size() != initialDrafted->Size()) ||
                             (!low->IsEmpty() && low->Size() != initialDrafted->Size());
      if (isUnequal && !junctions.IsEmpty()) ThrowBadTopology();
      if (!isUnequal) {
        for (int i = 1; i <= initialDrafted->Size(); ++i) {
          working.AddInitFaceOfDraftFace((*initialDrafted)[i]);
          if (!high->IsEmpty()) working.AddHighDraftFace((*high)[i]);
          if (!low->IsEmpty()) working.AddLowDraftFace((*low)[i]);
        }
      }
    }

    auto loop = std::make_unique<ZIMRelimCandidateFaces>(_Config);
    loop->DuplicateContents(working);
    if (iSortSide == 1 || iSortSide == -1) loop->SortBorderElements(iSortSide);
    loops.push_back(std::move(loop));
  }
}

void ZIMRelimInit::ChooseBoundedFaces(ZIMEdge* iEdge, ZIMListPtrZIMFace& ioFaces, ZIMLONG32 iInitialKey,
                                      ZIMLONG32 iCoveredKey) {
  ZIM_RETURN_IF_NULL(iEdge && _Body);
  ZIMListPtrZIMFace shellFaces;
  ZIMFace* initialFace = nullptr;
  for (ZIMFace* face : ioFaces) {
    if (!HoldsFace(_RelimitingShell, face)) continue;
    shellFaces.Append(face);
    if (IsMarked(face, iInitialKey) || IsMarked(face, iCoveredKey)) {
      if (initialFace) ThrowBadTopology();
      initialFace = face;
    }
  }
  if (shellFaces.Size() <= 2 || !initialFace) return;

  // The inside direction of each face at the edge's first vertex: N x T, as the face lies on the edge.
  ZIMVertex* vertex = iEdge->GetStartVertex();
  ZIM_RETURN_IF_NULL(vertex);
  ZIMMathVector tangent;
  if (!EvalOnEdge(iEdge, vertex, kCellDirection, nullptr, &tangent)) return;
  auto insideDirection = [&](ZIMFace* iFace, ZIMMathVector* oNormal) -> std::optional<ZIMMathVector> {
    ZIMMathVector normal;
    if (!EvalOnCell(_Config, vertex, iEdge, iFace, kCellDirection, nullptr, &normal)) return std::nullopt;
    if (oNormal) *oNormal = normal;
    return Cross(normal, tangent) * static_cast<double>(iEdge->GetSideOnFace(iFace));
  };
  ZIMMathVector initialNormal;
  const std::optional<ZIMMathVector> initialDirection = insideDirection(initialFace, &initialNormal);
  if (!initialDirection) return;
  const ZIMMathVector matterNormal =
      initialNormal * static_cast<double>(GetSideFaceVsShell(_RelimitingShell, initialFace));
  const double dotTolerance = ZIMGetTolerance(_Body->GetFactory()).GetScalarEpsilon();

  ZIMFace* winner = nullptr;
  double smallest = 2 * ZIMPI;
  for (ZIMFace* face : shellFaces) {
    if (face == initialFace) continue;
    const std::optional<ZIMMathVector> direction = insideDirection(face, nullptr);
    if (!direction) continue;
    double angle = direction->GetAngleTo(*initialDirection);
    if (Dot(*direction, matterNormal) <= dotTolerance) angle = 2 * ZIMPI - angle;
    if (angle < smallest) {
      smallest = angle;
      winner = face;
    }
  }
  if (winner) ioFaces = ZIMListPtrZIMFace{initialFace, winner};
}
