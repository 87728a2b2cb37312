/*
 * Builds a solid with a rectangular ground at z = 0, four plane sides and a curved top, a single
 * cubic Bezier patch over 16 heights. The corners are taken counter-clockwise throughout, so the
 * uprights, the side faces and the loop of the top follow the same order. Each side face returns
 * its low edge for the ground and its high edge for the top, which joins the faces along shared
 * edges.
 */
#include <algorithm>

#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMNurbsSurface.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMPlane.h"
#include "topops/body_builders.h"
#include "topops/builders/builder_input.h"
#include "topops/builders/walls.h"

namespace {

using Edge = ZIMBodyAssembler::Edge;

constexpr int kDegree = 3;
constexpr int kOrder = kDegree + 1;

/// The corners of the net of poles, as (i, j), counter-clockwise.
constexpr std::array<std::array<int, 2>, 4> kCorners{{{0, 0}, {kDegree, 0}, {kDegree, kDegree}, {0, kDegree}}};

// One span, as long as the side itself, so that parameters are lengths on the ground.
ZIMKnotVector BezierKnots(double iLength) { return ZIMKnotVector::Clamped(kDegree, {0, iLength}); }

/// The poles along the side of the net that leaves that corner.
std::array<ZIMMathPoint, kOrder> GetSidePoles(const std::vector<ZIMMathPoint>& iPoles, std::size_t iCorner) {
  const auto [fromI, fromJ] = kCorners[iCorner];
  const auto [toI, toJ] = kCorners[(iCorner + 1) % kCorners.size()];
  std::array<ZIMMathPoint, kOrder> poles;
  for (int step = 0; step < kOrder; ++step) {
    // Differences between corners are 0 or 3 either way, so the integer divisions are exact. The
    // side that leaves corner 2 goes from (3, 3) to (0, 3) and takes poles 15, 11, 7 and 3.
    poles[step] = iPoles[(fromI + (toI - fromI) * step / kDegree) * kOrder + fromJ + (toJ - fromJ) * step / kDegree];
  }
  return poles;
}

ZIMMathPoint OnGround(const ZIMMathPoint& iPoint) { return {iPoint.GetX(), iPoint.GetY(), 0}; }
/// The top's parameters are x and y.
ZIMSurParam OnTop(const ZIMMathPoint& iPoint) { return {iPoint.GetX(), iPoint.GetY()}; }

/// The plane face under one side of the top. Returns its low and its high edge.
std::pair<Edge*, Edge*> AddSideFace(ZIMBodyAssembler& ioAssembler, const std::array<ZIMMathPoint, kOrder>& iPoles,
                                    Edge* iAtStart, Edge* iAtEnd) {
  const ZIMStroke ground = ZIMStroke::Segment(iAtStart->stroke.start, iAtEnd->stroke.start);
  Edge* low = ioAssembler.AddEdge(iAtStart->start, iAtEnd->start, ground);
  // The length given is that of the ground, not of the curve, to match the parameter range of the
  // crest below.
  Edge* high =
      ioAssembler.AddEdge(iAtStart->end, iAtEnd->end, {iPoles.front(), iPoles.back(), std::nullopt, ground.length});

  ZIMGeoFactory* factory = ioAssembler.GetFactory();
  // Its normal points to the right of the side, which is outwards for counter-clockwise corners.
  ZIMPlane* plane = factory->CreatePlane(ZIMMathPlane(ground.start, ground.end - ground.start, {0, 0, 1}));
  std::vector<ZIMSurParam> planarPoles;
  // The border of a Bezier patch is the Bezier curve of its border poles. These poles stand in
  // this upright plane, so projecting them loses nothing and the crest matches the top's border.
  for (const ZIMMathPoint& pole : iPoles) planarPoles.push_back(plane->Project(pole));
  ZIMPCurve* crest = factory->CreatePNurbs(plane, BezierKnots(ground.length), planarPoles);
  ioAssembler.AddFace(plane, 1,
                      {{low, kSideLeft}, {iAtEnd, kSideLeft}, {high, kSideRight, crest}, {iAtStart, kSideRight}});
  return {low, high};
}

}  // namespace

ZIMBody* ZIMCreateWave(ZIMGeoFactory* iFactory, double iSizeX, double iSizeY, const std::array<double, 16>& iHeights) {
  // Positive heights keep the whole top above the ground, since a Bezier patch stays within the
  // hull of its poles.
  RequireInput(IsValidLength(iSizeX) && IsValidLength(iSizeY) && std::ranges::all_of(iHeights, IsValidLength),
               "The sizes and the heights of a wave must be positive and within the model.");
  ZIMBodyAssembler assembler(iFactory);
  std::vector<ZIMMathPoint> poles;
  for (int i = 0; i < kOrder; ++i) {
    for (int j = 0; j < kOrder; ++j) {
      // Spacing the poles evenly by thirds makes the top's parameters equal x and y, which OnTop
      // relies on. The heights come row by row in y, while the poles are stored by i first: for i
      // = 1 and j = 2, height 9 goes to pole 6.
      poles.emplace_back(iSizeX * (1.0 * i / kDegree), iSizeY * (1.0 * j / kDegree), iHeights[kOrder * j + i]);
    }
  }
  ZIMSurface* top = iFactory->CreateNurbsSurface(BezierKnots(iSizeX), BezierKnots(iSizeY), poles);

  std::vector<Edge*> uprights;
  for (const auto& [i, j] : kCorners) {
    const ZIMMathPoint& corner = poles[i * kOrder + j];
    ZIMVertex* foot = assembler.AddVertex();
    uprights.push_back(assembler.AddEdge(foot, assembler.AddVertex(), ZIMStroke::Segment(OnGround(corner), corner)));
  }
  std::vector<Edge*> lowRim;
  ZIMBodyAssembler::Loop topLoop;
  for (std::size_t corner = 0; corner < kCorners.size(); ++corner) {
    const auto [low, high] =
        AddSideFace(assembler, GetSidePoles(poles, corner), uprights[corner], uprights[(corner + 1) % kCorners.size()]);
    lowRim.push_back(low);
    // Along a side of the rectangle x or y is constant, so the curved edge is a straight line in
    // the top's parameters.
    topLoop.push_back(assembler.StraightUse(high, kSideLeft, top, OnTop(high->stroke.start), OnTop(high->stroke.end)));
  }
  // The low rim runs counter-clockwise from above; -1 makes the cap use it backwards and look
  // down.
  AddCap(assembler, lowRim, -1);
  assembler.AddFace(top, 1, topLoop);
  assembler.MakeSolid();
  return assembler.Finish();
}
