/*
 * Forwards each request to an implementation object, so that callers need only the front class and
 * not the healing code behind it. The factory function builds both objects from the same factory
 * and data, and the body goes only to the implementation.
 */
#include "frame/ZIMTopFlexibleBRep.h"

#include <utility>

#include "healing/operators/ZIMTopFlexibleBRepImp.h"

std::unique_ptr<ZIMTopFlexibleBRep> ZIMCreateFlexibleBRepOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                                  ZIMBody* iBody) {
  return std::make_unique<ZIMTopFlexibleBRep>(iFactory, iData,
                                              std::make_unique<ZIMTopFlexibleBRepImp>(iFactory, iData, iBody));
}

// The front takes over the implementation, which therefore lives as long as it does.
ZIMTopFlexibleBRep::ZIMTopFlexibleBRep(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                       std::unique_ptr<ZIMTopFlexibleBRepImp> iImplementation)
    : ZIMTopOperatorFront(iFactory, iData, std::move(iImplementation)) {}

ZIMTopFlexibleBRepImp& ZIMTopFlexibleBRep::Imp() const {
  // The unchecked cast relies on the constructor, whose parameter admits only a
  // ZIMTopFlexibleBRepImp.
  return static_cast<ZIMTopFlexibleBRepImp&>(GetImplementation());
}

void ZIMTopFlexibleBRep::ReplaceWith(ZIMSurface* iOld, ZIMSurface* iNew) { Imp().ReplaceWith(iOld, iNew); }

void ZIMTopFlexibleBRep::ReplaceWith(ZIMFace* iFace, ZIMSurface* iSurface) { Imp().ReplaceWith(iFace, iSurface); }

void ZIMTopFlexibleBRep::SetTargetPoint(ZIMVertex* iVertex, const ZIMMathPoint& iTarget) {
  Imp().SetTargetPoint(iVertex, iTarget);
}

void ZIMTopFlexibleBRep::SetResCurve(ZIMEdge* iEdge, ZIMCurve* iCurve) { Imp().SetResCurve(iEdge, iCurve); }

void ZIMTopFlexibleBRep::SetFreezeOff() { Imp().SetFreezeOff(); }

void ZIMTopFlexibleBRep::Set3DSketcherMode() { Imp().Set3DSketcherMode(); }

void ZIMTopFlexibleBRep::FreezeInputBody() { Imp().FreezeInputBody(); }
