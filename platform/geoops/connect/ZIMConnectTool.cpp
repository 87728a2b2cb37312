/*
 * Guards the conic parameter by throwing when it is out of range.
 */
#include "geoops/connect/ZIMConnectTool.h"

#include "base/ZIMError.h"

void CheckConicParameter(double iParameter) {
  // Negated so that NaN throws too.
  if (!(iParameter > 0 && iParameter < 1))
    throw ZIMGeometricObjectsInternalError(
        "The conic parameter of a fillet section must lie strictly between 0 and 1.");
}
