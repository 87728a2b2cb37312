#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMNurbsCurve.h"
#include "geometry/ZIMNurbsSurface.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMTabulatedCylinder.h"
#include "math/ZIMMathAxis.h"
#include "math/ZIMMathBox.h"
#include "math/constants.h"
#include "support/body_checks.h"
#include "support/sample_bodies.h"
#include "support/test_names.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMFaceBorder.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTrimCurve.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_surgery.h"

// A modifiable face keeps its border, its box and its limits while nothing under it changes. Each edit below reaches
// the face through a different road: what is asked after it must be what a face asked for the first time answers,
// also when the face was asked again, and found unchanged, after a change elsewhere in the factory, and when the face
// is frozen right after the edit.

namespace {

/// A modifiable plate [0, 10] x [0, 10] on the plane z = 0, with the hole [4, 6] x [4, 6]. Its bottom edge is a
/// straight p-spline, the others are p-lines.
struct Plate {
  Plate() {
    const ZIMKnotVector knots(2, {0, 10}, {3, 3});
    bottomCurve = factory.CreatePNurbs(plane, knots, {{0, 0}, {5, 0}, {10, 0}});
    BodySketch::Loop outer{{sketch.AddEdge({bottomCurve})}};
    outer.push_back(sketch.AddLine(plane, {10, 0}, {10, 10}));
    outer.push_back(sketch.AddLine(plane, {10, 10}, {0, 10}));
    outer.push_back(sketch.AddLine(plane, {0, 10}, {0, 0}));
    right = static_cast<ZIMEdge*>(outer[1].cell);
    face = sketch.AddFace(plane, {outer, sketch.AddPolygon(plane, {{4, 4}, {4, 6}, {6, 6}, {6, 4}})});
  }

  ZIMLoop* Outer() const { return face->GetLoop(1); }
  ZIMLoop* Hole() const { return face->GetLoop(2); }
  /// The vertex at (10, 10).
  ZIMVertex* Corner() const { return right->GetEndVertex(); }

  ZIMGeoFactory factory;
  BodySketch sketch{&factory};
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPlane());
  ZIMPNurbs* bottomCurve = nullptr;
  ZIMEdge* right = nullptr;
  ZIMFace* face = nullptr;
  /// A point of no cell, changed in place to make the face check what it keeps.
  ZIMMacroPoint* elsewhere = factory.CreateMacroPoint({factory.CreateCartesianPoint({50, 50, 50})});
};

using ArcKey = std::tuple<const ZIMEdge*, short, const ZIMPCurve*, double, double, ZIMMathPoint, ZIMMathPoint>;

std::vector<ArcKey> ListArcs(const ZIMFaceBorder& iBorder) {
  std::vector<ArcKey> arcs;
  for (const ZIMFaceBorder::Arc* arc : iBorder.GetArcsNear(ZIMMathBox({-100, -100, -100}, {100, 100, 100}))) {
    arcs.emplace_back(arc->edge, arc->side, arc->pcurve, arc->limits.GetLowValue(), arc->limits.GetHighValue(),
                      arc->box.GetLow(), arc->box.GetHigh());
  }
  return arcs;
}

/// The arcs are the traces of the loops' uses worked out afresh, in order, with boxes that hold their stretches and the
/// points of their ends.
void ExpectFreshArcs(const ZIMFaceBorder& iBorder, const ZIMFace* iFace) {
  const ZIMFaceBorder::ArcsNear arcs = iBorder.GetArcsNear(ZIMMathBox({-100, -100, -100}, {100, 100, 100}));
  std::size_t index = 0;
  for (int loop = 1; loop <= iFace->GetNbLoops(); ++loop) {
    for (const ZIMTrimCurve& trim : GetTrimCurves(iFace, iFace->GetLoop(loop))) {
      ASSERT_LT(index, arcs.size());
      const ZIMFaceBorder::Arc& arc = *arcs[index++];
      EXPECT_EQ(arc.edge, trim.edge);
      EXPECT_EQ(arc.pcurve, trim.pcurve);
      const ZIMCrvLimits limits = trim.pcurve->CreateLimits(trim.from, trim.to);
      EXPECT_EQ(arc.limits.GetLowValue(), limits.GetLowValue());
      EXPECT_EQ(arc.limits.GetHighValue(), limits.GetHighValue());
      EXPECT_TRUE(arc.box.IsContaining(trim.pcurve->GetBox(limits)));
      // The points kept at the ends are the p-curve's there now, to the last bit.
      EXPECT_EQ(arc.ends[0], trim.pcurve->EvalPoint(limits.GetLowValue()));
      EXPECT_EQ(arc.ends[1], trim.pcurve->EvalPoint(limits.GetHighValue()));
    }
  }
  EXPECT_EQ(index, arcs.size());
}

/// What is kept of each use by a loop is what the use gives afresh; with iIsFound, every use has it kept.
void ExpectFreshTraces(const ZIMFace* iFace, bool iIsFound) {
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
    const ZIMLoop* loop = iFace->GetLoop(index);
    for (int position = 1; position <= loop->GetNbCells(); ++position) {
      const ZIMCellUse& use = loop->GetUse(position);
      const std::optional<ZIMFaceBorder::UseTrace> kept = ZIMFaceBorder::FindKeptTrace(iFace, use);
      EXPECT_TRUE(kept || !iIsFound);
      if (!kept) continue;
      short orientation = 0;
      ZIMCrvParam from, to;
      const ZIMPCurve* pcurve =
          static_cast<const ZIMEdge*>(use.cell)->GetPCurve(iFace, use.orientation, &orientation, &from, &to);
      if (orientation != use.orientation) std::swap(from, to);
      ASSERT_EQ(kept->pcurve, pcurve);
      EXPECT_EQ(kept->from, from.GetValue());
      EXPECT_EQ(kept->to, to.GetValue());
      EXPECT_EQ(kept->uvBox, pcurve->GetUVBox(ZIMCrvLimits(from, to)));
    }
  }
}

