// What becomes of an edge whose new curve cannot be found, or would have no length.

#include <functional>
#include <optional>
#include <vector>

#include "geometry/ZIMSurface.h"
#include "geoops/intersection/ZIMIntersectionSurSurWithInits.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/healing_fixture.h"
#include "healing/model/ZIMTopHealContainer.h"
#include "healing/model/ZIMTopHealContext.h"
#include "healing/model/ZIMTopOpFace.h"
#include "support/gapped_bodies.h"

namespace {

/// A double of an edge of the model, which lets a test upset its intersection just before it runs.
class UpsetEdge final : public ZIMTopHealEdge {
 public:
  using Upset = std::function<void(ZIMIntersectionSurSurWithInits&)>;

  // Stands in for iEdge over the same cell and container. The end vertices are copied before the
  // faces are linked, so iEdge must come from a model that has already been propagated.
  UpsetEdge(ZIMTopHealEdge& iEdge, Upset iUpset)
      : ZIMTopHealEdge(iEdge.GetCell(), iEdge.GetHealContainer(), iEdge.GetCellType()), _Upset(std::move(iUpset)) {
    SetComputeSides();
    SetStartVertex(iEdge.GetStartVertex());
    SetEndVertex(iEdge.GetEndVertex());
    LinkFaces();
  }

  // The hook of the double: a call made while the base class holds an intersection first hands it
  // to the upset, then goes on as usual. Calls made earlier pass straight through. The upset may
  // run more than once for one curve, so it must bear repetition.
  ZIMPCurve* GetPCurveByIndex(int iIndex, short* oOrientation, ZIMCrvParam* oStart, ZIMCrvParam* oEnd) const override {
    if (_Intersection) _Upset(*_Intersection);
    return ZIMTopHealEdge::GetPCurveByIndex(iIndex, oOrientation, oStart, oEnd);
  }

 private:
  Upset _Upset;
};

class EdgeFailureTest : public HealingFixture {
 protected:
  /// Builds a model in which every vertex is a scar, and answers its edge at the point.
  ZIMTopHealEdge& ModelEdgeAt(ZIMBody* iBody, const ZIMMathPoint& iPoint) {
    // The former model goes first, since it points to the context that is changed next. References
    // answered for it dangle from here on.
    model.reset();
    context.SetLevel(config.GetLevel());
    context.SetSmoothOnly(false);
    // The sheets of these tests need this, as their edge is a free border and would otherwise be
    // frozen.
    context.SetHealFreeBorders(true);
    model.emplace(&factory, ZIMTopData(&config), iBody, iBody->GetFirstShell(), &context);
    for (ZIMVertex* cell : iBody->GetVertices()) model->CreateHVertex(cell, ZIMTopHealScar);
    // All scars are propagated before the first sectors are computed, so that sectors are built on
    // a complete neighbourhood.
    for (int i = 1; i <= model->GetNbScarHVertices(); ++i) model->GetScarHVertex(i)->Propagate();
    for (int i = 1; i <= model->GetNbScarHVertices(); ++i) model->GetScarHVertex(i)->ComputeSmoothSectors();
    // The result is dereferenced unchecked, so iPoint must be the centre of an edge that the model
    // knows.
    return *ZIMTopHealEdge::Cast(model->GetTopOpObject(EdgeCenteredAt(iBody, iPoint)));
  }
  static ZIMTopHealVertex* StartOf(ZIMTopHealEdge& iEdge) { return ZIMTopHealVertex::Cast(iEdge.GetStartVertex()); }
  static ZIMTopHealVertex* EndOf(ZIMTopHealEdge& iEdge) { return ZIMTopHealVertex::Cast(iEdge.GetEndVertex()); }
  // Takes the guide points from the present pcurves, so the ends stay where they are and only the
  // curve between them is at stake.
  static void KeepEnds(ZIMTopHealEdge& ioEdge) {
    for (ZIMTopHealVertex* end : {StartOf(ioEdge), EndOf(ioEdge)}) ioEdge.CreateGuidePointFromPCurves(end);
  }
  // The sheet holds only the face at y = 0, so its edge at (5, 0, 10) has a single face.
  ZIMBody* CreateFrontSheet() { return ZIMCreateOpenShell(cube, {FaceCenteredAt(cube, {5, 0, 5})}); }

