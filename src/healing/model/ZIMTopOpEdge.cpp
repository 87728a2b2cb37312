/*
 * Links an edge of the model to its end vertices and faces, and answers questions about what two
 * edges share. Vertices and faces may be set in either order; each setter recomputes readiness,
 * which needs both ends and either two faces or one face on a free border. Whether the edge is a
 * free border is asked of the shell on demand and then remembered. The p-curve getters ask the
 * cell again at each call, while NextPCurve keeps what it finds.
 */
#include "healing/model/ZIMTopOpEdge.h"

#include "geometry/ZIMPCurve.h"
#include "healing/model/ZIMTopOpFace.h"
#include "healing/model/ZIMTopOpVertex.h"
#include "healing/model/dump_output.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"

ZIMTopOpEdge::ZIMTopOpEdge(ZIMEdge* iEdge, ZIMTopOpContainer* iContainer)
    : ZIMTopOpObject(iContainer, ZIMTopOpType::kEdge), _Edge(iEdge) {
  ZIM_RETURN_IF_NULL(iEdge);
  _CellTag = iEdge->GetTag();
  _EdgeCurve = iEdge->GetCurve(&_CurveOrientation);
}

ZIMEdge* ZIMTopOpEdge::GetCell() const {
  ZIM_RETURN_IF_NULL(_Edge, nullptr);
  return _Edge;
}

ZIMEdgeCurve* ZIMTopOpEdge::GetEdgeCurve() const {
  ZIM_RETURN_IF_NULL(_EdgeCurve, nullptr);
  return _EdgeCurve;
}

// The ends are tested first, so the shell is not searched for a free border while a vertex is
// missing.
void ZIMTopOpEdge::UpdateReady() { _IsReady = _StVertex && _EnVertex && HasFaces(); }

// Ends

void ZIMTopOpEdge::SetStartVertex(ZIMTopOpVertex* iVertex) { SetEnd(kSideStart, iVertex); }

void ZIMTopOpEdge::SetEndVertex(ZIMTopOpVertex* iVertex) { SetEnd(kSideEnd, iVertex); }

// Links the vertex and refreshes readiness before looking up its point, so the edge can be ready
// even if no point is found. A null vertex unlinks that end, and the edge is then no longer ready.
void ZIMTopOpEdge::SetEnd(short iSide, ZIMTopOpVertex* iVertex) {
  (iSide == kSideStart ? _StVertex : _EnVertex) = iVertex;
  UpdateReady();
  if (!iVertex) return;
  ZIM_RETURN_IF_NULL(iVertex->GetCell());
  ZIMPointOnEdgeCurve*& point = iSide == kSideStart ? _StPOEC : _EnPOEC;
  point = iVertex->GetCell()->GetPointOnEdge(_Edge);
  ZIM_RETURN_IF_NULL(point);
}

ZIMTopOpVertex* ZIMTopOpEdge::GetStartVertex() const {
  ZIM_RETURN_IF_NULL(_StVertex, nullptr);
  return _StVertex;
}

ZIMTopOpVertex* ZIMTopOpEdge::GetEndVertex() const {
  ZIM_RETURN_IF_NULL(_EnVertex, nullptr);
  return _EnVertex;
}

bool ZIMTopOpEdge::IsStartVertex(const ZIMTopOpVertex* iVertex) const {
  ZIM_RETURN_IF_NULL(iVertex, false);
  return iVertex == _StVertex;
}

bool ZIMTopOpEdge::IsEndVertex(const ZIMTopOpVertex* iVertex) const {
  ZIM_RETURN_IF_NULL(iVertex, false);
  return iVertex == _EnVertex;
}

bool ZIMTopOpEdge::IsAtStart(const ZIMTopOpVertex* iVertex) const {
  // A closed edge has one vertex at both ends, and it counts as the start.
  if (iVertex != _StVertex && iVertex != _EnVertex) ThrowBadTopology();
  return iVertex == _StVertex;
}

