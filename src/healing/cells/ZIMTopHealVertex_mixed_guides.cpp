// Guide points at a vertex with both sharp and smooth edges. The sharp edges fix a target point, from which the smooth
// sectors between them guide their own edges.

#include <optional>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "geometry/ZIMSurface.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealSmoothSector.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/cells/vertex_guide_tools.h"
#include "math/constants.h"
#include "topology/bad_topology.h"

namespace {

// Both callers set the target point first, because the sectors take their guides from it. A sector
// of another kind ends the loop, and the sectors after it get no guides.
void GuideSmoothSectors(ZIMTopHealVertex& ioVertex) {
  ZIMListPtrZIMTopOpSmoothSector sectors;
  ioVertex.GetSmoothSectors(sectors);
  for (ZIMTopOpSmoothSector* sector : sectors) {
    ZIMTopHealSmoothSector* healSector = ZIMTopHealSmoothSector::Cast(sector);
    ZIM_RETURN_IF_NULL(healSector);
    healSector->ComputeSmoothGuidePoints();
  }
}

/// The mean direction of two edges at the vertex, whichever way each of them runs.
ZIMMathVector CreaseDirection(ZIMTopHealVertex& iVertex, ZIMTopHealEdge& iEdge1, ZIMTopHealEdge& iEdge2, bool iTrace) {
  const ZIMMathVector tangent1 = iEdge1.GetTangentAtVertex(&iVertex), tangent2 = iEdge2.GetTangentAtVertex(&iVertex);
  const double angle = tangent1.GetAngleTo(tangent2), tolerance = 2 * iVertex.GetAngularTolerance();
  if (iTrace && angle >= tolerance && ZIMPI - angle >= tolerance)
    Trace("\nIci on gelait pour le vtx ", iVertex.GetCellTag(),
          " car aretes sharp non tgtes dans  : ComputeGuidesForMixCase_2sharps");
  // Tangents can run in opposite senses along the same crease, so beyond a right angle the second
  // one is reversed. Tangents (1, 0, 0) and (-1, 0, 0) would add up to zero, but their difference
  // (2, 0, 0) keeps the direction. The result is not scaled to unit length.
  return angle <= ZIMPIBY2 ? tangent1 + tangent2 : tangent1 - tangent2;
}

/// The first sharp edge met from a step, going forwards (+1) or backwards (-1).
int FindSharpNeighbour(ZIMTopHealVertex& iVertex, const std::vector<RotationStep>& iSteps, int iFrom, int iDirection) {
  const int count = static_cast<int>(iSteps.size());
  for (int distance = 1; distance < count; ++distance) {
    // Adding count keeps the index from going negative: backwards from step 0 of 5 at distance 2
    // gives (0 - 2 + 5) % 5 = 3. The start itself is not tried, so a lone sharp edge is bad
    // topology.
    const int index = (iFrom + iDirection * distance + count) % count;
    if (!iSteps[index].edge->IsLocallySmooth(&iVertex)) return index;
  }
  ThrowBadTopology();
}

// The solved parameters of one edge on the two faces beside it in the rotation: after belongs to
// the face of its own step, before to the face of the step preceding it.
struct EdgeEnd {
  FaceParam after;
  FaceParam before;
};

/// Where the faces of a sharp edge meet the faces that lie beyond the next sharp edge on either side.
std::optional<EdgeEnd> SolveSharpEdge(ZIMTopHealVertex& ioVertex, const std::vector<RotationStep>& iSteps, int iIndex) {
  const auto faceBefore = [&](int iStep) { return iSteps[(iStep + iSteps.size() - 1) % iSteps.size()].face; };
  ZIMTopHealEdge& edge = *iSteps[iIndex].edge;
  ZIMTopOpFace *after = iSteps[iIndex].face, *before = faceBefore(iIndex);
  const auto meet = [&](ZIMTopHealEdge& iOther, ZIMTopOpFace* iThird) -> std::optional<EdgeEnd> {
    EdgeEnd end{{after}, {before}};
    ZIMSurParam onThird;
    if (!ioVertex.RunHomotopy(after->GetSurface(), before->GetSurface(), iThird->GetSurface(),
                              edge.GetVertexPointOnFace(&ioVertex, after), edge.GetVertexPointOnFace(&ioVertex, before),
                              iOther.GetVertexPointOnFace(&ioVertex, iThird), end.after.param, end.before.param,
                              onThird))
      return std::nullopt;
    return end;
  };

  const int next = FindSharpNeighbour(ioVertex, iSteps, iIndex, 1);
  const int previous = FindSharpNeighbour(ioVertex, iSteps, iIndex, -1);
  const std::optional<EdgeEnd> forwards = meet(*iSteps[next].edge, iSteps[next].face);
  // When a single face lies opposite, both directions would solve the same three surfaces, so one
  // solution is enough. Take sharp steps 0, 1 and 2, a smooth step 3 and faces F0 to F3: edge 0
  // meets F1 either way, whereas edge 1 meets F2 forwards and F3 backwards, and its two solutions
  // are averaged.
  if (!forwards || faceBefore(previous) == iSteps[next].face) return forwards;
  const std::optional<EdgeEnd> backwards = meet(*iSteps[previous].edge, faceBefore(previous));
  if (!backwards) return std::nullopt;
  return EdgeEnd{{after, Middle(forwards->after.param, backwards->after.param)},
                 {before, Middle(forwards->before.param, backwards->before.param)}};
}

}  // namespace

