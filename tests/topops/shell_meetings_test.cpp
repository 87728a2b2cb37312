/*
 * Shells, wires and skins are made to meet in positions whose result is known by hand, and the
 * operators and checkers are held to those lengths, areas, counts and verdicts. Most tests run a
 * table of rows, building the bodies from one factory that the fixture owns, then running an
 * operator and measuring its result. The intersection tests also look at the records left on the
 * edges and vertices found, which must tie them to both inputs. The checker tests work the other
 * way, on bodies built with a known fault or with none.
 */
#include <gtest/gtest.h>

#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMNurbsSurface.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMMathAxis.h"
#include "math/quadrature.h"
#include "support/body_checks.h"
#include "support/sample_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMBodyChecker.h"
#include "topology/ZIMCuttingScope.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/measures.h"
#include "topops/ZIMChecker.h"
#include "topops/ZIMSkinExtrapol.h"
#include "topops/ZIMTopTouchDownSkin.h"
#include "topops/body_builders.h"

namespace {

class ShellMeetings : public testing::Test {
 protected:
  ZIMBody* Box(const ZIMMathPoint& iLow, const ZIMMathVector& iSize) {
    return ZIMCreatePlacedCopy(ZIMCreateBox(&_Factory, iSize[0], iSize[1], iSize[2]),
                               ZIMMathTransformation::Translation(iLow.AsVector()));
  }
  ZIMBody* Rod(const ZIMMathAxis& iAxes, double iRadius, double iLength) {
    return ZIMCreatePlacedCopy(ZIMCreatePrism(&_Factory, ZIMProfile::Circle(0, 0, iRadius), iLength),
                               ZIMMathTransformation::Placement(iAxes));
  }
  // Domains are numbered from 1. The two solids are put side by side without being united, so
  // their faces may cross within one body.
  ZIMBody* Both(ZIMBody* iFirst, ZIMBody* iSecond) {
    ZIMBody* both = _Factory.CreateBody();
    for (ZIMBody* body : {iFirst, iSecond}) both->AddDomain(body->GetDomain(1));
    return both;
  }

