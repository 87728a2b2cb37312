#pragma once

#include "topology/topology_types.h"

/// The edges between two faces of the shell, if removing them leaves one proper face; else none. That takes one
/// surface, the matter on the same side, parameters that agree along those edges, and a union short of a full period.
ZIMListPtrZIMEdge FindEdgesToMergeAcross(const ZIMShell* iShell, const ZIMFace* iFirst, const ZIMFace* iSecond);

/// The first face, which is the body's own, grows over the second, which leaves the shell and, if it is the body's
/// own, the factory. The edges are those that `FindEdgesToMergeAcross` gave. Nothing is reported.
void MergeFaces(ZIMBody* ioBody, ZIMShell* ioShell, ZIMFace* ioKept, ZIMFace* iAbsorbed,
                const ZIMListPtrZIMEdge& iCommonEdges);
