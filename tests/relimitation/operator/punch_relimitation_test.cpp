// The punch of fillet ends on a cube of side 10: end vertices at corners and in the middle of edges of the top face,
// their pairing across the face, the junction plane through each pair, and the planar ribbon that a punch closes.
// Also the direction into a fillet at the end of a relimitation ribbon that runs down a rounded edge.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMSurface.h"
#include "relimitation/operator/ZIMFilletRlmPunch.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "support/body_checks.h"
#include "support/error_codes.h"
#include "support/relimitation_sections.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

constexpr double kSide = 10;
constexpr double kNear = 1e-6;
/// Below it the partner is the nearest, whatever ribbon it relimits; from it the direction test is off.
constexpr int kBeforeNewCriterion = ZIMQRXVersionLevel_Fillet_NewCriterionForPunch - 1;
constexpr int kBeforeNoDirectionTest = ZIMQRXVersionLevel_Fillet_UntwistAndExtrapolate - 1;
constexpr int kBeforeOrientedNormals = ZIMQRXVersionLevel_Fillet_CorrectPunchSkinOrientation - 1;

/// The edge of the body that passes through the point, and the point's parameter on it.
ZIMEdge* EdgeThrough(ZIMBody* iBody, const ZIMMathPoint& iPoint, ZIMCrvParam& oParam) {
  for (ZIMEdge* edge : iBody->GetEdges()) {
    oParam = edge->GetCurve()->FindNearestParam(iPoint, edge->GetLimits());
    if (edge->EvalPoint(oParam).DistanceTo(iPoint) < kNear) return edge;
  }
  return nullptr;
}

/// Whether the plane of the face holds the point.
bool PlaneHolds(ZIMFace* iFace, const ZIMMathPoint& iPoint) {
  const auto* plane = ZIMCast<ZIMPlane>(iFace->GetSurface());
  return plane && plane->GetMathPlane().DistanceTo(iPoint) < kNear;
}

class PunchOnCubeTest : public testing::Test {
 protected:
  /// An end of the fillet at a corner of the top face, as the fillet relimitation hands it over.
  struct End {
    double x = 0, y = 0;
    int tag = 1;
    int scar = 1;
    /// Which of the two ribbons the end's relimitation ribbon relimits.
    int relimited = 0;
    /// Towards the middle of the top face unless given.
    std::optional<ZIMMathVector> cutting = {};
    bool isOnFreeBorder = false;
    int orientation = 1;
  };

  PunchOnCubeTest() : _Cube(ZIMCreateBox(&_Factory, kSide, kSide, kSide)), _Snapshot(_Cube) {
    _Ending = _Factory.CreateBody();
    _Top = FindFaceThrough(_Cube, {5, 5, kSide}, kNear);
  }

