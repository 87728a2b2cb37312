#pragma once

#include <span>
#include <utility>
#include <vector>

#include "math/ZIMFunctionRef.h"
#include "math/ZIMMathBox.h"

/// A hierarchy over a fixed set of boxes, to find those that meet without trying them all.
/// An item is the index, from 0, of a box in the set given. Empty boxes are never found. Results are ascending.
class ZIMBoxTree {
 public:
  using Pair = std::pair<int, int>;

  ZIMBoxTree() = default;
  explicit ZIMBoxTree(std::span<const ZIMMathBox> iBoxes);

  /// The items whose boxes come within iGap of iBox.
  std::vector<int> FindIntersecting(const ZIMMathBox& iBox, double iGap = 0) const;
  /// The items whose boxes pass a test, which must hold for a box whenever it holds for a part of it.
  std::vector<int> FindIf(ZIMFunctionRef<bool(const ZIMMathBox&)> iTest) const;
  /// The pairs (item of this tree, item of the other) whose boxes come within iGap.
  std::vector<Pair> FindPairs(const ZIMBoxTree& iOther, double iGap = 0) const;
  /// The pairs (index in the first set, index in the second) whose boxes come within iGap, as the trees of the two sets
  /// find them. Few pairs are tried one by one, which costs less than building the trees.
  static std::vector<Pair> FindPairs(std::span<const ZIMMathBox> iFirsts, std::span<const ZIMMathBox> iSeconds,
                                     double iGap = 0);
  /// The pairs of different items of this tree whose boxes come within iGap; each once, the smaller item first.
  std::vector<Pair> FindSelfPairs(double iGap = 0) const;

 private:
  /// The first child of an inner node follows it.
  struct Node {
    ZIMMathBox box;
    int item = -1;
    int secondChild = 0;

    bool IsLeaf() const { return item >= 0; }
  };

  void Build(std::span<const ZIMMathBox> iBoxes, std::span<int> ioItems);
  void CollectPairs(int iNode, const ZIMBoxTree& iOther, int iOtherNode, double iGap, std::vector<Pair>& ioPairs) const;

  std::vector<Node> _Nodes;
};
