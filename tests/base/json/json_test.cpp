#include "base/json/json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/json/json_dom.h"

using base::json::Json;
using namespace base::json;

TEST(Json, OrderedWriterKeepsKeyOrder) {
  Json j;
  j["z"] = 1;
  j["a"] = 2;
  EXPECT_EQ(dumpJson(j), R"({"z":1,"a":2})");
}

TEST(Json, EqualityAndHashTable) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {R"({"a":1,"b":2})", R"({"b":2,"a":1})", true},             // key order
      {"1", "1.0", true},                                         // integer vs floating
      {"18446744073709551615", "18446744073709551615.0", false},  // 2^64-1 is not exactly a double
      {"9007199254740992", "9007199254740992.0", true},           // 2^53
      {"-0.0", "0", true},
      {"1", "1.5", false},
      {"1", R"("1")", false},  // number vs string
      {"1", "true", false},    // number vs bool
      {"0", "false", false},
      {"0", "null", false},
      {R"({"a":[1,{"x":2.0,"y":null}]})", R"({"a":[1.0,{"y":null,"x":2}]})", true},  // nested
      {"[1,2]", "[2,1]", false},                                                     // arrays keep order
      {R"({"a":1})", R"({"a":1,"b":1})", false},
      {R"({"a":1})", R"({"b":1})", false},
      {"[]", "{}", false},
      {R"("")", "null", false},
  };
  for (const auto& c : cases) {
    const Json a = Json::parse(c.a), b = Json::parse(c.b);
    EXPECT_EQ(jsonEquals(a, b), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(jsonEquals(b, a), c.equal) << c.b << " vs " << c.a;
    EXPECT_TRUE(jsonEquals(a, a)) << c.a;
    if (c.equal) {
      EXPECT_EQ(jsonHash(a), jsonHash(b)) << c.a << " vs " << c.b;
    }
  }
  // Unsigned, signed and floating kinds of the same number.
  EXPECT_TRUE(jsonEquals(Json(1u), Json(1)));
  EXPECT_TRUE(jsonEquals(Json(1u), Json(1.0)));
  EXPECT_EQ(jsonHash(Json(1u)), jsonHash(Json(1.0)));
  EXPECT_FALSE(jsonEquals(Json(-1), Json(static_cast<std::uint64_t>(-1))));
  // Distinct values mostly hash apart (a sanity check of the mixing, not a guarantee).
  EXPECT_NE(jsonHash(Json::parse(R"({"a":1,"b":2})")), jsonHash(Json::parse(R"({"a":2,"b":1})")));
  EXPECT_NE(jsonHash(Json::parse("[1,2]")), jsonHash(Json::parse("[2,1]")));

  std::unordered_set<Json, JsonHasher, JsonEqualTo> set;
  set.insert(Json::parse(R"({"k":1,"v":[true]})"));
  EXPECT_TRUE(set.contains(Json::parse(R"({"v":[true],"k":1.0})")));
}

