// What a relimitation section tells of itself to the ribbons and loops that use it: the sharpness at a track end, the
// merge of the skin's end vertices, edge matching, whether another section ends on its track, common extremities and
// tangent designs.

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geoops/distance/closest_approach.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "ribbon/intersection/ZIMIntRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"

namespace {

/// The places along a curve, as shares of a range, at which an edge is matched with a track: the middle first.
constexpr double kMatchingRatios[] = {0.5, 0.8, 0.2};

/// The normal of the support's face at the vertex, through the track edge's p-curve, on the support's side.
std::optional<ZIMMathVector> EvalSupportNormal(const ZIMSoftwareConfiguration* iConfig,
                                               const ZIMTopRibSupport& iSupport, ZIMFace* iFace, ZIMEdge* iTrack,
                                               ZIMVertex* iVertex, bool& oIsNull) {
  oIsNull = false;
  if (!TopologicalBasic::GetGeometryOn(iConfig, iTrack, iFace)) {
    oIsNull = true;
    return std::nullopt;
  }
  ZIMSurParam param;
  if (!TopologicalBasic::GetGeometryOn(iConfig, iFace, iTrack, iVertex, param)) return std::nullopt;
  ZIMMathVector normal;
  if (!EvalOnFace(iFace, param, kCellDirection, nullptr, &normal)) return std::nullopt;
  return normal * iSupport.GetOrientation();
}

/// Whether the parameter lies between the two, bounds included, in either order.
bool IsBetween(const ZIMCrvParam& iParam, const ZIMCrvParam& iFirst, const ZIMCrvParam& iSecond) {
  return (iFirst <= iParam && iParam <= iSecond) || (iSecond <= iParam && iParam <= iFirst);
}

/// Two contacts that leave their own faces through cells that bound neither of the other's faces are apart.
bool AreApart(const ZIMSupContact& iContact, const ZIMSupContact& iOther) {
  ZIMCell* link1 = iContact.GetLinkCell();
  ZIMCell* link2 = iOther.GetLinkCell();
  ZIMCell* base1 = iContact.GetBaseCell();
  ZIMCell* base2 = iOther.GetBaseCell();
  return link1 && link2 && base1 && base2 && link1 != link2 && base1 != base2 && link1->IsOnBoundaryOf(base1) &&
         link2->IsOnBoundaryOf(base2) && !link1->IsOnBoundaryOf(base2) && !link2->IsOnBoundaryOf(base1);
}

/// How a contact on the border stands to the other section on one support: off its track, and linked to its end.
struct BorderVerdict {
  bool isOff = true;
  bool isLinkedToEnd = false;
};

/// The verdict on a contact of iOwn on the border against the other section's end iOtherSide on the support; iMarked
/// says whether the ends are those of the track. None at a missing track or end vertex.
std::optional<BorderVerdict> JudgeBorderContact(const ZIMSupContact& iContact, const ZIMTopRibNuplet* iOwn,
                                                ZIMTopRibNuplet& iOther, const ZIMTopRibNuplet& iMarked, int iOtherSide,
                                                int iSupport) {
  BorderVerdict verdict;
  bool isDecidedByParam = false;
  if (iContact.GetLinkCell() && iContact.GetLinkCell() == iOther.GetEndVertex(iOtherSide, iSupport)) {
    verdict.isOff = false;
    verdict.isLinkedToEnd = true;
  } else {
    ZIMCell* otherTrack = iOther.GetTrack(iSupport);
    verdict.isOff = iContact.GetLinkCell() != otherTrack;
    bool isStartFromTrack = true, isEndFromTrack = true;
    iMarked.GetEndVertex(kAtStart, iSupport, &isStartFromTrack);
    iMarked.GetEndVertex(kAtEnd, iSupport, &isEndFromTrack);
    ZIM_RETURN_IF_NULL(verdict.isOff || otherTrack, std::nullopt);
    auto* otherEdge = ZIMCast<ZIMEdge>(otherTrack);
    ZIMCrvParam otherStart, otherEnd;
    if (otherEdge && (!isStartFromTrack || !isEndFromTrack) && iOther.GetEndParam(kAtStart, iSupport, otherStart) &&
        iOther.GetEndParam(kAtEnd, iSupport, otherEnd)) {
      // The other section ends before its track does: the contact must lie within its stretch of the track. A vertex
      // without a parameter on the track does not lie on it at all (it ends on another border cell of the face: the
      // border of a second skin, or another edge between the same two corners), so that support is off the track;
      // taking it as on the track would join ribbons that never meet.
      ZIMVertex* vertex = iContact.GetEndVertex();
      ZIM_RETURN_IF_NULL(vertex, std::nullopt);
      ZIMCrvParam param;
      verdict.isOff =
          !TopologicalBasic::GetGeometryOn(vertex, otherEdge, param) || !IsBetween(param, otherStart, otherEnd);
      isDecidedByParam = true;
    }
  }
  ZIMVertex* endVertex = iContact.GetEndVertex();
  if (!verdict.isOff && !isDecidedByParam && iOwn != &iOther && endVertex &&
      endVertex == iOther.GetEndVertex(-iOtherSide, iSupport) && endVertex != iOther.GetEndVertex(iOtherSide, iSupport))
    verdict.isOff = true;
  return verdict;
}

}  // namespace

