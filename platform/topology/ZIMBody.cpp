/*
 * Holds top-level domains, makes the cells and domains that go into them, and answers queries over
 * all that they contain. A live body and its domain are linked both ways, through _Domains here
 * and _Bodies on the domain; adding, removing and reviving keep the two in step and report each
 * change through ZIMNoteDomainChange. New objects are stamped with the body's tag, alone when they
 * are created here, or down through what they use by Claim. Creating and adding need a modifiable
 * body, and Completed finishes the loops before it freezes. The border and connectivity queries
 * work on cells that the caller gives.
 */
#include "topology/ZIMBody.h"

#include <algorithm>
#include <unordered_set>

#include "base/ZIMError.h"
#include "base/ZIMInlineVector.h"
#include "base/ZIMQRXOutput.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMQRXStream.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMLump.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexInVolume.h"
#include "topology/ZIMVolume.h"
#include "topology/ZIMWire.h"
#include "topology/bad_topology.h"
#include "topology/topology_clock.h"

ZIM_STREAMABLE(ZIMBody);

namespace {

// Called before the copy is made, so that a null original leaves no empty cell behind.
void RequireOriginal(const ZIMCell* iCell) {
  if (!iCell) throw ZIMTopObjInputError("A null cell cannot be copied.");
}

// T must be the class of the cells of iDimension, as the list is converted as a whole.
template <class T>
ZIMList<T*> GetCellsOf(const ZIMBody* iBody, int iDimension) {
  ZIMListPtrZIMCell cells;
  iBody->GetAllCells(iDimension, cells);
  return CellsAs<T>(cells);
}

/// Closes the loops and clears the disconnector flags under a domain. What is frozen was completed before.
void CompleteDomain(ZIMDomain* ioDomain) {
  if (!ioDomain->IsModifiable()) return;
  if (ZIMLoop* loop = ZIMCast<ZIMLoop>(ioDomain)) loop->Close();
  for (int position = 1; position <= ioDomain->GetNbCells(); ++position) {
    ZIMCell* cell = ioDomain->GetCell(position);
    if (ZIMEdge* edge = ZIMCast<ZIMEdge>(cell)) edge->SetDisconnector(false);
    if (!cell->IsModifiable()) continue;
    // Leads from a volume to its shells, and from their faces to the loops.
    for (ZIMDomain* boundary : cell->GetBoundingDomains()) CompleteDomain(boundary);
  }
}

using CellsAtJoint = std::unordered_map<const ZIMCell*, std::vector<ZIMCell*>>;

/// Appends the cells that those from iFirst on reach through the joints that they share, each once.
void AppendReached(CellsAtJoint& ioCellsAtJoint, std::unordered_set<const ZIMCell*>& ioReached,
                   ZIMListPtrZIMCell& ioCells, int iFirst) {
  // The list grows while it is walked, as both the queue and the result, so its size must be read
  // anew at each step. Positions count from 1.
  for (int position = iFirst; position <= ioCells.Size(); ++position) {
    for (const ZIMCellIterator::Entry& joint : ioCells[position]->GetBoundary()) {
      for (ZIMCell* neighbour : ioCellsAtJoint[joint.cell]) {
        // Only a cell not reached before is appended; otherwise two cells with a common joint
        // would append each other without end.
        if (ioReached.insert(neighbour).second) ioCells.Append(neighbour);
      }
    }
  }
}

// True when a loop is met a second time, be it on another face or on the same one.
bool HasSharedLoop(const ZIMListPtrZIMFace& iFaces) {
  std::unordered_set<const ZIMDomain*> loops;
  for (const ZIMFace* face : iFaces) {
    for (const ZIMDomain* loop : face->GetBoundingDomains()) {
      if (!loops.insert(loop).second) return true;
    }
  }
  return false;
}

}  // namespace

ZIMBody* ZIMGeoFactory::CreateBody() { return Make<ZIMBody>(); }

ZIMBody::ZIMBody(ZIMGeoFactory* iFactory) : ZIMGeometry(iFactory) { SetMode(ZIMObjectMode::kExplicit); }

// An empty body answers 0, as does one that holds vertex domains alone.
int ZIMBody::GetDimension() const {
  int dimension = 0;
  for (const HeldDomain& held : _Domains) dimension = std::max(dimension, held.domain->GetDimension());
  return dimension;
}

