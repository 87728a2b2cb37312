// Transition sections of the parallel ribbon: the bridge between two sections that end at one wire vertex on one
// face, and the removal of a transition that runs along a crossed face edge, with the deformation of its neighbours.

#include <array>
#include <optional>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSimCurve.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMMathVector2D.h"
#include "math/ZIMTolerance.h"
#include "parallel/ribbon/ZIMParallelGeoNuplet.h"
#include "parallel/ribbon/ZIMParallelMacroTool.h"
#include "parallel/ribbon/ZIMParallelNuplet.h"
#include "parallel/ribbon/ZIMParallelRib.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/parallel/ZIMTopDistanceTool.h"

namespace {

/// Below this angle, in radians, the tangents met at a removed transition are those of its neighbours.
constexpr double kTangentAgreement = 0.02;

/// The supports of a parallel's section, the guide and the one it is offset on, and the offset's track.
constexpr int kGuide = ZIMParallelNuplet::kGuide;
constexpr int kRolling = ZIMParallelNuplet::kRolling;
constexpr int kParallelTrack = ZIMParallelGeoNuplet::kParallelTrack;

/// The parameter, on the reference p-curve of the section's geometry, of the end of its parallel at that side.
std::optional<ZIMCrvParam> ParallelEndOn(const ZIMTopRibNuplet& iSection, ZIMPCurve* iReference, int iSide) {
  ZIMCrvParam param;
  ZIMCurve* curve = nullptr;
  if (!iReference || !iSection.GetEndParam(iSide, kRolling, param, &curve)) return std::nullopt;
  if (curve == iReference) return param;
  if (const auto* edgeCurve = ZIMCast<ZIMEdgeCurve>(curve); edgeCurve && edgeCurve->IsRelatedTo(iReference))
    return edgeCurve->GetEquivalentParam(param, curve, iReference);
  if (const ZIMPointOnEdgeCurve* point = iSection.GetEndPointOnEdgeCurve(iSide, kRolling);
      point && point->GetEdgeCurve()->IsRelatedTo(iReference))
    return point->GetParam(iReference);
  return std::nullopt;
}

/// The same place as a surface parameter of the reference's surface.
std::optional<ZIMSurParam> ParallelEndOnSurface(const ZIMTopRibNuplet& iSection, int iSide) {
  ZIMPCurve* reference = iSection.GetGeoNuplet()->GetReference(kParallelTrack);
  const std::optional<ZIMCrvParam> param = ParallelEndOn(iSection, reference, iSide);
  if (!param) return std::nullopt;
  return reference->EvalSurParam(*param);
}

/// The tangent of a neighbour's parallel where it meets the removed transition: in the face's parameters, and in
/// space, both pointing along the ribbon.
struct EndTangents {
  ZIMMathVector2D onFace;
  ZIMMathVector inSpace;
};

std::optional<EndTangents> TangentsAt(const ZIMTopRibNuplet& iSection, ZIMPCurve* iReference, int iSide) {
  const std::optional<ZIMCrvParam> param = ParallelEndOn(iSection, iReference, iSide);
  ZIMEdge* track = iSection.GetTrackEdge(kRolling);
  const ZIMPointOnEdgeCurve* end = iSection.GetEndPointOnEdgeCurve(iSide, kRolling);
  if (!param || !track || !end) return std::nullopt;
  ZIMTopRibGeoNuplet* geometry = iSection.GetGeoNuplet();
  EndTangents tangents;
  tangents.onFace = iReference->EvalUV(*param, ZIMCrvEvalCommand::EvalFirstDerivative).first;
  if (geometry->GetCommonTrackOrientation() * iSide * geometry->GetTrackOrientation(kParallelTrack) < 0)
    tangents.onFace *= -1;
  if (!track->EvalTangent(end->GetParam(), tangents.inSpace)) return std::nullopt;
  if (iSide == kAtStart) tangents.inSpace = -tangents.inSpace;
  return tangents;
}

/// The direction in the face's parameters whose image on the surface is nearest the vector, of the given length.
ZIMMathVector2D ParametricDirection(const ZIMSurface& iSurface, const ZIMSurParam& iAt, const ZIMMathVector& iVector,
                                    double iLength) {
  const ZIMSurEvalLocal local = iSurface.Eval(iAt, 1);
  const ZIMMathVector su = local.GetDerivU();
  const ZIMMathVector sv = local.GetDerivV();
  const double epsilon = ZIMGetTolerance(iSurface.GetFactory()).GetNumericEpsilon();
  const double uu = Dot(su, su);
  const double vv = Dot(sv, sv);
  const double uv = Dot(su, sv);
  const double det = uu * vv - uv * uv;
  const double alpha = std::abs(det) > epsilon ? (Dot(iVector, su) * vv - Dot(iVector, sv) * uv) / det : 0;
  const double beta = vv > epsilon ? (Dot(iVector, sv) - alpha * uv) / vv : 0;
  ZIMMathVector2D direction = ZIMMathVector2D(alpha, beta).Normalized();
  direction *= iLength;
  return direction;
}

}  // namespace

