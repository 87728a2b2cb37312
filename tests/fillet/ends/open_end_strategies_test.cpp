// The end strategies of a fillet ribbon whose ends are square: on the edges whose ball is known in closed form, each
// end of the ribbon stops on an end face with two distinct contact points and no keep edge, outside any parting, so
// pointing on a keep edge, flat ending and cross parting refuse with the reason that this gives, and leave the ribbon
// as it was; the ribbon, its one first section, is ruled out of closing by every closure test. A whole fillet of a box
// edge with a fill function and the flat-ending flag is the same solid as without.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/ends/ZIMSmartCrossParting.h"
#include "fillet/ends/ZIMSmartFlatEnding.h"
#include "fillet/ends/ZIMSmartJoint.h"
#include "fillet/ends/ZIMSmartPointing.h"
#include "fillet/ends/ZIMSmartPointingKeepEdge.h"
#include "fillet/operator/ZIMFilletEdge.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMListOfKeepEdges.h"
#include "frame/ZIMRibInit.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMGeoFactory.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "support/body_checks.h"
#include "support/edge_ball_cases.h"
#include "support/fillet_runs.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

constexpr double kRadius = 10;

int FillNothing(ZIMGeoFactory*, const ZIMTopData&, ZIMTopFillingTool*, ZIMBody*, ZIMShell*, ZIMTopFillingInput*,
                std::unique_ptr<ZIMTopFillingReport>&) {
  return 1;
}

class SquareEnds : public EdgeBallTest {};

TEST_P(SquareEnds, StrategiesForPointedOrPartedEndsRefuse) {
  ASSERT_TRUE(_Edge);
  ZIMBlendRib* ribbon = InitFirstRibbon(kRadius);
  ASSERT_TRUE(ribbon);
  const int size = ribbon->GetSize();
  constexpr int kOffset = ZIMSmartRibEnd::kTargetDefOffset;

  for (int direction : {-1, 1}) {
    ZIMSmartPointingKeepEdge keepEdge(ribbon, direction);
    EXPECT_EQ(keepEdge.Compute(), kOffset + ZIMSmartPointingKeepEdge::kNoKeepEdge) << direction;
    ZIMSmartFlatEnding flat(ribbon, direction);
    EXPECT_EQ(flat.Compute(), kOffset + ZIMSmartFlatEnding::kTracksDoNotMeet) << direction;
    ZIMSmartCrossParting parting(ribbon, direction);
    EXPECT_EQ(parting.Compute(), kOffset + kOffset + ZIMSmartCrossParting::kNoParting) << direction;
    // Both tracks end apart: pointing refuses, whether or not a support is out there.
    ZIMSmartPointing pointing(ribbon, direction);
    const int code = pointing.Compute() - kOffset;
    EXPECT_TRUE(code == ZIMSmartPointing::kNoOutSide || code == ZIMSmartPointing::kTracksDoNotMeet) << code;
    EXPECT_EQ(pointing.GetNbEdges(), 0);

    // Without parting, the end check of the cross parting moves nothing.
    int end = ribbon->GetEndNupletIndex(direction);
    const int before = end;
    EXPECT_FALSE(ZIMSmartCrossParting::CheckIfEnded(ribbon, direction, end));
    EXPECT_EQ(end, before);
  }
  EXPECT_EQ(ribbon->GetSize(), size);
}

