// A blend section that rolls between an edge and a face of the box [0, 100] x [0, 60] x [0, 40]: the edge y = 0,
// z = 40 and the face x = 0. Which connect it gets depends on the law and on the bumpers of the edge.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/connect/ZIMChordalFilletTool.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/connect/ZIMConstantFilletTool.h"
#include "support/body_checks.h"
#include "support/error_codes.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topops/body_builders.h"

namespace {

// Asks a two-support section for its connect when the first support is an edge and the second a
// face, and checks the error code and that no connect comes back. Scene drives the setup: it fills
// the macro tool with Set, takes the lazily built tool from GetTool, lets that tool create the
// section, then sets both supports before it hands the tool to the section. The law belongs to the
// test and travels as a raw pointer through macro tool and tool, so it must outlive the scene.
class EdgeFaceSection : public ZIMBlendNuplet {
 public:
  EdgeFaceSection() : ZIMBlendNuplet(2) {}
};

class EdgeFaceTool : public ZIMBlendTool {
 public:
  EdgeFaceTool(ZIMBlendMacroTool* iMacroTool, ZIMBody* iBody, const ZIMListPtrZIMBody& iBodies,
               const ZIMListPtrZIMDomain& iDomains, ZIMConnectTool* iLaw)
      : ZIMBlendTool(iMacroTool, iBody, iBodies, iDomains), _Law(iLaw) {}
  ZIMConnectTool* GetConnectTool() override { return _Law; }
  ZIMTopRibNuplet* CreateNuplet() override { return new EdgeFaceSection(); }

 private:
  ZIMConnectTool* _Law;
};

class EdgeFaceMacroTool : public ZIMBlendMacroTool {
 public:
  EdgeFaceMacroTool(ZIMSoftwareConfiguration* iConfig, ZIMConnectTool* iLaw) : ZIMBlendMacroTool(iConfig), _Law(iLaw) {}
  // The tool was given a pointer to this object, so it is destroyed here, while the object is
  // still whole.
  ~EdgeFaceMacroTool() override { _Tool.reset(); }
  int GetNbRollingSupp() const override { return 2; }
  int GetNbGuideSupp() const override { return 0; }
  int GetPosRolling(int iRank) const override { return iRank; }
  int GetPosGuide(int /*iRank*/) const override { return 0; }
  bool ShouldExtrapolShortRibbon() override { return true; }
  ZIMTopRibTool* GetTool(const ZIMListPtrZIMTopRibSupport& /*iSupports*/) override {
    // Built at the first call, because it needs the bodies and domains that Set provides; later
    // calls return the same tool, so the section is created by and attached to one tool.
    if (!_Tool)
      _Tool = std::make_unique<EdgeFaceTool>(this, GetCreationBody(), GetSupportBody(), GetSupportDomain(), _Law);
    return _Tool.get();
  }

 private:
  ZIMConnectTool* _Law;
  std::unique_ptr<EdgeFaceTool> _Tool;
};

struct Scene {
  explicit Scene(ZIMConnectTool* iLaw)
      : box(ZIMCreateBox(&factory, 100, 60, 40)), snapshot(box), macroTool(&config, iLaw) {
    ZIMListPtrZIMDomain domains;
    ZIMRawCollint orientations;
    for (int support = 0; support < 2; ++support) {
      bodies.Append(box);
      domains.Append(box->GetFirstShell());
      orientations.Append(1);
    }
    macroTool.Set(factory.CreateBody(), 2, &bodies, &domains, &orientations);
    section.reset(static_cast<EdgeFaceSection*>(macroTool.GetTool({})->CreateNuplet()));
    section->SetSupport(1, ZIMTopRibSupport(FindEdge(), 1, kSupportRolling, kSolAny));
    ZIMFace* side = FindFace(0, 30, 20);
    section->SetSupport(
        2, ZIMTopRibSupport(side, box->GetFirstShell()->GetCellOrientation(side), kSupportRolling, kSolAny));
    section->SetTool(macroTool.GetTool({}));
  }
  ~Scene() {
    // The section goes first, so that the comparison also covers whatever its destruction does to
    // the box.
    section.reset();
    EXPECT_TRUE(snapshot.IsUnchanged());
  }
  ZIMEdge* FindEdge() const {
    // The point is the middle of the wanted edge; the box's edges run along the axes, so no other
    // edge's bounding box contains it.
    for (ZIMEdge* edge : box->GetEdges())
      if (edge->GetBoundingBox().IsContaining(ZIMMathPoint(50, 0, 40), factory.GetResolution())) return edge;
    return nullptr;
  }
  ZIMFace* FindFace(double iX, double iY, double iZ) const {
    for (ZIMFace* face : box->GetFaces())
      if (face->GetBoundingBox().IsContaining(ZIMMathPoint(iX, iY, iZ), factory.GetResolution())) return face;
    return nullptr;
  }

  // Members are initialised in this order: the box needs the factory, the snapshot the box, the
  // macro tool the configuration.
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* box;
  BodySnapshot snapshot;
  ZIMListPtrZIMBody bodies;
  EdgeFaceMacroTool macroTool;
  std::unique_ptr<EdgeFaceSection> section;
};

}  // namespace

// An edge without its two bumper faces gives no connect to a fillet law; a chordal law has no edge-and-face connect at
// all, and says so whatever the bumpers.
TEST(BlendSectionOnEdgeAndFace, TheLawAndTheBumpersDecideTheConnect) {
  ZIMConstantFilletTool constant(10);
  ZIMChordalFilletTool chordal(10);
  struct Row {
    ZIMConnectTool* law;
    unsigned code;
  };
  for (const Row& row : {Row{&constant, 0}, Row{&chordal, kCodeBadRadius}}) {
    Scene scene(row.law);
    ASSERT_TRUE(scene.section->GetSupp(1)->HasSuppCell());
    std::unique_ptr<ZIMConnect> connect;
    // If the call throws, the assignment is skipped and connect stays null, which is what the next
    // check expects of both rows.
    EXPECT_EQ(CodeOf([&] { connect = scene.section->CreateOpConnect(kForward); }), row.code);
    EXPECT_FALSE(connect);
  }
}
