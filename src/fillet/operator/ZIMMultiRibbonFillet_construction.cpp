// Construction, the edge appends, the skin rule, the options and the stored results of the fillet operator.

#include <algorithm>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/process_services.h"
#include "fillet/operator/ZIMEdgeFilletRibbon.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMFilletEdge.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "fillet/variants/ZIMChamfer.h"
#include "fillet/variants/ZIMChamferRibbon.h"
#include "fillet/variants/ZIMVariableFillet.h"
#include "fillet/vertex_blend/ZIMBlendVertex.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMRibInit.h"
#include "relimitation/parting/ZIMParting.h"
#include "topops/ZIMFilletRadius.h"
#include "topops/ZIMTopPropagationEdge.h"

// Collects what the fillet operator has to build and stores what it finds. Each append (constant,
// variable or chamfer) first offers its ribbon to the initialisations in _Inits through
// CompareAndModify, and makes a new initialisation only when none absorbs it. Blend parameters
// then set the skin mode, the skin-side bodies and the links between edge chains and vertex
// blends, so the order of the appends matters. Lazy appends build their own ribbons, which the
// operator keeps until its destructor has dropped the initialisations that refer to them. The rest
// keeps limiting elements, skin faces and watched objects, mostly in lists read side by side at
// the same position.
const int ZIMMultiRibbonFillet::MultiRibbonKey = ZIMGiveUniqueAttributeKey();
// Read during static initialisation, so a later change to the environment variable has no effect
// on a running process.
const int ZIMMultiRibbonFillet::_ForceTrueMultiRibbon = ZIMMathDebug::_integerGetEnv("ForceTrueMultiRibbon");

namespace {

/// Side +1 is slot 0 and side -1 slot 1; any other side is a broken call.
int SkinSideSlot(short iSide) {
  if (!IsADirection(iSide)) ThrowInternalError(kCodeImpossibleState);
  return iSide == 1 ? 0 : 1;
}

/// A segmentation mode that keeps the skin whole on that side.
bool AsksForSkin(ZIMDynSegmentationMode iMode) {
  return iMode == ZIMDynSegmentationMode::kNoTrim || iMode == ZIMDynSegmentationMode::kNoTrimKeepCuts;
}

}  // namespace

// ---- Construction ---------------------------------------------------------------------------------------------------

ZIMMultiRibbonFillet::ZIMMultiRibbonFillet(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig,
                                           ZIMQRXJournalList* iJournal, bool iTrueMultiRibbon)
    : _Journal(iJournal), _Config(iConfig), _WorkingBody(iBody), _TrueMultiRibbon(iTrueMultiRibbon) {}

ZIMMultiRibbonFillet::ZIMMultiRibbonFillet(ZIMBody* iInputBody, ZIMBody* iWorkingBody,
                                           ZIMSoftwareConfiguration* iConfig, ZIMQRXJournalList* iJournal,
                                           bool iTrueMultiRibbon)
    : ZIMMultiRibbonFillet(iWorkingBody, iConfig, iJournal, iTrueMultiRibbon) {
  // A null input body leaves the list empty; the lazy appends then give their ribbons a null
  // support.
  if (iInputBody) _InputBodies.Append(iInputBody);
}

ZIMMultiRibbonFillet::~ZIMMultiRibbonFillet() {
  try {
    CleanUp(true, false);
  } catch (const ZIMError&) {
    // A destructor throws nothing: what could not be cleaned stays for the factory.
  }
  // The watched set holds plain pointers on which AppendObjectToWatch took references, so they
  // must be released explicitly; dropping the set alone would keep the objects referenced.
  ClearObjectsToWatch();
  _Relations.clear();
  _NbRelations = 0;
  // The operators refer to the initialisations, which refer to the ribbons: they go in that order.
  _EdgeOperators.RemoveAll();
  _FaceFaceOperators.RemoveAll();
  _Inits.RemoveAll();
  _OwnedEdgeRibbons.RemoveAll();
  _CurrentEdgeReport.reset();
  // The previous edge-report journal is never the current one (it is moved back on a restore), so it goes once here.
  CleanWorkingContext();
  // The journal, the configuration and the working body came in as plain pointers: they are
  // forgotten here, not deleted.
  _Journal = nullptr;
  _Config = nullptr;
  _WorkingBody = nullptr;
  _Parting = nullptr;
  _CrossPartingLinker = nullptr;
  _LimitingBodies.RemoveAll();
  _LimitingDomains.RemoveAll();
  _LimitingSides.RemoveAll();
  _LimitingUntils.RemoveAll();
}

