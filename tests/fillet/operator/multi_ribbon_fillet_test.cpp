// The fillet operator on the box [0, 100] x [0, 60] x [0, 40], whose edges meet three by three at right angles, and
// on a prism of height 40 whose outline runs straight along y = 0, round a half circle centred on (100, 30) and
// straight back along y = 60, so that its top edges there form one tangent chain. The input body is never the
// working body: each operator works on a new empty body and its result is read with GetResultBody.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/operator/ZIMEdgeFilletRibbon.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "frame/ZIMBlendParams.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathBox.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

using Type = ZIMBody::ZIMPropagationTypePr3;

/// The key of the error that the call throws, or its code as text; empty when it throws none.
std::string ErrorOf(const std::function<void()>& iCall) {
  try {
    iCall();
  } catch (const ZIMError& error) {
    return error.GetMsgId().empty() ? std::to_string(error.GetCode()) : std::string(error.GetMsgId());
  }
  return {};
}

const std::string kOneInitialisationOnly = "TopOpInDraftAutomaticLimiting_ERR_6176";
const std::string kBadRadius = std::to_string(kCodeBadRadius);

class MultiRibbonFilletTest : public testing::Test {
 protected:
  MultiRibbonFilletTest()
      : _Box(ZIMCreateBox(&_Factory, 100, 60, 40)),
        _BoxSnapshot(_Box),
        _Prism(
            ZIMCreatePrism(&_Factory, ZIMProfile{{0, 0}, {100, 0}, ZIMProfile::Arc(130, 30), {100, 60}, {0, 60}}, 40)),
        _PrismSnapshot(_Prism),
        _Journal(&_Config) {}
  ~MultiRibbonFilletTest() override {
    EXPECT_TRUE(_BoxSnapshot.IsUnchanged());
    EXPECT_TRUE(_PrismSnapshot.IsUnchanged());
  }

  /// The edge whose box holds the point.
  static ZIMEdge* EdgeAt(const ZIMBody* iBody, const ZIMMathPoint& iPoint) {
    for (ZIMEdge* edge : iBody->GetEdges())
      if (edge->GetBoundingBox().IsContaining(iPoint, 1e-3)) return edge;
    return nullptr;
  }
  /// A fillet operator on the input body and a new empty working body.
  std::unique_ptr<ZIMMultiRibbonFillet> MakeFillet(ZIMBody* iInput) {
    return std::make_unique<ZIMMultiRibbonFillet>(iInput, _Factory.CreateBody(), &_Config, &_Journal, true);
  }
  /// Whether the operator holds exactly one initialisation: only then may it be asked for its limiting elements.
  static bool HoldsOneInitialisation(ZIMMultiRibbonFillet& iFillet) {
    return ErrorOf([&] { iFillet.GetNumberOfLimitingElements(); }) != kOneInitialisationOnly;
  }
  std::unique_ptr<ZIMEdgeFilletRibbon> Ribbon(ZIMEdge* iEdge, double iRadius, const ZIMBlendParams* iParams) {
    return std::make_unique<ZIMEdgeFilletRibbon>(iRadius, iEdge, _Box, _Box, &_Config, Type::kTangency, iParams,
                                                 nullptr);
  }
  static ZIMBlendParams Segmentation(ZIMDynSegmentationMode iMode) {
    ZIMBlendParams params;
    params.SetSegmentationMode(1, iMode);
    params.SetSegmentationMode(2, iMode);
    return params;
  }

  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
  ZIMBody* _Box;
  BodySnapshot _BoxSnapshot;
  ZIMBody* _Prism;
  BodySnapshot _PrismSnapshot;
  ZIMQRXJournalList _Journal;
};

// The edges that the lazy appends are given decide how many initialisations the operator makes: an edge already
// covered joins the earlier initialisation, an edge of the same tangent chain joins the current ribbon, and any other
// edge starts a new one. Only the shorter list's count of pairs is used.
TEST_F(MultiRibbonFilletTest, LazyAppendsMakeOneInitialisationPerChain) {
  struct Case {
    const char* name;
    bool onPrism;
    std::vector<ZIMMathPoint> points;
    std::vector<double> radii;
    bool oneInitialisation;
  };
  const std::vector<Case> cases = {
      {"the same box edge twice", false, {{50, 0, 40}, {50, 0, 40}}, {10, 10}, true},
      {"two box edges that meet at a right angle", false, {{50, 0, 40}, {0, 30, 40}}, {10, 10}, false},
      {"the three top edges of one tangent chain", true, {{50, 0, 40}, {130, 30, 40}, {50, 60, 40}}, {5, 5, 5}, true},
      {"a second box edge without its radius", false, {{50, 0, 40}, {0, 30, 40}}, {10}, true},
      {"no pair at all", false, {{50, 0, 40}}, {}, false},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    ZIMBody* input = item.onPrism ? _Prism : _Box;
    ZIMListPtrZIMEdge edges;
    for (const ZIMMathPoint& point : item.points) {
      edges.Append(EdgeAt(input, point));
      ASSERT_TRUE(edges.Last());
    }
    const auto fillet = MakeFillet(input);
    fillet->AppendEdgeFilletLazy(ZIMRawColldouble::From(item.radii), edges, Type::kTangency);
    EXPECT_EQ(HoldsOneInitialisation(*fillet), item.oneInitialisation);
    ZIMListPtrZIMBody inputs;
    fillet->GetInputBodyList(&inputs);
    EXPECT_EQ(inputs, ZIMListPtrZIMBody{input});
  }
}

