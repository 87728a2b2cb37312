#pragma once

#include <vector>

#include "geoops/marching/ZIMMarchSystem.h"

class ZIMConnectDomain;
class ZIMSectionSystem;

/// Rough solutions from all over the domain, found by sampling both inputs: those within the cells first, then the
/// most promising.
std::vector<ZIMMarchVector> GuessEverywhere(const ZIMSectionSystem& iSystem, const ZIMConnectDomain& iDomain);