  ZIMBody* cube = ZIMCreateBox(&factory, 10, 10, 10);
  ZIMTopHealContext context;
  // Declared after the context, hence destroyed before it, as the model keeps its address.
  std::optional<ZIMTopHealContainer> model;
};

TEST_F(EdgeFailureTest, TargetsThatCoincideArePartedAlongTheEdge) {
  ZIMTopHealEdge& edge = ModelEdgeAt(CreateFrontSheet(), {5, 0, 10});
  const ZIMMathPoint middle(5, 0, 10);
  for (ZIMTopHealVertex* end : {StartOf(edge), EndOf(edge)}) end->ImposeTargetPoint(middle);
  edge.CheckLengthWithTP();

  for (ZIMTopHealVertex* end : {StartOf(edge), EndOf(edge)}) {
    // The ends lie at x = 0 and x = 10, so the targets must land at x = 4.995 and x = 5.005: each
    // 5 resolutions from the middle, on the side of its own end.
    const ZIMMathVector towardsEnd = (end->GetCell()->GetMathPoint() - middle).Normalized();
    EXPECT_LT(end->GetTargetPoint().DistanceTo(middle + 5 * kResolution * towardsEnd), 1e-9);
  }
}

TEST_F(EdgeFailureTest, AnErrorOfTheIntersectionRaisesOnlyInTheFlexibleMode) {
  for (const bool isFlexible : {false, true}) {
    SCOPED_TRACE(isFlexible);
    context.SetFlexibleMode(isFlexible);
    // Set before the model is built, because the container receives the context at its
    // construction.
    if (isFlexible) context.SetFlexibleSurfaces({FaceCenteredAt(cube, {5, 5, 10})->GetSurface()});
    ZIMTopHealEdge& original = ModelEdgeAt(cube, {5, 0, 10});
    const ZIMPCurve* guide = original.GetPCurveByIndex(1);
    // Guide curves whose point indices are -1 refer to no point, which makes the intersection
    // fail. The guide comes from the original edge, so fetching it does not set off the upset.
    UpsetEdge edge(original, [&](ZIMIntersectionSurSurWithInits& intersection) {
      constexpr int kNoSuchPoint = -1;
      intersection.SetOnlyTangentComputation(true);
      intersection.UseGuidePCurves(guide, guide, {}, {}, 1, kResolution, kNoSuchPoint, kNoSuchPoint);
    });
    KeepEnds(edge);

    // The flexible mode passes the error on and counts a KO; the other mode swallows it and counts
    // none. The edge stays unhealed in both.
    EXPECT_EQ(RaisedId([&] { edge.ComputeHealedCurve(); }), isFlexible ? kBadTopology : 0);
    EXPECT_EQ(edge.GetNbKO(), isFlexible ? 1 : 0);
    EXPECT_FALSE(edge.IsHealed());
  }
}

TEST_F(EdgeFailureTest, ACurveThatMissesAGuideIsRejected) {
  ZIMTopHealEdge& original = ModelEdgeAt(cube, {5, 0, 10});
  const auto pointsOn = [&](const ZIMTopOpFace* face) {
    const ZIMSurParam start = original.GetVertexPointOnFace(StartOf(original), face);
    const ZIMSurParam end = original.GetVertexPointOnFace(EndOf(original), face);
    // The second point is lost in the first, so the curve has two exits but none for the end guide.
    return std::vector<ZIMSurParam>{start, start, end};
  };
  // Both lists hold three points in the same order, so that they pair up across the two faces.
  UpsetEdge edge(original, [&](ZIMIntersectionSurSurWithInits& intersection) {
    intersection.SetStartingPoints(pointsOn(original.GetFace1()), pointsOn(original.GetFace2()), {}, true);
  });
  KeepEnds(edge);

  EXPECT_FALSE(edge.ComputeHealedCurve());
  EXPECT_EQ(edge.GetHealedCurve(), nullptr);
  EXPECT_EQ(edge.GetNbKO(), 1);
}

TEST_F(EdgeFailureTest, ABorderThatLeavesItsForeignPCurveIsNotHealed) {
  ZIMBody* sheet = CreateFrontSheet();
  for (const bool keepsForeignPCurves : {false, true}) {
    SCOPED_TRACE(keepsForeignPCurves);
    context.SetKeepFPCforBorder(keepsForeignPCurves);
    ZIMTopHealEdge& edge = ModelEdgeAt(sheet, {5, 0, 10});
    ZIMSurface* plane = edge.GetSurf1();
    for (ZIMTopHealVertex* end : {StartOf(edge), EndOf(edge)}) {
      // Moving along z keeps the point in the plane y = 0, so it has parameters there, but takes
      // the border off the curve it had on that plane.
      const ZIMMathPoint lowered = end->GetCell()->GetMathPoint() + ZIMMathVector(0, 0, -kSampleGap);
      const ZIMSurParam param = plane->GetParams(lowered).front();
      end->ImposeTargetPoint(lowered);
      // A border has one face only, so the same plane and parameters serve for both sides.
      edge.SetGuidePoint(end, std::make_unique<ZIMTopHealGuidePoint>(plane, plane, param, param));
    }

    // When the foreign pcurve must be kept, the lowered border cannot be accepted: the edge is
    // frozen and counts one KO. Otherwise it follows its targets and is healed.
    EXPECT_EQ(edge.ComputeHealedCurve(), !keepsForeignPCurves);
    EXPECT_EQ(edge.IsHealed(), !keepsForeignPCurves);
    EXPECT_EQ(edge.IsFrozen(), keepsForeignPCurves);
    EXPECT_EQ(edge.GetNbKO(), keepsForeignPCurves ? 1 : 0);
  }
}

}  // namespace
