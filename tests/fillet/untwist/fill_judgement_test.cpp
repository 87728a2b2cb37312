// The judgement of a fill of the top of the box [0, 100] x [0, 60] x [0, 40]: its four edges are the boundary, the
// fill function of the test copies the top face into a shell of a body of its own, and its report says how far the
// fill strays.
// The side faces of the box stand at right angles to the top, so a boundary tangent to them has a G1 gap of pi / 2
// at each corner, which widens the angular limit from the level at which the input's gap counts.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numbers>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "fillet/untwist/ZIMTopRibUnTwistVFill.h"
#include "geometry/ZIMGeoFactory.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topops/ZIMTopFillingInput.h"
#include "topops/ZIMTopFillingReport.h"
#include "topops/ZIMTopFillingTool.h"
#include "topops/body_builders.h"

namespace {

using VFill = ZIMTopRibUnTwistVFill;

/// What the fill function of the test does.
struct FillScenario {
  int answer = 0;
  bool report = true;
  bool raise = false;
  int nbFaces = 1;
  bool twisted = false;
  double g0Deviation = 0;
  double g1Deviation = 0;
  /// The accuracy in distance that the fill reports having aimed at.
  double g0Accuracy = 0;
  int fillType = -1;
  /// The body whose face the fill copies.
  const ZIMBody* source = nullptr;
};
FillScenario gScenario;

/// Copies the face of the source body that all the boundary edges bound, once per face asked, into the shell.
int CopyTheHole(ZIMGeoFactory*, const ZIMTopData&, ZIMTopFillingTool* iTool, ZIMBody* iBody, ZIMShell* iShell,
                ZIMTopFillingInput* iInput, std::unique_ptr<ZIMTopFillingReport>& oReport) {
  gScenario.fillType = iTool->GetFillType();
  if (gScenario.raise) throw ZIMTopOpIntError(23, "TopOpIntRibbonInternalError");
  if (gScenario.answer != 0 || !gScenario.report) return gScenario.answer;
  ZIMListPtrZIMEdge edges;
  iInput->GetEdges(ZIMTopFillingInput::kAllSides, 0, edges);
  ZIMFace* hole = nullptr;
  for (ZIMFace* face : gScenario.source->GetFaces()) {
    const ZIMListPtrZIMEdge bounding = face->GetEdges();
    if (std::ranges::all_of(edges, [&](ZIMEdge* iEdge) { return bounding.Contains(iEdge); })) hole = face;
  }
  if (!hole) return 1;
  oReport = std::make_unique<ZIMTopFillingReport>();
  for (int copy = 0; copy < gScenario.nbFaces; ++copy) {
    ZIMFace* face = iBody->CopyFace(hole);
    iShell->AddCell(face, 1);
    oReport->AddFace(face, gScenario.twisted);
  }
  oReport->SetG0MaxDeviation(gScenario.g0Deviation);
  oReport->SetG1MaxDeviation(gScenario.g1Deviation);
  oReport->SetG0MaxAccuracy(gScenario.g0Accuracy);
  return 0;
}

class FillOfTheBoxTop : public testing::Test {
 protected:
  void SetUp() override {
    _Box = ZIMCreateBox(&_Factory, 100, 60, 40);
    for (ZIMFace* face : _Box->GetFaces())
      if (face->GetBoundingBox().IsContaining(ZIMMathPoint(50, 30, 40), 1e-6) &&
          !face->GetBoundingBox().IsContaining(ZIMMathPoint(50, 30, 0), 1e-6))
        _Top = face;
    ASSERT_TRUE(_Top);
    _Snapshot = std::make_unique<BodySnapshot>(_Box);
    _Skin = _Factory.CreateBody();
    _Shell = _Skin->CreateShell();
    _Skin->AddDomain(_Shell);
    gScenario = FillScenario();
  }
  void TearDown() override {
    EXPECT_TRUE(_Snapshot->IsUnchanged());
    EXPECT_TRUE(IsValidSolid(_Box));
  }

  /// The top's edges, tangent to the side faces when asked.
  ZIMTopFillingInput MakeInput(const ZIMSoftwareConfiguration& iConfig, bool iTangent) {
    ZIMTopFillingInput input(_Skin, const_cast<ZIMSoftwareConfiguration*>(&iConfig));
    for (ZIMEdge* edge : _Top->GetEdges()) {
      ZIMFace* side = nullptr;
      for (ZIMFace* face : _Box->GetFaces())
        if (face != _Top && face->GetEdges().Contains(edge)) side = face;
      input.Append(edge, 1, iTangent ? side : nullptr, ZIMTopFillingInput::kPlainSide, 0);
    }
    return input;
  }
  int Fill(int iLevel, bool iTangent, int iExpectedFaces, const std::vector<double>* iTolerances,
           ZIMListPtrZIMFace& oFaces) {
    ZIMSoftwareConfiguration config(iLevel);
    ZIMTopFillingInput input = MakeInput(config, iTangent);
    gScenario.source = _Box;
    return VFill::FillEdges(&_Factory, &config, _Skin, _Shell, &CopyTheHole, input, nullptr, iExpectedFaces, true,
                            oFaces, iTolerances);
  }

