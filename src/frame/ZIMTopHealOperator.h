#pragma once

#include <memory>

#include "math/ZIMMathPoint.h"
#include "topops/ZIMExtTopOperator.h"

ZIM_DECLARE_LIST(ZIMSurface);
class ZIMTopHealOpeImp;

/// Closes the gaps of a shell by recomputing its edges and vertices; no surface is deformed. A cell that cannot be
/// healed keeps its geometry, and the run does not fail for it: ask for the residual gaps.
///
/// Set the modes, then add the cells, `Run` once and take `GetResult`, a new body that shares the untouched cells with
/// the input. Conflicting options raise "TopOpIntInvalidInput". Delete the operator before removing its input.
class ZIMTopHealOperator final : public ZIMTopOperatorFront {
 public:
  ZIMTopHealOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                     std::unique_ptr<ZIMTopHealOpeImp> iImplementation);

  // Modes

  /// Finds the cells to heal in the whole shell. It excludes scar cells.
  void SetGlobalHealing();
  /// Leaves the result modifiable.
  void SetFreezeOff();
  void FreezeInputBody();
  /// Smaller gaps are left alone. A value below the resolution, which is the default, raises.
  void SetEdgeGapTriggerValue(double iGap);
  /// Checked likewise, and without effect on the run.
  void SetVertexGapTriggerValue(double iGap);
  /// A healed free border keeps its p-curves on surfaces outside the shell. It excludes the flexible mode.
  void KeepForeignPCurvesOfBorderEdges();
  void SetNoHealForFreeBorders();
  /// In a global healing, no vertex is healed for its own gap.
  void SetHealEdgesOnly();
  /// Heals sharp edges at the release levels that heal only smooth ones, and lets the edges next to a scar follow it.
  void SetSharpAndSmoothMode();
  /// For imported bodies: the edges of flattened faces stay. It needs `SetNoHealForFreeBorders`.
  void SetExternalDataMode();
  /// The residual gaps also list the smooth edges that were found incurable.
  void SetGenHealMode();
  /// Heals round surfaces that were moved by more than a gap; an edge that cannot follow raises. It takes scar
  /// vertices, and no scar edges.
  void SetFlexibleMode();
  /// The flexible mode on bodies of planar shells glued along edges, with target points and a journal of the edges and
  /// vertices. It needs no shell.
  void Set3DSketcherMode();

  // Cells. One that is null or outside the shell is ignored.

  void AddScarEdge(ZIMEdge* iEdge);
  void AddScarVertex(ZIMVertex* iVertex);
  /// The edge keeps its geometry.
  void AddFrozenEdge(ZIMEdge* iEdge);
  /// The surfaces that were moved. Once, in the flexible mode.
  void SetFlexibleSurfaces(const ZIMListPtrZIMSurface& iSurfaces);
  /// Instead: the faces to put on new surfaces, in the 3D-sketcher mode. All their vertices must be scars.
  void SetNewSurfsOfFaces(const ZIMListPtrZIMFace& iFaces, const ZIMListPtrZIMSurface& iSurfaces);
  /// In the 3D-sketcher mode: where a vertex is to go, and where it was.
  void SetTargetPoint(ZIMVertex* iVertex, const ZIMMathPoint& iTarget, const ZIMMathPoint& iInitial);
  /// In the 3D-sketcher mode: the curve that an edge is to take.
  void SetResCurve(ZIMEdge* iEdge, ZIMCurve* iCurve);

  // Results. Before a run has made a body they raise "TopOpIntBadTopology". Output lists are emptied first, and run
  // parallel to the edges, which are those of the result.

  ZIMBody* GetResultBody();
  /// The edges that got a new curve.
  void GetRecomputedEdges(bool& oAvailable, ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMEdge* oInputEdges = nullptr,
                          ZIMRawColldouble* oResultGaps = nullptr, ZIMRawColldouble* oInputGaps = nullptr);
  /// The edges that are not shared with the input, recomputed or not.
  void GetModifiedEdges(bool& oAvailable, ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMEdge* oInputEdges = nullptr);
  /// The scar edges whose gap still exceeds the resolution.
  void GetResidualGapEdges(ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMEdge* oInputEdges = nullptr,
                           ZIMRawColldouble* oGaps = nullptr, ZIMRawColldouble* oNormalGaps = nullptr);
  int GetNbResidualGapEdges();
  /// Those of them whose faces are apart along their normals.
  void GetResidualNormalGapEdges(ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMEdge* oInputEdges = nullptr);
  int GetNbResidualNormalGapEdges();
  int GetNbIntersectionsKO();

  // Measures for debugging. Unless the debug switch "Healing_PerfoMode" is "No", they answer -1 and the check passes.

  int GetNbEdgeGaps();
  int GetNbVertexGaps();
  double GetEdgeMaxGap();
  double GetVertexMaxGap();
  double GetEdgeSumGaps();
  double GetVertexSumGaps();
  /// Once, and last: a global check replaces the model that the other results are read from.
  bool CheckResult();

 private:
  ZIMTopHealOpeImp& Imp() const;
};

/// The shell may be null in the 3D-sketcher mode. Without a factory, a body or a needed shell, `Run` answers -1.
std::unique_ptr<ZIMTopHealOperator> ZIMCreateTopHealOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                             ZIMBody* iBody, ZIMShell* iShell);
