// The shell relimitation operator run whole on a cube of side 10 and on a lying cylinder, against skins whose results
// are known in closed form or by quadrature: planes, capped cylinders laid on the top, a bicubic sheet, cylinders laid
// on and going into the lying one; and its failures.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "math/ZIMMathAxis.h"
#include "math/ZIMMathBox.h"
#include "support/relimitation_cases.h"
#include "topology/measures.h"
#include "topops/builders/ZIMProfile.h"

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
  for (const Placement& placement : GetPlacements()) {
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

// ---- Cylinders on and into a larger cylinder ------------------------------------------------------------------------

/// The solid cylinder of radius iRadius about the x axis, from -iLength / 2 to iLength / 2; its lateral face is split
/// into an upper and a lower half.
ZIMBody* CreateLyingCylinder(ZIMGeoFactory& ioFactory, double iRadius, double iLength) {
  const ZIMMathAxis lying({-iLength / 2, 0, 0}, {0, 1, 0}, {0, 0, 1});
  ZIMBody* upright = ZIMCreatePrism(&ioFactory, ZIMProfile::Circle(0, 0, iRadius), iLength);
  ZIMBody* lyingCylinder = ZIMCreatePlacedCopy(upright, ZIMMathTransformation::Placement(lying));
  ioFactory.Remove(upright, ZIMRemoveMode::kWithDependencies);
  return lyingCylinder;
}

/// The volume of the upright cylinder of radius iBranch about the vertical through (0, iOffset) between the heights
/// iLowZ(y) and iHighZ(y). Across the branch's disc y = iOffset + iBranch sin t, whose chord 2 iBranch cos t and
/// dy = iBranch cos t dt leave a smooth integrand in t.
double VolumeOfBranchBetween(double iBranch, double iOffset, const std::function<double(double)>& iLowZ,
                             const std::function<double(double)>& iHighZ) {
  return Integrate(
      [&](double iT) {
        const double y = iOffset + iBranch * std::sin(iT);
        const double cosT = std::cos(iT);
        return 2 * iBranch * cosT * (iHighZ(y) - iLowZ(y)) * iBranch * cosT;
      },
      -kPi / 2, kPi / 2, 4);
}

TEST_F(RelimCasesTest, ACylinderLaidOnALargerOneAddsWhatStandsOutOfIt) {
  // A lying cylinder of radius 5 along x, and the branch of the tee of the same size: an upright cylinder of radius 2
  // off the vertical by 1, from the lying one's surface up to z = 8, capped there.
  constexpr double kRadius = 5, kLength = 20, kBranch = 2, kTop = 8, kOffset = 1;
  const double volume = kPi * kRadius * kRadius * kLength +
                        VolumeOfBranchBetween(
                            kBranch, kOffset, [&](double iY) { return std::sqrt(kRadius * kRadius - iY * iY); },
                            [&](double) { return kTop; });
  for (const Placement& placement : GetPlacements()) {
    SCOPED_TRACE(NameOf(placement));
    ZIMBody* tee = ZIMCreateTee(&_Factory, kRadius, kLength, kBranch, kTop, kOffset);
    // The branch and its cap; the tee's own main cylinder, end discs included, lies on the lying one.
    ZIMListPtrZIMFace branch = tee->GetFaces();
    branch.RemoveIf([&](const ZIMFace* iFace) {
      const ZIMMathBox box = iFace->GetBoundingBox();
      return box.GetHigh().GetX() > kLength / 4 || box.GetLow().GetX() < -kLength / 4;
    });
    ASSERT_EQ(branch.Size(), 3);
    MakeWork(CreateLyingCylinder(_Factory, kRadius, kLength), ZIMCreateOpenShell(tee, branch), placement);
    const std::unique_ptr<ZIMRelimTopOp> op = MakeOperator(_RelimitingShell->GetFaces());
    ASSERT_EQ(IdOf([&] { op->CompleteRun(true); }), 0);
    ExpectValidSolid(_Work, volume, 1e-6);
    // Both halves of the lying cylinder, its end discs, the branch's two halves and its cap.
    EXPECT_EQ(_Work->GetFaces().Size(), 7);
    ExpectJournalLeadsToTheResult();
  }
}

/// An upright cylinder of radius 1 about the vertical through (0, 0.5), from z = 0 inside a lying cylinder of radius 3
/// to z = 6 above it, capped at one end and open at the other. It crosses the lying cylinder's lateral face; the part
/// that ends on the open disc inside the body goes (a boss), or the part that rises above it (a bore).
struct BranchCase {
  std::string name;
  CylinderCap cap;
  /// The skin's orientation: +1 adds the branch, -1 takes it out.
  short skinOrientation;
  /// Only the lateral faces of the lying cylinder are covered, not its end discs.
  bool coversLateralOnly;
};

class RelimBranchTest : public RelimCasesTest, public testing::WithParamInterface<BranchCase> {};

TEST_P(RelimBranchTest, ABranchIntoALargerCylinderIsTrimmedAtItsSurface) {
  constexpr double kRadius = 3, kLength = 20, kBranch = 1, kOffset = 0.5, kLow = 0, kTop = 6;
  const BranchCase& row = GetParam();
  const auto surface = [&](double iY) { return std::sqrt(kRadius * kRadius - iY * iY); };
  const double volume =
      kPi * kRadius * kRadius * kLength +
      (row.skinOrientation > 0 ? VolumeOfBranchBetween(kBranch, kOffset, surface, [&](double) { return kTop; })
                               : -VolumeOfBranchBetween(
                                     kBranch, kOffset, [&](double) { return kLow; }, surface));
  for (const Placement& placement : GetPlacements()) {
    SCOPED_TRACE(NameOf(placement));
    MakeWork(CreateLyingCylinder(_Factory, kRadius, kLength),
             CreateCappedCylinderSkin(&_Factory, 0, kOffset, kBranch, kLow, kTop, row.cap), placement);
    ZIMListPtrZIMFace covered = _RelimitingShell->GetFaces();
    if (row.coversLateralOnly) {
      covered = {RelimitingFaceThrough({0, 0, kRadius}), RelimitingFaceThrough({0, 0, -kRadius})};
      ASSERT_FALSE(covered.Contains(nullptr));
    }
    const std::unique_ptr<ZIMRelimTopOp> op = MakeOperator(covered, row.skinOrientation);
    ASSERT_EQ(IdOf([&] { op->CompleteRun(true); }), 0);
    ExpectValidSolid(_Work, volume, 1e-6);
    EXPECT_EQ(_Work->GetFaces().Size(), 7);
    ExpectJournalLeadsToTheResult();
    // The end discs and the lower half stay as they were; the upper half gets the hole.
    EXPECT_EQ(ImagesOfInputFaceThrough({0, 0, -kRadius}).Size(), 1);
    EXPECT_EQ(ImagesOfInputFaceThrough({-kLength / 2, 0, 0}).Size(), 1);
    EXPECT_EQ(ImagesOfInputFaceThrough({kLength / 2, 0, 0}).Size(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Branches, RelimBranchTest,
                         testing::Values(BranchCase{"Boss", CylinderCap::kAtTop, 1, false},
                                         BranchCase{"BossLateralCovered", CylinderCap::kAtTop, 1, true},
                                         BranchCase{"Bore", CylinderCap::kAtBottom, -1, false}),
                         [](const testing::TestParamInfo<BranchCase>& iInfo) { return iInfo.param.name; });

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

// The skin is a closed box through the top of the closed cube, or a boss through the cube's top alone, an open shell.
TEST_F(RelimCasesTest, AClosedSkinThroughTheCubeAndASkinThroughAnOpenShellAreRefused) {
  const auto closedSkin = [&] {
    ZIMBody* box = ZIMCreatePrism(&_Factory, ZIMProfile::Rectangle(3, 3, 7, 7), kSide);
    ZIMBody* raised = ZIMCreatePlacedCopy(box, ZIMMathTransformation::Translation({0, 0, kSide / 2}));
    _Factory.Remove(box, ZIMRemoveMode::kWithDependencies);
    return raised;
  };
  const struct {
    const char* name;
    ZIMBody* body;
    ZIMBody* skin;
  } cases[] = {
      {"ClosedSkinThroughTheCube", ZIMCreateBox(&_Factory, kSide, kSide, kSide), closedSkin()},
      {"SkinThroughAnOpenShell", MakePlaneSheet({-10, -10, kSide}, {20, -10, kSide}, {-10, 20, kSide}),
       CreateCappedCylinderSkin(&_Factory, 5, 5, 2, 5, 15, CylinderCap::kAtTop)},
  };
  for (const auto& [name, body, skin] : cases) {
    SCOPED_TRACE(name);
    MakeWork(body, skin);
    // The refusal comes after the skin was cut apart: the work body is still left as it was given.
    const BodySnapshot workSnapshot(_Work);
    const FactoryLeakCheck leaks(&_Factory);
    {
      const std::unique_ptr<ZIMRelimTopOp> op = MakeOperator(_RelimitingShell->GetFaces());
      EXPECT_EQ(IdOf([&] { op->CompleteRun(true); }), 6156);
    }
    EXPECT_TRUE(workSnapshot.IsUnchanged());
    EXPECT_TRUE(_Journal->GetItems().IsEmpty());
    _Journal.reset();
    EXPECT_TRUE(leaks.IsClean());
  }
}

}  // namespace
