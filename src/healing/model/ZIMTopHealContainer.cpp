/*
 * Makes the objects of a healing model and keeps track of them. For a vertex or an edge, creation
 * checks the type and that the cell has no object yet, builds the object in the pool, gives it to
 * the owning list of its kind, files it by cell type and links it to the cell, where a later
 * GetOrCreate finds it. The owning lists serve the positions in order of creation, while the
 * filings receive plain pointers to the same objects. The result is stored once by SetResult, and
 * SwitchToResult then puts it in place of the input.
 */
#include "healing/model/ZIMTopHealContainer.h"

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "base/debug.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealLoopCorner.h"
#include "healing/cells/ZIMTopHealSmoothSector.h"
#include "healing/cells/ZIMTopMHealEdge.h"
#include "healing/cells/ZIMTopMHealVertex.h"
#include "healing/model/ZIMInfoTopObject.h"
#include "healing/model/ZIMTopHealContext.h"
#include "healing/model/dump_output.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"

namespace {

constexpr const char* kDashLine = "\n---------------------------------------------------------------";

// Relies on the order of the enumerators: the accepted types run from ZIMTopHealScar to a last
// one, which is ZIMTopHealBorder for vertices and ZIMTopHealNtrl for edges.
void CheckType(ZIMTopHealCellType iType, ZIMTopHealCellType iLast) {
  if (iType < ZIMTopHealScar || iType > iLast) ThrowBadTopology();
}

// Builds an object in a block of the pool and gives it to an owning list. The deleter is told the
// size of the class really built, since a list may mix classes, such as both kinds of vertex,
// behind one pointer type.
template <class Object, class Owned, class... Arguments>
Object* Emplace(ZIMBlockPool& ioPool, Owned& ioOwned, const Arguments&... iArguments) {
  // A class with a stricter alignment than max_align_t is refused at compile time, as the pool is
  // asked for a size only.
  static_assert(alignof(Object) <= alignof(std::max_align_t));
  using Pointer = typename Owned::value_type;
  void* block = ioPool.Allocate(sizeof(Object));
  Object* object = nullptr;
  try {
    object = ::new (block) Object(iArguments...);
  } catch (...) {
    // Nothing owns the block yet when the constructor throws, so it goes back to the pool here
    // before the exception travels on.
    ioPool.Free(block, sizeof(Object));
    throw;
  }
  // The object has its owner before the list grows, so it is still released if push_back throws.
  Pointer owned(object, typename Pointer::deleter_type(&ioPool, sizeof(Object)));
  ioOwned.push_back(std::move(owned));
  return object;
}

// Position 1 reads index 0; in a list of three, positions 0 and 4 throw. The cast is not checked
// at run time, so Object must be the class of the stored objects or a base of it.
template <class Object, class Owned>
Object* At(const Owned& iOwned, int iPosition) {
  if (iPosition < 1 || iPosition > std::ssize(iOwned)) ThrowBadTopology();
  return static_cast<Object*>(iOwned[iPosition - 1].get());
}

template <class Object, class Owned>
void DumpAll(const Owned& iOwned) {
  for (const auto& object : iOwned) static_cast<Object&>(*object).Dump();
}

}  // namespace

ZIMTopHealContainer::ZIMTopHealContainer(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody,
                                         ZIMShell* iShell, ZIMTopHealContext* iContext)
    : ZIMTopOpContainer(iFactory, iData, iBody), _InputShell(iShell), _Context(iContext) {
  _DebugLevel = ZIMMathDebug::_integerGetEnv("Healing_Dump");
  ZIM_RETURN_IF_NULL(iContext);
}

ZIMTopHealContext* ZIMTopHealContainer::GetContext() const {
  ZIM_RETURN_IF_NULL(_Context, nullptr);
  return _Context;
}

// A missing context is reported by GetContext and answers false; the && stops before the null
// pointer is used.
bool ZIMTopHealContainer::GetSmoothOnly() const { return GetContext() && _Context->GetSmoothOnly(); }

// Creation

template <class Vertex>
Vertex* ZIMTopHealContainer::CreateVertex(ZIMVertex* iVertex, ZIMTopHealCellType iType) {
  ZIM_RETURN_IF_NULL(iVertex, nullptr);
  CheckType(iType, ZIMTopHealBorder);
  // Tested before anything is built, so a refused cell leaves the pool, the lists and the existing
  // link as they were.
  if (HasTopOpObject(iVertex)) ThrowBadTopology();
  Vertex* vertex = Emplace<Vertex>(_Pool, _Vertices, iVertex, this, iType);
  _HVertices.Add(vertex);
  SetTopOpObject(iVertex, vertex);
  return vertex;
}

