/*
 * Answers a parallel's questions about its guide from stored state: the shell body, the wire
 * bodies, the edge maps and the law. The faces under a guide cell come from the edge maps first
 * and from a search of the shell second, whereas the faces under a point of a curve are found by
 * projection alone. The shell body must be set before either search, which otherwise returns empty
 * lists. Orientations are signs, and a list of them runs parallel to its list of faces. Tolerances
 * never fall below the factory's resolution.
 */
#include "topops/parallel/ZIMTopDistanceTool.h"

#include <algorithm>

#include "base/faults.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/nearest_point.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMWire.h"
#include "topology/cell_geometry.h"
#include "topops/parallel/parallel_utilities.h"

namespace {

/// The side in the shells of the body of each face.
short SideInShells(const ZIMBody* iBody, const ZIMFace* iFace) {
  // An orientation of 0 means that the shell does not hold the face, so the search goes on; the
  // first shell that holds it decides.
  for (ZIMShell* shell : iBody->GetShells()) {
    if (const short side = shell->GetCellOrientation(iFace)) return side;
  }
  // A face outside the shells still gets a usable sign, so callers never have to handle 0.
  return 1;
}

/// The orientation of the curve against the wires of the body, where an edge of one of them runs on it; 0 when none.
short OrientationInWires(const ZIMBody* iBody, const ZIMCurve* iCurve) {
  // GetCurve3DOrientation passes both of its bodies unchecked, and either may be unset.
  if (!iBody) return 0;
  ZIMListPtrZIMDomain wires;
  iBody->GetAllDomains(kEdgeDimension, kEdgeDimension, wires);
  for (ZIMDomain* domain : wires) {
    const ZIMWire* wire = ZIMCast<ZIMWire>(domain);
    if (!wire) continue;
    for (int position = 1; position <= wire->GetNbCells(); ++position) {
      short inWire = 1;
      const ZIMEdge* edge = wire->GetEdge(position, &inWire);
      short onCurve = 1;
      const ZIMEdgeCurve* curve = edge ? edge->GetCurve(&onCurve) : nullptr;
      if (!curve) continue;
      // Two curves also match when they share their leading leaf. The signs multiply: a curve
      // against its edge (-1), in an edge reversed in the wire (-1), runs with the wire (+1). The
      // first match ends the search.
      if (curve == iCurve || curve->GetLeadingLeaf() == iCurve->GetLeadingLeaf()) return onCurve * inWire;
    }
  }
  return 0;
}

}  // namespace

ZIMTopDistanceTool::ZIMTopDistanceTool(ZIMGeoFactory* iFactory, const ZIMTopData* iData, short iSide,
                                       ZIMCompositeLaw* iLaw)
    : ZIMDistanceTool(iSide, iLaw),
      _Factory(iFactory),
      _Data(iData ? iData->GetSoftwareConfiguration() : nullptr, nullptr) {}

ZIMTopDistanceTool::~ZIMTopDistanceTool() = default;

// A null law reads as absent, so setting null is the same as never setting one.
std::optional<ZIMLaw*> ZIMTopDistanceTool::GetNonApproxLaw() const {
  if (!_NonApproxLaw) return std::nullopt;
  return _NonApproxLaw;
}

// A set tolerance counts only with a positive cleaning mode. With a resolution of 0.001, a
// tolerance of 0.01 gives 0.01 in mode 1 and 0.001 in mode 0, and a tolerance of 0.0001 gives
// 0.001 in both.
double ZIMTopDistanceTool::GetCleanInputWireTolerance() const {
  const double resolution = _Factory ? _Factory->GetResolution() : 0;
  return _CleaningMode.value_or(0) > 0 && _Tolerance ? std::max(*_Tolerance, resolution) : resolution;
}

double ZIMTopDistanceTool::GetComputeParallelTolerance() const { return GetCleanInputWireTolerance(); }

