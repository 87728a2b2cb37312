#pragma once

// A family of intersection ribbons on two bodies: each section lies on one face of each, and its track is where their
// surfaces meet. It stands in for the relimitation, whose sections derive from the intersection section.

#include <memory>
#include <stdexcept>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "ribbon/intersection/ZIMIntRibGeoNuplet.h"
#include "ribbon/intersection/ZIMIntRibNuplet.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"

/// A section that takes the edges its faces share for where they meet, as the neutral draft's do.
class SimpleSection : public ZIMIntRibNuplet {
 public:
  SimpleSection() { _HasSimpleSections = true; }
};

class IntersectionTool : public ZIMTopRibTool {
 public:
  IntersectionTool(ZIMTopRibMacroTool* iMacroTool, ZIMBody* iBody, const ZIMListPtrZIMBody& iSupportBodies,
                   const ZIMListPtrZIMDomain& iDomains, bool iMakesSimpleSections)
      : ZIMTopRibTool(iMacroTool, iBody, iSupportBodies, iDomains), _MakesSimpleSections(iMakesSimpleSections) {}
  ZIMTopRibNuplet* CreateNuplet() override {
    return _MakesSimpleSections ? new SimpleSection() : new ZIMIntRibNuplet();
  }
  using ZIMTopRibTool::CreateNuplet;
  ZIMTopRibGeoNuplet* CloneGeoNuplet(ZIMTopRibGeoNuplet* iGeoNuplet) override {
    return new ZIMIntRibGeoNuplet(dynamic_cast<const ZIMIntRibGeoNuplet*>(iGeoNuplet));
  }

 private:
  bool _MakesSimpleSections;
};

class IntersectionMacroTool : public ZIMTopRibMacroTool {
 public:
  using ZIMTopRibMacroTool::ZIMTopRibMacroTool;
  int GetNbRollingSupp() const override { return 2; }
  int GetNbGuideSupp() const override { return 0; }
  int GetPosRolling(int iRank) const override { return iRank; }
  int GetPosGuide(int /*iRank*/) const override { return 0; }
  ZIMTopRibTool* GetTool(const ZIMListPtrZIMTopRibSupport& /*iSupports*/) override {
    if (_Tools.empty())
      _Tools.push_back(std::make_unique<IntersectionTool>(this, GetCreationBody(), GetSupportBody(), GetSupportDomain(),
                                                          _MakesSimpleSections));
    return _Tools.front().get();
  }
  /// Before the first section is made.
  void SetSimpleSections() { _MakesSimpleSections = true; }

 private:
  bool _MakesSimpleSections = false;
};

/// Two bodies and the family's macro tool on them. Support 1 lies on the first body, support 2 on the second. The
/// creation body is the scene's own, and is removed with it.
class IntersectionScene {
 public:
  IntersectionScene(ZIMBody* iFirst, ZIMBody* iSecond)
      : _CreationBody(iFirst->GetFactory()->CreateBody()),
        _MacroTool(std::make_unique<IntersectionMacroTool>(&_Config)) {
    _Bodies.Append(iFirst);
    _Bodies.Append(iSecond);
    ZIMListPtrZIMDomain domains;
    ZIMRawCollint orientations;
    for (ZIMBody* body : _Bodies) {
      domains.Append(body->GetFirstShell());
      orientations.Append(1);
    }
    _MacroTool->Set(_CreationBody, 2, &_Bodies, &domains, &orientations);
  }
  IntersectionScene(const IntersectionScene&) = delete;
  IntersectionScene& operator=(const IntersectionScene&) = delete;
  ~IntersectionScene() {
    _MacroTool.reset();
    _CreationBody->GetFactory()->Remove(_CreationBody, ZIMRemoveMode::kWithDependencies);
  }

  IntersectionMacroTool* GetMacroTool() const { return _MacroTool.get(); }
  ZIMBody* GetCreationBody() const { return _CreationBody; }

  /// The face of that body that holds the point; throws when there is not exactly one.
  ZIMFace* FindFace(int iBody, const ZIMMathPoint& iPoint) const {
    ZIMFace* found = nullptr;
    for (ZIMFace* face : _Bodies[iBody]->GetFaces()) {
      if (!face->GetBoundingBox().IsContaining(iPoint, 1e-3) || face->GetSurface()->GetParams(iPoint).empty()) continue;
      if (found) throw std::runtime_error("Two faces hold the point");
      found = face;
    }
    if (!found) throw std::runtime_error("No face holds the point");
    return found;
  }

  /// A section on the two faces, with its tool; the supports have the given orientations, and are undecided.
  ZIMIntRibNuplet* MakeSection(ZIMFace* iFirst, int iFirstOrientation, ZIMFace* iSecond, int iSecondOrientation) {
    ZIMTopRibSupport first(iFirst, iFirstOrientation, kSupportRolling, kSolAny);
    ZIMTopRibSupport second(iSecond, iSecondOrientation, kSupportRolling, kSolAny);
    ZIMListPtrZIMTopRibSupport supports;
    supports.Append(&first);
    supports.Append(&second);
    ZIMTopRibTool* tool = _MacroTool->GetTool(supports);
    auto* section = dynamic_cast<ZIMIntRibNuplet*>(tool->CreateNuplet(supports));
    section->SetTool(tool);
    return section;
  }

 private:
  ZIMSoftwareConfiguration _Config;
  ZIMListPtrZIMBody _Bodies;
  ZIMBody* _CreationBody;
  std::unique_ptr<IntersectionMacroTool> _MacroTool;
};
