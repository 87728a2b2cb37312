/*
 * Builds a binary tree over a set of boxes, kept in one array with each parent before its
 * children, and searches it for items that meet a box, pass a test or pair up with others. The
 * constructor sets empty boxes aside and Build halves the remaining items until each stands alone
 * in a leaf. A search starts at node 0 and gives up a whole subtree once its enclosing box fails.
 * The pair searches share CollectPairs, which goes down two trees, or two subtrees of one,
 * together. Leaves are met in an order that depends on the splits, hence the sort that ends each
 * search.
 */
#include "math/ZIMBoxTree.h"

#include <algorithm>

#include "base/ZIMInlineVector.h"

ZIMBoxTree::ZIMBoxTree(std::span<const ZIMMathBox> iBoxes) {
  // A tree is built over a few dozen boxes as a rule.
  ZIMInlineVector<int, 64> items;
  items.reserve(iBoxes.size());
  for (int item = 0; item < std::ssize(iBoxes); ++item) {
    if (!iBoxes[item].IsEmpty()) items.push_back(item);
  }
  // Build must get at least one item: an empty span never reaches its leaf case and would recurse
  // without end.
  if (items.empty()) return;
  // n leaves need n - 1 inner nodes, so 5 items make 9 nodes and the array never has to grow
  // during the build.
  _Nodes.reserve(2 * items.size());
  Build(iBoxes, std::span<int>(items.data(), items.size()));
}

// Splits the items at their median along the axis on which their centres spread most.
void ZIMBoxTree::Build(std::span<const ZIMMathBox> iBoxes, std::span<int> ioItems) {
  if (ioItems.size() == 1) {
    _Nodes.push_back({iBoxes[ioItems.front()], ioItems.front()});
    return;
  }
  ZIMMathBox all, centres;
  for (int item : ioItems) {
    all.AddInside(iBoxes[item]);
    centres.AddInside(iBoxes[item].GetCenter());
  }
  const ZIMMathVector spread = centres.GetExtents();
  int axis = spread[1] > spread[0] ? 1 : 0;
  if (spread[2] > spread[axis]) axis = 2;
  // Twice the centre along the axis, which orders the items just as the centre would.
  const auto position = [&](int iItem) { return iBoxes[iItem].GetLow()[axis] + iBoxes[iItem].GetHigh()[axis]; };
  // With two or more items both halves get at least one, so the recursion ends even when all the
  // boxes coincide: 5 items split into 2 and 3.
  const std::size_t half = ioItems.size() / 2;
  std::nth_element(ioItems.begin(), ioItems.begin() + half, ioItems.end(),
                   [&](int iA, int iB) { return position(iA) < position(iB); });

  // The node is kept by index and its second child filled in late, since that child's place is
  // known only once the whole first subtree is written. Three items give the root at 0, a leaf at
  // 1 and an inner node at 2 with leaves at 3 and 4, so the root's secondChild is 2.
  const std::size_t node = _Nodes.size();
  _Nodes.push_back({all});
  Build(iBoxes, ioItems.first(half));
  _Nodes[node].secondChild = static_cast<int>(_Nodes.size());
  Build(iBoxes, ioItems.subspan(half));
}

std::vector<int> ZIMBoxTree::FindIntersecting(const ZIMMathBox& iBox, double iGap) const {
  return FindIf([&](const ZIMMathBox& iCandidate) { return iCandidate.IsIntersecting(iBox, iGap); });
}

std::vector<int> ZIMBoxTree::FindIf(ZIMFunctionRef<bool(const ZIMMathBox&)> iTest) const {
  std::vector<int> items, pending;
  if (!_Nodes.empty()) pending.push_back(0);
  while (!pending.empty()) {
    const int index = pending.back();
    pending.pop_back();
    const Node& node = _Nodes[index];
    if (!iTest(node.box)) continue;
    if (node.IsLeaf()) {
      items.push_back(node.item);
    } else {
      pending.push_back(node.secondChild);
      pending.push_back(index + 1);
    }
  }
  std::sort(items.begin(), items.end());
  return items;
}

void ZIMBoxTree::CollectPairs(int iNode, const ZIMBoxTree& iOther, int iOtherNode, double iGap,
                              std::vector<Pair>& ioPairs) const {
  const Node& mine = _Nodes[iNode];
  const Node& theirs = iOther._Nodes[iOtherNode];
  if (!mine.box.IsIntersecting(theirs.box, iGap)) return;
  if (mine.IsLeaf() && theirs.IsLeaf()) {
    ioPairs.emplace_back(mine.item, theirs.item);
  } else if (theirs.IsLeaf() ||
             (!mine.IsLeaf() && mine.box.GetExtents().SquareNorm() > theirs.box.GetExtents().SquareNorm())) {
    CollectPairs(iNode + 1, iOther, iOtherNode, iGap, ioPairs);
    CollectPairs(mine.secondChild, iOther, iOtherNode, iGap, ioPairs);
  } else {
    CollectPairs(iNode, iOther, iOtherNode + 1, iGap, ioPairs);
    CollectPairs(iNode, iOther, theirs.secondChild, iGap, ioPairs);
  }
}

std::vector<ZIMBoxTree::Pair> ZIMBoxTree::FindPairs(const ZIMBoxTree& iOther, double iGap) const {
  std::vector<Pair> pairs;
  if (!_Nodes.empty() && !iOther._Nodes.empty()) CollectPairs(0, iOther, 0, iGap, pairs);
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

std::vector<ZIMBoxTree::Pair> ZIMBoxTree::FindPairs(std::span<const ZIMMathBox> iFirsts,
                                                    std::span<const ZIMMathBox> iSeconds, double iGap) {
  // A node's box holds the boxes of its items, so that the trees find exactly the pairs whose own boxes meet, which
  // come here in ascending order. Some thousand tries cost less than building two trees of a few dozen boxes.
  constexpr std::size_t kMostTries = 1024;
  // 32 by 32 boxes are still tried directly; 33 by 32 make 1056 tries and go to the trees.
  if (iFirsts.size() * iSeconds.size() > kMostTries) return ZIMBoxTree(iFirsts).FindPairs(ZIMBoxTree(iSeconds), iGap);
  std::vector<Pair> pairs;
  for (int first = 0; first < std::ssize(iFirsts); ++first) {
    // The trees leave empty boxes out, so the direct loops do too, and both ways give the same
    // pairs.
    if (iFirsts[first].IsEmpty()) continue;
    for (int second = 0; second < std::ssize(iSeconds); ++second) {
      if (!iSeconds[second].IsEmpty() && iFirsts[first].IsIntersecting(iSeconds[second], iGap))
        pairs.emplace_back(first, second);
    }
  }
  return pairs;
}

std::vector<ZIMBoxTree::Pair> ZIMBoxTree::FindSelfPairs(double iGap) const {
  std::vector<Pair> pairs;
  for (int node = 0; node < std::ssize(_Nodes); ++node) {
    // Two different items part at exactly one inner node, the lowest that holds both. Crossing the
    // two children of each inner node therefore meets a pair once and never sets an item against
    // itself.
    if (!_Nodes[node].IsLeaf()) CollectPairs(node + 1, *this, _Nodes[node].secondChild, iGap, pairs);
  }
  // The first subtree may hold the larger item, as the build reorders them. The swap has to come
  // before the sort, which compares the first items.
  for (auto& [first, second] : pairs) {
    if (first > second) std::swap(first, second);
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}
