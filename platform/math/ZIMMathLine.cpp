/*
 * Finds where two lines come nearest from the cross product of their directions.
 */
#include "math/ZIMMathLine.h"

#include "math/ZIMTolerance.h"

ZIMMathLineDistance Distance(const ZIMMathLine& iLine1, const ZIMMathLine& iLine2) {
  const ZIMMathVector normal = Cross(iLine1.GetDirection(), iLine2.GetDirection());
  // The results below divide by this norm, so nearly parallel lines return here, measured from the
  // origin of iLine1.
  if (normal.Norm() <= ZIMGetDefaultTolerance().GetAngleEpsilon()) {
    return {Distance(iLine1.GetOrigin(), iLine2), 0, Projection(iLine1.GetOrigin(), iLine2), false};
  }
  const ZIMMathVector between = iLine2.GetOrigin() - iLine1.GetOrigin();
  return {std::abs(Dot(between, normal)) / normal.Norm(),
          Dot(Cross(between, iLine2.GetDirection()), normal) / normal.SquareNorm(),
          Dot(Cross(between, iLine1.GetDirection()), normal) / normal.SquareNorm(), true};
}
