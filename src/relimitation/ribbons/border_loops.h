#pragma once

// Walks along the border loops of a relimiting face.

#include "topology/topology_types.h"

/// The loop of the face that the edge, or all the face's edges at the vertex, bound; null for none or several. A cell
/// of another dimension throws kCodeImpossibleState.
ZIMLoop* GetLoop(ZIMBody* iBody, ZIMCell* iCell, ZIMFace* iFace);

/// The border edges of the face along the loop from the start vertex in the direction up to the stop cell, each with
/// orientation +1 when walked from its start, the last one made up to iVertex on the stop edge's curve. True when some
/// were listed.
bool GetIntermediateEdges(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMFace* iFace, ZIMVertex* iVertex,
                          ZIMCell* iStopCell, ZIMLoop* iLoop, short iDirection, ZIMVertex* iStartVertex,
                          ZIMListPtrZIMEdge& oEdges, ZIMRawCollint& oOrientations);

/// A new vertex of the body at the vertex's point on the edge's curve; null for null arguments.
ZIMVertex* GetIntermidiateVertex(ZIMBody* iBody, ZIMEdge* iEdge, ZIMVertex* iVertex);

/// Whether GetIntermediateEdges succeeds from iFirstVertex to iSecondVertex on the first face, and the given edges are
/// not empty.
bool MergedInNewSupport(ZIMSoftwareConfiguration* iConfig, ZIMBody* iFirstBody, ZIMBody* iSecondBody,
                        ZIMVertex* iFirstVertex, ZIMVertex* iSecondVertex, ZIMCell* iStopCell, ZIMLoop* iLoop,
                        short iDirection, ZIMFace* iFirstFace, ZIMFace* iSecondFace, ZIMListPtrZIMEdge& ioEdges,
                        ZIMRawCollint& ioOrientations);