ZIMPointOnEdgeCurve* ZIMTopOpEdge::GetPOEC(const ZIMTopOpVertex* iVertex) const {
  ZIM_RETURN_IF_NULL(iVertex && (iVertex == _StVertex || iVertex == _EnVertex), nullptr);
  ZIMPointOnEdgeCurve* point = iVertex == _StVertex ? _StPOEC : _EnPOEC;
  ZIM_RETURN_IF_NULL(point, nullptr);
  return point;
}

ZIMTopOpVertex* ZIMTopOpEdge::GetCommonVertex(const ZIMTopOpEdge* iOther) const {
  ZIM_RETURN_IF_NULL(iOther, nullptr);
  if (!_IsReady || !iOther->_IsReady) ThrowBadTopology();
  ZIMTopOpVertex *start = iOther->_StVertex, *end = iOther->_EnVertex;
  // Sharing both ends leaves no single answer, whichever way round they run. An edge from a to b
  // and one from b to c give b, but two edges between a and b throw, as does an edge compared with
  // itself.
  if ((start == _StVertex && end == _EnVertex) || (start == _EnVertex && end == _StVertex)) ThrowBadTopology();
  for (ZIMTopOpVertex* vertex : {start, end})
    if (vertex == _StVertex || vertex == _EnVertex) return vertex;
  return nullptr;
}

// Faces

void ZIMTopOpEdge::LinkFaces() { ThrowBadTopology(); }

void ZIMTopOpEdge::SetFaces(ZIMTopOpFace* iFace1, ZIMTopOpFace* iFace2) {
  // A single face that is not on a free border does not count as complete, so a later call can
  // still replace it with the full pair.
  if (HasFaces()) return;
  _Face1 = iFace1;
  _Face2 = iFace2;
  _Surf1 = iFace1 ? iFace1->GetSurface() : nullptr;
  _Surf2 = iFace2 ? iFace2->GetSurface() : nullptr;
  if (_ComputeSides && _Edge) {
    if (iFace1) _Side1 = _Edge->GetSideOnFace(iFace1->GetCell());
    if (iFace2) _Side2 = _Edge->GetSideOnFace(iFace2->GetCell());
  }
  // A free border that was recognised before its face entered the model could not be completed then.
  if (iFace1 && _IsFreeBorder.value_or(false)) CompleteFreeBorder();
  UpdateReady();
}

// With one face only, this may search the shell, and through IsFreeBorder run CompleteFreeBorder;
// that is why it is not const.
bool ZIMTopOpEdge::HasFaces() { return _Face1 && (_Face2 || IsFreeBorder()); }

ZIMTopOpFace* ZIMTopOpEdge::GetFace1() const {
  ZIM_RETURN_IF_NULL(_Face1, nullptr);
  return _Face1;
}

ZIMTopOpFace* ZIMTopOpEdge::GetFace2() const {
  ZIM_RETURN_IF_NULL(_Face2, nullptr);
  return _Face2;
}

ZIMSurface* ZIMTopOpEdge::GetSurf1() const {
  ZIM_RETURN_IF_NULL(_Surf1, nullptr);
  return _Surf1;
}

ZIMSurface* ZIMTopOpEdge::GetSurf2() const {
  ZIM_RETURN_IF_NULL(_Surf2, nullptr);
  return _Surf2;
}

int ZIMTopOpEdge::GetNbFaces() {
  ZIMQRXnull();
  return 0;
}

ZIMTopOpFace* ZIMTopOpEdge::GetFace(int) const {
  ZIMQRXnull();
  return nullptr;
}

short ZIMTopOpEdge::GetSideInFace(const ZIMTopOpFace* iFace) const {
  ZIM_RETURN_IF_NULL(iFace, 1);
  // Any face other than the first selects _Side2 here, so the next line must reject strangers
  // before the value is used. It also throws when the side was not computed, which SetFaces does
  // only after SetComputeSides.
  const std::optional<short>& side = iFace == _Face1 ? _Side1 : _Side2;
  if ((iFace != _Face1 && iFace != _Face2) || !side) ThrowBadTopology();
  return *side;
}

