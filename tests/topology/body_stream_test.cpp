// Bodies written to a stream and read back, whole or damaged.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "geometry/ZIMQRXStream.h"
#include "support/body_checks.h"
#include "support/sample_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/measures.h"
#include "topology/small_bodies.h"
#include "topops/body_builders.h"

namespace {

using Bytes = std::vector<std::byte>;

// Writes the body under the name "body", the same name Restore asks for; the two must stay in
// step.
Bytes Record(const ZIMBody* iBody) {
  ZIMQRXStream stream;
  stream.WriteGeometryQ9("body", iBody);
  return stream.GetBytes();
}

// The stream is a temporary that ends with this statement, while the body lives on in ioFactory.
// The tests take a null result as a refusal.
ZIMBody* Restore(const Bytes& iBytes, ZIMGeoFactory& ioFactory) {
  return ZIMCast<ZIMBody>(ZIMQRXStream(iBytes).ReadGeometryQ9("body", &ioFactory));
}

/// Appends a valid checksum, so that the damage gets as far as the objects' own readers.
Bytes Seal(Bytes iValues) {
  // Each byte is xored in before the multiplication, which wraps modulo 2^64. The sum is then
  // appended low byte first, whatever the byte order of the host.
  std::uint64_t sum = 0xcbf29ce484222325;
  for (const std::byte byte : iValues) sum = (sum ^ static_cast<std::uint64_t>(byte)) * 0x100000001b3;
  for (int shift = 0; shift < 64; shift += 8) iValues.push_back(static_cast<std::byte>(sum >> shift));
  return iValues;
}

// Needs at least the eight checksum bytes, or the end iterator would fall before the beginning.
Bytes Unseal(const Bytes& iBytes) { return {iBytes.begin(), iBytes.end() - sizeof(std::uint64_t)}; }

TEST(BodyStream, EveryKindOfBodyComesBackToTheSameBytes) {
  ZIMGeoFactory factory;
  const ZIMBody* box = ZIMCreateBox(&factory, 1, 2, 3);
  std::vector<const ZIMBody*> bodies{ZIMCreateTee(&factory, 20, 100, 8, 40, 3),
                                     ZIMCreateProfileWire(&factory, ZIMProfile::Circle(0, 0, 5)),
                                     CreateBodyMonoShellMonoFace(box->GetFaces().First(), &factory),
                                     CreateBodyMonoVertex(box->GetVertices().First(), &factory), factory.CreateBody()};
  for (const SampleSolid& sample : GetSampleSolids()) bodies.push_back(sample.build(&factory));

  for (const ZIMBody* body : bodies) {
    SCOPED_TRACE(body->GetTag());
    // A fresh factory for each body lets the count below reach 0 only if removal takes away
    // everything the read created.
    ZIMGeoFactory target;
    ZIMBody* read = Restore(Record(body), target);
    ASSERT_TRUE(read);
    EXPECT_TRUE(Record(read) == Record(body));
    EXPECT_EQ(read->IsModifiable(), body->IsModifiable());
    for (const ZIMVertex* vertex : read->GetVertices()) EXPECT_EQ(vertex->GetCreationBody(), read);
    // Wires, single faces, single vertices and the empty body enclose no volume, so they stop at
    // the byte comparison.
    if (body->GetDimension() == kVolumeDimension) ExpectValidSolid(read, ComputeVolume(body));
    target.Remove(read, ZIMRemoveMode::kWithDependencies);
    target.Collect();
    EXPECT_EQ(target.GetNbStoredObjects(), 0);
  }
}

TEST(BodyStream, SharingBetweenBodiesAndTheirCellsSurvives) {
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 10);
  ZIMQRXStream stream;
  // The edge goes in ahead of its box, so reading the box has to pick up the edge already read
  // instead of making a second one.
  stream.WriteGeometryQ9("edge", box->GetEdges()[5]);
  stream.WriteGeometryQ9("box", box);
  stream.WriteGeometryQ9("plate", ZIMCreateBoss(box, ZIMProfile::Circle(25, 30, 12), 10, 20));

  const BodySnapshot snapshot(box);
  const ZIMGeometry* edge = stream.ReadGeometryQ9("edge", &factory);
  const auto* readBox = ZIMCast<ZIMBody>(stream.ReadGeometryQ9("box", &factory));
  const auto* readPlate = ZIMCast<ZIMBody>(stream.ReadGeometryQ9("plate", &factory));
  ASSERT_TRUE(readBox && readPlate);
  EXPECT_EQ(readBox->GetEdges()[5], edge);
  // The boss replaces one of the six box faces, which leaves five shared.
  EXPECT_EQ(std::ranges::count_if(readBox->GetFaces(), [&](ZIMFace* face) { return face->IsInBody(readPlate); }), 5);
  // The box gives 100 * 60 * 10 = 60000, the boss 12² * 20 * pi = 2880 pi.
  ExpectValidSolid(readPlate, 60000 + 2880 * ZIMPI);
  EXPECT_TRUE(snapshot.IsUnchanged());
}

TEST(BodyStream, DamageIsRefusedWithoutATraceOrLeavesABodyThatCanBeWalked) {
  constexpr int kNbTrials = 600;
  ZIMGeoFactory factory, target;
  const Bytes values = Unseal(Record(ZIMCreatePrism(&factory, ZIMProfile::Circle(0, 0, 10), 5)));
  // Proves that Seal produces a checksum the reader accepts; otherwise the refusals below would
  // prove nothing. The body read here stays in target and is part of the baseline count.
  ASSERT_TRUE(Restore(Seal(values), target));
  const FactoryLeakCheck leaks(&target);
  const int nbObjects = target.GetNbObjects();

  for (std::size_t size = 0; size < values.size(); size += 37) {
    const Bytes part(values.begin(), values.begin() + size);
    // The bare prefix has to fail first, then the same prefix with a matching checksum, which only
    // the objects' readers can refuse.
    EXPECT_FALSE(Restore(part, target) || Restore(Seal(part), target)) << size;
    ASSERT_EQ(target.GetNbObjects(), nbObjects) << size;
  }

  // The fixed seed makes a reported trial number reproducible.
  std::mt19937 random(7);
  for (int trial = 0; trial < kNbTrials; ++trial) {
    Bytes damaged = Seal(values);
    // Flips one bit, and the modulo keeps it in the payload, so the appended checksum no longer
    // matches.
    damaged[random() % values.size()] ^= static_cast<std::byte>(1 << (random() % 8));
    EXPECT_FALSE(Restore(damaged, target)) << trial;
    // Resealing hides the damage from the checksum. Either outcome is allowed, since a flipped bit
    // may still leave a readable body, but that body must be removed to restore the count.
    if (ZIMBody* body = Restore(Seal(Unseal(damaged)), target)) {
      for (const ZIMEdge* edge : body->GetEdges()) EXPECT_TRUE(edge->IsInBody(body)) << trial;
      for (const ZIMFace* face : body->GetFaces()) face->Check();
      target.Remove(body, ZIMRemoveMode::kWithDependencies);
      target.Collect();
    }
    ASSERT_EQ(target.GetNbObjects(), nbObjects) << trial;
  }
  EXPECT_TRUE(leaks.IsClean());
}

}  // namespace