  ~PunchOnCubeTest() override {
    _Punch.reset();
    _RlmRibs.clear();
    _Factory.Remove(_Ending, ZIMRemoveMode::kWithDependencies);
    EXPECT_TRUE(_Snapshot.IsUnchanged());
    EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&_Factory), 0);
    ExpectValidSolid(_Cube, kSide * kSide * kSide);
  }

  ZIMVertex* CornerAt(double iX, double iY) const {
    for (ZIMVertex* vertex : _Cube->GetVertices())
      if (vertex->GetMathPoint().DistanceTo({iX, iY, kSide}) < kNear) return vertex;
    return nullptr;
  }

  /// The contact of a corner of the top face: the corner, through an edge of the top.
  ZIMSupContact CornerContact(double iX, double iY) const {
    ZIMVertex* corner = CornerAt(iX, iY);
    for (ZIMEdge* edge : corner->GetAllEdges())
      if (edge->IsOnBoundaryOf(_Top)) return ZIMSupContact(corner, edge, nullptr, _Top);
    return ZIMSupContact();
  }

  /// A punch at that level, with a vertex for each end, each with a relimitation ribbon of its scar.
  ZIMFilletRlmPunch& MakePunch(int iLevel, const std::vector<End>& iEnds) {
    _Config = ZIMSoftwareConfiguration(iLevel);
    _Punch = std::make_unique<ZIMFilletRlmPunch>(_Cube, &_Config);
    for (const End& end : iEnds) {
      const ZIMMathVector cutting = end.cutting.value_or(ZIMMathVector(5 - end.x, 5 - end.y, 0));
      auto vertex = std::make_unique<ZIMFilletRlmPunchVertex>(_Cube, &_Config, CornerContact(end.x, end.y), cutting,
                                                              end.tag, nullptr, ZIMListPtrZIMFace(), end.orientation);
      vertex->SetIsOnFreeBrdr(end.isOnFreeBorder);
      ZIMRlmRib& rib = *_RlmRibs.emplace_back(std::make_unique<ZIMRlmRib>(&_Relimited[end.relimited]));
      rib.SetNumScar(end.scar);
      vertex->SetCurrentRlmRib(&rib, 1);
      _Punch->Append(std::move(vertex));
    }
    return *_Punch;
  }

  /// The junction from the end at the corner, as the planar ribbon maker asks for it.
  ZIMEndingShell Junction(double iX, double iY, int iTag) {
    return ZIMFilletRlmPunch::CreateJunctionShell(&_Config, _Punch.get(), {iX, iY, kSide}, {1, 0, 0}, {0, 1, 0}, iTag,
                                                  false, _Cube, _Ending);
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMBody* _Cube;
  BodySnapshot _Snapshot;
  ZIMBody* _Ending;
  ZIMFace* _Top;
  /// The fillet ribbons that the relimitation ribbons relimit.
  ZIMTopRib _Relimited[2];
  std::vector<std::unique_ptr<ZIMRlmRib>> _RlmRibs;
  std::unique_ptr<ZIMFilletRlmPunch> _Punch;
};

TEST_F(PunchOnCubeTest, VertexMatchesAnActivePointOfItsTag) {
  struct Case {
    ZIMMathPoint point;
    int tag;
    bool matches;
  };
  const double resolution = _Factory.GetResolution();
  const Case cases[] = {
      {{0, 0, kSide}, 3, true},
      {{0, 0, kSide}, 0, true},
      {{0, 0, kSide}, 4, false},
      {{0, 0.9 * resolution, kSide}, 3, true},
      {{0, 2 * resolution, kSide}, 3, false},
      {{kSide, 0, kSide}, 3, false},
  };
  ZIMFilletRlmPunchVertex first(_Cube, &_Config, CornerContact(0, 0), {1, 0, 0}, 3, nullptr, {}, 1);
  for (const Case& c : cases) EXPECT_EQ(first.Match(c.point, c.tag, resolution), c.matches) << c.point << " " << c.tag;

  // Connected vertices match nothing any more.
  ZIMFilletRlmPunchVertex second(_Cube, &_Config, CornerContact(kSide, 0), {-1, 0, 0}, 4, nullptr, {}, 1);
  ZIMMathVector chord, normalSum;
  ASSERT_TRUE(first.Connect(&second, chord, normalSum));
  EXPECT_LT((chord - ZIMMathVector(kSide, 0, 0)).Norm(), kNear);
  EXPECT_FALSE(first.Match({0, 0, kSide}, 3, resolution));
  EXPECT_FALSE(second.Match({kSide, 0, kSide}, 0, resolution));
}

