/*
 * Builds small geometry graphs, writes them to a stream, and checks what reading them into another
 * factory gives back. Intact bytes must restore the same objects, links, tags and states. Damaged
 * bytes, and records rebuilt around wrong values, must either be refused with the factory still
 * empty or give objects that can be used and removed. The fixture supplies one graph with shared
 * and cyclic references, and two helpers take a record apart into typed values and put it together
 * again, so that a test can change one value. The last test does the round trip for a draft
 * surface and also compares a duplicate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <variant>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMCircle.h"
#include "geometry/ZIMDraftSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMNurbsCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMQRXStream.h"
#include "geometry/ZIMTabulatedCylinder.h"
#include "math/constants.h"

namespace {

/// Points over nested edge curves with a spline map, and a cycle through a surface built on one of them.
class GeometryStream : public testing::Test {
 protected:
  // The order matters: the wall is built on the inner edge curve, and only then can that curve
  // receive a p-line lying on the wall, which closes the cycle inner, wall, p-line, inner.
  GeometryStream() {
    ZIMCurve* arc = source.CreateCircle(10, ZIMMathPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 0, ZIMPIBY2);
    // With weights 1, sqrt(0.5), 1 this is an exact quarter circle of radius 10, but it runs from
    // (0, 10) to (10, 0), against the arc, over 0 to 16 and 0.01 higher. The merged curve
    // therefore has a gap that is not zero and needs a map that is not linear.
    ZIMCurve* rational = source.CreateNurbsCurve(
        ZIMKnotVector::Clamped(2, {0, 16}), {{0, 10, 0.01}, {10, 10, 0.01}, {10, 0, 0.01}}, {1, std::sqrt(0.5), 1});
    inner = source.CreateSimCurve(arc);
    ZIMSurface* wall = source.CreateTabulatedCylinder(inner, ZIMMathDirection(0, 0, 1), 0, 5);
    inner->AddCurve(source.CreatePLine({2, 0}, {9, 0}, wall), 1);
    outer = source.CreateMergedCurve(rational, inner);
    macro = source.CreateMacroPoint(
        {source.CreatePointOnEdgeCurve(arc, ZIMCrvParam(4), outer), source.CreatePointOnSurface(wall, {4, 0}),
         source.CreatePointOnCurve(arc, ZIMCrvParam(4)), source.CreateCartesianPoint(arc->EvalPoint(4.0))});
    // Gives the round trip's comparison of IsModifiable an object whose state was changed after it
    // was made.
    inner->Freeze();
  }

  ZIMGeoFactory source;
  ZIMEdgeCurve* inner;
  ZIMEdgeCurve* outer;
  ZIMMacroPoint* macro;
};

TEST_F(GeometryStream, RoundTripKeepsSharingTagsAndMaps) {
  ZIMQRXStream out;
  out.WriteGeometryQ9("", outer);
  out.WriteGeometryQ9("", nullptr);
  out.WriteGeometryQ9("", macro);

  // Reads must follow the order of the writes, the null included. The macro point refers to the
  // merged curve already read as the first root.
  ZIMGeoFactory factory;
  ZIMQRXStream in(out.GetBytes());
  const auto* curve = ZIMCast<ZIMMergedCurve>(in.ReadGeometryQ9("", &factory));
  EXPECT_EQ(in.ReadGeometryQ9("", &factory), nullptr);
  const auto* point = ZIMCast<ZIMMacroPoint>(in.ReadGeometryQ9("", &factory));
  ASSERT_TRUE(curve && point && !in.HasFailed());

  // If the second root brought its own copy of the shared curve, the new factory would hold more
  // objects than the source.
  ASSERT_EQ(factory.GetNbObjects(), source.GetNbObjects());
  for (const ZIMGeometry* original : source.GetObjectsSince(0)) {
    const ZIMGeometry* copy = factory.FindByTag(original->GetTag());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetGeometricType(), original->GetGeometricType());
    EXPECT_EQ(copy->GetUseCount(), original->GetUseCount());
    EXPECT_EQ(copy->IsModifiable(), original->IsModifiable());
  }
  // These comparisons have no tolerance, so a map or coordinate that came back rounded would show
  // here.
  EXPECT_EQ(curve->GetGap(), outer->GetGap());
  EXPECT_EQ(point->GetPointOnCurve(curve)->GetParam(), macro->GetPointOnCurve(outer)->GetParam());
  EXPECT_EQ(point->GetBox().GetHigh(), macro->GetBox().GetHigh());

  // A factory that is not new gives tags of its own.
  in.Rewind();
  EXPECT_GT(in.ReadGeometryQ9("", &factory)->GetTag(), source.GetLastTag());
}

// The fixed seed makes each trial repeatable. One factory serves all the trials, so the final
// check on its last tag covers every refused read at once.
TEST_F(GeometryStream, AlteredOrTruncatedBytesAreRefused) {
  ZIMQRXStream out;
  out.WriteGeometryQ9("", macro);
  std::mt19937 random(1);
  ZIMGeoFactory factory;
  for (int trial = 0; trial < 100; ++trial) {
    std::vector<std::byte> bytes = out.GetBytes();
    const std::size_t place = random() % bytes.size();
    // Odd trials cut the bytes at a place below their size, so at least one is lost; even trials
    // flip exactly one bit, so the chosen byte is sure to differ.
    if (trial % 2) {
      bytes.resize(place);
    } else {
      bytes[place] ^= std::byte{1} << (random() % 8);
    }
    ZIMQRXStream in(bytes);
    EXPECT_EQ(in.ReadGeometryQ9("", &factory), nullptr);
    EXPECT_TRUE(in.HasFailed());
  }
  EXPECT_EQ(factory.GetLastTag(), 0);
}

using Value = std::variant<ZIMLONG32, double, ZIMMathPoint>;

// Takes the stream by value, so reading it does not move the caller's. Each value is tried as an
// integer, a real, then a point, which relies on a failed try leaving the value in place for the
// next one. A value of any other kind ends the list early.
std::vector<Value> ValuesOfRecord(ZIMMathStream iStream) {
  std::vector<Value> values;
  iStream.OpenReadStreamHeader();
  while (!iStream.IsAtEnd()) {
    if (ZIMLONG32 integer = 0; iStream.ReadLong("", integer)) {
      values.emplace_back(integer);
    } else if (double real = 0; iStream.ReadDouble("", real)) {
      values.emplace_back(real);
    } else if (ZIMMathPoint point; iStream.ReadPoint("", point)) {
      values.emplace_back(point);
    } else {
      break;
    }
  }
  return values;
}

// The header is closed after the last value, so it fits the values given, changed or not. A wrong
// value thus has to be noticed by its content. For each value just one of the three puts runs,
// since get_if gives null for the other types.
ZIMQRXStream RecordOf(const std::vector<Value>& iValues) {
  ZIMQRXStream stream;
  const ZIMStreamHeader header = stream.OpenWriteStreamHeader();
  for (const Value& value : iValues) {
    if (const auto* integer = std::get_if<ZIMLONG32>(&value)) stream.PutInt(*integer);
    if (const auto* real = std::get_if<double>(&value)) stream.PutDouble(*real);
    if (const auto* point = std::get_if<ZIMMathPoint>(&value)) stream.PutPoint(*point);
  }
  stream.CloseWriteStreamHeader(header);
  return stream;
}

/// Wrong counts, links, types and numbers, which no checksum catches.
TEST_F(GeometryStream, ForgedRecordGivesSoundObjectsOrLeavesTheFactoryAsItWas) {
  ZIMQRXStream out;
  out.WriteGeometryQ9("", macro);
  const std::vector<Value> sound = ValuesOfRecord(out);
  ZIMGeoFactory control;
  // Unchanged values must survive being taken apart and rebuilt, or the refusals counted below
  // would prove nothing about the changes.
  ASSERT_NE(RecordOf(sound).ReadGeometryQ9("", &control), nullptr);

  std::mt19937 random(2);
  int nbRefused = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<Value> values = sound;
    const std::size_t place = random() % values.size();
    // The trial number picks the replacement: trial 6 has 6 % 4 = 2, so an integer becomes one of
    // 0 to 12 and a real becomes 1e300. A point is left alone, and a replacement may equal the old
    // value, so some records stay valid and acceptance is not an error.
    const ZIMLONG32 integers[] = {-1, 1 << 29, static_cast<ZIMLONG32>(random() % 13),
                                  static_cast<ZIMLONG32>(ZIMGeometricKinds[random() % ZIMNbGeometricKinds].type)};
    const double reals[] = {0, NAN, 1e300, -3};
    if (auto* integer = std::get_if<ZIMLONG32>(&values[place])) *integer = integers[trial % 4];
    if (auto* real = std::get_if<double>(&values[place])) *real = reals[trial % 4];
    // Cutting at the chosen place also drops the value just replaced, so every eleventh trial,
    // from trial 0 on, tests a missing tail instead of a wrong value.
    if (trial % 11 == 0) values.resize(place);

    ZIMGeoFactory factory;
    ZIMQRXStream in = RecordOf(values);
    ZIMGeometry* root = in.ReadGeometryQ9("", &factory);
    if (in.HasFailed()) {
      ++nbRefused;
      // A refusal must leave neither objects nor used tags behind, even when it comes after part
      // of the record has been read.
      ASSERT_TRUE(!root && factory.GetNbStoredObjects() == 0 && factory.GetLastTag() == 0) << trial;
      continue;
    }
    // Neither of these may crash or hang.
    for (const ZIMGeometry* object : factory.GetObjectsSince(0)) {
      if (const auto* curve = ZIMCast<ZIMEdgeCurve>(object)) curve->GetGap();
    }
    factory.Remove(root, ZIMRemoveMode::kWithDependencies);
  }
  // Guards the test itself: if fewer than about a third of the 3000 trials were refused, the
  // changes would hardly be exercising the checks.
  EXPECT_GT(nbRefused, 1000);
}

// A draft surface on the plane z = 0 with the neutral plane z = 4 and the parting plane z = 2, whose creation data
// names the ground, a wall y = 20 and the parting plane.
TEST(DraftSurfaceStream, KeepsItsCreationDataThroughAStreamAndACopy) {
  ZIMGeoFactory factory;
  ZIMPlane* ground = factory.CreatePlane(ZIMMathPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  ZIMPlane* neutral = factory.CreatePlane(ZIMMathPlane({0, 0, 4}, {1, 0, 0}, {0, 1, 0}));
  ZIMPlane* parting = factory.CreatePlane(ZIMMathPlane({0, 0, 2}, {1, 0, 0}, {0, 1, 0}));
  ZIMPlane* wall = factory.CreatePlane(ZIMMathPlane({0, 20, 0}, {1, 0, 0}, {0, 0, 1}));
  const ZIMDraftSurfaceCreationData::Supports other{{{ground, 1}, {wall, 1}, {parting, -1}}};
  ZIMDraftSurface* draft = factory.CreateDraftSurface(
      ground, {{neutral, 1}, {parting, -1}},
      ZIMDraftSurfaceCreationData::Create(ZIMDraftSurfaceCreationData::kBothSidesNeutralNeutral, other, -1));
  ASSERT_NE(draft, nullptr);
  // Both refusals are expected as a null result, not as an exception.
  EXPECT_EQ(ZIMDraftSurfaceCreationData::Create(2, other, 1), nullptr);
  EXPECT_EQ(factory.CreateDraftSurface(draft, {{neutral, 1}, {parting, -1}}, nullptr), nullptr);

  ZIMQRXStream out;
  out.WriteGeometryQ9("draft", draft);
  ZIMGeoFactory target;
  ZIMQRXStream in(out.GetBytes());
  const auto* read = ZIMCast<ZIMDraftSurface>(in.ReadGeometryQ9("draft", &target));
  const auto* copy = ZIMCast<ZIMDraftSurface>(draft->Duplicate({}));
  for (const ZIMDraftSurface* surface : {read, copy}) {
    ASSERT_TRUE(surface && surface->GetCreationData());
    const ZIMDraftSurfaceCreationData& data = *surface->GetCreationData();
    EXPECT_EQ(data.GetType(), ZIMDraftSurfaceCreationData::kBothSidesNeutralNeutral);
    EXPECT_EQ(data.GetSide(), -1);
    for (int index = 0; index < ZIMDraftSurfaceCreationData::kNbSupports; ++index) {
      ZIMGeometry* element = nullptr;
      short orientation = 0;
      data.GetSupport(index, element, orientation);
      ASSERT_NE(element, nullptr);
      // Tags stand for identity here, because the supports read back are other objects in the
      // target, which was empty and so keeps the tags of the source.
      EXPECT_EQ(element->GetTag(), other[static_cast<std::size_t>(index)].element->GetTag());
      EXPECT_EQ(orientation, other[static_cast<std::size_t>(index)].orientation);
    }
    EXPECT_EQ(surface->EvalPoint({3, 4}), draft->EvalPoint({3, 4}));
  }
  // The elements that it was made from live as long as the surface.
  EXPECT_GT(wall->GetUseCount(), 0);
}

}  // namespace