// ---- The bridge --------------------------------------------------------------------------------------------------

bool ZIMParallelRib::CheckContinuity(ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond, int iSecondSide,
                                     ZIMJointRecord& oRecord, const ZIMRawCollint*, bool, ZIMRawColldouble* oGaps) {
  if (!iFirst) ThrowRibbonInternalError();
  const bool continuous =
      ZIMTopRib::CheckContinuity(iFirst, iFirstSide, iSecond, iSecondSide, oRecord, nullptr, false, oGaps);
  if (continuous || !iSecond) return continuous;

  // Two sections that end at one vertex of the wire on one face, the second not in the ribbon yet.
  ZIMCell* face = iFirst->GetSupp(kRolling)->GetSuppCell();
  ZIMCell* other = HasLevel(ZIMQRXVersionLevel_Parallel_CheckContinuityFix, GetSoftwareConfiguration(),
                            "ZIMParallelRib::CheckContinuity")
                       ? iSecond->GetSupp(kRolling)->GetSuppCell()
                       : face;
  if (!ZIMCast<ZIMEdge>(iFirst->GetSupp(kGuide)->GetSuppCell()) ||
      iFirst->GetEndVertex(iFirstSide, kGuide) != iSecond->GetEndVertex(iSecondSide, kGuide) || !face ||
      face != other || GetNupletIndex(iSecond) != 0)
    return false;

  // The bridge runs straight, in the face's parameters, from one parallel end to the other.
  ZIMGeoFactory* factory = GetFactory();
  const std::optional<ZIMSurParam> start = ParallelEndOnSurface(*iFirst, iFirstSide);
  const std::optional<ZIMSurParam> end = ParallelEndOnSurface(*iSecond, iSecondSide);
  if (!factory || !start || !end) return false;
  ZIMSurface* surface = iFirst->GetGeoNuplet()->GetReference(kParallelTrack)->GetSurface();
  ZIMPLine* line = factory->CreatePLine(*start, *end, surface);
  ZIMCurve* bridge = line ? factory->CreateSimCurve(line) : nullptr;
  ZIM_RETURN_IF_NULL(bridge, false);

  ZIMTopRibMacroTool* macroTool = GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool && iFirst->HasTool(), false);
  const ZIMListPtrZIMTopRibSupport supports = {iFirst->GetSupp(kGuide), iFirst->GetSupp(kRolling)};
  auto* transition = dynamic_cast<ZIMParallelNuplet*>(iFirst->GetTool()->CreateNuplet(supports));
  ZIM_RETURN_IF_NULL(transition, false);
  std::unique_ptr<ZIMTopRibNuplet> owned(transition);
  transition->SetTool(macroTool->GetTool(supports));
  ZIMArrayOfNupletsLists lists;
  transition->ComputeTransitionNuplet(iFirstSide, bridge, lists);

  bool isListed = false;
  for (int list = 1; list <= lists.GetNbLists(); ++list)
    isListed = isListed || lists.GetList(list).Contains(transition);
  if (isListed) owned.release();
  if (lists.GetNbLists() >= 1 && lists.GetNbNupletsInList(1) >= 1) {
    int index = GetNupletIndex(iFirst);
    int first = 1;
    int last = lists.GetNbNupletsInList(1);
    InsertAt(index, iFirstSide, std::move(oRecord), lists.GetList(1), first, last, false, nullptr);
  }
  if (lists.GetNbLists() >= 1) lists.CleanNuplets(1, false);
  lists.Clean(false, ZIMArrayOfNupletsLists::kKeepNone);
  return true;
}

