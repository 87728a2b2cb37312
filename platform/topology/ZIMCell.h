#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "base/ZIMCompactVector.h"
#include "base/ZIMPooledAllocator.h"
#include "geometry/shape_edits.h"
#include "math/ZIMFunctionRef.h"
#include "topology/ZIMTopology.h"

class ZIMCutting;
class ZIMFace;

/// The records that a cell hosts, or that a face is the context of: mostly a few, from the thread's shelves.
using ZIMCuttingRecords = std::vector<ZIMCutting*, ZIMPooledAllocator<ZIMCutting*>>;

/// Walks a snapshot of cells, so the topology may be edited while it lives.
class ZIMCellIterator {
 public:
  struct Entry {
    ZIMCell* cell;
    short side;
    ZIMDomain* domain;
  };

  explicit ZIMCellIterator(std::vector<Entry> iEntries) : _Entries(std::move(iEntries)) {}

  /// The next cell, with the side of the link and the domain that makes it; null at the end.
  ZIMCell* Next(short* oSide = nullptr, ZIMDomain** oDomain = nullptr);
  void Restart() { _Next = 0; }

 private:
  std::vector<Entry> _Entries;
  std::size_t _Next = 0;
};

/// A vertex, an edge, a face or a volume. Cells are connected when they hold the same cell, and only then.
///
/// An upward query (cell, body) answers the users that are in the body when the cell is in it; the users that are
/// free cells of the body when the cell is one, edges without a curve and retired edges excepted; else nothing. A
/// null body stands for every body. Output lists are appended to.
class ZIMCell : public ZIMTopology {
 public:
  static constexpr ZIMGeometricType kType = kCellType;

  /// 0 for a vertex, 1 for an edge, 2 for a face, 3 for a volume. Each kind of cell is final and states its dimension
  /// when it is made, so that the questions asked of cells most, which begin by comparing dimensions, make no call
  /// through the table of virtual functions.
  int GetDimension() const final { return _Dimension; }
  /// The macro point, the edge curve or the surface, with the cell's orientation on it; may be null.
  virtual ZIMGeometry* GetGeometry(short* oOrientation = nullptr) const = 0;

  // Downwards

  /// The loops of a face or the shells of a volume, from 1, the outer one first; null out of range.
  int GetNbDomains() const { return static_cast<int>(_Domains.size()); }
  ZIMDomain* GetDomain(int iIndex) const {
    return iIndex >= 1 && iIndex <= GetNbDomains() ? _Domains[static_cast<std::size_t>(iIndex - 1)] : nullptr;
  }
  const ZIMStoredVector<ZIMDomain*>& GetBoundingDomains() const { return _Domains; }
  /// The new domain takes the place of the old one, if that bounds the cell.
  void ReplaceDomain(ZIMDomain* iOld, ZIMDomain* iNew);
  /// The direct boundary cells. For a face: its edges, loop after loop in travel order, a seam twice.
  std::unique_ptr<ZIMCellIterator> CreateBoundaryIterator() const;
  /// The same as a list.
  virtual std::vector<ZIMCellIterator::Entry> GetBoundary() const;
  /// The cells of that dimension on its boundary, at any depth, each once; itself for its own dimension.
  void GetAllCells(int iDimension, ZIMListPtrZIMCell& oCells) const;
  /// Whether this cell bounds the other, at any depth; false for itself and for a cell that only lies on it. The
  /// side is that of the direct link: 2 for a seam, a closed edge, or a vertex of a face.
  bool IsOnBoundaryOf(const ZIMCell* iCell, short* oSide = nullptr) const;
  /// The cells of that dimension that bound both.
  void GetCommonBoundary(const ZIMCell* iCell, int iDimension, ZIMListPtrZIMCell& oCells) const;
  /// Whether a cell of that dimension bounds both, as GetCommonBoundary would list one; the search stops at the first.
  bool HasCommonBoundary(const ZIMCell* iCell, int iDimension) const;

  // Upwards

