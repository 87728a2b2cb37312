// Two solids are cut along their intersection, and a part of one is sewn into the other.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathAxis.h"
#include "math/quadrature.h"
#include "support/body_checks.h"
#include "support/sample_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLump.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVolume.h"
#include "topology/measures.h"
#include "topops/ZIMTopTouchDownSkin.h"
#include "topops/body_builders.h"
#include "topops/sewing/ZIMShellSewer.h"

namespace {

using Factory = ZIMGeoFactory*;
using Pair = std::pair<ZIMBody*, ZIMBody*>;

// Scaled below by the expected volume or by the area, so that large and small bodies are held to
// the same share of error.
constexpr double kRelativeError = 1e-6;

ZIMBody* Place(ZIMBody* iBody, const ZIMMathAxis& iAxes) {
  return ZIMCreatePlacedCopy(iBody, ZIMMathTransformation::Placement(iAxes));
}
ZIMBody* Box(Factory f, const ZIMMathPoint& iLow, const ZIMMathVector& iSize) {
  return Place(ZIMCreateBox(f, iSize[0], iSize[1], iSize[2]), ZIMMathAxis(iLow));
}
ZIMBody* Rod(Factory f, const ZIMMathAxis& iAxes, double iRadius, double iLength) {
  return Place(ZIMCreatePrism(f, ZIMProfile::Circle(0, 0, iRadius), iLength), iAxes);
}
ZIMBody* Ball(Factory f) { return ZIMCreateRevolve(f, {{0, -10}, ZIMProfile::Arc(10, 0), {0, 10}}); }
ZIMBody* Sample(Factory f, const std::string& iName) {
  return std::ranges::find(GetSampleSolids(), iName, &SampleSolid::name)->build(f);
}
ZIMBody* Cone(Factory f) { return ZIMCreateRevolve(f, {{0, 0}, {10, 0}, {0, 12}}); }
/// A prism over the whole of the ball and of the cone, with an edge on their axis.
ZIMBody* Wedge(Factory f, double iFrom, double iTo) {
  // The far side of the triangle has to clear the body inside. Between the angles 0.5 and 2 it
  // passes 40 cos 0.75, about 29, from the axis, beyond the ball's radius of 10 and the torus's
  // reach of 13. The common part is then an exact angular share, such as 1.5 / ZIM2PI of the ball.
  const auto toward = [](double angle) { return ZIMProfile::Item{40 * std::cos(angle), 40 * std::sin(angle)}; };
  return Place(ZIMCreatePrism(f, {{0, 0}, toward(iFrom), toward(iTo)}, 40), ZIMMathAxis({0, 0, -20}));
}

/// Its top is z = 30 + 90 s t (1 - s) (1 - t), with s = x / 90 and t = y / 60.
ZIMBody* Wave(Factory f) {
  // The four inner heights are raised by 10 and the border stays at 30. Two inner cubic weights
  // add up to 3 s (1 - s) in each direction, and 10 * 3 * 3 gives the factor 90.
  return ZIMCreateWave(f, 90, 60, {30, 30, 30, 30, 30, 40, 40, 30, 30, 40, 40, 30, 30, 30, 30, 30});
}
/// Of the part that lies within that distance of y = 30.
double GetWaveVolume(double iLowX, double iHighX, const std::function<double(double)>& iHalfWidth) {
  const auto section = [&](double x) {
    // With t = 1/2 + v / 60, t (1 - t) is 1/4 - v * v / 3600, whose mean for v from -half to half
    // is 1/4 - half * half / (3 * 3600). At the full half width of 30 the mean is 1/6.
    const double s = x / 90, half = iHalfWidth(x);
    return 2 * half * (30 + 90 * s * (1 - s) * (0.25 - half * half / (3 * 3600)));
  };
  return IntegrateAdaptive(section, iLowX, iHighX);
}

/// A modifiable shell of the working body, with the faces of the input.
ZIMShell* CopyShell(ZIMBody* iInput, ZIMBody* ioWork) {
  iInput->GetFirstShell()->Touch(iInput);
  const auto duplicator = ioWork->CreateSmartDuplicator(iInput);
  duplicator->Run();
  // The copy is asked of the duplicator once it has run, which finds the right shell even when the
  // working body already holds another one.
  return ZIMCast<ZIMShell>(duplicator->GetDuplicatedDomain(iInput->GetFirstShell()));
}

// The common volume is worked out by formula or quadrature, independently of the operator under
// test. The lump count is that of the first solid less the second, and is above 1 where the second
// cuts it right through.
struct Meeting {
  std::string name;
  std::function<Pair(Factory)> build;
  double commonVolume;
  int nbLumpsOfDifference = 1;
};

// PrintToStringParamName makes the test names from this output, so each name must be unique and
// hold only letters, digits or underscores.
std::ostream& operator<<(std::ostream& ioStream, const Meeting& iMeeting) { return ioStream << iMeeting.name; }

std::vector<Meeting> GetMeetings() {
  // The third axis is the cross product of the two given, (1, 0, 0), so a rod of length 100 runs
  // from x = -50 to x = 50.
  const ZIMMathAxis alongX({-50, 0, 0}, {0, 1, 0}, {0, 0, 1});
  const double ball = 4000 * ZIMPI / 3, cone = 400 * ZIMPI;
  // At y = 12 sin(angle) the common section is 24 cos(angle) wide and 2 sqrt(900 - y * y) high,
  // and dy adds a further 12 cos(angle). Integrating over the angle avoids the steep ends that the
  // integrand has in y.
  const auto rodSection = [](double angle) {
    return 4 * std::pow(12 * std::cos(angle), 2) * std::sqrt(900 - std::pow(12 * std::sin(angle), 2));
  };
  return {
      {"SlabThroughBox",
       [](Factory f) {
         // The slab takes x from 3 to 5 over the whole section, 2 * 10 * 10 = 200, and leaves a
         // piece of the box on either side.
         return Pair(Box(f, {0, 0, 0}, {10, 10, 10}), Box(f, {3, -5, -5}, {2, 20, 20}));
       },
       200, 2},
      {"AlongEdges",
       [](Factory f) {
         // The slanted side of the prism lies in the plane x = y, through two upright edges of the
         // box. The prism takes half the section of 100 from z = 4 to z = 10, hence 300.
         return Pair(Box(f, {0, 0, 0}, {10, 10, 10}),
                     Place(ZIMCreatePrism(f, {{-5, -5}, {15, 15}, {-5, 15}}, 20), ZIMMathAxis({0, 0, 4})));
       },
       300},
      {"CrossingCylinders",
       [=](Factory f) {
         return Pair(Rod(f, alongX, 30, 100), Rod(f, ZIMMathAxis({0, 0, -60}), 12, 120));
       },
       IntegrateAdaptive(rodSection, -ZIMPI / 2, ZIMPI / 2)},
      {"SlabThroughWave",
       [](Factory f) {
         return Pair(Wave(f), Box(f, {20, -5, -5}, {15, 70, 70}));
       },
       GetWaveVolume(20, 35, [](double) { return 30; }), 2},
      {"RodThroughWave",
       [](Factory f) {
         return Pair(Wave(f), Rod(f, ZIMMathAxis({30, 30, -5}), 10, 70));
       },
       GetWaveVolume(20, 40, [](double x) { return std::sqrt(100 - (x - 30) * (x - 30)); })},
      {"WedgeBetweenPoles", [](Factory f) { return Pair(Ball(f), Wedge(f, 0.5, 2)); }, ball * 1.5 / ZIM2PI},
      {"WedgeFromMeridian", [](Factory f) { return Pair(Ball(f), Wedge(f, 0, 1)); }, ball / ZIM2PI},
      {"WedgeAtApex", [](Factory f) { return Pair(Cone(f), Wedge(f, 0.5, 2)); }, cone * 1.5 / ZIM2PI},
      {"CapOverPole",
       [](Factory f) {
         // A cap of height h on a ball of radius r holds pi h * h (3 r - h) / 3. The plane z = 6
         // leaves h = 4, hence 16 * 26 / 3.
         return Pair(Ball(f), Box(f, {-20, -20, 6}, {40, 40, 20}));
       },
       ZIMPI * 16 * 26 / 3},
      {"CircleThroughPole",
       [](Factory f) {
         // The box's third axis becomes (0.48, 0.64, 0.6), so its low face still lies 6 from the
         // centre and now contains the pole (0, 0, 10), as 10 * 0.6 = 6. The cap keeps its volume.
         return Pair(Ball(f), Place(Box(f, {-20, -20, 6}, {40, 40, 20}),
                                    ZIMMathAxis({0, 0, 0}, {0.8, -0.6, 0}, {0.36, 0.48, -0.8})));
       },
       ZIMPI * 16 * 26 / 3},
      {"CircleTangentAtPole",
       [](Factory f) {
         // The third axis is (0, 0.8, 0.6), and again the cutting circle runs through the pole,
         // this time with its tangent there along x.
         return Pair(Ball(f),
                     Place(Box(f, {-20, -20, 6}, {40, 40, 20}), ZIMMathAxis({0, 0, 0}, {1, 0, 0}, {0, 0.6, -0.8})));
       },
       ZIMPI * 16 * 26 / 3},
      {"WedgeAtPoleEdges", [](Factory f) { return Pair(Sample(f, "SphereWithPoleEdges"), Wedge(f, 0.5, 2)); },
       ball * 1.5 / ZIM2PI},
      {"WedgeAlongSeam", [](Factory f) { return Pair(Sample(f, "SphereWithSeam"), Wedge(f, 0, 1.5)); },
       ball * 1.5 / ZIM2PI},
      {"SlabBetweenPoleEdges",
       [](Factory f) {
         // The section at height z is pi (100 - z * z), which adds up to pi (600 - 18) from -3 to
         // 3. A cap remains above and another below.
         return Pair(Sample(f, "SphereWithPoleEdges"), Box(f, {-20, -20, -3}, {40, 40, 6}));
       },
       582 * ZIMPI, 2},
      // An edge of the box dips into the ball by less than the resolution, beside the cap that a face cuts off.
      {"GrazedEdge",
       [](Factory f) {
         // The edge at y = -7.9991, z = 6 comes within 9.9993 of the centre, about 0.0007 inside
         // the sphere. What it shaves off the cap is far below the volume tolerance, so the full
         // cap is expected.
         return Pair(Ball(f), Box(f, {-20, -7.9991, 6}, {40, 40, 20}));
       },
       ZIMPI * 16 * 26 / 3},
      {"GrazedEdgeAtCorner",
       [](Factory f) {
         // Starting at x = 0, the box takes half the cap, and its low corner is itself about
         // 0.0003 inside the sphere.
         return Pair(Ball(f), Box(f, {0, -7.9996, 6}, {40, 40, 20}));
       },
       ZIMPI * 8 * 26 / 3},
      {"Torus", [](Factory f) { return Pair(ZIMCreateRevolve(f, ZIMProfile::Circle(10, 0, 3)), Wedge(f, 0.5, 2)); },
       9 * ZIMPI * 15},
  };
}

/// Copies of the shells of both solids in one working body, with their intersection recorded on each.
class ShellCutting : public testing::TestWithParam<Meeting> {
 protected:
  void SetUp() override {
    std::vector<ZIMScar> scars;
    // The tests need only what the intersection recorded on the two shells, so the body of wires
    // it returns is dropped at once.
    _Services.RemoveBody(_Services.IntersectShells(_First, _Second, _Work, _Work, scars));
  }
  void TearDown() override {
    // By now each test has cut or sewn the shells, and no record of the intersection may outlive
    // that.
    EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&_Factory), 0);
    for (const BodySnapshot& snapshot : _Snapshots) EXPECT_TRUE(snapshot.IsUnchanged());
  }

  /// Sews the faces of the second shell that have that position against the first.
  void Sew(short iPosition) {
    // The cut comes first, because a face that still straddles the intersection has no single
    // position.
    _Services.DisconnectShell(_Second, true);
    ZIMShell* skin = _Work->CreateShell();
    for (ZIMFace* face : _Second->GetFaces()) {
      short position = 0;
      _Services.PropagatePositionVsDisconnector(face, _Second, &position);
      EXPECT_NE(position, kPositionUndetermined);
      if (position == iPosition) skin->AddCell(face, _Second->GetCellOrientation(face));
    }
    // The skin joins the body before the second lump leaves it, so the chosen faces belong to a
    // domain of the body throughout.
    _Work->AddDomain(skin);
    _Work->RemoveDomain(_Second->GetVolume(_Work)->GetLump(_Work));
    ZIMShellSewer sewer(_Work, {});
    // Faces inside the first solid point away from the second one's matter, which is into the
    // matter that remains. They must be turned over to bound the hole.
    sewer.Sew({.skin = skin, .shell = _First, .turnsSkinOver = iPosition == kPositionInside});
    sewer.GetSimplifier().Simplify(_First, nullptr, true);
  }
  void ExpectVolume(double iVolume) const { ExpectValidSolid(_Work, iVolume, kRelativeError * iVolume); }

  // Members are built in this order and it matters: the snapshots are taken before CopyShell
  // touches the inputs, the journal exists before the operator that points to it, and the factory
  // is destroyed last.
  ZIMGeoFactory _Factory;
  const Pair _Inputs = GetParam().build(&_Factory);
  const std::vector<BodySnapshot> _Snapshots{BodySnapshot(_Inputs.first), BodySnapshot(_Inputs.second)};
  ZIMBody* _Work = _Factory.CreateBody();
  ZIMQRXJournalList _Journal;
  ZIMTopologicalOperator _Services{&_Factory, ZIMTopData(nullptr, &_Journal), _Work};
  ZIMShell* _First = CopyShell(_Inputs.first, _Work);
  ZIMShell* _Second = CopyShell(_Inputs.second, _Work);
};

