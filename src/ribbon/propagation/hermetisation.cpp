// Closing the joints between the tracks of consecutive sections: where two tracks end a little apart, overlap or
// cross, the place where both must stop is found, and either the end points move there or the ribbon records it.

#include "ribbon/propagation/hermetisation.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/ZIMDistanceMin.h"
#include "geoops/distance/closest_approach.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletConnexion.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"

namespace {

/// A length is clearly shorter than another below this share of it.
constexpr double kClearShare = 0.99;
/// End points of two tracks farther apart than this many resolutions leave a gap between them.
constexpr double kGapInResolutions = 1.7;

/// The lengths with which every comparison here is made.
struct Lengths {
  double resolution = 0;  ///< r: two points nearer than this are one
  double epsilon = 0;     ///< ε: the comparison tolerance
  double maxGap = 0;      ///< G: the farthest that a projected point may lie from its curve
  double small = 0;       ///< t: the least gain worth a change; 0 before the third version of the hermetisation

  Lengths(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig) {
    const ZIMTolerance& tolerance = ZIMGetTolerance(iFactory);
    resolution = iFactory ? iFactory->GetResolution() : tolerance.GetResolution();
    epsilon = tolerance.GetLengthEpsilon();
    maxGap = tolerance.GetMaxGap();
    if (HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3, iConfig)) small = tolerance.GetProductEpsilon();
  }
  bool IsLarge(double iDistance) const { return iDistance > 2 * resolution + epsilon; }
};

ZIMCrvParam Halfway(const ZIMCrvParam& iFrom, const ZIMCrvParam& iTo) { return ZIMCrvParam(0.5, iFrom, iTo); }

/// Whether the parameter lies between the two ends of a track, within the margin. A track may run either way along
/// its curve.
bool IsWithin(const ZIMCrvParam& iParam, const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd, double iMargin) {
  const double low = std::min(iStart.GetValue(), iEnd.GetValue()), high = std::max(iStart.GetValue(), iEnd.GetValue());
  return iParam.GetValue() >= low - iMargin && iParam.GetValue() <= high + iMargin;
}

/// The curve of an edge curve that a parameter belongs to: the edge curve itself, or one of its leaves.
const ZIMCurve* SourceOf(const ZIMEdgeCurve* iCurve, const ZIMCrvParam& iParam) {
  if (iParam.RefersTo(iCurve)) return iCurve;
  ZIMEdgeCurveIterator leaves(iCurve, true, false);
  while (const ZIMCurve* leaf = leaves.Next())
    if (iParam.RefersTo(leaf)) return leaf;
  return iCurve;
}

/// The same place on another curve of the edge curve.
ZIMCrvParam Convert(const ZIMEdgeCurve* iCurve, const ZIMCrvParam& iParam, const ZIMCurve* iTo) {
  return iCurve->GetEquivalentParam(iParam, SourceOf(iCurve, iParam), iTo);
}

std::optional<ZIMCrvParam> Foot(ZIMGeoFactory* iFactory, const ZIMMathPoint& iPoint, ZIMCurve* iCurve,
                                const ZIMCrvLimits* iLimits = nullptr) {
  ZIMCrvParam foot;
  if (!ZIMTopRibDistanceMin(iFactory, iPoint, iCurve, foot, iLimits)) return std::nullopt;
  return foot;
}

/// The same with the operator that knows the configuration. A failure leaves no foot.
std::optional<ZIMCrvParam> FootForConfig(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                         const ZIMMathPoint& iPoint, ZIMCurve* iCurve, const ZIMCrvLimits& iLimits) {
  try {
    std::unique_ptr<ZIMDistanceMinPtCrv> distance =
        ZIMCreateDistanceMin(iFactory, iConfig, iPoint, iCurve, ZIMSkillValue::kRunOnRequest);
    if (!distance) return std::nullopt;
    distance->SetLimits(iLimits);
    distance->Run();
    return distance->GetParam();
  } catch (const ZIMError&) {
    return std::nullopt;
  }
}

/// Moves the point of the vertex on the edge to a parameter of the curve. False, after a report, when the vertex
/// has no point there.
bool MovePoint(ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMEdgeCurve* iCurve, const ZIMCrvParam& iParam) {
  ZIMPointOnEdgeCurve* point = TopologicalBasic::GetGeometryOn(iVertex, iEdge);
  ZIM_RETURN_IF_NULL(point, false);
  return UpdatePoecWithParam(iCurve, iParam, point, nullptr);
}

ZIMCrvLimits ClampLimits(const ZIMCurve* iCurve) { return iCurve->GetMaxLimits(); }

/// Inside the limits; outside them the nearer end, the high one when both are as near.
ZIMCrvParam Clamp(const ZIMCrvParam& iParam, const ZIMCrvLimits& iLimits) {
  if (iLimits.IsContaining(iParam)) return iParam;
  const double toLow = std::abs(iParam - iLimits.GetLow()), toHigh = std::abs(iParam - iLimits.GetHigh());
  return toLow < toHigh ? iLimits.GetLow() : iLimits.GetHigh();
}

/// One side of a joint, with what its contact says.
struct Side {
  ZIMTopRib* ribbon = nullptr;
  ZIMTopRibNuplet* section = nullptr;
  int index = 0;
  int support = 0;
  int side = kAtEnd;
  ZIMSupContact contact;

  ZIMCell* Base() const { return contact.GetBaseCell(); }
  ZIMCell* Track() const { return contact.GetTrackCell(); }
  ZIMCell* Link() const { return contact.GetLinkCell(); }
  ZIMVertex* Vertex() const { return contact.GetEndVertex(); }
};

/// Reads a side; false, after a report, for a null ribbon or a support out of range.
bool ReadSide(const ZIMRibTrackEnd& iEnd, Side& oSide) {
  ZIM_RETURN_IF_NULL(iEnd.ribbon, false);
  oSide.ribbon = iEnd.ribbon;
  oSide.section = iEnd.ribbon->GetNuplet(iEnd.index);
  oSide.index = iEnd.index;
  oSide.support = iEnd.support;
  oSide.side = iEnd.side;
  ZIM_RETURN_IF_NULL(iEnd.support >= 1 && iEnd.support <= oSide.section->GetDimension(), false);
  oSide.section->GetSupContact(iEnd.side, ZIMTopRibPropagation::kNormal, iEnd.support, &oSide.contact);
  return true;
}

/// The joint data is the ribbon's, when both sides are the same support of one ribbon.
void Record(const Side& iFirst, const Side& iSecond, int iJoint, const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd,
            int iKind, bool iLargeGap) {
  if (iFirst.ribbon != iSecond.ribbon || iFirst.support != iSecond.support) return;
  iFirst.ribbon->SetConnexionData(iJoint, iSecond.support, iStart, iEnd, iKind, iLargeGap);
}

