// The relimitation rules by which the ribbon's step accepts or refuses new sections, and connects them: sections that
// turn back, that come back onto their initial support or across an extrapolation ribbon, sections confused with the
// ribbon; connection sections on a common edge curve; the states copied along one relimiting support.

#include <cmath>
#include <memory>
#include <optional>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMScopedGeometry.h"
#include "geoops/distance/ZIMConfusion.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMIntRibGeoNuplet.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibNupletConnexion.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/cell_geometry.h"

namespace {

/// A zero in a product of unit vectors.
double ScalarTolerance(const ZIMGeoFactory* iFactory) { return ZIMGetTolerance(iFactory).GetScalarEpsilon(); }

/// A product of the norms of four vectors at or below this is not divided by: the vectors are too short to be turned
/// into directions.
constexpr double kLeastNormProduct = 1e-10;
/// A product of the turns at the corner and at the end below this: the new section has turned its track over.
constexpr double kTurnedOverProduct = -0.8;

}  // namespace

// ---- Insertion

void ZIMRlmRib::CheckNupletForInsertion(ZIMTopRibPropagation iMode, ZIMTopRibNuplet& iReference,
                                        ZIMListPtrZIMTopRibNuplet& iList, int iEndIndex, int iDir, int& oInsertIndex,
                                        int& oSectionIndex, ZIMJointRecord& ioRecord) {
  ZIMTopRib::CheckNupletForInsertion(iMode, iReference, iList, iEndIndex, iDir, oInsertIndex, oSectionIndex, ioRecord);
  if (oSectionIndex == 0 || !HasLevel(ZIMQRXVersionLevel_RibRelim_PropagBeyondExtrRib, GetSoftwareConfiguration(),
                                      "ZIMRlmRib::PropagBeyondExtrRib"))
    return;

  ZIMTopRibNuplet* end = GetLastNupletInList(iDir);
  ZIMTopRibNuplet* chosen = oSectionIndex >= 1 && oSectionIndex <= iList.Size() ? iList[oSectionIndex] : nullptr;
  ZIM_RETURN_IF_NULL(end && chosen && chosen->ReadGeoNuplet());
  ZIMIntRibGeoNuplet* geometry = ToIntRibGeoNuplet(chosen->ReadGeoNuplet());
  // A section that goes on beyond a one-section extrapolation ribbon after turning back on it is refused.
  if (geometry && geometry->GetPropagationBeyondExtrRibCheck() && CheckIfNupletReturnedBack(end, iDir, chosen)) {
    oInsertIndex = 0;
    oSectionIndex = 0;
    ioRecord.reset();
  }
}

namespace {

/// The faces that carry the cell: itself when it lies on faces, the faces of the edges that it lies on.
ZIMListPtrZIMFace FacesCarrying(ZIMTopologicalOperator& iOperator, ZIMCell* iCell, ZIMBody* iBody) {
  ZIMListPtrZIMCell hosts;
  ZIMListPtrZIMFace faces;
  if (!iCell) return faces;
  iOperator.GetAllCellSupports(iCell, hosts);
  for (ZIMCell* host : hosts) {
    if (auto* edge = ZIMCast<ZIMEdge>(host))
      TopologicalBasic::GetBnddFaces(edge, iBody, faces);
    else if (auto* face = ZIMCast<ZIMFace>(host))
      faces.AppendIfAbsent(face);
  }
  return faces;
}

}  // namespace

bool ZIMRlmRib::CheckIfNupletConfusedWithRibbon(ZIMTopRibPropagation iMode, ZIMListPtrZIMTopRibNuplet& iList,
                                                int iPosition, int iInsertIndex, int iDir) {
  bool isConfused = false;
  try {
    isConfused = [&] {
      const int next = iInsertIndex + iDir;
      if (next < 1 || next > GetSize() || iPosition != iList.Size()) return false;
      auto* nuplet = ToRlmNuplet(iList[iPosition]);
      ZIM_RETURN_IF_NULL(nuplet, false);
      if (HasLevel(ZIMQRXVersionLevel_Fillet_LongPropagation_Two, GetSoftwareConfiguration(),
                   "ZIMRlmRib::CheckIfNupletConfusedWithRibbon") &&
          nuplet->GetSkinIndex() == 0)
        return false;

      const int relimiting = nuplet->GetRlmIndex();
      auto* inRibbon = ToRlmNuplet(GetNuplet(next));
      if (!inRibbon || inRibbon->GetRlmIndex() != relimiting) return false;
      ZIMSupContact ribbonContact, newContact;
      inRibbon->GetSupContact(iDir, iMode, relimiting, &ribbonContact);
      nuplet->GetSupContact(iDir, iMode, relimiting, &newContact);
      if (ribbonContact.GetContactType() != newContact.GetContactType()) return false;
      ZIMFace* ribbonFace = inRibbon->GetSupp(relimiting)->GetInitialFace();
      ZIMFace* newFace = nuplet->GetSupp(relimiting)->GetInitialFace();
      if (!ribbonFace || !newFace) return false;

      // Both contacts lie on a cell that both relimiting faces carry.
      ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
      ZIM_RETURN_IF_NULL(macroTool, false);
      ZIMBody* body = macroTool->GetSupportBody(relimiting, 0);
      ZIMTopologicalOperator* topOperator = macroTool->GetTopologicalOperator(nullptr, nullptr);
      ZIM_RETURN_IF_NULL(topOperator, false);
      for (const ZIMSupContact* contact : {&ribbonContact, &newContact}) {
        const ZIMListPtrZIMFace faces = FacesCarrying(*topOperator, contact->GetTrackCell(), body);
        if (!faces.Contains(ribbonFace) || !faces.Contains(newFace) || faces.Size() < 2) return false;
      }
      return true;
    }();
  } catch (const ZIMError&) {
    // A failed query only means that confusion could not be shown.
    isConfused = false;
  }
  if (!isConfused && ZIMComplementairesFixed(GetSoftwareConfiguration()))
    isConfused = ZIMTopRib::CheckIfNupletConfusedWithRibbon(iMode, iList, iPosition, iInsertIndex, iDir);
  return isConfused;
}

