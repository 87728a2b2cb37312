#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/distance/pcurve_loop.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "support/body_checks.h"
#include "support/sample_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMFaceBorder.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"

namespace {

using Arcs = ZIMFaceBorder::ArcsNear;

class FaceBorder : public testing::Test {
 protected:
  /// A square plate of side 100 on the plane z = 0, with square holes of side 2 at (10 i + 5, 10 j + 5). The lower side
  /// of the outer loop is made of that many edges of equal length.
  ZIMFace* SketchPlate(int iRows, int iColumns, double iSide = 100, int iLowerEdges = 1) {
    std::vector<ZIMSurParam> corners;
    for (int i = 0; i < iLowerEdges; ++i) corners.push_back({iSide * i / iLowerEdges, 0});
    for (const ZIMSurParam& corner : std::vector<ZIMSurParam>{{iSide, 0}, {iSide, iSide}, {0, iSide}})
      corners.push_back(corner);
    std::vector<BodySketch::Loop> loops{_Sketch.AddPolygon(_Plane, corners)};
    for (int i = 0; i < iColumns; ++i) {
      for (int j = 0; j < iRows; ++j) {
        const double u = 10 * i + 5, v = 10 * j + 5;
        loops.push_back(_Sketch.AddPolygon(_Plane, {{u, v}, {u, v + 2}, {u + 2, v + 2}, {u + 2, v}}));
      }
    }
    return _Sketch.AddFace(_Plane, loops);
  }

  /// Each arc of a straight edge on the plane holds the edge's segment, within the resolution and no more.
  void ExpectTightBoxes(const ZIMFaceBorder& iBorder) {
    const double resolution = ZIMGetTolerance(&_Factory).GetResolution();
    for (const ZIMFaceBorder::Arc* arc : iBorder.GetArcsNear(kAll)) {
      ZIMMathBox segment;
      segment.AddInside(arc->edge->GetStartVertex()->GetMathPoint());
      segment.AddInside(arc->edge->GetEndVertex()->GetMathPoint());
      segment.Inflate(resolution);
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(arc->box.GetLow()[axis], segment.GetLow()[axis], 1e-12);
        EXPECT_NEAR(arc->box.GetHigh()[axis], segment.GetHigh()[axis], 1e-12);
      }
    }
  }

  static inline const ZIMMathBox kAll{{-1, -1, -1}, {301, 301, 1}};

  ZIMGeoFactory _Factory;
  BodySketch _Sketch{&_Factory};
  ZIMSurface* _Plane = _Factory.CreatePlane(ZIMMathPlane());
};

TEST_F(FaceBorder, FindsTheArcsNearABoxAsTryingEachWould) {
  // 68 arcs: enough for the border to search them through a tree once it is asked again.
  const auto border = ZIMFaceBorder::Of(SketchPlate(4, 4));
  const Arcs all = border->GetArcsNear(kAll);
  ASSERT_EQ(all.size(), 68u);
  for (double size : {0.0, 0.5, 3.0, 12.0}) {
    for (double u = -2; u <= 50; u += 3.5) {
      for (double v = -2; v <= 50; v += 4.5) {
        const ZIMMathBox query({u, v, 0}, {u + size, v + size, 0});
        Arcs expected;
        for (const ZIMFaceBorder::Arc* arc : all) {
          if (arc->box.IsIntersecting(query)) expected.push_back(arc);
        }
        EXPECT_EQ(border->GetArcsNear(query), expected) << u << " " << v << " " << size;
      }
    }
  }
  // The corner of a hole touches the two edges that meet there, and nothing else.
  EXPECT_EQ(border->GetArcsNear(ZIMMathBox({25, 35, 0}, {25, 35, 0})).size(), 2u);
}

