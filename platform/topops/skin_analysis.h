#pragma once

#include "topology/topology_types.h"

/// Whether the normal of some face vanishes or turns over inside it, judged on a grid; a pole on its border does not
/// count. With a list, all such faces are appended.
bool CheckTwistedSkin(const ZIMShell* iShell, const ZIMSoftwareConfiguration* iConfig,
                      ZIMListPtrZIMFace* oFaces = nullptr);

/// What EvaluateSideOfFaces answers when the relimitations of both convexities must be started.
inline constexpr short kBothConvexities = 0;

/// For a skin that does not meet the shell: the one convexity, +1 or -1, whose relimitation need be started. It is only
/// a short cut, and none is taken: starting both is always safe.
inline short EvaluateSideOfFaces(const ZIMSoftwareConfiguration*, const ZIMBody*,
                                 const ZIMListPtrZIMFace& /*iSkinFaces*/, const ZIMShell* /*iSkin*/,
                                 const ZIMListPtrZIMFace& /*iCoveredFaces*/, const ZIMShell* /*iShell*/) {
  return kBothConvexities;
}

/// Allows the edge curves of the domain to lose their p-curves on surfaces that the body does not use. They keep them:
/// edge curves are shared with other bodies, and a spare p-curve does no harm.
inline void SimplifyFatEdge(const ZIMSoftwareConfiguration*, ZIMDomain*, ZIMBody*, bool = false,
                            const ZIMListPtrZIMEdge* /*iSpared*/ = nullptr, bool = false) {}