// ---- Turning back

namespace {

/// The parameter onto a curve that the edge curve contains, from a parameter on another of its curves.
std::optional<ZIMCrvParam> CarryOnto(const ZIMEdgeCurve* iOwner, const ZIMCrvParam& iParam, const ZIMCurve* iFrom,
                                     const ZIMCurve* iTo) {
  if (iFrom == iTo) return iParam;
  if (!iOwner || !iFrom || !iOwner->IsContaining(iFrom) || !iOwner->IsContaining(iTo)) return std::nullopt;
  return iOwner->GetEquivalentParam(iParam, iFrom, iTo);
}

/// The parameters of both ends of the section's track on the support, carried onto the curve.
bool GetEndParamsOn(const ZIMTopRibNuplet& iNuplet, int iSupport, const ZIMCurve* iCurve, ZIMCrvParam& oStart,
                    ZIMCrvParam& oEnd) {
  ZIMEdge* track = iNuplet.GetTrackEdge(iSupport);
  if (!track) return false;
  for (const int end : kBothEnds) {
    ZIMCrvParam param;
    ZIMCurve* curve = nullptr;
    if (!iNuplet.GetEndParam(end, iSupport, param, &curve)) return false;
    const ZIMEdgeCurve* owner = track->GetCurve();
    if (!curve || (owner && !owner->IsContaining(curve))) owner = ZIMCast<ZIMEdgeCurve>(curve);
    const std::optional<ZIMCrvParam> carried = CarryOnto(owner, param, curve, iCurve);
    if (!carried) return false;
    (end == kAtStart ? oStart : oEnd) = *carried;
  }
  return true;
}

/// Whether two places of the curve are one point, by the platform's confusion of points.
bool AreConfusedOn(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, const ZIMCurve& iCurve,
                   const ZIMCrvParam& iFirst, const ZIMCrvParam& iSecond) {
  const ZIMScopedGeometry<ZIMCartesianPoint> first(iFactory->CreateCartesianPoint(iCurve.EvalPoint(iFirst)));
  const ZIMScopedGeometry<ZIMCartesianPoint> second(iFactory->CreateCartesianPoint(iCurve.EvalPoint(iSecond)));
  const auto confusion = ZIMCreateConfusion(iFactory, iConfig, first.Get(), second.Get(),
                                            iFactory->GetResolution(ZIMResolutionKind::kLength));
  return confusion && confusion->GetConfusion();
}

/// The one fillet surface other than the skin's among those that the track's curve lies on; null for none, and
/// oIsSeveral for more.
ZIMFilletSurface* OtherFilletSurface(const ZIMEdgeCurve& iCurve, const ZIMSurface* iSkinSurface, bool& oIsSeveral) {
  ZIMFilletSurface* found = nullptr;
  oIsSeveral = false;
  for (ZIMPCurve* pcurve : iCurve.GetPCurves()) {
    auto* fillet = pcurve ? ZIMCast<ZIMFilletSurface>(pcurve->GetSurface()) : nullptr;
    if (!fillet || fillet == iSkinSurface || fillet == found) continue;
    if (found) {
      oIsSeveral = true;
      return nullptr;
    }
    found = fillet;
  }
  return found;
}

/// Two fillets of the same kind, radius and supports.
bool AreSameFillets(const ZIMFilletSurface& iFirst, const ZIMFilletSurface& iSecond) {
  return iFirst.IsConstantRadius() && iSecond.IsConstantRadius() && iFirst.GetRadius() == iSecond.GetRadius() &&
         iFirst.GetNbSupports() == 2 && iSecond.GetNbSupports() == 2 &&
         iFirst.GetSupportSurface(0) == iSecond.GetSupportSurface(0) &&
         iFirst.GetSupportSurface(1) == iSecond.GetSupportSurface(1);
}

/// The first component curve of the end curve that the other edge curve contains, or null.
ZIMCurve* SharedComponent(ZIMEdgeCurve& iEndCurve, ZIMEdgeCurve& iNewCurve) {
  for (int component = 1; component <= iEndCurve.GetNbComponents(); ++component) {
    ZIMCurve* curve = iEndCurve.GetComponent(component).curve;
    if (curve && iNewCurve.IsContaining(curve)) return curve;
  }
  return nullptr;
}

/// Whether the new section runs over the end section: it has the same ends on the skin, or ends confused with them
/// on the common curve.
bool RunsOverOnSharedCurve(ZIMTopRibNuplet& iEnd, ZIMTopRibNuplet& iNew, int iSkin, ZIMCurve& iShared,
                           const ZIMSoftwareConfiguration* iConfig) {
  ZIMVertex* endStart = iEnd.GetEndVertex(kAtStart, iSkin);
  ZIMVertex* endEnd = iEnd.GetEndVertex(kAtEnd, iSkin);
  const auto isEndOfNew = [&](ZIMVertex* iVertex) {
    return iVertex && (iVertex == iNew.GetEndVertex(kAtStart, iSkin) || iVertex == iNew.GetEndVertex(kAtEnd, iSkin));
  };
  if (isEndOfNew(endStart) && isEndOfNew(endEnd)) return true;

  ZIMCrvParam a0, a1, b0, b1;
  if (!GetEndParamsOn(iEnd, iSkin, &iShared, a0, a1) || !GetEndParamsOn(iNew, iSkin, &iShared, b0, b1)) return false;
  ZIMGeoFactory* factory = iShared.GetFactory();
  ZIM_RETURN_IF_NULL(factory, false);
  const bool startOnNew =
      AreConfusedOn(factory, iConfig, iShared, a0, b0) || AreConfusedOn(factory, iConfig, iShared, a0, b1);
  const bool endOnNew =
      AreConfusedOn(factory, iConfig, iShared, a1, b0) || AreConfusedOn(factory, iConfig, iShared, a1, b1);
  return startOnNew && endOnNew;
}

/// Whether a coarse propagation passes over one fillet face, from an in-section on a parting face to an out-section
/// back onto the same fillet, the two track edges (of curves iEndCurve and iNewCurve) sharing a vertex.
bool PassesBackOntoSameFillet(ZIMTopRibNuplet& iEnd, ZIMTopRibNuplet& iNew, ZIMEdge& iEndEdge, ZIMEdge& iNewEdge,
                              const ZIMEdgeCurve& iEndCurve, const ZIMEdgeCurve& iNewCurve,
                              ZIMRlmMacroTool& iMacroTool) {
  auto* endSection = ToRlmNuplet(&iEnd);
  auto* newSection = ToRlmNuplet(&iNew);
  if (!endSection || !newSection || endSection->GetRlmType() == ZIMRlmNuplet::kRlmOut ||
      newSection->GetRlmType() != ZIMRlmNuplet::kRlmOut)
    return false;
  if (!GetSharedVertex(&iEndEdge, &iNewEdge)) return false;
  ZIMFace* endRlmFace = endSection->GetRlmFace();
  ZIMFace* endSkinFace = endSection->GetSkinFace();
  ZIMFace* newRlmFace = newSection->GetRlmFace();
  ZIMFace* newSkinFace = newSection->GetSkinFace();
  ZIM_RETURN_IF_NULL(endRlmFace && endSkinFace && newRlmFace && newSkinFace, false);
  if (!iMacroTool.IsPartingFace(endRlmFace) || !ZIMCast<ZIMFilletSurface>(endSkinFace->GetSurface())) return false;

  bool isSeveral = false;
  ZIMFilletSurface* first = OtherFilletSurface(iEndCurve, endSkinFace->GetSurface(), isSeveral);
  if (isSeveral) return false;
  ZIMFilletSurface* second = OtherFilletSurface(iNewCurve, newSkinFace->GetSurface(), isSeveral);
  return !isSeveral && first && second && AreSameFillets(*first, *second);
}

}  // namespace

