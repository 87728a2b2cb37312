#include "topology/face_meetings.h"

#include <algorithm>
#include <array>

#include "base/fault_injection.h"
#include "geometry/ZIMConic.h"
#include "geometry/ZIMCreationScope.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMIntCurve.h"
#include "geometry/ZIMMergedCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPImage.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/lay_down.h"
#include "geoops/distance/nearest_point.h"
#include "geoops/intersection/curve_contacts.h"
#include "geoops/intersection/surfaces/ZIMSurSurArc.h"
#include "geoops/intersection/surfaces/ZIMSurSurRequest.h"
#include "geoops/intersection/surfaces/closed_forms.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMFaceBorder.h"
#include "topology/ZIMLoop.h"
#include "topology/small_bodies.h"

namespace {

constexpr double kResolution = ZIMGetDefaultTolerance().GetResolution();
/// Places this close are one, well within the resolution.
constexpr double kCoincidence = kResolution / 100;

/// Whether the arc is that stretch of the p-curve itself, either way round: exact p-images on one surface of conics
/// through the same points, whose stretches end at the same places in space and in (u, v), each of at most half a turn
/// and much longer than the tolerance. The two then run together from end to end and meet nowhere else (or, half a
/// turn each, are the two halves of the conic and meet at their ends only), so their intersection adds no cut to the
/// stretch's ends.
bool IsSameStretch(const ZIMPCurve* iPCurve, const ZIMCrvLimits& iLimits, const ZIMFaceBorder::Arc& iArc) {
  const auto* image = ZIMCast<ZIMPImage>(iPCurve);
  const auto* other = ZIMCast<ZIMPImage>(iArc.pcurve);
  if (!image || !other || !image->IsExact() || !other->IsExact() || image->GetSurface() != other->GetSurface())
    return false;
  const auto* conic = ZIMCast<ZIMConic>(image->GetSpaceCurve());
  const auto* otherConic = ZIMCast<ZIMConic>(other->GetSpaceCurve());
  if (!conic || !otherConic || !conic->HasSamePointsAs(*otherConic)) return false;
  const double low = iLimits.GetLowValue(), high = iLimits.GetHighValue();
  const double otherLow = iArc.limits.GetLowValue(), otherHigh = iArc.limits.GetHighValue();
  const double halfTurn = ZIMPI * conic->GetMajorRadius();
  constexpr double kClearance = 4;
  if (std::max(high - low, otherHigh - otherLow) > halfTurn ||
      (high - low) * conic->GetMinorRadius() / conic->GetMajorRadius() <= kClearance * iArc.tolerance)
    return false;
  const auto meet = [&](double iValue, double iOtherValue) {
    return image->EvalPoint(iValue).DistanceTo(other->EvalPoint(iOtherValue)) <= kCoincidence &&
           image->EvalSurParam(iValue).DistanceTo(other->EvalSurParam(iOtherValue)) <= kCoincidence;
  };
  return (meet(low, otherLow) && meet(high, otherHigh)) || (meet(low, otherHigh) && meet(high, otherLow));
}

/// Whether the stretch of an ellipse in which two surfaces meet lies along one arc of the face's border, from end to
/// end: an exact p-image on the face's surface of an ellipse through the same points but for a two-hundredth of the
/// resolution, whose stretch ends where the curve's does, in space and in (u, v), either way round. The arc is at most
/// half a turn and the curve well short of it, so that the arc cannot be the rest of the ellipse between the same ends.
/// Every part of the curve then has its middle on the arc, where the border finds a contact, and no part of it is
/// inside the face. The curve is read as the intersection found it, on its first surface, which is the face's.
bool LiesAlongOneArc(const ZIMSurSurArc& iCurve, const ZIMFace* iFace, const ZIMFaceBorder& iBorder) {
  if (!iCurve.exact || iCurve.exact->IsLine() || iCurve.exact->IsCircle()) return false;
  const ZIMExactCurve& ellipse = *iCurve.exact;
  const ZIMArcSample &low = iCurve.samples.front(), &high = iCurve.samples.back();
  const double halfTurn = ZIMPI * ellipse.major;
  constexpr double kShareOfHalfTurn = 0.9;
  if (!(high.param - low.param < kShareOfHalfTurn * halfTurn)) return false;
  const std::array<ZIMMathPoint, 2> ends{ellipse.EvalPoint(low.param), ellipse.EvalPoint(high.param)};
  const std::array<ZIMSurParam, 2> places{GetSurParam(low.point, 0), GetSurParam(high.point, 0)};
  ZIMMathBox box(ends[0], ends[0]);
  box.AddInside(ends[1]);

  const auto isSameStretch = [&](const ZIMFaceBorder::Arc* iArc) {
    const auto* image = ZIMCast<ZIMPImage>(iArc->pcurve);
    if (iArc->isDegenerate || !image || image->GetSurface() != iFace->GetSurface() || !image->IsExact()) return false;
    const auto* conic = ZIMCast<ZIMConic>(image->GetSpaceCurve());
    if (!conic) return false;
    const ZIMMathPlane axes = conic->GetPlane();
    const double apart = conic->GetCenter().DistanceTo(ellipse.origin) +
                         std::abs(conic->GetMajorRadius() - ellipse.major) +
                         std::abs(conic->GetMinorRadius() - ellipse.minor) +
                         ellipse.major * Cross(axes.GetFirstDirection(), ellipse.first).Norm() +
                         ellipse.minor * Cross(axes.GetSecondDirection(), ellipse.second).Norm();
    const double arcLow = iArc->limits.GetLowValue(), arcHigh = iArc->limits.GetHighValue();
    constexpr double kClearance = 4;
    if (!(2 * apart <= kCoincidence) || arcHigh - arcLow > halfTurn ||
        (arcHigh - arcLow) * ellipse.minor / ellipse.major <= kClearance * iArc->tolerance)
      return false;
    const auto meet = [&](int iEnd, double iValue) {
      return image->EvalPoint(iValue).DistanceTo(ends[iEnd]) <= kCoincidence &&
             image->EvalSurParam(iValue).DistanceTo(places[iEnd]) <= kCoincidence;
    };
    return (meet(0, arcLow) && meet(1, arcHigh)) || (meet(0, arcHigh) && meet(1, arcLow));
  };
  return std::ranges::any_of(iBorder.GetArcsNear(box), isSameStretch);
}

/// The parameters of the curve where it meets the border, joins it or leaves it, and its ends; ascending, distinct.
std::vector<ZIMCrvParam> FindCuts(const ZIMEdgeCurve* iCurve, const ZIMCrvLimits& iLimits, const ZIMPCurve* iPCurve,
                                  const ZIMFaceBorder& iBorder) {
  const ZIMCrvLimits limits = iCurve->GetEquivalentLimits(iLimits, iCurve, iPCurve);
  std::vector<ZIMCrvParam> found;
  for (const ZIMFaceBorder::Arc* arc : iBorder.GetArcsNear(iPCurve->GetBox(limits))) {
    if (arc->isDegenerate || IsSameStretch(iPCurve, limits, *arc)) continue;
    const ZIMCurveContacts contacts = IntersectPCurves(iPCurve, limits, arc->pcurve, arc->limits, arc->tolerance);
    for (const ZIMCurveContact& point : contacts.points) found.push_back(point.param1);
    for (const auto& [start, end] : contacts.overlaps) found.insert(found.end(), {start.param1, end.param1});
  }
  for (ZIMCrvParam& param : found) param = iCurve->GetEquivalentParam(param, iPCurve, iCurve);
  std::ranges::sort(found, {}, &ZIMCrvParam::GetValue);

  std::vector<ZIMCrvParam> cuts{iLimits.GetLow()};
  for (const ZIMCrvParam& param : found) {
    if (iCurve->CompareParams(cuts.back(), param) == ZIMParamRelation::kDistinct &&
        iCurve->CompareParams(param, iLimits.GetHigh()) == ZIMParamRelation::kDistinct) {
      cuts.push_back(param);
    }
  }
  cuts.push_back(iLimits.GetHigh());
  return cuts;
}

bool IsStrictlyInside(const ZIMSurParam& iParam, const ZIMFaceBorder& iBorder) {
  return !iBorder.FindContact(iParam) && iBorder.Encloses(iParam);
}

ZIMMathPoint GetMiddle(const ZIMStretchInFace& iStretch) {
  return iStretch.curve->EvalPoint(ZIMCrvParam(0.5, iStretch.limits));
}

/// Whether the point lies on the face, strictly inside, and so closely that it is no accident of a thin wedge.
bool RestsInside(const ZIMMathPoint& iPoint, const ZIMFace* iFace, const ZIMMathBox& iFaceBox) {
  if (!iFaceBox.IsContaining(iPoint, kResolution)) return false;
  const ZIMSurfaceFoot foot = NearestOnSurface(iPoint, iFace->GetSurface(), *iFace->GetLimits());
  return foot.distance <= kCoincidence && IsStrictlyInside(foot.param, *ZIMFaceBorder::Of(iFace));
}

/// A point of the first face that rests inside the second: the middle of an edge, or a node of a coarse grid.
std::optional<ZIMMathPoint> FindRestingPoint(const ZIMFace* iFace, const ZIMFace* iOther) {
  const ZIMMathBox box = iOther->GetBoundingBox();
  const std::shared_ptr<const ZIMFaceBorder> border = ZIMFaceBorder::Of(iFace);
  for (const ZIMFaceBorder::Arc* arc : border->GetArcsNear(box)) {
    // Two points, so that a curved edge that grazes the other face is not taken for one that lies on it.
    const auto pointAt = [&](double iRatio) { return arc->pcurve->EvalPoint(ZIMCrvParam(iRatio, arc->limits)); };
    if (!arc->edge->IsOnBoundaryOf(iOther) && RestsInside(pointAt(0.4), iOther, box) &&
        RestsInside(pointAt(0.6), iOther, box)) {
      return pointAt(0.4);
    }
  }
  for (double u : {0.23, 0.52, 0.81}) {
    for (double v : {0.19, 0.48, 0.77}) {
      const ZIMSurParam param(u, v, *iFace->GetLimits());
      const ZIMMathPoint point = iFace->GetSurface()->EvalPoint(param);
      if (RestsInside(point, iOther, box) && IsStrictlyInside(param, *border)) return point;
    }
  }
  return std::nullopt;
}

bool AreTangentAt(const ZIMEdgeCurve* iIntersection, const ZIMCrvParam& iParam) {
  std::vector<ZIMMathVector> normals;
  for (const ZIMPCurve* pcurve : iIntersection->GetPCurves()) {
    if (const auto normal = pcurve->GetSurface()->EvalNormal(pcurve->EvalSurParam(iParam))) normals.push_back(*normal);
  }
  return normals.size() == 2 && normals[0].IsParallel(normals[1], ZIMHalfDegree);
}

/// Whether the surfaces are of the same geometry and their closed form has no curve, as coincident shapes give none:
/// the intersection of the two then hands out no arc, whatever the boxes, as it answers such a closed form before
/// anything else, and an answer kept for the pair is that same one. Surfaces of other geometries are not asked, as
/// those that meet would pay for their closed form twice.
bool AreCoincident(const ZIMSurface& iFirst, const ZIMSurface& iSecond) {
  if (!iFirst.HasSameGeometry(&iSecond)) return false;
  const std::optional<ZIMClosedForm> form = IntersectInClosedForm(iFirst, iSecond);
  return form && form->curves.empty();
}

}  // namespace