  ZIMGeoFactory _Factory;
};

/// The edge and its ends have records in the shell, and the edge is on a face of it all along.
void ExpectRecordedOn(const ZIMEdge* iEdge, const ZIMBody* iBody) {
  EXPECT_TRUE(iEdge->GetStartVertex()->LiesOn(iBody) && iEdge->GetEndVertex()->LiesOn(iBody));
  int nbRecords = 0;
  for (const ZIMCutting* record : iEdge->GetGuestCuttings()) {
    if (!record->GetHost()->IsInBody(iBody)) continue;
    // An edge that runs inside a face has one record, on that face, which counts double. An edge
    // that runs along an edge of the shell has a record on it for each of the two faces there.
    // Either way the sum is 2.
    nbRecords += record->GetHost()->GetDimension() == kFaceDimension ? 2 : 1;
    const ZIMPCurve* pcurve = iEdge->GetPCurve(record->GetContext());
    // A failed assertion here leaves this helper only; the calling test goes on with its next
    // edge.
    ASSERT_TRUE(pcurve);
    for (double ratio : {0.0, 0.3, 0.7, 1.0}) {
      const ZIMCrvParam param(ratio, iEdge->GetLimits());
      // The curve and the p-curve may run at different paces, so the parameter is converted before
      // the two points are compared.
      const ZIMCrvParam onFace = iEdge->GetCurve()->GetEquivalentParam(param, iEdge->GetCurve(), pcurve);
      EXPECT_LT(pcurve->EvalPoint(onFace).DistanceTo(iEdge->EvalPoint(param)), 1e-4);
    }
  }
  EXPECT_EQ(nbRecords, 2) << "once in a face, or once for each face of an edge";
}

TEST_F(ShellMeetings, ShellsMeetInChainsThatAreRecordedOnBoth) {
  // The curve lies on the cylinder of radius 12, at height sqrt(900 - y * y) with y = 12
  // sin(iAngle). Its speed joins the 12 of the circle with the rate at which that height changes.
  const auto saddleSpeed = [](double iAngle) {
    const double y = 12 * std::sin(iAngle);
    return std::hypot(12, y * 12 * std::cos(iAngle) / std::sqrt(900 - y * y));
  };
  const ZIMMathAxis alongX({-50, 0, 0}, {0, 1, 0}, {0, 0, 1});
  // Lengths by hand: the corners overlap in a block of 4 by 3 by 2, and the chain runs along each
  // of these lengths twice, 18. The overhanging box covers 4 by 3 of the top, so 14. The ball's
  // centre is 2 from the face, which leaves a circle of radius sqrt(5). In the last row one box
  // lies within the other: the solids overlap, but their shells never meet.
  const struct {
    const char* name;
    ZIMBody *first, *second;
    int nbClosedChains;  // 0 where the chains branch
    double length;
  } cases[] = {
      {"crossing cylinders", Rod(alongX, 30, 100), Rod(ZIMMathAxis({0, 0, -60}), 12, 120), 2,
       2 * IntegrateAdaptive(saddleSpeed, 0, ZIM2PI)},
      {"rod through a box", Box({0, 0, 0}, {10, 10, 10}), Rod(ZIMMathAxis({5, 5, -5}), 2, 20), 2, 8 * ZIMPI},
      {"ball in a face", Box({-5, -9, -9}, {10, 7, 18}),
       ZIMCreateRevolve(&_Factory, {{0, -3}, ZIMProfile::Arc(3, 0), {0, 3}}), 1, ZIM2PI * std::sqrt(5)},
      {"corner in corner", Box({0, 0, 0}, {10, 10, 10}), Box({6, 7, 8}, {10, 10, 10}), 1, 18},
      {"standing on the top", Box({0, 0, 0}, {10, 10, 10}), Box({2, 2, 10}, {3, 4, 5}), 1, 14},
      {"overhanging the top", Box({0, 0, 0}, {10, 10, 10}), Box({6, 0, 10}, {10, 3, 5}), 1, 14},
      {"apart", Box({0, 0, 0}, {10, 10, 10}), Box({2, 2, 2}, {3, 3, 3}), 0, 0},
  };
  for (const auto& [name, first, second, nbChains, length] : cases) {
    SCOPED_TRACE(name);
    const BodySnapshot firstBefore(first);
    const BodySnapshot secondBefore(second);
    const ZIMCuttingScope scope(&_Factory);
    ZIMTopologicalOperator services(&_Factory, {}, _Factory.CreateBody());
    // Counted after the operator has got its body, so that the comparison below covers just what
    // XShellsAndClean leaves behind. That call goes before IntersectShells, whose results stay in
    // the factory.
    const int nbObjects = _Factory.GetNbObjects();
    EXPECT_EQ(XShellsAndClean(first->GetFirstShell(), second->GetFirstShell(), first, second, &services), length > 0);
    EXPECT_EQ(_Factory.GetNbObjects(), nbObjects);

    std::vector<ZIMScar> scars;
    const ZIMBody* wires =
        services.IntersectShells(first->GetFirstShell(), second->GetFirstShell(), first, second, scars);
    // No body at all is returned when the shells do not meet, rather than an empty one.
    ASSERT_EQ(wires != nullptr, length > 0);
    EXPECT_EQ(std::ssize(scars), nbChains);
    for (const ZIMScar& scar : scars) {
      // Closed chains begin and end at the same vertex object, not just at the same point.
      EXPECT_EQ(scar.startVertex, scar.endVertex);
      for (const ZIMEdge* edge : scar.edges) {
        ExpectRecordedOn(edge, first);
        ExpectRecordedOn(edge, second);
      }
    }
    // The total length catches a stretch that is missing or found twice, which the number of
    // chains alone would not show.
    EXPECT_NEAR(wires ? ComputeLength(wires) : 0, length, 1e-4);
    EXPECT_TRUE(firstBefore.IsUnchanged() && secondBefore.IsUnchanged());
  }
}

TEST_F(ShellMeetings, WireMeetsShellInPointsAndOverlaps) {
  ZIMBody* box = Box({0, 0, 0}, {10, 10, 10});
  // The path enters through the side at (0, 5, 5), climbs inside to the top at (5, 5, 10), then
  // runs along the top and leaves it at (10, 5, 10). That makes one lone point and one overlap of
  // length 5, with three vertices in total.
  ZIMBody* path = ZIMCreatePolyline(&_Factory, {{-5, 5, 5}, {5, 5, 5}, {5, 5, 10}, {15, 5, 10}});
  ZIMTopologicalOperator services(&_Factory, {}, _Factory.CreateBody());
  const ZIMBody* met =
      services.IntersectWireShell(ZIMCast<ZIMWire>(path->GetDomain(1)), box->GetFirstShell(), path, box);
  ASSERT_TRUE(met);
  EXPECT_EQ(met->GetNbDomains(), 2);
  EXPECT_NEAR(ComputeLength(met), 5, 1e-9);
  ASSERT_EQ(met->GetVertices().Size(), 3);
  for (const ZIMVertex* vertex : met->GetVertices()) EXPECT_TRUE(vertex->LiesOn(box) && vertex->LiesOn(path));
  EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&_Factory), 0);
}

