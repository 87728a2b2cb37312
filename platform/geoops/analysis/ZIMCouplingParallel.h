#pragma once

#include <optional>
#include <vector>

#include "geoops/analysis/ZIMCouplingRibbon.h"
#include "geoops/operands.h"

class ZIMDistanceTool;
class ZIMParallelConnectTool;

/// Bridges two parallels that miss each other across a gapped edge: they are coupled when the edge curve itself lies
/// at the parallel distance from a guide, in the guide's normal planes, within the gap of the edge, from the end of
/// one parallel to the start of the other. The bridge is then that stretch of the edge curve.
///
/// The guides, the edge curve, its points and p-curves are only referred to; the points that the operator makes are
/// created in the factory when they are asked for, and belong to the caller.
class ZIMCouplingParallel : public ZIMCouplingRibbon {
 public:
  /// The parallel of guide A ends at the point iEdgePointA of the edge, on the face of iPCurveA; that of guide B
  /// starts at iEdgePointB, on the face of iPCurveB. iPointA and iPointB, when given, end the piece of guide A and
  /// start that of guide B. The test is in space, so the p-curves, the sense of the guides along the edge and the
  /// faces being tangent change nothing in it. Throws for a null guide or edge curve.
  ZIMCouplingParallel(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, ZIMCurve* iGuideA,
                      ZIMPointOnEdgeCurve* iPointA, ZIMCurve* iGuideB, ZIMPointOnEdgeCurve* iPointB,
                      ZIMEdgeCurve* iEdgeCurve, ZIMPointOnEdgeCurve* iEdgePointA, ZIMPCurve* iPCurveA,
                      ZIMPointOnEdgeCurve* iEdgePointB, ZIMPCurve* iPCurveB, short iGuideSense = 1,
                      bool iIsTangent = false);
  /// One guide, whose parallel runs along an edge that SetLimitsInCouplingParallel gives. Throws for a null guide.
  ZIMCouplingParallel(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, ZIMCurve* iGuide);
  ZIMCouplingParallel(const ZIMCouplingParallel&) = delete;
  ZIMCouplingParallel& operator=(const ZIMCouplingParallel&) = delete;

  // Settings, before Run

  /// The piece of a guide that may be used: the first call is for guide A, the second for guide B. iOrientation is
  /// that of the guide in its wire; iExtension, a length, how far the piece may be prolonged at each end.
  void SetInputLimitsInfo(ZIMPointOnEdgeCurve* iStart, ZIMPointOnEdgeCurve* iEnd, short iOrientation,
                          double iExtension = 0);
  /// The edge curve and the stretch of it that may be coupled. SetLimitsInCouplingParallel calls it.
  void SetEdgeLimits(ZIMEdgeCurve* iEdgeCurve, ZIMPointOnEdgeCurve* iLow, ZIMPointOnEdgeCurve* iHigh);
  /// How the bridge is laid on the faces: only 0 exists, the edge curve as it is.
  void SetPosageMode(int) {}
  /// The face under the guide. The side of the parallel needs no test: the parallels on both faces reached the edge.
  void SetGuideSupport(ZIMSurface*, short /*iOrientation*/, const ZIMSurLimits&) {}
  /// The distance tool, whose law gives the distance; the gap to allow (0: that of the edge curve); another guide,
  /// with its orientation and limits, that the parallel may follow along the edge; the section law, whose distance
  /// and mapping take precedence over the distance tool's law. The faces, as the side, need no test.
  void SetParallelInfo(ZIMDistanceTool* iDistanceTool, ZIMSurface* iSurfaceA = nullptr, ZIMSurface* iSurfaceB = nullptr,
                       double iGap = 0, ZIMCurve* iGuide = nullptr, short iGuideOrientation = 1,
                       const ZIMCrvLimits& iGuideLimits = {}, ZIMSurface* iReference = nullptr,
                       short iReferenceOrientation = 1, const ZIMSurLimits& iReferenceLimits = {},
                       ZIMParallelConnectTool* iLaw = nullptr);
  /// Whether a point of the edge may end the bridge: it lies at the parallel distance from the guide, within the gap,
  /// in the guide's normal plane (its side is not tested, as for the whole bridge).
  bool DecideGoodPOEC(ZIMPointOnEdgeCurve* iPoint);

  void Run() override;

  // Results, when coupled

  /// The edge curve, on which the bridge runs, and two new points on it at the ends of the bridge, made at the first
  /// call. Null, and null points, when not coupled.
  ZIMEdgeCurve* GetEdgeCurve(ZIMPointOnEdgeCurve*& oStart, ZIMPointOnEdgeCurve*& oEnd);
  /// The parameters on the guide of the sections at the two ends of the bridge.
  ZIMCrvParam GetStartGuideParam() const { return _GuideParams[0]; }
  ZIMCrvParam GetEndGuideParam() const { return _GuideParams[1]; }
  /// The bridge starts where the first parallel ends, so that the two join there.
  bool IsStartCoupled() const { return _IsStartCoupled; }

 private:
  struct Guide {
    ZIMCurve* curve = nullptr;
    ZIMCrvLimits limits;
    short orientation = 1;
    double extension = 0;
  };

  ZIMGeoFactory* _Factory;
  std::vector<Guide> _Guides;
  int _NbLimitsGiven = 0;
  ZIMEdgeCurve* _EdgeCurve = nullptr;
  ZIMCrvLimits _EdgeLimits;
  ZIMPointOnEdgeCurve* _EdgePoints[2] = {nullptr, nullptr};
  ZIMDistanceTool* _DistanceTool = nullptr;
  ZIMParallelConnectTool* _Law = nullptr;
  double _Gap = 0;
  ZIMCrvLimits _Stretch;
  ZIMCrvParam _GuideParams[2];
  bool _IsStartCoupled = false;
  ZIMPointOnEdgeCurve* _BridgeEnds[2] = {nullptr, nullptr};

  double GetTolerance() const;
  /// The distance of the parallel at a parameter of a guide.
  double GetDistance(const ZIMCrvParam& iParam) const;
  /// The point lies at the parallel distance from some guide, in its normal plane; oParam is the guide's parameter.
  bool IsOnParallel(const ZIMMathPoint& iPoint, int& oGuide, ZIMCrvParam& oParam) const;
};

/// Gives the coupling its edge curve, and limits it to the stretch that faces the guides: the feet on the edge curve
/// of the guides' ends. The points made for it are appended to oCreatedPoints; the caller removes them after the
/// coupling.
void SetLimitsInCouplingParallel(ZIMGeoFactory* iFactory, ZIMCurve* iGuideA, ZIMCurve* iGuideB,
                                 ZIMEdgeCurve* iEdgeCurve, ZIMCouplingParallel* ioCoupling,
                                 std::vector<ZIMPointOnEdgeCurve*>& oCreatedPoints);
