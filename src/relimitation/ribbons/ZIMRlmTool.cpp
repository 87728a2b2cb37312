/*
 * Makes the parts a relimitation ribbon needs while it propagates, reads settings from the macro
 * tool, and builds the contacts that lead from one section to the next. The type set on the tool
 * decides which section class CreateNuplet makes, and candidate faces are handed from the previous
 * section to the new one. BuildContacts first lets the base class work and turns to
 * BuildContactsAtOutSection only when that fails. Either way, the skin contact may then be moved
 * to its end vertex. The setting readers go through GetRlmMacroTool on each call and keep no copy,
 * so a change in the macro tool shows at once.
 */
#include "relimitation/ribbons/ZIMRlmTool.h"

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "relimitation/ribbons/ZIMRlmInNuplet.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRibNupletCand.h"
#include "relimitation/ribbons/ZIMRlmUtil.h"
#include "ribbon/intersection/ZIMIntRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

ZIMRlmTool::ZIMRlmTool(ZIMRlmMacroTool* iMacroTool, ZIMBody* iBody, const ZIMListPtrZIMBody& iSupportBodies,
                       const ZIMListPtrZIMDomain& iDomains)
    : ZIMTopRibTool(iMacroTool, iBody, iSupportBodies, iDomains) {}

ZIMRlmTool::~ZIMRlmTool() = default;

ZIMRlmMacroTool* ZIMRlmTool::GetRlmMacroTool() const { return ToRlmMacroTool(_MacroTool); }

// ---- Making

ZIMTopRibNuplet* ZIMRlmTool::CreateNuplet() {
  ZIMRlmNuplet* section = nullptr;
  // The type is compared whole, not as a bit mask: a tool whose type was never set holds kSolAny
  // and so makes an in-section. SetType(kSolOut) must come before the call to get an out-section.
  if (_Type == kSolOut)
    section = new ZIMRlmOutNuplet();
  else
    section = new ZIMRlmInNuplet();
  // The candidate faces along the loop go on from one section to the next.
  if (ZIMIntRibNuplet* previous = ToIntRibNuplet(GetPrevNuplet())) {
    // The index goes with the faces because it is a position in that same list; passing one
    // without the other would break the run along the loop. Both ends are handed on, whichever way
    // the ribbon grows.
    for (const int end : {kAtEnd, kAtStart}) {
      ZIMRelimCandidateFaces* faces = nullptr;
      int index = 0;
      previous->GetRelimCandidateFaces(end, faces, index);
      section->SetRelimCandidateFaces(end, faces, index);
    }
  }
  return section;
}

ZIMTopRibGeoNuplet* ZIMRlmTool::CloneGeoNuplet(ZIMTopRibGeoNuplet* iGeoNuplet) {
  ZIMIntRibGeoNuplet* model = ToIntRibGeoNuplet(iGeoNuplet);
  ZIM_RETURN_IF_NULL(model, nullptr);
  return new ZIMIntRibGeoNuplet(model);
}

std::unique_ptr<ZIMTopRibNupletCand> ZIMRlmTool::CreateNupletCand(int iDirection, ZIMTopRibNuplet* iSection) {
  return std::make_unique<ZIMRlmRibNupletCand>(iDirection, iSection);
}

// ---- The macro tool's settings

int ZIMRlmTool::GetSkinToRlm() const {
  const ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  return macroTool ? macroTool->GetSkinToRlm() : 0;
}

bool ZIMRlmTool::GetExtrapolEdge() const {
  const ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  return macroTool ? macroTool->GetExtrapolEdge() : true;
}

bool ZIMRlmTool::CanSharpEdgesBeExtrapolated() const {
  // The permissive default matters in ZIMRlmUtil::GetExtrapolationVertex: true there means that
  // the walk is not restricted to vertices before a smooth edge.
  const ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  return macroTool ? macroTool->CanSharpEdgesBeExtrapolated() : true;
}

bool ZIMRlmTool::CanBadFaceBeUsed() const {
  const ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  return macroTool ? macroTool->CanBadFaceBeUsed() : true;
}

