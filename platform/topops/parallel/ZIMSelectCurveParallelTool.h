#pragma once

#include "geometry/ZIMCrvLimits.h"
#include "topology/ZIMTopData.h"
#include "topology/topology_types.h"

class ZIMDistanceTool;

/// Tells which curve a parallel offsets along an edge of its wire, and over which face of the support shell.
///
/// The curve is the edge's own, or its p-curve on the face under it; the face is the one on the parallel's side when
/// the edge runs along a border of two faces. It refers to its inputs without owning them; the factory and the data
/// are not kept.
class ZIMSelectCurveParallelTool {
 public:
  ZIMSelectCurveParallelTool(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iWire, ZIMBody* iShell,
                             ZIMDistanceTool* iDistanceTool);

  /// The curve to offset along the edge, its orientation on the edge, and its limits there; the face under it on the
  /// parallel's side and that face's side in the shell. The face is null (and its side 0) when the edge lies on no
  /// face of the shell. False, with nothing set, without an edge or a curve.
  bool GetSupports(ZIMEdge* iEdge, ZIMCurve*& oCurve, short& oSense, ZIMCrvLimits& oLimits, ZIMFace*& oFace,
                   short& oSurfaceInShell) const;
  /// The first two answers of GetSupports.
  bool GetCurve(ZIMEdge* iEdge, ZIMCurve*& oCurve, short& oSense) const;

 private:
  ZIMBody* _Wire;
  ZIMBody* _Shell;
  ZIMDistanceTool* _DistanceTool;
};
