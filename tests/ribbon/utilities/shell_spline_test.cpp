// Tracks that cannot be laid on a cube: without an end vertex the run stores nothing, and between corners of the top
// and the bottom face, whose matter normals cancel, no intersecting shell can be made, which the run drops quietly.

#include <gtest/gtest.h>

#include "ribbon/utilities/ZIMSplineOnShell.h"
#include "ribbon/utilities/shell_spline_cases.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"

namespace {

class ShellSplineRefusals : public ShellSplineFixture {};

TEST_P(ShellSplineRefusals, MissingInputsAndOpposedMatterGiveNoTrack) {
  {
    ZIMSplineOnShell withoutEnd;
    withoutEnd.Set(_Body->GetFirstShell(), _Creation, nullptr, &_Config);
    withoutEnd.SetStart(_Start, &_StartTangent, _StartFace, nullptr, nullptr, nullptr);
    withoutEnd.Run(false);
    EXPECT_EQ(withoutEnd.RetrieveRib(nullptr), nullptr);
    EXPECT_FALSE(withoutEnd.IsResultOk());
    EXPECT_EQ(withoutEnd.DisconnectAndGetFace(), nullptr);
  }
  // The top and the bottom face turn their matter against each other: no hybrid shell joins their corners.
  ZIMVertex* below = VertexAt({0, 0, 0});
  ZIMFace* bottom = FindFaceThrough(_Body, {5, 5, 0}, kSplineFind);
  ASSERT_TRUE(below && bottom);
  ZIMSplineOnShell opposed;
  Prepare(opposed);
  opposed.SetEnd(below, &_EndTangent, bottom, nullptr);
  EXPECT_NO_THROW(opposed.Run(false));
  EXPECT_EQ(opposed.RetrieveRib(nullptr), nullptr);
  EXPECT_FALSE(opposed.IsResultOk());
}

INSTANTIATE_TEST_SUITE_P(Cube, ShellSplineRefusals, testing::Values(ShellSplineCases().front()), ShellSplineCaseName);

}  // namespace
