// Services of the fillet ribbon on the box [0, 100] x [0, 60] x [0, 40], whose edge y = 0, z = 40 is filleted with
// radius 10 between the top and the front: the start data that a section gives its connect, the twisted zones of the
// quarter cylinder, and the measures of a chain of track edges.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "geoops/connect/ZIMConstantFilletTool.h"
#include "ribbon/model/ZIMXParam.h"
#include "ribbon/utilities/WireUtilities.h"
#include "support/body_checks.h"
#include "support/box_blend_tools.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

constexpr double kRadius = box_blend::kRadius;
constexpr double kTolerance = 1e-6;

using box_blend::BoxMacroTool;
using box_blend::BoxSection;
using box_blend::BoxTool;

class BlendServicesOnBox : public box_blend::BoxSectionTest {
 protected:
  ZIMVertex* FindVertex(const ZIMMathPoint& iPoint) const {
    for (ZIMVertex* vertex : _Box->GetVertices())
      if (vertex->GetMathPoint().DistanceTo(iPoint) < _Factory.GetResolution()) return vertex;
    return nullptr;
  }
  ZIMEdge* FindEdge(const ZIMMathPoint& iMiddle) const {
    for (ZIMEdge* edge : _Box->GetEdges())
      if (edge->GetBoundingBox().IsContaining(iMiddle, _Factory.GetResolution())) return edge;
    return nullptr;
  }
  ZIMBlendTool* Tool() { return static_cast<ZIMBlendTool*>(_MacroTool.GetTool({})); }
};

// The start contacts become parameters on the two faces at their vertices; a start where both contacts end at one
// vertex is singular, and gives the connect a singular point and no start point.
TEST_F(BlendServicesOnBox, StartContactsGiveTheirPlacesOnBothFacesAndACommonVertexIsSingular) {
  struct Row {
    ZIMMathPoint onTop, onFront;
    bool singular;
  };
  const Row rows[] = {
      {{0, 0, 40}, {0, 0, 40}, true},
      {{100, 60, 40}, {0, 0, 0}, false},
  };
  for (const Row& row : rows) {
    ZIMVertex* onTop = FindVertex(row.onTop);
    ZIMVertex* onFront = FindVertex(row.onFront);
    ASSERT_TRUE(onTop && onFront);
    BoxTool tool(&_MacroTool, _CreationBody, _MacroTool.GetSupportBody(), _MacroTool.GetSupportDomain());
    tool.SetInitContact(
        {ZIMSupContact(onTop, nullptr, nullptr, Top()), ZIMSupContact(onFront, nullptr, nullptr, Front())});
    _Section->SetTool(&tool);

    ASSERT_TRUE(_Section->ComputeInitAndExitData(kForward));
    bool top = false, math = false, singular = false, valid = false;
    tool.GetQuality(0, top, math, singular, valid);
    EXPECT_TRUE(top);
    EXPECT_EQ(singular, row.singular);
    EXPECT_FALSE(math);
    // Each slot holds the vertex's place on the surface of its face.
    const ZIMSurParam topParam = tool.GetContactXParam(0, 1)->GetSurParam();
    const ZIMSurParam frontParam = tool.GetContactXParam(0, 2)->GetSurParam();
    EXPECT_LT(Top()->GetSurface()->EvalPoint(topParam).DistanceTo(row.onTop), kTolerance);
    EXPECT_LT(Front()->GetSurface()->EvalPoint(frontParam).DistanceTo(row.onFront), kTolerance);

    // Neither start is mathematically valid, so the connect gets no start point.
    bool initSet = true, exitSet = true;
    EXPECT_FALSE(_Section->SetInitDataOnConnect(tool.GetConnect(), initSet, exitSet));
    EXPECT_FALSE(initSet);
    EXPECT_FALSE(exitSet);
    _Section->SetTool(_MacroTool.GetTool({}));
  }
}

