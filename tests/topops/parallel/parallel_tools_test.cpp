/*
 * Checks helpers for wires and the faces under them: joining wires into chains, finding the faces
 * that hold an edge or a point, cutting a wire at its corners, and reading its ends. The tests
 * build polylines or a box in a factory, call a helper and compare the outcome with known
 * coordinates. The lookup of faces under an edge first needs the lay-down operator, which ties the
 * edge to the box. List indices, domains and edge positions count from 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurface.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMLayDownOperator.h"
#include "topops/ZIMTopVertex.h"
#include "topops/body_builders.h"
#include "topops/parallel/ZIMTopAssemble.h"
#include "topops/parallel/ZIMWireAnalysis.h"
#include "topops/parallel/parallel_utilities.h"

namespace {

// Gives null when the first domain is not a wire.
ZIMWire* FirstWire(const ZIMBody* iBody) { return dynamic_cast<ZIMWire*>(iBody->GetDomain(1)); }

/// The body laid on the carrier.
ZIMBody* LaidOn(ZIMGeoFactory& ioFactory, ZIMBody* iBody, ZIMBody* iCarrier) {
  std::unique_ptr<ZIMLayDownOperator> layDown = ZIMCreateTopLayDown(&ioFactory, ZIMTopData(), iBody, iCarrier);
  layDown->Run();
  // The operator is destroyed on return, while the caller goes on using the body. The result is
  // null when nothing could be laid, so the caller has to check it.
  return layDown->GetResult();
}

TEST(TopAssemble, JoinsEndsWithinTheToleranceIntoWiresDirectedLikeTheFirstBody) {
  struct Row {
    std::string name;
    std::vector<std::vector<ZIMMathPoint>> pieces;
    int nbWires;
    int nbEdgesOfFirst;
    ZIMMathPoint firstStart, firstEnd;
  };
  // The rows bracket the resolution instead of setting it: ends 4e-4 apart are joined into one
  // wire of 2 edges, ends 0.01 apart stay in two wires. At the branch three ends meet in (10, 0,
  // 0), so no pair is the obvious one to join and the 3 pieces stay apart. Where the second body
  // runs backwards or comes first in the chain, the wire still goes from x = 0 to x = 20, because
  // the first body runs along +x.
  const Row rows[] = {
      {"a gap below the resolution",
       {{{0, 0, 0}, {10, 0, 0}}, {{10, 4e-4, 0}, {20, 0, 0}}},
       1,
       2,
       {0, 0, 0},
       {20, 0, 0}},
      {"the second backwards", {{{0, 0, 0}, {10, 0, 0}}, {{20, 0, 0}, {10, 4e-4, 0}}}, 1, 2, {0, 0, 0}, {20, 0, 0}},
      {"the first follows the second",
       {{{10, 0, 0}, {20, 0, 0}}, {{0, 0, 0}, {10, 0, 0}}},
       1,
       2,
       {0, 0, 0},
       {20, 0, 0}},
      {"a gap above it", {{{0, 0, 0}, {10, 0, 0}}, {{10, 0.01, 0}, {20, 0, 0}}}, 2, 1, {0, 0, 0}, {10, 0, 0}},
      {"a branch",
       {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}},
       3,
       1,
       {0, 0, 0},
       {10, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZIMGeoFactory factory;
    ZIMListPtrZIMBody bodies;
    std::vector<BodySnapshot> before;
    for (const auto& points : row.pieces) bodies.Append(ZIMCreatePolyline(&factory, points));
    for (ZIMBody* body : bodies) before.emplace_back(body);
    ZIMQRXJournalList journal;
    std::unique_ptr<ZIMTopAssemble> assemble = ZIMCreateTopAssemble(&factory, ZIMTopData(nullptr, &journal), bodies);
    ASSERT_TRUE(assemble);
    EXPECT_EQ(assemble->Run(), 0);
    ZIMBody* result = assemble->GetResult();
    ASSERT_TRUE(result);
    EXPECT_TRUE(IsValidOpenBody(result));
    for (const BodySnapshot& snapshot : before) EXPECT_TRUE(snapshot.IsUnchanged());
    ASSERT_EQ(result->GetNbDomains(), row.nbWires);
    ZIMWire* wire = FirstWire(result);
    ASSERT_TRUE(wire);
    EXPECT_EQ(wire->GetNbCells(), row.nbEdgesOfFirst);
    ZIMVertex* start = nullptr;
    ZIMVertex* end = nullptr;
    wire->GetExtremities(start, end);
    ASSERT_TRUE(start && end);
    // The first body's direction, wherever the chain starts.
    EXPECT_LT(start->GetMathPoint().DistanceTo(row.firstStart), 1e-3);
    EXPECT_LT(end->GetMathPoint().DistanceTo(row.firstEnd), 1e-3);
    // A vertex that another took in has it as its image.
    for (ZIMBody* body : bodies) {
      for (ZIMVertex* vertex : body->GetVertices()) {
        // A vertex that is itself in the result needs no image. Any other must have exactly one,
        // and that one must be in the result.
        if (result->GetVertices().Contains(vertex)) continue;
        ZIMListPtrZIMGeometry images;
        journal.FindLasts(vertex, images);
        ASSERT_EQ(images.Size(), 1);
        auto* image = dynamic_cast<ZIMVertex*>(images.First());
        ASSERT_TRUE(image && result->GetVertices().Contains(image));
        // Joining may move a vertex by the gap, here 4e-4, which 1e-3 lets pass; an image at the
        // other end of a piece would be 10 away.
        EXPECT_LT(image->GetMathPoint().DistanceTo(vertex->GetMathPoint()), 1e-3);
      }
    }
    // An edge whose end moved is a copy, reported as the image of the edge it copies.
    for (ZIMBody* body : bodies) {
      for (ZIMEdge* edge : body->GetEdges()) {
        ZIMListPtrZIMGeometry images;
        journal.FindLasts(edge, images);
        // An edge taken over as it was is skipped. Where the gap is closed, (10, 0, 0) and (10,
        // 4e-4, 0) become one vertex while the inputs stay unchanged, so at least one of the two
        // edges has to be a copy.
        if (result->GetEdges().Contains(edge)) continue;
        ASSERT_EQ(images.Size(), 1);
        EXPECT_TRUE(result->GetEdges().Contains(dynamic_cast<ZIMEdge*>(images.First())));
      }
    }
  }
}

// A surface's normal may point into the box or out of it, so each face comes with a sign that
// turns it into the matter normal. Checking the product keeps the test independent of how the
// box's surfaces are directed.
TEST(FindFacesSupport, GivesTheFacesUnderALaidEdgeWithTheSignFromSurfaceToMatterNormal) {
  struct Row {
    std::string name;
    ZIMMathPoint from, to;
    std::vector<ZIMMathVector> outwardNormals;  ///< of the faces expected, in any order
  };
  // The box [0, 100] x [0, 60] x [0, 40].
  const Row rows[] = {
      {"across the top", {10, 30, 40}, {90, 30, 40}, {{0, 0, 1}}},
      {"along the top's front edge", {10, 0, 40}, {90, 0, 40}, {{0, 0, 1}, {0, -1, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZIMGeoFactory factory;
    ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
    ZIMBody* laid = LaidOn(factory, ZIMCreatePolyline(&factory, {row.from, row.to}), box);
    ASSERT_TRUE(laid);
    ZIMEdge* edge = laid->GetEdges().First();
    ZIMListPtrZIMCell faces;
    ZIMListPtrZIMGeometry geometries;
    ZIMRawCollint onEdge, toMatter;
    FindFacesSupport(edge, box, box->GetFirstShell(), faces, geometries, onEdge, toMatter);
    ASSERT_EQ(faces.Size(), static_cast<int>(row.outwardNormals.size()));
    // The loop reads both lists with the same index, so their sizes must agree first.
    ASSERT_EQ(toMatter.Size(), faces.Size());
    const ZIMMathPoint middle = edge->EvalPoint(ZIMCrvParam(0.5, edge->GetLimits()));
    for (int index = 1; index <= faces.Size(); ++index) {
      ZIMFace* face = dynamic_cast<ZIMFace*>(faces[index]);
      ASSERT_TRUE(face);
      ZIMSurParam param;
      int found = 0;
      // The search gets this face alone, so the parameter belongs to its surface and the only
      // position it can report is 1. It takes a vertex and not a point, hence the one made at the
      // middle of the edge.
      ZIMSearchPointOnFaces(&factory, ZIMTopData(), {face},
                            ZIMCreateVertex(&factory, ZIMTopData(), middle)->GetVertices().First(), param, found);
      ASSERT_EQ(found, 1);
      // The matter normal points into the box: against the outward normal of one of the faces expected.
      const ZIMMathVector matter = face->GetSurface()->EvalNormal(param)->AsVector() * toMatter[index];
      bool matches = false;
      // For the top, the outward normal (0, 0, 1) and the matter normal (0, 0, -1) give -1. The
      // front's normal is at right angles to that and gives 0, so one face cannot pass for the
      // other.
      for (const ZIMMathVector& outward : row.outwardNormals) matches = matches || Dot(matter, outward) < -0.99;
      EXPECT_TRUE(matches);
    }
  }
}

TEST(SearchPointOnFaces, FindsTheFaceThatHoldsAPointAndTheEdgeOnItsBorder) {
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  const ZIMListPtrZIMFace faces = box->GetFaces();
  struct Row {
    ZIMMathPoint point;
    bool found;
    bool onBorder;
  };
  for (const Row& row :
       {Row{{50, 30, 40}, true, false}, Row{{50, 0, 40}, true, true}, Row{{50, 30, 41}, false, false}}) {
    ZIMVertex* vertex = ZIMCreateVertex(&factory, ZIMTopData(), row.point)->GetVertices().First();
    ZIMSurParam param;
    // Starts at a value that is no position: positions count from 1, so only an index above 0
    // means that a face was found and that the parameter may be read.
    int index = -1;
    ZIMCrvParam onEdge;
    ZIMEdge* edge = nullptr;
    ZIMSearchPointOnFaces(&factory, ZIMTopData(), faces, vertex, param, index, &onEdge, &edge);
    EXPECT_EQ(index > 0, row.found);
    if (!row.found) continue;
    EXPECT_LT(faces[index]->GetSurface()->EvalPoint(param).DistanceTo(row.point), 1e-6);
    // The edge starts as null and must stay so for (50, 30, 40), inside the top. The parameter on
    // the edge is read only when there is an edge.
    EXPECT_EQ(edge != nullptr, row.onBorder);
    if (edge) {
      EXPECT_LT(edge->EvalPoint(onEdge).DistanceTo(row.point), 1e-6);
    }
  }
}

TEST(WireAnalysis, TellsCornersFromTangentContinuity) {
  struct Row {
    std::string name;
    std::vector<ZIMMathPoint> points;
    double angle;
    bool isG1;
    int nbPieces;
  };
  // The angle is in radians. The bend of 0.02 over 10 turns by about 0.002, which is within 0.0087
  // but beyond 0.001, so the same points give 1 piece or 2. The closed square also turns where it
  // closes, which makes 4 corners and 4 pieces.
  const Row rows[] = {
      {"straight on", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, 0.0087, true, 1},
      {"a right angle", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 0.0087, false, 2},
      {"a bend within the angle", {{0, 0, 0}, {10, 0, 0}, {20, 0.02, 0}}, 0.0087, true, 1},
      {"the same bend beyond a finer angle", {{0, 0, 0}, {10, 0, 0}, {20, 0.02, 0}}, 0.001, false, 2},
      {"a closed square", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, 0.0087, false, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZIMGeoFactory factory;
    ZIMBody* polyline = ZIMCreatePolyline(&factory, row.points);
    const ZIMWireAnalysis analysis(FirstWire(polyline));
    EXPECT_EQ(analysis.IsG1(row.angle), row.isG1);
    ZIMBody* pieces = analysis.SplitWireToG1Wires(&factory, row.angle);
    ASSERT_TRUE(pieces);
    EXPECT_EQ(pieces->GetNbDomains(), row.nbPieces);
    int nbEdges = 0;
    for (int index = 1; index <= pieces->GetNbDomains(); ++index) nbEdges += pieces->GetDomain(index)->GetNbCells();
    // No edge is lost or doubled: the square's 4 edges come back as 4 wires of 1, the straight
    // line's 2 as one wire of 2.
    EXPECT_EQ(nbEdges, FirstWire(polyline)->GetNbCells());
  }
}

TEST(WireEnds, GiveThePointAndTheTangentAlongTheWire) {
  struct Row {
    std::string name;
    bool inverted;
    ZIMMathPoint start, end;
    ZIMMathVector startTangent, endTangent;
  };
  const Row rows[] = {
      {"as made", false, {0, 0, 0}, {10, 10, 0}, {1, 0, 0}, {0, 1, 0}},
      {"travelled backwards", true, {10, 10, 0}, {0, 0, 0}, {0, -1, 0}, {-1, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZIMGeoFactory factory;
    ZIMBody* made = ZIMCreatePolyline(&factory, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    ZIMBody* polyline = made;
    if (row.inverted) {
      // The same edges, each travelled against its own direction.
      polyline = factory.CreateBody();
      ZIMWire* wire = polyline->CreateWire();
      // The last edge goes in first, since the way back starts at (10, 10, 0). Edge 2 was made
      // along +y, so with -1 its tangent is (0, -1, 0); edge 1 was made along +x and gives (-1, 0,
      // 0).
      wire->AddCell(FirstWire(made)->GetEdge(2), -1);
      wire->AddCell(FirstWire(made)->GetEdge(1), -1);
      polyline->AddDomain(wire);
    }
    ZIMMathPoint start, end;
    // 1 asks for the start of the travel and 2 for its end, whatever the edges' own directions.
    ASSERT_TRUE(GetMathWireExtremity(FirstWire(polyline), 1, start));
    ASSERT_TRUE(GetMathWireExtremity(FirstWire(polyline), 2, end));
    EXPECT_LT(start.DistanceTo(row.start), 1e-9);
    EXPECT_LT(end.DistanceTo(row.end), 1e-9);
    ZIMMathVector startTangent, endTangent;
    ZIMEdge* startEdge = nullptr;
    ZIMEdge* endEdge = nullptr;
    // Both tangents follow the travel, so the one at the start points into the wire and the one at
    // the end points out of it.
    ASSERT_TRUE(GetMathWireTangent(polyline, 1, startTangent, startEdge));
    ASSERT_TRUE(GetMathWireTangent(polyline, 2, endTangent, endEdge));
    EXPECT_LT((startTangent - row.startTangent).Norm(), 1e-9);
    EXPECT_LT((endTangent - row.endTangent).Norm(), 1e-9);
    // Positions follow the travel too: in the inverted row, edge 1 here is edge 2 of the wire
    // first made.
    EXPECT_EQ(startEdge, FirstWire(polyline)->GetEdge(1));
    EXPECT_EQ(endEdge, FirstWire(polyline)->GetEdge(2));
  }
}

}  // namespace
