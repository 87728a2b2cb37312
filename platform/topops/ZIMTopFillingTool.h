#pragma once

/// The filling tool handed to a fill function: it only says which kind of hole is filled. 0 a draft, 2 a twisted zone
/// of a fillet (and the second try of a corner), 3 a corner. The platform has no filling algorithm of its own; the
/// application's fill function does the work.
class ZIMTopFillingTool {
 public:
  explicit ZIMTopFillingTool(int iFillType = 0) : _FillType(iFillType) {}

  int GetFillType() const { return _FillType; }
  void SetFillType(int iFillType) { _FillType = iFillType; }

 private:
  int _FillType;
};
