#pragma once

#include "geoops/analysis/ZIMCouplingRibbon.h"
#include "geoops/operands.h"

/// Two tracks on a surface end at different points A and B of a gapped edge. They are coupled when the edge lies on the
/// surface, within its gap, all the way from A to B.
class ZIMCouplingEdgeCrvSur : public ZIMCouplingRibbon {
 public:
  /// iStart and iEnd bound the edge; iCurveA and iCurveB are its p-curves on the two faces. Throws for null input.
  ZIMCouplingEdgeCrvSur(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, ZIMEdgeCurve* iEdgeCurve,
                        const ZIMPointOnEdgeCurve* iStart, const ZIMPointOnEdgeCurve* iEnd, const ZIMPCurve* iCurveA,
                        const ZIMPCurve* iCurveB, ZIMSurface* iSurface);

  /// The ends of the two tracks: each on the edge, on one of its p-curves, and on the surface.
  void SetInputData(const ZIMPointOnEdgeCurve* iPointA, const ZIMPCurve* iCurveA, const ZIMSurParam& iOnSurfaceA,
                    const ZIMPointOnEdgeCurve* iPointB, const ZIMPCurve* iCurveB, const ZIMSurParam& iOnSurfaceB);
  /// Tells that the faces are tangent along the edge. The test is the same either way.
  void SetTangentCase(bool) {}
  /// The gap of a vertex at A or B, which is allowed on top of that of the edge.
  void SetGapVertex(double iGap) { _VertexGap = iGap; }
  void Run() override;

  /// The stretch from A to B, made at the first call: an edge curve that holds the edge's curve, whose parameter it
  /// has, and a new p-curve on the surface. Null when not coupled.
  ZIMEdgeCurve* GetMergedCurve(ZIMPCurve*& oOnSurface);
  /// A new point on that curve, at the place of a point of the edge. Null when not coupled.
  ZIMPointOnEdgeCurve* GetCorrespondingPOEC(const ZIMPointOnEdgeCurve* iPoint);

 private:
  ZIMEdgeCurve* _EdgeCurve;
  ZIMSurface* _Surface;
  ZIMCrvLimits _EdgeLimits;
  ZIMCrvLimits _Stretch;
  ZIMSurParam _LowOnSurface;
  ZIMSurParam _HighOnSurface;
  double _VertexGap = 0;
  ZIMEdgeCurve* _Merged = nullptr;
  ZIMPCurve* _OnSurface = nullptr;
};
