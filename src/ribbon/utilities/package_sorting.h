#pragma once

// Cutting a solution into packages, each a possible start of a ribbon of its own.

#include <optional>
#include <vector>

#include "frame/ZIMFilletPaquage.h"
#include "ribbon/model/ribbon_types.h"

/// Not 0 when the debug switch "ZIMFilTraces" was set at load: the sorting then lists what it does on the standard
/// output.
extern int ZIMFILTraceOn;

/// Cuts the sections iStart to iEnd (positions from 1) into packages of consecutive sections, each holding at most one
/// run of sections that are in, and the sections that are out around it. With iTreatAsIn every section that is not
/// out counts as in. With a ribbon, a package is cut only where a ribbon could start on each side of the cut.
///
/// Answers one record per package. oLast is the index of the last package, from 0 (-1 before any). ioNbIn grows by one
/// for each section in, and ioInPackage becomes the last package that received its first section in; the caller zeroes
/// both. Nothing after a null section.
std::optional<std::vector<ZIMFilletPaquage>> SortInAndOutNuplets(const ZIMListPtrZIMTopRibNuplet& iSections, int iStart,
                                                                 int iEnd, int& oLast, int& ioNbIn, int& ioInPackage,
                                                                 ZIMSoftwareConfiguration* iConfig, bool iTreatAsIn,
                                                                 ZIMTopRib* iRibbon);
std::optional<std::vector<ZIMFilletPaquage>> SortInAndOutNuplets(const ZIMRawCollPV& iSections, int iStart, int iEnd,
                                                                 int& oLast, int& ioNbIn, int& ioInPackage,
                                                                 ZIMSoftwareConfiguration* iConfig, bool iTreatAsIn,
                                                                 ZIMTopRib* iRibbon);

/// Moves each solution that holds several sections in to the end of the array and, with iSplit, makes one solution of
/// each of its packages that hold sections in, with the range of its initial sections in ioStarts and ioEnds, which
/// stay in step with the solutions. A section shared by two packages goes to the second as a clone. With a macro tool,
/// the cut between packages asks a ribbon of that family for candidates.
void SortNupletLists(ZIMSoftwareConfiguration* iConfig, ZIMArrayOfNupletsLists& ioSolutions, ZIMRawCollint& ioStarts,
                     ZIMRawCollint& ioEnds, bool iSplit, ZIMTopRibMacroTool* iMacroTool);
