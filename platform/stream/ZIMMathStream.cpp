/*
 * Turns numbers, strings and points into a flat run of bytes and reads them back in the same
 * order. A write appends a kind byte and little-endian data to _Bytes; a read goes through Peek,
 * which checks the kind and the space left before _Cursor moves. Groups opened by a header can
 * nest, and they confine reads to their own extent. A read that fails leaves the cursor in place
 * and records the failure, which Rewind clears. GetBytes adds a checksum that the constructor
 * verifies and strips.
 */
#include "stream/ZIMMathStream.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "base/faults.h"
#include "math/ZIMMathPoint.h"

// A value is one byte that tells its kind, then its data. A string's data is its length and its characters; a header's
// is its version and the size of the group that follows.

namespace {

using Size = std::uint32_t;
using Checksum = std::uint64_t;

constexpr std::size_t kHeaderSize = sizeof(std::uint16_t) + sizeof(Size);
/// A boolean with its kind.
constexpr std::size_t kSmallestValueSize = 2;
/// The size of a group until it is closed: no reader accepts it.
constexpr Size kUnclosed = std::numeric_limits<Size>::max();
constexpr int kByteBits = 8;

template <class Unsigned>
void Store(std::byte* oBytes, Unsigned iValue) {
  // Shifting the value, rather than copying its memory, gives the same bytes whatever the byte
  // order of the processor.
  for (std::size_t i = 0; i < sizeof(Unsigned); ++i) oBytes[i] = static_cast<std::byte>(iValue >> (kByteBits * i));
}

template <class Unsigned>
Unsigned Load(const std::byte* iBytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < sizeof(Unsigned); ++i) value |= static_cast<std::uint64_t>(iBytes[i]) << (kByteBits * i);
  return static_cast<Unsigned>(value);
}

template <class Unsigned>
void Put(std::vector<std::byte>& ioBytes, Unsigned iValue) {
  ioBytes.resize(ioBytes.size() + sizeof(Unsigned));
  Store(&ioBytes[ioBytes.size() - sizeof(Unsigned)], iValue);
}

// The bit pattern is kept, so -0 and values that are not numbers survive the round trip.
void PutDouble(std::vector<std::byte>& ioBytes, double iValue) { Put(ioBytes, std::bit_cast<std::uint64_t>(iValue)); }

double LoadDouble(const std::byte* iBytes) { return std::bit_cast<double>(Load<std::uint64_t>(iBytes)); }

/// FNV-1a. It detects accidents; against bytes forged on purpose, every read checks its own bounds.
Checksum ChecksumOf(std::span<const std::byte> iBytes) {
  constexpr Checksum kOffsetBasis = 0xcbf29ce484222325, kPrime = 0x100000001b3;
  Checksum sum = kOffsetBasis;
  for (const std::byte byte : iBytes) sum = (sum ^ static_cast<Checksum>(byte)) * kPrime;
  return sum;
}

}  // namespace

ZIMMathStream::ZIMMathStream(std::span<const std::byte> iBytes) : _HasFailed(true) {
  // Input too short for a checksum, or with a wrong one, leaves the stream empty and failed.
  if (iBytes.size() < sizeof(Checksum)) return;
  const std::span<const std::byte> values = iBytes.first(iBytes.size() - sizeof(Checksum));
  if (ChecksumOf(values) != Load<Checksum>(iBytes.data() + values.size())) return;
  _Bytes.assign(values.begin(), values.end());
  _HasFailed = false;
}

std::vector<std::byte> ZIMMathStream::GetBytes() const {
  // The checksum goes on a copy, so more values can be written afterwards and GetBytes called
  // again.
  std::vector<std::byte> bytes = _Bytes;
  Put(bytes, ChecksumOf(_Bytes));
  return bytes;
}

void ZIMMathStream::Rewind() {
  _Cursor = 0;
  _OpenHeaders.clear();
  _HasFailed = false;
}

// Writing

void ZIMMathStream::PutKind(Kind iKind) { _Bytes.push_back(static_cast<std::byte>(iKind)); }

// The label is not stored, so a reader relies on order and kind alone.
void ZIMMathStream::WriteShort(const char*, short iValue) {
  PutKind(Kind::kShort);
  Put(_Bytes, static_cast<std::uint16_t>(iValue));
}

void ZIMMathStream::WriteLong(const char*, ZIMLONG32 iValue) {
  PutKind(Kind::kLong);
  Put(_Bytes, static_cast<std::uint32_t>(iValue));
}

