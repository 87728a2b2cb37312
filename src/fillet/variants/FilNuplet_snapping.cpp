#include <array>
#include <cmath>
#include <optional>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/variants/FilNuplet.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"

namespace {

/// The faces next to the track on one side of the section: the support face, the faces across the border edge that the
/// track runs along, and the faces that the candidates offer.
struct SideFaces {
  int support = 0;
  ZIMListPtrZIMFace faces;
};

/// The faces that the section may snap onto on the side's support: its own face, the faces beyond the border that its
/// track runs along (when it is confused with it, and it has no candidates there or the snapping is smart), and the
/// faces that the candidates offer.
void GatherSnapFaces(FilNuplet& iSection, ZIMTopRibNupletCand& iCandidates, bool iSmart, ZIMBody* iCreationBody,
                     SideFaces& ioSide) {
  const int support = ioSide.support;
  ZIMFace* supportFace = ZIMCast<ZIMFace>(iSection.GetSupp(support)->GetSuppCell());
  if (supportFace) ioSide.faces.Append(supportFace);

  // A track along the border of its face may snap onto the faces beyond that border.
  ZIMCell* border = nullptr;
  if ((iSection.GetSolTypeOnSupport(support) & kSolConfused) &&
      (iCandidates.GetNbSupportCandidates(support) == 0 || iSmart) && iSection.GetTrack(support) && supportFace &&
      iSection.IsConfused(support, &border)) {
    if (ZIMEdge* edge = ZIMCast<ZIMEdge>(border))
      for (const ZIMCellIterator::Entry& user : edge->GetUsers(iCreationBody))
        if (ZIMFace* face = ZIMCast<ZIMFace>(user.cell); face && face != supportFace) ioSide.faces.Append(face);
  }

  const int nbCandidates = iCandidates.GetNbSupportCandidates(support);
  for (int candidate = 1; candidate <= nbCandidates; ++candidate) {
    ZIMTopRibSupport* offered = nullptr;
    if (!iCandidates.GetSupportCandidate(candidate, support, offered) || !offered) continue;
    if (ZIMFace* face = ZIMCast<ZIMFace>(offered->GetSuppCell())) ioSide.faces.Append(face);
  }
}

/// The radius of the fillet surface of the face where the section's contact on the support touches it; none when the
/// contact fails with an error that may be dropped.
std::optional<double> RadiusAtContact(FilNuplet& iSection, int iEnd, int iSupport, ZIMFace* iFace,
                                      const ZIMFilletSurface& iSurface) {
  try {
    ZIMSupContact contact;
    iSection.GetSupContact(iEnd, ZIMTopRibPropagation::kNormal, iSupport, &contact);
    ZIMSurParam param;
    contact.GetSurParam(iSection.GetSoftwareConfiguration(), iFace, param);
    return iSurface.GetRadius(param);
  } catch (const ZIMError& error) {
    if (!ZIMTopRibObject::FilteredFlush(error)) throw;
    return std::nullopt;
  }
}

}  // namespace

bool FilNuplet::CheckIfSnapped(int iEnd, ZIMTopRibNupletCand* iCandidates) {
  if (!iCandidates) return false;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const bool isSmart = ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_SmartSnapping, config,
                                             "FilNuplet::CheckIfSnapped according to Fillet_SmartSnapping");
  if (isSmart && IsSnapped(iEnd)) return true;

  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  ZIMBody* creationBody = GetCreationBody();
  std::array<SideFaces, 2> sides = {SideFaces{macroTool->GetPosRolling(1), {}},
                                    SideFaces{macroTool->GetPosRolling(macroTool->GetNbRollingSupp()), {}}};
  for (SideFaces& side : sides) GatherSnapFaces(*this, *iCandidates, isSmart, creationBody, side);

  ZIMListPtrZIMFace common;
  for (ZIMFace* face : sides[0].faces)
    if (sides[1].faces.Contains(face)) common.AppendIfAbsent(face);
  if (common.IsEmpty()) return false;

  // A face snaps when it is a fillet face of the section's radius where the section's contacts touch it.
  const double radius = GetLocalRadius(iEnd);
  const double tolerance = GetFactory()->GetResolution();
  ZIMListPtrZIMFace snapped;
  for (ZIMFace* face : common) {
    const auto* filletSurface = ZIMCast<ZIMFilletSurface>(face->GetSurface());
    if (!filletSurface) continue;
    for (const SideFaces& side : sides) {
      const std::optional<double> atContact = RadiusAtContact(*this, iEnd, side.support, face, *filletSurface);
      if (!atContact || std::abs(*atContact - radius) > tolerance) continue;
      snapped.AppendIfAbsent(face);
      if (!isSmart) {
        SetSnapped(iEnd, snapped);
        return true;
      }
    }
  }
  if (snapped.IsEmpty()) return false;

  SetSnapped(iEnd, snapped);
  if (GetTraceOption())
    ZIMQRXOutput::GetOut() << "FILCSTNuplet detected snapping fillet. Rib should stop." << std::endl;
  return true;
}
