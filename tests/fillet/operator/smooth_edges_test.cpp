// The smooth-edges operator finds the edges where the given faces do not meet tangentially and rounds them through the
// public fillet. What it does without anything to round, with a bad limiting element, and when the fillet refuses.

#include <gtest/gtest.h>

#include <numbers>
#include <optional>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/operator/ZIMSmoothEdgesOperator.h"
#include "frame/ZIMDynFillet.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathBox.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topops/body_builders.h"

namespace {

class SmoothEdges : public testing::Test {
 protected:
  SmoothEdges()
      : _Journal(&_Config),
        _Box(ZIMCreateBox(&_Factory, 100, 60, 40)),
        _Cylinder(ZIMCreatePrism(&_Factory, ZIMProfile::Circle(0, 0, 10), 20)) {}

  ZIMSmoothEdgesOperator MakeOperator(ZIMBody* iBody) {
    return ZIMSmoothEdgesOperator(&_Factory, &_Config, &_Journal, iBody, &ZIMCreateDynFillet);
  }

  /// The faces of the body whose boxes hold one of the points, each with its side in the shell.
  static void AddFacesAt(ZIMSmoothEdgesOperator& ioOperator, const ZIMBody* iBody,
                         const std::vector<ZIMMathPoint>& iPoints) {
    ZIMListPtrZIMFace faces;
    ZIMRawCollint sides;
    for (ZIMFace* face : iBody->GetFaces()) {
      for (const ZIMMathPoint& point : iPoints) {
        if (!face->GetBoundingBox().IsContaining(point, 1e-3)) continue;
        faces.Append(face);
        sides.Append(iBody->GetFirstShell()->GetCellOrientation(face));
        break;
      }
    }
    ASSERT_EQ(faces.Size(), static_cast<int>(iPoints.size()));
    ioOperator.Add(faces, sides);
  }

  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
  ZIMQRXJournalList _Journal;
  ZIMBody* _Box;
  ZIMBody* _Cylinder;
};

TEST_F(SmoothEdges, WithoutFacesRoundsNothing) {
  ZIMSmoothEdgesOperator smoother = MakeOperator(_Box);
  std::optional<ZIMQRXDiagnosis> diagnosis;
  EXPECT_EQ(smoother.Run(diagnosis), nullptr);
  EXPECT_FALSE(diagnosis);
}

TEST_F(SmoothEdges, FacesThatMeetTangentiallyHaveNoEdgeToRound) {
  // The two halves of the cylinder's side meet smoothly along both their common edges.
  const BodySnapshot snapshot(_Cylinder);
  ZIMSmoothEdgesOperator smoother = MakeOperator(_Cylinder);
  AddFacesAt(smoother, _Cylinder, {{10, 0, 10}, {-10, 0, 10}});
  std::optional<ZIMQRXDiagnosis> diagnosis;
  EXPECT_EQ(smoother.Run(diagnosis), nullptr);
  EXPECT_FALSE(diagnosis);
  EXPECT_TRUE(snapshot.IsUnchanged());
}

TEST_F(SmoothEdges, RefusesALimitingElementWithoutSideOrShell) {
  ZIMSmoothEdgesOperator smoother = MakeOperator(_Box);
  ZIMBody* limit = ZIMCreateBox(&_Factory, 10, 10, 10);
  const auto keyOf = [&](ZIMDomain* iDomain, short iSide) -> std::string {
    try {
      smoother.AddLimiting(limit, iDomain, iSide);
    } catch (const ZIMError& error) {
      return std::string(error.GetMsgId());
    }
    return {};
  };
  EXPECT_EQ(keyOf(limit->GetFirstShell(), 0), "TopOpInPartingCannotBeUsed_ERR_6105");
  EXPECT_EQ(keyOf(nullptr, 1), "TopOpInPartingCannotBeUsed_ERR_6105");
  EXPECT_EQ(keyOf(limit->GetFirstShell(), -1), "");
}

TEST_F(SmoothEdges, RoundsTheSharpEdgeBetweenTwoFacesWithRadiusOne) {
  // The top and the front of the box meet along y = 0, z = 40: that edge alone is rounded, with radius 1.
  const BodySnapshot snapshot(_Box);
  ZIMSmoothEdgesOperator smoother = MakeOperator(_Box);
  AddFacesAt(smoother, _Box, {{50, 30, 40}, {50, 0, 20}});
  std::optional<ZIMQRXDiagnosis> diagnosis;
  ZIMBody* result = smoother.Run(diagnosis);
  ASSERT_TRUE(result);
  ExpectValidSolid(result, 100 * 60 * 40 - 100 * (1 - std::numbers::pi / 4), 1e-9 * 100);
  EXPECT_EQ(result->GetFaces().Size(), 7);
  // The sharp edge found is shown.
  ASSERT_TRUE(diagnosis);
  EXPECT_EQ(diagnosis->GetFirstLocation().Size(), 1);
  EXPECT_TRUE(snapshot.IsUnchanged());
}

TEST_F(SmoothEdges, AFilletThatIsRefusedBecomesTheGapDetectionError) {
  // The sharp edge between the top and the front of the box is found, but the fillet is made on another body, whose
  // edge it is not: the fillet's refusal comes back as the operator's own input error.
  const BodySnapshot snapshot(_Box);
  ZIMSmoothEdgesOperator smoother = MakeOperator(_Cylinder);
  AddFacesAt(smoother, _Box, {{50, 30, 40}, {50, 0, 20}});
  std::optional<ZIMQRXDiagnosis> diagnosis;
  std::string key;
  try {
    smoother.Run(diagnosis);
  } catch (const ZIMError& error) {
    key = error.GetMsgId();
    EXPECT_TRUE(error.IsAKindOf("ZIMQRXInputError")) << error.IsA();
    // The search's diagnosis, on the one sharp edge that it found, goes with the error.
    ASSERT_EQ(error.GetDiagnosisList().Size(), 1);
    EXPECT_EQ(error.GetDiagnosisList()[1].GetFirstLocation().Size(), 1);
  }
  EXPECT_EQ(key, "TopOpInTangencyMaxGapDetection_ERR_5013");
  EXPECT_TRUE(diagnosis);
  EXPECT_TRUE(snapshot.IsUnchanged());
}

}  // namespace