bool ZIMTopOpEdge::IsFreeBorder() {
  if (_IsFreeBorder) return *_IsFreeBorder;
  const ZIMShell* shell = GetShell();
  ZIM_RETURN_IF_NULL(_Edge && shell, false);
  ZIMFace* faces[2] = {};
  const int nbFaces = ZIMTopTools::GetBnddFacesOnShell(_Edge, shell, GetBody(), faces, 2);
  // A failed search is not remembered, so the next call asks the shell again.
  ZIM_RETURN_IF_NULL(nbFaces > 0, false);
  // Stored before CompleteFreeBorder runs, so that an override which asks IsFreeBorder gets the
  // answer instead of starting the search again.
  _IsFreeBorder = nbFaces == 1;
  if (nbFaces == 1) CompleteFreeBorder();
  return nbFaces == 1;
}

void ZIMTopOpEdge::RequireFacesOfBoth(ZIMTopOpEdge& iOther) {
  // Faces are enough: an edge that is not ready because a vertex is missing can still be compared.
  if (!(_IsReady && iOther._IsReady) && !(HasFaces() && iOther.HasFaces())) ThrowBadTopology();
}

/// The first and the second face of the other edge, each if this one has it too.
std::array<ZIMTopOpFace*, 2> ZIMTopOpEdge::FindCommonFaces(ZIMTopOpEdge& iOther) {
  RequireFacesOfBoth(iOther);
  const auto ifShared = [this](ZIMTopOpFace* face) { return face == _Face1 || face == _Face2 ? face : nullptr; };
  // The places follow the other edge: if this one has faces A and B and the other B and C, the
  // result is {B, null}. A free border has no second face, so it is not asked for one.
  return {ifShared(iOther.GetFace1()), iOther.IsFreeBorder() ? nullptr : ifShared(iOther.GetFace2())};
}

int ZIMTopOpEdge::GetNbCommonFaces(ZIMTopOpEdge* iOther) {
  ZIM_RETURN_IF_NULL(iOther, 0);
  const auto [first, second] = FindCommonFaces(*iOther);
  return (first != nullptr) + (second != nullptr);
}

ZIMTopOpFace* ZIMTopOpEdge::GetCommonFace(ZIMTopOpEdge* iOther) {
  ZIM_RETURN_IF_NULL(iOther, nullptr);
  // This version compares just two faces for each edge, so a non-manifold edge is given the
  // question, with the roles swapped, to answer by its own override.
  if (iOther->IsNonManifold()) return iOther->GetCommonFace(this);
  const auto [first, second] = FindCommonFaces(*iOther);
  if (first && second) ThrowBadTopology();
  return first ? first : second;
}

bool ZIMTopOpEdge::GetCommonFaces(ZIMTopOpEdge* iOther, std::array<ZIMTopOpFace*, 2>& oFaces) {
  // Cleared first, so that the caller finds no stale faces after a false return. On success they
  // stand in the order of the other edge.
  oFaces = {};
  ZIM_RETURN_IF_NULL(iOther, false);
  const std::array<ZIMTopOpFace*, 2> faces = FindCommonFaces(*iOther);
  if (!faces[0] || !faces[1]) return false;
  oFaces = faces;
  return true;
}

// Input p-curves

ZIMPCurve* ZIMTopOpEdge::NextPCurve() {
  // ResetPCurveIterator must come first: it sets the cursor to 0, so the calls then take ranks 1
  // and 2, and from 3 on return null. On a free border rank 2 gives null already.
  const int index = ++_PCurveCursor;
  if (!IsAFaceRank(index)) return nullptr;
  ZIMPCurve*& pcurve = index == kFirstFace ? _PCrv1 : _PCrv2;
  const ZIMTopOpFace* face = index == kFirstFace ? _Face1 : _Face2;
  // A p-curve found in an earlier pass is returned again without another search.
  if (pcurve || !face) return pcurve;
  pcurve = TopologicalBasic::GetGeometryOn(GetSoftwareConfiguration(), _Edge, face->GetCell());
  ZIM_RETURN_IF_NULL(pcurve, nullptr);
  return pcurve;
}