struct Edit {
  const char* name;
  std::function<void(Plate&)> apply;
  /// A place that the face's box holds after the edit and not before; none when the edit leaves the box as it is or
  /// makes it loose.
  std::optional<ZIMMathPoint> boxReaches;
  /// The same for the (u, v) limits.
  std::optional<ZIMSurParam> limitsReach;
};

/// The right edge, (10, 0) to (10, 10), replaced by two that bulge out to (15, 5).
std::vector<ZIMOrientedCell> MakeBulge(Plate& ioPlate) {
  return {ioPlate.sketch.AddLine(ioPlate.plane, {10, 0}, {15, 5}),
          ioPlate.sketch.AddLine(ioPlate.plane, {15, 5}, {10, 10})};
}

const std::vector<Edit> kEdits = {
    {"a use of the loop is replaced", [](Plate& plate) { plate.Outer()->ReplaceUse(2, MakeBulge(plate)); },
     ZIMMathPoint(15, 5, 0), ZIMSurParam(15, 5)},
    {"a use of a hole is replaced",
     [](Plate& plate) {
       const std::vector<ZIMOrientedCell> dent{plate.sketch.AddLine(plate.plane, {4, 4}, {3, 5}),
                                               plate.sketch.AddLine(plate.plane, {3, 5}, {4, 6})};
       plate.Hole()->ReplaceUse(1, dent);
     },
     std::nullopt, std::nullopt},
    {"uses are taken out of the loop and added to it",
     [](Plate& plate) {
       const std::vector<ZIMOrientedCell> bulge = MakeBulge(plate);
       plate.face->RemoveEdge(plate.right);
       for (const ZIMOrientedCell& use : bulge) plate.face->AddEdge(static_cast<ZIMEdge*>(use.cell), 1, plate.Outer());
     },
     ZIMMathPoint(15, 5, 0), ZIMSurParam(15, 5)},
    {"an edge is split",
     [](Plate& plate) {
       ZIMEdgeCurve* curve = plate.right->GetCurve();
       ZIMPointOnEdgeCurve* point = plate.factory.CreatePointOnEdgeCurve(curve, ZIMCrvParam(0.5, curve->GetLimits()));
       ZIMVertex* vertex = plate.sketch.GetBody()->CreateVertex(plate.factory.CreateMacroPoint({point}));
       const ZIMEdgeCut cut{vertex, point};
       SplitEdgeAtCuts(plate.sketch.GetBody(), plate.right, {&cut, 1});
     },
     std::nullopt, std::nullopt},
    {"a hole is added",
     [](Plate& plate) {
       ZIMLoop* hole = plate.sketch.GetBody()->CreateLoop(ZIMLocation::kInner);
       hole->AppendUses(plate.sketch.AddPolygon(plate.plane, {{1, 1}, {1, 2}, {2, 2}, {2, 1}}));
       plate.face->AddLoop(hole);
     },
     std::nullopt, std::nullopt},
    {"a hole is taken out", [](Plate& plate) { plate.face->RemoveLoop(plate.Hole()); }, std::nullopt, std::nullopt},
    {"the face is turned over", [](Plate& plate) { plate.face->Invert(); }, std::nullopt, std::nullopt},
    {"an end of an edge moves along its curve",
     [](Plate& plate) {
       ZIMEdgeCurve* curve = plate.right->GetCurve();
       const ZIMCrvParam end = *plate.right->GetParam(kSideEnd);
       plate.right->GetPoint(kSideEnd)->SetParam(curve, curve->CreateParam(end.GetValue() + 2));
     },
     ZIMMathPoint(10, 12, 0), ZIMSurParam(10, 12)},
    {"a vertex takes another macro point",
     [](Plate& plate) {
       ZIMMacroPoint* moved = plate.factory.CreateMacroPoint(plate.Corner()->GetMacroPoint()->GetPoints());
       moved->AddPoint(plate.factory.CreateCartesianPoint({10, 10, 5}));
       plate.Corner()->SetMacroPoint(moved);
     },
     ZIMMathPoint(10, 10, 5), std::nullopt},
    {"a macro point takes a point",
     [](Plate& plate) {
       plate.Corner()->GetMacroPoint()->AddPoint(plate.factory.CreateCartesianPoint({10, 10, 5}));
     },
     ZIMMathPoint(10, 10, 5), std::nullopt},
    {"a use takes another p-curve",
     [](Plate& plate) {
       plate.right->SetPCurve(plate.face, 1, plate.factory.CreatePLine({10, 0}, {13, 10}, plate.plane));
     },
     std::nullopt, ZIMSurParam(11.5, 5)},
    {"an edge takes another curve",
     [](Plate& plate) {
       ZIMPCurve* line = plate.factory.CreatePLine({10, 0}, {14, 10}, plate.plane);
       plate.right->SetCurve(plate.factory.CreateSimCurveWithOneParameter({line}), 1);
     },
     ZIMMathPoint(14, 10, 0), ZIMSurParam(14, 10)},
    {"a p-curve is reshaped",
     [](Plate& plate) {
       plate.bottomCurve->Deform(plate.bottomCurve->CreateParam(5), {5, -3}, plate.bottomCurve->CreateParam(0));
     },
     ZIMMathPoint(5, -1, 0), ZIMSurParam(5, -1)},
};

