// Whether a ribbon that leaves a support through a link cell keeps rolling onto the next cell.

#include "ribbon/propagation/rolling.h"

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/propagation/continuity.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/sharpness.h"

namespace {

/// Edge to edge: at a vertex, the passage must be smooth; along an edge, it must be the same edge.
bool RollsFromEdgeToEdge(ZIMTopRibMacroTool& iMacroTool, int iSupport, ZIMCell* iBase, ZIMCell* iLink,
                         ZIMCell* iCandidate, int& oOrientation) {
  ZIMVertex* vertex = ZIMCast<ZIMVertex>(iLink);
  // A link that is not a vertex gives no point at which to compare two edges, so only the base
  // edge itself passes, and oOrientation keeps the 0 set by ZIMTopRibIsNextRolling.
  if (!vertex) return iCandidate == iBase;
  // The orientation is handed to the evaluation whatever its verdict, so it may be set even when
  // the answer is false.
  return ZIMTopRibEvalSharpness(iMacroTool.GetSoftwareConfiguration(), iBase, vertex, iCandidate,
                                iMacroTool.GetSupportBody(iSupport, 0), &oOrientation) == kSmooth;
}

/// From an edge support onto a face: the face must be one of the support's bumpers, or lie beyond one of them across
/// the link edge.
bool RollsFromEdgeToFace(ZIMTopRib& iRibbon, ZIMTopRibMacroTool& iMacroTool, ZIMTopRibNuplet* iNuplet, int iSupport,
                         const ZIMSupContact& iContact, ZIMFace* iCandidate, int& oOrientation) {
  // ZIMTopRibIsNextRolling does not check the section, because this is the one case that reads it.
  ZIM_RETURN_IF_NULL(iNuplet, false);
  const ZIMTopRibSupport* support = iNuplet->GetSupp(iSupport);
  if (support->GetNumberOfBumpers() == 0) return false;

  ZIMCell* link = iContact.GetLinkCell();
  // The list stays empty when the link is a vertex. The test across the link then fails for each
  // bumper, and only a candidate that is itself a bumper can pass.
  ZIMListPtrZIMFace facesOfLink;
  if (const ZIMEdge* linkEdge = ZIMCast<ZIMEdge>(link))
    TopologicalBasic::GetBnddFaces(linkEdge, iMacroTool.GetSupportBody(iSupport, 0), facesOfLink);

  const bool keepsEdges = HasLevel(ZIMQRXVersionLevel_Fillet_KeepEdgePropagation, iMacroTool.GetSoftwareConfiguration(),
                                   "ZIMTopRibIsNextRolling::ZIMTopRibIsNextRolling");
  for (int bumper = 1; bumper <= support->GetNumberOfBumpers(); ++bumper) {
    // Each turn hands oOrientation to GetBumper again. On a direct match it is therefore the value
    // for that bumper, and after a false answer it may still hold the value for the last one
    // tried.
    ZIMCell* cell = support->GetBumper(bumper, &oOrientation);
    if (cell == iCandidate) return true;
    ZIMFace* face = ZIMCast<ZIMFace>(cell);
    if (!keepsEdges || !face || !facesOfLink.Contains(face)) continue;
    // The geometric test stands first so that it can replace the bumper's orientation with the one
    // across the link. Its verdict decides only for a slot that follows the geometry; in another
    // slot, a bumper that borders the link edge is enough.
    if (ZIMTopRibIsRollingAcrossLink(&iRibbon, face, iCandidate, link, iContact.GetEndVertex(), oOrientation) ||
        iMacroTool.GetSuppPropagType(iSupport) != ZIMTopRibMacroTool::kPropagOnGeometry)
      return true;
  }
  return false;
}

/// From a face support onto an edge: the link edge itself, or an edge tangent to the face.
bool RollsFromFaceToEdge(ZIMTopRibMacroTool& iMacroTool, int iSupport, const ZIMSupContact& iContact, ZIMFace* iBase,
                         ZIMEdge* iCandidate) {
  ZIMCell* link = iContact.GetLinkCell();
  // The link edge bounds the passage itself, so no tangency is asked of it. This case has no
  // orientation to give, and the caller's 0 stands.
  if (iCandidate == link) return true;
  ZIMSoftwareConfiguration* config = iMacroTool.GetSoftwareConfiguration();
  ZIMVertex* at = iContact.GetEndVertex();
  // Tangency is measured at the end vertex of the contact, unless the link is a vertex and the
  // configuration has this level; then it is measured at the link. With an edge as link, the end
  // vertex is kept.
  if (ZIMVertex* linkVertex = ZIMCast<ZIMVertex>(link);
      linkVertex && HasLevel(ZIMQRXVersionLevel_Fillet_KeepEdgePropagationBis, config))
    at = linkVertex;
  return TopologicalBasic::CheckTangencyContinuity(config, iBase, iCandidate, iMacroTool.GetSupportBody(iSupport, 0),
                                                   at) == kSmooth;
}

}  // namespace