TEST_F(PunchOnCubeTest, NormalsAddUpByTheSupportOrientationsFromTheirLevel) {
  struct Case {
    int level;
    int firstOrientation, secondOrientation;
    /// Of the sum; a negative one for an error.
    double expectedZ;
  };
  const Case cases[] = {
      {ZIMQRXNewestLevel, 1, 1, 2},       {ZIMQRXNewestLevel, -1, -1, -2},     {ZIMQRXNewestLevel, 1, -1, 0},
      {kBeforeOrientedNormals, 1, -1, 2}, {kBeforeOrientedNormals, -1, -1, 2},
  };
  for (const Case& c : cases) {
    ZIMSoftwareConfiguration config(c.level);
    ZIMFilletRlmPunchVertex first(_Cube, &config, CornerContact(0, 0), {1, 0, 0}, 1, nullptr, {}, c.firstOrientation);
    ZIMFilletRlmPunchVertex second(_Cube, &config, CornerContact(kSide, kSide), {-1, 0, 0}, 2, nullptr, {},
                                   c.secondOrientation);
    ZIMMathVector chord, normalSum;
    ASSERT_TRUE(first.Connect(&second, chord, normalSum));
    EXPECT_LT((normalSum - ZIMMathVector(0, 0, c.expectedZ)).Norm(), kNear) << c.level << " " << c.secondOrientation;
    EXPECT_LT((chord - ZIMMathVector(kSide, kSide, 0)).Norm(), kNear);
  }

  // From the level on, a vertex without support orientation cannot be connected.
  ZIMFilletRlmPunchVertex unoriented(_Cube, &_Config, CornerContact(0, 0), {1, 0, 0}, 1, nullptr, {}, 0);
  ZIMFilletRlmPunchVertex other(_Cube, &_Config, CornerContact(kSide, 0), {-1, 0, 0}, 2, nullptr, {}, 1);
  ZIMMathVector chord, normalSum;
  EXPECT_EQ(CodeOf([&] { unoriented.Connect(&other, chord, normalSum); }), kCodeBadPosition);
}

