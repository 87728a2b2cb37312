// The shell relimitation operator run whole on a cube of side 10, against skins whose results are known in closed
// form or by quadrature: planes, capped cylinders laid on the top, a bicubic sheet; and its failures.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "support/relimitation_cases.h"
#include "topology/measures.h"

namespace {

using namespace relimitation_cases;

// ---- Planes ---------------------------------------------------------------------------------------------------------

/// A plane z = a + b x + c y across the cube, its normal down: the cube keeps what lies under it. The top is the only
/// covered face.
struct PlaneCase {
  std::string name;
  double a, b, c;
};

class RelimPlaneTest : public RelimCasesTest, public testing::WithParamInterface<PlaneCase> {
 protected:
  void MakePlaneWork(const PlaneCase& iCase, const Placement& iPlacement = {}) {
    const auto at = [&](double iX, double iY) { return ZIMMathPoint(iX, iY, iCase.a + iCase.b * iX + iCase.c * iY); };
    // Along y first, then along x: the right hand points the normal down.
    MakeWorkOnCube(MakePlaneSheet(at(-10, -10), at(-10, 20), at(20, -10)), iPlacement);
  }
  static double AreaOverTheCube(const PlaneCase& iCase) {
    return kSide * kSide * std::sqrt(1 + iCase.b * iCase.b + iCase.c * iCase.c);
  }
};

TEST_P(RelimPlaneTest, TheCubeKeepsWhatLiesUnderThePlane) {
  const PlaneCase& row = GetParam();
  for (const Placement& placement : GetPlacements()) {
    SCOPED_TRACE(NameOf(placement));
    MakePlaneWork(row, placement);
    const std::unique_ptr<ZIMRelimTopOp> op = MakeOperator({RelimitingFaceThrough({5, 5, kSide})});
    ASSERT_EQ(IdOf([&] { op->CompleteRun(true); }), 0);
    // The mean height over the cube's square, times its area.
    ExpectValidSolid(_Work, kSide * kSide * (row.a + (row.b + row.c) * kSide / 2), 1e-6);
    EXPECT_EQ(_Work->GetFaces().Size(), 6);
    ExpectJournalLeadsToTheResult();
    // The covered top is replaced by the skin's one face, each side face is trimmed, the bottom stays.
    const ZIMListPtrZIMGeometry topImages = ImagesOfInputFaceThrough({5, 5, kSide});
    ASSERT_EQ(topImages.Size(), 1);
    EXPECT_NEAR(ComputeArea(ZIMCast<ZIMFace>(topImages.First())), AreaOverTheCube(row), kNear);
    EXPECT_EQ(ImagesOfInputFaceThrough({0, 5, 1}).Size(), 1);
    EXPECT_EQ(ImagesOfInputFaceThrough({5, 5, 0}).Size(), 1);
  }
}

TEST_P(RelimPlaneTest, ThePreviewOfTheSkinIsItsPieceOverTheCube) {
  const PlaneCase& row = GetParam();
  MakePlaneWork(row);
  const std::unique_ptr<ZIMRelimTopOp> op = MakeOperator({RelimitingFaceThrough({5, 5, kSide})});
  op->SetPrevisu(ZIMTopOpPrevisualization::kSkin);
  ASSERT_EQ(IdOf([&] { op->CompleteRun(true); }), 0);
  EXPECT_TRUE(IsValidOpenBody(_Work));
  ASSERT_EQ(_Work->GetFaces().Size(), 1);
  EXPECT_NEAR(ComputeArea(_Work), AreaOverTheCube(row), kNear);
  ExpectJournalLeadsToTheResult();
}

INSTANTIATE_TEST_SUITE_P(Planes, RelimPlaneTest,
                         testing::Values(PlaneCase{"Level", 8, 0, 0}, PlaneCase{"Tilted", 6, 0.2, 0.1}),
                         [](const testing::TestParamInfo<PlaneCase>& iInfo) { return iInfo.param.name; });

TEST_F(RelimCasesTest, APlaneAboveTheCoveredTopMakesTheSidesGrow) {
  // As built and turned over; the moved cube does not sew yet.
  for (const Placement& placement : {Placement{}, Placement{std::nullopt, true}}) {
    SCOPED_TRACE(NameOf(placement));
    MakeWorkOnCube(MakePlaneSheet({-10, -10, 12}, {-10, 20, 12}, {20, -10, 12}), placement);
    const std::unique_ptr<ZIMRelimTopOp> op = MakeOperator({RelimitingFaceThrough({5, 5, kSide})});
    ASSERT_EQ(IdOf([&] { op->CompleteRun(true); }), 0);
    ExpectValidSolid(_Work, 1200, 1e-6);
    EXPECT_EQ(_Work->GetFaces().Size(), 6);
    ExpectJournalLeadsToTheResult();
  }
}

// ---- Capped cylinders laid on the top -------------------------------------------------------------------------------

/// A cylinder of radius 2 about the cube's vertical axis, from lowZ to highZ, capped at one end and open on the top
/// face, where the lay-down finds it. All six faces are covered.
struct CylinderCase {
  std::string name;
  double lowZ, highZ;
  CylinderCap cap;
  /// The skin's orientation: +1 adds the cylinder, -1 takes it out.
  short skinOrientation;
  double volume;
};

class RelimCylinderTest : public RelimCasesTest, public testing::WithParamInterface<CylinderCase> {};

TEST_P(RelimCylinderTest, TheCylinderIsAddedOrTakenOut) {
  const CylinderCase& row = GetParam();
  for (const Placement& placement : GetPlacements()) {
    SCOPED_TRACE(NameOf(placement));
    MakeWorkOnCube(CreateCappedCylinderSkin(&_Factory, 5, 5, 2, row.lowZ, row.highZ, row.cap), placement);
    const std::unique_ptr<ZIMRelimTopOp> op = MakeOperator(_RelimitingShell->GetFaces(), row.skinOrientation);
    ASSERT_EQ(IdOf([&] { op->CompleteRun(true); }), 0);
    ExpectValidSolid(_Work, row.volume, 1e-6);
    ExpectJournalLeadsToTheResult();
    // The top keeps its part outside the disc; the bottom and the four sides stay as they were.
    EXPECT_EQ(ImagesOfInputFaceThrough({1, 1, kSide}).Size(), 1);
    EXPECT_EQ(ImagesOfInputFaceThrough({5, 5, 0}).Size(), 1);
  }
}

constexpr double kCylinderVolume = kPi * 2 * 2 * 5;

INSTANTIATE_TEST_SUITE_P(Cylinders, RelimCylinderTest,
                         testing::Values(CylinderCase{"Boss", 10, 15, CylinderCap::kAtTop, 1, 1000 + kCylinderVolume},
                                         CylinderCase{"Pocket", 5, 10, CylinderCap::kAtBottom, -1,
                                                      1000 - kCylinderVolume}),
                         [](const testing::TestParamInfo<CylinderCase>& iInfo) { return iInfo.param.name; });

// ---- Skins that pass through the covered faces ----------------------------------------------------------------------

/// A skin that crosses covered faces and ends beyond them; the part that ends in mid-air goes. Each edge of the
/// intersection lies inside a skin face and a covered face, so both sides of the relimitation close a ribbon on it.
struct CrossingCase {
  std::string name;
  std::function<ZIMBody*(ZIMGeoFactory&)> skin;
  bool coversAll;
  short skinOrientation;
  double volume;
  /// What is left of the top: nothing under a plane, the part outside the disc round a cylinder.
  int nbTopImages;
};

class RelimCrossingTest : public RelimCasesTest, public testing::WithParamInterface<CrossingCase> {};

/// The sheet on the plane z = a + b x + c y, 30 by 30 about the cube, its normal down.
ZIMBody* CrossingPlane(ZIMGeoFactory& ioFactory, double iA, double iB, double iC) {
  const auto at = [&](double iX, double iY) { return ZIMMathPoint(iX, iY, iA + iB * iX + iC * iY); };
  return ZIMCreateSheet(ioFactory.CreatePlane(at(-10, -10), at(-10, 20), at(20, -10)),
                        ZIMSurLimits(ZIMSurParam(0, 0), ZIMSurParam(30, 30)));
}

TEST_P(RelimCrossingTest, TheCrossingSkinIsTrimmedAndSewn) {
  const CrossingCase& row = GetParam();
  for (const Placement& placement : GetPlacements()) {
    SCOPED_TRACE(NameOf(placement));
    MakeWorkOnCube(row.skin(_Factory), placement);
    const std::unique_ptr<ZIMRelimTopOp> op = MakeOperator(
        row.coversAll ? _RelimitingShell->GetFaces() : ZIMListPtrZIMFace{RelimitingFaceThrough({1, 1, kSide})},
        row.skinOrientation);
    ASSERT_EQ(IdOf([&] { op->CompleteRun(true); }), 0);
    ExpectValidSolid(_Work, row.volume, 1e-6);
    ExpectJournalLeadsToTheResult();
    EXPECT_EQ(ImagesOfInputFaceThrough({1, 1, kSide}).Size(), row.nbTopImages);
    EXPECT_EQ(ImagesOfInputFaceThrough({5, 5, 0}).Size(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Crossings, RelimCrossingTest,
    testing::Values(CrossingCase{"LevelPlaneAllCovered",
                                 [](ZIMGeoFactory& ioFactory) { return CrossingPlane(ioFactory, 8, 0, 0); }, true, 1,
                                 800, 0},
                    CrossingCase{"TiltedPlaneAllCovered",
                                 [](ZIMGeoFactory& ioFactory) { return CrossingPlane(ioFactory, 6, 0.2, 0.1); }, true,
                                 1, 750, 0},
                    CrossingCase{"BossThroughTheTop",
                                 [](ZIMGeoFactory& ioFactory) {
                                   return CreateCappedCylinderSkin(&ioFactory, 5, 5, 2, 5, 15, CylinderCap::kAtTop);
                                 },
                                 false, 1, 1000 + kCylinderVolume, 1},
                    CrossingCase{"PocketThroughTheTop",
                                 [](ZIMGeoFactory& ioFactory) {
                                   return CreateCappedCylinderSkin(&ioFactory, 5, 5, 2, 5, 15, CylinderCap::kAtBottom);
                                 },
                                 false, -1, 1000 - kCylinderVolume, 1},
                    CrossingCase{"BossThroughTheTopAllCovered",
                                 [](ZIMGeoFactory& ioFactory) {
                                   return CreateCappedCylinderSkin(&ioFactory, 5, 5, 2, 5, 15, CylinderCap::kAtTop);
                                 },
                                 true, 1, 1000 + kCylinderVolume, 1}),
    [](const testing::TestParamInfo<CrossingCase>& iInfo) { return iInfo.param.name; });

TEST_F(RelimCasesTest, ThePreviewOfACrossingPlaneIsItsPieceOverTheCube) {
  for (const Placement& placement : GetPlacements()) {
    SCOPED_TRACE(NameOf(placement));
    MakeWorkOnCube(CrossingPlane(_Factory, 8, 0, 0), placement);
    const std::unique_ptr<ZIMRelimTopOp> op = MakeOperator(_RelimitingShell->GetFaces());
    op->SetPrevisu(ZIMTopOpPrevisualization::kSkin);
    ASSERT_EQ(IdOf([&] { op->CompleteRun(true); }), 0);
    EXPECT_TRUE(IsValidOpenBody(_Work));
    ASSERT_EQ(_Work->GetFaces().Size(), 1);
    EXPECT_NEAR(ComputeArea(_Work), 100, kNear);
    ExpectJournalLeadsToTheResult();
  }
}

// ---- A bicubic sheet against a quadrature ---------------------------------------------------------------------------

TEST_F(RelimCasesTest, ABicubicSheetAcrossTheCubeKeepsWhatLiesUnderIt) {
  // Heights between 4 and 8, over the square from (-10, -10) of side 30.
  constexpr std::array<double, 16> kHeights = {6, 7, 5, 6, 5, 8, 4, 7, 7, 4, 8, 5, 6, 5, 7, 6};
  // The height is a polynomial of degree 3 in x and in y, which the rule integrates exactly.
  const double volume = Integrate(
      [&](double iY) {
        return Integrate([&](double iX) { return BicubicSheetHeight(-10, -10, 30, kHeights, iX, iY); }, 0, kSide);
      },
      0, kSide);
  for (const Placement& placement : GetPlacements()) {
    SCOPED_TRACE(NameOf(placement));
    MakeWorkOnCube(CreateBicubicSheet(&_Factory, -10, -10, 30, kHeights), placement);
    const std::unique_ptr<ZIMRelimTopOp> op = MakeOperator({RelimitingFaceThrough({5, 5, kSide})});
    ASSERT_EQ(IdOf([&] { op->CompleteRun(true); }), 0);
    ExpectValidSolid(_Work, volume, 1e-6);
    EXPECT_EQ(_Work->GetFaces().Size(), 6);
    ExpectJournalLeadsToTheResult();
  }
}

// ---- Failures -------------------------------------------------------------------------------------------------------

TEST_F(RelimCasesTest, FailedRunsLeakNothingAndLeaveNoMark) {
  struct Case {
    std::string name;
    double skinZ;
    bool isRelimitationOnly;
    int error;
  };
  for (const Case& row : {Case{"SkinThatMissesTheBody", 20, false, 6156},
                          Case{"RelimitationOnlyThroughCompleteRun", 8, true, kErrorTangentIntersection}}) {
    SCOPED_TRACE(row.name);
    MakeWorkOnCube(MakePlaneSheet({-10, -10, row.skinZ}, {-10, 20, row.skinZ}, {20, -10, row.skinZ}));
    const BodySnapshot workSnapshot(_Work);
    const FactoryLeakCheck leaks(&_Factory);
    const ZIMLONG32 firstKey = ZIMGiveUniqueAttributeKey();
    {
      // A skin that misses the body covers no face.
      ZIMQRXJournalList journal(&_Config);
      ZIMRelimTopOp op(ZIMTopData(&_Config, &journal), _Work, _SkinShell, _RelimitingShell, ZIMListPtrZIMShell{}, 1, -1,
                       std::span<const short>{});
      if (row.isRelimitationOnly) {
        op.SetListOfCoveredFaces(_RelimitingShell->GetFaces());
        op.SetOnlyRelimitationMode();
      }
      EXPECT_EQ(IdOf([&] { op.CompleteRun(true); }), row.error);
      EXPECT_TRUE(journal.GetItems().IsEmpty());
    }
    EXPECT_TRUE(workSnapshot.IsUnchanged());
    EXPECT_TRUE(HasNoMarkSince(_Factory, firstKey));
    EXPECT_TRUE(leaks.IsClean());
  }
}

}  // namespace
