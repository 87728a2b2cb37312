#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMEllipse.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPImage.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathAxis.h"
#include "support/body_checks.h"
#include "support/sample_bodies.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMFaceBorder.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMMemVertMerger.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_builders.h"
#include "topology/cell_surgery.h"
#include "topology/cleaning.h"
#include "topology/measures.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr short kIn = kPositionInside, kOut = kPositionOutside, kOn = kPositionOnBorder;

/// The sides of the pieces, to compare with a table's.
std::vector<short> AsVector(const ZIMPieceSides& iSides) { return {iSides.begin(), iSides.end()}; }

/// The face [0, 100] x [0, 60] of (u, v), with a vertex at (70, 0) and a hole of radius 10 round (50, 30) whose
/// vertices are at (40, 30) and (60, 30); and a working body for tracks. Lengths in (u, v) are true on both surfaces.
struct Scene {
  explicit Scene(bool iOnCylinder = false, bool iInverted = false, bool iFrozen = true) {
    surface = iOnCylinder ? static_cast<ZIMSurface*>(factory.CreateCylinder(ZIMMathAxis(), 40, -50, 110, -1, 3.5))
                          : factory.CreatePlane(ZIMMathPoint(1, 2, 3), ZIMMathVector(0, 0, -1));
    const BodySketch::Loop outer = sketch.AddPolygon(surface, {{0, 0}, {70, 0}, {100, 0}, {100, 60}, {0, 60}});
    face = sketch.AddFace(surface, {outer,
                                    {sketch.AddArc(surface, {50, 30}, 10, 0, kPi, -1),
                                     sketch.AddArc(surface, {50, 30}, 10, kPi, 2 * kPi, -1)}});
    bottom = static_cast<ZIMEdge*>(outer.front().cell);
    if (iInverted) face->Invert();
    if (iFrozen) sketch.GetBody()->Freeze();
    work = iFrozen ? factory.CreateBody() : sketch.GetBody();
    op.SetBody(work);
  }

  /// A face of the plane with that outline, and that hole when one is given, clockwise.
  explicit Scene(const std::vector<ZIMSurParam>& iOutline, const std::vector<ZIMSurParam>& iHole = {}) {
    surface = factory.CreatePlane(ZIMMathPoint(1, 2, 3), ZIMMathVector(0, 0, -1));
    const BodySketch::Loop outer = sketch.AddPolygon(surface, iOutline);
    std::vector<BodySketch::Loop> loops{outer};
    if (!iHole.empty()) loops.push_back(sketch.AddPolygon(surface, iHole));
    face = sketch.AddFace(surface, loops);
    bottom = static_cast<ZIMEdge*>(outer.front().cell);
    sketch.GetBody()->Freeze();
    work = factory.CreateBody();
    op.SetBody(work);
  }

  ZIMEdge* Track(ZIMPCurve* iCurve, short iOrientation = 1) {
    ZIMEdge* edge = work->CreateEdge();
    edge->SetCurve(factory.CreateSimCurve(iCurve), iOrientation);
    CreateBorder(work, nullptr, edge);
    return edge;
  }
  ZIMEdge* Line(const ZIMSurParam& iFrom, const ZIMSurParam& iTo) {
    return Track(factory.CreatePLine(iFrom, iTo, surface));
  }
  ZIMEdge* Guest(const ZIMSurParam& iFrom, const ZIMSurParam& iTo) {
    return op.SplitEdge(Line(iFrom, iTo), face).at(0);
  }
  int NbRecords() { return ZIMTopCutting::GetNbActiveCuttings(&factory); }

  ZIMGeoFactory factory;
  BodySketch sketch{&factory};
  ZIMQRXJournalList journal;
  ZIMTopologicalOperator op{&factory, ZIMTopData(nullptr, &journal)};
  ZIMSurface* surface;
  ZIMFace* face;
  ZIMEdge* bottom;
  ZIMBody* work;
};

struct TrackCase {
  std::string name;
  std::vector<double> shape;  ///< A segment (u, v, u, v), or an arc (u, v, radius, start angle, end angle).
  std::vector<short> sides;
  std::vector<double> lengths;
  std::string contacts;  ///< For each vertex: on an edge (e), on a vertex (v) or free (-).
};

const std::vector<TrackCase> kTracks{
    {"inside", {10, 10, 30, 10}, {kIn}, {20}, "--"},
    {"outside", {-10, -5, 110, -5}, {kOut}, {120}, "--"},
    {"in the hole", {45, 30, 55, 30}, {kOut}, {10}, "--"},
    {"across", {-10, 10, 120, 10}, {kOut, kIn, kOut}, {10, 100, 20}, "-ee-"},
    {"from border to border", {0, 10, 100, 10}, {kIn}, {100}, "ee"},
    {"overhanging by less than the resolution", {-0.0005, 10, 99.9995, 10}, {kIn}, {100}, "ee"},
    {"overhanging by a little more", {-0.0018, 10, 50, 10}, {kOut, kIn}, {0.0018, 50}, "-e-"},
    {"across the hole", {-10, 36, 90, 36}, {kOut, kIn, kOut, kIn}, {10, 42, 16, 32}, "-eee-"},
    {"through the vertices of the hole", {10, 30, 80, 30}, {kIn, kOut, kIn}, {30, 20, 20}, "-vv-"},
    {"through a corner", {-3, -4, 6, 8}, {kOut, kIn}, {5, 10}, "-v-"},
    {"short of a vertex of the hole, on its tangent there", {60, 20, 60, 5}, {kIn}, {15}, "--"},
    {"through a flat vertex", {70, -5, 70, 20}, {kOut, kIn}, {5, 20}, "-v-"},
    {"grazing a corner from outside", {-3, 4, 3, -4}, {kOut}, {10}, "--"},
    {"cutting a corner within twice the resolution", {-0.003, 0.00225, 0.03, -0.006}, {kOut}, {0.0340159}, "--"},
    {"along a border", {10, 0, 30, 0}, {kOn}, {20}, "ee"},
    {"along a border within the resolution", {10, 0.0004, 30, 0.0004}, {kOn}, {20}, "ee"},
    {"along a whole edge", {0, 60, 100, 60}, {kOn}, {100}, "vv"},
    {"partly along a border", {-10, 60, 30, 60}, {kOut, kOn}, {10, 30}, "-ve"},
    {"along two edges and beyond", {-10, 0, 120, 0}, {kOut, kOn, kOn, kOut}, {10, 70, 30, 20}, "-vvv-"},
    {"along the hole", {50, 30, 10, kPi / 2, 1.25 * kPi}, {kOn, kOn}, {5 * kPi, 2.5 * kPi}, "eve"},
    {"short, along a border within the resolution", {10, 0.0004, 10.0026, 0.0004}, {kOn}, {0.0026}, "ee"},
    {"short, leaving a corner at 20 degrees", {0, 0, 0.00244, 0.00089}, {kIn}, {0.0025973}, "ve"},
    {"short, along a border from beside a corner", {0.0003, 0.0002, 0.0012, 0.0002}, {kOn}, {0.0009}, "ve"},
    {"short, along the other border from beside that corner", {0.0002, 0.0003, 0.0002, 0.0012}, {kOn}, {0.0009}, "ve"},
    {"grazing a border from a corner, ending on it at 0.76 degrees",
     {0, -6, 6.000533, kPi / 2 - std::atan(0.08 / 6), kPi / 2},
     {kOn},
     {0.0800024},
     "ev"},
    {"tangent to the hole", {10, 40, 80, 40}, {kIn, kIn}, {40, 30}, "-e-"},
    {"tangent to the hole at a vertex", {60, 10, 60, 55}, {kIn, kIn}, {20, 25}, "-v-"},
    {"tangent to the hole from within", {50, 35, 5, 0, kPi}, {kOut}, {5 * kPi}, "--"},
    {"an arc that ends tangent to two borders", {10, 10, 10, kPi, 1.5 * kPi}, {kIn}, {5 * kPi}, "ee"},
    {"an arc that ends tangent at a vertex", {70, 30, 30, -kPi / 2, 0}, {kIn}, {15 * kPi}, "ve"},
    {"an arc that goes on past two tangencies",
     {10, 10, 10, kPi - 0.5, 1.5 * kPi + 0.3},
     {kIn, kIn, kIn},
     {5, 5 * kPi, 3},
     "-ee-"},
    {"an arc that dips into the border round a vertex",
     {70, 20, 20.0002, -kPi / 2 - 0.1, -kPi / 2 + 0.2},
     {kIn, kIn},
     {2, 4},
     "-v-"},
    {"a circle across the border",
     {30, 60, 10, 0.5, 0.5 + 2 * kPi},
     {kOut, kIn, kOut},
     {10 * kPi - 5, 10 * kPi, 5},
     "-ee-"},
    {"a circle round the hole", {50, 30, 15, 0.25, 0.25 + 2 * kPi}, {kIn}, {30 * kPi}, "--"},
    {"a circle round the hole, off its centre", {52, 31, 14, 1, 1 + 2 * kPi}, {kIn}, {28 * kPi}, "--"},
    {"an arc in the hole, round its centre", {50, 30, 6, 0.5, 2.5}, {kOut}, {12}, "--"},
    {"an arc across the hole, off its centre",
     {58, 30, 5, -kPi / 2, kPi / 2},
     {kOut, kIn, kOut},
     {0.6896850, 14.3285933, 0.6896850},
     "-ee-"},
};

