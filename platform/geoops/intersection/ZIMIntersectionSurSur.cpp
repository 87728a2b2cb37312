/*
 * Gathers the settings of a surface-surface intersection in one request, computes the arcs from it
 * in Run, and serves them through a cursor. Run stores the arcs beside an equally long list of
 * null curves, so an arc and its edge curve share an index. The cursor then stands before the
 * first arc, so NextCurve must come before any reading. ComputeArcs is virtual, which lets a
 * derived class choose another search while Run and the cursor stay the same.
 */
#include "geoops/intersection/ZIMIntersectionSurSur.h"

#include <algorithm>

#include "base/ZIMError.h"
#include "base/fault_injection.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geoops/intersection/surfaces/ZIMSurSurRequest.h"

ZIMIntersectionSurSur::ZIMIntersectionSurSur(ZIMGeoFactory* iFactory, ZIMSurface* iSurface1, ZIMSurface* iSurface2)
    : _Request(std::make_unique<ZIMSurSurRequest>(ZIMSurSurRequest{iFactory, {iSurface1, iSurface2}})) {
  if (!iFactory || !iSurface1 || !iSurface2)
    throw ZIMGeometricObjectsInternalError("An intersection needs two surfaces");
}

// Defined here because the header only declares the request and arc types, and their owners need
// them complete to destroy them.
ZIMIntersectionSurSur::~ZIMIntersectionSurSur() = default;

void ZIMIntersectionSurSur::HoldDomain(const ZIMSurLimits& iOn1, const ZIMSurLimits& iOn2) {
  _Request->boxes = {iOn1, iOn2};
}

void ZIMIntersectionSurSur::SetLimits(int iRank, const ZIMSurLimits& iLimits) {
  if (iRank != 1 && iRank != 2) throw ZIMGeometricObjectsInternalError("The rank of a surface is 1 or 2");
  _Request->boxes[iRank - 1] = iLimits;
}

void ZIMIntersectionSurSur::SetStartingPoints(std::span<const ZIMSurParam> iOn1, std::span<const ZIMSurParam> iOn2,
                                              const std::vector<ZIMIntersectionSign>& iSigns, bool iBothWays) {
  if (iOn1.size() != iOn2.size())
    throw ZIMGeometricObjectsInternalError("A starting point needs a parameter on each surface");
  _Request->bothWays = iBothWays;
  _Request->points.clear();
  _Request->points.reserve(iOn1.size());
  for (std::size_t k = 0; k < iOn1.size(); ++k) {
    // Sign 0 asks for no particular side. Three points with the single sign kNegativeInexact get
    // -1, 0 and 0; with iBothWays all get 0.
    _Request->points.push_back(
        {MakePairPoint(iOn1[k], iOn2[k]), !iBothWays && k < iSigns.size() ? GetSignFamily(iSigns[k]) : 0});
  }
}

void ZIMIntersectionSurSur::ReachBoundaryOf(const ZIMSurface*) {}

void ZIMIntersectionSurSur::SetFilletSpec(bool iOn) { _Request->onlyFromPoints = iOn; }

void ZIMIntersectionSurSur::SetTangentSol(bool iOn) { _Request->withTangentCurves = iOn; }

void ZIMIntersectionSurSur::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  // The cursor and arcs are reset before the search, so if it throws, no arc of an earlier run can
  // be read.
  BeginningCurve();
  _Arcs.clear();
  _Arcs = ComputeArcs();
  _Curves.assign(_Arcs.size(), nullptr);
}

std::vector<ZIMSurSurArc> ZIMIntersectionSurSur::ComputeArcs() const { return IntersectSurfaces(*_Request); }

int ZIMIntersectionSurSur::GetNumberOfCurves() const { return static_cast<int>(_Arcs.size()); }

bool ZIMIntersectionSurSur::NextCurve() {
  // Stops at the count, so further calls keep answering false: with two arcs the cursor goes -1,
  // 0, 1, 2, 2.
  _Current = std::min(_Current + 1, GetNumberOfCurves());
  return _Current < GetNumberOfCurves();
}

const ZIMSurSurArc& ZIMIntersectionSurSur::GetCurrentArc() const {
  if (_Current < 0 || _Current >= GetNumberOfCurves())
    throw ZIMGeometricObjectsInternalError("The intersection has no current curve");
  return _Arcs[_Current];
}

ZIMEdgeCurve* ZIMIntersectionSurSur::GetEdgeCurve() {
  const ZIMSurSurArc& arc = GetCurrentArc();
  if (!_Curves[_Current]) _Curves[_Current] = arc.CreateCurve(_Request->factory, _Request->surfaces);
  return _Curves[_Current];
}

ZIMIntersectionSign ZIMIntersectionSurSur::GetSignatureOn(const ZIMSurface* iSurface) const {
  const int signature = GetCurrentArc().signature;
  if (iSurface == _Request->surfaces[0]) return static_cast<ZIMIntersectionSign>(signature);
  // Swapping the surfaces reverses the cross product, hence the minus: signature 1 reads kNegative
  // on surface 2. A surface that is neither gives kUnknown.
  return static_cast<ZIMIntersectionSign>(iSurface == _Request->surfaces[1] ? -signature : 0);
}

bool ZIMIntersectionSurSur::GetUnstableWarning() const {
  return std::ranges::all_of(GetCurrentArc().samples, [&](const ZIMArcSample& iSample) {
    const auto first = _Request->surfaces[0]->EvalNormal(GetSurParam(iSample.point, 0));
    const auto second = _Request->surfaces[1]->EvalNormal(GetSurParam(iSample.point, 1));
    // A missing normal counts as parallel; one sample with clearly crossing normals is enough for
    // false.
    return !first || !second || first->IsParallel(*second, ZIMHalfDegree);
  });
}

void ZIMIntersectionSurSur::GetStartingPointsIndex(int& oFirst, int& oLast) const {
  const ZIMSurSurArc& arc = GetCurrentArc();
  const int count = static_cast<int>(_Request->points.size());
  // Given points count from 0, so with two points the open ends answer 3 and 4. The count is that
  // of the request now, so setting other points after Run changes these answers.
  oFirst = arc.samples.front().given == kNoGivenPoint ? count + 1 : arc.samples.front().given;
  oLast = arc.samples.back().given == kNoGivenPoint ? count + 2 : arc.samples.back().given;
}
