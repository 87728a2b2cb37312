// The choice of how a vertex guides its edges, and the cases of a free vertex, a given target and a smooth vertex.

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/ZIMInclusion.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealSmoothSector.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/cells/vertex_guide_tools.h"
#include "healing/model/ZIMTopHealContext.h"
#include "topology/bad_topology.h"

namespace {

enum class GuideCase { kSmooth, kMixed, kSharp };

// Full smoothness is tested first, and a vertex that counts as both fully smooth and fully sharp
// is bad topology. A free border does not count as smooth here, so a vertex whose only smooth edge
// is a free border comes out as kSharp, while one smooth inner edge among three sharp ones gives
// kMixed.
GuideCase Classify(ZIMTopHealVertex& iVertex) {
  if (iVertex.IsLocallyFullSmooth()) {
    if (iVertex.IsLocallyFullSharp()) ThrowBadTopology();
    return GuideCase::kSmooth;
  }
  const bool hasSmoothEdge = std::ranges::any_of(EdgesAround(iVertex), [&](ZIMTopHealEdge* edge) {
    return !edge->IsFreeBorder() && edge->IsLocallySmooth(&iVertex);
  });
  return hasSmoothEdge ? GuideCase::kMixed : GuideCase::kSharp;
}

const char* CaseName(GuideCase iCase) {
  return iCase == GuideCase::kSmooth ? "CasSmooth" : (iCase == GuideCase::kMixed ? "CasMixte" : "CasSharp");
}

/// Of the two parameters of a point on a seam, the one on the side where the face has the vertex.
ZIMSurParam ChooseSideOfSeam(ZIMTopHealVertex& iVertex, ZIMTopOpFace& iFace, const ZIMSurParam& iFirst,
                             const ZIMSurParam& iSecond) {
  const ZIMSurface& surface = *iFace.GetSurface();
  if (surface.IsClosedInU() == surface.IsClosedInV()) ThrowBadTopology();
  ZIMListPtrZIMTopOpEdge edges;
  iVertex.GetEdgesOfFace(&iFace, edges);
  if (edges.Size() != 2) ThrowBadTopology();
  const ZIMSurParam present = MiddleOnFace(iVertex, *edges[1], *edges[2], &iFace);

  const int axis = surface.IsClosedInU() ? 0 : 1;
  const double period = axis == 0 ? surface.GetLimits().GetSizeU() : surface.GetLimits().GetSizeV();
  // Two images of one seam point lie about a period apart, so candidates within half a period of
  // each other are refused as two distinct points.
  if (std::abs(iSecond[axis] - iFirst[axis]) <= period / 2) ThrowBadTopology();
  // The candidate nearer to the present position wins, and a tie goes to iSecond. With a period of
  // 10, candidates at 0 and 10 and a present value of 9.2, the distances are 9.2 and 0.8, so
  // iSecond is returned.
  return std::abs(iSecond[axis] - present[axis]) > std::abs(iFirst[axis] - present[axis]) ? iFirst : iSecond;
}

/// The parameter of a point that must lie on the surface of a face of the vertex.
ZIMSurParam LocateOnFace(ZIMTopHealVertex& iVertex, ZIMTopOpFace& iFace, const ZIMMathPoint& iPoint) {
  if (!iFace.IsSurfaceOfType6090004() && !iFace.IsSurfaceOfType6051005()) ThrowBadTopology();
  const auto inclusion = ZIMCreateInclusion(iVertex.GetFactory(), iVertex.GetSoftwareConfiguration(), iPoint,
                                            iFace.GetSurface(), iVertex.GetResolution());
  std::vector<ZIMSurParam> params;
  while (inclusion->NextPoint()) params.push_back(inclusion->GetParam());
  if (params.empty() || params.size() > 2) ThrowBadTopology();
  return params.size() == 1 ? params[0] : ChooseSideOfSeam(iVertex, iFace, params[0], params[1]);
}

}  // namespace

void ZIMTopHealVertex::FreezeBecause(const char* iReason) {
  if (_DbgMode) Trace("\nFreeze de ", GetCellTag(), " car ", iReason);
  Freeze();
}

// The order of the tests matters: a free vertex and one with a given target are served before the
// scar test, so they need not be scars, and neither is frozen by the intermediate-edge or big-gap
// rules. A vertex that is already frozen gets no guides here.
void ZIMTopHealVertex::ComputeGuides() {
  if (_DbgMode && IsScar()) Trace("\nHVtx::ComputeGuides - ", CaseName(Classify(*this)));
  if (IsFrozen()) return;
  if (IsFree()) return ComputeFreeGuides();
  if (_InputTPGiven) {
    if (_DbgMode) Trace("\nHVtx::ComputeGuides - Cas _InputTPGiven");
    return ComputeGuidesWithInputTP();
  }
  if (IsLinkedByIntermediateFrozenEdge() && !IsLocallyFullSmooth())
    return FreezeBecause("IsLinkedByIntermediateFrozenEdge");
  if (!IsScar()) return;
  if (!IsOrdered()) ThrowBadTopology();
  if (FreezeForBigGapAndSmallEdge()) return;

  const GuideCase guideCase = Classify(*this);
  // The smooth case only sets the target point; the guides of the edges come from
  // ComputeSmoothSectorGuides, which refuses to run before that.
  if (guideCase == GuideCase::kSmooth) return ComputeGuidesForSmoothCase();
  ComputeGap(true, false);
  if (guideCase == GuideCase::kMixed)
    ComputeGuidesForMixCase();
  else
    ComputeGuidesForSharpCase();
}

