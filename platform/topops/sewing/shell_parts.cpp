#include "topops/sewing/shell_parts.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLump.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVolume.h"
#include "topology/measures.h"

namespace {

ZIMVolume* CreateSolid(ZIMBody* ioBody) {
  ZIMVolume* volume = ioBody->CreateVolume();
  ZIMLump* lump = ioBody->CreateLump();
  lump->AddCell(volume);
  ioBody->AddDomain(lump);
  return volume;
}

void RemoveSolid(ZIMBody* ioBody, ZIMVolume* iVolume) {
  ZIMLump* lump = iVolume->GetLump(ioBody);
  lump->RemoveCell(iVolume);
  ioBody->GetFactory()->Remove(iVolume);
  if (lump->GetNbCells() > 0) return;
  ioBody->RemoveDomain(lump);
  ioBody->GetFactory()->Remove(lump);
}

void MakeFree(ZIMBody* ioBody, ZIMShell* ioShell) {
  if (ioShell->IsModifiable()) ioShell->SetLocation(ZIMLocation::kFull);
  ioBody->AddDomain(ioShell);
}

/// The first of the volumes that has the void in its matter, or null.
ZIMVolume* FindVolumeAround(ZIMBody* iBody, const ZIMShell* iVoid, const std::vector<ZIMVolume*>& iVolumes) {
  const ZIMTopologicalOperator locator(iBody->GetFactory(), ZIMTopData(), iBody);
  const ZIMMathPoint point = iVoid->GetFace(1)->GetVertices().First()->GetMathPoint();
  const auto found = std::ranges::find_if(
      iVolumes, [&](const ZIMVolume* volume) { return locator.CalculatePosition(volume, point) != kPositionOutside; });
  return found == iVolumes.end() ? nullptr : *found;
}

/// The cells once each, in the order given, with the index of each found by a search among them sorted: there are a
/// few, kept without an allocation.
class IndexedCells {
 public:
  static constexpr std::size_t kFew = 16;

  explicit IndexedCells(const ZIMListPtrZIMCell& iCells) {
    for (const ZIMCell* cell : iCells) {
      if (!cell || IndexOf(cell) >= 0) continue;
      _Sorted.insert(PlaceOf(cell), {cell, static_cast<int>(_Cells.size())});
      _Cells.push_back(cell);
    }
  }

  int Size() const { return static_cast<int>(_Cells.size()); }
  const ZIMCell* operator[](int iIndex) const { return _Cells[static_cast<std::size_t>(iIndex)]; }
  /// -1 for a cell not among them.
  int IndexOf(const ZIMCell* iCell) const {
    const Indexed* found = PlaceOf(iCell);
    return found != _Sorted.end() && found->cell == iCell ? found->index : -1;
  }

 private:
  struct Indexed {
    const ZIMCell* cell;
    int index;
  };
  const Indexed* PlaceOf(const ZIMCell* iCell) const {
    return std::ranges::lower_bound(_Sorted, iCell, {}, &Indexed::cell);
  }

  ZIMInlineVector<const ZIMCell*, kFew> _Cells;
  ZIMInlineVector<Indexed, kFew> _Sorted;
};

using Indices = ZIMInlineVector<int, IndexedCells::kFew>;

/// The indices of the cells, the cell that bounds the fewest cells first, and of equal ones the first given first.
Indices OrderBySize(const IndexedCells& iCells) {
  Indices sizes, order;
  for (int index = 0; index < iCells.Size(); ++index) {
    int size = 0;
    for (const ZIMDomain* domain : iCells[index]->GetBoundingDomains()) size += domain->GetNbCells();
    sizes.push_back(size);
    order.push_back(index);
  }
  std::ranges::sort(order, [&](int iFirst, int iSecond) {
    return std::pair(sizes[static_cast<std::size_t>(iFirst)], iFirst) <
           std::pair(sizes[static_cast<std::size_t>(iSecond)], iSecond);
  });
  return order;
}

/// Calls iVisit with each cell of each domain that bounds iCell: its bounds.
template <typename Visit>
void ForEachBound(const ZIMCell* iCell, Visit&& iVisit) {
  for (const ZIMDomain* domain : iCell->GetBoundingDomains())
    for (int position = 1; position <= domain->GetNbCells(); ++position) iVisit(domain->GetUse(position).cell);
}

/// Calls iVisit with each cell that a domain holding iBound directly bounds.
template <typename Visit>
void ForEachBoundedBy(const ZIMCell* iBound, Visit&& iVisit) {
  for (const ZIMCellUse* use : iBound->GetUses())
    for (const ZIMCell* bounded : use->domain->GetBoundedCells()) iVisit(bounded);
}

/// A solid with the volume that it encloses.
using SizedVolume = std::pair<double, ZIMVolume*>;

/// Takes the shells out of the body's domains and gives each closed one with the matter inside a solid, the first of
/// them the vacant volume when there is one. Those with the matter outside are appended to the voids, and the others
/// are freed; a vacant volume that none takes is removed.
std::vector<SizedVolume> MakeSolids(ZIMBody* ioBody, const ZIMListPtrZIMShell& iShells, ZIMVolume* iVacant,
                                    std::vector<ZIMShell*>& ioVoids) {
  ZIMVolume* vacant = iVacant;
  std::vector<SizedVolume> solids;
  for (ZIMShell* shell : iShells) {
    ioBody->RemoveDomain(shell);
    const double size = shell->GetNbCells() > 0 && EnclosesSpace(shell) ? ComputeVolume(shell) : 0;
    if (size > 0) {
      solids.emplace_back(size, vacant ? std::exchange(vacant, nullptr) : CreateSolid(ioBody));
      solids.back().second->AddShell(shell, ZIMLocation::kOuter);
    } else if (size < 0) {
      ioVoids.push_back(shell);
    } else {
      MakeFree(ioBody, shell);
    }
  }
  if (vacant) RemoveSolid(ioBody, vacant);
  return solids;
}

/// Lumps may nest, so a void belongs to the smallest solid round it, or else to the other volume when one is given;
/// a void that none holds is freed.
void PlaceVoids(ZIMBody* ioBody, std::vector<SizedVolume> iSolids, ZIMVolume* iOther,
                const std::vector<ZIMShell*>& iVoids) {
  std::ranges::stable_sort(iSolids, {}, &SizedVolume::first);
  std::vector<ZIMVolume*> volumes;
  for (const auto& [size, volume] : iSolids) volumes.push_back(volume);
  if (iOther) volumes.push_back(iOther);
  for (ZIMShell* shell : iVoids) {
    if (ZIMVolume* volume = FindVolumeAround(ioBody, shell, volumes)) {
      volume->AddShell(shell, ZIMLocation::kInner);
    } else {
      MakeFree(ioBody, shell);
    }
  }
}

}  // namespace

