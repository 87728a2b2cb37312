// Hybrid connections between two corners of a cube of side 10: edges and spines on its top face, a widened line and
// the strip swept from it across two faces, and the quintic shell swept along the sum of the faces' matter normals.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMSurface.h"
#include "geometry/ZIMTabulatedCylinder.h"
#include "relimitation/operator/hybrid_fillet_shells.h"
#include "support/body_checks.h"
#include "support/relimitation_sections.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

// Connects pairs of cube corners through the functions of hybrid_fillet_shells.h, and compares the
// resulting edges, curves and shells with geometry that can be read off the cube. The fixture
// looks up vertices, edges and faces by their coordinates and turns them into contacts, which most
// of the calls take as their two ends. What the calls create goes into a separate body, while the
// cube supplies the supports and must come out of each test as a valid solid of volume 1000.
// Refused requests show up either as a null result or as a ZIMError, whose message key is then
// compared.
constexpr double kTolerance = 1e-6;

// Returns an empty string when the call throws nothing, so comparing with a key also fails if the
// expected error is missing. Exceptions other than ZIMError pass through.
std::string KeyOf(const std::function<void()>& iCall) {
  try {
    iCall();
  } catch (const ZIMError& error) {
    return std::string(error.GetMsgId());
  }
  return {};
}

class HybridFilletShellsTest : public testing::Test {
 protected:
  HybridFilletShellsTest() : _Cube(ZIMCreateBox(&_Factory, 10, 10, 10)), _Creation(_Factory.CreateBody()) {}
  // Runs after each test, so a call that altered the cube fails the test that made it, even where
  // the test itself looks only at the created body.
  ~HybridFilletShellsTest() override { ExpectValidSolid(_Cube, 1000); }

