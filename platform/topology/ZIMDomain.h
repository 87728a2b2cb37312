#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/faults.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMTopology.h"

class ZIMVertexBoxes;

/// A cell with its orientation and, for a loop, its p-curve: what a domain is given to make a use.
struct ZIMOrientedCell {
  ZIMCell* cell = nullptr;
  short orientation = 1;
  ZIMPCurve* pcurve = nullptr;
};

/// An ordered list of oriented cells of one dimension, held by bodies or bounding a cell. Adding a cell shares it.
/// Positions are from 1, and output lists are appended to.
class ZIMDomain : public ZIMTopology {
 public:
  static constexpr ZIMGeometricType kType = kDomainType;

  /// The dimension of the cells that it holds: 0 in a volume's vertex, 1 in a loop or a wire, 2 in a shell, 3 in a
  /// lump. Each kind of domain is final and states it when it is made, as cells do, so that it is read without a call
  /// through the table of virtual functions.
  int GetDimension() const final { return _Dimension; }

  /// `kFull` when it is free in a body, else `kOuter` or `kInner` on the cell that it bounds.
  ZIMLocation GetLocation() const { return _Location; }
  void SetLocation(ZIMLocation iLocation);
  ZIMMathBox GetBoundingBox() const override;
  /// The same, taking the boxes of the vertices of its edges from those that the walk has met.
  ZIMMathBox GetBoundingBox(ZIMVertexBoxes& ioMet) const;

  // Its cells

  int GetNbCells() const { return static_cast<int>(_Uses.size()); }
  // The readers of positions and uses are inline: the operators walk long domains and ask them of many cells.

  /// Null out of range.
  ZIMCell* GetCell(int iPosition, short* oOrientation = nullptr) const {
    if (iPosition < 1 || iPosition > GetNbCells()) return nullptr;
    const ZIMCellUse& use = *_Uses[static_cast<std::size_t>(iPosition - 1)];
    if (oOrientation) *oOrientation = use.orientation;
    return use.cell;
  }
  /// The position must be in range. A use keeps its address until it is taken out of the domain.
  const ZIMCellUse& GetUse(int iPosition) const {
    ZIM_ASSERT(iPosition >= 1 && iPosition <= GetNbCells());
    return *_Uses[static_cast<std::size_t>(iPosition - 1)];
  }
  /// The first use of the cell, or null.
  const ZIMCellUse* FindUse(const ZIMCell* iCell) const;
  /// Whether it holds the cell directly: FindUse is not null, told at the first use met.
  bool HasUse(const ZIMCell* iCell) const;
  /// Whether it holds the cell directly.
  bool Owns(const ZIMCell* iCell, short* oOrientation = nullptr) const {
    return oOrientation ? GetCellIndex(iCell, oOrientation) != 0 : HasUse(iCell);
  }
  /// Of the first occurrence; 0 when absent.
  short GetCellOrientation(const ZIMCell* iCell) const {
    const ZIMCellUse* use = FindUse(iCell);
    return use ? use->orientation : 0;
  }
  int GetCellIndex(const ZIMCell* iCell, short* oOrientation = nullptr) const {
    const ZIMCellUse* use = FindUse(iCell);
    if (!use) return 0;
    if (oOrientation) *oOrientation = use->orientation;
    return use->position;
  }
  /// Whether it holds the cell, or a cell that it bounds.
  bool Contains(const ZIMCell* iCell) const;
  /// The cells of that dimension that it contains, each once.
  void GetAllCells(int iDimension, ZIMListPtrZIMCell& oCells) const;
  ZIMListPtrZIMFace GetFaces() const;
  ZIMListPtrZIMEdge GetEdges() const;
  ZIMListPtrZIMVertex GetVertices() const;

  // Editing. A null cell, or one of another dimension, is a `ZIMTopObjInputError`.

  /// Appends. A loop or a wire may hold an edge twice; any other domain only sets the orientation of a cell that it
  /// holds already.
  void AddCell(ZIMCell* iCell, short iOrientation = 1);
  /// Inserts before that position; the count + 1 appends.
  void InsertCell(ZIMCell* iCell, int iPosition, short iOrientation);
  /// Removes every use of it. The cell survives.
  void RemoveCell(const ZIMCell* iCell);
  /// The same for several, in one pass.
  void RemoveCells(const ZIMListPtrZIMCell& iCells);
  /// Gives every use of the old cell to the new one, with its position and p-curve, and its orientation times
  /// `iRelativeOrientation`.
  void ReplaceCell(const ZIMCell* iOld, ZIMCell* iNew, short iRelativeOrientation = 1);
  /// Puts any number of uses in the place of the one at that position.
  void ReplaceUse(int iPosition, std::span<const ZIMOrientedCell> iCells);
  /// Appends uses as they are given.
  void AppendUses(std::span<const ZIMOrientedCell> iCells);
  void SetOrientationAt(int iPosition, short iOrientation);

  // Upwards

