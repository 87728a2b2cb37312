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
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

using Type = ZIMBody::ZIMPropagationTypePr3;

class MultiRibbonFilletPreviewTest : public BoxFilletTest {};

// A preview gives the trimmed skin alone: the quarter cylinder of radius 10 along the edge y = 0, z = 40, whose area
// is 100 x pi x 10 / 2.
TEST_F(MultiRibbonFilletPreviewTest, PreviewGivesTheSkinAlone) {
  ZIMEdge* edge = EdgeAt(_Box, {50, 0, 40});
  ASSERT_TRUE(edge);
  ZIMQRXJournalList journal(&_Config);
  ZIMBody* result = nullptr;
  {
    ZIMMultiRibbonFillet fillet(_Box, _Factory.CreateBody(), &_Config, &journal, true);
    fillet.AppendEdgeFilletLazy(10, edge, Type::kTangency);
    fillet.Run(ZIMTopOpPrevisualization::kPreview);
    result = fillet.GetResultBody();
  }
  ASSERT_TRUE(result);
  const ZIMListPtrZIMFace faces = result->GetFaces();
  ASSERT_EQ(faces.Size(), 1);
  const double area = 100 * std::numbers::pi * 10 / 2;
  EXPECT_NEAR(ComputeArea(faces.First()), area, 1e-6 * area);
}

}  // namespace
