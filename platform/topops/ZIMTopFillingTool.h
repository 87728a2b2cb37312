#pragma once

/// The filling tool handed to a fill function: it only says which kind of hole is filled. 0 a draft, 2 a twisted zone
/// of a fillet (and the second try of a corner), 3 a corner. The platform has no filling algorithm of its own; the
/// application's fill function does the work.
class ZIMTopFillingTool {
 public:
  /// Fill types.
  static constexpr int kDraftFill = 0;
  static constexpr int kTwistZoneFill = 2;
  static constexpr int kCornerFill = 3;

  explicit ZIMTopFillingTool(int iFillType = kDraftFill) : _FillType(iFillType) {}

  int GetFillType() const { return _FillType; }
  void SetFillType(int iFillType) { _FillType = iFillType; }

 private:
  int _FillType;
};
