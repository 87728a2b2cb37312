// An interactive session fillets the same body again and again, removes each result and collects. What one fillet
// leaves in the factory (objects, their blocks, what the factory's states keep about its cells) must go with its
// result: once warmed up, every round ends with the factory holding exactly what it held at the end of the round
// before, and the heap does not grow.

#include <gtest/gtest.h>

#include <cstddef>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <numbers>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopCutting.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

constexpr double kRadius = 10;
constexpr int kNbRounds = 1000;
/// Rounds after which the factory holds what the kept body needs, and the containers that keep their room from one
/// use to the next have reached their largest.
constexpr int kWarmUpRounds = 100;
/// The allocator keeps a few freed blocks per thread, which moves its count by some hundred bytes from one round to the
/// next. Keeping a few bytes a round would add up to more over the rounds that follow the warm-up.
constexpr std::size_t kHeapSlack = 16 * 1024;

/// What the factory holds between two rounds.
struct Holding {
  int nbObjects = 0;
  int nbStored = 0;
  std::size_t nbBytes = 0;

  bool operator==(const Holding&) const = default;
};

/// What the factory's states keep lies outside its blocks. Zero where the allocator cannot tell.
std::size_t HeapBytesInUse() {
#if defined(__GLIBC__)
  return mallinfo2().uordblks;
#else
  return 0;
#endif
}

Holding HoldingOf(const ZIMGeoFactory& iFactory) {
  return {iFactory.GetNbObjects(), iFactory.GetNbStoredObjects(), iFactory.GetNbStoredBytes()};
}

std::ostream& operator<<(std::ostream& ioStream, const Holding& iHolding) {
  return ioStream << iHolding.nbObjects << " live objects, " << iHolding.nbStored << " stored, " << iHolding.nbBytes
                  << " bytes";
}

TEST(DynFilletMemory, AThousandFilletsRemovedAndCollectedLeaveTheFactoryAsItWas) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ASSERT_TRUE(box);
  ZIMEdge* edge = EdgeAt(box, {50, 0, 40});
  ASSERT_TRUE(edge);
  const BodySnapshot snapshot(box);
  const double filleted = 100 * 60 * 40 - 100 * (kRadius * kRadius - std::numbers::pi * kRadius * kRadius / 4);

  Holding settled;
  std::size_t settledHeap = 0;
  for (int round = 1; round <= kNbRounds; ++round) {
    ZIMBody* result = FilletOneEdge(&factory, &config, box, edge, kRadius);
    ASSERT_TRUE(result) << "round " << round;
    // The last result is the first one again: nothing that the earlier rounds left behind changes a fillet.
    if (round == 1 || round == kNbRounds) {
      ExpectValidSolid(result, filleted, 1e-6 * filleted);
      EXPECT_EQ(result->GetFaces().Size(), 7);
    }
    factory.Remove(result, ZIMRemoveMode::kWithDependencies);
    factory.Collect();
    ASSERT_EQ(ZIMTopCutting::GetNbActiveCuttings(&factory), 0) << "round " << round;

    const Holding now = HoldingOf(factory);
    if (round == kWarmUpRounds) {
      settled = now;
      settledHeap = HeapBytesInUse();
    }
    if (round > kWarmUpRounds) {
      ASSERT_EQ(now, settled) << "round " << round;
    }
  }
  EXPECT_LE(HeapBytesInUse(), settledHeap + kHeapSlack);
  EXPECT_TRUE(snapshot.IsUnchanged());
}

TEST(DynFilletMemory, ABodyRemovedAfterItsFilletTakesItsSurfacesAlong) {
  // What the factory keeps of the fillet's connects, on the body's frozen surfaces, holds no claim on them.
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ASSERT_TRUE(box);
  ZIMBody* result = FilletOneEdge(&factory, &config, box, EdgeAt(box, {50, 0, 40}), kRadius);
  ASSERT_TRUE(result);
  std::vector<const ZIMSurface*> surfaces;
  for (const ZIMFace* face : box->GetFaces()) surfaces.push_back(face->GetSurface());
  factory.Remove(result, ZIMRemoveMode::kWithDependencies);
  factory.Remove(box, ZIMRemoveMode::kWithDependencies);
  for (const ZIMSurface* surface : surfaces) EXPECT_TRUE(surface->IsRemoved());
  factory.Collect();
  EXPECT_EQ(factory.GetNbStoredObjects(), 0);
}

}  // namespace