bool ZIMRlmRib::CheckReturnBack(ZIMTopRibNuplet* iEnd, int /*iDir*/, ZIMTopRibNuplet* iNew) {
  if (!iEnd || !iNew) return false;
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  const int skin = macroTool->GetSkinToRlm();
  if (skin == 0) return false;
  ZIMCell* endTrack = iEnd->GetTrack(skin);
  ZIMCell* newTrack = iNew->GetTrack(skin);
  ZIM_RETURN_IF_NULL(endTrack && newTrack, false);
  auto* endEdge = ZIMCast<ZIMEdge>(endTrack);
  auto* newEdge = ZIMCast<ZIMEdge>(newTrack);
  if (!endEdge || !newEdge) return false;
  ZIMEdgeCurve* endCurve = endEdge->GetCurve();
  ZIMEdgeCurve* newCurve = newEdge->GetCurve();
  if (!endCurve || !newCurve) ThrowInternalError(kCodeImpossibleState);

  ZIMCurve* shared = SharedComponent(*endCurve, *newCurve);
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const bool coarseTest =
      HasLevel(ZIMQRXVersionLevel_Relim_ReturnBackForPropagCoarseSurfaces, config, "ZIMRlmRib::CheckReturnBack");
  if (!coarseTest || shared) return shared && RunsOverOnSharedCurve(*iEnd, *iNew, skin, *shared, config);
  if (!PassesBackOntoSameFillet(*iEnd, *iNew, *endEdge, *newEdge, *endCurve, *newCurve, *macroTool)) return false;
  if (GetTraceOption())
    ZIMQRXOutput::GetOut() << "\nInvalidation nuplet car sequence faces fillet \"coarse propagee\" \n";
  return true;
}