  ZIMGeoFactory _Factory;
  ZIMBody* _Box = nullptr;
  ZIMFace* _Top = nullptr;
  ZIMBody* _Skin = nullptr;
  ZIMShell* _Shell = nullptr;
  std::unique_ptr<BodySnapshot> _Snapshot;
};

struct JudgementCase {
  const char* name;
  FillScenario scenario;
  int level;
  bool tangent;
  int expectedFaces;
  std::vector<double> tolerances;
  int result;
};

TEST_F(FillOfTheBoxTop, TheReportIsJudgedAndARejectedFillLeavesNothing) {
  constexpr int kNewest = ZIMQRXNewestLevel;
  constexpr int kBeforeInputGaps = ZIMQRXVersionLevel_Fillet_R16SP4 - 1;
  constexpr int kBeforeDeviations = ZIMQRXVersionLevel_Fillet_UnTwist_Sharpness_Check - 1;
  const std::vector<JudgementCase> cases = {
      {"an exact copy is accepted", {}, kNewest, false, 1, {}, VFill::kSuccess},
      {"the function's own failure", {.answer = 3}, kNewest, false, 0, {}, VFill::kFillFailed},
      {"no report", {.report = false}, kNewest, false, 0, {}, VFill::kFillFailed},
      {"an error in the fill", {.raise = true}, kNewest, false, 0, {}, VFill::kInternalError},
      {"a twisted face", {.twisted = true}, kNewest, false, 0, {}, VFill::kFillSpecNotFullfilled},
      {"two faces where one is expected", {.nbFaces = 2}, kNewest, false, 1, {}, VFill::kConfigurationNotSupportedYet},
      {"two faces where any count will do", {.nbFaces = 2}, kNewest, false, 0, {}, VFill::kSuccess},
      {"G0 beyond the limit given",
       {.g0Deviation = 0.05},
       kNewest,
       false,
       0,
       {0.01, 0.01},
       VFill::kFillSpecNotFullfilled},
      {"G0 within the limit given", {.g0Deviation = 0.005}, kNewest, false, 0, {0.01, 0.01}, VFill::kSuccess},
      {"G0 beyond the resolution", {.g0Deviation = 0.05}, kNewest, false, 0, {}, VFill::kFillSpecNotFullfilled},
      {"G0 within the accuracy that the fill reports",
       {.g0Deviation = 0.05, .g0Accuracy = 0.06},
       kNewest,
       false,
       0,
       {},
       VFill::kSuccess},
      {"G0 beyond the largest gap, whatever accuracy the fill reports",
       {.g0Deviation = 0.15, .g0Accuracy = 1.0},
       kNewest,
       false,
       0,
       {},
       VFill::kFillSpecNotFullfilled},
      {"G1 within the right angles of the boundary", {.g1Deviation = 1.0}, kNewest, true, 0, {}, VFill::kSuccess},
      {"G1 beyond the right angles of the boundary",
       {.g1Deviation = 1.6},
       kNewest,
       true,
       0,
       {},
       VFill::kFillSpecNotFullfilled},
      {"G1 on a free boundary", {.g1Deviation = 1.0}, kNewest, false, 0, {}, VFill::kFillSpecNotFullfilled},
      {"G1 before the input's gap counts",
       {.g1Deviation = 1.0},
       kBeforeInputGaps,
       true,
       0,
       {},
       VFill::kFillSpecNotFullfilled},
      {"deviations before they are judged",
       {.g0Deviation = 5, .g1Deviation = 3},
       kBeforeDeviations,
       false,
       0,
       {},
       VFill::kSuccess},
  };
  for (const JudgementCase& each : cases) {
    SCOPED_TRACE(each.name);
    gScenario = each.scenario;
    ZIMListPtrZIMFace faces;
    const int result =
        Fill(each.level, each.tangent, each.expectedFaces, each.tolerances.empty() ? nullptr : &each.tolerances, faces);
    EXPECT_EQ(result, each.result);
    EXPECT_EQ(gScenario.fillType, ZIMTopFillingTool::kTwistZoneFill);
    if (result == VFill::kSuccess) {
      EXPECT_EQ(faces.Size(), each.scenario.nbFaces);
      for (ZIMFace* face : faces) EXPECT_TRUE(_Shell->Contains(face));
    } else {
      EXPECT_TRUE(faces.IsEmpty());
    }
    // What the fill made that was accepted is taken out for the next case; nothing else may be there, nor any wire.
    EXPECT_EQ(_Shell->GetNbCells(), faces.Size());
    for (ZIMFace* face : faces) _Shell->RemoveCell(face);
    EXPECT_EQ(_Skin->GetNbDomains(), 1);
  }
}

TEST_F(FillOfTheBoxTop, TheGapsOfTheBoundaryAreThoseOfTheBox) {
  const ZIMSoftwareConfiguration config;
  double g0 = -1, g1 = -1;
  MakeInput(config, true).GetGaps(g0, g1);
  EXPECT_NEAR(g0, 0, 1e-9);
  EXPECT_NEAR(g1, std::numbers::pi / 2, 1e-9);
  MakeInput(config, false).GetGaps(g0, g1);
  EXPECT_NEAR(g1, 0, 1e-12);
}

}  // namespace
