// The constant fillet on the box [0, 100] x [0, 60] x [0, 40], between the top and the front, whose edge y = 0, z = 40
// is filleted with radius 10: the ball's centre runs along (x, 10, 30), touching the top along y = 10 and the front
// along z = 30.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/variants/FilCstMacroTool.h"
#include "fillet/variants/FilCstNuplet.h"
#include "fillet/variants/FilCstTool.h"
#include "fillet/variants/fillet_support_flags.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/connect/ZIMChordalFilletTool.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/connect/ZIMConstantFilletTool.h"
#include "support/body_checks.h"
#include "support/box_blend_tools.h"
#include "support/connect_checks.h"
#include "support/error_codes.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

constexpr double kRadius = box_blend::kRadius;
constexpr double kTolerance = 1e-6;

/// The two faces of the edge as the two supports of a constant fillet.
class ConstantFilletOnBox : public box_blend::BoxEdgeTest {
 protected:
  // The base class is built before the members, so _Config and the lists handed over by address
  // exist by now, and they outlive the macro tool.
  ConstantFilletOnBox() : _MacroTool(&_Config) {
    _MacroTool.Set(kRadius, ZIMFilletRadiusType::kRadius, _CreationBody, &_Bodies, &_Domains, &_Orientations, nullptr);
  }
  // This body runs before the members are destroyed, so the section goes while the macro tool that
  // gave it its tool is still there. If Section was not called, the pointer is null and the delete
  // does nothing.
  ~ConstantFilletOnBox() override { delete _Section; }

  /// A section of the macro tool's own tool on the top and the front.
  FilCstNuplet& Section() {
    // Builds the section on the first call and hands out the same one afterwards; the fixture
    // keeps ownership.
    if (_Section) return *_Section;
    ZIMTopRibTool* tool = _MacroTool.GetTool({});
    _Section = dynamic_cast<FilCstNuplet*>(tool->CreateNuplet());
    EXPECT_TRUE(_Section);
    // Supports are numbered from 1, the contacts of a piece from 0: the top is support 1 and
    // contact 0, the front support 2 and contact 1. Swapping them would exchange the contact
    // points expected in the tests.
    _Section->SetSupport(1, Support(FindFace(50, 30, 40)));
    _Section->SetSupport(2, Support(FindFace(50, 0, 20)));
    _Section->SetTool(tool);
    return *_Section;
  }

  FilCstMacroTool _MacroTool;
  FilCstNuplet* _Section = nullptr;
};

}  // namespace

TEST_F(ConstantFilletOnBox, TheToolsLawRollsTheBallOfTheRadiusAlongTheEdge) {
  std::unique_ptr<ZIMConnect> connect = Section().CreateOpConnect(kForward);
  ASSERT_TRUE(connect);
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfPieces(), 1);
  // The pieces are there to be read after Run, and NextPiece must step onto the first one before
  // GetPiece is used.
  connect->BeginningPiece();
  ASSERT_TRUE(connect->NextPiece());
  const ZIMConnectPiece& piece = *connect->GetPiece();
  for (const double ratio : {0.0, 0.4, 1.0}) {
    const ZIMMathPoint onTop = connect_checks::Contact(piece, 0, ratio);
    const ZIMMathPoint onFront = connect_checks::Contact(piece, 1, ratio);
    const ZIMMathPoint center = connect_checks::Center(piece, ratio);
    // The position x comes from the top contact and is reused for the other two points, so the
    // three must also lie in one plane across the edge. The centre (x, 10, 30) is 10 below the top
    // contact (x, 10, 40) and 10 behind the front contact (x, 0, 30).
    EXPECT_NEAR(onTop.DistanceTo({onTop.GetX(), 10, 40}), 0, kTolerance);
    EXPECT_NEAR(onFront.DistanceTo({onTop.GetX(), 0, 30}), 0, kTolerance);
    EXPECT_NEAR(center.DistanceTo({onTop.GetX(), 10, 30}), 0, kTolerance);
  }
  EXPECT_NEAR(piece.GetFilletRadius(0, piece.GetStartParam(0)), kRadius, kTolerance);
}

