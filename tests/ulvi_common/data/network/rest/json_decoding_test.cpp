// The decoder over the shared factory map and the converter's answer handling, without a server.
#include <gtest/gtest.h>

#include <any>
#include <string>

#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/get_sse_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_request.h"
#include "ulvi_common/data/network/rest/answer.h"
#include "ulvi_common/data/network/rest/custom_json_decoder.h"
#include "ulvi_common/data/network/rest/json_serializable_converter.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::rest {
namespace {

using base::json::Json;

// A record of this test alone, so that no other test's registration decides what it finds.
struct ProbeRecord {
  std::optional<std::string> tag{};
  static ProbeRecord fromJson(const Json& json) { return ProbeRecord{json.value("tag", std::string())}; }
};

DynamicResponse answer(std::string text, std::string contentType = "application/json") {
  DynamicResponse r;
  r.http.status = 200;
  r.http.headers.add("Content-Type", std::move(contentType));
  r.http.body = text;
  r.bodyString = readAnswerText(r.http);
  return r;
}

class JsonDecodingTest : public ::testing::Test {
 protected:
  CustomJsonDecoder decoder{generatedMapping()};
  JsonSerializableConverter converter{decoder};
};

TEST_F(JsonDecodingTest, FirstReaderStaysAndNamesakesOfBothServersAreDistinct) {
  generatedMapping().add(std::type_index(typeid(ProbeRecord)),
                         [](const Json&) -> std::any { return ProbeRecord{std::string("first")}; });
  answer::Record<ProbeRecord>::registerReader();  // a second operation with the same answer type
  std::any decoded = decoder.decode(Json::parse(R"({"tag":"x"})"), answer::Record<ProbeRecord>::answerType());
  EXPECT_EQ(std::any_cast<ProbeRecord>(decoded).tag, "first");

  answer::Record<openapi::GetSSEUrlAnswer>::registerReader();
  EXPECT_TRUE(generatedMapping().contains<openapi::GetSSEUrlAnswer>());
  EXPECT_FALSE(generatedMapping().contains<ulvicore::GetSSEUrlAnswer>());
  const AnswerType core = answer::Record<ulvicore::GetSSEUrlAnswer>::answerType();
  try {
    (void)decoder.decode(Json::parse(R"({"url":"u"})"), core);
    FAIL() << "decoded without a reader";
  } catch (const ulvi::wire::MissingFactoryError& e) {
    const std::string& n = core.elementName;
    EXPECT_EQ(std::string(e.what()), "Could not find factory for type " + n + ". Is '" + n + ": " + n +
                                         ".fromJsonFactory' included in the CustomJsonDecoder instance creation in "
                                         "bootstrapper?");
  }
}

TEST_F(JsonDecodingTest, RawJsonDropsNullsOfArraysOnly) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"[1, null, 2]", "[1,2]"},
      {"[[1, null], null, {\"a\": null}]", "[[1],{\"a\":null}]"},
      {"{\"a\": [1, null]}", "{\"a\":[1,null]}"},  // an object is returned as it is
      {"7", "7"},
      {"not json", "\"not json\""},  // logged, then decoded as its text
  };
  for (const Case& c : cases) {
    DynamicResponse r = converter.convertResponse(answer(c.text), AnswerType::rawJson());
    ASSERT_TRUE(r.body) << c.text;
    EXPECT_EQ(base::json::dumpJson(std::any_cast<Json>(*r.body)), c.expected) << c.text;
    EXPECT_FALSE(r.error);
  }
}

