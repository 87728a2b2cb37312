#include "geometry/shape_edits.h"

#include <gtest/gtest.h>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"

namespace {

ZIMPlane* MakePlane(ZIMGeoFactory& ioFactory) {
  return ioFactory.CreatePlane(ZIMMathPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
}

// Two results renewed at one time, each with its own last tag, are asked in turn: a reshaping of an object made
// between them reaches only the later one, whichever is asked first.
TEST(ShapeEdits, AReshapingReachesOnlyTheMomentsWhenItsObjectExisted) {
  for (const bool isLaterAskedFirst : {false, true}) {
    ZIMGeoFactory factory;
    ZIMPlane* older = MakePlane(factory);
    ZIMShapeMoment early = ZIMShapeEdits::Now(older);
    ZIMPlane* newer = MakePlane(factory);
    ZIMShapeMoment late = ZIMShapeEdits::Now(newer);
    ZIMShapeEdits::Note(older, ZIMShapeEdits::Kind::kRelinked);
    ZIMShapeEdits::Renew(older, early);
    ZIMShapeEdits::Renew(newer, late);
    ASSERT_EQ(early.time, late.time);
    EXPECT_FALSE(ZIMShapeEdits::IsReshapedSince(older, late));

    ZIMShapeEdits::Note(newer, ZIMShapeEdits::Kind::kReshaped);
    const ZIMShapeMoment* order[] = {&early, &late};
    if (isLaterAskedFirst) std::swap(order[0], order[1]);
    for (const ZIMShapeMoment* moment : order)
      EXPECT_EQ(ZIMShapeEdits::IsReshapedSince(older, *moment), moment == &late) << isLaterAskedFirst;

    // Once the older object is reshaped too, both are reached.
    ZIMShapeEdits::Note(older, ZIMShapeEdits::Kind::kReshaped);
    for (const ZIMShapeMoment* moment : order) EXPECT_TRUE(ZIMShapeEdits::IsReshapedSince(older, *moment));
  }
}

}  // namespace
