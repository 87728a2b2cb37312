/*
 * Prepares a variable-radius edge fillet and feeds its supports to the section search. Init reads
 * the chain ribbon, settles the order of the two faces, turns the edge's convexity into
 * orientations, then makes the macro tool and the first blend ribbon before it starts the
 * inherited cascade. Each support method fills the same slots in the same order: face side, chain,
 * other face side, optional spine. They depend on the chain cells, macro tool and current ribbon
 * that Init stores, so Init comes first. UpdateSupports keeps the spine in step when bodies are
 * replaced.
 */
#include "fillet/variants/ZIMVariableFillet.h"

#include <memory>

#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeFilletRibbon.h"
#include "fillet/variants/FilVarMacroTool.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMBlendTopOp.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMWire.h"
#include "topology/adjacency.h"
#include "topology/sharpness.h"

namespace {

constexpr int kChainSlot = FilVarMacroTool::kChainPosition;
constexpr int kSpineSlot = FilVarMacroTool::kSpinePosition;

int NbSupports(bool iHasSpine) {
  return iHasSpine ? FilVarMacroTool::kNbSupportsWithSpine : FilVarMacroTool::kNbSupports;
}

/// The first section of the trial ribbon that is in on one of its two rolling supports, with the rank of that support
/// (0 or 1); null when none is.
ZIMTopRibNuplet* FirstSectionIn(ZIMBlendRib& iTrial, const int (&iRolling)[2], int& oRank) {
  // A start of 0 means that the ribbon has no section, and the loop is then not entered.
  const int start = iTrial.GetStartOfRib();
  for (int index = start; start != 0 && index <= iTrial.GetEndOfRib(); ++index) {
    ZIMTopRibNuplet* candidate = iTrial.GetNuplet(index);
    for (int rank = 0; rank < 2; ++rank) {
      // The solution type is tested as a set of bits, so kSolIn counts even beside other bits.
      // Rank 0 is tested first: a section that is in on both supports gives rank 0.
      if ((candidate->GetSolTypeOnSupport(iRolling[rank]) & kSolIn) == 0) continue;
      oRank = rank;
      return candidate;
    }
  }
  return nullptr;
}

/// A face support is extended over the part of the face that the section's track edge on it covers, and over the
/// face's own limits. False, reported, when the support has no track.
bool ExtendOverTrack(ZIMTopRibNuplet& iSection, int iSupport, ZIMTopRibSupport& ioSupport) {
  // A support that is not on a face has nothing to extend, which counts as success; so does a
  // track that is not an edge.
  ZIMFace* face = ZIMCast<ZIMFace>(ioSupport.GetSuppCell());
  if (!face) return true;
  ZIMCell* track = iSection.GetTrack(iSupport);
  ZIM_RETURN_IF_NULL(track, false);
  ZIMEdge* edge = ZIMCast<ZIMEdge>(track);
  if (!edge) return true;
  ZIMSurLimits extension = edge->Get2DBoundingBox(face, iSection.GetEndVertex(kBackward, iSupport),
                                                  iSection.GetEndVertex(kForward, iSupport));
  // The result is the smallest box holding both: a track over U 2 to 5 on a face limited to U 0 to
  // 4 gives U 0 to 5.
  if (const ZIMSurLimits* limits = face->GetLimits(); limits && !limits->IsEmpty()) {
    // An empty track box has no bounds worth merging, so the face's limits replace it.
    if (extension.IsEmpty()) {
      extension = *limits;
    } else {
      extension.SetExtremities(
          std::min(extension.GetLowU(), limits->GetLowU()), std::min(extension.GetLowV(), limits->GetLowV()),
          std::max(extension.GetHighU(), limits->GetHighU()), std::max(extension.GetHighV(), limits->GetHighV()));
    }
  }
  ioSupport.SetExtension(extension);
  return true;
}

}  // namespace

ZIMVariableFillet::ZIMVariableFillet(ZIMEdgeFilletRibbon* iRibbon, ZIMBody* iWorkingBody, ZIMQRXJournalList* iJournal)
    : ZIMFilletEdge(iRibbon, iWorkingBody, iJournal) {}

