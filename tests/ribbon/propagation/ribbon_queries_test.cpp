#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "base/ZIMError.h"
#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/shape_numerics.h"
#include "support/ribbon_on_box.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"

namespace {

using RibbonQueriesTest = RibbonOnBoxTest;

TEST_F(RibbonQueriesTest, RunsOfSectionsFollowTheirSolutionTypes) {
  OpenRib& ribbon = MakeFrontRibbonWithSharedTracks();
  ASSERT_EQ(ribbon.GetSize(), 4);
  for (const int support : {1, 2}) {
    SCOPED_TRACE(support);
    EXPECT_EQ(ribbon.GetLastIn(kBackward, &support), 2);
    EXPECT_EQ(ribbon.GetLastIn(kForward, &support), 3);
    EXPECT_EQ(ribbon.FindFirstNupletOutOnSupport(1, 2, support), 4);
    EXPECT_EQ(ribbon.FindFirstNupletInOnSupport(-1, 4, support), 3);
    EXPECT_TRUE(ribbon.IsVertexIn(1, support, 1));
    EXPECT_FALSE(ribbon.IsVertexIn(4, support, 1));
  }
  EXPECT_EQ(ribbon.GetEffectiveNumberOfNuplets(), 4);

  const struct {
    int index, dir;
    bool isLast;
  } lasts[] = {{1, kForward, false}, {2, kForward, false},  {3, kForward, true},
               {2, kBackward, true}, {3, kBackward, false}, {4, kForward, false}};
  for (const auto& [index, dir, isLast] : lasts) {
    SCOPED_TRACE(index * dir);
    EXPECT_EQ(ribbon.IsLastIn(index, dir, 0, nullptr), isLast);
  }

  // One solution: one geometry all along, and the supports of its first section.
  int last = 0;
  EXPECT_EQ(ribbon.SameGeometry(1, last, 1), ribbon.GetNuplet(1)->GetGeoNuplet());
  EXPECT_EQ(last, 4);
  EXPECT_EQ(ribbon.SameSupport(1, 1, 1, last, true), ribbon.GetNuplet(4)->GetSupp(1));
  EXPECT_EQ(last, 4);
  EXPECT_EQ(ribbon.GetSingleSupportCell(1, 0, 0), Top());
  EXPECT_EQ(ribbon.GetSingleSupportCell(2, 0, 0), Front());
  ZIMRawCollint indices, supports;
  ribbon.NupletsUsingCell(Front(), indices, supports);
  EXPECT_EQ(indices, ZIMRawCollint({1, 2, 3, 4}));
  EXPECT_EQ(supports, ZIMRawCollint({2, 2, 2, 2}));

  // The parameters run the length of the solution, 140, with joints at the border edges and half way.
  ZIMCrvParam start, end;
  int orientation = 0;
  ZIMList<ZIMCrvParam> joints;
  ribbon.GetParameters(1, 4, start, end, orientation, &joints);
  EXPECT_EQ(orientation, ribbon.GetNuplet(1)->GetGeoNuplet()->GetCommonTrackOrientation());
  EXPECT_NEAR(std::abs(end - start), 140, 1e-9);
  ASSERT_EQ(joints.Size(), 3);
  const double fromStart[] = {20, 70, 120};
  for (int joint = 1; joint <= 3; ++joint) EXPECT_NEAR(std::abs(joints[joint] - start), fromStart[joint - 1], 1e-9);
}

TEST_F(RibbonQueriesTest, FindsTheSectionThatHoldsAPlaceOfASharedTrack) {
  OpenRib& ribbon = MakeFrontRibbonWithSharedTracks();
  ZIMEdge* track = ribbon.GetNuplet(2)->GetTrackEdge(1);
  ASSERT_TRUE(track);
  ASSERT_EQ(ribbon.GetNuplet(3)->GetTrackEdge(1), track);
  ZIMCrvParam low, high;
  ASSERT_TRUE(track->GetParams(low, high));
  const double lowX = track->EvalPoint(low).GetX(), highX = track->EvalPoint(high).GetX();
  const auto firstHalf = std::minmax({XAt(ribbon.GetNuplet(2), kAtStart, 1), XAt(ribbon.GetNuplet(2), kAtEnd, 1)});

  for (const double x : {10.0, 45.0, 55.0, 99.0}) {
    SCOPED_TRACE(x);
    // The track is straight and parametrised by length, so the parameter of a place follows its x.
    const ZIMCrvParam param((x - lowX) / (highX - lowX), low, high);
    ZIMVertex* vertex = TopologicalBasic::CreateVertexOnEdge(_Scene->GetCreationBody(), track, param);
    ASSERT_TRUE(vertex);
    const int expected = firstHalf.first < x && x < firstHalf.second ? 2 : 3;
    EXPECT_EQ(ribbon.FindNupletFromParam(1, 4, 1, track, param), expected);
    int support = 0, index = 0, orientation = 0;
    ASSERT_TRUE(ribbon.TouchRib(track, vertex, support, index, orientation, true));
    EXPECT_EQ(index, expected);
    EXPECT_EQ(support, 1);
    EXPECT_FALSE(ribbon.Contains(vertex));
  }

  // The vertex of the cut ends the first half and starts the second.
  ZIMVertex* cut = ribbon.GetNuplet(2)->GetEndVertex(kAtEnd, 1);
  EXPECT_NEAR(cut->GetMathPoint().GetX(), 50, 1e-9);
  EXPECT_TRUE(ribbon.Contains(cut));
  int support = 0, index = 0;
  ASSERT_TRUE(ribbon.LocateNuplet(cut, nullptr, support, index, 0));
  EXPECT_EQ(index, 2);
  ASSERT_TRUE(ribbon.LocateNuplet(cut, Top(), support, index, 2));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(ribbon.LocateNuplet(cut, Top(), support, index, 3));

  ZIMRawCollint sharing;
  ribbon.FindNupletsFromTrack(track, 1, sharing);
  EXPECT_EQ(sharing, ZIMRawCollint({2, 3}));
}

TEST_F(RibbonQueriesTest, ARibbonShorterThanTwiceTheGapBetweenItsEndsCannotHaveClosed) {
  // Along the left, back and right edges of the top: three tracks of 60, 100 and 60 in a U whose ends are 80 apart.
  ZIMListPtrZIMTopRibNuplet u;
  for (ZIMFace* side : {Side(0, 30), Side(50, 60), Side(100, 30)}) u.Append(Solve(side)[2]);
  OpenRib& open = MakeRibbon(u);
  const auto gapOf = [](OpenRib& iRibbon) {
    return iRibbon.GetNuplet(1)
        ->GetEndVertex(kAtStart, 1)
        ->GetMathPoint()
        .DistanceTo(iRibbon.GetNuplet(iRibbon.GetSize())->GetEndVertex(kAtEnd, 1)->GetMathPoint());
  };
  // The first track is shorter than the gap; the second takes the length past the gap, to 160, but not past twice
  // the gap: the ribbon counts as shorter than the gap, although the third track would take it further.
  ASSERT_NEAR(gapOf(open), 80, 1e-9);
  EXPECT_TRUE(open.RibbonIsSmallerThanGap());
  // Round the whole top the ends are a corner apart, and the first track is already more than twice the gap.
  ZIMListPtrZIMTopRibNuplet loop;
  for (ZIMFace* side : {Side(0, 30), Side(50, 60), Side(100, 30), Front()}) loop.Append(Solve(side)[2]);
  OpenRib& round = MakeRibbon(loop);
  ASSERT_NEAR(gapOf(round), 10 * std::numbers::sqrt2, 1e-9);
  EXPECT_FALSE(round.RibbonIsSmallerThanGap());

  // Along one edge the tracks are as long as the gap.
  EXPECT_TRUE(MakeRibbon(Solve(Front())).RibbonIsSmallerThanGap());
}

TEST_F(RibbonQueriesTest, TheEndsOfTheTopLieOnSharpBordersThatTheRibbonCrosses) {
  OpenRib& ribbon = MakeFrontRibbonWithSharedTracks();
  for (const int dir : kBothEnds)
    for (const int support : {1, 2}) EXPECT_TRUE(ribbon.IsOnSharpBrdr(dir, support)) << dir << " " << support;

  const struct {
    ZIMMathPoint onEdge;
    bool isCrossed;
  } edges[] = {{{0, 30, 40}, true}, {{100, 30, 40}, true}, {{50, 60, 40}, false}, {{50, 0, 40}, false}};
  for (const auto& [onEdge, isCrossed] : edges)
    EXPECT_EQ(ribbon.IsCrossingEdge(1, _Scene->FindEdge(onEdge)), isCrossed);
  EXPECT_FALSE(ribbon.IsCrossingEdge(1, nullptr));

  // Only the effective part counts: ended on its first section, which is out, the ribbon is in nowhere.
  ribbon.SetEndOfRib(1, kForward);
  EXPECT_FALSE(ribbon.IsOnSharpBrdr(kForward, 1));

  // A ribbon that is nowhere in ends on no border of its support.
  ZIMListPtrZIMTopRibNuplet out{Solve(Side(50, 60))[1]};
  EXPECT_FALSE(MakeRibbon(out).IsOnSharpBrdr(kForward, 1));
}

TEST_F(RibbonQueriesTest, RecognisesACellByAnImageOfATrackBetweenTheSameVertices) {
  // Out, in, out along the front edge: the section that is in ends where its track does.
  OpenRib& ribbon = MakeRibbon(Solve(Front()));
  ASSERT_EQ(ribbon.GetSize(), 3);
  ZIMEdge* track = ribbon.GetNuplet(2)->GetTrackEdge(1);
  ZIMEdge* next = ribbon.GetNuplet(3)->GetTrackEdge(1);
  ASSERT_TRUE(track && next);
  ASSERT_EQ(std::minmax(ribbon.GetNuplet(2)->GetEndVertex(kAtStart, 1), ribbon.GetNuplet(2)->GetEndVertex(kAtEnd, 1)),
            std::minmax(track->GetStartVertex(), track->GetEndVertex()));

  // Each image is an edge of its own body on the curve of a track; the cell asked about is the image itself.
  ZIMBody* images = _Factory.CreateBody();
  const auto copyOf = [&](ZIMEdge* iEdge, bool iReversed) {
    return iReversed ? images->CreateEdge(iEdge->GetCurve(), iEdge->GetEndVertex(), iEdge->GetPoint(kSideEnd),
                                          iEdge->GetStartVertex(), iEdge->GetPoint(kSideStart))
                     : images->CreateEdge(iEdge->GetCurve(), iEdge->GetStartVertex(), iEdge->GetPoint(kSideStart),
                                          iEdge->GetEndVertex(), iEdge->GetPoint(kSideEnd));
  };
  const struct {
    const char* name;
    ZIMEdge* image;
    int after;
    bool isRecognised;
  } cases[] = {
      {"the same ends", copyOf(track, false), 0, true},
      {"the ends swapped", copyOf(track, true), 0, true},
      {"only past the section", copyOf(track, false), 2, false},
      // It shares one end of the track only.
      {"another track's ends", copyOf(next, false), 0, false},
  };
  for (const auto& [name, image, after, isRecognised] : cases) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(image);
    int support = 0, index = 0;
    ZIMQRXJournalList journal;
    EXPECT_FALSE(ribbon.RecongniseCellAsSupport(&journal, image, support, index, after));
    journal.Report(ZIMQRXJournal::kModification, {track}, {image});
    EXPECT_EQ(ribbon.RecongniseCellAsSupport(&journal, image, support, index, after), isRecognised);
    if (!isRecognised) continue;
    EXPECT_EQ(support, 1);
    EXPECT_EQ(index, 2);
  }
}