ZIMBody* CreateBodyOfStretch(const ZIMStretchInFace& iStretch, ZIMGeoFactory* iFactory) {
  if (!iStretch.curve || !iFactory) return nullptr;
  return CreateBodyMonoWireMonoEdge(
      iStretch.curve, iFactory->CreatePointOnEdgeCurve(iStretch.curve, iStretch.limits.GetLow()),
      iFactory->CreatePointOnEdgeCurve(iStretch.curve, iStretch.limits.GetHigh()), iFactory);
}

std::vector<ZIMStretchInFace> ClipToFace(ZIMEdgeCurve* iCurve, const ZIMCrvLimits& iLimits, const ZIMPCurve* iPCurve,
                                         const ZIMFace* iFace) {
  const std::shared_ptr<const ZIMFaceBorder> border = ZIMFaceBorder::Of(iFace);
  const std::vector<ZIMCrvParam> cuts = FindCuts(iCurve, iLimits, iPCurve, *border);
  std::vector<ZIMStretchInFace> stretches;
  for (std::size_t index = 1; index < cuts.size(); ++index) {
    const ZIMCrvLimits limits(cuts[index - 1], cuts[index]);
    const ZIMSurParam middle =
        iPCurve->EvalSurParam(iCurve->GetEquivalentParam(ZIMCrvParam(0.5, limits), iCurve, iPCurve));
    const std::optional<ZIMFaceBorder::Contact> contact = border->FindContact(middle);
    if (contact || border->Encloses(middle))
      stretches.push_back({iCurve, limits, contact ? contact->arc->edge : nullptr});
  }
  return stretches;
}

