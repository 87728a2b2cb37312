/*
 * Copies a body to another position by cloning everything it stands on, with moved images supplied
 * for the geometry that holds coordinates. A depth-first walk visits each object after those it
 * uses and hands it to the clone manager, either with an image made here or with null. Running the
 * manager then yields the copy. The limits, knots, weights and radii are carried over unchanged,
 * so the parameters stored elsewhere in the body still fit; this works only because the motion is
 * rigid.
 */
#include <unordered_set>

#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMCircle.h"
#include "geometry/ZIMCloneManager.h"
#include "geometry/ZIMCone.h"
#include "geometry/ZIMCreationScope.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEllipse.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMNurbsCurve.h"
#include "geometry/ZIMNurbsSurface.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMSphere.h"
#include "geometry/ZIMTabulatedCylinder.h"
#include "geometry/ZIMTorus.h"
#include "topology/ZIMBody.h"
#include "topops/body_builders.h"
#include "topops/builders/builder_input.h"

namespace {

/// Only a few objects hold coordinates; the rest are parameters on those. So a body is moved by cloning it with a
/// moved image, of the same parametrisation, imposed on each of these.
class Mover {
 public:
  Mover(ZIMGeoFactory* iFactory, const ZIMMathTransformation& iMotion)
      : _Factory(iFactory), _Motion(iMotion), _Cloner(iFactory) {}

  template <class T>
  T* Move(T* iObject) {
    // May be entered again while a visit is under way, for the profile of a tabulated cylinder.
    // The manager then runs on what has been added so far, and once more at the end for the rest.
    Visit(iObject);
    _Cloner.Run();
    return _Cloner.ReadImage(iObject);
  }

 private:
  /// From the bottom up, so that what an object stands on has its image first.
  void Visit(ZIMGeometry* iObject) {
    // Marked before the descent, so an object reached by several paths is added once. A curve used
    // by two faces gets one image, and the copies of the faces share it as the originals do.
    if (!_Visited.insert(iObject).second) return;
    iObject->VisitUsed([this](ZIMGeometry* iUsed) { Visit(iUsed); });
    _Cloner.Add(iObject, CreateImage(iObject));
  }

  /// Null for an object that holds no coordinates.
  ZIMGeometry* CreateImage(ZIMGeometry* iObject) {
    if (const auto* point = ZIMCast<ZIMCartesianPoint>(iObject)) {
      return _Factory->CreateCartesianPoint(_Motion * point->GetMathPoint());
    }
    if (const auto* curve = ZIMCast<ZIMCurve>(iObject)) return WithLimitsOf(curve, CreateCurveImage(curve));
    if (const auto* surface = ZIMCast<ZIMSurface>(iObject)) return WithLimitsOf(surface, CreateSurfaceImage(surface));
    return nullptr;
  }

  // Images may be created on their full or default range, so the original's limits are put on
  // afterwards. Null passes through, for kinds that get no image here.
  template <class T>
  static T* WithLimitsOf(const T* iOriginal, T* ioImage) {
    if (ioImage) ioImage->SetLimits(iOriginal->GetLimits());
    return ioImage;
  }

  ZIMCurve* CreateCurveImage(const ZIMCurve* iCurve) {
    if (const auto* line = ZIMCast<ZIMLine>(iCurve)) {
      // A rigid motion keeps the direction's length, so a parameter on the line stays at the same
      // distance from the origin.
      return _Factory->CreateLine(_Motion * line->GetOrigin(), Moved(line->GetDirection()));
    }
    if (const auto* conic = ZIMCast<ZIMConic>(iCurve)) {
      // Only the frame moves. The radii are copied as they are, which would be wrong under a
      // motion that scales.
      const ZIMConic::Definition definition{Moved(ZIMFrame::From(conic->GetPlane())), conic->GetMajorRadius(),
                                            conic->GetMinorRadius(), conic->GetMaxLimits()};
      if (conic->IsATypeOf(kCircleType)) return _Factory->Make<ZIMCircle>(definition);
      return _Factory->Make<ZIMEllipse>(definition);
    }
    if (const auto* spline = ZIMCast<ZIMNurbsCurve>(iCurve)) {
      const ZIMSpline3D data = spline->GetDefinition();
      // Moving the poles moves the whole spline, and with the same knots and weights each
      // parameter still gives the corresponding point.
      return _Factory->CreateNurbsCurve(data.knots, Moved(data.poles), data.weights);
    }
    return nullptr;
  }