/// Where the two end points coincide on the given supports, the gap may still show on the reference supports of the
/// sections, where it is measured. With the support-type test, a guide as reference support shows none.
std::optional<double> GapByReport(ZIMTopRibNuplet* iFirst, int iFirstSupport, int iFirstSide, ZIMTopRibNuplet* iSecond,
                                  int iSecondSupport, int iSecondSide, bool iSupportTypeTest) {
  ZIMTopRibMacroTool* firstMacroTool = iFirst->GetTool()->GetMacroTool();
  ZIMTopRibMacroTool* secondMacroTool = iSecond->GetTool()->GetMacroTool();
  ZIM_RETURN_IF_NULL(firstMacroTool && secondMacroTool, std::nullopt);
  const int firstReference = firstMacroTool->GetRefSupport(), secondReference = secondMacroTool->GetRefSupport();
  if (firstReference == iFirstSupport && secondReference == iSecondSupport) return std::nullopt;
  if (iSupportTypeTest && (firstMacroTool->GetSupportType(firstReference) == kSupportGuide ||
                           secondMacroTool->GetSupportType(secondReference) == kSupportGuide))
    return std::nullopt;
  // The cache may say "not computed", which tells nothing of the contact: reading the contact computes it when needed.
  if (!(iFirst->GetContactType(iFirstSide, firstReference) & kContactOnBorder) ||
      !(iSecond->GetContactType(iSecondSide, secondReference) & kContactOnBorder))
    return std::nullopt;

  ZIMCrvParam firstEnd, secondEnd;
  if (!iFirst->GetEndParam(iFirstSide, firstReference, firstEnd) ||
      !iSecond->GetEndParam(iSecondSide, secondReference, secondEnd))
    return std::nullopt;
  ZIMTopRibGeoNuplet* firstGeo = iFirst->ReadGeoNuplet();
  ZIMTopRibGeoNuplet* secondGeo = iSecond->ReadGeoNuplet();
  ZIM_RETURN_IF_NULL(firstGeo && secondGeo, std::nullopt);
  if (firstGeo->GetTrackDimension(iFirstSupport - 1) == kVertexDimension ||
      secondGeo->GetTrackDimension(iSecondSupport - 1) == kVertexDimension)
    return std::nullopt;

  ZIMCrvParam firstParam, secondParam;
  firstGeo->GetPointOnTrack(firstReference - 1, firstEnd, iFirstSupport - 1, firstParam);
  secondGeo->GetPointOnTrack(secondReference - 1, secondEnd, iSecondSupport - 1, secondParam);
  const ZIMCurve* firstTrack = ZIMCast<ZIMCurve>(firstGeo->GetTrack(iFirstSupport - 1));
  const ZIMCurve* secondTrack = ZIMCast<ZIMCurve>(secondGeo->GetTrack(iSecondSupport - 1));
  ZIM_RETURN_IF_NULL(firstTrack && secondTrack, std::nullopt);
  return firstTrack->EvalPoint(firstParam).DistanceTo(secondTrack->EvalPoint(secondParam));
}

std::optional<double> GapByReport(const Side& iFirst, const Side& iSecond, bool iSupportTypeTest) {
  return GapByReport(iFirst.section, iFirst.support, iFirst.side, iSecond.section, iSecond.support, iSecond.side,
                     iSupportTypeTest);
}

/// The older rule where two tracks cross: each end goes half way to its foot on the other track, or to that foot
/// when the other track ends there, unless that takes it farther than the two ends were apart.
struct PCurveSide {
  ZIMPCurve* curve = nullptr;
  ZIMCrvLimits limits;
  ZIMCrvParam vertexParam;
};

std::pair<ZIMCrvParam, ZIMCrvParam> Midpoints(ZIMGeoFactory* iFactory, const Lengths& iLengths,
                                              const PCurveSide& iFirst, const PCurveSide& iSecond) {
  const ZIMCrvParam& u1 = iFirst.vertexParam;
  const ZIMCrvParam& u2 = iSecond.vertexParam;
  const ZIMMathPoint first = iFirst.curve->EvalPoint(u1), second = iSecond.curve->EvalPoint(u2);
  const std::optional<ZIMCrvParam> w2 = Foot(iFactory, first, iSecond.curve);
  const std::optional<ZIMCrvParam> w1 = Foot(iFactory, second, iFirst.curve);
  // Without both feet there is nowhere to go.
  if (!w1 || !w2) return {u1, u2};

  ZIMCrvParam m1 = Halfway(*w1, u1), m2 = Halfway(u2, *w2);
  const auto nearEnd = [&](const ZIMCrvParam& iParam, const ZIMCrvLimits& iLimits) {
    return std::abs(iParam - iLimits.GetLow()) < iLengths.epsilon ||
           std::abs(iParam - iLimits.GetHigh()) < iLengths.epsilon;
  };
  if (nearEnd(*w2, iSecond.limits) && iFirst.limits.IsContaining(*w1)) {
    m1 = *w1;
    m2 = u2;
  } else if (nearEnd(*w1, iFirst.limits) && iSecond.limits.IsContaining(*w2)) {
    m1 = u1;
    m2 = *w2;
  }
  const double apart = first.DistanceTo(second);
  if (iFirst.curve->EvalPoint(m1).DistanceTo(first) > apart || iSecond.curve->EvalPoint(m2).DistanceTo(second) > apart)
    return {u1, u2};
  return {m1, m2};
}

/// The ends of a section's track on a support, carried onto a curve of the track's edge curve.
struct TrackSpan {
  ZIMCrvParam start;
  ZIMCrvParam end;
};

std::optional<TrackSpan> SpanOn(ZIMTopRibNuplet* iSection, int iSupport, const ZIMEdgeCurve* iCurve,
                                const ZIMCurve* iOnto) {
  ZIMCrvParam start, end;
  if (!iSection->GetEndParam(kAtStart, iSupport, start) || !iSection->GetEndParam(kAtEnd, iSupport, end))
    return std::nullopt;
  return TrackSpan{Convert(iCurve, start, iOnto), Convert(iCurve, end, iOnto)};
}

/// The overlaps of two tracks on one face: the second begins inside the first, or the first ends inside the second.
/// Each foot that could not be found makes its case fail.
struct FaceJoint {
  FaceJoint(const Lengths& iLengths, ZIMPCurve* iFirst, ZIMPCurve* iSecond, const TrackSpan& iFirstSpan,
            const TrackSpan& iSecondSpan)
      : lengths(iLengths),
        first(iFirst),
        second(iSecond),
        firstSpan(iFirstSpan),
        secondSpan(iSecondSpan),
        firstLimits(iFirst->GetLimits()),
        secondLimits(iSecond->GetLimits()) {}

  const Lengths& lengths;
  ZIMPCurve* first;
  ZIMPCurve* second;
  TrackSpan firstSpan;
  TrackSpan secondSpan;
  ZIMCrvLimits firstLimits;
  ZIMCrvLimits secondLimits;
  /// The feet of A1 and B1 on the second p-curve, and of A2 and B2 on the first, when they were found.
  std::optional<ZIMCrvParam> x1, x2, y1, y2;

  ZIMMathPoint A1() const { return first->EvalPoint(firstSpan.start); }
  ZIMMathPoint B1() const { return first->EvalPoint(firstSpan.end); }
  ZIMMathPoint A2() const { return second->EvalPoint(secondSpan.start); }
  ZIMMathPoint B2() const { return second->EvalPoint(secondSpan.end); }

  bool SecondBeginsInsideFirst() const {
    return y1 && y2 && IsWithin(*y1, firstSpan.start, firstSpan.end, lengths.epsilon) &&
           IsWithin(*y2, firstSpan.start, firstSpan.end, lengths.epsilon) &&
           A1().DistanceTo(first->EvalPoint(*y1)) > lengths.resolution + lengths.epsilon;
  }
  bool FirstEndsInsideSecond() const {
    return x1 && x2 && IsWithin(*x1, secondSpan.start, secondSpan.end, lengths.epsilon) &&
           IsWithin(*x2, secondSpan.start, secondSpan.end, lengths.epsilon) &&
           B2().DistanceTo(second->EvalPoint(*x2)) > lengths.resolution + lengths.epsilon;
  }
};

/// The vertex's parameter on the p-curve of its track edge; null after a report when it has no point on the edge.
std::optional<ZIMCrvParam> VertexParamOn(ZIMVertex* iVertex, ZIMEdge* iEdge, const ZIMPCurve* iCurve) {
  const ZIMPointOnEdgeCurve* point = iVertex ? TopologicalBasic::GetGeometryOn(iVertex, iEdge) : nullptr;
  ZIM_RETURN_IF_NULL(point, std::nullopt);
  return point->GetParam(iCurve);
}

/// The vertex on a face: through its own point on the surface when it has one, else through the cell.
bool PointOnFace(ZIMSoftwareConfiguration* iConfig, ZIMFace* iFace, ZIMSurface* iSurface, ZIMCell* iThrough,
                 ZIMVertex* iVertex, ZIMMathPoint& oPoint) {
  ZIMSurParam param;
  const ZIMMacroPoint* macroPoint = iVertex->GetMacroPoint();
  if (const ZIMPointOnSurface* own = macroPoint ? macroPoint->GetPointOnSurface(iSurface) : nullptr)
    param = own->GetParam();
  else if (!TopologicalBasic::GetGeometryOn(iConfig, iFace, iThrough, iVertex, param))
    return false;
  oPoint = iSurface->EvalPoint(param);
  return true;
}