ZIMTopHealVertex* ZIMTopHealContainer::CreateHVertex(ZIMVertex* iVertex, ZIMTopHealCellType iType) {
  return CreateVertex<ZIMTopHealVertex>(iVertex, iType);
}

ZIMTopMHealVertex* ZIMTopHealContainer::CreateMHVertex(ZIMVertex* iVertex, ZIMTopHealCellType iType) {
  return CreateVertex<ZIMTopMHealVertex>(iVertex, iType);
}

template <class Edge>
Edge* ZIMTopHealContainer::CreateEdge(ZIMEdge* iEdge, ZIMTopHealCellType iType) {
  ZIM_RETURN_IF_NULL(iEdge, nullptr);
  CheckType(iType, ZIMTopHealNtrl);
  if (HasTopOpObject(iEdge)) ThrowBadTopology();
  Edge* edge = Emplace<Edge>(_Pool, _Edges, iEdge, this, iType);
  edge->SetComputeSides();
  // The type is settled before the edge is filed. With healing of free borders off, an edge asked
  // for as scar on a free border goes straight in as frozen, so a caller must not count on getting
  // the type it passed.
  if (iType != ZIMTopHealFrozen && !edge->GetHealFreeBorders() && edge->IsFreeBorder()) {
    if (iType == ZIMTopHealScar) Trace(" --- Edge Scar devient Frozen car bord libre!\n");
    edge->SetCellType(ZIMTopHealFrozen);
  }
  _HEdges.Add(edge);
  SetTopOpObject(iEdge, edge);
  return edge;
}

ZIMTopHealEdge* ZIMTopHealContainer::CreateHEdge(ZIMEdge* iEdge, ZIMTopHealCellType iType) {
  return CreateEdge<ZIMTopHealEdge>(iEdge, iType);
}

ZIMTopMHealEdge* ZIMTopHealContainer::CreateMHEdge(ZIMEdge* iEdge, ZIMTopHealCellType iType) {
  return CreateEdge<ZIMTopMHealEdge>(iEdge, iType);
}

// Looks for an object on the cell before making one. The type is checked in both cases, but it
// takes effect only on a new object: asking for a free edge where a scar exists gives back the
// scar.
template <class Object, class Cell>
Object* ZIMTopHealContainer::GetOrCreate(Cell* iCell, ZIMTopHealCellType iType, bool* oCreated) {
  constexpr bool isVertex = std::is_same_v<Cell, ZIMVertex>;
  CheckType(iType, isVertex ? ZIMTopHealBorder : ZIMTopHealNtrl);
  ZIMTopOpObject* existing = GetTopOpObject(iCell);
  // Set before the creation, so a null cell gives false, and the flag is already true if the
  // creation then throws.
  if (oCreated) *oCreated = iCell && !existing;
  if (existing) return Object::Cast(existing);
  // The choice has to be made at compile time, because CreateVertex does not accept an edge cell,
  // nor CreateEdge a vertex cell.
  if constexpr (isVertex)
    return CreateVertex<Object>(iCell, iType);
  else
    return CreateEdge<Object>(iCell, iType);
}

ZIMTopHealVertex* ZIMTopHealContainer::GetOrCreateHVertex(ZIMVertex* iVertex, ZIMTopHealCellType iType,
                                                          bool* oCreated) {
  return GetOrCreate<ZIMTopHealVertex>(iVertex, iType, oCreated);
}

ZIMTopMHealVertex* ZIMTopHealContainer::GetOrCreateMHVertex(ZIMVertex* iVertex, ZIMTopHealCellType iType) {
  return GetOrCreate<ZIMTopMHealVertex>(iVertex, iType);
}

ZIMTopHealEdge* ZIMTopHealContainer::GetOrCreateHEdge(ZIMEdge* iEdge, ZIMTopHealCellType iType) {
  return GetOrCreate<ZIMTopHealEdge>(iEdge, iType);
}

ZIMTopMHealEdge* ZIMTopHealContainer::GetOrCreateMHEdge(ZIMEdge* iEdge, ZIMTopHealCellType iType) {
  return GetOrCreate<ZIMTopMHealEdge>(iEdge, iType);
}

ZIMTopHealFace* ZIMTopHealContainer::GetOrCreateHFace(ZIMFace* iFace) {
  ZIM_RETURN_IF_NULL(iFace, nullptr);
  if (ZIMTopOpObject* existing = GetTopOpObject(iFace)) return ZIMTopHealFace::Cast(existing);
  // Faces carry no cell type, so they go into the owning list alone and have no filing.
  ZIMTopHealFace* face = Emplace<ZIMTopHealFace>(_Pool, _Faces, iFace, this);
  SetTopOpObject(iFace, face);
  return face;
}