  bool IsInBody(const ZIMBody* iBody) const override;
  bool IsInDomain(const ZIMDomain* iDomain) const;
  /// What it directly bounds. A vertex gives edges with its side on each, a closed edge twice; an edge gives faces
  /// with its side and the loop, a seam's face twice; a face gives volumes with its side and the shell.
  std::vector<ZIMCellIterator::Entry> GetUsers(const ZIMBody* iBody) const;
  /// The domains that hold it directly: the shells of a face, the loops and wires of an edge.
  void GetDomainsInBody(const ZIMBody* iBody, ZIMListPtrZIMDomain& oDomains, ZIMList<short>& oOrientations) const;
  /// The cells of its dimension that share a direct boundary cell with it.
  void GetNeighbours(const ZIMBody* iBody, ZIMListPtrZIMCell& oCells) const;
  /// Its places in all live domains, whatever their body, in the order of their making. Copy it before editing.
  const ZIMStoredVector<ZIMCellUse*>& GetUses() const { return _Uses; }

  // Lying on other cells

  /// The hosts of its cutting records, active or dormant, that are in that body (null: anywhere), each once, lowest
  /// dimension first.
  void GetCarriers(const ZIMBody* iBody, ZIMListPtrZIMCell& oCells) const;
  /// It is that cell, bounds it, or has a record on it or on its boundary.
  bool LiesOn(const ZIMCell* iCell) const;
  /// It is in that body or has a record on one of its cells.
  bool LiesOn(const ZIMBody* iBody) const;
  /// The records, active or dormant, in which it has that role, in the order in which it took it. Copy the list
  /// before changing any of them (see `ZIMTopCutting`).
  std::span<ZIMCutting* const> GetGuestCuttings() const { return {_GuestCuttings.begin(), _GuestCuttings.end()}; }
  const ZIMCuttingRecords& GetHostedCuttings() const { return _HostedCuttings; }

  /// Links agree both ways, geometry is present, the bounds of edges are on their curves, loops are closed and each
  /// of their edges has a p-curve. Gaps are not faults.
  bool Check() const;

  // Edits

  /// Changes with every edit of the cell, of its bounding domains or of a cell on its boundary at any depth that may
  /// change its shape: surface or curve, orientation, loops and their uses and p-curves, bounds and macro points, the
  /// records of cuttings of which an edge is the guest. Those records change the edge's stamp, and the stamps above it
  /// only through the uses that may take their p-curves from them (`ZIMEdge::MayTakeRecordedPCurve`). What is worked
  /// out from a modifiable cell may be kept under it; the geometry changed in place under it is told apart by
  /// `ZIMShapeEdits`.
  std::uint64_t GetShapeStamp() const { return _ShapeStamp; }
  /// Changes with every change of a record of which the cell is the guest: made, changed, woken, put to sleep or
  /// dropped; 0 for a cell that has never been a guest. The values come from the count that the topology clock adds
  /// up (`topology_clock.h`), so no two changes anywhere give the same one, and a later change a greater one. What is
  /// read from the cell's own records alone may be kept under it.
  std::uint64_t GetGuestRecordStamp() const { return _GuestRecordStamp; }
  /// Gives it a new stamp, and so every cell that it bounds, at any height. Each edit of the topology calls it.
  void NoteShapeChange();
  /// What a result worked out from the cell is kept under: its stamp and the moment of the geometry. The result also
  /// asks the objects that it read directly whether they were relinked since (`ZIMShapeEdits::IsRelinkedSince`).
  struct ShapeKey {
    std::uint64_t stamp = 0;
    ZIMShapeMoment moment;
    bool isSet = false;
  };
  /// Take it before working the result out.
  ShapeKey GetShapeKey() const { return {_ShapeStamp, ZIMShapeEdits::Now(this), true}; }
  /// Neither the topology under the cell nor the shape of the geometry has changed since the key was taken.
  bool IsUnchangedSince(const ShapeKey& iKey) const {
    return iKey.isSet && iKey.stamp == _ShapeStamp && !ZIMShapeEdits::IsReshapedSince(this, iKey.moment);
  }

  void VisitUsed(const ZIMGeometryVisitor& iVisit) const override;

 protected:
  ZIMCell(ZIMGeoFactory* iFactory, int iDimension)
      : ZIMTopology(iFactory), _Dimension(static_cast<std::uint8_t>(iDimension)) {}