TEST_F(FaceBorder, AModifiableFaceIsSeenAsItIsAfterEachEdit) {
  ZIMFace* face = SketchPlate(1, 2);
  EXPECT_FALSE(ZIMFaceBorder::Of(face)->Encloses({16, 6}));
  EXPECT_TRUE(ZIMFaceBorder::Of(face)->Encloses({16, 9}));
  EXPECT_DOUBLE_EQ(face->GetLimits()->GetHighU(), 100);
  EXPECT_DOUBLE_EQ(face->GetBoundingBox().GetHigh()[0], 100);

  // Without its second hole, and with a wider outer loop.
  face->RemoveLoop(face->GetLoop(3));
  ZIMLoop* outer = face->GetLoop(1);
  face->RemoveLoop(outer);
  ZIMLoop* wider = _Sketch.GetBody()->CreateLoop();
  for (const ZIMOrientedCell& use : _Sketch.AddPolygon(_Plane, {{0, 0}, {300, 0}, {300, 100}, {0, 100}})) {
    wider->AddCell(use.cell, use.orientation);
  }
  face->AddLoop(wider, ZIMLocation::kOuter);

  const auto border = ZIMFaceBorder::Of(face);
  EXPECT_TRUE(border->Encloses({16, 6}));
  EXPECT_FALSE(border->Encloses({6, 6}));
  EXPECT_TRUE(border->Encloses({250, 50}));
  EXPECT_EQ(border->GetArcsNear(kAll).size(), 8u);
  EXPECT_DOUBLE_EQ(face->GetLimits()->GetHighU(), 300);
  EXPECT_DOUBLE_EQ(face->GetBoundingBox().GetHigh()[0], 300);
  ExpectTightBoxes(*border);
}

TEST_F(FaceBorder, AFaceTakesItsLimitsFromItsBorderOnlyWhileTheBorderHolds) {
  ZIMFace* face = SketchPlate(2, 3, 100, 3);
  EXPECT_FALSE(ZIMFaceBorder::FindKeptLimits(face));
  const ZIMSurLimits read = *face->GetLimits();
  ZIMFaceBorder::Of(face);
  const std::optional<ZIMSurLimits> kept = ZIMFaceBorder::FindKeptLimits(face);
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, read);
  // A hole taken out gives the face a new stamp, under which the border no longer holds until it is traced again.
  face->RemoveLoop(face->GetLoop(3));
  EXPECT_FALSE(ZIMFaceBorder::FindKeptLimits(face));
  ZIMFaceBorder::Of(face);
  EXPECT_EQ(ZIMFaceBorder::FindKeptLimits(face), read);
}

TEST_F(FaceBorder, ACopyOfAFrozenFaceSharesItsEdgesAndHasItsOwnLoops) {
  ZIMFace* face = SketchPlate(3, 3);
  _Sketch.GetBody()->Freeze();
  const auto original = ZIMFaceBorder::Of(face);
  ExpectTightBoxes(*original);

  ZIMBody* work = _Factory.CreateBody();
  ZIMFace* copy = work->CopyFace(face);
  const std::size_t count = ZIMFaceBorder::Of(copy)->GetArcsNear(kAll).size();
  ASSERT_EQ(count, original->GetArcsNear(kAll).size());
  ExpectTightBoxes(*ZIMFaceBorder::Of(copy));
  EXPECT_FALSE(ZIMFaceBorder::Of(copy)->Encloses({6, 6}));

  copy->RemoveLoop(copy->GetLoop(2));
  EXPECT_TRUE(ZIMFaceBorder::Of(copy)->Encloses({6, 6}));
  EXPECT_EQ(ZIMFaceBorder::Of(copy)->GetArcsNear(kAll).size(), count - 4);
  EXPECT_FALSE(original->Encloses({6, 6}));
  EXPECT_FALSE(ZIMFaceBorder::Of(face)->Encloses({6, 6}));
}

