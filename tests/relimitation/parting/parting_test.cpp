// A cube of side 10 parted by the plane z = 5: the cutting edges round its side faces, the pieces of the parting on
// each side of its shell, and the types of the cube's edges on each side of the parting; and a cylinder parted through
// its axis, whose half circles end on the parting at both ends and whose upright edges lie on it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/parting/ZIMParting.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCuttingScope.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/measures.h"
#include "topops/ZIMTopPropagationEdge.h"
#include "topops/body_builders.h"

namespace {

constexpr double kSide = 10;
constexpr double kHeight = 5;
constexpr double kNear = 1e-6;

/// Both ends of the edge have that z.
bool IsAtHeight(const ZIMEdge* iEdge, double iZ) {
  for (const ZIMVertex* vertex : {iEdge->GetStartVertex(), iEdge->GetEndVertex()})
    if (std::abs(vertex->GetMathPoint().GetZ() - iZ) > kNear) return false;
  return true;
}

/// The height of the middle of the edge.
double MiddleZ(const ZIMEdge* iEdge) {
  return 0.5 * (iEdge->GetStartVertex()->GetMathPoint().GetZ() + iEdge->GetEndVertex()->GetMathPoint().GetZ());
}

/// The cube and a 30 by 30 sheet on the plane z = iZ, whose normal is +z, copied into one working body, and a parting
/// of the sheet against the cube's shell, set up as the shell relimitation does; at the oldest and the newest level.
class PartingOnCubeTest : public testing::TestWithParam<int> {
 protected:
  PartingOnCubeTest() : _Cube(ZIMCreateBox(&_Factory, kSide, kSide, kSide)), _CubeSnapshot(_Cube) {}

  ~PartingOnCubeTest() override {
    if (_Parting) _Parting->CleanUp();
    _Parting.reset();
    _Factory.Remove(_Work, ZIMRemoveMode::kWithDependencies);
    EXPECT_TRUE(_CubeSnapshot.IsUnchanged());
    if (_CylinderSnapshot) {
      EXPECT_TRUE(_CylinderSnapshot->IsUnchanged());
    }
  }

  /// Answers what IntersectWithInitialShell gave.
  int MakeParting(double iZ, short iOrientation) {
    return MakeParting(_Cube, _Factory.CreatePlane({-10, -10, iZ}, {20, -10, iZ}, {-10, 20, iZ}), iOrientation);
  }

  /// The same with another solid, and a 30 by 30 sheet on another plane, from its origin along its two directions.
  int MakeParting(ZIMBody* iSolid, ZIMPlane* iPlane, short iOrientation) {
    ZIMBody* sheet = ZIMCreateSheet(iPlane, ZIMSurLimits(ZIMSurParam(0, 0), ZIMSurParam(30, 30)));
    _Work = _Factory.CreateBody();
    for (ZIMBody* input : {iSolid, sheet}) {
      input->GetFirstShell()->Touch(input);
      _Work->CreateSmartDuplicator(input)->Run();
    }
    _CubeShell = _Work->GetShells()[1];
    _SheetFaces = _Work->GetShells()[2]->GetFaces();
    _Parting = std::make_unique<ZIMParting>(_Work, _Work, _SheetFaces, iOrientation, &_Journal,
                                            ZIMParting::kReportDuplicationAsModification, true,
                                            ZIMParting::kPlainParting, nullptr);
    _Parting->SetSoftwareConfiguration(&_Config);
    _Parting->SetInitialData(_Work, _CubeShell, false);
    const int count = _Parting->IntersectWithInitialShell(false);
    if (count == 0) return count;
    _Parting->DisconnectParting();
    _Parting->DisconnectInitialEdges();
    return count;
  }

  /// An upright cylinder of radius 5 and height 10 about the z axis, made of two half cylinders, parted by the plane
  /// y = 0, whose normal is -y: each half circle of the top and the bottom ends on the parting at x = 5 and x = -5, and
  /// the two upright edges between the halves lie on it.
  int MakeCylinderParting() {
    ZIMBody* cylinder = ZIMCreatePrism(&_Factory, ZIMProfile::Circle(0, 0, 5), kSide);
    _CylinderSnapshot = std::make_unique<BodySnapshot>(cylinder);
    return MakeParting(cylinder, _Factory.CreatePlane({-10, 0, -10}, {20, 0, -10}, {-10, 0, 20}), 1);
  }