namespace {

/// The derivative of the track edge of support 1 at the end vertex, turned to leave the section at that side. Null
/// when the track is not an edge.
std::optional<ZIMMathVector> LeavingTangent(const ZIMTopRibNuplet& iNuplet, int iVertexEnd, int iSide) {
  ZIMEdge* track = iNuplet.GetTrackEdge(1);
  ZIMVertex* vertex = iNuplet.GetEndVertex(iVertexEnd, 1);
  if (!track || !vertex) return std::nullopt;
  ZIMCrvParam param;
  ZIMEdgeCurve* curve = TopologicalBasic::GetGeometryOn(vertex, track, param);
  if (!curve) return std::nullopt;
  ZIMMathVector tangent = curve->Eval(param, ZIMCrvEvalCommand::EvalFirstDerivative).GetFirstDeriv();
  const int product = iNuplet.GetOrientation() * track->GetOrientation();
  if ((iSide == kAtEnd && product == -1) || (iSide == kAtStart && product == 1)) tangent = -tangent;
  return tangent;
}

/// The ratio of iNumerator to iDenominator on the first axis where the denominator exceeds iSmall in size; none when
/// it exceeds it on none.
std::optional<double> RatioOnFirstAxis(const ZIMMathVector& iNumerator, const ZIMMathVector& iDenominator,
                                       double iSmall) {
  for (int axis = 0; axis < 3; ++axis)
    if (std::abs(iDenominator[axis]) > iSmall) return iNumerator[axis] / iDenominator[axis];
  return std::nullopt;
}

/// Tells whether the new section's contact on relimiting support iRelimiting reaches the far vertex of the
/// one-section extrapolation ribbon that iSingle is: the contact ends at that vertex or is linked to it, or is linked
/// to a vertex that carries it.
bool ReachesFarVertex(ZIMTopRibNuplet& iSingle, int iRibbonEnd, ZIMRlmNuplet& iNext, int iDir, int iRelimiting,
                      const ZIMRlmRib& iRibbon) {
  ZIMVertex* vertex = iSingle.GetEndVertex(-iRibbonEnd, 1);
  const ZIMSupContact contact = iNext.GetSupContact(iDir, iRelimiting);
  ZIMCell* link = contact.GetLinkCell();
  if (vertex == contact.GetEndVertex() || vertex == link) return true;
  ZIMListPtrZIMCell hosts;
  if (ZIMTopologicalOperator* topOperator = iRibbon.GetRlmMacroTool()->GetTopologicalOperator(nullptr, nullptr))
    topOperator->GetAllCellSupports(vertex, hosts);
  return ZIMCast<ZIMVertex>(link) && hosts.Contains(link);
}

/// Tells whether the normals of the end and of the new section at their iDir end on support iRelimiting differ by
/// more than half a degree, or cannot be evaluated.
bool NormalsDiffer(ZIMRlmNuplet& iEnd, ZIMRlmNuplet& iNext, int iDir, int iRelimiting) {
  ZIMMathPoint point;
  ZIMMathVector endNormal, newNormal;
  return !iEnd.EvalOnNuplet(iDir, iRelimiting, kAskNormal, point, endNormal) ||
         !iNext.EvalOnNuplet(iDir, iRelimiting, kAskNormal, point, newNormal) ||
         endNormal.GetAngleTo(newNormal) > ZIMHalfDegree;
}

}  // namespace

bool ZIMRlmRib::CheckIfNupletReturnedBack(ZIMTopRibNuplet* iEnd, int iDir, ZIMTopRibNuplet* iNew) {
  auto* end = ToRlmNuplet(iEnd);
  auto* next = ToRlmNuplet(iNew);
  if (!end || !next || end->GetRlmType() != ZIMRlmNuplet::kRlmOut || next->GetRlmType() != ZIMRlmNuplet::kRlmOut)
    return false;

  const int relimiting = end->GetRlmIndex();
  int ribbonEnd = 0;
  ZIMTopRib* extrapolation = end->GetExtrapolationEdgeRibbon(iDir, relimiting, &ribbonEnd);
  if (!extrapolation) return false;
  // Only across an extrapolation ribbon of one section.
  if (extrapolation->GetStartOfRib() == 0 || extrapolation->GetStartOfRib() != extrapolation->GetEndOfRib())
    return false;
  ZIMTopRibNuplet* single = extrapolation->GetNuplet(extrapolation->GetStartOfRib());

  const std::optional<ZIMMathVector> endTangent = LeavingTangent(*end, iDir, iDir);
  const std::optional<ZIMMathVector> ribbonTangent = LeavingTangent(*single, ribbonEnd, ribbonEnd);
  const std::optional<ZIMMathVector> newTangent = LeavingTangent(*next, -iDir, iDir);
  if (!endTangent || !ribbonTangent || !newTangent) return false;
  const ZIMMathVector first = Cross(*endTangent, *ribbonTangent);
  const ZIMMathVector second = Cross(*newTangent, *ribbonTangent);

  ZIMGeoFactory* factory = GetFactory();
  const double resolution = factory->GetResolution(ZIMResolutionKind::kLength);
  const std::optional<double> ratio = RatioOnFirstAxis(second, first, 0.5 * resolution);

  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  if (!ratio) {
    // The end runs along the extrapolation ribbon.
    if (!ZIMComplementairesFixed(config)) {
      const bool linked = ReachesFarVertex(*single, ribbonEnd, *next, iDir, relimiting, *this);
      if (!linked) ThrowInternalError(kCodeImpossibleState);
      return false;
    }
    if (HasLevel(ZIMQRXVersionLevel_Relim_UTurnCheck_TangentCaseEnhancement, config,
                 "ZIMRlmRib::CheckIfNupletReturnedBack") &&
        NormalsDiffer(*end, *next, iDir, relimiting))
      return false;
    return Dot(*newTangent, *endTangent) < ScalarTolerance(factory);
  }

  if (*ratio < 0) {
    // The new section lies on the other side of the extrapolation ribbon than the end.
    const double cosine = Dot(first, *newTangent) / (ribbonTangent->Norm() * endTangent->Norm() * newTangent->Norm());
    if (cosine < 0.1) return true;
    if (GetTraceOption()) ZIMQRXOutput::GetOut() << "vdk : Hypothese arete morte non verifiee";
  }
  return false;
}

bool ZIMRlmRib::CheckIfNupletReturnedOnInitial(ZIMTopRibNuplet* iNew) {
  ZIM_RETURN_IF_NULL(iNew, false);
  ZIMIntRibNuplet* section = ToIntRibNuplet(iNew);
  return section && section->IsBackToInitial();
}