void PrintTo(const Edit& iEdit, std::ostream* oStream) { *oStream << iEdit.name; }

class KeptShapes : public testing::TestWithParam<Edit> {};

TEST_P(KeptShapes, AnEditedFaceIsWorkedOutAgain) {
  const Edit& edit = GetParam();
  enum class Asking { kOnce, kAfterChangeElsewhere, kFrozenAfterEdit };
  for (const Asking asking : {Asking::kOnce, Asking::kAfterChangeElsewhere, Asking::kFrozenAfterEdit}) {
    SCOPED_TRACE(asking == Asking::kOnce                   ? "asked once"
                 : asking == Asking::kAfterChangeElsewhere ? "checked after a change elsewhere"
                                                           : "frozen after the edit");
    Plate plate;
    const ZIMFace* face = plate.face;
    ASSERT_TRUE(face->IsModifiable());

    const auto before = ZIMFaceBorder::Of(face);
    ASSERT_EQ(ZIMFaceBorder::Of(face), before) << "an unchanged face keeps its border";
    const std::vector<ArcKey> arcsBefore = ListArcs(*before);
    ExpectFreshTraces(face, true);
    const ZIMMathBox boxBefore = face->GetBoundingBox();
    const ZIMSurLimits limitsBefore = *face->GetLimits();
    ASSERT_TRUE(boxBefore.IsContaining(ZIMMathPoint(10, 10, 0), 1e-9));
    for (const ZIMEdge* edge : face->GetEdges()) edge->GetBoundingBox();
    if (asking == Asking::kAfterChangeElsewhere) {
      plate.elsewhere->AddPoint(plate.factory.CreateCartesianPoint({60, 60, 60}));
      ASSERT_EQ(ZIMFaceBorder::Of(face), before) << "a change elsewhere leaves the border as it is";
      EXPECT_EQ(face->GetBoundingBox(), boxBefore);
      EXPECT_EQ(*face->GetLimits(), limitsBefore);
      for (const ZIMEdge* edge : face->GetEdges()) edge->GetBoundingBox();
    }

    edit.apply(plate);
    // A face frozen since it was asked keeps, from then on, only what still holds.
    if (asking == Asking::kFrozenAfterEdit) plate.sketch.GetBody()->Freeze();
    ExpectFreshTraces(face, false);

    const std::vector<ArcKey> arcsAfter = ListArcs(*ZIMFaceBorder::Of(face));
    EXPECT_EQ(arcsAfter, ListArcs(ZIMFaceBorder(face)));
    // What the border keeps of each use of an edge is worked out again after the edit.
    ExpectFreshArcs(*ZIMFaceBorder::Of(face), face);
    const ZIMMathBox box = face->GetBoundingBox();
    const ZIMSurLimits limits = *face->GetLimits();
    if (edit.boxReaches) {
      EXPECT_FALSE(boxBefore.IsContaining(*edit.boxReaches, 1e-6));
      EXPECT_TRUE(box.IsContaining(*edit.boxReaches, 1e-6));
    }
    const ZIMSurLimits fresh = ComputeOuterLimits(face);
    for (int axis = 0; axis < 2; ++axis) {
      EXPECT_NEAR(limits.GetLow()[axis], fresh.GetLow()[axis], 1e-12);
      EXPECT_NEAR(limits.GetHigh()[axis], fresh.GetHigh()[axis], 1e-12);
    }
    if (edit.limitsReach) {
      EXPECT_FALSE(limitsBefore.IsContaining(*edit.limitsReach, 1e-6));
      EXPECT_TRUE(limits.IsContaining(*edit.limitsReach, 1e-6));
    }
    // Each edit shows in one of the three at least.
    EXPECT_TRUE(arcsAfter != arcsBefore || edit.boxReaches || edit.limitsReach);
  }
}

INSTANTIATE_TEST_SUITE_P(Edits, KeptShapes, testing::ValuesIn(kEdits),
                         [](const auto& iInfo) { return AsTestName(iInfo.param.name); });

/// A record of a cutting of which the right edge is the guest names, in the face, the other of the two p-curves that
/// the edge's curve has on the plane: the face takes it only when its use of the edge has no p-curve of its own, also
/// when the use loses its own while the record lasts.
struct GuestRecord {
  const char* name;
  bool hasOwnPCurve;
  bool losesItUnderTheRecord;
};

class KeptShapesUnderRecords : public testing::TestWithParam<GuestRecord> {};