// Ends that are one section, or two sections on one open geometric section, are ruled out by each closure test before
// it searches the candidates of the ends for a joint. Two sections on the arc's closed geometric section are no such
// ends: there the extended test leaves another verdict than the core's. With the long propagation set at both ends,
// the end test answers for all as the closure test that the long-propagation need asks for.
TEST_P(SquareEnds, OneOpenSectionIsRuledOutWhateverTheLongPropagation) {
  ASSERT_TRUE(_Edge);
  ZIMBlendRib* ribbon = InitFirstRibbon(kRadius);
  ASSERT_TRUE(ribbon);
  ASSERT_EQ(ribbon->GetSize(), 3);
  ASSERT_EQ(ribbon->GetStartOfRib(), 2);
  ASSERT_EQ(ribbon->GetEndOfRib(), 2);
  ZIMTopRibGeoNuplet* geometry = ribbon->GetNuplet(2)->ReadGeoNuplet();
  ASSERT_TRUE(geometry);
  for (const int index : {1, 3}) ASSERT_EQ(ribbon->GetNuplet(index)->ReadGeoNuplet(), geometry);
  for (const int direction : {kBackward, kForward}) ribbon->SetLongPropagation(direction, false);
  const auto searched = [&] {
    int count = 0;
    for (int index = 1; index <= ribbon->GetSize(); ++index)
      for (const int direction : {kBackward, kForward})
        for (int support = 1; support <= ribbon->GetNuplet(index)->GetDimension(); ++support)
          count += ribbon->GetNuplet(index)->HasSupCand(direction, support) != nullptr;
    return count;
  };
  ASSERT_EQ(searched(), 0);

  const auto setEnds = [&](int iStart, int iEnd, ZIMRibClosure iEarlier) {
    ribbon->SetStartOfRib(iStart);
    ribbon->SetEndOfRib(iEnd, kForward);
    ribbon->SetType(iEarlier);
  };
  const struct { int start, end; } ends[] = {{2, 2}, {1, 3}};
  for (const auto& [start, end] : ends) {
    const bool oneOpenSection = start == end || !geometry->IsClosed();
    for (const ZIMTopRibPropagation mode : {ZIMTopRibPropagation::kNormal, ZIMTopRibPropagation::kCoarse})
      for (const ZIMRibClosure earlier : {ZIMRibClosure::kUndecided, ZIMRibClosure::kRuledOut}) {
        SCOPED_TRACE(testing::Message() << start << "-" << end << " mode " << static_cast<int>(mode) << " from "
                                        << static_cast<int>(earlier));
        if (oneOpenSection)
          for (const bool extended : {false, true}) {
            setEnds(start, end, earlier);
            EXPECT_FALSE(ribbon->CheckIfClosed(mode, true, extended)) << extended;
            EXPECT_EQ(ribbon->GetType(), ZIMRibClosure::kRuledOut) << extended;
            EXPECT_EQ(searched(), 0) << extended;
            EXPECT_EQ(ribbon->GetStartOfRib(), start) << extended;
            EXPECT_EQ(ribbon->GetEndOfRib(), end) << extended;
          }
        for (const int direction : {kBackward, kForward}) {
          setEnds(start, end, earlier);
          int atEnd = ribbon->GetEndNupletIndex(direction);
          const bool closed = ribbon->CheckClosureAtEnd(direction, mode, atEnd, std::nullopt);
          const ZIMRibClosure verdict = ribbon->GetType();
          if (oneOpenSection) {
            EXPECT_FALSE(closed) << direction;
            EXPECT_EQ(searched(), 0) << direction;
          }
          setEnds(start, end, earlier);
          const bool isLong =
              ribbon->GetBlendMacroTool()->ShouldBeLongPropagated() && ribbon->NeedLongPropagation(direction);
          EXPECT_EQ(ribbon->CheckIfClosed(mode, true, isLong), closed) << direction;
          EXPECT_EQ(ribbon->GetType(), verdict) << direction;
        }
      }
  }
}

// The straight edges' ribbons end on sharp borders, which their ends need to propagate beyond under long propagation.
class SharpEnds : public EdgeBallTest {
 protected:
  /// The edge's first ribbon, when it is set up for long propagation.
  ZIMBlendRib* InitLongRibbon() {
    ZIMBlendRib* ribbon = _Edge ? InitFirstRibbon(kRadius) : nullptr;
    ZIMBlendMacroTool* macroTool = ribbon ? ribbon->GetBlendMacroTool() : nullptr;
    return macroTool && macroTool->GetBlendInit() && macroTool->ShouldBeLongPropagated() ? ribbon : nullptr;
  }

  /// Makes the link edges of iSection's contacts towards iDir keep edges.
  static void KeepLinkEdges(ZIMBlendRib& ioRibbon, ZIMTopRibNuplet& iSection, int iDir) {
    for (int support = 1; support <= iSection.GetDimension(); ++support)
      if (auto* link = ZIMCast<ZIMEdge>(iSection.GetSupContact(iDir, support).GetLinkCell()))
        ioRibbon.GetBlendMacroTool()->GetBlendInit()->GetKeepEdges()->AppendExplicit(link);
  }

  /// Whether each support of iSection at its border towards iDir has its extension among the candidates that
  /// iCandidatesOf gives it is iExtended; returns how many supports are at the border.
  template <class CandidatesOf>
  static int ExpectExtensions(ZIMBlendRib& iRibbon, ZIMTopRibNuplet& iSection, int iDir, bool iExtended,
                              CandidatesOf iCandidatesOf) {
    int atBorder = 0;
    for (int support = 1; support <= iSection.GetDimension(); ++support) {
      ZIMSupContact contact;
      iSection.GetSupContact(iDir, ZIMTopRibPropagation::kNormal, support, &contact);
      if (!(contact.GetContactType() & (kContactOnBorder | kContactOnOtherBorder))) continue;
      ++atBorder;
      ZIMTopRibSupCand& candidates = iCandidatesOf(support, contact);
      auto extended = ZIMTopRibSupport::Create(iSection.GetSupp(support), &contact, iRibbon.GetSoftwareConfiguration());
      EXPECT_TRUE(extended) << support;
      if (extended) {
        EXPECT_EQ(!candidates.AddIfNew(std::move(extended)), iExtended) << support;
      }
    }
    return atBorder;
  }
};

