#pragma once

#include <memory>

#include "math/ZIMMathPoint.h"
#include "topology/ZIMTopOperator.h"

class ZIMPoint;

/// Makes a body of one vertex.
class ZIMTopVertex : public ZIMTopOperator {
 public:
  ZIMTopVertex(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMPoint* iPoint)
      : ZIMTopOperator(iFactory, iData), _Point(iPoint) {}

  /// Throws a ZIMTopObjInputError without a point.
  int RunOperator() override;

 private:
  ZIMPoint* _Point;
};

std::unique_ptr<ZIMTopVertex> ZIMCreateTopVertex(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMPoint* iPoint);

/// The same, run at once.
ZIMBody* ZIMCreateVertex(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMPoint* iPoint);
ZIMBody* ZIMCreateVertex(ZIMGeoFactory* iFactory, const ZIMTopData& iData, const ZIMMathPoint& iPosition);