// ---- Edge specifications --------------------------------------------------------------------------------------------

void ZIMMultiRibbonFillet::AppendEdgeFillet(ZIMEdgeRibbon* iRibbon, const ZIMBlendParams* iParams) {
  ZIM_RETURN_IF_NULL(iRibbon);
  if (ZIMBody* support = iRibbon->GetSupportBody()) _InputBodies.AppendIfAbsent(support);
  ZIMListPtrZIMEdge* chain = iRibbon->GetMacroEdge(false);
  if (!chain) ThrowInternalError(kCodeBadRadius);

  // The predicate has side effects: CompareAndModify merges the two ribbons when it returns true.
  // The search stops at the first initialisation that absorbs the ribbon, so a ribbon is merged
  // into one initialisation at most, the earliest that fits.
  const bool absorbed = std::any_of(_Inits.begin(), _Inits.end(),
                                    [&](const auto& init) { return CompareAndModify(init.get(), iRibbon); });
  if (absorbed) {
    // The earlier initialisation now covers the ribbon: only the flags of its parameters remain to be read.
    if (iParams) {
      // From this level on, the chain of an absorbed ribbon is no longer attached to the vertex
      // blends; a ribbon that gets its own initialisation is attached at either level.
      if (!HasLevel(ZIMQRXVersionLevel_Fillet_SmoothRibWithHybShell, _Config,
                    "ZIMMultiRibbonFillet::AppendEdgeFillet") &&
          iParams->GetVertexBlending())
        AttachSAsToBlendVertexSpec(iRibbon, iParams);
      if (iParams->GetFilletIntersectionMode() != 0) _FilletIntersectionMode = 1;
    }
  } else {
    // The parting is tested before the initialisation is made, so a border edge raises the error
    // while _Inits is still unchanged. An absorbed ribbon does not pass through this test.
    if (_Parting)
      for (ZIMEdge* edge : *chain)
        if (edge && _Parting->IsBorderOfPartingFace(edge)) throw ZIMTopOpInError("TopOpInPartingCannotBeUsed_ERR_6105");
    auto init = std::make_unique<ZIMFilletEdge>(iRibbon, _WorkingBody, _Journal);
    ZIMRibInit* added = init.get();
    // The append must come before the skin rule, which counts this initialisation: for the first
    // specification it expects _Inits.Size() to be 1. The plain pointer stays usable after the
    // move because the object itself does not move.
    AppendInit(std::move(init));
    // An append without parameters has no keep edges, implicit ones included.
    if (!iParams) added->GetKeepEdges()->SetImplicitMode(false);
    if (iParams) {
      ApplyEdgeSkinRule(added, iParams, iRibbon->GetSupportBody());
      if (iParams->GetVertexBlending()) AttachSAsToBlendVertexSpec(iRibbon, iParams);
      if (iParams->GetFilletIntersectionMode() != 0) _FilletIntersectionMode = 1;
    }
  }
  // Also reached for an absorbed ribbon, so the flag records that a minimal propagation was asked
  // for, even when the initialisation keeps a ribbon of another mode.
  if (iRibbon->GetPropagationMode() == ZIMBody::ZIMPropagationTypePr3::kMinimal) _PropagationType0Present = true;
}

