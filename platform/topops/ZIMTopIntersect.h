#pragma once

#include <memory>

#include "topology/ZIMTopOperator.h"

/// The intersection of a wire body with a wire body, or of a wire body with a shell body. The result holds a vertex
/// domain per isolated crossing (contacts at the ends of edges included) and a wire per stretch along which the two
/// overlap; each of its cells lies on a cell of both operands. The result is an empty body when they do not meet.
/// Neither operand changes. Each result cell is reported as created from the cells of the operands it lies on.
class ZIMTopIntersect : public ZIMTopOperator {
 public:
  ZIMTopIntersect(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody1, ZIMBody* iBody2);

  /// Answers 0. Throws a ZIMQRXInputError for a missing operand, and for operands that are neither two wire bodies
  /// nor a wire body and a shell body (in either order).
  int RunOperator() override;

 private:
  ZIMBody* _Body1;
  ZIMBody* _Body2;
};

/// Null when an operand is null.
std::unique_ptr<ZIMTopIntersect> ZIMCreateTopIntersect(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                       ZIMBody* iBody1, ZIMBody* iBody2);
