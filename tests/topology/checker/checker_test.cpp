/*
 * Builds small bodies, each sound or spoilt in a known way, and checks which kinds of fault the
 * body checker reports. The fixture holds a factory, a sketch and a shared plane; tests add faces
 * to the sketch, then call ExpectOnly or ExpectValid, which check the sketch's body as it stands
 * at that moment. Restart puts an empty sketch in place on the same factory, so that one test can
 * run several cases. The last test turns to two helpers instead, the body snapshot and the factory
 * leak check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMNurbsCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMMathAxis.h"
#include "support/body_checks.h"
#include "support/sample_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMBodyChecker.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVolume.h"
#include "topology/ZIMWire.h"
#include "topops/body_builders.h"

namespace {

using enum ZIMBodyFaultKind;

class BodyChecker : public testing::Test {
 protected:
  /// Expects faults of that kind, and of no other.
  void ExpectOnly(ZIMBodyFaultKind iKind, bool iAllowFreeBorders = true) {
    // Free borders are allowed unless the caller says otherwise, so that a lone face reports just
    // the fault under test.
    const ZIMBodyCheckReport report = CheckBody(_Sketch.GetBody(), {.allowFreeBorders = iAllowFreeBorders});
    // Needed because a report without faults would pass the loop below, which would have nothing
    // to compare.
    EXPECT_FALSE(report.IsValid());
    for (const ZIMBodyFault& fault : report.GetFaults()) EXPECT_EQ(fault.kind, iKind) << fault.text;
  }
  void ExpectValid() { EXPECT_TRUE(IsValidOpenBody(_Sketch.GetBody())); }

  // The sign iSide goes to the use of each face of the box; with -1 the faces look inwards and the
  // solid is inside out.
  ZIMVolume* SketchBox(short iSide = 1) {
    _Sketch.AddFacesOf(ZIMCreateBox(&_Factory, 10, 10, 10), iSide);
    return _Sketch.MakeSolid();
  }
  // Counter-clockwise in (u, v), the sense that an outer loop must have.
  BodySketch::Loop Square() { return _Sketch.AddPolygon(_Plane, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}); }
  // One closed edge, clockwise by default as a hole must be; with iSide = 1 it serves as an outer
  // loop. Starting at 0.3 keeps its vertex away from the points where the circle touches lines
  // along u or v.
  BodySketch::Loop Hole(double iU, double iV, double iRadius, short iSide = -1) {
    return {_Sketch.AddArc(_Plane, {iU, iV}, iRadius, 0.3, 0.3 + ZIM2PI, iSide)};
  }
  /// A triangle, one of whose edges is on its face at the ends and rises by iGap in the middle.
  void SketchBulgingEdge(double iGap) {
    // The middle of a quadratic arc takes half of its middle pole and a quarter of each end, so a
    // pole at 2 * iGap lifts the curve by iGap. For 0.01 the pole is at height 0.02 and the curve
    // passes through (5, 0, 0.01).
    ZIMCurve* bulge = _Factory.CreateNurbsCurve({2, {0, 10}, {3, 3}}, {{0, 0, 0}, {5, 0, 2 * iGap}, {10, 0, 0}});
    ZIMEdge* edge = _Sketch.AddEdge({bulge, _Factory.CreatePLine({0, 0}, {10, 0}, _Plane)});
    _Sketch.AddFace(_Plane,
                    {{{edge}, _Sketch.AddLine(_Plane, {10, 0}, {5, 5}), _Sketch.AddLine(_Plane, {5, 5}, {0, 0})}});
  }
  // Gives the vertex a new macro point and leaves the curves of its edges where they were, so the
  // two drift apart by iHeight.
  void MoveVertex(ZIMVertex* ioVertex, double iHeight) {
    const ZIMMathPoint position = ioVertex->GetMathPoint() + ZIMMathVector(0, 0, iHeight);
    ioVertex->SetMacroPoint(_Factory.CreateMacroPoint({_Factory.CreateCartesianPoint(position)}));
  }
  void Restart() { _Sketch = BodySketch(&_Factory); }

  // Must stay the first member: the initialisers of the sketch and the plane use it, and members
  // are destroyed in reverse order.
  ZIMGeoFactory _Factory;
  BodySketch _Sketch{&_Factory};
  ZIMSurface* _Plane = _Factory.CreatePlane(ZIMMathPlane());
};

TEST_F(BodyChecker, RejectsAFlippedFace) {
  SketchBox();
  ExpectValid();
  ZIMShell* shell = _Sketch.GetShell();
  shell->SetOrientationAt(3, static_cast<short>(-shell->GetUse(3).orientation));
  ExpectOnly(kFlippedFace);
}

TEST_F(BodyChecker, RejectsAMissingFaceExceptInASkinWhenAsked) {
  _Sketch.AddFacesOf(ZIMCreateBox(&_Factory, 10, 10, 10));
  _Sketch.GetShell()->RemoveCell(_Sketch.GetShell()->GetFace(2));
  ExpectValid();
  ExpectOnly(kFreeBorder, false);
  // The same shell as the boundary of a solid: ExpectOnly allows free borders here, and the gap is
  // a fault all the same.
  _Sketch.MakeSolid();
  ExpectOnly(kFreeBorder);
}

TEST_F(BodyChecker, KnowsWhereTheMatterIs) {
  SketchBox(-1);
  ExpectOnly(kInsideOut);

  Restart();
  const ZIMBody* core =
      ZIMCreatePlacedCopy(ZIMCreateBox(&_Factory, 2, 2, 2), ZIMMathTransformation::Translation({4, 4, 4}));
  BodySketch cavity(&_Factory), lump(&_Factory);
  // The cavity uses the faces of the small box reversed, so that the matter lies round it; the
  // lump uses the same faces forwards.
  cavity.AddFacesOf(core, -1);
  lump.AddFacesOf(core);
  ZIMVolume* volume = SketchBox();
  volume->AddShell(cavity.GetShell(), ZIMLocation::kInner);
  // 10 * 10 * 10 less 2 * 2 * 2 for the cavity.
  ExpectValidSolid(_Sketch.GetBody(), 992);
  volume->RemoveShell(cavity.GetShell());
  // An inner shell whose faces look outwards claims matter inside the hole, which is the fault
  // expected next.
  volume->AddShell(lump.GetShell(), ZIMLocation::kInner);
  ExpectOnly(kInsideOut);
}

TEST_F(BodyChecker, MeasuresHowFarAnEdgeIsOffItsFace) {
  // The default tolerance lies between the two gaps tried here: 0.0008 passes, though the report
  // still gives it as the largest gap, and 0.01 fails until the tolerance is raised to 0.02.
  SketchBulgingEdge(0.0008);
  ExpectValid();
  EXPECT_NEAR(CheckBody(_Sketch.GetBody()).GetLargestGap(), 0.0008, 1e-5);
  Restart();
  SketchBulgingEdge(0.01);
  ExpectOnly(kEdgeOffFace);
  EXPECT_TRUE(CheckBody(_Sketch.GetBody(), {.allowFreeBorders = true, .tolerance = 0.02}).IsValid());
}

TEST_F(BodyChecker, RejectsAVertexOffItsEdge) {
  // The text expected below shows that index 3 is the corner (10, 10), which is not the fourth
  // corner of the polygon, so the test depends on the order of GetVertices.
  ZIMVertex* vertex = _Sketch.AddFace(_Plane, {Square()})->GetVertices()[3];
  MoveVertex(vertex, 0.01);
  ExpectOnly(kVertexOffEdge);
  const std::string text = CheckBody(_Sketch.GetBody(), {.allowFreeBorders = true}).GetText();
  EXPECT_NE(text.find("by 0.01 at (10, 10, 0.01)"), std::string::npos) << text;
}

TEST_F(BodyChecker, RejectsLoopsOpenInSpaceOrInParameters) {
  BodySketch::Loop loop = Square();
  loop.pop_back();
  _Sketch.AddFace(_Plane, {loop});
  ExpectOnly(kOpenLoop);

  // A band round a cylinder, without its seam.
  Restart();
  ZIMSurface* cylinder = _Factory.CreateCylinder({}, 1, 0, 5, 0, ZIM2PI);
  // Each circle closes in space but runs from one end of the u range to the other, so as a loop in
  // (u, v) it stays open. Has leaves room for faults of other kinds.
  _Sketch.AddFace(cylinder,
                  {{_Sketch.AddLine(cylinder, {0, 0}, {ZIM2PI, 0})}, {_Sketch.AddLine(cylinder, {ZIM2PI, 5}, {0, 5})}});
  EXPECT_TRUE(CheckBody(_Sketch.GetBody()).Has(kOpenLoop));
}

TEST_F(BodyChecker, RejectsWhatIsNotManifold) {
  const BodySketch::Loop square = Square();
  _Sketch.AddFace(_Plane, {square});
  // The triangle meets the square at (10, 10) and nowhere else, so the faces round that vertex are
  // not linked by an edge.
  _Sketch.AddFace(_Plane, {_Sketch.AddPolygon(_Plane, {{10, 10}, {20, 10}, {20, 20}})});
  ExpectOnly(kNonManifoldVertex);

  Restart();
  const BodySketch::Loop shared = Square();
  // Three faces on the same four edges, where a manifold edge joins two at most.
  for (int copy = 0; copy < 3; ++copy) _Sketch.AddFace(_Plane, {shared});
  ExpectOnly(kNonManifoldEdge);
}

TEST_F(BodyChecker, JudgesTheRegionThatLoopsBound) {
  using Loops = std::vector<BodySketch::Loop>;
  // The sliver between two arcs that touch at the origin, or cross just after it when the inner one is lowered.
  const auto horn = [&](double iTilt) -> Loops {
    // The inner arc starts at the origin for any tilt, since its start angle turns with its
    // centre. With 0 the centre is (0, 7) and both arcs are tangent there. With 0.03 it is about
    // (0.21, 6.997), so the arc dips to v = -0.003, below the outer one, and has to cross it on
    // the way up.
    const ZIMSurParam centre(7 * std::sin(iTilt), 7 * std::cos(iTilt));
    return {{_Sketch.AddArc(_Plane, {0, 10}, 10, -ZIMPIBY2, 0, 1),
             _Sketch.AddLine(_Plane, {10, 10}, centre + ZIMMathVector2D(7, 0)),
             _Sketch.AddArc(_Plane, centre, 7, -ZIMPIBY2 - iTilt, 0, -1)}};
  };
  const struct {
    const char* name;
    // A function, so that the edges are made after Restart and belong to the sketch being checked.
    std::function<Loops()> loops;
    // Empty when the face must pass.
    std::optional<ZIMBodyFaultKind> fault;
  } cases[] = {
      {"holes",
       [&] {
         return Loops{Square(), Hole(3, 3, 2), Hole(7, 7, 2)};
       },
       {}},
      {"hole that grazes the border",
       [&] {
         return Loops{Square(), Hole(5, 2, 2)};
       },
       {}},
      {"thin ring",
       [&] {
         // The ring is 10 - 9.992 = 0.008 wide on the right and 0.012 on the left, narrow but
         // nowhere closed.
         return Loops{Hole(0, 0, 10, 1), Hole(0.002, 0, 9.99)};
       },
       {}},
      {"cusp", [&] { return horn(0); }, {}},
      {"crossed cusp", [&] { return horn(0.03); }, kLoopsCross},
      {"hole 0.01 over the border",
       [&] {
         return Loops{Square(), Hole(5, 1.99, 2)};
       },
       kLoopsCross},
      {"holes that overlap by 0.01",
       [&] {
         // The centres are 3.99 apart and the radii add up to 4.
         return Loops{Square(), Hole(3, 5, 2), Hole(6.99, 5, 2)};
       },
       kLoopsCross},
      {"bow tie",
       [&] {
         // The second and fourth sides cross at (4.5, 5.4).
         return Loops{_Sketch.AddPolygon(_Plane, {{0, 0}, {9, 0}, {4, 6}, {5, 6}})};
       },
       kLoopsCross},
      {"hole outside",
       [&] {
         return Loops{Square(), Hole(20, 5, 2)};
       },
       kMisplacedHole},
      {"hole in a hole",
       [&] {
         // No loops cross and both holes have the right sense, so nesting alone gives the fault
         // away.
         return Loops{Square(), Hole(5, 5, 4), Hole(5, 5, 1)};
       },
       kMisplacedHole},
      {"clockwise outer loop", [&] { return Loops{Hole(0, 0, 5)}; }, kLoopSense},
      {"counter-clockwise hole",
       [&] {
         return Loops{Square(), Hole(5, 5, 2, 1)};
       },
       kLoopSense},
      {"no area",
       [&] {
         return Loops{_Sketch.AddPolygon(_Plane, {{0, 0}, {10, 0}})};
       },
       kDegenerateLoop},
      {"tiny edge",
       [&] {
         return Loops{_Sketch.AddPolygon(_Plane, {{0, 0}, {9, 0}, {9, 5e-4}, {0, 9}})};
       },
       kBadEdge},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Restart();
    _Sketch.AddFace(_Plane, row.loops());
    row.fault ? ExpectOnly(*row.fault) : ExpectValid();
  }
}

TEST_F(BodyChecker, RejectsAFaceThatWrapsOverItself) {
  ZIMSurface* cylinder = _Factory.CreateCylinder({}, 1, 0, 5, 0, ZIM2PI);
  // The circle spans u from -1 to 7, a width of 8 on a surface that closes after 2 pi, or about
  // 6.28.
  _Sketch.AddFace(cylinder, {{_Sketch.AddArc(cylinder, {3, 0}, 4, 0, ZIM2PI, 1)}});
  ExpectOnly(kOutsideSurface);
}

TEST_F(BodyChecker, ChecksWires) {
  ZIMBody* open = ZIMCreatePolyline(&_Factory, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  EXPECT_TRUE(IsValidOpenBody(open));
  EXPECT_TRUE(CheckBody(open).Has(kFreeBorder));
  EXPECT_TRUE(CheckBody(ZIMCreateProfileWire(&_Factory, ZIMProfile::Circle(0, 0, 1))).IsValid());

  ZIMWire* wire = _Sketch.GetBody()->CreateWire();
  const BodySketch::Loop square = Square();
  // Opposite sides of the square have no vertex in common, so the second use does not carry on
  // from the first.
  wire->AppendUses(std::vector{square[0], square[2]});
  _Sketch.GetBody()->ReplaceDomain(_Sketch.GetShell(), wire);
  ExpectOnly(kBrokenWire);
}

TEST_F(BodyChecker, ReportsHalfBuiltBodiesWithoutThrowing) {
  EXPECT_TRUE(CheckBody(nullptr).Has(kEmpty));
  ExpectOnly(kEmpty);
  ZIMFace* face = _Sketch.AddFace(_Plane, {Square()});
  // A plane of the same shape but another object: the edges have their curves on _Plane and none
  // on this one.
  face->SetSurface(_Factory.CreatePlane(ZIMMathPlane()), 1);
  ExpectOnly(kIncomplete);
  // Puts the right surface back, so that the bare edge added next is the one thing incomplete.
  face->SetSurface(_Plane, 1);
  face->AddEdge(_Sketch.GetBody()->CreateEdge(), 1, nullptr);
  ExpectOnly(kIncomplete);
}

TEST_F(BodyChecker, SnapshotAndLeakCheckNoticeChanges) {
  ZIMFace* face = _Sketch.AddFace(_Plane, {Square()});
  const BodySnapshot snapshot(_Sketch.GetBody());
  const FactoryLeakCheck leaks(&_Factory);
  ZIMBody* box = ZIMCreateBox(&_Factory, 1, 1, 1);
  EXPECT_FALSE(leaks.IsClean());
  _Factory.Remove(box, ZIMRemoveMode::kWithDependencies);
  EXPECT_TRUE(leaks.IsClean());

  face->Invert();
  EXPECT_FALSE(snapshot.IsUnchanged());
  face->Invert();
  EXPECT_TRUE(snapshot.IsUnchanged());
  // Changes neither the face nor its loops, just the points behind one vertex, so the snapshot has
  // to look that deep.
  face->GetVertices()[1]->GetMacroPoint()->SetPoints({_Factory.CreateCartesianPoint({0, 0, 1e-6})});
  EXPECT_FALSE(snapshot.IsUnchanged());
}

}  // namespace
