#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "base/ZIMError.h"
#include "cases/case_file.h"
#include "cases/case_runner.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathLine.h"
#include "math/constants.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

std::vector<FilletCase> Parse(const std::string& iText) {
  std::istringstream text(iText);
  return ParseCases(text, "test.cases");
}

FilletCase ParseOne(const std::string& iText) {
  std::vector<FilletCase> cases = Parse(iText);
  EXPECT_EQ(cases.size(), 1u);
  return cases.empty() ? FilletCase() : cases.front();
}

// ---- Reading -------------------------------------------------------------------------------------------------------

struct StatementRow {
  const char* line;
  CaseStep step;
  bool needsBody = false;
};

const std::array<double, 16> kWaveHeights{40, 48, 33, 42, 43, 50, 38, 39, 37, 36, 47, 44, 41, 34, 45, 40};

const std::vector<StatementRow> kStatements{
    {"box 100 60 40", BoxStep{100, 60, 40}},
    {"prism 40 : -60 0, 60 0, arc 0 60",
     PrismStep{40, {false, 0, 0, 0, {{-60, 0, false}, {60, 0, false}, {0, 60, true}}}}},
    {"revolve : 0 0, 60 0, 30 40, 0 40",
     RevolveStep{{false, 0, 0, 0, {{0, 0, false}, {60, 0, false}, {30, 40, false}, {0, 40, false}}}}},
    {"boss 40 -40 : circle 50 30 12", BossStep{40, -40, {true, 50, 30, 12, {}}}, true},
    {"polyhedron : 0 0 0, 6 0 0, 0 6 0, 0 0 6 : 1 3 2, 1 2 4, 2 3 4, 3 1 4",
     PolyhedronStep{{{0, 0, 0}, {6, 0, 0}, {0, 6, 0}, {0, 0, 6}}, {{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {3, 1, 4}}}},
    {"wave 100 60 : 40 48 33 42 43 50 38 39 37 36 47 44 41 34 45 40", WaveStep{100, 60, kWaveHeights}},
    {"tee 30 100 12 60 5", TeeStep{30, 100, 12, 60, 5}},
    {"place 0 0 1 90 10 -20 3.5", PlaceStep{{0, 0, 1}, 90, {10, -20, 3.5}}, true},
    {"fillet 8 : 50 0 40, 100 30 40", FilletStep{8, {{50, 0, 40}, {100, 30, 40}}}, true},
    {"run", RunStep{}, true},
};

TEST(CaseFile, ReadsEveryStatement) {
  for (const StatementRow& row : kStatements) {
    SCOPED_TRACE(row.line);
    const FilletCase read =
        ParseOne(std::string("case c\n") + (row.needsBody ? "box 1 2 3\n" : "") + row.line + "\nexpect sound\n");
    const std::size_t position = row.needsBody ? 1 : 0;
    ASSERT_GT(read.steps.size(), position);
    EXPECT_TRUE(read.steps[position] == row.step);
  }
}

TEST(CaseFile, ReadsCasesWithTheirExpectationsAndImpliedRuns) {
  const std::vector<FilletCase> cases = Parse(
      "# a comment\n"
      "case twice\n"
      "box 100 60 40   # the block\n"
      "fillet 8 : 0 0 20\n"
      "run\n"
      "\n"
      "fillet 4 : 50 0 40\n"
      "expect volume 236770.1509 0.323\n"
      "case refused\n"
      "box 100 60 40\n"
      "fillet -8 : 50 0 40\n"
      "run\n"
      "expect refusal\n");
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[0].name, "twice");
  EXPECT_EQ(cases[0].line, 2);
  EXPECT_EQ(cases[0].expectation, CaseExpectation::kVolume);
  EXPECT_EQ(cases[0].volume, 236770.1509);
  EXPECT_EQ(cases[0].tolerance, 0.323);
  // The end of the case runs the last fillet.
  ASSERT_EQ(cases[0].steps.size(), 5u);
  EXPECT_TRUE(std::holds_alternative<RunStep>(cases[0].steps[4]));
  EXPECT_EQ(cases[1].expectation, CaseExpectation::kRefusal);
  EXPECT_EQ(cases[1].steps.size(), 3u);
}