TEST_F(ConstantFilletOnBox, OneToolServesEveryRibbonAndOwnsTheBallLaw) {
  ZIMTopRibTool* first = _MacroTool.GetTool({});
  ZIMTopRibTool* second = _MacroTool.GetTool({});
  // Both calls give the same pointer, so a change made through one ribbon's tool is seen by the
  // others.
  EXPECT_EQ(first, second);
  auto* tool = dynamic_cast<FilCstTool*>(first);
  ASSERT_TRUE(tool);
  const auto* law = dynamic_cast<const ZIMConstantFilletTool*>(tool->GetConnectTool());
  ASSERT_TRUE(law);
  EXPECT_EQ(law->GetType(), ZIMConnectToolType::kConstantFillet);
  EXPECT_EQ(law->GetRadius(), kRadius);
  EXPECT_EQ(tool->GetNbSupports(), 2);
  EXPECT_EQ(tool->GetPosRolling(2), 2);
  // A constant fillet has no guide; the macro tool and its tool say so with their own codes.
  EXPECT_EQ(CodeOf<VovodadezudOdizuduveInternalError>([&] { _MacroTool.GetPosGuide(1); }), kCodeBadSupportIndex);
  EXPECT_EQ(CodeOf<VovodadezudOdizuduveInternalError>([&] { tool->GetPosGuide(1); }), kCodeBadArgument);
  // Starting from 0 shows that the call wrote both values; the number 7 is beyond the two
  // supports, and the borders are still 1 and 2.
  int left = 0, right = 0;
  _MacroTool.GetSurfBrdr(7, left, right);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 2);
}

TEST_F(ConstantFilletOnBox, AChordalFilletOwnsTheChordLaw) {
  FilCstMacroTool chordal(&_Config);
  ZIMRawCollint orientations{1, 1};
  // With kChord the first argument is the chord length, not a radius. It reaches the law
  // unchanged, hence the exact comparison below.
  chordal.Set(14, ZIMFilletRadiusType::kChord, _CreationBody, &_Bodies, &_Domains, &orientations, nullptr);
  auto* tool = dynamic_cast<FilCstTool*>(chordal.GetTool({}));
  ASSERT_TRUE(tool);
  const auto* law = dynamic_cast<const ZIMChordalFilletTool*>(tool->GetConnectTool());
  ASSERT_TRUE(law);
  EXPECT_EQ(law->GetType(), ZIMConnectToolType::kChordalFillet);
  EXPECT_EQ(law->GetChord(), 14);
}

TEST_F(ConstantFilletOnBox, TheSharpnessOfTheTracksFollowsTheSectionAndTheLevel) {
  struct Row {
    int level;
    ZIMFilletRadiusType type;
    int section;
    int rank0, rank1;
  };
  const int newer = ZIMQRXVersionLevel_ChordalFillet_LogicalSharpness;
  // Crossing the level changes two cases: the conic goes from ranks 1, 1 to 1, 3 and the chordal
  // circle from 3, 3 to 1, 3. Having rows at the level and one below it pins down where the switch
  // happens.
  const Row rows[] = {
      {newer, ZIMFilletRadiusType::kRadius, FilMacroTool::kCircularSection, 3, 3},
      {newer, ZIMFilletRadiusType::kRadius, FilMacroTool::kConicSection, 1, 3},
      {newer, ZIMFilletRadiusType::kChord, FilMacroTool::kCircularSection, 1, 3},
      {newer - 1, ZIMFilletRadiusType::kRadius, FilMacroTool::kConicSection, 1, 1},
      {newer - 1, ZIMFilletRadiusType::kChord, FilMacroTool::kCircularSection, 3, 3},
  };
  for (const Row& row : rows) {
    // The level is given when the configuration is constructed, so each row makes its own, and a
    // macro tool on top of it.
    ZIMSoftwareConfiguration config(row.level);
    FilCstMacroTool macroTool(&config);
    ZIMRawCollint orientations{1, 1};
    macroTool.Set(kRadius, row.type, _CreationBody, &_Bodies, &_Domains, &orientations, nullptr);
    macroTool.SetSectionType(row.section, 0.3);
    EXPECT_EQ(macroTool.GetEdgeSharpness(0), row.rank0) << row.level << " " << row.section;
    EXPECT_EQ(macroTool.GetEdgeSharpness(1), row.rank1) << row.level << " " << row.section;
  }
}

