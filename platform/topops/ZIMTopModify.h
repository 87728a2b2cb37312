#pragma once

#include <memory>

#include "topology/ZIMTopOperator.h"

/// Gives a wire a vertex at a point: the result is the wire with the edge under the point split there (see
/// ZIMHybDisconnect), the vertex at the point also lying on the cells of the carriers that the point's vertex lies
/// on. A point that falls on a vertex of the wire, or off it, leaves the wire as it is, in a new body all the same.
class ZIMTopModify : public ZIMTopOperator {
 public:
  /// The mode of ZIMCreateModify, the only one: the wire is given a vertex at the point.
  static constexpr int kVertexAtPoint = 1;

  ZIMTopModify(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iWire);

  /// A body of one vertex.
  void SetVertex(ZIMBody* iPoint) { _Point = iPoint; }
  void AddCarrier(ZIMBody* iCarrier) { _Carriers.Append(iCarrier); }

  /// Throws a ZIMTopObjInputError without a wire.
  int RunOperator() override;

 private:
  ZIMBody* _Wire;
  ZIMBody* _Point = nullptr;
  ZIMListPtrZIMBody _Carriers;
};

/// iMode is ZIMTopModify::kVertexAtPoint.
std::unique_ptr<ZIMTopModify> ZIMCreateModify(ZIMBody* iWire, const ZIMTopData& iData, int iMode);
