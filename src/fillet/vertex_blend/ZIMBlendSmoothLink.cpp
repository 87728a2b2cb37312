// The base of the vertex-blend links: ends, neighbours, tracks, and the merging of generated contacts.

#include "fillet/vertex_blend/ZIMBlendSmoothLink.h"

#include "base/ZIMError.h"
#include "base/faults.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "fillet/vertex_blend/ZIMBlendSmoothCorner.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersect.h"
#include "fillet/vertex_blend/ZIMBlendSmoothVertexOnEdgeContact.h"
#include "fillet/vertex_blend/vertex_blend_checks.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

// Only the corner and the two ends are known here. The linkees arrive through SetLinkee or
// SetLinkees, and the generated contacts later still, so both arrays start as nulls and code that
// reads them must allow for that.
ZIMBlendSmoothLink::ZIMBlendSmoothLink(ZIMBlendSmoothCorner* iCorner, ZIMBlendSmoothContact* iFirst,
                                       ZIMBlendSmoothContact* iSecond)
    : _Corner(iCorner), _Contacts{iFirst, iSecond} {}

ZIMBlendSmoothLink::~ZIMBlendSmoothLink() {
  _Corner = nullptr;
  _Contacts = {};
  _Generated = {};
  _Linkees = {};
}

// ---- Ends -----------------------------------------------------------------------------------------------------------

int ZIMBlendSmoothLink::EndOf(ZIMBlendSmoothContact* iContact) const {
  // An unset end is null as well, so without this test a null contact would match it and pass for
  // a real end.
  if (!iContact) return -1;
  // When both ends are the same contact the answer is 0, never 1. SetLinkee makes up for this by
  // filling both slots.
  if (iContact == _Contacts[0]) return 0;
  if (iContact == _Contacts[1]) return 1;
  return -1;
}

int ZIMBlendSmoothLink::RequiredEndOf(ZIMBlendSmoothContact* iContact) const {
  const int end = EndOf(iContact);
  if (end < 0) ThrowInconsistent();
  return end;
}

bool ZIMBlendSmoothLink::AreLinked(ZIMBlendSmoothContact* iA, ZIMBlendSmoothContact* iB) const {
  return (_Contacts[0] == iA && _Contacts[1] == iB) || (_Contacts[0] == iB && _Contacts[1] == iA);
}

bool ZIMBlendSmoothLink::IsExtremity(ZIMBlendSmoothContact* iContact) const { return EndOf(iContact) >= 0; }

ZIMBlendSmoothContact* ZIMBlendSmoothLink::GetNextContact(ZIMBlendSmoothContact* iEnd) const {
  const int end = EndOf(iEnd);
  if (end < 0) return nullptr;
  // The ends are numbered 0 and 1, so 1 - end is the opposite one. For a link whose two ends are
  // one contact, this gives back the contact that was passed in.
  ZIMBlendSmoothContact* other = _Contacts[1 - end];
  ZIM_RETURN_IF_NULL(other, nullptr);
  return other;
}

bool ZIMBlendSmoothLink::IsLinkingSameContacts(ZIMBlendSmoothLink* iOther) const {
  ZIM_RETURN_IF_NULL(iOther, false);
  return AreLinked(iOther->_Contacts[0], iOther->_Contacts[1]);
}

ZIMBlendSmoothContact* ZIMBlendSmoothLink::GetCommonContact(ZIMBlendSmoothLink* iOther) const {
  if (!iOther || !_Contacts[0] || !_Contacts[1]) ThrowInconsistent();
  // When the links share both ends, the order of this link's ends decides. With this link as (P,
  // Q) and iOther as (Q, P) the answer is P, while the call made the other way round answers Q.
  if (iOther->IsExtremity(_Contacts[0])) return _Contacts[0];
  if (iOther->IsExtremity(_Contacts[1])) return _Contacts[1];
  return nullptr;
}

// ---- Neighbours -----------------------------------------------------------------------------------------------------