TEST_F(FaceBorder, AFaceMadeAnewTakesTheUnchangedLoopsAndArcsOfTheFaceItReplaces) {
  // An edge now ends half way along, which leaves a gap before the next edge of its loop: a hole's, or one of a long
  // outer loop, whose other arcs a new face takes over one by one, but for that edge's neighbours.
  struct Edit {
    int lowerEdges;
    int loop;
    int edge;
  };
  for (const Edit& edit : {Edit{1, 5, 1}, Edit{12, 1, 5}, Edit{12, 1, 1}, Edit{12, 1, 15}}) {
    SCOPED_TRACE(testing::Message() << edit.lowerEdges << " " << edit.loop << " " << edit.edge);
    ZIMFace* face = SketchPlate(3, 3, 100, edit.lowerEdges);
    ASSERT_EQ(ZIMFaceBorder::Of(face)->GetArcsNear(kAll).size(), 39u + static_cast<std::size_t>(edit.lowerEdges));
    ZIMEdge* edge = face->GetLoop(edit.loop)->GetEdge(edit.edge);
    ZIMPointOnEdgeCurve* middle =
        _Factory.CreatePointOnEdgeCurve(edge->GetCurve(), ZIMCrvParam(0.5, edge->GetLimits()));
    edge->SetVertex(_Sketch.GetBody()->CreateVertex(), kSideEnd, middle);
    ZIMFace* copy = _Sketch.GetBody()->CopyFace(face);

    const Arcs arcs = ZIMFaceBorder::Of(copy)->GetArcsNear(kAll);
    const ZIMFaceBorder fresh(copy);
    const Arcs expected = fresh.GetArcsNear(kAll);
    ASSERT_EQ(arcs.size(), expected.size());
    const double resolution = ZIMGetTolerance(&_Factory).GetResolution();
    int nbWider = 0;
    for (std::size_t i = 0; i < arcs.size(); ++i) {
      EXPECT_EQ(arcs[i]->edge, expected[i]->edge);
      EXPECT_EQ(arcs[i]->pcurve, expected[i]->pcurve);
      EXPECT_EQ(arcs[i]->limits.GetLowValue(), expected[i]->limits.GetLowValue());
      EXPECT_EQ(arcs[i]->limits.GetHighValue(), expected[i]->limits.GetHighValue());
      EXPECT_EQ(arcs[i]->tolerance, expected[i]->tolerance);
      EXPECT_EQ(arcs[i]->box.GetLow(), expected[i]->box.GetLow());
      EXPECT_EQ(arcs[i]->box.GetHigh(), expected[i]->box.GetHigh());
      if (arcs[i]->tolerance > resolution) ++nbWider;
    }
    // The gap widens the edge and the one after it.
    EXPECT_EQ(nbWider, 2);
    for (const ZIMSurParam& point : std::vector<ZIMSurParam>{{16, 6}, {26, 26}, {50, 0.5}, {50, -0.5}}) {
      EXPECT_EQ(ZIMFaceBorder::Of(copy)->Encloses(point), fresh.Encloses(point)) << point[0] << " " << point[1];
    }
  }
}

TEST_F(FaceBorder, ABorderTellsItsWordsWhereTheyWereWrittenAndNoOthers) {
  ZIMFace* face = SketchPlate(1, 1);
  const auto border = ZIMFaceBorder::Of(face);
  // After a word of the caller's.
  std::vector<std::uint64_t> words{7};
  ASSERT_TRUE(border->AppendValues(_Plane, words));
  const auto tells = [&](const ZIMSurface* iSurface, const std::vector<std::uint64_t>& iWords) {
    std::size_t next = 1;
    return border->HasValues(iSurface, iWords, next) && next == iWords.size();
  };
  EXPECT_TRUE(tells(_Plane, words));
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::vector<std::uint64_t> changed = words;
    changed[i] ^= 1;
    EXPECT_FALSE(tells(_Plane, changed)) << i;
  }
  EXPECT_FALSE(tells(_Plane, std::vector<std::uint64_t>(words.begin(), words.end() - 1)));
  EXPECT_FALSE(tells(_Factory.CreatePlane(ZIMMathPlane()), words));

  // An edge that no longer shares a vertex with the one next to it, though the vertex stands there: the end of the
  // hole's first edge, met again at once, and the start of the outer loop's first edge, the first vertex read, met
  // again at the end of its loop.
  for (const auto& [loop, isStart] : {std::pair{2, false}, std::pair{1, true}}) {
    ZIMEdge* edge = face->GetLoop(loop)->GetEdge(1);
    edge->ReplaceVertex(isStart ? edge->GetStartVertex() : edge->GetEndVertex(), _Sketch.GetBody()->CreateVertex());
    EXPECT_FALSE(tells(_Plane, words)) << loop;
    words.assign(1, 7);
    ASSERT_TRUE(border->AppendValues(_Plane, words));
    EXPECT_TRUE(tells(_Plane, words)) << loop;
  }
}