void ZIMRlmNuplet::EvalSharpness(int iSide, ZIMTopSharpness& oSharpness) {
  oSharpness.kind = kUnknownSharpness;
  oSharpness.convexity = 0;
  GetTool();
  ZIMCell* track = GetTrack(1);
  ZIM_RETURN_IF_NULL(track);
  auto* edge = ZIMCast<ZIMEdge>(track);
  if (!edge) return;

  ZIMVertex* vertex = GetEndVertex(iSide, 1);
  ZIMCrvParam param;
  ZIM_RETURN_IF_NULL(vertex && TopologicalBasic::GetGeometryOn(vertex, edge, param));
  ZIMFace* faces[2] = {ZIMCast<ZIMFace>(GetSupp(1)->GetSuppCell()), ZIMCast<ZIMFace>(GetSupp(2)->GetSuppCell())};
  if (!faces[0] || !faces[1]) ThrowInternalError(kCodeBadDirection);

  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  std::optional<ZIMMathVector> normals[2];
  for (int support = 1; support <= 2; ++support) {
    bool isNull = false;
    normals[support - 1] = EvalSupportNormal(config, *GetSupp(support), faces[support - 1], edge, vertex, isNull);
    ZIM_RETURN_IF_NULL(!isNull);
  }
  ZIMMathVector tangent;
  const bool hasTangent = EvalOnEdge(edge, param, kCellDirection, nullptr, &tangent);
  if (!normals[0] || !normals[1]) return;

  const double dot = Dot(*normals[0], *normals[1]);
  const double angle = normals[0]->GetAngleTo(*normals[1]);
  if (!hasTangent) {
    oSharpness.kind = angle > ZIMHalfDegree || dot < 0 ? kSharp : kSmooth;
    return;
  }
  // The signed turn from the first normal to the second about the tangent; square-root band of undetermined sign.
  const double triple = Dot(Cross(*normals[0], *normals[1]), tangent);
  const double epsilon = ZIMGetTolerance(GetFactory()).GetScalarEpsilon();
  const double turn = std::abs(dot) <= epsilon ? (triple <= epsilon ? -std::numbers::pi / 2 : std::numbers::pi / 2)
                                               : std::atan2(triple, dot);
  if (std::abs(turn) > ZIMHalfDegree || dot <= 0) {
    const double band = std::sqrt(epsilon);
    if (turn < -band) {
      oSharpness.kind = kSharp;
      oSharpness.convexity = kConvexEdge;
    } else if (turn > band) {
      oSharpness.kind = kSharp;
      oSharpness.convexity = kConcaveEdge;
    }
    return;
  }
  oSharpness.kind = kSmooth;
}

void ZIMRlmNuplet::MergeEndVertexWithLinkCell() {
  const int skin = GetSkinIndex();
  if (skin == 0) return;
  ZIMTopologicalOperator* topOperator = GetMacroTool()->GetTopologicalOperator(nullptr, nullptr);
  ZIM_RETURN_IF_NULL(topOperator);
  for (const int side : kBothEnds) {
    const ZIMSupContact contact = GetSupContact(side, skin);
    ZIMVertex* endVertex = contact.GetEndVertex();
    ZIMCell* link = contact.GetLinkCell();
    if (!contact.IsOnBorder() || !link || !endVertex || link == endVertex) continue;
    auto* linkVertex = ZIMCast<ZIMVertex>(link);
    // A frozen vertex cannot take over the points of the one that it replaces.
    if (!linkVertex || !linkVertex->IsModifiable()) continue;
    topOperator->MergeVertices(linkVertex, endVertex);
    UpdateEndVertex(endVertex, linkVertex);
  }
}