// A search of a section's candidates asks the long-propagation need once for all its supports, and forgets it when it
// ends: once the end's link edges are keep edges, which the ribbon may roll over and which so end it as no sharp
// border, a support searched alone is extended, or not, as the need now says.
TEST_P(SharpEnds, SupportSearchedAfterASearchReadsTheNeedAsItNowIs) {
  ZIMBlendRib* ribbon = InitLongRibbon();
  ASSERT_TRUE(ribbon);
  ZIMTopRibNuplet* end = ribbon->GetEndNuplet(kForward);
  ASSERT_TRUE(ribbon->GetSupportCandidates(kForward, ZIMTopRibPropagation::kNormal, end, false));
  const bool before = ribbon->NeedLongPropagation(kForward);

  KeepLinkEdges(*ribbon, *end, kForward);
  const bool after = ribbon->NeedLongPropagation(kForward);
  ASSERT_NE(before, after);

  std::vector<std::unique_ptr<ZIMTopRibSupCand>> alone;
  const auto searchedAlone = [&](int iSupport, ZIMSupContact& ioContact) -> ZIMTopRibSupCand& {
    ZIMTopRibSupCand* candidates = alone.emplace_back(std::make_unique<ZIMTopRibSupCand>()).get();
    ribbon->GetSupportCandidates(kForward, ZIMTopRibPropagation::kNormal, end, &ioContact, iSupport, candidates, false);
    return *candidates;
  };
  EXPECT_GT(ExpectExtensions(*ribbon, *end, kForward, after, searchedAlone), 0);
}

// A search keeps the need for its own direction alone: a search in the other direction, made after it, reads the need
// of that direction as it is, here changed by keep edges at that end.
TEST_P(SharpEnds, SearchInTheOtherDirectionReadsItsOwnNeed) {
  ZIMBlendRib* ribbon = InitLongRibbon();
  ASSERT_TRUE(ribbon);
  ZIMTopRibNuplet* start = ribbon->GetEndNuplet(kBackward);
  KeepLinkEdges(*ribbon, *start, kBackward);
  const bool backward = ribbon->NeedLongPropagation(kBackward);
  ASSERT_NE(ribbon->NeedLongPropagation(kForward), backward);

  ASSERT_TRUE(
      ribbon->GetSupportCandidates(kForward, ZIMTopRibPropagation::kNormal, ribbon->GetEndNuplet(kForward), false));
  ASSERT_TRUE(ribbon->GetSupportCandidates(kBackward, ZIMTopRibPropagation::kNormal, start, false));
  const auto searched = [&](int iSupport, ZIMSupContact&) -> ZIMTopRibSupCand& {
    return *start->GetSupCand(kBackward, iSupport);
  };
  EXPECT_GT(ExpectExtensions(*ribbon, *start, kBackward, backward, searched), 0);
}

INSTANTIATE_TEST_SUITE_P(Edges, SquareEnds,
                         testing::Values(ConvexBoxEdgeBall(), ConcavePrismEdgeBall(), ConvexArcEdgeBall()),
                         EdgeBallCaseName);
INSTANTIATE_TEST_SUITE_P(Edges, SharpEnds, testing::Values(ConvexBoxEdgeBall(), ConcavePrismEdgeBall()),
                         EdgeBallCaseName);

class JointOnBox : public EdgeBallTest {};

