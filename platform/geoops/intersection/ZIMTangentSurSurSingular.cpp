/*
 * Finds the directions in which an intersection can leave a given pair of places, as steps in the
 * parameters of surface 1. Run compares the two normals: clearly different ones give the single
 * direction of their cross product, nearly parallel ones the flat directions of the contact
 * between the surfaces. The constructor only stores its input, so there are no tangents until Run
 * is called.
 */
#include "geoops/intersection/ZIMTangentSurSurSingular.h"

#include "base/ZIMError.h"
#include "base/fault_injection.h"
#include "geoops/intersection/surfaces/ZIMPairContact.h"
#include "math/constants.h"

ZIMTangentSurSurSingular::ZIMTangentSurSurSingular(const ZIMSurface* iSurface1, const ZIMSurParam& iParam1,
                                                   const ZIMSurface* iSurface2, const ZIMSurParam& iParam2)
    : _Surfaces{iSurface1, iSurface2}, _Params{iParam1, iParam2} {}

void ZIMTangentSurSurSingular::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  _Tangents.clear();
  const auto first = _Surfaces[0]->EvalNormal(_Params[0]), second = _Surfaces[1]->EvalNormal(_Params[1]);
  // Without a normal on either surface there is nothing to compare: the run ends with no tangent
  // and no error.
  if (!first || !second) return;
  if (!first->IsParallel(*second, ZIMHalfDegree)) {
    // The cross product of unit normals is as long as the sine of their angle, about 0.0087 at
    // half a degree, so it is normalized before it is turned into a parameter step.
    const ZIMMathVector2D tangent =
        ToSurfaceStep(_Surfaces[0]->Eval(_Params[0], 1), Cross(*first, *second).Normalized());
    // A zero step has no direction and is dropped, which keeps the promise of GetTangent.
    if (tangent.SquareNorm() > 0) _Tangents.push_back(tangent);
    return;
  }
  const ZIMSurfacePair pair(_Surfaces, {_Surfaces[0]->GetLimits(), _Surfaces[1]->GetLimits()});
  const ZIMPairContact contact(pair, MakePairPoint(_Params[0], _Params[1]));
  for (const ZIMMathVector2D& direction : contact.GetFlatDirections()) {
    const ZIMMarchVector lifted = contact.Lift(direction);
    // Only the first two components, the step on surface 1, are kept.
    _Tangents.emplace_back(lifted[0], lifted[1]);
  }
}

ZIMMathVector2D ZIMTangentSurSurSingular::GetTangent(int iIndex) const {
  if (iIndex < 0 || iIndex >= GetNumberOfTangents()) throw ZIMGeometricObjectsInternalError("There is no such tangent");
  return _Tangents[iIndex];
}

std::unique_ptr<ZIMTangentSurSurSingular> ZIMCreateTangentSurSurSingular(
    ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration*, const ZIMSurface* iSurface1, const ZIMSurParam& iParam1,
    const ZIMSurface* iSurface2, const ZIMSurParam& iParam2) {
  // The factory is required but not otherwise used. The object is returned without being run.
  if (!iFactory || !iSurface1 || !iSurface2) return nullptr;
  return std::make_unique<ZIMTangentSurSurSingular>(iSurface1, iParam1, iSurface2, iParam2);
}