void ZIMBlendSmoothLink::SetLinkee(ZIMBlendSmoothContact* iEnd, ZIMBlendSmoothLink* iNeighbour) {
  // All checks come before the first write, so a throw leaves the linkees as they were.
  if (!iEnd || !iNeighbour || !iNeighbour->IsExtremity(iEnd)) ThrowInconsistent();
  const int end = RequiredEndOf(iEnd);
  // A filled slot is never overwritten here. Replacing neighbours goes through SetLinkees, which
  // clears both slots first.
  if (_Linkees[end]) ThrowInconsistent();
  _Linkees[end] = iNeighbour;
  // A link whose two ends are one contact has one neighbour there.
  if (_Contacts[1 - end] == iEnd) _Linkees[1 - end] = iNeighbour;
}

void ZIMBlendSmoothLink::SetLinkees(ZIMBlendSmoothLink* iA, ZIMBlendSmoothLink* iB) {
  ZIM_RETURN_IF_NULL(iA && iB);
  // From here on the old neighbours are gone, and a throw further down does not bring them back.
  _Linkees = {};
  // iA takes each end it touches, possibly both, in which case iB may touch neither. For a link
  // with ends P and Q, iA joining Q and R and iB joining S and P, the slots become {iB, iA}, so
  // the order of the arguments need not follow the order of the ends.
  for (int end = 0; end < 2; ++end)
    if (iA->IsExtremity(_Contacts[end])) _Linkees[end] = iA;
  for (int end = 0; end < 2; ++end) {
    if (!iB->IsExtremity(_Contacts[end])) continue;
    if (_Linkees[end]) ThrowInconsistent();
    _Linkees[end] = iB;
  }
  if (!_Linkees[0] || !_Linkees[1]) ThrowInconsistent();
}

ZIMBlendSmoothLink* ZIMBlendSmoothLink::GetLinkee(ZIMBlendSmoothContact* iEnd) const {
  return _Linkees[RequiredEndOf(iEnd)];
}

int ZIMBlendSmoothLink::AskLinkeesForContacts() {
  int missing = 0;
  for (int end = 0; end < 2; ++end) {
    // A contact once obtained is kept, so later passes ask only for the ends still open and the
    // count returned here cannot grow from one call to the next.
    if (_Generated[end]) continue;
    ZIMBlendSmoothLink* linkee = _Linkees[end];
    // The corner gives every link its neighbours before the first pass.
    if (linkee)
      _Generated[end] = linkee->GetGeneratedVertexOnEdgeContact(_Contacts[end]);
    else
      ZIMQRXnull();
    // The linkee may answer null because it has not made its own contact yet. The end then stays
    // open and is asked for again on the next call.
    if (!_Generated[end]) ++missing;
  }
  return missing;
}

// ---- Track ----------------------------------------------------------------------------------------------------------

int ZIMBlendSmoothLink::BuildTrack() { ThrowInconsistent(); }

ZIMBlendSmoothVertexOnEdgeContact* ZIMBlendSmoothLink::GetGeneratedVertexOnEdgeContact(ZIMBlendSmoothContact* iEnd) {
  // This only reads the slot and builds nothing, so a neighbour that asks too early gets null.
  return _Generated[RequiredEndOf(iEnd)];
}

bool ZIMBlendSmoothLink::WillNeverBuildAnyContact(ZIMBlendSmoothContact* iEnd) {
  // Called only for its check, which throws when iEnd is not an end.
  RequiredEndOf(iEnd);
  return false;
}

void ZIMBlendSmoothLink::GetTrackEdgesWithSupports(ZIMListPtrZIMEdge* oEdges, ZIMListPtrZIMFace* oFaces) {
  // With no supports there is nothing to append, and the output lists are not even looked at, so
  // they may be null in that case.
  if (_Supports.IsEmpty()) return;
  ZIM_RETURN_IF_NULL(oEdges && oFaces);
  if (_TrackEdges.Size() != _Supports.Size()) ThrowInconsistent();
  for (int position = 1; position <= _TrackEdges.Size(); ++position) {
    auto* edge = ZIMCast<ZIMEdge>(_TrackEdges[position]);
    auto* face = ZIMCast<ZIMFace>(_Supports[position]);
    // Pairs are appended as the loop goes, so a throw here leaves the earlier pairs in the
    // caller's lists.
    if (!edge || !face) ThrowInconsistent();
    oEdges->Append(edge);
    oFaces->Append(face);
  }
}