bool ZIMRlmTool::Is3DBoxesFilterActive() const {
  const ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  return macroTool->Is3DBoxesFilterActive();
}

void ZIMRlmTool::SetBestFaceForExtrRib(ZIMFace* iFace, int iValue) {
  if (ZIMRlmMacroTool* macroTool = GetRlmMacroTool()) macroTool->SetBestFaceForExtrRib(iFace, iValue);
}

void ZIMRlmTool::GetBestFaceForExtrRib(ZIMFace*& oFace, int& oValue) const {
  // Both outputs are set before the macro tool is looked up, so the caller never reads leftovers
  // from an earlier call.
  oFace = nullptr;
  oValue = kNoType;
  if (const ZIMRlmMacroTool* macroTool = GetRlmMacroTool()) macroTool->GetBestFaceForExtrRib(oFace, oValue);
}

void ZIMRlmTool::SetUpRlmUtil(ZIMRlmUtil& ioUtil, ZIMRlmNuplet* iSection, int iSide) const {
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  // Without a macro tool ioUtil is left as it was, so a freshly made one is still not set up and
  // cannot be used for a walk.
  ZIM_RETURN_IF_NULL(macroTool);
  macroTool->SetUpRlmUtil(ioUtil, iSection, iSide);
}

// ---- Contacts

namespace {

ZIMRlmOutNuplet* AsOutSection(ZIMTopRibNuplet* iSection) {
  // Two tests are needed: the section must be of the out class and its own type must also be
  // kRlmOut. A section that passes only the first counts as no out-section.
  auto* section = ToRlmOutNuplet(iSection);
  return section && section->GetRlmType() == ZIMRlmNuplet::kRlmOut ? section : nullptr;
}

/// Whether one of the cells that the section lies in, or is confused with, is an edge that bounds both cells.
bool HasEdgeBetween(ZIMTopRibNuplet& iSection, ZIMCell* iCell1, ZIMCell* iCell2) {
  ZIMListPtrZIMCell cells;
  iSection.IsInOrConfused(ZIMTopRibNuplet::kAllSupports, &cells, false);
  for (ZIMCell* cell : cells) {
    // The list may mix kinds of cell; those that are not edges are dropped by the cast. The edge
    // must border both cells, since an edge of only one does not join them.
    auto* edge = ZIMCast<ZIMEdge>(cell);
    if (edge && TopologicalBasic::IsOnBorder(edge, iCell1) && TopologicalBasic::IsOnBorder(edge, iCell2)) return true;
  }
  return false;
}

/// A skin contact that leaves through no cell, or through its end vertex, along a track that bounds its base cell
/// leaves through that vertex; below a level it then lies on the section's relimiting cell.
void LeaveThroughEndVertex(ZIMRlmTool& iTool, ZIMTopRibNuplet& iFrom, int iRlm, ZIMSupContact& ioContact) {
  ZIMCell* link = ioContact.GetLinkCell();
  // A link to some other cell is a real way out that was already found, so it is kept.
  if (link && link != ioContact.GetEndVertex()) return;
  if (!ioContact.GetTrackCell() || !ioContact.GetBaseCell() ||
      !TopologicalBasic::IsOnBorder(ioContact.GetTrackCell(), ioContact.GetBaseCell()))
    return;
  // The link and the contact type change together: once the contact leaves through a vertex of the
  // border, it has to be typed as lying on the border.
  ioContact.SetLinkCell(ioContact.GetEndVertex());
  ioContact.SetContactType(kContactOnBorder);
  if (!HasLevel(ZIMQRXVersionLevel_Rib_Relim_GestionInitExit, iTool.GetMacroTool()->GetSoftwareConfiguration(),
                "ZIMRlmTool::BuildContacts"))
    ioContact.SetBaseCell(iFrom.GetSupp(iRlm)->GetSuppCell());
}

}  // namespace