bool PointOnEdge(ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex, ZIMCell* iEdge, ZIMMathPoint& oPoint) {
  return EvalOnCell(iConfig, iVertex, iEdge, iEdge, kCellPoint, &oPoint, nullptr);
}

/// The place where two tracks are to meet, on the curve of each.
struct Meeting {
  ZIMCrvParam first;
  ZIMCrvParam second;
  bool isLargeGap = false;
};

/// The end points of both tracks move to the meeting, or the ribbon records it.
void Settle(const Side& iFirst, ZIMEdge* iFirstEdge, const Side& iSecond, ZIMEdge* iSecondEdge, const Meeting& iMeeting,
            ZIMHermetisationMode iMode) {
  if (iMode == ZIMHermetisationMode::kDeform) {
    MovePoint(iFirst.Vertex(), iFirstEdge, iFirstEdge->GetCurve(), iMeeting.first);
    MovePoint(iSecond.Vertex(), iSecondEdge, iSecondEdge->GetCurve(), iMeeting.second);
  } else {
    Record(iFirst, iSecond, iSecond.index, iMeeting.first, iMeeting.second, kRecordBothParams, iMeeting.isLargeGap);
  }
}

/// An overlap is cut back to where the other track begins or ends. It holds only when the far end of the inner track
/// really lies on the other one.
std::optional<Meeting> MeetInOverlap(ZIMGeoFactory* iFactory, const FaceJoint& iJoint) {
  const auto endsOnOther = [&](const ZIMMathPoint& iPoint, ZIMPCurve* iOther, const ZIMCrvLimits& iLimits,
                               const ZIMMathPoint& iOtherEnd) {
    const std::optional<ZIMCrvParam> foot = Foot(iFactory, iPoint, iOther, &iLimits);
    return foot &&
           iPoint.DistanceTo(iOther->EvalPoint(*foot)) + iJoint.lengths.resolution > iPoint.DistanceTo(iOtherEnd);
  };
  if (iJoint.SecondBeginsInsideFirst() &&
      endsOnOther(iJoint.first->EvalPoint(*iJoint.y2), iJoint.second, iJoint.secondLimits, iJoint.B2()))
    return Meeting{*iJoint.y1, iJoint.secondSpan.start};
  if (iJoint.FirstEndsInsideSecond() &&
      endsOnOther(iJoint.second->EvalPoint(*iJoint.x1), iJoint.first, iJoint.firstLimits, iJoint.A1()))
    return Meeting{iJoint.firstSpan.end, *iJoint.x2};
  return std::nullopt;
}

/// Two tracks that cross meet at the crossing of their p-curves, unless it lies at the far end of a track that has
/// some length (the older rule: half way, see Midpoints).
std::optional<Meeting> MeetAtCrossing(ZIMSoftwareConfiguration* iConfig, ZIMGeoFactory* iFactory,
                                      const FaceJoint& iJoint, const ZIMCrvParam& iFirstVertex,
                                      const ZIMCrvParam& iSecondVertex) {
  ZIMPCurve* first = iJoint.first;
  ZIMPCurve* second = iJoint.second;
  const Lengths& lengths = iJoint.lengths;
  if (!HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_2, iConfig, "ComputeHermetizationOnCommonSupport")) {
    const auto [firstParam, secondParam] = Midpoints(iFactory, lengths, {first, iJoint.firstLimits, iFirstVertex},
                                                     {second, iJoint.secondLimits, iSecondVertex});
    return Meeting{firstParam, secondParam};
  }
  ZIMCrvParam k1 = iFirstVertex, k2 = iSecondVertex;
  if (ZIMSpecialPCrvPCrvInitReconv(iConfig, first, second, first->GetMaxLimits(), second->GetMaxLimits(), k1, k2) != 0)
    return std::nullopt;
  const ZIMMathPoint onFirst = first->EvalPoint(k1), onSecond = second->EvalPoint(k2);
  const double closeness = lengths.resolution - lengths.epsilon, length = lengths.resolution + lengths.epsilon;
  if (iJoint.A1().DistanceTo(onFirst) < closeness && iJoint.A1().DistanceTo(iJoint.B1()) > length) return std::nullopt;
  if (iJoint.B2().DistanceTo(onSecond) < closeness && iJoint.B2().DistanceTo(iJoint.A2()) > length) return std::nullopt;
  return Meeting{k1, k2, lengths.IsLarge(onFirst.DistanceTo(onSecond))};
}

/// Where two tracks on one face must meet: in an overlap, where the other track begins or ends; else at their
/// crossing.
bool HermetiseOnFace(const Side& iFirst, const Side& iSecond, ZIMFace* iFace, ZIMEdge* iFirstEdge, ZIMEdge* iSecondEdge,
                     ZIMHermetisationMode iMode, const Lengths& iLengths) {
  ZIMSoftwareConfiguration* config = iFirst.section->GetSoftwareConfiguration();
  ZIMGeoFactory* factory = iFirst.ribbon->GetFactory();
  ZIMEdgeCurve* firstCurve = iFirstEdge->GetCurve();
  ZIMEdgeCurve* secondCurve = iSecondEdge->GetCurve();
  ZIMSurface* surface = iFace->GetSurface();
  ZIM_RETURN_IF_NULL(firstCurve && secondCurve && surface, false);
  ZIMPCurve* first = firstCurve->GetPCurve(surface);
  ZIMPCurve* second = secondCurve->GetPCurve(surface);
  if (!first || !second) return false;

  const std::optional<TrackSpan> firstSpan = SpanOn(iFirst.section, iFirst.support, firstCurve, first);
  const std::optional<TrackSpan> secondSpan = SpanOn(iSecond.section, iSecond.support, secondCurve, second);
  if (!firstSpan || !secondSpan) return false;
  FaceJoint joint(iLengths, first, second, *firstSpan, *secondSpan);
  joint.x1 = Foot(factory, joint.A1(), second, &joint.secondLimits);
  joint.x2 = Foot(factory, joint.B1(), second, &joint.secondLimits);
  joint.y1 = Foot(factory, joint.A2(), first, &joint.firstLimits);
  joint.y2 = Foot(factory, joint.B2(), first, &joint.firstLimits);

  std::optional<Meeting> meeting = MeetInOverlap(factory, joint);
  if (!meeting) {
    const std::optional<ZIMCrvParam> u1 = VertexParamOn(iFirst.Vertex(), iFirstEdge, first);
    const std::optional<ZIMCrvParam> u2 = VertexParamOn(iSecond.Vertex(), iSecondEdge, second);
    if (!u1 || !u2) return false;
    meeting = MeetAtCrossing(config, factory, joint, *u1, *u2);
    if (!meeting) return false;
  }
  Settle(iFirst, iFirstEdge, iSecond, iSecondEdge, *meeting, iMode);
  return true;
}

