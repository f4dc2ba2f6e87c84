#include "base/sys/random.h"

#include <gtest/gtest.h>

#include <regex>

using namespace base::sys;

TEST(Random, BytesAndHex) {
  EXPECT_TRUE(secureRandomBytes(0).empty());
  EXPECT_EQ(secureRandomBytes(33).size(), 33u);
  EXPECT_NE(secureRandomBytes(16), secureRandomBytes(16));
  const std::string hex = randomHex(16);
  EXPECT_TRUE(std::regex_match(hex, std::regex("[0-9a-f]{32}"))) << hex;
  EXPECT_NE(hex, randomHex(16));
}
