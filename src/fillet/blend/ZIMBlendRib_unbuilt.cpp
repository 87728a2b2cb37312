// Operations of the fillet ribbon that are declared but not written yet: family, marks, state, running and steps.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"

// Family

// Marks

// Smart ribbon ends

// Part exported and part to check

// Propagation state

// Section queries

// Running

// One step

// Candidates and insertion
bool ZIMBlendRib::CheckKeepEdgeConvexity(ZIMEdge*, int, ZIMCell*) { ZIM_NOT_BUILT(); }

// Ends and closure

// Editing the list
