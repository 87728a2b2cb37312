// The geometry of a support, and the limits within which a ribbon may work on it.

#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/extrapolation/surface_limits.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/extend_curve_limits.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

/// By how much a surface is extended when a contact lies on its very limit.
constexpr double kRatioBeyondContact = 0.2;

// Callers use the result without testing it: a cell of another kind ends in an internal error with
// the given code.
template <class Cell>
Cell* RequireKind(ZIMCell* iCell, unsigned iCode) {
  Cell* cell = ZIMCast<Cell>(iCell);
  if (!cell) ThrowInternalError(iCode);
  return cell;
}

// Reduces a product of orientations to 1, 0 or -1; a reversed support on a reversed face gives 1.
short SignOf(int iValue) { return static_cast<short>((iValue > 0) - (iValue < 0)); }

/// The point of that side of the box that is level with the parameter.
ZIMSurParam ProjectOnSide(const ZIMSurParam& iParam, const ZIMSurLimits& iBox, ZIMSurSides iSide) {
  // Expects exactly one side. Whatever is not one of the first three is treated as high V.
  switch (iSide) {
    case kLowU: return {iBox.GetLowU(), iParam.GetParamV()};
    case kHighU: return {iBox.GetHighU(), iParam.GetParamV()};
    case kLowV: return {iParam.GetParamU(), iBox.GetLowV()};
    default: return {iParam.GetParamU(), iBox.GetHighV()};
  }
}

/// What is left of a closed surface on the other side of its seam.
ZIMSurLimits MoveAcrossSeam(const ZIMSurLimits& iLimits, const ZIMSurLimits& iMax, ZIMSurSides iSide) {
  // Only the direction of the side changes. With U limits 0 to 4 on a surface that spans 0 to 10,
  // kLowU gives 4 to 10; with limits 4 to 10, kHighU gives 0 to 4.
  double lowU, lowV, highU, highV;
  iLimits.GetExtremities(lowU, lowV, highU, highV);
  switch (iSide) {
    case kLowU: return {highU, lowV, iMax.GetHighU(), highV};
    case kHighU: return {iMax.GetLowU(), lowV, lowU, highV};
    case kLowV: return {lowU, highV, highU, iMax.GetHighV()};
    default: return {lowU, iMax.GetLowV(), highU, lowV};
  }
}

// Widens the limits of the copied support until they hold the contact. It fails only when the
// model has no surface.
bool ReachContactOnFace(const ZIMTopRibSupport& iModel, const ZIMSupContact& iContact,
                        ZIMSoftwareConfiguration* iConfig, ZIMTopRibSupport& ioSupport) {
  ZIMFace* face = nullptr;
  ZIMSurface* surface = nullptr;
  short orientation = 0;
  ZIMSurLimits limits;
  iModel.GetGeometry(0.0, iConfig, face, surface, orientation, limits);
  ZIM_RETURN_IF_NULL(surface, false);

  ZIMSurParam contact;
  iContact.GetSurParam(iConfig, face, contact);
  const ZIMSurLimits maxLimits = surface->GetMaxLimits();
  bool mustExtend = false;
  for (const ZIMSurSides side : {kLowU, kHighU, kLowV, kHighV}) {
    // A contact lies on a maximum limit when moving it onto that side gives no distinct point. At
    // a corner this can hold for two sides, and each is then handled in its own way.
    if (surface->AreDistinct(ProjectOnSide(contact, maxLimits, side), contact)) continue;
    // In a closed direction the support continues beyond the seam, so its limits move there. In an
    // open one there is nothing beyond the limit, and the surface itself has to grow.
    if (side & (kLowU | kHighU) ? surface->IsClosedInU() : surface->IsClosedInV()) {
      limits = MoveAcrossSeam(limits, maxLimits, side);
      ioSupport.SetSolType(kSolAny);
    } else {
      mustExtend = true;
    }
  }
  // This comes after the loop because moving across a seam replaces the limits, which must hold
  // the contact when they are stored.
  limits.AddInside(contact);
  ioSupport.SetExtension(limits);

  if (mustExtend) {
    // Only the surface grows; the support keeps its limits.
    ZIMSurLimits extended;
    ZIMExtandSurLimits(iConfig, limits, maxLimits, kRatioBeyondContact, extended, surface, kExtendAllSides, true);
    if (ZIMTopRibObject::GetTraceOption())
      Trace("vdkvdk : ZIMTopRibSupport : passage ds ZIMExtandSurLimits ds le Create");
  }
  return true;
}