TEST(CaseFile, LocatesEachFault) {
  const std::vector<std::pair<std::string, std::string>> rows{
      {"box 1 1 1\n", "test.cases:1: 'box' outside a case"},
      {"case c\nbox 1 2\nexpect sound\n", "test.cases:2: box takes 3 numbers, not 2"},
      {"case c\nbox 1 2 x\nexpect sound\n", "'x' is not a number"},
      {"case c\nbox 1 2 3\nfillet 8 : 1 2\nexpect sound\n", "test.cases:3: a point takes 3 numbers"},
      {"case c\nprism 40 : 0 0, 0 10, 10 10, 10 0\nexpect sound\n", "the profile cannot be made"},
      {"case c\nprism 40 : circle 0 0 5, 1 1\nexpect sound\n", "a circle is a whole profile"},
      {"case c\nfillet 8 : 1 2 3\nexpect sound\n", "a case starts by building its body"},
      {"case c\nbox 1 2 3\ntee 30 100 12 60 5\nexpect sound\n", "a case has one body"},
      {"case c\nbox 9 9 9\nplace 0 0 1 90 0 0 0\nboss 9 1 : circle 4 4 1\nexpect sound\n",
       "a boss comes before any place"},
      {"case c\nbox 1 2 3\nchamfer 8 : 1 2 3\nexpect sound\n", "unknown statement 'chamfer'"},
      {"case c\nbox 1 2 3\nexpect volume 6\n", "expect volume takes 2 numbers"},
      {"case c\nbox 1 2 3\nexpect sound\nexpect refusal\n", "a case has one expectation"},
      {"case c\nbox 1 2 3\ncase d\n", "case 'c' expects nothing"},
      {"case c\nbox 1 2 3\nexpect sound\ncase c\n", "a second case 'c'"},
  };
  for (const auto& [text, fault] : rows) {
    SCOPED_TRACE(text);
    try {
      Parse(text);
      ADD_FAILURE() << "read without fault";
    } catch (const CaseSyntaxError& error) {
      EXPECT_NE(std::string(error.what()).find(fault), std::string::npos) << error.what();
    }
  }
}

CaseOptions Using(FilletRunner iRunner, int iRepeat = 1) {
  CaseOptions options;
  options.runner = std::move(iRunner);
  options.repeat = iRepeat;
  return options;
}

// ---- Picking -------------------------------------------------------------------------------------------------------

TEST(CaseRunner, PicksTheOneEdgeThroughAPoint) {
  ZIMGeoFactory factory;
  const ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  const double resolution = factory.GetResolution();
  EXPECT_NEAR(ComputeLength(PickEdge(box, {50, 0, 40}, resolution)), 100, 1e-9);
  EXPECT_NEAR(ComputeLength(PickEdge(box, {100, 30, 0.0004}, resolution)), 60, 1e-9);
  const std::vector<std::pair<ZIMMathPoint, std::string>> misses{
      {{50, 30, 40}, "no edges through (50 30 40)"},
      {{50, 0.002, 40}, "no edges through"},
      {{100, 60, 40}, "3 edges through (100 60 40)"},
  };
  for (const auto& [point, fault] : misses) {
    try {
      PickEdge(box, point, resolution);
      ADD_FAILURE() << fault;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(fault), std::string::npos) << error.what();
    }
  }
}

/// A copy of the input as the result, in no time.
ZIMBody* CopyInput(const FilletRequest& iRequest, double&) {
  return ZIMCreatePlacedCopy(iRequest.input, ZIMMathTransformation());
}

/// Gives a copy of the input as the result, after the given time, and keeps what it was asked.
struct RecordingRunner {
  std::vector<double> times;
  std::vector<FilletRequest> requests;

  FilletRunner Get() {
    return [this](const FilletRequest& iRequest, double& oMilliseconds) {
      oMilliseconds = times.empty() ? 0 : times[requests.size() % times.size()];
      requests.push_back(iRequest);
      return ZIMCreatePlacedCopy(iRequest.input, ZIMMathTransformation());
    };
  }
};