/// Where two tracks that run on one support edge must meet on its curve.
bool HermetiseOnEdge(const Side& iFirst, const Side& iSecond, ZIMEdge* iSupport, ZIMEdge* iFirstEdge,
                     ZIMEdge* iSecondEdge, double iGap, ZIMHermetisationMode iMode, const Lengths& iLengths) {
  ZIMEdgeCurve* firstCurve = iFirstEdge->GetCurve();
  ZIMEdgeCurve* secondCurve = iSecondEdge->GetCurve();
  ZIMEdgeCurve* common = iSupport->GetCurve();
  if (!firstCurve || !secondCurve || !common) return false;
  if (!firstCurve->IsContaining(common) || !secondCurve->IsContaining(common)) return false;

  const std::optional<TrackSpan> firstSpan = SpanOn(iFirst.section, iFirst.support, firstCurve, common);
  const std::optional<TrackSpan> secondSpan = SpanOn(iSecond.section, iSecond.support, secondCurve, common);
  if (!firstSpan || !secondSpan) return false;
  const ZIMMathPoint a1 = common->EvalPoint(firstSpan->start), b1 = common->EvalPoint(firstSpan->end);
  const ZIMMathPoint a2 = common->EvalPoint(secondSpan->start), b2 = common->EvalPoint(secondSpan->end);
  const double margin = iLengths.resolution + iLengths.epsilon;

  ZIMCrvParam meeting;
  if (IsWithin(secondSpan->start, firstSpan->start, firstSpan->end, iLengths.epsilon) &&
      IsWithin(secondSpan->end, firstSpan->start, firstSpan->end, iLengths.epsilon) && a1.DistanceTo(a2) > margin) {
    meeting = secondSpan->start;
  } else if (IsWithin(firstSpan->start, secondSpan->start, secondSpan->end, iLengths.epsilon) &&
             IsWithin(firstSpan->end, secondSpan->start, secondSpan->end, iLengths.epsilon) &&
             b2.DistanceTo(b1) > margin) {
    meeting = firstSpan->end;
  } else {
    meeting = Halfway(firstSpan->end, secondSpan->start);
    const ZIMMathPoint middle = common->EvalPoint(meeting);
    if (b1.DistanceTo(middle) > iGap || a2.DistanceTo(middle) > iGap) return false;
  }

  const ZIMCrvParam firstParam = Clamp(Convert(common, meeting, firstCurve), ClampLimits(firstCurve));
  const ZIMCrvParam secondParam = Clamp(Convert(common, meeting, secondCurve), ClampLimits(secondCurve));
  const double apart = firstCurve->EvalPoint(firstParam).DistanceTo(secondCurve->EvalPoint(secondParam));
  const bool isLargeGap = iLengths.IsLarge(apart);
  if (kClearShare * iGap > apart) {
    Settle(iFirst, iFirstEdge, iSecond, iSecondEdge, {firstParam, secondParam, isLargeGap}, iMode);
    return true;
  }
  if (iMode != ZIMHermetisationMode::kDeform)
    Record(iFirst, iSecond, iSecond.index, {}, {}, kRecordGapFlagOnly, isLargeGap);
  return false;
}

/// The sides in the order that the vertex-edge workers take: the vertex side first.
std::pair<ZIMRibTrackEnd, ZIMRibTrackEnd> VertexSideFirst(const ZIMRibTrackEnd& iFirst, const ZIMRibTrackEnd& iSecond,
                                                          const Side& iFirstSide) {
  if (ZIMCast<ZIMVertex>(iFirstSide.Track())) return {iFirst, iSecond};
  return {iSecond, iFirst};
}

bool IsVertexAndEdge(const Side& iFirst, const Side& iSecond) {
  return (ZIMCast<ZIMVertex>(iFirst.Track()) && ZIMCast<ZIMEdge>(iSecond.Track())) ||
         (ZIMCast<ZIMEdge>(iFirst.Track()) && ZIMCast<ZIMVertex>(iSecond.Track()));
}

/// Where the common vertex of two tracks that leave their supports by one edge moved on that edge: to the foot of one
/// of the two places, the one that keeps it nearer to where it stood.
struct LinkFoot {
  bool isMoved = false;
  ZIMMathPoint firstFoot;
  ZIMMathPoint secondFoot;
  bool takesFirst = false;

  const ZIMMathPoint& Taken() const { return takesFirst ? firstFoot : secondFoot; }
};

/// Null, after a report, when the link edge has no curve or the vertex no point on it.
std::optional<LinkFoot> MoveOntoLink(ZIMGeoFactory* iFactory, ZIMVertex* iVertex, ZIMEdge* iLink,
                                     const ZIMMathPoint& iFirst, const ZIMMathPoint& iSecond) {
  ZIMEdgeCurve* linkCurve = iLink->GetCurve();
  ZIMPointOnEdgeCurve* point = linkCurve ? TopologicalBasic::GetGeometryOn(iVertex, iLink) : nullptr;
  ZIM_RETURN_IF_NULL(linkCurve && point, std::nullopt);
  ZIMCrvLimits limits;
  GetLimits(iLink, limits, linkCurve);
  const std::optional<ZIMCrvParam> firstFoot = Foot(iFactory, iFirst, linkCurve, &limits);
  const std::optional<ZIMCrvParam> secondFoot = Foot(iFactory, iSecond, linkCurve, &limits);
  LinkFoot moved;
  if (!firstFoot || !secondFoot) return moved;
  moved.firstFoot = linkCurve->EvalPoint(*firstFoot);
  moved.secondFoot = linkCurve->EvalPoint(*secondFoot);
  const ZIMMathPoint here = linkCurve->EvalPoint(point->GetParam(linkCurve));
  moved.takesFirst = here.DistanceTo(moved.secondFoot) > here.DistanceTo(moved.firstFoot);
  moved.isMoved = true;
  UpdatePoecWithParam(linkCurve, moved.takesFirst ? *firstFoot : *secondFoot, point, nullptr);
  return moved;
}

/// Brings the vertex-edge end onto the track of the edge side, or records where it must go.
bool RecordVertexEdge(const Side& iVertexSide, const Side& iEdgeSide, int iJoint, const ZIMCrvParam& iOnEdge,
                      int iKindIfEdgeLater, bool iLargeGap) {
  ZIMCrvParam atVertex;
  iVertexSide.section->GetEndParam(iVertexSide.side, iVertexSide.support, atVertex);
  if (iJoint == iEdgeSide.index)
    Record(iVertexSide, iEdgeSide, iJoint, atVertex, iOnEdge, iKindIfEdgeLater, iLargeGap);
  else
    Record(iVertexSide, iEdgeSide, iJoint, iOnEdge, atVertex, kRecordStartParam, iLargeGap);
  return true;
}

/// A joint at which one side's track is a vertex and the other side's an edge.
struct VertexEdgeJoint {
  Side vertexSide, edgeSide;
  ZIMVertex* vertexTrack = nullptr;
  ZIMEdge* edgeTrack = nullptr;
  ZIMSoftwareConfiguration* config = nullptr;
  ZIMGeoFactory* factory = nullptr;
};

/// Empty when a side cannot be read, when the tracks are not a vertex and an edge, or when the vertex side has no end
/// vertex or no base cell.
std::optional<VertexEdgeJoint> ReadVertexEdge(const ZIMRibTrackEnd& iVertexSide, const ZIMRibTrackEnd& iEdgeSide) {
  VertexEdgeJoint joint;
  if (!ReadSide(iVertexSide, joint.vertexSide) || !ReadSide(iEdgeSide, joint.edgeSide)) return std::nullopt;
  joint.vertexTrack = ZIMCast<ZIMVertex>(joint.vertexSide.Track());
  joint.edgeTrack = ZIMCast<ZIMEdge>(joint.edgeSide.Track());
  if (!joint.vertexTrack || !joint.edgeTrack || !joint.vertexSide.Vertex() || !joint.vertexSide.Base())
    return std::nullopt;
  joint.config = joint.vertexSide.section->GetSoftwareConfiguration();
  joint.factory = joint.vertexSide.ribbon->GetFactory();
  return joint;
}

/// Closes the gap iGap between the vertex at iAtVertex and the edge's end at iAtEdge at the foot of the vertex on
/// iOnSupport, the curve along which the edge's end may move, within iWithin: in the deform mode the end moves there,
/// otherwise the joint records it. False when the vertex lies farther than the largest gap from the curve, or when
/// the foot would not bring the two nearer; outside the deform mode the latter records the gap alone.
bool CloseAtFoot(const VertexEdgeJoint& iJoint, int iJointIndex, ZIMHermetisationMode iMode, const Lengths& iLengths,
                 ZIMCurve* iOnSupport, const ZIMCrvLimits& iWithin, const ZIMMathPoint& iAtVertex,
                 const ZIMMathPoint& iAtEdge, double iGap) {
  const std::optional<ZIMCrvParam> foot = Foot(iJoint.factory, iAtVertex, iOnSupport, &iWithin);
  if (!foot) return false;
  const ZIMMathPoint footPoint = iOnSupport->EvalPoint(*foot);
  const double distance = iAtVertex.DistanceTo(footPoint);
  if (distance > iLengths.maxGap) return false;
  const bool isLargeGap = iLengths.IsLarge(distance);

  if (!(kClearShare * iAtEdge.DistanceTo(footPoint) <= iGap && distance <= kClearShare * iGap)) {
    if (iMode != ZIMHermetisationMode::kDeform)
      Record(iJoint.vertexSide, iJoint.edgeSide, iJointIndex, {}, {}, kRecordGapFlagOnly, isLargeGap);
    return false;
  }
  if (iMode == ZIMHermetisationMode::kDeform)
    MovePoint(iJoint.edgeSide.Vertex(), iJoint.edgeTrack, iJoint.edgeTrack->GetCurve(), *foot);
  else
    RecordVertexEdge(iJoint.vertexSide, iJoint.edgeSide, iJointIndex, *foot, kRecordEndParam, isLargeGap);
  return true;
}

