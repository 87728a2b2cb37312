// A fillet over a pocket or a slot that lies under its edge, clear of the two faces that it rolls on. The fillet must
// give the trimmed solid, whose volume is known in closed form, or a refusal that leaves the input and the factory as
// they were: never a solid whose faces cross.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMDynFillet.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathLine.h"
#include "math/ZIMMathTransformation.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMBodyChecker.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The block [0, 100] x [0, 60] x [0, 40], its edge y = 0, z = 40 rounded with radius 8: the fillet removes what lies
// in the corner y < 8, z > 32 outside the circle of radius 8 about (y, z) = (8, 32).
constexpr double kLength = 100, kWidth = 60, kHeight = 40, kRadius = 8;
constexpr double kAxisY = kRadius, kAxisZ = kHeight - kRadius;
constexpr double kBlock = kLength * kWidth * kHeight;
constexpr double kRemovedByFillet = kLength * kRadius * kRadius * (1 - kPi / 4);

/// The area of the rectangle [iLowY, iHighY] x [iLowZ, iHighZ] that the fillet removes, for a rectangle with
/// kAxisY >= iHighY and iHighZ at most the top. Above the round, z > kAxisZ + sqrt(r^2 - (kAxisY - y)^2), which rises
/// with y: the rectangle is cut off in full up to the y where the round reaches iLowZ, then down to the round up to
/// the y where it reaches iHighZ.
double CornerAreaOf(double iLowY, double iHighY, double iLowZ, double iHighZ) {
  const double squared = kRadius * kRadius;
  // The y where the round stands at height z above the axis, and an antiderivative of the round's height in y.
  const auto roundReaches = [&](double iZ) {
    const double above = std::max(iZ - kAxisZ, 0.0);
    return above >= kRadius ? kAxisY : kAxisY - std::sqrt(squared - above * above);
  };
  const auto roundIntegral = [&](double iY) {
    const double t = kAxisY - iY;
    return kAxisZ * iY - (t * std::sqrt(squared - t * t) + squared * std::asin(t / kRadius)) / 2;
  };
  const double full = std::clamp(roundReaches(iLowZ), iLowY, iHighY);
  const double partial = std::clamp(roundReaches(iHighZ), iLowY, iHighY);
  return (full - iLowY) * (iHighZ - iLowZ) + iHighZ * (partial - full) - (roundIntegral(partial) - roundIntegral(full));
}

/// How the body is made: the pocket is dug from the top of a block, which is then turned, unless the pocket opens in
/// the top, so that the edge to round is y = 0, z = 40 of the block [0, 100] x [0, 60] x [0, 40].
enum class Digging {
  /// From the top of the block itself, which stays: the pocket opens under the fillet.
  kFromAbove,
  /// From the block itself, turned over about the y axis: the pocket opens in the bottom face.
  kFromBelow,
  /// From the block [0, 40] x [0, 60] x [0, 100], laid down: the pocket runs along x and opens in the face x = 100,
  /// or in both end faces when it goes through.
  kAlongTheEdge,
};

enum class Verdict {
  /// The trimmed solid.
  kSolid,
  /// The trimmed solid or a refusal.
  kSolidOrRefusal,
};

/// A rectangular pocket, given in the final place: [lowX, highX] x [lowY, highY] x [lowZ, highZ].
struct PocketRow {
  const char* name;
  Digging digging;
  double lowX, highX, lowY, highY, lowZ, highZ;
  Verdict verdict;

  double GetVolume() const {
    return kBlock - (highX - lowX) * (highY - lowY) * (highZ - lowZ) - kRemovedByFillet +
           (highX - lowX) * CornerAreaOf(lowY, highY, lowZ, std::min(highZ, kHeight));
  }
};

std::ostream& operator<<(std::ostream& ioStream, const PocketRow& iRow) { return ioStream << iRow.name; }