TEST_P(KeptShapesUnderRecords, AFaceReadsTheRecordsOfItsEdgesOnlyThroughUsesWithoutPCurves) {
  Plate plate;
  const ZIMFace* face = plate.face;
  ZIMPCurve* taken = plate.right->GetPCurve(face, 1);
  ZIMPCurve* other = plate.factory.CreatePLine({10, 0}, {10, 10}, plate.plane);
  plate.right->AddPCurve(other, 1);
  ASSERT_EQ(plate.right->GetPCurve(face, 1), taken);
  bool hasOwnPCurve = GetParam().hasOwnPCurve;
  if (hasOwnPCurve) plate.right->SetPCurve(plate.face, 1, taken);

  const auto before = ZIMFaceBorder::Of(face);
  ZIMCutting* record = ZIMTopCutting::Set(
      {.guest = plate.right, .host = plate.face, .context = plate.face, .position = other, .isActive = false});
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(plate.right->GetPCurve(face, 1), hasOwnPCurve ? taken : other);
  std::shared_ptr<const ZIMFaceBorder> recorded = ZIMFaceBorder::Of(face);
  EXPECT_EQ(recorded == before, hasOwnPCurve) << "the face keeps its border only when its use reads no record";
  ExpectFreshArcs(*recorded, face);
  if (GetParam().losesItUnderTheRecord) {
    plate.right->SetPCurve(plate.face, 1, nullptr);
    hasOwnPCurve = false;
    EXPECT_EQ(plate.right->GetPCurve(face, 1), other);
    const auto lost = ZIMFaceBorder::Of(face);
    EXPECT_NE(lost, recorded);
    ExpectFreshArcs(*lost, face);
    recorded = lost;
  }

  ZIMTopCutting::Unset(record);
  EXPECT_EQ(plate.right->GetPCurve(face, 1), taken);
  const auto unset = ZIMFaceBorder::Of(face);
  EXPECT_EQ(unset == recorded, hasOwnPCurve);
  ExpectFreshArcs(*unset, face);
}

INSTANTIATE_TEST_SUITE_P(Records, KeptShapesUnderRecords,
                         testing::Values(GuestRecord{"the use has a p-curve of its own", true, false},
                                         GuestRecord{"the use has none", false, false},
                                         GuestRecord{"the use loses its own under the record", true, true}),
                         [](const auto& iInfo) { return AsTestName(iInfo.param.name); });

// An edge keeps its box across a change of its records only when the box was worked out since the edge last changed.
TEST(KeptShapesOfGuests, AnEdgeChangedBeforeARecordWorksOutItsBoxAgain) {
  Plate plate;
  const ZIMMathPoint reached(14, 10, 0);
  ASSERT_FALSE(plate.right->GetBoundingBox().IsContaining(reached, 1e-9));
  ZIMPCurve* line = plate.factory.CreatePLine({10, 0}, {14, 10}, plate.plane);
  plate.right->SetCurve(plate.factory.CreateSimCurveWithOneParameter({line}), 1);

  ZIMCutting* record = ZIMTopCutting::Set(
      {.guest = plate.right, .host = plate.face, .context = plate.face, .position = line, .isActive = false});
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(plate.right->GetBoundingBox().IsContaining(reached, 1e-9));
  ZIMTopCutting::Unset(record);
  EXPECT_TRUE(plate.right->GetBoundingBox().IsContaining(reached, 1e-9));
}

/// A frozen solid over the cylinder of radius 5 about the z axis, 0 <= z <= 10: one face whose seam edge has, on the
/// cylinder, iNbSeamLines p-lines a period apart. Its circles have p-curves only on the planes of the ends, so the seam
/// alone gives the face its range of u.
struct SeamedCylinder {
  explicit SeamedCylinder(int iNbSeamLines) {
    std::vector<ZIMCurve*> seamCurves;
    for (int index = 0; index < iNbSeamLines; ++index) seamCurves.push_back(SeamLine(index));
    seam = sketch.AddEdge(seamCurves);
    ZIMSurface* bottom = factory.CreatePlane(ZIMMathAxis(ZIMMathPoint(0, 0, 0)).GetPlane());
    ZIMSurface* top = factory.CreatePlane(ZIMMathAxis(ZIMMathPoint(0, 0, 10)).GetPlane());
    face = sketch.AddFace(cylinder, {{sketch.AddArc(bottom, {0, 0}, 5, 0, ZIM2PI, 1),
                                      {seam, 1},
                                      sketch.AddArc(top, {0, 0}, 5, 0, ZIM2PI, -1),
                                      {seam, -1}}});
    sketch.MakeSolid();
    sketch.GetBody()->Freeze();
  }

  /// The seam's p-line iNbPeriods periods along u.
  ZIMPLine* SeamLine(int iNbPeriods) {
    const double u = iNbPeriods * cylinder->GetPeriodU();
    return factory.CreatePLine({u, 0}, {u, 10}, cylinder);
  }

  ZIMGeoFactory factory;
  BodySketch sketch{&factory};
  ZIMSurface* cylinder = factory.CreateCylinder(ZIMMathAxis(), 5, 0, 10, 0, ZIM2PI);
  ZIMEdge* seam = nullptr;
  ZIMFace* face = nullptr;
};

// A frozen edge's curve may still take a component. When the seam's curve takes its second p-line on the cylinder, one
// use of the seam takes it, and the frozen face's limits, kept as final, must follow.
TEST(KeptShapesOfFrozenFaces, AFrozenFaceWhoseSeamTakesASecondPCurveWorksOutItsLimitsAgain) {
  SeamedCylinder grown(1);
  ASSERT_FALSE(grown.face->IsModifiable());
  const ZIMSurLimits before = *grown.face->GetLimits();
  ASSERT_FALSE(before.IsEmpty());
  ASSERT_LT(before.GetHigh()[0] - before.GetLow()[0], 1);
  ASSERT_EQ(*grown.face->GetLimits(), before);

  grown.seam->AddPCurve(grown.SeamLine(1), kSideUnknown);
  ASSERT_FALSE(grown.seam->IsModifiable());
  const ZIMSurLimits after = *grown.face->GetLimits();

  const SeamedCylinder fresh(2);
  const ZIMSurLimits expected = *fresh.face->GetLimits();
  EXPECT_NEAR(expected.GetHigh()[0] - expected.GetLow()[0], fresh.cylinder->GetPeriodU(), 1e-9);
  for (int axis = 0; axis < 2; ++axis) {
    EXPECT_NEAR(after.GetLow()[axis], expected.GetLow()[axis], 1e-12);
    EXPECT_NEAR(after.GetHigh()[axis], expected.GetHigh()[axis], 1e-12);
  }
}

