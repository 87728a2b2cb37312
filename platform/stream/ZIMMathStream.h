#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/types.h"

class ZIMMathPoint;

/// Brackets a group of values in a stream.
struct ZIMStreamHeader {
  std::size_t position = 0;  ///< Of the group's first value; 0 when no header could be read.
  short version = 0;         ///< The version that the group was written with.

  bool IsValid() const { return position != 0; }
};

/// The recording stream: typed values in memory, written at its end and read at a cursor.
///
/// Values are read by position: labels only document the calls. A read past the end of the stream or of the open
/// header, or of another kind, answers false, leaves its argument alone, consumes nothing and sets HasFailed().
/// Damaged bytes give failed reads, never an access out of bounds or an allocation of an unchecked size.
class ZIMMathStream {
 public:
  ZIMMathStream() = default;
  /// Takes what GetBytes() gave. Truncated or altered bytes give an empty stream that HasFailed().
  explicit ZIMMathStream(std::span<const std::byte> iBytes);
  ZIMMathStream(const ZIMMathStream&) = default;
  ZIMMathStream& operator=(const ZIMMathStream&) = default;
  virtual ~ZIMMathStream() = default;

  /// The stored form: little-endian values of fixed widths, then a checksum.
  std::vector<std::byte> GetBytes() const;

  void WriteShort(const char* iLabel, short iValue);
  void WriteLong(const char* iLabel, ZIMLONG32 iValue);
  void WriteBoolean(const char* iLabel, bool iValue);
  void WriteDouble(const char* iLabel, double iValue);
  void WritePoint(const char* iLabel, const ZIMMathPoint& iValue);
  void WriteString(const char* iLabel, std::string_view iValue);
  /// The count, then the values.
  void WriteDoubles(const char* iLabel, std::span<const double> iValues);

  /// The three integer kinds read one another when the value fits. Doubles come back bit for bit.
  bool ReadShort(const char* iLabel, short& ioValue);
  bool ReadLong(const char* iLabel, ZIMLONG32& ioValue);
  bool ReadBoolean(const char* iLabel, bool& ioValue);
  bool ReadDouble(const char* iLabel, double& ioValue);
  bool ReadPoint(const char* iLabel, ZIMMathPoint& ioValue);
  bool ReadString(const char* iLabel, std::string& ioValue);
  bool ReadDoubles(const char* iLabel, std::vector<double>& ioValues);
  /// Reads the count of a list, and fails when it is negative or more than the values that can still follow.
  bool ReadCount(const char* iLabel, ZIMLONG32& ioCount);

  bool HasFailed() const { return _HasFailed; }
  /// For a reader that finds the values themselves inconsistent.
  void SetFailed() { _HasFailed = true; }
  /// True when nothing is left to read in the open header, or in the stream.
  bool IsAtEnd() const { return Remaining() == 0; }

  /// Headers nest.
  ZIMStreamHeader OpenWriteStreamHeader(short iVersion = 1);
  void CloseWriteStreamHeader(ZIMStreamHeader iHeader);
  /// The reader's own version is not compared: the answer holds the writer's.
  ZIMStreamHeader OpenReadStreamHeader(short iVersion = 1);
  /// Skips what was not read, and closes the headers left open inside.
  void CloseReadStreamHeader(ZIMStreamHeader iHeader);

  /// Back to the start; clears the failure and the headers open for reading.
  virtual void Rewind();

 private:
  enum class Kind : std::uint8_t { kBoolean = 1, kShort, kLong, kDouble, kPoint, kString, kHeader };
  struct Extent {
    std::size_t start, end;
  };

  void PutKind(Kind iKind);
  std::size_t Remaining() const;
  /// The bytes of the next value, when it is of that kind and all iSize of them are there; else null.
  const std::byte* Peek(Kind iKind, std::size_t iSize) const;
  void Skip(std::size_t iSize) { _Cursor += sizeof(Kind) + iSize; }
  std::optional<ZIMLONG32> ReadInteger(ZIMLONG32 iMin, ZIMLONG32 iMax);
  bool Fail();

  std::vector<std::byte> _Bytes;
  std::size_t _Cursor = 0;
  std::vector<Extent> _OpenHeaders;
  bool _HasFailed = false;
};