char DescribeContact(Scene& ioScene, const ZIMVertex* iVertex) {
  int count = 0;
  ZIMCell* host = ioScene.op.GetCellSupport(iVertex, ioScene.face, &count);
  if (!host) return '-';
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(host->IsOnBoundaryOf(ioScene.face));
  const ZIMEdge* edge = ZIMCast<ZIMEdge>(host);
  const ZIMMathPoint point =
      edge ? iVertex->GetPointOnEdge(edge)->GetMathPoint() : static_cast<ZIMVertex*>(host)->GetMathPoint();
  EXPECT_LE(point.DistanceTo(iVertex->GetMathPoint()), 1e-3);
  return edge ? 'e' : 'v';
}

void ExpectRecordOfSide(Scene& ioScene, ZIMEdge* iPiece, short iSide) {
  const ZIMCell* host = ioScene.op.GetCellSupport(iPiece, ioScene.face);
  if (iSide != kOn) {
    EXPECT_EQ(host, iSide == kIn ? ioScene.face : nullptr);
    return;
  }
  const ZIMEdge* border = ZIMCast<ZIMEdge>(host);
  ASSERT_TRUE(border);
  EXPECT_TRUE(iPiece->GetCurve()->IsContaining(border->GetCurve()));
  EXPECT_LE(iPiece->GetTolerance(), 1e-3);
  EXPECT_EQ(
      ZIMTopCutting::Find(iPiece, border, ioScene.face)->GetDirection(),
      iPiece->GetOrientation() * border->GetOrientation() * iPiece->GetCurve()->GetOrientation(border->GetCurve()));
}

ZIMPCurve* MakeCurve(Scene& ioScene, const TrackCase& iCase) {
  const std::vector<double>& s = iCase.shape;
  return s.size() == 4
             ? static_cast<ZIMPCurve*>(ioScene.factory.CreatePLine({s[0], s[1]}, {s[2], s[3]}, ioScene.surface))
             : ioScene.factory.CreatePCircle(s[2], {s[0], s[1]}, s[3], s[4], ioScene.surface);
}

const TrackCase& FindTrackCase(const std::string& iName) {
  const auto found = std::ranges::find(kTracks, iName, &TrackCase::name);
  if (found == kTracks.end()) throw std::invalid_argument(iName);
  return *found;
}

void CheckTrack(Scene& ioScene, TrackCase iCase, short iOrientation) {
  ZIMPCurve* curve = MakeCurve(ioScene, iCase);
  if (iOrientation < 0) {
    std::ranges::reverse(iCase.sides);
    std::ranges::reverse(iCase.lengths);
    std::ranges::reverse(iCase.contacts);
  }
  ZIMEdge* track = ioScene.Track(curve, iOrientation);
  ZIMPieceSides sides;
  const ZIMEdgePieces pieces = ioScene.op.SplitEdge(track, ioScene.face, &sides);
  ASSERT_EQ(AsVector(sides), iCase.sides);
  EXPECT_EQ(pieces.front() == track, pieces.size() == 1);
  EXPECT_EQ(track->IsRetired(), pieces.size() > 1);

  const ZIMVertex* joint = track->GetStartVertex();
  std::string contacts(1, DescribeContact(ioScene, joint));
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i]->GetStartVertex(), joint);
    joint = pieces[i]->GetEndVertex();
    contacts += DescribeContact(ioScene, joint);
    EXPECT_NEAR(pieces[i]->GetLength(), iCase.lengths[i], 1e-4);
    ExpectRecordOfSide(ioScene, pieces[i], sides[i]);
    EXPECT_EQ(CheckCutAgain(nullptr, pieces[i], ioScene.face, true), sides[i] == kOut);

    const int nbRecords = ioScene.NbRecords();
    ZIMPieceSides again;
    EXPECT_EQ(ioScene.op.SplitEdge(pieces[i], ioScene.face, &again), ZIMEdgePieces{pieces[i]});
    EXPECT_EQ(again, ZIMPieceSides{sides[i]});
    EXPECT_EQ(ioScene.NbRecords(), nbRecords);
  }
  EXPECT_EQ(joint, track->GetEndVertex());
  EXPECT_EQ(contacts, iCase.contacts);

  for (ZIMEdge* piece : pieces) ioScene.op.DestroyEdge(piece);
  EXPECT_EQ(ioScene.NbRecords(), 0);
}

class SplitByFace : public testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(SplitByFace, GivesPiecesSidesAndRecords) {
  Scene scene(std::get<0>(GetParam()), std::get<1>(GetParam()));
  const BodySnapshot snapshot(scene.sketch.GetBody());
  const int nbObjects = scene.factory.GetNbObjects();
  for (const TrackCase& row : kTracks) {
    for (const short orientation : {1, -1}) {
      SCOPED_TRACE(row.name + (orientation > 0 ? "" : ", backwards"));
      CheckTrack(scene, row, orientation);
    }
  }
  EXPECT_TRUE(snapshot.IsUnchanged());
  ZIMTopologicalOperator::CleanNewerUnused(scene.work);
  EXPECT_EQ(scene.factory.GetNbObjects(), nbObjects);
}

TEST_P(SplitByFace, MeetsTheHoleWhereItPassesWithinTheResolution) {
  // Tangent to the hole's circle a hair less than the resolution away, just past the vertex at (60, 30), which is a
  // little farther than the resolution from the track: the track touches the upper arc, and is cut there.
  Scene scene(std::get<0>(GetParam()), std::get<1>(GetParam()));
  const double angle = 5e-5, reach = 10 + 1e-3 - 1e-8;
  const ZIMSurParam foot{50 + reach * std::cos(angle), 30 + reach * std::sin(angle)};
  const ZIMMathVector2D along(-10 * std::sin(angle), 10 * std::cos(angle));
  ZIMPieceSides sides;
  scene.op.SplitEdge(scene.Line(foot - along, foot + along), scene.face, &sides);
  EXPECT_EQ(AsVector(sides), (std::vector<short>{kIn, kIn}));
}

TEST_P(SplitByFace, PlacesPoints) {
  Scene scene(std::get<0>(GetParam()), std::get<1>(GetParam()));
  const std::vector<std::pair<ZIMSurParam, short>> rows{{{20, 30}, kIn},
                                                        {{50, 30}, kOut},
                                                        {{-5, 0}, kOut},
                                                        {{1e5, 30}, kOut},
                                                        {{20, 0.002}, kIn},
                                                        {{20, -0.002}, kOut},
                                                        {{50, 40.002}, kIn},
                                                        {{50, 40.0007}, kPositionOnFaceBorder},
                                                        {{50, 39.9993}, kPositionOnFaceBorder},
                                                        {{56, 38}, kPositionOnFaceBorder},
                                                        {{100, 60}, kPositionOnFaceBorder}};
  for (const auto& [param, position] : rows)
    EXPECT_EQ(scene.op.CalculatePosition(scene.face, param), position) << param;

  ZIMEdge* edge = nullptr;
  ZIMCrvParam param;
  ASSERT_EQ(scene.op.CalculatePosition(scene.face, {20, 0.0005}, &edge, &param), kPositionOnFaceBorder);
  EXPECT_EQ(edge, scene.bottom);
  EXPECT_NEAR(edge->EvalPoint(param).DistanceTo(scene.surface->EvalPoint({20, 0})), 0, 1e-6);

  EXPECT_TRUE(IsEdgeInsideFace(nullptr, &scene.op, scene.Line({10, 10}, {15, 12}), scene.face));
  EXPECT_FALSE(IsEdgeInsideFace(nullptr, &scene.op, scene.Line({10, 10}, {50, 25}), scene.face));
  EXPECT_FALSE(IsEdgeInsideFace(nullptr, &scene.op, scene.Line({10, 90}, {15, 92}), scene.face));
}

