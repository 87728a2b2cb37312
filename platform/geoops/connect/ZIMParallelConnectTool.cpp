/*
 * Evaluates a distance law along a guide, through an optional mapping, and builds the equation
 * system for a parallel. Evaluation and the check before building both take their law from
 * GetEvaluatedLaw, so a law given later through SetNonApproxLaw takes effect in both.
 */
#include "geoops/connect/ZIMParallelConnectTool.h"

#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMCurve.h"
#include "geoops/connect/ZIMTrackSystems.h"
#include "geoops/distance/ZIMDistanceTool.h"

// The side is read once, here; without a distance tool there is no distance law and the side is
// +1.
ZIMParallelConnectTool::ZIMParallelConnectTool(ZIMSoftwareConfiguration* iConfig, ZIMDistanceTool* iDistanceTool,
                                               ZIMLaw* iMapping)
    : _Config(iConfig),
      _DistanceTool(iDistanceTool),
      _Distance(iDistanceTool ? iDistanceTool->GetLaw() : nullptr),
      _Mapping(iMapping),
      _Side(iDistanceTool ? iDistanceTool->GetSide() : 1) {}

ZIMParallelConnectTool::ZIMParallelConnectTool(ZIMSoftwareConfiguration* iConfig, short iSide, ZIMLaw* iDistance,
                                               ZIMLaw* iMapping, bool iIsExactLaw)
    : _Config(iConfig),
      _Distance(iDistance),
      _Mapping(iMapping),
      _NonApproxLaw(iIsExactLaw ? iDistance : nullptr),
      _Side(iSide) {}

ZIMLaw* ZIMParallelConnectTool::GetEvaluatedLaw() const { return _NonApproxLaw ? _NonApproxLaw : _Distance; }

double ZIMParallelConnectTool::EvalDistance(double iGuideParam, double* oDerivative) const {
  const ZIMLaw* law = GetEvaluatedLaw();
  if (!law) throw ZIMGeometricObjectsInternalError("A parallel law has no distance.");
  const double mapped = _Mapping ? _Mapping->Eval(iGuideParam) : iGuideParam;
  if (oDerivative) {
    // Chain rule: with mapping(w) = 2w and law(t) = 3t, the derivative along the guide is 3 * 2 =
    // 6.
    const double mappingRate = _Mapping ? _Mapping->EvalFirstDeriv(iGuideParam) : 1;
    *oDerivative = law->EvalFirstDeriv(mapped) * mappingRate;
  }
  return law->Eval(mapped);
}

void ZIMParallelConnectTool::SetOriginCurveSupport(ZIMSurface* iSurface, short iOrientation) {
  _OriginSupport = iSurface;
  _OriginOrientation = iOrientation < 0 ? -1 : 1;
}

void ZIMParallelConnectTool::SetAttributes(ZIMBody* iBody, ZIMShell* iShell, ZIMWire* iWire, ZIMEdge* iEdge) {
  _Body = iBody;
  _Shell = iShell;
  _Wire = iWire;
  _Edge = iEdge;
}

std::unique_ptr<ZIMConnectTool> ZIMParallelConnectTool::Clone() const {
  // The copy takes the pointers as they are, so the clone refers to the same laws, distance tool
  // and cells, which must outlive both.
  return std::make_unique<ZIMParallelConnectTool>(*this);
}

std::unique_ptr<ZIMSectionSystem> ZIMParallelConnectTool::CreateSystem(std::vector<ZIMConnectInput> iInputs) const {
  if (iInputs.size() != 2 || !GetEvaluatedLaw()) return nullptr;
  // The guide must be a plain curve: an input that carries an edge curve is refused.
  if (!iInputs[0].GetCurve() || iInputs[0].GetEdge().curve || !iInputs[1].GetSurface()) return nullptr;
  return std::make_unique<ZIMParallelSystem>(std::move(iInputs), *this);
}