// ---- Removal of a transition ---------------------------------------------------------------------------------------

int ZIMParallelRib::GetTangentForDeformation(int iIndex, const ZIMSurParam& iEndNext, const ZIMSurParam& iEndPrevious,
                                             ZIMMathVector2D& oTangentNext, ZIMMathVector2D& oTangentPrevious) {
  oTangentNext = {};
  oTangentPrevious = {};
  if (!HasIndex(iIndex - 1) || !HasIndex(iIndex + 1)) return 0;
  ZIMTopRibNuplet* previous = GetNuplet(iIndex - 1);
  ZIMTopRibNuplet* next = GetNuplet(iIndex + 1);
  ZIMPCurve* previousReference = Required(previous->ReadGeoNuplet())->GetReference(kParallelTrack);
  if (!previousReference) return 0;
  ZIMPCurve* nextReference = next->GetGeoNuplet()->GetReference(kParallelTrack);

  const int previousSide = previous->GetOrientation();
  const int nextSide = -next->GetOrientation();
  const std::optional<EndTangents> atPrevious = TangentsAt(*previous, previousReference, previousSide);
  const std::optional<EndTangents> atNext = TangentsAt(*next, nextReference, nextSide);
  ZIMFace* previousFace = ZIMCast<ZIMFace>(previous->GetSupp(kRolling)->GetSuppCell());
  ZIMFace* nextFace = ZIMCast<ZIMFace>(next->GetSupp(kRolling)->GetSuppCell());
  ZIM_RETURN_IF_NULL(atPrevious && atNext && previousFace && nextFace, 1);
  ZIMSurface* previousSurface = previousFace->GetSurface();
  ZIMSurface* nextSurface = nextFace->GetSurface();
  ZIM_RETURN_IF_NULL(previousSurface && nextSurface, 1);

  // Both meet along the mean of their tangents in space.
  const ZIMMathVector mean = (atPrevious->inSpace + atNext->inSpace) * 0.5;
  oTangentPrevious = ParametricDirection(*previousSurface, iEndPrevious, mean, atPrevious->onFace.Norm());
  oTangentNext = ParametricDirection(*nextSurface, iEndNext, mean, atNext->onFace.Norm());
  const bool agrees = oTangentNext.GetAngleTo(atNext->onFace) < kTangentAgreement &&
                      oTangentPrevious.GetAngleTo(atPrevious->onFace) < kTangentAgreement;
  return agrees ? 1 : 0;
}

/// The crossed edge under a transition section: its curve, its p-curves on the faces of the two neighbours, and the
/// middle of the crossing on the next neighbour's p-curve.
struct ZIMParallelRib::LinkCrossing {
  ZIMEdgeCurve* edgeCurve = nullptr;
  ZIMPCurve* nextPCurve = nullptr;
  ZIMPCurve* previousPCurve = nullptr;
  ZIMCrvParam middle;
};

namespace {

/// How the walk of a point's pairs ended.
enum class PairWalk { kDone, kNullCurve };

/// The pairs of a point at the crossing, from the last: one that runs on the transition's own parallel (the
/// reference) takes the point off its macro point; one on the leaf moves to the middle when the neighbours deform.
PairWalk FollowPairs(ZIMMacroPoint& ioMacroPoint, ZIMPoint* iPoint, ZIMPointOnEdgeCurve& ioOnCurve, ZIMCurve* iLeaf,
                     const ZIMCrvParam& iOnLeaf, ZIMPCurve* iReference, bool iDeforms) {
  const std::vector<ZIMCurveAndParam> pairs(ioOnCurve.GetPairs().begin(), ioOnCurve.GetPairs().end());
  for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
    if (!pair->curve) return PairWalk::kNullCurve;
    bool reachesLeaf = pair->curve == iLeaf;
    bool runsOnReference = false;
    if (auto* nested = ZIMCast<ZIMEdgeCurve>(pair->curve)) {
      ZIMEdgeCurveIterator scan(nested, true, false);
      while (ZIMCurve* member = scan.Next()) {
        if (member == iLeaf) {
          reachesLeaf = true;
          break;
        }
        if (member == iReference) runsOnReference = true;
      }
    }
    if (runsOnReference) {
      ioMacroPoint.RemovePoint(iPoint);
      return PairWalk::kDone;
    }
    if (reachesLeaf && iDeforms) ioOnCurve.SetParam(iLeaf, iOnLeaf);
  }
  return PairWalk::kDone;
}

}  // namespace