TEST_P(SplitByFace, DropsTheRecordsThatATrackHadInTheFaceBefore) {
  Scene scene(std::get<0>(GetParam()), std::get<1>(GetParam()));
  for (const std::string name : {"outside", "across", "in the hole", "along a border", "partly along a border"}) {
    SCOPED_TRACE(name);
    const TrackCase& row = FindTrackCase(name);
    // The records of the same track split afresh.
    const ZIMEdgePieces fresh = scene.op.SplitEdge(scene.Track(MakeCurve(scene, row)), scene.face);
    const int nbFresh = scene.NbRecords();
    for (ZIMEdge* piece : fresh) scene.op.DestroyEdge(piece);
    ASSERT_EQ(scene.NbRecords(), 0);

    // The track put inside the face whole before it is split, as a section's track may be.
    ZIMEdge* track = scene.Track(MakeCurve(scene, row));
    scene.op.SetCutting(scene.face, track, TopologicalBasic::GetGeometryOn(nullptr, track, scene.face));
    ASSERT_EQ(scene.op.GetCellSupport(track, scene.face), scene.face);
    ZIMPieceSides sides;
    const ZIMEdgePieces pieces = scene.op.SplitEdge(track, scene.face, &sides);
    ASSERT_EQ(AsVector(sides), row.sides);
    for (std::size_t i = 0; i < pieces.size(); ++i) ExpectRecordOfSide(scene, pieces[i], sides[i]);
    if (pieces.size() > 1) {
      EXPECT_FALSE(scene.op.GetCellSupport(track, scene.face));
    }
    EXPECT_EQ(scene.NbRecords(), nbFresh);
    for (ZIMEdge* piece : pieces) scene.op.DestroyEdge(piece);
    EXPECT_EQ(scene.NbRecords(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(PlaneAndCylinder, SplitByFace, testing::Combine(testing::Bool(), testing::Bool()));

TEST(SplitByFace, ATrackThatMeetsTheBorderOftenIsCutAtEachMeetingInTurn) {
  // A comb: a bar 10 high under nine teeth 4 wide and 20 high, 10 apart, and a line across all the teeth, which meets
  // the border eighteen times.
  std::vector<ZIMSurParam> outline{{0, 0}, {100, 0}, {100, 10}};
  for (int tooth = 8; tooth >= 0; --tooth) {
    const double left = 10.0 * tooth + 2;
    outline.insert(outline.end(), {{left + 4, 10}, {left + 4, 30}, {left, 30}, {left, 10}});
  }
  outline.push_back({0, 10});
  std::vector<short> expectedSides{kOut};
  std::vector<double> lengths{7};
  for (int tooth = 0; tooth < 9; ++tooth) {
    expectedSides.insert(expectedSides.end(), {kIn, kOut});
    lengths.insert(lengths.end(), {4, tooth < 8 ? 6.0 : 19.0});
  }

  for (const short orientation : {1, -1}) {
    SCOPED_TRACE(orientation > 0 ? "forwards" : "backwards");
    Scene scene(outline);
    if (orientation < 0) {
      std::ranges::reverse(expectedSides);
      std::ranges::reverse(lengths);
    }
    ZIMEdge* track = scene.Track(scene.factory.CreatePLine({-5, 20}, {105, 20}, scene.surface), orientation);
    ZIMPieceSides sides;
    const ZIMEdgePieces pieces = scene.op.SplitEdge(track, scene.face, &sides);
    ASSERT_EQ(AsVector(sides), expectedSides);
    const ZIMVertex* joint = track->GetStartVertex();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i]->GetStartVertex(), joint);
      joint = pieces[i]->GetEndVertex();
      EXPECT_NEAR(pieces[i]->GetLength(), lengths[i], 1e-6);
      ExpectRecordOfSide(scene, pieces[i], sides[i]);
    }
    EXPECT_EQ(joint, track->GetEndVertex());
  }
}

TEST(SplitByFace, ATrackThroughTheReflexCornerOfAnLStaysInsideOrLeavesAsTheArcsThereLie) {
  // An L of (u, v), [0, 60] x [0, 30] with [0, 30] x [30, 60] on it, whose reflex corner is at (30, 30); each line
  // passes through it at 45 degrees to both arcs there, from inside. A hole [20, 30] x [20, 30], short of it by less
  // than the resolution, has a corner of its own there, so that the face is pinched at the place: a line from the
  // hole goes on into the notch, outside.
  struct Row {
    std::string name;
    ZIMSurParam from, to;
    std::vector<short> sides;
    std::vector<ZIMSurParam> hole;
  };
  constexpr double kShort = 30 - 1e-4;
  const std::vector<ZIMSurParam> hole{{20, 20}, {20, kShort}, {kShort, kShort}, {kShort, 20}};
  const std::vector<Row> rows{{"from arm to arm", {10, 50}, {50, 10}, {kIn, kIn}, {}},
                              {"out into the notch", {10, 10}, {50, 50}, {kIn, kOut}, {}},
                              {"in from the notch", {50, 50}, {10, 10}, {kOut, kIn}, {}},
                              {"from arm to arm by the hole", {10, 50}, {50, 10}, {kIn, kIn}, hole},
                              {"through the hole into the notch", {10, 10}, {50, 50}, {kIn, kOut}, hole},
                              {"from the notch through the hole", {50, 50}, {10, 10}, {kOut, kIn}, hole}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Scene scene({{0, 0}, {60, 0}, {60, 30}, {30, 30}, {30, 60}, {0, 60}}, row.hole);
    ZIMEdge* track = scene.Line(row.from, row.to);
    ZIMPieceSides sides;
    const ZIMEdgePieces pieces = scene.op.SplitEdge(track, scene.face, &sides);
    ASSERT_EQ(AsVector(sides), row.sides);
    EXPECT_EQ(DescribeContact(scene, pieces[0]->GetEndVertex()), 'v');
    for (std::size_t i = 0; i < pieces.size(); ++i) ExpectRecordOfSide(scene, pieces[i], sides[i]);
  }
}

TEST(SplitByFace, AVertexThatHasLeftTheBorderEdgeItIsRecordedOnIsCutAgain) {
  // A track in the face from (offset, 10) to (50, 10), whose start is recorded on the left edge at (0, 10): within the
  // resolution of the edge it stays, farther off it is cut again.
  for (const auto& [offset, isCutAgain] : {std::pair(0.0005, false), std::pair(0.0015, true)}) {
    SCOPED_TRACE(offset);
    Scene scene;
    ZIMEdge* track = scene.Line({offset, 10}, {50, 10});
    scene.op.SetCutting(scene.face, track, TopologicalBasic::GetGeometryOn(nullptr, track, scene.face));
    EXPECT_FALSE(CheckCutAgain(nullptr, track, scene.face, true));

    ZIMEdge* left = nullptr;
    ZIMCrvParam param;
    ASSERT_EQ(scene.op.CalculatePosition(scene.face, {0, 10}, &left, &param), kPositionOnFaceBorder);
    ZIMVertex* start = track->GetStartVertex();
    scene.op.SetCutting(scene.face, left, 2, start, EnsurePointOnCurve(start, left->GetCurve(), param));
    ASSERT_EQ(scene.op.GetCellSupport(start, scene.face), left);
    EXPECT_EQ(CheckCutAgain(nullptr, track, scene.face, true), isCutAgain);
  }
}

TEST(SplitByFace, AnEllipseThatEndsTangentToTwoBordersLiesInsideAndTouchesThemAtItsEnds) {
  // The quarter of the ellipse of radii 30 along u and 20 along v round (30, 20) from (0, 20) to (30, 0), as the exact
  // image of an ellipse in space, and the same quarter overhanging the left border by 0.01.
  struct Row {
    double centreU;
    std::vector<short> sides;
    std::string contacts;
  };
  const Row rows[] = {{30, {kIn}, "ee"}, {29.99, {kOut, kIn}, "-ee"}};
  for (const Row& row : rows) {
    for (const short orientation : {1, -1}) {
      SCOPED_TRACE(testing::Message() << row.centreU << (orientation > 0 ? "" : ", backwards"));
      Scene scene(false, false, false);
      const ZIMMathPoint centre = scene.surface->EvalPoint({row.centreU, 20});
      const ZIMMathPlane plane(centre, scene.surface->EvalPoint({1, 0}) - scene.surface->EvalPoint({0, 0}),
                               scene.surface->EvalPoint({0, 1}) - scene.surface->EvalPoint({0, 0}));
      ZIMCurve* ellipse = scene.factory.CreateEllipse(30, 20, plane, kPi, 1.5 * kPi);
      ZIMPImage* image = scene.factory.CreatePImage(ellipse, scene.surface, {row.centreU - 20, 10});
      ASSERT_TRUE(image->IsExact());
      ZIMEdge* track = scene.Track(image, orientation);
      ZIMPieceSides sides;
      const ZIMEdgePieces pieces = scene.op.SplitEdge(track, scene.face, &sides);
      std::vector<short> expected = row.sides;
      std::string contacts = row.contacts;
      if (orientation < 0) {
        std::ranges::reverse(expected);
        std::ranges::reverse(contacts);
      }
      EXPECT_EQ(AsVector(sides), expected);
      std::string found(1, DescribeContact(scene, pieces.front()->GetStartVertex()));
      for (const ZIMEdge* piece : pieces) found += DescribeContact(scene, piece->GetEndVertex());
      EXPECT_EQ(found, contacts);
      // The end that touches the bottom stands where the ellipse touches it.
      const ZIMVertex* onBottom = orientation > 0 ? pieces.back()->GetEndVertex() : pieces.front()->GetStartVertex();
      EXPECT_NEAR(onBottom->GetMathPoint().DistanceTo(scene.surface->EvalPoint({row.centreU, 0})), 0, 1e-6);
      EXPECT_EQ(scene.op.GetCellSupport(onBottom, scene.face), scene.bottom);
    }
  }
}

TEST(SplitByFace, AnEllipseLaidAgainOnAFrozenFaceIsPlacedAsItsOwnShapeLies) {
  // On a frozen face, the quarter of the ellipse of radii 30 and 20 that ends tangent to the left border and the
  // bottom, and the same quarter moved left by 0.01, which overhangs the left border, laid in turns, each a new
  // ellipse.
  struct Row {
    double centreU;
    std::vector<short> sides;
    std::string contacts;
  };
  const Row rows[] = {{30, {kIn}, "ee"}, {29.99, {kOut, kIn}, "-ee"}, {30, {kIn}, "ee"}, {29.99, {kOut, kIn}, "-ee"}};
  Scene scene;
  const ZIMMathPoint origin = scene.surface->EvalPoint({0, 0});
  const ZIMMathVector alongU = scene.surface->EvalPoint({1, 0}) - origin;
  const ZIMMathVector alongV = scene.surface->EvalPoint({0, 1}) - origin;
  for (std::size_t time = 0; time < std::size(rows); ++time) {
    const Row& row = rows[time];
    SCOPED_TRACE(time);
    const ZIMMathPlane plane(scene.surface->EvalPoint({row.centreU, 20}), alongU, alongV);
    ZIMPImage* image = scene.factory.CreatePImage(scene.factory.CreateEllipse(30, 20, plane, kPi, 1.5 * kPi),
                                                  scene.surface, {row.centreU - 20, 10});
    ASSERT_TRUE(image->IsExact());
    ZIMPieceSides sides;
    const ZIMEdgePieces pieces = scene.op.SplitEdge(scene.Track(image), scene.face, &sides);
    EXPECT_EQ(AsVector(sides), row.sides);
    std::string found(1, DescribeContact(scene, pieces.front()->GetStartVertex()));
    for (const ZIMEdge* piece : pieces) found += DescribeContact(scene, piece->GetEndVertex());
    EXPECT_EQ(found, row.contacts);
  }
}

TEST(SplitByFace, ACircleFromACornerWhereARulingEndsTakesTheCorner) {
  // On a cylinder of radius 40 whose (u, v) are lengths, the face bounded by a ruling at u = 0 and by a helix that
  // leaves its foot (0, 0) downwards; the track runs along the circle v = 0 from that corner, inside the face.
  ZIMGeoFactory factory;
  BodySketch sketch{&factory};
  ZIMSurface* cylinder = factory.CreateCylinder(ZIMMathAxis(), 40, -50, 110, -1, 3.5);
  ZIMFace* face = sketch.AddFace(cylinder, {sketch.AddPolygon(cylinder, {{0, 0}, {100, -10}, {100, 60}, {0, 60}})});
  sketch.GetBody()->Freeze();
  ZIMBody* work = factory.CreateBody();
  ZIMTopologicalOperator op{&factory, ZIMTopData()};
  op.SetBody(work);
  for (const short orientation : {1, -1}) {
    SCOPED_TRACE(orientation);
    ZIMEdge* track = work->CreateEdge();
    track->SetCurve(factory.CreateSimCurve(factory.CreatePLine({0, 0}, {50, 0}, cylinder)), orientation);
    CreateBorder(work, nullptr, track);
    ZIMPieceSides sides;
    const ZIMEdgePieces pieces = op.SplitEdge(track, face, &sides);
    EXPECT_EQ(sides, ZIMPieceSides{kIn});
    ASSERT_EQ(pieces, ZIMEdgePieces{track});
    const ZIMVertex* atCorner = orientation > 0 ? track->GetStartVertex() : track->GetEndVertex();
    const ZIMVertex* free = orientation > 0 ? track->GetEndVertex() : track->GetStartVertex();
    const ZIMVertex* corner = ZIMCast<ZIMVertex>(op.GetCellSupport(atCorner, face));
    ASSERT_TRUE(corner);
    EXPECT_NEAR(corner->GetMathPoint().DistanceTo(cylinder->EvalPoint({0, 0})), 0, 1e-9);
    EXPECT_EQ(op.GetCellSupport(free, face), nullptr);
    EXPECT_EQ(op.GetCellSupport(track, face), face);
  }
}

TEST(SplitByFace, AWholeTurnFromARulingLeavesAtTheOtherRulingAndNotAgainAtTheSeam) {
  // On a whole cylinder of radius 40 whose (u, v) are lengths, the face between the rulings at u = 0, on the seam, and
  // at u = 40 pi; the track runs once round along the circle v = 30 from the seam, where it starts and ends.
  constexpr double kRadius = 40;
  ZIMGeoFactory factory;
  BodySketch sketch{&factory};
  ZIMSurface* cylinder = factory.CreateCylinder(ZIMMathAxis(), kRadius, 0, 60, 0, 2 * kPi);
  const double half = kPi * kRadius;
  ZIMFace* face = sketch.AddFace(cylinder, {sketch.AddPolygon(cylinder, {{0, 0}, {half, 0}, {half, 60}, {0, 60}})});
  sketch.GetBody()->Freeze();
  ZIMBody* work = factory.CreateBody();
  ZIMTopologicalOperator op{&factory, ZIMTopData()};
  op.SetBody(work);
  for (const short orientation : {1, -1}) {
    SCOPED_TRACE(orientation);
    ZIMEdge* track = work->CreateEdge();
    track->SetCurve(factory.CreateSimCurve(factory.CreatePLine({0, 30}, {2 * half, 30}, cylinder)), orientation);
    CreateBorder(work, nullptr, track);
    ZIMPieceSides sides;
    const ZIMEdgePieces pieces = op.SplitEdge(track, face, &sides);
    const ZIMPieceSides expected = orientation > 0 ? ZIMPieceSides{kIn, kOut} : ZIMPieceSides{kOut, kIn};
    EXPECT_EQ(sides, expected);
    ASSERT_EQ(pieces.size(), 2u);
    const ZIMEdge* inside = orientation > 0 ? pieces.front() : pieces.back();
    EXPECT_NEAR(inside->GetLength(), half, 1e-6);
    // The piece inside runs from ruling to ruling.
    for (const ZIMVertex* vertex : {inside->GetStartVertex(), inside->GetEndVertex()}) {
      EXPECT_TRUE(ZIMCast<ZIMEdge>(op.GetCellSupport(vertex, face)));
    }
  }
  // A circle laid from u = 200 on, past the end of the turn, passes the ruling on the seam only across the seam in
  // (u, v), where the intersection takes no contact: it stays whole, outside the face's (u, v).
  ZIMEdge* past = work->CreateEdge();
  past->SetCurve(factory.CreateSimCurve(factory.CreatePLine({200, 30}, {300, 30}, cylinder)), 1);
  CreateBorder(work, nullptr, past);
  ZIMPieceSides sides;
  EXPECT_EQ(op.SplitEdge(past, face, &sides), ZIMEdgePieces{past});
  EXPECT_EQ(sides, ZIMPieceSides{kOut});
}

TEST(SplitByFace, ALineLaidAgainIsPlacedAgainstTheBorderAsItIsThen) {
  Scene scene(false, false, false);
  struct Placed {
    ZIMPieceSides sides;
    std::string contacts;
    std::vector<double> lengths;
  };
  // Each track is a p-line of its own, made from the same ends, bit for bit.
  const auto lay = [&scene] {
    Placed placed;
    for (const ZIMEdge* piece : scene.op.SplitEdge(scene.Line({30, -10}, {30, 20}), scene.face, &placed.sides)) {
      placed.contacts += DescribeContact(scene, piece->GetEndVertex());
      placed.lengths.push_back(piece->GetLength());
    }
    return placed;
  };
  const Placed first = lay();
  EXPECT_EQ(first.sides, (ZIMPieceSides{kOut, kIn}));
  EXPECT_EQ(first.contacts, "e-");

  // The border gains a vertex where the line crosses it.
  ASSERT_EQ(scene.op.SplitEdge(scene.bottom, scene.bottom->GetLimits().GetLow() + 30).size(), 2u);
  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time);
    const Placed again = lay();
    EXPECT_EQ(again.sides, first.sides);
    EXPECT_EQ(again.contacts, "v-");
    ASSERT_EQ(again.lengths.size(), 2u);
    EXPECT_NEAR(again.lengths[0], 10, 1e-9);
    EXPECT_NEAR(again.lengths[1], 20, 1e-9);
  }
}