namespace {

/// The face that a support stands for: the face its loop extension continues, else its face.
ZIMFace* StandsFor(const ZIMTopRibSupport& iSupport) {
  if (ZIMFace* initial = iSupport.GetOldSuppCell()) return initial;
  return ZIMCast<ZIMFace>(iSupport.GetSuppCell());
}

/// The first face other than iFace that a support of iSection stands for; null when none stands for iFace itself.
ZIMFace* FaceBeside(const ZIMTopRibNuplet& iSection, ZIMFace* iFace) {
  ZIMFace* other = nullptr;
  bool isOnFace = false;
  for (int support = 1; support <= iSection.GetDimension(); ++support) {
    ZIMFace* supportFace = StandsFor(*iSection.GetSupp(support));
    if (supportFace == iFace)
      isOnFace = true;
    else if (!other && supportFace)
      other = supportFace;
  }
  return isOnFace ? other : nullptr;
}

/// The vertex itself when it lies on the border of iFace, else the first vertex on that border among the cells that
/// carry it in the ribbon's topological operator; null when there is none.
ZIMVertex* VertexOnBorderOf(ZIMVertex* iVertex, ZIMFace* iFace, const ZIMRlmRib& iRibbon) {
  if (!iVertex || TopologicalBasic::IsOnBorder(iVertex, iFace)) return iVertex;
  ZIMListPtrZIMCell hosts;
  if (ZIMTopologicalOperator* topOperator = iRibbon.GetRlmMacroTool()->GetTopologicalOperator(nullptr, nullptr))
    topOperator->GetAllCellSupports(iVertex, hosts);
  for (ZIMCell* host : hosts)
    if (auto* onBorder = ZIMCast<ZIMVertex>(host); onBorder && TopologicalBasic::IsOnBorder(onBorder, iFace))
      return onBorder;
  return nullptr;
}

/// The three edges at a corner vertex of a face F: between F and the face beside it, on F only, and off F.
struct CornerEdges {
  ZIMEdge* betweenFaces = nullptr;
  ZIMEdge* onFace = nullptr;
  ZIMEdge* offFace = nullptr;
};

/// The three edges at the vertex, when exactly three edges of the body meet there and each has its place.
std::optional<CornerEdges> EdgesAtCorner(ZIMVertex* iVertex, ZIMBody* iBody, ZIMFace* iFace, ZIMFace* iBeside) {
  ZIMListPtrZIMCell edges;
  TopologicalBasic::GetBnddCells(iVertex, iBody, edges);
  if (edges.Size() != 3) return std::nullopt;
  CornerEdges corner;
  for (ZIMCell* cell : edges) {
    auto* edge = ZIMCast<ZIMEdge>(cell);
    if (!edge) continue;
    ZIMListPtrZIMFace faces;
    TopologicalBasic::GetBnddFaces(edge, iBody, faces);
    if (!faces.Contains(iFace))
      corner.offFace = edge;
    else if (iBeside && faces.Contains(iBeside))
      corner.betweenFaces = edge;
    else
      corner.onFace = edge;
  }
  if (!corner.betweenFaces || !corner.onFace || !corner.offFace) return std::nullopt;
  return corner;
}

}  // namespace

bool ZIMRlmRib::CheckIfNupletWasIsotopologicallyInvalid(ZIMTopRibNuplet* iEnd, int iDir, ZIMTopRibNuplet* iNew) {
  auto* end = ToRlmNuplet(iEnd);
  if (!end || !iNew || _IsExtrRib) return false;
  const int relimiting = end->GetRlmIndex();
  ZIMFace* face = StandsFor(*end->GetSupp(relimiting));
  if (!face) return false;

  int ribbonEnd = 0;
  ZIMTopRib* extrapolation = end->GetExtrapolationEdgeRibbon(iDir, relimiting, &ribbonEnd);
  if (!extrapolation) extrapolation = iNew->GetExtrapolationEdgeRibbon(-iDir, relimiting, &ribbonEnd);
  if (!extrapolation || !IsADirection(ribbonEnd)) return false;
  ZIMTopRibNuplet* far = extrapolation->GetEndNuplet(-ribbonEnd);

  // The corner of F at the far end of the extrapolation, beside the next face there.
  ZIMFace* other = FaceBeside(*far, face);
  ZIMVertex* vertex = VertexOnBorderOf(far->GetEndVertex(-ribbonEnd, 1), face, *this);
  if (!vertex) return false;
  const std::optional<CornerEdges> corner = EdgesAtCorner(vertex, GetCreationBody(), face, other);
  if (!corner) return false;

  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const auto normalOfFace = [&](ZIMCell* iThrough, ZIMVertex* iVertex) -> std::optional<ZIMMathVector> {
    ZIMSurParam param;
    ZIMMathVector normal;
    if (!iThrough || !iVertex || !TopologicalBasic::GetGeometryOn(config, face, iThrough, iVertex, param) ||
        !EvalOnFace(face, param, kCellDirection, nullptr, &normal))
      return std::nullopt;
    return normal;
  };
  const std::optional<ZIMMathVector> atCorner = normalOfFace(corner->onFace, vertex);
  ZIMEdge* track = end->GetTrackEdge(relimiting);
  const std::optional<ZIMMathVector> atEnd = normalOfFace(track, end->GetEndVertex(iDir, relimiting));
  if (!track || !atCorner || !atEnd) return false;

  ZIMMathVector away;
  if (!EvalOnEdge(corner->offFace, vertex, kCellDirection, nullptr, &away)) return false;
  if (corner->offFace->GetStartVertex() == vertex) away = -away;
  ZIMMathVector along;
  if (!iNew->EvalTangentOnNuplet(iDir, relimiting, along)) return false;
  if (iDir == kForward) along = -along;

  double product = Dot(away, *atCorner) * Dot(along, *atEnd);
  if (HasLevel(ZIMQRXVersionLevel_ZIMIntersectionSurSurWithInits_StabilizationPlnCylTangent, config,
               "ZIMRlmRib::CheckIfNupletWasIsotopologicallyInvalid")) {
    const double norms = away.Norm() * along.Norm() * atCorner->Norm() * atEnd->Norm();
    if (norms > kLeastNormProduct) product /= norms;
  }
  return product < kTurnedOverProduct;
}

