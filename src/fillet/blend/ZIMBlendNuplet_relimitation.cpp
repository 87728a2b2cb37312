// The relimitation sections that a blend section lays along the border between a blend face and a support.

#include "base/ZIMInlineVector.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/utilities/nuplet_supports.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"

namespace {

/// A track to relimit, with the support cell beside it, the blend face, its orientation and the support it lies on.
struct Candidate {
  ZIMCell* track = nullptr;
  ZIMCell* supportCell = nullptr;
  ZIMFace* blendFace = nullptr;
  int orientation = 1;
  ZIMTopRibSupport* support = nullptr;
};
/// The section's own track, or the few edges of a filled zone.
using Candidates = ZIMInlineVector<Candidate, 4>;

constexpr int kRlmSupportType = 1;

/// What the section lays its relimitation sections along on one support.
struct RlmBorder {
  int support;
  ZIMCell* track;
  ZIMCell* supportCell;
  ZIMFace* blendFace;
  ZIMTopRibSupport* supportObject;
  int supportOrientation;
};

/// The tracks to relimit: the section's own, or inside a filled twisted zone of this support (from a level on, and
/// on the side out only from a later one), the fill's edges with their cells, faces, orientations and supports;
/// oIsInZone tells the second. False, reported, when the fill's lists disagree.
bool GatherCandidates(ZIMBlendNuplet& iSection, const RlmBorder& iBorder, ZIMTopRibUnTwist* iUnTwist, int iNupletIndex,
                      int iOrientation, const ZIMSoftwareConfiguration* iConfig, Candidates& oCandidates,
                      bool& oIsInZone) {
  int kind = 0;
  const int zone = iUnTwist ? iUnTwist->IsNupletInTwist(iNupletIndex, &kind) : 0;
  if (iBorder.blendFace && (zone == 0 || kind == ZIMBlendGeoNuplet::kTwistInner)) {
    oCandidates.push_back({iBorder.track, iBorder.supportCell, iBorder.blendFace, iOrientation, iBorder.supportObject});
    return true;
  }
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_RelimOnUntwistedTracks, iConfig)) return true;
  const int side = (iSection.GetSolTypeOnSupport(iBorder.support) & kSolIn) ? ZIMTopRibUnTwist::kFillSideIn
                                                                            : ZIMTopRibUnTwist::kFillSideOut;
  if (!iUnTwist || zone == 0 || kind != iBorder.support ||
      (side == ZIMTopRibUnTwist::kFillSideOut &&
       !HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR14SP2, iConfig,
                 "ZIMBlendNuplet::CreateNupletOfRlm according to Fillet_UnTwistR14SP2")))
    return true;
  ZIMListPtrZIMEdge edges;
  ZIMListPtrZIMCell cells;
  ZIMListPtrZIMFace faces;
  ZIMRawCollint orientations;
  ZIMListPtrZIMTopRibSupport supports;
  const int count = iUnTwist->GetFillEdgesForRlm(zone, kind, side, edges, cells, faces, orientations, supports);
  ZIM_RETURN_IF_NULL(
      count == edges.Size() && count == cells.Size() && count == faces.Size() && count == orientations.Size(), false);
  for (int index = 1; index <= count; ++index)
    oCandidates.push_back({edges[index], cells[index], faces[index], orientations[index] * iOrientation,
                           index <= supports.Size() ? supports[index] : nullptr});
  oIsInZone = true;
  return true;
}

/// The relimiting support of a candidate: its support cell, or for an edge with bumpers the face beside the edge
/// support (the other face, else the kept one), within a filled zone only for the section's own support cell, else
/// the edge's first bumper. An edge without bumpers leaves it unset.
void SetRelimitingSupport(ZIMBlendNuplet& iSection, ZIMBlendMacroTool* iMacroTool, const RlmBorder& iBorder,
                          const Candidate& iCandidate, bool iIsInZone, int iSign, int iSolType,
                          ZIMTopRibSupport& oRelimiting) {
  ZIMEdge* supportEdge = ZIMCast<ZIMEdge>(iCandidate.supportCell);
  if (!supportEdge) {
    oRelimiting.Set(iCandidate.supportCell, iSign * iBorder.supportOrientation, kRlmSupportType, iSolType);
    return;
  }
  if (iCandidate.support->GetNumberOfBumpers() < 1) return;
  ZIMCell* reference = iIsInZone ? iBorder.supportCell : nullptr;
  if (!iIsInZone || reference == iCandidate.supportCell) {
    ZIMFace* keptFace = nullptr;
    ZIMFace* otherFace = nullptr;
    int keptOrientation = 0, otherOrientation = 0;
    GetAdjFacesOfEdgeSupport(iMacroTool, &iSection, iBorder.support, keptFace, otherFace, &keptOrientation,
                             &otherOrientation);
    if (otherFace) {
      oRelimiting.Set(otherFace, iSign * otherOrientation, kRlmSupportType, iSolType);
      return;
    }
    if (keptFace) {
      if (iCandidate.support->GetNumberOfBumpers() != 1) ThrowInternalError(kCodeBadArgument);
      oRelimiting.Set(keptFace, iSign * iBorder.supportOrientation, kRlmSupportType, iSolType);
      return;
    }
  }
  ZIMCell* bumper = iCandidate.support->GetBumper(1);
  if (!bumper) ThrowInternalError(kCodeBadArgument);
  oRelimiting.Set(bumper, iSign * iBorder.supportOrientation, kRlmSupportType, iSolType);
}