TEST(CaseRunner, PicksEdgesThroughAPlacedBodyAsGivenBeforeTheMove) {
  const FilletCase moved = ParseOne(
      "case moved\nbox 100 60 40\nplace 1 1 0 30 7 -5 12\nplace 0 0 1 90 0 0 0\n"
      "fillet 8 : 50 0 40, 100 30 0\nexpect volume 240000 0.001\n");
  std::vector<ZIMMathPoint> ends;
  const FilletRunner runner = [&](const FilletRequest& iRequest, double&) {
    EXPECT_EQ(iRequest.ribbons.size(), 1u);
    EXPECT_EQ(iRequest.ribbons[0].radius, 8);
    for (const ZIMEdge* edge : iRequest.ribbons[0].edges) {
      for (const short side : {kSideStart, kSideEnd}) ends.push_back(edge->GetVertex(side)->GetMathPoint());
    }
    return ZIMCreatePlacedCopy(iRequest.input, ZIMMathTransformation());
  };
  const CaseOutcome outcome = ExecuteCase(moved, Using(runner));
  EXPECT_EQ(outcome.status, CaseStatus::kSolid) << outcome.detail;
  EXPECT_NEAR(outcome.volume, 240000, 1e-4);
  EXPECT_EQ(outcome.nbFaces, 6);
  EXPECT_TRUE(MeetsExpectation(moved, outcome));

  // The two edges of the block, (0 0 40)-(100 0 40) and (100 0 0)-(100 60 0), where the motions took them.
  const ZIMMathTransformation motion =
      ZIMMathTransformation::Rotation(ZIMMathLine(ZIMMathPoint(), ZIMMathVector(0, 0, 1)), ZIMPIBY2) *
      ZIMMathTransformation::Translation({7, -5, 12}) *
      ZIMMathTransformation::Rotation(ZIMMathLine(ZIMMathPoint(), ZIMMathVector(1, 1, 0)), ZIMPI / 6);
  const std::vector<std::vector<ZIMMathPoint>> expected{{{0, 0, 40}, {100, 0, 40}}, {{100, 0, 0}, {100, 60, 0}}};
  ASSERT_EQ(ends.size(), 4u);
  for (std::size_t edge = 0; edge < 2; ++edge) {
    for (const ZIMMathPoint& corner : expected[edge]) {
      const ZIMMathPoint image = motion * corner;
      EXPECT_LT(std::min(image.DistanceTo(ends[2 * edge]), image.DistanceTo(ends[2 * edge + 1])), 1e-9);
    }
  }
}

TEST(CaseRunner, TimesEachRunByTheMedianOfItsRepeatsOnOneInput) {
  const FilletCase twice =
      ParseOne("case twice\nbox 100 60 40\nfillet 8 : 50 0 40\nrun\nfillet 4 : 100 30 40\nexpect sound\n");
  RecordingRunner runner{{5, 1, 3, 2, 8, 4}, {}};
  const CaseOutcome outcome = ExecuteCase(twice, Using(runner.Get(), 3));
  EXPECT_EQ(outcome.status, CaseStatus::kSolid) << outcome.detail;
  EXPECT_DOUBLE_EQ(outcome.milliseconds, 3 + 4);
  ASSERT_EQ(runner.requests.size(), 6u);
  for (const std::size_t repeat : {1, 2}) EXPECT_EQ(runner.requests[repeat].input, runner.requests[0].input);
  EXPECT_NE(runner.requests[3].input, runner.requests[0].input);
  EXPECT_EQ(runner.requests[3].input, runner.requests[5].input);
}

TEST(CaseRunner, DragsTheRadiiOnEverySecondRepeatAndEndsOnThoseOfTheCase) {
  const FilletCase dragged =
      ParseOne("case dragged\nbox 100 60 40\nfillet 8 : 50 0 40, 100 30 40\nfillet 4 : 0 30 40\nexpect sound\n");
  RecordingRunner runner;
  CaseOptions options = Using(runner.Get(), 3);
  options.alternateRadiusFactor = 0.75;
  const CaseOutcome outcome = ExecuteCase(dragged, options);
  EXPECT_EQ(outcome.status, CaseStatus::kSolid) << outcome.detail;
  const std::vector<std::vector<double>> radii{{8, 4}, {6, 3}, {8, 4}};
  ASSERT_EQ(runner.requests.size(), radii.size());
  for (std::size_t repeat = 0; repeat < radii.size(); ++repeat) {
    SCOPED_TRACE(repeat);
    const FilletRequest& request = runner.requests[repeat];
    EXPECT_EQ(request.input, runner.requests[0].input);
    ASSERT_EQ(request.ribbons.size(), 2u);
    for (std::size_t ribbon = 0; ribbon < 2; ++ribbon) {
      EXPECT_EQ(request.ribbons[ribbon].radius, radii[repeat][ribbon]);
      EXPECT_EQ(request.ribbons[ribbon].edges, runner.requests[0].ribbons[ribbon].edges);
    }
  }
}

// ---- Judging -------------------------------------------------------------------------------------------------------

[[noreturn]] ZIMBody* UnbuiltFillet(const FilletRequest&, double&) { ZIM_NOT_BUILT(); }