TEST_P(ShellCutting, PiecesOfBothShellsAddUp) {
  for (const auto& [input, shell] : {std::pair(_Inputs.first, _First), {_Inputs.second, _Second}}) {
    _Services.DisconnectShell(shell, false);
    EXPECT_GT(shell->GetNbCells(), input->GetFaces().Size());
    for (ZIMFace* face : input->GetFaces()) {
      ZIMListPtrZIMGeometry pieces;
      _Journal.FindLasts(face, pieces);
      double area = 0;
      // The tolerance scales with the sum found, so a face for which the journal gives no pieces
      // fails, with a sum and a tolerance of 0.
      for (const ZIMGeometry* piece : pieces) area += std::abs(ComputeArea(ZIMCast<ZIMFace>(piece)));
      EXPECT_NEAR(area, ComputeArea(face), kRelativeError * area);
    }
  }
  // Cutting must leave each shell closed: moved to a body of its own, its lump still has to be a
  // valid solid of the input's volume.
  for (const auto& [input, shell] : {std::pair(_Inputs.first, _First), {_Inputs.second, _Second}}) {
    ZIMBody* alone = _Factory.CreateBody();
    alone->AddDomain(shell->GetVolume(_Work)->GetLump(_Work));
    ExpectValidSolid(alone, ComputeVolume(input), kRelativeError * ComputeVolume(input));
  }
}