TEST_F(ConstantFilletOnBox, AnEdgePointMatchesOnlyBetweenTheTangentPlanesAndTheCorner) {
  // The contacts at x = 50 and the normals of the supports towards the ball.
  const ZIMMathPoint contacts[] = {{50, 10, 40}, {50, 0, 30}};
  const ZIMSurParam params[2] = {};
  const ZIMMathDirection normals[] = {ZIMMathVector{0, 0, -1}, ZIMMathVector{0, 1, 0}};
  struct Row {
    ZIMMathPoint onEdge;
    bool isMatching;
    bool isMatchingOnChordAlone;
  };
  // In the plane x = 50 the chord lies on y - z + 30 = 0, where the ball's centre gives 10 and the
  // corner -10. The point (50, 12, 45) gives -3, on the corner's side, so the chord alone accepts
  // it. The corner is 10 away from each contact; (50, -3, 43) is about 4.2 from it, but (50, -8,
  // 48) about 11.3, which is too far.
  const Row rows[] = {
      {{50, 0, 40}, true, true},     // The corner of the two tangent planes, the filleted edge itself.
      {{50, -3, 43}, true, true},    // Nearer the corner than the contacts are.
      {{50, -8, 48}, false, true},   // Beyond the contacts' distance from the corner.
      {{50, 20, 20}, false, false},  // On the ball's side of the chord.
      {{50, 12, 45}, false, true},   // Beyond the tangent plane of the top.
  };
  FilCstNuplet& section = Section();
  for (const Row& row : rows) {
    // A copy, so that the row keeps its point for the second loop whatever the call does to its
    // argument.
    ZIMMathPoint onEdge = row.onEdge;
    EXPECT_EQ(section.CheckEdgeMatching(nullptr, onEdge, 2, contacts, params, normals), row.isMatching) << onEdge;
    // Other numbers of tracks are not the fillet's business.
    EXPECT_TRUE(section.CheckEdgeMatching(nullptr, onEdge, 3, contacts, params, normals));
  }

  // Below the level of shifted tracks only the side of the chord counts.
  ZIMSoftwareConfiguration older(ZIMQRXVersionLevel_Fillet_NewInitialisationOfShiftedTracks - 1);
  FilCstMacroTool olderMacroTool(&older);
  ZIMRawCollint orientations{1, 1};
  olderMacroTool.Set(kRadius, ZIMFilletRadiusType::kRadius, _CreationBody, &_Bodies, &_Domains, &orientations, nullptr);
  std::unique_ptr<ZIMTopRibNuplet> olderSection(olderMacroTool.GetTool({})->CreateNuplet());
  olderSection->SetSupport(1, Support(FindFace(50, 30, 40)));
  olderSection->SetSupport(2, Support(FindFace(50, 0, 20)));
  olderSection->SetTool(olderMacroTool.GetTool({}));
  for (const Row& row : rows) {
    ZIMMathPoint onEdge = row.onEdge;
    EXPECT_EQ(olderSection->CheckEdgeMatching(nullptr, onEdge, 2, contacts, params, normals),
              row.isMatchingOnChordAlone)
        << onEdge;
  }
  // Detaches the section while its tool still exists; as the later local, the section is also
  // destroyed before the macro tool.
  olderSection->SetTool(nullptr);
}

TEST(FilletSupportFlags, OnlyTheSkinOrTheSecondFaceSetMayBeCopied) {
  EXPECT_EQ(VariableFilletSupportFlags(), (ZIMRawCollint{1, 0, 1, 0}));
  // The functions return references, so their addresses can be gathered without copying the lists,
  // and equal addresses from two calls mean that one list is shared.
  for (const ZIMRawCollint* flags : {&HoldCurveSupportFlags(), &TwoDistanceSupportFlags(), &FaceFaceSupportFlags()})
    EXPECT_EQ(*flags, (ZIMRawCollint{0, 1, 0, 1}));
  // One list, made once.
  EXPECT_EQ(&VariableFilletSupportFlags(), &VariableFilletSupportFlags());
}