  ZIMSurface* CreateSurfaceImage(const ZIMSurface* iSurface) {
    if (const auto* plane = ZIMCast<ZIMPlane>(iSurface)) return _Factory->Make<ZIMPlane>(Moved(plane->GetFrame()));
    // The lookup may yield a surface other than the one passed in. Only a surface that is itself
    // revolved is handled here, and a null result fails the comparison too.
    if (const ZIMRevolvedSurface* revolved = ZIMRevolvedSurface::From(iSurface); revolved == iSurface) {
      // The meridian is passed on unchanged, as it is described relative to the frame.
      const ZIMRevolvedSurface::Definition definition{Moved(revolved->GetFrame()), revolved->GetMeridian(),
                                                      revolved->GetMaxLimits()};
      if (iSurface->IsATypeOf(kCylinderType)) return _Factory->Make<ZIMCylinder>(definition);
      if (iSurface->IsATypeOf(kConeType)) return _Factory->Make<ZIMCone>(definition);
      if (iSurface->IsATypeOf(kSphereType)) return _Factory->Make<ZIMSphere>(definition);
      // What is left once cylinder, cone and sphere are ruled out.
      return _Factory->Make<ZIMTorus>(definition);
    }
    if (const auto* spline = ZIMCast<ZIMNurbsSurface>(iSurface)) {
      const ZIMSplineSurfaceData data = spline->GetDefinition();
      return _Factory->CreateNurbsSurface(data.knotsU, data.knotsV, Moved(data.poles), data.weights);
    }
    if (const auto* swept = ZIMCast<ZIMTabulatedCylinder>(iSurface)) {
      // The new surface needs the moved profile at once, not when the walk ends, hence the nested
      // Move. It can run early because the walk adds whatever an object uses before the object
      // itself.
      return _Factory->Make<ZIMTabulatedCylinder>(Move(swept->GetProfile()), Moved(swept->GetDirection()),
                                                  swept->GetLimits());
    }
    return nullptr;
  }

  ZIMMathDirection Moved(const ZIMMathDirection& iDirection) const {
    // Goes through a vector, not a point, so that the motion turns it without shifting it.
    return ZIMMathDirection(_Motion * ZIMMathVector(iDirection));
  }

  ZIMFrame Moved(const ZIMFrame& iFrame) const {
    return {_Motion * iFrame.origin, _Motion * iFrame.x, _Motion * iFrame.y, _Motion * iFrame.z};
  }

  // Takes the points by value, so the original's poles are not altered.
  std::vector<ZIMMathPoint> Moved(std::vector<ZIMMathPoint> iPoints) const {
    for (ZIMMathPoint& point : iPoints) point = _Motion * point;
    return iPoints;
  }

  ZIMGeoFactory* _Factory;
  // Held by reference, so the transformation must outlive the mover.
  const ZIMMathTransformation& _Motion;
  ZIMCloneManager _Cloner;
  std::unordered_set<const ZIMGeometry*> _Visited;
};

}  // namespace

ZIMBody* ZIMCreatePlacedCopy(ZIMBody* iBody, const ZIMMathTransformation& iMotion) {
  RequireInput(iBody && !iBody->IsRemoved(), "There is no body to place.");
  RequireInput(iMotion.IsRigid() && IsValidPoint(iMotion * ZIMMathPoint()),
               "A body can only be turned and moved, and must stay within the model.");
  ZIMCreationScope scope(iBody->GetFactory());
  ZIMBody* copy = Mover(iBody->GetFactory(), iMotion).Move(iBody);
  copy->Completed(true, "ZIMCreatePlacedCopy");
  // Comes last, so that a copy is kept only if neither the cloning nor the completion has thrown.
  scope.Keep();
  return copy;
}
