// The part of a fillet ribbon that its skin export has made faces for.

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"

void ZIMBlendRib::UpdateExportedPart(int iDir, int iFirst, int iLast) {
  for (int index = iFirst; index <= iLast; ++index)
    if (HasIndex(index)) GetNuplet(index)->LockSol();

  if (!HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR16SP1, GetSoftwareConfiguration())) {
    ZIMTopRib::UpdateExportedPart(iDir, iFirst, iLast, false);
  } else {
    ZIMTopRib::UpdateExportedPart(kBackward, iFirst, iLast, false);
    ZIMTopRib::UpdateExportedPart(kForward, iFirst, iLast, false);
  }

  // The part to check that the export now covers is done with. For the end -1 its first index is the higher one.
  for (const int end : kBothEnds) {
    const bool recorded = end == kAtStart ? _ExportedStart != nullptr : _ExportedEnd != nullptr;
    if (iDir != end && recorded) continue;
    _ExportedPart[end] = {iFirst, iLast};
    int from = 0;
    int to = 0;
    if (GetPartToCheck(end, from, to, false) && iFirst <= from && to <= iLast) _PartToCheck[end] = {};
  }
}
