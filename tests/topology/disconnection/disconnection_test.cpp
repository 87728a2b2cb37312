/*
 * Records tracks on a plate with holes, divides the plate along them and checks the pieces by
 * area, holes, border lengths and journal. Plate builds a frozen face, a working body whose shell
 * uses it, and an operator that reports to a journal. Its Cut turns a curve on the surface into
 * guest edges, which wait as cuttings until one of the operator's Disconnect calls divides the
 * shell, face or wire. A table of divisions runs on four variants of the plate; the tests after it
 * take single cases such as repeated cuts, errors, restore points and edges outside the shell.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMQRXJournalItem.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathAxis.h"
#include "support/body_checks.h"
#include "support/sample_bodies.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMBodyRestorePoint.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/cell_builders.h"
#include "topology/measures.h"

namespace {

constexpr double kPi = std::numbers::pi;
// The area of one hole of radius 5, about 78.54.
constexpr double kHole = 25 * kPi;

/// The frozen face [0, 100] x [0, 60] of (u, v), with holes of radius 5 round (20, 30) and (80, 30) or round the
/// centres given, in a shell of a working body. Lengths in (u, v) are true on both surfaces.
struct Plate {
  explicit Plate(bool iOnCylinder = false, bool iInverted = false,
                 const std::vector<ZIMSurParam>& iHoles = {{20, 30}, {80, 30}}) {
    // The two calls return different pointer types, and casting one to the base class lets the
    // conditional convert the other. The cylinder has radius 40 and runs from -1 to 3.5 in angle,
    // so -40 to 140 in length, which leaves room for tracks that start or end beyond the face.
    surface = iOnCylinder ? static_cast<ZIMSurface*>(factory.CreateCylinder(ZIMMathAxis(), 40, -50, 110, -1, 3.5))
                          : factory.CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathPoint(1, 0, 0), ZIMMathPoint(0, 1, 0));
    std::vector<BodySketch::Loop> loops{sketch.AddPolygon(surface, {{0, 0}, {100, 0}, {100, 60}, {0, 60}})};
    for (const ZIMSurParam& centre : iHoles) {
      // Each hole is two half circles whose vertices lie at its left and right. A track along u =
      // 20 thus meets the hole of centre (20, 30) in the middle of both edges, not at a vertex.
      loops.push_back(
          {sketch.AddArc(surface, centre, 5, 0, kPi, -1), sketch.AddArc(surface, centre, 5, kPi, 2 * kPi, -1)});
    }
    face = sketch.AddFace(surface, loops);
    // Has to come before Freeze, after which the face must stay as it is.
    if (iInverted) face->Invert();
    sketch.GetBody()->Freeze();
    work = factory.CreateBody();
    shell = work->CreateShell();
    // The sign of the use makes up for the inversion, so the shell looks the same way in both
    // cases.
    shell->AddCell(face, iInverted ? 1 : -1);
    work->AddDomain(shell);
    op.SetBody(work);
    op.SetEdgeReporting(true);
  }

  /// Records a track on the face, and its meetings with the tracks before it.
  void Cut(ZIMPCurve* iCurve) {
    ZIMEdge* track = work->CreateEdge();
    track->SetCurve(factory.CreateSimCurve(iCurve), 1);
    CreateBorder(work, nullptr, track);
    ZIMPieceSides sides;
    const ZIMEdgePieces pieces = op.SplitEdge(track, face, &sides);
    // A copy taken before this track's pieces are added, so that they are compared with earlier
    // tracks and not with one another.
    const std::vector<ZIMEdge*> earlier = guests;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      // Pieces beyond the border or in a hole are dropped. A track from (20, -10) to (20, 70)
      // keeps two of its five pieces, from v = 0 to 25 and from 35 to 60.
      if (sides[i] == kPositionOutside) continue;
      ZIMListPtrZIMVertex meetings;
      for (ZIMEdge* other : earlier) op.IntersectCuttingEdges(face, other, pieces[i], meetings, false, false);
      guests.push_back(pieces[i]);
    }
  }
  void Chain(const std::vector<ZIMSurParam>& iPoints) {
    // Each segment is a track of its own, so consecutive ones are joined at their corner by the
    // search for meetings in Cut. Fewer than two points record nothing.
    for (std::size_t i = 1; i < iPoints.size(); ++i) Cut(factory.CreatePLine(iPoints[i - 1], iPoints[i], surface));
  }
  void Arc(const ZIMSurParam& iCenter, double iRadius, double iStart, double iEnd) {
    Cut(factory.CreatePCircle(iRadius, iCenter, iStart, iEnd, surface));
  }
  /// A quadratic arc with that middle pole.
  void Bend(const ZIMSurParam& iFrom, const ZIMSurParam& iVia, const ZIMSurParam& iTo) {
    Cut(factory.CreatePNurbs(surface, ZIMKnotVector::Clamped(2, {0, 1}), {iFrom, iVia, iTo}));
  }
  void Ring(const ZIMSurParam& iCenter, double iRadius) {
    // Two half circles, so that each track has two distinct ends.
    for (const double start : {0.0, kPi}) Arc(iCenter, iRadius, start, start + kPi);
  }

  // The cells that iCell has become in the end, after any steps in between. A cell that was left
  // alone is its own single image.
  template <class T>
  std::vector<T*> GetImages(T* iCell) const {
    ZIMListPtrZIMGeometry lasts;
    journal.FindLasts(iCell, lasts);
    std::vector<T*> images;
    for (ZIMGeometry* last : lasts) images.push_back(ZIMCast<T>(last));
    return images;
  }

  // The order of the members matters: the sketch and the operator use the factory, and the
  // operator also holds a pointer to the journal.
  ZIMGeoFactory factory;
  BodySketch sketch{&factory};
  ZIMQRXJournalList journal;
  ZIMTopologicalOperator op{&factory, ZIMTopData(nullptr, &journal)};
  ZIMSurface* surface;
  ZIMFace* face;
  ZIMBody* work;
  ZIMShell* shell;
  // The pieces recorded so far, in the order of the cuts. Clear it before cutting another face, or
  // Cut looks for meetings with tracks of the old one.
  std::vector<ZIMEdge*> guests;
};

// The number of entries in pieces is itself checked, so a piece too many or too few fails the
// case.
struct Division {
  std::string name;
  std::function<void(Plate&)> cut;
  /// The area and the number of holes of each piece, by increasing area.
  std::vector<std::pair<double, int>> pieces;
};

const double kCorner = 100 - 25 * kPi;  // What a radius of 10 takes off a right angle.

const Division kDivisions[] = {
    {"closed loop round a hole",
     [](Plate& p) {
       // The loop takes 20 * 20 out of 6000. The piece round it has the loop itself as a hole,
       // next to the hole on the right.
       p.Chain({{10, 20}, {30, 20}, {30, 40}, {10, 40}, {10, 20}});
     },
     {{400 - kHole, 1}, {5600 - kHole, 2}}},
    {"nested rings",
     [](Plate& p) {
       // The disc of radius 10 less the hole is 75 pi, and the band between the rings is 225 pi -
       // 100 pi.
       p.Ring({20, 30}, 15), p.Ring({20, 30}, 10);
     },
     {{75 * kPi, 1}, {125 * kPi, 1}, {6000 - 225 * kPi - kHole, 2}}},
    {"border to border",
     [](Plate& p) {
       // On the left, 40 * 30 below the bend and a mean width of 45 over the 30 above it: 1200 +
       // 1350 = 2550.
       p.Chain({{40, -10}, {40, 30}, {50, 60}});
     },
     {{2550 - kHole, 1}, {3450 - kHole, 1}}},
    {"corner to corner",
     [](Plate& p) {
       // A triangle of base 100 and height 10. The track starts and ends at vertices of the face,
       // so no border edge is split.
       p.Chain({{0, 0}, {30, 10}, {100, 0}});
     },
     {{500, 0}, {5500 - 2 * kHole, 2}}},
    {"through a hole",
     [](Plate& p) {
       // The cut hole becomes part of the outer loops, so the left piece has no hole and the right
       // one keeps only the other.
       p.Chain({{20, -10}, {20, 70}});
     },
     {{1200 - kHole / 2, 0}, {4800 - 1.5 * kHole, 1}}},
    {"crossing chains",
     [](Plate& p) {
       p.Chain({{40, -10}, {40, 70}}), p.Chain({{-10, 10}, {110, 10}});
     },
     {{400, 0}, {600, 0}, {2000 - kHole, 1}, {3000 - kHole, 1}}},
    {"partly on a border",
     [](Plate& p) {
       // The middle segment lies on the border and separates nothing. The outer two cut off
       // triangles of 30 * 10 / 2 and 40 * 10 / 2.
       p.Chain({{0, 10}, {30, 0}, {60, 0}, {100, 10}});
     },
     {{150, 0}, {200, 0}, {5650 - 2 * kHole, 2}}},
    {"along a whole border",
     [](Plate& p) {
       // The first track lies on the lower side from end to end and must not give a piece without
       // area.
       p.Chain({{-10, 0}, {110, 0}}), p.Chain({{40, 0}, {40, 60}});
     },
     {{2400 - kHole, 1}, {3600 - kHole, 1}}},
    {"twice along one line, one way",
     [](Plate& p) {
       // The second chain repeats the first, and must not leave a sliver between the two.
       p.Chain({{40, -10}, {40, 70}}), p.Chain({{40, -10}, {40, 70}});
     },
     {{2400 - kHole, 1}, {3600 - kHole, 1}}},
    {"twice along one line, both ways",
     [](Plate& p) {
       p.Chain({{40, -10}, {40, 70}}), p.Chain({{40, 70}, {40, -10}});
     },
     {{2400 - kHole, 1}, {3600 - kHole, 1}}},
    // Each side bulges by 1 and adds 40 / 3. The piece inside is told from the piece round it by their areas, which
    // both go round the hole.
    {"bent loop round a hole",
     [](Plate& p) {
       // A middle pole 2 off the chord pulls the curve 1 off it, and the area between them is two
       // thirds of 20 * 1.
       p.Bend({10, 20}, {20, 18}, {30, 20}), p.Bend({30, 20}, {32, 30}, {30, 40});
       p.Bend({30, 40}, {20, 42}, {10, 40}), p.Bend({10, 40}, {8, 30}, {10, 20});
     },
     {{400 + 160. / 3 - kHole, 1}, {5600 - 160. / 3 - kHole, 2}}},
    {"tangent to two borders",
     [](Plate& p) {
       // The arc runs from (0, 10) to (10, 0) and touches a side at each end, so directions alone
       // do not tell it from the border there.
       p.Arc({10, 10}, 10, kPi, 1.5 * kPi);
     },
     {{kCorner, 0}, {6000 - kCorner - 2 * kHole, 2}}},
    {"tangent to a border and to each other",
     [](Plate& p) {
       // Both arcs leave (50, 0) along the border, so three curves share one tangent there and
       // curvature has to order them. They end on the line u = 50, which closes a half disc of 50
       // pi and a crescent of 200 pi - 50 pi.
       p.Arc({50, 10}, 10, -kPi / 2, kPi / 2), p.Arc({50, 20}, 20, -kPi / 2, kPi / 2), p.Chain({{50, 0}, {50, 60}});
     },
     {{50 * kPi, 0}, {150 * kPi, 0}, {3000 - 200 * kPi - kHole, 1}, {3000 - kHole, 1}}},
};

TEST(Disconnection, PiecesAddUpAndKeepTheirHoles) {
  for (const Division& division : kDivisions) {
    for (const int variant : {0, 1, 2, 3}) {
      SCOPED_TRACE(division.name + ", variant " + std::to_string(variant));
      // Bit 0 chooses the cylinder and bit 1 the inverted face, so variant 3 is an inverted face
      // on a cylinder.
      Plate plate(variant & 1, variant & 2);
      const BodySnapshot input(plate.sketch.GetBody());
      division.cut(plate);
      // Read after the tracks are recorded and before the division, so that a higher tag marks a
      // cell made while dividing.
      const int lastTagBefore = plate.factory.GetLastTag();
      plate.op.DisconnectShell(plate.shell, false);

      // The journal tells what became of the cells that were there before; the pieces and copies made on the way,
      // and replaced in turn, are not named.
      plate.journal.ForEachItem([&](const ZIMQRXJournalItem* iItem) {
        for (const ZIMGeometry* source : iItem->GetFirstObjs()) EXPECT_LE(source->GetTag(), lastTagBefore);
      });
      std::vector<ZIMFace*> pieces = plate.GetImages(plate.face);
      ASSERT_EQ(pieces.size(), division.pieces.size());
      EXPECT_EQ(plate.shell->GetNbCells(), std::ssize(pieces));
      // The journal's order is not relied on; sorting by area matches the order of the table.
      std::ranges::sort(pieces, {}, [](const ZIMFace* piece) { return ComputeArea(piece); });
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(plate.shell->GetCellOrientation(pieces[i]), variant & 2 ? 1 : -1);
        EXPECT_NEAR(ComputeArea(pieces[i]), division.pieces[i].first, 1e-4);
        // One loop is the outer one, the others are holes.
        EXPECT_EQ(pieces[i]->GetNbLoops() - 1, division.pieces[i].second);
      }
      for (ZIMEdge* edge : plate.face->GetEdges()) {
        double length = 0;
        // Images outside the shell count nothing. The sum shows that no stretch of the old border
        // is lost or doubled: cut at u = 40, the lower side comes back as 40 + 60.
        for (const ZIMEdge* image : plate.GetImages(edge))
          length += plate.shell->Contains(image) ? image->GetLength() : 0;
        EXPECT_NEAR(length, edge->GetLength(), 1e-6);
      }
      EXPECT_TRUE(IsValidOpenBody(plate.work));
      // The division has to use up the records, or a later call would find them still pending.
      EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&plate.factory), 0);
      EXPECT_TRUE(input.IsUnchanged());
    }
  }
}

TEST(Disconnection, AGuestThatSeparatesNothingWaitsInItsPiece) {
  Plate plate;
  // Runs from the lower side to the lowest point of the right hole, so it joins two loops without
  // parting the face.
  plate.Chain({{80, 0}, {80, 25}});
  plate.Chain({{40, 0}, {40, 60}});
  const std::vector<ZIMFace*> pieces = plate.op.DisconnectFace(plate.face, plate.work, plate.shell);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_FALSE(plate.shell->Contains(plate.guests[0]));
  EXPECT_TRUE(plate.shell->Contains(plate.guests[1]));
  // The waiting guest has moved from the plate to the piece that now holds it, the right one of 60
  // * 60 less its hole.
  const ZIMFace* host = ZIMCast<ZIMFace>(plate.op.GetCellSupport(plate.guests[0]));
  ASSERT_NE(host, nullptr);
  EXPECT_NEAR(ComputeArea(host), 3600 - kHole, 1e-6);
}

// The frozen face is not divided, yet the guest has split its border: the face's copy holds the pieces.
TEST(Disconnection, AGuestFromTheBorderThatSeparatesNothingSplitsTheBorderOfTheCopy) {
  Plate plate;
  plate.Chain({{80, 0}, {80, 25}});
  plate.op.DisconnectShell(plate.shell, false);

  const std::vector<ZIMFace*> images = plate.GetImages(plate.face);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_NE(images[0], plate.face);
  EXPECT_TRUE(plate.shell->Contains(images[0]));
  for (ZIMEdge* edge : plate.face->GetEdges()) {
    double length = 0;
    // The lower side is now 80 + 20, and the lower half of the right hole is split at (80, 25).
    for (const ZIMEdge* image : plate.GetImages(edge))
      length += image->IsOnBoundaryOf(images[0]) ? image->GetLength() : 0;
    EXPECT_NEAR(length, edge->GetLength(), 1e-6);
  }
  EXPECT_TRUE(IsValidOpenBody(plate.work));
}

// A piece of the working body that is cut again hands its untouched hole on to the piece round it.
TEST(Disconnection, APieceCutAgainKeepsItsHole) {
  Plate plate;
  plate.Chain({{40, 0}, {40, 60}});
  plate.op.DisconnectShell(plate.shell, false);
  std::vector<ZIMFace*> halves = plate.GetImages(plate.face);
  ASSERT_EQ(halves.size(), 2u);
  std::ranges::sort(halves, {}, [](const ZIMFace* piece) { return ComputeArea(piece); });
  // Cut works on plate.face, so the larger half, from u = 40 to 100, takes the place of the plate,
  // and the old guests are forgotten below.
  plate.face = halves.back();
  plate.guests.clear();
  plate.Chain({{60, 0}, {60, 60}});
  plate.op.DisconnectShell(plate.shell, false);

  std::vector<ZIMFace*> pieces = plate.GetImages(halves.back());
  ASSERT_EQ(pieces.size(), 2u);
  std::ranges::sort(pieces, {}, [](const ZIMFace* piece) { return ComputeArea(piece); });
  // From u = 40 to 60, so 20 * 60; the hole lies beyond, in the other piece.
  EXPECT_NEAR(ComputeArea(pieces[0]), 1200, 1e-4);
  EXPECT_EQ(pieces[0]->GetNbLoops(), 1);
  EXPECT_NEAR(ComputeArea(pieces[1]), 2400 - kHole, 1e-4);
  EXPECT_EQ(pieces[1]->GetNbLoops(), 2);
  // The left half of the first cut, which the second did not touch, and the two new pieces.
  EXPECT_EQ(plate.shell->GetNbCells(), 3);
  EXPECT_TRUE(IsValidOpenBody(plate.work));
  EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&plate.factory), 0);
}

// A face of many holes places each by the middle of its first use; the piece that is cut again reads them from the
// border that it took over.
TEST(Disconnection, ManyHolesGoToThePiecesRoundThem) {
  std::vector<ZIMSurParam> holes;
  for (const double v : {15, 45}) {
    // Eight columns at u = 8, 20 and so on up to 92, in two rows: sixteen holes.
    for (int column = 0; column < 8; ++column) holes.push_back({8 + 12.0 * column, v});
  }
  Plate plate(false, false, holes);
  // Passes 1 clear of the holes on both sides, which end at 37 and begin at 39. Three columns, or
  // six holes, fall to the left; the second cut at 74 lies as close between 73 and 75.
  plate.Chain({{38, 0}, {38, 60}});
  plate.op.DisconnectShell(plate.shell, false);
  std::vector<ZIMFace*> halves = plate.GetImages(plate.face);
  ASSERT_EQ(halves.size(), 2u);
  std::ranges::sort(halves, {}, [](const ZIMFace* piece) { return ComputeArea(piece); });
  EXPECT_EQ(halves[0]->GetNbLoops(), 7);
  EXPECT_NEAR(ComputeArea(halves[0]), 38 * 60 - 6 * kHole, 1e-4);
  plate.face = halves[1];
  plate.guests.clear();
  plate.Chain({{74, 0}, {74, 60}});
  plate.op.DisconnectShell(plate.shell, false);

  std::vector<ZIMFace*> pieces = plate.GetImages(halves[1]);
  ASSERT_EQ(pieces.size(), 2u);
  std::ranges::sort(pieces, {}, [](const ZIMFace* piece) { return ComputeArea(piece); });
  // The columns at 80 and 92 make four holes and the outer loop; the other piece keeps those at
  // 44, 56 and 68.
  EXPECT_EQ(pieces[0]->GetNbLoops(), 5);
  EXPECT_NEAR(ComputeArea(pieces[0]), 26 * 60 - 4 * kHole, 1e-4);
  EXPECT_EQ(pieces[1]->GetNbLoops(), 7);
  EXPECT_NEAR(ComputeArea(pieces[1]), 36 * 60 - 6 * kHole, 1e-4);
  EXPECT_TRUE(IsValidOpenBody(plate.work));
}

TEST(Disconnection, ACutOutsideItsFaceIsAnErrorThatLeavesTheInput) {
  Plate plate;
  const BodySnapshot input(plate.sketch.GetBody());
  for (const ZIMOrientedCell& side :
       BodySketch(&plate.factory).AddPolygon(plate.surface, {{110, 0}, {120, 0}, {120, 10}})) {
    // Records the cut directly, since Cut would drop a piece that lies outside the face.
    plate.op.SetCutting(plate.face, static_cast<ZIMEdge*>(side.cell), nullptr);
  }
  EXPECT_THROW(plate.op.DisconnectShell(plate.shell, false), ZIMTopOpIntError);
  // The shell still holds the whole face after the error, so it was not left half divided.
  EXPECT_EQ(plate.shell->GetFace(1), plate.face);
  EXPECT_TRUE(input.IsUnchanged());
}

// A working body cut in place is put back by a restore point taken before: its shell holds the frozen face again and
// the pieces go. A modifiable cell of the body edited in place, here a copy of the face in a shell of its own turned
// over, or a copy of one of its edges in a wire of its own given another vertex, is beyond it, and it then leaves the
// body alone.
TEST(Disconnection, ARestorePointPutsBackTheShellOrRefusesWhenAModifiableCellWasEdited) {
  enum class Edit { kNone, kFaceTurnedOver, kEdgeGivenAnotherVertex };
  for (const Edit edit : {Edit::kNone, Edit::kFaceTurnedOver, Edit::kEdgeGivenAnotherVertex}) {
    const bool editsACell = edit != Edit::kNone;
    SCOPED_TRACE(edit == Edit::kNone             ? "frozen face cut"
                 : edit == Edit::kFaceTurnedOver ? "modifiable face turned over"
                                                 : "modifiable edge given another vertex");
    Plate plate;
    ZIMFace* copy = nullptr;
    ZIMEdge* edgeCopy = nullptr;
    if (edit == Edit::kFaceTurnedOver) {
      // Made before the snapshot and the restore point, so that the copy belongs to the state to
      // be put back.
      copy = plate.work->CopyFace(plate.face);
      ZIMShell* other = plate.work->CreateShell();
      other->AddCell(copy, 1);
      plate.work->AddDomain(other);
    }
    if (edit == Edit::kEdgeGivenAnotherVertex) {
      edgeCopy = plate.work->CopyEdge(plate.face->GetEdges()[1]);
      ZIMWire* wire = plate.work->CreateWire();
      wire->AddCell(edgeCopy, 1);
      plate.work->AddDomain(wire);
    }
    plate.Chain({{40, 0}, {40, 60}});
    // Taken once the track is recorded, so the state compared after a restore includes the pending
    // cut.
    const BodySnapshot work(plate.work);
    ZIMBodyRestorePoint before(plate.work, &plate.journal);
    plate.op.DisconnectShell(plate.shell, false);
    const std::vector<ZIMFace*> pieces = plate.GetImages(plate.face);
    ASSERT_EQ(pieces.size(), 2u);
    // The edit has to come after the restore point is taken, since it is what Restore must notice.
    if (copy) copy->Invert();
    if (edgeCopy) {
      ZIMVertex* start = edgeCopy->GetStartVertex();
      edgeCopy->ReplaceVertex(start, plate.work->CopyVertex(start));
    }

    EXPECT_EQ(before.Restore(), !editsACell);
    EXPECT_EQ(plate.shell->Owns(plate.face), !editsACell);
    // A piece that Restore has removed can still be asked whether it is removed, so these pointers
    // stay usable here.
    for (const ZIMFace* piece : pieces) EXPECT_NE(piece->IsRemoved(), editsACell);
    // The journal tells of the pieces while they stay, and of nothing once they go.
    EXPECT_EQ(plate.journal.GetItems().IsEmpty(), !editsACell);
    if (!editsACell) {
      EXPECT_TRUE(work.IsUnchanged());
      EXPECT_TRUE(IsValidOpenBody(plate.work));
    }
  }
}

TEST(Disconnection, EdgesAloneThenWires) {
  Plate plate;
  plate.Chain({{40, -10}, {40, 70}});
  plate.Chain({{-10, 10}, {110, 10}});
  plate.op.DisconnectShellEdges(plate.shell, false);
  ASSERT_EQ(plate.shell->GetNbCells(), 1);
  // The plate has four sides and four half circles. Each side is split once by a track, which adds
  // four; neither track reaches a hole.
  EXPECT_EQ(plate.shell->GetEdges().Size(), 12);

  ZIMBody* preview = plate.factory.CreateBody();
  plate.op.CreateWiresFromCuttings(plate.work, plate.shell, preview);
  EXPECT_EQ(preview->GetEdges().Size(), 4);
  // Inside the plate the tracks measure 60 and 100, and their crossing at (40, 10) makes four
  // edges of them: 10, 50, 40 and 60.
  EXPECT_NEAR(ComputeLength(preview), 160, 1e-9);
  EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&plate.factory), 0);
}

TEST(Disconnection, GroupsKnowTheirSideOfTheOtherShell) {
  for (const short wallSide : {1, -1}) {
    Plate plate;
    plate.Chain({{40, 0}, {40, 60}});
    plate.op.DisconnectShell(plate.shell, false);
    // The halves measure about 2321 and 3521, so 3000 tells them apart, and the next cut goes to
    // the larger.
    plate.face = plate.shell->GetFace(ComputeArea(plate.shell->GetFace(1)) > 3000 ? 1 : 2);
    plate.guests.clear();
    plate.Chain({{60, 0}, {60, 60}});

    // The wall x = 60, whose normal is +x.
    ZIMPlane* plane = plate.factory.CreatePlane(ZIMMathPoint(60, 0, 0), ZIMMathPoint(60, 1, 0), ZIMMathPoint(60, 0, 1));
    ZIMFace* wall = plate.work->CreateFace();
    wall->SetSurface(plane, 1);
    plate.work->CreateShell()->AddCell(wall, wallSide);
    // The same guest edge cuts the wall too, where it runs along v = 0. This shared edge is what
    // sets the plate's pieces against the wall.
    plate.op.SetCutting(wall, plate.guests[0], plate.factory.CreatePLine({0, 0}, {60, 0}, plane));
    plate.op.DisconnectShell(plate.shell, true);

    for (ZIMFace* face : plate.shell->GetFaces()) {
      const bool isBeyond = face->GetLimits()->GetHighU() > 99;
      short position = 0;
      // The pieces on the near side, from 0 to 40 and from 40 to 60, are joined across u = 40 and
      // form one group of two. The piece beyond the wall stands alone.
      EXPECT_EQ(plate.op.PropagatePositionVsDisconnector(face, plate.shell, &position).size(), isBeyond ? 1u : 2u);
      // Inside is the side that the wall's normal points to, as its shell uses it, so the answers
      // swap when wallSide is -1.
      EXPECT_EQ(position, isBeyond == (wallSide > 0) ? kPositionInside : kPositionOutside);
    }
    plate.op.CleanDisconnectInfo(plate.shell);
    // Without that information the wall parts nothing any more, and the three pieces are one
    // group.
    EXPECT_EQ(plate.op.PropagatePositionVsDisconnector(plate.shell->GetFace(1), plate.shell).size(), 3u);
  }
}

TEST(Disconnection, AWireIsSplitInItsOwnOrderAndAlone) {
  Plate plate;
  BodySketch sketch(&plate.factory);
  auto* edge = static_cast<ZIMEdge*>(sketch.AddLine(plate.surface, {0, 0}, {10, 0}).cell);
  ZIMBody* body = sketch.GetBody();
  ZIMWire *wire = body->CreateWire(), *original = body->CreateWire();
  // Both wires use the same edge, one backwards and one forwards, and only the first is to be
  // divided.
  wire->AddCell(edge, -1);
  original->AddCell(edge, 1);
  ZIMVertex* oldEnd = edge->GetEndVertex();
  std::vector<ZIMVertex*> cuts;
  ZIMTopologicalOperator op(&plate.factory, ZIMTopData(), body);
  // Falling ratios follow the wire, which runs the edge from its end to its start. The cut at 1.0
  // falls on the end itself and takes the place of the old end vertex in the wire.
  for (const double ratio : {1.0, 0.7, 0.2}) {
    cuts.push_back(TopologicalBasic::CreateVertexOnEdge(body, edge, ZIMCrvParam(ratio, edge->GetLimits())));
    int result = 0;
    op.SplitVertex(body, edge, cuts.back(), cuts.back()->GetPointOnEdge(edge), result);
  }
  op.DisconnectWire(wire);

  ASSERT_EQ(wire->GetNbCells(), 3);
  // The wire now runs from 10 to 7, to 2 and to 0 along the line, so its first three vertices are
  // the cuts in the order they were made.
  for (const int index : {0, 1, 2}) EXPECT_EQ(wire->GetVertex(index), cuts[index]);
  EXPECT_EQ(original->GetEdge(1), edge);
  // The edge itself must stay whole with its old end, because the other wire still uses it.
  EXPECT_EQ(edge->GetEndVertex(), oldEnd);
  EXPECT_FALSE(edge->IsRetired());
}

// A frozen edge outside the shell, at a corner that a guest's end takes over, is replaced by a copy that follows the
// guest's vertex when a wire of the working body uses it, and is left alone when only a frozen wire does.
TEST(Disconnection, AnEdgeThatTheBodyUsesOutsideTheShellFollowsTheCornerItEnds) {
  for (const bool isUsedByTheBody : {true, false}) {
    SCOPED_TRACE(isUsedByTheBody ? "in a wire of the body" : "in a frozen wire only");
    Plate plate;
    ZIMVertex* corner = nullptr;
    // The corner is found by its position, so the order of the vertices does not matter.
    for (ZIMVertex* vertex : plate.face->GetVertices())
      if (vertex->GetMathPoint().DistanceTo(ZIMMathPoint(0, 0, 0)) < 1e-9) corner = vertex;
    ASSERT_NE(corner, nullptr);
    BodySketch sketch(&plate.factory);
    ZIMEdge* stem = sketch.AddEdge({plate.factory.CreateLine(ZIMMathPoint(0, 0, 0), ZIMMathPoint(0, 0, -10))});
    // Hangs the stem on the very vertex of the plate, not on another at the same place; this has
    // to be done before the stem is frozen below.
    stem->ReplaceVertex(stem->GetStartVertex(), corner);
    ZIMWire* frozen = sketch.GetBody()->CreateWire();
    frozen->AddCell(stem, 1);
    sketch.GetBody()->AddDomain(frozen);
    sketch.GetBody()->Freeze();
    ZIMWire* wire = plate.work->CreateWire();
    if (isUsedByTheBody) {
      wire->AddCell(stem, 1);
      plate.work->AddDomain(wire);
    }
    plate.Chain({{0, 0}, {30, 10}, {100, 0}});
    plate.op.DisconnectShell(plate.shell, false);
    // The division of the corner to corner case, where the first track begins at the corner that
    // the stem shares.
    ASSERT_EQ(plate.GetImages(plate.face).size(), 2u);

    const ZIMVertex* guestEnd = plate.GetImages(plate.guests.front()).front()->GetStartVertex();
    EXPECT_NE(guestEnd, corner);
    // Frozen, the stem keeps its own vertex in both cases; it is the copy that moves on.
    EXPECT_EQ(stem->GetStartVertex(), corner);
    const std::vector<ZIMEdge*> images = plate.GetImages(stem);
    ASSERT_EQ(images.size(), 1u);
    if (isUsedByTheBody) {
      EXPECT_EQ(wire->GetEdge(1), images.front());
      EXPECT_NE(images.front(), stem);
      EXPECT_EQ(images.front()->GetStartVertex(), guestEnd);
    } else {
      EXPECT_EQ(images.front(), stem);
    }
  }
}

}  // namespace
