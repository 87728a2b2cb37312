// Disconnecting, and reading its outcome.

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/ZIMError.h"
#include "base/ZIMOrderedMap.h"
#include "base/fault_injection.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMWire.h"
#include "topology/bad_topology.h"
#include "topology/disconnection/ZIMDisconnection.h"
#include "topology/edge_chains.h"
#include "topology/shell_uses.h"

namespace {

// How far Disconnect goes: kEdges stops once the edges are settled, kFaces goes on to divide the
// faces.
enum class Reach { kEdges, kFaces };

// Runs the steps shared by the public disconnecting methods, in a fixed order: edges settle, faces
// divide, disconnectors are flagged, and the outcome is reported. A ZIMError is still reported
// before it goes on to the caller, but no flags are set then and oTold is not handed over.
void Disconnect(ZIMDisconnection& ioDisconnection, Reach iReach, bool iKeepInfo, ZIMReportedImages* oTold = nullptr) {
  if (iReach == Reach::kFaces) ioDisconnection.PutOffCopiesOfFacesToDivide();
  try {
    ioDisconnection.SettleEdges();
    if (iReach == Reach::kFaces) ioDisconnection.DivideFaces();
  } catch (const ZIMError&) {
    // The edges that were split stay split, in the faces too, and a caller that goes on must be able to follow them.
    ioDisconnection.CopyFacesPutOff();
    ioDisconnection.Report();
    throw;
  }
  if (iKeepInfo) ioDisconnection.FlagDisconnectors();
  ioDisconnection.Report(oTold);
}

/// The face's place in a shell other than that one, in the body if there is one there.
const ZIMCellUse* FindUseInOtherShell(const ZIMFace* iFace, const ZIMShell* iShell, const ZIMBody* iBody) {
  const ZIMCellUse* found = nullptr;
  if (!iFace || iShell->Owns(iFace)) return nullptr;
  // A use in iBody wins at once; failing that, the first use met is kept. With uses in two shells
  // of which only the second is in iBody the answer is the second, and with neither in it the
  // first.
  for (const ZIMCellUse* use : iFace->GetUses()) {
    if (use->domain->IsInBody(iBody)) return use;
    if (!found) found = use;
  }
  return found;
}

// iParam runs on the edge's own curve, so it is carried over to the pcurve before the surface can
// be evaluated there. Without a pcurve on the face, or where the normal cannot be evaluated, there
// is no result.
std::optional<ZIMMathVector> EvalNormalAlong(const ZIMEdge* iEdge, const ZIMCrvParam& iParam, const ZIMFace* iFace) {
  const ZIMPCurve* pcurve = iEdge->GetPCurve(iFace);
  if (!pcurve) return std::nullopt;
  const ZIMCrvParam param = iEdge->GetCurve()->GetEquivalentParam(iParam, iEdge->GetCurve(), pcurve);
  ZIMMathVector normal;
  return iFace->EvalNormal(pcurve->EvalSurParam(param), normal) ? std::optional(normal) : std::nullopt;
}

/// The side of the other shell to which the face leaves one of its edges that is recorded there; nothing when tangent.
std::optional<short> FindPositionAtEdge(const ZIMFace* iFace, const ZIMEdge* iEdge, short iSide, const ZIMShell* iShell,
                                        const ZIMBody* iBody) {
  const ZIMCrvParam middle(0.5, iEdge->GetLimits());
  const std::optional<ZIMMathVector> normal = EvalNormalAlong(iEdge, middle, iFace);
  ZIMMathVector tangent;
  if (!normal || !iEdge->EvalTangent(middle, tangent)) return std::nullopt;
  // The cross product lies in the face, square to the edge, and iSide picks its sense. With normal
  // (0, 0, 1) and tangent (1, 0, 0) it is (0, 1, 0) for side 1 and (0, -1, 0) for side -1.
  const ZIMMathVector inward = Cross(*normal, tangent) * iSide;
  const double minSine = ZIMGetTolerance(iFace->GetFactory()).GetAngleEpsilon();

  std::optional<short> position;
  const ZIMFace* previous = nullptr;
  for (const ZIMCutting* record : iEdge->GetGuestCuttings()) {
    const ZIMFace* other = record->GetContext();
    const ZIMCellUse* use = FindUseInOtherShell(other, iShell, iBody);
    const std::optional<ZIMMathVector> otherNormal = use ? EvalNormalAlong(iEdge, middle, other) : std::nullopt;
    const double sine = otherNormal ? Dot(inward, *otherNormal) * use->orientation : 0;
    if (std::abs(sine) <= minSine) continue;
    const short here = sine > 0 ? kPositionInside : kPositionOutside;
    const ZIMEdge* host = ZIMCast<ZIMEdge>(record->GetHost());
    // When two records disagree, the two faces that meet at the host edge decide together: an
    // inside and an outside reading give outside at a convex edge and inside at a concave one, in
    // whichever order they came.
    if (position && *position != here && host) {
      // The matter is what both faces of a convex edge enclose, and what either face of a concave one does.
      const bool isConvex =
          host->GetSharpness(previous, other, static_cast<const ZIMShell*>(use->domain)).convexity > 0;
      return isConvex ? kPositionOutside : kPositionInside;
    }
    position = here;
    previous = other;
  }
  return position;
}

// A single face record with a use in the other shell settles the whole group as on the border, and
// only then is oSign written. Otherwise the disconnector edges vote; no vote at all, or one
// disagreement, gives undetermined.
short FindPositionOfGroup(const ZIMOrderedSet<ZIMFace*>& iFaces, const ZIMShell* iShell, const ZIMBody* iBody,
                          short* oSign) {
  std::optional<short> position;
  bool isConsistent = true;
  for (const ZIMFace* face : iFaces) {
    for (const ZIMCutting* record : face->GetGuestCuttings()) {
      const ZIMCellUse* use = FindUseInOtherShell(record->GetContext(), iShell, iBody);
      if (!use) continue;
      if (oSign)
        *oSign = static_cast<short>(record->GetDirection() * use->orientation * iShell->GetCellOrientation(face));
      return kPositionOnBorder;
    }
    for (const ZIMCellIterator::Entry& entry : face->GetBoundary()) {
      const auto* edge = static_cast<const ZIMEdge*>(entry.cell);
      const auto here =
          edge->IsDisconnector() ? FindPositionAtEdge(face, edge, entry.side, iShell, iBody) : std::nullopt;
      if (here && position && here != position) isConsistent = false;
      if (here) position = here;
    }
  }
  return position && isConsistent ? *position : kPositionUndetermined;
}

}  // namespace