  bool IsInBody(const ZIMBody* iBody) const override;
  /// The live bodies that hold it as a top-level domain.
  const ZIMStoredVector<ZIMBody*>& GetBodies() const { return _Bodies; }
  /// The live cells that it bounds: the face of a loop, the volumes of a shell.
  const ZIMStoredVector<ZIMCell*>& GetBoundedCells() const { return _BoundedCells; }

  /// Changes with every edit of its uses, and of the cells in it at any depth (see `ZIMCell::GetShapeStamp`). No two
  /// domains share a stamp, so that one made where a freed one lay is not taken for it.
  std::uint64_t GetShapeStamp() const { return _ShapeStamp; }
  /// Gives it a new stamp, and so the cells that it bounds. Its note of edits, if it keeps one, takes it that anything
  /// may have changed.
  void NoteShapeChange();

  void VisitUsed(const ZIMGeometryVisitor& iVisit) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 protected:
  ZIMDomain(ZIMGeoFactory* iFactory, ZIMLocation iLocation, int iDimension)
      : ZIMTopology(iFactory),
        _Location(iLocation),
        _Dimension(static_cast<std::uint8_t>(iDimension)),
        _ShapeStamp(NewStamp()) {}

  /// Reverses the order and negates each orientation.
  void InvertUses();
  /// The use at position `iPositions[k]` goes to position k + 1.
  void ReorderUses(const std::vector<int>& iPositions);
  void SetUsePCurve(int iPosition, ZIMPCurve* iPCurve);

  /// The cells whose uses in the domain were added, taken out or altered, and the cells in it that took a new stamp,
  /// since the note was started: a reader that has worked something out from every cell of a long domain reads again
  /// only these. A cell may be listed more than once, and a listed cell may have left the domain since. When anything
  /// may have changed (the uses were reordered, or the list grew past the size of the domain), it lists nothing and
  /// says so.
  struct EditNote {
    std::vector<const ZIMCell*> cells;
    bool isWhole = false;
  };
  /// Starts a note, empty, or empties the one it keeps; the note then lives as long as the domain, or until it is
  /// stopped.
  void StartEditNote() const;
  void StopEditNote() const { _EditNote.reset(); }
  /// Null when it keeps none.
  const EditNote* GetEditNote() const { return _EditNote.get(); }

  virtual ZIMDomain* MakeEmptyClone() const = 0;
  void OnRevived() override;
  void OnRemoved() override;

 private:
  friend class ZIMBody;
  friend class ZIMCell;

  /// Uses lie in the factory's storage, next to those made with them.
  struct UseDeleter {
    const ZIMDomain* domain;
    void operator()(ZIMCellUse* iUse) const noexcept;
  };
  using OwnedUse = std::unique_ptr<ZIMCellUse, UseDeleter>;

  OwnedUse MakeUse(ZIMCell* iCell, ZIMPCurve* iPCurve, int iPosition, short iOrientation);
  void GatherCells(int iDimension, ZIMListPtrZIMCell& ioCells) const;
  void RequireFittingCell(const ZIMCell* iCell) const;
  void InsertUses(int iPosition, std::span<const ZIMOrientedCell> iCells);
  void EraseUses(std::span<const int> iPositions);
  void RenumberFrom(int iPosition);
  /// The new stamp of an edit that the note, if kept, has been told of.
  void Restamp();
  /// A cell in it took a new stamp.
  void NoteCellChange(const ZIMCell* iCell);
  void NoteInEdits(const ZIMCell* iCell) const;
  /// A stamp that no domain has had.
  static std::uint64_t NewStamp();

  ZIMStoredVector<OwnedUse> _Uses = ZIMStoredVector<OwnedUse>(GetStorageAllocator());
  ZIMStoredVector<ZIMBody*> _Bodies = ZIMStoredVector<ZIMBody*>(GetStorageAllocator());
  ZIMStoredVector<ZIMCell*> _BoundedCells = ZIMStoredVector<ZIMCell*>(GetStorageAllocator());
  ZIMLocation _Location;
  std::uint8_t _Dimension;
  std::uint64_t _ShapeStamp;
  mutable std::unique_ptr<EditNote> _EditNote;
};

// The operators ask many domains whether they hold a cell: the questions and the common answer are read in line.

inline bool ZIMDomain::HasUse(const ZIMCell* iCell) const {
  if (!iCell) return false;
  if (IsRemoved()) return std::ranges::any_of(_Uses, [&](const auto& use) { return use->cell == iCell; });
  return std::ranges::any_of(iCell->GetUses(), [&](const ZIMCellUse* use) { return use->domain == this; });
}

inline bool ZIMDomain::Contains(const ZIMCell* iCell) const { return iCell && iCell->IsInDomain(this); }

inline bool ZIMCell::IsInDomain(const ZIMDomain* iDomain) const {
  if (!iDomain) return false;
  const int dimension = GetDimension(), domainDimension = iDomain->GetDimension();
  if (domainDimension < dimension) return false;
  // Mostly a domain is asked about a cell of its own dimension, which it holds directly.
  if (domainDimension == dimension) return iDomain->Owns(this);
  return IsInDomainAbove(iDomain);
}
