#pragma once

// Lengths, areas and volumes by quadrature on the true geometry: to about 1e-9 relative on analytic bodies, wherever
// they lie in space. A null argument, or a cell that lacks geometry or bounds, throws a ZIMError.

#include "topology/topology_types.h"

class ZIMMathPoint;

double ComputeLength(const ZIMEdge* iEdge);
/// Of all its edges, each once.
double ComputeLength(const ZIMBody* iBody);

/// Negative when the loops run the wrong way round.
double ComputeArea(const ZIMFace* iFace);
/// Of all its faces, each once.
double ComputeArea(const ZIMDomain* iDomain);
double ComputeArea(const ZIMBody* iBody);

/// Whether the shell is closed. An edge that bounds one face only leaves it open, unless it has no length, as at a
/// pole.
bool EnclosesSpace(const ZIMShell* iShell);
/// What a closed shell encloses: positive when the matter is inside it, negative for a cavity. Throws when it is open.
double ComputeVolume(const ZIMShell* iShell);
/// The sum over its closed shells. Open skins count for nothing; an open shell of a solid throws.
double ComputeVolume(const ZIMBody* iBody);

/// The volume of the cone from iApex to the face, positive where the apex is on the side that the face normal points
/// to. Times the faces' sides, these add up to the volume of a closed shell; an apex near it keeps the sum accurate.
double ComputeConeVolume(const ZIMFace* iFace, const ZIMMathPoint& iApex);
