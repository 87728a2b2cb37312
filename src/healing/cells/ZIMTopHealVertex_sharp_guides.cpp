// Guide points at a vertex whose faces all cross each other: the vertex goes where their surfaces meet.

#include <array>
#include <optional>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "geometry/ZIMSurface.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/cells/vertex_guide_tools.h"
#include "topology/bad_topology.h"

namespace {

/// The distance, in resolutions, that is worth a trace between two edge ends when the gap is unknown.
constexpr double kOddDistance = 10;

// The order of the two sides does not matter. A null face matches an edge that has an empty side,
// so callers still have to check their faces for null.
bool IsFaceOf(ZIMTopOpEdge& iEdge, const ZIMTopOpFace* iFace) {
  return iEdge.GetFace1() == iFace || iEdge.GetFace2() == iFace;
}

/// A parameter on the face before a face, on that face and on the one after.
using TripleParams = std::array<ZIMSurParam, 3>;

}  // namespace

// The number of edges picks the method, because it decides how many surfaces can fix the point:
// two need an extra plane, three are just enough, and four or more are solved in groups of three.
// One edge or none throws.
void ZIMTopHealVertex::ComputeGuidesForSharpCase() {
  if (_DbgMode) {
    ZIMQRXOutput& out = ZIMQRXOutput::GetOut() << "\nHVtx_" << GetCellTag();
    for (ZIMTopHealEdge* edge : EdgesAround(*this))
      if (!edge->IsFreeBorder())
        out << " Edg_" << edge->GetCellTag() << " d'angle " << TracedDegrees(edge->GetAngleAtVertex(this));
  }
  const int nbEdges = GetNbEdges();
  if (nbEdges <= 1) ThrowBadTopology();
  if (nbEdges == 2)
    ComputeGuidesForSharpCase_2();
  else if (nbEdges == 3)
    ComputeGuidesForSharpCase_3();
  else
    ComputeGuidesForSharpCase_4();
}

// Solves for the point common to both surfaces and a construction plane, then gives that same
// solution to both edges. If the solver fails, the vertex is frozen and neither edge gets a guide.
void ZIMTopHealVertex::ComputeGuidesForSharpCase_2() {
  if (GetNbEdges() != 2) ThrowBadTopology();
  if (IsFreeLinked()) ZIMQRXnull();
  const std::vector<ZIMTopHealEdge*> edges = EdgesAround(*this);
  ZIM_RETURN_IF_NULL(edges.size() == 2);
  ZIMTopHealEdge &edge1 = *edges[0], &edge2 = *edges[1];
  ZIMTopOpFace *faceA = edge1.GetFace1(), *faceB = edge1.GetFace2();
  // One pair of parameters serves both edges, so they must separate the same two faces, in
  // whichever order each edge names them.
  if (!IsFaceOf(edge1, edge2.GetFace1()) || !IsFaceOf(edge1, edge2.GetFace2())) ThrowBadTopology();
  if (edge1.IsFrozen() && edge2.IsFrozen())
    return FreezeBecause("les 2 aretes sharps sont frozen dans ComputeGuidesForSharpCase_2");

  // Two surfaces leave the vertex free to slide along the edges; a plane across them holds it.
  ZIMTopHealEdge* frozen = LoneFrozenEdge(edge1, edge2);
  // The plane is built from an anchor point and a direction. A lone frozen edge imposes its own
  // tangent; otherwise the difference of the two tangents is used. For tangents (1,0,0) and
  // (-1,0,0) it gives (2,0,0), where a sum would vanish.
  const ConstructionPlane plane = CreateConstructionPlane(
      *this, AnchorPoint(*this, edge1, edge2),
      frozen ? frozen->GetTangentAtVertex(this) : edge1.GetTangentAtVertex(this) - edge2.GetTangentAtVertex(this));
  ZIM_RETURN_IF_NULL(plane && faceA && faceB);

  FaceParam onA{faceA}, onB{faceB};
  ZIMSurParam onPlane;
  // Each face starts from the middle of the two edge ends on it, and the plane from its origin.
  // The parameter found on the plane is an output that the solver needs but the guides do not use.
  if (!RunHomotopy(faceA->GetSurface(), faceB->GetSurface(), plane, MiddleOnFace(*this, edge1, edge2, faceA),
                   MiddleOnFace(*this, edge1, edge2, faceB), kPlaneOrigin, onA.param, onB.param, onPlane))
    return FreezeBecause("RunIsKO dans ComputeGuidesForSharpCase_2");
  GiveOrderedGuide(*this, edge1, onA, onB);
  GiveOrderedGuide(*this, edge2, onA, onB);
}