/// The spine outside the chain that a variable circle follows, when there is one.
struct ZIMVariableFillet::Spine {
  ZIMBody* body = nullptr;
  ZIMWire* wire = nullptr;
};

bool ZIMVariableFillet::Init() {
  ZIMEdgeRibbon* ribbon = GetRibbon();
  ZIMEdgeFilletRibbon* chain = ribbon ? ribbon->CastToEdgeFilletRibbon() : nullptr;
  ZIM_RETURN_IF_NULL(chain, false);
  ZIMBody* supportBody = chain->GetSupportBody();
  ZIMShell* skin = chain->GetInitialShell();
  ZIM_RETURN_IF_NULL(skin, false);

  ZIMFace* firstFace = nullptr;
  ZIMFace* secondFace = nullptr;
  const ZIMListPtrZIMEdge* edges = chain->GetMacroEdge();
  ZIMEdge* initialEdge = chain->GetInitEdge(firstFace, secondFace);
  if (!edges || edges->IsEmpty() || !initialEdge) {
    // A parting can legitimately leave no edges, hence the quiet false; the same emptiness without
    // one is an internal error.
    if (chain->IsEmptyBecauseOfParting()) return false;
    ThrowInternalError(kCodeImpossibleState);
  }
  if (!firstFace || !secondFace) ThrowInternalError(kCodeImpossibleState);
  SetInitialEdge(initialEdge);
  Spine spine;
  // Wrapping the two out values in an optional lets one argument carry both the spine and whether
  // there is one.
  const std::optional<Spine> external =
      GetExternalSpine(spine.body, spine.wire, nullptr) ? std::optional(spine) : std::nullopt;

  // The faces in the order in which they are handed out: the ribbon may swap them.
  ZIMListPtrZIMFace faces = {firstFace, secondFace};
  // The swap must precede everything that reads the list: bounding faces, adjacent cells and
  // orientations all rely on the final order, face 1 for support 1 and face 2 for support 3.
  chain->SwapSup(faces);
  SetBoundingFaces(faces);
  SetLeftAdjCells(faces[1]);
  SetRightAdjCells(faces[2]);
  const ZIMRawCollint orientations = GetSupportOrientations(initialEdge, faces, skin, external.has_value());

  // Emptied first so that a repeated Init does not add the chain twice.
  _ChainCells.RemoveAll();
  for (ZIMEdge* edge : chain->GetCleanEdges(supportBody))
    if (edge) _ChainCells.Append(edge);
  if (_ChainCells.IsEmpty()) ThrowInternalError(kCodeImpossibleState);
  ZIMWire* guide = chain->GetCleanEdgesWire();

  // _MacroTool keeps ownership; this raw pointer is only lent to the blend ribbon.
  FilVarMacroTool* filletTool = MakeMacroTool(*chain, supportBody, skin, guide, external, orientations);
  if (_Parting) filletTool->SetPartingElement(_Parting, kNoPartingTypes, kNoPartingTypes);
  auto blendRib = std::make_unique<ZIMBlendRib>(filletTool, chain->GetPropagationMode(), _PropagationMode);
  // The pointer is taken before the move, which leaves blendRib null.
  _CurrentRib = blendRib.get();
  _Ribs.Append(std::move(blendRib));
  return RunInitialisation();
}

ZIMRawCollint ZIMVariableFillet::GetSupportOrientations(ZIMEdge* iInitialEdge, const ZIMListPtrZIMFace& iFaces,
                                                        ZIMShell* iSkin, bool iHasSpine) {
  // The convexity of the initial edge, about the matter of the skin, orients both faces: the ball lies in the matter
  // of a convex edge and outside a concave one, whatever the faces' sides. The section search turns each orientation
  // by its face's side in the skin.
  ZIMTopSharpness sharpness;
  GetGlobalSharpness(GetSoftwareConfiguration(), iInitialEdge, iFaces[1], iFaces[2], sharpness, nullptr, iSkin);
  // Anything other than convex gives -1. With a spine, a convex edge yields 1, kNoOrientation, 1,
  // 1 and a concave one -1, kNoOrientation, -1, 1.
  const int first = sharpness.convexity == kConvexEdge ? 1 : -1;
  ZIMRawCollint orientations = {first, kNoOrientation, first};
  if (iHasSpine) orientations.Append(1);
  return orientations;
}

