#pragma once

// Checks shared by the account record tests, on top of the wire checks.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/wire_checks.h"

namespace tevra::test {

// The fixture is in the writer's form (keys in table order, dates as the writer writes them), so reading
// and writing it gives it back key for key; and it round-trips.
template <class T>
void expectWrittenBack(const Json& fixture) {
  expectRoundTrip<T>(fixture);
  EXPECT_EQ(T::fromJson(fixture).toJson().dump(), fixture.dump());
}

// The same for a record holding secrets: the writer keeps them, the text form shows none of them.
template <class T>
void expectWrittenBackMasked(const Json& fixture, std::initializer_list<std::string_view> secrets) {
  SCOPED_TRACE(fixture.dump());
  const T read = T::fromJson(fixture);
  const Json written = read.toJson();
  EXPECT_EQ(written.dump(), fixture.dump());
  const T again = T::fromJson(written);
  EXPECT_TRUE(read == again);
  EXPECT_EQ(read.hashCode(), again.hashCode());
  const std::string text = read.toString();
  for (std::string_view secret : secrets) {
    EXPECT_NE(written.dump().find(secret), std::string::npos) << secret;
    EXPECT_EQ(text.find(secret), std::string::npos) << text;
  }
}

// One input object and what the writer gives back after reading it, or nullptr when the read fails.
struct Quirk {
  const char* given;
  const char* written;
};

template <class T>
void expectQuirks(std::initializer_list<Quirk> quirks) {
  for (const Quirk& q : quirks) {
    SCOPED_TRACE(q.given);
    if (q.written == nullptr) {
      expectReadFails<T>(json(q.given));
    } else {
      EXPECT_EQ(T::fromJson(json(q.given)).toJson().dump(), json(q.written).dump());
    }
  }
}

}  // namespace tevra::test
