#pragma once

#include "ribbon/model/ZIMTopRibNuplet.h"

/// A section of a fillet ribbon, which records the skin faces made on each blend surface.
class ZIMBlendNuplet : public ZIMTopRibNuplet {
 public:
  /// The one face recorded for the unordered pair of supports, among those that meet the cell when one is given; null
  /// for none. More than one throws kCodeBadArgument.
  ZIMFace* GetFace(int iFirst, int iSecond, ZIMCell* iCell = nullptr) const;
  /// The faces recorded for the pair, among those that meet the cell when one is given; answers their number.
  int GetFaces(int iFirst, int iSecond, ZIMListPtrZIMFace& oFaces, ZIMCell* iCell = nullptr) const;

 protected:
  using ZIMTopRibNuplet::ZIMTopRibNuplet;
};
