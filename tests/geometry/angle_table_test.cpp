#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/angle_table.h"
#include "geometry/shape_numerics.h"
#include "math/constants.h"

namespace {

std::uint64_t Bits(double iValue) { return std::bit_cast<std::uint64_t>(iValue); }

// A factory's table gives every angle the cosine and sine of the functions to the last bit: the two zeros apart, and
// whatever angles took the same slot in between.
TEST(AngleTable, GivesTheFunctionsBitForBit) {
  ZIMGeoFactory factory;
  ZIMAngleTable* table = ZIMGetAngleTable(&factory);
  ASSERT_TRUE(table);
  EXPECT_EQ(table, ZIMGetAngleTable(&factory));
  std::vector<double> angles{0.0, -0.0, 1e-300, 0.5, ZIMPI, -ZIMPI / 3, 7.25, 1e6, -123.456};
  for (int i = 0; i < 2000; ++i) angles.push_back(0.001 * i * i - 3);
  for (int pass = 0; pass < 2; ++pass) {
    for (double angle : angles) {
      const ZIMCosSin found = table->Of(angle);
      ASSERT_EQ(Bits(found.cosine), Bits(std::cos(angle))) << angle;
      ASSERT_EQ(Bits(found.sine), Bits(std::sin(angle))) << angle;
    }
  }
}

// A shape's memo of its last two angles stands in front of the table, and gives the same bits: the two zeros apart too,
// one after the other, with the table and without it.
TEST(AngleTable, AShapesMemoOfItsLastAnglesGivesTheFunctionsBitForBit) {
  ZIMGeoFactory factory;
  for (ZIMAngleTable* table : {ZIMGetAngleTable(&factory), static_cast<ZIMAngleTable*>(nullptr)}) {
    ZIMAngleMemo memo;
    memo.Share(table);
    for (double angle : {-0.0, 0.0, -0.0, 0.5, 0.0, -0.0, 0.5, -0.0, 0.0}) {
      const ZIMCosSin found = memo.Of(angle);
      ASSERT_EQ(Bits(found.cosine), Bits(std::cos(angle))) << angle;
      ASSERT_EQ(Bits(found.sine), Bits(std::sin(angle))) << angle;
    }
  }
}

// The angle of a direction is atan2's to the bit, on the axes, with either zero, and off them.
TEST(AngleTable, TheAngleOfADirectionIsAtan2sBitForBit) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {0.0, -0.0, 1.0, -1.0, 1e-300, -3.5, 2e300, inf, -inf, nan};
  for (const double y : values) {
    for (const double x : values) {
      const double angle = ZIMAngleOfDirection(y, x), expected = std::atan2(y, x);
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(angle)) << y << " " << x;
      } else {
        EXPECT_EQ(Bits(angle), Bits(expected)) << y << " " << x;
      }
    }
  }
}

}  // namespace
