// The public fillet refuses an input that it cannot use before the library sees it: each fault is an input error with
// its key and a sentence for the user, the input body stays as it was, and the factory gains nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMDynFillet.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathBox.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopSharpness.h"
#include "topops/body_builders.h"

namespace {

/// The bodies that the cases pick their edges from: the box [0, 100] x [0, 60] x [0, 40], a cylinder of radius 10 and
/// height 20 about the z axis (two half faces, so its side has two smooth edges and its rims two tangent halves),
/// and an open shell of two faces of another box.
struct Scene {
  explicit Scene(ZIMGeoFactory* ioFactory)
      : box(ZIMCreateBox(ioFactory, 100, 60, 40)),
        cylinder(ZIMCreatePrism(ioFactory, ZIMProfile::Circle(0, 0, 10), 20)),
        otherBox(ZIMCreateBox(ioFactory, 10, 10, 10)) {}

  ZIMBody* box;
  ZIMBody* cylinder;
  ZIMBody* otherBox;
};

/// The first edge of the body between two faces that meet smoothly.
ZIMEdge* SmoothEdgeOf(const ZIMBody* iBody) {
  for (ZIMEdge* edge : iBody->GetEdges()) {
    ZIMListPtrZIMFace faces;
    TopologicalBasic::GetBnddFaces(edge, iBody, faces);
    if (faces.Size() == 2 && edge->GetSharpness(faces[1], faces[2]).kind == kSmooth) return edge;
  }
  return nullptr;
}

std::unique_ptr<ZIMDynEdgeFilletRibbon> Ribbon(ZIMEdge* iEdge, double iRadius) {
  return std::make_unique<ZIMDynEdgeFilletRibbon>(ZIMListPtrZIMEdge{iEdge},
                                                  std::vector<ZIMDynFilletRadius>{ZIMDynFilletRadius(iRadius)});
}

/// The edge y = 0, z = 40 of the box, between its top and its front.
ZIMEdge* BoxEdge(const Scene& iScene) { return EdgeAt(iScene.box, {50, 0, 40}); }

struct InputCase {
  std::string name;
  /// The body that the fillet is made on.
  std::function<ZIMBody*(const Scene&)> body;
  /// The ribbons appended, each an edge and a radius.
  std::function<void(const Scene&, ZIMBody*, ZIMDynFillet&)> append;
  std::string_view key;
};

std::ostream& operator<<(std::ostream& ioStream, const InputCase& iCase) { return ioStream << iCase.name; }

const double kNotANumber = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

std::vector<InputCase> InputCases() {
  const auto onBox = [](const Scene& iScene) { return iScene.box; };
  const auto onCylinder = [](const Scene& iScene) { return iScene.cylinder; };
  const auto oneRibbon = [](std::function<ZIMEdge*(const Scene&)> iEdge, double iRadius) {
    return [iEdge, iRadius](const Scene& iScene, ZIMBody*, ZIMDynFillet& ioFillet) {
      ZIMEdge* edge = iEdge(iScene);
      ASSERT_TRUE(edge);
      ioFillet.Append(Ribbon(edge, iRadius).get());
    };
  };
  const auto variableRibbon = [](double iRatio, double iSlope) {
    return [iRatio, iSlope](const Scene& iScene, ZIMBody*, ZIMDynFillet& ioFillet) {
      ZIMEdge* edge = BoxEdge(iScene);
      const double end = 1;
      const ZIMDynEdgeFilletRibbon ribbon(
          ZIMListPtrZIMEdge{edge}, {ZIMDynFilletRadius(2, edge, &iRatio, &iSlope), ZIMDynFilletRadius(5, edge, &end)});
      ioFillet.Append(&ribbon);
    };
  };
  return {
      {"ZeroRadius", onBox, oneRibbon(BoxEdge, 0), ZIMDynFillet::kKeyBadRadius},
      {"NegativeRadius", onBox, oneRibbon(BoxEdge, -10), ZIMDynFillet::kKeyBadRadius},
      {"InfiniteRadius", onBox, oneRibbon(BoxEdge, kInfinity), ZIMDynFillet::kKeyBadRadius},
      {"RadiusNotANumber", onBox, oneRibbon(BoxEdge, kNotANumber), ZIMDynFillet::kKeyBadRadius},
      // Radii 2 and 5 placed along the box edge, one of them at a ratio or with a slope that is no number.
      {"RatioNotANumber", onBox, variableRibbon(kNotANumber, 0), ZIMDynFillet::kKeyBadRatio},
      {"InfiniteRatio", onBox, variableRibbon(kInfinity, 0), ZIMDynFillet::kKeyBadRatio},
      {"SlopeNotANumber", onBox, variableRibbon(0, kNotANumber), ZIMDynFillet::kKeyBadRatio},
      {"NoRadius", onBox,
       [](const Scene& iScene, ZIMBody*, ZIMDynFillet& ioFillet) {
         const ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{BoxEdge(iScene)}, {});
         ioFillet.Append(&ribbon);
       },
       ZIMDynFillet::kKeyBadRadius},
      // Nothing to fillet: no ribbon at all, or only ribbons without an edge.
      {"NoRibbon", onBox, [](const Scene&, ZIMBody*, ZIMDynFillet&) {}, ZIMDynFillet::kKeyNoEdge},
      {"RibbonWithoutEdge", onBox,
       [](const Scene&, ZIMBody*, ZIMDynFillet& ioFillet) {
         const ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{}, {ZIMDynFilletRadius(2)});
         ioFillet.Append(&ribbon);
       },
       ZIMDynFillet::kKeyNoEdge},
      {"SmoothEdge", onCylinder, oneRibbon([](const Scene& iScene) { return SmoothEdgeOf(iScene.cylinder); }, 2),
       ZIMDynFillet::kKeySmoothEdge},
      {"EdgeOfAnotherBody", onBox,
       oneRibbon(
           [](const Scene& iScene) {
             return EdgeAt(iScene.otherBox, {5, 0, 10});
           },
           2),
       ZIMDynFillet::kKeyEdgeNotInBody},
      // The open shell of the box's top and front: the top's edge y = 60 borders the top alone.
      {"FreeEdge",
       [](const Scene& iScene) {
         ZIMListPtrZIMFace faces;
         for (ZIMFace* face : iScene.box->GetFaces()) {
           const ZIMMathBox bounds = face->GetBoundingBox();
           if (bounds.IsContaining({50, 30, 40}, 1e-3) || bounds.IsContaining({50, 0, 20}, 1e-3)) faces.Append(face);
         }
         return ZIMCreateOpenShell(iScene.box, faces);
       },
       [](const Scene&, ZIMBody* iBody, ZIMDynFillet& ioFillet) {
         ZIMEdge* edge = EdgeAt(iBody, {50, 60, 40});
         ASSERT_TRUE(edge);
         ioFillet.Append(Ribbon(edge, 2).get());
       },
       ZIMDynFillet::kKeyFreeEdge},
      // A wire: its edges border no face at all.
      {"EdgeOfAWire",
       [](const Scene& iScene) {
         return ZIMCreatePolyline(iScene.box->GetFactory(), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
       },
       [](const Scene&, ZIMBody* iBody, ZIMDynFillet& ioFillet) {
         ioFillet.Append(Ribbon(iBody->GetEdges().First(), 2).get());
       },
       ZIMDynFillet::kKeyFreeEdge},
      {"OneEdgeTwoRadii", onBox,
       [](const Scene& iScene, ZIMBody*, ZIMDynFillet& ioFillet) {
         ioFillet.Append(Ribbon(BoxEdge(iScene), 10).get());
         ioFillet.Append(Ribbon(BoxEdge(iScene), 5).get());
       },
       ZIMDynFillet::kKeyMultipleSelection},
      // The two halves of the cylinder's top rim continue each other tangentially: one chain.
      {"TangentChainTwoRadii", onCylinder,
       [](const Scene& iScene, ZIMBody*, ZIMDynFillet& ioFillet) {
         ZIMEdge* first = EdgeAt(iScene.cylinder, {7.0710678, 7.0710678, 20});
         ZIMEdge* second = EdgeAt(iScene.cylinder, {-7.0710678, -7.0710678, 20});
         ASSERT_TRUE(first && second && first != second);
         ioFillet.Append(Ribbon(first, 2).get());
         ioFillet.Append(Ribbon(second, 3).get());
       },
       ZIMDynFillet::kKeyMultipleSelection},
  };
}