  /// What `Check` asks of the cell itself, its boundary cells apart.
  virtual bool CheckOwnData() const = 0;

  /// Takes a bounding domain at that location; an outer one goes before the inner ones.
  void AttachDomain(ZIMDomain* iDomain, ZIMLocation iLocation);
  /// As AttachDomain for each in turn, the locations side by side with the domains, but the cell takes its new stamp
  /// once, when all are in place. A null domain is refused before any is taken.
  void AttachDomains(std::span<ZIMDomain* const> iDomains, std::span<const ZIMLocation> iLocations);
  void InsertDomain(ZIMDomain* iDomain, std::size_t iIndex);
  void DetachDomain(ZIMDomain* iDomain);
  /// Lets go of those of its bounding domains in one pass; the others keep their order.
  void DetachDomains(std::span<ZIMDomain* const> iDomains);
  /// Gives a new clone the images of its bounding domains.
  void CloneDomainsTo(ZIMCell* ioClone, const ZIMImages& iImages) const;

  void WriteDomains(ZIMQRXStream& ioStream) const;
  void ReadDomains(ZIMQRXStream& ioStream, ZIMGeometricType iType);

  void OnRevived() override;
  void OnRemoved() override;
  void OnFrozen() override;
  void OnCollect() override;

 private:
  friend class ZIMBody;
  friend class ZIMDomain;
  friend class ZIMTopCutting;
  /// For a change of a record of which the edge is the guest, in that context (null for none): it gives the edge a new
  /// stamp, and the cells above it through the uses that may take their p-curves from the record. A use by a loop of
  /// another face, or with a p-curve of its own that fits, reads no such record, so the face that holds it, and what
  /// lies above, keep their stamps.
  void NoteRecordsOfGuestEdge(const ZIMFace* iContext);
  /// For any change of a record of which the cell is the guest: a new guest record stamp, which also moves the
  /// topology clock.
  void NoteGuestRecordChange();
  /// The parts of NoteShapeChange that have anything to tell: a vertex's edges each take a new stamp and tell their
  /// users, and the domains that use the cell are told. Apart, so that a cell with neither changes at the cost of its
  /// stamp alone.
  void NoteShapeChangeOfEdges();
  void NoteShapeChangeToUsers() const;
  /// IsInDomain for a domain of a higher dimension than its own.
  bool IsInDomainAbove(const ZIMDomain* iDomain) const;

  /// Appends, with repeats, the cells of that dimension that it is or that bound it.
  void GatherCells(int iDimension, ZIMListPtrZIMCell& ioCells) const;
  /// AttachDomain but for the new stamp.
  void PlaceDomain(ZIMDomain* iDomain, ZIMLocation iLocation);

  ZIMStoredVector<ZIMDomain*> _Domains = ZIMStoredVector<ZIMDomain*>(GetStorageAllocator());
  ZIMStoredVector<ZIMCellUse*> _Uses = ZIMStoredVector<ZIMCellUse*>(GetStorageAllocator());
  /// Most guests lie on one host: its record lies inside the list.
  ZIMCompactVector<ZIMCutting*> _GuestCuttings;
  ZIMCuttingRecords _HostedCuttings;
  // Marks of ZIMBody's border count, cleared before it returns; a factory serves one thread at a time.
  mutable int _BorderUses = 0;
  mutable bool _IsBorderCounted = false;
  std::uint8_t _Dimension;
  std::uint64_t _ShapeStamp = 0;
  std::uint64_t _GuestRecordStamp = 0;
};

/// Appends to oCells, once each and in their order, the cells that iGather appends, repeats and all, to the list that
/// it is handed. That list is one that each thread keeps for gathering, so that gathering allocates nothing once it has
/// grown: iGather must not gather cells this way again.
void AppendGatheredCells(ZIMListPtrZIMCell& oCells, ZIMFunctionRef<void(ZIMListPtrZIMCell&)> iGather);

// Whether a domain holds a cell is read in line, where both classes are known (topology/ZIMDomain.h).
#include "topology/ZIMDomain.h"  // IWYU pragma: export
