/*
 * Detects faces whose loops are too thin to heal and carries a replacement surface over to the
 * duplicated face. The thinness test turns each loop of two or three edges into corners and judges
 * them by tangent angles and chord lengths; the edges of a thin loop go back to the caller. A
 * replacement surface takes the place of _Surf while the old one is kept in _OldSurf, which also
 * serves as the sign that a surface was given. The input face is touched before duplication, and
 * its duplicate must be known before the surface can be set on it.
 */
#include "healing/cells/ZIMTopHealFace.h"

#include <algorithm>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/vertex_guide_tools.h"
#include "healing/model/ZIMTopHealContainer.h"
#include "healing/model/ZIMTopHealContext.h"
#include "math/constants.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/bad_topology.h"

namespace {

/// The share of the angular tolerance below which a triangle with a cusp is a needle.
constexpr double kNeedleShare = 0.01;

using Loop = std::vector<ZIMTopOpEdge*>;

// Where two edges of a loop meet. An angle near 0 between their tangents is a cusp; an angle near
// pi is flat as well, but no cusp. With a tolerance of 0.01, 0.004 is a cusp and 3.138 is merely
// flat.
struct Corner {
  ZIMTopOpEdge* edge1;
  ZIMTopOpEdge* edge2;
  const ZIMTopOpVertex* vertex;

  bool HasSmoothEdge() const { return edge1->IsLocallySmooth(vertex) || edge2->IsLocallySmooth(vertex); }
  double GetAngle() const { return edge1->GetTangentAtVertex(vertex).GetAngleTo(edge2->GetTangentAtVertex(vertex)); }
  bool IsCusp() const { return GetAngle() < edge1->GetAngularTolerance(); }
  bool IsFlat() const { return IsCusp() || ZIMPI - GetAngle() < edge1->GetAngularTolerance(); }
};

/// Of a loop of two or three edges; in a triangle, corner i faces edge i + 2.
std::vector<Corner> CornersOf(const Loop& iLoop) {
  // Two edges that form a loop share both vertices, so the corners are taken from the ends of the
  // first edge instead of asking for the common vertex.
  if (iLoop.size() == 2)
    return {{iLoop[0], iLoop[1], iLoop[0]->GetStartVertex()}, {iLoop[0], iLoop[1], iLoop[0]->GetEndVertex()}};
  std::vector<Corner> corners;
  for (int i = 0; i < 3; ++i)
    corners.push_back({iLoop[i], iLoop[(i + 1) % 3], iLoop[i]->GetCommonVertex(iLoop[(i + 1) % 3])});
  return corners;
}

// A loop needs an edge that is smooth at one of its corners to count as flattened. It then
// qualifies if all corners are flat or, for a triangle, if it is a needle with a short side facing
// its cusp.
bool IsFlattened(const ZIMTopOpFace& iFace, const Loop& iLoop, const std::vector<Corner>& iCorners) {
  if (std::ranges::none_of(iCorners, &Corner::HasSmoothEdge)) return false;
  if (std::ranges::all_of(iCorners, &Corner::IsFlat)) return true;
  if (iLoop.size() == 2 || (iCorners[0].IsCusp() && iCorners[1].IsCusp())) return false;

  const auto apex = std::ranges::find_if(iCorners, &Corner::IsCusp);
  if (apex == iCorners.end()) return false;
  // With the cusp at corner 1, (1 + 2) % 3 gives edge 0, the one that does not touch it.
  ZIMTopOpEdge* opposite = iLoop[(apex - iCorners.begin() + 2) % 3];
  // The cusp angle is scaled by the short side over the sum of the long ones. A side of 0.1 facing
  // two of 5, with an angle of 0.005, gives 0.00005; with a tolerance of 0.01 the limit is 0.0001,
  // so this is a needle.
  const double ratio = opposite->GetChord() / (apex->edge1->GetChord() + apex->edge2->GetChord()) * apex->GetAngle();
  // Written as a negation so that a NaN, from chords that are all zero, does not count as a
  // needle.
  if (!(ratio < kNeedleShare * iFace.GetAngularTolerance())) return false;
  Trace("\nFreeze via rappAg pour face : ", iFace.GetCellTag(), " avec rappAg = ", TracedDegrees(ratio));
  return true;
}

}  // namespace

