#include "base/ZIMQRXOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <iostream>

namespace {

constexpr int kNoFile = -1;

/// A file that someone else may have planted (a link, a pipe, a second name of another file) is refused.
int OpenOwnFile(const std::filesystem::path& iFile, ZIMOpenMode iMode) {
  // O_NONBLOCK keeps a pipe from blocking the call. The file is emptied only once it is known to be the user's own.
  const int file = ::open(iFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
  if (file == kNoFile) return kNoFile;
  struct stat status {};
  const bool isOwn =
      ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1 && status.st_uid == ::geteuid();
  if (isOwn && (iMode == ZIMOpenMode::kAppend || ::ftruncate(file, 0) == 0)) return file;
  ::close(file);
  return kNoFile;
}

/// Buffered output to a file descriptor, which it owns.
class FileBuffer : public std::streambuf {
 public:
  explicit FileBuffer(int iFile) : _File(iFile) { setp(_Buffer.begin(), _Buffer.end()); }
  FileBuffer(const FileBuffer&) = delete;
  FileBuffer& operator=(const FileBuffer&) = delete;
  ~FileBuffer() override {
    Flush();
    ::close(_File);
  }

 private:
  int sync() override { return Flush() ? 0 : -1; }

  int_type overflow(int_type iChar) override {
    if (!Flush()) return traits_type::eof();
    if (iChar != traits_type::eof()) sputc(traits_type::to_char_type(iChar));
    return traits_type::not_eof(iChar);
  }

  bool Flush() {
    const char* next = pbase();
    const char* const end = pptr();
    setp(_Buffer.begin(), _Buffer.end());
    while (next < end) {
      const ssize_t written = ::write(_File, next, static_cast<std::size_t>(end - next));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      next += written;
    }
    return true;
  }

  int _File;
  std::array<char, 8192> _Buffer;
};

class FileStream : public std::ostream {
 public:
  explicit FileStream(int iFile) : std::ostream(nullptr), _Buffer(iFile) { rdbuf(&_Buffer); }

 private:
  FileBuffer _Buffer;
};

}  // namespace

ZIMQRXOutput::ZIMQRXOutput(const std::filesystem::path& iFile, ZIMOpenMode iMode) {
  const int file = OpenOwnFile(iFile, iMode);
  if (file == kNoFile) return;
  _File = std::make_unique<FileStream>(file);
  _Sink = _File.get();
}

ZIMQRXOutput& ZIMQRXOutput::GetOut() {
  // Static initialisers and destructors trace too: the standard streams are set up here, and this one never goes.
  static ZIMQRXOutput* const out = [] {
    static const std::ios_base::Init standardStreams;
    return new ZIMQRXOutput(std::getenv("ZIM_DEBUG") ? &std::cerr : nullptr);
  }();
  return *out;
}

ZIMQRXOutput& ZIMQRXOutput::operator<<(const char* iText) {
  if (_Sink) *_Sink << (iText ? iText : "(null)");
  return *this;
}

ZIMQRXOutput& ZIMQRXOutput::operator<<(std::ostream& (*iManipulator)(std::ostream&)) {
  if (_Sink) *_Sink << iManipulator;
  return *this;
}

std::filesystem::path ZIMMakePath(const std::filesystem::path& iDirectory, const std::filesystem::path& iFileName) {
  return iDirectory / iFileName.relative_path();
}
