// A closed-form path carries one section along by a translation or a rotation; under a rotation the contact on a
// plane turns about a pivot. The point of the path asked alone must be that of its whole evaluation, to the last bit,
// since the connect covers, clips and seeds from the one and makes its pieces from the other.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMNurbsCurve.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMTabulatedCylinder.h"
#include "geometry/shape_edits.h"
#include "geoops/connect/ZIMBlendCarrier.h"
#include "geoops/connect/ZIMConnectDomain.h"
#include "geoops/connect/ZIMConnectInput.h"
#include "geoops/connect/ZIMConnectStretch.h"
#include "geoops/connect/ZIMRollingBallSystem.h"
#include "geoops/connect/ZIMUniformPath.h"
#include "geoops/connect/closed_form_paths.h"
#include "math/ZIMMathAxis.h"
#include "math/constants.h"

namespace {

struct Pair {
  const char* name;
  ZIMSurface* first;
  short firstSide;
  ZIMSurface* second;
  short secondSide;
  bool isRotation;
};

ZIMSurface* MakePlane(ZIMGeoFactory& ioFactory, const ZIMMathVector& iU, const ZIMMathVector& iV,
                      const ZIMSurLimits& iLimits) {
  ZIMSurface* plane = ioFactory.CreatePlane(ZIMMathPlane({0, 0, 0}, iU, iV));
  plane->SetLimits(iLimits);
  return plane;
}

/// Hands iVisit each closed-form path of a ball between a wedge of two planes, and between a floor and a post on it.
template <class Visit>
void VisitSharedPaths(const Visit& iVisit) {
  ZIMGeoFactory factory;
  ZIMSurface* floor = MakePlane(factory, {1, 0, 0}, {0, 1, 0}, {-60, -60, 60, 60});
  ZIMSurface* slope = MakePlane(factory, {1, 0, 0}, {0, 1, 1}, {-50, 0, 50, 40});
  ZIMSurface* post = factory.CreateCylinder(ZIMMathAxis({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 12, 0, 40, 0, ZIM2PI);
  const std::array pairs{Pair{"wedge", floor, 1, slope, -1, false}, Pair{"post on the floor", floor, 1, post, 1, true}};
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.name);
    const auto ball = std::make_shared<ZIMRollingBallSystem>(
        std::vector{ZIMConnectInput(pair.first, pair.firstSide, 0), ZIMConnectInput(pair.second, pair.secondSide, 2)},
        8);
    const std::optional<ZIMConnectMotion> motion = FindCommonMotion(ball->GetInputs());
    ASSERT_TRUE(motion);
    EXPECT_EQ(motion->isRotation, pair.isRotation);
    const std::vector<ZIMConnectLimits> limits(2);
    const ZIMConnectDomain domain(ball->GetInputs(), limits);
    const auto paths = FindClosedFormPaths(ball, *motion, domain);
    ASSERT_TRUE(paths && !paths->empty());
    for (const auto& path : *paths) iVisit(path);
  }
}

template <class Visit>
void VisitPaths(const Visit& iVisit) {
  VisitSharedPaths([&](const std::shared_ptr<const ZIMConnectPath>& iPath) { iVisit(*iPath); });
}

/// The borders of two carriers at a few places of a range are the same to the last bit.
void ExpectSameBorders(const ZIMBlendCarrier& iGiven, const ZIMBlendCarrier& iWanted, const ZIMMathInterval& iRange) {
  for (double along : {iRange.low, std::lerp(iRange.low, iRange.high, 0.3), iRange.high}) {
    for (int track = 0; track < 2; ++track) {
      const ZIMSample2D given = iGiven.EvalBorder(track, along), wanted = iWanted.EvalBorder(track, along);
      for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(given.point[k]), std::bit_cast<std::uint64_t>(wanted.point[k]))
            << along << ' ' << track << ' ' << k;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(given.first[k]), std::bit_cast<std::uint64_t>(wanted.first[k]))
            << along << ' ' << track << ' ' << k;
      }
    }
  }
}

}  // namespace

TEST(UniformPath, ItsPointAloneIsThatOfItsEvaluation) {
  VisitPaths([](const ZIMConnectPath& iPath) {
    const ZIMMathInterval& range = iPath.GetRange();
    for (double ratio : {0.0, 0.37, 1.0, 1.6}) {
      const double param = std::lerp(range.low, range.high, ratio);
      const ZIMMarchVector alone = iPath.EvalPoint(param), whole = iPath.Eval(param).point;
      for (std::size_t k = 0; k < alone.size(); ++k)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(alone[k]), std::bit_cast<std::uint64_t>(whole[k])) << ratio << ' ' << k;
    }
  });
}

// The path gives again the section it worked out last while the same parameter is asked: another parameter, asked in
// between or under a memo, gets its own.
TEST(UniformPath, ASectionAskedAgainIsThatOfItsParameter) {
  VisitPaths([](const ZIMConnectPath& iPath) {
    const ZIMMathInterval& range = iPath.GetRange();
    const auto expectSection = [&](double iParam) {
      const ZIMConnectNode node = iPath.Eval(iParam);
      const ZIMCrossSection wanted = iPath.GetSystem().GetSection(node.point, node.rate),
                            given = iPath.GetSection(iParam);
      for (int track = 0; track < 2; ++track) {
        EXPECT_EQ(given.contacts[track].point, wanted.contacts[track].point) << iParam << ' ' << track;
        EXPECT_EQ(given.contacts[track].rate, wanted.contacts[track].rate) << iParam << ' ' << track;
      }
      EXPECT_EQ(given.center.point, wanted.center.point) << iParam;
    };
    for (double param : {range.low, range.low, range.high, range.low, range.GetMiddle()}) expectSection(param);
    const ZIMConnectPath::SectionMemo memo(iPath, {range.high, range.GetMiddle(), range.high});
    for (double param : {range.GetMiddle(), range.low, range.high, range.low}) expectSection(param);
  });
}

