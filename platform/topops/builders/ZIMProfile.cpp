/*
 * Turns a list of corners and arc points into the sides of a closed plane outline, and refuses
 * outlines that are degenerate, cross themselves or run clockwise. Each corner starts a side that
 * ends at the next corner, by way of an arc point if one lies between. The sides are then drawn as
 * curves on a temporary plane and compared pair by pair, and the signed area is tested last. A
 * circle is built directly from two half arcs, without these checks.
 */
#include "topops/builders/ZIMProfile.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPlane.h"
#include "geoops/intersection/curve_contacts.h"
#include "geoops/intersection/curve_curve_seeds.h"
#include "math/ZIMMathBox.h"
#include "math/constants.h"
#include "topops/builders/builder_input.h"
#include "topops/builders/planar_curves.h"

namespace {

ZIMMathPoint2D PointOf(const ZIMProfile::Item& iItem) { return {iItem.x, iItem.y}; }

/// The side that starts at the corner iIndex.
ZIMProfileSide ReadSide(const std::vector<ZIMProfile::Item>& iItems, std::size_t iIndex) {
  // Indices wrap around, so the last side ends at the first corner. With corners 0, 2, 3 and an
  // arc point 1, the side from 0 is an arc through 1 to 2, and the side from 3 goes back to 0. A
  // corner and one arc point wrap to the same corner, and are refused for having no length.
  const ZIMProfile::Item& next = iItems[(iIndex + 1) % iItems.size()];
  const ZIMProfile::Item& last = next.isOnArc ? iItems[(iIndex + 2) % iItems.size()] : next;
  RequireInput(!last.isOnArc, "An arc of a profile needs a corner on either side.");
  const ZIMMathPoint2D start = PointOf(iItems[iIndex]);
  const ZIMMathPoint2D end = PointOf(last);
  RequireInput(start.DistanceTo(end) > kBuilderResolution, "A side of the profile has no length.");
  if (!next.isOnArc) return ZIMProfileSide::Segment(start, end);

  // The signed distance of the arc point from the chord. The length check above has to come first,
  // as a chord of no length has no direction.
  const double bulge = Cross((end - start).Normalized(), PointOf(next) - start);
  RequireInput(std::abs(bulge) > kBuilderResolution, "An arc of the profile is straight.");
  const ZIMProfileSide arc = ZIMProfileSide::Arc(start, PointOf(next), end);
  // A nearly flat arc passes the bulge check and yet may have a huge radius, which is caught here.
  RequireInput(IsValidLength(arc.radius), "An arc of the profile is larger than the model.");
  return arc;
}

/// Whether the contact is the corner at which the first side ends and the second starts.
bool IsAtCorner(const ZIMCurveContact& iContact, const ZIMProfileSide& iBefore, const ZIMProfileSide& iAfter) {
  return iBefore.end == iAfter.start && iContact.point.DistanceTo(AtLevel(iBefore.end, 0)) <= 2 * kBuilderResolution;
}

/// Whether two sides that meet at their common corners cross elsewhere too. Sides that leave a corner nearly back along
/// each other stay within the resolution of each other for a while, and the one contact that they make there hides a
/// second crossing beyond it: the outline then folds over itself in a sliver.
bool IsCrossingAwayFrom(const ZIMPCurve* iFirst, const ZIMPCurve* iSecond, const std::vector<ZIMMathPoint>& iCorners) {
  const ZIMCrvLimits limits1 = iFirst->GetLimits(), limits2 = iSecond->GetLimits();
  const ZIMCurveSpan first{iFirst, limits1.GetLowValue(), limits1.GetHighValue()};
  const ZIMCurveSpan second{iSecond, limits2.GetLowValue(), limits2.GetHighValue()};
  const std::optional<ZIMClosedFormSeeds> seeds = FindSeedsInClosedForm(first, second, kBuilderResolution);
  // Without a closed form there is nothing to add, and the contacts found by the caller decide
  // alone.
  if (!seeds) return false;
  return std::ranges::any_of(*seeds, [&](const ZIMCurveCurveSeed& iSeed) {
    // A seed counts as a crossing when the two curves really come together there, and the place is
    // not one of the shared corners.
    const ZIMMathPoint point = first.At(iSeed.value1);
    return point.DistanceTo(second.At(iSeed.value2)) <= kBuilderResolution &&
           std::ranges::none_of(iCorners, [&](const ZIMMathPoint& iCorner) {
             return point.DistanceTo(iCorner) <= 2 * kBuilderResolution;
           });
  });
}

}  // namespace