void ZIMTopologicalOperator::DisconnectShell(ZIMShell* ioShell, bool iKeepInfo, ZIMReportedImages* oTold) {
  if (!ioShell) return;
  ZIM_FAULT_POINT(ZIMFaultKind::kBadTopology);
  ZIMDisconnection disconnection(*this, GetBodyFor(ioShell), ioShell);
  Disconnect(disconnection, Reach::kFaces, iKeepInfo, oTold);
}

void ZIMTopologicalOperator::DisconnectShellEdges(ZIMShell* ioShell, bool iKeepInfo) {
  if (!ioShell) return;
  ZIMDisconnection disconnection(*this, GetBodyFor(ioShell), ioShell);
  Disconnect(disconnection, Reach::kEdges, iKeepInfo);
}

void ZIMTopologicalOperator::DisconnectWire(ZIMWire* ioWire) {
  if (!ioWire) return;
  ZIMDisconnection disconnection(*this, GetBodyFor(ioWire), ioWire);
  Disconnect(disconnection, Reach::kEdges, false);
}

// iFace must belong to ioShell, or a bad-topology error is thrown before any work starts. iBody is
// used only if it can be modified; otherwise the body for the shell takes its place.
std::vector<ZIMFace*> ZIMTopologicalOperator::DisconnectFace(ZIMFace* iFace, ZIMBody* iBody, ZIMShell* ioShell) {
  if (!iFace || !ioShell) return {};
  if (!ioShell->Owns(iFace)) ThrowBadTopology();
  ZIMDisconnection disconnection(*this, iBody && iBody->IsModifiable() ? iBody : GetBodyFor(ioShell), ioShell, iFace);
  Disconnect(disconnection, Reach::kFaces, false);
  std::vector<ZIMFace*> pieces;
  for (ZIMCell* piece : disconnection.GetImages(iFace)) pieces.push_back(static_cast<ZIMFace*>(piece));
  return pieces;
}

