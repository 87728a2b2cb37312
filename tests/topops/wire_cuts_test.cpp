// Wires made from curves, cut at points, split into the part before or after a point, and copied.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMCircle.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathAxis.h"
#include "math/constants.h"
#include "support/body_checks.h"
#include "support/wire_measures.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMHybDisconnect.h"
#include "topops/ZIMTopDuplicateDomains.h"
#include "topops/ZIMTopSplitEdge.h"
#include "topops/ZIMTopSplitWire.h"
#include "topops/ZIMTopVertex.h"
#include "topops/ZIMTopWire.h"
#include "topops/body_builders.h"

namespace {

constexpr double kAccuracy = 1e-9;

/// Three sides of the square [0, 10]^2, from the origin along x, up, and back along -x.
class WireCuts : public testing::Test {
 protected:
  // Makes a separate body with a single vertex, the form in which the operators here take a point.
  ZIMBody* Point(const ZIMMathPoint& iAt) { return ZIMCreateVertex(&_Factory, ZIMTopData(&_Config), iAt); }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  // Declared after the factory that builds it and before the snapshot, which needs the finished
  // wire.
  ZIMBody* _Wire = ZIMCreatePolyline(&_Factory, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  BodySnapshot _Snapshot{_Wire};
};

TEST_F(WireCuts, DisconnectionInsertsVerticesAtThePoints) {
  ZIMBody* points = _Factory.CreateBody();
  for (const ZIMMathPoint& at : {ZIMMathPoint(5, 0, 0), ZIMMathPoint(10, 7, 0), ZIMMathPoint(10, 10, 0)}) {
    // The operator takes one body of points, so the vertex domains of the three bodies are
    // gathered in it.
    points->AddDomain(Point(at)->GetDomain(1));
  }
  std::unique_ptr<ZIMHybDisconnect> disconnection =
      ZIMCreateTopDisconnectWire(&_Factory, ZIMTopData(&_Config), _Wire, points);
  disconnection->Run();
  ZIMBody* cut = disconnection->GetResult();
  const ZIMWire* wire = FirstWire(cut);
  ASSERT_NE(wire, nullptr);
  EXPECT_TRUE(IsValidOpenBody(cut));
  // Two edges are split; the point on a vertex splits nothing.
  EXPECT_EQ(wire->GetNbCells(), 5);
  EXPECT_NEAR(WireLength(wire), 30, kAccuracy);
  // The point on the corner has a corresponding vertex too, although it cuts nothing: there it is
  // the vertex already in the wire.
  for (ZIMVertex* cutter : points->GetVertices()) {
    const ZIMVertex* vertex = disconnection->GetCorrespondingCell(cutter);
    ASSERT_NE(vertex, nullptr);
    EXPECT_GE(wire->GetVertexIndex(vertex), 1);
    EXPECT_NEAR(vertex->GetMathPoint().DistanceTo(cutter->GetMathPoint()), 0, kAccuracy);
  }
  EXPECT_TRUE(_Snapshot.IsUnchanged());
}

TEST_F(WireCuts, SplitKeepsThePartBeforeOrAfterThePoint) {
  struct Case {
    ZIMMathPoint at;
    ZIMHybSelectionMode mode;
    std::optional<double> length;  // none when nothing is kept
  };
  using enum ZIMHybSelectionMode;
  // The wire is 30 long, and (5, 0, 0) lies 5 from its start, so the parts are 5 and 25 long. At
  // the corner (10, 0, 0) they are 10 and 20. Nothing comes before the start or after the end, and
  // (5, 5, 0) is off the wire, 5 away from the nearest sides.
  const std::vector<Case> cases{
      {{5, 0, 0}, kAfter, 25},
      {{5, 0, 0}, kBefore, 5},
      {{10, 0, 0}, kAfterToo, 20},
      {{10, 0, 0}, kBeforeToo, 10},
      {{0, 0, 0}, kBefore, std::nullopt},
      {{0, 0, 0}, kAfter, 30},
      {{0, 10, 0}, kAfter, std::nullopt},
      {{5, 5, 0}, kAfter, std::nullopt},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << row.at << " mode " << static_cast<int>(row.mode));
    std::unique_ptr<ZIMTopSplitWire> split =
        ZIMCreateTopSplitWire(&_Factory, ZIMTopData(&_Config), _Wire, Point(row.at), row.mode);
    split->Run();
    ZIMBody* part = split->GetResult();
    // Keeping nothing is no error: Run returns normally and the result is null.
    if (!row.length) {
      EXPECT_EQ(part, nullptr);
      continue;
    }
    const ZIMWire* wire = FirstWire(part);
    ASSERT_NE(wire, nullptr);
    EXPECT_TRUE(IsValidOpenBody(part));
    EXPECT_NEAR(WireLength(wire), *row.length, kAccuracy);
    // The part keeps the wire's direction.
    const std::optional<WireEnds> ends = EndsOf(wire);
    ASSERT_TRUE(ends);
    // A part after the point has to start there, and a part before it has to end there. Checking
    // that end also catches a part that has the right length but is reversed.
    const bool isAfter = row.mode == kAfter || row.mode == kAfterToo;
    EXPECT_NEAR((isAfter ? ends->start : ends->end).DistanceTo(row.at), 0, kAccuracy);
  }
  EXPECT_TRUE(_Snapshot.IsUnchanged());
}

TEST_F(WireCuts, SplitEdgeCutsAtTheInnerParametersIntoANewBodyOrInPlace) {
  // Edges count from 1, so this is the side going up from (10, 0, 0) to (10, 10, 0).
  ZIMEdge* side = FirstWire(_Wire)->GetEdge(2);
  const ZIMCrvLimits limits = side->GetLimits();
  // Out of order, with an end of the edge that splits nothing.
  const std::vector<ZIMCrvParam> params{ZIMCrvParam(0.7, limits), limits.GetHigh(), ZIMCrvParam(0.3, limits)};
  // The last argument chooses between a new body (false) and a change in place (true).
  ZIMBody* split = ZIMTopSplitEdge(&_Factory, _Wire, side, params, ZIMTopData(&_Config), false);
  ASSERT_TRUE(split && split != _Wire);
  EXPECT_TRUE(_Snapshot.IsUnchanged());
  const ZIMWire* wire = FirstWire(split);
  ASSERT_NE(wire, nullptr);
  // Two of the three parameters are inside the edge, so its one edge becomes three: 3 + 2 = 5.
  EXPECT_EQ(wire->GetNbCells(), 5);
  // Vertices count from 0 at the start of the wire. Ratio 0.3 comes first although it was given
  // last, so the cuts follow the edge and not the list.
  EXPECT_NEAR(wire->GetVertex(2)->GetMathPoint().DistanceTo({10, 3, 0}), 0, kAccuracy);
  EXPECT_NEAR(wire->GetVertex(3)->GetMathPoint().DistanceTo({10, 7, 0}), 0, kAccuracy);

  // The middle piece is the new body's own: in place, it is split there.
  ZIMEdge* middle = wire->GetEdge(3);
  // The middle piece runs from y = 3 to y = 7, so its ratio 0.5 is y = 5. In place, the body
  // returned is the one passed in.
  EXPECT_EQ(ZIMTopSplitEdge(&_Factory, split, middle, std::vector{ZIMCrvParam(0.5, middle->GetLimits())},
                            ZIMTopData(&_Config), true),
            split);
  EXPECT_TRUE(IsValidOpenBody(split));
  // The wire pointer from before the split is still used here, and it has to show the sixth edge.
  ASSERT_EQ(wire->GetNbCells(), 6);
  // The new vertex takes index 3, which belonged to y = 7 until now.
  EXPECT_NEAR(wire->GetVertex(3)->GetMathPoint().DistanceTo({10, 5, 0}), 0, kAccuracy);
  EXPECT_NEAR(WireLength(wire), 30, kAccuracy);
}

TEST_F(WireCuts, WholeCircleMakesAClosedWireOfTwoEdgesAndCopiesRunEitherWay) {
  ZIMCircle* circle = _Factory.CreateCircle(5, ZIMMathAxis({0, 0, 0}, {1, 0, 0}, {0, 1, 0}).GetPlane());
  // Curves, limits and orientations are parallel lists with one entry per curve. The full limits
  // of the circle make the wire close on itself.
  ZIMBody* ring = ZIMCreateWire(&_Factory, ZIMTopData(&_Config), {circle}, {circle->GetLimits()}, {1});
  const ZIMWire* wire = FirstWire(ring);
  ASSERT_NE(wire, nullptr);
  EXPECT_TRUE(wire->IsClosed());
  EXPECT_EQ(wire->GetNbCells(), 2);
  // The circumference is 2 * pi * 5.
  EXPECT_NEAR(WireLength(wire), 10 * ZIMPI, 1e-6);
  EXPECT_TRUE(IsValidOpenBody(ring));

  // A reversed copy of the square's sides: new cells, the same length, the ends exchanged.
  ZIMBody* copy = _Factory.CreateBody();
  ZIMListPtrZIMDomain domains;
  // The final true asks for the reversed direction. The copied domains go into the body given and
  // are also listed in the domains argument.
  ZIMCreateTopToolsDuplicateDomains(_Wire, 1, ZIMLocation::kFull, domains, ZIMTopData(&_Config), copy, true);
  const ZIMWire* reversed = FirstWire(copy);
  ASSERT_NE(reversed, nullptr);
  EXPECT_EQ(domains.Size(), 1);
  EXPECT_NEAR(WireLength(reversed), 30, kAccuracy);
  // Shows that the copy has edges of its own and doesn't share those of the source wire.
  EXPECT_FALSE(FirstWire(_Wire)->Contains(reversed->GetEdge(1)));
  const std::optional<WireEnds> ends = EndsOf(reversed);
  ASSERT_TRUE(ends);
  // The source runs from (0, 0, 0) to (0, 10, 0). Comparing the ends is what shows the reversal,
  // since the length is the same both ways.
  EXPECT_NEAR(ends->start.DistanceTo({0, 10, 0}), 0, kAccuracy);
  EXPECT_NEAR(ends->end.DistanceTo({0, 0, 0}), 0, kAccuracy);
  EXPECT_TRUE(IsValidOpenBody(copy));
  EXPECT_TRUE(_Snapshot.IsUnchanged());
}

}  // namespace