void ZIMMultiRibbonFillet::AppendVariableFillet(ZIMEdgeRibbon* iRibbon, const ZIMBlendParams* iParams) {
  ZIM_RETURN_IF_NULL(iRibbon);
  // The variable initialisation is built from the edge fillet type, so a ribbon that does not cast
  // to it is reported and dropped before anything is stored.
  ZIMEdgeFilletRibbon* filletRibbon = iRibbon->CastToEdgeFilletRibbon();
  ZIM_RETURN_IF_NULL(filletRibbon);
  if (ZIMBody* support = iRibbon->GetSupportBody()) _InputBodies.AppendIfAbsent(support);
  if (!iRibbon->GetMacroEdge(false)) ThrowInternalError(kCodeBadRadius);

  const bool absorbed = std::any_of(_Inits.begin(), _Inits.end(),
                                    [&](const auto& init) { return CompareAndModify(init.get(), iRibbon); });
  if (absorbed) {
    if (iParams && iParams->GetVertexBlending() &&
        !HasLevel(ZIMQRXVersionLevel_Fillet_SmoothRibWithHybShell, _Config,
                  "ZIMMultiRibbonFillet::AppendVariableFillet"))
      AttachSAsToBlendVertexSpec(iRibbon, iParams);
  } else {
    // Made from the cast pointer, while the merge test and the vertex blends use the general
    // ribbon pointer; both denote the same ribbon.
    auto init = std::make_unique<ZIMVariableFillet>(filletRibbon, _WorkingBody, _Journal);
    ZIMRibInit* added = init.get();
    AppendInit(std::move(init));
    if (iParams) {
      ApplyEdgeSkinRule(added, iParams, iRibbon->GetSupportBody());
      if (iParams->GetVertexBlending()) AttachSAsToBlendVertexSpec(iRibbon, iParams);
    }
  }
  if (iRibbon->GetPropagationMode() == ZIMBody::ZIMPropagationTypePr3::kMinimal) _PropagationType0Present = true;
}

void ZIMMultiRibbonFillet::AppendChamfer(ZIMEdgeRibbon* iRibbon, const ZIMBlendParams* iParams) {
  ZIM_RETURN_IF_NULL(iRibbon);
  // This test is what makes the static_cast below valid: a ribbon of another type is reported and
  // leaves the operator unchanged.
  ZIM_RETURN_IF_NULL(iRibbon->GetRibbonType() == ZIMEdgeRibbon::RibbonType::kChamfer);
  if (!iRibbon->GetMacroEdge(false)) ThrowInternalError(kCodeBadRadius);

  const bool absorbed = std::any_of(_Inits.begin(), _Inits.end(),
                                    [&](const auto& init) { return CompareAndModify(init.get(), iRibbon); });
  if (!absorbed) {
    auto init = std::make_unique<ZIMChamfer>(static_cast<ZIMChamferRibbon*>(iRibbon), _WorkingBody, _Journal);
    ZIMRibInit* added = init.get();
    // The support joins the input bodies only with a new initialisation here, whereas the fillet
    // appends add it before they look for one that absorbs the ribbon.
    if (ZIMBody* support = iRibbon->GetSupportBody()) _InputBodies.AppendIfAbsent(support);
    AppendInit(std::move(init));
    if (iParams) ApplyEdgeSkinRule(added, iParams, iRibbon->GetSupportBody());
  }
  // Set for an absorbed chamfer too. From the second journaling correction level on, this flag
  // lets AnswerWithoutEdgeCheck answer true without looking at the edges.
  _ChamferAppended = true;
  if (iRibbon->GetPropagationMode() == ZIMBody::ZIMPropagationTypePr3::kMinimal) _PropagationType0Present = true;
}

void ZIMMultiRibbonFillet::AppendEdgeFilletLazy(double iRadius, ZIMEdge* iEdge,
                                                ZIMBody::ZIMPropagationTypePr3 iPropagation) {
  ZIMBody* support = _InputBodies.IsEmpty() ? nullptr : _InputBodies.First();
  auto ribbon = std::make_unique<ZIMEdgeFilletRibbon>(iRadius, iEdge, support, _WorkingBody, _Config, iPropagation,
                                                      nullptr, nullptr);
  ZIMEdgeFilletRibbon* made = ribbon.get();
  // The operator must own the ribbon, since the initialisation receives only a plain pointer. Even
  // an absorbed ribbon stays in this list until the destructor.
  _OwnedEdgeRibbons.Append(std::move(ribbon));
  AppendEdgeFillet(made, nullptr);
}