TEST_F(JsonDecodingTest, UnparsableAnswerIsLoggedWithoutItsContent) {
  ulvi::Logger logger;
  ulvi::Logger* previous = ulvi::Logger::setInstance(&logger);
  logger.enableAll();
  std::string printed;
  {
    ulvi::ScopedConsoleSink sink([&](std::string_view line) { printed += std::string(line) + "\n"; });
    (void)converter.convertResponse(answer("eyJhbGciOi.secret-token"), AnswerType::rawJson());
  }
  ulvi::Logger::setInstance(previous);
  EXPECT_NE(printed.find("does not parse"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("eyJ"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("secret"), std::string::npos) << printed;
}

TEST_F(JsonDecodingTest, WrongKindForTheAnswerTypeIsATypeError) {
  answer::Record<openapi::GetSSEUrlAnswer>::registerReader();
  const AnswerType record = answer::Record<openapi::GetSSEUrlAnswer>::answerType();
  const AnswerType list = answer::ListOf<openapi::GetSSEUrlAnswer>::answerType();
  for (const char* text : {"42", "[{\"url\":\"u\"}]", "\"text\"", "not json"}) {
    EXPECT_THROW(converter.convertResponse(answer(text), record), RestTypeError) << text;
  }
  for (const char* text : {"{\"url\":\"u\"}", "[1]", "[[{\"url\":\"u\"}]]"}) {
    EXPECT_THROW(converter.convertResponse(answer(text), list), RestTypeError) << text;
  }
  DynamicResponse ok = converter.convertResponse(answer(R"([{"url":"a"}, null, {"url":"b"}])"), list);
  auto items = std::any_cast<std::vector<openapi::GetSSEUrlAnswer>>(*ok.body);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].url, "b");
}

TEST_F(JsonDecodingTest, TextDateTimeAndEmptyAnswers) {
  DynamicResponse text = converter.convertResponse(answer("{\"a\":1}", "text/plain"), AnswerType::text());
  EXPECT_EQ(std::any_cast<std::string>(*text.body), "{\"a\":1}");

  DynamicResponse date = converter.convertResponse(answer("\"2024-03-01T10:00:00Z\""), AnswerType::dateTime());
  EXPECT_EQ(ulvi::wire::formatDateTime(std::any_cast<ulvi::wire::DateTime>(*date.body)), "2024-03-01T10:00:00.000Z");
  EXPECT_THROW(converter.convertResponse(answer("\"soon\""), AnswerType::dateTime()), RestTypeError);

  for (const AnswerType& type :
       {AnswerType::rawJson(), AnswerType::text(), answer::Record<ProbeRecord>::answerType()}) {
    DynamicResponse empty = converter.convertResponse(answer(""), type);
    EXPECT_FALSE(empty.body);
    EXPECT_FALSE(empty.error);
  }
}

TEST(ReadAnswerTextTest, CharsetOfTheContentType) {
  struct Case {
    const char* contentType;
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"application/json", "\xC3\xA9", "\xC3\xA9"},          // UTF-8 without a charset
      {"text/plain", "\xE9", "\xC3\xA9"},                    // ISO-8859-1 otherwise
      {"", "\xE9", "\xC3\xA9"},                              // no content type at all
      {"text/html; charset=UTF-8", "\xC3\xA9", "\xC3\xA9"},  // the declared charset
      {"text/plain; charset=\"windows-1252\"", "\x80", "\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    base::net::HttpResponse r;
    if (*c.contentType) r.headers.add("content-type", c.contentType);
    r.body = c.bytes;
    EXPECT_EQ(readAnswerText(r), c.expected) << c.contentType;
  }
}

TEST(ConvertRequestTest, BodyEncoder) {
  CustomJsonDecoder decoder(generatedMapping());
  JsonSerializableConverter converter(decoder);
  auto encode = [&](std::optional<RequestBody> body, base::net::Headers headers = {}) {
    Request r;
    r.method = "POST";
    r.headers = std::move(headers);
    r.body = std::move(body);
    return converter.convertRequest(std::move(r));
  };
  Request record = encode(RequestBody(ulvicore::GetSSEUrlAnswer{.wka = 3, .url = "u"}));
  EXPECT_EQ(record.headers.get("content-type"), "application/json");
  EXPECT_EQ(record.body->content(), R"({"wka":3,"url":"u"})");

  EXPECT_EQ(encode(RequestBody::text(R"({"a":1})")).body->content(), R"({"a":1})");  // JSON text unchanged
  EXPECT_EQ(encode(RequestBody::text("plain")).body->content(), "\"plain\"");        // other text as a JSON string

  Request own = encode(RequestBody::text("plain"), base::net::Headers{{"Content-Type", "text/plain"}});
  EXPECT_EQ(own.headers.size(), 1u);
  EXPECT_EQ(own.headers.get("content-type"), "text/plain");
  EXPECT_EQ(own.body->content(), "plain");

  EXPECT_FALSE(encode(std::nullopt).headers.has("content-type"));
}

}  // namespace
}  // namespace ulvi::rest