// The face of a step lies between its edge and its next edge, so both edges have an end on it. The
// solver starts halfway between those two ends.
ZIMSurParam ZIMTopHealVertex::GetStartOnFace(const RotationStep& iStep, const char* iCase) {
  const ZIMSurParam first = iStep.edge->GetVertexPointOnFace(this, iStep.face);
  const ZIMSurParam second = iStep.nextEdge->GetVertexPointOnFace(this, iStep.face);
  const double distance = first.DistanceTo(second);
  // This affects the trace and not the result. With a computed gap the limit is the gap plus one
  // resolution; without it, a resolution of 0.001 gives a limit of 0.01, so ends 0.02 apart are
  // traced and ends 0.005 apart are not.
  if (_DbgMode && distance > (_GapIsComputed ? _Gap + _Resolution : kOddDistance * _Resolution))
    Trace("\nZIMTopHealVertex::", iCase, " zarbi : dist a/b = ", distance, "\n");
  return Middle(first, second);
}

// Three crossing surfaces fix a point by themselves, so no plane is added. Starts and solutions
// share the index of the rotation step, which is what lets the last loop match faces to edges.
void ZIMTopHealVertex::ComputeGuidesForSharpCase_3() {
  if (GetNbEdges() != 3) ThrowBadTopology();
  if (IsFreeLinked()) return ComputeGuidesForSharpCaseFreeLinked_3();
  const std::vector<RotationStep> steps = ClosedRotation(*this);
  ZIM_RETURN_IF_NULL(steps.size() == 3);

  std::array<ZIMSurParam, 3> starts;
  std::array<FaceParam, 3> solution;
  for (int i = 0; i < 3; ++i) {
    starts[i] = GetStartOnFace(steps[i], "ComputeGuidesForSharpCase_3");
    solution[i].face = steps[i].face;
  }
  if (!RunHomotopy(steps[0].face->GetSurface(), steps[1].face->GetSurface(), steps[2].face->GetSurface(), starts[0],
                   starts[1], starts[2], solution[0].param, solution[1].param, solution[2].param))
    return FreezeBecause("RunIsKO dans ComputeGuidesForSharpCase_3");
  // Edge i lies between face i and the face of the step before it. Adding 2 modulo 3 steps back by
  // one without going negative: 0 gives 2, 1 gives 0 and 2 gives 1.
  for (int i = 0; i < 3; ++i) GiveOrderedGuide(*this, *steps[i].edge, solution[i], solution[(i + 2) % 3]);
}