TEST_F(ShellMeetings, TouchDownFindsTheBorderOfASkinThatRestsOnAShell) {
  ZIMBody* box = Box({0, 0, 0}, {10, 10, 10});
  // The third row has the same gap of 0.004 as the second but no tolerance to bridge it, so it
  // finds no border.
  for (const auto& [height, tolerance, nbGroups] : {std::tuple(10.0, 0.0, 1), {10.004, 0.01, 1}, {10.004, 0.0, 0}}) {
    // The sum differs from row to row, 10, 10.014 and 10.004, and so tells which one failed.
    SCOPED_TRACE(height + tolerance);
    ZIMBody* rod = Rod(ZIMMathAxis({5, 5, height}), 2, 5);
    const ZIMListPtrZIMFace faces = rod->GetFaces();
    // The face left out is the one towards the box, so the cap rests on it with an open rim.
    ZIMBody* cap = ZIMCreateOpenShell(rod, {faces[1], faces[2], faces[4]});
    const ZIMCuttingScope scope(&_Factory);
    const auto touchDown =
        ZIMCreateTouchDownSkin(&_Factory, {}, _Factory.CreateBody(), box->GetFirstShell(), cap, cap->GetFirstShell());
    touchDown->SetTolerance(tolerance);
    touchDown->Run();
    std::vector<ZIMListPtrZIMEdge> groups;
    touchDown->GetResult(groups);
    ASSERT_EQ(std::ssize(groups), nbGroups);
    if (groups.empty()) continue;
    ASSERT_EQ(groups[0].Size(), 2);
    // The flag is expected just where a real gap was bridged, not where the rim lies exactly on
    // the face.
    EXPECT_EQ(touchDown->GetToleranceFlag() != 0, height > 10);
    for (const ZIMEdge* edge : groups[0]) {
      // The rim is 4 pi long and comes as two halves.
      EXPECT_NEAR(edge->GetLength(), ZIM2PI, 1e-9);
      EXPECT_TRUE(edge->LiesOn(box) && edge->LiesOn(cap));
    }
  }
}

TEST_F(ShellMeetings, CheckersFindFacesThatCross) {
  ZIMBody* box = Box({0, 0, 0}, {10, 10, 10});
  // The rod sinks in by 0.01 and the ball by 0.1, the latter within a face and clear of its edges.
  // A box that merely stands on the top counts as crossing too. The last rod is 2.12 from the
  // nearest upright edge with a radius of 2, so it stays clear although the bounding boxes
  // overlap.
  const std::pair<ZIMBody*, bool> others[] = {
      {Box({6, 7, 8}, {10, 10, 10}), true},
      {Rod(ZIMMathAxis({5, 5, 9.99}), 2, 5), true},
      {Box({2, 2, 10}, {3, 4, 5}), true},
      {ZIMCreatePlacedCopy(ZIMCreateRevolve(&_Factory, {{0, -3}, ZIMProfile::Arc(3, 0), {0, 3}}),
                           ZIMMathTransformation::Translation({5, 12.9, 5})),
       true},
      {Rod(ZIMMathAxis({11.5, 11.5, 0}), 2, 5), false},
  };
  for (const auto& [other, crosses] : others) {
    ZIMBody* both = Both(box, other);
    EXPECT_EQ(CheckBody(both).Has(ZIMBodyFaultKind::kFacesCross), crosses) << CheckBody(both);
    const auto checker = ZIMCreateShellIntersectionChecker(&_Factory, {}, both);
    checker->Run();
    EXPECT_EQ(checker->GetLogicalResult(), crosses);
  }
}

