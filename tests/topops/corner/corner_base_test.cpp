// The corner base: how it numbers, serves and releases the corners that a derived computation appends.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMTopVertex.h"
#include "topops/body_builders.h"
#include "topops/corner/ZIMTopCorner.h"

namespace {

/// A corner found by the test computation: a segment, the orientations it was found under and its position.
struct Found {
  ZIMMathPoint from;
  ZIMMathPoint to;
  // The first two are read back through GetCurOrients; the third only goes into AddCurOrients.
  std::array<int, 3> orients;
  // Read back through GetCurBeginOfCorner. The fixture gives 1, 2, 0, which differs from the
  // corner's own index in each case, so the two cannot be mistaken for one another.
  int position;
};

/// Appends one segment per corner it is given; its relimitation domain is a new body on the segment's wire, and it
/// names the first edge of curve 1 as the cell each corner stands on.
class ListedCorners : public ZIMTopCornerVy2 {
 public:
  ListedCorners(ZIMGeoFactory* iFactory, ZIMBody* iCurve1, ZIMBody* iCurve2, std::vector<Found> iFound)
      : ZIMTopCornerVy2(iFactory, ZIMTopData(), iCurve1, iCurve2, nullptr, 1.0, 2), _Found(std::move(iFound)) {}
  ~ListedCorners() override {
    for (ZIMBody* body : _RelimitDomains) GetFactory()->Remove(body, ZIMRemoveMode::kWithDependencies);
  }

  using ZIMTopCornerVy2::_Centres;
  using ZIMTopCornerVy2::_PointCorners;
  using ZIMTopCornerVy2::_TangenciesOnCurve1;
  using ZIMTopCornerVy2::AddCurOrients;
  using ZIMTopCornerVy2::ComputeTangencyOrientation;
  using ZIMTopCornerVy2::GetNumberOfResults;
  using ZIMTopCornerVy2::GetNumBody;
  using ZIMTopCornerVy2::ReleaseResultsFrom;

  // The corner numbers the base passed to GetRelimitDomain, in the order of the calls.
  std::vector<int> asked;

 protected:
  // Stands in for a real search: it appends the listed segments as results and reports success
  // with 0. The old data is cleared before the loop, so the results and the positions gathered
  // beside them start together, and positions[0] belongs to result 1.
  int RunCornerByType() override {
    ClearIndexData();
    ReleaseResults();
    std::vector<int> positions;
    for (const Found& found : _Found) {
      AddCurOrients(ZIMCreatePolyline(GetFactory(), {found.from, found.to}), nullptr, found.orients);
      positions.push_back(found.position);
    }
    // The count and the positions are handed over once the loop has appended every result; the
    // index data is set up and computed after that, since it describes the finished list.
    AssertPosOfWire(static_cast<int>(positions.size()), positions);
    InitIndexData();
    ComputeIndexOfCorner();
    return 0;
  }

  ZIMBody* GetRelimitDomain(int iCorner) override {
    asked.push_back(iCorner);
    ZIMBody* result = GetNumBody(iCorner);
    _RelimitDomains.push_back(result);
    ZIMBody* domain = GetFactory()->CreateBody();
    domain->AddDomain(result->GetDomain(1));
    return domain;
  }

  // Gives the same answer for each corner, so the number is unnamed. The list is emptied first
  // because the caller may pass one that still holds cells.
  void GetSupportCells(int, ZIMListPtrZIMCell& oCells) override {
    oCells.RemoveAll();
    oCells.Append(_Curve1->GetEdges().First());
    // A cell outside the input bodies is never a source.
    oCells.Append(_Outsider->GetEdges().First());
  }