/// The two track edges of a joint across a link, with their curves.
struct LinkTracks {
  ZIMEdge* firstEdge;
  ZIMEdge* secondEdge;
  ZIMEdgeCurve* firstCurve;
  ZIMEdgeCurve* secondCurve;
};

/// The ends of both sections on their supports, which must lie on the track edges' curves; they are read there. Of
/// them the joint needs the first section's end and the second's start. False when one is missing or lies elsewhere.
bool ReadEndsOnTracks(const Side& iFirst, const Side& iSecond, const LinkTracks& iTracks, ZIMCrvParam& oFirstEnd,
                      ZIMCrvParam& oSecondStart) {
  ZIMCrvParam firstStart, secondEnd;
  ZIMCurve *onFirstStart = nullptr, *onFirstEnd = nullptr, *onSecondStart = nullptr, *onSecondEnd = nullptr;
  if (!iFirst.section->GetEndParam(kAtStart, iFirst.support, firstStart, &onFirstStart) ||
      !iFirst.section->GetEndParam(kAtEnd, iFirst.support, oFirstEnd, &onFirstEnd) ||
      !iSecond.section->GetEndParam(kAtStart, iSecond.support, oSecondStart, &onSecondStart) ||
      !iSecond.section->GetEndParam(kAtEnd, iSecond.support, secondEnd, &onSecondEnd))
    return false;
  const auto onCurve = [](ZIMEdgeCurve* iCurve, ZIMCurve* iOn, ZIMCrvParam& ioParam) {
    if (!iOn || !iCurve->IsContaining(iOn)) return false;
    ioParam = Convert(iCurve, ioParam, iCurve);
    return true;
  };
  return onCurve(iTracks.firstCurve, onFirstStart, firstStart) && onCurve(iTracks.firstCurve, onFirstEnd, oFirstEnd) &&
         onCurve(iTracks.secondCurve, onSecondStart, oSecondStart) &&
         onCurve(iTracks.secondCurve, onSecondEnd, secondEnd);
}

/// Each track end's foot on the other track, and how far the end lies from it.
struct CrossFeet {
  ZIMCrvParam ofSecondOnFirst;
  ZIMCrvParam ofFirstOnSecond;
  double firstApart = 0;
  double secondApart = 0;
};

/// Each end projected onto the other track, which it must not lie farther from than the largest gap; none otherwise.
std::optional<CrossFeet> FeetAcross(ZIMGeoFactory* iFactory, const LinkTracks& iTracks, const ZIMMathPoint& iFirst,
                                    const ZIMMathPoint& iSecond, const ZIMCrvLimits& iFirstMax,
                                    const ZIMCrvLimits& iSecondMax, double iMaxGap) {
  CrossFeet feet;
  const std::optional<ZIMCrvParam> q2 = Foot(iFactory, iFirst, iTracks.secondCurve, &iSecondMax);
  if (!q2) return std::nullopt;
  feet.firstApart = iFirst.DistanceTo(iTracks.secondCurve->EvalPoint(*q2));
  if (feet.firstApart > iMaxGap) return std::nullopt;
  const std::optional<ZIMCrvParam> q1 = Foot(iFactory, iSecond, iTracks.firstCurve, &iFirstMax);
  if (!q1) return std::nullopt;
  feet.secondApart = iSecond.DistanceTo(iTracks.firstCurve->EvalPoint(*q1));
  if (feet.secondApart > iMaxGap) return std::nullopt;
  feet.ofSecondOnFirst = *q1;
  feet.ofFirstOnSecond = *q2;
  return feet;
}

/// Where the two track ends are to meet, and how far apart those places are.
struct LinkMeeting {
  double apart = 0;
  ZIMCrvParam onFirst;
  ZIMCrvParam onSecond;
};

/// Of the middles between each foot and its track's end, the feet of the middles on the other track and the two feet,
/// the pair that comes nearest; older levels weigh the feet first, newer ones last. None when a middle lies farther
/// from its track's end than the gap.
std::optional<LinkMeeting> NearestMeeting(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                          const char* iLabel, const LinkTracks& iTracks, const CrossFeet& iFeet,
                                          const ZIMMathPoint& iFirst, const ZIMMathPoint& iSecond,
                                          const ZIMCrvParam& iFirstEnd, const ZIMCrvParam& iSecondStart, double iGap,
                                          const Lengths& iLengths) {
  const ZIMCrvParam& q1 = iFeet.ofSecondOnFirst;
  const ZIMCrvParam& q2 = iFeet.ofFirstOnSecond;
  const double d1 = iFeet.firstApart, d2 = iFeet.secondApart;
  const ZIMCrvParam m1 = Halfway(q1, iFirstEnd), m2 = Halfway(iSecondStart, q2);
  const ZIMMathPoint middle1 = iTracks.firstCurve->EvalPoint(m1), middle2 = iTracks.secondCurve->EvalPoint(m2);
  LinkMeeting meeting{middle1.DistanceTo(middle2), m1, m2};
  if (middle1.DistanceTo(iFirst) > iGap || middle2.DistanceTo(iSecond) > iGap) return std::nullopt;
  const ZIMCrvLimits firstWindow(q1, iFirstEnd), secondWindow(iSecondStart, q2);
  const bool isNewer = HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3, iConfig, iLabel);

  const double negligible = 0.01 * iLengths.resolution;
  if (meeting.apart <= negligible) return meeting;
  if (!isNewer) {
    if (d2 > d1 && meeting.apart > d1)
      meeting = {d1, iFirstEnd, q2};
    else if (d1 > d2 && meeting.apart > d2)
      meeting = {d2, q1, iSecondStart};
  }
  if (meeting.apart > negligible) {
    const std::optional<ZIMCrvParam> r2 = Foot(iFactory, middle1, iTracks.secondCurve, &secondWindow);
    const std::optional<ZIMCrvParam> r1 = Foot(iFactory, middle2, iTracks.firstCurve, &firstWindow);
    if (r1 && r2) {
      const double f1 = middle1.DistanceTo(iTracks.secondCurve->EvalPoint(*r2));
      const double f2 = middle2.DistanceTo(iTracks.firstCurve->EvalPoint(*r1));
      if (f2 - f1 > iLengths.small && meeting.apart - f1 > iLengths.small)
        meeting = {f1, m1, *r2};
      else if (f1 - f2 > iLengths.small && meeting.apart - f2 > iLengths.small)
        meeting = {f2, *r1, m2};
    }
  }
  if (isNewer) {
    if (d2 - d1 > iLengths.small && meeting.apart - d1 > iLengths.small)
      meeting = {d1, iFirstEnd, q2};
    else if (d1 - d2 > iLengths.small && meeting.apart - d2 > iLengths.small)
      meeting = {d2, q1, iSecondStart};
  }
  return meeting;
}

