#include "fillet/variants/fillet_support_flags.h"

// Each list is made on first use and lives until the program ends; nothing ever changes it.

const ZIMRawCollint& VariableFilletSupportFlags() {
  static const ZIMRawCollint flags{1, 0, 1, 0};
  return flags;
}

const ZIMRawCollint& HoldCurveSupportFlags() {
  static const ZIMRawCollint flags{0, 1, 0, 1};
  return flags;
}

const ZIMRawCollint& TwoDistanceSupportFlags() {
  static const ZIMRawCollint flags{0, 1, 0, 1};
  return flags;
}

const ZIMRawCollint& FaceFaceSupportFlags() {
  static const ZIMRawCollint flags{0, 1, 0, 1};
  return flags;
}
