/*
 * Prints the one parameter that the dimension selects, or a fixed text when there is none.
 */
#include "ribbon/model/ZIMXParam.h"

#include <ostream>

std::ostream& operator<<(std::ostream& ioStream, const ZIMXParam& iParam) {
  if (iParam.IsEmpty()) return ioStream << " Empty ZIMXParam ";
  if (iParam.GetDimension() == ZIMXParam::kOnCurve) return ioStream << iParam.GetCrvParam();
  return ioStream << iParam.GetSurParam();
}
