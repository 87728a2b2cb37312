#pragma once

class ZIMBlendRib;

/// The end of a fillet ribbon at a smart cross-parting element: where both rolling supports meet the parting, the end
/// is brought back to the nearer of the two last sections inside.
class ZIMSmartCrossParting {
 public:
  /// With a smart cross-parting element, updates the parting types of the sections for both rolling supports and may
  /// move ioEnd, the index of the end section at iDir. The answer tells whether the end moved; callers read ioEnd.
  static bool CheckIfEnded(ZIMBlendRib* iRib, int iDir, int& ioEnd);
};
