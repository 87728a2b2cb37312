#pragma once

#include "ribbon/model/ZIMTopRibGeoNuplet.h"

class ZIMConnectPiece;

/// The geometric section of a fillet ribbon: the tracks of one piece of the cross-section law's solution.
class ZIMBlendGeoNuplet : public ZIMTopRibGeoNuplet {
 public:
  using ZIMTopRibGeoNuplet::ZIMTopRibGeoNuplet;

  /// The piece of the solution that the tracks come from; not owned.
  ZIMConnectPiece* GetConnectPiece() const;
};
