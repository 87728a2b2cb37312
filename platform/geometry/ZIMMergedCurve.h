#pragma once

// The three kinds of edge curve share one implementation, and its header.
#include "geometry/ZIMEdgeCurve.h"