// The dimensions of the base and the candidate choose the test: equal ones go edge to edge or face
// to face, mixed ones go to the two helpers for edge and face. The direction and the same-domain
// flag have no influence on the answer.
bool ZIMTopRibIsNextRolling(ZIMTopRib* iRibbon, int, ZIMTopRibNuplet* iNuplet, int iSupport, ZIMSupContact* iContact,
                            ZIMCell* iCandidate, bool, int& oOrientation) {
  // Reset before any exit, so that a refused argument or a test that finds no orientation leaves
  // 0, the value for not known.
  oOrientation = 0;
  ZIM_RETURN_IF_NULL(iRibbon && iContact, false);
  ZIMCell* base = iContact->GetBaseCell();
  ZIMCell* link = iContact->GetLinkCell();
  ZIMTopRibMacroTool* macroTool = iRibbon->GetMacroTool();
  ZIM_RETURN_IF_NULL(link && base && iCandidate && macroTool, false);

  const int candidateDimension = iCandidate->GetDimension();
  const int baseDimension = base->GetDimension();
  if (candidateDimension == baseDimension) {
    // The geometric test runs even for a slot that will accept the cell anyway, since it is also
    // what fills oOrientation. Two cells of equal dimension that are neither both edges nor both
    // faces raise an internal error.
    bool rolls = false;
    if (ZIMCast<ZIMEdge>(base) && ZIMCast<ZIMEdge>(iCandidate))
      rolls = RollsFromEdgeToEdge(*macroTool, iSupport, base, link, iCandidate, oOrientation);
    else if (ZIMFace* from = ZIMCast<ZIMFace>(base); from && ZIMCast<ZIMFace>(iCandidate))
      rolls = ZIMTopRibIsRollingAcrossLink(iRibbon, from, ZIMCast<ZIMFace>(iCandidate), link, iContact->GetEndVertex(),
                                           oOrientation);
    else
      ThrowInternalError(kCodeBadCellKind);
    // A slot that does not follow the geometry goes on to any cell of its kind.
    return rolls || macroTool->GetSuppPropagType(iSupport) != ZIMTopRibMacroTool::kPropagOnGeometry;
  }

  // The exemption above for slots that do not follow the geometry does not extend to a change of
  // dimension: from a face to an edge, the candidate must be the link or be tangent.
  if (ZIMFace* face = ZIMCast<ZIMFace>(iCandidate); face && ZIMCast<ZIMEdge>(base))
    return RollsFromEdgeToFace(*iRibbon, *macroTool, iNuplet, iSupport, *iContact, face, oOrientation);
  if (ZIMEdge* edge = ZIMCast<ZIMEdge>(iCandidate); edge && ZIMCast<ZIMFace>(base))
    return RollsFromFaceToEdge(*macroTool, iSupport, *iContact, ZIMCast<ZIMFace>(base), edge);
  // Reached when the dimensions differ and the pair is not one edge and one face.
  return false;
}

bool ZIMTopRibIsRollingAcrossLink(ZIMTopRib* iRibbon, ZIMFace* iFrom, ZIMFace* iTo, ZIMCell* iLink, ZIMVertex* iVertex,
                                  int& oOrientation) {
  ZIM_RETURN_IF_NULL(iRibbon && iFrom && iTo && iLink, false);
  ZIMTopRibMacroTool* macroTool = iRibbon->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  ZIMSoftwareConfiguration* config = macroTool->GetSoftwareConfiguration();

  // At a vertex the normals of the two faces are compared. The short is a go-between for the int
  // output, which is written even when the faces are not smooth there.
  if (const ZIMVertex* vertex = ZIMCast<ZIMVertex>(iLink)) {
    short orientation = 0;
    const bool rolls = TopologicalBasic::CheckNormalContinuity(config, iFrom, iTo, vertex, orientation) == kSmooth;
    oOrientation = orientation;
    return rolls;
  }
  ZIMEdge* edge = ZIMCast<ZIMEdge>(iLink);
  if (!edge) ThrowInternalError(kCodeBadCellKind);

  // The ribbon crosses a cutting edge of the family whatever the geometry; the orientation tells whether the edge has
  // the same side in both faces (-1) or not (+1).
  for (const auto& [cut, other] : {std::pair{iFrom, iTo}, std::pair{iTo, iFrom}}) {
    // With iFrom as the cut face, a cutting side of 1 and a side of 1 in iTo give -1; a side of -1
    // in iTo gives +1. The swapped turn finds an edge that is cutting on the iTo side only.
    short cuttingSide = 0;
    if (!macroTool->IsACuttingEdge(cut, edge, cuttingSide)) continue;
    short sideInOther = 0;
    edge->GetSideOnFace(other, &sideInOther);
    oOrientation = sideInOther == cuttingSide ? -1 : 1;
    return true;
  }

  // The level is consulted only when the edge's side on iFrom cannot be found. With it, such an
  // edge ends the search; without it, the sharpness tests below still decide.
  short sideInFrom = 0;
  if (!edge->GetSideOnFace(iFrom, &sideInFrom) && HasLevel(ZIMQRXVersionLevel_Fillet_SymetricGapMaxConnectCandidates,
                                                           config, "Fillet_SymetricGapMaxConnectCandidates"))
    return false;

  // Without a vertex the edge is judged as a whole. oOrientation is not touched, so it keeps what
  // the caller put there: 0 from ZIMTopRibIsNextRolling, or the bumper's value from
  // RollsFromEdgeToFace.
  if (!iVertex) {
    ZIMTopSharpness sharpness;
    return GetGlobalSharpness(config, edge, iFrom, iTo, sharpness, nullptr, nullptr) == kSmooth;
  }

  ZIMCrvParam param;
  // A vertex that cannot be placed on the edge means no rolling, whether the lookup answers false
  // or throws a ZIMError. The evaluation below lies outside the try, so its errors reach the
  // caller.
  try {
    if (!TopologicalBasic::GetGeometryOn(iVertex, edge, param)) return false;
  } catch (const ZIMError&) {
    return false;
  }
  ZIMTopSharpness sharpness;
  short orientation = 0;
  // Sharpness is taken at this one parameter, so an edge that is smooth at the vertex passes even
  // if it is sharp elsewhere.
  edge->EvalSharpness(param, iFrom, iTo, &sharpness, &orientation);
  oOrientation = orientation;
  return sharpness.kind == kSmooth;
}
