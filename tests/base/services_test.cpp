/*
 * Checks the debug output, the version levels, the timers and the registries of functions and of
 * objects. The debug tests share a fixture that points the process-wide debug state at a temporary
 * directory and a string, then puts back what it found, so that one test does not disturb the
 * next. The last test instead relies on an entry made by static initialisation before main runs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/ZIMBaseUnknown.h"
#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/process_services.h"

namespace {

namespace fs = std::filesystem;

std::string ContentsOf(const fs::path& iFile) {
  std::ostringstream contents;
  contents << std::ifstream(iFile).rdbuf();
  return contents.str();
}

/// Gives a test an empty directory and a debug facility that is off, and undoes what it sets.
class Debugging : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = fs::temp_directory_path() / "zim_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    _Directory = pattern;
    ZIMMathDebug::SetActive(false);
    ZIMQRXOutput::GetOut().SetSink(&_Traces);
  }
  // Runs before the members are destroyed, so the output drops its pointer to _Traces while that
  // stream still exists.
  void TearDown() override {
    fs::remove_all(_Directory);
    for (const char* name : {"ZIM_DEBUG_DIR", "ZIM_DEBUG_CHANNELS", "ZIM_TEST_SWITCH"}) unsetenv(name);
    ZIMMathDebug::SetActive(_WasActive);
    ZIMQRXOutput::GetOut().SetSink(_Sink);
    ZIMSetDebugObjectWriter(_Writer);
  }

  fs::path _Directory;
  std::ostringstream _Traces;
  // The initialisers run at construction, before SetUp switches the facility off and changes the
  // sink, so they keep the state that was found.
  bool _WasActive = ZIMMathDebug::IsActive();
  std::ostream* _Sink = ZIMQRXOutput::GetOut().GetSink();
  ZIMDebugObjectWriter _Writer = ZIMSetDebugObjectWriter(nullptr);
};

TEST_F(Debugging, AFileIsContinuedOrEmptied) {
  const fs::path file = ZIMMakePath(_Directory, "trace.txt");
  const std::string longText(20000, 'x');
  // Each output is a temporary that ends with its statement, so the file can be read or reopened
  // on the next line.
  ZIMQRXOutput(file, ZIMOpenMode::kAppend) << longText << 1 << std::endl;
  ZIMQRXOutput(file, ZIMOpenMode::kAppend) << "two";
  EXPECT_EQ(ContentsOf(file), longText + "1\ntwo");
  ZIMQRXOutput(file, ZIMOpenMode::kCreate) << 3.5;
  EXPECT_EQ(ContentsOf(file), "3.5");
}

TEST_F(Debugging, APlantedFileIsRefused) {
  const fs::path victim = _Directory / "victim";
  std::ofstream(victim) << "precious";
  fs::create_symlink(victim, _Directory / "soft");
  fs::create_symlink(_Directory / "absent", _Directory / "dangling");
  // By its type a hard link is a plain file; only the link count of 2 sets it apart, and victim
  // has the same count.
  fs::create_hard_link(victim, _Directory / "hard");
  // Opening a pipe for writing waits for a reader by default, so an output that did this would
  // hang the test rather than fail it.
  ASSERT_EQ(mkfifo((_Directory / "pipe").c_str(), S_IRWXU), 0);

  for (const char* name : {"soft", "dangling", "hard", "pipe", "no/such/directory"}) {
    ZIMQRXOutput out(_Directory / name, ZIMOpenMode::kCreate);
    out << "overwritten" << std::endl;
    EXPECT_FALSE(out.IsActive()) << name;
  }
  EXPECT_EQ(ContentsOf(victim), "precious");
  EXPECT_FALSE(fs::exists(_Directory / "absent"));
}

TEST_F(Debugging, SwitchesAndChannelsNeedTheFacility) {
  setenv("ZIM_TEST_SWITCH", "2.5", 1);
  setenv("ZIM_DEBUG_CHANNELS", "3, 12,22", 1);
  DebugStop(3, "unseen");
  EXPECT_EQ(ZIMMathDebug::_integerGetEnv("ZIM_TEST_SWITCH"), 0);
  EXPECT_STREQ(ZIMGetEnv("ZIM_TEST_SWITCH"), "2.5");

  ZIMMathDebug::SetActive(true);
  EXPECT_EQ(ZIMMathDebug::_integerGetEnv("ZIM_TEST_SWITCH"), 2);
  EXPECT_EQ(ZIMMathDebug::_doubleGetEnv("ZIM_TEST_SWITCH"), 2.5);
  // Of the listed 3, 12 and 22 only 12 leaves a line: 3 was called while the facility was off, and
  // 22 is expected to stay silent though listed. Channel 2 must not match as a digit of 12 or 22.
  for (const int channel : {0, 1, 2, 12, 22}) DebugStop(channel, "seen", 1.5, nullptr);
  Trace("radius ", 4);
  EXPECT_EQ(_Traces.str(), "Channel 12: seen\nradius 4\n");
}

TEST_F(Debugging, SavedObjectsStayInTheirDirectory) {
  // The writers below never look into the object.
  int storage = 0;
  auto* const object = reinterpret_cast<ZIMGeometry*>(&storage);
  const fs::path saves = _Directory / "saves";
  setenv("ZIM_DEBUG_DIR", saves.c_str(), 1);
  ZIMSetDebugObjectWriter([](std::ostream& obj, const ZIMGeometry*) { return static_cast<bool>(obj << "v 0 0 0\n"); });
  ZIMVY_NQRX::Save("off", object);
  EXPECT_FALSE(fs::exists(saves));

  ZIMMathDebug::SetActive(true);
  // One file comes from the object and one from the list; the nulls, the number and the text give
  // none. The name tries to climb two levels, out of the test's directory.
  ZIMVY_NQRX::SaveObjects("/../../escape", object, nullptr, 2.0, "text", ZIMListPtrZIMGeometry{object, nullptr});
  ZIMQRXActivateDebug("Test").Show(object, {15, 0, 0}, std::string(1000, '.'));
  // The error must not leave Save, nor may a partly written file stay behind.
  ZIMSetDebugObjectWriter([](std::ostream&, const ZIMGeometry*) -> bool { throw ZIMError("half built"); });
  ZIMVY_NQRX::Save("broken", object);

  int count = 0;
  // A file saved above _Directory is not met by this walk, but it leaves the count short of 3.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(_Directory)) {
    if (entry.path() == saves) continue;
    EXPECT_EQ(entry.path().parent_path(), saves);
    EXPECT_EQ(ContentsOf(entry.path()), "v 0 0 0\n");
    ++count;
  }
  EXPECT_EQ(count, 3);
}

TEST(Levels, ANamedLevelIsOnFromItselfUp) {
  constexpr short level = ZIMQRXVersionLevel_Fillet_R19SP1;
  const ZIMSoftwareConfiguration newest, at(level), before(level - 1), isolating(ZIMQRXIsolationLevel);
  EXPECT_TRUE(HasLevel(level, &newest) && HasLevel(level, &at));
  EXPECT_FALSE(HasLevel(level, &before) || HasLevel(level, nullptr) || HasLevel(ZIMQRXExperimentalLevel, &newest));
  EXPECT_EQ(GetQRXLevel(&isolating), 32767);
  EXPECT_TRUE(ZIMTopCheckRibVersion(ZIMQRXIsolationLevel, &isolating));
}

TEST(Services, ATimerKeepsItsIdUntilReleased) {
  const ZIMULONG32 timer = ZIMResetTimes(kNoTimer), other = ZIMResetTimes(kNoTimer);
  EXPECT_NE(timer, other);
  EXPECT_EQ(ZIMResetTimes(timer), timer);
  ZIMReleaseTimes(timer);
  // Starting from 1 shows that the call writes zeros for a released timer instead of leaving the
  // values alone.
  ZIMULONG32 processor = 1, elapsed = 1;
  ZIMGetTimes(timer, processor, elapsed);
  EXPECT_EQ(processor + elapsed, 0u);
}

TEST(Services, AFunctionIsFoundByLibraryNameAndSignature) {
  ZIMRegisterFunction(
      "Library", "Twice", +[](int value) { return 2 * value; });
  EXPECT_EQ(ZIMGetFunctionAddress<int(int)>("Library", "Twice")(4), 8);
  EXPECT_EQ(ZIMGetFunctionAddress<int(int)>("Other", "Twice"), nullptr);
  EXPECT_THROW(ZIMGetFunctionAddress<void(double)>("Library", "Twice"), ZIMFatalError);
  ZIMRegisterFunction("Library", "Twice", nullptr);
  EXPECT_EQ(ZIMGetFunctionAddress<int(int)>("Library", "Twice"), nullptr);
}

class WidgetCreate : public ZIMICreateInstance {
 public:
  static const ZIMMetaClass* MetaObject() {
    return fct_RetrieveMetaObject("WidgetCreate", ZIMTypeOfClass::kExtension, ZIMICreateInstance::MetaObject(),
                                  "Widget");
  }
  const ZIMMetaClass* GetMetaObject() const override { return MetaObject(); }
};

// A namespace-scope object, whose constructor makes the entry before main. The lambda makes a new
// object per call, which the caller must release.
const ZIMFillDictionary kWidgetEntry(WidgetCreate::MetaObject(), ZIMICreateInstance::MetaObject(),
                                     []() -> ZIMBaseUnknown* { return new WidgetCreate; });

TEST(Services, AnObjectRegisteredBeforeMainIsMadeByName) {
  const std::unique_ptr<ZIMBaseUnknown, ZIMReleaser> made(ZIMQueryDictionary("Widget", "ZIMICreateInstance"));
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->IsA(), "WidgetCreate");
  EXPECT_TRUE(made->IsAKindOf("ZIMBaseUnknown"));
  // The entry answers for the interface it was registered under, not for that interface's bases.
  EXPECT_EQ(ZIMQueryDictionary("Widget", "ZIMBaseUnknown"), nullptr);
}

}  // namespace
