#pragma once

#include "math/ZIMFunctionRef.h"
#include "topology/ZIMCell.h"

/// The users that ZIMCell::GetUsers answers, handed one by one in the same order, without gathering them. The
/// visitor must not change the links of the cell while it is walked.
void VisitUsers(const ZIMCell* iCell, const ZIMBody* iBody, ZIMFunctionRef<void(const ZIMCellIterator::Entry&)> iVisit);
