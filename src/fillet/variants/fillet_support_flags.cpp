#include "fillet/variants/fillet_support_flags.h"

// The list is made on first use and lives until the program ends; nothing ever changes it.

const ZIMRawCollint& VariableFilletSupportFlags() {
  static const ZIMRawCollint flags{1, 0, 1, 0};
  return flags;
}