void ZIMMultiRibbonFillet::AppendEdgeFilletLazy(const ZIMRawColldouble& iRadii, const ZIMListPtrZIMEdge& iEdges,
                                                ZIMBody::ZIMPropagationTypePr3 iPropagation) {
  // Radii and edges are paired by position, and only complete pairs are used: 3 radii with 5 edges
  // give 3 specifications.
  const int count = std::min(iRadii.Size(), iEdges.Size());
  if (count == 0) return;
  ZIMBody* support = _InputBodies.IsEmpty() ? nullptr : _InputBodies.First();
  auto startRibbon = [&](int iPos) {
    auto ribbon = std::make_unique<ZIMEdgeFilletRibbon>(iRadii[iPos], iEdges[iPos], support, _WorkingBody, _Config,
                                                        iPropagation, nullptr, nullptr);
    ZIMEdgeFilletRibbon* made = ribbon.get();
    _OwnedEdgeRibbons.Append(std::move(ribbon));
    return made;
  };
  // Each edge joins the current ribbon when its chain holds it; else the ribbon is complete and a new one starts.
  ZIMEdgeFilletRibbon* current = startRibbon(1);
  // Positions start at 1, and the first pair has already opened a ribbon. If the chain from edge 1
  // takes edge 2 but not edge 3, the ribbon with edges 1 and 2 is appended at position 3 and a new
  // one starts there.
  for (int pos = 2; pos <= count; ++pos) {
    if (current->AddSpec(iRadii[pos], iEdges[pos])) continue;
    AppendEdgeFillet(current, nullptr);
    current = startRibbon(pos);
  }
  // The loop appends a ribbon only when the next edge does not fit, so the last one is still
  // pending here; with a single pair it is the only one.
  AppendEdgeFillet(current, nullptr);
}

bool ZIMMultiRibbonFillet::CompareAndModify(ZIMRibInit* iInit, ZIMEdgeRibbon* iRibbon) {
  ZIM_RETURN_IF_NULL(iInit, false);
  ZIMEdgeRibbon* earlier = iInit->GetRibbon();
  if (!earlier || !iRibbon) return false;
  // Most ribbons share no edge: neither holds the other, and the full tests below would only say so.
  if (!earlier->MayContain(iRibbon) && !iRibbon->MayContain(earlier)) return false;

  const bool minimal = iRibbon->GetPropagationMode() == ZIMBody::ZIMPropagationTypePr3::kMinimal;
  ZIMEdgeRibbon* kept = nullptr;
  ZIMEdgeRibbon* other = nullptr;
  // Only the new ribbon's mode is looked at. Say the earlier ribbon holds edges a and b and a
  // minimal one holds a: at this level they stay separate, while below it the one-way test that
  // follows absorbs the new one.
  if (minimal && HasLevel(ZIMQRXVersionLevel_Fillet_MultiRibbon_SymmetrizeRibInits, _Config,
                          "ZIMMultiRibbonFillet::CompareAndModify")) {
    // Edge by edge, containment must hold both ways.
    if (!earlier->Contains(iRibbon) || !iRibbon->Contains(earlier)) return false;
    kept = earlier;
    other = iRibbon;
  } else if (earlier->Contains(iRibbon)) {
    kept = earlier;
    other = iRibbon;
  } else if (iRibbon->Contains(earlier)) {
    // The new ribbon is the larger one, so it takes the earlier one's place in the initialisation.
    // The roles swap with it: the earlier ribbon's initial edge and radii are what must now be
    // carried over.
    iInit->SetRibbon(iRibbon);
    kept = iRibbon;
    other = earlier;
  } else {
    return false;
  }

  // The other ribbon is no longer the one of this initialisation, so its initial edge is handed to
  // the kept one, unless both started from the same edge.
  ZIMEdge* otherEdge = other->GetInitEdge();
  if (otherEdge && otherEdge != kept->GetInitEdge()) kept->AddInitialEdge(otherEdge);
  // Radii are carried over only to a variable ribbon; a kept ribbon that is not variable goes on
  // with its own.
  if (kept->IsVariable()) {
    ZIMListPtrZIMFilletRadius radii;
    other->GetRadii(radii);
    for (ZIMFilletRadius* radius : radii) kept->AddSpec(radius, false);
  }
  return true;
}

