// The sigma configuration: the end of a ribbon runs into the middle of itself or of another ribbon.

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/propagation/ZIMTopRib.h"

namespace {

/// The sigma tests ask for a joint at the section itself, without refreshing candidates.
constexpr ZIMTopRibPropagation kSigmaMode = ZIMTopRibPropagation::kNone;

}  // namespace

bool ZIMTopRib::IsSigmaConfig(int iDir, const ZIMListPtrZIMTopRib* iOthers) {
  const int tested = iDir > 0 ? GetSize() : 1;
  const ZIMTopRibNuplet* end = GetNuplet(tested);

  const auto meets = [&](const ZIMTopRib& iRibbon) {
    for (int index = 1; index <= iRibbon.GetSize(); ++index) {
      ZIMTopRibNuplet* section = iRibbon.GetNuplet(index);
      if (section == end) continue;
      ZIMJointRecord record;
      if (AdvCheckContinuity(tested, iDir, kJoinAtIndex, section, record, nullptr, kSigmaMode, false) != 0) return true;
    }
    return false;
  };

  if (meets(*this)) return true;
  if (!iOthers) return false;
  for (const ZIMTopRib* other : *iOthers) {
    if (!other) {
      ZIMQRXnull();
      continue;
    }
    if (meets(*other)) return true;
  }
  return false;
}

bool ZIMTopRib::IsSigmaConfigVsNuplet(int iDir, ZIMTopRibNuplet* iNuplet) {
  ZIM_RETURN_IF_NULL(iNuplet, false);
  if (_StartOfRib == 0) return false;
  // The end from which the ribbon leaves in the direction cannot be run into.
  int first = _StartOfRib, last = _EndOfRib;
  if (first < last) {
    if (iDir > 0)
      ++first;
    else
      --last;
  }

  for (int index = first; index <= last; ++index) {
    if (GetNuplet(index) == iNuplet) continue;
    ZIMJointRecord record;
    if (AdvCheckContinuity(index, -iDir, kJoinAtIndex, iNuplet, record, nullptr, kSigmaMode, false) != 0) return true;
  }
  return false;
}

bool ZIMTopRib::CheckIfSigma(int iDir, ZIMTopRibPropagation iMode) {
  if (!ZIMComplementairesFixed(GetSoftwareConfiguration())) return false;
  const int nbSupports = Required(GetMacroTool())->GetNbSupports();
  if (nbSupports < 1) return false;

  // The end section may meet the sections behind it that lie on the same support as it does.
  const auto meetsAny = [&](int iFrom, int iTo) {
    const int end = GetEndNupletIndex(iDir);
    for (int index = iFrom; index <= iTo; ++index) {
      ZIMJointRecord record;
      if (AdvCheckContinuity(end, iDir, kJoinConfusedRun | kJoinAtIndex, GetNuplet(index), record, nullptr, iMode,
                             false) != 0) {
        SetType(ZIMRibClosure::kUndecided);
        return true;
      }
    }
    return false;
  };

  for (int support = 1; support <= nbSupports; ++support) {
    int runEnd = 0;
    if (iDir == kForward) {
      SameSupport(kBackward, _EndOfRib, support, runEnd, true);
      if (runEnd == _StartOfRib || runEnd >= _EndOfRib) continue;
      if (meetsAny(runEnd, _EndOfRib - 1)) return true;
    } else if (iDir == kBackward) {
      SameSupport(kForward, _StartOfRib, support, runEnd, true);
      if (runEnd == _EndOfRib) continue;
      if (meetsAny(_StartOfRib + 1, runEnd)) return true;
    }
  }
  return false;
}
