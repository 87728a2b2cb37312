/*
 * Checks that ZIMMathStream gives back what was written, and that damaged bytes make it fail
 * without harm. SampleBytes writes one value of several kinds under a header, and ReadSample reads
 * them in the same order, which the two must keep. The bytes end in a checksum of eight bytes that
 * is verified on construction. To test the reads behind that check, Forged puts a matching
 * checksum on altered values.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "math/ZIMMathPoint.h"
#include "stream/ZIMMathStream.h"

namespace {

// These need a comparison of bits: -0.0 == 0.0 holds, and a NaN is not equal even to itself.
const std::vector<double> kDoubles{-0.0, 0.1, std::numeric_limits<double>::denorm_min(),
                                   std::numeric_limits<double>::quiet_NaN()};

struct Sample {
  short small = 0;
  ZIMLONG32 large = 0;
  bool flag = false;
  ZIMMathPoint point;
  std::string text;
  std::vector<double> doubles;
};

std::vector<std::byte> SampleBytes() {
  ZIMMathStream stream;
  const ZIMStreamHeader header = stream.OpenWriteStreamHeader(3);
  stream.WriteShort("small", -7);
  stream.WriteLong("large", -70000);
  stream.WriteBoolean("flag", true);
  stream.WritePoint("point", {1, 2, 3});
  stream.WriteString("text", "name");
  stream.WriteDoubles("doubles", kDoubles);
  stream.CloseWriteStreamHeader(header);
  return stream.GetBytes();
}

Sample ReadSample(ZIMMathStream& ioStream) {
  Sample sample;
  const ZIMStreamHeader header = ioStream.OpenReadStreamHeader();
  // The labels differ from the written ones, or are empty or null, because they take no part in
  // finding a value; only the order does. The answers are ignored, since HasFailed remembers a
  // failed read.
  ioStream.ReadShort("another label", sample.small);
  ioStream.ReadLong("", sample.large);
  ioStream.ReadBoolean(nullptr, sample.flag);
  ioStream.ReadPoint("point", sample.point);
  ioStream.ReadString("text", sample.text);
  ioStream.ReadDoubles("doubles", sample.doubles);
  ioStream.CloseReadStreamHeader(header);
  return sample;
}

/// The values under a checksum that fits them, as a forger would store them.
ZIMMathStream Forged(std::vector<std::byte> iValues) {
  // This is the 64-bit FNV-1a sum, which wraps modulo 2^64. The lowest byte is stored first: with
  // no values the sum is the start value, and the stored bytes begin with 0x25, 0x23, 0x22.
  std::uint64_t sum = 0xcbf29ce484222325;
  for (const std::byte byte : iValues) sum = (sum ^ static_cast<std::uint64_t>(byte)) * 0x100000001b3;
  for (int shift = 0; shift < 64; shift += 8) iValues.push_back(static_cast<std::byte>(sum >> shift));
  return ZIMMathStream(iValues);
}

TEST(MathStream, ValuesComeBackBitForBit) {
  ZIMMathStream stream(SampleBytes());
  const Sample sample = ReadSample(stream);
  EXPECT_TRUE(stream.IsAtEnd() && !stream.HasFailed());
  EXPECT_EQ(sample.small, -7);
  EXPECT_EQ(sample.large, -70000);
  EXPECT_TRUE(sample.flag);
  EXPECT_EQ(sample.point.DistanceTo({1, 2, 3}), 0);
  EXPECT_EQ(sample.text, "name");
  ASSERT_EQ(sample.doubles.size(), kDoubles.size());
  for (std::size_t i = 0; i < kDoubles.size(); ++i)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(sample.doubles[i]), std::bit_cast<std::uint64_t>(kDoubles[i]));
}

TEST(MathStream, AFailedReadLeavesThePresetAndConsumesNothing) {
  ZIMMathStream stream;
  stream.WriteLong("", 70000);
  stream.WriteBoolean("", true);
  short small = 5;
  double real = 5;
  ZIMLONG32 large = 0;
  // 70000 is over the 32767 that a short holds. As || stops at the first success, a false result
  // proves that all three reads ran and failed.
  EXPECT_FALSE(stream.ReadShort("", small) || stream.ReadDouble("", real) || stream.ReadCount("", large));
  EXPECT_TRUE(stream.HasFailed() && small == 5 && real == 5 && large == 0);
  // The long is still there for the right read, although the stream has failed before; only Rewind
  // clears that state.
  EXPECT_TRUE(stream.ReadLong("", large) && large == 70000);
  EXPECT_TRUE(stream.ReadShort("", small) && small == 1);
  EXPECT_FALSE(stream.ReadLong("", large));
  stream.Rewind();
  EXPECT_TRUE(!stream.HasFailed() && stream.ReadLong("", large));
}

TEST(MathStream, AHeaderBoundsReadsAndClosingSkipsTheRest) {
  ZIMMathStream stream;
  const ZIMStreamHeader outer = stream.OpenWriteStreamHeader(2), inner = stream.OpenWriteStreamHeader();
  stream.CloseWriteStreamHeader(inner);
  stream.WriteLong("", 1);
  stream.CloseWriteStreamHeader(outer);
  stream.WriteLong("", 2);

  const ZIMStreamHeader read = stream.OpenReadStreamHeader();
  EXPECT_EQ(read.version, 2);
  EXPECT_TRUE(stream.OpenReadStreamHeader().IsValid());
  ZIMLONG32 value = 0;
  // The inner header holds nothing, so the read stops at its end, although 1 and 2 follow. Closing
  // the outer header then leaves the unclosed inner one and skips the unread 1, so the next value
  // is 2.
  EXPECT_FALSE(stream.ReadLong("", value));
  stream.CloseReadStreamHeader(read);
  EXPECT_TRUE(stream.ReadLong("", value));
  EXPECT_EQ(value, 2);
}

TEST(MathStream, EveryTruncationAndAlterationIsNoticed) {
  const std::vector<std::byte> bytes = SampleBytes();
  for (std::size_t place = 0; place < bytes.size(); ++place) {
    std::vector<std::byte> altered = bytes;
    // One bit changes at each place, the checksum's own bytes included. The truncations begin with
    // no bytes at all, which must fail too.
    altered[place] ^= std::byte{0x10};
    EXPECT_TRUE(ZIMMathStream(altered).HasFailed()) << place;
    EXPECT_TRUE(ZIMMathStream(std::span(bytes).first(place)).HasFailed()) << place;
  }
}

TEST(MathStream, ForgedBytesAreReadWithinBounds) {
  std::vector<std::byte> values = SampleBytes();
  values.resize(values.size() - sizeof(std::uint64_t));
  // Without this the loops would prove nothing: if the sum made here differed from the stream's,
  // construction would already refuse all the bytes.
  ASSERT_FALSE(Forged(values).HasFailed());
  for (std::size_t place = 0; place < values.size(); ++place) {
    ZIMMathStream truncated = Forged({values.begin(), values.begin() + place});
    // The checksum fits the shortened values, so it is the reading that has to fail, and it must
    // come before the check.
    ReadSample(truncated);
    EXPECT_TRUE(truncated.HasFailed()) << place;

    for (const int byte : {0, 3, 6, 7, 0x7F, 0xFF}) {
      std::vector<std::byte> altered = values;
      altered[place] = static_cast<std::byte>(byte);
      ZIMMathStream stream = Forged(altered);
      const Sample sample = ReadSample(stream);
      // An altered byte may still give a readable sample, so success is no fault. What must hold
      // is that a wrong count never yields more elements than there are bytes.
      EXPECT_LT(sample.text.size() + sample.doubles.size(), values.size());
    }
  }
}

}  // namespace