std::vector<ZIMStretchInFace> FindFaceCrossings(const ZIMFace* iFace1, const ZIMFace* iFace2, bool iWithBorders) {
  std::vector<ZIMStretchInFace> crossings;
  if (iFace1->GetSurface() == iFace2->GetSurface()) return crossings;
  // The limits are read all the same: read here from the faces' kept borders, they are kept for the steps after.
  const ZIMSurLimits& limits1 = *iFace1->GetLimits();
  const ZIMSurLimits& limits2 = *iFace2->GetLimits();
  if (AreCoincident(*iFace1->GetSurface(), *iFace2->GetSurface())) return crossings;
  // The arcs of the surfaces' intersection within both limits, read without an intersection operator, which would hold
  // the request and the curves on the heap; a curve is made of an arc as the operator makes it.
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  ZIMSurSurRequest request{iFace1->GetFactory(), {iFace1->GetSurface(), iFace2->GetSurface()}};
  request.boxes = {limits1, limits2};
  for (const ZIMSurSurArc& arc : IntersectSurfaces(request)) {
    // A curve that runs along an edge of the first face from end to end crosses neither face, and is not made.
    if (!iWithBorders && LiesAlongOneArc(arc, iFace1, *ZIMFaceBorder::Of(iFace1))) continue;
    ZIMEdgeCurve* curve = arc.CreateCurve(request.factory, request.surfaces);
    const std::vector<ZIMPCurve*> pcurves = curve->GetPCurves();
    for (const ZIMStretchInFace& inFirst : ClipToFace(curve, curve->GetLimits(), pcurves[0], iFace1)) {
      if (inFirst.along && !iWithBorders) continue;
      for (ZIMStretchInFace inBoth : ClipToFace(curve, inFirst.limits, pcurves[1], iFace2)) {
        if (inFirst.along) inBoth.along = inFirst.along;
        if (iWithBorders || !inBoth.along) crossings.push_back(inBoth);
      }
    }
  }
  return crossings;
}