void ZIMMathStream::WriteBoolean(const char*, bool iValue) {
  PutKind(Kind::kBoolean);
  Put(_Bytes, static_cast<std::uint8_t>(iValue));
}

void ZIMMathStream::WriteDouble(const char*, double iValue) {
  PutKind(Kind::kDouble);
  PutDouble(_Bytes, iValue);
}

void ZIMMathStream::WritePoint(const char*, const ZIMMathPoint& iValue) {
  PutKind(Kind::kPoint);
  for (const double coordinate : {iValue.GetX(), iValue.GetY(), iValue.GetZ()}) PutDouble(_Bytes, coordinate);
}

void ZIMMathStream::WriteString(const char*, std::string_view iValue) {
  ZIM_ASSERT(iValue.size() <= std::numeric_limits<Size>::max());
  PutKind(Kind::kString);
  Put(_Bytes, static_cast<Size>(iValue.size()));
  for (const char character : iValue) _Bytes.push_back(static_cast<std::byte>(character));
}

void ZIMMathStream::WriteDoubles(const char* iLabel, std::span<const double> iValues) {
  // The count comes first and each number has its own kind byte: three numbers take 5 + 3 * 9 = 32
  // bytes.
  WriteLong(iLabel, static_cast<ZIMLONG32>(iValues.size()));
  for (const double value : iValues) WriteDouble(iLabel, value);
}

ZIMStreamHeader ZIMMathStream::OpenWriteStreamHeader(short iVersion) {
  PutKind(Kind::kHeader);
  Put(_Bytes, static_cast<std::uint16_t>(iVersion));
  Put(_Bytes, kUnclosed);
  return {_Bytes.size(), iVersion};
}

void ZIMMathStream::CloseWriteStreamHeader(ZIMStreamHeader iHeader) {
  ZIM_ASSERT(iHeader.position > kHeaderSize && iHeader.position <= _Bytes.size());
  std::byte* const sizeField = &_Bytes[iHeader.position - sizeof(Size)];
  // Everything written since the opening counts, nested groups included. A header opened at the
  // start of the stream has position 7, so after one boolean the size is 9 - 7 = 2.
  const std::size_t size = _Bytes.size() - iHeader.position;
  // The first close overwrites the unclosed mark, so a second close of the same header breaks this
  // condition.
  ZIM_ASSERT(Load<Size>(sizeField) == kUnclosed && size < kUnclosed);
  Store(sizeField, static_cast<Size>(size));
}

// Reading

bool ZIMMathStream::Fail() {
  _HasFailed = true;
  return false;
}

std::size_t ZIMMathStream::Remaining() const {
  // Inside a group the end is that of the innermost one, so a read cannot run into the values that
  // follow it.
  return (_OpenHeaders.empty() ? _Bytes.size() : _OpenHeaders.back().end) - _Cursor;
}

// Moves nothing, so several kinds can be tried in turn at the same place. The result points past
// the kind byte.
const std::byte* ZIMMathStream::Peek(Kind iKind, std::size_t iSize) const {
  if (Remaining() < sizeof(Kind) + iSize || _Bytes[_Cursor] != static_cast<std::byte>(iKind)) return nullptr;
  return _Bytes.data() + _Cursor + sizeof(Kind);
}

// Accepts any of the three integer kinds: a value written as a short can be read as a long, and
// the reverse works when it fits the range.
std::optional<ZIMLONG32> ZIMMathStream::ReadInteger(ZIMLONG32 iMin, ZIMLONG32 iMax) {
  ZIMLONG32 value = 0;
  std::size_t size = 0;
  if (const std::byte* data = Peek(Kind::kLong, sizeof(std::uint32_t))) {
    value = static_cast<std::int32_t>(Load<std::uint32_t>(data));
    size = sizeof(std::uint32_t);
  } else if ((data = Peek(Kind::kShort, sizeof(std::uint16_t)))) {
    // Passing through the signed type of the same width restores the sign: 0xFFFF becomes -1, not
    // 65535.
    value = static_cast<std::int16_t>(Load<std::uint16_t>(data));
    size = sizeof(std::uint16_t);
  } else if ((data = Peek(Kind::kBoolean, sizeof(std::uint8_t)))) {
    value = Load<std::uint8_t>(data);
    size = sizeof(std::uint8_t);
  }
  if (size == 0 || value < iMin || value > iMax) {
    SetFailed();
    return std::nullopt;
  }
  Skip(size);
  return value;
}

