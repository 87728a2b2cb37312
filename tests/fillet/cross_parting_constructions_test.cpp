// The constructions of a cross-parting end on a ribbon that meets no parting: each construction that lacks its inputs
// (the parting, the chains, the relimitation shell) reports it and answers 0, and makes nothing: no entry, no edge
// order, no object of the factory, and the body stays as it was.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/ends/ZIMSmartCrossParting.h"
#include "geometry/ZIMGeoFactory.h"
#include "support/edge_ball_cases.h"

namespace {

constexpr double kRadius = 10;

struct Construction {
  std::string name;
  std::function<int(ZIMSmartCrossParting&)> run;
};

const std::vector<Construction> kConstructions = {
    {"Corner", [](ZIMSmartCrossParting& ioEnd) { return ioEnd.BuildCorner(); }},
    {"Trim", [](ZIMSmartCrossParting& ioEnd) { return ioEnd.TrimBorderChains(); }},
    {"PartingFaces",
     [](ZIMSmartCrossParting& ioEnd) {
       ZIMListPtrZIMEdge edges;
       return ioEnd.BuildOnPartingFaces(edges, false);
     }},
    {"RelimitationShell",
     [](ZIMSmartCrossParting& ioEnd) {
       bool success = false;
       const int answer = ioEnd.BuildOnRelimitationShell(success);
       EXPECT_TRUE(success);
       return answer;
     }},
    {"RadiusAdjustment",
     [](ZIMSmartCrossParting& ioEnd) { return ioEnd.ComputeRadiusAdjustement(nullptr, nullptr, nullptr); }},
};

class CrossPartingWithoutParting : public EdgeBallTest {};

TEST_P(CrossPartingWithoutParting, ConstructionsReportMissingInputsAndMakeNothing) {
  ZIMBlendRib* ribbon = InitFirstRibbon(kRadius);
  ASSERT_TRUE(ribbon);
  for (const Construction& construction : kConstructions) {
    SCOPED_TRACE(construction.name);
    ZIMSmartCrossParting end(ribbon, 1);
    const int objects = _Factory.GetNbObjects();
    const std::size_t reports = ZIMGetNullReportCount();
    EXPECT_EQ(construction.run(end), 0);
    EXPECT_GT(ZIMGetNullReportCount(), reports);
    EXPECT_EQ(end.GetNbEdges(), 0);
    EXPECT_EQ(end.GetEdgeOrder(), 0);
    EXPECT_EQ(_Factory.GetNbObjects(), objects);
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, CrossPartingWithoutParting, testing::Values(ConvexBoxEdgeBall()), EdgeBallCaseName);

}  // namespace