// A face that holds its seam on both sides traces each use along the p-line on that use's side, as its trim curves give
// it.
TEST(KeptShapesOfSeams, EachUseOfASeamIsTracedAlongThePCurveOnItsSide) {
  ZIMGeoFactory factory;
  BodySketch sketch{&factory};
  ZIMSurface* cylinder = factory.CreateCylinder(ZIMMathAxis(), 5, 0, 10, 0, ZIM2PI);
  const double period = cylinder->GetPeriodU();
  ZIMEdge* seam = sketch.AddEdge(
      {factory.CreatePLine({0, 0}, {0, 10}, cylinder), factory.CreatePLine({period, 0}, {period, 10}, cylinder)});
  const ZIMFace* face = sketch.AddFace(cylinder, {{sketch.AddLine(cylinder, {0, 0}, {period, 0}),
                                                   {seam, 1},
                                                   sketch.AddLine(cylinder, {period, 10}, {0, 10}),
                                                   {seam, -1}}});
  const auto border = ZIMFaceBorder::Of(face);
  ExpectFreshArcs(*border, face);
  std::vector<const ZIMPCurve*> seamLines;
  for (const ZIMFaceBorder::Arc* arc : border->GetArcs()) {
    if (arc->edge == seam) seamLines.push_back(arc->pcurve);
  }
  ASSERT_EQ(seamLines.size(), 2u);
  EXPECT_NE(seamLines[0], seamLines[1]);
}

/// A gain of a frozen vertex's macro point, which widens the vertex's box: a frozen macro point can gain points but not
/// lose any, and a frozen point on an edge curve can gain a pair.
struct FrozenGain {
  const char* name;
  std::function<void(Plate&, const ZIMMathPoint&)> apply;
};

void PrintTo(const FrozenGain& iGain, std::ostream* oStream) { *oStream << iGain.name; }

class KeptShapesOfFrozenVertices : public testing::TestWithParam<FrozenGain> {};

// A frozen edge and a frozen planar face keep their boxes for good, as their stamps stand; the places of their vertices
// may still spread, and the boxes must follow them.
TEST_P(KeptShapesOfFrozenVertices, AFrozenVertexWhoseMacroPointGainsWidensTheBoxesOfItsEdgesAndFaces) {
  Plate plate;
  plate.sketch.GetBody()->Freeze();
  ASSERT_FALSE(plate.face->IsModifiable());
  const ZIMMathPoint reached(10, 10, 5);
  for (const ZIMEdge* edge : plate.face->GetEdges()) edge->GetBoundingBox();
  ASSERT_FALSE(plate.right->GetBoundingBox().IsContaining(reached, 1e-9));
  ASSERT_FALSE(plate.face->GetBoundingBox().IsContaining(reached, 1e-9));

  GetParam().apply(plate, reached);
  ASSERT_TRUE(plate.Corner()->GetBoundingBox().IsContaining(reached, 1e-9));
  for (const ZIMEdge* edge : plate.Corner()->GetAllEdges()) {
    EXPECT_TRUE(edge->GetBoundingBox().IsContaining(reached, 1e-9));
  }
  EXPECT_TRUE(plate.face->GetBoundingBox().IsContaining(reached, 1e-9));
}

INSTANTIATE_TEST_SUITE_P(Gains, KeptShapesOfFrozenVertices,
                         testing::Values(FrozenGain{"the macro point takes a point",
                                                    [](Plate& plate, const ZIMMathPoint& iReached) {
                                                      plate.Corner()->GetMacroPoint()->AddPoint(
                                                          plate.factory.CreateCartesianPoint(iReached));
                                                    }},
                                         FrozenGain{"a point of the macro point takes a pair",
                                                    [](Plate& plate, const ZIMMathPoint& iReached) {
                                                      ZIMPointOnEdgeCurve* point = plate.right->GetPoint(kSideEnd);
                                                      ASSERT_TRUE(plate.Corner()->GetMacroPoint()->IsContaining(point));
                                                      ZIMLine* line =
                                                          plate.factory.CreateLine(iReached, ZIMMathPoint(20, 10, 5));
                                                      point->AddPair(line, line->GetStartLimit());
                                                    }}),
                         [](const auto& iInfo) { return AsTestName(iInfo.param.name); });

/// A sketch beside a flat spline surface over [0, 1] x [0, 1] in z = 0, to which a span over u in [1, 2] may be
/// appended that rises to z = 1 at u = 2.
struct FlatSpline {
  void AppendRisingSpan() {
    surface->Append(true, {ZIMKnotVector(1, {1, 2}, {2, 2}), linear, {{1, 0, 0}, {1, 1, 0}, {2, 0, 1}, {2, 1, 1}}});
  }

