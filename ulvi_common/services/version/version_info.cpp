/*
 * Turns a published build from JSON into text fields and back, and reads a build number's text as
 * an integer. Input of the wrong shape gives fallback text or 0 instead of an error, so a caller
 * cannot tell an unreadable build number from a real 0.
 */
#include "ulvi_common/services/version/version_info.h"

#include <charconv>

#include "base/json/json.h"

namespace ulvi {
namespace {

std::string textOf(const base::json::Json& json, const char* key, std::string_view fallback) {
  // A null counts as a missing key. The object test comes first, so an array or a bare number
  // gives the fallback for each field.
  if (!json.is_object() || !json.contains(key) || json[key].is_null()) return std::string(fallback);
  const auto& value = json[key];
  return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

VersionInfo VersionInfo::fromJson(const base::json::Json& json, std::string_view defaultPlatform) {
  return {.version = textOf(json, "version", ""),
          .buildNumber = textOf(json, "buildNumber", ""),
          .branch = textOf(json, "branch", ""),
          .tag = textOf(json, "tag", ""),
          .publishedAt = textOf(json, "publishedAt", ""),
          .platform = textOf(json, "platform", defaultPlatform)};
}

base::json::Json VersionInfo::toJson() const {
  return {{"version", version}, {"buildNumber", buildNumber}, {"branch", branch},
          {"tag", tag},         {"publishedAt", publishedAt}, {"platform", platform}};
}

std::string VersionInfo::toString() const {
  return "VersionInfo(version: " + version + ", buildNumber: " + buildNumber + ", branch: " + branch + ", tag: " + tag +
         ", publishedAt: " + publishedAt + ", platform: " + platform + ")";
}

std::int64_t buildNumberValue(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // std::from_chars accepts a leading minus but no plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses a partial parse: "42b" stops after 42 and gives 0, as does a number too
  // large for 64 bits.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

}  // namespace ulvi
