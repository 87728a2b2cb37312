#pragma once

#include "relimitation/ribbons/ZIMRlmFaceData.h"

/// Appends the faces of the shell round the vertex, from the edge iE1 of iF1 to the edge iE2 of iF2, on the side that
/// holds none of the four, in that order; the first record's first edge is iE1 and the last one's second edge iE2 when
/// those bound their faces. False, with nothing appended, for equal edges, a null vertex, no face round it, an empty
/// side, or targets in no order that fits. The four met at the wrong count throw kCodeImpossibleState.
bool GetSurroundingFaces(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMShell* iShell, ZIMVertex* iVertex,
                         ZIMFace* iF1, ZIMEdge* iE1, ZIMFace* iF2, ZIMEdge* iE2, ZIMRlmFacesData& ioRecords);