ZIMMathBox ZIMBody::GetBoundingBox() const {
  ZIMMathBox box;
  for (const HeldDomain& held : _Domains) box.AddInside(held.domain->GetBoundingBox());
  return box;
}

void ZIMBody::RequireModifiable() const {
  if (!IsModifiable()) ThrowBadTopology();
}

// New cells and domains

template <class T, class... Arguments>
T* ZIMBody::Create(Arguments... iArguments) {
  // Checked first, so that a frozen body refuses before the factory has made anything.
  RequireModifiable();
  T* object = GetFactory()->MakeUnlinked<T>(iArguments...);
  // A new cell or domain uses nothing yet, so it is claimed alone, with no walk below it.
  object->_AwaitsBody = false;
  object->_CreationBodyTag = GetTag();
  return object;
}

// Stamps an object and all that it uses with this body's tag. The flag is cleared before the walk
// goes down, so an object reached by several ways is stamped once, and one that already belongs to
// a body keeps its stamp and ends the walk.
void ZIMBody::Claim(ZIMGeometry* ioObject) const {
  ZIMTopology* object = ZIMCast<ZIMTopology>(ioObject);
  if (!object || !object->_AwaitsBody) return;
  object->_AwaitsBody = false;
  object->_CreationBodyTag = GetTag();
  object->VisitUsed([this](ZIMGeometry* used) { Claim(used); });
}

ZIMVertex* ZIMBody::CreateVertex(ZIMMacroPoint* iMacroPoint) {
  ZIMVertex* vertex = Create<ZIMVertex>();
  vertex->SetMacroPoint(iMacroPoint);
  return vertex;
}

ZIMEdge* ZIMBody::CreateEdge() { return Create<ZIMEdge>(); }

ZIMEdge* ZIMBody::CreateEdge(ZIMEdgeCurve* iCurve, ZIMVertex* iStartVertex, ZIMPointOnEdgeCurve* iStartPoint,
                             ZIMVertex* iEndVertex, ZIMPointOnEdgeCurve* iEndPoint) {
  ZIMEdge* edge = CreateEdge();
  edge->SetCurve(iCurve, 1);
  edge->SetVertex(iStartVertex, kSideStart, iStartPoint);
  edge->SetVertex(iEndVertex, kSideEnd, iEndPoint);
  ZIMCrvParam start, end;
  // The curve is first set forward, because the parameters can be compared only once the curve and
  // both ends are there. With the start at 5 and the end at 2, the edge is turned against its
  // curve; equal parameters leave it forward.
  if (edge->GetParams(start, end) && end < start) edge->SetCurve(iCurve, -1);
  return edge;
}

ZIMFace* ZIMBody::CreateFace() { return Create<ZIMFace>(); }

ZIMVolume* ZIMBody::CreateVolume() { return Create<ZIMVolume>(); }

ZIMVertex* ZIMBody::CopyVertex(const ZIMVertex* iVertex) {
  RequireOriginal(iVertex);
  ZIMVertex* copy = CreateVertex();
  if (const ZIMMacroPoint* points = iVertex->GetMacroPoint()) {
    // The copy gets a macro point of its own, made from the points of the original, rather than
    // sharing the one that the original holds.
    copy->SetMacroPoint(GetFactory()->CreateMacroPoint(points->GetPoints()));
  }
  return copy;
}

ZIMEdge* ZIMBody::CopyEdge(const ZIMEdge* iEdge) {
  RequireOriginal(iEdge);
  ZIMEdge* copy = CreateEdge();
  copy->SetCurve(iEdge->GetCurve(), iEdge->GetOrientation());
  // Only the edge is new: the copy ends at the same vertices, with the same points on the curve.
  for (const short side : {kSideStart, kSideEnd}) copy->SetVertex(iEdge->GetVertex(side), side, iEdge->GetPoint(side));
  copy->InheritFlags(iEdge);
  return copy;
}

ZIMFace* ZIMBody::CopyFace(const ZIMFace* iFace) {
  RequireOriginal(iFace);
  ZIMFace* copy = CreateFace();
  copy->SetSurface(iFace->GetSurface(), iFace->GetOrientation());
  for (const ZIMDomain* loop : iFace->GetBoundingDomains()) {
    // Each face needs loops of its own, so they are copied too. The present number of domains is
    // the position after the last, so three loops go in at 0, 1 and 2 and keep their order.
    copy->InsertDomain(CopyDomain(loop), copy->GetBoundingDomains().size());
  }
  return copy;
}

