#pragma once

// Checks of the open API account, report and video record tests, on top of the wire checks.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/wire_checks.h"

namespace tevra::test::openapi_accounts {

using base::json::Json;
using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;

// The fixture is in the writer's form (keys in table order, dates as the writer writes them), so reading and
// writing it gives it back key for key; it round-trips; and the text form shows none of `secrets`.
template <class T>
void expectWrittenBack(const Json& fixture, std::initializer_list<std::string_view> secrets = {}) {
  SCOPED_TRACE(fixture.dump());
  expectRoundTrip<T>(fixture);
  const T read = T::fromJson(fixture);
  const std::string written = read.toJson().dump();
  EXPECT_EQ(written, fixture.dump());
  const std::string text = read.toString();
  for (std::string_view secret : secrets) {
    EXPECT_NE(written.find(secret), std::string::npos) << secret;
    EXPECT_EQ(text.find(secret), std::string::npos) << text;
  }
}

// One input object and what the writer gives back after reading it, or nullptr when the read must fail.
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

}  // namespace tevra::test::openapi_accounts
