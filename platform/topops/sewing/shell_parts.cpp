#include "topops/sewing/shell_parts.h"

#include <algorithm>
#include <utility>
#include <vector>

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

}  // namespace

// Two cells are joined by a cell that bounds both; a cell's uses lead up to the domains that hold it directly, and so
// to the cells they bound. Every join shows among the bounding cells of the smaller cell, so the largest is never
// walked, and the walk stops once all are joined.
bool AreConnected(const ZIMListPtrZIMCell& iCells) {
  // The cells once each, in order, and their indices sorted by cell for the search: there are a few.
  using Indexed = std::pair<const ZIMCell*, int>;
  std::vector<const ZIMCell*> cells;
  std::vector<Indexed> indexOf;
  const auto place = [&](const ZIMCell* iCell) {
    return std::ranges::lower_bound(indexOf, iCell, {}, &Indexed::first);
  };
  const auto find = [&](const ZIMCell* iCell) {
    const auto found = place(iCell);
    return found != indexOf.end() && found->first == iCell ? found->second : -1;
  };
  for (const ZIMCell* cell : iCells) {
    if (!cell || find(cell) >= 0) continue;
    indexOf.emplace(place(cell), cell, static_cast<int>(cells.size()));
    cells.push_back(cell);
  }
  const int count = static_cast<int>(cells.size());
  std::vector<int> sizes, order, parent;
  for (const ZIMCell* cell : cells) {
    int size = 0;
    for (const ZIMDomain* domain : cell->GetBoundingDomains()) size += domain->GetNbCells();
    sizes.push_back(size);
  }
  for (int index = 0; index < count; ++index) {
    order.push_back(index);
    parent.push_back(index);
  }
  std::ranges::stable_sort(order, {}, [&](int index) { return sizes[index]; });
  const auto rootOf = [&](int index) {
    while (parent[index] != index) index = parent[index] = parent[parent[index]];
    return index;
  };
  int nbSets = count;
  for (int rank = 0; rank + 1 < count && nbSets > 1; ++rank) {
    for (const ZIMDomain* domain : cells[order[rank]]->GetBoundingDomains()) {
      for (int position = 1; position <= domain->GetNbCells(); ++position) {
        for (const ZIMCellUse* use : domain->GetUse(position).cell->GetUses()) {
          for (const ZIMCell* other : use->domain->GetBoundedCells()) {
            const int index = find(other);
            if (index < 0) continue;
            const int first = rootOf(order[rank]), second = rootOf(index);
            if (first == second) continue;
            parent[first] = second;
            --nbSets;
          }
        }
      }
    }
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

  ZIMVolume* vacant = wasOuter ? original : nullptr;
  std::vector<std::pair<double, ZIMVolume*>> solids;
  for (ZIMShell* shell : iShells) {
    ioBody->RemoveDomain(shell);
    const double size = shell->GetNbCells() > 0 && EnclosesSpace(shell) ? ComputeVolume(shell) : 0;
    if (size > 0) {
      solids.emplace_back(size, vacant ? std::exchange(vacant, nullptr) : CreateSolid(ioBody));
      solids.back().second->AddShell(shell, ZIMLocation::kOuter);
    } else if (size < 0) {
      voids.push_back(shell);
    } else {
      MakeFree(ioBody, shell);
    }
  }
  if (vacant) RemoveSolid(ioBody, vacant);

  // Lumps may nest, so a void belongs to the smallest one round it.
  std::ranges::stable_sort(solids, {}, &std::pair<double, ZIMVolume*>::first);
  std::vector<ZIMVolume*> volumes;
  for (const auto& [size, volume] : solids) volumes.push_back(volume);
  if (original && !wasOuter) volumes.push_back(original);
  for (ZIMShell* shell : voids) {
    if (ZIMVolume* volume = FindVolumeAround(ioBody, shell, volumes)) {
      volume->AddShell(shell, ZIMLocation::kInner);
    } else {
      MakeFree(ioBody, shell);
    }
  }
}
