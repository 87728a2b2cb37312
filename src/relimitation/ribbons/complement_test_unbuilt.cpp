// Operations that are declared but not written yet.

#include "relimitation/ribbons/complement_test.h"

#include "base/faults.h"

// The defaults of the last two parameters stand in the header alone, since C++ forbids giving them
// again when the function is defined.
int CheckIfComplementNeeded(ZIMSoftwareConfiguration*, ZIMVertex*, ZIMFace*, ZIMEdge*, ZIMEdge*, ZIMEdge*,
                            ZIMMathDirection&, const std::array<short, 2>*, int*) {
  ZIM_NOT_BUILT();
}
int CheckIfComplementNeeded(ZIMSoftwareConfiguration*, ZIMVertex*, ZIMEdge*, ZIMFace*, ZIMFace*, ZIMMathDirection&,
                            ZIMBody*) {
  ZIM_NOT_BUILT();
}