TEST_F(PunchOnCubeTest, JunctionPairsTheEndWithItsPartnerOnAPlaneThroughBoth) {
  const ZIMMathVector away(-1, -1, 0), alongX(1, 0, 0);
  struct Case {
    const char* name;
    int level;
    std::vector<End> ends;
    /// From 1; 0 for an error.
    int partner;
  };
  const std::vector<Case> cases = {
      {"nearest of another tag", ZIMQRXNewestLevel, {{0, 0, 1}, {kSide, 0, 2}, {kSide, kSide, 2}}, 2},
      {"never the same tag", ZIMQRXNewestLevel, {{0, 0, 1}, {kSide, 0, 1}, {kSide, kSide, 2}}, 3},
      {"never another scar", ZIMQRXNewestLevel, {{0, 0, 1, 1}, {kSide, 0, 2, 2}, {kSide, kSide, 2, 1}}, 3},
      {"never both on a free border",
       ZIMQRXNewestLevel,
       {{0, 0, 1, 1, 0, {}, true}, {kSide, 0, 2, 1, 0, {}, true}, {kSide, kSide, 2}},
       3},
      {"two partners at one distance", ZIMQRXNewestLevel, {{0, 0, 1}, {kSide, 0, 2}, {0, kSide, 2}}, 0},
      {"one at that distance on another scar",
       ZIMQRXNewestLevel,
       {{0, 0, 1, 1, 0, alongX}, {kSide, 0, 2, 1}, {0, kSide, 2, 2}},
       0},
      {"several on one scar test the direction",
       ZIMQRXNewestLevel,
       {{0, 0, 1, 1, 0, alongX}, {kSide, 0, 2, 1}, {0, kSide, 2, 1}},
       2},
      {"before the level the direction is tested",
       kBeforeNoDirectionTest,
       {{0, 0, 1, 1, 0, alongX}, {kSide, 0, 2, 1}, {0, kSide, 2, 2}},
       2},
      {"nothing ahead", kBeforeNoDirectionTest, {{0, 0, 1, 1, 0, away}, {kSide, 0, 2}}, 0},
      {"rather one that relimits another ribbon",
       ZIMQRXNewestLevel,
       {{0, 0, 1, 1, 0}, {kSide, 0, 2, 1, 0}, {kSide, kSide, 2, 1, 1}},
       3},
      {"else one that relimits the same", ZIMQRXNewestLevel, {{0, 0, 1, 1, 0}, {kSide, 0, 2, 1, 0}}, 2},
      {"before the level the nearest",
       kBeforeNewCriterion,
       {{0, 0, 1, 1, 0}, {kSide, 0, 2, 1, 0}, {kSide, kSide, 2, 1, 1}},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZIMFilletRlmPunch& punch = MakePunch(c.level, c.ends);
    ZIMEndingShell shell;
    const unsigned code = CodeOf([&] { shell = Junction(0, 0, 1); });
    if (c.partner == 0) {
      EXPECT_EQ(code, kCodeBadPosition);
      continue;
    }
    ASSERT_EQ(code, 0u);
    const End& partner = c.ends[c.partner - 1];
    EXPECT_EQ(punch.GetLastConnectedVertex().GetEndVertex(), CornerAt(partner.x, partner.y));
    // The plane holds the chord and the normal of the top; its first direction is the chord's.
    ASSERT_TRUE(shell.shell && shell.face);
    EXPECT_TRUE(_Ending->HasDomain(shell.shell));
    EXPECT_TRUE(PlaneHolds(shell.face, {0, 0, kSide}));
    EXPECT_TRUE(PlaneHolds(shell.face, {partner.x, partner.y, kSide}));
    EXPECT_TRUE(PlaneHolds(shell.face, {0, 0, 0}));
    const ZIMMathVector chord(partner.x, partner.y, 0);
    EXPECT_LT((shell.direction - chord.Normalized()).Norm(), kNear);
    EXPECT_LT(shell.face->GetSurface()->EvalPoint(shell.param).DistanceTo({0, 0, kSide}), kNear);
  }
}

TEST_F(PunchOnCubeTest, JoinedEndsTakePartInNoOtherJunction) {
  MakePunch(ZIMQRXNewestLevel, {{0, 0, 1}, {kSide, 0, 2}, {kSide, kSide, 1}});
  ASSERT_TRUE(Junction(0, 0, 1).shell);
  // Both ends of the junction are spent: neither starts another, and the third end has no partner left.
  EXPECT_EQ(CodeOf([&] { Junction(0, 0, 1); }), kCodeBadPosition);
  EXPECT_EQ(CodeOf([&] { Junction(kSide, 0, 2); }), kCodeBadPosition);
  EXPECT_EQ(CodeOf([&] { Junction(kSide, kSide, 1); }), kCodeBadPosition);
}

TEST_F(PunchOnCubeTest, OpposedNormalsMakeNoJunctionPlane) {
  MakePunch(ZIMQRXNewestLevel, {{0, 0, 1, 1, 0, {}, false, 1}, {kSide, kSide, 2, 1, 0, {}, false, -1}});
  EXPECT_EQ(CodeOf([&] { Junction(0, 0, 1); }), kCodeBadPosition);
}

/// What the caller's shell function was given.
struct ShellCall {
  void* context = nullptr;
  ZIMVertex* initial = nullptr;
  ZIMVertex* exit = nullptr;
  ZIMMathVector direction;
  ZIMMathVector normalSum;
};
ShellCall gShellCall;

ZIMEndingShell RecordShellCall(ZIMSoftwareConfiguration*, void* iContext, ZIMBody*, ZIMBody*, ZIMVertex* iInitial,
                               ZIMCell*, ZIMVertex*, ZIMVertex* iExit, ZIMCell*, ZIMVertex*,
                               const ZIMMathVector& iFirstDirection, const ZIMMathVector& iNormalSum) {
  gShellCall = {iContext, iInitial, iExit, iFirstDirection, iNormalSum};
  return ZIMEndingShell();
}

TEST_F(PunchOnCubeTest, CallersShellFunctionTakesThePunchAndTheCuttingDirection) {
  const ZIMMathVector cutting(1, 0, 0);
  // The caller's function clears the direction test, which would refuse that partner.
  ZIMFilletRlmPunch& punch = MakePunch(kBeforeNoDirectionTest, {{0, 0, 1, 1, 0, cutting}, {0, kSide, 2}});
  int data = 0;
  punch.SetEndingShellFunction(&RecordShellCall, &data);
  gShellCall = {};
  EXPECT_FALSE(Junction(0, 0, 1).shell);
  EXPECT_EQ(gShellCall.context, &punch);
  EXPECT_EQ(gShellCall.initial, CornerAt(0, 0));
  EXPECT_EQ(gShellCall.exit, CornerAt(0, kSide));
  EXPECT_LT((gShellCall.direction - cutting).Norm(), kNear);
  EXPECT_LT((gShellCall.normalSum - ZIMMathVector(0, 0, 2)).Norm(), kNear);
  // A new punch takes the default function back.
  MakePunch(ZIMQRXNewestLevel, {{0, 0, 1}, {kSide, 0, 2}});
  EXPECT_TRUE(Junction(0, 0, 1).shell);
}

TEST_F(PunchOnCubeTest, PlanarRibbonOfAPunchRunsAcrossTheFaceToThePartner) {
  // Two ends in the middle of the front and back edges of the top face.
  ZIMCrvParam onFront, onBack;
  ZIMEdge* front = EdgeThrough(_Cube, {5, 0, kSide}, onFront);
  ZIMEdge* back = EdgeThrough(_Cube, {5, kSide, kSide}, onBack);
  ASSERT_TRUE(front && back);
  ZIMVertex* start = TopologicalBasic::CreateVertexOnEdge(_Ending, front, onFront);
  ZIMVertex* exit = TopologicalBasic::CreateVertexOnEdge(_Ending, back, onBack);
  const ZIMSupContact startContact(start, front, nullptr, _Top), exitContact(exit, back, nullptr, _Top);

  _Punch = std::make_unique<ZIMFilletRlmPunch>(_Cube, &_Config);
  auto maker = std::make_unique<ZIMPlanarRibMaker>(&_Config, nullptr, _Cube, _Cube->GetFirstShell(), 1, _Ending,
                                                   ZIMMathVector(0, 1, 0), kForward, true);
  ZIMPlanarRibMaker* startMaker = maker.get();
  _Punch->Append(startContact, {0, 1, 0}, 1, std::move(maker), {}, 1);
  _Punch->Append(exitContact, {0, -1, 0}, 2, nullptr, {}, 1);
  for (int index : {1, 2}) {
    ZIMRlmRib& rib = *_RlmRibs.emplace_back(std::make_unique<ZIMRlmRib>(&_Relimited[0]));
    _Punch->SetCurrentRlmRib(index, &rib, kForward);
  }
  startMaker->SetInit(startContact, true);
  startMaker->SetPunchTypeRelimitation(_Punch.get());
  startMaker->Run(true);

  std::unique_ptr<ZIMRlmRib> ribbon = startMaker->GetRib();
  ASSERT_TRUE(ribbon);
  EXPECT_TRUE(startMaker->WasExitReached(nullptr));
  EXPECT_EQ(_Punch->GetLastConnectedVertex().GetEndVertex(), exit);
  // One section, straight across the top on the plane x = 5.
  ASSERT_EQ(ribbon->GetEndOfRib() - ribbon->GetStartOfRib(), 0);
  ZIMTopRibNuplet* section = ribbon->GetNuplet(ribbon->GetStartOfRib());
  EXPECT_EQ(section->GetSupp(1)->GetSuppCell(), _Top);
  for (int support : {1, 2}) {
    EXPECT_LT(section->GetEndVertex(kAtStart, support)->GetMathPoint().DistanceTo({5, 0, kSide}), kNear);
    EXPECT_LT(section->GetEndVertex(kAtEnd, support)->GetMathPoint().DistanceTo({5, kSide, kSide}), kNear);
  }
  auto* ending = ZIMCast<ZIMFace>(section->GetSupp(2)->GetSuppCell());
  ASSERT_TRUE(ending);
  for (const ZIMMathPoint& point : {ZIMMathPoint(5, 0, 0), ZIMMathPoint(5, kSide, kSide), ZIMMathPoint(5, 3, 7)})
    EXPECT_TRUE(PlaneHolds(ending, point));

  // Both ends are spent.
  EXPECT_EQ(CodeOf([&] { Junction(5, kSide, 2); }), kCodeBadPosition);
  ribbon.reset();
  _Punch->DeletePlanarRibMaker(1);
  ZIMPlanarRibMaker* none = nullptr;
  ZIMListPtrZIMFace faces;
  int orientation = 1;
  _Punch->GetPlanarRibMaker(1, none, faces, orientation);
  EXPECT_FALSE(none);
  EXPECT_EQ(orientation, 0);
}

// ---- The direction into a fillet

/// A cube of side 10 whose vertical edge at (10, 0) is rounded with a radius of 4, and the planar ribbon that runs down
/// the round at an angle about its axis, from the top to the bottom.
class RoundedEdgeTest : public testing::Test {
 protected:
  static constexpr double kRadius = 4;
  static constexpr double kAxisX = kSide - kRadius, kAxisY = kRadius;

  RoundedEdgeTest() {
    const double diagonal = std::sqrt(0.5);
    const ZIMProfile profile{
        {0, 0},          {kAxisX, 0},    ZIMProfile::Arc(kAxisX + kRadius * diagonal, kAxisY - kRadius * diagonal),
        {kSide, kAxisY}, {kSide, kSide}, {0, kSide}};
    _Body = ZIMCreatePrism(&_Factory, profile, kSide);
    _Snapshot = std::make_unique<BodySnapshot>(_Body);
    _Ending = _Factory.CreateBody();
    _Round = FindFaceThrough(_Body, OnRound(-std::numbers::pi / 4, 5), kNear);
  }

  ~RoundedEdgeTest() override {
    _Ribbon.reset();
    _Maker.reset();
    _Factory.Remove(_Ending, ZIMRemoveMode::kWithDependencies);
    EXPECT_TRUE(_Snapshot->IsUnchanged());
    EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&_Factory), 0);
    ExpectValidSolid(_Body);
  }

  static ZIMMathPoint OnRound(double iAngle, double iHeight) {
    return {kAxisX + kRadius * std::cos(iAngle), kAxisY + kRadius * std::sin(iAngle), iHeight};
  }

  /// The ribbon of the ending plane through the axis at that angle, from the top edge of the round to its bottom.
  ZIMRlmRib* MakeRibbon(double iAngle) {
    ZIMCrvParam onTop, onBottom;
    ZIMEdge* top = EdgeThrough(_Body, OnRound(iAngle, kSide), onTop);
    ZIMEdge* bottom = EdgeThrough(_Body, OnRound(iAngle, 0), onBottom);
    ZIM_ASSERT(top && bottom);
    _Maker = std::make_unique<ZIMPlanarRibMaker>(&_Config, nullptr, _Body, _Body->GetFirstShell(), 1, _Ending,
                                                 ZIMMathVector(0, 0, -1), kForward, true);
    _Maker->SetInit(TopologicalBasic::CreateVertexOnEdge(_Ending, top, onTop), _Round, top, nullptr, 1);
    _Maker->SetExit(TopologicalBasic::CreateVertexOnEdge(_Ending, bottom, onBottom), _Round, bottom, nullptr, 1);
    _Maker->Run(true);
    _Ribbon = _Maker->GetRib();
    return _Ribbon.get();
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMBody* _Body;
  std::unique_ptr<BodySnapshot> _Snapshot;
  ZIMBody* _Ending;
  ZIMFace* _Round;
  std::unique_ptr<ZIMPlanarRibMaker> _Maker;
  std::unique_ptr<ZIMRlmRib> _Ribbon;
};