/// A section of three supports whose tracks are given, not solved for.
class ThreeTrackSection : public ZIMTopRibNuplet {
 public:
  ThreeTrackSection() : ZIMTopRibNuplet(3) {}
  void ComputeSolOnNuplet(int, ZIMListPtrZIMTopRibNuplet&, int&, int&) override {}
};

/// The geometry of three tracks that take one parameter: a place on one is at the same value on the others.
class ThreeTrackGeometry : public ZIMTopRibGeoNuplet {
 public:
  int GetDimension() const override { return 3; }
  ZIMGeometry* GetTrack(int iTrack) override { return _Tracks[iTrack]; }
  void SetTrack(int iTrack, ZIMGeometry* iGeometry) override { _Tracks[iTrack] = iGeometry; }
  short GetTrackDimension(int iTrack) override {
    return ZIMCast<ZIMCurve>(_Tracks[iTrack]) ? kEdgeDimension : kVertexDimension;
  }
  int GetSide(int) override { return 0; }

 private:
  std::array<ZIMGeometry*, 3> _Tracks{};
};

// A place on one track is told equal to another on that track by its confusion there; across two tracks, each track's
// confusion must tell them equal. The second track runs a hundred times as fast as the first, so that it tells apart
// places a tenth of the resolution apart, which the first confuses.
TEST(GeometricSectionPlaces, AreEqualAcrossTwoTracksOnlyWhereBothConfuseThem) {
  ZIMGeoFactory factory;
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathVector(0, 0, 1));
  ThreeTrackGeometry geometry;
  geometry.SetTrack(0, factory.CreatePLine({0, 0}, {100, 0}, plane, ZIMCrvLimits(0, 100)));
  geometry.SetTrack(1, factory.CreatePLine({0, 10}, {100, 10}, plane, ZIMCrvLimits(0, 1)));
  const auto at = [&](double iValue, int iTrack) {
    return ZIMCast<ZIMCurve>(geometry.GetTrack(iTrack))->CreateParam(iValue);
  };
  const double nearby = 0.5 + kShapeResolution / 10;
  struct Row {
    double first;
    int firstTrack;
    double second;
    int secondTrack;
    bool isEqual;
  };
  const Row rows[] = {
      {0.5, 0, nearby, 0, true},  {0.5, 1, nearby, 1, false}, {0.5, 0, nearby, 1, false},
      {nearby, 1, 0.5, 0, false}, {0.5, 0, 0.5, 1, true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(geometry.IsEqual(at(row.first, row.firstTrack), row.firstTrack, at(row.second, row.secondTrack),
                               row.secondTrack),
              row.isEqual)
        << row.first << " on " << row.firstTrack << ", " << row.second << " on " << row.secondTrack;
  }
}

