// Runs of the fillet operator on the box [0, 100] x [0, 60] x [0, 40]. The input body is never the working body: each
// operator works on a new empty body, and its result is read with GetResultBody.

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalItem.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathBox.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topops/body_builders.h"

namespace {

using Type = ZIMBody::ZIMPropagationTypePr3;

class MultiRibbonFilletRunTest : public BoxFilletTest {};

// Lazy edge fillets of radius 10 on edges of the box that do not meet, each 100 long: the ball of each rolls at 10
// from its two faces, so the box loses 100 x (10 x 10 - pi x 10 x 10 / 4) of matter per edge, and gains per edge a
// face, two edges and two vertices. Two edges run as two packets, the second on the body that the first one made: in
// place in true multi-ribbon mode, else on a new body.
TEST_F(MultiRibbonFilletRunTest, RunsLazyEdgeFilletsIntoQuarterCylinders) {
  struct Case {
    const char* name;
    std::vector<ZIMMathPoint> points;
    bool trueMultiRibbon;
    int filleted;
  };
  const std::vector<Case> cases = {
      {"the edge y = 0, z = 40", {{50, 0, 40}}, true, 1},
      {"the same edge twice", {{50, 0, 40}, {50, 0, 40}}, false, 1},
      {"the edges y = 0, z = 40 and y = 60, z = 0, in place", {{50, 0, 40}, {50, 60, 0}}, true, 2},
      {"the edges y = 0, z = 40 and y = 60, z = 0, body saved", {{50, 0, 40}, {50, 60, 0}}, false, 2},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    ZIMBody* result = nullptr;
    ZIMQRXJournalList journal(&_Config);
    ZIMBody* working = _Factory.CreateBody();
    {
      const auto fillet =
          std::make_unique<ZIMMultiRibbonFillet>(_Box, working, &_Config, &journal, item.trueMultiRibbon);
      for (const ZIMMathPoint& point : item.points) {
        ZIMEdge* edge = EdgeAt(_Box, point);
        ASSERT_TRUE(edge);
        fillet->AppendEdgeFilletLazy(10, edge, Type::kTangency);
      }
      fillet->Run(ZIMTopOpPrevisualization::kOff);
      result = fillet->GetResultBody();
    }
    ASSERT_TRUE(result);
    ASSERT_NE(result, _Box);
    // Unless the packets work in place, a later packet works on a new body, and the body of before it leaves the
    // factory.
    EXPECT_EQ(result == working, item.filleted == 1 || item.trueMultiRibbon);
    EXPECT_EQ(working->IsRemoved(), result != working);
    const double removed = item.filleted * 100 * (100 - std::numbers::pi * 100 / 4);
    ExpectValidSolid(result, 100 * 60 * 40 - removed, 1e-6 * removed);
    EXPECT_EQ(result->GetFaces().Size(), 6 + item.filleted);
    EXPECT_EQ(result->GetEdges().Size(), 12 + 3 * item.filleted);
    EXPECT_EQ(result->GetVertices().Size(), 8 + 2 * item.filleted);
    // The caller's journal holds the items of every packet: the faces created there lead to the fillet faces.
    const ZIMListPtrZIMFace faces = result->GetFaces();
    ZIMListPtrZIMFace filletFaces;
    for (ZIMQRXJournalItem* entry : journal.GetItems()) {
      ZIMGeometry* object = entry->GetConstructedObject();
      if (entry->GetType() != ZIMQRXJournal::kCreation || !object || !object->IsATypeOf(kFaceType)) continue;
      ZIMListPtrZIMGeometry images;
      journal.FindLasts(object, images);
      for (ZIMGeometry* image : images)
        if (image->IsATypeOf(kFaceType) && faces.Contains(static_cast<ZIMFace*>(image)))
          filletFaces.AppendIfAbsent(static_cast<ZIMFace*>(image));
    }
    const int created = filletFaces.Size();
    EXPECT_EQ(created, item.filleted);
  }
}

}  // namespace
