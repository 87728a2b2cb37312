/*
 * Checks that errors keep their class, identifier, sentence and attached details when copied and
 * raised, and that the null hook reports before it returns.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <typeinfo>

#include "base/ZIMError.h"

namespace {

template <class Error>
void ExpectRaisedAsItself(const Error& iError, const char* iClassName) {
  // Copying into a plain ZIMError drops the static type. Raise must still throw the original
  // class, which typeid reads from the caught reference.
  const std::optional<ZIMError> kept = iError;
  EXPECT_TRUE(kept->IsAKindOf(iClassName) && kept->IsAKindOf("ZIMError"));
  try {
    kept->Raise();
  } catch (const ZIMError& raised) {
    EXPECT_EQ(typeid(raised), typeid(Error)) << iClassName;
    EXPECT_TRUE(raised.IsSameAs(iError));
  }
}

TEST(Error, AKeptErrorIsRaisedAsItsOriginalClass) {
  // The name passed is one that IsAKindOf must accept; it need not be the class's own, which
  // typeid checks.
  ExpectRaisedAsItself(ZIMTopOpInError(35, "TopOpInNotLyingOn"), "ZIMQRXInputError");
  ExpectRaisedAsItself(ZIMQRXInputError("text"), "ZIMQRXInputError");
  ExpectRaisedAsItself(ZIMTopOpIntError(0, "TopOpInNull"), "ZIMTopOpIntError");
  ExpectRaisedAsItself(ZIMQRXDiagnosis("TopOpInCornerOutsideSupport"), "ZIMQRXDiagnosis");
  ExpectRaisedAsItself(VovodadezudOdizuduveInternalError(kCodeBadSide), "VovodadezudOdizuduveInternalError");
  ExpectRaisedAsItself(ZIMGeometricObjectsInternalError("text"), "ZIMGeometricObjectsInternalError");
  ExpectRaisedAsItself(ZIMTopObjInputError("text"), "ZIMTopObjInputError");
  ExpectRaisedAsItself(ZIMTopObjInternalError("text"), "ZIMTopObjInternalError");
  EXPECT_FALSE(ZIMTopOpIntError(0, "TopOpInNull").IsAKindOf("ZIMQRXInputError"));
}

TEST(Error, HasAnIdAndASentence) {
  // The id comes from the number given, or from the end of a known key, such as 6156.
  // Unknown_12345 also ends in digits, yet expects -1 and the general sentence. A trailing space
  // does not stop a key from being recognised, and free text serves as its own sentence.
  const struct {
    ZIMError error;
    int id;
    const char* words;
  } cases[] = {
      {ZIMTopOpInError("TopOpInDraftRelimitation_ERR_6156"), 6156, "cannot be trimmed"},
      {ZIMQRXDiagnosis("TopOpInStopOnSnapping_6112"), 6112, "different radius"},
      {ZIMTopOpIntError(28, "TopOpIntRibbonInitialization"), 28, "cannot be started"},
      {ZIMTopOpIntError("TopOpIntTwistedRibbon "), -1, "twists"},
      {ZIMTopOpInError("Unknown_12345"), -1, "failed"},
      {VovodadezudOdizuduveInternalError(kCodeMissingWire), -1, "a wire is missing"},
      {ZIMTopObjInputError("The height is 0."), -1, "The height is 0."},
  };
  for (const auto& [error, id, words] : cases) {
    const std::string what = error.what();
    EXPECT_EQ(error.GetId(), id) << what;
    EXPECT_NE(error.GetMessage().find(words), std::string::npos) << what;
    EXPECT_TRUE(what.starts_with(error.GetMessage())) << what;
    EXPECT_NE(what.find(error.GetMsgId()), std::string::npos) << what;
    // The text names the source file where the error was made, so renaming this file means
    // changing this string.
    EXPECT_NE(what.find("error_test.cpp"), std::string::npos) << what;
  }
}

TEST(Error, CopiesShareWhatIsAttachedLater) {
  const ZIMTopOpInError error(100, "TopOpInDiscontinuousGeometry");
  const ZIMError copy = error;
  // A std::string of its own, so it keeps the text from before the parameters were attached.
  const std::string before = copy.what();
  // The setters work on a const error, and the copy made earlier must see the result. Its lists
  // are numbered from 1.
  error.SetDiagnosisList({ZIMQRXDiagnosis("TopOpInDraftCollision_ERR_6154")});
  error.SetParameters({"0.25"});
  ASSERT_EQ(copy.GetDiagnosisList().Size(), 1);
  EXPECT_EQ(copy.GetDiagnosisList()[1].GetId(), 6154);
  EXPECT_EQ(before.find("0.25"), std::string::npos);
  EXPECT_NE(std::string(copy.what()).find("0.25"), std::string::npos);
}

int Doubled(const int* iValue) {
  ZIM_RETURN_IF_NULL(iValue, -1);
  return 2 * *iValue;
}

TEST(Faults, TheNullHookReportsAndReturns) {
  // Only the difference counts, so earlier reports do not matter. The call with 4 must add none
  // and the null one exactly one.
  const std::size_t before = ZIMGetNullReportCount();
  const int value = 4;
  EXPECT_EQ(Doubled(&value), 8);
  EXPECT_EQ(Doubled(nullptr), -1);
  EXPECT_EQ(ZIMGetNullReportCount(), before + 1);
  // The report names the function that holds the hook, not the test that called it.
  EXPECT_NE(std::string(ZIMGetLastNullReport().function_name()).find("Doubled"), std::string::npos);
}

}  // namespace