// ---- Connection

bool ZIMRlmRib::BeforeCheckContinuity(int iDir, ZIMRawCollint& oMerged, ZIMListPtrZIMCell& oFormerLinks,
                                      ZIMRawCollint& oFormerTypes, ZIMTopRibNuplet* iEnd, ZIMTopRibNuplet* iPrevious,
                                      ZIMTopRibNuplet* iNext, ZIMTopRibNupletConnexion* iRecord) {
  if (iRecord) return false;
  return ZIMTopRib::BeforeCheckContinuity(iDir, oMerged, oFormerLinks, oFormerTypes, iEnd, iPrevious, iNext, iRecord);
}

void ZIMRlmRib::ConnectNuplet(ZIMListPtrZIMTopRibNuplet& ioFirstList, int iFirstSide, int& ioFirstIndex,
                              ZIMListPtrZIMTopRibNuplet& ioSecondList, int iSecondSide, int& ioSecondIndex,
                              ZIMTopRibNupletConnexion* iRecord) {
  if (iRecord &&
      HasLevel(ZIMQRXVersionLevel_RibRelim_CouplingECrvSur, GetSoftwareConfiguration(), "ZIMRlmRib::ConnectNuplet")) {
    ZIMTopRibNuplet* first = ioFirstList[ioFirstIndex];
    ZIMTopRibNuplet* second = ioSecondList[ioSecondIndex];
    std::unique_ptr<ZIMTopRibNuplet> between;
    CreateConnexionNuplet(first, iFirstSide, iRecord, between);
    if (between) {
      bool isOut = false;
      for (int support = 1; support <= between->GetDimension(); ++support)
        if (between->GetSolTypeOnSupport(support) & kSolOut) isOut = true;
      ZIMJointRecord toBetween, fromBetween;
      const bool isContinuous =
          CheckContinuity(first, iFirstSide, between.get(), -iFirstSide, toBetween, nullptr, false, nullptr) &&
          CheckContinuity(between.get(), -iSecondSide, second, iSecondSide, fromBetween, nullptr, false, nullptr);
      // Anything but a plain joint on both sides of an in-section leaves the sections as they were.
      if (!isContinuous || toBetween || fromBetween || isOut) return;

      if (iFirstSide == kForward) {
        ++ioFirstIndex;
        if (&ioFirstList == &ioSecondList) ++ioSecondIndex;
      }
      ZIMTopRibNuplet* inserted = between.release();
      ioFirstList.InsertAt(ioFirstIndex, inserted);
      if (&ioFirstList == &_Nuplets) {
        // The ribbon's own list: its records and its effective part follow.
        _Connexions.InsertAt(ioFirstIndex, nullptr);
        if (_StartOfRib >= ioFirstIndex) ++_StartOfRib;
        if (_EndOfRib >= ioFirstIndex) ++_EndOfRib;
        if (auto* section = ToRlmNuplet(inserted)) section->SetOwnerRib(this);
      }
      int firstIndex = ioFirstIndex - iFirstSide, betweenIndex = ioFirstIndex;
      ConnectNuplet(ioFirstList, iFirstSide, firstIndex, ioFirstList, iSecondSide, betweenIndex, nullptr);
      if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kTracksChannel)) {
        inserted->ShowTrack();
        debug->CheckPoint("Inserted Tracks");
      }
    }
  }

  auto* first = ToRlmNuplet(ioFirstList[ioFirstIndex]);
  auto* second = ToRlmNuplet(ioSecondList[ioSecondIndex]);
  if (!first || !second) {
    ZIMTopRib::ConnectNuplet(ioFirstList, iFirstSide, ioFirstIndex, ioSecondList, iSecondSide, ioSecondIndex, iRecord);
    return;
  }
  if (!TestValidityOfConnexionWithExtrapolationRibbon(first, iFirstSide, second, iSecondSide, iRecord)) return;
  ZIMTopRib::ConnectNuplet(ioFirstList, iFirstSide, ioFirstIndex, ioSecondList, iSecondSide, ioSecondIndex, iRecord);
  first = ToRlmNuplet(ioFirstList[ioFirstIndex]);
  second = ToRlmNuplet(ioSecondList[ioSecondIndex]);
  if (first && second) TestConnexionForExtrapolationRibbon(first, iFirstSide, second, iSecondSide, iRecord);
}

