#pragma once

// Where a shell is not tangent-continuous.

#include <optional>

#include "base/ZIMError.h"
#include "topology/topology_types.h"

/// The mode of the gap check that lists the edges where two faces of the shell do not meet smoothly.
inline constexpr int kSharpEdgesGapMode = 2;

/// In kSharpEdgesGapMode: appends to oEdges the edges of the shell that have two faces in it and are not smooth between
/// them, and, when oDiagnosis is given and there is one, gives a diagnosis located on bodies that show them. Other
/// modes are the platform's.
void CheckMaxGapOnShell(ZIMBody* iBody, ZIMShell* iShell, int iMode, ZIMListPtrZIMEdge& oEdges,
                        std::optional<ZIMQRXDiagnosis>* oDiagnosis = nullptr);