ZIMProfileSide ZIMProfileSide::Arc(const ZIMMathPoint2D& iStart, const ZIMMathPoint2D& iThrough,
                                   const ZIMMathPoint2D& iEnd) {
  // The two chords through the middle point turn by half of what the arc does.
  const double sweep = 2 * (iThrough - iStart).GetSignedAngleTo(iEnd - iThrough);
  // The centre lies on the chord's bisector, at half the chord over tan(sweep / 2) to the left.
  // From (1, 0) through the middle of the quarter arc to (0, 1) the chords turn by 45 degrees, so
  // the sweep is 90; (0.5, 0.5) + (-1, -1) / 2 gives the centre (0, 0). A clockwise arc has a
  // negative sweep, which puts the centre on the right, and beyond half a turn the tangent changes
  // sign and the centre changes side.
  const ZIMMathPoint2D center = Middle(iStart, iEnd) + (iEnd - iStart).TurnedLeft() / (2 * std::tan(sweep / 2));
  const ZIMMathVector2D radial = iStart - center;
  return {iStart, iEnd, center, radial.Norm(), ZIMAngleOfDirection(radial.GetY(), radial.GetX()), sweep};
}

// The sweep is negative for a clockwise arc, hence the absolute value.
double ZIMProfileSide::GetLength() const { return IsArc() ? radius * std::abs(sweep) : start.DistanceTo(end); }

ZIMMathPoint2D ZIMProfileSide::GetMiddle() const {
  if (!IsArc()) return Middle(start, end);
  // Half the sweep from the start gives the middle of the arc, which need not be the point it was
  // defined through.
  const double angle = startAngle + sweep / 2;
  return center + radius * ZIMMathVector2D(std::cos(angle), std::sin(angle));
}

ZIMProfile::ZIMProfile(const std::vector<Item>& iItems) {
  for (const Item& item : iItems) {
    RequireInput(IsValidCoordinate(item.x) && IsValidCoordinate(item.y),
                 "A point of the profile is not a number or lies outside the model.");
  }
  for (std::size_t index = 0; index < iItems.size(); ++index) {
    // An arc point starts no side; it is taken up by the corner before it.
    if (!iItems[index].isOnArc) _Sides.push_back(ReadSide(iItems, index));
  }
  RequireInput(_Sides.size() >= 2, "A profile needs at least two corners.");
  RequireSimple();
  // The sign of the area tells the direction of travel reliably only for an outline that does not
  // cross itself, so this follows the check for that.
  RequireInput(GetArea() > 0, "The profile must turn counter-clockwise.");
}

ZIMProfile ZIMProfile::Rectangle(double iLowX, double iLowY, double iHighX, double iHighY) {
  // Counter-clockwise from the low corner. Swapping low and high on one axis makes the order
  // clockwise; swapping them on both keeps it counter-clockwise.
  return {{iLowX, iLowY}, {iHighX, iLowY}, {iHighX, iHighY}, {iLowX, iHighY}};
}

