/*
 * Answers questions about existing cells: lengths along edges, the curvature of a face, where a
 * parameter lies on a face, and how well the faces at an edge meet. The calculations are left to
 * the analysis classes; the code here finds the right parameter or p-curves for them, and picks
 * signs and maxima.
 */
#include "topops/cell_measures.h"

#include <algorithm>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/ZIMEdgeCurveQuality.h"
#include "geoops/analysis/ZIMLocalAnalysis.h"
#include "geoops/analysis/ZIMMassProperties1D.h"
#include "math/ZIMTolerance.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/bad_topology.h"

double ZIMDynMassProperties1DOnEdge::GetLength() const { return _Edge->GetLength(); }

double ZIMDynMassProperties1DOnEdge::GetLength(const ZIMCrvParam& iFrom, const ZIMCrvParam& iTo) const {
  return ZIMMassProperties1D(nullptr, _Edge->GetCurve()).GetLength(iFrom, iTo);
}

std::unique_ptr<ZIMDynMassProperties1DOnEdge> ZIMDynCreateMassProperties1DOnEdge(const ZIMTopData&,
                                                                                 const ZIMEdge* iEdge) {
  return iEdge && iEdge->GetCurve() ? std::make_unique<ZIMDynMassProperties1DOnEdge>(iEdge) : nullptr;
}

double GetCurvatureOfFace(const ZIMSoftwareConfiguration* iConfig, const ZIMFace* iFace, const ZIMCell* iThrough,
                          const ZIMVertex* iVertex, const ZIMMathVector& iAlong, const ZIMMathVector& iReference) {
  ZIMSurParam param;
  // The parameter is looked up through the given cell first, and through the face itself only if
  // that fails.
  if (!TopologicalBasic::GetGeometryOn(iConfig, iFace, iThrough, iVertex, param) &&
      !TopologicalBasic::GetGeometryOn(iConfig, iFace, iFace, iVertex, param)) {
    ThrowBadTopology();
  }
  const std::optional<ZIMMathDirection> normal = iFace->GetSurface()->EvalNormal(param);
  const ZIMLocalAnalysis2D analysis(iFace->GetSurface(), param);
  const double curvature = analysis.GetCurvatureAlongDirection(analysis.ProjectVector(iAlong));
  // The curvature is signed by the surface's normal, so it changes sign when that normal points
  // against the reference: 0.2 becomes -0.2. Where the surface has no normal, the sign stays as it
  // is.
  return normal && Dot(*normal, iReference) < 0 ? -curvature : curvature;
}

void ZIMPositionPtFaceOperator::Run() {
  // Only this updates the position. After SetParam the old answer stands until the next run.
  _Position = ZIMTopologicalOperator(_Face->GetFactory(), {}).CalculatePosition(_Face, _Param);
}

std::unique_ptr<ZIMPositionPtFaceOperator> ZIMCreatePositionPtFaceOperator(ZIMGeoFactory*, const ZIMSurParam& iParam,
                                                                           const ZIMFace* iFace) {
  return iFace ? std::make_unique<ZIMPositionPtFaceOperator>(iParam, iFace) : nullptr;
}

double ZIMComputeGap::GetGap(const ZIMEdge* iEdge) const {
  // Measures all the edge's traces anew at each call. A null edge gives 0, the same as an edge
  // without gaps.
  return iEdge ? ZIMCheckAttribute(iEdge, _Body).GetMaxGap() : 0;
}

std::unique_ptr<ZIMComputeGap> ZIMCreateComputeGap(ZIMGeoFactory*, const ZIMTopData&, const ZIMBody* iBody) {
  return std::make_unique<ZIMComputeGap>(iBody);
}

// The edge must not be null, as its factory is read at once. An angle between planes does not
// exceed pi, so by default no angle counts as a defect.
ZIMCheckAttribute::ZIMCheckAttribute(const ZIMEdge* iEdge, const ZIMBody* iBody)
    : _GapTolerance(ZIMGetTolerance(iEdge->GetFactory()).GetResolution()), _AngleTolerance(ZIMPI) {
  // An edge with empty limits has nothing to measure, and both maxima stay 0.
  if (iEdge->GetLimits().IsEmpty()) return;
  std::vector<const ZIMPCurve*> earlier;
  for (const ZIMCellIterator::Entry& use : iEdge->GetUsers(iBody)) {
    const ZIMPCurve* pcurve = iEdge->GetPCurve(ZIMCast<ZIMFace>(use.cell), use.side);
    if (!pcurve) continue;
    // Compares each trace with those before it, so three faces give three pairs. With a single
    // trace there is no pair and the maxima stay 0.
    for (const ZIMPCurve* other : earlier) {
      const ZIMEdgeCurveQuality quality(iEdge->GetFactory(), iEdge->GetCurve(), iEdge->GetPoint(kSideStart),
                                        iEdge->GetPoint(kSideEnd), other, pcurve);
      double leastAngle = 0;
      double largestAngle = 0;
      quality.ComputeMinMaxAngle(leastAngle, largestAngle);
      _MaxAngle = std::max(_MaxAngle, largestAngle);
      _MaxGap = std::max(_MaxGap, quality.ComputeMaxGap());
    }
    // Added after the comparisons, so that a trace is not measured against itself.
    earlier.push_back(pcurve);
  }
}

std::unique_ptr<ZIMCheckAttribute> ZIMCreateCheckAttribute(const ZIMEdge* iEdge, const ZIMBody* iBody) {
  return iEdge ? std::make_unique<ZIMCheckAttribute>(iEdge, iBody) : nullptr;
}
