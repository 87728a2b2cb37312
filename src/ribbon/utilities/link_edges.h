#pragma once

#include <span>

#include "ribbon/model/ribbon_types.h"

/// Turns a contact that leaves its support through a vertex into one that leaves it through a border edge, if one lies
/// on the ribbon's side; ioOrientation then relates the new base face to the old. oConfusedEdge gets the edge that a
/// confused track ran along, or null. The contact changes only when exactly one such edge is found.
void FindEdgeAsLink(int iEnd, ZIMTopRibNuplet* iNuplet, int iSupport, int iRibbonSide, ZIMSupContact& ioContact,
                    int& ioOrientation, ZIMEdge** oConfusedEdge, const ZIMListPtrZIMEdge* iExcluded);

/// Looks, on the faces in order, for the one edge at the vertex other than iSkipped that leaves on the ribbon's side:
/// its orientation on the face, taken from the vertex for end iEnd, is -(iRibbonSide * iSupportOrientation * o), o
/// being iOrientation on iReference and, on another face, its orientation relative to iReference. True, with the face,
/// the edge and o, when exactly one is found; a second one answers false, the outputs holding the first.
bool FindLinkEdgeAroundVertex(int iEnd, ZIMFace* iReference, std::span<ZIMFace* const> iFaces, ZIMEdge* iSkipped,
                              ZIMVertex* iVertex, int iRibbonSide, int iOrientation, int iSupportOrientation,
                              ZIMFace*& oFace, ZIMEdge*& oEdge, int& oOrientation);
