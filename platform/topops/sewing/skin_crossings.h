#pragma once

// Where a skin passes through a shell instead of ending on it.

#include "topology/topology_types.h"

/// The faces of the skin that a closed result cannot keep. A *crossing* is an edge between two faces of the skin that
/// is recorded on a face of the shell: the skin goes on beyond the shell there, and the edges of the crossings cut it
/// into parts. A part that reaches a border of the skin lying on nothing (recorded on no face of the shell, and no edge
/// of it) would leave a hole in a closed result, so it goes, and the crossings round it become borders of what stays.
///
/// Returns those parts' faces; none when the skin crosses nothing, when no part reaches such a border, or when every
/// part does (then nothing tells the sides apart). Changes nothing.
ZIMListPtrZIMFace FindSkinPartsCutOffAtCrossings(const ZIMShell* iSkin, const ZIMShell* iShell);

/// Whether an edge that two faces of the skin share (or one face twice) is a crossing of the shell. A skin none of
/// whose inner edges is a crossing has no part cut off.
bool IsCrossing(const ZIMEdge* iInnerEdge, const ZIMShell* iShell);
