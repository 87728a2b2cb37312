#pragma once

#include "ribbon/model/ribbon_types.h"

/// Whether two sections have equivalent supports, but for the ignored one (0: none). False for a null section.
bool NupletSupportsAreIdentical(const ZIMTopRibNuplet* iFirst, const ZIMTopRibNuplet* iSecond, bool iLoose = false,
                                int iIgnoredSupport = 0);

/// The same, or their cells agree: those of a support on which either is confused being the edges that the tracks run
/// along, where a face then also matches an edge of its border.
bool NupletSupportsAreAlmostIdentical(const ZIMTopRibNuplet* iFirst, const ZIMTopRibNuplet* iSecond,
                                      bool iLoose = false, int iIgnoredSupport = 0);

/// The two faces beside the section's edge support: the one on the side that the macro tool keeps, and the other,
/// with their bumper orientations. Null and 0 for a support without bumpers. Throws kCodeBadArgument unless the
/// support and its track are edges.
void GetAdjFacesOfEdgeSupport(ZIMTopRibMacroTool* iMacroTool, ZIMTopRibNuplet* iNuplet, int iSupport,
                              ZIMFace*& oKeptFace, ZIMFace*& oOtherFace, int* oKeptOrientation = nullptr,
                              int* oOtherOrientation = nullptr);

/// Whether a section of the list has the iso-topological matching set on a support.
bool HasIsotopoMatchingSet(const ZIMListPtrZIMTopRibNuplet& iSections);

/// Whether, on every rolling support, the sections of the list that are in make one run at most. True for an empty
/// list.
bool HasConnexIn(const ZIMListPtrZIMTopRibNuplet& iSections);

/// Whether notches may span several faces: not 0 when they may. The debug switch "ZIMBlendRibMultiFaceNotch", read
/// once per process, turns them on at every level with 1 or 2 and is then the answer (2 also lets the export pull its
/// end back to a notch without a stopping face); otherwise the level gives 1.
int IsMultiFaceNotchActivated(const ZIMSoftwareConfiguration* iConfig);

/// The cell through which a support leaves its face when nothing better is known: the first cell of the first loop of
/// a face, the start vertex of an edge; null for any other cell.
ZIMCell* GetDefaultLink(ZIMTopRibSupport& iSupport);

/// Deletes the supports that a switch onto a loop extension made beyond the one it moved. False when there were any.
bool TakeNoFurtherSupport(ZIMTopRibSupport* iMoved, ZIMListPtrZIMTopRibSupport& ioMade);
