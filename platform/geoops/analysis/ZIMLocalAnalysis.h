#pragma once

#include <memory>

#include "geoops/operands.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMMathVector2D.h"

/// The curvature of a curve at a point.
class ZIMLocalAnalysis1D {
 public:
  ZIMLocalAnalysis1D(const ZIMCurve* iCurve, const ZIMCrvParam& iParam);

  void SetParam(const ZIMCrvParam& iParam);
  /// Never negative; 0 where the curve has no tangent.
  double GetCurvature() const { return _Curvature.Norm(); }
  /// The unit vector towards the centre of curvature; the null vector on a straight part.
  ZIMMathVector GetMainNormal() const;

 private:
  const ZIMCurve* _Curve;
  ZIMMathVector _Curvature;
};

/// The tangent plane and the curvatures of a surface at a point.
class ZIMLocalAnalysis2D {
 public:
  ZIMLocalAnalysis2D(const ZIMSurface* iSurface, const ZIMSurParam& iParam);

  void SetParam(const ZIMSurParam& iParam);
  /// The (du, dv) whose image is the projection of the vector on the tangent plane; the shortest one at a pole.
  ZIMMathVector2D ProjectVector(const ZIMMathVector& iVector) const;
  /// The normal curvature, positive when the surface bends towards its natural normal; 0 for a direction without image.
  double GetCurvatureAlongDirection(const ZIMMathVector2D& iDirection) const;

 private:
  const ZIMSurface* _Surface;
  ZIMMathVector _DerivU;
  ZIMMathVector _DerivV;
  // The second fundamental form.
  double _BendUU = 0;
  double _BendUV = 0;
  double _BendVV = 0;
};

/// Null for a null curve.
std::unique_ptr<ZIMLocalAnalysis1D> ZIMCreateLocalAnalysis(const ZIMSoftwareConfiguration* iConfig,
                                                           const ZIMCurve* iCurve, const ZIMCrvParam& iParam);
