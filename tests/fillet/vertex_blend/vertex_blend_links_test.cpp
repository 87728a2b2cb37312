// The links of a vertex-blend corner: how they know their ends and neighbours, which contacts they will never give,
// and how the tangents of a spline between two setbacks are scaled against the chord.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "fillet/vertex_blend/ZIMBlendSmoothContact.h"
#include "fillet/vertex_blend/ZIMBlendSmoothFreeLink.h"
#include "fillet/vertex_blend/ZIMBlendSmoothLink.h"
#include "fillet/vertex_blend/ZIMBlendSmoothMagicLink.h"
#include "fillet/vertex_blend/ZIMBlendSmoothSupportLink.h"
#include "fillet/vertex_blend/ZIMBlendSmoothVertexOnEdgeContact.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"

namespace {

constexpr double kResolution = 1e-3;
constexpr double kChord = 10;

ZIMMathVector AtAngle(double iDegrees, double iSide) {
  const double angle = iDegrees * std::numbers::pi / 180;
  return {std::cos(angle), iSide * std::sin(angle), 0};
}

struct TangentCase {
  std::string name;
  /// The angles that the tangents make with the chord, in degrees, each on its own side of it.
  double first, second;
};

void PrintTo(const TangentCase& iCase, std::ostream* oStream) { *oStream << iCase.name; }

class TangentCorrection : public testing::TestWithParam<TangentCase> {};

// In a triangle over the chord whose apex is not flat, the factors keep the ratio of the square roots of the cosines
// of the base angles; they average to 1 while both stay above 0.2, else the smaller is exactly 0.2 and none exceeds 5.
TEST_P(TangentCorrection, FactorsFollowTheTriangleOfTheTangentsAndTheChord) {
  const TangentCase& test = GetParam();
  const ZIMMathPoint start(0, 0, 0), end(kChord, 0, 0);
  ZIMMathVector first = AtAngle(test.first, 1);
  // The arriving tangent points back along the curve, as the link passes it.
  ZIMMathVector second = AtAngle(180 - test.second, 1);
  ASSERT_TRUE(ZIMBlendSmoothSupportLink::CorrectTangents(start, end, kResolution, first, second));

  const double apex = 180 - test.first - test.second;
  const double k0 = first.Norm(), k1 = second.Norm();
  if (std::sin(apex * std::numbers::pi / 180) <= 0.1) {
    EXPECT_DOUBLE_EQ(k0, 1);
    EXPECT_DOUBLE_EQ(k1, 1);
    return;
  }
  const double c0 = std::cos(test.first * std::numbers::pi / 180), c1 = std::cos(test.second * std::numbers::pi / 180);
  const double smaller = std::min(k0, k1);
  if (smaller > 0.2 + 1e-12) {
    EXPECT_NEAR(k0 + k1, 2, 1e-12);
    EXPECT_NEAR(k0 / k1, std::sqrt(c0 / c1), 1e-9);
  } else {
    EXPECT_NEAR(smaller, 0.2, 1e-12);
    EXPECT_LE(std::max(k0, k1), 5.0);
    if (std::max(k0, k1) < 5.0) {
      EXPECT_NEAR(k0 / k1, std::sqrt(c0 / c1), 1e-9);
    }
  }
  // Only the lengths change.
  EXPECT_NEAR(first.Normalized().GetAngleTo(AtAngle(test.first, 1)), 0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Triangles, TangentCorrection,
                         testing::Values(TangentCase{"Symmetric", 45, 45}, TangentCase{"Uneven", 30, 60},
                                         TangentCase{"SmallerRaised", 10, 89.5},
                                         TangentCase{"LargerCapped", 0.5, 89.95}, TangentCase{"AlongTheChord", 0, 0},
                                         TangentCase{"NearlyFlat", 2, 3}),
                         [](const testing::TestParamInfo<TangentCase>& iInfo) { return iInfo.param.name; });

// A triangle smaller than the resolution, and a tangent square to the chord (its side of the triangle is 0, so no
// factor can raise it), both fail and leave the tangents as they were.
TEST(TangentCorrectionFailure, ADegenerateTriangleFails) {
  struct Failing {
    double chord;
    ZIMMathVector first;
  };
  for (const Failing& test : {Failing{kResolution / 10, AtAngle(45, 1)}, Failing{kChord, ZIMMathVector(0, 1, 0)}}) {
    ZIMMathVector first = test.first, second = AtAngle(135, 1);
    const ZIMMathVector firstBefore = first, secondBefore = second;
    EXPECT_FALSE(ZIMBlendSmoothSupportLink::CorrectTangents({0, 0, 0}, {test.chord, 0, 0}, kResolution, first, second));
    EXPECT_EQ((first - firstBefore).Norm(), 0);
    EXPECT_EQ((second - secondBefore).Norm(), 0);
  }
}

/// Three contacts round a corner and the three links between them.
class LinkEnds : public testing::Test {
 protected:
  ZIMBlendSmoothContact _A{nullptr}, _B{nullptr}, _C{nullptr};
  ZIMBlendSmoothFreeLink _AB{nullptr, &_A, &_B};
  ZIMBlendSmoothFreeLink _BC{nullptr, &_B, &_C};
  ZIMBlendSmoothFreeLink _CA{nullptr, &_C, &_A};
};

TEST_F(LinkEnds, EndsAndCommonContacts) {
  EXPECT_TRUE(_AB.AreLinked(&_A, &_B));
  EXPECT_TRUE(_AB.AreLinked(&_B, &_A));
  EXPECT_FALSE(_AB.AreLinked(&_A, &_C));
  EXPECT_TRUE(_AB.IsExtremity(&_B));
  EXPECT_FALSE(_AB.IsExtremity(&_C));
  EXPECT_FALSE(_AB.IsExtremity(nullptr));
  EXPECT_EQ(_AB.GetNextContact(&_A), &_B);
  EXPECT_EQ(_AB.GetNextContact(&_C), nullptr);

  ZIMBlendSmoothFreeLink reversed(nullptr, &_B, &_A);
  EXPECT_TRUE(_AB.IsLinkingSameContacts(&reversed));
  EXPECT_FALSE(_AB.IsLinkingSameContacts(&_BC));
  EXPECT_EQ(_AB.GetCommonContact(&_BC), &_B);
  EXPECT_EQ(_AB.GetCommonContact(&_CA), &_A);
  EXPECT_EQ(_AB.GetCommonContact(&reversed), &_A);
  EXPECT_THROW(_AB.GetCommonContact(nullptr), ZIMError);

  ZIMBlendSmoothFreeLink unset(nullptr, &_A, nullptr);
  EXPECT_THROW(unset.GetCommonContact(&_AB), ZIMError);
}

TEST_F(LinkEnds, EachEndTakesOneNeighbourThatSharesIt) {
  _AB.SetLinkee(&_B, &_BC);
  EXPECT_EQ(_AB.GetLinkee(&_B), &_BC);
  EXPECT_EQ(_AB.GetLinkee(&_A), nullptr);
  EXPECT_THROW(_AB.SetLinkee(&_B, &_BC), ZIMError);  // set twice
  EXPECT_THROW(_AB.SetLinkee(&_C, &_BC), ZIMError);  // not an end of this link
  EXPECT_THROW(_AB.SetLinkee(&_A, &_BC), ZIMError);  // not an end of the neighbour
  EXPECT_THROW(_AB.SetLinkee(nullptr, &_BC), ZIMError);
  _AB.SetLinkee(&_A, &_CA);
  EXPECT_EQ(_AB.GetLinkee(&_A), &_CA);

  // Both at once, whichever order they come in.
  _BC.SetLinkees(&_CA, &_AB);
  EXPECT_EQ(_BC.GetLinkee(&_B), &_AB);
  EXPECT_EQ(_BC.GetLinkee(&_C), &_CA);
  // A neighbour that shares no end with the second end leaves that end without one.
  EXPECT_THROW(_BC.SetLinkees(&_AB, &_AB), ZIMError);
  // A neighbour that holds both ends cannot share them with a second one.
  ZIMBlendSmoothFreeLink twin(nullptr, &_C, &_B);
  EXPECT_THROW(_BC.SetLinkees(&twin, &_AB), ZIMError);
  const std::size_t reports = ZIMGetNullReportCount();
  _CA.SetLinkees(nullptr, &_AB);
  EXPECT_EQ(ZIMGetNullReportCount(), reports + 1);
}

TEST_F(LinkEnds, OnlyAFreeLinksOwnSetbacksAreContactsItWillGive) {
  ZIMBlendSmoothVertexOnEdgeContact setback(nullptr, nullptr, 1, true);
  EXPECT_TRUE(_AB.WillNeverBuildAnyContact(&_A));
  EXPECT_TRUE(_AB.WillNeverBuildAnyContact(&setback));
  _AB.SpecifyVertexOnEdgeContact(&_A, &setback);
  EXPECT_EQ(_AB.GetGeneratedVertexOnEdgeContact(&_A), &setback);
  EXPECT_EQ(_AB.GetGeneratedVertexOnEdgeContact(&_B), nullptr);
  EXPECT_FALSE(_AB.WillNeverBuildAnyContact(&setback));
  EXPECT_TRUE(_AB.WillNeverBuildAnyContact(&_A));
  EXPECT_THROW(_AB.SpecifyVertexOnEdgeContact(&_C, &setback), ZIMError);
  EXPECT_THROW(_AB.GetGeneratedVertexOnEdgeContact(&_C), ZIMError);

  // A link of the base kind answers for its own ends only.
  ZIMBlendSmoothMagicLink magic(nullptr, &_A, &_B);
  EXPECT_TRUE(magic.WillNeverBuildAnyContact(&_C));
  EXPECT_EQ(magic.BuildTrack(), 1);
  ZIMBlendSmoothLink plain(nullptr, &_A, &_B);
  EXPECT_FALSE(plain.WillNeverBuildAnyContact(&_A));
  EXPECT_THROW(plain.WillNeverBuildAnyContact(&_C), ZIMError);
  EXPECT_THROW(plain.BuildTrack(), ZIMError);
}

TEST_F(LinkEnds, WithoutCornerOrContactsNothingIsBuilt) {
  const std::size_t reports = ZIMGetNullReportCount();
  EXPECT_EQ(_AB.BuildTrack(), 0);
  EXPECT_FALSE(_AB.TryToMerge(nullptr, nullptr));
  _AB.UnsetRlmRibDirection();
  EXPECT_EQ(ZIMGetNullReportCount(), reports + 3);

  ZIMListPtrZIMEdge edges;
  ZIMListPtrZIMFace faces;
  _AB.GetTrackEdgesWithSupports(&edges, &faces);
  EXPECT_TRUE(edges.IsEmpty() && faces.IsEmpty());
}

}  // namespace