ZIMVolume* ZIMBody::CopyVolume(const ZIMVolume* iVolume) {
  RequireOriginal(iVolume);
  ZIMVolume* copy = CreateVolume();
  iVolume->CloneDomainsTo(copy, ZIMImages());
  return copy;
}

ZIMDomain* ZIMBody::CopyDomain(const ZIMDomain* iDomain) {
  RequireModifiable();
  if (!iDomain) throw ZIMTopObjInputError("A null domain cannot be copied.");
  ZIMDomain* copy = static_cast<ZIMDomain*>(iDomain->Duplicate(ZIMImages()));
  // Stamped alone, as in Create, with no walk down to what the copy uses.
  copy->_AwaitsBody = false;
  copy->_CreationBodyTag = GetTag();
  return copy;
}

ZIMLoop* ZIMBody::CreateLoop(ZIMLocation iLocation) { return Create<ZIMLoop>(iLocation); }

ZIMWire* ZIMBody::CreateWire() { return Create<ZIMWire>(); }

ZIMShell* ZIMBody::CreateShell(ZIMLocation iLocation) { return Create<ZIMShell>(iLocation); }

ZIMVertexInVolume* ZIMBody::CreateVertexInVolume() { return Create<ZIMVertexInVolume>(); }

ZIMLump* ZIMBody::CreateLump() { return Create<ZIMLump>(); }

// Dimension 1 gives a wire, never a loop. A dimension without a domain class gives null, not an
// error.
ZIMDomain* ZIMBody::CreateDomain(int iDimension) {
  switch (iDimension) {
    case kVertexDimension: return CreateVertexInVolume();
    case kEdgeDimension: return CreateWire();
    case kFaceDimension: return CreateShell();
    case kVolumeDimension: return CreateLump();
    default: return nullptr;
  }
}

// Top-level domains

void ZIMBody::AddDomain(ZIMDomain* iDomain, ZIMLocation iLocation) {
  if (!iDomain || iDomain->IsATypeOf(kLoopType) || iDomain->GetFactory() != GetFactory()) {
    throw ZIMTopObjInputError("A body only takes lumps, shells, wires and vertex domains of its own factory.");
  }
  // Adding a held domain again does nothing, even on a frozen body, as this comes before the check
  // below; the location given is then ignored.
  if (Holds(iDomain)) return;
  RequireModifiable();
  _Domains.push_back({iDomain, iLocation});
  Use(iDomain);
  // The links on a domain name live bodies alone, which Holds relies on.
  if (!IsRemoved()) iDomain->_Bodies.push_back(this);
  // The cells of the domain are now in the body, under no new stamp.
  ZIMNoteDomainChange();
}

void ZIMBody::RemoveDomain(ZIMDomain* iDomain) {
  // A domain that is not held ends here, and so does null, before anything is read from it.
  if (std::erase_if(_Domains, [&](const HeldDomain& held) { return held.domain == iDomain; }) == 0) return;
  std::erase(iDomain->_Bodies, this);
  ZIMNoteDomainChange();
  // What is kept of a frozen body holds until a frozen edit.
  if (!IsModifiable()) ZIMNoteFrozenEdit();
  // Comes after the last access to the domain, since the use given up here may be the one that
  // keeps it.
  Unuse(iDomain);
}

void ZIMBody::ReplaceDomain(ZIMDomain* iOld, ZIMDomain* iNew) {
  if (iOld == iNew || !Holds(iOld)) return;
  RequireModifiable();
  if (!Holds(iNew)) {
    AddDomain(iNew);
    // The new domain was added last. Replacing B by D in A, B, C gives A, B, C, D, then A, D, C, B
    // after the swap, and A, D, C once B is removed. The domains alone change places, so D also
    // takes over the location that B had.
    std::swap(std::ranges::find(_Domains, iOld, &HeldDomain::domain)->domain, _Domains.back().domain);
  }
  RemoveDomain(iOld);
}

// A removed body has been taken out of its domains' links, so its own list is searched instead.
bool ZIMBody::Holds(const ZIMDomain* iDomain) const {
  if (IsRemoved()) return std::ranges::find(_Domains, iDomain, &HeldDomain::domain) != _Domains.end();
  return iDomain && std::ranges::find(iDomain->GetBodies(), this) != iDomain->GetBodies().end();
}

