#pragma once

// A blend macro tool, tool and section on two rolling supports with a constant fillet law of radius 10, for tests of
// the blend ribbon's sections on the box [0, 100] x [0, 60] x [0, 40]; and the supports of that box's edge.

#include <memory>

#include "base/ZIMList.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "geoops/connect/ZIMConstantFilletTool.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMMathPoint.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"

namespace box_blend {

constexpr double kRadius = 10;

class BoxSection : public ZIMBlendNuplet {
 public:
  BoxSection() : ZIMBlendNuplet(2) {}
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

}  // namespace box_blend
