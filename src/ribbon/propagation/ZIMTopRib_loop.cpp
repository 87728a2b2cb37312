// The propagation loop of a ribbon, and the guards that keep it from running for ever.

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/nuplet_supports.h"

namespace {

/// Steps in a row that may leave the effective number of sections as it was.
constexpr int kMaxStepsWithoutGrowth = 16;
/// Checks in a row, beyond the effective number of sections, that may find the same end section.
constexpr int kMaxStalledChecks = 2048;
/// Consecutive sections that may lie on the same supports.
constexpr int kMaxIdenticalRun = 1024;
/// Sections that may repeat a pattern, and patterns that may be tried.
constexpr int kMaxPatternCount = 64;

[[noreturn]] void ThrowInfiniteLoop() { throw ZIMTopOpInError("TopOpInRibbon_InternalErrorForInfiniteLoop_ERR_6135"); }

/// All supports are out; or, for a both-sides draft, two of the three.
bool HasLeftItsSupports(ZIMTopRibNuplet& iNuplet, const ZIMSoftwareConfiguration* iConfig) {
  const int nbSupports = iNuplet.GetDimension();
  int nbOut = 0;
  for (int support = 1; support <= nbSupports; ++support)
    if (iNuplet.GetSupp(support)->GetSolType() & kSolOut) ++nbOut;
  if (nbOut == nbSupports) return true;
  return HasLevel(ZIMQRXVersionLevel_Rib_PropagCoarseForBSDraft, iConfig, "ZIMTopRib::ContinueRibbon") &&
         nbSupports == 3 && iNuplet.CastInBothSidesDraftNuplet() && nbOut == 2;
}

/// A coarse propagation goes on only while the end section stays clear inside its supports.
bool EndsCoarsePropagation(ZIMTopRibNuplet& iEnd, int iDir, const ZIMSoftwareConfiguration* iConfig) {
  bool ends = HasLeftItsSupports(iEnd, iConfig);
  for (int support = 1; support <= iEnd.GetDimension(); ++support)
    if (iEnd.GetContactLinkCell(iDir, support, ZIMTopRibPropagation::kCoarse)) ends = true;
  return ends;
}

}  // namespace

bool ZIMTopRib::ContinueRibbon(int iDir, ZIMTopRibPropagation iMode) {
  bool hasGrown = false;
  int nbNuplets = GetEffectiveNumberOfNuplets();
  int nbStepsWithoutGrowth = 0;
  LoopPattern pattern;

  for (bool goesOn = true; goesOn && HasToPropag(iDir) && GetNewNuplets(iDir, iMode) != 0;) {
    hasGrown = true;
    if (iMode == ZIMTopRibPropagation::kCoarse)
      goesOn = !EndsCoarsePropagation(*GetEndNuplet(iDir), iDir, GetSoftwareConfiguration());
    else
      CheckInfiniteLoop(iDir, pattern);

    if (const int newCount = GetEffectiveNumberOfNuplets(); newCount != nbNuplets) {
      nbNuplets = newCount;
      nbStepsWithoutGrowth = 0;
    } else if (++nbStepsWithoutGrowth > kMaxStepsWithoutGrowth) {
      Trace("ZIMTopRib::ContinueRibbon, Severe Error, infinite Propagation detected.");
      ThrowInternalError(kCodeBadArgument);
    }
  }

  if (GetCheckOption()) Check();
  return hasGrown;
}

bool ZIMTopRib::StepOver(int iDir, int iCount) {
  if (GetNewNuplets(iDir, ZIMTopRibPropagation::kNormal) == 0) return false;
  for (int nbSteps = 1; nbSteps < iCount; ++nbSteps)
    if (GetNewNuplets(iDir, ZIMTopRibPropagation::kNormal) == 0) break;
  return true;
}

bool ZIMTopRib::CheckIfEnded(int, ZIMTopRibPropagation iMode, int&, bool, bool) {
  return CheckIfClosed(iMode, true, false);
}

void ZIMTopRib::CheckInfiniteLoop(int iDir, LoopPattern& ioPattern) {
  ZIM_RETURN_IF_NULL(_StartOfRib != 0 && _EndOfRib != 0);
  CheckEndHasMoved(iDir);

  // The sections at the end that lie on the same supports count as one place, which the farthest of them stands for.
  int place = GetEndNupletIndex(iDir);
  int runLength = 1;
  for (; HasIndex(place - iDir) && NupletsAreIdentical(place, place - iDir); place -= iDir)
    if (++runLength > kMaxIdenticalRun) ThrowInfiniteLoop();

  if (!ioPattern.start) {
    LookForPattern(iDir, place, runLength, ioPattern);
    return;
  }

  const int patternStart = GetNupletIndex(ioPattern.start), patternEnd = GetNupletIndex(ioPattern.end);
  const int periodBefore = place + patternStart - patternEnd;
  for (const int index : {patternStart, patternEnd, place, periodBefore}) {
    if (IsInEffectivePart(index)) continue;
    ioPattern = {};
    return;
  }

  if (NupletsAreIdentical(place, periodBefore)) {
    ioPattern.nbRepetitions += runLength;
    if (ioPattern.nbRepetitions <= kMaxPatternCount) return;
  } else {
    ioPattern = {.nbFailed = ioPattern.nbFailed + 1};
    if (ioPattern.nbFailed <= kMaxPatternCount) return;
  }

  // A preview shows the ribbon as far as it got.
  if (Required(GetMacroTool())->GetPrevisu() == ZIMTopOpPrevisualization::kOff) ThrowInfiniteLoop();
  for (const int dir : kBothEnds) UnsetDirection(dir);
  SetInfiniteLoopFlag(true);
}

void ZIMTopRib::CheckEndHasMoved(int iDir) {
  ZIMTopRibNuplet* end = GetLastNupletInList(iDir);
  ZIMTopRibNuplet*& lastEnd = _LastCheckedEnd[iDir];
  _StallCount = lastEnd && lastEnd == end ? _StallCount + 1 : 0;
  lastEnd = end;
  if (_StallCount > 0 && _StallCount > GetEffectiveNumberOfNuplets() + kMaxStalledChecks) ThrowInfiniteLoop();
}

/// Records as a pattern the stretch back to an earlier visit of the supports of iIndex: the nearest visit, then one
/// farther back for each pattern that has failed to repeat.
void ZIMTopRib::LookForPattern(int iDir, int iIndex, int iRunLength, LoopPattern& ioPattern) const {
  int nbVisits = 0;
  for (int earlier = iIndex - iDir; IsInEffectivePart(earlier); earlier -= iDir) {
    if (!NupletsAreIdentical(iIndex, earlier) || ++nbVisits <= ioPattern.nbFailed) continue;
    ioPattern.start = GetNuplet(earlier);
    ioPattern.end = GetNuplet(iIndex);
    ioPattern.nbRepetitions = iRunLength;
    return;
  }
}

bool ZIMTopRib::NupletsAreIdentical(int iFirst, int iSecond) const {
  return iFirst == iSecond || NupletSupportsAreIdentical(GetNuplet(iFirst), GetNuplet(iSecond));
}