ZIMPCurve* ZIMTopOpEdge::GetPCurve(const ZIMTopOpFace* iFace) const {
  // A face that is not one of the edge's gives null here, whereas GetPCurveInFace throws for it.
  ZIM_RETURN_IF_NULL(iFace && (iFace == _Face1 || iFace == _Face2), nullptr);
  return GetPCurveByIndex(iFace == _Face1 ? kFirstFace : kSecondFace);
}

ZIMPCurve* ZIMTopOpEdge::GetPCurveInFace(const ZIMTopOpFace* iFace, short* oOrientation, ZIMCrvParam* oStart,
                                         ZIMCrvParam* oEnd) const {
  ZIM_RETURN_IF_NULL(iFace, nullptr);
  if (iFace != _Face1 && iFace != _Face2) ThrowBadTopology();
  return GetPCurveByIndex(iFace == _Face1 ? kFirstFace : kSecondFace, oOrientation, oStart, oEnd);
}

ZIMPCurve* ZIMTopOpEdge::GetPCurveAndLimits(int iIndex, short* oOrientation, ZIMCrvLimits* oLimits) const {
  if (!oLimits) return GetPCurveByIndex(iIndex, oOrientation);
  ZIMCrvParam start, end;
  ZIMPCurve* pcurve = GetPCurveByIndex(iIndex, oOrientation, &start, &end);
  // Without a p-curve the caller's limits are left as they were.
  if (pcurve) *oLimits = ZIMCrvLimits(start, end);
  return pcurve;
}

ZIMPCurve* ZIMTopOpEdge::GetPCurveByIndex(int iIndex, short* oOrientation, ZIMCrvParam* oStart,
                                          ZIMCrvParam* oEnd) const {
  if (!IsAFaceRank(iIndex)) ThrowBadTopology();
  const ZIMTopOpFace* face = iIndex == kFirstFace ? _Face1 : _Face2;
  ZIM_RETURN_IF_NULL(_Edge && face, nullptr);
  ZIMPCurve* pcurve =
      _Edge->GetPCurve(face->GetCell(), _Edge->GetSideOnFace(face->GetCell()), oOrientation, oStart, oEnd);
  ZIM_RETURN_IF_NULL(pcurve, nullptr);
  return pcurve;
}

void ZIMTopOpEdge::Dump() {
  // Kept in the object because DumpShort, being const, uses the level stored here instead of
  // asking for it.
  _DumpLevel = GetDebugLevel();
  const DumpOutput dump(*this, _DumpLevel);
  if (!dump.IsOn()) return;
  dump.Get() << "\n\n---------------------- Dump ZIMTopOpEdge ----------------------"
             << "\n  tag objet   : " << GetObjectTag() << "\n  tag ZIMEdge : " << _CellTag;
  dump.PutShort(_StVertex, "\n  _StVertex = NULL");
  dump.PutShort(_EnVertex, "\n  _EnVertex = NULL");
  dump.PutShort(_Face1, "\n  _Face1 = NULL");
  dump.PutShort(_Face2, "\n  _Face2 = NULL");
  if (dump.IsInFile()) {
    const auto tagOf = [](const ZIMGeometry* geometry) { return geometry ? geometry->GetTag() : 0; };
    dump.Get() << "\n  _Surf1      : " << tagOf(_Surf1) << "\n  _Surf2      : " << tagOf(_Surf2)
               << "\n  _PCrv1      : " << tagOf(_PCrv1) << "\n  _PCrv2      : " << tagOf(_PCrv2);
  }
  // Reads the stored answers and not their getters, so that dumping does not trigger a computation
  // or change the state it shows.
  dump.Get() << "\n  _IsFreeBorder            : " << DumpedValue(_IsFreeBorder)
             << "\n  _StVertexIsLocallySmooth : " << DumpedValue(_StVertexIsLocallySmooth)
             << "\n  _EnVertexIsLocallySmooth : " << DumpedValue(_EnVertexIsLocallySmooth);
}

void ZIMTopOpEdge::DumpShort() const {
  if (const DumpOutput dump(*this, _DumpLevel); dump.IsOn()) dump.Get() << "\n Edge[" << _CellTag << "]";
}
