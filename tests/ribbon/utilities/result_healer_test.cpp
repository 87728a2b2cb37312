#include <gtest/gtest.h>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "ribbon/utilities/ZIMTopRibHealer.h"
#include "support/body_checks.h"
#include "support/gapped_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMVertex.h"

namespace {

constexpr double kResolution = 0.001;

class RibbonResultHealerTest : public testing::Test {
 protected:
  /// The vertices of the raised top, where a ribbon would have ended its sections.
  ZIMListPtrZIMVertex TopVertices(const ZIMBody* iBody) const {
    ZIMListPtrZIMVertex top;
    for (ZIMVertex* vertex : iBody->GetVertices())
      if (vertex->GetMathPoint().GetZ() > 5) top.Append(vertex);
    return top;
  }

  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMQRXJournalList journal{&config};
  ZIMTopData data{&config, &journal};
};

TEST_F(RibbonResultHealerTest, AMarkIsReadOnce) {
  ZIMBody* cube = CreateRaisedCube(&factory);
  ZIMVertex* vertex = cube->GetVertices().First();
  EXPECT_FALSE(ZIMTopRibHealer::IsHealingAttrSet(vertex, false));
  EXPECT_TRUE(ZIMTopRibHealer::SetHealingAttr(vertex));
  EXPECT_TRUE(ZIMTopRibHealer::IsHealingAttrSet(vertex, false));
  EXPECT_TRUE(ZIMTopRibHealer::IsHealingAttrSet(vertex, true));
  EXPECT_FALSE(ZIMTopRibHealer::IsHealingAttrSet(vertex, true));
  EXPECT_FALSE(ZIMTopRibHealer::IsHealingAttrSet(nullptr, true));
  EXPECT_FALSE(ZIMTopRibHealer::SetHealingAttr(nullptr));
}

TEST_F(RibbonResultHealerTest, NothingMarkedIsNothingToHeal) {
  ZIMBody* cube = CreateRaisedCube(&factory);
  ZIMTopRibHealer healer(&factory, &data, {cube}, cube);
  EXPECT_EQ(healer.Run(), 1);
  EXPECT_EQ(healer.GetResult(), nullptr);
}

TEST_F(RibbonResultHealerTest, MarkedVerticesOfAGappedBodyAreHealed) {
  // Marks on the top vertices and, as a section that left them through the upright edge between them would set them,
  // on the front and right faces. Only a positive number pairs the faces, and freezes the edge between them. A vertex
  // mark may also be made by the class's creator, as a stream that reads one back makes it.
  enum class FaceMarks { kNone, kThroughUpright, kUnnumbered };
  const struct {
    FaceMarks faceMarks;
    bool keepsUpright;
    bool byCreator;
  } cases[] = {{FaceMarks::kNone, false, false},
               {FaceMarks::kThroughUpright, true, false},
               {FaceMarks::kUnnumbered, false, false},
               {FaceMarks::kNone, false, true}};
  for (const auto& [faceMarks, keepsUpright, byCreator] : cases) {
    SCOPED_TRACE(static_cast<int>(faceMarks) + (byCreator ? 10 : 0));
    ZIMBody* cube = CreateRaisedCube(&factory);
    ASSERT_NEAR(MeasureGap(cube), kSampleGap, 1e-9);
    for (ZIMVertex* vertex : TopVertices(cube)) {
      if (byCreator)
        vertex->PutAttribute(ZIMTopRibHealerAttr::ClassId().Create());
      else
        ASSERT_TRUE(ZIMTopRibHealer::SetHealingAttr(vertex));
    }
    ZIMFace* front = FaceCenteredAt(cube, {5, 0, 5});
    ZIMFace* right = FaceCenteredAt(cube, {10, 5, 5});
    ZIMEdge* upright = EdgeCenteredAt(cube, {10, 0, 5});
    if (faceMarks != FaceMarks::kNone) {
      const int number = faceMarks == FaceMarks::kThroughUpright ? upright->GetTag() : -1;
      for (ZIMFace* face : {front, right}) face->PutAttribute(std::make_unique<ZIMTopRibHealerAttr>(false, number));
    }
    const BodySnapshot snapshot(cube);

    ZIMTopRibHealer healer(&factory, &data, {cube}, cube);
    ASSERT_EQ(healer.Run(), 0);
    ZIMBody* healed = healer.GetResult();
    ASSERT_NE(healed, nullptr);
    ASSERT_NE(healed, cube);
    EXPECT_TRUE(snapshot.IsUnchanged());
    // The raised top is one hundredth higher: the block is 10 x 10 x 10.01.
    ExpectValidSolid(healed, 1001, 1e-3);
    EXPECT_LT(MeasureGap(healed), kResolution);
    EXPECT_EQ(EdgeCenteredAt(healed, {10, 0, 5})->GetCurve() == upright->GetCurve(), keepsUpright);

    // Every mark was read.
    for (ZIMVertex* vertex : TopVertices(cube)) EXPECT_FALSE(ZIMTopRibHealer::IsHealingAttrSet(vertex, false));
    EXPECT_FALSE(ZIMTopRibHealer::IsHealingAttrSet(front, false));
    EXPECT_FALSE(ZIMTopRibHealer::IsHealingAttrSet(right, false));
  }
}

}  // namespace