  // Gives null when no corner lies within the tolerance, so the points passed here have to be
  // corners of the cube, with coordinates 0 or 10.
  ZIMVertex* VertexAt(const ZIMMathPoint& iPoint) const {
    for (ZIMVertex* vertex : _Cube->GetVertices())
      if (vertex->GetMathPoint().DistanceTo(iPoint) < kTolerance) return vertex;
    return nullptr;
  }
  // The order of the two points does not matter: an edge is accepted in either sense, so its own
  // start need not be the first point.
  ZIMEdge* EdgeBetween(const ZIMMathPoint& iA, const ZIMMathPoint& iB) const {
    const ZIMVertex* a = VertexAt(iA);
    const ZIMVertex* b = VertexAt(iB);
    for (ZIMEdge* edge : _Cube->GetEdges())
      if ((edge->GetStartVertex() == a && edge->GetEndVertex() == b) ||
          (edge->GetStartVertex() == b && edge->GetEndVertex() == a))
        return edge;
    return nullptr;
  }
  // The tests pass the middle of a face, such as (5, 5, 10) for the top, because a point on an
  // edge would lie on two faces and leave the choice open.
  ZIMFace* FaceThrough(const ZIMMathPoint& iPoint) const { return FindFaceThrough(_Cube, iPoint, kTolerance); }
  /// The contact of a track on the face that leaves it at the corner, through the cube's edge to the other point.
  ZIMSupContact ContactAt(const ZIMMathPoint& iCorner, const ZIMMathPoint& iAlongEdge, ZIMFace* iFace) const {
    // The two points must be the ends of one cube edge, and that edge has to bound the given face.
    // The corner becomes the contact's end vertex and the edge the cell through which the track
    // leaves, which is the link edge that the directions are later taken from.
    return ZIMSupContact(VertexAt(iCorner), EdgeBetween(iCorner, iAlongEdge), nullptr, iFace, kContactOnBorder);
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMBody* _Cube;
  ZIMBody* _Creation;
};

TEST_F(HybridFilletShellsTest, MacroPointsOfCornersAreAsFarApartAsTheCorners) {
  double distance = 0;
  // Starts as true so that the first call has to write false; the second call then has to turn it
  // back.
  bool isShared = true;
  ComputeMacroPointsDistance(VertexAt({0, 0, 10}), VertexAt({10, 0, 10}), distance, isShared);
  EXPECT_NEAR(distance, 10, kTolerance);
  EXPECT_FALSE(isShared);
  // The same vertex at both ends shares its macro point, so the distance is exactly 0 and is
  // compared without a tolerance.
  ComputeMacroPointsDistance(VertexAt({0, 0, 10}), VertexAt({0, 0, 10}), distance, isShared);
  EXPECT_EQ(distance, 0);
  EXPECT_TRUE(isShared);
}

TEST_F(HybridFilletShellsTest, PlaneDirectionsFollowTheLinkEdgesAndStayXWithoutOne) {
  ZIMFace* top = FaceThrough({5, 5, 10});
  // A contact through the edge along x, and one that leaves through its corner: it has no link edge.
  const ZIMSupContact alongX = ContactAt({0, 0, 10}, {10, 0, 10}, top);
  ZIMVertex* corner = VertexAt({10, 10, 10});
  const ZIMSupContact atCorner(corner, corner, nullptr, top, kContactOnBorder);
  struct Case {
    bool isEdgeFirst;
    ZIMMathVector tangentA, tangentB, expectedA, expectedB;
  };
  // On the first side the link edge's direction is turned to agree with the tangent: (1, 1, 0)
  // gives (1, 0, 0), since their product is 1. On the second side it is turned against the
  // tangent, so (1, 0, 0) gives (-1, 0, 0) in the last row. The side without a link edge yields x
  // whatever its tangent: (-1, 0, 0) still gives (1, 0, 0).
  const Case cases[] = {
      {true, {-1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {1, 0, 0}},
      {true, {1, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {1, 0, 0}},
      {false, {-1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    ZIMMathVector first, second;
    PlaneDirection(&_Config, c.isEdgeFirst ? alongX : atCorner, c.isEdgeFirst ? atCorner : alongX, c.tangentA,
                   c.tangentB, top, top, first, second);
    EXPECT_NEAR((first - c.expectedA).Norm(), 0, kTolerance) << c.tangentA;
    EXPECT_NEAR((second - c.expectedB).Norm(), 0, kTolerance) << c.tangentB;
  }
}

TEST_F(HybridFilletShellsTest, StraightEdgeAcrossTheTopFaceAndNoneForAnotherMode) {
  ZIMFace* top = FaceThrough({5, 5, 10});
  const ZIMSupContact a = ContactAt({0, 0, 10}, {10, 0, 10}, top);
  const ZIMSupContact b = ContactAt({10, 10, 10}, {0, 10, 10}, top);
  const ZIMMathVector none;

  // Counting the factory's objects around the call shows that an unknown mode creates nothing at
  // all, not even a curve left behind without an edge.
  const int before = _Factory.GetNbObjects();
  ZIMPCurve* pcurve = nullptr;
  EXPECT_EQ(CreateHybFilletEdge(&_Config, none, none, nullptr, nullptr, a, b, top, top, _Creation, 3, pcurve), nullptr);
  EXPECT_EQ(pcurve, nullptr);
  EXPECT_EQ(_Factory.GetNbObjects(), before);

  ZIMEdge* edge =
      CreateHybFilletEdge(&_Config, none, none, nullptr, nullptr, a, b, top, top, _Creation, kHybridStraight, pcurve);
  ASSERT_NE(edge, nullptr);
  ASSERT_NE(ZIMCast<ZIMPLine>(pcurve), nullptr);
  EXPECT_EQ(pcurve->GetSurface(), top->GetSurface());
  EXPECT_EQ(edge->GetStartVertex(), a.GetEndVertex());
  EXPECT_EQ(edge->GetEndVertex(), b.GetEndVertex());
  // The corners (0, 0, 10) and (10, 10, 10) are opposite on the top face, so the edge is its
  // diagonal, about 14.14 long, with the middle of the face halfway along.
  EXPECT_NEAR(edge->GetLength(), 10 * std::sqrt(2.0), kTolerance);
  EXPECT_NEAR(edge->EvalPoint(ZIMCrvParam(0.5, edge->GetLimits())).DistanceTo({5, 5, 10}), 0, kTolerance);
}

TEST_F(HybridFilletShellsTest, SpineIsStraightBetweenParallelEndsAndElseLeavesAlongTheLinkEdges) {
  ZIMFace* top = FaceThrough({5, 5, 10});
  struct Case {
    ZIMMathPoint a, alongA, b, alongB;
    bool isStraight;
  };
  // The straight case joins the same two corners as the bent ones; just the link edge at (0, 0,
  // 10) differs. In the bent cases both link edges lead to the corner (0, 10, 10), one along y and
  // one along x.
  const std::vector<Case> cases = {
      // Both link edges run along x.
      {{0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}, true},
      // One along y, the other along x; and the same with the ends exchanged.
      {{0, 0, 10}, {0, 10, 10}, {10, 10, 10}, {0, 10, 10}, false},
      {{10, 10, 10}, {0, 10, 10}, {0, 0, 10}, {0, 10, 10}, false},
  };
  for (const Case& test : cases) {
    const ZIMSupContact a = ContactAt(test.a, test.alongA, top);
    const ZIMSupContact b = ContactAt(test.b, test.alongB, top);
    const ZIMMathVector none;
    ZIMPCurve* pcurve = nullptr;
    ZIMEdge* edge =
        CreateHybFilletEdge(&_Config, none, none, nullptr, nullptr, a, b, top, top, _Creation, kHybridSpine, pcurve);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(ZIMCast<ZIMPLine>(pcurve) != nullptr, test.isStraight);
    EXPECT_EQ(ZIMCast<ZIMPNurbs>(pcurve) != nullptr, !test.isStraight);
    // The spine runs from A to B, and is tangent there to the link edges.
    const ZIMCrvLimits limits = pcurve->GetLimits();
    const ZIMCrvEvalLocal start = pcurve->Eval(limits.GetLow(), ZIMCrvEvalCommand::EvalFirstDerivative);
    const ZIMCrvEvalLocal end = pcurve->Eval(limits.GetHigh(), ZIMCrvEvalCommand::EvalFirstDerivative);
    EXPECT_NEAR(start.GetPoint().DistanceTo(test.a), 0, kTolerance);
    EXPECT_NEAR(end.GetPoint().DistanceTo(test.b), 0, kTolerance);
    // The straight spine is the diagonal of the face, which is not parallel to its link edges
    // along x, so the tangency checks below hold for the bent spines only.
    if (test.isStraight) continue;
    // A zero cross product accepts both senses along the link edge; what is checked is the line of
    // the tangent, not which way it points.
    EXPECT_NEAR(Cross(start.GetFirstDeriv().Normalized(), (test.alongA - test.a).Normalized()).Norm(), 0, kTolerance);
    EXPECT_NEAR(Cross(end.GetFirstDeriv().Normalized(), (test.alongB - test.b).Normalized()).Norm(), 0, kTolerance);
    // Leaving along the edges pulls the spine towards their common corner, so its middle must stay
    // clear of (5, 5, 10), where the straight diagonal would pass.
    EXPECT_GT(edge->EvalPoint(ZIMCrvParam(0.5, edge->GetLimits())).DistanceTo({5, 5, 10}), 1);
  }
}

TEST_F(HybridFilletShellsTest, CurveAcrossTwoFacesIsAWidenedLineSweptAcrossTheChord) {
  ZIMFace* top = FaceThrough({5, 5, 10});
  ZIMFace* front = FaceThrough({5, 0, 5});
  const ZIMSupContact a = ContactAt({0, 0, 10}, {0, 10, 10}, top);
  const ZIMSupContact b = ContactAt({10, 0, 0}, {10, 0, 10}, front);
  const ZIMMathVector tangentA(0, 1, 0);
  const ZIMMathVector tangentB(0, 0, 1);
  ZIMMathVector first;
  ZIMMathVector second;
  ZIMMathVector sweep;
  EXPECT_EQ(CreateHybFilletCurve(&_Config, a, b, tangentA, tangentB, top, front, _Creation, 5, false, first, second,
                                 sweep, false),
            nullptr);
  ZIMCurve* line = CreateHybFilletCurve(&_Config, a, b, tangentA, tangentB, top, front, _Creation, kHybridStraight,
                                        false, first, second, sweep, false);
  ASSERT_NE(line, nullptr);
  const ZIMMathVector chord = ZIMMathPoint(10, 0, 0) - ZIMMathPoint(0, 0, 10);
  // The chord is (10, 0, -10), about 14.14 long, so the line measures about 19.80 and is longer
  // than the distance between the two corners.
  EXPECT_NEAR(line->GetLength(line->GetStartLimit(), line->GetEndLimit()), 1.4 * chord.Norm(), kTolerance);
  EXPECT_NEAR(sweep.Norm(), 1, kTolerance);
  // With the length of 1 checked above, this leaves the sweep direction free to turn about the
  // chord; a sweep along the chord itself would give no surface.
  EXPECT_NEAR(Dot(sweep, chord), 0, kTolerance);
  // The end tangents are the link edges' directions, the first with the given tangent, the second against it.
  EXPECT_NEAR(Dot(first, tangentA), 1, kTolerance);
  // The link edge at the second corner runs along z. The given tangent is (0, 0, 1), so the
  // expected direction is (0, 0, -1).
  EXPECT_NEAR(Dot(second, tangentB), -1, kTolerance);
}

TEST_F(HybridFilletShellsTest, ShellTiesBothEndsAndRefusesASurfaceTheyAreTiedTo) {
  ZIMFace* top = FaceThrough({5, 5, 10});
  ZIMFace* front = FaceThrough({5, 0, 5});
  const ZIMSupContact a = ContactAt({0, 0, 10}, {0, 10, 10}, top);
  const ZIMSupContact b = ContactAt({10, 0, 0}, {10, 0, 10}, front);
  const ZIMMathVector tangent(0, 1, 0);
  ZIMSurParam paramA;
  ZIMSurParam paramB;
  ZIMMathVector first;
  ZIMMathVector second;
  ZIMMathVector sweep;
  ZIMShell* shell = CreateHybFilletShell(a, b, tangent, tangent, top, front, _Cube, _Creation, &_Config,
                                         kHybridStraight, false, paramA, paramB, first, second, sweep, nullptr, false);
  ASSERT_NE(shell, nullptr);
  EXPECT_TRUE(_Creation->HasDomain(shell));
  ZIMSurface* surface = shell->GetFace(1)->GetSurface();
  // The returned parameters must lead back to the corners on the new surface, and each corner's
  // macro point must now hold a point on that surface. The refusal tested below rests on this tie.
  for (const auto& [vertex, param] : {std::pair(a.GetEndVertex(), paramA), std::pair(b.GetEndVertex(), paramB)}) {
    EXPECT_NEAR(surface->EvalPoint(param).DistanceTo(vertex->GetMathPoint()), 0, kTolerance);
    EXPECT_NE(vertex->GetMacroPoint()->GetPointOnSurface(surface), nullptr);
  }

  // Passes the surface from the first call as the one to avoid. Both corners are already tied to
  // it, so the call has to throw, and the count of domains shows that no shell stays behind in the
  // creation body. The order matters: before the first call there would be no such tie.
  const int domains = _Creation->GetNbDomains();
  EXPECT_EQ(KeyOf([&] {
              CreateHybFilletShell(a, b, tangent, tangent, top, front, _Cube, _Creation, &_Config, kHybridStraight,
                                   false, paramA, paramB, first, second, sweep, surface, false);
            }),
            "TopOpIntRibbonNoExtrapolation");
  EXPECT_EQ(_Creation->GetNbDomains(), domains);
}

TEST_F(HybridFilletShellsTest, QuinticShellIsSweptAlongTheSumOfTheMatterNormals) {
  ZIMFace* top = FaceThrough({5, 5, 10});
  ZIMFace* front = FaceThrough({5, 0, 5});
  ZIMFace* bottom = FaceThrough({5, 5, 0});
  ZIMVertex* a = VertexAt({0, 0, 10});
  ZIMVertex* b = VertexAt({10, 0, 0});
  // This is the direction of the chord from (0, 0, 10) to (10, 0, 0), given as the tangent at both
  // ends.
  const ZIMMathVector along(1, 0, -1);
  ZIMSurParam paramA;
  ZIMSurParam paramB;
  ZIMShell* shell = CreateHybShell(a, b, &along, nullptr, &along, nullptr, _Cube->GetFirstShell(), top, front, nullptr,
                                   nullptr, _Creation, &_Config, paramA, paramB, 20);
  ASSERT_NE(shell, nullptr);
  auto* surface = ZIMCast<ZIMTabulatedCylinder>(shell->GetFace(1)->GetSurface());
  ASSERT_NE(surface, nullptr);
  // The matter lies below the top and behind the front.
  const ZIMMathVector expected = ZIMMathVector(0, 1, -1).Normalized();
  // The normals into the matter are (0, 0, -1) for the top and (0, 1, 0) for the front, so their
  // sum is (0, 1, -1) before it is normalized. Comparing the difference of the vectors checks the
  // sense as well, which a test for parallel directions would miss.
  EXPECT_NEAR((surface->GetDirection().AsVector() - expected).Norm(), 0, kTolerance);
  EXPECT_NEAR(surface->EvalPoint(paramA).DistanceTo(a->GetMathPoint()), 0, kTolerance);
  EXPECT_NEAR(surface->EvalPoint(paramB).DistanceTo(b->GetMathPoint()), 0, kTolerance);

  // The top and the bottom face opposite ways: there is no direction to sweep along.
  const int domains = _Creation->GetNbDomains();
  // Here the normals into the matter are (0, 0, -1) and (0, 0, 1), and their sum is zero. The
  // second corner moves to (10, 10, 0), which lies on the bottom face, and the creation body must
  // keep its number of domains when the call throws.
  EXPECT_EQ(KeyOf([&] {
              CreateHybShell(a, VertexAt({10, 10, 0}), nullptr, nullptr, nullptr, nullptr, _Cube->GetFirstShell(), top,
                             bottom, nullptr, nullptr, _Creation, &_Config, paramA, paramB, 0);
            }),
            "TopOpIntRibbonNoExtrapolation");
  EXPECT_EQ(_Creation->GetNbDomains(), domains);
}

}  // namespace
