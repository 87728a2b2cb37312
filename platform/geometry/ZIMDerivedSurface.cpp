/*
 * Answers normals, inversion and iso-curve queries by passing them to one basic surface, whose
 * parameters are used unchanged, and keeps beside it the supports the surface was built on. Limits
 * live in the basic surface alone, so changing them here changes that object, after which the edit
 * is noted for this one as well. CanBeBuiltOn states the conditions on both parts, and Read
 * applies it to what it restores.
 */
#include "geometry/ZIMDerivedSurface.h"

#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMQRXStream.h"
#include "geometry/shape_edits.h"

namespace {

constexpr int kLeastSupports = 2;
constexpr int kMostSupports = 3;

}  // namespace

// Checks nothing itself, so the arguments should already satisfy CanBeBuiltOn; the forwarding
// methods dereference the basic surface without a null test.
ZIMDerivedSurface::ZIMDerivedSurface(ZIMGeoFactory* iFactory, ZIMSurface* iBasic,
                                     std::vector<ZIMSurfaceSupport> iSupports)
    : ZIMSurface(iFactory), _Basic(iBasic), _Supports(std::move(iSupports)) {}

bool ZIMDerivedSurface::CanBeBuiltOn(const ZIMSurface* iBasic, const std::vector<ZIMSurfaceSupport>& iSupports) {
  // Refusing a derived basic surface keeps the chain one link deep, which lets
  // ZIMEvaluatingSurface stop after a single step.
  if (!iBasic || iBasic->IsATypeOf(kDerivedSurfaceType)) return false;
  for (const ZIMSurfaceSupport& support : iSupports) {
    if ((!support.surface && !support.curve) || support.orientation < -1 || support.orientation > 1) return false;
  }
  // An empty list passes the loop and is turned down here, as are one support or four.
  return std::ssize(iSupports) >= kLeastSupports && std::ssize(iSupports) <= kMostSupports;
}

const ZIMSurfaceSupport& ZIMDerivedSurface::GetSupport(int iIndex) const {
  if (iIndex < 0 || iIndex >= GetNbSupports())
    throw ZIMGeometricObjectsInternalError("The surface has no such support.");
  return _Supports[iIndex];
}

ZIMGeometry* ZIMDerivedSurface::GetSupportElement(int iIndex) const {
  const ZIMSurfaceSupport& support = GetSupport(iIndex);
  // A track has both a surface and a p-curve, and the surface wins; the curve is returned only for
  // an edge support.
  if (support.surface) return support.surface;
  return support.curve;
}

std::optional<ZIMMathDirection> ZIMDerivedSurface::EvalNormal(const ZIMSurParam& iParam) const {
  return _Basic->EvalNormal(iParam);
}

std::vector<ZIMSurParam> ZIMDerivedSurface::GetParams(const ZIMMathPoint& iPoint) const {
  return _Basic->GetParams(iPoint);
}

std::optional<ZIMSurParam> ZIMDerivedSurface::InvertNear(const ZIMMathPoint& iPoint, const ZIMSurParam& iNear) const {
  return _Basic->InvertNear(iPoint, iNear);
}

std::optional<ZIMMathCircle> ZIMDerivedSurface::GetIsoCircle(ZIMIsoDirection iDirection,
                                                             const ZIMSurParam& iParam) const {
  return _Basic->GetIsoCircle(iDirection, iParam);
}

std::optional<ZIMMathLine> ZIMDerivedSurface::GetIsoLine(ZIMIsoDirection iDirection, const ZIMSurParam& iParam) const {
  return _Basic->GetIsoLine(iDirection, iParam);
}

void ZIMDerivedSurface::SetLimits(const ZIMSurLimits& iLimits) {
  _Basic->SetLimits(iLimits);
  ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kRelinked);
}

bool ZIMDerivedSurface::Extend(const ZIMSurLimits& iLimits) {
  const ZIMSurLimits limits = GetLimits(), maxLimits = GetMaxLimits();
  const bool isReached = _Basic->Extend(iLimits);
  // The result alone can't tell whether to note an edit: an extension that falls short returns
  // false yet may have grown the limits, and one already covered may change nothing.
  if (GetLimits() != limits || GetMaxLimits() != maxLimits) ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kRelinked);
  return isReached;
}

void ZIMDerivedSurface::VisitUsed(const ZIMGeometryVisitor& iVisit) const {
  iVisit(_Basic);
  for (const ZIMSurfaceSupport& support : _Supports) {
    iVisit(support.surface);
    iVisit(support.curve);
  }
}

std::vector<ZIMSurfaceSupport> ZIMDerivedSurface::GetSupportImages(const ZIMImages& iImages) const {
  std::vector<ZIMSurfaceSupport> images;
  for (const ZIMSurfaceSupport& support : _Supports) {
    // Order and orientation are kept, so a support index means the same on the copy.
    images.push_back({iImages(support.surface), support.orientation, iImages(support.curve)});
  }
  return images;
}

void ZIMDerivedSurface::Write(ZIMQRXStream& ioStream) const {
  ioStream.WriteLink(_Basic);
  ioStream.PutInt(GetNbSupports());
  for (const ZIMSurfaceSupport& support : _Supports) {
    ioStream.WriteLink(support.surface);
    ioStream.PutInt(support.orientation);
    ioStream.WriteLink(support.curve);
  }
}

void ZIMDerivedSurface::Read(ZIMQRXStream& ioStream) {
  _Basic = ioStream.ReadLink<ZIMSurface>();
  _Supports.resize(ioStream.TakeInt(kLeastSupports, kMostSupports));
  for (ZIMSurfaceSupport& support : _Supports) {
    // Braces evaluate their items from left to right, which matches the order in Write: surface,
    // orientation, curve.
    support = {ioStream.ReadLooseLink<ZIMSurface>(), static_cast<short>(ioStream.TakeInt(-1, 1)),
               ioStream.ReadLooseLink<ZIMCurve>()};
  }
  ZIMQRXStream::Require(CanBeBuiltOn(_Basic, _Supports));
}