  /// The faces of the cube that the parting crosses, and those that it misses.
  ZIMListPtrZIMFace SideFaces(bool iIsSide) const {
    ZIMListPtrZIMFace faces;
    for (ZIMFace* face : _CubeShell->GetFaces()) {
      bool isHorizontal = true;
      for (ZIMEdge* edge : face->GetEdges()) isHorizontal = isHorizontal && IsAtHeight(edge, MiddleZ(edge));
      if (isHorizontal != iIsSide) faces.Append(face);
    }
    return faces;
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config{GetParam()};
  ZIMQRXJournalList _Journal{&_Config};
  ZIMCuttingScope _Cuttings{&_Factory};
  ZIMBody* _Cube;
  BodySnapshot _CubeSnapshot;
  ZIMBody* _Work = nullptr;
  ZIMShell* _CubeShell = nullptr;
  ZIMListPtrZIMFace _SheetFaces;
  std::unique_ptr<ZIMParting> _Parting;
  std::unique_ptr<BodySnapshot> _CylinderSnapshot;
};

/// The side of the parting above it, for each orientation of the parting: its oriented normal points to side 1.
struct OrientationCase {
  short orientation;
  int above;
  int below;
};
constexpr OrientationCase kOrientations[] = {{1, kPartingIn, kPartingOut}, {-1, kPartingOut, kPartingIn}};

TEST_P(PartingOnCubeTest, PlaneCutsTheShellAlongFourEdgesOfTotalLength40) {
  ASSERT_EQ(MakeParting(kHeight, 1), 1);
  ASSERT_EQ(SideFaces(true).Size(), 4);

  // One cutting edge across the middle of each side face, the four in one wire; none on the top and the bottom.
  double length = 0;
  int nbEdges = 0;
  for (ZIMFace* face : SideFaces(true)) {
    ZIMListPtrZIMEdge edges;
    ZIMRawCollint orientations, groups;
    _Parting->GetCuttingEdges(face, edges, &orientations, &groups);
    ASSERT_EQ(edges.Size(), 1);
    EXPECT_EQ(groups, ZIMRawCollint{1});
    EXPECT_TRUE(IsAtHeight(edges[1], kHeight));
    // The pieces on both sides run it in opposite senses, so the sign is kept.
    EXPECT_NE(orientations[1], 0);
    ZIMCell* cell = nullptr;
    ASSERT_TRUE(_Parting->IsCuttingEdge(edges[1], &cell));
    EXPECT_EQ(cell, face);
    length += edges[1]->GetLength();
    ++nbEdges;
  }
  EXPECT_EQ(nbEdges, 4);
  EXPECT_NEAR(length, 4 * kSide, kNear);
  for (ZIMFace* face : SideFaces(false)) {
    ZIMListPtrZIMEdge edges;
    ZIMRawCollint groups;
    _Parting->GetCuttingEdges(face, edges, nullptr, &groups);
    EXPECT_TRUE(edges.IsEmpty());
    EXPECT_EQ(groups, ZIMRawCollint{0});
  }

  // The square inside the cube is the piece on side 1 of the shell, the rest of the sheet the piece on side 2.
  ZIMListPtrZIMFace inside, outside;
  _Parting->GetPartingFaces(kPartingIn, inside);
  _Parting->GetPartingFaces(kPartingOut, outside);
  ASSERT_EQ(inside.Size(), 1);
  ASSERT_EQ(outside.Size(), 1);
  EXPECT_NEAR(ComputeArea(inside[1]), kSide * kSide, kNear);
  EXPECT_NEAR(ComputeArea(outside[1]), 30 * 30 - kSide * kSide, kNear);
  ZIMListPtrZIMShell shells;
  _Parting->GetAllPartingShells(shells);
  EXPECT_EQ(shells.Size(), 2);
  for (ZIMFace* face : _CubeShell->GetFaces()) EXPECT_FALSE(_Parting->IsPartingFace(face));
  EXPECT_EQ(_Parting->GetRelativeOrientation(kPartingIn | kPartingOut, inside[1]), 1);
  EXPECT_EQ(_Parting->GetRelativeOrientation(kPartingOut, outside[1]), -1);
  EXPECT_EQ(_Parting->GetRelativeOrientation(0, inside[1]), kNoOrientation);
  EXPECT_EQ(_Parting->GetRelativeOrientation(kPartingIn, SideFaces(true)[1]), kNoOrientation);
  // The intersection is made once.
  EXPECT_EQ(_Parting->IntersectWithInitialShell(false), 1);

  // The journal is the caller's: the clean-up leaves it to the parting.
  _Parting->CleanUp();
  EXPECT_EQ(_Parting->GetPartingJournal(), &_Journal);
}

TEST_P(PartingOnCubeTest, ConstructionAndAddEachTraceTheirOwnLine) {
  std::ostringstream text;
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  std::ostream* const previous = out.GetSink();
  out.SetSink(&text);
  {
    const ZIMListPtrZIMFace faces = _Cube->GetFirstShell()->GetFaces();
    ZIMParting parting(_Cube, _Cube, faces, -1, &_Journal, 1, false, ZIMParting::kPlainParting, nullptr);
    parting.Add(_Cube, faces, 1, 1, false, ZIMParting::kPlainParting, nullptr);
    EXPECT_EQ(parting.GetOrientation(1), -1);
    EXPECT_EQ(parting.GetOrientation(2), 1);
  }
  out.SetSink(previous);
  EXPECT_EQ(text.str(), "ZIMParting : iPartingOri = -1\nZIMParting : iOrientation = 1\n");
}

TEST_P(PartingOnCubeTest, CubeEdgesTakeTheSideOfThePartingThatTheyRunTo) {
  for (const OrientationCase& row : kOrientations) {
    SCOPED_TRACE(row.orientation);
    if (_Parting) {
      _Parting->CleanUp();
      _Factory.Remove(_Work, ZIMRemoveMode::kWithDependencies);
    }
    ASSERT_EQ(MakeParting(kHeight, row.orientation), 1);

    // The four vertical edges are cut in halves of length 5: the upper ones on one side, the lower on the other.
    ZIMListPtrZIMEdge edges;
    ZIMRawCollint types;
    _Parting->GetAllCutEdgesOfInitialBody(edges, &types);
    ASSERT_EQ(edges.Size(), 8);
    ASSERT_EQ(types.Size(), 8);
    for (int rank = 1; rank <= edges.Size(); ++rank) {
      EXPECT_NEAR(edges[rank]->GetLength(), kHeight, kNear);
      EXPECT_EQ(types[rank], MiddleZ(edges[rank]) > kHeight ? row.above : row.below);
    }

    // Round a side face, the top edge and the bottom edge take the sides of the halves that lead to them.
    for (ZIMFace* face : SideFaces(true)) {
      ZIMListPtrZIMEdge cutEdges;
      ZIMRawCollint cutTypes;
      _Parting->GetCutEdgesOfInitialFace(face, cutEdges, cutTypes, true);
      EXPECT_EQ(cutEdges.Size(), 4);
      bool isNotCut = true, isConfused = true;
      ZIMListPtrZIMEdge loop;
      ZIMRawCollint positions, loopNumbers;
      int nbLoops = 0;
      _Parting->GetEdgesPositionVsParting(face, isNotCut, isConfused, loop, positions, &loopNumbers, &nbLoops);
      EXPECT_FALSE(isNotCut);
      EXPECT_EQ(nbLoops, 1);
      ASSERT_EQ(loop.Size(), 6);
      for (int rank = 1; rank <= loop.Size(); ++rank)
        EXPECT_EQ(positions[rank], MiddleZ(loop[rank]) > kHeight ? row.above : row.below);
    }
    for (ZIMFace* face : SideFaces(false)) {
      bool isNotCut = false, isConfused = true;
      ZIMListPtrZIMEdge loop;
      ZIMRawCollint positions;
      _Parting->GetEdgesPositionVsParting(face, isNotCut, isConfused, loop, positions, nullptr, nullptr);
      EXPECT_TRUE(isNotCut);
      EXPECT_FALSE(isConfused);
      EXPECT_EQ(positions, (ZIMRawCollint{kPartingUnknown, kPartingUnknown, kPartingUnknown, kPartingUnknown}));
    }

    // Turned over, the parting exchanges the sides of the edges.
    _Parting->SetOrientation(1, static_cast<short>(-row.orientation));
    edges.RemoveAll();
    types.RemoveAll();
    _Parting->GetAllCutEdgesOfInitialBody(edges, &types);
    ASSERT_EQ(edges.Size(), 8);
    for (int rank = 1; rank <= edges.Size(); ++rank)
      EXPECT_EQ(types[rank], MiddleZ(edges[rank]) > kHeight ? row.below : row.above);
  }
}

TEST_P(PartingOnCubeTest, EdgesAndChainsAreTypedFromWhereTheyMeetTheParting) {
  ASSERT_EQ(MakeParting(kHeight, 1), 1);
  ZIMListPtrZIMEdge cutEdges;
  ZIMRawCollint cutTypes;
  _Parting->GetAllCutEdgesOfInitialBody(cutEdges, &cutTypes);
  ASSERT_EQ(cutEdges.Size(), 8);

  // A vertical edge of the cube, run upwards: its lower half starts away from the parting and ends on it.
  ZIMEdge* upper = nullptr;
  ZIMVertex* middle = nullptr;
  for (ZIMEdge* edge : cutEdges) {
    if (MiddleZ(edge) < kHeight) continue;
    upper = edge;
    middle =
        edge->GetStartVertex()->GetMathPoint().GetZ() < kHeight + kNear ? edge->GetStartVertex() : edge->GetEndVertex();
    break;
  }
  ASSERT_TRUE(upper && middle);
  ZIMEdge* lower = nullptr;
  for (ZIMEdge* edge : cutEdges)
    if (MiddleZ(edge) < kHeight && (edge->GetStartVertex() == middle || edge->GetEndVertex() == middle)) lower = edge;
  ASSERT_TRUE(lower);

  int type = 0;
  EXPECT_EQ(_Parting->IsLyingOnParting(upper, middle, nullptr, type) & 1, 1);
  EXPECT_EQ(type, kPartingIn);
  const ZIMVertex* bottom = lower->GetStartVertex() == middle ? lower->GetEndVertex() : lower->GetStartVertex();
  EXPECT_EQ(_Parting->IsLyingOnParting(lower, const_cast<ZIMVertex*>(bottom), middle, type), 2);
  EXPECT_EQ(type, kPartingOut);
  EXPECT_TRUE(_Parting->EdgeIsInOrUnknown(upper));
  EXPECT_FALSE(_Parting->EdgeIsInOrUnknown(lower));

  // An edge of the top face meets no parting, and keeps its preset type alone; after the upper half, it takes its side.
  ZIMEdge* top = nullptr;
  for (ZIMEdge* edge : _CubeShell->GetEdges())
    if (IsAtHeight(edge, kSide) && (edge->GetStartVertex() == GetOtherVertex(upper, middle) ||
                                    edge->GetEndVertex() == GetOtherVertex(upper, middle)))
      top = edge;
  ASSERT_TRUE(top);
  EXPECT_EQ(_Parting->IsLyingOnParting(top, nullptr, nullptr, type), 0);
  EXPECT_EQ(type, kPartingUnknown);
  const auto sense = [](const ZIMEdge* iEdge, const ZIMVertex* iFrom) {
    return iEdge->GetStartVertex() == iFrom ? 1 : -1;
  };
  const ZIMVertex* corner = GetOtherVertex(upper, middle);
  ZIMRawCollint chainTypes{kPartingUnknown, kPartingUnknown, kPartingUnknown};
  _Parting->GetPartingTypesForWire(ZIMListPtrZIMEdge{lower, upper, top},
                                   ZIMRawCollint{sense(lower, bottom), sense(upper, middle), sense(top, corner)},
                                   chainTypes);
  EXPECT_EQ(chainTypes, (ZIMRawCollint{kPartingOut, kPartingIn, kPartingIn}));

  // The smooth chain of the whole vertical edge loses its half on side 2.
  ZIMTopPropagationEdge propagation(&_Factory, ZIMTopData(&_Config));
  propagation.Set(_Work, upper, ZIMTopPropagationEdge::Type::kTangency, _CubeShell);
  propagation.RunOperator();
  ASSERT_EQ(propagation.GetEdges().Size(), 2);
  ZIMListPtrZIMEdge removed;
  _Parting->UpdateSA(&propagation, &removed);
  EXPECT_EQ(removed, ZIMListPtrZIMEdge{lower});
  EXPECT_EQ(propagation.GetEdges(), ZIMListPtrZIMEdge{upper});
}

TEST_P(PartingOnCubeTest, EdgesWithBothEndsOnThePartingTakeTheSideTheyBulgeTo) {
  ASSERT_GT(MakeCylinderParting(), 0);

  // The half on the side of the normal, y < 0, is on side 1, the other on side 2, whichever way it is run.
  int nbHalves = 0;
  for (ZIMEdge* edge : _CubeShell->GetEdges()) {
    if (!IsAtHeight(edge, edge->GetStartVertex()->GetMathPoint().GetZ())) continue;
    const bool isOnNormalSide = edge->EvalPoint(ZIMCrvParam(0.5, edge->GetLimits())).GetY() < 0;
    for (const bool isReversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << nbHalves << (isReversed ? " reversed" : ""));
      ZIMVertex* from = isReversed ? edge->GetEndVertex() : edge->GetStartVertex();
      ZIMVertex* to = isReversed ? edge->GetStartVertex() : edge->GetEndVertex();
      int type = 0;
      EXPECT_EQ(_Parting->IsLyingOnParting(edge, from, to, type), 3);
      EXPECT_EQ(type, isOnNormalSide ? kPartingIn : kPartingOut);
    }
    ++nbHalves;
  }
  EXPECT_EQ(nbHalves, 4);
}

TEST_P(PartingOnCubeTest, EdgesThatThePartingRunsAlongLieOnIt) {
  ASSERT_GT(MakeCylinderParting(), 0);

  // The parting is cut along the upright edges, which then bound its pieces as well as the half cylinders.
  int nbUpright = 0;
  for (ZIMEdge* edge : _CubeShell->GetEdges()) {
    if (IsAtHeight(edge, edge->GetStartVertex()->GetMathPoint().GetZ())) continue;
    SCOPED_TRACE(nbUpright);
    ASSERT_NEAR(edge->EvalPoint(ZIMCrvParam(0.5, edge->GetLimits())).GetY(), 0, kNear);
    EXPECT_TRUE(_Parting->IsBorderOfPartingFace(edge));
    int type = 0;
    EXPECT_EQ(_Parting->IsLyingOnParting(edge, nullptr, nullptr, type), 3);
    EXPECT_EQ(type, kPartingCross);
    ++nbUpright;
  }
  EXPECT_EQ(nbUpright, 2);
}

TEST_P(PartingOnCubeTest, PlaneThatMissesTheCubeLeavesEveryFaceOfItsSheetOnSide2) {
  ASSERT_EQ(MakeParting(2 * kSide, 1), 0);
  ZIMListPtrZIMFace faces;
  _Parting->GetPartingFaces(kPartingOut, faces);
  EXPECT_EQ(faces, _SheetFaces);
  faces.RemoveAll();
  _Parting->GetPartingFaces(kPartingIn, faces);
  EXPECT_TRUE(faces.IsEmpty());
  for (ZIMFace* face : _SheetFaces) EXPECT_EQ(_Parting->GetPartingFaceType(face), kPartingOut);
  ZIMListPtrZIMEdge edges;
  ZIMRawCollint types;
  _Parting->GetAllCutEdgesOfInitialBody(edges, &types);
  EXPECT_TRUE(edges.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Levels, PartingOnCubeTest, testing::Values(0, ZIMQRXNewestLevel));

}  // namespace
