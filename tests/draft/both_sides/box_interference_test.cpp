// The box pre-check of the face-based fillet tools on the faces of the box [0, 100] x [0, 60] x [0, 40]: the bottom and
// the top lie 40 apart, and every other pair of faces touches.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "draft/both_sides/ZIMBothSidesDraftTool.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathPoint.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

TEST(BoxInterference, FacesFartherApartThanTheGapDoNotInterfere) {
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMFace* bottom = FaceWhere(box, [](const ZIMMathPoint& iPoint) { return iPoint.GetZ() == 0; });
  ZIMFace* top = FaceWhere(box, [](const ZIMMathPoint& iPoint) { return iPoint.GetZ() == 40; });
  ZIMFace* front = FaceWhere(box, [](const ZIMMathPoint& iPoint) { return iPoint.GetY() == 0; });
  ASSERT_TRUE(bottom && top && front);
  ZIMTopRibSupport onBottom(bottom, 1, 1, 8), onTop(top, 1, 1, 8), onFront(front, 1, 1, 8);
  ZIMTopRibSupport onEdge(box->GetEdges()[1], 1, 1, 8);

  // The gap is widened by the resolution, 0.001.
  const struct {
    std::vector<ZIMTopRibSupport*> supports;
    double gap;
    bool interferes;
  } cases[] = {{{&onBottom, &onTop}, 39.99, false}, {{&onBottom, &onTop}, 40.01, true},
               {{&onBottom, &onFront}, 0, true},    {{&onFront, &onBottom, &onTop}, 10, false},
               {{&onBottom, &onEdge}, 0, true},     {{&onEdge, &onTop}, 0, true}};
  for (const auto& [supports, gap, interferes] : cases) {
    std::vector<ZIMTopRibSupport*> list = supports;
    EXPECT_EQ(ZIMBothSidesDraftTool::CheckBoxesInterfere(nullptr, static_cast<int>(list.size()), list.data(), gap),
              interferes)
        << list.size() << " " << gap;
  }

  // A null support raises the ribbon internal error inside the check, which the filtered flush releases: no answer
  // is then given against the boxes.
  ZIMTopRibSupport* withNull[3] = {&onBottom, &onTop, nullptr};
  EXPECT_TRUE(ZIMBothSidesDraftTool::CheckBoxesInterfere(nullptr, 3, withNull, 0));
}

}  // namespace
