// The shell relimitation operator run whole on a cube of side 10 that a parting plane z = 5 limits. The skin is the
// plane z = 3 + 0.4 x, which crosses the parting along x = 5 inside the cube, and ends on the side x = 10, the only
// covered face: along that end the skin meets the cube in one open chain, on side 1 alone. Were the skin to run on
// beyond the cube, the chain would lie inside the covered face, and would also start a mirrored relimitation on side 0
// for the part of the skin outside the cube; that one has no cutting edge to reach and runs out to the skin's border.
// From the chain the relimitation rolls along the sides y = 0 and y = 10 until the parting's cutting edges stop it,
// and goes on along the parting's face. The cube keeps all that lies below z = 5, the skin bounds it above where it
// runs higher, and the parting's face closes it where the skin runs lower.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "support/relimitation_cases.h"
#include "topology/ZIMCuttingScope.h"
#include "topology/measures.h"

namespace {

using namespace relimitation_cases;

constexpr double kPartingZ = 5;
/// The skin z = kLow + kSlope x meets the parting at x = 5.
constexpr double kLow = 3;
constexpr double kSlope = 0.4;
constexpr double kCrossingX = (kPartingZ - kLow) / kSlope;

class RelimPartingTrimTest : public RelimCasesTest {
 protected:
  /// The skin, its normal down: the cube keeps what lies under it. Along y first, then along x, from x = -10 to the
  /// side x = 10.
  ZIMBody* MakeSkin() {
    const auto at = [](double iX, double iY) { return ZIMMathPoint(iX, iY, kLow + kSlope * iX); };
    ZIMPlane* plane = _Factory.CreatePlane(at(-10, -10), at(-10, 20), at(20, -10));
    const double toSide = (kSide + 10) * std::sqrt(1 + kSlope * kSlope);
    return ZIMCreateSheet(plane, ZIMSurLimits(ZIMSurParam(0, 0), ZIMSurParam(30, toSide)));
  }
  /// The parting, its normal +z: with the orientation 1 its side 1 lies above it.
  ZIMBody* MakeParting() { return MakePlaneSheet({-10, -10, kPartingZ}, {20, -10, kPartingZ}, {-10, 20, kPartingZ}); }
};

TEST_F(RelimPartingTrimTest, ATrimStartedAboveThePartingIsLimitedByIt) {
  // Below the parting the whole cube, above it the wedge under the skin beyond x = 5.
  const double wedge = kSide * kSlope * (kSide - kCrossingX) * (kSide - kCrossingX) / 2;
  const double volume = kSide * kSide * kPartingZ + wedge;
  for (const Placement& placement : GetPlacements()) {
    SCOPED_TRACE(NameOf(placement));
    // The set-up leaves the cutting edges of the parting active on the side faces until the run has used them.
    const ZIMCuttingScope cuttings(&_Factory);
    MakeWorkOnCube(MakeSkin(), placement, MakeParting());
    const short orientations[] = {1};
    ZIMRelimTopOp op(ZIMTopData(&_Config, _Journal.get()), _Work, _SkinShell, _RelimitingShell,
                     ZIMListPtrZIMShell{_PartingShell}, 1, -1, std::span<const short>(orientations));
    // Given before the set-up, which gives the side faces new images: the operator follows them.
    op.SetListOfCoveredFaces(ZIMListPtrZIMFace{RelimitingFaceThrough({kSide, 5, 5})});

    // The parting is cut by the cube into its square inside, on side 1, and the rest of the sheet, on side 2; none of
    // it lies on the cube.
    ZIMListPtrZIMShell partingShells;
    ZIMListPtrZIMFace onRelimitingShell;
    op.IntersectAndDisconnectShells(partingShells, onRelimitingShell);
    ASSERT_EQ(partingShells.Size(), 2);
    EXPECT_TRUE(onRelimitingShell.IsEmpty());
    ASSERT_EQ(_RelimitingShell->GetFaces().Size(), 6);

    ASSERT_EQ(IdOf([&] { op.CompleteRun(true); }), 0);
    // What is left of the parting goes, as the caller's, and the journal is told.
    for (ZIMShell* shell : partingShells) {
      if (!_Work->HasDomain(shell)) continue;
      for (ZIMFace* face : shell->GetFaces()) _Factory.Remove(face, _Journal.get());
      _Work->RemoveDomain(shell);
      _Factory.Remove(shell, ZIMRemoveMode::kWithDependencies);
    }

    ExpectValidSolid(_Work, volume, 1e-6);
    // The bottom, the four sides, the skin's piece above the parting and the parting's piece where the skin is lower.
    EXPECT_EQ(_Work->GetFaces().Size(), 7);
    ExpectJournalLeadsToTheResult();
    const ZIMListPtrZIMGeometry skinImages = ImagesOfInputFaceThrough({8, 5, kLow + kSlope * 8});
    ASSERT_EQ(skinImages.Size(), 1);
    EXPECT_NEAR(ComputeArea(ZIMCast<ZIMFace>(skinImages.First())),
                kSide * (kSide - kCrossingX) * std::sqrt(1 + kSlope * kSlope), kNear);
    const ZIMListPtrZIMGeometry partingImages = ImagesOfInputFaceThrough({2, 5, kPartingZ});
    ASSERT_EQ(partingImages.Size(), 1);
    EXPECT_NEAR(ComputeArea(ZIMCast<ZIMFace>(partingImages.First())), kSide * kCrossingX, kNear);
    // Below the parting the cube is left whole.
    EXPECT_EQ(ImagesOfInputFaceThrough({5, 5, 0}).Size(), 1);
  }
}

// A boss of radius 2 from z = 5 to 15 through the top, the only covered face, meets it in a circle inside it, and its
// trim closes there. A parting that crosses the boss inside the cube is then ignored, and one that crosses it above the
// cube, where the boss stays, gets the trim refused.
TEST_F(RelimPartingTrimTest, ATrimClosedInsideACoveredFaceIgnoresThePartingOrIsRefused) {
  const struct {
    double partingZ;
    int error;
  } cases[] = {{8, 0}, {12, 6156}};
  for (const auto& [partingZ, error] : cases) {
    SCOPED_TRACE(partingZ);
    const ZIMCuttingScope cuttings(&_Factory);
    MakeWorkOnCube(CreateCappedCylinderSkin(&_Factory, 5, 5, 2, 5, 15, CylinderCap::kAtTop), {},
                   MakePlaneSheet({-10, -10, partingZ}, {20, -10, partingZ}, {-10, 20, partingZ}));
    const short orientations[] = {1};
    ZIMRelimTopOp op(ZIMTopData(&_Config, _Journal.get()), _Work, _SkinShell, _RelimitingShell,
                     ZIMListPtrZIMShell{_PartingShell}, 1, -1, std::span<const short>(orientations));
    op.SetListOfCoveredFaces(ZIMListPtrZIMFace{RelimitingFaceThrough({1, 1, kSide})});
    ZIMListPtrZIMShell partingShells;
    ZIMListPtrZIMFace onRelimitingShell;
    op.IntersectAndDisconnectShells(partingShells, onRelimitingShell);
    // A refusal leaves the work body and the journal as the set-up of the parting left them.
    const BodySnapshot workSnapshot(_Work);
    const int nbReports = _Journal->GetItems().Size();
    ASSERT_EQ(IdOf([&] { op.CompleteRun(true); }), error);
    if (error != 0) {
      EXPECT_TRUE(workSnapshot.IsUnchanged());
      EXPECT_EQ(_Journal->GetItems().Size(), nbReports);
      continue;
    }

    for (ZIMShell* shell : partingShells) {
      if (!_Work->HasDomain(shell)) continue;
      for (ZIMFace* face : shell->GetFaces()) _Factory.Remove(face, _Journal.get());
      _Work->RemoveDomain(shell);
      _Factory.Remove(shell, ZIMRemoveMode::kWithDependencies);
    }
    ExpectValidSolid(_Work, kSide * kSide * kSide + kPi * 2 * 2 * 5, 1e-6);
  }
}

}  // namespace