TEST_P(ShellCutting, TheInnerPartTakesMatterAway) {
  Sew(kPositionInside);
  ExpectVolume(ComputeVolume(_Inputs.first) - GetParam().commonVolume);
  EXPECT_EQ(_Work->GetNbDomains(), GetParam().nbLumpsOfDifference);
}

TEST_P(ShellCutting, TheOuterPartAddsMatter) {
  Sew(kPositionOutside);
  ExpectVolume(ComputeVolume(_Inputs.first) + ComputeVolume(_Inputs.second) - GetParam().commonVolume);
  EXPECT_EQ(_Work->GetNbDomains(), 1);
}

INSTANTIATE_TEST_SUITE_P(Solids, ShellCutting, testing::ValuesIn(GetMeetings()), testing::PrintToStringParamName());

/// A skin that rests on a face takes the edges of its touch-down as its border, and can then be sewn.
TEST(TouchDown, LetsASkinBeSewn) {
  for (const double x : {5.0, 2.0}) {  // The second rim is tangent to an edge of the face.
    SCOPED_TRACE(x);
    ZIMGeoFactory factory;
    ZIMBody *box = Box(&factory, {0, 0, 0}, {10, 10, 10}), *work = factory.CreateBody();
    ZIMShell* shell = CopyShell(box, work);
    ZIMBody* rod = Rod(&factory, ZIMMathAxis({x, 5, 10}), 2, 5);
    ZIMListPtrZIMFace faces = rod->GetFaces();
    // The rod stands from z = 10 to z = 15, so this drops just the bottom, whose centre is at 10.
    // The wall, centred at 12.5, and the top stay, as a cup open towards the box.
    faces.RemoveIf([](const ZIMFace* face) { return face->GetBoundingBox().GetCenter().GetZ() < 11; });
    ZIMShell* skin = CopyShell(ZIMCreateOpenShell(rod, faces), work);
    ZIMCreateTouchDownSkin(&factory, {}, work, shell, work, skin)->Run();
    ZIMTopologicalOperator(&factory, {}, work).DisconnectShell(skin, false);
    ZIMShellSewer(work, {}).Sew({.skin = skin, .shell = shell});
    // The box holds 1000, and the rod of radius 2 and length 5 adds pi * 4 * 5.
    ExpectValidSolid(work, 1000 + 20 * ZIMPI);
    EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&factory), 0);
  }
}

}  // namespace
