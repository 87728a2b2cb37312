/*
 * An operator is written to a stream and rebuilt from its bytes by a loader that is looked up by
 * library and operator id. Echo writes one number, so running the rebuilt operator shows whether
 * the input came through. The heading must be read first, because it holds the id, level and
 * version that MakeOperator needs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/process_services.h"
#include "geometry/ZIMExtQRXReplay.h"
#include "geometry/ZIMQRXOperator.h"
#include "geometry/ZIMQRXStream.h"

namespace {

class TestReplay : public ZIMExtQRXReplay {
 public:
  void GetSharedlibOfOperator(const char*, std::string& oLibrary) override { oLibrary = "TestLibrary"; }
};

/// Answers the number that it was built on.
class Echo : public ZIMQRXOperator {
 public:
  explicit Echo(int iNumber) : _Number(iNumber) {}

  int RunOperator() override { return _Number; }
  const char* GetOperatorId() override { return "Echo"; }
  ZIMExtQRXReplay* IsRecordable(short& oLevel, short& oVersion) override {
    oLevel = 1;
    oVersion = 2;
    return new TestReplay;
  }
  void WriteInput(ZIMQRXStream& ioStream) override { ioStream.WriteLong("Number", _Number); }

  static ZIMQRXOperator* Load(ZIMQRXStream& ioStream) {
    ZIMLONG32 number = 0;
    // The version must be the 2 that IsRecordable reports; for another one the loader gives null.
    const bool isKnown = ioStream.GetAssociatedQRXReplay()->GetRecordVersion() == 2;
    return isKnown && ioStream.ReadLong("Number", number) ? new Echo(number) : nullptr;
  }

 private:
  int _Number;
};

TEST(OperatorRecord, IsRebuiltByTheLoaderOfItsId) {
  // The loader must be registered under the library that TestReplay names before MakeOperator
  // looks for it.
  ZIMRegisterFunction("TestLibrary", "ZIMLoadEcho", &Echo::Load);
  ZIMQRXStream written;
  ZIMQRXOperator unrecordable;
  Echo echo(42);
  EXPECT_FALSE(ZIMRecordOperator(unrecordable, written));
  ASSERT_TRUE(ZIMRecordOperator(echo, written));

  ZIMQRXStream stream(written.GetBytes());
  ZIMRecordHeading heading;
  ASSERT_TRUE(heading.Read(stream));
  TestReplay replay;
  EXPECT_EQ(replay.MakeOperator("Unknown", stream, heading.level, heading.version), nullptr);
  const auto rebuilt = replay.MakeOperator(heading.operatorId.c_str(), stream, heading.level, heading.version);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->Run(), 42);
  // The stream is tied to the replay only while the loader runs.
  EXPECT_EQ(stream.GetAssociatedQRXReplay(), nullptr);
}

}  // namespace