void ZIMBlendSmoothLink::RemoveUselessCuttings(bool) {}

bool ZIMBlendSmoothLink::AppendTracksOf(ZIMRlmRib& iRib, int iSupport) {
  for (int index = 1; index <= iRib.GetSize(); ++index) {
    ZIMTopRibNuplet* section = iRib.GetNuplet(index);
    // The support index is checked against each section's own dimension. A failure part way
    // returns false but keeps the tracks of the sections already appended.
    ZIM_RETURN_IF_NULL(section && iSupport >= 1 && iSupport <= section->GetDimension(), false);
    auto* track = ZIMCast<ZIMEdge>(section->GetTrack(iSupport));
    auto* face = ZIMCast<ZIMFace>(section->GetSupp(iSupport)->GetSuppCell());
    if (!track || !face) ThrowInconsistent();
    _TrackEdges.Append(track);
    _Supports.Append(face);
  }
  return true;
}

ZIMBlendSmoothIntersect* ZIMBlendSmoothLink::GetDriver() const {
  ZIM_RETURN_IF_NULL(_Corner, nullptr);
  return _Corner->GetSmoothIntersect();
}

ZIMBlendTopOp* ZIMBlendSmoothLink::GetBlendTopOp() const {
  ZIMBlendSmoothIntersect* driver = GetDriver();
  ZIM_RETURN_IF_NULL(driver, nullptr);
  ZIMRlmBlend* relimitation = driver->GetRlmBlend();
  ZIM_RETURN_IF_NULL(relimitation, nullptr);
  ZIMBlendTopOp* blendTopOp = relimitation->GetBlendTopOp();
  ZIM_RETURN_IF_NULL(blendTopOp, nullptr);
  return blendTopOp;
}

bool ZIMBlendSmoothLink::TryToMerge(ZIMBlendSmoothVertexOnEdgeContact* iA, ZIMBlendSmoothVertexOnEdgeContact* iB) {
  ZIM_RETURN_IF_NULL(iA && iB && _Corner, false);
  ZIMVertex* vertexA = iA->GetVertex();
  ZIMVertex* vertexB = iB->GetVertex();
  ZIM_RETURN_IF_NULL(vertexA && vertexB, false);
  // Contacts that already share a vertex count as merged, before the driver or the factory is
  // needed.
  if (vertexA == vertexB) return true;

  ZIMBlendSmoothIntersect* driver = GetDriver();
  ZIM_RETURN_IF_NULL(driver, false);
  ZIMBody* body = driver->GetCreationBody();
  ZIMGeoFactory* factory = body ? body->GetFactory() : nullptr;
  ZIM_RETURN_IF_NULL(factory, false);
  const double distance = vertexA->GetMathPoint().DistanceTo(vertexB->GetMathPoint());
  // The comparison is strict: with a resolution of 0.001, vertices 0.0004 apart are merged and
  // vertices exactly 0.001 apart are not.
  if (!(factory->GetResolution() > distance)) return false;

  ZIMBlendTopOp* blendTopOp = GetBlendTopOp();
  ZIM_RETURN_IF_NULL(blendTopOp, false);
  // The operator works on the creation body, with the configuration of the running blend
  // operation, and lives only for this one merge.
  ZIMTopologicalOperator merger(factory, ZIMTopData(blendTopOp->GetSoftwareConfiguration()), body);
  iA->MergeInto(iB, &merger);
  return true;
}

void ZIMBlendSmoothLink::UnsetRlmRibDirection() {
  for (ZIMBlendSmoothVertexOnEdgeContact* generated : _Generated) {
    // Both contacts must have been generated before this is called. If the first is missing, the
    // second is not reached and its ribbon keeps its direction.
    ZIM_RETURN_IF_NULL(generated);
    generated->UnsetRlmRibDirection();
  }
}