ZIMBody* CreatePocketBody(ZIMGeoFactory* iFactory, const PocketRow& iRow) {
  const auto dig = [&](ZIMBody* iUpright, const ZIMProfile& iProfile, double iTop, double iDepth,
                       const ZIMMathTransformation& iMotion) {
    ZIMBody* dug = ZIMCreateBoss(iUpright, iProfile, iTop, -iDepth);
    ZIMBody* placed = ZIMCreatePlacedCopy(dug, iMotion);
    iFactory->Remove(dug, ZIMRemoveMode::kWithDependencies);
    iFactory->Remove(iUpright, ZIMRemoveMode::kWithDependencies);
    return placed;
  };
  if (iRow.digging == Digging::kFromAbove) {
    ZIMBody* block = ZIMCreateBox(iFactory, kLength, kWidth, kHeight);
    ZIMBody* dug = ZIMCreateBoss(block, ZIMProfile::Rectangle(iRow.lowX, iRow.lowY, iRow.highX, iRow.highY), kHeight,
                                 iRow.lowZ - kHeight);
    iFactory->Remove(block, ZIMRemoveMode::kWithDependencies);
    return dug;
  }
  if (iRow.digging == Digging::kFromBelow) {
    // (x, y, z) goes to (100 - x, y, 40 - z).
    const ZIMMathTransformation over =
        ZIMMathTransformation::Rotation(ZIMMathLine({kLength / 2, 0, kHeight / 2}, ZIMMathVector(0, 1, 0)), kPi);
    return dig(ZIMCreateBox(iFactory, kLength, kWidth, kHeight),
               ZIMProfile::Rectangle(kLength - iRow.highX, iRow.lowY, kLength - iRow.lowX, iRow.highY), kHeight,
               iRow.highZ, over);
  }
  // (x, y, z) goes to (z, y, 40 - x).
  const ZIMMathTransformation down =
      ZIMMathTransformation::Translation({0, 0, kHeight}) *
      ZIMMathTransformation::Rotation(ZIMMathLine({0, 0, 0}, ZIMMathVector(0, 1, 0)), kPi / 2);
  return dig(ZIMCreateBox(iFactory, kHeight, kWidth, kLength),
             ZIMProfile::Rectangle(kHeight - iRow.highZ, iRow.lowY, kHeight - iRow.lowZ, iRow.highY), kLength,
             kLength - iRow.lowX, down);
}

/// The body of a row in a new factory, and the fillet of its edge y = 0, z = 40 with radius 8.
class PocketFillet {
 public:
  explicit PocketFillet(const PocketRow& iRow)
      : _Body(CreatePocketBody(&_Factory, iRow)),
        _Edge(EdgeBetween(_Body, {0, 0, kHeight}, {kLength, 0, kHeight}, 1e-6)) {}

  ZIMEdge* GetEdge() const { return _Edge; }
  double GetResolution() const { return _Factory.GetResolution(); }
  /// The key of the last refusal.
  const std::string& GetRefusalKey() const { return _RefusalKey; }

  /// The result, or null after a refusal, which is judged here: an input error, with the input unchanged and nothing
  /// new in the factory once the bodies that the error shows are removed.
  ZIMBody* Run(bool iCollisionCheck) {
    const BodySnapshot input(_Body);
    const FactoryLeakCheck leaks(&_Factory);
    std::optional<ZIMError> refusal;
    ZIMBody* result = nullptr;
    {
      const std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(&_Factory, ZIMTopData(&_Config), _Body);
      const ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{_Edge}, {ZIMDynFilletRadius(kRadius)});
      fillet->Append(&ribbon);
      fillet->SetCollisionCheckMode(iCollisionCheck);
      try {
        EXPECT_EQ(fillet->Run(), 0);
        result = fillet->GetResult();
      } catch (const ZIMError& error) {
        refusal = error;
      }
    }
    EXPECT_TRUE(input.IsUnchanged());
    if (!refusal) return result;

    EXPECT_TRUE(refusal->IsAKindOf("ZIMQRXInputError")) << refusal->GetMsgId() << ": " << refusal->what();
    RemoveErrorLocations(_Factory, *refusal);
    EXPECT_TRUE(leaks.IsClean());
    _RefusalKey = refusal->GetMsgId();
    return nullptr;
  }

 private:
  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
  ZIMBody* _Body;
  ZIMEdge* _Edge;
  std::string _RefusalKey;
};

class FilletOverPocket : public testing::TestWithParam<PocketRow> {};

TEST_P(FilletOverPocket, GivesTheTrimmedSolidOrRefuses) {
  const PocketRow& row = GetParam();
  PocketFillet fillet(row);
  ASSERT_TRUE(fillet.GetEdge());
  ZIMBody* result = fillet.Run(true);
  if (!result) {
    EXPECT_EQ(row.verdict, Verdict::kSolidOrRefusal) << "refused with " << fillet.GetRefusalKey();
    return;
  }
  ExpectValidSolid(result, row.GetVolume(), 1e-6 * kBlock);
}

