// Operations that are declared but not written yet.

#include "relimitation/ribbons/surrounding_faces.h"

#include "base/faults.h"

bool GetSurroundingFaces(ZIMSoftwareConfiguration*, ZIMBody*, ZIMShell*, ZIMVertex*, ZIMFace*, ZIMEdge*, ZIMFace*,
                         ZIMEdge*, ZIMRlmFacesData&) {
  ZIM_NOT_BUILT();
}