class DynFilletInput : public testing::TestWithParam<InputCase> {};

TEST_P(DynFilletInput, IsRefusedWithItsKeyAndLeavesEverythingAsItWas) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  const Scene scene(&factory);
  ZIMBody* body = GetParam().body(scene);
  ASSERT_TRUE(body);
  const BodySnapshot snapshot(body);
  const FactoryLeakCheck leaks(&factory);

  std::optional<ZIMError> refusal;
  {
    std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(&factory, ZIMTopData(&config), body);
    ASSERT_TRUE(fillet);
    GetParam().append(scene, body, *fillet);
    try {
      fillet->Run();
    } catch (const ZIMError& error) {
      refusal = error;
    }
    EXPECT_FALSE(fillet->GetResult());
  }
  ASSERT_TRUE(refusal) << "the input was accepted";
  EXPECT_EQ(refusal->GetMsgId(), GetParam().key);
  EXPECT_TRUE(refusal->IsAKindOf("ZIMQRXInputError")) << refusal->IsA();
  // The catalogue's sentence, not the bare key.
  EXPECT_EQ(refusal->GetMessage().find(GetParam().key), std::string::npos) << refusal->GetMessage();
  EXPECT_FALSE(refusal->GetMessage().empty());
  if (GetParam().key == ZIMDynFillet::kKeyMultipleSelection) {
    EXPECT_EQ(refusal->GetId(), ZIMDynFillet::kIdMultipleSelection);
  }
  EXPECT_TRUE(snapshot.IsUnchanged());
  refusal.reset();
  EXPECT_TRUE(leaks.IsClean());
}

