#pragma once

#include "topology/topology_types.h"

class ZIMTopData;

/// Copies the domains of that dimension of the body (vertex domains and wires; 1 for wires) into the new body, at the
/// location given: new vertices with new macro points of the same points, new edges on the same curves, in the same
/// order and orientations, the wires reversed with iReverse. The copies are appended to oDomains and, with a journal,
/// each copied cell is reported as replaced by its copy. The body is not changed.
void ZIMCreateTopToolsDuplicateDomains(ZIMBody* iBody, int iDimension, ZIMLocation iLocation,
                                       ZIMListPtrZIMDomain& oDomains, const ZIMTopData& iData, ZIMBody* ioNewBody,
                                       bool iReverse);
