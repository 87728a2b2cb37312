#pragma once

// Geometric and topological questions of the relimitation. Nothing here keeps state.

#include "ribbon/model/ribbon_types.h"

class ZIMMathDirection;
class ZIMRlmNuplet;
struct ZIMTopSharpness;

/// Whether the stretch of the edge between the two vertices meets one of the faces; with iWithCurves, also an
/// intersection along a curve counts.
bool IntersectEdgeWithListFaces(ZIMSoftwareConfiguration* iConfig, ZIMEdge* iEdge, ZIMVertex* iFirst,
                                ZIMVertex* iSecond, const ZIMListPtrZIMFace& iFaces, bool iWithCurves);

/// Whether the two sections stand, support by support, on the same loop extension or on the same cell, and one of the
/// loop extensions of iFirst has two complementary faces or more. The lists get the supports and their loop extensions
/// (null for none), one entry per support, whatever the answer.
bool NupletSuppOnSameLoopWithAtLeastOneMultiComplLoop(ZIMTopRibNuplet* iFirst, ZIMTopRibNuplet* iSecond,
                                                      ZIMListPtrZIMTopRibSupport& oFirstSupports,
                                                      ZIMListPtrZIMTopRibSupport& oSecondSupports,
                                                      ZIMList<ZIMLoopExtension*>& oFirstLoops,
                                                      ZIMList<ZIMLoopExtension*>& oSecondLoops);

/// The index after iIndex in the direction within iLow to iHigh; past an end, the other end when cyclic, else 0. An
/// index outside the range comes back unchanged.
int GetNextIndexInList(const ZIMRawCollPV* iList, int iLow, int iHigh, bool iCyclic, int iDir, int iIndex);

/// Where the point of the face's surface lies against the part of the face that the track of the section cuts off,
/// bounded by the border of the face between the track's ends, as ZIMPositionPtLoop tells it: kInside, kOutside, or
/// kOnLoop on the border or when unknown.
int IsPointInsideSplitNupFace(const ZIMSurParam& iPoint, ZIMRlmNuplet* iSection, ZIMFace* iFace, short iOrientation,
                              double iTolerance);

/// A surface that the neighbourhoods of the faces iFirst[k] share, the faces iSecond[k] (may be null) standing for
/// them in the body; null when there is none.
ZIMSurface* GetCommonSurface(ZIMFace* const iFirst[2], ZIMFace* const iSecond[2], ZIMBody* iBody,
                             ZIMSoftwareConfiguration* iConfig, bool iCompareSupports);

/// The directions in which the two surfaces start to meet at the point: 1 for one, 2 for two, 0 when none could be
/// found. oSharpness tells whether they cross (1) or touch (2) there.
int GetInitDataOnIntersection(ZIMSurface* iFirst, const ZIMSurParam& iFirstParam, ZIMSurface* iSecond,
                              const ZIMSurParam& iSecondParam, ZIMMathDirection oDirections[2],
                              ZIMTopSharpness& oSharpness, ZIMSoftwareConfiguration* iConfig);
