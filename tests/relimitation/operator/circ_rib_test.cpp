// The circular relimitation ribbon on a solid cylinder of radius 2 and height 5, cut by horizontal planes: it rolls
// from one half of the lateral face onto the other, whose cross-section is the same circle, and stops at the planar
// caps, which it records at the vertex where it met them.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathDirection.h"
#include "relimitation/operator/ZIMCircRib.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "support/body_checks.h"
#include "support/error_codes.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;

class CircRibTest : public testing::Test {
 protected:
  CircRibTest()
      : _Solid(ZIMCreateRevolve(&_Factory, ZIMProfile::Rectangle(0, 0, 2, 5))),
        _Snapshot(_Solid),
        _Creation(_Factory.CreateBody()),
        _MacroTool(std::make_unique<ZIMRlmMacroTool>(&_Config)) {
    for (ZIMFace* face : _Solid->GetFaces()) (face->IsPlanar() ? _Caps : _Sides).Append(face);
    const ZIMListPtrZIMBody bodies = {_Solid, _Solid};
    const ZIMListPtrZIMDomain domains = {_Solid->GetFirstShell(), _Solid->GetFirstShell()};
    const ZIMRawCollint orientations = {1, 1};
    _MacroTool->Set(_Creation, 1, kSolIn, &bodies, &domains, &orientations, nullptr, false);
  }
  ~CircRibTest() override {
    _Section.reset();
    _Ribbon.reset();
    _MacroTool.reset();
    _Factory.Remove(_Creation, ZIMRemoveMode::kWithDependencies);
    EXPECT_TRUE(_Snapshot.IsUnchanged());
    ExpectValidSolid(_Solid, 20 * std::acos(-1.0), 1e-6);
  }

  /// A section whose first support is that face; the ribbon asks no more of it.
  ZIMTopRibNuplet* SectionOn(ZIMFace* iFace) {
    ZIMTopRibSupport first(iFace, 1, kSupportRolling, kSolAny);
    ZIMTopRibSupport second(_Caps.First(), 1, kSupportRolling, kSolAny);
    const ZIMListPtrZIMTopRibSupport supports = {&first, &second};
    _Section.reset(_MacroTool->GetTool(supports)->CreateNuplet(supports));
    return _Section.get();
  }
  /// The edge between the two faces, and its vertex at the bottom.
  ZIMEdge* EdgeBetween(const ZIMFace* iFace1, const ZIMFace* iFace2) const {
    for (ZIMEdge* edge : iFace1->GetEdges())
      for (ZIMEdge* other : iFace2->GetEdges())
        if (edge == other) return edge;
    return nullptr;
  }
  static ZIMVertex* BottomVertex(const ZIMEdge* iEdge) {
    ZIMVertex* start = iEdge->GetStartVertex();
    return start->GetMathPoint().GetZ() < kTolerance ? start : iEdge->GetEndVertex();
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMBody* _Solid;
  BodySnapshot _Snapshot;
  ZIMBody* _Creation;
  std::unique_ptr<ZIMRlmMacroTool> _MacroTool;
  std::unique_ptr<ZIMTopRibNuplet> _Section;
  std::unique_ptr<ZIMCircRib> _Ribbon;
  ZIMListPtrZIMFace _Caps;
  ZIMListPtrZIMFace _Sides;
};

TEST_F(CircRibTest, RollsOntoTheSameCircleAndRecordsThePlanarCapsWhereItStops) {
  ASSERT_EQ(_Sides.Size(), 2);
  ASSERT_EQ(_Caps.Size(), 2);
  ZIMFace* side = _Sides[1];
  ZIMFace* otherSide = _Sides[2];
  ZIMFace* bottom = _Caps[1]->GetBoundingBox().GetHigh().GetZ() < kTolerance ? _Caps[1] : _Caps[2];
  ZIMFace* top = bottom == _Caps[1] ? _Caps[2] : _Caps[1];
  ZIMEdge* seam = EdgeBetween(side, otherSide);
  ZIMEdge* rim = EdgeBetween(side, bottom);
  ASSERT_TRUE(seam && rim);
  ZIMVertex* corner = BottomVertex(seam);
  ASSERT_TRUE(corner == rim->GetStartVertex() || corner == rim->GetEndVertex());

  // Horizontal planes cut the cylinder along circles of radius 2.
  _Ribbon = std::make_unique<ZIMCircRib>(_MacroTool.get(), ZIMMathDirection(0, 0, 1));
  ZIMTopRibNuplet* section = SectionOn(side);
  EXPECT_NEAR(_Ribbon->CheckCircularity(corner, rim, side), 2, kTolerance);
  EXPECT_EQ(_Ribbon->CheckCircularity(corner, rim, bottom), 0);

  ZIMSupContact acrossSeam(corner, seam, nullptr, side, kContactOnBorder);
  int orientation = 0;
  EXPECT_TRUE(_Ribbon->IsNextRolling(1, section, 1, &acrossSeam, otherSide, false, orientation));
  // The two halves of one shell lie on opposite sides of the edge they share.
  EXPECT_EQ(orientation, -1);

  ZIMSupContact acrossRim(corner, rim, nullptr, side, kContactOnBorder);
  EXPECT_FALSE(_Ribbon->IsNextRolling(1, section, 1, &acrossRim, bottom, false, orientation));
  EXPECT_FALSE(_Ribbon->IsNextRolling(1, section, 1, &acrossSeam, top, false, orientation));
  // Another support is not judged, and nothing is recorded for it.
  EXPECT_FALSE(_Ribbon->IsNextRolling(1, section, 2, &acrossRim, bottom, false, orientation));

  ZIMListPtrZIMEdge edges;
  ZIMListPtrZIMFace faces;
  _Ribbon->GetNextSupports(corner, edges, faces);
  EXPECT_EQ(edges, (ZIMListPtrZIMEdge{rim, seam}));
  EXPECT_EQ(faces, (ZIMListPtrZIMFace{bottom, top}));

  // A contact that leaves through a vertex cannot be judged.
  ZIMSupContact atVertex(corner, corner, nullptr, side, kContactOnBorder);
  EXPECT_EQ(CodeOf([&] { _Ribbon->IsNextRolling(1, section, 1, &atVertex, otherSide, false, orientation); }), 0x20008u);
}

}  // namespace
