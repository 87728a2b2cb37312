#pragma once

#include "base/ZIMList.h"
#include "base/ZIMQRXVirtual.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ribbon_types.h"

/// Keeps the initial solutions that a ribbon did not start from. Once ribbons have propagated it drops the solutions
/// that lie on them, and hands out the next one that is worth a ribbon of its own.
///
/// Solutions are counted from 0. The one in use is as a rule the first, so an answer of 0 means none. The manager
/// owns the sections of all the others, and no ribbon.
class ZIMRibMultiInitManager : public ZIMQRXVirtual {
 public:
  /// Takes the lists of ioSolutions over; iStarts and iEnds give the range of the initial sections of each, and iRib
  /// uses solution iCurrent (-1: none). The solutions are also checked against the ribbons of iRibs, but for its last.
  ZIMRibMultiInitManager(ZIMTopRib* iRib, const ZIMListPtrZIMTopRib* iRibs, int iCurrent, ZIMRawCollint iStarts,
                         ZIMRawCollint iEnds, ZIMArrayOfNupletsLists& ioSolutions);
  ZIMRibMultiInitManager(const ZIMRibMultiInitManager&) = delete;
  ZIMRibMultiInitManager& operator=(const ZIMRibMultiInitManager&) = delete;
  ~ZIMRibMultiInitManager() override;

  /// Replaces the solutions. The sections of the former ones are not deleted.
  void SetNupletsToCheck(int iCurrent, ZIMRawCollint iStarts, ZIMRawCollint iEnds, ZIMArrayOfNupletsLists& ioSolutions);

  /// With this flag no section is deleted when the manager is cleaned or destroyed.
  void SetDoNotClean(bool iDoNotClean) { _DoNotClean = iDoNotClean; }
  bool GetDoNotClean() const { return _DoNotClean; }
  void SetCheckOnlyUsefulRibbonPart(bool iOnly) { _CheckOnlyUsefulRibbonPart = iOnly; }

  // Checking

  void AppendNewRib(ZIMTopRib* iRib);

  /// Each ribbon is examined once. This has one, or all for null, examined again.
  void ResetCheckStatus(ZIMTopRib* iRib);

  /// True when every solution left lies on a ribbon. Then, or with iCleanAnyway, the manager is emptied.
  bool CheckAndCleanInits(bool iCleanAnyway, bool iDestroyRedundant);

  // Handing out

  int GetNextNonRedundantSolution();

  /// The sections of a solution and the range of its initial ones; null for solution 0.
  ZIMListPtrZIMTopRibNuplet* GetListOfInits(int iIndex, int* oStart, int* oEnd);

  /// Forgets a solution whose sections now belong to a ribbon, and drops its clones.
  void EmptyInitialList(int iIndex);

  /// Forgets a solution whose sections now belong to ioRib, and lends it the others as its last solutions.
  void SetLastSolNupletOnRibbon(ZIMTopRib* ioRib, int iIndex);

 protected:
  void CleanUp();

  /// ioCandidates holds the solutions other than the one in use, and iRedundant counts among those.
  void DestroyRedundantInits(const ZIMRawCollint& iRedundant, ZIMArrayOfNupletsLists& ioCandidates);

 private:
  ZIMRawCollint FindRedundant(ZIMArrayOfNupletsLists& iCandidates, ZIMRawCollint& iStarts, ZIMRawCollint& iEnds);
  int SolutionOfCandidate(int iCandidate);

  ZIMTopRib* _Rib;
  bool _RibAnalysed = false;
  ZIMListPtrZIMTopRib _OtherRibs;
  ZIMRawCollint _OtherRibsAnalysed;

  ZIMArrayOfNupletsLists _Solutions;
  ZIMRawCollint _FirstIndices;
  ZIMRawCollint _SecondIndices;
  int _CurrentSolution;

  bool _DoNotClean = false;
  bool _CheckOnlyUsefulRibbonPart = false;
};