TEST(SplitByFace, ALineLaidAgainMeetsACornerWhereTheCornerIsThen) {
  Scene scene(false, false, false);
  ZIMVertex* corner = scene.bottom->GetStartVertex();
  if (corner->GetMathPoint().DistanceTo(scene.surface->EvalPoint({0, 0})) > 1e-9) corner = scene.bottom->GetEndVertex();
  const auto lay = [&scene] {
    const ZIMEdgePieces pieces = scene.op.SplitEdge(scene.Line({0, 0}, {20, 10}), scene.face);
    return std::string{DescribeContact(scene, pieces.front()->GetStartVertex())};
  };
  EXPECT_EQ(lay(), "v");
  // The corner's place moves off the start of the line by twice the resolution, its edges' bounds staying.
  ZIMMacroPoint* place = corner->GetMacroPoint();
  ASSERT_TRUE(place);
  place->SetPlace(scene.factory.CreateCartesianPoint(scene.surface->EvalPoint({0, 0.002})));
  EXPECT_EQ(lay(), "e");
}

/// Faces made one after the other in a body that stays modifiable, each on a plane, or a cylinder, of its own of one
/// definition, and the lines and circles laid on them, each a p-curve of its own. Lengths in (u, v) are true on both
/// surfaces.
struct FacesMadeAnew {
  ZIMSurface* NewPlane() { return factory.CreatePlane(ZIMMathPoint(1, 2, 3), ZIMMathVector(0, 0, -1)); }
  ZIMSurface* NewSurface(bool iOnCylinder) {
    return iOnCylinder ? factory.CreateCylinder(ZIMMathAxis(), 40, -50, 110, -1, 3.5) : NewPlane();
  }
  ZIMEdge* Line(ZIMSurface* iPlane, const ZIMSurParam& iFrom, const ZIMSurParam& iTo) {
    return Lay(factory.CreatePLine(iFrom, iTo, iPlane));
  }
  /// From (110, 17.3) to (82.7, -10), round (100, 0).
  ZIMEdge* Circle(ZIMSurface* iPlane) {
    return Lay(factory.CreatePCircle(20, {100, 0}, std::numbers::pi / 3, 7 * std::numbers::pi / 6, iPlane));
  }
  ZIMEdge* Lay(ZIMPCurve* iPCurve) {
    ZIMEdge* track = body->CreateEdge();
    track->SetCurve(factory.CreateSimCurve(iPCurve), 1);
    CreateBorder(body, nullptr, track);
    return track;
  }