ZIMTopHealLoopCorner* ZIMTopHealContainer::GetOrCreateHLoopCorner(ZIMTopHealVertex* ioVertex, ZIMTopOpEdge* iEdge1,
                                                                  ZIMTopOpEdge* iEdge2, ZIMTopOpFace* iFace) {
  ZIM_RETURN_IF_NULL(ioVertex && iEdge1 && iEdge2 && iFace, nullptr);
  ZIMListPtrZIMTopOpLoopCorner corners;
  ioVertex->GetLoopCorners(corners);
  for (ZIMTopOpLoopCorner* corner : corners)
    if (corner->IsSame(ioVertex, iEdge1, iEdge2, iFace)) return ZIMTopHealLoopCorner::Cast(corner);
  auto* corner = Emplace<ZIMTopHealLoopCorner>(_Pool, _LoopCorners, this, ioVertex, iEdge1, iEdge2, iFace);
  // The search above looks only at the corners known to the vertex. Without this step the next
  // call with the same edges and face would miss the corner and make another.
  ioVertex->AddLoopCorner(corner);
  return corner;
}

ZIMTopHealSmoothSector* ZIMTopHealContainer::CreateHSmoothSector(ZIMTopHealVertex* iVertex,
                                                                 const ZIMListPtrZIMTopOpEdge& iEdges,
                                                                 const ZIMListPtrZIMTopOpFace& iFaces) {
  ZIM_RETURN_IF_NULL(iVertex, nullptr);
  // The smallest sector accepted is one face between two edges.
  if (iEdges.Size() < 2 || iFaces.IsEmpty()) ThrowBadTopology();
  ZIMListPtrZIMTopOpSmoothSector sectors;
  iVertex->GetSmoothSectors(sectors);
  // An equal sector already on the vertex raises, whereas an equal loop corner is simply given
  // back.
  for (const ZIMTopOpSmoothSector* sector : sectors)
    if (sector->IsSame(iEdges, iFaces)) ThrowBadTopology();
  return Emplace<ZIMTopHealSmoothSector>(_Pool, _SmoothSectors, this, iVertex, iEdges, iFaces);
}

// A record is linked to its cell apart from the heal object, so a cell can have both at once, but
// a second record for the same cell raises.
template <class Record, class Cell>
Record* ZIMTopHealContainer::CreateRecord(Cell* iCell) {
  ZIM_RETURN_IF_NULL(iCell, nullptr);
  if (GetInfoObject(iCell)) ThrowBadTopology();
  Record* record = Emplace<Record>(_Pool, _InfoObjects, iCell);
  SetInfoObject(iCell, record);
  return record;
}

ZIMInfoTopEdge* ZIMTopHealContainer::CreateInfoTopEdge(ZIMEdge* iEdge) { return CreateRecord<ZIMInfoTopEdge>(iEdge); }

ZIMInfoTopVertex* ZIMTopHealContainer::CreateInfoTopVertex(ZIMVertex* iVertex) {
  return CreateRecord<ZIMInfoTopVertex>(iVertex);
}

// Access

ZIMTopHealVertex* ZIMTopHealContainer::GetHVertex(int iPosition) const {
  return At<ZIMTopHealVertex>(_Vertices, iPosition);
}

ZIMTopHealEdge* ZIMTopHealContainer::GetHEdge(int iPosition) const { return At<ZIMTopHealEdge>(_Edges, iPosition); }

ZIMTopHealFace* ZIMTopHealContainer::GetHFace(int iPosition) const { return At<ZIMTopHealFace>(_Faces, iPosition); }

ZIMTopHealLoopCorner* ZIMTopHealContainer::GetHLoopCorner(int iPosition) const {
  return At<ZIMTopHealLoopCorner>(_LoopCorners, iPosition);
}

ZIMTopHealSmoothSector* ZIMTopHealContainer::GetHSmoothSector(int iPosition) const {
  return At<ZIMTopHealSmoothSector>(_SmoothSectors, iPosition);
}

// Frozen objects

void ZIMTopHealContainer::StoreInitialFrozenObjects() {
  // Taking the snapshot after a freeze of the run would count that object among the initial ones,
  // and it would no longer show as new.
  if (HasNewFrozenObjects()) ThrowBadTopology();
  _HEdges.StoreInitialFrozen();
  _HVertices.StoreInitialFrozen();
}

bool ZIMTopHealContainer::IsNewFrozHEdge(const ZIMTopHealEdge* iEdge) const {
  ZIM_RETURN_IF_NULL(iEdge, false);
  return _HEdges.IsNewFrozen(iEdge);
}

// The model as a whole