// The counterpart for an edge: the limits are widened to the contact, with no treatment of seams
// or of the curve's own ends.
void ReachContactOnEdge(const ZIMTopRibSupport& iModel, const ZIMSupContact& iContact,
                        ZIMSoftwareConfiguration* iConfig, ZIMTopRibSupport& ioSupport) {
  ZIMEdge* edge = nullptr;
  ZIMEdgeCurve* curve = nullptr;
  short orientation = 0;
  ZIMCrvLimits limits;
  iModel.GetGeometry(iConfig, edge, curve, orientation, 0.0, limits);

  ZIMCrvParam contact;
  iContact.GetCrvParam(edge, contact);
  limits.AddInside(contact);
  ioSupport.SetExtension(limits);
}

}  // namespace

// Works on a clone, so the model keeps its limits. A model that is no face is treated as an edge,
// and a vertex therefore ends in an internal error when its geometry is read.
std::unique_ptr<ZIMTopRibSupport> ZIMTopRibSupport::Create(const ZIMTopRibSupport* iModel,
                                                           const ZIMSupContact* iContact,
                                                           ZIMSoftwareConfiguration* iConfig) {
  ZIM_RETURN_IF_NULL(iModel && iContact, nullptr);
  std::unique_ptr<ZIMTopRibSupport> support = iModel->Clone();
  if (iModel->GetDimension() != kFaceDimension)
    ReachContactOnEdge(*iModel, *iContact, iConfig, *support);
  else if (!ReachContactOnFace(*iModel, *iContact, iConfig, *support))
    return nullptr;
  return support;
}

void ZIMTopRibSupport::GetGeometry(ZIMSoftwareConfiguration* iConfig, ZIMEdge*& oEdge, ZIMEdgeCurve*& oCurve,
                                   short& oOrientation, double iRatio, ZIMCrvLimits& oLimits, bool iExtrapolate,
                                   const double* iFirstRatio, const double* iSecondRatio) const {
  // Cleared first, so that the caller does not keep an old curve if the cell turns out to be no
  // edge.
  oCurve = nullptr;
  oEdge = RequireKind<ZIMEdge>(_Cell, kCodeBadArgument);
  oCurve = oEdge->GetCurve();
  oOrientation = SignOf(_Orientation * oEdge->GetOrientation());
  ZIM_RETURN_IF_NULL(oCurve);

  // An extension set on the support takes precedence over the limits of the edge.
  const ZIMCrvLimits limits = GetCrvExtension() ? *GetCrvExtension() : oEdge->GetLimits();
  // The two ratios follow the direction of the support, while the limits follow the curve. With
  // ratios 0.1 and 0.3 on a reversed support, the curve gets 0.3 first. Only the local pointers
  // are swapped.
  if (oOrientation <= 0) std::swap(iFirstRatio, iSecondRatio);
  ZIMExtandCrvLimits(iConfig, limits, oCurve->GetMaxLimits(), iRatio, oLimits, iExtrapolate ? oCurve : nullptr,
                     iFirstRatio, iSecondRatio);
}