// Collects the faces that can be reached from iFace without crossing a disconnector edge, so that
// one position can stand for them all. oSign is passed on only when oPosition is asked for; alone,
// it stays unwritten.
std::vector<ZIMFace*> ZIMTopologicalOperator::PropagatePositionVsDisconnector(ZIMFace* iFace, ZIMShell* iShell,
                                                                              short* oPosition, short* oSign) {
  if (!iFace || !iShell) return {};
  ZIMOrderedSet<ZIMFace*> group{iFace};
  std::vector<ZIMShellUse> uses;  // One list serves every edge.
  // The set grows while it is walked: the loop relies on faces inserted here being visited in
  // their turn, and on a face already present being ignored.
  for (const ZIMFace* face : group) {
    for (const ZIMEdge* edge : face->GetEdges()) {
      if (edge->IsDisconnector()) continue;
      GetUsesInShell(edge, iShell, uses);
      for (const ZIMShellUse& use : uses) group.Insert(use.face);
    }
  }
  if (oPosition) *oPosition = FindPositionOfGroup(group, iShell, _Body, oSign);
  return {group.begin(), group.end()};
}

void ZIMTopologicalOperator::CleanDisconnectInfo(ZIMDomain* iDomain) {
  if (!iDomain) return;
  for (int position = 1; position <= iDomain->GetNbCells(); ++position) {
    // Only a modifiable cell can have gained a disconnector: freezing clears the flag.
    const ZIMCell* cell = iDomain->GetCell(position);
    ZIMListPtrZIMCell edges;
    if (cell->IsModifiable() || cell->GetDimension() == kEdgeDimension) cell->GetAllCells(kEdgeDimension, edges);
    for (ZIMCell* edge : edges) CleanDisconnectInfo(static_cast<ZIMEdge*>(edge));
  }
}

void ZIMTopologicalOperator::CleanDisconnectInfo(ZIMEdge* iEdge) {
  if (iEdge) iEdge->SetDisconnector(false);
}

void ZIMTopologicalOperator::CreateWiresFromCuttings(ZIMBody*, ZIMDomain* iDomain, ZIMBody* ioTarget) {
  if (!iDomain || !ioTarget) return;
  // The guests are gathered before any wire is made: an edge recorded in two faces counts once,
  // and the call that deactivates records below does not disturb the walk over the active ones.
  ZIMOrderedSet<ZIMEdge*> guests;
  for (const ZIMCutting* record : ZIMTopCutting::GetActiveCuttings(iDomain->GetFactory())) {
    ZIMEdge* edge = ZIMCast<ZIMEdge>(record->GetGuest());
    if (edge && record->GetContext() && iDomain->Contains(record->GetContext())) guests.Insert(edge);
  }
  for (const ZIMEdgeChain& chain : GetEdgeChains(ZIMListPtrZIMEdge::From(guests))) {
    ZIMWire* wire = ioTarget->CreateWire();
    // The edges count from 1 and the orientations from 0, so edges[3] goes with orientations[2].
    for (int position = 1; position <= chain.edges.Size(); ++position)
      wire->AddCell(chain.edges[position], chain.orientations[position - 1]);
    ioTarget->AddDomain(wire);
    ZIMTopCutting::DesactivateCutting(wire);
  }
}
