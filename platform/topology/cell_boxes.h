#pragma once

#include <utility>
#include <vector>

#include "base/ZIMList.h"
#include "math/ZIMBoxTree.h"

/// The boxes of the cells, in their order.
template <class Cell>
std::vector<ZIMMathBox> GetBoxes(const ZIMList<Cell*>& iCells) {
  std::vector<ZIMMathBox> boxes;
  boxes.reserve(static_cast<std::size_t>(iCells.Size()));
  for (const Cell* cell : iCells) boxes.push_back(cell->GetBoundingBox());
  return boxes;
}

/// The tree of the cells' boxes; its items count from 0.
template <class Cell>
ZIMBoxTree MakeBoxTree(const ZIMList<Cell*>& iCells) {
  return ZIMBoxTree(GetBoxes(iCells));
}

/// The pairs of a cell of each list whose boxes are within the gap.
template <class First, class Second>
std::vector<std::pair<First*, Second*>> FindNearPairs(const ZIMList<First*>& iFirsts, const ZIMList<Second*>& iSeconds,
                                                      double iGap) {
  std::vector<std::pair<First*, Second*>> pairs;
  for (const auto& [first, second] : ZIMBoxTree::FindPairs(GetBoxes(iFirsts), GetBoxes(iSeconds), iGap)) {
    pairs.emplace_back(iFirsts[first + 1], iSeconds[second + 1]);
  }
  return pairs;
}

/// The pairs of cells of one list whose boxes are within the gap, each once.
template <class Cell>
std::vector<std::pair<Cell*, Cell*>> FindNearPairs(const ZIMList<Cell*>& iCells, double iGap) {
  std::vector<std::pair<Cell*, Cell*>> pairs;
  for (const auto& [first, second] : MakeBoxTree(iCells).FindSelfPairs(iGap))
    pairs.emplace_back(iCells[first + 1], iCells[second + 1]);
  return pairs;
}