TEST_F(ShellMeetings, CheckerFindsAFaceThatCrossesItselfOrFolds) {
  // These are the poles of cubic sections. The first curve passes twice through (5, 3.75). The
  // second stays on one line but turns back on it midway. The third has its sides close together,
  // yet its x grows steadily from 0 to 1, so it never meets itself.
  const std::vector<ZIMMathPoint2D> looped{{0, 0}, {30, 20}, {-20, 20}, {10, 0}};
  const std::vector<ZIMMathPoint2D> folded{{0, 0}, {30, 0}, {-15, 0}, {12, 0}};
  const std::vector<ZIMMathPoint2D> hairpin{{0, 0}, {0, 30}, {1, 30}, {1, 0}};
  for (const auto& [section, isSound] : {std::pair(looped, false), {folded, false}, {hairpin, true}}) {
    std::vector<ZIMMathPoint> poles;
    for (const ZIMMathPoint2D& pole : section)
      poles.insert(poles.end(), {{pole[0], pole[1], 0}, {pole[0], pole[1], 10}});
    ZIMSurface* surface =
        _Factory.CreateNurbsSurface(ZIMKnotVector::Clamped(3, {0, 40}), ZIMKnotVector::Clamped(1, {0, 10}), poles);
    const ZIMBodyCheckReport report =
        CheckBody(ZIMCreateSheet(surface, surface->GetLimits()), {.allowFreeBorders = true});
    EXPECT_EQ(report.Has(ZIMBodyFaultKind::kFaceCrossesItself), !isSound) << report;
  }
}

TEST_F(ShellMeetings, BoundaryCheckerTellsHowTheLoopsOfAFaceMeet) {
  ZIMSurface* plane = _Factory.CreatePlane(ZIMMathPlane());
  // The limits read as low corner, then high corner, against an outer square of side 10. The first
  // hole lies well inside, the second reaches past x = 10, and the third has a side on it.
  const std::pair<ZIMSurLimits, int> holes[] = {
      {{2, 2, 4, 4}, 0}, {{8, 2, 12, 4}, kCrossing}, {{8, 2, 10, 4}, kOverlapping}};
  for (const auto& [hole, kind] : holes) {
    ZIMBody* body = _Factory.CreateBody();
    ZIMFace* face = body->CopyFace(ZIMCreateSheet(plane, {0, 0, 10, 10})->GetFaces().First());
    // The hole starts as a sheet of its own, and its first loop is then handed to the face as an
    // inner one.
    face->AddLoop(body->CopyFace(ZIMCreateSheet(plane, hole)->GetFaces().First())->GetLoop(1), ZIMLocation::kInner);
    const auto checker = ZIMCreateFaceBoundaryIntersectionChecker(&_Factory, {}, body);
    checker->SetFaceToCheck(face);
    checker->SetDiagnosisMode(true);
    checker->Run();
    int worst = 0;
    // One pair of loops can give several findings, so the highest kind is kept; 0 stands for none.
    for (const ZIMCheckDiagnosis& diagnosis : checker->GetDiagnoses()) worst = std::max(worst, diagnosis.kind);
    EXPECT_EQ(worst, kind);
  }
}