// The checks refuse nothing that the library can do: one radius given twice to a chain is one selection.
TEST(DynFilletCheck, AcceptsOneRadiusPerChainHoweverOftenItIsGiven) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  const Scene scene(&factory);
  ZIMEdge* boxEdge = BoxEdge(scene);
  ZIMEdge* firstHalf = EdgeAt(scene.cylinder, {7.0710678, 7.0710678, 20});
  ZIMEdge* secondHalf = EdgeAt(scene.cylinder, {-7.0710678, -7.0710678, 20});
  ASSERT_TRUE(boxEdge && firstHalf && secondHalf && firstHalf != secondHalf);

  std::unique_ptr<ZIMDynFillet> onBox = ZIMCreateDynFillet(&factory, ZIMTopData(&config), scene.box);
  onBox->Append(Ribbon(boxEdge, 10).get());
  onBox->Append(Ribbon(boxEdge, 10).get());
  EXPECT_EQ(onBox->CheckInput(), 0);

  std::unique_ptr<ZIMDynFillet> onCylinder = ZIMCreateDynFillet(&factory, ZIMTopData(&config), scene.cylinder);
  onCylinder->Append(Ribbon(firstHalf, 2).get());
  onCylinder->Append(Ribbon(secondHalf, 2).get());
  EXPECT_EQ(onCylinder->CheckInput(), 0);
}

// A radius of 50 on the box's edge y = 0, z = 40 is taller than the front, 40 high: the ball has no room on the two
// faces and can only roll on the front's edge z = 0, which a list of keep edges, even an empty one, lets the library
// find as an implicit keep edge. With no list there is none, and the fillet is refused.
TEST(DynFilletCheck, OnlyAListOfKeepEdgesLetsTheBallRollOnImplicitOnes) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  const Scene scene(&factory);
  const ZIMListPtrZIMEdge noKeepEdges;
  for (const ZIMListPtrZIMEdge* keepEdges : {&noKeepEdges, static_cast<const ZIMListPtrZIMEdge*>(nullptr)}) {
    SCOPED_TRACE(keepEdges ? "an empty list" : "no list");
    std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(&factory, ZIMTopData(&config), scene.box);
    const ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{BoxEdge(scene)}, {ZIMDynFilletRadius(50)},
                                        ZIMBody::ZIMPropagationTypePr3::kTangency, keepEdges);
    fillet->Append(&ribbon);
    std::string key;
    try {
      fillet->Run();
    } catch (const ZIMError& error) {
      key = std::string(error.GetMsgId());
    }
    if (keepEdges) {
      EXPECT_EQ(key, "");
      EXPECT_TRUE(IsValidSolid(fillet->GetResult()));
    } else {
      EXPECT_EQ(key, "TopOpIntRibbonInitialization");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DynFilletInput, testing::ValuesIn(InputCases()),
                         [](const testing::TestParamInfo<InputCase>& iInfo) { return iInfo.param.name; });

}  // namespace