// A section given again is that of the inputs as they are now: a wall swept along a curve that is deformed in place
// moves the contact on it, and the path asked again at the same parameter gives the section of the wall as deformed.
TEST(UniformPath, ASectionAskedAgainFollowsAnInputReshapedInPlace) {
  ZIMGeoFactory factory;
  ZIMSurface* floor = MakePlane(factory, {1, 0, 0}, {0, 1, 0}, {-60, -60, 60, 60});
  ZIMNurbsCurve* foot =
      factory.CreateNurbsCurve(ZIMKnotVector::Clamped(3, {0, 100}), {{-50, 0, 0}, {-20, 0, 0}, {20, 0, 0}, {50, 0, 0}});
  ZIMSurface* wall = factory.CreateTabulatedCylinder(foot, ZIMMathDirection(0, 0, 1), 0, 40);
  ASSERT_TRUE(foot && wall);
  const auto ball = std::make_shared<ZIMRollingBallSystem>(
      std::vector{ZIMConnectInput(floor, 1, 0), ZIMConnectInput(wall, -1, 2)}, 8);
  const ZIMConnectMotion along{false, ZIMMathLine(ZIMMathPoint(0, 8, 8), ZIMMathVector(1, 0, 0))};
  ZIMMarchVector start{};
  std::ranges::copy(std::array{10.0, 8.0, 60.0, 8.0}, start.begin());
  const ZIMUniformPath path(ball, along, start);
  const auto expectSection = [&](const char* iWhen) {
    const ZIMConnectNode node = path.Eval(0);
    const ZIMCrossSection wanted = ball->GetSection(node.point, node.rate), given = path.GetSection(0);
    for (int track = 0; track < 2; ++track)
      EXPECT_EQ(given.contacts[track].point, wanted.contacts[track].point) << iWhen;
    EXPECT_EQ(given.center.point, wanted.center.point) << iWhen;
  };
  expectSection("as made");
  foot->Deform(foot->CreateParam(75), {25, 1, 0}, foot->CreateParam(0));
  expectSection("once the wall's foot is deformed");
}

// A path makes the carrier of a stretch once, and gives it again for a stretch of the same range and moves, as the
// pieces that a kept connect makes again ask for it; another range, other moves, a copy of the path or an input changed
// since get a carrier of their own, and every carrier given has the borders of one made alone, also once the oldest
// kept ones are let go.
TEST(UniformPath, AStretchFindsTheCarrierOfItsRangeAndMovesOnly) {
  VisitSharedPaths([](const std::shared_ptr<const ZIMConnectPath>& iPath) {
    const ZIMMathInterval& whole = iPath->GetRange();
    const auto stretchOf = [](const std::shared_ptr<const ZIMConnectPath>& iOn, double iLow, double iHigh,
                              bool iFirstMoves, bool iCenterMoves) {
      ZIMConnectStretch stretch{iOn, {iLow, iHigh}};
      stretch.trackMoves = {iFirstMoves, true, false, false};
      stretch.centerMoves = iCenterMoves;
      return stretch;
    };
    const auto given = [](const ZIMConnectStretch& iStretch) {
      const std::shared_ptr<const ZIMBlendCarrier> carrier = iStretch.path->GetCarrier(iStretch);
      if (carrier) ExpectSameBorders(*carrier, *ZIMBlendCarrier::Create(iStretch), iStretch.range);
      return carrier;
    };
    const double middle = whole.GetMiddle();
    const ZIMConnectStretch first = stretchOf(iPath, whole.low, middle, true, true);
    const std::shared_ptr<const ZIMBlendCarrier> carrier = given(first);
    ASSERT_TRUE(carrier);
    EXPECT_EQ(given(first), carrier);
    EXPECT_EQ(given(stretchOf(iPath, whole.low, middle, true, true)), carrier);

    const auto copy = std::make_shared<const ZIMUniformPath>(dynamic_cast<const ZIMUniformPath&>(*iPath));
    const struct {
      const char* name;
      ZIMConnectStretch stretch;
    } others[] = {{"another range", stretchOf(iPath, middle, whole.high, true, true)},
                  {"another track that moves", stretchOf(iPath, whole.low, middle, false, true)},
                  {"a centre that stays", stretchOf(iPath, whole.low, middle, true, false)},
                  {"a copy of the path", stretchOf(copy, whole.low, middle, true, true)}};
    for (const auto& other : others) {
      SCOPED_TRACE(other.name);
      EXPECT_NE(given(other.stretch), carrier);
    }
    // An input relinked since: the carrier is made anew, and that one kept.
    ZIMShapeEdits::Note(iPath->GetSystem().GetInput(1).GetGeometry(), ZIMShapeEdits::Kind::kRelinked);
    const std::shared_ptr<const ZIMBlendCarrier> renewed = given(first);
    EXPECT_NE(renewed, carrier);
    EXPECT_EQ(given(first), renewed);
    // More ranges than the path keeps carriers for, twice over.
    for (int round = 0; round < 2; ++round) {
      for (int k = 1; k <= 6; ++k)
        given(stretchOf(iPath, whole.low, std::lerp(whole.low, whole.high, k / 8.0), true, true));
    }
  });
}
