/*
 * Clears the selection's own debug geometry when the selection is destroyed.
 */
#include "fillet/relimitation/ZIMLocalSelection.h"

#include "ribbon/utilities/debug_display.h"

ZIMLocalSelection::~ZIMLocalSelection() { ClearDebugGeometry(_DebugGeometry); }
