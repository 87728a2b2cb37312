#pragma once

#include <filesystem>
#include <memory>
#include <ostream>

/// How a file is opened: emptied, or continued.
enum class ZIMOpenMode { kCreate = 0, kAppend = 2 };

/// A stream of UTF-8 text for traces and dumps. Without a sink it discards, and then formats nothing.
class ZIMQRXOutput {
 public:
  ZIMQRXOutput() = default;
  explicit ZIMQRXOutput(std::ostream* iSink) : _Sink(iSink) {}

  /// Writes to a file, which the destructor closes; discards when it cannot be opened. Safe in a shared directory:
  /// a link, or anything but a regular file of the user's own, is refused and left untouched.
  explicit ZIMQRXOutput(const std::filesystem::path& iFile, ZIMOpenMode iMode = ZIMOpenMode::kAppend);

  /// The process-wide trace stream. It discards, unless the variable ZIM_DEBUG sends it to standard error.
  static ZIMQRXOutput& GetOut();

  /// The sink is borrowed; null discards.
  void SetSink(std::ostream* iSink) { _Sink = iSink; }
  std::ostream* GetSink() const { return _Sink; }
  /// Test this before a costly dump.
  bool IsActive() const { return _Sink != nullptr; }

  template <class T>
  ZIMQRXOutput& operator<<(const T& iValue) {
    if (_Sink) [[unlikely]]
      *_Sink << iValue;
    return *this;
  }
  ZIMQRXOutput& operator<<(const char* iText);
  ZIMQRXOutput& operator<<(std::ostream& (*iManipulator)(std::ostream&));

 private:
  std::unique_ptr<std::ostream> _File;
  std::ostream* _Sink = nullptr;
};

/// Writes the values as one line of the trace stream.
template <class... Values>
void Trace(const Values&... iValues) {
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  if (out.IsActive()) [[unlikely]]
    (out << ... << iValues) << std::endl;
}

std::filesystem::path ZIMMakePath(const std::filesystem::path& iDirectory, const std::filesystem::path& iFileName);