FilVarMacroTool* ZIMVariableFillet::MakeMacroTool(ZIMEdgeFilletRibbon& iChain, ZIMBody* iSupportBody, ZIMShell* iSkin,
                                                  ZIMWire* iGuide, const std::optional<Spine>& iSpine,
                                                  const ZIMRawCollint& iOrientations) {
  // Bodies, domains and orientations are parallel lists: the same position in each describes one
  // support, so an entry added to one needs its match in the others.
  ZIMListPtrZIMBody bodies = {iSupportBody, iChain.GetCleanEdgesBody(), iSupportBody};
  ZIMListPtrZIMDomain domains = {iSkin, iGuide, iSkin};
  if (iSpine) {
    bodies.Append(iSpine->body);
    domains.Append(iSpine->wire);
  }
  // A local copy, because the constructor is given the address of a modifiable list and the
  // parameter is const.
  ZIMRawCollint orientations = iOrientations;
  auto macroTool = std::make_unique<FilVarMacroTool>(GetSoftwareConfiguration(), NbSupports(iSpine.has_value()),
                                                     &iChain, iChain.GetRadiusType(), _Body, &bodies, &domains,
                                                     &orientations, dynamic_cast<ZIMBlendTopOp*>(GetRibTopOp()));
  ZIMBlendParams* params = GetSkinOptions();
  if (params) macroTool->SetContinuityMode(params->GetContinuityMode());
  macroTool->SetBlendInit(this);
  // Without options the propagation is explicitly not forced.
  macroTool->ForceFilletLongPropagation(params &&
                                        params->GetFilletLongPropagation() == ZIMBlendParams::kLongPropagationForced);
  // These positions count from 1 and must match the order of the lists above: the ball rolls on
  // supports 1 and 3, the two skin entries, while the chain guides it.
  macroTool->SetPosRolling(1, 1);
  macroTool->SetPosRolling(2, 3);
  macroTool->SetPosGuide(1, kChainSlot);
  if (iSpine) macroTool->SetPosGuide(2, kSpineSlot);
  if (params && params->GetFilletSectionType() == ZIMBlendParams::kSectionConic)
    macroTool->SetSectionType(FilMacroTool::kConicSection, params->GetConicParameter());
  FilVarMacroTool* filletTool = macroTool.get();
  _MacroTool = std::move(macroTool);
  return filletTool;
}

void ZIMVariableFillet::GetSupports(ZIMRibStartSlots& oSupports, ZIMRawCollint& oOrientations) {
  ZIM_RETURN_IF_NULL(_CurrentRib && _CurrentRib->GetMacroTool());
  oOrientations = _CurrentRib->GetMacroTool()->GetSupportOrientation();
  // The lists are members that outlast the call, so cells from an earlier call have to go before
  // new ones are appended.
  for (ZIMListPtrZIMCell& cells : _SupportCells) cells.RemoveAll();
  const ZIMListPtrZIMFace& faces = GetBoundingFaces();
  // Face lists count from 1 and slots from 0, so face 1 goes to slot 0 and face 2 to slot 2,
  // leaving slot 1 to the chain.
  if (faces.Size() >= 1) _SupportCells[0].Append(faces[1]);
  _SupportCells[1] = _ChainCells;
  if (faces.Size() >= 2) _SupportCells[2].Append(faces[2]);
  ZIMBody* spineBody = nullptr;
  ZIMWire* spineWire = nullptr;
  const bool hasSpine = GetExternalSpine(spineBody, spineWire, &_SupportCells[3]);
  // The count stops the loop before slot 3 when there is no spine.
  for (int slot = 0; slot < NbSupports(hasSpine); ++slot) oSupports.Append(ZIMRibStartList(_SupportCells[slot]));
}