/// A common link vertex moves along the link edge too. Where it moved, at a level, the two track ends may rather
/// meet at its new place on the link, when they come nearer each other there. False when the vertex cannot be moved
/// onto the link.
bool FollowCommonLink(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, const char* iLabel,
                      const Side& iFirst, const Side& iSecond, const LinkTracks& iTracks, const LinkMeeting& iMeeting,
                      const ZIMCrvLimits& iFirstMax, const ZIMCrvLimits& iSecondMax, ZIMHermetisationMode iMode,
                      const Lengths& iLengths) {
  ZIMEdge* link = ZIMCast<ZIMEdge>(iFirst.Link());
  if (!link || link != iSecond.Link()) return true;
  const ZIMMathPoint p1 = iTracks.firstCurve->EvalPoint(iMeeting.onFirst);
  const ZIMMathPoint p2 = iTracks.secondCurve->EvalPoint(iMeeting.onSecond);
  const std::optional<LinkFoot> onLink = MoveOntoLink(iFactory, iFirst.Vertex(), link, p1, p2);
  if (!onLink) return false;
  const double linkGap = onLink->takesFirst ? p1.DistanceTo(onLink->firstFoot) : p2.DistanceTo(onLink->secondFoot);
  if (!onLink->isMoved || iMode != ZIMHermetisationMode::kDeform ||
      !HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, iConfig, iLabel) || !(linkGap > iLengths.resolution))
    return true;
  const ZIMMathPoint& place = onLink->Taken();
  const std::optional<ZIMCrvParam> z1 = Foot(iFactory, place, iTracks.firstCurve, &iFirstMax);
  const std::optional<ZIMCrvParam> z2 = Foot(iFactory, place, iTracks.secondCurve, &iSecondMax);
  if (!z1 || !z2) return true;
  const ZIMMathPoint point1 = iTracks.firstCurve->EvalPoint(*z1), point2 = iTracks.secondCurve->EvalPoint(*z2);
  const double between = point1.DistanceTo(point2);
  const bool isNoBetter = between >= iLengths.resolution && between >= kClearShare * p1.DistanceTo(p2);
  if (!isNoBetter && kClearShare * p1.DistanceTo(onLink->firstFoot) > point1.DistanceTo(place) &&
      kClearShare * p2.DistanceTo(onLink->secondFoot) > point2.DistanceTo(place)) {
    MovePoint(iFirst.Vertex(), iTracks.firstEdge, iTracks.firstCurve, *z1);
    MovePoint(iSecond.Vertex(), iTracks.secondEdge, iTracks.secondCurve, *z2);
  }
  return true;
}

}  // namespace

// Distances and points

bool ZIMTopRibDistanceMin(ZIMGeoFactory* iFactory, const ZIMMathPoint& iPoint, ZIMCurve* iCurve, ZIMCrvParam& oFoot,
                          const ZIMCrvLimits* iLimits, double* oDistance) {
  if (!iFactory || !iCurve) return false;
  try {
    std::unique_ptr<ZIMDistanceMinPtCrv> distance =
        CreateDistanceMin(iFactory, iPoint, iCurve, ZIMSkillValue::kRunOnRequest);
    if (!distance) return false;
    if (iLimits) distance->SetLimits(*iLimits);
    distance->Run();
    const ZIMCrvParam foot = distance->GetParam();
    if (oDistance) *oDistance = distance->GetDistance();
    oFoot = foot;
    return true;
  } catch (const ZIMError&) {
    return false;
  }
}

bool UpdatePoecWithParam(ZIMEdgeCurve* iCurve, const ZIMCrvParam& iParam, ZIMPointOnEdgeCurve* ioPoint,
                         ZIMMacroPoint* ioMacroPoint) {
  ZIM_RETURN_IF_NULL(iCurve && ioPoint, false);

  // Each curve of the point that lies on a leaf of the edge curve takes the parameter, carried onto it.
  std::vector<ZIMCurveAndParam> moved;
  ZIMEdgeCurveIterator leaves(iCurve, true, false);
  while (const ZIMCurve* leaf = leaves.Next()) {
    for (const ZIMCurveAndParam& pair : ioPoint->GetPairs()) {
      ZIM_RETURN_IF_NULL(pair.curve, false);
      const ZIMEdgeCurve* asEdgeCurve = ZIMCast<ZIMEdgeCurve>(pair.curve);
      const bool matches = pair.curve == leaf || (asEdgeCurve && asEdgeCurve->IsContaining(leaf));
      if (!matches) continue;
      const bool isListed =
          std::ranges::any_of(moved, [&](const ZIMCurveAndParam& iDone) { return iDone.curve == pair.curve; });
      if (!isListed) moved.push_back({pair.curve, Convert(iCurve, iParam, pair.curve)});
    }
  }
  const bool isMoved = !moved.empty();
  if (isMoved) ioPoint->SetPairs(std::move(moved), iCurve);

  // The vertex's other points on the curve that holds this one follow.
  ZIMEdgeCurve* parent = iCurve->GetParentEdgeCurve();
  if (ioMacroPoint && parent) {
    for (ZIMPointOnEdgeCurve* point : ioMacroPoint->GetPointsOnCurve(parent)) {
      if (!point->IsModifiable()) continue;
      UpdatePoecWithParam(parent, Convert(iCurve, iParam, parent), point, nullptr);
    }
  }
  return isMoved;
}

// Joints on one support

bool ComputeHermetizationOnCommonSupport(const ZIMRibTrackEnd& iFirst, const ZIMRibTrackEnd& iSecond,
                                         ZIMHermetisationMode iMode) {
  Side first, second;
  if (!ReadSide(iFirst, first) || !ReadSide(iSecond, second)) return false;
  ZIMCell* support = first.section->GetSupp(first.support)->GetSuppCell();
  if (!support || support != second.section->GetSupp(second.support)->GetSuppCell()) return false;
  ZIM_RETURN_IF_NULL(first.Track() && second.Track(), false);
  ZIMSoftwareConfiguration* config = first.section->GetSoftwareConfiguration();
  const short level = GetQRXLevel(config, "ComputeHermetizationOnCommonSupport");
  if (level < ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3 && (first.Link() || second.Link())) return false;

  if (IsVertexAndEdge(first, second)) {
    if (!HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3, config, "ComputeHermetizationOnLink")) return false;
    const auto [vertexSide, edgeSide] = VertexSideFirst(iFirst, iSecond, first);
    return ComputeHermetizationVertexEdgeOnCommonSupport(vertexSide, edgeSide, iMode, iSecond.index);
  }
  ZIMEdge* firstEdge = ZIMCast<ZIMEdge>(first.Track());
  ZIMEdge* secondEdge = ZIMCast<ZIMEdge>(second.Track());
  if (!firstEdge || !secondEdge || firstEdge == secondEdge || !first.Vertex() || !second.Vertex()) return false;

  const Lengths lengths(first.ribbon->GetFactory(), config);
  ZIMFace* face = ZIMCast<ZIMFace>(support);
  ZIMEdge* edge = ZIMCast<ZIMEdge>(support);
  double gap = 0;
  if (face) {
    ZIMSurface* surface = face->GetSurface();
    ZIM_RETURN_IF_NULL(surface, false);
    ZIMSurParam firstParam, secondParam;
    if (!TopologicalBasic::GetGeometryOn(config, face, firstEdge, first.Vertex(), firstParam) ||
        !TopologicalBasic::GetGeometryOn(config, face, secondEdge, second.Vertex(), secondParam))
      return false;
    gap = surface->EvalPoint(firstParam).DistanceTo(surface->EvalPoint(secondParam));
  } else if (edge && level >= ZIMQRXVersionLevel_BlendRibbon_Hermetisation_2) {
    ZIMMathPoint firstPoint, secondPoint;
    if (!PointOnEdge(config, first.Vertex(), firstEdge, firstPoint) ||
        !PointOnEdge(config, second.Vertex(), secondEdge, secondPoint))
      return false;
    gap = firstPoint.DistanceTo(secondPoint);
  }
  if (gap <= lengths.resolution) {
    const std::optional<double> reported =
        level >= ZIMQRXVersionLevel_BlendRibbon_HermetisationByReport ? GapByReport(first, second, true) : std::nullopt;
    if (!reported || *reported <= lengths.resolution) return false;
    gap = *reported;
  }

  if (face) return HermetiseOnFace(first, second, face, firstEdge, secondEdge, iMode, lengths);
  if (edge && level >= ZIMQRXVersionLevel_BlendRibbon_Hermetisation_2)
    return HermetiseOnEdge(first, second, edge, firstEdge, secondEdge, gap, iMode, lengths);
  return false;
}