/// The same, whose carrying fails beyond the parameter 1, as a connect piece's does beyond its sections.
class ShortCarrying : public ThreeTrackGeometry {
 public:
  void GetPointOnTrack(int iFrom, const ZIMCrvParam& iParam, int iTo, ZIMCrvParam& oParam) override {
    if (iParam.GetValue() > 1) throw ZIMGeometricObjectsInternalError("No section at this parameter.");
    ZIMTopRibGeoNuplet::GetPointOnTrack(iFrom, iParam, iTo, oParam);
  }
};

// Where the first track tells two places apart across two tracks, the carrying of the first place onto the second track
// is still asked, and its failure fails the comparison.
TEST(GeometricSectionPlaces, AComparisonFailsWhereAPlaceCannotBeCarried) {
  ZIMGeoFactory factory;
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathVector(0, 0, 1));
  ShortCarrying geometry;
  ZIMCurve* first = factory.CreatePLine({0, 0}, {100, 0}, plane, ZIMCrvLimits(0, 2));
  ZIMCurve* second = factory.CreatePLine({0, 10}, {100, 10}, plane, ZIMCrvLimits(0, 1));
  geometry.SetTrack(0, first);
  geometry.SetTrack(1, second);
  EXPECT_THROW(geometry.IsEqual(first->CreateParam(1.5), 0, second->CreateParam(0.5), 1),
               ZIMGeometricObjectsInternalError);
}

