// Query strings, path placeholders and base URL joining: pure functions, no server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/data/network/rest/request.h"

namespace ulvi::rest {
namespace {

using ulvi::wire::DateTime;

TEST(QueryStringTest, ValueKindsAndOrder) {
  const std::optional<std::string> none;
  const std::optional<std::string> label = "L";
  const std::optional<std::int64_t> noSkip;
  struct Case {
    const char* name;
    Query query;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"absent values leave key and '=' out",
       {{"sortBy", "username"}, {"filters", none}, {"organizationLabel", label}, {"skip", noSkip}, {"take", 200}},
       "sortBy=username&organizationLabel=L&take=200"},
      {"booleans and integers",
       {{"includeOpenapi", false}, {"flag", true}, {"n", -42}},
       "includeOpenapi=false&flag=true&n=-42"},
      {"values percent-encoded, keys as given",
       {{"q", "a b&c=d/é~-._"}, {"a.b", "x"}},
       "q=a%20b%26c%3Dd%2F%C3%A9~-._&a.b=x"},
      {"UTC date-time ends in Z",
       {{"since", DateTime{1'700'000'000'123'000, true}}},
       "since=2023-11-14T22%3A13%3A20.123Z"},
      {"a list repeats its key",
       {{"ids", std::vector<std::string>{"1", "2"}}, {"e", std::vector<int>{}}},
       "ids=1&ids=2"},
      {"a map gives dotted keys, nested and with lists",
       {{"f",
         QueryValue::Map{
             {{"a", 1}, {"b", none}, {"c", QueryValue::Map{{{"d", "x"}}}}, {"l", QueryValue::List{"p", "q"}}}}}},
       "f.a=1&f.c.d=x&f.l=p&f.l=q"},
      {"nothing present", {{"a", none}}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(buildQueryString(c.query), c.expected) << c.name;
}

TEST(QueryStringTest, LocalDateTimeIsWrittenInUtc) {
  const char* previous = std::getenv("TZ");
  const std::string saved = previous ? previous : "";
  setenv("TZ", "Europe/Brussels", 1);
  tzset();
  // 2024-01-15 10:00 on the Brussels wall clock is 09:00 UTC.
  const DateTime local = ulvi::wire::dateTimeOf({.year = 2024, .month = 1, .day = 15, .hour = 10}, false);
  const std::string text = queryText(QueryValue(local));
  if (previous) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_EQ(text, "2024-01-15T09:00:00.000Z");
}

TEST(QueryStringTest, EnumWireValuesAndRejectedKinds) {
  EXPECT_EQ(buildQueryString({{"environment", QueryValue::fromJson(base::json::Json("staging"))}}),
            "environment=staging");
  EXPECT_TRUE(QueryValue::fromJson(base::json::Json()).absent());
  EXPECT_THROW(QueryValue::fromJson(base::json::Json::object()), std::invalid_argument);
}

TEST(ExpandPathTest, ArgumentsBecomeOneEncodedSegment) {
  EXPECT_EQ(expandPath("/user/pr/{token}", {{"token", "a/b?c"}}), "/user/pr/a%2Fb%3Fc");
  EXPECT_EQ(expandPath("/room/{roomId}/sensor/{n}", {{"roomId", std::int64_t{12}}, {"n", 3}}), "/room/12/sensor/3");
  EXPECT_EQ(expandPath("/user", {}), "/user");
  EXPECT_THROW((void)expandPath("/user/{userOid}", {}), std::invalid_argument);
  EXPECT_THROW((void)expandPath("/user", {{"userOid", "x"}}), std::invalid_argument);
}

TEST(ExpandPathTest, EmptyAndDotSegmentArgumentsAreRefused) {
  for (const char* bad : {"", ".", "..", "%2E%2E", "%2e.", ".%2E", "%2e", "%252E%252E"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW((void)expandPath("/room/{roomOid}/take-in-charge", {{"roomOid", bad}}), std::invalid_argument);
  }
  // Dots inside a longer argument are ordinary characters.
  EXPECT_EQ(expandPath("/room/{roomOid}", {{"roomOid", "..."}}), "/room/...");
  EXPECT_EQ(expandPath("/room/{roomOid}", {{"roomOid", "a..b"}}), "/room/a..b");
}

TEST(JoinBaseUrlTest, BasePathAndOperationPath) {
  struct Case {
    const char* base;
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"https://h.example", "/user", "https://h.example/user"},
      {"https://h.example:8443/", "/user", "https://h.example:8443/user"},
      {"https://h.example/api", "/user", "https://h.example/api/user"},
      {"https://h.example/api/", "/user", "https://h.example/api/user"},
      {"https://h.example/api/ ", " /user", "https://h.example/api/user"},
      {"https://h.example/api//", "/user", "https://h.example/api//user"},  // only one trailing "/" goes
      {"https://h.example/api?x=1", "/user", "https://h.example/api/user"},
  };
  for (const Case& c : cases) EXPECT_EQ(joinBaseUrl(c.base, c.path), c.expected) << c.base << " + " << c.path;
}

TEST(RequestTest, UrlCarriesTheQueryOnlyWhenThereIsOne) {
  Request r;
  r.baseUrl = "http://h/api";
  r.path = "/version";
  EXPECT_EQ(r.url(), "http://h/api/version");
  r.query = {{"environment", "staging"}, {"platform", std::optional<std::string>()}};
  EXPECT_EQ(r.url(), "http://h/api/version?environment=staging");
}

}  // namespace
}  // namespace ulvi::rest
