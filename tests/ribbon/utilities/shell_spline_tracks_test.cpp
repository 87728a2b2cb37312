// Smooth tracks laid on the faces of a solid between two of its vertices: the diagonal of a cube's top face (a
// segment), a track from the top face over an edge onto the front face, and a track that climbs a quarter cylinder.
// Each track must lie on the faces it crosses, end at the two vertices and leave and reach them along the given
// tangents.

#include <gtest/gtest.h>

#include <memory>

#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/ZIMSplineOnShell.h"
#include "ribbon/utilities/shell_spline_cases.h"

namespace {

class ShellSpline : public ShellSplineFixture {};

TEST_P(ShellSpline, TrackLiesOnTheFacesAndJoinsTheVerticesAlongTheTangents) {
  const ShellSplineCase& test = GetParam();
  const double resolution = _Factory.GetResolution();
  const ZIMMathPoint a = _Start->GetMathPoint();
  const ZIMMathPoint b = _End->GetMathPoint();

  ZIMSplineOnShell spline;
  Prepare(spline);
  spline.SetSize(3 * kSplineCube);
  spline.Run(false);
  int support = 0;
  std::unique_ptr<ZIMRlmRib> rib(spline.RetrieveRib(&support));
  ASSERT_TRUE(rib);
  EXPECT_EQ(support, 1);
  EXPECT_TRUE(spline.IsResultOk());

  // The ribbon grows from the start vertex: its +1 end is there, its -1 end at the end vertex.
  EXPECT_EQ(rib->GetEndVertex(1, support), _Start);
  EXPECT_EQ(rib->GetEndVertex(-1, support), _End);

  const ZIMMathVector chord = b - a;
  double length = 0;
  for (int index = rib->GetStartOfRib(); index <= rib->GetEndOfRib(); ++index) {
    ZIMEdge* track = rib->GetNuplet(index)->GetTrackEdge(support);
    if (!track) continue;
    length += track->GetLength();
    ZIMCrvParam low, high;
    ASSERT_TRUE(track->GetParams(low, high));
    for (double t : {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}) {
      const ZIMMathPoint point =
          track->EvalPoint(low.WithValue(low.GetValue() + t * (high.GetValue() - low.GetValue())));
      EXPECT_LT(test.offShell(point), resolution) << "off the faces at " << point;
      if (!test.isStraight) continue;
      const ZIMMathVector offset = point - a;
      const double along = Dot(offset, chord) / Dot(chord, chord);
      EXPECT_LT((offset - along * chord).Norm(), resolution) << "off the segment at " << point;
    }
  }
  if (test.isStraight) {
    EXPECT_NEAR(length, chord.Norm(), resolution);
  } else {
    EXPECT_GT(length, chord.Norm());
  }

  ZIMEdge* first = rib->GetNuplet(rib->GetEndOfRib())->GetTrackEdge(support);
  ZIMEdge* last = rib->GetNuplet(rib->GetStartOfRib())->GetTrackEdge(support);
  ASSERT_TRUE(first && last);
  EXPECT_LT(Cross(TangentAt(first, a), _StartTangent.Normalized()).Norm(), 1e-3);
  EXPECT_LT(Cross(TangentAt(last, b), _EndTangent.Normalized()).Norm(), 1e-3);
  EXPECT_EQ(spline.DisconnectAndGetFace(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Tracks, ShellSpline, testing::ValuesIn(ShellSplineCases()), ShellSplineCaseName);

}  // namespace
