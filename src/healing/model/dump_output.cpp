/*
 * Turns a dump level into a destination and gives cell types their printed names. Both
 * constructors end in the same level test.
 */
#include "healing/model/dump_output.h"

#include "healing/model/ZIMTopOpContainer.h"
#include "healing/model/ZIMTopOpObject.h"

DumpOutput::DumpOutput(const ZIMTopOpContainer* iContainer, int iLevel) {
  if (iLevel < kFileLevel) {
    _IsOn = iLevel > 0;
    return;
  }
  ZIM_RETURN_IF_NULL(iContainer);
  // A container without a file name turns the dump off: level 5 still writes to the trace, level
  // 12 writes nothing.
  _IsOn = !iContainer->GetDebugOutput().empty();
  if (_IsOn) _File.emplace(iContainer->GetDebugOutput());
}

DumpOutput::DumpOutput(const ZIMTopOpObject& iObject, int iLevel) : DumpOutput(iObject.GetContainer(), iLevel) {}

const char* GetCellTypeName(ZIMTopHealCellType iType) {
  switch (iType) {
    case ZIMTopHealScar: return "ZIMTopHealScar";
    case ZIMTopHealFree: return "ZIMTopHealFree";
    case ZIMTopHealFrozen: return "ZIMTopHealFrozen";
    case ZIMTopHealNtrl: return "ZIMTopHealNtrl";
    default: return " ******* Fatal! Type indefini!";
  }
}