ZIMTopHealFace::ZIMTopHealFace(ZIMFace* iFace, ZIMTopHealContainer* iContainer) : ZIMTopOpFace(iFace, iContainer) {
  _Kind = ZIMTopOpKind::kHeal;
  if (!_Surf) return;
  ZIM_RETURN_IF_NULL(iContainer && iContainer->GetContext());
  _IsFlexible = iContainer->GetContext()->IsFlexibleSurface(_Surf);
}

ZIMTopHealFace* ZIMTopHealFace::Cast(ZIMTopOpObject* iObject) {
  ZIM_RETURN_IF_NULL(iObject && iObject->IsKind(ZIMTopOpKind::kHeal) && iObject->IsType(ZIMTopOpType::kFace), nullptr);
  return static_cast<ZIMTopHealFace*>(iObject);
}

void ZIMTopHealFace::FreezeIfFlattened(ZIMListPtrZIMTopHealEdge& oEdges) {
  if (_FlatAnalysisDone) return;
  if (!_AreEdgesOrdered) ThrowBadTopology();
  oEdges.RemoveAll();
  std::vector<Loop> loops(_NbLoops);
  // Positions and loop numbers both start at 1, while the vector starts at 0. The edges keep their
  // order within each loop, on which CornersOf relies.
  for (int position = 1; position <= _LoopNumbers.Size(); ++position)
    loops[_LoopNumbers[position] - 1].push_back(_Edges[position]);

  for (const Loop& loop : loops) {
    if (loop.size() != 2 && loop.size() != 3) continue;
    const std::vector<Corner> corners = CornersOf(loop);
    // A missing vertex ends the analysis before it is marked as done, so a later call starts again
    // with an emptied list.
    for (const Corner& corner : corners) ZIM_RETURN_IF_NULL(corner.vertex);
    if (!IsFlattened(*this, loop, corners)) continue;
    for (ZIMTopOpEdge* edge : loop) oEdges.Append(ZIMTopHealEdge::Cast(edge));
    Trace("\n Freeze pour Face : ", GetCellTag(), "\n");
  }
  _FlatAnalysisDone = true;
}

void ZIMTopHealFace::SetGivenSurface(ZIMSurface* iSurface) {
  // The test on _OldSurf is what limits this to one replacement; a second would lose the input
  // surface.
  ZIM_RETURN_IF_NULL(iSurface && _Surf && iSurface != _Surf && !_OldSurf);
  _OldSurf = _Surf;
  _Surf = iSurface;
  _IsFlexible = true;
}

void ZIMTopHealFace::TouchWithGivenSurface() {
  if (!HasGivenSurface()) return;
  ZIM_RETURN_IF_NULL(_Face && GetBody());
  if (!_Face->IsTouched(GetBody())) _Face->Touch(GetBody());
}

void ZIMTopHealFace::UpdateFromDuplicator(ZIMSmartBodyDuplicator* iDuplicator) {
  ZIM_RETURN_IF_NULL(!_HFace && iDuplicator);
  _HFace = ZIMCast<ZIMFace>(iDuplicator->GetDuplicatedCell(_Face));
  ZIM_RETURN_IF_NULL(_HFace);
}

void ZIMTopHealFace::SwitchToGivenSurface() {
  if (!HasGivenSurface()) return;
  ZIM_RETURN_IF_NULL(_Face && _HFace);
  // The new surface is set with the orientation of the input face, not that of the duplicate.
  _HFace->SetSurface(_Surf, _Face->GetOrientation());
}

ZIMFace* ZIMTopHealFace::GetHFace() const {
  ZIM_RETURN_IF_NULL(_HFace, nullptr);
  return _HFace;
}