// Volumes: the slot cuts 1.60360 of the corner's section, the ceiling at z = 38.5 cuts 2.60941.
const PocketRow kPocketRows[] = {
    // The ceiling reaches (y, z) = (1, 38.5), 9.55 from the round's axis: in what the fillet removes.
    {"CeilingInsideTheFillet", Digging::kFromBelow, 30, 70, 1, 4, 0, 38.5, Verdict::kSolidOrRefusal},
    // The ceiling ends at (2, 37), 7.81 from the axis: 0.19 clear of the fillet.
    {"CeilingJustClear", Digging::kFromBelow, 30, 70, 2, 5, 0, 37, Verdict::kSolid},
    // Through the end faces where the fillet ends.
    {"SlotUnderTheWholeEdge", Digging::kAlongTheEdge, 0, 100, 1, 4, 35, 38, Verdict::kSolid},
    {"SlotJustClear", Digging::kAlongTheEdge, 0, 100, 2, 5, 35, 37, Verdict::kSolid},
    // The opening lies in the strip of the top face that the fillet takes away; the walls go down through the round.
    {"OpeningUnderTheFillet", Digging::kFromAbove, 30, 70, 1, 4, 30, 40, Verdict::kSolidOrRefusal},
    // So shallow that the fillet takes all of it away.
    {"OpeningWhollyTakenAway", Digging::kFromAbove, 30, 70, 1, 4, 39, 40, Verdict::kSolid},
    // Through one end face only.
    {"BlindTunnelFromTheSide", Digging::kAlongTheEdge, 70, 100, 1, 4, 35, 38, Verdict::kSolid},
};

INSTANTIATE_TEST_SUITE_P(Pockets, FilletOverPocket, testing::ValuesIn(kPocketRows),
                         [](const testing::TestParamInfo<PocketRow>& iInfo) { return std::string(iInfo.param.name); });

// A pocket that the fillet breaks into is not trimmed yet: the fillet is refused as a collision.
TEST(FilletOverPocketRefusal, APocketThatTheFilletBreaksIntoIsACollision) {
  for (const PocketRow& row : kPocketRows) {
    if (row.verdict != Verdict::kSolidOrRefusal) continue;
    SCOPED_TRACE(row.name);
    PocketFillet fillet(row);
    ASSERT_TRUE(fillet.GetEdge());
    EXPECT_EQ(fillet.Run(true), nullptr);
    EXPECT_EQ(fillet.GetRefusalKey(), "TopOpInDraftCollision_ERR_6154");
  }
}

// Told not to look for collisions, the fillet breaks into the pocket under the edge and, unless it trims the pocket,
// gives a body whose faces cross: the checker must see that, or the refusals above prove nothing.
TEST(FilletOverPocketCheck, TheCheckerSeesTheFaceCrossingsThatTheCollisionCheckPrevents) {
  const PocketRow& row = kPocketRows[0];
  PocketFillet fillet(row);
  ASSERT_TRUE(fillet.GetEdge());
  ZIMBody* result = fillet.Run(false);
  ASSERT_TRUE(result) << "refused with " << fillet.GetRefusalKey();
  const ZIMBodyCheckReport report = CheckBody(result, {.tolerance = fillet.GetResolution()});
  if (report.IsValid()) {
    EXPECT_NEAR(ComputeVolume(result), row.GetVolume(), 1e-6 * kBlock);
  } else {
    EXPECT_TRUE(report.Has(ZIMBodyFaultKind::kFacesCross)) << report.GetText();
  }
}

TEST(FilletOverPocketArea, CornerAreaMatchesQuadrature) {
  // The closed form against a midpoint sum over the slot's section.
  constexpr int kSteps = 2000;
  double sum = 0;
  for (int i = 0; i < kSteps; ++i)
    for (int j = 0; j < kSteps; ++j) {
      const double y = 1 + 3 * (i + 0.5) / kSteps, z = 35 + 3 * (j + 0.5) / kSteps;
      if (std::hypot(y - kAxisY, z - kAxisZ) > kRadius) sum += 9.0 / kSteps / kSteps;
    }
  EXPECT_NEAR(CornerAreaOf(1, 4, 35, 38), sum, 1e-4);
  EXPECT_NEAR(CornerAreaOf(2, 5, 35, 37), 0, 1e-12);
}

}  // namespace