namespace {

/// The supports of the section after a connection, one per slot of the record (null for a slot without one), and the
/// common edge curve of the first slot that gives a common geometry, with its orientation (null when that geometry is
/// not an edge curve).
struct ConnexionSupports {
  ZIMListPtrZIMTopRibSupport supports;
  ZIMEdgeCurve* curve = nullptr;
  short orientation = 0;
};

ConnexionSupports ReadConnexionSupports(const ZIMTopRibNupletConnexion& iRecord, const ZIMTopRibMacroTool& iMacroTool) {
  ConnexionSupports read;
  bool hasGeometry = false;
  for (int slot = 0; slot < iMacroTool.GetNbSupports(); ++slot) {
    const ZIMTopRibSuppConnexion* record = iRecord.GetSupp(slot);
    ZIMTopRibSupport* next = record ? record->GetSupports()[1] : nullptr;
    read.supports.Append(next);
    if (!record) continue;
    short value = 0;
    if (ZIMGeometry* geometry = record->GetCommonGeometry(&value); geometry && !hasGeometry) {
      hasGeometry = true;
      read.curve = ZIMCast<ZIMEdgeCurve>(geometry);
      read.orientation = value;
    }
  }
  return read;
}

/// The connection section among the solutions, with the list that holds it in oKeptList (kKeepNone for none). Before
/// the junction flagging, the first solution of the first list; from it on, the one solution of the one list, whose
/// track edge becomes a junction, or else the first that is out on a support. More lists, or no solution out, clean
/// the lists and throw kCodeImpossibleState.
ZIMTopRibNuplet* ChooseConnexionSection(ZIMArrayOfNupletsLists& ioLists, bool iFlagsJunction, int& oKeptList) {
  oKeptList = ZIMArrayOfNupletsLists::kKeepNone;
  ZIMTopRibNuplet* result = nullptr;
  if (!iFlagsJunction) {
    if (ioLists.GetNbLists() >= 1 && ioLists.GetNbNupletsInList(1) >= 1) {
      oKeptList = 1;
      result = ioLists.GetNupletInList(1, 1);
    }
  } else if (ioLists.GetNbLists() > 1) {
    ioLists.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
    ThrowInternalError(kCodeImpossibleState);
  } else if (ioLists.GetNbLists() == 1 && ioLists.GetNbNupletsInList(1) == 1) {
    oKeptList = 1;
    result = ioLists.GetNupletInList(1, 1);
    if (ZIMEdge* edge = result->GetTrackEdge(1)) edge->SetJunction(true);
  } else if (ioLists.GetNbLists() == 1) {
    for (int position = 1; position <= ioLists.GetNbNupletsInList(1) && !result; ++position) {
      ZIMTopRibNuplet* candidate = ioLists.GetNupletInList(1, position);
      for (int support = 1; candidate && support <= candidate->GetDimension(); ++support)
        if (candidate->GetSolTypeOnSupport(support) == kSolOut) result = candidate;
    }
    if (!result) {
      ioLists.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
      ThrowInternalError(kCodeImpossibleState);
    }
    oKeptList = 1;
  }
  return result;
}

/// The sections of the lists go, but iResult: the kept list gives it up without deleting it.
void DeleteAllBut(ZIMArrayOfNupletsLists& ioLists, int iKeptList, const ZIMTopRibNuplet* iResult) {
  if (iKeptList != ZIMArrayOfNupletsLists::kKeepNone) {
    ZIMListPtrZIMTopRibNuplet& kept = ioLists.GetList(iKeptList);
    for (ZIMTopRibNuplet*& nuplet : kept)
      if (nuplet != iResult) {
        delete nuplet;
        nuplet = nullptr;
      }
    kept.RemoveAll();
  }
  ioLists.CleanNuplets(iKeptList, false);
}

}  // namespace

void ZIMRlmRib::CreateConnexionNuplet(ZIMTopRibNuplet* iSection, int iDir, ZIMTopRibNupletConnexion* iRecord,
                                      std::unique_ptr<ZIMTopRibNuplet>& oResult) {
  oResult.reset();
  ZIMTopRibMacroTool* macroTool = GetMacroTool();
  ZIM_RETURN_IF_NULL(iSection && iRecord && macroTool);

  const ConnexionSupports next = ReadConnexionSupports(*iRecord, *macroTool);
  if (!next.curve || next.supports.Contains(nullptr) || next.supports.IsEmpty()) return;

  ZIMTopRibTool* tool = macroTool->GetTool(next.supports);
  ZIM_RETURN_IF_NULL(tool);
  std::unique_ptr<ZIMTopRibNuplet> temporary(tool->CreateNuplet(next.supports));
  ZIM_RETURN_IF_NULL(temporary);
  temporary->SetTool(tool);
  ZIMIntRibNuplet* intersection = ToIntRibNuplet(temporary.get());
  ZIM_RETURN_IF_NULL(intersection);
  ZIMIntRibGeoNuplet* geometry = nullptr;
  intersection->ComputeGeoNupletFromEdgeCurve(next.curve, next.orientation, geometry);
  if (geometry) temporary->SetGeoNuplet(geometry);

  // The section computed may itself be the first solution, and is then the lists' to delete.
  ZIMArrayOfNupletsLists lists;
  const auto handOverTemporary = [&] {
    for (int list = 1; list <= lists.GetNbLists(); ++list)
      if (lists.GetList(list).Contains(temporary.get())) static_cast<void>(temporary.release());
  };
  try {
    temporary->ComputeNuplets(iDir, lists);
  } catch (const ZIMError&) {
    handOverTemporary();
    lists.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
    throw;
  }
  handOverTemporary();

  int keptList = ZIMArrayOfNupletsLists::kKeepNone;
  ZIMTopRibNuplet* result =
      ChooseConnexionSection(lists,
                             HasLevel(ZIMQRXVersionLevel_Relim_JunctionEdgeFlagging, GetSoftwareConfiguration(),
                                      "ZIMRlmRib::CreateConnexionNuplet"),
                             keptList);
  DeleteAllBut(lists, keptList, result);
  oResult.reset(result);
}

