// The relimitation sections that a blend section lays along the border between a blend face and a support.

#include <vector>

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

constexpr int kRlmSupportType = 1;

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
  ZIMFace* blendFace = GetFace(left, right, track);

  // The candidates: the section's own track, or inside a filled twisted zone of this support, the fill's edges.
  std::vector<Candidate> candidates;
  bool isInZone = false;
  int kind = 0;
  const int zone = iUnTwist ? iUnTwist->IsNupletInTwist(iNupletIndex, &kind) : 0;
  if (blendFace && (zone == 0 || kind == ZIMBlendGeoNuplet::kTwistInner)) {
    candidates.push_back({track, supportCell, blendFace, iOrientation, support});
  } else if (HasLevel(ZIMQRXVersionLevel_Fillet_RelimOnUntwistedTracks, config)) {
    const int side = (GetSolTypeOnSupport(iSupport) & kSolIn) ? 1 : 2;
    if (iUnTwist && zone != 0 && kind == iSupport &&
        (side != 2 || HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR14SP2, config,
                               "ZIMBlendNuplet::CreateNupletOfRlm according to Fillet_UnTwistR14SP2"))) {
      ZIMListPtrZIMEdge edges;
      ZIMListPtrZIMCell cells;
      ZIMListPtrZIMFace faces;
      ZIMRawCollint orientations;
      ZIMListPtrZIMTopRibSupport supports;
      const int count = iUnTwist->GetFillEdgesForRlm(zone, kind, side, edges, cells, faces, orientations, supports);
      ZIM_RETURN_IF_NULL(
          count == edges.Size() && count == cells.Size() && count == faces.Size() && count == orientations.Size(),
          false);
      for (int index = 1; index <= count; ++index)
        candidates.push_back({edges[index], cells[index], faces[index], orientations[index] * iOrientation,
                              index <= supports.Size() ? supports[index] : nullptr});
      isInZone = true;
    }
  }

  const int sign = iConvexity == -1 ? -1 : 1;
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

    // The relimiting support: the support cell, or for an edge the face beside it on the kept side.
    ZIMTopRibSupport relimiting;
    ZIMEdge* supportEdge = ZIMCast<ZIMEdge>(candidate.supportCell);
    if (!supportEdge) {
      relimiting.Set(candidate.supportCell, sign * supportOrientation, kRlmSupportType, solType);
    } else if (candidate.support->GetNumberOfBumpers() >= 1) {
      ZIMCell* reference = isInZone ? supportCell : nullptr;
      bool isSet = false;
      if (!isInZone || reference == candidate.supportCell) {
        ZIMFace* keptFace = nullptr;
        ZIMFace* otherFace = nullptr;
        int keptOrientation = 0, otherOrientation = 0;
        GetAdjFacesOfEdgeSupport(macroTool, this, iSupport, keptFace, otherFace, &keptOrientation, &otherOrientation);
        if (otherFace) {
          relimiting.Set(otherFace, sign * otherOrientation, kRlmSupportType, solType);
          isSet = true;
        } else if (keptFace) {
          if (candidate.support->GetNumberOfBumpers() != 1) ThrowInternalError(kCodeBadArgument);
          relimiting.Set(keptFace, sign * supportOrientation, kRlmSupportType, solType);
          isSet = true;
        }
      }
      if (!isSet) {
        ZIMCell* bumper = candidate.support->GetBumper(1);
        if (!bumper) ThrowInternalError(kCodeBadArgument);
        relimiting.Set(bumper, sign * supportOrientation, kRlmSupportType, solType);
      }
    }
    ZIMTopRibSupport skin(candidate.blendFace, iConvexity == -1 ? 1 : -1, kRlmSupportType, solType);

    ZIMListPtrZIMTopRibSupport supports;
    supports.Append(iSkinIndex == 0 ? &skin : &relimiting);
    supports.Append(iSkinIndex == 0 ? &relimiting : &skin);
    ZIMTopRibTool* rlmTool = iRlmMacroTool->GetTool(supports);
    ZIM_RETURN_IF_NULL(rlmTool, false);
    auto* section = static_cast<ZIMRlmNuplet*>(rlmTool->CreateNuplet(supports));
    ZIM_RETURN_IF_NULL(section, false);

    if (isVertexTrack) section->SetTool(rlmTool);
    section->SwapTrack(1, candidate.track, nullptr, false);
    section->SwapTrack(2, candidate.track, nullptr, false);
    section->SetOrientation(candidate.orientation);
    if (isVertexTrack) {
      // The contacts of the blend section's ends carry over, crossed when the orientations differ.
      const int relimitingPosition = 2 - iSkinIndex;
      const bool isSameOrientation = GetOrientation() == candidate.orientation;
      for (const int end : kBothEnds) {
        const ZIMSupContact contact = GetSupContact(isSameOrientation ? end : -end, iSupport);
        section->SetLinkCell(end, contact.GetLinkCell(), relimitingPosition);
        section->SetContactType(end, contact.GetContactType(), relimitingPosition);
      }
    }
    section->SetTool(rlmTool);
    section->SetType(ZIMIntRibNuplet::NupletType::kComputed, nullptr);
    section->SetInitialSuppCellForRlm(candidate.supportCell);
    section->LockSol();
    ioRlmNuplets.Append(section);
    ioTracks.Append(candidate.track);
    isDone = true;
  }
  return isDone;
}
