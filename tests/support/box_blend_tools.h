#pragma once

// A blend macro tool, tool and section on two rolling supports with a constant fillet law of radius 10, for tests of
// the blend ribbon's sections on the box [0, 100] x [0, 60] x [0, 40]; the supports of that box's edge y = 0, z = 40;
// and the fixtures that set them up.

#include <gtest/gtest.h>

#include <memory>

#include "base/ZIMList.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/connect/ZIMConstantFilletTool.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMMathPoint.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topops/body_builders.h"

namespace box_blend {

constexpr double kRadius = 10;

class BoxSection : public ZIMBlendNuplet {
 public:
  BoxSection() : ZIMBlendNuplet(2) {}
  using ZIMBlendNuplet::GetGeoParamFromXParam;
  using ZIMBlendNuplet::GetXParamFromGeoParam;
};

class BoxTool : public ZIMBlendTool {
 public:
  using ZIMBlendTool::ZIMBlendTool;
  ZIMConnectTool* GetConnectTool() override { return &_Law; }
  ZIMTopRibNuplet* CreateNuplet() override { return new BoxSection(); }

 private:
  ZIMConstantFilletTool _Law{kRadius};
};

/// Two rolling supports, as the constant fillet has.
class BoxMacroTool : public ZIMBlendMacroTool {
 public:
  using ZIMBlendMacroTool::ZIMBlendMacroTool;
  ~BoxMacroTool() override { _Tool.reset(); }
  int GetNbRollingSupp() const override { return 2; }
  int GetNbGuideSupp() const override { return 0; }
  int GetPosRolling(int iRank) const override { return iRank; }
  int GetPosGuide(int /*iRank*/) const override { return 0; }
  bool ShouldExtrapolShortRibbon() override { return true; }
  ZIMTopRibTool* GetTool(const ZIMListPtrZIMTopRibSupport& /*iSupports*/) override {
    if (!_Tool) _Tool = std::make_unique<BoxTool>(this, GetCreationBody(), GetSupportBody(), GetSupportDomain());
    return _Tool.get();
  }

 private:
  std::unique_ptr<BoxTool> _Tool;
};

/// The box's shell as both supports of a convex edge: two bodies, two domains and two orientations +1.
inline void SetConvexSupports(ZIMBody* iBox, ZIMListPtrZIMBody& oBodies, ZIMListPtrZIMDomain& oDomains,
                              ZIMRawCollint& oOrientations) {
  for (int support = 0; support < 2; ++support) {
    oBodies.Append(iBox);
    oDomains.Append(iBox->GetFirstShell());
    oOrientations.Append(1);
  }
}

/// The face of the body whose box holds the point within the tolerance; null for none.
inline ZIMFace* FaceThrough(const ZIMBody* iBody, const ZIMMathPoint& iPoint, double iTolerance) {
  for (ZIMFace* face : iBody->GetFaces())
    if (face->GetBoundingBox().IsContaining(iPoint, iTolerance)) return face;
  return nullptr;
}

/// The face as a rolling support: the macro tool's orientation, +1 on the convex edge, restated about the face's
/// normal.
inline ZIMTopRibSupport RollingSupport(const ZIMBody* iBox, ZIMFace* iFace) {
  return ZIMTopRibSupport(iFace, iBox->GetFirstShell()->GetCellOrientation(iFace), kSupportRolling, kSolAny);
}

/// The box, and its shell as both supports of the convex edge between the top and the front, for a macro tool that a
/// test sets on them. Each test leaves the box as it found it.
class BoxEdgeTest : public testing::Test {
 protected:
  BoxEdgeTest() : _Box(ZIMCreateBox(&_Factory, 100, 60, 40)), _Snapshot(_Box) {
    _CreationBody = _Factory.CreateBody();
    SetConvexSupports(_Box, _Bodies, _Domains, _Orientations);
  }
  ~BoxEdgeTest() override { EXPECT_TRUE(_Snapshot.IsUnchanged()); }

  ZIMFace* FindFace(double iX, double iY, double iZ) const {
    return FaceThrough(_Box, ZIMMathPoint(iX, iY, iZ), _Factory.GetResolution());
  }
  ZIMFace* Top() const { return FindFace(50, 30, 40); }
  ZIMFace* Front() const { return FindFace(50, 0, 20); }
  ZIMTopRibSupport Support(ZIMFace* iFace) const { return RollingSupport(_Box, iFace); }

  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
  ZIMBody* _Box;
  BodySnapshot _Snapshot;
  ZIMBody* _CreationBody = nullptr;
  ZIMListPtrZIMBody _Bodies;
  ZIMListPtrZIMDomain _Domains;
  ZIMRawCollint _Orientations;
};

/// The blend macro tool on the box's edge, and a section of its tool on the top and the front, which the test owns.
class BoxSectionTest : public BoxEdgeTest {
 protected:
  BoxSectionTest() : _MacroTool(&_Config) {
    _MacroTool.Set(_CreationBody, 2, &_Bodies, &_Domains, &_Orientations);
    _Section = static_cast<BoxSection*>(_MacroTool.GetTool({})->CreateNuplet());
    _Section->SetSupport(1, Support(Top()));
    _Section->SetSupport(2, Support(Front()));
    _Section->SetTool(_MacroTool.GetTool({}));
  }
  ~BoxSectionTest() override { delete _Section; }

  BoxMacroTool _MacroTool;
  BoxSection* _Section = nullptr;
};

}  // namespace box_blend
