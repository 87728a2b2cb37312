// Operations that are declared but not written yet.

#include "relimitation/ribbons/ZIMRlmRib.h"

#include "base/faults.h"
#include "relimitation/ribbons/ZIMRlmInNuplet.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRibEdgesNamer.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