std::vector<ZIMStretchInFace> FindEdgeOnFace(const ZIMEdge* iEdge, const ZIMFace* iFace, double iTolerance,
                                             bool iExistingOnly) {
  ZIMEdgeCurve* curve = iEdge->GetCurve();
  ZIMSurface* surface = iFace->GetSurface();
  if (const ZIMPCurve* pcurve = iEdge->GetPCurve(iFace)) return ClipToFace(curve, iEdge->GetLimits(), pcurve, iFace);
  std::vector<ZIMStretchInFace> stretches;
  if (iExistingOnly) return stretches;

  for (const auto& [start, end] :
       IntersectCurveSurface(curve, iEdge->GetLimits(), surface, *iFace->GetLimits(), iTolerance).overlaps) {
    const ZIMCrvLimits limits(start.curveParam, end.curveParam);
    ZIMPCurve* pcurve = CreatePCurveOnSurface(curve, limits, surface, start.surfaceParam);
    ZIMEdgeCurve* merged =
        iFace->GetFactory()->CreateMergedCurve({{curve, limits, 1}, {pcurve, pcurve->GetLimits(), 1}});
    std::ranges::copy(ClipToFace(merged, limits, pcurve, iFace), std::back_inserter(stretches));
  }
  return stretches;
}

std::optional<ZIMMathPoint> FindClash(const ZIMFace* iFace1, const ZIMFace* iFace2) {
  if (const std::optional<ZIMMathPoint> point = FindRestingPoint(iFace1, iFace2)) return point;
  if (const std::optional<ZIMMathPoint> point = FindRestingPoint(iFace2, iFace1)) return point;
  return FindCrossing(iFace1, iFace2);
}

std::optional<ZIMMathBox> FindClashReach(const ZIMFace* iFace) {
  const ZIMSurface* surface = iFace->GetSurface();
  if (!surface || !surface->GetCanonicalSurface() || iFace->GetNbLoops() == 0) return std::nullopt;
  // The limits are the (u, v) boxes of the outer loops' stretches, which hold those of the p-curves read there.
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
    const ZIMLoop* loop = iFace->GetLoop(index);
    if (loop->GetLocation() == ZIMLocation::kInner) return std::nullopt;
    for (int use = 1; use <= loop->GetNbCells(); ++use) {
      const ZIMCellUse& cellUse = loop->GetUse(use);
      const ZIMPCurve* pcurve = static_cast<const ZIMEdge*>(cellUse.cell)->GetPCurveOfUse(iFace, cellUse);
      if (!pcurve || !IsUVBoxExact(*pcurve)) return std::nullopt;
    }
  }
  // A clash is found at a point of the face's p-curves or of its surface within its limits, at a point that lies
  // within kCoincidence of its surface inside its border, or at the middle of a crossing, a hundredth of the
  // resolution from its p-curve at most.
  ZIMMathBox reach = surface->GetBox(*iFace->GetLimits());
  reach.Inflate(kResolution);
  return reach;
}

std::optional<ZIMMathPoint> FindCrossing(const ZIMFace* iFace1, const ZIMFace* iFace2) {
  const ZIMCreationScope scratch(iFace1->GetFactory());
  for (const ZIMStretchInFace& crossing : FindFaceCrossings(iFace1, iFace2)) {
    // Surfaces that are tangent within the tolerance, as at a smooth edge, may wander through each other.
    if (!AreTangentAt(crossing.curve, ZIMCrvParam(0.5, crossing.limits))) return GetMiddle(crossing);
  }
  return std::nullopt;
}