  ZIMGeoFactory factory;
  BodySketch sketch{&factory};
  ZIMQRXJournalList journal;
  ZIMTopologicalOperator op{&factory, ZIMTopData(nullptr, &journal)};
  ZIMBody* body = sketch.GetBody();
};

TEST(SplitByFace, ALineOrACircleLaidOnFacesMadeAnewIsPlacedAsEachFaceLies) {
  // Each face is made anew on a surface of its own of the same definition, and the line or the circle laid on it is a
  // p-curve of its own with the same ends, bit for bit: a face alike to a former one to the bit places it as that one
  // did, on its own edges, and one that differs anywhere places it as its own border lies.
  struct Row {
    std::vector<ZIMSurParam> outline;
    std::vector<short> lineSides;
    std::vector<short> circleSides;
  };
  const std::vector<ZIMSurParam> wide{{0, 0}, {100, 0}, {100, 60}, {0, 60}};
  const std::vector<Row> rows{
      {wide, {kOut, kIn}, {kOut, kIn, kOut}},
      {wide, {kOut, kIn}, {kOut, kIn, kOut}},
      {{{0, 0}, {50, 0}, {50, 60}, {0, 60}}, {kOut, kIn, kOut}, {kOut}},
      {{{0, 0}, {100, 0}, {100, 60}, {0, 60.5}}, {kOut, kIn}, {kOut, kIn, kOut}},
      {wide, {kOut, kIn}, {kOut, kIn, kOut}},
  };
  FacesMadeAnew made;
  made.op.SetBody(made.body);
  // Lines on planes, lines on cylinders, then circles on planes.
  for (std::size_t step = 0; step < 3 * rows.size(); ++step) {
    const bool isOnCylinder = step / rows.size() == 1;
    const bool isCircle = step / rows.size() == 2;
    const std::size_t row = step % rows.size();
    SCOPED_TRACE(testing::Message() << (isCircle ? "circle " : isOnCylinder ? "cylinder " : "plane ") << row);
    ZIMSurface* surface = made.NewSurface(isOnCylinder);
    ZIMFace* face = made.sketch.AddFace(surface, {made.sketch.AddPolygon(surface, rows[row].outline)});
    ZIMPieceSides sides;
    ZIMEdge* track = isCircle ? made.Circle(surface) : made.Line(surface, {-10, 30}, {90, 30});
    const ZIMEdgePieces pieces = made.op.SplitEdge(track, face, &sides);
    const std::vector<short>& expected = isCircle ? rows[row].circleSides : rows[row].lineSides;
    EXPECT_EQ(AsVector(sides), expected);
    ASSERT_EQ(pieces.size(), expected.size());
    for (std::size_t piece = 0; piece + 1 < pieces.size(); ++piece) {
      const ZIMVertex* cut = pieces[piece]->GetEndVertex();
      const ZIMCell* host = made.op.GetCellSupport(cut, face);
      ASSERT_TRUE(host);
      EXPECT_TRUE(host->IsOnBoundaryOf(face));
      const ZIMEdge* edge = ZIMCast<ZIMEdge>(host);
      ASSERT_TRUE(edge);
      EXPECT_LE(cut->GetPointOnEdge(edge)->GetMathPoint().DistanceTo(cut->GetMathPoint()), 1e-3);
    }
  }
}

TEST(SplitByFace, ALineLaidFromACornerOfFacesMadeAnewMeetsItWhereItIsThen) {
  FacesMadeAnew made;
  made.op.SetBody(made.body);
  // Faces alike to the bit, but for the place of the corner at (0, 0) of the last, moved off the start of the line
  // by twice the resolution, its edges' curves and bounds staying.
  for (const bool isMoved : {false, false, false, true}) {
    SCOPED_TRACE(isMoved);
    ZIMSurface* plane = made.NewPlane();
    const BodySketch::Loop outline = made.sketch.AddPolygon(plane, {{0, 0}, {100, 0}, {100, 60}, {0, 60}});
    ZIMFace* face = made.sketch.AddFace(plane, {outline});
    const auto* bottom = static_cast<ZIMEdge*>(outline.front().cell);
    ZIMVertex* corner = bottom->GetStartVertex();
    if (corner->GetMathPoint().DistanceTo(plane->EvalPoint({0, 0})) > 1e-9) corner = bottom->GetEndVertex();
    if (isMoved) corner->GetMacroPoint()->SetPlace(made.factory.CreateCartesianPoint(plane->EvalPoint({0, 0.002})));
    const ZIMEdgePieces pieces = made.op.SplitEdge(made.Line(plane, {0, 0}, {20, 10}), face);
    ASSERT_EQ(pieces.size(), 1u);
    const ZIMCell* host = made.op.GetCellSupport(pieces.front()->GetStartVertex(), face);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->IsATypeOf(kVertexType), !isMoved);
  }
}

TEST(SplitByFace, ALineLaidAgainOnAFaceWhoseEntryWasTakenByAnotherFacesIsPlacedAsItsOwnBorderLies) {
  // Two faces alike but for their bottom edge, of the same p-line: on the second it stops 0.05 short of the corner,
  // whose gap widens the arcs there. A line laid on the first is kept by value, and the words of its border with it;
  // 64 lines laid on the second take all the room, that entry's too. A line that ends 0.02 short of the right edge,
  // laid on the second, touches it; laid then on the first, it stops inside.
  FacesMadeAnew made;
  made.op.SetBody(made.body);
  const auto makeFace = [&made](bool iIsBottomShort) {
    ZIMSurface* plane = made.NewPlane();
    BodySketch::Loop outline = made.sketch.AddPolygon(plane, {{0, 0}, {100, 0}, {100, 60}, {0, 60}});
    if (iIsBottomShort) {
      ZIMSimCurve* curve =
          made.factory.CreateSimCurveWithOneParameter({made.factory.CreatePLine({0, 0}, {100, 0}, plane)});
      const ZIMCrvLimits limits = curve->GetLimits();
      ZIMPointOnEdgeCurve* start = made.factory.CreatePointOnEdgeCurve(curve, curve->GetStartLimit());
      ZIMPointOnEdgeCurve* end = made.factory.CreatePointOnEdgeCurve(
          curve, curve->CreateParam(limits.GetLowValue() + 0.9995 * (limits.GetHighValue() - limits.GetLowValue())));
      auto* bottom = static_cast<ZIMEdge*>(outline.front().cell);
      ZIMVertex* from = bottom->GetStartVertex();
      ZIMVertex* to = bottom->GetEndVertex();
      from->GetMacroPoint()->AddPoint(start);
      to->GetMacroPoint()->AddPoint(end);
      outline.front() = {made.body->CreateEdge(curve, from, start, to, end)};
    }
    return std::pair{plane, made.sketch.AddFace(plane, {outline})};
  };
  const auto [plane, face] = makeFace(false);
  const auto [shortPlane, shortFace] = makeFace(true);
  // Each line is laid first on a face of its own, where its key is seen, so that the next lays keep it by value.
  const auto [seenPlane, seenFace] = makeFace(false);
  const auto endsOnAnEdge = [&made](ZIMSurface* iPlane, ZIMFace* iFace, double iV) {
    const ZIMEdgePieces pieces = made.op.SplitEdge(made.Line(iPlane, {-10, iV}, {99.98, iV}), iFace);
    const ZIMCell* host = made.op.GetCellSupport(pieces.back()->GetEndVertex(), iFace);
    return host ? host->IsATypeOf(kEdgeType) : false;
  };
  endsOnAnEdge(seenPlane, seenFace, 30);
  EXPECT_FALSE(endsOnAnEdge(plane, face, 30));
  const double last = 30 + 0.1 * 64;
  for (int line = 1; line <= 64; ++line) {
    endsOnAnEdge(seenPlane, seenFace, 30 + 0.1 * line);
    endsOnAnEdge(shortPlane, shortFace, 30 + 0.1 * line);
  }
  EXPECT_TRUE(endsOnAnEdge(shortPlane, shortFace, last));
  EXPECT_FALSE(endsOnAnEdge(plane, face, last));
}

