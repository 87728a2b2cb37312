/*
 * Intersects pairs of bodies and checks that crossings come back as vertex domains and overlaps as
 * a wire. A table drives the main test: each row builds its operands in its own factory, runs the
 * operator, then sorts the domains of the result into wires, whose edge lengths are summed, and
 * vertices, whose points are compared in order. LiesOn ties each resulting cell back to both
 * operands through its supports. Snapshots taken before the run show that the operands are left as
 * they were. A second test covers the refusal of two shells.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMTopIntersect.h"
#include "topops/body_builders.h"

namespace {

/// Whether the cell rests on a cell of that body.
bool LiesOn(ZIMGeoFactory& ioFactory, const ZIMCell* iCell, const ZIMBody* iBody) {
  ZIMListPtrZIMCell hosts;
  ZIMTopologicalOperator(&ioFactory, ZIMTopData()).GetAllCellSupports(iCell, hosts, true);
  // One host in the body is enough, since a cell may rest on cells of several bodies. A cell
  // without hosts gives false.
  for (const ZIMCell* host : hosts)
    if (host->IsInBody(iBody)) return true;
  return false;
}

TEST(TopIntersect, GivesAVertexPerCrossingAndAWirePerOverlap) {
  struct Row {
    std::string name;
    std::vector<ZIMMathPoint> first;
    std::vector<ZIMMathPoint> second;  ///< Empty for the box [0, 100] x [0, 60] x [0, 40].
    std::vector<ZIMMathPoint> points;  ///< The vertex domains expected, in order.
    double overlapLength;              ///< Of the one wire expected; 0 for none.
  };
  // The overlap of [0, 10] and [4, 20] is [4, 10], hence the length 6. The segment through the box
  // enters at z = 0 and leaves at z = 40, so its points follow the direction of the first operand.
  // A crossing at an existing vertex still gives one point, not one per adjacent edge.
  const Row rows[] = {
      {"two segments crossing", {{0, 0, 0}, {10, 10, 0}}, {{0, 10, 0}, {10, 0, 0}}, {{5, 5, 0}}, 0},
      {"a crossing at an inner vertex", {{0, 0, 0}, {5, 5, 0}, {10, 10, 0}}, {{0, 10, 0}, {10, 0, 0}}, {{5, 5, 0}}, 0},
      {"ends that touch", {{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}, {{10, 0, 0}}, 0},
      {"segments along each other", {{0, 0, 0}, {10, 0, 0}}, {{4, 0, 0}, {20, 0, 0}}, {}, 6},
      {"parallel segments apart", {{0, 0, 0}, {10, 0, 0}}, {{0, 1, 0}, {10, 1, 0}}, {}, 0},
      {"a segment through a box", {{50, 30, -10}, {50, 30, 50}}, {}, {{50, 30, 0}, {50, 30, 40}}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Active cuttings are counted per factory, so a new one for each row keeps the rows from
    // affecting each other.
    ZIMGeoFactory factory;
    ZIMBody* first = ZIMCreatePolyline(&factory, row.first);
    ZIMBody* second =
        row.second.empty() ? ZIMCreateBox(&factory, 100, 60, 40) : ZIMCreatePolyline(&factory, row.second);
    // Has to be taken before the operator is created and run, or a change to an operand would go
    // unnoticed.
    const BodySnapshot firstBefore(first), secondBefore(second);

    std::unique_ptr<ZIMTopIntersect> intersect = ZIMCreateTopIntersect(&factory, ZIMTopData(), first, second);
    ASSERT_TRUE(intersect);
    EXPECT_EQ(intersect->Run(), 0);
    ZIMBody* result = intersect->GetResult();
    ASSERT_TRUE(result);
    EXPECT_TRUE(firstBefore.IsUnchanged());
    EXPECT_TRUE(secondBefore.IsUnchanged());
    // The cells rest on the operands by dormant records only: nothing waits to cut them.
    EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&factory), 0);
    // The checker refuses an empty body, which is the answer when nothing meets.
    if (result->GetNbDomains() > 0) {
      EXPECT_TRUE(IsValidOpenBody(result));
    }

    std::vector<ZIMMathPoint> points;
    double overlapLength = 0;
    int nbWires = 0;
    // Domains count from 1, and the last index is included.
    for (int index = 1; index <= result->GetNbDomains(); ++index) {
      ZIMDomain* domain = result->GetDomain(index);
      if (auto* wire = dynamic_cast<ZIMWire*>(domain)) {
        ++nbWires;
        for (ZIMEdge* edge : wire->GetEdges()) {
          overlapLength += edge->GetLength();
          EXPECT_TRUE(LiesOn(factory, edge, first));
          EXPECT_TRUE(LiesOn(factory, edge, second));
        }
        continue;
      }
      // Whatever is not a wire has to be a lone vertex. A failed ASSERT leaves the whole test, so
      // later rows are not run.
      ASSERT_EQ(domain->GetDimension(), 0);
      ZIMVertex* vertex = domain->GetVertices().First();
      points.push_back(vertex->GetMathPoint());
      EXPECT_TRUE(LiesOn(factory, vertex, first));
      EXPECT_TRUE(LiesOn(factory, vertex, second));
    }
    EXPECT_EQ(nbWires, row.overlapLength > 0 ? 1 : 0);
    EXPECT_NEAR(overlapLength, row.overlapLength, 1e-9);
    // Ends the test on a mismatch, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(points.size(), row.points.size());
    for (std::size_t index = 0; index < points.size(); ++index)
      EXPECT_LE(points[index].DistanceTo(row.points[index]), 1e-9) << "point " << index;
  }
}

TEST(TopIntersect, RefusesTwoShells) {
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 10, 10, 10);
  ZIMBody* other = ZIMCreateBox(&factory, 20, 5, 5);
  std::unique_ptr<ZIMTopIntersect> intersect = ZIMCreateTopIntersect(&factory, ZIMTopData(), box, other);
  // Creation succeeds even for two shells; the refusal comes from Run. The input is refused for
  // its kind, whatever the two boxes have in common.
  ASSERT_TRUE(intersect);
  EXPECT_THROW(intersect->Run(), ZIMQRXInputError);
}

}  // namespace
