// The flat ending of a fillet that ends in a point. The solid common to two cylinders of radius 20 about the x and y
// axes has four edges, halves of the ellipses in the planes x = y and x = -y, from its bottom (0, 0, -20) to its top
// (0, 0, 20), where all four faces are tangent: a fillet of one edge narrows to a point at both ends. Each face lies on
// a surface of its own, so that the minimal chain of an edge is that edge alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMDynFillet.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEllipse.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPImage.h"
#include "math/ZIMMathAxis.h"
#include "math/ZIMMathPlane.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "support/sample_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/measures.h"
#include "topops/ZIMTopFillingInput.h"

namespace {

constexpr double kR = 20;
constexpr double kPi = std::numbers::pi;
constexpr double kFilletRadius = 3;

/// The edges and tangent faces of each hole that the skin's export asks to fill; every fill is refused.
std::vector<std::vector<std::pair<ZIMEdge*, ZIMFace*>>> gHoles;

int RecordAndRefuse(ZIMGeoFactory*, const ZIMTopData&, ZIMTopFillingTool*, ZIMBody*, ZIMShell*,
                    ZIMTopFillingInput* iInput, std::unique_ptr<ZIMTopFillingReport>&) {
  ZIMListPtrZIMEdge edges;
  ZIMListPtrZIMFace faces;
  iInput->GetEdges(ZIMTopFillingInput::kAllSides, 0, edges, &faces);
  auto& hole = gHoles.emplace_back();
  for (int i = 1; i <= edges.Size(); ++i) hole.emplace_back(edges[i], i <= faces.Size() ? faces[i] : nullptr);
  return 1;
}

struct Bicylinder {
  ZIMBody* body = nullptr;
  /// The half ellipses: x = y > 0, x = -y with y > 0, x = y < 0, x = -y with x > 0.
  std::array<ZIMEdge*, 4> edges{};
};

Bicylinder CreateBicylinder(ZIMGeoFactory& ioFactory) {
  BodySketch sketch(&ioFactory);
  // About x, u from +y towards +z; about y, u from +z towards +x. Each surface's normal points away from its axis.
  const ZIMMathAxis aboutX(ZIMMathPoint(0, 0, 0), ZIMMathVector(0, 1, 0), ZIMMathVector(0, 0, 1));
  const ZIMMathAxis aboutY(ZIMMathPoint(0, 0, 0), ZIMMathVector(0, 0, 1), ZIMMathVector(1, 0, 0));
  ZIMSurface* plusY = ioFactory.CreateCylinder(aboutX, kR, -kR, kR, -kPi / 2, kPi / 2);
  ZIMSurface* minusY = ioFactory.CreateCylinder(aboutX, kR, -kR, kR, kPi / 2, 3 * kPi / 2);
  ZIMSurface* plusX = ioFactory.CreateCylinder(aboutY, kR, -kR, kR, 0, kPi);
  ZIMSurface* minusX = ioFactory.CreateCylinder(aboutY, kR, -kR, kR, kPi, 2 * kPi);
  const auto halfEllipse = [&](double iX, double iY, ZIMSurface* iFirst, ZIMSurface* iSecond) {
    const ZIMMathVector across = ZIMMathVector(iX, iY, 0).Normalized();
    ZIMCurve* ellipse =
        ioFactory.CreateEllipse(kR * std::sqrt(2.0), kR,
                                ZIMMathPlane(ZIMMathPoint(0, 0, 0), across, ZIMMathVector(0, 0, 1)), -kPi / 2, kPi / 2);
    const ZIMMathPoint middle(kR * iX, kR * iY, 0);
    std::vector<ZIMCurve*> curves = {ellipse};
    for (ZIMSurface* surface : {iFirst, iSecond})
      curves.push_back(ioFactory.CreatePImage(ellipse, surface, surface->GetParams(middle).front()));
    return sketch.AddEdge(curves);
  };
  Bicylinder made;
  made.edges = {halfEllipse(1, 1, plusY, plusX), halfEllipse(-1, 1, plusY, minusX), halfEllipse(-1, -1, minusY, minusX),
                halfEllipse(1, -1, minusY, plusX)};
  const auto& e = made.edges;
  sketch.AddFace(plusY, {{{e[1], 1}, {e[0], -1}}});
  sketch.AddFace(minusY, {{{e[3], 1}, {e[2], -1}}});
  sketch.AddFace(plusX, {{{e[0], 1}, {e[3], -1}}});
  sketch.AddFace(minusX, {{{e[2], 1}, {e[1], -1}}});
  sketch.MakeSolid();
  made.body = sketch.GetBody();
  return made;
}

/// The fillet of radius 3 on the edge x = y > 0, alone in its chain, with the given blend options.
ZIMBody* FilletFirstEdge(ZIMGeoFactory& ioFactory, const Bicylinder& iBicylinder,
                         const std::function<void(ZIMBlendParams&)>& iOptions) {
  ZIMSoftwareConfiguration config;
  std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(&ioFactory, ZIMTopData(&config), iBicylinder.body);
  ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{iBicylinder.edges[0]}, {ZIMDynFilletRadius(kFilletRadius)},
                                ZIMBody::ZIMPropagationTypePr3::kMinimal);
  iOptions(ribbon.GetParams());
  fillet->Append(&ribbon);
  EXPECT_EQ(fillet->Run(), 0);
  return fillet->GetResult();
}

/// The faces of the body on fillet surfaces.
ZIMListPtrZIMFace FilletFaces(const ZIMBody* iBody) {
  ZIMListPtrZIMFace faces;
  for (ZIMFace* face : iBody->GetFaces())
    if (dynamic_cast<ZIMFilletSurface*>(face->GetSurface())) faces.Append(face);
  return faces;
}