// Gives the face, its surface and the working limits, which may first be widened to hold a
// parameter and then grown by a ratio. oFaceBox receives the face's own limits even if the support
// has an extension.
void ZIMTopRibSupport::GetGeometry(double iRatio, ZIMSoftwareConfiguration* iConfig, ZIMFace*& oFace,
                                   ZIMSurface*& oSurface, short& oOrientation, ZIMSurLimits& oLimits, bool iExtrapolate,
                                   ZIMSurLimits* oFaceBox, const ZIMSurParam* iParamToContain, int* oCrossed) const {
  oSurface = nullptr;
  oFace = RequireKind<ZIMFace>(_Cell, kCodeBadArgument);
  oSurface = oFace->GetSurface();
  oOrientation = SignOf(_Orientation * oFace->GetOrientation());

  // The face's limits are read once, for its box and for the working limits.
  const ZIMSurLimits* faceLimits = nullptr;
  if (oFaceBox) {
    faceLimits = oFace->GetLimits();
    ZIM_RETURN_IF_NULL(faceLimits);
    *oFaceBox = *faceLimits;
  }
  ZIM_RETURN_IF_NULL(oSurface);
  ZIMGeoFactory* factory = Required(oSurface->GetContainer());
  const ZIMSurLimits* working = GetSurExtension() ? GetSurExtension() : faceLimits ? faceLimits : oFace->GetLimits();
  ZIM_RETURN_IF_NULL(working);

  ZIMSurLimits limits = *working;
  // Without a parameter to hold and without a positive ratio, the limits are returned as they are
  // and the valid box is not computed.
  if (iParamToContain || iRatio > 0) {
    const bool passesConfig =
        HasLevel(ZIMQRXVersionLevel_GetSurfaceValidMaxBoxWithConfig, iConfig, "ZIMTopRibSupport::GetGeometry");
    ZIMSurLimits validBox;
    GetSurfaceValidMaxBox(factory, oSurface, ZIMSurParam(0.5, 0.5, limits), validBox, passesConfig ? iConfig : nullptr);
    // Done before the growth below, so that the ratio applies to limits that already take the
    // parameter into account. oCrossed is handed on only in this case.
    if (iParamToContain) ExtendSurLimitsToParam(iParamToContain, oCrossed, working, &validBox, oSurface, &limits);
    if (iRatio > 0) {
      // The limits still grow when _DoNotExtendSurface is set; the flag only withholds the request
      // to extend the surface with them.
      ZIMExtandSurLimits(iConfig, limits, validBox, iRatio, oLimits, oSurface, kExtendAllSides,
                         iExtrapolate && !_DoNotExtendSurface);
      return;
    }
  }
  oLimits = limits;
}

void ZIMTopRibSupport::GetGeometry(ZIMVertex*& oVertex, ZIMMacroPoint*& oPoint) const {
  oPoint = nullptr;
  oVertex = RequireKind<ZIMVertex>(_Cell, kCodeBadArgument);
  oPoint = oVertex->GetMacroPoint();
}

bool ZIMTopRibSupport::IsInfinite() const {
  const ZIMFace* face = ZIMCast<ZIMFace>(GetSuppCell());
  return face && face->IsInfinite();
}

void ZIMTopRibSupport::SetExtension(const ZIMSurLimits& iLimits) {
  const ZIMSurLimits limits = iLimits;  // They may be the present extension.
  SetExtension();
  // Called for its check alone: limits of a surface may be stored only on a support whose cell is
  // a face.
  RequireKind<ZIMFace>(GetSuppCell(), kCodeImpossibleState);
  _Extension = limits;
}

void ZIMTopRibSupport::SetExtension(const ZIMCrvLimits& iLimits) {
  // Copied for the same reason as in the overload for surfaces: the argument may refer to the
  // extension that is about to be replaced.
  const ZIMCrvLimits limits = iLimits;
  SetExtension();
  RequireKind<ZIMEdge>(GetSuppCell(), kCodeImpossibleState);
  _Extension = limits;
}

// The dimension tells the caller which kind of limits to expect, as the setters accept surface
// limits only on a face and curve limits only on an edge.
const ZIMTopRibSupport::Extension& ZIMTopRibSupport::GetExtension(int& oDimension) const {
  oDimension = GetDimension();
  return _Extension;
}

// Has no effect on a support that is no face. Afterwards GetGeometry no longer asks for the
// surface to be extended, whatever its caller wants.
void ZIMTopRibSupport::ExtendSurfaceOnReducedLimits() {
  if (ZIMCast<ZIMFace>(_Cell)) _ExtendsOnReducedLimits = _DoNotExtendSurface = true;
}

void ZIMTopRibSupport::ExtrapolUpToMaxLimits() {
  const ZIMFace* face = ZIMCast<ZIMFace>(GetSuppCell());
  if (!face) return;
  ZIM_RETURN_IF_NULL(face->GetSurface());
  // From here on GetGeometry starts from the full extent of the surface instead of the face's
  // limits. The flag below keeps the surface from being extended any further.
  _Extension = face->GetSurface()->GetMaxLimits();
  _DoNotExtendSurface = true;
}