TEST_F(ShellMeetings, BoundaryCheckerStopsAtItsFirstFindingUnlessAskedForAll) {
  // Two faces whose holes each cross the outer loop twice: once the first meeting is found, the check tries no other
  // pair, of that face or the next.
  ZIMSurface* plane = _Factory.CreatePlane(ZIMMathPlane());
  ZIMBody* body = _Factory.CreateBody();
  ZIMShell* shell = body->CreateShell();
  for (const double x : {0.0, 20.0}) {
    ZIMFace* face = body->CopyFace(ZIMCreateSheet(plane, {x, 0, x + 10, 10})->GetFaces().First());
    face->AddLoop(body->CopyFace(ZIMCreateSheet(plane, {x + 8, 2, x + 12, 4})->GetFaces().First())->GetLoop(1),
                  ZIMLocation::kInner);
    shell->AddCell(face);
  }
  body->AddDomain(shell);
  // Each hole spans x + 8 to x + 12 and crosses the outer side x + 10 at y = 2 and at y = 4. Two
  // faces thus give 4 findings. No face is set on the checker, so the whole body is checked.
  for (const auto& [findsAll, nbDiagnoses] : {std::pair(false, 1), {true, 4}}) {
    const auto checker = ZIMCreateFaceBoundaryIntersectionChecker(&_Factory, {}, body);
    checker->SetDiagnosisMode(findsAll);
    checker->Run();
    EXPECT_TRUE(checker->GetLogicalResult());
    EXPECT_EQ(checker->GetDiagnoses().size(), nbDiagnoses) << findsAll;
  }
}

TEST_F(ShellMeetings, BoundaryCheckerTellsHowTheLoopsOfAFaceOfFewEdgesMeet) {
  // A disc with a round hole, each loop one closed edge: their edges share a vertex only where the hole begins at the
  // disc's vertex, and the pair is then passed by.
  struct Row {
    ZIMSurParam center;
    double radius;
    int kind;
  };
  // The disc has radius 2 and its vertex at (2, 0), where the arc begins. The first hole spans x
  // from -0.5 to 1.5 and stays inside. The second spans 1 to 5 and crosses. The third begins at
  // (2, 0) and touches the disc there, which goes unreported because pairs with a common vertex
  // are not tried.
  const Row rows[] = {{{0.5, 0}, 1, 0}, {{3, 0}, 2, kCrossing}, {{1, 0}, 1, 0}};
  for (const Row& row : rows) {
    BodySketch sketch(&_Factory);
    ZIMSurface* plane = _Factory.CreatePlane(ZIMMathPlane());
    ZIMFace* face = sketch.AddFace(plane, {{sketch.AddArc(plane, {0, 0}, 2, 0, ZIM2PI, 1)},
                                           {sketch.AddArc(plane, row.center, row.radius, 0, ZIM2PI, -1)}});
    const auto checker = ZIMCreateFaceBoundaryIntersectionChecker(&_Factory, {}, sketch.GetBody());
    checker->SetFaceToCheck(face);
    checker->SetTriesEdgesSharingAVertex(false);
    checker->SetDiagnosisMode(true);
    checker->Run();
    int worst = 0;
    for (const ZIMCheckDiagnosis& diagnosis : checker->GetDiagnoses()) worst = std::max(worst, diagnosis.kind);
    EXPECT_EQ(worst, row.kind) << row.center.GetParamU() << ", " << row.radius;
  }
}