// Indexes run from 1 to GetNbDomains(). Outside that range the answer is null and oLocation is
// left alone.
ZIMDomain* ZIMBody::GetDomain(int iIndex, ZIMLocation* oLocation) const {
  if (iIndex < 1 || iIndex > GetNbDomains()) return nullptr;
  if (oLocation) *oLocation = _Domains[iIndex - 1].location;
  return _Domains[iIndex - 1].domain;
}

// The links that lead up from a domain answer for a live body. They no longer reach a removed one,
// whose domains are listed instead, with the shells inside its lumps.
bool ZIMBody::HasDomain(const ZIMDomain* iDomain) const {
  if (!IsRemoved()) return iDomain && iDomain->IsInBody(this);
  ZIMListPtrZIMDomain domains;
  GetAllDomains(kVertexDimension, kVolumeDimension, domains);
  return domains.Contains(iDomain);
}

void ZIMBody::GetAllDomains(int iLowDimension, int iHighDimension, ZIMListPtrZIMDomain& oDomains) const {
  ZIMListPtrZIMDomain domains;
  for (const HeldDomain& held : _Domains) {
    domains.Append(held.domain);
    if (const ZIMLump* lump = ZIMCast<ZIMLump>(held.domain)) domains.Append(lump->GetShells());
  }
  // Filtered only after the walk, because a lump outside the range can hold shells inside it:
  // asked for dimension 2 alone, the lump goes and its shells stay.
  domains.RemoveIf([&](const ZIMDomain* domain) {
    return domain->GetDimension() < iLowDimension || domain->GetDimension() > iHighDimension;
  });
  oDomains.AppendMissing(domains);
}

ZIMListPtrZIMShell ZIMBody::GetShells() const {
  ZIMListPtrZIMDomain shells;
  GetAllDomains(kFaceDimension, kFaceDimension, shells);
  return shells.As<ZIMShell>();
}

ZIMShell* ZIMBody::GetFirstShell() const {
  const ZIMListPtrZIMShell shells = GetShells();
  return shells.IsEmpty() ? nullptr : shells.First();
}

// Cells

void ZIMBody::GetAllCells(int iDimension, ZIMListPtrZIMCell& oCells) const {
  AppendGatheredCells(oCells, [&](ZIMListPtrZIMCell& ioCells) {
    for (const HeldDomain& held : _Domains) held.domain->GatherCells(iDimension, ioCells);
  });
}

std::unique_ptr<ZIMCellHashTable> ZIMBody::GetCellHashTable(int iDimension) const {
  // Every object that a live body holds, at any depth, is used and so live, and the links of live objects lead up
  // from an edge or a face to each body that holds it. Vertices, which hang on the ends of edges, and volumes are
  // listed.
  std::optional<ZIMOrderedSet<ZIMCell*>> listed;
  if (IsRemoved() || (iDimension != kEdgeDimension && iDimension != kFaceDimension)) {
    ZIMListPtrZIMCell cells;
    for (const HeldDomain& held : _Domains) held.domain->GatherCells(iDimension, cells);
    listed.emplace().InsertAll(cells);
  }
  return std::unique_ptr<ZIMCellHashTable>(new ZIMCellHashTable(this, iDimension, std::move(listed)));
}

bool ZIMCellHashTable::Contains(const ZIMCell* iCell) const {
  // The cast only matches the element type of the set; the cell is not changed.
  if (_Listed) return _Listed->Contains(const_cast<ZIMCell*>(iCell));
  // The dimension is compared too, since a cell of another dimension can be in the body as well.
  return iCell && iCell->GetDimension() == _Dimension && iCell->IsInBody(_Body);
}

ZIMListPtrZIMFace ZIMBody::GetFaces() const { return GetCellsOf<ZIMFace>(this, kFaceDimension); }

ZIMListPtrZIMEdge ZIMBody::GetEdges() const { return GetCellsOf<ZIMEdge>(this, kEdgeDimension); }

ZIMListPtrZIMVertex ZIMBody::GetVertices() const { return GetCellsOf<ZIMVertex>(this, kVertexDimension); }