void ZIMVariableFillet::GetSupports(const ZIMListPtrZIMCell* iLeftCells, const ZIMListPtrZIMCell* iRightCells,
                                    ZIMRibStartSlots& oSupports, ZIMRawCollint& oOrientations) {
  ZIM_RETURN_IF_NULL(_MacroTool && iLeftCells && iRightCells);
  // The orientations come from the owned macro tool here, so this overload works without a current
  // ribbon.
  oOrientations = _MacroTool->GetSupportOrientation();
  oSupports.Append(ZIMRibStartList(*iLeftCells));
  oSupports.Append(ZIMRibStartList(_ChainCells));
  oSupports.Append(ZIMRibStartList(*iRightCells));
  ZIMBody* spineBody = nullptr;
  ZIMWire* spineWire = nullptr;
  ZIMListPtrZIMCell& spineCells = _SupportCells[3];
  if (GetExternalSpine(spineBody, spineWire, &spineCells)) oSupports.Append(ZIMRibStartList(spineCells));
}

void ZIMVariableFillet::GetSupportsFromRib(ZIMRibStartSlots& oSupports, ZIMBlendRib* iTrial) {
  ZIM_RETURN_IF_NULL(iTrial);
  ZIMTopRibMacroTool* macroTool = iTrial->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  // A ribbon that already has an in-section needs no such help, and the choice of "the other"
  // support below makes sense for exactly two. oSupports is left untouched on each early return.
  if (iTrial->HasNupletIn() || macroTool->GetNbRollingSupp() != 2) return;
  const int rolling[2] = {macroTool->GetPosRolling(1), macroTool->GetPosRolling(2)};

  // The first section that is in on a rolling support; the other support is extended over its face.
  int inRank = 0;
  ZIMTopRibNuplet* section = FirstSectionIn(*iTrial, rolling, inRank);
  if (!section) return;
  ZIMTopRibSupport* inSupport = section->GetSupp(rolling[inRank]);
  // With two ranks, 1 - inRank is the other one: 0 gives 1 and 1 gives 0.
  ZIMTopRibSupport* otherSupport = section->GetSupp(rolling[1 - inRank]);
  if (!ExtendOverTrack(*section, rolling[1 - inRank], *otherSupport)) return;

  // Cleared only once the extension has succeeded, so a failed attempt keeps the previous lists.
  for (ZIMListPtrZIMTopRibSupport& supports : _RibSupports) supports.RemoveAll();
  // The supports return to rolling order, whichever was in. With rolling supports 1 and 3 and the
  // section in on 3, slot 0 gets the extended support and slot 2 the one that is in.
  _RibSupports[0].Append(rolling[0] == rolling[inRank] ? inSupport : otherSupport);
  _RibSupports[2].Append(rolling[1] == rolling[inRank] ? inSupport : otherSupport);
  _RibSupports[1].Append(section->GetSupp(macroTool->GetPosGuide(1)));
  // The chain is the first guide, so a second one can only be the spine set by MakeMacroTool.
  const bool hasSpine = macroTool->GetNbGuideSupp() > 1;
  if (hasSpine) _RibSupports[3].Append(section->GetSupp(macroTool->GetPosGuide(2)));
  for (int slot = 0; slot < NbSupports(hasSpine); ++slot) oSupports.Append(ZIMRibStartList(_RibSupports[slot]));
}

void ZIMVariableFillet::UpdateSupports(ZIMListPtrZIMBody* iOldBodies, ZIMBody* iNewBody,
                                       ZIMListPtrZIMDomain* iOldDomains, ZIMListPtrZIMDomain* iNewDomains) {
  ZIMFilletEdge::UpdateSupports(iOldBodies, iNewBody, iOldDomains, iNewDomains);
  ZIMEdgeRibbon* ribbon = GetRibbon();
  ZIMBody* spineBody = nullptr;
  ZIMWire* spineWire = nullptr;
  if (!ribbon || !iOldBodies || !GetExternalSpine(spineBody, spineWire, nullptr)) return;
  if (iOldBodies->Contains(spineBody)) ribbon->SetExternalSpine(iNewBody);
  if (!iOldDomains || !iNewDomains) return;
  // Old and new domains correspond by position: a wire found at 2 is replaced by new domain 2.
  // Position 0 means not found, and the spine wire then stays as it is.
  const int position = iOldDomains->Locate(static_cast<ZIMDomain*>(spineWire));
  if (position != 0 && position <= iNewDomains->Size())
    ribbon->SetExternalSpineWire(ZIMCast<ZIMWire>((*iNewDomains)[position]));
}