/// The relimitation section along the candidate's track, between the skin (the blend face) and the relimiting
/// support in the order that iSkinIndex asks; on a vertex track it takes the contacts of the blend section's ends,
/// crossed when the orientations differ. Null, reported, when the tool or the section cannot be made.
ZIMRlmNuplet* MakeRlmSection(ZIMBlendNuplet& iSection, ZIMRlmMacroTool& iRlmMacroTool, const Candidate& iCandidate,
                             ZIMTopRibSupport& ioRelimiting, int iSupport, short iConvexity, int iSkinIndex,
                             int iSolType, bool iIsVertexTrack) {
  ZIMTopRibSupport skin(iCandidate.blendFace, iConvexity == kConcaveEdge ? 1 : -1, kRlmSupportType, iSolType);
  ZIMListPtrZIMTopRibSupport supports;
  supports.Append(iSkinIndex == 0 ? &skin : &ioRelimiting);
  supports.Append(iSkinIndex == 0 ? &ioRelimiting : &skin);
  ZIMTopRibTool* rlmTool = iRlmMacroTool.GetTool(supports);
  ZIM_RETURN_IF_NULL(rlmTool, nullptr);
  auto* section = static_cast<ZIMRlmNuplet*>(rlmTool->CreateNuplet(supports));
  ZIM_RETURN_IF_NULL(section, nullptr);

  if (iIsVertexTrack) section->SetTool(rlmTool);
  section->SwapTrack(1, iCandidate.track, nullptr, false);
  section->SwapTrack(2, iCandidate.track, nullptr, false);
  section->SetOrientation(iCandidate.orientation);
  if (iIsVertexTrack) {
    const int relimitingPosition = 2 - iSkinIndex;
    const bool isSameOrientation = iSection.GetOrientation() == iCandidate.orientation;
    for (const int end : kBothEnds) {
      const ZIMSupContact contact = iSection.GetSupContact(isSameOrientation ? end : -end, iSupport);
      section->SetLinkCell(end, contact.GetLinkCell(), relimitingPosition);
      section->SetContactType(end, contact.GetContactType(), relimitingPosition);
    }
  }
  section->SetTool(rlmTool);
  section->SetType(ZIMIntRibNuplet::NupletType::kComputed, nullptr);
  section->SetInitialSuppCellForRlm(iCandidate.supportCell);
  section->LockSol();
  return section;
}

}  // namespace

bool ZIMBlendNuplet::CreateNupletOfRlm(int iSupport, int iSurface, short iConvexity, int iSkinIndex,
                                       ZIMTopRibUnTwist* iUnTwist, int iNupletIndex, ZIMRlmMacroTool* iRlmMacroTool,
                                       int iOrientation, ZIMListPtrZIMTopRibNuplet& ioRlmNuplets,
                                       ZIMListPtrZIMCell& ioTracks) {
  ZIM_RETURN_IF_NULL(iRlmMacroTool, false);
  GetTool();
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();

  int left = 0, right = 0;
  macroTool->GetSurfBrdr(iSurface + 1, left, right);
  ZIMTopRibSupport* support = GetSupp(iSupport);
  ZIMCell* supportCell = support->GetSuppCell();
  if (!supportCell) ZIMQRXnull();
  const int supportOrientation = support->GetOrientation();
  ZIMCell* track = GetTrack(iSupport);
  const RlmBorder border{iSupport, track, supportCell, GetFace(left, right, track), support, supportOrientation};

  Candidates candidates;
  bool isInZone = false;
  if (!GatherCandidates(*this, border, iUnTwist, iNupletIndex, iOrientation, config, candidates, isInZone))
    return false;

  const int sign = iConvexity == kConcaveEdge ? -1 : 1;
  bool isDone = false;
  for (const Candidate& candidate : candidates) {
    if (!candidate.track) break;
    const bool isVertexTrack = candidate.track->GetDimension() == kVertexDimension;
    if (isVertexTrack && !(AreAllTracksVertices() && ZIMCast<ZIMFace>(candidate.supportCell))) break;
    if (ioTracks.Contains(candidate.track)) {
      isDone = true;
      continue;
    }
    ZIM_RETURN_IF_NULL(candidate.support, false);
    const int solType = candidate.support->GetSolType();
    ZIMTopRibSupport relimiting;
    SetRelimitingSupport(*this, macroTool, border, candidate, isInZone, sign, solType, relimiting);
    ZIMRlmNuplet* section = MakeRlmSection(*this, *iRlmMacroTool, candidate, relimiting, iSupport, iConvexity,
                                           iSkinIndex, solType, isVertexTrack);
    if (!section) return false;
    ioRlmNuplets.Append(section);
    ioTracks.Append(candidate.track);
    isDone = true;
  }
  return isDone;
}
