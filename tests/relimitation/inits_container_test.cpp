// A batch of relimitation ribbons handed to the relimitation of a plane z = 8 against the sides of a cube of side 10:
// the ribbons grown from initial sections stay out of the batch and come back with their connexions.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/ZIMSoftwareConfiguration.h"
#include "draft/ribbon/draft_ribbon_utilities.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMMathAxis.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/ribbons/ZIMRlmInNuplet.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "support/body_checks.h"
#include "support/relimitation_sections.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;
constexpr double kSide = 10;

class InitsContainerTest : public testing::Test {
 protected:
  InitsContainerTest()
      : _Cube(ZIMCreateBox(&_Factory, kSide, kSide, kSide)),
        _Sheet(ZIMCreateSheet(_Factory.CreatePlane(ZIMMathAxis({0, 0, 8}, {1, 0, 0}, {0, 1, 0}).GetPlane()),
                              ZIMSurLimits(-5, -5, 15, 15))),
        _Creation(_Factory.CreateBody()) {
    const ZIMListPtrZIMBody bodies = {_Sheet, _Cube};
    const ZIMListPtrZIMDomain domains = {_Sheet->GetFirstShell(), _Cube->GetFirstShell()};
    const ZIMRawCollint orientations = {1, 1};
    _MacroTool = std::make_unique<ZIMRlmMacroTool>(&_Config);
    _MacroTool->Set(_Creation, 1, kSolIn, &bodies, &domains, &orientations, nullptr, true);
    _Relimitation = std::make_unique<ZIMBlendRlm>(nullptr, false);
  }

  ~InitsContainerTest() override {
    ZIMTopRibObject::SetCheckOption(0);
    _Relimitation.reset();
    _Initial.reset();
    _MacroTool.reset();
    _Factory.Remove(_Creation, ZIMRemoveMode::kWithDependencies);
  }

  /// The in-section of the sheet on the side through the point; the caller owns it.
  ZIMRlmInNuplet* Solve(const ZIMMathPoint& iOnSide) {
    ZIMRlmNuplet* section =
        ComputeInSection(_MacroTool.get(), _Sheet->GetFaces().First(), FindFaceThrough(_Cube, iOnSide, kTolerance), 1);
    return dynamic_cast<ZIMRlmInNuplet*>(section);
  }

  /// A ribbon of in-sections on the sides through the points, owned by the relimitation. With iInitialAt, that section
  /// (from 1) grew from an initial section.
  ZIMRlmRib* AppendRibbon(std::initializer_list<ZIMMathPoint> iOnSides, int iInitialAt = 0) {
    ZIMListPtrZIMTopRibNuplet sections;
    for (const ZIMMathPoint& onSide : iOnSides) {
      ZIMRlmInNuplet* section = Solve(onSide);
      EXPECT_TRUE(section);
      sections.Append(section);
    }
    if (iInitialAt != 0) {
      _Initial.reset(Solve({0, 5, 5}));
      static_cast<ZIMRlmInNuplet*>(sections[iInitialAt])->SetInitialNuplet(_Initial.get());
    }
    auto* ribbon = new ZIMRlmRib();
    ribbon->SetMacroTool(_MacroTool.get());
    ribbon->SetList(sections, 1, sections.Size(), kForward);
    _Relimitation->Append(ribbon);
    return ribbon;
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMBody* _Cube;
  ZIMBody* _Sheet;
  ZIMBody* _Creation;
  std::unique_ptr<ZIMRlmMacroTool> _MacroTool;
  std::unique_ptr<ZIMTopRibNuplet> _Initial;
  std::unique_ptr<ZIMBlendRlm> _Relimitation;
};

// A ribbon counts as grown from an initial section when any of its in-sections is, not only its first; it is kept out
// of the side's collection, and comes back with its connexion.
TEST_F(InitsContainerTest, ARibbonGrownFromAnInitialSectionIsSetAsideAndRestored) {
  ZIMRlmRib* grown = AppendRibbon({{5, 0, 5}, {10, 5, 5}}, 2);
  ZIMRlmRib* other = AppendRibbon({{5, 10, 5}});
  _Relimitation->SetConnexion(grown, grown);
  ZIMListPtrZIMRlmRib batch;
  ZIMListPtrZIMTopRib convex;
  UseInitsBlendRlmContainer(&batch, 1, _Relimitation.get(), nullptr, &convex, nullptr, true, false);
  EXPECT_EQ(convex, ZIMListPtrZIMTopRib{other});
  ASSERT_EQ(_Relimitation->GetNumberOfRibs(), 2);
  EXPECT_NE(_Relimitation->Locate(grown), 0);
  ASSERT_EQ(_Relimitation->GetNbConnexion(), 1);
  ZIMRlmRib *first = nullptr, *second = nullptr;
  _Relimitation->GetConnexion(1, first, second);
  EXPECT_EQ(first, grown);
  EXPECT_EQ(second, grown);
}

// A ribbon without sections in the relimitation is passed over when the new ones are compared with what it holds.
TEST_F(InitsContainerTest, ANewRibbonIsComparedWithTheSectionsHeldOnly) {
  _Relimitation->Append(new ZIMRlmRib());
  AppendRibbon({{5, 10, 5}});
  ZIMListPtrZIMRlmRib batch;
  std::unique_ptr<ZIMRlmRib> fresh(AppendRibbon({{5, 0, 5}}));
  _Relimitation->RemoveRib(fresh.get());
  batch.Append(fresh.release());
  UseInitsBlendRlmContainer(&batch, -1, _Relimitation.get(), nullptr, nullptr, nullptr, true, false);
  ASSERT_EQ(batch.Size(), 1);
  EXPECT_EQ(_Relimitation->GetNumberOfRibs(), 3);
  EXPECT_NE(_Relimitation->Locate(batch.First()), 0);
}

// With the check option on, a connexion left over for no new ribbon is bad topology; the ribbon set aside, which no
// longer belongs to the relimitation, goes with the error.
TEST_F(InitsContainerTest, TheCheckOfLeftOverConnexionsDeletesTheRibbonsSetAside) {
  ZIMRlmRib* grown = AppendRibbon({{5, 0, 5}}, 1);
  ZIMRlmRib* other = AppendRibbon({{5, 10, 5}});
  _Relimitation->SetConnexion(other, other);
  ZIMTopRibObject::SetCheckOption(2);
  ZIMListPtrZIMRlmRib batch;
  std::string key;
  try {
    UseInitsBlendRlmContainer(&batch, 1, _Relimitation.get(), nullptr, nullptr, nullptr, true, false);
  } catch (const ZIMError& error) {
    key = error.GetMsgId();
  }
  EXPECT_EQ(key, "TopOpIntBadTopology");
  EXPECT_EQ(_Relimitation->Locate(grown), 0);
  ASSERT_EQ(_Relimitation->GetNumberOfRibs(), 1);
  EXPECT_EQ(_Relimitation->GetRlmRib(1), other);
}

}  // namespace