void ZIMTopHealContainer::CheckScarHEdges() {
  // Scar edges are only verified: an end that does not list its edge raises. A null end is
  // reported and leaves the whole method, so the later steps do not run.
  for (int position = 1; position <= GetNbScarHEdges(); ++position) {
    const ZIMTopHealEdge* edge = GetScarHEdge(position);
    for (const ZIMTopOpVertex* end : {edge->GetStartVertex(), edge->GetEndVertex()}) {
      ZIM_RETURN_IF_NULL(end);
      if (!end->HasEdge(edge)) ThrowBadTopology();
    }
  }
  // Applies the queued moves, so that the loop over the free edges sees the lists up to date.
  SetHEdgeListsUpdate(true);

  // Free edges are completed instead of refused: an end that does not list the edge gets it added.
  // An edge that starts and ends at one vertex is added once, since the second pass finds it
  // there.
  for (int position = 1; position <= GetNbFreeHEdges(); ++position) {
    ZIMTopHealEdge* edge = GetFreeHEdge(position);
    ZIM_RETURN_IF_NULL(edge->HasStartVertex() && edge->HasEndVertex());
    for (ZIMTopOpVertex* end : {edge->GetStartVertex(), edge->GetEndVertex()})
      if (!end->HasEdge(edge)) ZIMTopHealVertex::Cast(end)->AddHEdge(edge);
  }
  // The vertices come last, because the loop above may just have changed their edges.
  for (const auto& vertex : _Vertices)
    if (!vertex->CheckIsOK()) ThrowBadTopology();
}

// Has to run before Clear, while the objects that hold the gaps still exist.
void ZIMTopHealContainer::StoreGapsInInfos() {
  for (int position = 1; position <= GetNbHEdges(); ++position) GetHEdge(position)->StoreInInfo();
  for (int position = 1; position <= GetNbHVertices(); ++position) GetHVertex(position)->StoreGapInInfo();
}

// The filings are emptied ahead of the objects themselves, so that they do not keep pointers to
// objects that are gone.
void ZIMTopHealContainer::Clear() {
  _HVertices.Clear();
  _HEdges.Clear();
  ZIMTopOpContainer::Clear();
}

void ZIMTopHealContainer::Dump() {
  const DumpOutput dump(this, GetDebugLevel());
  if (!dump.IsOn()) return;
  ZIMQRXOutput& out = dump.Get();
  out << "\n" << kDashLine << "\n------------- Dump ZIMTopHealContainer : Debut ----------------" << kDashLine;
  // The counts go to a file only. They are flushed at once, so they can be read even if dumping
  // one of the objects below stops the program.
  if (dump.IsInFile())
    out << "\nNb HVtx : " << _Vertices.size() << "\nNb HEdg : " << _Edges.size() << "\nNb HFac : " << _Faces.size()
        << "\nNb HSec : " << _SmoothSectors.size() << "\nNb HCor : " << _LoopCorners.size() << std::flush;
  DumpAll<ZIMTopHealVertex>(_Vertices);
  DumpAll<ZIMTopHealEdge>(_Edges);
  DumpAll<ZIMTopHealFace>(_Faces);
  DumpAll<ZIMTopHealSmoothSector>(_SmoothSectors);
  DumpAll<ZIMTopHealLoopCorner>(_LoopCorners);
  out << "\n" << kDashLine << "\n------------- Dump ZIMTopHealContainer : Fin   ----------------" << kDashLine << "\n";
}

// Result

void ZIMTopHealContainer::SetResult(ZIMBody* iBody, const ZIMSmartBodyDuplicator* iDuplicator) {
  // A second result, or a call without a duplicator, is reported and changes nothing.
  ZIM_RETURN_IF_NULL(!_ResultBody && !_ResultShell && iDuplicator);
  _ResultBody = iBody;
  // A model without an input shell gets a result body only, and GetResultShell then reports and
  // returns null.
  if (!_InputShell) return;
  // The result shell is the counterpart of the input shell in the duplicator, so this must be the
  // duplicator that made the body. When it has none, the body stays stored, and another call is
  // refused.
  _ResultShell = ZIMCast<ZIMShell>(iDuplicator->GetDuplicatedDomain(_InputShell));
  ZIM_RETURN_IF_NULL(_ResultShell);
}

ZIMBody* ZIMTopHealContainer::GetResultBody() const {
  ZIM_RETURN_IF_NULL(_ResultBody, nullptr);
  return _ResultBody;
}

ZIMShell* ZIMTopHealContainer::GetResultShell() const {
  ZIM_RETURN_IF_NULL(_ResultShell, nullptr);
  return _ResultShell;
}

// Each part is replaced only if a result exists for it, so with a body alone the model keeps its
// input shell. The check comes after the switch: a model still lacking either part is reported,
// but what was replaced stays replaced.
void ZIMTopHealContainer::SwitchToResult() {
  if (_ResultShell) _InputShell = _ResultShell;
  if (_ResultBody) _Body = _ResultBody;
  ZIM_RETURN_IF_NULL(_Body && _InputShell);
}
