/*
 * Checks what the generic healing does itself and what it hands to a base healing, here a double
 * that writes each call into a static log. A Registration must be alive before Generic is called,
 * since that is when the base healing is fetched. On the local road everything is handed over; on
 * the global G0 road the base healing is called only if something remains open. Global G1 needs a
 * debug switch.
 */
#include <gmock/gmock.h>

#include "frame/ZIMGenericHealing.h"
#include "healing/healing_fixture.h"
#include "support/logging_base_healing.h"

namespace {

using Base = LoggingBaseHealing;
using testing::ElementsAre;

class GenericHealingTest : public HealingFixture {
 protected:
  // The base healing is null when none is registered; the operator accepts that and raises only
  // when it runs. The body must not be null, as its first shell is asked for.
  std::unique_ptr<ZIMGenericHealing> Generic(ZIMBody* iBody) {
    auto healing = ZIMCreateGenericHealing(&factory, {&config}, iBody, iBody->GetFirstShell());
    healing->SetBaseHealing(ZIMGetBaseHealing(&factory, {&config}, iBody));
    return healing;
  }

  ZIMBody* cube = CreateRaisedCube(&factory);
};

TEST_F(GenericHealingTest, TheLocalRoadHandsEverythingToTheBaseHealing) {
  const Base::Registration registration;
  ZIMEdge* scar = cube->GetEdges()[1];
  ZIMEdge* kept = cube->GetEdges()[2];
  ZIMFace* face = cube->GetFaces()[1];
  const auto healing = Generic(cube);
  healing->SetMaxG1Tolerance(2);
  healing->SetFace(face, true, false);
  // The repeated edge must be passed on once, and the edge of another body not at all.
  for (ZIMEdge* edge : {kept, kept, ZIMCreateBox(&factory, 1, 1, 1)->GetEdges()[1]}) healing->KeepEdgeSharpness(edge);
  // An edge to be kept sharp is no scar, so of these three calls only one scar line remains.
  for (ZIMEdge* edge : {scar, scar, kept}) healing->AddG1ScarEdge(edge);

  // The double heals nothing, so the gap of the input is still there.
  EXPECT_NEAR(MeasureGap(RunOn(cube, *healing)), kSampleGap, 1e-9);
  // The log does not follow the calls above: the face was given before the edges but arrives after
  // them, just before the run.
  EXPECT_THAT(Base::log,
              ElementsAre(Base::Line("max G1", 2.0), "body", Base::Line("scar", scar->GetTag(), 1),
                          Base::Line("keep", kept->GetTag(), 1), Base::Line("face", face->GetTag(), 1, 0), "run"));
}

TEST_F(GenericHealingTest, TheGlobalG0RoadCallsTheBaseHealingOnlyForWhatIsLeft) {
  const Base::Registration registration;
  const auto curable = Generic(cube);
  curable->SetGlobalHealing(ZIMGenericHealing::kGlobalG0);
  ZIMBody* healed = RunOn(cube, *curable);
  ExpectValidSolid(healed, 1001);
  EXPECT_FALSE(healed->IsModifiable());
  EXPECT_TRUE(Base::log.empty());

  ZIMBody* block = CreatePartedTangentBlock(&factory);
  const auto incurable = Generic(block);
  incurable->SetGlobalHealing(ZIMGenericHealing::kGlobalG0);
  ZIMBody* result = RunOn(block, *incurable);
  EXPECT_EQ(result->GetFaces().Size(), block->GetFaces().Size());
  // The base healing works on an intermediate body, not on the block, and that body must be
  // removed once the run is over.
  EXPECT_TRUE(Base::lastBody->IsRemoved());
  // The final 0 marks a G0 scar, where the local road above logged 1 for a G1 scar.
  EXPECT_THAT(Base::log,
              testing::Contains(Base::Line("scar", EdgeCenteredAt(Base::lastBody, {16, 0, 5})->GetTag(), 0)));
  EXPECT_EQ(Base::log.back(), "run");
}

TEST_F(GenericHealingTest, GlobalG1IsRestricted) {
  const Base::Registration registration;
  const auto secure = Generic(cube);
  EXPECT_EQ(RaisedId([&] { secure->SetGlobalHealing(ZIMGenericHealing::kGlobalG1); }), kBadTopology);
  EXPECT_EQ(RaisedId([&] { secure->SetG1Tolerance(1); }), kBadTopology);
  EXPECT_EQ(RaisedId([&] { secure->AddG0ScarEdge(cube->GetEdges()[1]); }), kBadTopology);
  EXPECT_EQ(RaisedId([&] { secure->Run(); }), kBadTopology);  // it has nothing to do

  // Comes after the refusals, since it lifts the restriction until the end of the test.
  const DebugSwitches switches{{"HealGen_DbgMode", "Yes"}};
  const auto allowed = Generic(cube);
  allowed->SetGlobalHealing(ZIMGenericHealing::kGlobalG1);
  EXPECT_NE(RunOn(cube, *allowed), nullptr);
  EXPECT_THAT(Base::log, ElementsAre("global 1", "run"));
  allowed->SetGlobalHealing(ZIMGenericHealing::kGlobalG0);
  EXPECT_EQ(RaisedId([&] { allowed->Run(); }), kBadTopology);
}

TEST_F(GenericHealingTest, RaisesWithoutABaseHealing) {
  EXPECT_EQ(ZIMGetBaseHealing(&factory, {&config}, cube), nullptr);
  const auto healing = Generic(cube);
  healing->SetGlobalHealing(ZIMGenericHealing::kGlobalG0);
  EXPECT_EQ(healing->SetAdjustPCurve(1), -1);
  // The G0 road could close this cube without help, yet the run insists on a base healing.
  EXPECT_EQ(RaisedId([&] { healing->Run(); }), kBadTopology);
  EXPECT_EQ(ZIMCreateGenericHealing(&factory, {&config}, nullptr, nullptr)->Run(), -1);
}

}  // namespace