void ZIMTopHealVertex::ComputeFreeGuides() {
  if (!IsFree() || HasFlexibleFace()) ThrowBadTopology();
  ZIM_RETURN_IF_NULL(_Context);
  for (ZIMTopOpEdge* modelEdge : _Edges) {
    ZIMTopHealEdge* edge = ZIMTopHealEdge::Cast(modelEdge);
    if (!edge) return;
    if (edge->IsScar() && !_Context->GetFreezeDoneForInputRemoval()) ThrowBadTopology();
    if (!edge->IsFrozen()) edge->CreateGuidePointFromPCurves(this);
  }
}

void ZIMTopHealVertex::ComputeGuidesWithInputTP() {
  ZIM_RETURN_IF_NULL(_InputTPGiven && !_Faces.IsEmpty());
  // _FaceParams is filled in the order of _Faces and must start empty, since GetFaceParam pairs
  // the two by position; leftover entries would shift the pairs.
  if (!_FaceParams.empty()) ThrowBadTopology();
  for (ZIMTopOpFace* face : _Faces) {
    ZIM_RETURN_IF_NULL(face && face->GetSurface());
    _FaceParams.push_back(LocateOnFace(*this, *face, _InputTP));
  }
  SetEdgeGuidesFromFaceParams();
}

// _Faces counts from 1 and _FaceParams from 0, so the third face reads _FaceParams[2]. A face that
// is not in the list, or whose parameter has not been stored yet, is bad topology.
ZIMSurParam ZIMTopHealVertex::GetFaceParam(ZIMTopOpFace* iFace) const {
  const int position = _Faces.Locate(iFace);
  if (position == 0 || position > static_cast<int>(_FaceParams.size())) ThrowBadTopology();
  return _FaceParams[position - 1];
}

void ZIMTopHealVertex::SetEdgeGuideFromFaceParams(ZIMTopHealEdge& ioEdge) {
  ZIMTopOpFace* face1 = ioEdge.GetFace1();
  // A free border has one face only, which then serves for both sides of the guide.
  ZIMTopOpFace* face2 = ioEdge.IsFreeBorder() ? face1 : ioEdge.GetFace2();
  ZIM_RETURN_IF_NULL(face1 && face2);
  GiveGuide(*this, ioEdge, {face1, GetFaceParam(face1)}, {face2, GetFaceParam(face2)});
}

void ZIMTopHealVertex::SetEdgeGuidesFromFaceParams() {
  for (ZIMTopHealEdge* edge : EdgesAround(*this)) SetEdgeGuideFromFaceParams(*edge);
}

void ZIMTopHealVertex::ComputeGuidesForSmoothCase() {
  if (!IsOrdered() || !IsLocallyFullSmooth() || _SmoothSectors.Size() != 1) ThrowBadTopology();
  ComputeTargetPoint();
}

void ZIMTopHealVertex::ComputeTargetPoint() {
  if (!IsOrdered() || !IsLocallyFullSmooth()) ThrowBadTopology();
  const std::vector<ZIMTopHealEdge*> edges = EdgesAround(*this);
  ZIM_RETURN_IF_NULL(!edges.empty());
  std::vector<ZIMTopHealEdge*> frozen;
  std::vector<ZIMMathPoint> ends, projections;
  for (ZIMTopHealEdge* edge : edges) {
    ends.push_back(edge->GetVertexPoint(this));
    if (edge->IsFrozen()) frozen.push_back(edge);
  }

  // Frozen edges cannot follow the vertex, so it is they that decide where it goes.
  const ZIMMathPoint centre = Centroid(ends);
  // With two or more frozen edges, they alone are averaged; otherwise every edge counts. Of four
  // edges, two frozen give a mean of two projections, and one frozen gives a mean of four.
  for (ZIMTopHealEdge* edge : frozen.size() >= 2 ? frozen : edges)
    projections.push_back(edge->ProjectOnNormalPlane(centre, this));
  const ZIMMathPoint mean = Centroid(projections);
  // A single frozen edge among several pulls the mean onto its own curves, so the target stays on
  // the edge that cannot move. When it is the only edge, the mean is kept.
  _TargetPoint = frozen.size() == 1 && edges.size() > 1 ? frozen.front()->ProjectOnPCurves(mean) : mean;
  _TargetIsComputed = true;
}

void ZIMTopHealVertex::ComputeSmoothSectorGuides() {
  // ComputeTargetPoint has to run first, as the flag it raises is checked here, and the single
  // sector must already have been made by ComputeSmoothSectors.
  if (_SmoothSectors.Size() != 1 || !IsScar() || !IsLocallyFullSmooth() || !_TargetIsComputed) ThrowBadTopology();
  if (ZIMTopHealSmoothSector* sector = ZIMTopHealSmoothSector::Cast(_SmoothSectors.First()))
    sector->ComputeSmoothGuidePoints();
}
