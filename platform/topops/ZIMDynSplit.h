#pragma once

#include <memory>

#include "topology/ZIMTopOperator.h"

/// Splits a body by a shell and keeps the faces on one side of it: side 1 lies against the matter normal of the
/// splitting shell, side 2 along it. The journal gives each face that is left untouched as its own image, and none
/// for a face that is dropped. The result is a new body; the input is not changed.
class ZIMDynSplit : public ZIMTopOperator {
 public:
  static constexpr int kKeepSide1 = 1;
  static constexpr int kKeepSide2 = 2;

  ZIMDynSplit(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody, int iKeptSide);

  /// A body whose one domain is the splitting shell; not owned.
  void SetSplittingBody(ZIMBody* iSplittingBody) { _SplittingBody = iSplittingBody; }
  /// Throws a ZIMError when the split cannot be made.
  int RunOperator() override;

 private:
  ZIMBody* _Body;
  ZIMBody* _SplittingBody = nullptr;
  int _KeptSide;
};

/// A side other than kKeepSide1 and kKeepSide2 throws kCodeBadArgument.
std::unique_ptr<ZIMDynSplit> ZIMCreateDynSplit(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody,
                                               int iKeptSide);
