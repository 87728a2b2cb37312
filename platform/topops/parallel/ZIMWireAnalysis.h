#pragma once

#include "topology/topology_types.h"

class ZIMLaw;
class ZIMSelectCurveParallelTool;

/// Where a wire turns: the corners between its edges, and the tangent-continuous runs between corners.
///
/// A vertex is a corner when the tangents of its two edges make an angle above the one asked; with a law of distances,
/// also when that angle times the law's distance there exceeds the resolution. It refers to its inputs without owning
/// them.
class ZIMWireAnalysis {
 public:
  /// The law may be null.
  explicit ZIMWireAnalysis(ZIMWire* iWire, ZIMLaw* iLaw = nullptr);

  /// A vertex whose two edges meet within the angle asked is not a corner even with a law.
  void AcceptSmoothVertices(bool iAccept) { _AcceptSmoothVertices = iAccept; }
  /// The distances against which the angles are weighed; not owned.
  void SetCircleTreatmentOn(ZIMLaw* iLaw) { _Law = iLaw; }
  /// The tool that selects the curve of each edge; not owned. The tangents are read on the edges' own curves, which
  /// are the ones that it selects.
  void SetSelectTool(ZIMSelectCurveParallelTool* iTool) { _SelectTool = iTool; }

  /// A new body of the factory with one wire per tangent-continuous run, in wire order, sharing the edges. A closed
  /// wire keeps its first edge first.
  ZIMBody* SplitWireToG1Wires(ZIMGeoFactory* iFactory, double iAngle) const;
  /// Whether no inner vertex of the wire is a corner; the closing vertex of a closed wire does not count.
  bool IsG1(double iAngle) const;

 private:
  /// Whether the vertex between edges iPosition and iPosition + 1 (from 1; the closing vertex for the last) is a
  /// corner.
  bool IsCorner(int iPosition, double iAngle) const;

  ZIMWire* _Wire;
  ZIMLaw* _Law;
  ZIMSelectCurveParallelTool* _SelectTool = nullptr;
  bool _AcceptSmoothVertices = false;
};
