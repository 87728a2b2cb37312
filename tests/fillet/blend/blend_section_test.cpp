// A blend section on the box [0, 100] x [0, 60] x [0, 40], between the top and the front, whose edge y = 0, z = 40 is
// filleted with radius 10: the ball's centre runs along (x, 10, 30), touching the top along y = 10 and the front
// along z = 30.

#include <gtest/gtest.h>

#include <memory>

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "frame/ZIMBlendParams.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/connect/ZIMConstantFilletTool.h"
#include "geoops/connect/ZIMVariableFilletTool.h"
#include "ribbon/model/ZIMXParam.h"
#include "support/body_checks.h"
#include "support/box_blend_tools.h"
#include "support/connect_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topops/body_builders.h"

namespace {

// Checks a section between two box faces at three levels: the contact lines of the connect it
// creates, the exchange of surface parameters with that connect, and the way it combines the types
// of its two supports. A last test swaps in a variable fillet law, held by GuidedBoxTool and
// reached through ContinuityMacroTool, to see whether the macro tool's continuity mode arrives in
// the law. Section calls number the supports from 1, while the connect's supports and inputs count
// from 0.
constexpr double kRadius = box_blend::kRadius;
constexpr double kTolerance = 1e-6;

using box_blend::BoxMacroTool;
using box_blend::BoxSection;
using box_blend::BoxTool;

class BlendSectionOnBox : public box_blend::BoxSectionTest {};

/// A tool whose law follows the edge as its guide with a radius law, as a variable fillet's does.
class GuidedBoxTool : public ZIMBlendTool {
 public:
  // Reads the bodies and domains from the macro tool at once, so Set must have been called on it
  // before.
  GuidedBoxTool(ZIMBlendMacroTool* iMacroTool, ZIMCurve* iGuide, ZIMLaw* iRadius)
      : ZIMBlendTool(iMacroTool, iMacroTool->GetCreationBody(), iMacroTool->GetSupportBody(),
                     iMacroTool->GetSupportDomain()),
        _Law(nullptr, iGuide, iRadius, nullptr) {}
  ZIMConnectTool* GetConnectTool() override { return &_Law; }
  ZIMTopRibNuplet* CreateNuplet() override { return new BoxSection(); }

  // The test reads the continuity mode straight from this member, after the section has created
  // its connect.
  ZIMVariableFilletTool _Law;
};

/// The box's macro tool with a continuity mode and the guided tool.
class ContinuityMacroTool : public BoxMacroTool {
 public:
  ContinuityMacroTool(ZIMSoftwareConfiguration* iConfig, int iMode) : BoxMacroTool(iConfig), _Mode(iMode) {}
  ~ContinuityMacroTool() override { _Tool.reset(); }
  int GetContinuityMode() const override { return _Mode; }
  // Returns null until the test has filled _Tool; nothing is built on demand here.
  ZIMTopRibTool* GetTool(const ZIMListPtrZIMTopRibSupport& /*iSupports*/) override { return _Tool.get(); }

  std::unique_ptr<GuidedBoxTool> _Tool;

 private:
  int _Mode;
};

class GuidedSectionOnBox : public box_blend::BoxEdgeTest {};

}  // namespace

TEST_F(BlendSectionOnBox, TheConnectRollsTheBallAlongTheEdgeOnBothFaces) {
  std::unique_ptr<ZIMConnect> connect = _Section->CreateOpConnect(kForward);
  ASSERT_TRUE(connect);
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfPieces(), 1);
  // The cursor starts before the first piece, so NextPiece must succeed before GetPiece is read.
  connect->BeginningPiece();
  ASSERT_TRUE(connect->NextPiece());
  const ZIMConnectPiece& piece = *connect->GetPiece();
  // The reference support, the top, is the first input.
  EXPECT_EQ(connect->GetInputOfSupport(0), 0);
  // From the centre (x, 10, 30), a step of 10 upwards gives (x, 10, 40) on the top, and one of 10
  // towards negative y gives (x, 0, 30) on the front.
  for (const double ratio : {0.0, 0.3, 1.0}) {
    const ZIMMathPoint onTop = connect_checks::Contact(piece, 0, ratio);
    const ZIMMathPoint onFront = connect_checks::Contact(piece, 1, ratio);
    EXPECT_NEAR(onTop.GetY(), 10, kTolerance);
    EXPECT_NEAR(onTop.GetZ(), 40, kTolerance);
    EXPECT_NEAR(onFront.GetY(), 0, kTolerance);
    EXPECT_NEAR(onFront.GetZ(), 30, kTolerance);
    EXPECT_NEAR(onTop.GetX(), onFront.GetX(), kTolerance);
  }
  EXPECT_NEAR(piece.GetFilletRadius(0, piece.GetStartParam(0)), kRadius, kTolerance);
}