TEST_F(FaceBorder, AnArcAlongAFrozenPCurveFollowsTheBoundsOfItsEdge) {
  ZIMFace* face = SketchPlate(1, 1);
  ZIMEdge* edge = face->GetLoop(1)->GetEdge(1);
  edge->GetPCurve(face)->Freeze();
  // Where the arc of the edge ends along u, less its tolerance.
  const auto getReach = [&] {
    const auto border = ZIMFaceBorder::Of(face);
    for (const ZIMFaceBorder::Arc* arc : border->GetArcsNear(kAll)) {
      if (arc->edge == edge) return arc->box.GetHigh()[0] - arc->tolerance;
    }
    return 0.0;
  };
  EXPECT_NEAR(getReach(), 100, 1e-12);

  // The edge now ends half way, at a new vertex, on the same p-curve.
  ZIMPointOnEdgeCurve* middle = _Factory.CreatePointOnEdgeCurve(edge->GetCurve(), ZIMCrvParam(0.5, edge->GetLimits()));
  edge->SetVertex(_Sketch.GetBody()->CreateVertex(), kSideEnd, middle);
  EXPECT_NEAR(getReach(), 50, 1e-12);
}

TEST_F(FaceBorder, UsesApartAreThoseWhoseArcsCannotMeetUnlessTheyShareAVertex) {
  // Faces of straight edges on the plane, and of meridians, parallels or helices on a cylinder of radius 1: the uses
  // that share no vertex are told apart only when their stretches lie farther apart in space than twice the largest
  // gap, every pair so told has arcs whose boxes miss each other, and every arc's box lies within its stretch's widened
  // so.
  struct Row {
    const char* name;
    ZIMSurface* surface;
    std::vector<std::vector<ZIMSurParam>> loops;
    bool isApart;
  };
  const double widest = ZIMGetTolerance(&_Factory).GetMaxGap();
  ZIMSurface* cylinder = _Factory.CreateCylinder({}, 1, -10, 10, 0, ZIM2PI);
  // The turn less that angle leaves its two meridians 1.5 times the largest gap apart, nearly.
  const double shortOfTurn = ZIM2PI - 1.5 * widest;
  const Row rows[] = {
      {"a square", _Plane, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, true},
      {"a strip wider than twice the gap", _Plane, {{{0, 0}, {10, 0}, {10, 2.5 * widest}, {0, 2.5 * widest}}}, true},
      {"a strip narrower than that", _Plane, {{{0, 0}, {10, 0}, {10, 1.5 * widest}, {0, 1.5 * widest}}}, false},
      {"a bow tie", _Plane, {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, false},
      {"a hexagon", _Plane, {{{0, 0}, {10, 0}, {15, 5}, {10, 10}, {0, 10}, {-5, 5}}}, true},
      {"a square with a hole", _Plane, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{4, 4}, {4, 6}, {6, 6}, {6, 4}}}, true},
      {"a hole near the side",
       _Plane,
       {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{4, 1.5 * widest}, {4, 6}, {6, 6}, {6, 1.5 * widest}}},
       false},
      {"a rectangle of meridians and parallels", cylinder, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, true},
      {"a rectangle across the seam", cylinder, {{{-0.5, 0}, {0.5, 0}, {0.5, 1}, {-0.5, 1}}}, true},
      {"a turn but for less than twice the gap",
       cylinder,
       {{{0, 0}, {shortOfTurn, 0}, {shortOfTurn, 1}, {0, 1}}},
       false},
      {"a band between helices", cylinder, {{{0, 0}, {1, 0}, {2, 1}, {1, 1}}}, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<BodySketch::Loop> loops;
    for (const std::vector<ZIMSurParam>& corners : row.loops) loops.push_back(_Sketch.AddPolygon(row.surface, corners));
    const ZIMFace* face = _Sketch.AddFace(row.surface, loops);
    const bool isApart = ZIMFaceBorder::AreUnjoinedUsesApart(face);
    EXPECT_EQ(isApart, row.isApart);
    const ZIMFaceBorder::ArcList arcs = ZIMFaceBorder::Of(face)->GetArcs();
    for (const ZIMFaceBorder::Arc* arc : arcs) {
      ZIMMathBox reach = arc->pcurve->GetBox(arc->limits);
      reach.Inflate(widest);
      EXPECT_TRUE(reach.IsContaining(arc->box)) << arc->edge->GetTag();
    }
    if (!isApart) continue;
    for (std::size_t first = 0; first < arcs.size(); ++first) {
      for (std::size_t second = first + 1; second < arcs.size(); ++second) {
        if (GetSharedVertex(arcs[first]->edge, arcs[second]->edge)) continue;
        EXPECT_FALSE(arcs[first]->box.IsIntersecting(arcs[second]->box)) << first << ", " << second;
      }
    }
  }
}

