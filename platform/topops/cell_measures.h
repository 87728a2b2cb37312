#pragma once

// Measures and queries on cells. They make no body.

#include <memory>

#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMSurParam.h"
#include "math/ZIMMathVector.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/topology_types.h"

/// Lengths along an edge.
class ZIMDynMassProperties1DOnEdge {
 public:
  explicit ZIMDynMassProperties1DOnEdge(const ZIMEdge* iEdge) : _Edge(iEdge) {}

  double GetLength() const;
  /// Between two parameters of its curve; negative downwards.
  double GetLength(const ZIMCrvParam& iFrom, const ZIMCrvParam& iTo) const;

 private:
  const ZIMEdge* _Edge;
};

/// Null for an edge that is null or has no curve.
std::unique_ptr<ZIMDynMassProperties1DOnEdge> ZIMDynCreateMassProperties1DOnEdge(const ZIMTopData& iData,
                                                                                 const ZIMEdge* iEdge);
inline std::unique_ptr<ZIMDynMassProperties1DOnEdge> ZIMDynCreateMassProperties3D(const ZIMTopData& iData,
                                                                                  const ZIMEdge* iEdge) {
  return ZIMDynCreateMassProperties1DOnEdge(iData, iEdge);
}

/// The face's normal curvature at the vertex in a direction, positive when it bends towards iReference; 0 for a null
/// direction. iThrough is the face, or an edge at the vertex. Throws "TopOpIntBadTopology" when the vertex is not on
/// it.
double GetCurvatureOfFace(const ZIMSoftwareConfiguration* iConfig, const ZIMFace* iFace, const ZIMCell* iThrough,
                          const ZIMVertex* iVertex, const ZIMMathVector& iAlong, const ZIMMathVector& iReference);

/// Where a parameter stands against a face.
class ZIMPositionPtFaceOperator {
 public:
  ZIMPositionPtFaceOperator(const ZIMSurParam& iParam, const ZIMFace* iFace) : _Param(iParam), _Face(iFace) {}

  void SetParam(const ZIMSurParam& iParam) { _Param = iParam; }
  void Run();
  /// kPositionInside, kPositionOutside, or kPositionOnFaceBorder on the border.
  int GetPosition() const { return _Position; }

 private:
  ZIMSurParam _Param;
  const ZIMFace* _Face;
  int _Position = kPositionOutside;
};

/// Null for a null face.
std::unique_ptr<ZIMPositionPtFaceOperator> ZIMCreatePositionPtFaceOperator(ZIMGeoFactory* iFactory,
                                                                           const ZIMSurParam& iParam,
                                                                           const ZIMFace* iFace);

/// The gaps along the edges of a body, for traces. Each is measured when it is asked for.
class ZIMComputeGap {
 public:
  /// The mode in which an edge's gap is the largest distance between its traces on two of its faces, as GetGap gives
  /// it: the only one that is measured.
  static constexpr int kEdgeTracesMode = 1;

  explicit ZIMComputeGap(const ZIMBody* iBody) : _Body(iBody) {}

  void SetCells(const ZIMListPtrZIMCell&) {}
  void SetMode(int) {}
  void Run() {}
  /// The largest distance between the edge's traces on two of its faces.
  double GetGap(const ZIMEdge* iEdge) const;

 private:
  const ZIMBody* _Body;
};

std::unique_ptr<ZIMComputeGap> ZIMCreateComputeGap(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                   const ZIMBody* iBody);

/// How well the faces of one edge meet, for traces.
class ZIMCheckAttribute {
 public:
  ZIMCheckAttribute(const ZIMEdge* iEdge, const ZIMBody* iBody);

  double GetMaxGap() const { return _MaxGap; }
  /// Between the tangent planes, in radians.
  double GetMaxAngle() const { return _MaxAngle; }

  /// What counts as a defect: by default a gap above the resolution, and no angle.
  void SetGapTolerance(double iTolerance) { _GapTolerance = iTolerance; }
  void SetAngleTolerance(double iTolerance) { _AngleTolerance = iTolerance; }
  int GetNumberOfDefects() const { return (_MaxGap > _GapTolerance) + (_MaxAngle > _AngleTolerance); }

 private:
  double _MaxGap = 0;
  double _MaxAngle = 0;
  double _GapTolerance;
  double _AngleTolerance;
};

/// Null for a null edge.
std::unique_ptr<ZIMCheckAttribute> ZIMCreateCheckAttribute(const ZIMEdge* iEdge, const ZIMBody* iBody);
