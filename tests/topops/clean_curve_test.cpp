#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/ZIMCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLaw.h"
#include "math/ZIMMathBox.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/edge_chains.h"
#include "topops/ZIMCreateCleanCurve.h"
#include "topops/ZIMFilletRadius.h"
#include "topops/body_builders.h"
#include "topops/builders/ZIMProfile.h"

namespace {

constexpr double kExact = 1e-9;

/// The front top edges of a block whose front is cut at x = 50 and x = 80: a chain of three collinear edges, 100 long.
struct Front {
  ZIMGeoFactory factory;
  ZIMBody* block = ZIMCreatePrism(&factory, ZIMProfile{{0, 0}, {50, 0}, {80, 0}, {100, 0}, {100, 60}, {0, 60}}, 40);
  ZIMListPtrZIMEdge edges;

  Front() {
    for (ZIMEdge* edge : block->GetEdges()) {
      const ZIMMathPoint a = edge->GetStartVertex()->GetMathPoint(), b = edge->GetEndVertex()->GetMathPoint();
      if (std::abs(a[1]) < kExact && std::abs(b[1]) < kExact && std::abs(a[2] - 40) < kExact &&
          std::abs(b[2] - 40) < kExact)
        edges.Append(edge);
    }
  }
  ZIMVertex* VertexAt(double iX) const {
    for (ZIMEdge* edge : edges)
      for (ZIMVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()})
        if (std::abs(vertex->GetMathPoint()[0] - iX) < kExact) return vertex;
    return nullptr;
  }
  ZIMEdge* EdgeOver(double iX) const {
    for (ZIMEdge* edge : edges) {
      const double a = edge->GetStartVertex()->GetMathPoint()[0], b = edge->GetEndVertex()->GetMathPoint()[0];
      if (std::min(a, b) < iX && iX < std::max(a, b)) return edge;
    }
    return nullptr;
  }
};

/// The radius law at the place of x along the chain, read through the piece of the edge there.
double RadiusAt(const ZIMVariableFilletLaw& iLaw, const ZIMWire& iWire, double iX) {
  const ZIMListPtrZIMEdge clean = iWire.GetEdges();
  for (int index = 1; index <= clean.Size(); ++index) {
    ZIMEdge* edge = clean[index];
    const ZIMCurve* curve = iLaw.GetCurve(iLaw.GetPieceOfEdge(index - 1));
    ZIMCrvParam from, to;
    edge->GetParams(from, to);
    const double a = curve->EvalPoint(from)[0], b = curve->EvalPoint(to)[0];
    if (iX < std::min(a, b) - kExact || iX > std::max(a, b) + kExact) continue;
    const double param = std::lerp(from.GetValue(), to.GetValue(), (iX - a) / (b - a));
    return iLaw.GetLaw()->Eval(iLaw.GetMapping(index)->Eval(param));
  }
  ADD_FAILURE() << "no clean edge at " << iX;
  return 0;
}

TEST(CleanCurve, TheRadiusGoesLinearlyBetweenItsPlacesAlongTheChain) {
  // 4 at the start, 10 at the joint x = 50 (by a vertex), 6 at x = 90 (by a ratio on the last edge); beyond the last
  // radius it keeps its value.
  Front front;
  ASSERT_EQ(front.edges.Size(), 3);
  ZIMEdge* last = front.EdgeOver(90);
  ASSERT_TRUE(last);
  const double ratio = 0.5;
  std::vector<std::unique_ptr<ZIMFilletRadius>> radii;
  radii.push_back(std::make_unique<ZIMFilletRadius>(4, front.VertexAt(0)));
  radii.push_back(std::make_unique<ZIMFilletRadius>(10, front.VertexAt(50)));
  radii.push_back(std::make_unique<ZIMFilletRadius>(6, last, &ratio));
  ZIMListPtrZIMFilletRadius list;
  for (const auto& radius : radii) list.Append(radius.get());

  ZIMCreateCleanCurve builder(nullptr, front.block, front.edges, &front.factory);
  builder.AddListOfFilletRadius(list);
  std::unique_ptr<ZIMVariableFilletLaw> law = builder.ComputeCleanCurve();
  ASSERT_TRUE(law);
  EXPECT_FALSE(builder.IsClosed());
  ZIMBody* clean = front.factory.CreateBody();
  ZIMWire* wire = builder.CreateWire(clean);
  ASSERT_TRUE(wire);
  ASSERT_EQ(wire->GetEdges().Size(), 3);
  EXPECT_EQ(GetEdgeChains(wire->GetEdges()).size(), 1u);

  struct Row {
    double x, radius;
  };
  for (const Row& row : {Row{0, 4}, {25, 7}, {50, 10}, {70, 8}, {90, 6}, {100, 6}}) {
    SCOPED_TRACE(row.x);
    EXPECT_NEAR(RadiusAt(*law, *wire, row.x), row.radius, kExact);
  }
}