// Maps each joint to the cells that it bounds, then grows a set from every cell not yet reached.
// The sets follow one another in oCells, and oSizes gives their lengths: when A and C of the faces
// A, B, C share an edge, the cells come as A, C, B with sizes 2 and 1.
void ZIMBody::GetConnectedSets(const ZIMListPtrZIMCell& iCells, ZIMListPtrZIMCell& oCells, std::vector<int>& oSizes) {
  CellsAtJoint cellsAtJoint;
  for (ZIMCell* cell : iCells) {
    if (!cell) continue;
    for (const ZIMCellIterator::Entry& joint : cell->GetBoundary()) cellsAtJoint[joint.cell].push_back(cell);
  }
  std::unordered_set<const ZIMCell*> reached;
  for (ZIMCell* seed : iCells) {
    // Passes over nulls, repeated cells, and those that an earlier set took in.
    if (!seed || !reached.insert(seed).second) continue;
    const int first = oCells.Size() + 1;
    oCells.Append(seed);
    AppendReached(cellsAtJoint, reached, oCells, first);
    // Both ends count: with 4 cells before this set and 7 after it, first is 5 and the size is 7 -
    // 5 + 1 = 3.
    oSizes.push_back(oCells.Size() - first + 1);
  }
}

// Counts on each boundary cell how often the given cells use it, and returns those used once, in
// the order in which they were first met. Two triangles with a common edge make six uses of five
// edges; the common one has 2 and drops out, which leaves four.
template <class Cells>
std::vector<ZIMCell*> ZIMBody::CountBorderCells(const Cells& iCells) {
  // The marks live on the cells, so every cell marked is listed first and cleared however this ends. The cells of a
  // shell use a few dozen cells as a rule.
  struct Marks {
    std::vector<const ZIMCell*> counted;
    ZIMInlineVector<ZIMCell*, 32> used;
    ~Marks() {
      for (const ZIMCell* cell : counted) cell->_IsBorderCounted = false;
      for (const ZIMCell* cell : used) cell->_BorderUses = 0;
    }
  } marks;
  // Each cell is counted once at most.
  marks.counted.reserve(static_cast<std::size_t>(std::ranges::distance(iCells)));
  const auto countUse = [&](ZIMCell* iUsed) {
    // Listed before the count rises, so that a push_back that fails leaves no count that the
    // destructor would miss.
    if (iUsed->_BorderUses == 0) marks.used.push_back(iUsed);
    ++iUsed->_BorderUses;
  };
  for (const ZIMCell* cell : iCells) {
    // A cell given twice is counted once; otherwise its whole boundary would seem to be used twice
    // and vanish from the border.
    if (!cell || cell->_IsBorderCounted) continue;
    marks.counted.push_back(cell);
    cell->_IsBorderCounted = true;
    // The boundary as GetBoundary gives it: the ends of an edge, the uses of the domains of any other cell.
    if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(cell)) {
      for (const short side : {kSideStart, kSideEnd}) {
        // An edge that starts and ends at one vertex counts it twice, so a closed edge has no
        // border.
        if (ZIMVertex* vertex = edge->GetVertex(side)) countUse(vertex);
      }
      continue;
    }
    for (const ZIMDomain* domain : cell->_Domains) {
      for (const auto& use : domain->_Uses) countUse(use->cell);
    }
  }
  // Read and cleared in one pass.
  std::vector<ZIMCell*> border;
  for (ZIMCell* used : marks.used) {
    if (used->_BorderUses == 1) border.push_back(used);
    // Cells not yet reached are still on the list, so the destructor clears their counts if
    // growing the border fails.
    used->_BorderUses = 0;
  }
  // All counts are zero by now; with the list emptied, the destructor need not go through it
  // again.
  marks.used.clear();
  return border;
}

void ZIMBody::GetBorderCells(const ZIMListPtrZIMCell& iCells, ZIMListPtrZIMCell& oCells) {
  const ZIMListPtrZIMCell border = ZIMListPtrZIMCell::From(CountBorderCells(iCells));
  // The border holds each cell once already.
  oCells.IsEmpty() ? oCells.Append(border) : oCells.AppendMissing(border);
}

bool ZIMBody::HasBorderCells(const ZIMDomain* iDomain) {
  if (!iDomain) return false;
  // A shell has a few faces as a rule.
  ZIMInlineVector<const ZIMCell*, 16> cells;
  cells.reserve(iDomain->_Uses.size());
  for (const auto& use : iDomain->_Uses) cells.push_back(use->cell);
  // A domain without cells answers false, just as a closed one does.
  return !CountBorderCells(cells).empty();
}

