// Failures injected into the platform under a fillet of two ribbons. Whichever operation fails, the public fillet
// ends with a sound solid of the true volume (made one by one in safe mode, possibly that of the ribbon that did not
// fail) or with a library error; it leaves its input as it was, nothing in the factory, and the factory fit for
// another run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <source_location>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/fault_injection.h"
#include "frame/ZIMDynFillet.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathPoint.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMTopCutting.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

constexpr double kRadius = 8;
constexpr std::int64_t kSampleSize = 300;
constexpr unsigned kSeed = 20261229;
/// A fillet that goes another way round a failure is still the same fillet: the volume is the clean run's, within
/// what two approximations of one surface differ by.
constexpr double kRelativeVolumeTolerance = 1e-5;

/// The ribbons' edges, each picked by a point inside it.
struct TwoRibbonCase {
  const char* name;
  ZIMBody* (*build)(ZIMGeoFactory*);
  ZIMMathPoint first;
  ZIMMathPoint second;
};

/// How the ribbons are made: together, or one after the other in safe mode, where a ribbon that fails is left out.
enum class RibbonMode { kTogether, kSafeOneByOne };

/// Answers the fillet's result, or throws what the fillet threw. The operator is gone when it returns.
ZIMBody* RunRibbons(ZIMGeoFactory* ioFactory, ZIMSoftwareConfiguration* ioConfig, ZIMBody* iBody,
                    const std::vector<ZIMEdge*>& iEdges, RibbonMode iMode) {
  const bool isSafe = iMode == RibbonMode::kSafeOneByOne;
  const std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(ioFactory, ZIMTopData(ioConfig), iBody, !isSafe);
  fillet->SetMultiRibbonSafeMode(isSafe);
  std::vector<std::unique_ptr<ZIMDynEdgeFilletRibbon>> ribbons;
  for (ZIMEdge* edge : iEdges) {
    ribbons.push_back(std::make_unique<ZIMDynEdgeFilletRibbon>(
        ZIMListPtrZIMEdge{edge}, std::vector<ZIMDynFilletRadius>{ZIMDynFilletRadius(kRadius)},
        ZIMBody::ZIMPropagationTypePr3::kTangency));
    fillet->Append(ribbons.back().get());
  }
  if (fillet->Run() != 0) return nullptr;
  return fillet->GetResult();
}

/// The ranks to arm, among the points of a clean run: all of them when they are few; else the first pass of each
/// place, and one rank drawn from each of kSampleSize equal stretches of the run.
std::vector<std::int64_t> ChoosePoints(const std::vector<std::source_location>& iPassed) {
  const std::int64_t nbPoints = static_cast<std::int64_t>(iPassed.size());
  std::set<std::int64_t> points;
  if (nbPoints <= kSampleSize) {
    for (std::int64_t rank = 1; rank <= nbPoints; ++rank) points.insert(rank);
    return {points.begin(), points.end()};
  }
  std::set<std::pair<std::string, unsigned>> places;
  for (std::int64_t rank = 1; rank <= nbPoints; ++rank) {
    const std::source_location& where = iPassed[rank - 1];
    if (places.emplace(where.file_name(), where.line()).second) points.insert(rank);
  }
  std::mt19937_64 random(kSeed);
  for (std::int64_t stretch = 0; stretch < kSampleSize; ++stretch) {
    const std::int64_t low = 1 + stretch * nbPoints / kSampleSize, high = (stretch + 1) * nbPoints / kSampleSize;
    points.insert(std::uniform_int_distribution<std::int64_t>(low, high)(random));
  }
  return {points.begin(), points.end()};
}

std::string Where(const std::source_location& iWhere) {
  return std::string(iWhere.file_name()) + ':' + std::to_string(iWhere.line());
}

class FaultInjectionTest : public testing::TestWithParam<std::tuple<TwoRibbonCase, RibbonMode>> {
 protected:
  ~FaultInjectionTest() override { ZIMFaultInjection::Stop(); }

  /// One run with the iArmed-th point armed, or counting the points passed for 0; judged. Answers the volume of the
  /// result, if any.
  std::optional<double> RunArmed(std::int64_t iArmed, const std::vector<ZIMEdge*>& iEdges) {
    const BodySnapshot input(_Body);
    const FactoryLeakCheck leaks(&_Factory);
    std::optional<ZIMError> refusal;
    ZIMBody* result = nullptr;
    if (iArmed > 0) {
      ZIMFaultInjection::Arm(iArmed);
    } else {
      ZIMFaultInjection::StartCounting();
    }
    try {
      result = RunRibbons(&_Factory, &_Config, _Body, iEdges, _Mode);
    } catch (const ZIMError& error) {
      refusal = error;
    } catch (const std::exception& error) {
      ADD_FAILURE() << "an exception that is not a library error: " << error.what();
    } catch (...) {
      ADD_FAILURE() << "an exception of no standard class";
    }
    ZIMFaultInjection::Stop();
    const std::string where = ZIMFaultInjection::HasFired() ? Where(ZIMFaultInjection::GetFiredLocation()) : "nowhere";
    SCOPED_TRACE("point " + std::to_string(iArmed) + " at " + where);

    std::optional<double> volume;
    if (refusal) {
      EXPECT_FALSE(result);
      ++_Refusals[std::string(refusal->GetMsgId().empty() ? refusal->IsA() : refusal->GetMsgId())];
      RemoveErrorLocations(_Factory, *refusal, _Body);
      refusal.reset();
    } else if (result) {
      EXPECT_TRUE(IsValidSolid(result));
      volume = ComputeVolume(result);
      _Factory.Remove(result, ZIMRemoveMode::kWithDependencies);
    } else {
      ADD_FAILURE() << "the fillet neither threw nor gave a result";
    }
    EXPECT_TRUE(input.IsUnchanged());
    EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&_Factory), 0);
    EXPECT_TRUE(leaks.IsClean());
    return volume;
  }

  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
  const TwoRibbonCase& _Case = std::get<0>(GetParam());
  const RibbonMode _Mode = std::get<1>(GetParam());
  ZIMBody* _Body = _Case.build(&_Factory);
  ZIMEdge* _First = EdgeAt(_Body, _Case.first);
  ZIMEdge* _Second = EdgeAt(_Body, _Case.second);
  std::map<std::string, int> _Refusals;
};