TEST_F(FaceBorder, AFaceWhoseUsesAreToldApartTakesItsLimitsUntilItsLoopsChange) {
  // Two squares alike: the one told apart gives the limits that the other reads from its p-curves, and once its outer
  // loop is replaced by a wider one, the wider limits.
  const std::vector<ZIMSurParam> corners{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  ZIMFace* face = _Sketch.AddFace(_Plane, {_Sketch.AddPolygon(_Plane, corners)});
  const ZIMFace* twin = _Sketch.AddFace(_Plane, {_Sketch.AddPolygon(_Plane, corners)});
  ASSERT_TRUE(ZIMFaceBorder::AreUnjoinedUsesApart(face));
  EXPECT_EQ(*face->GetLimits(), *twin->GetLimits());

  ZIMLoop* outer = face->GetLoop(1);
  face->RemoveLoop(outer);
  ZIMLoop* wider = _Sketch.GetBody()->CreateLoop();
  for (const ZIMOrientedCell& use : _Sketch.AddPolygon(_Plane, {{0, 0}, {30, 0}, {30, 10}, {0, 10}}))
    wider->AddCell(use.cell, use.orientation);
  face->AddLoop(wider, ZIMLocation::kOuter);
  EXPECT_DOUBLE_EQ(face->GetLimits()->GetHighU(), 30);
}

TEST_F(FaceBorder, AFaceWhoseUsesAreToldApartDropsTheLimitsItTookWhenItsRightSideChanges) {
  // A square told apart, whose right side from (10, 0) to (10, 10) then reaches farther: in place, where the face keeps
  // its stamp, or by a new p-curve or curve. The face then gives the limits that its p-curves give.
  struct Row {
    const char* name;
    std::function<void(ZIMFace*, ZIMEdge*)> edit;
  };
  const Row rows[] = {{"an end moves along the curve",
                       [](ZIMFace*, ZIMEdge* ioRight) {
                         ZIMEdgeCurve* curve = ioRight->GetCurve();
                         const ZIMCrvParam end = *ioRight->GetParam(kSideEnd);
                         ioRight->GetPoint(kSideEnd)->SetParam(curve, curve->CreateParam(end.GetValue() + 2));
                       }},
                      {"the use takes another p-curve",
                       [&](ZIMFace* ioFace, ZIMEdge* ioRight) {
                         ioRight->SetPCurve(ioFace, 1, _Factory.CreatePLine({10, 0}, {16, 10}, _Plane));
                       }},
                      {"the edge takes another curve", [&](ZIMFace*, ZIMEdge* ioRight) {
                         ZIMPCurve* line = _Factory.CreatePLine({10, 0}, {14, 10}, _Plane);
                         ioRight->SetCurve(_Factory.CreateSimCurveWithOneParameter({line}), 1);
                       }}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const BodySketch::Loop loop = _Sketch.AddPolygon(_Plane, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    ZIMFace* face = _Sketch.AddFace(_Plane, {loop});
    ASSERT_TRUE(ZIMFaceBorder::AreUnjoinedUsesApart(face));
    const ZIMSurLimits taken = *face->GetLimits();
    row.edit(face, static_cast<ZIMEdge*>(loop[1].cell));
    EXPECT_NE(ComputeOuterLimits(face), taken);
    EXPECT_EQ(*face->GetLimits(), ComputeOuterLimits(face));
  }
}

TEST_F(FaceBorder, AnArcHasNoLengthOnlyWhenItsEdgeIsShorterThanTheResolution) {
  // A square of side 10 whose left side begins at its upper corner with an edge of that length; or, with none, a disc,
  // whose one arc ends where it starts.
  struct Row {
    double notch;
    bool isDegenerate;
  };
  const double resolution = ZIMGetTolerance(&_Factory).GetResolution();
  for (const Row& row : {Row{0.4 * resolution, true}, Row{0.9 * resolution, true}, Row{1.5 * resolution, false},
                         Row{3 * resolution, false}, Row{0, false}}) {
    SCOPED_TRACE(row.notch);
    const BodySketch::Loop loop =
        row.notch > 0 ? _Sketch.AddPolygon(_Plane, {{0, 10}, {0, 10 - row.notch}, {0, 0}, {10, 0}, {10, 10}})
                      : BodySketch::Loop{_Sketch.AddArc(_Plane, {5, 5}, 5, 0, 2 * ZIMPI, 1)};
    const auto border = ZIMFaceBorder::Of(_Sketch.AddFace(_Plane, {loop}));
    const Arcs arcs = border->GetArcsNear(kAll);
    ASSERT_EQ(arcs.size(), loop.size());
    const ZIMEdge* notch = static_cast<const ZIMEdge*>(loop.front().cell);
    for (const ZIMFaceBorder::Arc* arc : arcs) EXPECT_EQ(arc->isDegenerate, arc->edge == notch && row.isDegenerate);
  }
}

}  // namespace

// A point near the place, with its distance from it, spares evaluating the place only where it tells the same: on
// straight arcs, on arcs of circles walked either way and of splines, far from the origin, where the rounding of points
// is larger than the tolerance, and at a tolerance's distance from an end to a millionth of it.
TEST_F(FaceBorder, APlaceOnAnArcIsAtABoundOrAlongItsEdgeWhateverPointNearItIsGiven) {
  const ZIMSurParam far(3e6, -2e6);
  ZIMPNurbs* wave =
      _Factory.CreatePNurbs(_Plane, ZIMKnotVector::Clamped(2, {0, 1, 2}), {{0, 0}, {3, -3}, {7, 3}, {10, 0}});
  const std::vector<ZIMFace*> faces{
      SketchPlate(0, 0),
      _Sketch.AddFace(_Plane,
                      {_Sketch.AddPolygon(_Plane, {far, far + ZIMMathVector2D(10, 0), far + ZIMMathVector2D(10, 10),
                                                   far + ZIMMathVector2D(0, 10)})}),
      _Sketch.AddFace(_Plane,
                      {{_Sketch.AddArc(_Plane, {5, 0}, 5, 0, ZIMPI, -1), ZIMOrientedCell{_Sketch.AddEdge({wave}), -1}},
                       {_Sketch.AddArc(_Plane, {5, 2}, 1, 0, 2 * ZIMPI, 1)}})};
  for (const ZIMFace* face : faces) {
    for (const ZIMFaceBorder::Arc* arc : ZIMFaceBorder::Of(face)->GetArcs()) {
      const double low = arc->limits.GetLowValue(), high = arc->limits.GetHighValue();
      const double reach = arc->tolerance / arc->pcurve->EvalAt(low, 1).first.Norm();
      for (const double value : {low, low + 0.9 * reach, low + (1 - 1e-6) * reach, low + (1 + 1e-6) * reach,
                                 low + 1.1 * reach, (low + high) / 2, high - 0.5 * reach, high}) {
        const ZIMCrvParam param = arc->pcurve->CreateParam(value);
        const ZIMFaceBorder::Contact plain = ZIMFaceBorder::MakeContact(*arc, param);
        const ZIMMathPoint point = arc->pcurve->EvalPoint(param);
        const ZIMMathVector away = (point - arc->ends[value < (low + high) / 2 ? 0 : 1]).Normalized();
        for (const double apart : {0.0, arc->tolerance, 50.0}) {
          const ZIMMathPoint near = point + (std::isfinite(away.Norm()) ? away : ZIMMathVector(0, 0, 1)) * apart;
          const ZIMFaceBorder::Contact told = ZIMFaceBorder::MakeContact(*arc, param, {{near, apart}});
          EXPECT_EQ(told.end, plain.end) << value << " " << apart;
          EXPECT_EQ(told.param.GetValue(), plain.param.GetValue()) << value << " " << apart;
        }
      }
    }
  }
}

namespace {

/// Whether the face's loops enclose the point as the walk round each of them counts, each loop as its border traces it
/// and met only within the box of its arcs.
bool EnclosesByWalk(const ZIMFace* iFace, const ZIMFaceBorder& iBorder, const ZIMSurParam& iParam) {
  const ZIMFaceBorder::ArcList arcs = iBorder.GetArcs();
  bool isInside = iFace->IsInfinite();
  std::size_t next = 0;
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
    std::vector<ZIMLoopArc> loop;
    ZIMSurLimits box;
    for (int use = 0; use < iFace->GetLoop(index)->GetNbCells(); ++use) {
      const ZIMFaceBorder::Arc& arc = *arcs[next++];
      const bool isForward = arc.orientation == arc.side;
      const ZIMCrvParam low = arc.limits.GetLow(), high = arc.limits.GetHigh();
      loop.push_back({arc.pcurve, isForward ? low : high, isForward ? high : low});
      box.AddInside(arc.pcurve->GetUVBox(arc.limits));
    }
    if (box.IsContaining(iParam) && WindingNumber(iParam, loop) != 0) isInside = !isInside;
  }
  return isInside;
}

/// Points on each arc of the border, at its ends and between, and off it across and along it by distances from far
/// below the rounding of (u, v) to a good part of the face, with points strewn over the box of the face.
std::vector<ZIMSurParam> StrewAbout(const ZIMFaceBorder& iBorder, std::mt19937& ioRandom) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<ZIMSurParam> points;
  ZIMSurLimits all;
  for (const ZIMFaceBorder::Arc* arc : iBorder.GetArcs()) {
    if (!arc->limits.IsEmpty()) all.AddInside(arc->pcurve->GetUVBox(arc->limits));
  }
  const double size = std::max(all.GetHighU() - all.GetLowU(), all.GetHighV() - all.GetLowV());
  for (const ZIMFaceBorder::Arc* arc : iBorder.GetArcs()) {
    const double low = arc->limits.GetLowValue(), high = arc->limits.GetHighValue();
    for (const double at : {0.0, 1e-9, 0.25, 0.5, unit(ioRandom), unit(ioRandom), 1 - 1e-9, 1.0}) {
      const ZIMPCrvEvalLocal local = arc->pcurve->EvalUVAt(low + at * (high - low), 1);
      const ZIMMathVector2D along = local.first.Norm() > 0 ? local.first / local.first.Norm() : ZIMMathVector2D(1, 0);
      const double slant = 2 * ZIMPI * unit(ioRandom);
      for (const ZIMMathVector2D& way :
           {along.TurnedLeft(), along, ZIMMathVector2D(std::cos(slant), std::sin(slant))}) {
        for (const double apart : {0.0, 1e-14, 1e-11, 1e-9, 1e-7, 1e-4, 1e-2, 0.2}) {
          points.push_back(local.param + way * (apart * size));
          points.push_back(local.param - way * (apart * size));
        }
      }
    }
  }
  // Points from which an end of an arc is seen along a few slants of rays, 0.3 and 0.3 + pi / 2 among them, so that a
  // ray through the point passes through the end.
  for (const ZIMFaceBorder::Arc* arc : iBorder.GetArcs()) {
    for (const double value : {arc->limits.GetLowValue(), arc->limits.GetHighValue()}) {
      const ZIMSurParam end = arc->pcurve->EvalSurParam(value);
      for (const double slant : {0.3, 0.3 + ZIMPI / 2, 0.3 + ZIMPI, 0.3 - ZIMPI / 2, ZIMPI / 4}) {
        for (const double apart : {1e-3, 0.1, 0.45}) {
          points.push_back(end - ZIMMathVector2D(std::cos(slant), std::sin(slant)) * (apart * size));
        }
      }
    }
  }
  for (int i = 0; i < 200; ++i) {
    points.emplace_back(all.GetLowU() + (all.GetHighU() - all.GetLowU()) * (1.2 * unit(ioRandom) - 0.1),
                        all.GetLowV() + (all.GetHighV() - all.GetLowV()) * (1.2 * unit(ioRandom) - 0.1));
  }
  return points;
}

}  // namespace

