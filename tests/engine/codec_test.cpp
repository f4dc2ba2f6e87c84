/*
 * Checks the binary codec that turns values, method calls and answer envelopes into bytes and
 * back. Valid data is tested by encoding, decoding and comparing, and damaged data by requiring a
 * CodecError. A shared sample map, mixing plain values with nested containers, feeds most of the
 * tests. The last test covers lookups on values, with no encoding involved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/standard_codec.h"

namespace engine {
namespace {

// The text holds a two-byte character and a zero byte, 1 + 2 + 3 + 1 + 5 = 12 bytes. The explicit
// length keeps what follows the zero, which a plain literal would lose.
Value sampleMap() {
  return Value(Value::Map{
      {"null", Value()},
      {"flags", Value(Value::List{true, false})},
      {"min", Value(std::numeric_limits<std::int64_t>::min())},
      {"max", Value(std::numeric_limits<std::int64_t>::max())},
      {"ratio", Value(-0.125)},
      {"text", Value(std::string("h\xc3\xa9llo\0world", 12))},
      {"bytes", Value(Bytes{0, 1, 0xff})},
      {"nested", Value(Value::Map{{"list", Value(Value::List{Value(1), Value("two"), Value(Value::Map{})})}})},
  });
}

TEST(CodecTest, ValuesRoundTrip) {
  const std::vector<Value> cases = {
      Value(),
      Value(true),
      Value(std::int64_t{-1}),
      Value(std::numeric_limits<double>::infinity()),
      Value(""),
      Value(std::string(300, 'x')),  // a size that takes two bytes
      Value(Bytes(70000, 7)),        // and three
      Value(Value::List{}),
      sampleMap(),
  };
  for (const auto& v : cases) {
    EXPECT_EQ(codec::decodeValue(codec::encodeValue(v)), v) << v.toString();
  }
}

TEST(CodecTest, EnvelopesAndCallsRoundTrip) {
  auto call = codec::decodeMethodCall(codec::encodeMethodCall(MethodCall{"connect", sampleMap()}));
  EXPECT_EQ(call.method, "connect");
  EXPECT_EQ(call.arguments, sampleMap());

  auto ok = codec::decodeEnvelope(codec::encodeSuccess(Value(42)));
  // Must hold before the next line dereferences the optional result.
  ASSERT_TRUE(ok.isSuccess());
  EXPECT_EQ(*ok.result, Value(42));

  auto failed = codec::decodeEnvelope(codec::encodeError(PlatformError{"busy", "try later", Value("d")}));
  ASSERT_FALSE(failed.isSuccess());
  EXPECT_EQ(failed.error.code, "busy");
  EXPECT_EQ(failed.error.message, "try later");
  EXPECT_EQ(failed.error.details, Value("d"));
}

TEST(CodecTest, EveryTruncationIsRejected) {
  const Bytes whole = codec::encodeValue(sampleMap());
  // Runs from the empty input to one byte short of the whole; the full length is left out because
  // it is valid.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_THROW(codec::decodeValue(cut), CodecError) << "prefix of " << n << " bytes";
  }
}

TEST(CodecTest, MalformedInputIsRejected) {
  Bytes deep;
  // The 100 lists are otherwise well formed, each with its one element and a complete value
  // innermost, so only the depth limit can reject them.
  for (int i = 0; i < 100; ++i) deep.insert(deep.end(), {7, 1});  // a list holding a list ...
  deep.push_back(0);
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"trailing byte", {0, 0}},
      {"unknown tag", {42}},
      {"size beyond the end", {5, 0x7f, 'a'}},
      {"size of more than five bytes", {5, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}},
      {"list count beyond the end", {7, 0xff, 0xff, 0x03}},
      {"nesting too deep", deep},
  };
  for (const auto& [what, bytes] : cases) {
    EXPECT_THROW(codec::decodeValue(bytes), CodecError) << what;
  }
  // An envelope needs a known leading byte: 9 is not one, and empty input has none.
  EXPECT_THROW(codec::decodeEnvelope(Bytes{9}), CodecError);
  EXPECT_THROW(codec::decodeEnvelope(Bytes{}), CodecError);
}

TEST(CodecTest, MapLookupAnswersNullForMissingKeysAndNonMaps) {
  const Value m = sampleMap();
  // Lookups chain because a missing key or a non-map yields a null value instead of throwing.
  EXPECT_EQ(m["nested"]["list"].as<Value::List>().size(), 3u);
  EXPECT_TRUE(m["absent"].isNull());
  EXPECT_TRUE(Value(3)["x"].isNull());
}

}  // namespace
}  // namespace engine