void ZIMMultiRibbonFillet::UpdateSkinOptions(ZIMRibInit* iInit, const ZIMBlendParams* iParams, ZIMBody* iBody1,
                                             ZIMBody* iBody2, bool& ioSkinMode) {
  ZIM_RETURN_IF_NULL(iInit && iParams);
  iInit->SetSkinOptions(iParams);
  const ZIMDynSegmentationMode first = iParams->GetSegmentationMode(1);
  const ZIMDynSegmentationMode second = iParams->GetSegmentationMode(2);
  // A body is appended once per side that is not trimmed, so a support used for both sides can
  // stand in the list twice.
  if (first != ZIMDynSegmentationMode::kTrim) _SkinSideBodies.Append(iBody1);
  if (second != ZIMDynSegmentationMode::kTrim) _SkinSideBodies.Append(iBody2);
  // Both sides must ask for the same mode: kNoTrim with kNoTrimKeepCuts does not count. The flag
  // is only raised, never lowered, so the caller must start it at false.
  if (first == second && AsksForSkin(first)) ioSkinMode = true;
}

void ZIMMultiRibbonFillet::ApplyEdgeSkinRule(ZIMRibInit* iInit, const ZIMBlendParams* iParams, ZIMBody* iSupportBody) {
  bool bothSides = false;
  UpdateSkinOptions(iInit, iParams, iSupportBody, iSupportBody, bothSides);
  // A skin on both sides may only start with the first specification, and may not be mixed with others.
  if (bothSides) {
    // With kNoTrim on both sides, the first specification finds one initialisation and turns the
    // mode on, and later ones like it return here. A kTrim specification after them throws, as
    // does a kNoTrim one that arrives second after a kTrim one.
    if (_SkinMode) return;
    if (_Inits.Size() != 1) ThrowInternalError(kCodeBadRadius);
    _SkinMode = true;
  } else if (_SkinMode) {
    ThrowInternalError(kCodeBadRadius);
  }
}

void ZIMMultiRibbonFillet::AttachSAsToBlendVertexSpec(ZIMEdgeRibbon* iRibbon, const ZIMBlendParams* iParams) {
  ZIM_RETURN_IF_NULL(iRibbon && iParams);
  ZIMTopPropagationEdge* chain = iRibbon->GetSA();
  ZIM_RETURN_IF_NULL(chain);
  const ZIMListPtrZIMEdge& chainEdges = chain->GetEdges();
  for (int pos = 1; pos <= iParams->GetBlendVertexNumber(); ++pos) {
    ZIMBlendVertex* blend = iParams->GetBlendVertex(pos);
    ZIM_RETURN_IF_NULL(blend);
    ZIMListPtrZIMDynFilletBlendVertexSpec specs;
    // The full list is gathered before any attachment because each AttachSA call receives all the
    // specifications of the blend. If only the second of three lies on the chain, it alone is
    // attached, but it is given all three.
    for (int spec = 1; spec <= blend->GetSpecNumber(); ++spec) {
      ZIMBlendVertexSpec* item = blend->GetSpec(spec);
      ZIM_RETURN_IF_NULL(item);
      specs.Append(item);
    }
    for (int spec = 1; spec <= blend->GetSpecNumber(); ++spec) {
      ZIMBlendVertexSpec* item = blend->GetSpec(spec);
      ZIM_RETURN_IF_NULL(item);
      if (chainEdges.Contains(item->GetEdge())) item->AttachSA(_Config, chain, specs);
    }
  }
}

void ZIMMultiRibbonFillet::AppendInit(std::unique_ptr<ZIMRibInit> iInit) { _Inits.Append(std::move(iInit)); }

// ---- Options and results --------------------------------------------------------------------------------------------

void ZIMMultiRibbonFillet::AddLimitingElement(ZIMBody* iBody, ZIMDomain* iDomain, short iSide, bool iUntil) {
  // The four lists are parallel: one limiting element is the same position in each, so they must
  // grow and be emptied together.
  _LimitingBodies.Append(iBody);
  _LimitingDomains.Append(iDomain);
  _LimitingSides.Append(iSide);
  _LimitingUntils.Append(iUntil ? 1 : 0);
}

int ZIMMultiRibbonFillet::GetNumberOfLimitingElements() {
  // Limiting elements belong to an initialisation, so the question has an answer only when there
  // is exactly one; none or several raise the error.
  if (_Inits.Size() != 1 || !_Inits.First()) throw ZIMTopOpInError("TopOpInDraftAutomaticLimiting_ERR_6176");
  return _Inits.First()->GetNumberOfLimitingElements();
}

