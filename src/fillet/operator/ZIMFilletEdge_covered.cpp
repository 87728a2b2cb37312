// What an edge-fillet initialisation answers while its ribbon propagates: whether a ribbon end has covered the end of
// the chain, and which kept edges the fillet may roll over (covered bumpers).

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMCoveredBumper.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMFilletEdge.h"
#include "frame/ZIMSupContact.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topops/ZIMTopPropagationEdge.h"

namespace {

bool HoldsCell(const ZIMListPtrZIMFace& iFaces, const ZIMCell* iCell) {
  for (const ZIMFace* face : iFaces)
    if (face == iCell) return true;
  return false;
}

/// Whether every support of the section that lies on a face lies on one of the two faces.
bool LiesOnPair(const ZIMTopRibNuplet& iSection, const ZIMFace* iFirst, const ZIMFace* iSecond) {
  for (int support = 1; support <= iSection.GetDimension(); ++support) {
    const ZIMCell* cell = iSection.GetSupp(support)->GetSuppCell();
    if (!cell || cell->GetDimension() != kFaceDimension) continue;
    if (cell != iFirst && cell != iSecond) return false;
  }
  return true;
}

/// Whether a contact's link is an edge at the chain's end vertex other than the chain's end edge, or a vertex other
/// than the end vertex that ends such an edge.
bool LeadsOffAtVertex(ZIMCell* iLink, const ZIMVertex* iVertex, const ZIMEdge* iEndEdge,
                      const ZIMListPtrZIMEdge& iEdgesAtVertex) {
  if (iLink->GetDimension() == kEdgeDimension)
    return iLink != iEndEdge && iEdgesAtVertex.Contains(ZIMTopRibObject::ConvertToEdge(iLink));
  if (iLink == iVertex) return false;
  for (const ZIMEdge* edge : iEdgesAtVertex)
    if (edge != iEndEdge && (edge->GetStartVertex() == iLink || edge->GetEndVertex() == iLink)) return true;
  return false;
}

/// Whether one rolling support of the ribbon leaves, near its end in direction iDir, through an edge at the chain's
/// end vertex other than the chain's end edge.
bool LeavesThroughEndVertex(ZIMTopRib& iRib, int iDir, int iSupport, const ZIMFace* iFirst, const ZIMFace* iSecond,
                            const ZIMVertex* iVertex, const ZIMEdge* iEndEdge,
                            const ZIMListPtrZIMEdge& iEdgesAtVertex) {
  const int from = iRib.GetEndNupletIndex(iDir);
  const int to = iRib.GetEndNupletIndex(-iDir);
  for (int index = from;; index -= iDir) {
    ZIMTopRibNuplet* section = iRib.GetNuplet(index);
    if (section && section->GetTrack(iSupport)) {
      ZIMSupContact contact;
      section->GetSupContact(iDir, ZIMTopRibPropagation::kNormal, iSupport, &contact);
      if (ZIMCell* link = contact.GetLinkCell()) {
        const ZIMCell* base = contact.GetBaseCell();
        // Once the support has left the chain's last faces, what follows is no business of the end.
        if (base != iFirst && base != iSecond) return false;
        if (LeadsOffAtVertex(link, iVertex, iEndEdge, iEdgesAtVertex)) return true;
      }
    }
    if (index == to) return false;
  }
}

}  // namespace