TEST_F(ShellMeetings, BoundaryCheckerHoldsTheUsesOfAFaceToItsSurface) {
  // A triangle and a disc, whose every two edges share a vertex, and a square, whose opposite edges share none, moved
  // onto a plane that their p-curves are not on: the check raises what the face's border does, whether or not it
  // passes by the pairs of edges that share a vertex.
  ZIMSurface* plane = _Factory.CreatePlane(ZIMMathPlane({0, 0, 5}, {0, 0, 1}));
  ZIMBody* tetrahedron = ZIMCreatePolyhedron(&_Factory, {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}},
                                             {{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {1, 4, 3}});
  const std::pair<ZIMBody*, int> solids[] = {{tetrahedron, 3},
                                             {ZIMCreatePrism(&_Factory, ZIMProfile::Circle(0, 0, 2), 3), 3},
                                             {ZIMCreateBox(&_Factory, 4, 4, 4), 4}};
  for (const auto& [solid, nbUses] : solids) {
    const ZIMFace* source = nullptr;
    for (const ZIMFace* each : solid->GetFaces()) {
      // Takes the first face whose border is short enough. For the prism on a circle the limit of
      // 3 passes over the walls, with four edges, and picks an end.
      if (!source && each->GetLoop(1)->GetNbCells() <= nbUses) source = each;
    }
    ASSERT_TRUE(source);
    for (const bool triesEdgesSharingAVertex : {true, false}) {
      ZIMBody* body = _Factory.CreateBody();
      ZIMFace* face = body->CreateFace();
      face->SetSurface(plane, 1);
      // The loop comes with the p-curves it had on its source face, while the face now has the
      // plane at z = 5 as its surface.
      face->AddLoop(body->CopyFace(source)->GetLoop(1));
      const auto checker = ZIMCreateFaceBoundaryIntersectionChecker(&_Factory, {}, body);
      checker->SetFaceToCheck(face);
      checker->SetTriesEdgesSharingAVertex(triesEdgesSharingAVertex);
      bool isBadTopology = false;
      try {
        checker->Run();
      } catch (const ZIMError& error) {
        // Only this message counts. Another ZIMError leaves the flag false and fails the
        // expectation below.
        isBadTopology = error.GetMsgId() == "TopOpIntBadTopology";
      }
      EXPECT_TRUE(isBadTopology) << source->GetLoop(1)->GetNbCells() << " uses, " << triesEdgesSharingAVertex;
    }
  }
}

TEST_F(ShellMeetings, SkinsGrowBeyondTheirFreeEdges) {
  ZIMBody* box = Box({0, 0, 0}, {10, 20, 30});
  ZIMBody* rod = Rod(ZIMMathAxis(), 5, 10);
  const auto all = [](const ZIMMathPoint&) { return true; };
  // Free edges move out by 2. The 10 by 20 rectangle becomes 14 by 24, or 10 by 22 when only the
  // side at y = 0 is taken. The two faces stay joined at their common edge, so each grows by 2 in
  // length and 4 in width. The disc's radius goes from 5 to 7, and the tube's length from 10 to
  // 14.
  const struct {
    const char* name;
    ZIMBody* skin;
    std::function<bool(const ZIMMathPoint&)> takesEdge;
    double area;
  } cases[] = {
      {"rectangle", ZIMCreateOpenShell(box, {box->GetFaces()[6]}), all, 14 * 24},
      {"one side of it", ZIMCreateOpenShell(box, {box->GetFaces()[6]}),
       [](const ZIMMathPoint& iMiddle) { return iMiddle[1] == 0; }, 10 * 22},
      {"two faces at an edge", ZIMCreateOpenShell(box, {box->GetFaces()[1], box->GetFaces()[6]}), all,
       14 * 22 + 14 * 32},
      {"disc", ZIMCreateOpenShell(rod, {rod->GetFaces()[4]}), all, 49 * ZIMPI},
      {"tube", ZIMCreateOpenShell(rod, {rod->GetFaces()[1], rod->GetFaces()[2]}), all, 140 * ZIMPI},
  };
  for (const auto& [name, skin, takesEdge, area] : cases) {
    SCOPED_TRACE(name);
    const BodySnapshot before(skin);
    const auto extrapolation = ZIMCreateSkinExtrapol(&_Factory, {}, skin);
    for (ZIMEdge* edge : skin->GetEdges()) {
      // An edge with a single user in the skin is free. One between two faces has two and must not
      // be appended.
      if (edge->GetUsers(skin).size() == 1 && takesEdge(edge->EvalPoint(ZIMCrvParam(0.5, edge->GetLimits()))))
        extrapolation->Append({edge}, 2);
    }
    extrapolation->Run();
    EXPECT_NEAR(ComputeArea(extrapolation->GetResult()), area, 0.005);
    EXPECT_TRUE(before.IsUnchanged());
  }
  // Each edge of the closed box lies between two faces, so there is nothing to grow from. Append
  // accepts the edge, and the error comes from Run.
  const auto closed = ZIMCreateSkinExtrapol(&_Factory, {}, box);
  closed->Append({box->GetEdges().First()}, 2);
  EXPECT_THROW(closed->Run(), ZIMTopObjInputError);
}

}  // namespace
