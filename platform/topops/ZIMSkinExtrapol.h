#pragma once

#include <memory>

#include "base/ZIMOrderedMap.h"
#include "topology/ZIMTopOperator.h"

/// Extends the faces of a skin, each on its own surface, beyond some of its free edges. Two extended edges of a face
/// meet in a corner, and any other edge that ends on one is prolonged. The result shares the other faces with the skin;
/// the journal has a modification for each extended face.
class ZIMSkinExtrapol : public ZIMTopOperator {
 public:
  ZIMSkinExtrapol(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iSkin)
      : ZIMTopOperator(iFactory, iData), _Skin(iSkin) {}

  /// A tangent-continuous chain of free edges, and how far beyond it the skin is to reach.
  void Append(const ZIMListPtrZIMEdge& iEdges, double iLength);
  /// Only mode 0 exists: the chains are taken as they are given.
  void SetPropagationMode(int) {}

  /// Throws for an edge that is not free, a length that is not positive, and when a surface does not go that far or the
  /// result would not be sound. The factory is then as it was, but for the range that geometry has gained.
  int RunOperator() override;

 private:
  ZIMBody* _Skin;
  ZIMOrderedMap<ZIMEdge*, double> _Lengths;
};

/// Null for a null body.
std::unique_ptr<ZIMSkinExtrapol> ZIMCreateSkinExtrapol(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                       ZIMBody* iSkin);
