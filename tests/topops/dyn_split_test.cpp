// The split of the box [0, 100] x [0, 60] x [0, 40] by the plane x = 50, a sheet whose matter normal is +x. Side 1,
// against that normal, keeps the faces of x < 50; side 2 those of x > 50. Each keeps one end of the box whole, and
// the halves of the four faces that the plane crosses, with no cap: 5 faces whose areas are known.

#include <gtest/gtest.h>

#include <functional>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurLimits.h"
#include "math/ZIMMathAxis.h"
#include "support/body_checks.h"
#include "support/offset_ribbon_family.h"
#include "support/sheet_fixtures.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topology/measures.h"
#include "topops/ZIMDynSplit.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;

class DynSplitTest : public BoxAndCrossingSheetTest {
 protected:
  /// The face of the box whose box holds the point.
  ZIMFace* BoxFace(const ZIMMathPoint& iPoint) const {
    for (ZIMFace* face : _Box->GetFaces())
      if (face->GetBoundingBox().IsContaining(iPoint, kTolerance)) return face;
    return nullptr;
  }
};

}  // namespace

TEST_F(DynSplitTest, EachSideKeepsItsEndWholeAndTheHalvesOfTheCrossedFaces) {
  struct Row {
    int side;
    double lowX, highX;
    ZIMMathPoint keptEnd, droppedEnd;
  };
  const Row rows[] = {
      {ZIMDynSplit::kKeepSide1, 0, 50, {0, 30, 20}, {100, 30, 20}},
      {ZIMDynSplit::kKeepSide2, 50, 100, {100, 30, 20}, {0, 30, 20}},
  };
  for (const Row& row : rows) {
    ZIMQRXJournalList journal(&_Config);
    std::unique_ptr<ZIMDynSplit> split = ZIMCreateDynSplit(&_Factory, ZIMTopData(&_Config, &journal), _Box, row.side);
    split->SetSplittingBody(_Sheet);
    EXPECT_EQ(split->Run(), 0);
    ZIMBody* result = split->GetResult();
    ASSERT_TRUE(result);
    ASSERT_NE(result, _Box);
    const ZIMListPtrZIMFace faces = result->GetFaces();
    EXPECT_EQ(faces.Size(), 5) << row.side;
    for (ZIMFace* face : faces) {
      const ZIMMathBox box = face->GetBoundingBox();
      EXPECT_GE(box.GetLow().GetX(), row.lowX - kTolerance) << row.side;
      EXPECT_LE(box.GetHigh().GetX(), row.highX + kTolerance) << row.side;
    }
    // One end, 60 x 40, and half of the top, the bottom (50 x 60), the front and the back (50 x 40).
    EXPECT_NEAR(ComputeArea(result), 2400 + 2 * 3000 + 2 * 2000, kTolerance) << row.side;

    // An untouched face is its own image; a dropped one has none; a crossed one has its kept half.
    ZIMListPtrZIMGeometry images;
    journal.FindLasts(BoxFace(row.keptEnd), images);
    EXPECT_EQ(images, ZIMListPtrZIMGeometry{BoxFace(row.keptEnd)}) << row.side;
    images.RemoveAll();
    journal.FindLasts(BoxFace(row.droppedEnd), images);
    EXPECT_TRUE(images.IsEmpty()) << row.side;
    images.RemoveAll();
    journal.FindLasts(BoxFace({50, 30, 40}), images);
    ASSERT_EQ(images.Size(), 1) << row.side;
    EXPECT_TRUE(faces.Contains(ZIMCast<ZIMFace>(images.First()))) << row.side;
    _Factory.Remove(result);
  }
  // Neither operand keeps a record of the cut.
  EXPECT_EQ(CountCuttingRecords(_Box), 0);
  EXPECT_EQ(CountCuttingRecords(_Sheet), 0);
}

TEST_F(DynSplitTest, ASideThatIsNeitherIsRefused) {
  unsigned code = 0;
  try {
    ZIMCreateDynSplit(&_Factory, ZIMTopData(&_Config), _Box, 3);
  } catch (const ZIMError& error) {
    code = error.GetCode();
  }
  EXPECT_EQ(code, kCodeBadArgument);
}