TEST_F(BlendSectionOnBox, TheConnectsPointHoldsTheParametersOfItsInputsInTheirOrder) {
  std::unique_ptr<ZIMConnect> connect = _Section->CreateOpConnect(kForward);
  ASSERT_TRUE(connect);
  ASSERT_EQ(connect->GetSupportOfInput(0), 0);
  ASSERT_EQ(connect->GetSupportOfInput(1), 1);
  ZIMXParam params[2] = {ZIMSurParam(1, 2), ZIMSurParam(3, 4)};
  ZIMConnectPoint point;
  // The nines make the four unused slots visible: the zeros expected there can only come from the
  // call itself.
  point.fill(9);
  _Section->GetGeoParamFromXParam(connect.get(), params, point);
  EXPECT_EQ(point, (ZIMConnectPoint{1, 2, 3, 4, 0, 0, 0, 0}));
  point = {5, 6, 7, 8, 9, 9, 9, 9};
  _Section->GetXParamFromGeoParam(connect.get(), point, params);
  for (int support = 0; support < 2; ++support) {
    // Support s takes slots 2s and 2s + 1, so support 0 gets 5 and 6 and support 1 gets 7 and 8.
    EXPECT_EQ(params[support].GetSurParam().GetParamU(), point[2 * support]) << support;
    EXPECT_EQ(params[support].GetSurParam().GetParamV(), point[2 * support + 1]) << support;
  }
  EXPECT_ANY_THROW(_Section->GetGeoParamFromXParam(connect.get(), nullptr, point));
  EXPECT_ANY_THROW(_Section->GetXParamFromGeoParam(connect.get(), point, nullptr));
}

TEST_F(BlendSectionOnBox, GlobalTypesWeighTheRollingSupports) {
  struct Row {
    int first, second;
    int solType, partingType, inOrConfused;
  };
  // For the parting type one Out is enough to give Out, two Ins give In, and anything else is
  // unknown. The solid type differs where In meets Out, which gives Any, while Any with Out still
  // gives Out. The last column is the number of the support that alone is In: In with Out gives 1,
  // Any with In gives 2, and two Ins or none give 0.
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

TEST_F(GuidedSectionOnBox, ASmoothVariableFilletPassesItsContinuityToTheLaw) {
  ZIMEdge* edge = EdgeBetween(_Box, {0, 0, 40}, {100, 0, 40}, kTolerance);
  ASSERT_TRUE(edge);
  // Equal values at both ends make the radius constant along the guide.
  ZIMLaw* radius = _Factory.CreateLinearLaw(0, kRadius, 1, kRadius);
  for (const int mode : {ZIMBlendParams::kContinuityPlain, ZIMBlendParams::kContinuitySmooth}) {
    SCOPED_TRACE(mode);
    ContinuityMacroTool macroTool(&_Config, mode);
    macroTool.Set(_CreationBody, 2, &_Bodies, &_Domains, &_Orientations);
    macroTool._Tool = std::make_unique<GuidedBoxTool>(&macroTool, edge->GetCurve(), radius);
    // Declared after macroTool, so the section is destroyed before the macro tool and the tool it
    // owns.
    std::unique_ptr<ZIMTopRibNuplet> section(macroTool._Tool->CreateNuplet());
    section->SetSupport(1, Support(Top()));
    section->SetSupport(2, Support(Front()));
    section->SetTool(macroTool._Tool.get());
    EXPECT_TRUE(static_cast<BoxSection*>(section.get())->CreateOpConnect(kForward));
    EXPECT_EQ(macroTool._Tool->_Law.GetContinuityMode(), mode);
  }
}
