#pragma once

#include <variant>

#include "geometry/ZIMSurLimits.h"
#include "math/ZIMMathBox.h"
#include "topology/ZIMTopOperator.h"

/// Makes a body of one shell of one face, at +1 on its surface and in its shell.
class ZIMSkinOperator : public ZIMTopOperator {
 public:
  /// The face is that rectangle of the surface.
  ZIMSkinOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMSurface* iSurface, const ZIMSurLimits& iLimits)
      : ZIMTopOperator(iFactory, iData), _Surface(iSurface), _Extent(iLimits) {}
  /// The surface is a plane, and the face exceeds the box's shadow on it by a tenth.
  ZIMSkinOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMSurface* iSurface, const ZIMMathBox& iBox)
      : ZIMTopOperator(iFactory, iData), _Surface(iSurface), _Extent(iBox) {}

  /// Throws a ZIMTopObjInputError when there is no surface, or no bounded area of it.
  int RunOperator() override;

  /// Null before the run.
  ZIMShell* GetShell() const { return _Shell; }

 private:
  ZIMSurLimits GetLimits() const;

  ZIMSurface* _Surface;
  std::variant<ZIMSurLimits, ZIMMathBox> _Extent;
  ZIMShell* _Shell = nullptr;
};