int ZIMFilletEdge::IsCovered(int iDir, ZIMTopRib* iRib) {
  ZIMBlendRib* blendRib = iRib ? iRib->GetAsBlendRib() : nullptr;
  if (!blendRib || !_Ribbon) return kCoverageUnknown;
  const short orientation = blendRib->GetOriVsSA();
  if (orientation == kNoOrientation) return kCoverageUnknown;
  const bool isNewerStop = HasLevel(ZIMQRXVersionLevel_MinimalPropagationStoppingConditionLevel2,
                                    GetSoftwareConfiguration(), "MinimalPropagation");
  if (isNewerStop && _Ribbon->GetStartVertex() == _Ribbon->GetEndVertex()) return kCoverageUnknown;

  const ZIMTopPropagationEdge* propagation = _Ribbon->GetSA();
  if (!propagation) return kCoverageUnknown;
  const ZIMListPtrZIMFace& sideOne = propagation->GetSideOneFaces();
  const ZIMListPtrZIMFace& sideTwo = propagation->GetSideTwoFaces();
  const int nbPairs = sideOne.Size();
  if (nbPairs == 0 || nbPairs != sideTwo.Size()) return kCoverageUnknown;

  // The far end of the chain in the ribbon's direction, and the scan inward from it.
  const int alongChain = orientation * iDir;
  const int farIndex = alongChain == kBackward ? 1 : nbPairs;
  const int inward = alongChain == kBackward ? kForward : kBackward;

  ZIMTopRibNuplet* endSection = iRib->GetEndNuplet(iDir);
  ZIM_RETURN_IF_NULL(endSection, kCoverageUnknown);
  int reached = 0;
  for (int index = farIndex; index >= 1 && index <= nbPairs; index += inward) {
    if (LiesOnPair(*endSection, sideOne[index], sideTwo[index])) {
      reached = index;
      break;
    }
  }
  if (reached == 0) return kCoverageUnknown;
  if (reached == farIndex) return kCovered;

  // The end lies on an earlier pair: it is covered unless a support leaves through an edge at the chain's end vertex.
  ZIMVertex* vertex = alongChain == kBackward ? _Ribbon->GetStartVertex() : _Ribbon->GetEndVertex();
  ZIMListPtrZIMEdge edgesAtVertex;
  ZIMTopTools::GetBnddEdgesOnFace(vertex, sideOne[farIndex], edgesAtVertex);
  ZIMTopTools::GetBnddEdgesOnFace(vertex, sideTwo[farIndex], edgesAtVertex);
  edgesAtVertex.RemoveDuplicates();
  const ZIMListPtrZIMEdge& chain = propagation->GetEdges();
  ZIM_RETURN_IF_NULL(!chain.IsEmpty(), kCoverageUnknown);
  ZIMEdge* endEdge = nullptr;
  if (isNewerStop)
    endEdge = alongChain == kBackward ? chain.First() : chain.Last();
  else
    endEdge = reached <= chain.Size() ? chain[reached] : nullptr;

  ZIMTopRibMacroTool* macroTool = iRib->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, kCoverageUnknown);
  for (int rank = 1; rank <= macroTool->GetNbRollingSupp(); ++rank) {
    const int support = macroTool->GetPosRolling(rank);
    if (LeavesThroughEndVertex(*iRib, iDir, support, sideOne[farIndex], sideTwo[farIndex], vertex, endEdge,
                               edgesAtVertex))
      return kCoverageUnknown;
  }
  return kNotCovered;
}

bool ZIMFilletEdge::IsCoveredBumper(ZIMCell* iEdge, ZIMCell* iSupportCell) {
  if (_CoveredBumpers.IsEmpty()) return IsInitCell(iSupportCell) != 0;
  for (const std::unique_ptr<ZIMCoveredBumper>& bumper : _CoveredBumpers) {
    ZIM_RETURN_IF_NULL(bumper, false);
    if (bumper->GetEdge() == iEdge && HoldsCell(bumper->GetFaces(), iSupportCell)) return true;
  }
  return false;
}

bool ZIMFilletEdge::AlreadyDefinedBumper(ZIMEdge* iEdge, const ZIMListPtrZIMFace* iFaces) {
  ZIM_RETURN_IF_NULL(iEdge && iFaces, false);
  for (const std::unique_ptr<ZIMCoveredBumper>& bumper : _CoveredBumpers) {
    ZIM_RETURN_IF_NULL(bumper, false);
    if (bumper->GetEdge() != iEdge) continue;
    // One kept edge is reached from one level of faces only.
    if (bumper->GetFaces() != *iFaces) ThrowInternalError(kCodeBadArgument);
    return true;
  }
  return false;
}

void ZIMFilletEdge::SaveBumpersForEdges(const ZIMListPtrZIMEdge* iEdges, const ZIMListPtrZIMFace* iFaces) {
  ZIM_RETURN_IF_NULL(iEdges && iFaces);
  for (ZIMEdge* edge : *iEdges) {
    ZIM_RETURN_IF_NULL(edge);
    if (AlreadyDefinedBumper(edge, iFaces)) continue;
    _CoveredBumpers.Append(std::make_unique<ZIMCoveredBumper>(edge, iFaces));
    const ZIMCoveredBumper& bumper = *_CoveredBumpers.Last();
    if (bumper.GetEdge())
      Trace("ZIMCoveredBumper for edge :", bumper.GetEdge()->GetTag());
    else
      Trace("ZIMCoveredBumper Without Edge ???????????????????? :");
    for (const ZIMFace* face : bumper.GetFaces()) Trace("Face :", face ? face->GetTag() : 0);
  }
}