// On the box, each end of the fillet lies in an end face; the chain's end vertex V is the box corner on both support
// faces, at the fillet's radius from the contact point on each. A joint to V gives one border edge per support face,
// the straight segment from the contact to a clone of V, of length the radius.
TEST_P(JointOnBox, BorderEdgesRunFromTheContactsToTheJoint) {
  ASSERT_TRUE(_Edge);
  ZIMBlendRib* ribbon = InitFirstRibbon(kRadius);
  ASSERT_TRUE(ribbon);
  ZIMBlendMacroTool* macroTool = ribbon->GetBlendMacroTool();

  for (int direction : {-1, 1}) {
    const int last = ribbon->GetEndNupletIndex(direction);
    ZIMTopRibNuplet* section = ribbon->GetNuplet(last);
    std::array<ZIMVertex*, 2> ends{};
    std::array<ZIMFace*, 2> faces{};
    for (int k = 0; k < 2; ++k) {
      const int position = macroTool->GetPosRolling(k + 1);
      ends[k] = section->GetEndVertex(direction, position);
      faces[k] = dynamic_cast<ZIMFace*>(section->GetSupp(position)->GetSuppCell());
      ASSERT_TRUE(ends[k] && faces[k]);
    }
    const ZIMMathPoint contact = ends[0]->GetMathPoint();
    ZIMVertex* corner = contact.DistanceTo(_Edge->GetStartVertex()->GetMathPoint()) <
                                contact.DistanceTo(_Edge->GetEndVertex()->GetMathPoint())
                            ? _Edge->GetStartVertex()
                            : _Edge->GetEndVertex();
    std::array<ZIMSurParam, 4> params;
    for (int k = 0; k < 2; ++k) {
      ASSERT_TRUE(TopologicalBasic::GetGeometryOn(&_Config, faces[k], ends[k], ends[k], params[2 * k]));
      ASSERT_TRUE(TopologicalBasic::GetGeometryOn(&_Config, faces[k], corner, corner, params[2 * k + 1]));
    }

    ZIMSmartJoint joint(ribbon, direction, {last, last}, ends, faces, params, {false, false}, nullptr, corner, kRadius,
                        false);
    ASSERT_EQ(joint.ComputeTargetDef(), 0) << direction;
    ASSERT_EQ(joint.GetNbEdges(), 2);
    EXPECT_EQ(joint.GetEdgeOrder(), 1);
    for (int k = 0; k < 2; ++k) {
      ZIMEdge* edge = joint.GetEdge(k + 1);
      ASSERT_TRUE(edge) << k;
      EXPECT_EQ(joint.GetEdgeFace(k + 1), faces[k]);
      EXPECT_EQ(edge->GetStartVertex(), ends[k]);
      ZIMVertex* clone = edge->GetEndVertex();
      ASSERT_TRUE(clone);
      EXPECT_NE(clone, corner);
      EXPECT_LT(clone->GetMathPoint().DistanceTo(corner->GetMathPoint()), kTolerance);
      EXPECT_NEAR(edge->GetLength(), kRadius, kTolerance);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, JointOnBox, testing::Values(ConvexBoxEdgeBall()), EdgeBallCaseName);

struct ComponentCase {
  ZIMIsoDirection component;
  ZIMSurParam expected;
};

class JointParameters : public testing::TestWithParam<ComponentCase> {};

TEST_P(JointParameters, CopyOneComponent) {
  ZIMSurParam target(1, 2);
  ZIMSmartJoint::CopySurParamComponent(target, ZIMSurParam(7, 9), GetParam().component);
  EXPECT_EQ(target, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Components, JointParameters,
                         testing::Values(ComponentCase{ZIMIsoDirection::kConstantU, ZIMSurParam(7, 2)},
                                         ComponentCase{ZIMIsoDirection::kConstantV, ZIMSurParam(1, 9)}));

TEST(JointParameters, AnotherComponentIsAnInternalError) {
  for (const ZIMIsoDirection component : {ZIMIsoDirection::kNotIso, ZIMIsoDirection::kBothIso}) {
    ZIMSurParam target(1, 2);
    try {
      ZIMSmartJoint::CopySurParamComponent(target, ZIMSurParam(7, 9), component);
      ADD_FAILURE() << static_cast<int>(component);
    } catch (const VovodadezudOdizuduveInternalError& error) {
      EXPECT_EQ(error.GetCode(), 0x20016u);
    }
    EXPECT_EQ(target, ZIMSurParam(1, 2));
  }
}

class FlatEndingAsked : public testing::TestWithParam<int> {};

// The box [0, 100] x [0, 60] x [0, 40] with its edge y = 0, z = 40 rounded: every strategy refuses the square ends.
TEST_P(FlatEndingAsked, SquareEndsGiveTheSameSolid) {
  constexpr double kBoxRadius = 8;
  const double volume = 100 * 60 * 40 - 100 * (1 - std::numbers::pi / 4) * kBoxRadius * kBoxRadius;
  ZIMSoftwareConfiguration config(GetParam());
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMBody* result = FilletOneEdge(&factory, &config, box, EdgeAt(box, {50, 0, 40}), kBoxRadius, [](ZIMBlendParams& io) {
    io.SetReconfigFillFunction(&FillNothing);
    io.SetFlatEnding(1);
  });
  ASSERT_TRUE(result);
  ExpectValidSolid(result, volume, 1e-6 * volume);
  EXPECT_TRUE(OnlyFilletFace(result));
}

INSTANTIATE_TEST_SUITE_P(Levels, FlatEndingAsked,
                         testing::Values(ZIMQRXVersionLevel_Fillet_R17SP4, ZIMSoftwareConfiguration().GetLevel()));

}  // namespace