ZIMProfile ZIMProfile::Circle(double iCenterX, double iCenterY, double iRadius) {
  RequireInput(IsValidCoordinate(iCenterX) && IsValidCoordinate(iCenterY) && IsValidLength(iRadius),
               "A circle needs a centre within the model and a positive radius.");
  const ZIMMathPoint2D center(iCenterX, iCenterY);
  const ZIMMathPoint2D east(iCenterX + iRadius, iCenterY);
  const ZIMMathPoint2D west(iCenterX - iRadius, iCenterY);
  ZIMProfile circle;
  // The upper half runs from angle 0 to pi, the lower from pi to 2 pi, both counter-clockwise, so
  // the area is positive without a test.
  circle._Sides = {{east, west, center, iRadius, 0, ZIMPI}, {west, east, center, iRadius, ZIMPI, ZIMPI}};
  circle._IsCircle = true;
  return circle;
}

double ZIMProfile::GetArea() const {
  const ZIMMathPoint2D origin = _Sides.front().start;
  double twiceArea = 0;
  for (const ZIMProfileSide& side : _Sides) {
    // The corners' polygon is summed as triangles from the first corner, and each arc then adds
    // twice the area between it and its chord, negative when clockwise. For a circle of radius 2
    // the triangles give 0 and each half arc 4 pi, so the result is 8 pi / 2 = 4 pi.
    twiceArea += Cross(side.start - origin, side.end - origin);
    twiceArea += side.radius * side.radius * (side.sweep - std::sin(side.sweep));
  }
  return twiceArea / 2;
}

void ZIMProfile::RequireSimple() const {
  // The curves made for the check belong to this local factory and go with it, so the caller's
  // model gains nothing.
  ZIMGeoFactory scratch;
  ZIMPlane* plane = scratch.CreatePlane(ZIMMathPlane());
  std::vector<ZIMPCurve*> curves;
  std::vector<ZIMMathBox> boxes;
  for (const ZIMProfileSide& side : _Sides) {
    curves.push_back(CreatePlanarCurve(plane, ZIMStroke::AtLevel(side, 0)));
    boxes.push_back(curves.back()->GetBox(curves.back()->GetLimits()));
  }
  for (std::size_t first = 0; first < curves.size(); ++first) {
    for (std::size_t second = first + 1; second < curves.size(); ++second) {
      // Boxes farther apart than the resolution cannot hold a contact, which spares most distant
      // pairs the costly intersection.
      if (boxes[first].IsIntersecting(boxes[second], kBuilderResolution)) RequireApart(curves, first, second);
    }
  }
}

void ZIMProfile::RequireApart(const std::vector<ZIMPCurve*>& iCurves, std::size_t iFirst, std::size_t iSecond) const {
  const ZIMCurveContacts contacts = IntersectPCurves(iCurves[iFirst], iCurves[iFirst]->GetLimits(), iCurves[iSecond],
                                                     iCurves[iSecond]->GetLimits(), kBuilderResolution);
  // Sides that follow one another may meet at their shared corner, and so may the last and the
  // first: with four sides, 3 - 0 + 1 = 4. With two sides both flags hold, and both corners are
  // allowed.
  const bool isNext = iSecond == iFirst + 1, isLastToFirst = iSecond - iFirst + 1 == iCurves.size();
  const auto isCommonCorner = [&](const ZIMCurveContact& iContact) {
    return (isNext && IsAtCorner(iContact, _Sides[iFirst], _Sides[iSecond])) ||
           (isLastToFirst && IsAtCorner(iContact, _Sides[iSecond], _Sides[iFirst]));
  };
  std::vector<ZIMMathPoint> corners;
  if (isNext) corners.push_back(AtLevel(_Sides[iFirst].end, 0));
  if (isLastToFirst) corners.push_back(AtLevel(_Sides[iSecond].end, 0));
  // Sides without a common corner may not touch at all, so any contact refuses them. Neighbours
  // get the further search for a crossing that their contact at the corner may hide.
  RequireInput(contacts.overlaps.empty() && std::ranges::all_of(contacts.points, isCommonCorner) &&
                   (corners.empty() || !IsCrossingAwayFrom(iCurves[iFirst], iCurves[iSecond], corners)),
               "The profile crosses or touches itself.");
}