TEST(SplitByFace, ALineLaidOnFacesMadeAnewOfSeveralLoopsMeetsTheirEdgesAsOnTheFirst) {
  // Faces made anew alike, each of its own edges: an outer loop, travelled with its edges or against them, and holes of
  // two arcs, of one closed arc or of four lines; and the same faces turned over. Where a line laid on each meets the
  // border is told by the loop and the place in it of the edge, or of the vertex, that hosts each cut and each piece:
  // on every face as on the first.
  struct Row {
    bool isAgainstEdges;
    int holes;  // 0: two arcs; 1: one closed arc; 2: one closed arc and a square
    bool isTurnedOver;
  };
  const std::vector<Row> rows{{false, 0, false}, {true, 0, false}, {false, 1, false},
                              {false, 2, false}, {true, 2, true},  {false, 0, true}};
  const std::vector<std::pair<ZIMSurParam, ZIMSurParam>> lines{
      {{-10, 30}, {110, 30}}, {{0, 0}, {100, 60}}, {{10, 0}, {90, 0}}, {{0, 60}, {100, 0}}, {{10, 15}, {20, 15}}};
  const auto placeOf = [](const ZIMCell* iCell, const ZIMFace* iFace) {
    if (iCell == iFace) return std::string("face");
    for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
      const ZIMLoop* loop = iFace->GetLoop(index);
      for (int position = 1; position <= loop->GetNbCells(); ++position) {
        const auto* edge = static_cast<const ZIMEdge*>(loop->GetUse(position).cell);
        const std::string at = std::to_string(index) + "." + std::to_string(position);
        if (iCell == edge) return "edge " + at;
        if (iCell == edge->GetStartVertex()) return "start " + at;
        if (iCell == edge->GetEndVertex()) return "end " + at;
      }
    }
    return std::string(iCell ? "elsewhere" : "none");
  };
  for (const bool isOnCylinder : {false, true}) {
    for (const Row& row : rows) {
      FacesMadeAnew made;
      made.op.SetBody(made.body);
      std::vector<std::string> first;
      for (int copy = 0; copy < 4; ++copy) {
        SCOPED_TRACE(testing::Message() << isOnCylinder << row.isAgainstEdges << row.holes << row.isTurnedOver << copy);
        ZIMSurface* surface = made.NewSurface(isOnCylinder);
        const std::vector<ZIMSurParam> corners{{0, 0}, {70, 0}, {100, 0}, {100, 60}, {0, 60}};
        BodySketch::Loop outer;
        for (std::size_t index = 0; index < corners.size(); ++index) {
          const ZIMSurParam& next = corners[(index + 1) % corners.size()];
          outer.push_back(row.isAgainstEdges
                              ? ZIMOrientedCell{made.sketch.AddLine(surface, next, corners[index]).cell, -1}
                              : made.sketch.AddLine(surface, corners[index], next));
        }
        std::vector<BodySketch::Loop> loops{outer};
        if (row.holes == 0)
          loops.push_back({made.sketch.AddArc(surface, {50, 30}, 10, 0, kPi, -1),
                           made.sketch.AddArc(surface, {50, 30}, 10, kPi, 2 * kPi, -1)});
        else
          loops.push_back({made.sketch.AddArc(surface, {50, 30}, 10, 0, 2 * kPi, -1)});
        if (row.holes == 2) loops.push_back(made.sketch.AddPolygon(surface, {{10, 10}, {10, 20}, {20, 20}, {20, 10}}));
        ZIMFace* face = made.sketch.AddFace(surface, loops);
        if (row.isTurnedOver) face->Invert();
        std::vector<std::string> placings;
        for (const auto& [from, to] : lines) {
          ZIMPieceSides sides;
          const ZIMEdgePieces pieces = made.op.SplitEdge(made.Line(surface, from, to), face, &sides);
          std::string placing;
          for (std::size_t index = 0; index < pieces.size(); ++index) {
            placing += placeOf(made.op.GetCellSupport(pieces[index]->GetStartVertex(), face), face) + ", " +
                       std::to_string(sides[index]) + " " + placeOf(made.op.GetCellSupport(pieces[index], face), face) +
                       ", ";
          }
          placings.push_back(placing + placeOf(made.op.GetCellSupport(pieces.back()->GetEndVertex(), face), face));
        }
        if (copy == 0) first = placings;
        EXPECT_EQ(placings, first);
      }
    }
  }
}

TEST(SplitAtPoint, ReplacesTheEdgeInItsLoopsAndPassesItsRecordsOn) {
  for (const bool isInverted : {false, true}) {
    Scene scene(false, isInverted, false);
    scene.op.SetEdgeReporting(true);
    const ZIMEdge* early = scene.Guest({10, 0}, {10, 20});
    const ZIMEdge* atCut = scene.Guest({30, 0}, {30, 20});
    const ZIMEdge* spanning = scene.Guest({20, 0}, {40, 0});
    const ZIMEdge* late = scene.Guest({50, 0}, {60, 0});
    EXPECT_THROW(scene.op.SplitEdge(scene.bottom, scene.bottom->GetLimits().GetHigh()), ZIMError);

    const ZIMEdgePieces pieces = scene.op.SplitEdge(scene.bottom, scene.bottom->GetLimits().GetLow() + 30);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(scene.bottom->IsRemoved());
    EXPECT_TRUE(scene.face->GetLoop(1)->IsClosed());
    EXPECT_NEAR(ComputeArea(scene.face), 6000 - 100 * kPi, 1e-6);
    EXPECT_EQ(scene.op.GetCellSupport(early->GetStartVertex()), pieces[0]);
    EXPECT_EQ(scene.op.GetCellSupport(atCut->GetStartVertex()), pieces[0]->GetEndVertex());
    ZIMListPtrZIMCell ofSpanning, ofLate;
    scene.op.GetAllCellSupports(spanning, ofSpanning);
    scene.op.GetAllCellSupports(late, ofLate);
    EXPECT_EQ(ofSpanning, (ZIMListPtrZIMCell{pieces[0], pieces[1], scene.face}));
    EXPECT_EQ(ofLate, (ZIMListPtrZIMCell{pieces[1], scene.face}));
    ZIMListPtrZIMGeometry images;
    scene.journal.FindLasts(scene.bottom, images);
    EXPECT_EQ(images, (ZIMListPtrZIMGeometry{pieces[0], pieces[1]}));
  }
}

TEST(SplitCuttingEdge, UsesTheCrossingVertexAndTellsTheSides) {
  for (const bool isInverted : {false, true}) {
    Scene scene(true, isInverted);
    ZIMEdge* splitter = scene.Guest({20, 5}, {20, 55});
    ZIMEdge* track = scene.Guest({5, 10}, {45, 10});
    ZIMListPtrZIMVertex vertices;
    ASSERT_EQ(scene.op.IntersectCuttingEdges(scene.face, splitter, track, vertices, true, true), 1);

    ZIMPieceSides sides;
    const ZIMEdgePieces pieces =
        scene.op.SplitCuttingEdge(scene.face, track, &sides, ZIMTopologicalOperator::kSideOfOtherGuest);
    ASSERT_EQ(sides, (ZIMPieceSides{-1, 1}));
    EXPECT_EQ(pieces[0]->GetEndVertex(), vertices[1]);
    EXPECT_NEAR(pieces[0]->GetLength(), 15, 1e-6);
    EXPECT_EQ(scene.op.GetCellSupport(pieces[1], scene.face), scene.face);
    EXPECT_EQ(scene.op.GetCellSupport(vertices[1], scene.face), splitter);

    // A track that only ends on the splitter is not split, but has a side, once.
    ZIMEdge* ending = scene.Guest({20, 50}, {40, 50});
    ASSERT_EQ(scene.op.IntersectCuttingEdges(scene.face, splitter, ending, vertices, true, true), 1);
    for (const short expected : {short{1}, kSideUnknown}) {
      EXPECT_EQ(scene.op.SplitCuttingEdge(scene.face, ending, &sides, ZIMTopologicalOperator::kSideOfOtherGuest),
                ZIMEdgePieces{ending});
      EXPECT_EQ(sides, ZIMPieceSides{expected});
    }
    EXPECT_EQ(scene.op.SplitCuttingEdge(nullptr, splitter, &sides).size(), 3u);
    EXPECT_EQ(sides, (ZIMPieceSides{kIn, kIn, kIn}));

    // A vertex recorded on a guest at one of its ends stands on that end, and cuts nothing.
    ZIMEdge* guest = scene.Guest({60, 5}, {80, 5});
    ZIMVertex* atEnd = scene.Line({80, 5}, {90, 15})->GetStartVertex();
    ZIMEdgeCurve* curve = guest->GetCurve();
    scene.op.SetCutting(scene.face, guest, kSideUnknown, atEnd,
                        scene.factory.CreatePointOnEdgeCurve(curve, *guest->GetParam(kSideEnd)));
    EXPECT_EQ(scene.op.SplitCuttingEdge(scene.face, guest, &sides), ZIMEdgePieces{guest});
    EXPECT_EQ(scene.op.GetCellSupport(atEnd, scene.face), guest->GetEndVertex());
  }
}

