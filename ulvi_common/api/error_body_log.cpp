/*
 * Turns the body of a failed answer into one line of log text: the bytes are made valid UTF-8,
 * secrets inside a JSON object or array are masked, and the result is cut by characters rather
 * than bytes.
 */
#include "ulvi_common/api/error_body_log.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/json/json.h"

namespace ulvi::api {
namespace {

using base::json::Json;

// Matches inside longer keys too, so "accessToken" and "JWT_old" both count.
bool namesASecret(std::string_view key) {
  std::string lower(key);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr std::array<std::string_view, 4> kWords{"password", "token", "jwt", "secret"};
  return std::any_of(kWords.begin(), kWords.end(),
                     [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

void maskSecrets(Json& value) {
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      if (namesASecret(key)) {
        // The whole value goes, so an object or array under such a key is replaced without being
        // walked.
        member = "***";
      } else {
        maskSecrets(member);
      }
    }
  } else if (value.is_array()) {
    for (auto& element : value) maskSecrets(element);
  }
}

std::size_t utf8CharacterCount(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The first `limit` characters, never splitting one.
std::string firstCharacters(std::string_view text, std::size_t limit) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // With a limit of 2, "abc" is cut at its third character to "ab…", while "ab" ends the loop
    // and comes back whole.
    if (seen++ == limit) return std::string(text.substr(0, i)) + "…";
  }
  return std::string(text);
}

}  // namespace

std::string loggedErrorBody(int status, std::string_view body) {
  const std::string valid = base::json::toValidUtf8(body);
  std::string shown = valid;
  // Masking has to come before the cut, since JSON cut in the middle would no longer parse and its
  // secrets would stay readable.
  if (auto parsed = base::json::tryParseJsonLenient(valid); parsed && (parsed->is_object() || parsed->is_array())) {
    maskSecrets(*parsed);
    shown = base::json::dumpJson(*parsed);
  }
  // The count is that of the text before masking, so it can differ from the length of what is
  // shown.
  return "status " + std::to_string(status) + ", " + std::to_string(utf8CharacterCount(valid)) +
         " characters: " + firstCharacters(shown, kLoggedErrorBodyCharacters);
}

}  // namespace ulvi::api