bool ZIMRlmNuplet::EdgeMatching(ZIMEdge* iEdge, double& ioDistance, double& ioSecondDistance) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_R18SP5, config, "ZIMRlmNuplet::EdgeMatching") || GetRlmType() != kRlmOut)
    return ZIMIntRibNuplet::EdgeMatching(iEdge, ioDistance, ioSecondDistance);

  ZIMGeoFactory* factory = GetFactory();
  ZIM_RETURN_IF_NULL(factory && iEdge, false);
  ZIMEdgeCurve* edgeCurve = iEdge->GetCurve();
  ZIMCrvParam edgeStart, edgeEnd;
  ZIM_RETURN_IF_NULL(edgeCurve && iEdge->GetParams(edgeStart, edgeEnd), false);
  const ZIMCrvLimits edgeLimits(edgeStart, edgeEnd);

  ZIMEdge* track = GetTrackEdge(1);
  ZIM_RETURN_IF_NULL(track && track->GetCurve(), false);
  ZIMCrvParam trackStart, trackEnd;
  ZIMCurve* startCurve = nullptr;
  ZIMCurve* endCurve = nullptr;
  GetEndParam(kAtStart, 1, trackStart, &startCurve);
  GetEndParam(kAtEnd, 1, trackEnd, &endCurve);
  if (!startCurve || startCurve != endCurve) ThrowInternalError(kCodeBadSupport);
  const ZIMCrvLimits trackLimits(trackStart, trackEnd);

  // The edge against the track, then the track against the edge; only a nearer match lowers the distance.
  bool isMatched = false;
  const auto match = [&](const ZIMCurve* iCurve, const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd,
                         const ZIMCurve* iOther, const ZIMCrvLimits& iOtherLimits) {
    for (const double ratio : kMatchingRatios) {
      double distance = std::numeric_limits<double>::max();
      if (!EdgeMatchingWithX(factory, config, iCurve, iStart, iEnd, ratio, iOther, iOtherLimits, false, distance))
        continue;
      if (distance < ioDistance) {
        ioDistance = distance;
        isMatched = true;
      }
    }
  };
  match(edgeCurve, edgeStart, edgeEnd, startCurve, trackLimits);
  match(startCurve, trackStart, trackEnd, edgeCurve, edgeLimits);
  return isMatched;
}

bool ZIMRlmNuplet::IsOnTrack(int iSide, ZIMTopRibNuplet* iOther, int iOtherSide, int iSupport,
                             ZIMSupContact* oContact) {
  ZIM_RETURN_IF_NULL(iOther, false);
  const bool isOneSupport = iSupport >= 1 && iSupport <= GetDimension();
  const int first = isOneSupport ? iSupport : 1;
  const int last = isOneSupport ? iSupport : GetDimension();
  const int otherSide = iOtherSide == 0 ? -iSide : iOtherSide;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  // From that level on, the marks of the other section say whether its ends are those of its track.
  const ZIMTopRibNuplet* markedSection =
      HasLevel(ZIMQRXVersionLevel_Rib_Relim_ActivateNonCompulsoryPropag, config, "ZIMRlmNuplet::IsOnTrack") ? iOther
                                                                                                            : this;
  const bool checksDisjoint = HasLevel(ZIMQRXVersionLevel_Rib_FlatDegenNuplet, config, "ZIMRlmNuplet::IsOnTrack");

  bool areAllOff = true, isLinkedToEnd = false, areDisjoint = false;
  for (int support = first; support <= last; ++support) {
    ZIMSupContact local;
    ZIMSupContact& contact = support == first && oContact ? *oContact : local;
    GetSupContact(iSide, ZIMTopRibPropagation::kNormal, support, &contact);
    bool isOff = true;
    if (contact.IsOnBorder()) {
      const std::optional<BorderVerdict> verdict =
          JudgeBorderContact(contact, this, *iOther, *markedSection, otherSide, support);
      if (!verdict) return false;
      isOff = verdict->isOff;
      isLinkedToEnd = isLinkedToEnd || verdict->isLinkedToEnd;
    }

    if (checksDisjoint && AreApart(contact, iOther->GetSupContact(otherSide, support))) areDisjoint = true;
    areAllOff = areAllOff && isOff;
  }
  if (areDisjoint && isLinkedToEnd) return false;
  return !areAllOff;
}

bool ZIMRlmNuplet::HasCommonExtremity(ZIMRlmNuplet* iOther, bool& oAtEnd, bool& oAtStart) const {
  oAtEnd = false;
  oAtStart = false;
  if (!iOther || !GetTrack(1) || !iOther->GetTrack(1)) return false;
  ZIMVertex* end = GetEndVertex(kAtEnd, 1);
  ZIMVertex* start = GetEndVertex(kAtStart, 1);
  ZIMVertex* otherEnd = iOther->GetEndVertex(kAtEnd, 1);
  ZIMVertex* otherStart = iOther->GetEndVertex(kAtStart, 1);
  oAtEnd = end && (end == otherEnd || end == otherStart);
  oAtStart = start && (start == otherEnd || start == otherStart);
  return oAtEnd || oAtStart;
}

bool ZIMRlmNuplet::IsTangentDesign(int iSide) {
  ZIMIntRibGeoNuplet* geometry = ToIntRibGeoNuplet(GetGeoNuplet());
  if (!geometry) ThrowRibbonInternalError();
  if (geometry->GetTangentDesignInfo() == 0) return false;
  ZIMCrvParam param;
  GetEndParam(iSide, param);
  ZIMMathPoint point;
  ZIMMathVector normals[2];
  for (int support = 1; support <= 2; ++support)
    if (!EvalOnNuplet(support, param, &point, &normals[support - 1])) return false;
  return std::abs(std::numbers::pi - normals[0].GetAngleTo(normals[1])) < ZIMHalfDegree;
}