 private:
  std::vector<Found> _Found;
  std::vector<ZIMBody*> _RelimitDomains;
  // This initializer runs after the base class is constructed, so GetFactory() can be used here.
  // The segment is a body of its own, so its edge belongs to neither curve.
  ZIMBody* _Outsider = ZIMCreatePolyline(GetFactory(), {{0, 5, 0}, {1, 5, 0}});
};

// Expects a body whose first domain is a wire, as the cast is used unchecked. Domains count from
// one here, vertices of a wire from zero.
ZIMMathPoint FirstPoint(const ZIMBody* iBody) {
  auto* wire = dynamic_cast<ZIMWire*>(iBody->GetDomain(1));
  return wire->GetVertex(0)->GetMathPoint();
}

class CornerBase : public testing::Test {
 protected:
  // Declared ahead of the curves because their initializers use it; it is also destroyed after
  // them.
  ZIMGeoFactory factory;
  // The curves run along +x and +y and cross at the origin; each segment in the list below joins x
  // = k on the first to y = k on the second, for k = 1, 2, 3.
  ZIMBody* curve1 = ZIMCreatePolyline(&factory, {{-3, 0, 0}, {3, 0, 0}});
  ZIMBody* curve2 = ZIMCreatePolyline(&factory, {{0, -3, 0}, {0, 3, 0}});
  const std::vector<Found> found = {
      {{1, 0, 0}, {0, 1, 0}, {-1, -1, 1}, 1},
      {{2, 0, 0}, {0, 2, 0}, {-1, 1, 1}, 2},
      {{3, 0, 0}, {0, 3, 0}, {-1, -1, 1}, 0},
  };
};

TEST_F(CornerBase, ServesTheResultsNumberedFromOneAsCornersCountedFromZero) {
  const BodySnapshot curve1Before(curve1), curve2Before(curve2);
  ListedCorners corners(&factory, curve1, curve2, found);
  ASSERT_EQ(corners.Run(), 0);
  // The base asks for a domain once per result, in order, by numbers from one.
  EXPECT_EQ(corners.asked, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(corners.GetNumberOfCorners(), 3);
  EXPECT_EQ(FirstPoint(corners.GetNumBody(1)).DistanceTo(found[0].from), 0);
  // Numbers on either side of 1 to 3 give null.
  EXPECT_EQ(corners.GetNumBody(0), nullptr);
  EXPECT_EQ(corners.GetNumBody(4), nullptr);

  // The run leaves the first corner current; each corner tells what it was found under.
  const std::array<int, 3> discrimination = {1, 1, 2};
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    ASSERT_EQ(corners.GetIndCurCorner(), index);
    ASSERT_TRUE(corners.GetCorner());
    EXPECT_EQ(FirstPoint(corners.GetCorner()).DistanceTo(found[index].from), 0);
    int orient1 = 0;
    int orient2 = 0;
    corners.GetCurOrients(orient1, orient2);
    EXPECT_EQ(orient1, found[index].orients[0]);
    EXPECT_EQ(orient2, found[index].orients[1]);
    EXPECT_EQ(corners.GetCurBeginOfCorner(), found[index].position);
    // Tells apart corners found under equal orientations: the first and third share {-1, -1, 1}
    // and get 1 and 2, while the second is alone with {-1, 1, 1} and gets 1.
    EXPECT_EQ(corners.GetDiscriminationIndex(), discrimination[index]);
    // True at indices 0 and 1; at 2 there is no further corner, and the current one is lost, as
    // the checks after the loop show.
    EXPECT_EQ(corners.NextCorner(), index < 2);
  }
  EXPECT_EQ(corners.GetIndCurCorner(), -1);
  EXPECT_EQ(corners.GetCorner(), nullptr);
  EXPECT_TRUE(corners.BeginningCorner());
  EXPECT_EQ(corners.GetIndCurCorner(), 0);
  EXPECT_TRUE(curve1Before.IsUnchanged());
  EXPECT_TRUE(curve2Before.IsUnchanged());
}

TEST_F(CornerBase, ACornerReadIsTheCallersWithItsJournal) {
  ZIMBody* read = nullptr;
  ZIMBody* unread = nullptr;
  ZIMQRXJournalList journal;
  {
    // The inner scope destroys the computation before the checks, while the factory and the
    // journal live on.
    ListedCorners corners(&factory, curve1, curve2, found);
    ASSERT_EQ(corners.Run(), 0);
    // GetResult passes ownership to the caller, whereas GetCorner further down only looks at the
    // current corner, which is expected to go with the computation.
    read = corners.GetResult(&journal);
    ASSERT_TRUE(read);
    ASSERT_TRUE(corners.NextCorner());
    unread = corners.GetCorner();
    ASSERT_TRUE(unread);
  }
  EXPECT_FALSE(read->IsRemoved());
  EXPECT_TRUE(unread->IsRemoved());
  EXPECT_TRUE(IsValidOpenBody(read));
  // Each edge of the corner comes from the cell it stands on, and from nothing outside the inputs.
  const ZIMListPtrZIMEdge edges = read->GetEdges();
  ASSERT_EQ(edges.Size(), 1);
  ZIMListPtrZIMGeometry origins;
  journal.FindFirsts(edges.First(), origins);
  // GetSupportCells names two cells per corner, so a count of one shows that the outsider's edge
  // was dropped.
  EXPECT_EQ(origins.Size(), 1);
  EXPECT_TRUE(origins.Contains(curve1->GetEdges().First()));
}

TEST_F(CornerBase, ReleasingFromAResultKeepsTheEarlierOnes) {
  // Run is not called here: the list is empty and the results are appended by hand.
  ListedCorners corners(&factory, curve1, curve2, {});
  std::vector<ZIMBody*> bodies;
  for (const Found& one : found) {
    bodies.push_back(ZIMCreatePolyline(&factory, {one.from, one.to}));
    EXPECT_EQ(corners.AddCurOrients(bodies.back(), nullptr, one.orients), static_cast<int>(bodies.size()));
    // Centres and point corners run parallel to the results, one entry each, so the release has to
    // shorten them too.
    corners._Centres.push_back(ZIMCreateVertex(&factory, ZIMTopData(), one.from));
    corners._PointCorners.push_back({});
  }
  corners.ReleaseResultsFrom(2);
  EXPECT_EQ(corners.GetNumberOfResults(), 1);
  EXPECT_EQ(corners.GetNumBody(1), bodies[0]);
  EXPECT_FALSE(bodies[0]->IsRemoved());
  EXPECT_TRUE(bodies[1]->IsRemoved());
  EXPECT_TRUE(bodies[2]->IsRemoved());
  EXPECT_EQ(corners._Centres.size(), 1u);
  EXPECT_EQ(corners._PointCorners.size(), 1u);
  // Only result 1 is left, so a start of 5 lies past the end and changes nothing.
  corners.ReleaseResultsFrom(5);
  EXPECT_EQ(corners.GetNumberOfResults(), 1);
}

TEST_F(CornerBase, TellsWhetherACornerRunsWithTheCurveAtItsTangency) {
  struct Row {
    std::string name;
    ZIMMathPoint from;
    ZIMMathPoint to;
    bool hasTangency;
    int expected;
  };
  const Row rows[] = {
      {"along the curve", {1, 0, 0}, {2, 0.5, 0}, true, 1},
      {"against the curve", {2, 0.5, 0}, {1, 0, 0}, true, -1},
      {"without a tangency point", {1, 0, 0}, {2, 0.5, 0}, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ListedCorners corners(&factory, curve1, curve2, {});
    ZIMBody* corner = ZIMCreatePolyline(&factory, {row.from, row.to});
    // The tangency point (1, 0, 0) is the start of the first row's segment and the end of the
    // second's. Curve 1 runs along +x, so the directions (1, 0.5, 0) and (-1, -0.5, 0) give 1 and
    // -1; a null vertex gives 0.
    corners._TangenciesOnCurve1 = {row.hasTangency ? ZIMCreateVertex(&factory, ZIMTopData(), {1, 0, 0}) : nullptr};
    EXPECT_EQ(corners.ComputeTangencyOrientation(corner, 1, 0, nullptr, 1), row.expected);
  }
}

}  // namespace