TEST(IntersectCuttingEdges, TellsTangenciesAndOverlaps) {
  Scene scene;
  ZIMEdge* line = scene.Guest({5, 10}, {35, 10});
  ZIMEdge* touching = scene.Track(scene.factory.CreatePCircle(5, {20, 15}, kPi, 2 * kPi, scene.surface));
  ZIMListPtrZIMVertex vertices;
  EXPECT_EQ(scene.op.IntersectCuttingEdges(scene.face, line, touching, vertices, true, true), 0);
  EXPECT_EQ(scene.op.IntersectCuttingEdges(scene.face, line, touching, vertices, true, false), 1);

  ZIMEdge* overlapping = scene.Guest({45, 10}, {25, 10});
  ZIMListPtrZIMEdge common;
  EXPECT_EQ(scene.op.IntersectCuttingEdges(scene.face, line, overlapping, vertices, false, true), 0);
  ASSERT_EQ(scene.op.IntersectCuttingEdges(scene.face, line, overlapping, vertices, true, true, &common), 2);
  EXPECT_NEAR(common[1]->GetLength(), 10, 1e-6);
  EXPECT_EQ(scene.op.GetCellSupport(vertices[3], line), line->GetEndVertex());
  EXPECT_EQ(scene.op.GetCellSupport(vertices[3], overlapping), overlapping);
}

TEST(IntersectCuttingEdges, MeetsArcsOfOneCircleThatShareTheirVerticesOnlyWhereTheyOverlap) {
  struct ArcCase {
    std::string name;
    double start, end;  ///< The second arc's angles; the first runs from 0 to pi, both round one circle.
    short orientation;  ///< Of the second edge on its curve.
    int nbVertices;
    int nbCommon;
    /// On the plane, circles of radius 8 round (20, 30); on the cylinder of radius 40, the circle v = 30, whose traces
    /// are straight.
    bool onCylinder = false;
  };
  const std::vector<ArcCase> cases{
      {"on the other side", kPi, 2 * kPi, 1, 0, 0},
      {"on the other side, reversed", kPi, 2 * kPi, -1, 0, 0},
      {"the same arc", 0, kPi, 1, 2, 1},
      {"the same arc, reversed", 0, kPi, -1, 2, 1},
      {"on the other side of the cylinder", kPi, 2 * kPi, 1, 0, 0, true},
      {"the same arc of the cylinder, reversed", 0, kPi, -1, 2, 1, true},
  };
  for (const ArcCase& arcCase : cases) {
    SCOPED_TRACE(arcCase.name);
    Scene scene(arcCase.onCylinder);
    const double radius = arcCase.onCylinder ? 40 : 8;
    const auto arc = [&](double iStart, double iEnd) -> ZIMPCurve* {
      if (arcCase.onCylinder)
        return scene.factory.CreatePLine({radius * iStart, 30}, {radius * iEnd, 30}, scene.surface);
      return scene.factory.CreatePCircle(radius, {20, 30}, iStart, iEnd, scene.surface);
    };
    ZIMEdge* first = scene.Track(arc(0, kPi));
    ZIMEdge* second = scene.Track(arc(arcCase.start, arcCase.end), arcCase.orientation);
    for (ZIMVertex* kept : {first->GetStartVertex(), first->GetEndVertex()}) {
      for (ZIMVertex* removed : {second->GetStartVertex(), second->GetEndVertex()}) {
        if (removed != kept && removed->GetMathPoint().DistanceTo(kept->GetMathPoint()) < 1e-9)
          scene.op.MergeVertices(kept, removed);
      }
    }
    for (const ZIMVertex* shared : {second->GetStartVertex(), second->GetEndVertex()})
      ASSERT_TRUE(shared == first->GetStartVertex() || shared == first->GetEndVertex());
    ZIMListPtrZIMVertex vertices;
    ZIMListPtrZIMEdge common;
    EXPECT_EQ(scene.op.IntersectCuttingEdges(scene.face, first, second, vertices, true, true, &common),
              arcCase.nbVertices);
    ASSERT_EQ(common.Size(), arcCase.nbCommon);
    if (arcCase.nbCommon > 0) {
      EXPECT_NEAR(common[1]->GetLength(), radius * kPi, 1e-6);
    }
  }
}

TEST(IntersectCuttingEdges, MeetsLinesThatShareAVertexOnlyWhereTheyOverlap) {
  struct LineCase {
    std::string name;
    ZIMSurParam from, to;  ///< The second line's ends; the first runs from (20, 20) to (60, 20).
    int nbVertices;
    double commonLength;  ///< Of the common edge; 0 for none.
  };
  const std::vector<LineCase> cases{
      {"at a right angle", {20, 20}, {20, 50}, 0, 0},
      {"at a right angle, reversed", {20, 50}, {20, 20}, 0, 0},
      {"at an acute angle", {20, 20}, {50, 35}, 0, 0},
      {"at an obtuse angle, from the other end", {60, 20}, {30, 35}, 0, 0},
      {"folded back along the first", {20, 20}, {40, 20}, 2, 20},
      {"ending beside the first's end and crossing it there", {20, 20.0009}, {60, 0}, 1, 0},
  };
  for (const LineCase& lineCase : cases) {
    SCOPED_TRACE(lineCase.name);
    Scene scene;
    ZIMEdge* first = scene.Line({20, 20}, {60, 20});
    ZIMEdge* second = scene.Line(lineCase.from, lineCase.to);
    // Ends within the resolution of each other are one vertex.
    for (ZIMVertex* kept : {first->GetStartVertex(), first->GetEndVertex()}) {
      for (ZIMVertex* removed : {second->GetStartVertex(), second->GetEndVertex()}) {
        if (removed != kept && removed->GetMathPoint().DistanceTo(kept->GetMathPoint()) < 1e-3)
          scene.op.MergeVertices(kept, removed);
      }
    }
    const int nbShared =
        (second->GetStartVertex() == first->GetStartVertex() || second->GetStartVertex() == first->GetEndVertex()) +
        (second->GetEndVertex() == first->GetStartVertex() || second->GetEndVertex() == first->GetEndVertex());
    ASSERT_EQ(nbShared, 1);
    ZIMListPtrZIMVertex vertices;
    ZIMListPtrZIMEdge common;
    EXPECT_EQ(scene.op.IntersectCuttingEdges(scene.face, first, second, vertices, true, true, &common),
              lineCase.nbVertices);
    ASSERT_EQ(common.Size(), lineCase.commonLength > 0 ? 1 : 0);
    if (lineCase.commonLength > 0) {
      EXPECT_NEAR(common[1]->GetLength(), lineCase.commonLength, 1e-6);
    }
  }
}

TEST(CuttingRecords, AreWrittenReadAndUndoneOneByOne) {
  Scene scene;
  ZIMTopologicalOperator reader(&scene.factory, {});
  ZIMEdge* along = scene.Line({30, 0}, {0, 0});
  ZIMVertex *start = along->GetStartVertex(), *end = along->GetEndVertex(), *corner = scene.bottom->GetStartVertex();
  auto* point = scene.factory.CreatePointOnEdgeCurve(scene.bottom->GetCurve(), scene.bottom->GetLimits().GetLow() + 30);
  scene.op.SetCutting(scene.sketch.GetShell(), nullptr, scene.bottom, kSideUnknown, along, scene.bottom, corner, point,
                      nullptr);
  EXPECT_EQ(ZIMTopCutting::Find(along, scene.bottom, scene.face)->GetDirection(), -1);
  EXPECT_TRUE(reader.RetrieveCuttingStatus(scene.face, scene.bottom, kSideUnknown, start));
  EXPECT_TRUE(reader.RetrieveCuttingStatus(scene.face, corner, end));
  EXPECT_EQ(start->GetMacroPoint()->GetPointOnCurve(scene.bottom->GetCurve()), point);

  ZIMVertex* onTrack = TopologicalBasic::CreateVertexOnEdge(scene.work, along, ZIMCrvParam(0.5, along->GetLimits()));
  int result = -1;
  scene.op.SplitVertex(scene.work, along, onTrack, onTrack->GetPointOnEdge(along), result);
  EXPECT_EQ(result, ZIMTopologicalOperator::kVertexRecorded);
  ZIMCell* upper = nullptr;
  EXPECT_EQ(AdvGetCellSupport(&reader, onTrack, scene.face, nullptr, &upper), scene.bottom);
  EXPECT_EQ(upper, along);
  scene.op.SplitVertex(scene.work, along, onTrack,
                       scene.factory.CreatePointOnEdgeCurve(along->GetCurve(), along->GetLimits().GetHigh() + 1),
                       result);
  EXPECT_EQ(result, ZIMTopologicalOperator::kVertexOutsideEdge);

  // The end that a second guest shares keeps its record.
  const ZIMEdgePieces halves = scene.op.SplitCuttingEdge(nullptr, along);
  ASSERT_EQ(halves.size(), 2u);
  scene.op.UnsetCutting(scene.sketch.GetShell(), halves[0]);
  EXPECT_EQ(reader.GetCellSupport(start), nullptr);
  EXPECT_EQ(reader.GetCellSupport(onTrack), scene.bottom);
  ZIMListPtrZIMCell guests;
  reader.DumpCutting(scene.face, guests);
  EXPECT_EQ(guests, ZIMListPtrZIMCell{halves[1]});

  ZIMSubdBooleanCleaner(scene.sketch.GetBody());
  EXPECT_EQ(scene.NbRecords(), 0);
  EXPECT_EQ(reader.GetCellSupport(halves[1]), nullptr);
  EXPECT_TRUE(halves[1]->LiesOn(scene.bottom));
}

