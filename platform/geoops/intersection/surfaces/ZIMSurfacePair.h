#pragma once

#include <array>
#include <optional>

#include "geometry/ZIMSurLimits.h"
#include "geometry/ZIMSurface.h"
#include "geoops/marching/ZIMCurveTracer.h"

/// A place on each of two surfaces: u1, v1, u2, v2.
using ZIMPairPoint = ZIMMarchVector;

inline ZIMPairPoint MakePairPoint(const ZIMSurParam& iOn1, const ZIMSurParam& iOn2) {
  return {iOn1[0], iOn1[1], iOn2[0], iOn2[1]};
}
/// iSurface is 0 or 1, here and wherever it picks one of a pair.
inline ZIMSurParam GetSurParam(const ZIMPairPoint& iPoint, int iSurface) {
  return {iPoint[2 * iSurface], iPoint[2 * iSurface + 1]};
}
inline void SetSurParam(ZIMPairPoint& ioPoint, int iSurface, const ZIMSurParam& iParam) {
  ioPoint[2 * iSurface] = iParam[0];
  ioPoint[2 * iSurface + 1] = iParam[1];
}

/// The step in (u, v) whose image is nearest to a vector of space. At a pole, the coordinate that is free stays.
ZIMMathVector2D ToSurfaceStep(const ZIMSurEvalLocal& iLocal, const ZIMMathVector& iVector);

/// Two surfaces with a box on each, and the three equations S1(u1, v1) = S2(u2, v2). The orientation of a node of
/// these equations is its signature.
class ZIMSurfacePair final : public ZIMMarchSystem {
 public:
  static constexpr int kNbUnknowns = 4;

  /// The boxes are cut down to the maximal limits.
  ZIMSurfacePair(const std::array<const ZIMSurface*, 2>& iSurfaces, const std::array<ZIMSurLimits, 2>& iBoxes);

  int GetNbUnknowns() const override { return kNbUnknowns; }
  bool Evaluate(const ZIMPairPoint& iPoint, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const override;

  /// The basic surface.
  const ZIMSurface& GetSurface(int iSurface) const { return *_Surfaces[iSurface]; }
  const ZIMSurLimits& GetBox(int iSurface) const { return _Boxes[iSurface]; }
  bool IsEmpty() const { return _Boxes[0].IsEmpty() || _Boxes[1].IsEmpty(); }
  /// Cuts the straight directions of both boxes down to what can reach that region of space.
  void ShrinkTo(const ZIMMathBox& iRegion);
  /// Cuts them down to what can reach the other surface.
  void ShrinkToEachOther();

  ZIMSurEvalLocal Eval(const ZIMPairPoint& iPoint, int iSurface, int iOrder) const {
    return _Surfaces[iSurface]->EvalAt(iPoint[2 * iSurface], iPoint[2 * iSurface + 1], iOrder);
  }
  ZIMMathPoint EvalPoint(const ZIMPairPoint& iPoint, int iSurface) const {
    return Eval(iPoint, iSurface, 0).GetPoint();
  }
  /// The distance between the two points.
  double GetGap(const ZIMPairPoint& iPoint) const { return EvalPoint(iPoint, 0).DistanceTo(EvalPoint(iPoint, 1)); }
  /// The image in space, on one surface, of a vector of the four parameters.
  ZIMMathVector GetVelocity(const ZIMPairPoint& iPoint, const ZIMMarchVector& iVector, int iSurface) const;

  /// Slides the place on one surface to the foot of iTarget, whatever the limits; false when it finds none.
  bool MoveToFoot(ZIMPairPoint& ioPoint, int iSurface, const ZIMMathPoint& iTarget) const;
  /// Slides the place on one surface under the place on the other, and answers the height of that above it.
  std::optional<double> MoveUnderOther(ZIMPairPoint& ioPoint, int iSurface) const;

  /// The boxes as a tracer's, with parameters that count as lengths.
  ZIMMarchSettings GetPlainSettings() const;
  /// The same with the metric and the longest step measured on the surfaces.
  ZIMMarchSettings MeasureSettings() const;

 private:
  std::array<const ZIMSurface*, 2> _Surfaces;
  std::array<ZIMSurLimits, 2> _Boxes;
};
