#pragma once

#include <algorithm>
#include <cstddef>

#include "base/ZIMInlineVector.h"

/// A connect's support order: entry k is the input of support k. A section has at most four supports, which the order
/// holds inside it.
using ZIMSupportOrder = ZIMInlineVector<int, 4>;

/// Entry iSupport of a connect's support order, or -1 when there is none or it merely repeats an earlier one.
inline int FindInputOfSupport(const ZIMSupportOrder& iOrder, int iSupport) {
  if (iSupport < 0 || iSupport >= static_cast<int>(iOrder.size())) return -1;
  return std::ranges::find(iOrder, iOrder[iSupport]) - iOrder.begin() == iSupport ? iOrder[iSupport] : -1;
}