bool ZIMMathStream::ReadShort(const char*, short& ioValue) {
  const auto value = ReadInteger(std::numeric_limits<short>::min(), std::numeric_limits<short>::max());
  if (value) ioValue = static_cast<short>(*value);
  return value.has_value();
}

bool ZIMMathStream::ReadLong(const char*, ZIMLONG32& ioValue) {
  const auto value = ReadInteger(std::numeric_limits<ZIMLONG32>::min(), std::numeric_limits<ZIMLONG32>::max());
  if (value) ioValue = *value;
  return value.has_value();
}

bool ZIMMathStream::ReadBoolean(const char*, bool& ioValue) {
  const auto value = ReadInteger(0, 1);
  if (value) ioValue = *value == 1;
  return value.has_value();
}

bool ZIMMathStream::ReadCount(const char* iLabel, ZIMLONG32& ioCount) {
  const std::size_t start = _Cursor;
  ZIMLONG32 count = 0;
  // With 10 bytes left, a count above 5 is refused, so a damaged count cannot make the caller
  // allocate far more than the stream could fill. The cursor goes back because ReadLong may
  // already have passed the count.
  if (!ReadLong(iLabel, count) || count < 0 || static_cast<std::size_t>(count) > Remaining() / kSmallestValueSize) {
    _Cursor = start;
    return Fail();
  }
  ioCount = count;
  return true;
}

bool ZIMMathStream::ReadDouble(const char*, double& ioValue) {
  const std::byte* data = Peek(Kind::kDouble, sizeof(double));
  if (!data) return Fail();
  ioValue = LoadDouble(data);
  Skip(sizeof(double));
  return true;
}

bool ZIMMathStream::ReadPoint(const char*, ZIMMathPoint& ioValue) {
  constexpr std::size_t kPointSize = 3 * sizeof(double);
  const std::byte* data = Peek(Kind::kPoint, kPointSize);
  if (!data) return Fail();
  ioValue = ZIMMathPoint(LoadDouble(data), LoadDouble(data + sizeof(double)), LoadDouble(data + 2 * sizeof(double)));
  Skip(kPointSize);
  return true;
}

bool ZIMMathStream::ReadString(const char*, std::string& ioValue) {
  const std::byte* data = Peek(Kind::kString, sizeof(Size));
  if (!data) return Fail();
  const std::size_t length = Load<Size>(data);
  // The length is known only after the first check, so the same place is checked again with the
  // characters included before they are copied.
  if (!Peek(Kind::kString, sizeof(Size) + length)) return Fail();
  ioValue.assign(reinterpret_cast<const char*>(data + sizeof(Size)), length);
  Skip(sizeof(Size) + length);
  return true;
}

bool ZIMMathStream::ReadDoubles(const char* iLabel, std::vector<double>& ioValues) {
  const std::size_t start = _Cursor;
  ZIMLONG32 count = 0;
  if (!ReadCount(iLabel, count)) return false;
  std::vector<double> values(static_cast<std::size_t>(count));
  // Stops at the first failure, which ReadDouble has already recorded. ioValues is then untouched,
  // and the cursor returns to before the count.
  if (!std::ranges::all_of(values, [&](double& value) { return ReadDouble(iLabel, value); })) {
    _Cursor = start;
    return false;
  }
  ioValues = std::move(values);
  return true;
}

ZIMStreamHeader ZIMMathStream::OpenReadStreamHeader(short) {
  const std::byte* data = Peek(Kind::kHeader, kHeaderSize);
  const std::size_t size = data ? Load<Size>(data + sizeof(std::uint16_t)) : 0;
  // A group must fit in what is left of the enclosing one, so extents stay nested. When there is
  // no header at all, this check fails as well.
  if (!Peek(Kind::kHeader, kHeaderSize + size)) {
    SetFailed();
    return {};
  }
  Skip(kHeaderSize);
  _OpenHeaders.push_back({_Cursor, _Cursor + size});
  return {_Cursor, static_cast<short>(Load<std::uint16_t>(data))};
}

void ZIMMathStream::CloseReadStreamHeader(ZIMStreamHeader iHeader) {
  const auto open = std::ranges::find(_OpenHeaders, iHeader.position, &Extent::start);
  if (open == _OpenHeaders.end()) return SetFailed();
  // Goes to the end of the group even when values are left unread, so a reader can ignore trailing
  // ones it does not know. The erasure below also drops groups opened inside this one and not
  // closed.
  _Cursor = open->end;
  _OpenHeaders.erase(open, _OpenHeaders.end());
}