void ZIMTopHealVertex::ComputeGuidesForMixCase() {
  int nbSmooth = 0, nbSharp = 0, nbFree = 0;
  CountEdges(nbSmooth, nbSharp, nbFree);
  if (_DbgMode) Trace("\nHvtx_MixCase : NbSmooth", nbSmooth, "_NbSharp", nbSharp, "_NbFree", nbFree);
  // A mixed vertex is only known to have a smooth edge and not to be fully smooth, so the sharp
  // count still has to be checked.
  if (nbSharp < 1) ThrowBadTopology();
  if (nbSharp == 1) return ComputeGuidesForMixCase_1sharp();
  if (nbSharp == 2) return ComputeGuidesForMixCase_2sharps();
  if (_DbgMode && nbSharp >= 4) Trace("\ncas ComputeGuidesForMixCase_4sharps pour ", GetCellTag());
  ComputeGuidesForMixCase_3sharps();
}

// One sharp edge leaves the vertex frozen, whatever its angle; the loop over the edges only feeds
// the trace.
void ZIMTopHealVertex::ComputeGuidesForMixCase_1sharp() {
  if (_DbgMode) {
    ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
    out << "\nFreeze de " << GetCellTag() << " car cas rare : ComputeGuidesForMixCase_1sharp"
        << " --- vivicite de la seule edge vive : ";
    for (ZIMTopHealEdge* edge : EdgesAround(*this))
      if (!edge->IsLocallySmooth(this))
        out << " Edg_" << edge->GetCellTag() << " = " << TracedDegrees(edge->GetAngleAtVertex(this));
  }
  Freeze();
}

// Each sharp edge is solved as the meeting of its own two faces with one construction plane, built
// from the direction of the crease. Both solutions thus lie on the same plane, and their centroid
// becomes the target.
void ZIMTopHealVertex::ComputeGuidesForMixCase_2sharps() {
  std::vector<ZIMTopHealEdge*> sharps;
  for (ZIMTopHealEdge* edge : EdgesAround(*this)) {
    if (sharps.size() == 2) break;
    if (!edge->IsLocallySmooth(this)) sharps.push_back(edge);
  }
  ZIM_RETURN_IF_NULL(sharps.size() == 2);

  ZIMTopHealEdge* frozen = LoneFrozenEdge(*sharps[0], *sharps[1]);
  const ConstructionPlane plane = CreateConstructionPlane(
      *this, AnchorPoint(*this, *sharps[0], *sharps[1]),
      frozen ? frozen->GetTangentAtVertex(this) : CreaseDirection(*this, *sharps[0], *sharps[1], _DbgMode));
  ZIM_RETURN_IF_NULL(plane);
  if (sharps[0]->IsFrozen() && sharps[1]->IsFrozen())
    return FreezeBecause("SharpAreFrozen dans  : ComputeGuidesForMixCase_2sharps");

  std::vector<ZIMMathPoint> solutions;
  for (ZIMTopHealEdge* sharp : sharps) {
    // A lone frozen edge gets no new guide but lends its tangent to the plane. The target is then
    // the one solution of the other edge, instead of the midpoint of two.
    if (sharp == frozen) continue;
    FaceParam onA{sharp->GetFace1()}, onB{sharp->GetFace2()};
    ZIM_RETURN_IF_NULL(onA.face && onB.face);
    ZIMTopOpEdge *otherInA = GetAdjacentEdgeInFace(sharp, onA.face), *otherInB = GetAdjacentEdgeInFace(sharp, onB.face);
    ZIM_RETURN_IF_NULL(otherInA && otherInB);
    ZIMSurParam onPlane;
    if (!RunHomotopy(onA.face->GetSurface(), onB.face->GetSurface(), plane,
                     MiddleOnFace(*this, *sharp, *otherInA, onA.face), MiddleOnFace(*this, *sharp, *otherInB, onB.face),
                     kPlaneOrigin, onA.param, onB.param, onPlane))
      return FreezeBecause("RunIsKO dans  : ComputeGuidesForMixCase_2sharps");
    GiveGuide(*this, *sharp, onA, onB);
    solutions.push_back(plane->EvalPoint(onPlane));
  }
  SetTargetPoint(Centroid(solutions));
  GuideSmoothSectors(*this);
}

void ZIMTopHealVertex::ComputeGuidesForMixCase_3sharps() {
  // Three sharp edges and at least one smooth edge make four.
  if (GetNbEdges() < 4) ThrowBadTopology();
  if (IsFreeLinked()) return FreezeBecause("IsFreeLinked dans ComputeGuidesForMixCase_3sharps");
  const std::vector<RotationStep> steps = ClosedRotation(*this);
  if (HasFrozenEdge(steps)) return FreezeBecause("Frozen Edge dans ComputeGuidesForMixCase_3sharps");

  std::vector<ZIMMathPoint> solutions;
  for (int index = 0; index < static_cast<int>(steps.size()); ++index) {
    if (steps[index].edge->IsLocallySmooth(this)) continue;
    const std::optional<EdgeEnd> end = SolveSharpEdge(*this, steps, index);
    if (!end) return FreezeBecause("RunIsKO dans ComputeGuidesForMixCase_3sharps");
    GiveOrderedGuide(*this, *steps[index].edge, end->after, end->before);
    // The point is read from one face only: when the gap is known, RunHomotopy accepts a solution
    // only if its three points agree to within the gap plus a resolution.
    solutions.push_back(end->after.face->GetSurface()->EvalPoint(end->after.param));
  }
  if (solutions.empty()) return;
  SetTargetPoint(Centroid(solutions));
  GuideSmoothSectors(*this);
}
