// The errors of the corners: the ids and keys they are thrown with, and which of them a failed parallel lets through
// by their range of ids, 6300 to 6349, or as "TopOpInNotLyingOn".

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/ZIMError.h"
#include "parallel/corner/corner_errors.h"

namespace {

/// The error that the call throws; a failure when it throws none.
ZIMError Thrown(const std::function<void()>& iThrow) {
  try {
    iThrow();
  } catch (const ZIMError& error) {
    return error;
  }
  ADD_FAILURE() << "nothing thrown";
  return ZIMError("nothing thrown");
}

TEST(CornerErrors, ThrownWithTheirIdsAndKeys) {
  struct Row {
    std::function<void()> thrower;
    int id;
    std::string key;
    std::string kind;
  };
  const Row rows[] = {
      {[] { ThrowNotLyingOn(); }, 35, "TopOpInNotLyingOn", "ZIMTopOpInError"},
      {[] { ThrowPointNotLyingOnShell(); }, 37, "TopOpInPtNotLyingOnShell", "ZIMTopOpInError"},
      {[] { ThrowCornerOutsideSupport(); }, 43, "TopOpInCornerOutsideSupport", "ZIMTopOpInError"},
      {[] { ThrowCornerDegenerated(); }, 44, "TopOpInCornerDegenerated", "ZIMTopOpInError"},
      {[] { ThrowCornerNotAvailable(); }, 45, "TopOpInCornerNotAvailable", "ZIMTopOpInError"},
      {[] { ThrowCornerTooManySolutions(); }, 48, "TopOpIntCornerTooManySolutions", "ZIMTopOpIntError"},
      {[] { ThrowCornerNull(); }, 0, "TopOpInNull", "ZIMTopOpIntError"},
      {[] { ThrowCornerNullInput(); }, 0, "TopOpInNull", "ZIMTopOpInError"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    const ZIMError error = Thrown(row.thrower);
    EXPECT_EQ(error.GetId(), row.id);
    EXPECT_EQ(error.GetMsgId(), row.key);
    EXPECT_EQ(error.IsA(), row.kind);
    EXPECT_EQ(error.GetMsgCatalog(), kOperatorCatalogue);
    // None of them is in the corners' range: a failed parallel lets through only "TopOpInNotLyingOn" of them.
    EXPECT_FALSE(IsCornerError(error));
    EXPECT_EQ(HasNotLyingOnId(error), row.id == 35);
  }
}

TEST(CornerErrors, TheCornersOwnAreToldByTheirRangeOfIds) {
  struct Row {
    ZIMError error;
    bool isCornerError;
  };
  const Row rows[] = {
      {ZIMTopOpInError("TopOpInTrimmedCorner_ERR_6300"), true},
      {ZIMTopOpInError("TopOpInCornerParallelError_ERR_6325"), true},
      {ZIMTopOpInError("TopOpInParallelRelimitationPb_ERR_6349"), true},
      {ZIMQRXDiagnosis("TopOpInParallelIntersectDim1Corner_ERR_6319"), true},
      {ZIMTopOpIntError(6300, "TopOpIntRibbonInternalError"), true},
      {ZIMTopOpInError(6299, "TopOpInCornerParallelError"), false},
      {ZIMTopOpInError(6350, "TopOpInCornerParallelError"), false},
      {ZIMTopOpInError("TopOpInDraftRelimitation_ERR_6156"), false},
      {ZIMTopOpInError(35, "TopOpInNotLyingOn"), false},
      {ZIMTopOpIntError("TopOpIntRibbonInternalError"), false},
      {ZIMQRXInputError("no id"), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.error.GetMsgId() << " " << row.error.GetId());
    EXPECT_EQ(IsCornerError(row.error), row.isCornerError);
  }
}

}  // namespace