void ZIMMultiRibbonFillet::GetLimitingElement(int iIndex, double iDistance, ZIMBody*& oElement, short& oOrientation,
                                              ZIMQRXJournalList* iJournal, ZIMListPtrZIMBody* iManualElements,
                                              ZIMRawCollint* iManualOrientations, double* oValues) {
  if (_Inits.Size() != 1 || !_Inits.First()) throw ZIMTopOpInError("TopOpInDraftAutomaticLimiting_ERR_6176");
  _Inits.First()->GetLimitingElement(iIndex, iDistance, oElement, oOrientation, iJournal, iManualElements,
                                     iManualOrientations, oValues);
}

void ZIMMultiRibbonFillet::GetInputBodyList(ZIMListPtrZIMBody* oBodies) const {
  if (oBodies) oBodies->Append(_InputBodies);
}

void ZIMMultiRibbonFillet::UpdateInputBody(ZIMBody*& ioBody) const {
  // A body that is not among the inputs comes back as null, which is how the caller learns that it
  // is unknown here.
  if (!_InputBodies.Contains(ioBody)) ioBody = nullptr;
}

bool ZIMMultiRibbonFillet::IsFilletVariable() {
  return std::any_of(_Inits.begin(), _Inits.end(), [](const auto& init) {
    ZIMEdgeRibbon* ribbon = init ? init->GetRibbon() : nullptr;
    return ribbon && ribbon->IsVariable();
  });
}

void ZIMMultiRibbonFillet::GetCuttingInfosOnSupport(ZIMRawCollint& ioSides, ZIMListPtrZIMCell& ioCells,
                                                    ZIMRawCollint& ioInfos) const {
  // Appends to what the caller's lists already hold, whereas GetStoredSkinFaces empties its lists
  // first.
  ioSides.Append(_CuttingSides);
  ioCells.Append(_CuttingCells);
  ioInfos.Append(_CuttingInfos);
}

// ---- Stored skin faces and watched objects --------------------------------------------------------------------------

void ZIMMultiRibbonFillet::AddSkinFace(ZIMFace* iFace, short iInfo, short iSide) {
  const int slot = SkinSideSlot(iSide);
  // A face is kept once per side, with the info of its first call; adding it again with another
  // info changes nothing. The early return also keeps faces and infos the same length.
  if (!iFace || _StoredSkinFaces[slot].Contains(iFace)) return;
  _StoredSkinFaces[slot].Append(iFace);
  _StoredSkinFaceInfos[slot].Append(iInfo);
}

void ZIMMultiRibbonFillet::AddSkinFaces(const ZIMListPtrZIMFace& iFaces, const ZIMRawCollint& iInfos, short iSide) {
  if (iFaces.Size() != iInfos.Size()) ThrowInternalError(kCodeBadRadius);
  // Called only for its check, so that a wrong side is caught even when the list of faces is
  // empty.
  SkinSideSlot(iSide);
  for (int pos = 1; pos <= iFaces.Size(); ++pos) AddSkinFace(iFaces[pos], static_cast<short>(iInfos[pos]), iSide);
}

void ZIMMultiRibbonFillet::GetStoredSkinFaces(ZIMListPtrZIMFace& oFaces, ZIMRawCollint& oInfos, short iSide) const {
  const int slot = SkinSideSlot(iSide);
  oFaces.RemoveAll();
  oInfos.RemoveAll();
  oFaces.Append(_StoredSkinFaces[slot]);
  oInfos.Append(_StoredSkinFaceInfos[slot]);
}

void ZIMMultiRibbonFillet::AppendObjectToWatch(ZIMGeometry* iObject) {
  if (!iObject) return;
  if (!_ObjectsToWatch) _ObjectsToWatch = std::make_unique<ZIMQRXJournalFilter>();
  // A reference is taken only when Insert returns true, so an object watched twice is not counted
  // twice and the single Release in ClearObjectsToWatch balances it.
  if (_ObjectsToWatch->Insert(iObject)) iObject->AddRef();
}

void ZIMMultiRibbonFillet::ClearObjectsToWatch() {
  if (!_ObjectsToWatch) return;
  for (ZIMGeometry* object : *_ObjectsToWatch) object->Release();
  // Dropping the set after the releases leaves no pointer to an object that may now be gone, and
  // lets a second call return at once.
  _ObjectsToWatch.reset();
}
