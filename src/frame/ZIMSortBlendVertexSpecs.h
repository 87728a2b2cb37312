#pragma once

#include "topology/ZIMTopOperator.h"

/// The operator that puts the vertex-blend specifications of one vertex in the order in which their ribbons turn round
/// it. Only its library implementation does anything.
class ZIMSortBlendVertexSpecs : public ZIMTopOperator {
 public:
  using ZIMTopOperator::ZIMTopOperator;
};
