// The geometry of an intersection section: one edge curve that is the track on both supports.

#include "ribbon/intersection/ZIMIntRibGeoNuplet.h"

#include "geometry/ZIMEdgeCurve.h"
#include "topology/ZIMEdge.h"

namespace {

// Tracks count from 0 here, while the supports of a section count from 1: support 2 passed as a
// track throws instead of reading past the end of _References.
void RequireTrack(int iTrack) {
  if (iTrack != 0 && iTrack != 1) ThrowInternalError(kCodeBadSupportIndex);
}

void RequireEnd(int iEnd) {
  if (!IsADirection(iEnd)) ThrowInternalError(kCodeImpossibleState);
}

}  // namespace

// Fields are copied one by one, so a new field must be added here too. The pointers are shared
// with the model, while the end parameters are held by value and can then change in one geometry
// without touching the other.
ZIMIntRibGeoNuplet::ZIMIntRibGeoNuplet(const ZIMIntRibGeoNuplet* iModel) : ZIMTopRibGeoNuplet(iModel) {
  // The base has reported a null model.
  if (!iModel) return;
  _Factory = iModel->_Factory;
  _LeftSurface = iModel->_LeftSurface;
  _RightSurface = iModel->_RightSurface;
  _LeftSurfaceOrientation = iModel->_LeftSurfaceOrientation;
  _RightSurfaceOrientation = iModel->_RightSurfaceOrientation;
  _EdgeCurve = iModel->_EdgeCurve;
  _LeftMatterSide = iModel->_LeftMatterSide;
  _RightMatterSide = iModel->_RightMatterSide;
  _EndParams = iModel->_EndParams;
  _References = iModel->_References;
  _PropagationBeyondExtrRibCheck = iModel->_PropagationBeyondExtrRibCheck;
  _TangentDesignInfo = iModel->_TangentDesignInfo;
}

ZIMIntRibGeoNuplet::~ZIMIntRibGeoNuplet() = default;

// Tracks

ZIMGeometry* ZIMIntRibGeoNuplet::GetTrack(int iTrack) {
  RequireTrack(iTrack);
  return _EdgeCurve;
}

// Both tracks are the same curve, so setting either one replaces the other as well.
void ZIMIntRibGeoNuplet::SetTrack(int /*iTrack*/, ZIMGeometry* iGeometry) {
  ZIM_RETURN_IF_NULL(iGeometry);
  ZIMEdgeCurve* curve = ZIMCast<ZIMEdgeCurve>(iGeometry);
  if (!curve) ThrowInternalError(kCodeBadSupportIndex);
  _EdgeCurve = curve;
}

ZIMPCurve* ZIMIntRibGeoNuplet::GetReference(int iTrack) {
  RequireTrack(iTrack);
  return _References[static_cast<std::size_t>(iTrack)];
}

void ZIMIntRibGeoNuplet::SetReference(int iTrack, ZIMPCurve* iCurve) {
  RequireTrack(iTrack);
  ZIM_RETURN_IF_NULL(iCurve);
  _References[static_cast<std::size_t>(iTrack)] = iCurve;
}

const ZIMCrvParam* ZIMIntRibGeoNuplet::GetEndParam(int /*iTrack*/, int iEnd) {
  RequireEnd(iEnd);
  const std::optional<ZIMCrvParam>& param = _EndParams[iEnd];
  // The pointer leads into this object: it must not outlive it, and a later SetEndParam at the
  // same end changes the value it shows.
  return param ? &*param : nullptr;
}

void ZIMIntRibGeoNuplet::SetEndParam(int iEnd, const ZIMCrvParam& iParam) {
  RequireEnd(iEnd);
  _EndParams[iEnd] = iParam;
}

int ZIMIntRibGeoNuplet::GetSide(int iTrack) {
  RequireTrack(iTrack);
  return iTrack == 0 ? _LeftMatterSide : _RightMatterSide;
}

// The edge curve and the surfaces

void ZIMIntRibGeoNuplet::SetGeoFactory(ZIMGeoFactory* iFactory) {
  ZIM_RETURN_IF_NULL(iFactory);
  _Factory = iFactory;
}

void ZIMIntRibGeoNuplet::SetLeftSurface(ZIMSurface* iSurface) {
  ZIM_RETURN_IF_NULL(iSurface);
  _LeftSurface = iSurface;
}

void ZIMIntRibGeoNuplet::SetRightSurface(ZIMSurface* iSurface) {
  ZIM_RETURN_IF_NULL(iSurface);
  _RightSurface = iSurface;
}

void ZIMIntRibGeoNuplet::SetEdgeCurve(ZIMEdgeCurve* iCurve) {
  ZIM_RETURN_IF_NULL(iCurve);
  _EdgeCurve = iCurve;
}

bool ZIMIntRibGeoNuplet::IsContaining(ZIMCurve* iCurve, int* oOrientation) {
  if (!iCurve || !_EdgeCurve) ThrowRibbonInternalError();
  if (oOrientation) *oOrientation = 0;
  // The edge curve itself counts as contained with orientation +1, without being asked about
  // itself.
  if (iCurve == _EdgeCurve) {
    if (oOrientation) *oOrientation = 1;
    return true;
  }
  if (!_EdgeCurve->IsContaining(iCurve)) return false;
  // A positive orientation becomes 1 and any other -1, so callers can rely on the sign values
  // alone.
  if (oOrientation) *oOrientation = _EdgeCurve->GetOrientation(iCurve) > 0 ? 1 : -1;
  return true;
}

int ZIMIntRibGeoNuplet::GetRelativeOrientation(ZIMEdge* iEdge) {
  ZIM_RETURN_IF_NULL(iEdge, 0);
  short onCurve = 0;
  ZIMEdgeCurve* curve = iEdge->GetCurve(&onCurve);
  int containment = 0;
  // The returned bool can be ignored because an orientation of 0 already means not contained. An
  // edge without curve makes this call throw.
  IsContaining(curve, &containment);
  if (containment == 0) return 0;
  const short common = GetCommonTrackOrientation();
  // An edge that runs against its curve, or a ribbon that runs against the common direction, turns the answer.
  const bool isReversed = (onCurve == 1 && common == -1) || (onCurve == -1 && common == 1);
  // Two reversals cancel: with onCurve -1 and common -1 the containment is kept. With onCurve -1
  // and common 1, a containment of 1 becomes -1. A common orientation of 0 turns nothing.
  return isReversed ? -containment : containment;
}