TEST_P(FaultInjectionTest, EveryFailureEndsInTheSolidOrAnErrorAndLeavesNothing) {
  ASSERT_TRUE(_First && _Second);
  const std::vector<ZIMEdge*> both{_First, _Second};
  const std::optional<double> clean = RunArmed(0, both);
  const std::vector<std::source_location> passed = ZIMFaultInjection::GetPassedPoints();
  const std::int64_t nbPoints = static_cast<std::int64_t>(passed.size());
  ASSERT_TRUE(clean) << "the clean run gave no solid";
  ASSERT_GT(nbPoints, 0);
  // Made together, the ribbons give the fillet or nothing. One by one, a ribbon that fails is left out, and the
  // result is then the fillet of the other.
  std::vector<double> volumes{*clean};
  if (_Mode == RibbonMode::kSafeOneByOne) {
    for (ZIMEdge* edge : both) {
      const std::optional<double> alone = RunArmed(0, {edge});
      ASSERT_TRUE(alone);
      volumes.push_back(*alone);
    }
  }
  const auto isExpected = [&](double iVolume) {
    return std::ranges::any_of(
        volumes, [&](double iWanted) { return std::abs(iVolume - iWanted) <= kRelativeVolumeTolerance * iWanted; });
  };

  int nbFired = 0, nbSolids = 0;
  const std::vector<std::int64_t> ranks = ChoosePoints(passed);
  for (const std::int64_t rank : ranks) {
    const std::optional<double> volume = RunArmed(rank, both);
    nbFired += ZIMFaultInjection::HasFired();
    if (!volume) continue;
    ++nbSolids;
    EXPECT_TRUE(isExpected(*volume)) << "point " << rank << " at " << Where(ZIMFaultInjection::GetFiredLocation())
                                     << " gave the volume " << *volume;
  }
  // The runs are alike up to the failure, but for what the factory keeps from one to the next (a cached box spares a
  // computation), so that the last points of the first run may not come again.
  EXPECT_GE(nbFired, static_cast<int>(ranks.size()) * 9 / 10);

  // The factory still serves.
  const std::optional<double> after = RunArmed(0, both);
  ASSERT_TRUE(after);
  EXPECT_NEAR(*after, *clean, 1e-9 * *clean);

  std::string refusals;
  for (const auto& [key, count] : _Refusals) refusals += ' ' + key + " x" + std::to_string(count);
  RecordProperty("points", std::to_string(nbPoints));
  std::cout << _Case.name << (_Mode == RibbonMode::kSafeOneByOne ? " one by one: " : ": ") << nbPoints << " points, "
            << ranks.size() << " armed, " << nbFired << " failed, " << nbSolids << " solids; errors:" << refusals
            << '\n';
}

const TwoRibbonCase kCases[] = {
    // Two ribbons that meet at the corner (100, 0, 40) of the box.
    {"box_corner",
     [](ZIMGeoFactory* iFactory) { return ZIMCreateBox(iFactory, 100, 60, 40); },
     {50, 0, 40},
     {100, 30, 40}},
    // The rim of a hole of radius 12 through the box, and a top edge of the box.
    {"hole_rim_and_edge",
     [](ZIMGeoFactory* iFactory) {
       return ZIMCreateBoss(ZIMCreateBox(iFactory, 100, 60, 40), ZIMProfile::Circle(50, 30, 12), 40, -40);
     },
     {57.7134513162, 39.1925333174, 40},
     {50, 0, 40}},
    // On the half cylinder of radius 60 on the flat side y = 0: the top edge of the flat side, which ends on the
    // cylinder, and the vertical edge where they meet; the two meet at (60, 0, 40).
    {"flat_and_cylinder",
     [](ZIMGeoFactory* iFactory) {
       return ZIMCreatePrism(iFactory, ZIMProfile{{-60, 0}, {60, 0}, ZIMProfile::Arc(0, 60)}, 40);
     },
     {0, 0, 40},
     {60, 0, 20}},
    // A block under a bicubic patch: the free-form edge of the side y = 0, and the vertical edge x = 0 that it meets.
    {"wave_corner",
     [](ZIMGeoFactory* iFactory) {
       return ZIMCreateWave(iFactory, 100, 60, {40, 48, 33, 42, 43, 50, 38, 39, 37, 36, 47, 44, 41, 34, 45, 40});
     },
     {50, 0, 40.625},
     {0, 0, 10}},
};

INSTANTIATE_TEST_SUITE_P(TwoRibbonFillets, FaultInjectionTest,
                         testing::Combine(testing::ValuesIn(kCases),
                                          testing::Values(RibbonMode::kTogether, RibbonMode::kSafeOneByOne)),
                         [](const testing::TestParamInfo<std::tuple<TwoRibbonCase, RibbonMode>>& iInfo) {
                           return std::string(std::get<0>(iInfo.param).name) +
                                  (std::get<1>(iInfo.param) == RibbonMode::kSafeOneByOne ? "_one_by_one" : "");
                         });

}  // namespace
