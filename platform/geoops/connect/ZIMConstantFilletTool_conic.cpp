#include "base/ZIMError.h"
#include "geoops/connect/ZIMConstantFilletTool.h"

void ZIMConstantFilletTool::SetConicalSection(double iParameter) {
  // At 0 the section would be the chord, at 1 the corner of the tangents.
  if (!(iParameter > 0 && iParameter < 1))
    throw ZIMGeometricObjectsInternalError(
        "The conic parameter of a fillet section must lie strictly between 0 and 1.");
  _ConicParameter = iParameter;
}