// Past a neighbour shrunk to a vertex on the reference track, each other track that is an edge is carried over to the
// reference track in turn, and the last one gives the ribbon's end: here the third track, which starts at 60 along
// its line where the second starts at 20.
TEST_F(RibbonQueriesTest, TheLastOtherTrackGivesTheEndPastAVertexTrack) {
  ZIMBody* body = _Scene->GetCreationBody();
  const auto makeSection = [&] {
    auto* section = new ThreeTrackSection();
    for (int support = 1; support <= 3; ++support) section->SetSupport(support, *_Scene->MakeSupport(Top()));
    section->SetTool(_Scene->GetTool());
    section->SetGeoNuplet(new ThreeTrackGeometry());
    return section;
  };
  // Each track runs along y = 10 * track at the top of the box, from that far along its line of 100 to its end.
  const auto makeTrack = [&](int iTrack, double iFrom) {
    const ZIMMathPoint start(0, 10.0 * iTrack, 40), end(100, 10.0 * iTrack, 40);
    ZIMEdgeCurve* curve = _Factory.CreateSimCurve(_Factory.CreateLine(start, end));
    const ZIMCrvLimits limits = curve->GetLimits();
    ZIMPointOnEdgeCurve* from = _Factory.CreatePointOnEdgeCurve(curve, ZIMCrvParam(iFrom / 100, limits));
    ZIMPointOnEdgeCurve* to = _Factory.CreatePointOnEdgeCurve(curve, curve->GetEndLimit());
    return body->CreateEdge(curve, body->CreateVertex(_Factory.CreateMacroPoint({from})), from,
                            body->CreateVertex(_Factory.CreateMacroPoint({to})), to);
  };
  ZIMTopRibNuplet* shrunk = makeSection();
  ZIMTopRibNuplet* section = makeSection();
  ZIMVertex* point = body->CreateVertex(_Factory.CreateMacroPoint({_Factory.CreateCartesianPoint({0, 10, 40})}));
  shrunk->AddTrack(point, 1);
  const double starts[] = {0, 20, 60};
  for (int track = 1; track <= 3; ++track) {
    ZIMEdge* edge = makeTrack(track, starts[track - 1]);
    section->AddTrack(edge, track);
    section->GetGeoNuplet()->SetTrack(track - 1, edge->GetCurve());
  }
  ASSERT_TRUE(shrunk->IsVertexTrack(1));
  OpenRib& ribbon = MakeRibbon({shrunk, section});

  ZIMCrvParam last;
  ASSERT_TRUE(section->GetEndParam(kAtStart, 3, last));
  ZIMCrvParam end;
  int support = 0;
  ribbon.GetEndParam(kBackward, 2, end, &support);
  EXPECT_EQ(support, 1);
  EXPECT_EQ(end.GetValue(), last.GetValue());
  ZIMCrvParam second;
  ASSERT_TRUE(section->GetEndParam(kAtStart, 2, second));
  EXPECT_NE(second.GetValue(), last.GetValue());
}

}  // namespace