// The ball between two orthogonal planes never turns over: no twisted zone in any mode, over the whole piece or a part.
TEST_F(BlendServicesOnBox, TheQuarterCylinderHasNoTwistedZone) {
  std::unique_ptr<ZIMConnect> connect = _Section->CreateOpConnect(kForward);
  ASSERT_TRUE(connect);
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfPieces(), 1);
  connect->BeginningPiece();
  ASSERT_TRUE(connect->NextPiece());
  ZIMConnectPiece* piece = connect->GetPiece();
  ZIMBlendGeoNuplet geometry(piece, &_Factory, 2);
  const ZIMCrvParam start = piece->GetStartParam(0);
  const ZIMCrvParam end = piece->GetEndParam(0);
  const ZIMCrvParam middle(0.5, start, end);
  for (int mode = 0; mode <= 4; ++mode) {
    for (const auto& [from, to] : {std::pair{start, end}, std::pair{middle, end}, std::pair{end, start}}) {
      std::vector<ZIMBlendGeoNuplet::TwistedZone> zones{{start, end, 1}};
      EXPECT_TRUE(geometry.GetTwistedZones(&_Config, from, to, 0, 1, 2, zones, mode)) << mode;
      EXPECT_TRUE(zones.empty()) << mode;
    }
  }
}

// The track wire knows whether it closes and how long it is: the four edges round the top, and two of them.
TEST_F(BlendServicesOnBox, AWireOfTrackEdgesKnowsItsLengthAndWhetherItCloses) {
  // Round the top: y = 0, x = 100, y = 60, x = 0, each run the way the chain goes.
  const std::vector<ZIMMathPoint> middles = {{50, 0, 40}, {100, 30, 40}, {50, 60, 40}, {0, 30, 40}};
  const std::vector<ZIMMathPoint> arrivals = {{100, 0, 40}, {100, 60, 40}, {0, 60, 40}, {0, 0, 40}};
  ZIMListPtrZIMEdge edges;
  ZIMRawCollint orientations;
  for (std::size_t k = 0; k < middles.size(); ++k) {
    ZIMEdge* edge = FindEdge(middles[k]);
    ASSERT_TRUE(edge);
    edges.Append(edge);
    const bool withChain = edge->GetEndVertex()->GetMathPoint().DistanceTo(arrivals[k]) < kTolerance;
    orientations.Append((withChain ? 1 : -1) * (edge->GetOrientation() == 1 ? 1 : -1));
  }
  std::unique_ptr<WireUtilities> round =
      WireUtilities::CreateWireUtilities(edges, orientations, 0, &_Factory, &_Config);
  ASSERT_TRUE(round);
  EXPECT_TRUE(round->IsClosed());
  EXPECT_NEAR(round->GetTotalLength(), 2 * (100 + 60), kTolerance);
  EXPECT_EQ(round->GetNbEdges(), 4);

  ZIMListPtrZIMEdge two{edges[1], edges[2]};
  ZIMRawCollint twoOrientations{orientations[1], orientations[2]};
  std::unique_ptr<WireUtilities> open =
      WireUtilities::CreateWireUtilities(two, twoOrientations, 3, &_Factory, &_Config);
  ASSERT_TRUE(open);
  EXPECT_FALSE(open->IsClosed());
  EXPECT_NEAR(open->GetTotalLength(), 100 + 60, kTolerance);
  EXPECT_EQ(open->GetOffset(), 3);
}

// Which of two relimitation ribbons propagated less far is asked of exactly two; any other count is an invalid input,
// and two missing ribbons leave the question undecided.
TEST_F(BlendServicesOnBox, TheLessPropagatedRelimitationRibbonIsChosenAmongExactlyTwo) {
  ZIMBlendRib ribbon(&_MacroTool);
  const ZIMRawCollint one{1};
  const ZIMListPtrZIMRlmRib oneRib{nullptr};
  try {
    ribbon.GetSmallestPropagatedRlmRib(one, oneRib);
    ADD_FAILURE() << "one ribbon was accepted";
  } catch (const ZIMError& error) {
    EXPECT_EQ(error.GetId(), 51);
    EXPECT_EQ(error.GetMsgId(), "TopOpIntInvalidInput");
  }
  const ZIMRawCollint two{1, -1};
  const ZIMListPtrZIMRlmRib twoRibs{nullptr, nullptr};
  EXPECT_EQ(ribbon.GetSmallestPropagatedRlmRib(two, twoRibs), 0);
}

}  // namespace
