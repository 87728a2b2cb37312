/*
 * Checks which failure code a fill reaches before it builds geometry, and how two chains of edges
 * are merged into one common chain. The fill rows run on a box fixture with a fill function that
 * fails the test if called, then look at the code and the still empty shell. For the merges,
 * Chains builds polylines in one body and keeps their start vertex, which must reach the merger
 * before Run. Ends then walks the merged edges for comparison with the row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/untwist/ZIMTopRibUnTwistVFill.h"
#include "fillet/untwist/ZIMZipEdgeMerger.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMSimCurve.h"
#include "support/box_blend_tools.h"
#include "support/error_codes.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_builders.h"

namespace {

using box_blend::BoxSectionTest;

// ---- The fill of a zone: the outcomes decided before any geometry is built

/// A fill function that must not be called: the zones below never reach a filling.
int NeverCalled(ZIMGeoFactory*, const ZIMTopData&, ZIMTopFillingTool*, ZIMBody*, ZIMShell*, ZIMTopFillingInput*,
                std::unique_ptr<ZIMTopFillingReport>&) {
  ADD_FAILURE() << "the fill function was called";
  return -1;
}

struct EarlyOutcome {
  const char* name;
  int smoothSupport;
  bool withFillFunction;
  bool innerTwistFill;
  int expected;
};

class UnTwistFillTest : public BoxSectionTest, public testing::WithParamInterface<EarlyOutcome> {};

TEST_P(UnTwistFillTest, DecidesWithoutGeometry) {
  const EarlyOutcome& row = GetParam();
  ZIMBlendRib rib(&_MacroTool);
  ZIMShell* fillShell = _CreationBody->CreateShell();
  ZIMTopRibUnTwistVFill fill(&rib, 1, _Box->GetFirstShell(), fillShell, 1, 1, nullptr, row.smoothSupport, true,
                             row.withFillFunction ? &NeverCalled : nullptr, row.innerTwistFill, nullptr);
  // Before Run the fill already reports kInternalError, so the different code expected below shows
  // that Run reached a decision of its own.
  EXPECT_EQ(fill.GetFailureType(), ZIMTopRibUnTwistVFill::kInternalError);
  fill.Run();
  EXPECT_EQ(fill.GetFailureType(), row.expected);
  EXPECT_FALSE(fill.IsFillFunctionUsed());
  EXPECT_EQ(fillShell->GetFaces().Size(), 0);
  ZIMListPtrZIMEdge edges;
  ZIMListPtrZIMCell cells;
  // After a refused run the edge query must leave the list empty; the side query is judged by its
  // return value alone, since the list is not looked at again.
  fill.GetFillEdgesForRlm(edges, cells, nullptr);
  EXPECT_EQ(edges.Size(), 0);
  EXPECT_EQ(fill.GetSideFillEdges(0, edges), 2);
}

// The first two rows supply both the function and the switch, so the twist kind alone decides
// them. The inner twist needs both: taking away either one gives the same code.
INSTANTIATE_TEST_SUITE_P(Zones, UnTwistFillTest,
                         testing::Values(EarlyOutcome{"Unspecified", ZIMBlendGeoNuplet::kTwistOther, true, true,
                                                      ZIMTopRibUnTwistVFill::kUnspecifiedTwistNotSupportedYet},
                                         EarlyOutcome{"Folding", ZIMBlendGeoNuplet::kTwistFlat, true, true,
                                                      ZIMTopRibUnTwistVFill::kFoldingTwistNotSupportedYet},
                                         EarlyOutcome{"InnerWithoutFunction", ZIMBlendGeoNuplet::kTwistInner, false,
                                                      true, ZIMTopRibUnTwistVFill::kFillRequiredButNotAvailable},
                                         EarlyOutcome{"InnerWithFillOff", ZIMBlendGeoNuplet::kTwistInner, true, false,
                                                      ZIMTopRibUnTwistVFill::kFillRequiredButNotAvailable}),
                         [](const testing::TestParamInfo<EarlyOutcome>& iInfo) {
                           return std::string(iInfo.param.name);
                         });

class UnTwistRollingTest : public BoxSectionTest {};

TEST_F(UnTwistRollingTest, OtherRollingSupportIsTheFarEnd) {
  EXPECT_EQ(ZIMTopRibUnTwistVFill::GetOtherRollingSupport(&_MacroTool, 1), 2);
  EXPECT_EQ(ZIMTopRibUnTwistVFill::GetOtherRollingSupport(&_MacroTool, 2), 1);
  // Without a macro tool the answer is 0, not an error, while a support number beyond the two
  // rolling ones does raise one.
  EXPECT_EQ(ZIMTopRibUnTwistVFill::GetOtherRollingSupport(nullptr, 1), 0);
  EXPECT_EQ(CodeOf([&] { ZIMTopRibUnTwistVFill::GetOtherRollingSupport(&_MacroTool, 3); }), kCodeUndeterminedValue);
}

// ---- The zip of two chains of edges

/// Chains of straight edges in one body, each chain a polyline from its first point; every chain starts at the same
/// vertex.
struct Chains {
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMBody* body = factory.CreateBody();
  // Null until the first chain is made, which leaves its first vertex here for later chains to
  // begin from. Setting it back to null gives the next chain a vertex of its own.
  ZIMVertex* start = nullptr;

  /// With iAgainstCurves, each edge runs against its curve, which goes from the next point back to the previous one.
  ZIMListPtrZIMEdge Make(const std::vector<ZIMMathPoint>& iPoints, bool iAgainstCurves = false) {
    ZIMListPtrZIMEdge edges;
    ZIMVertex* previous = start;
    // Writing k + 1 < size rather than k < size - 1 keeps an empty list from wrapping the unsigned
    // size round. Three points give two edges, one point gives none.
    for (std::size_t k = 0; k + 1 < iPoints.size(); ++k) {
      ZIMEdge* edge = body->CreateEdge();
      ZIMSimCurve* curve = iAgainstCurves ? factory.CreateSimCurve(factory.CreateLine(iPoints[k + 1], iPoints[k]))
                                          : factory.CreateSimCurve(factory.CreateLine(iPoints[k], iPoints[k + 1]));
      edge->SetCurve(curve, iAgainstCurves ? -1 : 1);
      // The limits follow the edge, not the curve. For an edge from x = 0 to x = 10 against its
      // curve, the line starts at x = 10, so the edge's low end is the curve's end limit.
      const ZIMCrvParam low = iAgainstCurves ? curve->GetEndLimit() : curve->GetStartLimit();
      const ZIMCrvParam high = iAgainstCurves ? curve->GetStartLimit() : curve->GetEndLimit();
      ZIMVertex* first = previous;
      ZIMVertex* last = nullptr;
      // A vertex pointer that is null on entry is filled in by the call. Passing the previous
      // edge's last vertex as the first one makes neighbouring edges share it instead of having
      // two at the same place.
      CreateBorder(body, &config, edge, &low, &high, nullptr, &first, &last);
      if (!start) start = first;
      previous = last;
      edges.Append(edge);
    }
    return edges;
  }
};

/// The merged edges' ends, in order along the zip.
std::vector<ZIMMathPoint> Ends(ZIMZipEdgeMerger& ioMerger, ZIMVertex* iStart) {
  std::vector<ZIMMathPoint> ends;
  ZIMVertex* vertex = iStart;
  while (ioMerger.Next()) {
    ZIMEdge* edge = ioMerger.GetEdge();
    // A merged edge may run either way along the zip, so the far end is the vertex that was not
    // just reached: coming from kA, an edge stored from kB to kA yields kB.
    vertex = edge->GetStartVertex() == vertex ? edge->GetEndVertex() : edge->GetStartVertex();
    ends.push_back(vertex->GetMathPoint());
  }
  return ends;
}

/// Curves that meet at their start only may give no common stretch or a stretch of one point.
constexpr int kAnyFailure = -1;

struct ZipCase {
  const char* name;
  std::vector<ZIMMathPoint> first;
  std::vector<ZIMMathPoint> second;
  int expected;
  /// The far end of each merged edge, when the merge succeeds.
  std::vector<ZIMMathPoint> ends;
  /// For each merged edge, the edge of the second chain as given that it took in.
  std::vector<int> origins;
  /// Whether the edges of each chain run against their curves.
  bool firstAgainstCurves = false;
  bool secondAgainstCurves = false;
};

class ZipEdgeMergerTest : public testing::TestWithParam<ZipCase> {};

TEST_P(ZipEdgeMergerTest, MergesPairByPair) {
  const ZipCase& row = GetParam();
  Chains chains;
  const ZIMListPtrZIMEdge first = chains.Make(row.first, row.firstAgainstCurves);
  const ZIMListPtrZIMEdge second = chains.Make(row.second, row.secondAgainstCurves);
  ZIMZipEdgeMerger merger(first, chains.body, second, chains.body, &chains.factory, &chains.config, nullptr);
  merger.SetStartVertex(chains.start);
  const int result = merger.Run();
  // A second call must return kMerged even in the Diverging row, whose first call must not, so the
  // verdict has to be kept from the first call.
  EXPECT_EQ(merger.Run(), ZIMZipEdgeMerger::kMerged) << "the merge runs once";
  if (row.expected == kAnyFailure) {
    EXPECT_NE(result, ZIMZipEdgeMerger::kMerged);
    return;
  }
  ASSERT_EQ(result, row.expected);

  const std::vector<ZIMMathPoint> ends = Ends(merger, chains.start);
  ASSERT_EQ(ends.size(), row.ends.size());
  for (std::size_t k = 0; k < ends.size(); ++k) {
    EXPECT_LT((ends[k] - row.ends[k]).Norm(), chains.factory.GetResolution()) << "edge " << k + 1;
    EXPECT_EQ(merger.GetOrigin(static_cast<int>(k) + 1), row.origins[k]) << "edge " << k + 1;
  }
}

const ZIMMathPoint kO(0, 0, 0);
// Lies at 4 of the 10 from kO to kB, so a split measured from the wrong end of the curve would
// land at x = 6 and be noticed.
const ZIMMathPoint kA(4, 0, 0);
const ZIMMathPoint kB(10, 0, 0);

// The origins name edges of the second chain. When the first chain is the long one, its two pieces
// meet second edges 1 and 2; when the second is, both pieces come from its single edge, hence 1
// and 1.
INSTANTIATE_TEST_SUITE_P(
    Chains, ZipEdgeMergerTest,
    testing::Values(ZipCase{"SamePieces", {kO, kA, kB}, {kO, kA, kB}, ZIMZipEdgeMerger::kMerged, {kA, kB}, {1, 2}},
                    ZipCase{"LongerFirstIsSplit", {kO, kB}, {kO, kA, kB}, ZIMZipEdgeMerger::kMerged, {kA, kB}, {1, 2}},
                    ZipCase{"LongerSecondIsSplit", {kO, kA, kB}, {kO, kB}, ZIMZipEdgeMerger::kMerged, {kA, kB}, {1, 1}},
                    ZipCase{"LongerSecondAgainstItsCurveIsSplit",
                            {kO, kA, kB},
                            {kO, kB},
                            ZIMZipEdgeMerger::kMerged,
                            {kA, kB},
                            {1, 1},
                            false,
                            true},
                    ZipCase{"LongerFirstAgainstItsCurveIsSplit",
                            {kO, kB},
                            {kO, kA, kB},
                            ZIMZipEdgeMerger::kMerged,
                            {kA, kB},
                            {1, 2},
                            true,
                            false},
                    ZipCase{"Diverging", {kO, kB}, {kO, ZIMMathPoint(10, 5, 0)}, kAnyFailure, {}, {}}),
    [](const testing::TestParamInfo<ZipCase>& iInfo) { return std::string(iInfo.param.name); });

TEST(ZipEdgeMerger, StopsWhereTheVertexIsNotOnTheEdge) {
  Chains chains;
  const ZIMListPtrZIMEdge first = chains.Make({kO, kB});
  // Keeps the first chain's start and clears the shared one, so that the second chain, at y = 1,
  // begins at its own vertex. The merger then starts from a vertex one unit away from the second
  // chain's edge.
  ZIMVertex* elsewhere = chains.start;
  chains.start = nullptr;
  const ZIMListPtrZIMEdge second = chains.Make({ZIMMathPoint(0, 1, 0), ZIMMathPoint(10, 1, 0)});
  ZIMZipEdgeMerger merger(first, chains.body, second, chains.body, &chains.factory, &chains.config, nullptr);
  merger.SetStartVertex(elsewhere);
  EXPECT_EQ(merger.Run(), ZIMZipEdgeMerger::kVertexNotOnEdge);
}

}  // namespace
