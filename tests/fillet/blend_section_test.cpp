// A blend section on the box [0, 100] x [0, 60] x [0, 40], between the top and the front, whose edge y = 0, z = 40 is
// filleted with radius 10: the ball's centre runs along (x, 10, 30), touching the top along y = 10 and the front
// along z = 30.

#include <gtest/gtest.h>

#include <memory>

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/connect/ZIMConstantFilletTool.h"
#include "support/body_checks.h"
#include "support/box_blend_tools.h"
#include "support/connect_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topops/body_builders.h"

namespace {

// Checks a section between two box faces in two ways: by running the connect it creates and
// measuring the contacts, and by setting types on its supports and reading the combined result.
// The fixture supplies a ready section as _Section, whose supports count from 1, whereas the
// connect counts them from 0.
constexpr double kRadius = box_blend::kRadius;
constexpr double kTolerance = 1e-6;

using box_blend::BoxMacroTool;
using box_blend::BoxSection;
using box_blend::BoxTool;

class BlendSectionOnBox : public box_blend::BoxSectionTest {};

}  // namespace

TEST_F(BlendSectionOnBox, TheConnectRollsTheBallAlongTheEdgeOnBothFaces) {
  std::unique_ptr<ZIMConnect> connect = _Section->CreateOpConnect(kForward);
  ASSERT_TRUE(connect);
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfPieces(), 1);
  connect->BeginningPiece();
  ASSERT_TRUE(connect->NextPiece());
  const ZIMConnectPiece& piece = *connect->GetPiece();
  // The reference support, the top, is the first input.
  EXPECT_EQ(connect->GetInputOfSupport(0), 0);
  // The ratios take both ends of the piece and a point between, so a drift along the edge would
  // show.
  for (const double ratio : {0.0, 0.3, 1.0}) {
    const ZIMMathPoint onTop = connect_checks::Contact(piece, 0, ratio);
    const ZIMMathPoint onFront = connect_checks::Contact(piece, 1, ratio);
    EXPECT_NEAR(onTop.GetY(), 10, kTolerance);
    EXPECT_NEAR(onTop.GetZ(), 40, kTolerance);
    EXPECT_NEAR(onFront.GetY(), 0, kTolerance);
    EXPECT_NEAR(onFront.GetZ(), 30, kTolerance);
    // Equal x means that both contacts lie in one plane square to the edge, as they must for a
    // ball rolling along x.
    EXPECT_NEAR(onTop.GetX(), onFront.GetX(), kTolerance);
  }
  EXPECT_NEAR(piece.GetFilletRadius(0, piece.GetStartParam(0)), kRadius, kTolerance);
}

TEST_F(BlendSectionOnBox, GlobalTypesWeighTheRollingSupports) {
  struct Row {
    int first, second;
    int solType, partingType, inOrConfused;
  };
  // An Out on either side decides the parting type, two Ins give In, and the rest stays unknown;
  // the solid type is Out for Any with Out, but Any for In with Out. The last column names the
  // support that alone is In, so Any with In gives 2 and two Ins give 0.
  const Row rows[] = {
      {kSolIn, kSolIn, kSolIn, kPartingIn, 0},         {kSolIn, kSolOut, kSolAny, kPartingOut, 1},
      {kSolOut, kSolOut, kSolOut, kPartingOut, 0},     {kSolAny, kSolIn, kSolAny, kPartingUnknown, 2},
      {kSolAny, kSolAny, kSolAny, kPartingUnknown, 0}, {kSolAny, kSolOut, kSolOut, kPartingOut, 0},
  };
  for (const Row& row : rows) {
    _Section->SetSolType(row.first, 1);
    _Section->SetSolType(row.second, 2);
    _Section->SetTypeVsParting(row.first, 1);
    _Section->SetTypeVsParting(row.second, 2);
    EXPECT_EQ(_Section->GetGlobalSolType(), row.solType) << row.first << " " << row.second;
    EXPECT_EQ(_Section->GetGlobalTypeVsParting(), row.partingType) << row.first << " " << row.second;
    EXPECT_EQ(_Section->GetSupportInOrConfused(), row.inOrConfused) << row.first << " " << row.second;
  }
}