TEST(Merging, VerticesPassEverythingToTheSurvivor) {
  Scene scene;
  ZIMEdge *first = scene.Guest({10, 20}, {20, 5}), *second = scene.Guest({20, 0}, {30, 20}),
          *third = scene.Guest({20, 5}, {20, 20});
  ZIMVertex *a = first->GetEndVertex(), *b = second->GetStartVertex(), *c = third->GetStartVertex();
  ZIMEdge* holder = scene.work->CreateEdge();
  holder->SetVertex(b, kSideStart);

  ZIMMemVertMerger merger(&scene.op);
  merger.Merge(a, b);
  merger.Merge(c, b);
  EXPECT_EQ(merger.GetNewVertices(), (ZIMListPtrZIMVertex{c, c}));
  EXPECT_TRUE(a->IsRemoved() && b->IsRemoved());
  EXPECT_EQ(c->GetAllEdges().size(), 4u);
  EXPECT_EQ(scene.op.GetCellSupport(c), scene.bottom);
  EXPECT_TRUE(c->GetMacroPoint()->GetPointOnCurve(second->GetCurve()));

  for (ZIMEdge* edge : {first, second, third, third}) scene.op.DestroyEdge(edge);
  EXPECT_EQ(scene.NbRecords(), 1) << "the holder still needs the vertex";
  scene.op.DestroyEdge(holder);
  EXPECT_EQ(scene.NbRecords(), 0);
}

TEST(Merging, AnEdgeTakesThePlaceOfAnOwnEdgeButNotOfAFrozenOne) {
  for (const bool isFrozen : {false, true}) {
    Scene scene(true, false, isFrozen);
    ZIMEdge* kept = scene.Line({70, 0}, {0, 0});
    scene.op.MergeEdges(kept, scene.bottom, true);
    EXPECT_TRUE(kept->GetCurve()->IsContaining(scene.bottom->GetCurve()));
    EXPECT_EQ(kept->GetSideOnFace(scene.face), isFrozen ? kSideUnknown : kSideRight);
    EXPECT_EQ(scene.bottom->IsRemoved(), !isFrozen);
    EXPECT_TRUE(IsValidOpenBody(scene.sketch.GetBody()));
    EXPECT_NEAR(ComputeArea(scene.face), 6000 - 100 * kPi, 1e-6);
  }
}

// A track that stops within the tolerance of an edge, and whose foot on that edge is within the tolerance of a vertex,
// stops at the vertex only when it is itself that near to it.
TEST(BorderContact, StopsAtAVertexOnlyWithinTheTolerance) {
  for (const double offset : {0.0005, 0.0008}) {
    Scene scene;
    const ZIMEdge* piece = scene.Guest({70 + offset, 20}, {70 + offset, -offset});
    const ZIMCell* host = scene.op.GetCellSupport(piece->GetEndVertex());
    ASSERT_NE(host, nullptr) << offset;
    const bool isNear = std::hypot(offset, offset) <= scene.factory.GetResolution();
    EXPECT_EQ(ZIMCast<ZIMVertex>(host) != nullptr, isNear) << offset;
    if (const auto* vertex = ZIMCast<ZIMVertex>(host)) {
      EXPECT_NEAR(vertex->GetMathPoint().DistanceTo(scene.surface->EvalPoint({70, 0})), 0, 1e-9);
    }
  }
}

// A frozen edge that takes the curve of a merged edge beside it takes its gap too, in the borders of its faces.
TEST(Merging, AFrozenEdgeThatTakesACurveAsideWidensItsArcs) {
  Scene scene(false, false, true);
  const auto toleranceOf = [&](const ZIMFaceBorder& iBorder) {
    for (const ZIMFaceBorder::Arc* arc : iBorder.GetArcs())
      if (arc->edge == scene.bottom) return arc->tolerance;
    return 0.0;
  };
  EXPECT_EQ(toleranceOf(*ZIMFaceBorder::Of(scene.face)), scene.factory.GetResolution());
  scene.op.MergeEdges(scene.bottom, scene.Line({70, 0.02}, {0, 0.02}), true);
  ASSERT_NEAR(scene.bottom->GetTolerance(), 0.02, 1e-9);
  EXPECT_EQ(toleranceOf(*ZIMFaceBorder::Of(scene.face)), scene.bottom->GetTolerance());
  EXPECT_EQ(toleranceOf(ZIMFaceBorder(scene.face)), scene.bottom->GetTolerance());
}

// A frozen copy of that edge, which shares its curve, in a frozen copy of its face, takes the gap too: in its face's
// border, and in its box and its face's, as the edge that took a curve does, whether by a merge or as a p-curve. So do
// the border and the boxes that the cells kept while they were modifiable, whether or not they were taken up again
// once the cells were frozen.
TEST(Merging, AFrozenEdgeOnTheCurveThatAnotherTakesWidensItsArcsAndItsBox) {
  const std::vector<std::pair<const char*, void (*)(Scene&)>> takings{
      {"merged with an edge aside",
       [](Scene& ioScene) {
         ioScene.op.MergeEdges(ioScene.bottom, ioScene.Line({70, 0.02}, {0, 0.02}), true);
       }},
      {"given a p-curve on a plane aside", [](Scene& ioScene) {
         ZIMPlane* aside = ioScene.factory.CreatePlane(ZIMMathPoint(1, 2, 3.02), ZIMMathVector(0, 0, -1));
         ioScene.bottom->AddPCurve(ioScene.factory.CreatePLine({0, 0}, {70, 0}, aside), 1);
       }}};
  enum class Asking { kOnceFrozen, kWhileModifiable, kWhileModifiableAndOnceFrozen };
  for (const auto& [name, take] : takings) {
    for (const Asking asking : {Asking::kOnceFrozen, Asking::kWhileModifiable, Asking::kWhileModifiableAndOnceFrozen}) {
      SCOPED_TRACE(name);
      SCOPED_TRACE(asking == Asking::kOnceFrozen        ? "asked once frozen"
                   : asking == Asking::kWhileModifiable ? "asked while modifiable"
                                                        : "asked while modifiable and once frozen");
      Scene scene(false, false, false);
      ZIMBody* twin = scene.factory.CreateBody();
      ZIMFace* twinFace = twin->CopyFace(scene.face);
      ZIMEdge* copy = twin->CopyEdge(scene.bottom);
      twinFace->GetLoop(1)->ReplaceCell(scene.bottom, copy);
      const auto toleranceOf = [&](const ZIMFaceBorder& iBorder, const ZIMEdge* iEdge) {
        for (const ZIMFaceBorder::Arc* arc : iBorder.GetArcs())
          if (arc->edge == iEdge) return arc->tolerance;
        return 0.0;
      };
      std::vector<ZIMMathBox> boxes;
      const auto askBefore = [&] {
        EXPECT_EQ(toleranceOf(*ZIMFaceBorder::Of(twinFace), copy), scene.factory.GetResolution());
        for (const ZIMFace* face : {scene.face, twinFace}) face->GetLimits();
        boxes = {scene.bottom->GetBoundingBox(), copy->GetBoundingBox(), scene.face->GetBoundingBox(),
                 twinFace->GetBoundingBox()};
      };
      if (asking != Asking::kOnceFrozen) askBefore();
      scene.sketch.GetBody()->Freeze();
      twinFace->Freeze();
      scene.work = scene.factory.CreateBody();
      scene.op.SetBody(scene.work);
      ASSERT_EQ(copy->GetCurve(), scene.bottom->GetCurve());
      ASSERT_FALSE(copy->IsModifiable());
      if (asking != Asking::kWhileModifiable) askBefore();

      take(scene);
      ASSERT_NEAR(copy->GetTolerance(), 0.02, 1e-9);
      EXPECT_EQ(toleranceOf(*ZIMFaceBorder::Of(twinFace), copy), copy->GetTolerance());
      // Each box was worked out before the gap grew, and each grows with it.
      const std::vector<ZIMMathBox> widened{scene.bottom->GetBoundingBox(), copy->GetBoundingBox(),
                                            scene.face->GetBoundingBox(), twinFace->GetBoundingBox()};
      for (std::size_t index = 0; index < boxes.size(); ++index) {
        EXPECT_FALSE(boxes[index].IsContaining(widened[index])) << index;
        EXPECT_TRUE(widened[index].IsContaining(boxes[index])) << index;
      }
    }
  }
}

// A frozen vertex with no place refuses a point before anything is made for it: nothing is left holding the point,
// which its removal then takes at once.
TEST(AddPointToVertex, AFrozenVertexWithNoPlaceRefusesThePointAndLeavesItFree) {
  ZIMGeoFactory factory;
  ZIMVertex* vertex = factory.CreateBody()->CreateVertex();
  vertex->Freeze();
  ZIMPoint* point = factory.CreateCartesianPoint({1, 2, 3});
  const int nbObjects = factory.GetNbObjects();
  EXPECT_THROW(AddPointToVertex(vertex, point), ZIMTopOpIntError);
  EXPECT_EQ(vertex->GetMacroPoint(), nullptr);
  EXPECT_EQ(factory.GetNbObjects(), nbObjects);
  factory.Remove(point);
  EXPECT_TRUE(point->IsRemoved());
}

}  // namespace