TEST_F(ConstantFilletOnBox, TheBoxTestRefusesFacesFartherApartThanTheBallReaches) {
  struct Row {
    ZIMFilletRadiusType type;
    double value;
    ZIMMathPoint first, second;
    bool isPossible;
  };
  const ZIMMathPoint top{50, 30, 40}, bottom{50, 30, 0}, front{50, 0, 20}, back{50, 60, 20};
  // Two points on a ball are at most its diameter apart, so a radius r bridges gaps up to 2 r: 29
  // gives 58 and misses the 60 between front and back. A chord joins the two contacts itself, so
  // its length is the limit with no doubling.
  const Row rows[] = {
      {ZIMFilletRadiusType::kRadius, 10, top, front, true},    // Faces that meet.
      {ZIMFilletRadiusType::kRadius, 10, top, bottom, false},  // 40 apart, the ball reaches 20.
      {ZIMFilletRadiusType::kRadius, 25, top, bottom, true},   // It reaches 50.
      {ZIMFilletRadiusType::kRadius, 29, front, back, false},  // 60 apart, 58.
      {ZIMFilletRadiusType::kChord, 30, top, bottom, false},   // The chord is the reach.
      {ZIMFilletRadiusType::kChord, 45, top, bottom, true},
  };
  for (const Row& row : rows) {
    FilCstMacroTool macroTool(&_Config);
    ZIMRawCollint orientations{1, 1};
    macroTool.Set(row.value, row.type, _CreationBody, &_Bodies, &_Domains, &orientations, nullptr);
    ZIMTopRibTool* tool = macroTool.GetTool({});
    ZIMTopRibSupport first = Support(FindFace(row.first.GetX(), row.first.GetY(), row.first.GetZ()));
    ZIMTopRibSupport second = Support(FindFace(row.second.GetX(), row.second.GetY(), row.second.GetZ()));
    EXPECT_EQ(tool->DoBoxesIntersect({&first, &second}), row.isPossible) << row.value << " " << row.second;
    // Only pairs of supports are tested.
    EXPECT_TRUE(tool->DoBoxesIntersect({&first}));
  }
}

TEST_F(ConstantFilletOnBox, FacesThatStayAtAnAngleOrAreTangentAllAlongGiveNoPointedVertex) {
  // A prism on a D: the front y = 0 runs tangentially into the half cylinder about (50, 20), so that their vertical
  // edge at (50, 0) is smooth from end to end, while the top meets the front at a right angle.
  ZIMBody* prism =
      ZIMCreatePrism(&_Factory, ZIMProfile{{0, 0}, {50, 0}, ZIMProfile::Arc(70, 20), {50, 40}, {0, 40}}, 100);
  const BodySnapshot prismSnapshot(prism);
  ZIMShell* shell = prism->GetFirstShell();
  // Tests the bounding box, not the face, so a point must lie in the box of the wanted face only.
  // The point (60, 0, 50) would find the half cylinder, whose box spans x from 50 to 70, without
  // being on it.
  const auto faceAt = [&](const ZIMMathPoint& iPoint) -> ZIMFace* {
    for (ZIMFace* face : prism->GetFaces())
      if (face->GetBoundingBox().IsContaining(iPoint, _Factory.GetResolution())) return face;
    return nullptr;
  };
  const auto edgeAt = [&](const ZIMMathPoint& iA, const ZIMMathPoint& iB) -> ZIMEdge* {
    for (ZIMEdge* edge : prism->GetEdges()) {
      const ZIMMathPoint start = edge->GetStartVertex()->GetMathPoint(), end = edge->GetEndVertex()->GetMathPoint();
      // An edge may be stored in either direction, so both orders of its ends are accepted.
      if ((start.DistanceTo(iA) < kTolerance && end.DistanceTo(iB) < kTolerance) ||
          (start.DistanceTo(iB) < kTolerance && end.DistanceTo(iA) < kTolerance))
        return edge;
    }
    return nullptr;
  };
  struct Row {
    ZIMMathPoint first, second;
    ZIMMathPoint edgeStart, edgeEnd;
  };
  // A pointed vertex would need faces that are tangent at one place of the edge and at an angle at
  // another; each row keeps one state from end to end.
  const Row rows[] = {
      {{25, 0, 50}, {70, 20, 50}, {50, 0, 0}, {50, 0, 100}},    // Tangent all along.
      {{25, 20, 100}, {25, 0, 50}, {0, 0, 100}, {50, 0, 100}},  // At a right angle.
  };
  for (const Row& row : rows) {
    ZIMFace* first = faceAt(row.first);
    ZIMFace* second = faceAt(row.second);
    ZIMEdge* edge = edgeAt(row.edgeStart, row.edgeEnd);
    ASSERT_TRUE(first && second && edge);
    ZIMTopRibSupport firstSupport(first, shell->GetCellOrientation(first), kSupportRolling, kSolIn);
    ZIMTopRibSupport secondSupport(second, shell->GetCellOrientation(second), kSupportRolling, kSolIn);
    ZIMListPtrZIMCell cells;
    cells.Append(edge);
    ZIMListPtrZIMVertex vertices;
    ZIMRawCollint orientations;
    // The section itself still stands on the box; the supports, body and shell of the prism come
    // in as arguments.
    Section().AreTangents({&firstSupport, &secondSupport}, prism, shell, cells, vertices, orientations);
    EXPECT_EQ(vertices.Size(), 0) << row.edgeStart;
    EXPECT_EQ(orientations.Size(), 0);
  }
  EXPECT_TRUE(prismSnapshot.IsUnchanged());
}