// Here the rotation is open: two free borders with one interior edge between their faces. As with
// two edges, two surfaces and a plane are solved together, but the plane takes its direction from
// the tangent of the interior edge.
void ZIMTopHealVertex::ComputeGuidesForSharpCaseFreeLinked_3() {
  if (GetNbEdges() != 3 || !IsFreeLinked()) ThrowBadTopology();
  std::vector<ZIMTopHealEdge*> borders, interior;
  for (ZIMTopHealEdge* edge : EdgesAround(*this)) (edge->IsFreeBorder() ? borders : interior).push_back(edge);
  if (borders.size() > 2 || interior.size() > 1) ThrowBadTopology();
  ZIM_RETURN_IF_NULL(borders.size() == 2 && interior.size() == 1);
  ZIMTopHealEdge &border1 = *borders[0], &border2 = *borders[1], &sharp = *interior[0];

  if (border1.IsFrozen() && border2.IsFrozen() && sharp.IsFrozen())
    FreezeBecause("RunIsKO dans ComputeGuidesForSharpCaseFreeLinked_3 - All is Frozen");
  // The solution relies on the two surfaces crossing along the interior edge, so an edge that is
  // smooth at this vertex is refused.
  if (sharp.IsLocallySmooth(this)) ThrowBadTopology();
  if (sharp.IsFrozen()) return FreezeBecause("RunIsKO dans ComputeGuidesForSharpCaseFreeLinked_3 - SharpIsFrozen");

  const ConstructionPlane plane =
      CreateConstructionPlane(*this, AnchorPoint(*this, border1, border2), sharp.GetTangentAtVertex(this));
  ZIMTopOpFace *faceA = border1.GetFace1(), *faceB = border2.GetFace1();
  ZIM_RETURN_IF_NULL(plane && faceA && faceB);

  FaceParam onA{faceA}, onB{faceB};
  ZIMSurParam onPlane;
  if (!RunHomotopy(faceA->GetSurface(), faceB->GetSurface(), plane, MiddleOnFace(*this, border1, sharp, faceA),
                   MiddleOnFace(*this, border2, sharp, faceB), kPlaneOrigin, onA.param, onB.param, onPlane))
    return FreezeBecause("RunIsKO dans ComputeGuidesForSharpCaseFreeLinked_3");
  if (!IsFaceOf(sharp, faceA) || !IsFaceOf(sharp, faceB)) ThrowBadTopology();
  // A border has a single face, so the same face and parameter fill both sides of its guide. The
  // interior edge gets one side from each face.
  GiveGuide(*this, border1, onA, onA);
  GiveGuide(*this, border2, onB, onB);
  GiveOrderedGuide(*this, sharp, onA, onB);
}

// Solves once around every face, with its two neighbours, then gives each edge the mean of the two
// solutions that concern it. Neighbouring solutions may differ slightly, and the mean shares that
// difference between them.
void ZIMTopHealVertex::ComputeGuidesForSharpCase_4() {
  const int count = GetNbEdges();
  if (_DbgMode) Trace("\nHvtx_SharpCase : NbEdges", count);
  if (count < 4) ThrowBadTopology();
  if (IsFreeLinked()) return FreezeBecause("IsFreeLinked dans ComputeGuidesForSharpCase_4");
  const std::vector<RotationStep> steps = ClosedRotation(*this);
  if (steps.empty()) return;
  // One frozen edge is enough to give up here, whereas the case of two edges goes on with a lone
  // frozen one.
  if (HasFrozenEdge(steps)) return FreezeBecause("Frozen Edge dans ComputeGuidesForSharpCase_4");

  // More than three surfaces have no common point in general: each face is met with its two neighbours.
  const auto stepAt = [&](int iIndex) -> const RotationStep& { return steps[(iIndex + count) % count]; };
  const auto solveAround = [&](int iIndex) -> std::optional<TripleParams> {
    std::array<ZIMSurface*, 3> surfaces;
    TripleParams starts, params;
    for (int i = 0; i < 3; ++i) {
      surfaces[i] = stepAt(iIndex + i - 1).face->GetSurface();
      starts[i] = GetStartOnFace(stepAt(iIndex + i - 1), "ComputeGuidesForSharpCase_4");
    }
    if (RunHomotopy(surfaces[0], surfaces[1], surfaces[2], starts[0], starts[1], starts[2], params[0], params[1],
                    params[2]))
      return params;
    // The freeze is recorded here, so callers just return when they get no value.
    FreezeBecause("RunIsKO dans ComputeGuidesForSharpCase_4");
    return std::nullopt;
  };

  // Edge 0 lies between the last face and face 0, so the solution around the last face is needed
  // first. It is kept and used again at the last index: four faces cost four runs, in the order 3,
  // 0, 1, 2.
  const std::optional<TripleParams> last = solveAround(count - 1);
  if (!last) return;
  TripleParams previous = *last;
  for (int index = 0; index < count; ++index) {
    const std::optional<TripleParams> current = index == count - 1 ? last : solveAround(index);
    if (!current) return;
    // This edge separates face index - 1 from face index. The previous triple is centred on the
    // former, so its entries 1 and 2 are on these two faces; the current triple is centred on the
    // latter, so its entries 0 and 1 are. Each mean thus combines two parameters on the same
    // surface.
    GiveOrderedGuide(*this, *steps[index].edge, {stepAt(index - 1).face, Middle(previous[1], (*current)[0])},
                     {steps[index].face, Middle(previous[2], (*current)[1])});
    previous = *current;
  }
}
