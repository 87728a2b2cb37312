/*
 * A chain of five objects, from a plane up to a macro point, shows when a factory really lets an
 * object go. Remove marks an object or leaves the request waiting while something still uses it, a
 * later use can revive it, and Collect drops what is not reached from an explicit or pinned
 * object. Locks, registrations, references and pins each protect in their own way, and the tests
 * set them against each other. Freezing and attributes are tried on the same chain.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/ZIMError.h"
#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPin.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMQRXAttribute.h"
#include "geometry/ZIMQRXFormol.h"
#include "geometry/ZIMScopedGeometry.h"
#include "geometry/ZIMTabulatedCylinder.h"
#include "geometry/ZIMTopRibNupletCell.h"

namespace {

constexpr ZIMRemoveMode kCascade = ZIMRemoveMode::kWithDependencies;

/// Five objects, each using the one before.
class Lifetime : public testing::Test {
 protected:
  // Members are initialised in the order of their declaration, so the factory must come first and
  // each object after the one it uses. The pointer lets a test end the factory early.
  std::unique_ptr<ZIMGeoFactory> factory = std::make_unique<ZIMGeoFactory>();
  ZIMPlane* plane = factory->CreatePlane(ZIMMathPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  ZIMPLine* pline = factory->CreatePLine({0, 0}, {10, 0}, plane);
  ZIMSimCurve* curve = factory->CreateSimCurve(pline);
  // Parameter 4 on the line from (0, 0) to (10, 0) is the space point (4, 0, 0), which later
  // checks expect.
  ZIMPointOnEdgeCurve* point = factory->CreatePointOnEdgeCurve(curve, ZIMCrvParam(4));
  ZIMMacroPoint* macro = factory->CreateMacroPoint({point});
};

TEST_F(Lifetime, RemovalWaitsForTheLastUserAndTheWiderRequestHolds) {
  // The curve is still used by the point, so this request waits. The plain one after it does not
  // narrow it.
  factory->Remove(curve, kCascade);
  factory->Remove(curve);
  factory->Remove(macro);
  EXPECT_EQ(factory->GetNbObjects(), 4);
  factory->Remove(point);
  // With the point gone the waiting cascade runs and takes the curve, the p-line and the plane.
  // All five stay stored, and can still be evaluated, until a Collect.
  EXPECT_EQ(factory->GetNbObjects(), 0);
  EXPECT_EQ(factory->GetNbStoredObjects(), 5);
  EXPECT_EQ(factory->FindByTag(curve->GetTag()), nullptr);
  EXPECT_EQ(macro->GetMathPoint(), ZIMMathPoint(4, 0, 0));
}

TEST_F(Lifetime, CascadeSparesReferencedAndExplicitObjects) {
  pline->AddRef();
  plane->SetMode(ZIMObjectMode::kExplicit);
  factory->Remove(macro, kCascade);
  // Giving back the reference does not itself remove the p-line. The cascade has already passed it
  // by.
  pline->Release();
  EXPECT_EQ(factory->GetObjectsSince(0), (std::vector<ZIMGeometry*>{plane, pline}));
  EXPECT_EQ(pline->GetNbParents(), 0);
  factory->Remove(pline, kCascade);
  EXPECT_EQ(factory->GetObjectsSince(0), std::vector<ZIMGeometry*>{plane});
}

TEST_F(Lifetime, RevivedObjectsLastAsLongAsTheirUser) {
  factory->Remove(macro, kCascade);
  ZIMMacroPoint* user = factory->CreateMacroPoint({point});
  // The new user revives the point and the three objects below it. The former macro point stays
  // removed, so there are again five.
  EXPECT_EQ(factory->GetNbObjects(), 5);
  EXPECT_EQ(pline->GetParentEdgeCurve(), curve);
  user->RemovePoint(point);
  EXPECT_EQ(factory->GetObjectsSince(0), std::vector<ZIMGeometry*>{user});
}

TEST_F(Lifetime, AWalkOfNewerObjectsPassesThoseRemovedOrMadeOnTheWay) {
  std::vector<ZIMGeometry*> visited;
  // Newer than the p-line are the curve, the point and the macro point. Objects made during the
  // walk must not be visited, or each visit would add another and the walk would not end.
  factory->VisitObjectsSince(pline->GetTag(), [&](ZIMGeometry* iObject) {
    visited.push_back(iObject);
    if (iObject == curve) factory->Remove(macro, kCascade);
    factory->CreateCartesianPoint({1, 2, 3});
  });
  // The cascade took all five; the point made at the one visit is left.
  EXPECT_EQ(visited, std::vector<ZIMGeometry*>{curve});
  EXPECT_EQ(factory->GetNbObjects(), 1);
}

TEST_F(Lifetime, MacroPointsThatGainNewerPointsAreListedWhileTheyHoldThem) {
  const auto gainers = [&](int iTag) { return ZIMMacroPoint::GetGainersUpTo(factory.get(), iTag); };
  const int before = factory->GetLastTag();
  ZIMPoint* newer = factory->CreateCartesianPoint({4, 0, 0});
  macro->AddPoint(newer);
  ZIMMacroPoint* later = factory->CreateMacroPoint({factory->CreateCartesianPoint({5, 0, 0})});
  EXPECT_EQ(gainers(factory->GetLastTag()), std::vector<ZIMMacroPoint*>{macro});  // its point is older than it
  later->AddPoint(factory->CreateCartesianPoint({6, 0, 0}));
  // Only macro points with a tag up to the given one are listed, so the later one is left out here
  // though it has gained a point too.
  EXPECT_EQ(gainers(before), std::vector<ZIMMacroPoint*>{macro});
  EXPECT_EQ(gainers(factory->GetLastTag()), (std::vector<ZIMMacroPoint*>{macro, later}));

  EXPECT_TRUE(macro->TakeBackPointSince(newer, before));
  factory->Remove(later);
  EXPECT_TRUE(gainers(factory->GetLastTag()).empty());

  // A use revives the removed one, and with it its place in the list.
  {
    ZIMQRXFormol lock;
    lock.Lock(later);
    EXPECT_FALSE(later->IsRemoved());
    EXPECT_EQ(gainers(factory->GetLastTag()), std::vector<ZIMMacroPoint*>{later});
  }
  // Collected, it leaves the list without being reached.
  const int laterTag = later->GetTag();
  // Collect ends the object, so its tag had to be read before.
  factory->Collect();
  EXPECT_EQ(factory->FindByTag(laterTag), nullptr);
  EXPECT_TRUE(gainers(factory->GetLastTag()).empty());
}

TEST_F(Lifetime, LocksAndRegistrationsAreUses) {
  ZIMQRXDebug::ZIMTopRibNupletCell(macro, true);
  {
    ZIMQRXFormol lock;
    lock.Lock(macro);
    lock.Lock(macro);
    // The registration counts once and the two locks by one holder count once together.
    EXPECT_EQ(macro->GetUseCount(), 2);
    { ZIMScopedGeometry temporary(macro, kCascade); }
    // The temporary has already asked for the cascade, but the lock still holds. It runs when the
    // lock ends with the block.
    ZIMQRXDebug::ZIMTopRibNupletCell(macro, false);
    EXPECT_FALSE(macro->IsRemoved());
  }
  EXPECT_EQ(factory->GetNbObjects(), 0);
}

TEST_F(Lifetime, CollectKeepsOnlyWhatIsReachedFromExplicitOrPinnedObjects) {
  // A cycle: the edge curve gains a p-curve on a surface built on it.
  ZIMSurface* wall = factory->CreateTabulatedCylinder(curve, ZIMMathDirection(0, 0, 1), 0, 5);
  curve->AddCurve(factory->CreatePLine({0, 0}, {10, 0}, wall), 1);
  pline->SetMode(ZIMObjectMode::kExplicit);
  macro->AddRef();
  {
    const ZIMPin<ZIMPoint> pin(point);
    factory->Collect();
    // Seven objects were stored. The pin keeps the point and the five objects reached from it,
    // while the macro point goes in spite of its AddRef.
    EXPECT_EQ(factory->GetNbStoredObjects(), 6);
    EXPECT_FALSE(point->IsUsed());
  }
  factory->Collect();
  // Only the explicit p-line and its plane are left; the cycle does not keep itself alive. The
  // next tag is 8 because tags of dropped objects are not given again.
  EXPECT_EQ(factory->GetNbStoredObjects(), 2);
  EXPECT_EQ(pline->GetUseCount() + pline->GetNbParents(), 0);
  EXPECT_EQ(factory->CreateMacroPoint()->GetTag(), 8);
}

TEST_F(Lifetime, PinnedObjectOutlivesItsFactory) {
  const ZIMPin<ZIMPoint> pin(macro);
  factory.reset();
  EXPECT_EQ(pin->GetFactory(), nullptr);
  EXPECT_EQ(pin->GetMathPoint(), ZIMMathPoint(4, 0, 0));
}

TEST_F(Lifetime, FrozenGeometryAcceptsOnlyWhatAdds) {
  macro->Freeze();
  EXPECT_FALSE(plane->IsModifiable());
  ZIMCurve* taken = factory->CreateLine(ZIMMathPoint(0, 0, 0), ZIMMathPoint(10, 0, 0));
  curve->AddCurve(taken, 1);
  // What the frozen curve takes is frozen with it: nothing can move it under the curve.
  EXPECT_FALSE(taken->IsModifiable());
  EXPECT_THROW(taken->SetLimits(ZIMCrvLimits(1, 2)), ZIMError);
  EXPECT_THROW(curve->Update(), ZIMError);
  EXPECT_TRUE(curve->Extend(ZIMCrvLimits(-1, 11)));
  // Pairs, parameters and points that leave the place at (4, 0, 0) are accepted. The same calls
  // with parameter 5 would move it and throw.
  point->AddPair(pline, ZIMCrvParam(4));
  point->SetParam(curve, ZIMCrvParam(4));
  macro->AddPoint(factory->CreateCartesianPoint({4, 0, 0}));

  EXPECT_THROW(curve->SetLimits(ZIMCrvLimits(1, 2)), ZIMError);
  EXPECT_THROW(curve->SetComponents({{pline}}), ZIMError);
  EXPECT_THROW(point->SetParam(curve, ZIMCrvParam(5)), ZIMError);
  EXPECT_THROW(point->AddPair(pline, ZIMCrvParam(5)), ZIMError);
  EXPECT_THROW(macro->RemovePoint(point), ZIMError);
  EXPECT_EQ(macro->GetMathPoint(), ZIMMathPoint(4, 0, 0));
}

struct Note : ZIMQRXAttribute {
  // Naming the base id as parent lets a query for the base class find a Note as well.
  static const ZIMQRXAttrId& Id() { return ZIMQRXAttrId::SecureInit("Note", "Tests", &GetBaseId(), nullptr); }
  const ZIMQRXAttrId& GetId() const override { return Id(); }
};

TEST_F(Lifetime, AttributesAreFoundByKeyOrClassAndMoveOnRequest) {
  for (const int key : {7, 3, 5}) point->PutAttribute(key, key * 10);
  // A second value under a key replaces the first, even one of another kind. Attributes of one
  // class, by contrast, add up, as the two notes below show.
  point->PutAttribute(3, plane);
  point->RemoveAttribute(5);
  EXPECT_EQ(*point->GetAttribute(3), ZIMAttributeValue(plane));
  EXPECT_EQ(*point->GetAttribute(7), ZIMAttributeValue(70));
  EXPECT_EQ(point->GetAttribute(5), nullptr);
  point->RemoveAttribute(7);
  point->PutAttribute(9, 90);
  EXPECT_EQ(point->GetAttribute(7), nullptr);
  EXPECT_EQ(*point->GetAttribute(9), ZIMAttributeValue(90));

  point->PutAttribute(std::make_unique<Note>());
  point->PutAttribute(std::make_unique<Note>());
  for (const int key : {3, 9}) point->RemoveAttribute(key);
  point->MoveAttributesTo(macro);
  EXPECT_EQ(point->GetAttribute(Note::Id()), nullptr);
  macro->RemoveAttribute(macro->GetAttribute(Note::Id()));
  EXPECT_EQ(macro->GetAttributes(ZIMQRXAttribute::GetBaseId()).size(), 1u);
}

}  // namespace
