// On which side of a parting the edges of a body lie: the box [0, 100] x [0, 60] x [0, 40] parted by the plane x = 50,
// a sheet whose matter normal is +x. Side 1, against that normal, is x < 50; side 2 is x > 50.

#include <gtest/gtest.h>

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/operator/ZIMFilletCrossParting.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurLimits.h"
#include "math/ZIMMathAxis.h"
#include "support/body_checks.h"
#include "support/sheet_fixtures.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMVertex.h"
#include "topops/ZIMDynSplit.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;

class FilletCrossPartingTest : public BoxAndCrossingSheetTest {
 protected:
  ZIMEdge* Edge(const ZIMMathPoint& iA, const ZIMMathPoint& iB) const {
    for (ZIMEdge* edge : _Box->GetEdges()) {
      const ZIMMathPoint start = edge->GetStartVertex()->GetMathPoint();
      const ZIMMathPoint end = edge->GetEndVertex()->GetMathPoint();
      if ((start.DistanceTo(iA) < kTolerance && end.DistanceTo(iB) < kTolerance) ||
          (start.DistanceTo(iB) < kTolerance && end.DistanceTo(iA) < kTolerance))
        return edge;
    }
    return nullptr;
  }

  ZIMTopData _Data{&_Config};
};

}  // namespace

TEST_F(FilletCrossPartingTest, EdgesLieOnTheSideOfThePartingThatTheirImagesSurviveOn) {
  ZIMEdge* atStart = Edge({0, 0, 0}, {0, 60, 0});
  ZIMEdge* atEnd = Edge({100, 0, 0}, {100, 60, 0});
  ZIMEdge* across = Edge({0, 0, 0}, {100, 0, 0});
  ASSERT_TRUE(atStart && atEnd && across);
  ZIMFilletCrossParting parting(&_Factory, &_Data, _Box, _Sheet, _Sheet->GetFirstShell());

  struct Row {
    ZIMListPtrZIMEdge edges;
    short side;
  };
  const Row rows[] = {
      {{}, ZIMFilletCrossParting::kOnNoSide},
      {{atStart}, ZIMFilletCrossParting::kOnSide1},
      {{atEnd}, ZIMFilletCrossParting::kOnSide2},
      {{across}, ZIMFilletCrossParting::kOnBothSides},
      {{atStart, atEnd}, ZIMFilletCrossParting::kOnBothSides},
  };
  for (const Row& row : rows) EXPECT_EQ(parting.GetEdgesSide(row.edges), row.side) << row.edges.Size();

  ZIMListPtrZIMEdge side1 = {atEnd};
  ZIMListPtrZIMEdge side2;
  parting.GetEdgesOnEachSide({atStart, atEnd, across}, side1, side2);
  EXPECT_EQ(side1, (ZIMListPtrZIMEdge{atStart, across}));
  EXPECT_EQ(side2, (ZIMListPtrZIMEdge{atEnd, across}));
  // The splits are made once.
  EXPECT_TRUE(parting.DoSplit());
}

TEST_F(FilletCrossPartingTest, AnEdgeMapsOntoTheCommonBorderOfTheImagesOfItsFaces) {
  ZIMEdge* atStart = Edge({0, 0, 0}, {0, 60, 0});
  ZIMEdge* across = Edge({0, 0, 0}, {100, 0, 0});
  ASSERT_TRUE(atStart && across);
  ZIMQRXJournalList journal(&_Config);
  ZIMTopData data(&_Config, &journal);
  std::unique_ptr<ZIMDynSplit> split = ZIMCreateDynSplit(&_Factory, data, _Box, ZIMDynSplit::kKeepSide1);
  split->SetSplittingBody(_Sheet);
  split->Run();
  ZIMBody* result = split->GetResult();
  ASSERT_TRUE(result);

  ZIMFilletCrossParting parting(&_Factory, &_Data, _Box, _Sheet, nullptr);
  ZIMListPtrZIMEdge images = {atStart};
  parting.UpdateEdgesWithJournal({nullptr, atStart, across}, result, &journal, images);
  ASSERT_EQ(images.Size(), 2);
  // The end face is untouched and the bottom was cut: their common border is the edge itself, and the half of the
  // crossing edge that lies on side 1.
  EXPECT_EQ(images[1], atStart);
  const ZIMMathBox half = images[2]->GetBoundingBox();
  EXPECT_NEAR(half.GetLow().GetX(), 0, kTolerance);
  EXPECT_NEAR(half.GetHigh().GetX(), 50, kTolerance);
  _Factory.Remove(result);
}