TEST_F(ConstantFilletOnBox, AConicSectionHasItsMiddleAtTheFractionOfTheWayToTheCorner) {
  // The chord runs from (x, 10, 40) to (x, 0, 30); its middle is (x, 5, 35), and the tangents meet at (x, 0, 40).
  for (const double fraction : {0.3, 0.5, 0.7}) {
    FilCstMacroTool macroTool(&_Config);
    ZIMRawCollint orientations{1, 1};
    macroTool.Set(kRadius, ZIMFilletRadiusType::kRadius, _CreationBody, &_Bodies, &_Domains, &orientations, nullptr);
    // A fraction below one half makes the arc an ellipse, one half a parabola and above it a
    // hyperbola, so the three values cover the three kinds of conic.
    macroTool.SetSectionType(FilMacroTool::kConicSection, fraction);
    auto* tool = dynamic_cast<FilCstTool*>(macroTool.GetTool({}));
    ASSERT_TRUE(tool);
    const auto* law = dynamic_cast<const ZIMConstantFilletTool*>(tool->GetConnectTool());
    ASSERT_TRUE(law && law->GetConicParameter());
    EXPECT_EQ(*law->GetConicParameter(), fraction);

    std::unique_ptr<ZIMTopRibNuplet> section(tool->CreateNuplet());
    section->SetSupport(1, Support(FindFace(50, 30, 40)));
    section->SetSupport(2, Support(FindFace(50, 0, 20)));
    section->SetTool(tool);
    std::unique_ptr<ZIMConnect> connect = static_cast<FilCstNuplet&>(*section).CreateOpConnect(kForward);
    ASSERT_TRUE(connect);
    connect->Run();
    connect->BeginningPiece();
    ASSERT_TRUE(connect->NextPiece());
    const ZIMConnectPiece& piece = *connect->GetPiece();
    ZIMCrvLimits limits;
    const int track = connect_checks::MovingTrack(piece);
    // The call fills in limits, and the curve is read only between them, from the top contact at
    // the low one to the front contact at the high one.
    const ZIMCurve* curve = piece.ComputeSectionCurve(connect_checks::At(piece, 0.5), track, 0, 1, limits);
    ASSERT_TRUE(curve);
    const ZIMMathPoint start = curve->EvalPoint(limits.GetLow()), end = curve->EvalPoint(limits.GetHigh());
    const double x = start.GetX();
    EXPECT_NEAR(start.DistanceTo({x, 10, 40}), 0, kTolerance);
    EXPECT_NEAR(end.DistanceTo({x, 0, 30}), 0, kTolerance);
    const ZIMMathPoint middle = curve->EvalPoint(ZIMCrvParam(0.5, limits.GetLow(), limits.GetHigh()));
    // The step from the chord's middle (x, 5, 35) to the corner (x, 0, 40) is (0, -5, 5), and the
    // fraction scales it: 0.3 gives (x, 3.5, 36.5).
    EXPECT_NEAR(middle.DistanceTo({x, 5 - 5 * fraction, 35 + 5 * fraction}), 0, kTolerance) << fraction;
    // The ball under the section is the same.
    EXPECT_NEAR(piece.GetFilletRadius(0, piece.GetStartParam(0)), kRadius, kTolerance);
    section->SetTool(nullptr);
  }
  ZIMConstantFilletTool law(kRadius);
  // The fraction must lie strictly between 0 and 1, and both bounds throw. At 0 the middle would
  // sit on the chord and at 1 on the corner, which leaves no conic arc.
  EXPECT_THROW(law.SetConicalSection(1), ZIMGeometricObjectsInternalError);
  EXPECT_THROW(law.SetConicalSection(0), ZIMGeometricObjectsInternalError);
}