TEST_F(RoundedEdgeTest, InsideDirectionFollowsTheRoundFromItsSurfaceBeforeTheLevel) {
  const double quarter = std::numbers::pi / 2;
  for (const double angle : {-quarter / 4, -quarter / 3, -2 * quarter / 3}) {
    SCOPED_TRACE(angle);
    ZIMRlmRib* ribbon = MakeRibbon(angle);
    ASSERT_TRUE(ribbon);
    ASSERT_TRUE(_Maker->WasExitReached(nullptr));
    ZIMTopRibNuplet* section = ribbon->GetNuplet(ribbon->GetStartOfRib());
    ASSERT_EQ(section->GetSupp(1)->GetSuppCell(), _Round);

    // The track runs down the round; the support's normal leaves the matter unless the support is reversed.
    const ZIMMathPoint top = section->GetEndVertex(kAtStart, 1)->GetMathPoint();
    const ZIMMathVector down = section->GetEndVertex(kAtEnd, 1)->GetMathPoint() - top;
    ASSERT_LT((down - ZIMMathVector(0, 0, -kSide)).Norm(), kNear);
    const ZIMMathVector outwards(std::cos(angle), std::sin(angle), 0);
    const ZIMMathVector normal = outwards * double(section->GetSupp(1)->GetOrientation());
    // The round runs from the angle -pi/2 to 0; the second direction aims a quarter of the way to its farther end.
    const double farther = angle > -quarter / 2 ? -quarter : 0;
    const ZIMMathPoint inside = OnRound(angle + 0.25 * (farther - angle), 0);

    ZIMBlendRib fillet;
    _Config = ZIMSoftwareConfiguration(ZIMQRXVersionLevel_Fillet_PlanarRelimitationOnAnySurface - 1);
    for (const int end : {kAtStart, kAtEnd}) {
      ZIMMathVector first, second;
      ZIMPlanarRibMaker::GetFilletInsideDirection(&fillet, ribbon, ribbon->GetStartOfRib(),
                                                  section->GetEndVertex(end, 1), 1, first, second);
      // Across the round, square to the track and to the normal, on the track's right about the normal.
      EXPECT_LT(std::abs(Dot(first, outwards)), kNear);
      EXPECT_LT(std::abs(first.GetZ()), kNear);
      EXPECT_LT(Dot(Cross(down, normal), first), -kNear);
      EXPECT_LT((second - (inside - OnRound(angle, 0))).Norm(), kNear) << end;
    }
    _Config = ZIMSoftwareConfiguration();
    _Ribbon.reset();
    _Maker.reset();
  }
}

