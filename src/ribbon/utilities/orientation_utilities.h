#pragma once

#include "topology/topology_types.h"

/// +1 when the cell's orientation in the domain is the given one, or is unknown; -1 otherwise; 0 for a null cell.
int GetGoodOrientation(ZIMCell* iCell, ZIMBody* iBody, ZIMDomain* iDomain, short iOrientation, short& oFound);