bool ComputeHermetizationVertexEdgeOnCommonSupport(const ZIMRibTrackEnd& iVertexSide, const ZIMRibTrackEnd& iEdgeSide,
                                                   ZIMHermetisationMode iMode, int iJoint) {
  const std::optional<VertexEdgeJoint> joint = ReadVertexEdge(iVertexSide, iEdgeSide);
  if (!joint || !joint->edgeSide.Base() || !joint->edgeSide.Vertex()) return false;
  const auto& [vertexSide, edgeSide, vertexTrack, edgeTrack, config, factory] = *joint;
  ZIMEdgeCurve* edgeCurve = edgeTrack->GetCurve();
  ZIM_RETURN_IF_NULL(edgeCurve, false);
  const Lengths lengths(factory, config);

  // Where the vertex and the edge's end are, and the curve on which the edge's end will move.
  ZIMCurve* onSupport = nullptr;
  ZIMMathPoint atVertex, atEdge;
  if (ZIMFace* face = ZIMCast<ZIMFace>(vertexSide.Base())) {
    ZIMSurface* surface = face->GetSurface();
    ZIM_RETURN_IF_NULL(surface, false);
    onSupport = edgeCurve->GetPCurve(surface);
    ZIMSurParam edgeParam;
    if (!TopologicalBasic::GetGeometryOn(config, face, edgeTrack, edgeSide.Vertex(), edgeParam) ||
        !PointOnFace(config, face, surface, vertexTrack, vertexSide.Vertex(), atVertex))
      return false;
    atEdge = surface->EvalPoint(edgeParam);
  } else if (ZIMEdge* edge = ZIMCast<ZIMEdge>(vertexSide.Base())) {
    onSupport = edge->GetCurve();
    if (!PointOnEdge(config, vertexSide.Vertex(), vertexTrack, atVertex) ||
        !PointOnEdge(config, edgeSide.Vertex(), edgeTrack, atEdge))
      return false;
  } else {
    return false;
  }
  ZIM_RETURN_IF_NULL(onSupport, false);

  double gap = atVertex.DistanceTo(atEdge);
  if (gap < lengths.resolution) {
    const std::optional<double> reported = HasLevel(ZIMQRXVersionLevel_BlendRibbon_HermetisationByReport, config,
                                                    "ComputeHermetizationOnCommonSupport_VerEdge")
                                               ? GapByReport(vertexSide, edgeSide, true)
                                               : std::nullopt;
    if (!reported || *reported < lengths.resolution) return false;
    gap = *reported;
  }

  const ZIMCrvLimits within = edgeCurve->GetEquivalentLimits(edgeCurve->GetMaxLimits(), edgeCurve, onSupport);
  return CloseAtFoot(*joint, iJoint, iMode, lengths, onSupport, within, atVertex, atEdge, gap);
}

// Joints across a link

bool ComputeHermetizationOnLink(const ZIMRibTrackEnd& iFirst, const ZIMRibTrackEnd& iSecond,
                                ZIMHermetisationMode iMode) {
  Side first, second;
  if (!ReadSide(iFirst, first) || !ReadSide(iSecond, second)) return false;
  ZIMSoftwareConfiguration* config = first.section->GetSoftwareConfiguration();
  const char* label = "ComputeHermetizationOnLink";
  if (!HasLevel(ZIMQRXVersionLevel_RibSweep_SupportExtrapolation, config, label) && !first.Link() && !second.Link())
    return false;
  if (!first.Track() || !second.Track() || first.Base() == second.Base()) return false;
  const bool isThirdVersion = HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3, config, label);
  if (IsVertexAndEdge(first, second)) {
    if (!isThirdVersion) return false;
    const auto [vertexSide, edgeSide] = VertexSideFirst(iFirst, iSecond, first);
    return ComputeHermetizationVertexEdgeOnLink(vertexSide, edgeSide, iMode, iSecond.index);
  }
  ZIMEdge* firstEdge = ZIMCast<ZIMEdge>(first.Track());
  ZIMEdge* secondEdge = ZIMCast<ZIMEdge>(second.Track());
  if (!firstEdge || !secondEdge || !first.Vertex() || !second.Vertex()) return false;

  ZIMGeoFactory* factory = first.ribbon->GetFactory();
  const Lengths lengths(factory, config);
  ZIMMathPoint x1, x2;
  if (!PointOnEdge(config, first.Vertex(), firstEdge, x1) || !PointOnEdge(config, second.Vertex(), secondEdge, x2))
    return false;
  double gap = x1.DistanceTo(x2);
  if (gap < lengths.resolution) {
    const bool bothOnBorder = first.contact.IsOnBorder() && second.contact.IsOnBorder();
    const std::optional<double> reported =
        isThirdVersion && bothOnBorder ? GapByReport(first, second, true) : std::nullopt;
    if (!reported || *reported < lengths.resolution) return false;
    gap = *reported;
  }

  const LinkTracks tracks{firstEdge, secondEdge, firstEdge->GetCurve(), secondEdge->GetCurve()};
  if (!tracks.firstCurve || !tracks.secondCurve) return false;
  ZIMCrvParam firstEnd, secondStart;
  if (!ReadEndsOnTracks(first, second, tracks, firstEnd, secondStart)) return false;
  const ZIMCrvLimits firstMax = tracks.firstCurve->GetMaxLimits(), secondMax = tracks.secondCurve->GetMaxLimits();
  const std::optional<CrossFeet> feet = FeetAcross(factory, tracks, x1, x2, firstMax, secondMax, lengths.maxGap);
  if (!feet) return false;
  const std::optional<LinkMeeting> meeting =
      NearestMeeting(factory, config, label, tracks, *feet, x1, x2, firstEnd, secondStart, gap, lengths);
  if (!meeting) return false;

  const bool isLargeGap = lengths.IsLarge(meeting->apart);
  if (meeting->apart > kClearShare * gap) {
    if (iMode != ZIMHermetisationMode::kDeform)
      Record(first, second, iSecond.index, {}, {}, kRecordGapFlagOnly, isLargeGap);
    return false;
  }
  if (iMode == ZIMHermetisationMode::kDeform) {
    MovePoint(first.Vertex(), firstEdge, tracks.firstCurve, meeting->onFirst);
    MovePoint(second.Vertex(), secondEdge, tracks.secondCurve, meeting->onSecond);
  } else {
    Record(first, second, iSecond.index, meeting->onFirst, meeting->onSecond, kRecordBothParams, isLargeGap);
  }
  return FollowCommonLink(factory, config, label, first, second, tracks, *meeting, firstMax, secondMax, iMode, lengths);
}

bool ComputeHermetizationVertexEdgeOnLink(const ZIMRibTrackEnd& iVertexSide, const ZIMRibTrackEnd& iEdgeSide,
                                          ZIMHermetisationMode iMode, int iJoint) {
  const std::optional<VertexEdgeJoint> joint = ReadVertexEdge(iVertexSide, iEdgeSide);
  if (!joint) return false;
  const auto& [vertexSide, edgeSide, vertexTrack, edgeTrack, config, factory] = *joint;
  const Lengths lengths(factory, config);

  ZIMMathPoint atEdge, atVertex;
  if (!edgeSide.Vertex() || !PointOnEdge(config, edgeSide.Vertex(), edgeTrack, atEdge)) return false;
  if (ZIMFace* face = ZIMCast<ZIMFace>(vertexSide.Base())) {
    ZIMSurface* surface = face->GetSurface();
    ZIM_RETURN_IF_NULL(surface, false);
    if (!PointOnFace(vertexSide.ribbon->GetSoftwareConfiguration(), face, surface, vertexTrack, vertexSide.Vertex(),
                     atVertex))
      return false;
  } else if (!PointOnEdge(config, vertexSide.Vertex(), vertexTrack, atVertex)) {
    return false;
  }

  double gap = atVertex.DistanceTo(atEdge);
  if (gap < lengths.resolution) {
    const bool bothOnBorder = vertexSide.contact.IsOnBorder() && edgeSide.contact.IsOnBorder();
    const std::optional<double> reported = bothOnBorder ? GapByReport(vertexSide, edgeSide, false) : std::nullopt;
    if (!reported || *reported < lengths.resolution) return false;
    gap = *reported;
  }

  ZIMEdgeCurve* edgeCurve = edgeTrack->GetCurve();
  ZIM_RETURN_IF_NULL(edgeCurve, false);
  if (!CloseAtFoot(*joint, iJoint, iMode, lengths, edgeCurve, edgeCurve->GetMaxLimits(), atVertex, atEdge, gap))
    return false;

  ZIMEdge* link = ZIMCast<ZIMEdge>(vertexSide.Link());
  if (link && link == edgeSide.Link() && !MoveOntoLink(factory, vertexSide.Vertex(), link, atVertex, atEdge))
    return false;
  return true;
}

