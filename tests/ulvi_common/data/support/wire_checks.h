#pragma once

// Checks shared by the wire record tests. Every record group's test adds its fixtures with
// expectRoundTrip<T>(fixture).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/read_error.h"

namespace tevra::test {

using base::json::Json;

inline Json json(std::string_view text) { return Json::parse(text); }

// Reading what the writer wrote gives an equal record with an equal hash, the writer is stable, and (for a
// record without secrets) the text form is the compact JSON of the writer and reads back as the record.
template <class T>
void expectRoundTrip(const Json& fixture) {
  SCOPED_TRACE(fixture.dump());
  const T read = T::fromJson(fixture);
  const Json written = read.toJson();
  const T again = T::fromJson(written);
  EXPECT_TRUE(read == again);
  EXPECT_EQ(read.hashCode(), again.hashCode());
  EXPECT_EQ(again.toJson().dump(), written.dump());
  const std::string text = read.toString();
  if (text.find(R"("***")") == std::string::npos) {  // secret members are masked in the text form
    EXPECT_EQ(text, written.dump());
    EXPECT_TRUE(T::fromJson(Json::parse(text)) == read);
  }
}

// The read fails, and the error points at `path`.
template <class T>
void expectReadFails(const Json& input, std::string_view path = {}) {
  SCOPED_TRACE(input.dump());
  try {
    (void)T::fromJson(input);
    ADD_FAILURE() << "read did not fail";
  } catch (const ulvi::wire::ReadError& e) {
    if (!path.empty()) {
      EXPECT_EQ(e.path(), path) << e.what();
    }
  }
}

}  // namespace tevra::test
