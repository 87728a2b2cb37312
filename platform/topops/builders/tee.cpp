/*
 * Builds a main cylinder along the x axis with a capped branch rising from it in z. The main
 * cylinder is first made as a body of its own and copied into the body being assembled. The branch
 * is then cut against the copied upper half-face, and the curves where they meet serve both as the
 * foot of the branch and as the hole in that face. The shell is filled only after the branch has
 * been added.
 */
#include <cmath>

#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geoops/intersection/ZIMIntersectionSurSurWithInits.h"
#include "math/ZIMMathAxis.h"
#include "math/constants.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topops/body_builders.h"
#include "topops/builders/builder_input.h"
#include "topops/builders/walls.h"

namespace {

using Edge = ZIMBodyAssembler::Edge;

/// The main cylinder. Its first face is its upper half.
ZIMBody* CreatePipe(ZIMGeoFactory* iFactory, double iRadius, double iLength) {
  ZIMBody* upright = ZIMCreatePrism(iFactory, ZIMProfile::Circle(0, 0, iRadius), iLength);
  // Sends the prism's x to y, its y to z and its height to x, and centres it on the origin. The
  // half of the circle with positive y thus becomes the upper half.
  const ZIMMathAxis lying({-iLength / 2, 0, 0}, {0, 1, 0}, {0, 0, 1});
  ZIMBody* pipe = ZIMCreatePlacedCopy(upright, ZIMMathTransformation::Placement(lying));
  iFactory->Remove(upright, ZIMRemoveMode::kWithDependencies);
  return pipe;
}

/// Where that part of the branch meets the face. The first p-curve is on the branch.
ZIMEdgeCurve* IntersectHalf(ZIMSurface* iBranch, const ZIMSurLimits& iHalf, const ZIMFace* iFace) {
  const auto intersection = CreateIntersection(iBranch->GetFactory(), iBranch, iFace->GetSurface());
  // Both domains are limited, so that the lower half of the main cylinder and the other half of
  // the branch give no curves.
  intersection->HoldDomain(iHalf, *iFace->GetLimits());
  intersection->Run();
  // Each half of the branch must meet the face in one unbroken curve, as AddBranch makes a single
  // root edge from it.
  RequireInput(intersection->GetNumberOfCurves() == 1, "The branch of the tee does not stand on its main cylinder.");
  intersection->NextCurve();
  return intersection->GetEdgeCurve();
}

/// Adds the two halves of the branch and its cap, and gives the face its hole.
void AddBranch(ZIMBodyAssembler& ioAssembler, ZIMFace* ioSaddle, const ZIMProfile& iCircle, double iFootZ,
               double iTopZ) {
  const ZIMProfileSide& first = iCircle.GetSides().front();
  // The axis starts at z = 0, so v on the branch equals z. The cylinder begins below the foot,
  // since the foot's height varies around the branch.
  ZIMSurface* branch = ioAssembler.GetFactory()->CreateCylinder(ZIMMathAxis(AtLevel(first.center, 0)), first.radius, 0,
                                                                iTopZ, 0, ZIM2PI);
  std::vector<Edge*> uprights;
  for (const ZIMProfileSide& side : iCircle.GetSides()) {
    ZIMVertex* foot = ioAssembler.AddVertex();
    // Both uprights stand at the same y, the branch's offset, so one foot height fits both.
    uprights.push_back(ioAssembler.AddEdge(
        foot, ioAssembler.AddVertex(), ZIMStroke::Segment(AtLevel(side.start, iFootZ), AtLevel(side.start, iTopZ))));
  }

  std::vector<Edge*> rim;
  ZIMBodyAssembler::Loop hole;
  for (int half : {0, 1}) {
    Edge* atStart = uprights[half];
    Edge* atEnd = uprights[1 - half];
    // The limits above are angles, but u is a length along the circle: with radius 2 the halves
    // run from 0 to 6.28 and from 6.28 to 12.57.
    const double startU = half * ZIMPI * first.radius;
    const double endU = startU + ZIMPI * first.radius;
    ZIMEdgeCurve* curve = IntersectHalf(branch, {startU, 0, endU, iTopZ}, ioSaddle);
    const std::vector<ZIMPCurve*> pcurves = curve->GetPCurves();
    // The intersection may run either way round. If its start lies in the first half of this u
    // range it runs with the circle; otherwise the ends of the root edge and its side are swapped,
    // so that edge and curve agree.
    const bool runsWithCircle = pcurves[0]->EvalSurParam(curve->GetStartLimit())[0] < (startU + endU) / 2;
    const short side = runsWithCircle ? kSideLeft : kSideRight;
    Edge* root =
        ioAssembler.AddEdge((runsWithCircle ? atStart : atEnd)->start, (runsWithCircle ? atEnd : atStart)->start, {});
    // The edge was made with an empty stroke, because its shape comes from the intersection.
    root->readyCurve = curve;
    hole.push_back({root, side, pcurves[1]});

    rim.push_back(ioAssembler.AddEdge(atStart->end, atEnd->end, ZIMStroke::AtLevel(iCircle.GetSides()[half], iTopZ)));
    ioAssembler.AddFace(branch, 1,
                        {{root, side, pcurves[0]},
                         ioAssembler.StraightUse(atEnd, kSideLeft, branch, {endU, iFootZ}, {endU, iTopZ}),
                         ioAssembler.StraightUse(rim.back(), kSideRight, branch, {startU, iTopZ}, {endU, iTopZ}),
                         ioAssembler.StraightUse(atStart, kSideRight, branch, {startU, iFootZ}, {startU, iTopZ})});
  }
  AddCap(ioAssembler, rim, 1);
  // The hole uses the same root edges as the branch faces, but in the opposite sense, since the
  // two faces lie on either side of them.
  ioAssembler.AddLoop(ioSaddle, ZIMBodyAssembler::Reversed(hole), ZIMLocation::kInner);
}

}  // namespace

ZIMBody* ZIMCreateTee(ZIMGeoFactory* iFactory, double iRadius, double iLength, double iBranchRadius, double iHeight,
                      double iOffset) {
  // The differences must themselves be valid lengths. With a main radius of 5 and an offset of 3,
  // the branch radius has to stay below 2.
  RequireInput(IsValidLength(iBranchRadius) && IsValidLength(iRadius - std::abs(iOffset) - iBranchRadius) &&
                   IsValidLength(iLength - 2 * iBranchRadius) && IsValidLength(iHeight - iRadius),
               "The branch of a tee must stand wholly on the main cylinder, and rise above it.");
  ZIMBodyAssembler assembler(iFactory);
  ZIMBody* pipe = CreatePipe(iFactory, iRadius, iLength);
  ZIMFace* upperHalf = pipe->GetFaces().First();
  upperHalf->Touch(pipe);
  const std::unique_ptr<ZIMSmartBodyDuplicator> copies = assembler.GetBody()->CreateSmartDuplicator(pipe);
  copies->SetFullDuplication(true);
  copies->Run();

  // The duplicator gives the copy of the upper half; a hole in the original would not reach the
  // body being built. The foot height is that of the main cylinder at y = offset: radius 5 and
  // offset 3 give 4.
  AddBranch(assembler, ZIMCast<ZIMFace>(copies->GetDuplicatedCell(upperHalf)),
            ZIMProfile::Circle(0, iOffset, iBranchRadius), std::sqrt(iRadius * iRadius - iOffset * iOffset), iHeight);
  assembler.FillShell(assembler.GetBody()->GetFirstShell(), ZIMBodyAssembler::kOutwardSide);
  iFactory->Remove(pipe, ZIMRemoveMode::kWithDependencies);
  return assembler.Finish();
}
