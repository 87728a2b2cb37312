// The p-curve of an edge on a face, with its end parameters and direction.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "math/ZIMMathPlane.h"
#include "math/constants.h"
#include "support/gapped_bodies.h"
#include "support/sample_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"

namespace {

/// The ends and direction found by the general transfer between related curves.
void ExpectGeneralAnswer(const ZIMEdge* iEdge, const ZIMFace* iFace, short iSide, const std::string& iName) {
  short orientation = 0;
  ZIMCrvParam low, high;
  const ZIMPCurve* pcurve = iEdge->GetPCurve(iFace, iSide, &orientation, &low, &high);
  ASSERT_NE(pcurve, nullptr) << iName;
  EXPECT_EQ(orientation, iEdge->GetOrientation() * iEdge->GetCurve()->GetOrientation(pcurve)) << iName;
  const std::optional<ZIMCrvParam> start = iEdge->GetParamOfPoint(iEdge->GetPoint(kSideStart), pcurve);
  const std::optional<ZIMCrvParam> end = iEdge->GetParamOfPoint(iEdge->GetPoint(kSideEnd), pcurve);
  ASSERT_TRUE(start && end) << iName;
  const ZIMCrvLimits limits(*start, *end);
  EXPECT_EQ(low, limits.GetLow()) << iName;
  EXPECT_EQ(high, limits.GetHigh()) << iName;
}

TEST(EdgePCurve, EndsAndDirectionAgreeWithTheGeneralTransferOnEverySample) {
  ZIMGeoFactory factory;
  std::vector<std::pair<std::string, ZIMBody*>> bodies;
  for (const SampleSolid& sample : GetSampleSolids()) bodies.emplace_back(sample.name, sample.build(&factory));
  bodies.emplace_back("raised cube", CreateRaisedCube(&factory));
  bodies.emplace_back("gapped prism", CreateGappedPrism(&factory, 5));
  int checked = 0;
  for (const auto& [name, body] : bodies) {
    for (const ZIMFace* face : body->GetFaces()) {
      for (const ZIMDomain* loop : face->GetBoundingDomains()) {
        for (int position = 1; position <= loop->GetNbCells(); ++position) {
          const auto* edge = static_cast<const ZIMEdge*>(loop->GetCell(position));
          if (!edge->GetStartVertex() || !edge->GetEndVertex()) continue;
          ExpectGeneralAnswer(edge, face, loop->GetUse(position).orientation, name);
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 100);
}

TEST(EdgePCurve, AnEndThatGainsItsOwnPairOnThePCurveIsReadThere) {
  ZIMGeoFactory factory;
  ZIMBody* body = CreateRaisedCube(&factory);
  const ZIMFace* face = *body->GetFaces().begin();
  const auto* edge = static_cast<const ZIMEdge*>(face->GetBoundingDomains().front()->GetCell(1));
  const short side = face->GetBoundingDomains().front()->GetUse(1).orientation;
  ZIMCrvParam low, high;
  ZIMPCurve* pcurve = edge->GetPCurve(face, side, nullptr, &low, &high);
  ASSERT_NE(pcurve, nullptr);
  // A point keeps its own parameter on a side of a gap; one a little way along stands for it here.
  ZIMPointOnEdgeCurve* start = edge->GetPoint(kSideStart);
  const ZIMCrvParam before = *edge->GetParamOfPoint(start, pcurve);
  const ZIMCrvParam moved = pcurve->CreateParam(before.GetValue() + 1e-3 * (high.GetValue() - low.GetValue()));
  start->AddPair(pcurve, moved);
  ZIMCrvParam lowAfter, highAfter;
  edge->GetPCurve(face, side, nullptr, &lowAfter, &highAfter);
  EXPECT_TRUE(lowAfter == moved || highAfter == moved);
  EXPECT_FALSE(lowAfter == before || highAfter == before);
}

/// A p-curve given to an edge on a closed curve, or a closed p-curve given to an arc, is followed from the middle to
/// each end of the edge, whatever turn of its own it starts on, whichever way it runs and however fast its parameter
/// turns: its member then gives the edge curve's points all along.
TEST(EdgePCurve, APCurveOnAClosedEdgeFollowsItRoundToBothEnds) {
  struct Case {
    double edgeStart;
    double curveStart;
    double edgeSpan = ZIM2PI;
    short sense = 1;
    double curveLength = 0;  ///< Of the added p-circle's limits; 0 for its angles.
    short edgeSide = 1;
  };
  for (const auto& [edgeStart, curveStart, edgeSpan, sense, curveLength, edgeSide] :
       {Case{0, 1.0}, Case{0, -2.5}, Case{2.0, 0.5}, Case{-1.0, 4.0}, Case{0, 0}, Case{1.5, 1.5},
        Case{0, 1.0, ZIM2PI, -1, ZIM2PI}, Case{2.0, -2.5, ZIM2PI, -1, 10}, Case{0.5, 4.0, ZIMPI, 1, 10},
        Case{-1.0, 2.0, 1.5 * ZIMPI, -1, ZIM2PI}, Case{3.0, 0, 0.5, 1, 40}, Case{0, 1.0, ZIM2PI, -1, 10, -1},
        Case{1.0, -2.0, ZIMPI, 1, ZIM2PI, -1}}) {
    const std::string name = std::to_string(edgeStart) + " " + std::to_string(curveStart) + " " +
                             std::to_string(edgeSpan) + " " + std::to_string(sense) + " " +
                             std::to_string(curveLength) + " " + std::to_string(edgeSide);
    ZIMGeoFactory factory;
    BodySketch sketch(&factory);
    ZIMSurface* plane = factory.CreatePlane(ZIMMathPlane());
    auto* edge =
        static_cast<ZIMEdge*>(sketch.AddArc(plane, {3, -2}, 7, edgeStart, edgeStart + edgeSpan, edgeSide).cell);
    ZIMPCurve* added = curveLength == 0
                           ? factory.CreatePCircle(7, {3, -2}, curveStart, curveStart + ZIM2PI, plane)
                           : factory.CreatePCircle(7, {3, -2}, curveStart, curveStart + ZIM2PI, plane,
                                                   ZIMCrvLimits(curveStart, curveStart + curveLength), sense);
    edge->AddPCurve(added, 0);

    const ZIMEdgeCurve* curve = edge->GetCurve();
    const ZIMEdgeCurve::Member* member = nullptr;
    for (const ZIMEdgeCurve::Member& each : curve->GetMembers()) {
      if (each.curve == added) member = &each;
    }
    ASSERT_NE(member, nullptr) << name;
    const ZIMCrvLimits limits = edge->GetLimits();
    for (int k = 0; k <= 8; ++k) {
      const double t = ZIMCrvParam(k / 8.0, limits).GetValue();
      const ZIMMathPoint onEdge = curve->GetMembers().front().curve->EvalPoint(t);
      EXPECT_LT(onEdge.DistanceTo(added->EvalPoint(member->map.Apply(t))), 1e-9) << name << " at " << k;
    }
  }
}

/// A use made with its p-curve is the use that AddEdge and then SetPCurve make: the same p-curve on each use of the
/// wall face, and the edge's curve holding each p-curve given. The floor's border along the y axis goes onto a wall
/// in the plane x = 0, once, or twice from one side (SetPCurve then gives the later p-curve to the earlier use), or
/// from both sides; or its last use goes into a loop that another wall face held with the earlier uses and hands over,
/// so that the earlier use from that side is the wall's too. Uses made together by AddEdges, from one face, are
/// those too; so are the uses of two of the floor's edges by a face on the floor's plane.
TEST(EdgePCurve, AUseMadeWithItsPCurveIsTheOneThatAddEdgeAndSetPCurveMake) {
  struct Row {
    const char* name;
    std::vector<short> sides;
    bool isLoopHanded = false;
    /// Each use is of the floor's last edge, or else of its edge at this place from the end (0 or 1), by a face on the
    /// floor's plane.
    std::vector<int> edges = {};
  };
  const Row rows[] = {{"once", {1}},
                      {"twice from one side", {1, 1}},
                      {"from both sides", {1, -1}},
                      {"twice from one side, the loop handed over", {1, 1}, true},
                      {"from both sides, the loop handed over", {1, -1}, true},
                      {"two edges", {1, 1}, false, {1, 0}},
                      {"two edges, the second twice", {1, -1, 1}, false, {1, 0, 0}}};
  enum class Way { kThenSetPCurve, kWithPCurve, kTogether };
  // For each use of the wall's loop, the rank of its p-curve among those given (-1 for none); then, for each p-curve,
  // whether the edge's curve holds it.
  const auto build = [](const Row& iRow, Way iWay) {
    const std::vector<short>& sides = iRow.sides;
    ZIMGeoFactory factory;
    BodySketch sketch(&factory);
    ZIMPlane* floor = factory.CreatePlane(ZIMMathPlane());
    ZIMPlane* wall = factory.CreatePlane(ZIMMathPlane(ZIMMathPoint(), ZIMMathVector(0, 1, 0), ZIMMathVector(0, 0, 1)));
    const BodySketch::Loop border = sketch.AddPolygon(floor, {{0, 0}, {4, 0}, {4, 3}, {0, 3}});
    sketch.AddFace(floor, {border});
    const auto edgeOf = [&](std::size_t iUse) {
      const int fromEnd = iUse < iRow.edges.size() ? iRow.edges[iUse] : 0;
      return static_cast<ZIMEdge*>(border[border.size() - 1 - fromEnd].cell);
    };
    ZIMBody* body = sketch.GetBody();
    ZIMFace* face = body->CreateFace();
    ZIMPlane* surface = iRow.edges.empty() ? wall : floor;
    face->SetSurface(surface, 1);
    ZIMFace* holder = face;
    if (iRow.isLoopHanded) {
      holder = body->CreateFace();
      holder->SetSurface(surface, 1);
    }
    ZIMLoop* loop = body->CreateLoop(ZIMLocation::kOuter);
    holder->AddLoop(loop);
    std::vector<ZIMPCurve*> given;
    std::vector<ZIMOrientedCell> together;
    for (std::size_t use = 0; use < sides.size(); ++use) {
      ZIMFace* user = use + 1 < sides.size() ? holder : face;
      ZIMEdge* edge = edgeOf(use);
      const bool isLast = use >= iRow.edges.size() || iRow.edges[use] == 0;
      if (surface == wall)
        given.push_back(factory.CreatePLine({3, 0}, {0, 0}, wall));
      else
        given.push_back(isLast ? factory.CreatePLine({0, 3}, {0, 0}, floor)
                               : factory.CreatePLine({4, 3}, {0, 3}, floor));
      if (iWay == Way::kTogether) {
        together.push_back({edge, sides[use], given.back()});
      } else if (iWay == Way::kWithPCurve) {
        user->AddEdge(edge, sides[use], loop, given.back());
      } else {
        user->AddEdge(edge, sides[use], loop);
        edge->SetPCurve(user, sides[use], given.back());
      }
    }
    if (iWay == Way::kTogether) face->AddEdges(loop, together);
    EXPECT_EQ(loop->GetFace(), face);
    std::vector<int> ranks;
    for (int position = 1; position <= loop->GetNbCells(); ++position) {
      const auto held = std::ranges::find(given, loop->GetUse(position).pcurve);
      ranks.push_back(held == given.end() ? -1 : static_cast<int>(held - given.begin()));
    }
    for (std::size_t use = 0; use < given.size(); ++use)
      ranks.push_back(edgeOf(use)->GetCurve()->IsContaining(given[use]) ? 1 : 0);
    return ranks;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<int> separate = build(row, Way::kThenSetPCurve);
    EXPECT_EQ(build(row, Way::kWithPCurve), separate);
    if (!row.isLoopHanded) {
      EXPECT_EQ(build(row, Way::kTogether), separate);
    }
    EXPECT_EQ(separate.size(), 2 * row.sides.size());
  }
}

/// Uses made together fail where AddEdge on each in turn would: an edge of another factory is refused after the uses
/// before it were made, each with its p-curve taken in by its edge's curve.
TEST(EdgePCurve, UsesMadeTogetherStopWhereAddEdgeInTurnWould) {
  ZIMGeoFactory factory, other;
  BodySketch sketch(&factory), otherSketch(&other);
  ZIMPlane* floor = factory.CreatePlane(ZIMMathPlane());
  ZIMPlane* otherFloor = other.CreatePlane(ZIMMathPlane());
  const BodySketch::Loop border = sketch.AddPolygon(floor, {{0, 0}, {4, 0}, {4, 3}, {0, 3}});
  const BodySketch::Loop foreign = otherSketch.AddPolygon(otherFloor, {{0, 0}, {4, 0}, {4, 3}, {0, 3}});
  ZIMBody* body = sketch.GetBody();
  ZIMFace* face = body->CreateFace();
  face->SetSurface(floor, 1);
  ZIMLoop* loop = body->CreateLoop(ZIMLocation::kOuter);
  face->AddLoop(loop);
  auto* edge = static_cast<ZIMEdge*>(border.back().cell);
  ZIMPCurve* pcurve = factory.CreatePLine({0, 3}, {0, 0}, floor);
  const std::vector<ZIMOrientedCell> uses = {{edge, 1, pcurve},
                                             {foreign.back().cell, 1, other.CreatePLine({0, 3}, {0, 0}, otherFloor)}};
  EXPECT_THROW(face->AddEdges(loop, uses), ZIMTopObjInputError);
  ASSERT_EQ(loop->GetNbCells(), 1);
  EXPECT_EQ(loop->GetUse(1).cell, edge);
  EXPECT_EQ(loop->GetUse(1).pcurve, pcurve);
  EXPECT_TRUE(edge->GetCurve()->IsContaining(pcurve));
}

}  // namespace