bool IsTip(const ZIMVertex* iVertex) { return std::abs(std::abs(iVertex->GetMathPoint().GetZ()) - kR) < 1e-6; }

TEST(FlatEnding, APointedEndIsCutFlatAcrossTheChainAndHandedToTheFill) {
  ZIMGeoFactory factory;
  const Bicylinder bicylinder = CreateBicylinder(factory);
  ExpectValidSolid(bicylinder.body, 16 * kR * kR * kR / 3, 1e-3);
  const BodySnapshot before(bicylinder.body);

  // The plain fillet narrows to both tips in one face; a fill function alone changes nothing.
  ZIMBody* plain = FilletFirstEdge(factory, bicylinder, [](ZIMBlendParams&) {});
  ASSERT_TRUE(plain);
  ExpectValidSolid(plain);
  EXPECT_EQ(FilletFaces(plain).Size(), 1);
  gHoles.clear();
  ZIMBody* filled =
      FilletFirstEdge(factory, bicylinder, [](ZIMBlendParams& io) { io.SetReconfigFillFunction(&RecordAndRefuse); });
  ASSERT_TRUE(filled);
  EXPECT_EQ(FilletFaces(filled).Size(), 1);
  EXPECT_TRUE(gHoles.empty());

  // Asked for a flat ending, the ribbon is cut 2 R (within 0.4 R) before the tip, its tracks are bent to end apart
  // in the plane x + y = 0 through the tip, normal to the chain there, and the end between the cut and that plane is
  // handed to the fill: the cut, the two bent tracks, and the two edges of the flat end, from the tip to the bent
  // tracks, each 0.3 times the width of the cut. The fill refuses, and so does the fillet.
  gHoles.clear();
  std::string refusal;
  try {
    ZIMSoftwareConfiguration config;
    std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(&factory, ZIMTopData(&config), bicylinder.body);
    ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{bicylinder.edges[0]}, {ZIMDynFilletRadius(kFilletRadius)},
                                  ZIMBody::ZIMPropagationTypePr3::kMinimal);
    ribbon.GetParams().SetReconfigFillFunction(&RecordAndRefuse);
    ribbon.GetParams().SetFlatEnding(1);
    fillet->Append(&ribbon);
    fillet->Run();
  } catch (const ZIMError& error) {
    refusal = error.GetMsgId();
  }
  EXPECT_EQ(refusal, "TopOpIntRibbonRelimitation");
  EXPECT_TRUE(before.IsUnchanged());
  ASSERT_EQ(gHoles.size(), 1u);
  const auto& hole = gHoles.front();
  ASSERT_EQ(hole.size(), 5u);

  ZIMEdge* cut = nullptr;
  std::vector<ZIMEdge*> flatEdges;
  std::vector<ZIMEdge*> tracks;
  for (const auto& [edge, face] : hole) {
    const bool atTip = IsTip(edge->GetStartVertex()) || IsTip(edge->GetEndVertex());
    if (atTip) {
      flatEdges.push_back(edge);
    } else if (face && dynamic_cast<ZIMFilletSurface*>(face->GetSurface())) {
      cut = edge;
    } else {
      tracks.push_back(edge);
    }
  }
  ASSERT_TRUE(cut);
  ASSERT_EQ(flatEdges.size(), 2u);
  ASSERT_EQ(tracks.size(), 2u);
  // The cut joins a point to its mirror image in x = y, 2 R from the tip.
  const ZIMMathPoint a = cut->GetStartVertex()->GetMathPoint();
  const ZIMMathPoint b = cut->GetEndVertex()->GetMathPoint();
  EXPECT_NEAR(a.GetX(), b.GetY(), 1e-6);
  EXPECT_NEAR(a.GetY(), b.GetX(), 1e-6);
  const ZIMMathPoint tip(0, 0, a.GetZ() > 0 ? kR : -kR);
  EXPECT_NEAR(a.DistanceTo(tip), 2 * kFilletRadius, 0.4 * kFilletRadius);
  const double width = a.DistanceTo(b);
  for (ZIMEdge* edge : flatEdges) {
    // In the plane through the tip normal to the chain, whose tangent there is along (1, 1, 0).
    ZIMCrvParam low, high;
    ASSERT_TRUE(edge->GetParams(low, high));
    for (double ratio : {0.0, 0.5, 1.0}) {
      const ZIMMathPoint point = edge->EvalPoint(ZIMCrvParam(ratio, low, high));
      EXPECT_NEAR(point.GetX() + point.GetY(), 0, 1e-6);
    }
    EXPECT_NEAR(edge->GetLength(), 0.3 * width, 1e-3 * width);
  }
  // Each bent track runs from an end of the cut to the far end of a flat edge.
  for (ZIMEdge* track : tracks) {
    const std::array<ZIMVertex*, 2> ends = {track->GetStartVertex(), track->GetEndVertex()};
    EXPECT_TRUE(std::ranges::any_of(
        ends, [&](ZIMVertex* iEnd) { return iEnd == cut->GetStartVertex() || iEnd == cut->GetEndVertex(); }));
    EXPECT_TRUE(std::ranges::any_of(ends, [&](ZIMVertex* iEnd) {
      return std::ranges::any_of(
          flatEdges, [&](ZIMEdge* iFlat) { return iEnd == iFlat->GetStartVertex() || iEnd == iFlat->GetEndVertex(); });
    }));
  }
}

}  // namespace