/// Throws the error after making a body, which the error locates when iLocates is set.
FilletRunner Raising(const ZIMError& iError, bool iLocates) {
  return [=](const FilletRequest& iRequest, double&) -> ZIMBody* {
    ZIMBody* shown = ZIMCreatePlacedCopy(iRequest.input, ZIMMathTransformation::Translation({0, 0, 50}));
    if (iLocates) {
      ZIMQRXDiagnosis diagnosis(iError.GetMsgId());
      diagnosis.SetLocation({shown});
      iError.SetDiagnosisList({diagnosis});
    }
    iError.Raise();
  };
}

TEST(CaseRunner, JudgesWhatTheFilletRaises) {
  struct Row {
    const char* name;
    FilletRunner runner;
    CaseStatus status;
    std::string line;  ///< The start of the printed line.
  };
  const ZIMTopOpInError impossibleTrim(6138, "TopOpInImpossibleTrim_ERR_6138");
  const std::vector<Row> rows{
      {"located", Raising(impossibleTrim, true), CaseStatus::kRefused,
       "located refused TopOpInImpossibleTrim_ERR_6138"},
      {"relimitation", Raising(ZIMTopOpIntError(26, "TopOpIntRibbonRelimitation"), true), CaseStatus::kRefused,
       "relimitation refused TopOpIntRibbonRelimitation"},
      {"leaking", Raising(ZIMTopOpInError(6138, "TopOpInImpossibleTrim_ERR_6138"), false), CaseStatus::kBroken,
       "leaking broken TopOpInImpossibleTrim_ERR_6138 left "},
      {"internal", Raising(ZIMTopOpIntError(23, "TopOpIntRibbonInternalError"), true), CaseStatus::kBroken,
       "internal broken ZIMTopOpIntError TopOpIntRibbonInternalError at "},
      {"code", Raising(VovodadezudOdizuduveInternalError(kCodeImpossibleState), true), CaseStatus::kBroken,
       "code broken VovodadezudOdizuduveInternalError 0x20002 at "},
      {"unbuilt", UnbuiltFillet, CaseStatus::kBroken, "unbuilt broken Not built yet: ZIMBody* "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const FilletCase current =
        ParseOne(std::string("case ") + row.name + "\nbox 100 60 40\nfillet 8 : 50 0 40\n" + "expect refusal\n");
    const CaseOutcome outcome = ExecuteCase(current, Using(row.runner));
    EXPECT_EQ(outcome.status, row.status);
    EXPECT_TRUE(FormatOutcome(row.name, outcome).starts_with(row.line)) << FormatOutcome(row.name, outcome);
    EXPECT_EQ(MeetsExpectation(current, outcome), row.status == CaseStatus::kRefused);
  }
  const CaseOutcome unbuilt =
      ExecuteCase(ParseOne("case c\nbox 1 2 3\nfillet 1 : 0 0 1\nexpect sound\n"), Using(UnbuiltFillet));
  EXPECT_NE(unbuilt.detail.find("UnbuiltFillet(const FilletRequest&, double&) at case_runner_test.cpp"),
            std::string::npos)
      << unbuilt.detail;
}

TEST(CaseRunner, PrintsASolidAsItsMeasures) {
  const CaseOutcome outcome{CaseStatus::kSolid, 238626.54817, 7, 1.04e-7, 0.4123, {}};
  EXPECT_EQ(FormatOutcome("box_edge", outcome), "box_edge solid volume=238626.5482 faces=7 gap=1.0e-07 ms=0.412");
}

// ---- Isolation -----------------------------------------------------------------------------------------------------

TEST(CaseRunner, ReportsACaseThatDiesOrHangsAsCrashedAndRunsTheNext) {
  const std::vector<FilletCase> cases = Parse(
      "case dies\nbox 10 10 10\nexpect sound\n"
      "case hangs\nbox 10 10 10\nexpect sound\n"
      "case lives\nbox 10 20 30\nfillet 2 : 5 0 30\nexpect volume 6000 0.001\n");
  const CaseExecutor executor = [](const FilletCase& iCase) {
    if (iCase.name == "dies") std::abort();
    while (iCase.name == "hangs") pause();
    return ExecuteCase(iCase, Using(CopyInput));
  };
  std::ostringstream out, err;
  EXPECT_EQ(RunCases(cases, executor, 1, out, err), 2);
  EXPECT_EQ(out.str().substr(0, out.str().find(" gap=")),
            "dies crashed\nhangs crashed\nlives solid volume=6000.0000 faces=6");
  EXPECT_NE(err.str().find("test.cases:4: hangs misses its expectation"), std::string::npos) << err.str();
}

}  // namespace
