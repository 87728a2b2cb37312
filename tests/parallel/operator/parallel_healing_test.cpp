/*
 * Checks how healing splits raw parallel wires where consecutive runs do not meet, and how the
 * start and end statuses follow the split. A raw body is built from runs of points, and each list
 * gets one status per raw wire. Healing then updates the body pointer and both lists in place,
 * leaving one status per healed wire in wire order. Two further cases cover a body without wires
 * and a null parallel.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "parallel/operator/parallel_ribbon_run.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMTopVertex.h"
#include "topops/body_builders.h"

namespace {

/// One raw wire: its runs of edges, each run joined end to end, and its own start and end statuses.
struct RawWire {
  // A break lies between two runs whose facing ends differ, as from (10, 0, 0) to (10, 1, 0). A
  // single run gives a sound wire.
  std::vector<std::vector<ZIMMathPoint>> runs;
  int start;
  int end;
};

/// A raw parallel whose wires may break between runs.
ZIMBody* CreateRawParallel(ZIMGeoFactory& ioFactory, const std::vector<RawWire>& iWires) {
  ZIMBody* parallel = ioFactory.CreateBody();
  for (const RawWire& raw : iWires) {
    ZIMWire* wire = parallel->CreateWire();
    for (const auto& points : raw.runs) {
      // Each run comes from its own polyline body, so two runs share no vertex.
      ZIMBody* run = ZIMCreatePolyline(&ioFactory, points);
      const auto* runWire = dynamic_cast<ZIMWire*>(run->GetDomain(1));
      for (int position = 1; position <= runWire->GetNbCells(); ++position)
        wire->AddCell(runWire->GetEdge(position), 1);
    }
    // All runs of a raw wire go into one domain, so a wire in two pieces counts as one domain
    // before healing and two after.
    parallel->AddDomain(wire);
  }
  return parallel;
}

// Copies the list into a vector, which gtest can compare and print.
std::vector<int> Values(const ZIMRawCollint& iList) { return {iList.begin(), iList.end()}; }

TEST(HealParallelWires, GivesEachHealedWireItsStatusesAndTheRawEndsTheirOwn) {
  const std::vector<ZIMMathPoint> first = {{0, 0, 0}, {10, 0, 0}};
  const std::vector<ZIMMathPoint> second = {{10, 1, 0}, {20, 1, 0}};
  const std::vector<ZIMMathPoint> third = {{20, 2, 0}, {30, 2, 0}};
  const std::vector<ZIMMathPoint> apart = {{0, 10, 0}, {10, 10, 0}, {20, 10, 0}};
  // The statuses are shared out differently from the named level on, so the rows use the level
  // just below it and the level itself.
  constexpr int kOlder = ZIMQRXVersionLevel_Parallel_KeepTwistForLaw - 1;
  constexpr int kNewer = ZIMQRXVersionLevel_Parallel_KeepTwistForLaw;
  struct Row {
    std::string name;
    std::vector<RawWire> wires;
    int level;
    std::vector<int> starts, ends;
  };
  // In the older two-piece row, the first healed wire has statuses 7 and 1 and the second 1 and 9,
  // with 1 at both ends made by the break. In the three-piece row the first start is 1 too, as 7
  // and 9 both go to the last wire.
  const Row rows[] = {
      {"a sound wire keeps both values", {{{apart}, 7, 9}}, kOlder, {7}, {9}},
      {"two pieces, older: the start to the first, the end to the second",
       {{{first, second}, 7, 9}},
       kOlder,
       {7, 1},
       {1, 9}},
      {"three pieces, older: both to the last", {{{first, second, third}, 7, 9}}, kOlder, {1, 1, 7}, {1, 1, 9}},
      // Every healed wire ends at vertices of the raw one: the first takes both values.
      {"two pieces, newer", {{{first, second}, 7, 9}}, kNewer, {7, 3}, {9, 3}},
      {"a second raw wire after a broken one",
       {{{first, second}, 7, 9}, {{apart}, 5, 6}},
       kOlder,
       {7, 1, 5},
       {1, 9, 6}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZIMGeoFactory factory;
    ZIMSoftwareConfiguration config(row.level);
    ZIMTopData data(&config);
    ZIMBody* parallel = CreateRawParallel(factory, row.wires);
    ZIMRawCollint starts, ends;
    for (const RawWire& raw : row.wires) {
      starts.Append(raw.start);
      ends.Append(raw.end);
    }
    // The lists go in with one value per raw wire and come back with one per healed wire: in the
    // last row they grow from 2 to 3.
    HealParallelWires(&factory, &data, nullptr, parallel, starts, ends);
    ASSERT_TRUE(parallel);
    EXPECT_TRUE(IsValidOpenBody(parallel));
    EXPECT_EQ(parallel->GetNbDomains(), static_cast<int>(row.starts.size()));
    EXPECT_EQ(Values(starts), row.starts);
    EXPECT_EQ(Values(ends), row.ends);
    // Each healed wire runs end to end.
    for (int index = 1; index <= parallel->GetNbDomains(); ++index) {
      const auto* wire = dynamic_cast<ZIMWire*>(parallel->GetDomain(index));
      ASSERT_TRUE(wire);
      // Compares the vertices themselves, not their positions: neighbouring edges must share one
      // vertex. The loop stops one short because it reads the next edge.
      for (int position = 1; position < wire->GetNbCells(); ++position)
        EXPECT_EQ(wire->GetEdge(position)->GetEndVertex(), wire->GetEdge(position + 1)->GetStartVertex());
    }
  }
}

TEST(HealParallelWires, KeepsARawParallelWithoutWiresAndItsStatuses) {
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMTopData data(&config);
  // A body whose one domain is a vertex, so there is no wire to heal.
  ZIMBody* raw = ZIMCreateVertex(&factory, ZIMTopData(), {1, 2, 3});
  // Healing may replace the pointer it is given, so raw keeps the original for comparison.
  ZIMBody* parallel = raw;
  ZIMRawCollint starts, ends;
  starts.Append(4);
  ends.Append(6);
  HealParallelWires(&factory, &data, nullptr, parallel, starts, ends);
  EXPECT_EQ(parallel, raw);
  EXPECT_EQ(parallel->GetNbDomains(), 1);
  EXPECT_EQ(Values(starts), std::vector<int>{4});
  EXPECT_EQ(Values(ends), std::vector<int>{6});
}

TEST(HealParallelWires, GivesEmptyListsForNoParallel) {
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMTopData data(&config);
  ZIMBody* parallel = nullptr;
  ZIMRawCollint starts, ends;
  // The lists start filled, so finding them empty afterwards shows that healing cleared them.
  starts.Append(1);
  ends.Append(1);
  HealParallelWires(&factory, &data, nullptr, parallel, starts, ends);
  EXPECT_EQ(parallel, nullptr);
  EXPECT_TRUE(starts.IsEmpty());
  EXPECT_TRUE(ends.IsEmpty());
}

}  // namespace
