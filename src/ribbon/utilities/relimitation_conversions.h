#pragma once

// Moving relimitation sections between the faces of the relimiting shell (in sections) and the complementary faces
// that continue them past a free border (out sections), with what their ends know of the extrapolation.
//
// A relimitation section has two supports; its relimiting support is 3 minus the skin to relimit of its macro tool.

#include "ribbon/model/ribbon_types.h"

class ZIMRelimCandidateFaces;
class ZIMRlmMacroTool;
class ZIMRlmNuplet;
class ZIMRlmOutNuplet;
class ZIMRlmRib;
/// The strategy of an extrapolation edge ribbon, 0 to 7. Defined with the out sections.
enum class StrategyForExtrapolation : int;

/// A new section of the other kind on the same geometry, into oNew: in from out, or out from in. The supports that are
/// out are moved back onto the initial faces of their loop extensions, or onto complementary faces; a reference
/// section, the neighbour on side -iSide, settles on which. iSection gives up its tracks to it. True, with no new
/// section, when iSection is in or confused on its relimiting support already; false when nothing could be converted.
bool ConvertOutNupletToInNuplet(int iSide, ZIMTopRibNuplet* iSection, ZIMTopRibNuplet*& ioReference,
                                ZIMTopRibNuplet*& oNew, ZIMRlmMacroTool* iMacroTool);
bool ConvertInNupletToOutNuplet(int iSide, ZIMTopRibNuplet* iSection, ZIMTopRibNuplet*& ioReference,
                                ZIMTopRibNuplet*& oNew, ZIMRlmMacroTool* iMacroTool);

/// Converts the sections of iRibbon beyond iIndex in the direction (all, from the first in that direction, for an
/// index outside the ribbon) into out sections, up to the first that is in, and gives them to the empty target. They
/// leave iRibbon. The answer is that of the last conversion tried; false when none was.
bool ConvertToOutNuplet(int iDir, ZIMTopRib* iRibbon, int iIndex, ZIMRlmRib* ioTarget);

/// Computes in the direction, into ioLists, a trial section on the supports of the reference section and the geometry
/// of iSection. True when that gives exactly one solution.
bool ConvertOutNupletToInNupletOnSameLoop(int iDir, ZIMTopRibNuplet* iSection, int iSupport,
                                          ZIMTopRibNuplet*& ioReference, ZIMArrayOfNupletsLists& ioLists,
                                          ZIMRlmMacroTool* iMacroTool);
/// The same on the supports of iFirst and the geometry of iSecond. False on a loop extension of one face on a closed
/// surface. A strategy other than 1, 2 or 3 raises.
bool TryExtrapolationOfLastNupletOnSameLoop(int iDir, ZIMTopRibNuplet* iFirst, ZIMTopRibNuplet* iSecond,
                                            StrategyForExtrapolation iStrategy, ZIMArrayOfNupletsLists& ioLists,
                                            ZIMRlmMacroTool* iMacroTool);

/// The extrapolation contact cell between two consecutive out sections, and its parameter when one is recorded.
ZIMCell* GetExtrapolationContactCellOnNextNuplet(int iSide, ZIMRlmOutNuplet* iFirst, ZIMRlmOutNuplet* iSecond,
                                                 ZIMCrvParam& oParam, bool& oIsParamFound, bool* oFlag);
/// Moves the extrapolation edge ribbon and the extrapolation contact cell at that side from iFirst to iSecond, which
/// follows it. Side 2 does nothing.
void TransferRelimComplementData(ZIMSoftwareConfiguration* iConfig, int iSide, ZIMTopRibNuplet* iFirst,
                                 ZIMTopRibNuplet* iSecond);

/// The cells at which the out section's extrapolation starts and ends, from the loop's first extrapolation vertices.
/// Both null for another section. A null section or loop raises.
void GetExtrapolContactCell(ZIMRlmNuplet* iSection, int iSkinIndex, ZIMRelimCandidateFaces* iLoop, ZIMCell*& oAtStart,
                            ZIMCell*& oAtEnd);

/// Whether the end iFirstIndex of one relimitation ribbon may be joined to the end iSecondIndex of another across
/// a loop extension. Without iCheckOnly, the sections from each end back over its run on the same support are also
/// marked complete at both ends on the relimiting support, and lose their extrapolation edge ribbons.
bool UpdateStateOnComplement(ZIMTopRib* iFirst, int iFirstIndex, int iFirstDir, ZIMTopRib* iSecond, int iSecondIndex,
                             int iSecondDir, bool iCheckOnly);
