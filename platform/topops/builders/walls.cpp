/*
 * Raises one upright face on each side of a profile between two levels, and closes a rim with a
 * flat face. The uprights are made before the walls, so that neighbouring walls share them. The
 * low and high edges of the walls are collected in profile order, and AddCap takes such a rim for
 * its boundary.
 */
#include "topops/builders/walls.h"

#include <algorithm>

#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMMathAxis.h"
#include "math/constants.h"

namespace {

using Edge = ZIMBodyAssembler::Edge;

/// The four edges of one wall. The uprights run upwards.
struct WallFrame {
  Edge* low;
  Edge* atEnd;
  Edge* high;
  Edge* atStart;
};

ZIMSurface* CreateWallSurface(ZIMGeoFactory* iFactory, const ZIMProfile& iProfile, const ZIMProfileSide& iSide,
                              double iLowZ, double iHighZ) {
  if (!iSide.IsArc()) {
    const ZIMMathPoint origin = AtLevel(iSide.start, iLowZ);
    // The axes run along the side and upwards, so the normal points to the right of the side.
    return iFactory->CreatePlane(ZIMMathPlane(origin, AtLevel(iSide.end, iLowZ) - origin, {0, 0, 1}));
  }
  // The sides of a circle share one cylinder, which therefore has to cover the full turn. The
  // limits are sorted because a clockwise arc ends at the smaller angle: starting at pi/2 with a
  // sweep of -pi/2, it gets 0 to pi/2.
  const double endAngle = iProfile.IsCircle() ? ZIM2PI : iSide.GetEndAngle();
  // The axis starts at z = 0 rather than at the low level, so v equals z; CreateWallLoop takes v
  // from the edges on that basis.
  return iFactory->CreateCylinder(ZIMMathAxis(AtLevel(iSide.center, 0)), iSide.radius, iLowZ, iHighZ,
                                  std::min(iSide.startAngle, endAngle), std::max(iSide.startAngle, endAngle));
}

/// The loop that turns counter-clockwise when seen from the right of the side.
ZIMBodyAssembler::Loop CreateWallLoop(ZIMBodyAssembler& ioAssembler, const ZIMProfileSide& iSide, ZIMSurface* iSurface,
                                      const WallFrame& iFrame) {
  // On a plane the edges and their sides are enough; on a cylinder each use also gets its line in
  // u and v.
  if (!iSide.IsArc()) {
    return {
        {iFrame.low, kSideLeft}, {iFrame.atEnd, kSideLeft}, {iFrame.high, kSideRight}, {iFrame.atStart, kSideRight}};
  }
  // u is a length: radius 2 from angle 0 to pi/2 gives 0 to 3.14. On a clockwise arc endU is below
  // startU, which turns the loop over in u and v; the orientation chosen in AddWalls turns with
  // it.
  const double startU = iSide.radius * iSide.startAngle;
  const double endU = iSide.radius * iSide.GetEndAngle();
  const double lowV = iFrame.low->stroke.start.GetZ();
  const double highV = iFrame.high->stroke.start.GetZ();
  return {ioAssembler.StraightUse(iFrame.low, kSideLeft, iSurface, {startU, lowV}, {endU, lowV}),
          ioAssembler.StraightUse(iFrame.atEnd, kSideLeft, iSurface, {endU, lowV}, {endU, highV}),
          ioAssembler.StraightUse(iFrame.high, kSideRight, iSurface, {startU, highV}, {endU, highV}),
          ioAssembler.StraightUse(iFrame.atStart, kSideRight, iSurface, {startU, lowV}, {startU, highV})};
}

}  // namespace

ZIMWalls AddWalls(ZIMBodyAssembler& ioAssembler, const ZIMProfile& iProfile, double iLowZ, double iHighZ,
                  short iMatterSide) {
  const std::vector<ZIMProfileSide>& sides = iProfile.GetSides();
  std::vector<Edge*> uprights;
  for (const ZIMProfileSide& side : sides) {
    ZIMVertex* foot = ioAssembler.AddVertex();
    ZIMVertex* head = ioAssembler.AddVertex();
    uprights.push_back(
        ioAssembler.AddEdge(foot, head, ZIMStroke::Segment(AtLevel(side.start, iLowZ), AtLevel(side.start, iHighZ))));
  }

  ZIMWalls walls;
  ZIMSurface* surface = nullptr;
  for (std::size_t index = 0; index < sides.size(); ++index) {
    const ZIMProfileSide& side = sides[index];
    Edge* atStart = uprights[index];
    // The wall of the last side closes on the first upright.
    Edge* atEnd = uprights[(index + 1) % sides.size()];
    Edge* low = ioAssembler.AddEdge(atStart->start, atEnd->start, ZIMStroke::AtLevel(side, iLowZ));
    Edge* high = ioAssembler.AddEdge(atStart->end, atEnd->end, ZIMStroke::AtLevel(side, iHighZ));
    walls.lowRim.push_back(low);
    walls.highRim.push_back(high);

    if (!surface || !iProfile.IsCircle()) {
      surface = CreateWallSurface(ioAssembler.GetFactory(), iProfile, side, iLowZ, iHighZ);
    }
    // The surface's normal points to the right of the side, except along a clockwise arc.
    const short orientation = side.sweep < 0 ? -iMatterSide : iMatterSide;
    const ZIMBodyAssembler::Loop loop = CreateWallLoop(ioAssembler, side, surface, {low, atEnd, high, atStart});
    // A pocket's walls look to the left of the profile, so their loops must turn the other way.
    ioAssembler.AddFace(surface, orientation, iMatterSide == kSideLeft ? loop : ZIMBodyAssembler::Reversed(loop));
  }
  return walls;
}

void AddCap(ZIMBodyAssembler& ioAssembler, const std::vector<Edge*>& iRim, short iFacing) {
  // The level is read from the first edge, so the rim must not be empty and must lie at one
  // height. Turning the second axis turns the normal up or down.
  const ZIMMathPlane plane({0, 0, iRim.front()->stroke.start.GetZ()}, {1, 0, 0}, {0, 1.0 * iFacing, 0});
  ioAssembler.AddPlanarFace(plane, ZIMBodyAssembler::Along(iRim, iFacing));
}