// The single-edge form, twice on one edge: the second ribbon is absorbed, and with another radius it conflicts.
TEST_F(MultiRibbonFilletTest, AnEdgeAppendedTwiceGivesOneRibbon) {
  ZIMEdge* edge = EdgeAt(_Box, {50, 0, 40});
  ASSERT_TRUE(edge);
  const auto same = MakeFillet(_Box);
  same->AppendEdgeFilletLazy(10, edge, Type::kTangency);
  same->AppendEdgeFilletLazy(10, edge, Type::kTangency);
  EXPECT_TRUE(HoldsOneInitialisation(*same));
  EXPECT_FALSE(same->IsFilletVariable());

  const auto other = MakeFillet(_Box);
  other->AppendEdgeFilletLazy(10, edge, Type::kTangency);
  EXPECT_EQ(ErrorOf([&] { other->AppendEdgeFilletLazy(12, edge, Type::kTangency); }), kBadRadius);
}

// A skin on both sides can only be asked by the first specification, and every later one must ask for it too.
TEST_F(MultiRibbonFilletTest, SkinSpecificationsAreNotMixedWithOthers) {
  struct Case {
    const char* name;
    ZIMDynSegmentationMode first;
    ZIMDynSegmentationMode second;
    std::string error;
  };
  using Mode = ZIMDynSegmentationMode;
  const std::vector<Case> cases = {
      {"skin, then skin with kept cuts", Mode::kNoTrim, Mode::kNoTrimKeepCuts, ""},
      {"skin, then trimmed", Mode::kNoTrim, Mode::kTrim, kBadRadius},
      {"trimmed, then skin", Mode::kTrim, Mode::kNoTrim, kBadRadius},
      {"trimmed twice", Mode::kTrim, Mode::kTrim, ""},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    const ZIMBlendParams firstParams = Segmentation(item.first);
    const ZIMBlendParams secondParams = Segmentation(item.second);
    const auto first = Ribbon(EdgeAt(_Box, {50, 0, 40}), 10, &firstParams);
    const auto second = Ribbon(EdgeAt(_Box, {50, 60, 0}), 10, &secondParams);
    const auto fillet = MakeFillet(_Box);
    fillet->AppendEdgeFillet(first.get(), &firstParams);
    EXPECT_EQ(ErrorOf([&] { fillet->AppendEdgeFillet(second.get(), &secondParams); }), item.error);
  }
}

// Stored skin faces: side +1 or -1 only, each face once per side with its information, lists of one size.
TEST_F(MultiRibbonFilletTest, StoredSkinFacesKeepEachFaceOncePerSide) {
  const ZIMListPtrZIMFace faces = _Box->GetFaces();
  ASSERT_EQ(faces.Size(), 6);
  const auto fillet = MakeFillet(_Box);
  fillet->AddSkinFaces({faces[1], faces[2]}, {7, 8}, 1);
  fillet->AddSkinFace(faces[1], 9, 1);
  fillet->AddSkinFace(faces[1], 3, -1);
  fillet->AddSkinFace(nullptr, 4, -1);

  ZIMListPtrZIMFace stored;
  ZIMRawCollint infos{99};
  fillet->GetStoredSkinFaces(stored, infos, 1);
  EXPECT_EQ(stored, (ZIMListPtrZIMFace{faces[1], faces[2]}));
  EXPECT_EQ(infos, (ZIMRawCollint{7, 8}));
  fillet->GetStoredSkinFaces(stored, infos, -1);
  EXPECT_EQ(stored, ZIMListPtrZIMFace{faces[1]});
  EXPECT_EQ(infos, ZIMRawCollint{3});

  EXPECT_EQ(ErrorOf([&] { fillet->AddSkinFace(faces[3], 1, 0); }), std::to_string(kCodeImpossibleState));
  EXPECT_EQ(ErrorOf([&] { fillet->AddSkinFaces({faces[3]}, {1, 2}, 1); }), kBadRadius);
}

}  // namespace