// Depends on the output cleaning mode alone; the mode that governs the input wire has no effect
// here.
double ZIMTopDistanceTool::GetCleanOutputWireTolerance() const {
  const double resolution = _Factory ? _Factory->GetResolution() : 0;
  return _OutputWireCleaning3DMode.value_or(0) > 0 && _Tolerance ? std::max(*_Tolerance, resolution) : resolution;
}

bool ZIMTopDistanceTool::IsConstantLaw() const {
  ZIMCompositeLaw* law = GetCompositeLaw();
  if (!law || !_Factory) return false;
  double low = 0, high = 0;
  law->GetValueRange(low, high);
  return high - low <= _Factory->GetResolution();
}

// Not the plain negation of IsConstantLaw, which is also false when the law or the factory is
// missing.
bool ZIMTopDistanceTool::IsVariableLaw() const { return GetCompositeLaw() && _Factory && !IsConstantLaw(); }

// A law that touches zero has no sign: a range from 0 to 5 gives 0, one from 2 to 5 gives +1.
int ZIMTopDistanceTool::GetSign() const {
  ZIMCompositeLaw* law = GetCompositeLaw();
  if (!law) return 0;
  double low = 0, high = 0;
  law->GetValueRange(low, high);
  if (low > 0) return 1;
  if (high < 0) return -1;
  return 0;
}

void ZIMTopDistanceTool::FindSupportFaces(ZIMCell* iCell, ZIMListPtrZIMFace& oFaces,
                                          ZIMRawCollint& oOrientations) const {
  oFaces.RemoveAll();
  oOrientations.RemoveAll();
  ZIM_RETURN_IF_NULL(iCell && _ShellBody);
  // A cleaned guide edge stands for the raw edges under it.
  for (const auto& map : _EdgeMaps) {
    if (map->GetEdge3D() != iCell) continue;
    for (int index = 1; index <= map->GetFaces().Size(); ++index) {
      // Several maps may name the same cleaned edge and face; the first one met supplies the side.
      if (oFaces.Contains(map->GetFaces()[index])) continue;
      oFaces.Append(map->GetFaces()[index]);
      // A map may carry fewer orientations than faces. The side in the shell fills the gap and
      // keeps both output lists the same length.
      oOrientations.Append(index <= map->GetOrientations().Size() ? map->GetOrientations()[index]
                                                                  : SideInShells(_ShellBody, map->GetFaces()[index]));
    }
  }
  if (!oFaces.IsEmpty()) return;
  ZIMListPtrZIMCell cells;
  ZIMListPtrZIMGeometry geometries;
  ZIMRawCollint onCell, toMatter;
  // With a null shell the search covers the whole body, and its second orientation then leaves the
  // shell out. That is why the side is computed anew below.
  FindFacesSupport(iCell, _ShellBody, nullptr, cells, geometries, onCell, toMatter);
  for (ZIMCell* cell : cells) {
    ZIMFace* face = ZIMCast<ZIMFace>(cell);
    if (!face) continue;
    oFaces.Append(face);
    oOrientations.Append(SideInShells(_ShellBody, face));
  }
}

void ZIMTopDistanceTool::FindSupportFaces(ZIMCurve* iCurve, const ZIMCrvParam& iParam, ZIMListPtrZIMCell& oCells,
                                          ZIMRawCollint& oOrientations, std::vector<ZIMSurParam>* oSurParams) const {
  oCells.RemoveAll();
  oOrientations.RemoveAll();
  if (oSurParams) oSurParams->clear();
  ZIM_RETURN_IF_NULL(iCurve && _ShellBody && _Factory);
  const ZIMMathPoint point = iCurve->EvalPoint(iParam);
  const ZIMTopologicalOperator topOperator(_Factory, ZIMTopData(_Data.GetSoftwareConfiguration()));
  const double resolution = _Factory->GetResolution();
  for (ZIMFace* face : _ShellBody->GetFaces()) {
    ZIMSurface* surface = face->GetSurface();
    // The box test spares the projection for faces that cannot hold the point.
    if (!surface || !face->GetBoundingBox().IsContaining(point, resolution)) continue;
    const ZIMSurLimits* limits = face->GetLimits();
    for (const ZIMSurfaceFoot& foot :
         LocateOnSurface(point, surface, limits ? *limits : surface->GetLimits(), resolution)) {
      // A foot within the surface limits can still lie outside the face's borders. A foot on a
      // border is kept, so a point on an edge shared by two faces yields both.
      if (topOperator.CalculatePosition(face, foot.param) == kPositionOutside) continue;
      oCells.Append(face);
      oOrientations.Append(SideInShells(_ShellBody, face));
      if (oSurParams) oSurParams->push_back(foot.param);
      // One foot per face is enough; a second one would list the face twice.
      break;
    }
  }
}

