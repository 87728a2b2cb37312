// The constructions of a cross-parting end. On a ribbon that meets no parting, each construction that lacks its inputs
// (the parting, the chains, the relimitation shell) reports it and answers 0, and makes nothing: no entry, no edge
// order, no object of the factory, and the body stays as it was. Given two chains of a parting sheet's border that
// meet at a corner of the sheet, the corner closes the end with the arc of the radius tangent to both, on a plane and
// on a cylinder.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/ends/ZIMSmartCrossParting.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurLimits.h"
#include "math/ZIMMathAxis.h"
#include "relimitation/parting/ZIMParting.h"
#include "support/edge_ball_cases.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"

namespace {

constexpr double kRadius = 10;
constexpr double kAccuracy = 1e-6;

struct Construction {
  std::string name;
  std::function<int(ZIMSmartCrossParting&)> run;
};

const std::vector<Construction> kConstructions = {
    {"Corner", [](ZIMSmartCrossParting& ioEnd) { return ioEnd.BuildCorner(); }},
    {"Trim", [](ZIMSmartCrossParting& ioEnd) { return ioEnd.TrimBorderChains(); }},
    {"PartingFaces",
     [](ZIMSmartCrossParting& ioEnd) {
       ZIMListPtrZIMEdge edges;
       return ioEnd.BuildOnPartingFaces(edges, false);
     }},
    {"RelimitationShell",
     [](ZIMSmartCrossParting& ioEnd) {
       bool success = false;
       const int answer = ioEnd.BuildOnRelimitationShell(success);
       EXPECT_TRUE(success);
       return answer;
     }},
    {"RadiusAdjustment",
     [](ZIMSmartCrossParting& ioEnd) { return ioEnd.ComputeRadiusAdjustement(nullptr, nullptr, nullptr); }},
};

class CrossPartingWithoutParting : public EdgeBallTest {};

TEST_P(CrossPartingWithoutParting, ConstructionsReportMissingInputsAndMakeNothing) {
  ZIMBlendRib* ribbon = InitFirstRibbon(kRadius);
  ASSERT_TRUE(ribbon);
  for (const Construction& construction : kConstructions) {
    SCOPED_TRACE(construction.name);
    ZIMSmartCrossParting end(ribbon, 1);
    const int objects = _Factory.GetNbObjects();
    const std::size_t reports = ZIMGetNullReportCount();
    EXPECT_EQ(construction.run(end), 0);
    EXPECT_GT(ZIMGetNullReportCount(), reports);
    EXPECT_EQ(end.GetNbEdges(), 0);
    EXPECT_EQ(end.GetEdgeOrder(), 0);
    EXPECT_EQ(_Factory.GetNbObjects(), objects);
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, CrossPartingWithoutParting, testing::Values(ConvexBoxEdgeBall()), EdgeBallCaseName);

}  // namespace

/// The inputs of one construction step, set as the steps before it leave them.
class CrossPartingStepInputs {
 public:
  /// What the route on a relimitation shell hands the corner: the parting, the relimitation shell, the parting body
  /// (a body of its own holding the parting faces), the two trimmed chains of the shell's border with their sides, and
  /// the radius. The end takes the bodies over.
  static void SetCornerInputs(ZIMSmartCrossParting& ioEnd, ZIMParting* iParting, ZIMShell* iRelimitation,
                              ZIMBody* iPartingBody, const std::array<ZIMBody*, 2>& iChains,
                              const std::array<int, 2>& iSides, double iRadius) {
    ioEnd._Parting = iParting;
    ioEnd._RelimitationShell = iRelimitation;
    ioEnd._PartingBody = iPartingBody;
    ioEnd._PartingShell = dynamic_cast<ZIMShell*>(iPartingBody->GetDomain(1));
    ioEnd._ChainBodies = iChains;
    for (int k = 0; k < 2; ++k) ioEnd._ChainWires[k] = dynamic_cast<ZIMWire*>(iChains[k]->GetDomain(1));
    ioEnd._ChainSides = iSides;
    ioEnd._Radius = iRadius;
  }
};

namespace {

/// A parting sheet that a fillet ends on, two of its border edges that meet at a corner of the sheet, and the corner
/// that joins them, in closed form.
struct CornerCase {
  std::string name;
  std::function<ZIMBody*(ZIMGeoFactory&)> sheet;
  /// Each chain: the ends of its edge, in the direction the chain runs (away from the other chain's contact).
  std::array<std::array<ZIMMathPoint, 2>, 2> chains;
  /// The side of each chain, about the sheet's normal, on which the fillet lies.
  std::array<int, 2> sides;
  double radius;
  /// The tangency points of the corner on chain 1 and chain 2.
  std::array<ZIMMathPoint, 2> tangencies;
  /// The distance of a point to the closed form's corner arc (0 on it).
  std::function<double(const ZIMMathPoint&)> offArc;
  double length;
};

/// The plane x = 50 across the box [0, 100] x [0, 60] x [0, 40], normal +x; the fillet of radius 10 on the box edge
/// y = 0, z = 40 meets it along the quarter circle round (50, 10, 30) from the top (z = 40) to the front (y = 0).
CornerCase OnAPlane() {
  const ZIMMathPoint centre(50, 10, 30);
  return {"plane",
          [](ZIMGeoFactory& ioFactory) {
            return ZIMCreateSheet(ioFactory.CreatePlane(ZIMMathAxis({50, 0, 0}, {0, 1, 0}, {0, 0, 1}).GetPlane()),
                                  ZIMSurLimits(0, 0, 60, 40));
          },
          {{{ZIMMathPoint(50, 0, 40), ZIMMathPoint(50, 60, 40)}, {ZIMMathPoint(50, 0, 40), ZIMMathPoint(50, 0, 0)}}},
          // The centre lies right of the top edge run along +y, left of the front edge run along -z.
          {-1, 1},
          kRadius,
          {ZIMMathPoint(50, 10, 40), ZIMMathPoint(50, 0, 30)},
          [centre](const ZIMMathPoint& iPoint) {
            return std::hypot(iPoint.GetX() - 50, iPoint.DistanceTo(centre) - kRadius);
          },
          kRadius * std::numbers::pi / 2};
}

/// A quarter of the cylinder of radius 30 about z, from the ruling at angle 0 (x = 30, y = 0) and from its bottom
/// circle z = 0. The corner of radius 5 between the ruling and the circle on the cylinder: its centre is at height 5
/// and at a chord of 5 from the ruling, and it touches the ruling at height 5 and the circle under the centre.
CornerCase OnACylinder() {
  constexpr double kTube = 30;
  constexpr double kSmall = 5;
  const double angle = 2 * std::asin(kSmall / (2 * kTube));
  const ZIMMathPoint centre(kTube * std::cos(angle), kTube * std::sin(angle), kSmall);
  return {"cylinder",
          [](ZIMGeoFactory& ioFactory) {
            return ZIMCreateSheet(ioFactory.CreateCylinder(ZIMMathAxis({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), kTube, 0, 40,
                                                           0, std::numbers::pi / 2),
                                  ZIMSurLimits(0, 0, kTube * std::numbers::pi / 2, 40));
          },
          {{{ZIMMathPoint(kTube, 0, 0), ZIMMathPoint(kTube, 0, 40)},
            {ZIMMathPoint(kTube, 0, 0), ZIMMathPoint(0, kTube, 0)}}},
          // The centre lies right of the ruling run up, left of the circle run towards +y.
          {-1, 1},
          kSmall,
          {ZIMMathPoint(kTube, 0, kSmall), ZIMMathPoint(centre.GetX(), centre.GetY(), 0)},
          [centre](const ZIMMathPoint& iPoint) {
            return std::hypot(std::hypot(iPoint.GetX(), iPoint.GetY()) - kTube, iPoint.DistanceTo(centre) - kSmall);
          },
          0};
}

/// The same, as the chains' trimming leaves a parting square to both support faces: the sides are not known.
CornerCase OnAPlaneAnySide() {
  CornerCase row = OnAPlane();
  row.name = "plane_any_side";
  row.sides = {0, 0};
  return row;
}

std::string CornerCaseName(const testing::TestParamInfo<CornerCase>& iInfo) { return iInfo.param.name; }

/// The edge of the body from one point to another, either way round; null when there is none.
ZIMEdge* EdgeFromTo(const ZIMBody* iBody, const ZIMMathPoint& iFrom, const ZIMMathPoint& iTo, short& oOrientation) {
  for (ZIMEdge* edge : iBody->GetEdges()) {
    const ZIMMathPoint start = edge->GetStartVertex()->GetMathPoint();
    const ZIMMathPoint end = edge->GetEndVertex()->GetMathPoint();
    oOrientation = start.DistanceTo(iFrom) < kAccuracy && end.DistanceTo(iTo) < kAccuracy   ? 1
                   : start.DistanceTo(iTo) < kAccuracy && end.DistanceTo(iFrom) < kAccuracy ? -1
                                                                                            : 0;
    if (oOrientation != 0) return edge;
  }
  return nullptr;
}

class CrossPartingCorner : public testing::TestWithParam<CornerCase> {
 protected:
  CrossPartingCorner()
      : _Box(ZIMCreateBox(&_Factory, 100, 60, 40)),
        _BoxSnapshot(_Box),
        _Leaks(std::make_unique<FactoryLeakCheck>(&_Factory)) {
    _Edge = EdgeBetween(_Box, {0, 0, 40}, {100, 0, 40}, kAccuracy);
    _Working = _Factory.CreateBody();
    _Operator = std::make_unique<ZIMBlendTopOp>(&_Config, nullptr, _Working);
    _Ribbon = std::make_unique<ZIMEdgeRibbon>(_Edge, _Box, nullptr, &_Config, ZIMBody::ZIMPropagationTypePr3::kMinimal,
                                              nullptr, nullptr);
    EXPECT_TRUE(_Ribbon->AddSpec(kRadius, _Edge));
    _Init = std::make_unique<ZIMFilletEdge>(_Ribbon.get(), _Working, nullptr);
    _Operator->Append(_Init.get());
  }
  ~CrossPartingCorner() override {
    ReleaseRibbon();
    EXPECT_TRUE(_BoxSnapshot.IsUnchanged());
  }

  /// Deletes the ribbon and its operator, and removes the working body.
  void ReleaseRibbon() {
    _Init.reset();
    _Operator.reset();
    _Ribbon.reset();
    _Factory.Remove(_Working);
    _Working = nullptr;
  }

  /// A new body of one wire holding the edges, each with its orientation, as the chains are grown.
  ZIMBody* Chain(ZIMEdge* iEdge, short iOrientation) {
    ZIMBody* body = _Factory.CreateBody();
    ZIMWire* wire = body->CreateWire();
    body->AddDomain(wire);
    wire->AddCell(iEdge, iOrientation);
    return body;
  }

  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
  ZIMBody* _Box;
  BodySnapshot _BoxSnapshot;
  /// From before the ribbon was made.
  std::unique_ptr<FactoryLeakCheck> _Leaks;
  ZIMEdge* _Edge = nullptr;
  ZIMBody* _Working = nullptr;
  std::unique_ptr<ZIMBlendTopOp> _Operator;
  std::unique_ptr<ZIMEdgeRibbon> _Ribbon;
  std::unique_ptr<ZIMFilletEdge> _Init;
};

TEST_P(CrossPartingCorner, TheArcBetweenTheChainsClosesTheEnd) {
  const CornerCase& row = GetParam();
  ASSERT_TRUE(_Edge && _Init->Init() && _Init->GetRib(1));
  ZIMBlendRib* ribbon = _Init->GetRib(1)->GetAsBlendRib();
  ASSERT_TRUE(ribbon);

  ZIMBody* sheet = row.sheet(_Factory);
  const BodySnapshot sheetSnapshot(sheet);
  ZIMShell* shell = sheet->GetFirstShell();
  ZIMListPtrZIMCell cells;
  shell->GetAllCells(kFaceDimension, cells);
  const ZIMListPtrZIMFace faces = CellsAs<ZIMFace>(cells);
  auto journal = std::make_unique<ZIMQRXJournalList>(&_Config);
  auto parting = std::make_unique<ZIMParting>(_Box, sheet, faces, 1, journal.get(),
                                              ZIMParting::kReportDuplicationAsModification, false, 1, nullptr);
  std::array<ZIMEdge*, 2> chainEdges{};
  std::array<short, 2> orientations{};
  for (int k = 0; k < 2; ++k) {
    chainEdges[k] = EdgeFromTo(sheet, row.chains[k][0], row.chains[k][1], orientations[k]);
    ASSERT_TRUE(chainEdges[k]) << k;
  }

  {
    ZIMSmartCrossParting end(ribbon, 1);
    ZIMBody* partingBody = _Factory.CreateBody();
    ZIMShell* partingShell = partingBody->CreateShell();
    for (ZIMFace* face : faces) partingShell->AddCell(face, 1);
    partingBody->AddDomain(partingShell);
    CrossPartingStepInputs::SetCornerInputs(
        end, parting.get(), shell, partingBody,
        {Chain(chainEdges[0], orientations[0]), Chain(chainEdges[1], orientations[1])}, row.sides, row.radius);
    ASSERT_EQ(end.BuildCorner(), 0);

    // Each side ends where the arc touches its chain, on the chain's edge.
    std::array<ZIMVertex*, 2> targets{};
    for (int side = 1; side <= 2; ++side) {
      SCOPED_TRACE(side);
      ZIMCell* cell = nullptr;
      ZIMFace* face = nullptr;
      std::optional<ZIMMathDirection> direction;
      ZIMListPtrZIMCell forbidden;
      ASSERT_TRUE(end.GetSmoothingTarget(side, targets[side - 1], cell, face, direction, forbidden));
      ASSERT_TRUE(targets[side - 1]);
      EXPECT_NEAR(targets[side - 1]->GetMathPoint().DistanceTo(row.tangencies[side - 1]), 0, kAccuracy);
      EXPECT_EQ(cell, chainEdges[side - 1]);
    }

    // The entries, read in the edge order, run on the arc from side 1 to side 2, on the sheet's face.
    ASSERT_GE(end.GetNbEdges(), 1);
    ASSERT_TRUE(end.GetEdgeOrder() == 1 || end.GetEdgeOrder() == -1);
    const int count = end.GetNbEdges();
    double length = 0;
    ZIMVertex* reached = targets[0];
    for (int step = 0; step < count; ++step) {
      const int position = end.GetEdgeOrder() == 1 ? step + 1 : count - step;
      ZIMEdge* edge = end.GetEdge(position);
      ASSERT_TRUE(edge);
      EXPECT_TRUE(faces.Contains(end.GetEdgeFace(position)));
      // The entry's curve is the edge's own on its face, which outlives the corner.
      EXPECT_TRUE(end.GetEdgePCurve(position));
      EXPECT_EQ(edge->GetPCurve(end.GetEdgeFace(position)), end.GetEdgePCurve(position));
      ASSERT_TRUE(reached == edge->GetStartVertex() || reached == edge->GetEndVertex()) << position;
      reached = reached == edge->GetStartVertex() ? edge->GetEndVertex() : edge->GetStartVertex();
      const ZIMCrvLimits limits = edge->GetLimits();
      for (double ratio : {0.0, 0.3, 0.5, 0.8, 1.0})
        EXPECT_NEAR(row.offArc(edge->EvalPoint(ZIMCrvParam(ratio, limits))), 0, 1e-4) << ratio;
      length += edge->GetLength();
    }
    EXPECT_EQ(reached, targets[1]);
    if (row.length > 0) {
      EXPECT_NEAR(length, row.length, 1e-4);
    }
  }
  // The end removed what it made with itself, and left the parting's sheet as it was.
  EXPECT_TRUE(sheetSnapshot.IsUnchanged());
  parting.reset();
  journal.reset();
  _Factory.Remove(sheet);
  ReleaseRibbon();
  EXPECT_TRUE(_Leaks->IsClean());
}

INSTANTIATE_TEST_SUITE_P(Supports, CrossPartingCorner, testing::Values(OnAPlane(), OnAPlaneAnySide(), OnACylinder()),
                         CornerCaseName);

}  // namespace