void ZIMRlmRib::CheckContinuityInListOfNuplet(int iDir, int& ioIndex) {
  const bool isAtEnd = iDir == kForward ? ioIndex == GetEndOfRib() && ioIndex + 2 <= GetSize()
                                        : ioIndex == GetStartOfRib() && ioIndex >= 3;
  if (!isAtEnd) return;
  ZIMTopRibNuplet* first = GetNuplet(ioIndex);
  ZIMTopRibNuplet* middle = GetNuplet(ioIndex + iDir);
  ZIMTopRibNuplet* last = GetNuplet(ioIndex + 2 * iDir);
  ZIM_RETURN_IF_NULL(first && middle && last);

  for (int support = 1; support <= first->GetDimension(); ++support) {
    if (!(middle->GetSolTypeOnSupport(support) & kSolOut) || !(last->GetSolTypeOnSupport(support) & kSolIn)) continue;
    ZIMJointRecord record;
    if (!FindCouplingECrvSurface(first, iDir, last, -iDir, record)) continue;

    // The middle section leaves the list while the two around it are joined.
    const int middleIndex = ioIndex + iDir;
    _Nuplets.RemovePosition(middleIndex);
    _Connexions.RemovePosition(middleIndex);
    if (_StartOfRib > middleIndex) --_StartOfRib;
    if (_EndOfRib > middleIndex) --_EndOfRib;
    if (GetTraceOption())
      Trace("YKE_ConnexionInGetNewNuplet, ioPosNewNuplet=", ioIndex, " Direction = ", iDir, " isup = ", support);
    if (iDir == kBackward) --ioIndex;
    const int sizeBefore = GetSize();
    int lastIndex = ioIndex + iDir;
    ConnectNuplet(_Nuplets, iDir, ioIndex, _Nuplets, -iDir, lastIndex, record.get());
    if (GetSize() != sizeBefore) {
      delete middle;
      ioIndex += iDir;
    } else {
      if (iDir == kBackward) ++ioIndex;
      _Nuplets.InsertAt(ioIndex + iDir, middle);
      _Connexions.InsertAt(ioIndex + iDir, nullptr);
      if (_StartOfRib >= ioIndex + iDir) ++_StartOfRib;
      if (_EndOfRib >= ioIndex + iDir) ++_EndOfRib;
    }
    return;
  }
}

void ZIMRlmRib::UpdateNupletsOnSameSupport(int iIndex, int iDir, int iSide,
                                           const ZIMTopRibNuplet::StateOfNuplet* iState, ZIMCell* iCell) {
  if (iState && iCell) ThrowInternalError(kCodeImpossibleState);
  auto* start = ToRlmNuplet(GetNuplet(iIndex));
  if (!start || start->GetRlmType() != ZIMRlmNuplet::kRlmOut) return;
  const int relimiting = start->GetRlmIndex();
  const auto update = [&](ZIMRlmNuplet& ioNuplet) {
    if (iState) ioNuplet.SetRelimState(iSide, relimiting, *iState);
    if (iCell) ioNuplet.SetExtrapolationContactCell(iSide, relimiting, iCell, true);
  };
  update(*start);
  if (!iState && !iCell) return;
  ZIMCell* cell = start->GetSupp(relimiting)->GetSuppCell();
  ZIMCell* contactCell = start->GetExtrapolationContactCell(iSide, relimiting);

  // The run of out-sections on the same relimiting cell, short of the last section of the list.
  const int last = iDir == kForward ? GetSize() : 1;
  for (int index = iIndex + iDir; index != last && HasIndex(index); index += iDir) {
    auto* nuplet = ToRlmOutNuplet(GetNuplet(index));
    if (!nuplet || nuplet->GetSupp(relimiting)->GetSuppCell() != cell) return;
    if (!iCell && nuplet->GetExtrapolationContactCell(iSide, relimiting) != contactCell) return;
    if (nuplet->IsConfusedOnComplLoop()) return;
    update(*nuplet);
  }
}

// ---- Queries of the relimitation loop

bool ZIMRlmRib::HasCommonVertices(ZIMRlmRib* iOther, bool& oAtEnd, bool& oAtStart) {
  ZIM_RETURN_IF_NULL(iOther, false);
  oAtEnd = oAtStart = false;
  if (GetSize() == 0 || iOther->GetSize() == 0) return false;
  for (int index = 1; index <= GetSize(); ++index) {
    ZIMRlmNuplet* nuplet = GetRlmNuplet(index);
    if (!nuplet) continue;
    for (int other = 1; other <= iOther->GetSize(); ++other) {
      ZIMRlmNuplet* otherNuplet = iOther->GetRlmNuplet(other);
      bool atEnd = false, atStart = false;
      if (!otherNuplet || !nuplet->HasCommonExtremity(otherNuplet, atEnd, atStart)) continue;
      oAtEnd = oAtEnd || atEnd;
      oAtStart = oAtStart || atStart;
    }
  }
  return oAtEnd || oAtStart;
}

void ZIMRlmRib::GetTangentDesignNuplets(ZIMListPtrZIMTopRibNuplet& ioSections, ZIMRawCollint& ioSides) {
  if (GetStartOfRib() < 1) return;
  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index) {
    ZIMRlmNuplet* nuplet = GetRlmNuplet(index);
    if (!nuplet || !nuplet->IsTrackIntersectionResult()) continue;
    const bool atStart = nuplet->IsTangentDesign(kAtStart);
    const bool atEnd = nuplet->IsTangentDesign(kAtEnd);
    if (!atStart && !atEnd) continue;
    ioSections.Append(nuplet);
    ioSides.Append(atStart && atEnd ? kBothDirections : (atStart ? kAtStart : kAtEnd));
  }
}
