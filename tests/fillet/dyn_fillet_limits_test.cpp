// A limiting plane stops the public fillet, which then rounds only the part of the edge on the side kept.

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "frame/ZIMDynFillet.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurLimits.h"
#include "math/ZIMMathAxis.h"
#include "math/ZIMMathBox.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

constexpr double kPi = std::numbers::pi;

constexpr double kRadius = 10;
/// The quarter cylinder of radius 10 along a box edge 100 long.
const double kQuarterCylinder = kPi / 2 * kRadius * 100;

// ---- A limiting plane -----------------------------------------------------------------------------------------------

TEST(DynFilletLimit, APlaneStopsTheFillet) {
  // The plane x = 50, whose matter normal is +x, stops the fillet of the box's edge y = 0, z = 40. Side 1 keeps the
  // fillet where the side times that normal points, x > 50, and side -1 keeps x < 50: either way the fillet rounds 50
  // of the edge's 100, and the result keeps the sharp rest of the edge.
  for (const short side : {short(1), short(-1)}) {
    SCOPED_TRACE(testing::Message() << "side " << side);
    const ZIMSoftwareConfiguration config;
    ZIMGeoFactory factory;
    ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
    ZIMBody* sheet = ZIMCreateSheet(factory.CreatePlane(ZIMMathAxis({50, 0, 0}, {0, 1, 0}, {0, 0, 1}).GetPlane()),
                                    ZIMSurLimits(-10, -10, 70, 50));
    const BodySnapshot boxSnapshot(box), sheetSnapshot(sheet);
    ZIMBody* result = FilletOneEdge(
        &factory, &config, box, EdgeAt(box, {50, 0, 40}), kRadius, {}, ZIMTopOpPrevisualization::kOff,
        [&](ZIMDynFillet& ioFillet) { ioFillet.AddLimitingElement(sheet, sheet->GetFirstShell(), side, false); });
    ASSERT_TRUE(result);
    ExpectValidSolid(result, 100 * 60 * 40 - 50 * kRadius * kRadius * (1 - kPi / 4), 1e-6 * 100 * 60 * 40);
    ZIMFace* blend = nullptr;
    for (ZIMFace* face : result->GetFaces())
      if (ZIMCast<ZIMFilletSurface>(face->GetSurface())) blend = face;
    ASSERT_TRUE(blend);
    EXPECT_NEAR(ComputeArea(blend), kQuarterCylinder / 2, 1e-6);
    // The sharp rest of the edge.
    ZIMEdge* rest = EdgeAt(result, {side == 1 ? 25.0 : 75.0, 0, 40});
    ASSERT_TRUE(rest);
    EXPECT_NEAR(rest->GetLength(), 50, 1e-6);
    EXPECT_TRUE(boxSnapshot.IsUnchanged());
    EXPECT_TRUE(sheetSnapshot.IsUnchanged());
  }
}

}  // namespace