TEST(Json, InvalidUtf8IsReplaced) {
  EXPECT_EQ(toValidUtf8("ok \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"), "ok \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
  EXPECT_EQ(toValidUtf8("a\xFF"
                        "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(toValidUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // overlong: two bad bytes
  EXPECT_EQ(toValidUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  EXPECT_EQ(toValidUtf8("\xE2\x82"
                        "x"),
            "\xEF\xBF\xBD"
            "x");  // truncated: one U+FFFD
  EXPECT_EQ(toValidUtf8("\xF0\x9F\x98"), "\xEF\xBF\xBD");

  const Json j = parseJsonLenient("{\"name\":\"caf\xE9\"}");  // Latin-1 é
  EXPECT_EQ(j["name"], "caf\xEF\xBF\xBD");
  EXPECT_THROW(parseJsonLenient("{\"a\":"), JsonError);
  // Nesting is bounded (a deeper value would exhaust the stack when copied); brackets inside strings do not count.
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_NO_THROW(parseJsonLenient(nested(512)));
  EXPECT_THROW(parseJsonLenient(nested(513)), JsonError);
  EXPECT_THROW(parseJsonLenient("{\"a\":" + nested(20000) + "}"), JsonError);
  EXPECT_EQ(parseJsonLenient("[\"" + std::string(1000, '[') + "\\\"\"]").at(0).get<std::string>().size(), 1001u);

  Json bad;
  bad["s"] = std::string("x\xFFy");
  EXPECT_EQ(dumpJson(bad), "{\"s\":\"x\xEF\xBF\xBDy\"}");
}

// What fails to parse may be a stored credential: the message says where and what, never the text it read.
TEST(Json, ParseErrorsNeverQuoteTheText) {
  const std::vector<std::string> texts{
      R"({"username":"ana","password":hunter2-secret})",   // an invalid literal: the lexer's token
      R"({"username":"ana","password":"hunter2-secret)",   // a string cut short
      "{\"password\":\"hunter2-secret\n\"}",               // a control character inside a string
      R"({"password":"x","pin":1e99999999999999999999})",  // a number out of range
      R"({"password":"hunter2-secret"} hunter2-secret)",   // trailing text
      std::string("{\"a\":1}\0 hunter2-secret", 23),       // a raw NUL, then anything
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    try {
      (void)parseJsonLenient(text);
      ADD_FAILURE() << "parsed";
    } catch (const JsonError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.find("hunter2"), std::string::npos) << message;
      EXPECT_EQ(message.find("1e9999"), std::string::npos) << message;
      EXPECT_NE(message.find("invalid JSON: "), std::string::npos) << message;
    }
    EXPECT_EQ(tryParseJsonLenient(text), std::nullopt);
  }
  EXPECT_EQ(tryParseJsonLenient(R"({"a":[1]})"), Json::parse(R"({"a":[1]})"));
}

// Hostile outside text: each gives a value or a JsonError naming the fault, in linear time and on a shallow stack.
TEST(Json, HostileTextParsesInLinearTimeUnderTheDepthBound) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  std::string manyKeys = "{";
  for (int i = 0; i < 100000; ++i) manyKeys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  manyKeys += "}";
  struct Case {
    const char* name;
    std::string text;
    bool parses;
  };
  const std::vector<Case> cases{
      {"511 deep", nested(511), true},
      {"512 deep", nested(512), true},
      {"513 deep", nested(513), false},
      {"100,000 deep", nested(100000), false},
      {"100,000 deep, unclosed", std::string(100000, '['), false},
      {"100,000 keys", manyKeys, true},
      {"huge string", "[\"" + std::string(8 << 20, 'x') + "\"]", true},
      // simdjson refuses these; nlohmann's reader, which always took them, still does
      {"integer beyond 64 bits", "{\"a\":123456789012345678901234567890}", true},
      {"byte-order mark", "\xEF\xBB\xBF{\"a\":1}", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.parses) {
      EXPECT_NO_THROW((void)parseJsonLenient(c.text));
    } else {
      try {
        (void)parseJsonLenient(c.text);
        ADD_FAILURE() << "parsed";
      } catch (const JsonError& e) {
        EXPECT_NE(std::string(e.what()).find("nested deeper than 512"), std::string::npos) << e.what();
      }
    }
  }
  const Json keys = parseJsonLenient(manyKeys);
  EXPECT_EQ(keys.size(), 100000u);
  EXPECT_EQ(keys.begin().key(), "k0");
  EXPECT_EQ(keys["k99999"], 99999);
  EXPECT_EQ(parseJsonLenient("{\"a\":123456789012345678901234567890}")["a"].get<double>(), 1.2345678901234568e29);
}

// A repeated key keeps its last value in its first place, as nlohmann's reader did; small and large objects alike.
// A value built deeper than parsing allows (a description nested 200,000 levels by another client can no longer be
// parsed into one) is refused by the writer rather than taking the stack with it; at the bound it is written.
TEST(Json, ADumpOfADeepValueIsAnErrorNotACrash) {
  auto nested = [](int depth) {
    Json root = Json::array();
    Json* at = &root;
    for (int i = 1; i < depth; ++i) {
      at->push_back(Json::array());
      at = &(*at)[0];
    }
    return root;
  };
  EXPECT_EQ(dumpJson(nested(512)), std::string(512, '[') + std::string(512, ']'));
  for (int depth : {513, 200000}) {
    const Json deep = nested(depth);
    EXPECT_THROW((void)dumpJson(deep), JsonError) << depth;
  }
}

TEST(Json, RepeatedKeysKeepTheLastValueInTheFirstPlace) {
  EXPECT_EQ(dumpJson(parseJsonLenient(R"({"a":1,"b":2,"a":{"c":3}})")), R"({"a":{"c":3},"b":2})");
  std::string large = "{\"dup\":0";
  for (int i = 0; i < 40; ++i) large += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
  large += ",\"dup\":[1]}";
  const Json parsed = parseJsonLenient(large);
  EXPECT_EQ(parsed.size(), 41u);
  EXPECT_EQ(parsed.begin().key(), "dup");
  EXPECT_EQ(parsed["dup"], Json::parse("[1]"));
  // The same through the fallback reader (a number simdjson refuses forces it).
  const Json fallback = parseJsonLenient(R"({"a":1,"b":123456789012345678901234567890,"a":2})");
  EXPECT_EQ(fallback.size(), 2u);
  EXPECT_EQ(fallback.begin().key(), "a");
  EXPECT_EQ(fallback["a"], 2);
}

// Texts above the per-thread parser's size share one spare parser: parses alive at once each keep their own DOM,
// also when one of them failed, when the spare is kept for the next large text and when it is let go; and a small text
// parsed while this thread's parser is busy takes the spare.
TEST(Json, LargeTextsParsedAtOnceKeepTheirOwnDom) {
  // Over 1 MB of white space, between two numbers.
  const auto largeArray = [](int value) {
    return "[" + std::to_string(value) + std::string(std::size_t{1} << 20, ' ') + "," + std::to_string(value) + "]";
  };
  const std::string first = largeArray(1);
  const std::string second = largeArray(2);
  ASSERT_GT(first.size(), std::size_t{1} << 20);
  // Also with the spare kept across parses of large texts, as the desktop keeps it.
  for (int round = 0; round < 4; ++round) {
    setKeptParseBytes(round < 2 ? 0 : kDesktopKeptParseBytes);
    const ParsedJson a(first);
    EXPECT_THROW(ParsedJson(std::string(first.size(), '[')), JsonError);  // too deep
    const ParsedJson b(second);
    // The kept spare let go (a logout) while parses hold theirs: their DOMs stay.
    if (round == 3) releaseKeptParser();
    ASSERT_TRUE(a.hasDom() && b.hasDom());
    EXPECT_EQ(a.dom().at(1).get_int64().value(), 1);
    EXPECT_EQ(b.dom().at(1).get_int64().value(), 2);
    const ParsedJson nested(largeArray(7));
    EXPECT_EQ(nested.dom().at(0).get_int64().value(), 7);
    EXPECT_EQ(a.dom().at(0).get_int64().value(), 1);
  }
  setKeptParseBytes(0);
  const ParsedJson outer(R"({"small":1})");
  const ParsedJson inner(R"({"small":2})");
  EXPECT_EQ(outer.dom()["small"].get_int64().value(), 1);
  EXPECT_EQ(inner.dom()["small"].get_int64().value(), 2);
}

// A worker lets its own parser go after a parse made once: while a parse still holds it, that DOM stays; the next
// parse makes it again.
TEST(Json, ThisThreadsParserLetGoKeepsADomStillHeld) {
  {
    const ParsedJson held(R"({"small":[1,2]})");
    releaseThreadParser();
    EXPECT_EQ(held.dom()["small"].at(1).get_int64().value(), 2);
  }
  releaseThreadParser();
  const ParsedJson again(R"({"small":[1,2,3]})");
  EXPECT_EQ(again.dom()["small"].at(2).get_int64().value(), 3);
}