void ZIMParallelRib::SupressAndDeform(int iIndex) {
  ZIM_RETURN_IF_NULL(HasIndex(iIndex - 1) && HasIndex(iIndex + 1));
  auto* transition = dynamic_cast<ZIMParallelNuplet*>(GetNuplet(iIndex));
  auto* next = dynamic_cast<ZIMParallelNuplet*>(GetNuplet(iIndex + 1));
  auto* previous = dynamic_cast<ZIMParallelNuplet*>(GetNuplet(iIndex - 1));
  ZIM_RETURN_IF_NULL(transition && next && previous);
  ZIMVertex* startVertex = transition->GetVertexInNuplet(kAtStart, kRolling);
  ZIMVertex* endVertex = transition->GetVertexInNuplet(kAtEnd, kRolling);
  ZIM_RETURN_IF_NULL(startVertex && endVertex);
  ZIMMacroPoint* startPoints = startVertex->GetMacroPoint();
  ZIMMacroPoint* endPoints = endVertex->GetMacroPoint();
  ZIMEdge* track = transition->GetTrackEdge(kRolling);

  if (auto* link = ZIMCast<ZIMEdge>(transition->GetLinkCell(kAtStart, kRolling))) {
    const std::optional<LinkCrossing> crossing = ReadLinkCrossing(link, *next, *previous, startVertex, endVertex);
    if (!crossing) return;
    const bool deforms = NeighboursDeform();
    if (deforms) DeformNeighbours(iIndex, *crossing, transition->GetOrientation(), *next, *previous);
    if (!MoveCrossingPoints(*crossing, *transition, startPoints, endPoints, deforms)) return;
  }

  // The transition goes, with the places of its ends on its own parallel.
  if (track) {
    if (ZIMPointOnEdgeCurve* point = startVertex->GetPointOnEdge(track); point && startPoints)
      startPoints->RemovePoint(point);
    if (ZIMPointOnEdgeCurve* point = endVertex->GetPointOnEdge(track); point && endPoints)
      endPoints->RemovePoint(point);
  }
  transition->DestroyTracks(false);
  RemoveNuplet(iIndex, false);
}

std::optional<ZIMParallelRib::LinkCrossing> ZIMParallelRib::ReadLinkCrossing(ZIMEdge* iLink, ZIMTopRibNuplet& iNext,
                                                                             ZIMTopRibNuplet& iPrevious,
                                                                             ZIMVertex* iStartVertex,
                                                                             ZIMVertex* iEndVertex) const {
  LinkCrossing crossing;
  ZIMFace* nextFace = ZIMCast<ZIMFace>(iNext.GetSupp(kRolling)->GetSuppCell());
  ZIMFace* previousFace = ZIMCast<ZIMFace>(iPrevious.GetSupp(kRolling)->GetSuppCell());
  crossing.edgeCurve = iLink->GetCurve();
  crossing.nextPCurve = nextFace ? iLink->GetPCurve(nextFace) : nullptr;
  crossing.previousPCurve = previousFace ? iLink->GetPCurve(previousFace) : nullptr;
  const ZIMPointOnEdgeCurve* startOnLink = iStartVertex->GetPointOnEdge(iLink);
  const ZIMPointOnEdgeCurve* endOnLink = iEndVertex->GetPointOnEdge(iLink);
  ZIM_RETURN_IF_NULL(crossing.edgeCurve && crossing.nextPCurve && crossing.previousPCurve && startOnLink && endOnLink,
                     std::nullopt);
  crossing.middle =
      ZIMCrvParam(0.5, startOnLink->GetParam(crossing.nextPCurve), endOnLink->GetParam(crossing.nextPCurve));
  return crossing;
}

