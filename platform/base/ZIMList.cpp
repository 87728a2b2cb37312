/*
 * Ranks values by sorting their 1-based positions.
 */
#include "base/ZIMList.h"

std::vector<int> ZIMSortedOrder(const ZIMRawColldouble& iValues) {
  ZIMRawCollint order;
  for (int pos = 1; pos <= iValues.Size(); ++pos) order.Append(pos);
  // Ties answer -1, which keeps the earlier position first.
  order.QuickSort([&](int a, int b) { return iValues[a] > iValues[b] ? 1 : -1; });
  return {order.begin(), order.end()};
}
