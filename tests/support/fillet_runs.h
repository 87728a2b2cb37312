#pragma once

// Picking an edge or a face of a test body, filleting one edge through the public fillet, and running with the ribbons'
// checks on.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "frame/ZIMDynFillet.h"
#include "frame/ZIMRibInit.h"
#include "frame/ZIMTopRibObject.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMMathPoint.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topops/ZIMFilletRadius.h"
#include "topops/body_builders.h"

/// The ribbons' checks on for the life of the object, and the traces of a channel too when one is given; the trace
/// stream is written into a string meanwhile.
class RibbonChecksOn {
 public:
  explicit RibbonChecksOn(std::optional<int> iTraceChannel = std::nullopt)
      : _Sink(ZIMQRXOutput::GetOut().GetSink()), _Check(ZIMTopRibObject::GetCheckOption()), _Channel(iTraceChannel) {
    ZIMQRXOutput::GetOut().SetSink(&_Text);
    ZIMTopRibObject::SetCheckOption(1);
    if (_Channel) ZIMTopRibObject::SetTraceOption(*_Channel, true);
  }
  RibbonChecksOn(const RibbonChecksOn&) = delete;
  RibbonChecksOn& operator=(const RibbonChecksOn&) = delete;
  ~RibbonChecksOn() {
    if (_Channel) ZIMTopRibObject::SetTraceOption(*_Channel, false);
    ZIMTopRibObject::SetCheckOption(_Check);
    ZIMQRXOutput::GetOut().SetSink(_Sink);
  }
  std::string GetText() const { return _Text.str(); }

 private:
  std::ostringstream _Text;
  std::ostream* _Sink;
  int _Check;
  std::optional<int> _Channel;
};

/// The first edge of the body whose box holds the point within 1e-3; null for none.
inline ZIMEdge* EdgeAt(const ZIMBody* iBody, const ZIMMathPoint& iPoint) {
  for (ZIMEdge* edge : iBody->GetEdges()) {
    if (edge->GetBoundingBox().IsContaining(iPoint, 1e-3)) return edge;
  }
  return nullptr;
}

/// The edge of the body between the two points, either way round, within the tolerance; null for none.
inline ZIMEdge* EdgeBetween(const ZIMBody* iBody, const ZIMMathPoint& iA, const ZIMMathPoint& iB, double iTolerance) {
  for (ZIMEdge* edge : iBody->GetEdges()) {
    const ZIMMathPoint start = edge->GetStartVertex()->GetMathPoint();
    const ZIMMathPoint end = edge->GetEndVertex()->GetMathPoint();
    if ((start.DistanceTo(iA) < iTolerance && end.DistanceTo(iB) < iTolerance) ||
        (start.DistanceTo(iB) < iTolerance && end.DistanceTo(iA) < iTolerance))
      return edge;
  }
  return nullptr;
}

/// The first radius of the initialisation's ribbon; 0 when it has none.
inline double RadiusOf(ZIMRibInit* iInit) {
  ZIMListPtrZIMFilletRadius radii;
  iInit->GetRibbon()->GetRadii(radii);
  return radii.IsEmpty() ? 0. : radii.First()->GetRadius();
}

/// The first face of the body that has edges and all of whose vertices pass the test; null for none.
inline ZIMFace* FaceWhere(const ZIMBody* iBody, const std::function<bool(const ZIMMathPoint&)>& iTest) {
  for (ZIMFace* face : iBody->GetFaces()) {
    ZIMListPtrZIMEdge edges;
    ZIMTopTools::GetAllEdges(face, edges);
    bool all = !edges.IsEmpty();
    for (ZIMEdge* edge : edges)
      all = all && iTest(edge->GetStartVertex()->GetMathPoint()) && iTest(edge->GetEndVertex()->GetMathPoint());
    if (all) return face;
  }
  return nullptr;
}

/// The fillet of one edge with the given radius and ribbon options; null when the run threw (the failure is recorded).
inline ZIMBody* FilletOneEdge(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody,
                              ZIMEdge* iEdge, double iRadius, const std::function<void(ZIMBlendParams&)>& iOptions = {},
                              ZIMTopOpPrevisualization iPrevisu = ZIMTopOpPrevisualization::kOff,
                              const std::function<void(ZIMDynFillet&)>& iSetUp = {}) {
  ZIMSoftwareConfiguration* config = const_cast<ZIMSoftwareConfiguration*>(iConfig);
  std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(iFactory, ZIMTopData(config), iBody);
  ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{iEdge}, {ZIMDynFilletRadius(iRadius)});
  if (iOptions) iOptions(ribbon.GetParams());
  fillet->Append(&ribbon);
  fillet->SetPrevisu(iPrevisu);
  if (iSetUp) iSetUp(*fillet);
  try {
    EXPECT_EQ(fillet->Run(), 0);
  } catch (const ZIMError& error) {
    ADD_FAILURE() << "the fillet threw " << error.GetMsgId() << " (" << error.what() << ")";
    return nullptr;
  }
  return fillet->GetResult();
}

/// The one face of the body that lies on a fillet surface; null when there is none. A second one is a failure.
inline ZIMFace* OnlyFilletFace(const ZIMBody* iBody) {
  ZIMFace* blend = nullptr;
  for (ZIMFace* face : iBody->GetFaces()) {
    if (ZIMCast<ZIMFilletSurface>(face->GetSurface())) {
      EXPECT_FALSE(blend) << "a second fillet face";
      blend = face;
    }
  }
  return blend;
}

/// The cylinder of the face's constant-radius fillet surface, with the given radius; null, after the failure, when
/// it is not one.
inline const ZIMCylinder* FilletCylinder(const ZIMFace* iBlend, double iRadius) {
  const auto* filletSurface = ZIMCast<ZIMFilletSurface>(iBlend->GetSurface());
  if (!filletSurface) {
    ADD_FAILURE() << "not on a fillet surface";
    return nullptr;
  }
  EXPECT_TRUE(filletSurface->IsConstantRadius());
  const auto* cylinder = ZIMCast<ZIMCylinder>(filletSurface->GetBasicSurface());
  if (!cylinder) {
    ADD_FAILURE() << "the fillet surface is not on a cylinder";
    return nullptr;
  }
  EXPECT_NEAR(cylinder->GetRadius(), iRadius, 1e-9);
  return cylinder;
}

/// The box [0, 100] x [0, 60] x [0, 40] in a factory of its own, which must be unchanged at the end.
class BoxFilletTest : public testing::Test {
 protected:
  BoxFilletTest() : _Box(ZIMCreateBox(&_Factory, 100, 60, 40)), _BoxSnapshot(_Box) {}
  ~BoxFilletTest() override { EXPECT_TRUE(_BoxSnapshot.IsUnchanged()); }

  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
  ZIMBody* _Box;
  BodySnapshot _BoxSnapshot;
};
