#pragma once

// Small queries that the stages of the self-intersection share: the ends of a ribbon and exit contacts.

#include <array>

#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/loop/relimitation_ends.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/contact_pairs.h"
#include "ribbon/model/ZIMTopRibNuplet.h"

class ZIMEdge;
class ZIMFace;
class ZIMQRXJournalList;

/// The debug channel of the self-intersection and of the ribbon intersector.
inline constexpr int kSelfIntersectionChannel = 13;

/// The end vertex, on support 1, of the section at the ribbon's effective end on that side; null when there is none.
inline ZIMVertex* RibEndVertex(const ZIMTopRib* iRibbon, int iSide) {
  if (!iRibbon) return nullptr;
  const ZIMTopRibNuplet* section = iRibbon->GetLastNupletInList(iSide);
  return section ? section->GetEndVertex(iSide, 1) : nullptr;
}

/// The position of the pair among the exit contacts of the macro tool, 0 when it is not one of them.
inline int FindExitContact(const ZIMTopRibMacroTool& iMacroTool, const ZIMContactPair* iPair) {
  for (int exit = 1; exit <= iMacroTool.GetNbExitContact(); ++exit)
    if (iMacroTool.GetExitContact(exit) == iPair) return exit;
  return 0;
}

/// Removes from the exit contacts, and deletes, the pair recorded with the two contacts of iPair in the other order,
/// unless a crossing still names it. True when one was removed.
inline bool ClearMirroredExitContact(ZIMTopRibMacroTool& ioMacroTool, const ZIMContactPair& iPair,
                                     const ZIMContactPairs& iCrossingPairs) {
  if (iPair.size() < 2) return false;
  for (int exit = 1; exit <= ioMacroTool.GetNbExitContact(); ++exit) {
    const ZIMContactPair* mirror = ioMacroTool.GetExitContact(exit);
    if (!mirror || mirror == &iPair || mirror->size() < 2 || iCrossingPairs.Contains(mirror)) continue;
    if (!((*mirror)[0] == iPair[1]) || !((*mirror)[1] == iPair[0])) continue;
    ioMacroTool.ClearExitContact(exit);
    return true;
  }
  return false;
}

/// Lets go of the pair of a crossing: the exit contact that it is, if it is one, is cleared, and else it is deleted.
inline void LetGoOfPair(ZIMTopRibMacroTool& ioMacroTool, ZIMContactPair* ioPair) {
  if (const int exit = FindExitContact(ioMacroTool, ioPair)) {
    ioMacroTool.ClearExitContact(exit);
  } else {
    delete ioPair;
  }
}

/// Takes the ribbons out of the loop and deletes them; one that the loop does not hold throws kCodeImpossibleState.
void DeleteFromLoop(ZIMBlendRlm& ioLoop, const ZIMListPtrZIMRlmRib& iRibbons);

/// Removes the crossings at the positions, in any order and repeated or not, from the five lists.
void RemoveCrossings(ZIMRawCollint iPositions, ZIMCrossingLists& ioCrossings);

/// The last images of the face in the journal that the track edge bounds, in the journal's order: at most two, and a
/// third throws kCodeImpossibleState. An empty place is null.
std::array<ZIMFace*, 2> ImagesBoundedByTrack(const ZIMQRXJournalList& iJournal, ZIMFace* iFace, const ZIMEdge* iTrack);
