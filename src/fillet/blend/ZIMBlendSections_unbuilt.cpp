// The operations of the blend macro tool, tool, section and geometric section that are declared but not written yet
// lie in the files beside their headers.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
