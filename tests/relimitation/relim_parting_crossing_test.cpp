// The skin z = 3 + 0.4 x meets a cube of side 10 whose side faces a parting plane z = 5 has cut: the scars of the skin
// cross the parting's cutting edges on the faces y = 0 and y = 10, at x = 5, and the two share the crossing vertex.

#include <gtest/gtest.h>

#include <cmath>

#include "support/relimitation_cases.h"
#include "topology/ZIMCuttingScope.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

namespace {

using namespace relimitation_cases;

TEST_F(RelimCasesTest, AScarThatCrossesACuttingEdgeOfThePartingSharesItsVertex) {
  constexpr double kLow = 3, kSlope = 0.4, kPartingZ = 5;
  const auto onSkin = [&](double iX, double iY) { return ZIMMathPoint(iX, iY, kLow + kSlope * iX); };
  for (const Placement& placement : GetPlacements()) {
    SCOPED_TRACE(NameOf(placement));
    const ZIMCuttingScope cuttings(&_Factory);
    MakeWorkOnCube(MakePlaneSheet(onSkin(-10, -10), onSkin(-10, 20), onSkin(20, -10)), placement,
                   MakePlaneSheet({-10, -10, kPartingZ}, {20, -10, kPartingZ}, {-10, 20, kPartingZ}));
    const short orientations[] = {1};
    ZIMRelimTopOp op(ZIMTopData(&_Config, _Journal.get()), _Work, _SkinShell, _RelimitingShell,
                     ZIMListPtrZIMShell{_PartingShell}, 1, -1, std::span<const short>(orientations));
    ZIMListPtrZIMShell partingShells;
    ZIMListPtrZIMFace onRelimitingShell;
    op.IntersectAndDisconnectShells(partingShells, onRelimitingShell);
    // The cutting edges of the parting, still active on the side faces.
    ZIMTopologicalOperator intersector(&_Factory, ZIMTopData(&_Config, _Journal.get()), _Work);
    ZIMListPtrZIMCell guests;
    for (ZIMFace* face : _RelimitingShell->GetFaces()) intersector.DumpCutting(face, guests);
    ASSERT_FALSE(guests.IsEmpty());

    std::vector<ZIMScar> scars;
    const ZIMListPtrZIMFace covered = _RelimitingShell->GetFaces();
    ZIMBody* crossing = intersector.IntersectShells(_SkinShell, _RelimitingShell, _Work, _Work, scars, &covered);
    ASSERT_TRUE(crossing);
    ASSERT_EQ(scars.size(), 1u);
    double length = 0;
    ZIMListPtrZIMVertex vertices;
    for (ZIMEdge* edge : scars.front().edges) {
      length += edge->GetLength();
      vertices.AppendIfAbsent(edge->GetStartVertex());
      vertices.AppendIfAbsent(edge->GetEndVertex());
    }
    // Round the four side faces: z = 3 and z = 7 across, the slope along y = 0 and y = 10.
    EXPECT_NEAR(length, 2 * kSide + 2 * kSide * std::sqrt(1 + kSlope * kSlope), kNear);
    // The four corners and the two crossings; each crossing is recorded on a cutting edge of the parting.
    EXPECT_EQ(vertices.Size(), 6);
    int nbShared = 0;
    for (ZIMVertex* vertex : vertices) {
      ZIMListPtrZIMCell hosts;
      intersector.GetAllCellSupports(vertex, hosts);
      if (!std::ranges::any_of(hosts, [&](ZIMCell* iHost) { return guests.Contains(iHost); })) continue;
      ++nbShared;
      const ZIMMathPoint expected = onSkin((kPartingZ - kLow) / kSlope, 0);
      const ZIMMathPoint point = placement.motion ? *placement.motion * expected : expected;
      const ZIMMathPoint other = placement.motion ? *placement.motion * onSkin(5, kSide) : onSkin(5, kSide);
      EXPECT_LT(std::min(vertex->GetMathPoint().DistanceTo(point), vertex->GetMathPoint().DistanceTo(other)), kNear);
    }
    EXPECT_EQ(nbShared, 2);
    intersector.RemoveBody(crossing);
  }
}

}  // namespace
