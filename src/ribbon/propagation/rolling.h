#pragma once

// Whether a ribbon that leaves a support keeps rolling onto the next one.

#include "ribbon/model/ribbon_types.h"
#include "topology/topology_types.h"

/// Whether the ribbon rolls from the contact of a section onto a candidate face or edge. oOrientation is that of the
/// candidate relative to the support being left; 0 when it is not known.
bool ZIMTopRibIsNextRolling(ZIMTopRib* iRibbon, int iDir, ZIMTopRibNuplet* iNuplet, int iSupport,
                            ZIMSupContact* iContact, ZIMCell* iCandidate, bool iSameDomain, int& oOrientation);

/// The same between two faces, across an edge (at iVertex; null: all along it) or across a vertex.
bool ZIMTopRibIsRollingAcrossLink(ZIMTopRib* iRibbon, ZIMFace* iFrom, ZIMFace* iTo, ZIMCell* iLink, ZIMVertex* iVertex,
                                  int& oOrientation);