short ZIMTopDistanceTool::GetCurve3DOrientation(ZIMCurve* iCurve, const ZIMCrvParam& /*iParam*/) const {
  if (!iCurve) return 2;
  // The guide in space is asked before the guide on the support, so its answer wins when the curve
  // lies in both.
  for (const ZIMBody* body : {_Body3D, _Body2D}) {
    if (const short orientation = OrientationInWires(body, iCurve)) return orientation;
  }
  // A guide that was not cleaned is offset along its own curve.
  return 1;
}

double ZIMTopDistanceTool::FindFalseGap(ZIMGeoFactory* /*iFactory*/, ZIMTopData* /*iData*/, ZIMCurve* iGuide,
                                        const ZIMCrvParam& iMiddle, const ZIMCrvParam& iEnd) const {
  if (_EdgeMaps.empty() || !iGuide) return 0;
  // The farther of the two places from the raw edges that the cleaned guide replaces.
  double gap = 0;
  for (const ZIMCrvParam& param : {iMiddle, iEnd}) {
    const ZIMMathPoint point = iGuide->EvalPoint(param);
    // Stays -1 when no map has a usable raw edge; the maximum below then leaves the gap unchanged.
    double nearest = -1;
    for (const auto& map : _EdgeMaps) {
      ZIMEdge* raw = map->GetEdge2D();
      ZIMCrvLimits limits;
      if (!raw || !raw->GetCurve() || !GetLimits(raw, limits)) continue;
      const double distance = NearestOnCurve(point, raw->GetCurve(), limits).distance;
      if (nearest < 0 || distance < nearest) nearest = distance;
    }
    gap = std::max(gap, nearest);
  }
  return gap;
}

// Takes ownership and replaces the former maps. The type offset changes along with them, so an
// empty list also resets the type.
void ZIMTopDistanceTool::SetEdgeMaps(std::vector<std::unique_ptr<CleanCurveEdgeMap>> iMaps) {
  _EdgeMaps = std::move(iMaps);
  _TypeOffset = _EdgeMaps.empty() ? 0 : kMappedGuide;
}

// More than one map can belong to the edge, and each of them is widened.
void ZIMTopDistanceTool::ExpandMaps(ZIMEdge* iEdge, const ZIMCrvLimits& iLimits) {
  for (const auto& map : _EdgeMaps) {
    if (map->GetEdge3D() != iEdge) continue;
    ZIMCrvLimits limits = map->GetLimits();
    limits.AddInside(iLimits);
    map->SetLimits(limits);
  }
}

// An option never set here is skipped, so the other tool keeps its own value for it.
void ZIMTopDistanceTool::CopyOptionsTo(ZIMTopDistanceTool& ioCopy) const {
  if (_Tolerance) ioCopy.SetTolerance(*_Tolerance);
  if (_Smoothing) ioCopy.SetSmoothing(*_Smoothing);
  if (_NewSmoothing) ioCopy.SetNewSmoothing(*_NewSmoothing);
  if (_OutputWireCleaning3DMode) ioCopy.SetOutputWireCleaning3DMode(*_OutputWireCleaning3DMode);
  if (_NonApproxLaw) ioCopy.SetNonApproxLaw(_NonApproxLaw);
  if (_ApproxDiagnostic) ioCopy.SetApproxDiagnostic(*_ApproxDiagnostic);
}
