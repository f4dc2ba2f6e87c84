/*
 * Pins the URL helpers to exact outputs, one input at a time: encoding, query building, joining,
 * origin parsing and comparison, resolving and redacting. The tests share no state and need no
 * running server. The last one checks the path patterns of the fake server used by the network
 * tests.
 */
#include "base/net/url.h"

#include <gtest/gtest.h>

#include "tests/support/net/fake_server.h"

using namespace base::net;

TEST(Url, PercentEncodingTable) {
  struct Case {
    std::string in, out;
  };
  // Both encoders must agree on every row. UTF-8 is encoded byte by byte, so é becomes %C3%A9, and
  // a space becomes %20, not a plus. The last row passes its length because the string starts with
  // a zero byte.
  const Case cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b/c?d=é~", "a%20b%2Fc%3Fd%3D%C3%A9~"},
      {"100%", "100%25"},
      {"+&=#", "%2B%26%3D%23"},
      {"日本", "%E6%97%A5%E6%9C%AC"},
      {std::string("\x00\x7f", 2), "%00%7F"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encodePathSegment(c.in), c.out) << c.in;
    EXPECT_EQ(encodeQueryValue(c.in), c.out) << c.in;
  }
}

TEST(Url, BuildQueryKeepsOrder) {
  EXPECT_EQ(buildQuery({}), "");
  EXPECT_EQ(buildQuery({{"b", "2"}, {"a", "1"}}), "b=2&a=1");
  EXPECT_EQ(buildQuery({{"q", "x y&z"}, {"k é", ""}}), "q=x%20y%26z&k%20%C3%A9=");
}

// Exactly one slash joins base and path, whichever side brings it. A bare query is appended
// without a slash.
TEST(Url, JoinUrl) {
  EXPECT_EQ(joinUrl("http://h:1", "/api/rooms"), "http://h:1/api/rooms");
  EXPECT_EQ(joinUrl("http://h:1/", "/api"), "http://h:1/api");
  EXPECT_EQ(joinUrl("http://h:1/base", "api"), "http://h:1/base/api");
  EXPECT_EQ(joinUrl("http://h:1/base/", "api?x=1"), "http://h:1/base/api?x=1");
  EXPECT_EQ(joinUrl("http://h:1/base", "?x=1"), "http://h:1/base?x=1");
  EXPECT_EQ(joinUrl("http://h:1/base", ""), "http://h:1/base");
}

// Scheme and host are lowercased, a missing port becomes 80 or 443, and user info is dropped. No
// scheme, an empty host or a port that is not a number gives nullopt.
TEST(Url, ParseOrigin) {
  EXPECT_EQ(parseOrigin("http://Example.COM/x"), (Origin{"http", "example.com", 80}));
  EXPECT_EQ(parseOrigin("HTTPS://h"), (Origin{"https", "h", 443}));
  EXPECT_EQ(parseOrigin("https://h:8443?q"), (Origin{"https", "h", 8443}));
  EXPECT_EQ(parseOrigin("http://user:pw@h:81/p?q#f"), (Origin{"http", "h", 81}));
  EXPECT_EQ(parseOrigin("http://[::1]:8080/"), (Origin{"http", "[::1]", 8080}));
  EXPECT_EQ(parseOrigin("relative/path"), std::nullopt);
  EXPECT_EQ(parseOrigin("http:///nohost"), std::nullopt);
  EXPECT_EQ(parseOrigin("http://h:port/"), std::nullopt);
  EXPECT_TRUE(sameOrigin("http://h/a", "http://H:80/b"));
  EXPECT_FALSE(sameOrigin("http://127.0.0.1:1/a", "http://127.0.0.1:2/a"));
  EXPECT_FALSE(sameOrigin("http://h/a", "https://h/a"));
}

// A relative reference replaces the last path segment and the old query, and %2F stays encoded.
// Redaction keeps a "?..." mark where a query was.
TEST(Url, ResolveAndRedact) {
  EXPECT_EQ(resolveUrl("http://h/a/b?x=1", "/c"), "http://h/c");
  EXPECT_EQ(resolveUrl("http://h/a/b?x=1", "d?y=%2F"), "http://h/a/d?y=%2F");
  EXPECT_EQ(resolveUrl("http://h/a", "http://o:9/z#frag"), "http://o:9/z");
  EXPECT_EQ(redactUrl("https://u:p@h:1/p/q?token=s#f"), "https://h:1/p/q?...");
  EXPECT_EQ(redactUrl("http://h/p"), "http://h/p");
}

// A star also matches across slashes, but the slash written before it must be present.
TEST(FakeServerPattern, Globs) {
  using tevra::test::matchesPathPattern;
  EXPECT_TRUE(matchesPathPattern("/a", "/a"));
  EXPECT_FALSE(matchesPathPattern("/a", "/ab"));
  EXPECT_TRUE(matchesPathPattern("/api/rooms/*", "/api/rooms/7/sensors"));
  EXPECT_FALSE(matchesPathPattern("/api/rooms/*", "/api/rooms"));
  EXPECT_TRUE(matchesPathPattern("/a/*/c", "/a/b/x/c"));
  EXPECT_TRUE(matchesPathPattern("*", "/anything"));
}