// The ribbon's own pass, before the joints were treated one by one

namespace {

/// The support on which the two tracks end apart on one face, and the one on which they leave by one link edge.
struct JointSupports {
  int gap = 0;
  int link = 0;
};

std::optional<JointSupports> FindJointSupports(ZIMSoftwareConfiguration* iConfig, ZIMTopRibNuplet& iBefore,
                                               ZIMTopRibNuplet& iAfter, int iNbSupports, double iResolution) {
  JointSupports found;
  for (int support = 1; support <= iNbSupports; ++support) {
    const ZIMSupContact before = iBefore.GetSupContact(kAtEnd, support),
                        after = iAfter.GetSupContact(kAtStart, support);
    ZIMEdge* beforeEdge = ZIMCast<ZIMEdge>(before.GetTrackCell());
    ZIMEdge* afterEdge = ZIMCast<ZIMEdge>(after.GetTrackCell());
    ZIMFace* face = ZIMCast<ZIMFace>(iBefore.GetSupp(support)->GetSuppCell());
    if (beforeEdge && afterEdge && beforeEdge != afterEdge && !before.GetLinkCell() && !after.GetLinkCell() && face &&
        face == iAfter.GetSupp(support)->GetSuppCell()) {
      if (before.GetEndVertex() && after.GetEndVertex()) {
        ZIMSurface* surface = face->GetSurface();
        ZIM_RETURN_IF_NULL(surface, std::nullopt);
        ZIMSurParam beforeParam, afterParam;
        if (TopologicalBasic::GetGeometryOn(iConfig, face, beforeEdge, before.GetEndVertex(), beforeParam) &&
            TopologicalBasic::GetGeometryOn(iConfig, face, afterEdge, after.GetEndVertex(), afterParam) &&
            surface->EvalPoint(beforeParam).DistanceTo(surface->EvalPoint(afterParam)) >
                kGapInResolutions * iResolution)
          found.gap = support;
      }
    } else if (before.GetContactType() != kContactNoLink && (before.GetContactType() & kContactOnBorder) &&
               after.GetContactType() == before.GetContactType() && before.GetLinkCell() == after.GetLinkCell() &&
               ZIMCast<ZIMEdge>(before.GetLinkCell())) {
      found.link = support;
    }
  }
  return found;
}

/// What the pass does after one joint: the parameters at which the tracks on the gap support must stop, the next
/// joint, or the end of the pass.
struct GapSupportResult {
  bool endsPass = false;
  std::optional<std::pair<ZIMCrvParam, ZIMCrvParam>> params;
};

GapSupportResult FindGapSupportParams(ZIMTopRibNuplet* iBefore, ZIMTopRibNuplet* iAfter, ZIMGeoFactory* iFactory,
                                      ZIMSoftwareConfiguration* iConfig, int iSupport, const Lengths& iLengths) {
  GapSupportResult result;
  const ZIMSupContact beforeContact = iBefore->GetSupContact(kAtEnd, iSupport);
  const ZIMSupContact afterContact = iAfter->GetSupContact(kAtStart, iSupport);
  ZIMFace* face = ZIMCast<ZIMFace>(afterContact.GetBaseCell());
  ZIMEdge* beforeEdge = ZIMCast<ZIMEdge>(beforeContact.GetTrackCell());
  ZIMEdge* afterEdge = ZIMCast<ZIMEdge>(afterContact.GetTrackCell());
  if (!face || !beforeEdge || !afterEdge) return result;
  ZIMEdgeCurve* beforeCurve = beforeEdge->GetCurve();
  ZIMEdgeCurve* afterCurve = afterEdge->GetCurve();
  ZIMSurface* surface = face->GetSurface();
  if (!beforeCurve || !afterCurve || !surface) {
    ZIMQRXnull();
    result.endsPass = true;
    return result;
  }
  ZIMPCurve* first = beforeCurve->GetPCurve(surface);
  ZIMPCurve* second = afterCurve->GetPCurve(surface);
  if (!first || !second) return result;

  const std::optional<TrackSpan> firstSpan = SpanOn(iBefore, iSupport, beforeCurve, first);
  const std::optional<TrackSpan> secondSpan = SpanOn(iAfter, iSupport, afterCurve, second);
  if (!firstSpan || !secondSpan) return result;
  FaceJoint joint(iLengths, first, second, *firstSpan, *secondSpan);
  joint.x1 = FootForConfig(iFactory, iConfig, joint.A1(), second, joint.secondLimits);
  joint.x2 = FootForConfig(iFactory, iConfig, joint.B1(), second, joint.secondLimits);
  joint.y1 = FootForConfig(iFactory, iConfig, joint.A2(), first, joint.firstLimits);
  joint.y2 = FootForConfig(iFactory, iConfig, joint.B2(), first, joint.firstLimits);

  if (joint.SecondBeginsInsideFirst()) {
    result.params.emplace(*joint.y1, secondSpan->start);
  } else if (joint.FirstEndsInsideSecond()) {
    result.params.emplace(firstSpan->end, *joint.x2);
  } else {
    const std::optional<ZIMCrvParam> u1 = VertexParamOn(beforeContact.GetEndVertex(), beforeEdge, first);
    const std::optional<ZIMCrvParam> u2 = VertexParamOn(afterContact.GetEndVertex(), afterEdge, second);
    if (!u1 || !u2) {
      result.endsPass = true;
      return result;
    }
    result.params = Midpoints(iFactory, iLengths, {first, joint.firstLimits, *u1}, {second, joint.secondLimits, *u2});
  }
  return result;
}

}  // namespace

void ZIMTopRib::ComputeDataForHermetisation() {
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  ZIMSoftwareConfiguration* config = macroTool->GetSoftwareConfiguration();
  if (HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_2, config, "ZIMTopRib::ComputeDataForHermetisation")) {
    ComputeDataForHermetisationNew(kJointsOnCommonSupport | kJointsOnLink, -1, -1);
    return;
  }

  ZIMGeoFactory* factory = macroTool->GetCreationBody()->GetContainer();
  const int start = _StartOfRib, end = _EndOfRib;
  if (start == 0 || start > end) return;
  const Lengths lengths(factory, config);
  const int nbSupports = GetNuplet(start)->GetDimension();

  for (int index = start; index <= end; ++index) {
    int next = index + 1;
    if (index == end) {
      if (!IsClosed()) break;
      next = start;
      if (start != 1) ThrowInternalError(kCodeBadArgument);
    }
    const std::optional<JointSupports> supports =
        FindJointSupports(config, *GetNuplet(index), *GetNuplet(next), nbSupports, lengths.resolution);
    if (!supports) return;
    if (supports->gap == 0 || supports->link == 0 || supports->gap == supports->link) continue;
    const GapSupportResult found =
        FindGapSupportParams(GetNuplet(index), GetNuplet(next), factory, config, supports->gap, lengths);
    if (found.endsPass) return;
    if (!found.params) continue;

    // The joint's record says where the tracks stop, once that is known.
    ZIMJointRecord& record = _Connexions[next];
    if (!record) record = std::make_unique<ZIMTopRibNupletConnexion>(nbSupports);
    if (!record->GetSupp(supports->gap - 1))
      record->SetSupp(supports->gap - 1, std::make_unique<ZIMTopRibSuppConnexion>(nullptr, nullptr));
    ZIMTopRibSuppConnexion* supportRecord = record->GetSupp(supports->gap - 1);
    ZIM_RETURN_IF_NULL(supportRecord);
    record->hasHermetisationData = true;
    supportRecord->SetDataForHermetisationStart(found.params->first);
    supportRecord->SetDataForHermetisationEnd(found.params->second);
  }
}