  ZIMGeoFactory factory;
  BodySketch sketch{&factory};
  const ZIMKnotVector linear = ZIMKnotVector(1, {0, 1}, {2, 2});
  ZIMNurbsSurface* surface = factory.CreateNurbsSurface(linear, linear, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
};

// A face on a spline surface whose border runs past the surface's end, as a p-curve may: spans appended there raise its
// points, and the boxes of the face and of its edges, and the face's border, kept from before, must follow them, also
// when they are frozen.
TEST(KeptShapesOfSpannedSurfaces, AFaceThatRunsPastTheEndOfItsSurfaceFollowsTheSpansAppendedThere) {
  for (const bool isFrozen : {false, true}) {
    SCOPED_TRACE(isFrozen ? "frozen" : "modifiable");
    FlatSpline spline;
    BodySketch& sketch = spline.sketch;
    ZIMNurbsSurface* surface = spline.surface;
    ZIMFace* face =
        sketch.AddFace(surface, {sketch.AddPolygon(surface, {{0.2, 0.2}, {1.8, 0.2}, {1.8, 0.8}, {0.2, 0.8}})});
    if (isFrozen) sketch.GetBody()->Freeze();
    for (const ZIMEdge* edge : face->GetEdges()) edge->GetBoundingBox();
    ZIMFaceBorder::Of(face);
    const ZIMMathPoint raised(1.8, 0.5, 0.8);
    ASSERT_FALSE(face->GetBoundingBox().IsContaining(raised, 1e-6));

    spline.AppendRisingSpan();
    ASSERT_LT(surface->EvalPoint(ZIMSurParam(1.8, 0.5)).DistanceTo(raised), 1e-9);
    // The edge at u = 1.8 passes through the raised place, the others end on it.
    for (const ZIMEdge* edge : face->GetEdges()) {
      const ZIMMathPoint middle = edge->GetCurve()->EvalPoint(ZIMCrvParam(0.5, edge->GetLimits()));
      EXPECT_TRUE(edge->GetBoundingBox().IsContaining(middle, 1e-9));
      for (const ZIMVertex* end : {edge->GetStartVertex(), edge->GetEndVertex()})
        EXPECT_TRUE(edge->GetBoundingBox().IsContaining(end->GetMathPoint(), 1e-9));
    }
    EXPECT_TRUE(face->GetBoundingBox().IsContaining(raised, 1e-6));
    ExpectFreshArcs(*ZIMFaceBorder::Of(face), face);
  }
}

// A spline may gain spans, modifiable or frozen, under no new stamp of the cells on it: where a p-curve on it, or a
// face, runs past the spline's end, its points are then those of the new spans, and the boxes of an edge whose curve
// the p-curve leads and of the face must hold them, as the p-curve's own box does.
TEST(KeptShapesOfSplines, AnEdgeAndAFaceOnASplineThatGainsSpansWorkOutTheirBoxesAgain) {
  for (const bool isFrozen : {false, true}) {
    SCOPED_TRACE(isFrozen ? "frozen" : "modifiable");
    FlatSpline spline;
    ZIMGeoFactory& factory = spline.factory;
    BodySketch& sketch = spline.sketch;
    ZIMNurbsSurface* surface = spline.surface;
    ZIMEdge* edge = sketch.AddEdge({factory.CreatePLine({0.5, 0.5}, {1.5, 0.5}, surface)});
    // The face on the spline that runs past its end as far as the edge does.
    const ZIMFace* face =
        sketch.AddFace(surface, {sketch.AddPolygon(surface, {{0.2, 0.2}, {1.5, 0.2}, {1.5, 0.8}, {0.2, 0.8}})});
    if (isFrozen) {
      sketch.GetBody()->Freeze();
      edge->Freeze();
    }
    ASSERT_EQ(surface->IsModifiable(), !isFrozen);
    const ZIMMathBox flat = edge->GetBoundingBox();
    const ZIMMathBox flatFace = face->GetBoundingBox();

    spline.AppendRisingSpan();
    const ZIMMathPoint raised = surface->EvalPoint({1.5, 0.5});
    ASSERT_FALSE(flat.IsContaining(raised, 1e-9));
    ASSERT_FALSE(flatFace.IsContaining(raised, 1e-9));
    EXPECT_TRUE(edge->GetBoundingBox().IsContaining(raised, 1e-9));
    EXPECT_TRUE(face->GetBoundingBox().IsContaining(raised, 1e-9));
  }
}

// The same holds when the p-curve on the spline does not lead the edge's curve: the box is the leading curve's widened
// by the gap, which the spans appended under the other p-curve widen.
TEST(KeptShapesOfSplines, AnEdgeWhoseOtherPCurveIsOnASplineThatGainsSpansWorksOutItsBoxAgain) {
  for (const bool isFrozen : {false, true}) {
    SCOPED_TRACE(isFrozen ? "frozen" : "modifiable");
    FlatSpline spline;
    ZIMPCurve* pcurve = spline.factory.CreatePLine({0.5, 0.5}, {1.5, 0.5}, spline.surface, ZIMCrvLimits(0, 1));
    ZIMCurve* line = spline.factory.CreateLine(ZIMMathPoint(0.5, 0.5, 0), ZIMMathPoint(1.5, 0.5, 0));
    ZIMEdge* edge = spline.sketch.AddEdge({line, pcurve});
    if (isFrozen) edge->Freeze();
    ASSERT_EQ(spline.surface->IsModifiable(), !isFrozen);
    const ZIMMathBox flat = edge->GetBoundingBox();

    spline.AppendRisingSpan();
    const ZIMMathPoint raised = pcurve->EvalPoint(pcurve->GetEndLimit());
    ASSERT_FALSE(flat.IsContaining(raised, 1e-9));
    EXPECT_TRUE(edge->GetBoundingBox().IsContaining(raised, 1e-9));
  }
}

/// How the profile of a tabulated cylinder moves the cylinder's points past the profile's end, where a p-curve runs.
struct ProfileEdit {
  std::string name;
  bool isFrozen;
  /// Raises the profile's points past its end, which lies at 1.
  std::function<void(ZIMNurbsCurve*)> apply;
};

std::ostream& operator<<(std::ostream& ioStream, const ProfileEdit& iEdit) { return ioStream << iEdit.name; }

const ProfileEdit kProfileEdits[] = {
    {"SpansGained", false,
     [](ZIMNurbsCurve* ioProfile) {
       ioProfile->Append(true, {ZIMKnotVector(1, {1, 2}, {2, 2}), {{1, 0, 0}, {2, 0, 1}}});
     }},
    {"FrozenSpansGained", true,
     [](ZIMNurbsCurve* ioProfile) {
       ioProfile->Append(true, {ZIMKnotVector(1, {1, 2}, {2, 2}), {{1, 0, 0}, {2, 0, 1}}});
     }},
    {"Deformed", false,
     [](ZIMNurbsCurve* ioProfile) {
       ioProfile->Deform(ioProfile->GetEndLimit(), {1, 0, 1}, ioProfile->GetStartLimit());
     }},
};

class KeptShapesOfSweptProfiles : public testing::TestWithParam<ProfileEdit> {};

// A tabulated cylinder reads its points from its profile, which may gain spans or be deformed under no change of the
// cylinder itself: where a p-curve on the cylinder runs past the profile's end, its points then rise, and the gap of an
// edge curve over it and the box of its edge must follow them, as the p-curve's own points do.
TEST_P(KeptShapesOfSweptProfiles, AnEdgeWhosePCurveIsOnACylinderOfAMovedProfileWorksOutItsGapAndBoxAgain) {
  ZIMGeoFactory factory;
  BodySketch sketch{&factory};
  ZIMNurbsCurve* profile = factory.CreateNurbsCurve(ZIMKnotVector(1, {0, 1}, {2, 2}), {{0, 0, 0}, {1, 0, 0}});
  ZIMSurface* cylinder = factory.CreateTabulatedCylinder(profile, ZIMMathDirection(0, 1, 0), 0, 1);
  ZIMPCurve* pcurve = factory.CreatePLine({0.5, 0.5}, {1.5, 0.5}, cylinder, ZIMCrvLimits(0, 1));
  ZIMCurve* line = factory.CreateLine(ZIMMathPoint(0.5, 0.5, 0), ZIMMathPoint(1.5, 0.5, 0));
  ZIMEdge* edge = sketch.AddEdge({line, pcurve});
  if (GetParam().isFrozen) edge->Freeze();
  const auto* curve = ZIMCast<ZIMEdgeCurve>(edge->GetCurve());
  ASSERT_NE(curve, nullptr);
  const ZIMMathBox flat = edge->GetBoundingBox();
  ASSERT_LT(curve->GetGap(), 1e-9);

  GetParam().apply(profile);
  const ZIMMathPoint raised = pcurve->EvalPoint(pcurve->GetEndLimit());
  ASSERT_GT(raised[2], 0.25);
  ASSERT_FALSE(flat.IsContaining(raised, 1e-9));
  EXPECT_EQ(curve->GetGap(), curve->GetGap(curve->GetLimits()));
  EXPECT_TRUE(edge->GetBoundingBox().IsContaining(raised, 1e-9));
}

INSTANTIATE_TEST_SUITE_P(Edits, KeptShapesOfSweptProfiles, testing::ValuesIn(kProfileEdits),
                         [](const auto& iInfo) { return iInfo.param.name; });

// A removed cylinder hears nothing of its profile, which may gain spans meanwhile: revived, it tells of what the
// profile gained, so that the box kept for a p-curve on it follows the points raised past the profile's former end.
TEST(KeptShapesOfSweptProfile, ACylinderRevivedTellsOfTheSpansItsProfileGainedWhileItWasRemoved) {
  ZIMGeoFactory factory;
  ZIMNurbsCurve* profile = factory.CreateNurbsCurve(ZIMKnotVector(1, {0, 1}, {2, 2}), {{0, 0, 0}, {1, 0, 0}});
  profile->SetMode(ZIMObjectMode::kExplicit);
  ZIMSurface* cylinder = factory.CreateTabulatedCylinder(profile, ZIMMathDirection(0, 1, 0), 0, 1);
  ZIMPCurve* pcurve = factory.CreatePLine({0.5, 0.5}, {1.5, 0.5}, cylinder, ZIMCrvLimits(0, 1));
  const ZIMMathBox flat = pcurve->GetBox(pcurve->GetLimits());
  factory.Remove(pcurve, ZIMRemoveMode::kWithDependencies);
  ASSERT_TRUE(cylinder->IsRemoved() && !profile->IsRemoved());

  profile->Append(true, {ZIMKnotVector(1, {1, 2}, {2, 2}), {{1, 0, 0}, {2, 0, 1}}});
  ASSERT_NE(factory.CreatePLine({0.5, 0.5}, {1.5, 0.5}, cylinder, ZIMCrvLimits(0, 1)), nullptr);
  ASSERT_FALSE(cylinder->IsRemoved());
  const ZIMMathPoint raised = pcurve->EvalPoint(pcurve->GetEndLimit());
  ASSERT_FALSE(flat.IsContaining(raised, 1e-9));
  EXPECT_TRUE(pcurve->GetBox(pcurve->GetLimits()).IsContaining(raised, 1e-9));
}

// A spline that is extended past its end evaluates its former end, where a vertex lies, from the new span that begins
// there, which may give the point a rounding apart: the kept box of another edge at that vertex must hold the vertex's
// box as it is now, also when they are frozen.
TEST(KeptShapesOfVertices, AnEdgeAtTheEndOfASplineThatIsExtendedHoldsTheBoxOfTheirVertex) {
  for (const bool isFrozen : {false, true}) {
    SCOPED_TRACE(isFrozen ? "frozen" : "modifiable");
    ZIMGeoFactory factory;
    BodySketch sketch{&factory};
    ZIMNurbsCurve* spline = factory.CreateNurbsCurve(
        ZIMKnotVector(3, {0, 1.3}, {4, 4}), {{0, 0, 0}, {0.3, 0.2, 0.1}, {0.71, -0.3, 0.05}, {1.1, 0.071, 0.3}});
    const ZIMMathPoint end = spline->EvalPoint(spline->GetEndLimit());
    ZIMEdge* curved = sketch.AddEdge({spline});
    ZIMEdge* straight = sketch.AddEdge({factory.CreateLine(end, end + ZIMMathVector(1, 1, 0))});
    const ZIMVertex* vertex = straight->GetStartVertex();
    ASSERT_EQ(vertex, curved->GetEndVertex());
    if (isFrozen) {
      curved->Freeze();
      straight->Freeze();
    }
    const ZIMMathBox before = vertex->GetBoundingBox();
    straight->GetBoundingBox();

    const ZIMCrvLimits limits = curved->GetCurve()->GetLimits();
    curved->GetCurve()->Extend(ZIMCrvLimits(limits.GetLowValue(), limits.GetHighValue() + limits.GetLength()));
    const ZIMMathBox after = vertex->GetBoundingBox();
    ASSERT_FALSE(before.GetLow() == after.GetLow() && before.GetHigh() == after.GetHigh());
    EXPECT_TRUE(straight->GetBoundingBox().IsContaining(after));
  }
}

// A frozen component of an edge's curve may gain spans past the stretch in which it was matched: the curve then
// measures its gap anew over the stretch that the component now reaches, under no new stamp, and the boxes of the edge
// and of its frozen face must hold the edge's curve widened by that gap.
TEST(KeptShapesOfFrozenFaces, AFrozenFaceWhoseEdgeCurveWidensItsGapWorksOutItsBoxAgain) {
  ZIMGeoFactory factory;
  BodySketch sketch{&factory};
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPlane());
  ZIMFace* face = sketch.AddFace(plane, {sketch.AddPolygon(plane, {{0, 0}, {1, 0}, {1, 1}, {0, 1}})});
  ZIMEdge* bottom = nullptr;
  for (ZIMEdge* edge : face->GetEdges()) {
    const ZIMMathPoint middle = edge->GetCurve()->EvalPoint(ZIMCrvParam(0.5, edge->GetLimits()));
    if (middle.DistanceTo(ZIMMathPoint(0.5, 0, 0)) < 1e-12) bottom = edge;
  }
  ASSERT_NE(bottom, nullptr);
  auto* curve = ZIMCast<ZIMEdgeCurve>(bottom->GetCurve());
  ASSERT_NE(curve, nullptr);
  // Its speed falls to naught at its end, where a continuation would fold back.
  ZIMNurbsCurve* spline = factory.CreateNurbsCurve(ZIMKnotVector(2, {0, 1}, {3, 3}), {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}});
  curve->AddCurve(spline, 1);
  // The curve reaches past the place where the spline stops.
  const ZIMCrvLimits limits = curve->GetLimits();
  curve->Extend(ZIMCrvLimits(limits.GetLowValue(), limits.GetHighValue() + limits.GetLength()));
  const double end = spline->GetMaxLimits().GetHighValue();
  ASSERT_EQ(end, 1);
  ASSERT_LT(spline->EvalPoint(spline->GetMaxLimits().GetHigh())[0], curve->EvalPoint(curve->GetEndLimit())[0] - 0.5);
  sketch.GetBody()->Freeze();
  constexpr double kRise = 0.05;
  const double before = curve->GetGap();
  ASSERT_LT(before, kRise / 2);
  ASSERT_LT(face->GetBoundingBox().GetHigh()[2], kRise / 2);

  const ZIMMathPoint endPoint = spline->EvalPoint(spline->GetMaxLimits().GetHigh());
  spline->Append(true, {ZIMKnotVector(2, {end, end + 0.5}, {3, 3}),
                        {endPoint, endPoint + ZIMMathVector(0.25, 0, 0), endPoint + ZIMMathVector(0.5, 0, kRise)}});
  ASSERT_GT(curve->GetGap(), before + kRise / 4);
  const ZIMMathBox edgeBox = bottom->GetBoundingBox();
  EXPECT_GT(edgeBox.GetHigh()[2], kRise / 2);
  EXPECT_TRUE(face->GetBoundingBox().IsContaining(edgeBox));
}

}  // namespace