TEST_F(RoundedEdgeTest, InsideDirectionNeedsACircularFace) {
  // The ribbon of the planar face beside the round.
  ZIMCrvParam onTop, onBottom;
  ZIMEdge* top = EdgeThrough(_Body, {kSide, 7, kSide}, onTop);
  ZIMEdge* bottom = EdgeThrough(_Body, {kSide, 7, 0}, onBottom);
  ASSERT_TRUE(top && bottom);
  ZIMFace* side = FindFaceThrough(_Body, {kSide, 7, 5}, kNear);
  _Maker = std::make_unique<ZIMPlanarRibMaker>(&_Config, nullptr, _Body, _Body->GetFirstShell(), 1, _Ending,
                                               ZIMMathVector(0, 0, -1), kForward, true);
  _Maker->SetInit(TopologicalBasic::CreateVertexOnEdge(_Ending, top, onTop), side, top, nullptr, 1);
  _Maker->SetExit(TopologicalBasic::CreateVertexOnEdge(_Ending, bottom, onBottom), side, bottom, nullptr, 1);
  _Maker->Run(true);
  _Ribbon = _Maker->GetRib();
  ASSERT_TRUE(_Ribbon);
  ASSERT_EQ(_Ribbon->GetNuplet(_Ribbon->GetStartOfRib())->GetSupp(1)->GetSuppCell(), side);

  ZIMBlendRib fillet;
  _Config = ZIMSoftwareConfiguration(ZIMQRXVersionLevel_Fillet_PlanarRelimitationOnAnySurface - 1);
  ZIMMathVector first(1, 2, 3), second(4, 5, 6);
  ZIMVertex* end = _Ribbon->GetNuplet(_Ribbon->GetStartOfRib())->GetEndVertex(kAtStart, 1);
  EXPECT_EQ(CodeOf([&] {
              ZIMPlanarRibMaker::GetFilletInsideDirection(&fillet, _Ribbon.get(), _Ribbon->GetStartOfRib(), end, 1,
                                                          first, second);
            }),
            kCodeBadPosition);
  // Without a fillet ribbon nothing is computed.
  ZIMPlanarRibMaker::GetFilletInsideDirection(nullptr, _Ribbon.get(), _Ribbon->GetStartOfRib(), end, 1, first, second);
  EXPECT_LT((first - ZIMMathVector(1, 2, 3)).Norm(), kNear);
  _Config = ZIMSoftwareConfiguration();
}

}  // namespace