// Completion and duplication

void ZIMBody::Completed(bool iFreeze, const char* iLabel, const ZIMTopData&) {
  // Must come before the freeze, since CompleteDomain passes over what is no longer modifiable.
  for (const HeldDomain& held : _Domains) CompleteDomain(held.domain);
  ClearTouchMarks();
  if (iFreeze) Freeze();
  if (iLabel) Trace("Body ", GetTag(), " completed by ", iLabel);
}

std::unique_ptr<ZIMSmartBodyDuplicator> ZIMBody::CreateSmartDuplicator(ZIMBody* iSource, const ZIMTopData& iData) {
  return std::make_unique<ZIMSmartBodyDuplicator>(this, iSource, iData);
}

std::vector<ZIMTopology*> ZIMBody::GetTouched() const {
  std::vector<ZIMTopology*> touched;
  // Touched objects are remembered by tag. A tag that leads to no topological object now is passed
  // over.
  for (const int tag : _TouchedTags) {
    if (ZIMTopology* object = ZIMCast<ZIMTopology>(GetFactory()->FindByTag(tag))) touched.push_back(object);
  }
  return touched;
}

void ZIMBody::ClearTouchMarks() { _TouchedTags.RemoveAll(); }

// Lifetime, cloning and streaming

void ZIMBody::VisitUsed(const ZIMGeometryVisitor& iVisit) const {
  for (const HeldDomain& held : _Domains) iVisit(held.domain);
}

ZIMGeometry* ZIMBody::Duplicate(const ZIMImages& iImages) const {
  ZIMBody* clone = GetFactory()->CreateBody();
  for (const HeldDomain& held : _Domains) {
    ZIMDomain* image = iImages(held.domain);
    clone->AddDomain(image, held.location);
    // Claims the image with all below it that still awaits a body; what belongs to one already is
    // left as it is.
    clone->Claim(image);
  }
  return clone;
}

// The count, then a link and a location for each domain, in the order that Read takes them.
void ZIMBody::Write(ZIMQRXStream& ioStream) const {
  ioStream.PutInt(GetNbDomains());
  for (const HeldDomain& held : _Domains) {
    ioStream.WriteLink(held.domain);
    ioStream.PutInt(static_cast<int>(held.location));
  }
}

void ZIMBody::Read(ZIMQRXStream& ioStream) {
  ZIMListPtrZIMDomain domains;
  for (int count = ioStream.TakeCount(); count > 0; --count) {
    ZIMDomain* domain = ioStream.ReadLink<ZIMDomain>();
    const auto location = static_cast<ZIMLocation>(ioStream.TakeInt());
    ZIMQRXStream::Require(!domain->IsATypeOf(kLoopType) && IsALocation(location));
    // Sets this side of the link alone; the domain's side follows in OnRevived.
    _Domains.push_back({domain, location});
    domains.Append(domain);
  }
  // These two checks need the complete list: no domain may be held twice, and no loop may bound
  // more than one face or the same face twice.
  ZIMQRXStream::Require(domains.RemoveDuplicates() == 0 && !HasSharedLoop(GetFaces()));
  _WasJustRead = true;
}

void ZIMBody::OnRevived() {
  for (const HeldDomain& held : _Domains) {
    held.domain->_Bodies.push_back(this);
    // Only a body that was just read stamps its contents. One that comes back after a removal
    // finds them stamped as they were.
    if (_WasJustRead) Claim(held.domain);
  }
  _WasJustRead = false;
  // Its domains' cells are in it again, under no new stamp.
  if (!_Domains.empty()) ZIMNoteDomainChange();
  // Those that went with it list their users again in the order of the revival, which what is kept of a frozen body
  // does not follow.
  if (!IsModifiable() && !_Domains.empty()) ZIMNoteFrozenEdit();
}

// Takes the body out of its domains' links but leaves _Domains filled, so that a removed body can
// still list what it held and OnRevived can restore the links.
void ZIMBody::OnRemoved() {
  for (const HeldDomain& held : _Domains) std::erase(held.domain->_Bodies, this);
  // Its domains' cells are no longer in it, under no new stamp.
  if (!_Domains.empty()) ZIMNoteDomainChange();
}