bool ZIMRlmTool::BuildContacts(ZIMTopRibNuplet* iFrom, ZIMTopRibNuplet* iTo, int iDirection,
                               ZIMSupContacts& ioContacts) {
  // The base building runs first, and the fallback sees ioContacts in the state that it left.
  bool isBuilt = ZIMTopRibTool::BuildContacts(iFrom, iTo, iDirection, ioContacts);
  const int skin = GetSkinToRlm();
  const int rlm = GetRelimitingSupport();
  if (!isBuilt && !(isBuilt = BuildContactsAtOutSection(iFrom, iTo, iDirection, rlm, ioContacts))) return false;
  // Runs after either way of building, but not without a skin index or a source section. Support
  // indices start at 1 and the contacts at 0, so skin 2 is entry 1.
  if (skin != 0 && iFrom) LeaveThroughEndVertex(*this, *iFrom, rlm, ioContacts.at(skin - 1));
  return isBuilt;
}

bool ZIMRlmTool::BuildContactsAtOutSection(ZIMTopRibNuplet* iFrom, ZIMTopRibNuplet* iTo, int iDirection, int iRlm,
                                           ZIMSupContacts& ioContacts) {
  if (!iFrom) return false;
  // The out-section of the two, and the side of it that faces the other.
  ZIMRlmOutNuplet* out = AsOutSection(iFrom);
  // Sides are seen from the out-section. Going forward (+1) with iFrom as the out-section, its
  // side +1 faces iTo; if only iTo is one, its side -1 faces iFrom. When both are out-sections,
  // iFrom is taken.
  int outSide = iDirection;
  ZIMTopRibNuplet* other = iTo;
  if (!out && (out = AsOutSection(iTo))) {
    outSide = -iDirection;
    other = iFrom;
  }
  ZIMTopRibNuplet* farSection = nullptr;
  ZIMTopRibSupport* next = nullptr;
  if (out) {
    farSection = out->GetLastExtrapolationEdgeNuplet(outSide, iRlm);
    next = out->GetNextRelimSupport(outSide, ZIMRlmOutNuplet::kEvenIfUnfinished);
    if (!next) return false;
  }
  ZIM_RETURN_IF_NULL(out && other, false);

  ZIMCell* nextCell = next->GetSuppCell();
  ZIMCell* otherCell = other->GetSupp(iRlm)->GetSuppCell();
  // When the out-section's next support already lies on the other section's relimiting cell, the
  // two follow directly, even without a far section. Otherwise the far section must sit on an edge
  // that joins both cells, and that route is open only from the given level on.
  if (nextCell != otherCell) {
    if (!farSection) return false;
    if (!HasLevel(ZIMQRXVersionLevel_Rib_RelimComplEnhancement, GetMacroTool()->GetSoftwareConfiguration(),
                  "ZIMRlmTool::BuildContacts") ||
        !HasEdgeBetween(*farSection, nextCell, otherCell))
      return false;
  }

  // Overwrites what the failed building left with the source's own contacts at the end it is left
  // by, support by support.
  for (int support = 1; support <= out->GetDimension(); ++support)
    iFrom->GetSupContact(iDirection, ZIMTopRibPropagation::kNormal, support, &ioContacts.at(support - 1));
  bool isDone = out->QueryEdgeExtrapolationDone(outSide, iRlm, nullptr, kAtNoEnd, true);
  // An out-section without a first track may not know that its extrapolation is done. The
  // neighbour is then asked from its facing side, with the far section and the ribbon end to
  // recognise the same extrapolation ribbon.
  if (!isDone && !out->GetTrack(1)) {
    int ribbonEnd = 0;
    out->GetExtrapolationEdgeRibbon(outSide, iRlm, &ribbonEnd);
    isDone = other->QueryEdgeExtrapolationDone(-outSide, iRlm, farSection, ribbonEnd, true);
  }
  if (farSection && isDone) {
    ZIMSupContact& relimiting = ioContacts.at(iRlm - 1);
    // The track of the far section becomes the way out on the relimiting side. With no track the
    // link is null, and the type must say so, hence kContactNoLink.
    ZIMCell* track = farSection->GetTrack(1);
    relimiting.SetLinkCell(track);
    relimiting.SetContactType(track ? kContactOnBorder : kContactNoLink);
  }
  // The source is passed as null because its contacts are already in ioContacts. The result of
  // this second building is final.
  return ZIMTopRibTool::BuildContacts(nullptr, iTo, iDirection, ioContacts);
}