// The crossings of rays that the border counts for the enclosure of a point, where they tell, must give what the walk
// round the point gives: near and on arcs of lines, circles and splines, in holes, at corners, across seams and poles.
TEST_F(FaceBorder, AFaceEnclosesAPointAsTheWalkRoundItsLoopsCounts) {
  std::vector<ZIMFace*> faces;
  for (const SampleSolid& sample : GetSampleSolids()) {
    for (ZIMFace* face : sample.build(&_Factory)->GetFaces()) faces.push_back(face);
  }
  const auto spline = [&](const std::vector<ZIMSurParam>& iPoles) {
    return ZIMOrientedCell{
        _Sketch.AddEdge({_Factory.CreatePNurbs(_Plane, ZIMKnotVector::Clamped(2, {0, 1, 2}), iPoles)})};
  };
  // A square with a round hole walked clockwise, a square hole and a three quarter disc closed by its chord.
  faces.push_back(_Sketch.AddFace(
      _Plane, {_Sketch.AddPolygon(_Plane, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
               {_Sketch.AddArc(_Plane, {3, 3}, 2, 0, 2 * ZIMPI, -1)},
               _Sketch.AddPolygon(_Plane, {{6, 6}, {6, 8}, {8, 8}, {8, 6}}),
               {_Sketch.AddArc(_Plane, {7, 2.5}, 1.5, 0.5, 0.5 + 1.5 * ZIMPI, -1),
                _Sketch.AddLine(_Plane, {7 + 1.5 * std::cos(0.5), 2.5 + 1.5 * std::sin(0.5)},
                                {7 + 1.5 * std::cos(0.5 + 1.5 * ZIMPI), 2.5 + 1.5 * std::sin(0.5 + 1.5 * ZIMPI)})}}));
  // Spline sides that wave across the lines of their ends, far from the origin, and a half circle.
  const ZIMSurParam far(4e4, -3e4);
  faces.push_back(_Sketch.AddFace(
      _Plane, {{spline({far, far + ZIMMathVector2D(3, 4), far + ZIMMathVector2D(6, -4), far + ZIMMathVector2D(10, 0)}),
                _Sketch.AddLine(_Plane, far + ZIMMathVector2D(10, 0), far + ZIMMathVector2D(10, 10)),
                spline({far + ZIMMathVector2D(10, 10), far + ZIMMathVector2D(5, 14), far + ZIMMathVector2D(5, 6),
                        far + ZIMMathVector2D(0, 10)}),
                _Sketch.AddArc(_Plane, far + ZIMMathVector2D(0, 5), 5, 0.5 * ZIMPI, 1.5 * ZIMPI, 1)}}));
  // Sides that miss one another's ends by less and more than the resolution, one shorter than it, round a hole of a
  // thousandth of a turn of a circle closed by its chord.
  const double resolution = ZIMGetTolerance(&_Factory).GetResolution();
  const double turn = 0.002 * ZIMPI;
  faces.push_back(_Sketch.AddFace(
      _Plane, {{_Sketch.AddLine(_Plane, {20, 0}, {30, 0}), _Sketch.AddLine(_Plane, {30, 0.5 * resolution}, {30, 10}),
                _Sketch.AddLine(_Plane, {30, 10}, {30 - 0.4 * resolution, 10}),
                _Sketch.AddLine(_Plane, {30 - 0.4 * resolution, 10 + 3 * resolution}, {20, 10}),
                _Sketch.AddLine(_Plane, {20, 10}, {20, 0})},
               {_Sketch.AddArc(_Plane, {25, 5}, 2, 0, turn, 1),
                _Sketch.AddLine(_Plane, {25 + 2 * std::cos(turn), 5 + 2 * std::sin(turn)}, {27, 5})}}));
  std::mt19937 random(29);
  std::size_t nbPoints = 0;
  for (const ZIMFace* face : faces) {
    const auto border = ZIMFaceBorder::Of(face);
    for (const ZIMSurParam& point : StrewAbout(*border, random)) {
      ++nbPoints;
      EXPECT_EQ(border->Encloses(point), EnclosesByWalk(face, *border, point)) << point << " " << face->GetTag();
    }
  }
  EXPECT_GT(nbPoints, 10000u);
}