TEST(CleanCurve, OnAClosedChainTheRadiusComesBackAndASmoothLawHasNoKinks) {
  // The rim of a cylinder of radius 30: 3 at its vertex and 7 half way round, both ways; the smooth law takes the same
  // values there, with a level tangent at both.
  ZIMGeoFactory factory;
  ZIMBody* cylinder = ZIMCreateRevolve(&factory, ZIMProfile::Rectangle(0, 0, 30, 40));
  ZIMListPtrZIMEdge rim;
  for (ZIMEdge* edge : cylinder->GetEdges()) {
    const ZIMMathBox box = edge->GetBoundingBox();
    if (box.GetHigh()[2] - box.GetLow()[2] < kExact && std::abs(box.GetLow()[2] - 40) < kExact) rim.Append(edge);
  }
  ASSERT_FALSE(rim.IsEmpty());
  const double start = 0, across = rim.Size() == 1 ? 0.5 : 1;
  ZIMFilletRadius first(3, rim.First(), &start), second(7, rim.First(), &across);
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    ZIMCreateCleanCurve builder(nullptr, cylinder, rim, &factory);
    builder.AddListOfFilletRadius({&first, &second});
    builder.SetRadiusLawMode(mode);
    std::unique_ptr<ZIMVariableFilletLaw> law = builder.ComputeCleanCurve();
    ASSERT_TRUE(law);
    EXPECT_TRUE(builder.IsClosed());
    const ZIMLaw& radius = *law->GetLaw();
    for (const auto& [place, value] : {std::pair(0.0, 3.0), {0.5, 7.0}, {1.0, 3.0}, {0.25, 5.0}, {0.75, 5.0}})
      EXPECT_NEAR(radius.Eval(place), value, kExact) << place;
    const double slope = radius.EvalFirstDeriv(0.25);
    EXPECT_NEAR(slope, mode == 0 ? 8 : 12, kExact);
    if (mode == 1) {
      EXPECT_NEAR(radius.EvalFirstDeriv(0.5), 0, kExact);
    }
  }
}

/// The law where a radius of the edge at that ratio lies: through the piece of the clean edge on the same curve.
double ValueAt(const ZIMVariableFilletLaw& iLaw, const ZIMWire& iWire, ZIMEdge* iEdge, double iRatio) {
  const ZIMListPtrZIMEdge clean = iWire.GetEdges();
  for (int index = 1; index <= clean.Size(); ++index) {
    if (clean[index]->GetCurve() != iEdge->GetCurve()) continue;
    ZIMCrvParam from, to;
    iEdge->GetParams(from, to);
    const double param = std::lerp(from.GetValue(), to.GetValue(), iRatio);
    return iLaw.GetLaw()->Eval(iLaw.GetMapping(iLaw.GetPieceOfEdge(index - 1))->Eval(param));
  }
  ADD_FAILURE() << "no clean edge on the curve";
  return 0;
}

TEST(CleanCurve, OnAClosedChainTheLawJoinsItselfAtTheSeam) {
  // Radii half way along both halves of the rim, and one where the chain closes, given as the end of its last edge:
  // the law meets every radius at its place, and takes the same value (and, when smooth, the same slope) at 0 and 1.
  ZIMGeoFactory factory;
  ZIMBody* cylinder = ZIMCreateRevolve(&factory, ZIMProfile::Rectangle(0, 0, 30, 40));
  ZIMListPtrZIMEdge rim;
  for (ZIMEdge* edge : cylinder->GetEdges()) {
    const ZIMMathBox box = edge->GetBoundingBox();
    if (box.GetHigh()[2] - box.GetLow()[2] < kExact && std::abs(box.GetLow()[2] - 40) < kExact) rim.Append(edge);
  }
  const std::vector<ZIMEdgeChain> chains = GetEdgeChains(rim);
  ASSERT_EQ(chains.size(), 1u);
  const ZIMEdgeChain& chain = chains.front();
  ZIMEdge* last = chain.edges[chain.edges.Size()];
  const double closing = chain.orientations.back() > 0 ? 1 : 0;
  struct Radius {
    ZIMEdge* edge;
    double ratio, value;
  };
  for (const bool atSeam : {false, true}) {
    for (const int mode : {0, 1}) {
      SCOPED_TRACE(std::string(atSeam ? "seam " : "") + std::to_string(mode));
      std::vector<Radius> given{{chain.edges[1], 0.5, 7}, {last, 0.5, 8}};
      if (atSeam) given.push_back({last, closing, 4});
      if (!atSeam) given.push_back({chain.edges[1], 0.2, 5});
      std::vector<std::unique_ptr<ZIMFilletRadius>> radii;
      ZIMListPtrZIMFilletRadius list;
      for (const Radius& radius : given) {
        radii.push_back(std::make_unique<ZIMFilletRadius>(radius.value, radius.edge, &radius.ratio));
        list.Append(radii.back().get());
      }
      ZIMCreateCleanCurve builder(nullptr, cylinder, rim, &factory);
      builder.AddListOfFilletRadius(list);
      builder.SetRadiusLawMode(mode);
      std::unique_ptr<ZIMVariableFilletLaw> law = builder.ComputeCleanCurve();
      ASSERT_TRUE(law);
      ZIMWire* wire = builder.CreateWire(factory.CreateBody());
      ASSERT_TRUE(wire);
      for (const Radius& radius : given)
        EXPECT_NEAR(ValueAt(*law, *wire, radius.edge, radius.ratio), radius.value, kExact);
      const ZIMLaw& values = *law->GetLaw();
      EXPECT_NEAR(values.Eval(0), values.Eval(1), kExact);
      if (atSeam) {
        EXPECT_NEAR(values.Eval(0), 4, kExact);
      }
      if (mode == 1) {
        EXPECT_NEAR(values.EvalFirstDeriv(0), values.EvalFirstDeriv(1), kExact);
      }
    }
  }
}

}  // namespace
