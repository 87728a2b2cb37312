#pragma once

#include <vector>

#include "topology/topology_types.h"

/// Withdraws from the shell every active record but those of the wanted edges and vertices, of the ends of those edges,
/// and of the guests through which they lie on the shell.
void WithdrawCuttingsExcept(const ZIMShell* iShell, const std::vector<ZIMCell*>& iWanted);