bool ZIMParallelRib::NeighboursDeform() const {
  // With the cleaning of a Euclidean tool on, the neighbours keep their shape.
  auto* macroTool = dynamic_cast<ZIMParallelMacroTool*>(GetMacroTool());
  const auto* distanceTool =
      dynamic_cast<const ZIMTopDistanceTool*>(macroTool ? macroTool->GetDistanceTool() : nullptr);
  if (!distanceTool) return true;
  const short type = distanceTool->GetType();
  const std::optional<int> cleaning = distanceTool->GetCleaningMode();
  return !(ZIMDistanceTool::IsEuclidianKind(type) && type > ZIMDistanceTool::kGeodesic && cleaning && *cleaning != 0 &&
           HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, GetSoftwareConfiguration(),
                    "ZIMParallelRib::SupressAndDeform"));
}

void ZIMParallelRib::DeformNeighbours(int iIndex, const LinkCrossing& iCrossing, int iOrientation,
                                      ZIMParallelNuplet& ioNext, ZIMParallelNuplet& ioPrevious) {
  // The neighbours meet in the middle of the crossing, on either side of the edge.
  const ZIMSurParam onNext = iCrossing.nextPCurve->EvalSurParam(iCrossing.middle);
  const ZIMSurParam onPrevious = iCrossing.previousPCurve->EvalSurParam(
      iCrossing.edgeCurve->GetEquivalentParam(iCrossing.middle, iCrossing.nextPCurve, iCrossing.previousPCurve));
  ZIMMathVector2D nextTangent;
  ZIMMathVector2D previousTangent;
  const bool withTangents = GetTangentForDeformation(iIndex, onNext, onPrevious, nextTangent, previousTangent) == 1;
  ioNext.Deform(ioNext.GetOrientation() == 1 ? -iOrientation : iOrientation, onNext,
                withTangents ? &nextTangent : nullptr);
  ioPrevious.Deform(ioPrevious.GetOrientation() == 1 ? iOrientation : -iOrientation, onPrevious,
                    withTangents ? &previousTangent : nullptr);
}

bool ZIMParallelRib::MoveCrossingPoints(const LinkCrossing& iCrossing, ZIMParallelNuplet& iTransition,
                                        ZIMMacroPoint* iStartPoints, ZIMMacroPoint* iEndPoints, bool iDeforms) {
  // The points of the crossing on the edge follow the middle; those on the transition's own parallel go.
  const bool typedPoints = HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, GetSoftwareConfiguration(),
                                    "ZIMParallelRib::SuppressAndDeform");
  ZIMPCurve* reference = Required(iTransition.ReadGeoNuplet())->GetReference(kParallelTrack);
  ZIMEdgeCurveIterator leaves(iCrossing.edgeCurve, true, false);
  while (ZIMCurve* leaf = leaves.Next()) {
    const ZIMCrvParam onLeaf = iCrossing.edgeCurve->GetEquivalentParam(iCrossing.middle, iCrossing.nextPCurve, leaf);
    for (ZIMMacroPoint* macroPoint : {iEndPoints, iStartPoints}) {
      if (!macroPoint) continue;
      for (ZIMPoint* point : macroPoint->GetPoints()) {
        if (!macroPoint->IsContaining(point)) continue;
        auto* onCurve = ZIMCast<ZIMPointOnEdgeCurve>(point);
        // Below the level any point is looked at; only those on curves have places to move.
        if (!onCurve || (typedPoints && point->GetGeometricType() != kPointOnEdgeCurveType)) continue;
        if (FollowPairs(*macroPoint, point, *onCurve, leaf, onLeaf, reference, iDeforms) == PairWalk::kNullCurve) {
          if (macroPoint == iStartPoints) ThrowRibbonInternalError();
          ZIMQRXnull();
          return false;
        }
      }
    }
  }
  return true;
}
