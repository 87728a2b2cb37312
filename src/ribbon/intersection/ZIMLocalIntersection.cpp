/*
 * Collects the couples of the derived class and searches them for the vertex, stopping at the
 * first match or null couple.
 */
#include "ribbon/intersection/ZIMLocalIntersection.h"

bool ZIMLocalIntersection::IsUsingVertex(ZIMVertex* iVertex) {
  ZIM_RETURN_IF_NULL(iVertex, false);
  // The couples stay this intersection's own.
  ZIMListPtrZIMRibContactCouple couples;
  GetCouples(couples);
  for (const ZIMRibContactCouple* couple : couples) {
    ZIM_RETURN_IF_NULL(couple, false);
    if (couple->IsUsingVertex(iVertex)) return true;
  }
  return false;
}
