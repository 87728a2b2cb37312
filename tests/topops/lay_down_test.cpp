/*
 * Checks the operator that lays a point or a wire on a carrier body and ties the laid cells to the
 * carrier's cells under them. The tests build input and carrier in one factory, run the operator,
 * then read its diagnostic and its result, and look up the resting places through HostsOn. The
 * cases go from single points to wires that cross faces, leave the shell or run along a border.
 * Snapshots, stamps and counts taken before a run show that the inputs stay as they were, and a
 * journal, where one is passed, ties input cells to laid ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurface.h"
#include "geometry/shape_edits.h"
#include "support/body_checks.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMLayDownOperator.h"
#include "topops/ZIMTopVertex.h"
#include "topops/ZIMTopWire.h"
#include "topops/body_builders.h"

namespace {

/// The cells of the carrier on which the cell rests.
ZIMListPtrZIMCell HostsOn(ZIMGeoFactory& ioFactory, const ZIMCell* iCell, const ZIMBody* iCarrier) {
  ZIMListPtrZIMCell hosts;
  ZIMListPtrZIMCell onCarrier;
  // The operator is not told about the carrier here, so its answer is filtered afterwards: a host
  // counts only when it is a cell of the carrier.
  ZIMTopologicalOperator(&ioFactory, ZIMTopData()).GetAllCellSupports(iCell, hosts, true);
  for (ZIMCell* host : hosts)
    if (host->IsInBody(iCarrier)) onCarrier.Append(host);
  return onCarrier;
}

// The dimension of the host tells where the point was laid: 2 for a face, 1 for an edge, 0 for a
// vertex. The point (50, 0, 40) also lies on the top and front faces, yet its row expects the
// edge, the lowest cell that holds it.
TEST(LayDown, PutsAPointOnTheLowestCellOfTheShellUnderIt) {
  struct Row {
    std::string name;
    ZIMMathPoint point;
    int diagnostic;
    int hostDimension;  ///< -1 when nothing is laid
  };
  // The box [0, 100] x [0, 60] x [0, 40].
  const Row rows[] = {
      {"inside the top", {50, 30, 40}, ZIMLayDownOperator::kLaid, 2},
      {"on the top's front edge", {50, 0, 40}, ZIMLayDownOperator::kLaid, 1},
      {"on a corner", {0, 0, 40}, ZIMLayDownOperator::kLaid, 0},
      {"above the top", {50, 30, 41}, ZIMLayDownOperator::kNotOnCarrier, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZIMGeoFactory factory;
    ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
    ZIMBody* point = ZIMCreateVertex(&factory, ZIMTopData(), row.point);
    // Taken before Run, since the inputs are compared with these afterwards, also in the row that
    // lays nothing.
    const BodySnapshot boxBefore(box), pointBefore(point);
    ZIMQRXJournalList journal;
    std::unique_ptr<ZIMLayDownOperator> layDown =
        ZIMCreateTopLayDown(&factory, ZIMTopData(nullptr, &journal), point, box);
    ASSERT_TRUE(layDown);
    layDown->Run();
    EXPECT_EQ(layDown->GetDiagnostic(), row.diagnostic);
    ZIMBody* result = layDown->GetResult();
    EXPECT_TRUE(boxBefore.IsUnchanged());
    EXPECT_TRUE(pointBefore.IsUnchanged());
    // At z = 41 the point is 1 above the top, so there is no result to look at further.
    if (row.hostDimension < 0) {
      EXPECT_EQ(result, nullptr);
      continue;
    }
    ASSERT_TRUE(result);
    EXPECT_NE(result, point);
    ASSERT_EQ(result->GetNbDomains(), 1);
    const ZIMListPtrZIMVertex vertices = result->GetVertices();
    ASSERT_EQ(vertices.Size(), 1);
    ZIMVertex* laid = vertices.First();
    EXPECT_LE(laid->GetMathPoint().DistanceTo(row.point), 1e-9);
    const ZIMListPtrZIMCell hosts = HostsOn(factory, laid, box);
    ASSERT_EQ(hosts.Size(), 1);
    EXPECT_EQ(hosts.First()->GetDimension(), row.hostDimension);
    // Its parameter on each face at the host gives the point back.
    ZIMListPtrZIMFace faces;
    // At most one of the two casts succeeds. The top gives itself, the front edge gives the top
    // and the front, and a corner gives no face, so the loop below does not run for it.
    if (auto* face = dynamic_cast<ZIMFace*>(hosts.First())) faces.Append(face);
    if (auto* edge = dynamic_cast<ZIMEdge*>(hosts.First())) TopologicalBasic::GetBnddFaces(edge, box, faces);
    for (ZIMFace* face : faces) {
      ZIMSurParam param;
      ASSERT_TRUE(TopologicalBasic::GetGeometryOn(nullptr, face, hosts.First(), laid, param));
      EXPECT_LE(face->GetSurface()->EvalPoint(param).DistanceTo(row.point), 1e-6);
    }
    // The input vertex is replaced by its image.
    ZIMListPtrZIMGeometry images;
    journal.FindLasts(point->GetVertices().First(), images);
    ASSERT_EQ(images.Size(), 1);
    EXPECT_EQ(images.First(), laid);

    // Laying the result down again finds it there already.
    std::unique_ptr<ZIMLayDownOperator> again = ZIMCreateTopLayDown(&factory, ZIMTopData(), result, box);
    // The first result is now the input, so the run starts from a vertex that already rests on the
    // box.
    again->Run();
    EXPECT_EQ(again->GetDiagnostic(), ZIMLayDownOperator::kAlreadyLaid);
  }
}

TEST(LayDown, PutsAPointOnAWire) {
  ZIMGeoFactory factory;
  ZIMBody* wire = ZIMCreatePolyline(&factory, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  // The first pair is spelled out to give the list its element type. The point at x = 4 is inside
  // the first segment and rests on an edge; (10, 0, 0) is the vertex between the segments.
  for (const auto& [point, dimension] : {std::pair{ZIMMathPoint(4, 0, 0), 1}, {ZIMMathPoint(10, 0, 0), 0}}) {
    std::unique_ptr<ZIMLayDownOperator> layDown =
        ZIMCreateTopLayDown(&factory, ZIMTopData(), ZIMCreateVertex(&factory, ZIMTopData(), point), wire);
    layDown->Run();
    EXPECT_EQ(layDown->GetDiagnostic(), ZIMLayDownOperator::kLaid);
    ZIMBody* result = layDown->GetResult();
    ASSERT_TRUE(result);
    const ZIMListPtrZIMCell hosts = HostsOn(factory, result->GetVertices().First(), wire);
    ASSERT_EQ(hosts.Size(), 1);
    EXPECT_EQ(hosts.First()->GetDimension(), dimension);
  }
}

/// A box [0, 100] x [0, 60] x [0, 40] whose top is two triangles meeting along the diagonal from (0, 0) to (100, 60).
ZIMBody* CreateBoxWithSplitTop(ZIMGeoFactory& ioFactory) {
  // Faces name their points by position, counted from 1, counterclockwise seen from outside: 5, 6,
  // 7 goes (0, 0, 40), (100, 0, 40), (100, 60, 40), which gives a normal along +z. The triangles
  // travel the diagonal 5-7 in opposite directions, as neighbouring faces of a solid must.
  return ZIMCreatePolyhedron(
      &ioFactory,
      {{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}, {0, 0, 40}, {100, 0, 40}, {100, 60, 40}, {0, 60, 40}},
      {{1, 4, 3, 2}, {5, 6, 7}, {5, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}});
}

TEST(LayDown, SplitsAWireWhereItPassesFromFaceToFace) {
  ZIMGeoFactory factory;
  ZIMBody* carrier = CreateBoxWithSplitTop(factory);
  ASSERT_TRUE(IsValidSolid(carrier));
  // Across the top, through the diagonal at (50, 30, 40), and down the right side.
  ZIMBody* wire = ZIMCreatePolyline(&factory, {{20, 30, 40}, {80, 30, 40}, {100, 30, 40}, {100, 30, 10}});
  ZIMQRXJournalList journal;
  std::unique_ptr<ZIMLayDownOperator> layDown =
      ZIMCreateTopLayDown(&factory, ZIMTopData(nullptr, &journal), wire, carrier);
  layDown->Run();
  EXPECT_EQ(layDown->GetDiagnostic(), ZIMLayDownOperator::kLaid);
  ZIMBody* result = layDown->GetResult();
  ASSERT_TRUE(result);
  EXPECT_TRUE(IsValidOpenBody(result));
  ASSERT_EQ(result->GetNbDomains(), 1);
  auto* laid = dynamic_cast<ZIMWire*>(result->GetDomain(1));
  ASSERT_TRUE(laid);
  // The first edge in two at the diagonal; the second ends on the top's right edge; the third goes down the side.
  const std::vector<ZIMMathPoint> ends = {{20, 30, 40}, {50, 30, 40}, {80, 30, 40}, {100, 30, 40}, {100, 30, 10}};
  // Three input edges give four, because only the first crosses a border between its ends: the
  // diagonal is y = 0.6 x, which meets y = 30 at x = 50.
  ASSERT_EQ(laid->GetNbCells(), 4);
  // Edge positions count from 1 and the ends from 0, so edge 1 goes from ends[0] to ends[1]. The
  // start vertex is the first one travelled only while the orientation is 1.
  for (int position = 1; position <= 4; ++position) {
    SCOPED_TRACE(position);
    short orientation = 0;
    ZIMEdge* edge = laid->GetEdge(position, &orientation);
    EXPECT_EQ(orientation, 1);
    EXPECT_LE(edge->GetStartVertex()->GetMathPoint().DistanceTo(ends[position - 1]), 1e-9);
    EXPECT_LE(edge->GetEndVertex()->GetMathPoint().DistanceTo(ends[position]), 1e-9);
    // It rests on one face, and its p-curve there runs along it.
    const ZIMListPtrZIMCell hosts = HostsOn(factory, edge, carrier);
    ASSERT_EQ(hosts.Size(), 1);
    auto* face = dynamic_cast<ZIMFace*>(hosts.First());
    ASSERT_TRUE(face);
    ZIMCrvParam low, high;
    ZIMPCurve* pcurve = edge->GetPCurve(face, kSideUnknown, nullptr, &low, &high);
    ASSERT_TRUE(pcurve);
    for (double ratio : {0.0, 0.3, 1.0}) {
      const ZIMCrvParam at(ratio, low, high);
      const ZIMMathPoint onFace = face->GetSurface()->EvalPoint(pcurve->EvalSurParam(at));
      // The point from the p-curve is projected on the edge's curve and compared with its
      // projection, so the check holds even if the two curves run at different parameters.
      EXPECT_LE(edge->EvalPoint(edge->GetCurve()->FindNearestParam(onFace, edge->GetLimits())).DistanceTo(onFace),
                1e-6);
    }
  }
  // The two halves of the first edge lie on the two triangles, and meet on the diagonal.
  EXPECT_NE(HostsOn(factory, laid->GetEdge(1), carrier).First(), HostsOn(factory, laid->GetEdge(2), carrier).First());
  const ZIMListPtrZIMCell middle = HostsOn(factory, laid->GetEdge(1)->GetEndVertex(), carrier);
  ASSERT_EQ(middle.Size(), 1);
  EXPECT_EQ(middle.First()->GetDimension(), 1);
  // This is a corner of the wire, not of the box: (100, 30, 40) lies inside the top's right edge,
  // which runs from y = 0 to y = 60, so its host is an edge and not a vertex.
  const ZIMListPtrZIMCell corner = HostsOn(factory, laid->GetEdge(3)->GetEndVertex(), carrier);
  ASSERT_EQ(corner.Size(), 1);
  EXPECT_EQ(corner.First()->GetDimension(), 1);
  // The split edge is reported as its two pieces.
  ZIMListPtrZIMGeometry images;
  journal.FindLasts(wire->GetEdges().First(), images);
  EXPECT_EQ(images.Size(), 2);
}

TEST(LayDown, KeepsThePartOfAWireThatIsOnTheShell) {
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  // Along the top and beyond its right edge.
  ZIMBody* wire = ZIMCreatePolyline(&factory, {{50, 30, 40}, {150, 30, 40}});
  std::unique_ptr<ZIMLayDownOperator> layDown = ZIMCreateTopLayDown(&factory, ZIMTopData(), wire, box);
  layDown->Run();
  EXPECT_EQ(layDown->GetDiagnostic(), ZIMLayDownOperator::kPartlyOnCarrier);
  ZIMBody* result = layDown->GetResult();
  ASSERT_TRUE(result);
  const ZIMListPtrZIMEdge edges = result->GetEdges();
  // The input is 100 long and the top ends at x = 100, so the piece from 50 to 100 stays. The
  // result is not null, as after a full lay-down; only the diagnostic tells the two apart.
  ASSERT_EQ(edges.Size(), 1);
  EXPECT_NEAR(edges.First()->GetLength(), 50, 1e-6);
}

// The input has a p-curve on one of the two faces at the border. The missing one must appear on
// the laid piece and not on the input's own curve, where it would change the input.
TEST(LayDown, GivesAPieceAlongABorderBothPCurvesAndLeavesTheInputCurveAsItWas) {
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  // The border edge between the top and the front, and its two faces in the order in which the box lists them.
  ZIMEdge* border = nullptr;
  for (ZIMEdge* edge : box->GetEdges())
    if (edge->EvalPoint(ZIMCrvParam(0.5, edge->GetLimits())).DistanceTo({50, 0, 40}) <= 1e-9) border = edge;
  ASSERT_TRUE(border);
  ZIMListPtrZIMFace bounded;
  TopologicalBasic::GetBnddFaces(border, box, bounded);
  std::vector<ZIMFace*> faces;
  for (ZIMFace* face : box->GetFaces())
    if (bounded.Contains(face)) faces.push_back(face);
  ASSERT_EQ(faces.size(), 2u);

  // An edge along the middle of the border, made on a p-line of the first face's surface.
  ZIMSurface* surface = faces[0]->GetSurface();
  // GetParams answers with a list, of which the first entry is taken. The p-line runs from x = 20
  // to x = 80, clear of the border's ends at 0 and 100.
  ZIMPLine* pline =
      factory.CreatePLine(surface->GetParams({20, 0, 40}).front(), surface->GetParams({80, 0, 40}).front(), surface);
  ZIMBody* wire = ZIMCreateWire(&factory, ZIMTopData(), {pline}, {pline->GetLimits()}, {1});
  ZIMEdge* input = wire->GetEdges().First();
  ZIMEdgeCurve* curve = input->GetCurve();
  // With a p-curve on the second face from the start, the checks on the piece could pass without
  // the operator having added one.
  ASSERT_EQ(input->GetPCurve(faces[0]), pline);
  ASSERT_FALSE(input->GetPCurve(faces[1]));
  // Read before Run for comparison: the count would show an added component, the moment a relinked
  // curve, the stamp a changed edge.
  const int nbComponents = curve->GetNbComponents();
  const std::uint64_t stamp = input->GetShapeStamp();
  const ZIMShapeMoment before = ZIMShapeEdits::Now(curve);

  std::unique_ptr<ZIMLayDownOperator> layDown = ZIMCreateTopLayDown(&factory, ZIMTopData(), wire, box);
  layDown->Run();
  EXPECT_EQ(layDown->GetDiagnostic(), ZIMLayDownOperator::kLaid);
  EXPECT_EQ(curve->GetNbComponents(), nbComponents);
  EXPECT_FALSE(curve->GetPCurve(faces[1]->GetSurface()));
  EXPECT_FALSE(ZIMShapeEdits::IsRelinkedSince(curve, before));
  EXPECT_EQ(input->GetShapeStamp(), stamp);

  ZIMBody* result = layDown->GetResult();
  ASSERT_TRUE(result);
  const ZIMListPtrZIMEdge edges = result->GetEdges();
  ASSERT_EQ(edges.Size(), 1);
  ZIMEdge* piece = edges.First();
  const ZIMListPtrZIMCell hosts = HostsOn(factory, piece, box);
  ASSERT_EQ(hosts.Size(), 1);
  // The border edge is the piece's only host; the two faces are not listed, though the piece has a
  // p-curve on both.
  EXPECT_EQ(hosts.First(), border);
  for (ZIMFace* face : faces) {
    ZIMCrvParam low, high;
    const ZIMPCurve* pcurve = piece->GetPCurve(face, kSideUnknown, nullptr, &low, &high);
    ASSERT_TRUE(pcurve);
    EXPECT_EQ(pcurve->GetSurface(), face->GetSurface());
    // The piece spans x = 20 to x = 80, so the middle of its bounds on either p-curve must land on
    // x = 50.
    const ZIMMathPoint middle = face->GetSurface()->EvalPoint(pcurve->EvalSurParam(ZIMCrvParam(0.5, low, high)));
    EXPECT_LE(middle.DistanceTo({50, 0, 40}), 1e-6);
  }
}

}  // namespace
