// The macro tool of the variable edge fillet on the box [0, 100] x [0, 60] x [0, 40]: the roles of its supports (skin,
// edge chain, skin again and an optional spine), their misuse, and the sharpness it asks of the tracks.

#include <gtest/gtest.h>

#include <functional>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/variants/FilVarMacroTool.h"
#include "geometry/ZIMGeoFactory.h"
#include "support/body_checks.h"
#include "support/error_codes.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMShell.h"
#include "topops/body_builders.h"

namespace {

class VariableFilletMacroTool : public testing::Test {
 protected:
  VariableFilletMacroTool() : _Box(ZIMCreateBox(&_Factory, 100, 60, 40)), _Snapshot(_Box) {
    _CreationBody = _Factory.CreateBody();
  }
  ~VariableFilletMacroTool() override { EXPECT_TRUE(_Snapshot.IsUnchanged()); }

  /// A macro tool on that many supports, all of them the box's shell, with the positions that the variable fillet's
  /// initialisation gives: rolling 1 and 3, the chain at 2 and, with four supports, the spine at 4.
  std::unique_ptr<FilVarMacroTool> MakeMacroTool(int iNbSupports, bool iSetPositions = true) {
    ZIMListPtrZIMBody bodies;
    ZIMListPtrZIMDomain domains;
    ZIMRawCollint orientations;
    for (int support = 0; support < iNbSupports; ++support) {
      bodies.Append(_Box);
      domains.Append(_Box->GetFirstShell());
      orientations.Append(1);
    }
    auto macroTool = std::make_unique<FilVarMacroTool>(&_Config, iNbSupports, nullptr, ZIMFilletRadiusType::kRadius,
                                                       _CreationBody, &bodies, &domains, &orientations, nullptr);
    if (!iSetPositions) return macroTool;
    macroTool->SetPosRolling(1, 1);
    macroTool->SetPosRolling(2, 3);
    macroTool->SetPosGuide(1, 2);
    if (iNbSupports == 4) macroTool->SetPosGuide(2, 4);
    return macroTool;
  }

  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
  ZIMBody* _Box;
  BodySnapshot _Snapshot;
  ZIMBody* _CreationBody = nullptr;
};

}  // namespace

TEST_F(VariableFilletMacroTool, ASpineIsASecondGuideAtTheFourthSupport) {
  struct Row {
    int nbSupports;
    int nbGuides;
    int spine;
    int types[4];
  };
  const Row rows[] = {
      {3, 1, 0, {kSupportRolling, kSupportGuide, kSupportRolling, kSupportRolling}},
      {4, 2, 4, {kSupportRolling, kSupportGuide, kSupportRolling, kSupportGuide}},
  };
  for (const Row& row : rows) {
    const std::unique_ptr<FilVarMacroTool> macroTool = MakeMacroTool(row.nbSupports);
    EXPECT_EQ(macroTool->GetNbRollingSupp(), 2);
    EXPECT_EQ(macroTool->GetNbGuideSupp(), row.nbGuides) << row.nbSupports;
    EXPECT_EQ(macroTool->HasExternalSpine(), row.spine) << row.nbSupports;
    for (int support = 1; support <= 4; ++support)
      EXPECT_EQ(macroTool->GetSupportType(support), row.types[support - 1]) << row.nbSupports << " " << support;
    int left = 0, right = 0;
    macroTool->GetSurfBrdr(1, left, right);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 3);
    EXPECT_EQ(macroTool->GetBlendType(), 2);
  }
}

TEST_F(VariableFilletMacroTool, ARankOtherThanOneOrTwoOrAGuideOutOfPlaceIsRefused) {
  const std::unique_ptr<FilVarMacroTool> threeSupports = MakeMacroTool(3, false);
  const std::function<void()> misuses[] = {
      [&] { threeSupports->SetPosGuide(1, 3); },    // The chain lies at position 2.
      [&] { threeSupports->SetPosGuide(2, 4); },    // A spine needs four supports.
      [&] { threeSupports->SetPosGuide(3, 4); },    //
      [&] { threeSupports->SetPosRolling(0, 1); },  //
      [&] { threeSupports->GetPosRolling(3); },     //
      [&] { threeSupports->GetPosGuide(0); },       //
  };
  for (const std::function<void()>& misuse : misuses)
    EXPECT_EQ(CodeOf<VovodadezudOdizuduveInternalError>(misuse), kCodeBadSupportIndex);
}

TEST_F(VariableFilletMacroTool, TheTracksAreSmoothButOnRankZeroOfACircularSectionWithoutContinuity) {
  struct Row {
    int section;
    int continuity;
    int rank0;
  };
  const Row rows[] = {
      {FilMacroTool::kCircularSection, 1, 3},
      {FilMacroTool::kCircularSection, 0, 1},
      {FilMacroTool::kConicSection, 1, 1},
  };
  for (const Row& row : rows) {
    const std::unique_ptr<FilVarMacroTool> macroTool = MakeMacroTool(3);
    macroTool->SetSectionType(row.section, 0.3);
    macroTool->SetContinuityMode(row.continuity);
    EXPECT_EQ(macroTool->GetEdgeSharpness(0), row.rank0) << row.section << " " << row.continuity;
    EXPECT_EQ(macroTool->GetEdgeSharpness(1), 3);
    EXPECT_EQ(macroTool->GetEdgeSharpness(2), 3);
  }
}
