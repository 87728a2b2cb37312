/*
 * Edits and draws the shared _Ribs list. A position in it is also the number under which a
 * ribbon's macro tool records exit sections, which is why RemovePosition speaks to the tool before
 * it drops the entry. The other removals touch the list alone.
 */
#include "base/debug.h"
#include "base/faults.h"
#include "relimitation/loop/ZIMMultiRib.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/propagation/ZIMTopRib.h"

int ZIMMultiRib::Locate(const ZIMTopRib* iRib) const { return _Ribs.Locate(iRib); }

void ZIMMultiRib::Add(ZIMTopRib* iRib) { _Ribs.Append(iRib); }

void ZIMMultiRib::Insert(ZIMTopRib* iRib, int iPosition) { _Ribs.InsertAt(iPosition, iRib); }

void ZIMMultiRib::RemovePosition(int iPosition) {
  // The exits recorded under that number would otherwise stop ribbons on a ribbon that has gone.
  if (ZIMTopRib* ribbon = _Ribs[iPosition]) {
    if (ZIMTopRibMacroTool* macroTool = ribbon->GetMacroTool()) macroTool->ClearExitNupletsFromRibbon(iPosition);
  }
  _Ribs.RemovePosition(iPosition);
}

void ZIMMultiRib::RemoveFromList(ZIMTopRib* iRib) {
  _Ribs.RemoveEvery(iRib);
  // Null entries go in the same call, so a count or position taken before it may no longer hold,
  // even when the ribbon was not listed.
  _Ribs.RemoveNulls();
}

void ZIMMultiRib::Clean() { _Ribs.RemoveAll(); }

void ZIMMultiRib::Show(ZIMQRXActivateDebug* iDebug) const {
  if (!iDebug) return;
  static constexpr ZIMTopDbgAttribut kEndColour{15, 15, 15};
  for (ZIMTopRib* ribbon : _Ribs) {
    if (!ribbon) continue;
    ribbon->CleanDebug(false);
    ribbon->ShowTrack(ribbon->GetFactory(), iDebug, nullptr);
    for (const int direction : kBothEnds)
      if (ribbon->HasToPropag(direction)) ribbon->ShowEndOfRib(direction, ribbon->GetFactory(), iDebug, &kEndColour);
  }
  iDebug->CheckPoint("Ends Of Rib");
}