// Two cells are joined by a cell that bounds both; a cell's uses lead up to the domains that hold it directly, and so
// to the cells they bound. Every join shows among the bounding cells of the smaller cell, so the largest is never
// walked, and the walk stops once all are joined.
bool AreConnected(const ZIMListPtrZIMCell& iCells) {
  const IndexedCells cells(iCells);
  const int count = cells.Size();
  const Indices order = OrderBySize(cells);
  Indices parent;
  parent.resize(static_cast<std::size_t>(count));
  std::iota(parent.begin(), parent.end(), 0);
  const auto rootOf = [&](int index) {
    while (parent[index] != index) index = parent[index] = parent[parent[index]];
    return index;
  };
  const auto join = [&](int iFirst, int iSecond) {
    const int first = rootOf(iFirst), second = rootOf(iSecond);
    if (first == second) return false;
    parent[first] = second;
    return true;
  };
  int nbSets = count;
  for (int rank = 0; rank + 1 < count && nbSets > 1; ++rank) {
    const int first = order[rank];
    ForEachBound(cells[first], [&](const ZIMCell* iBound) {
      ForEachBoundedBy(iBound, [&](const ZIMCell* iOther) {
        const int index = cells.IndexOf(iOther);
        if (index >= 0 && join(first, index)) --nbSets;
      });
    });
  }
  return nbSets <= 1;
}

ZIMListPtrZIMShell SplitIntoConnectedShells(ZIMBody* ioBody, ZIMShell* ioShell) {
  ZIMListPtrZIMCell faces, sorted, leaving;
  std::vector<int> sizes;
  ioShell->GetAllCells(kFaceDimension, faces);
  ZIMBody::GetConnectedSets(faces, sorted, sizes);

  ZIMListPtrZIMShell shells{ioShell};
  int position = sizes.empty() ? 0 : sizes.front();
  for (std::size_t set = 1; set < sizes.size(); ++set) {
    shells.Append(ioBody->CreateShell());
    for (int count = 0; count < sizes[set]; ++count) {
      leaving.Append(sorted[++position]);
      shells.Last()->AddCell(leaving.Last(), ioShell->GetCellOrientation(leaving.Last()));
    }
    ioBody->AddDomain(shells.Last());
  }
  ioShell->RemoveCells(leaving);
  return shells;
}

void ArrangeIntoLumps(ZIMBody* ioBody, const ZIMListPtrZIMShell& iShells) {
  if (iShells.IsEmpty()) return;
  ZIMVolume* original = iShells.First()->GetVolume(ioBody);
  const bool wasOuter = original && original->GetShell(1) == iShells.First();
  std::vector<ZIMShell*> voids;
  for (int index = 2; wasOuter && index <= original->GetNbShells(); ++index) voids.push_back(original->GetShell(index));
  if (original) original->RemoveShell(iShells.First());
  for (ZIMShell* shell : voids) original->RemoveShell(shell);

  std::vector<SizedVolume> solids = MakeSolids(ioBody, iShells, wasOuter ? original : nullptr, voids);
  PlaceVoids(ioBody, std::move(solids), original && !wasOuter ? original : nullptr, voids);
}
