#pragma once

#include <algorithm>
#include <vector>

/// Entry iSupport of a connect's support order, or -1 when there is none or it merely repeats an earlier one.
inline int FindInputOfSupport(const std::vector<int>& iOrder, int iSupport) {
  if (iSupport < 0 || iSupport >= static_cast<int>(iOrder.size())) return -1;
  return std::ranges::find(iOrder, iOrder[iSupport]) - iOrder.begin() == iSupport ? iOrder[iSupport] : -1;
}
