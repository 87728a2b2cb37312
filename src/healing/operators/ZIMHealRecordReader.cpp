/*
 * Reads the frame in stream order. `Open` must come first, because it fills the object list whose
 * size bounds each later count; a bad count after that does not stop the reading, it only clears a
 * flag.
 */
#include "healing/operators/ZIMHealRecordReader.h"

bool ZIMHealRecordReader::Open(short iNewestVersion) {
  // Each operator records its freeze mode among its own values too, and that one decides.
  ZIMBodyFreezeMode unusedMode = ZIMBodyFreezeMode::kFreezeOn;
  ZIMTopOperator::LoadInOutput(_Stream, _Factory, _Data, unusedMode, _Objects, _Bodies, _Output);
  if (!_Factory) return false;

  _Header = _Stream.OpenReadStreamHeader();
  _Stream.ReadShort("iVersion", _Version);
  return _Version >= 1 && _Version <= iNewestVersion;
}

// With 5 input objects, a count of 6 or -1 gives 0 and clears `_IsSound`, so no group asks for
// more than the record holds.
int ZIMHealRecordReader::ReadCount(const char* iLabel) {
  ZIMLONG32 count = 0;
  _Stream.ReadLong(iLabel, count);
  if (count >= 0 && count <= _Objects.Size()) return count;
  _IsSound = false;
  return 0;
}

bool ZIMHealRecordReader::ReadFlag(const char* iLabel, bool iPreset) {
  _Stream.ReadBoolean(iLabel, iPreset);
  return iPreset;
}

ZIMMathPoint ZIMHealRecordReader::ReadPoint() {
  ZIMMathPoint point;
  _Stream.ReadPoint("", point);
  return point;
}

void ZIMHealRecordReader::DeclareInputs(ZIMTopOperator& ioOperator) const {
  ioOperator.DefineInputAndOutputObjects(_Objects, _Bodies, _Output);
}
