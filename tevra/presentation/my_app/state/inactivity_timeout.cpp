/*
 * Holds the pure rules behind the inactivity time-out: which source wins, how a user name becomes
 * a lookup key, and how a duration is written in the log. Nothing here keeps state.
 */
#include "tevra/presentation/my_app/state/inactivity_timeout.h"

#include <cctype>
#include <cstdio>

namespace tevra::presentation::my_app {

InactivityTimeoutChoice chooseInactivityTimeout(const InactivityTimeoutInputs& inputs) {
  if (inputs.kioskFile) {
    // The file counts in minutes and the choice in seconds: 5 minutes become 300 s.
    return {std::chrono::duration_cast<std::chrono::seconds>(*inputs.kioskFile),
            inputs.kioskFileHasUser ? "(kioskvis user)" : "(kioskvis machine)"};
  }
  if (inputs.organizationOverride) return {*inputs.organizationOverride, "(org override)"};
  return {kDefaultInactivityTimeout, "(default fallback)"};
}

std::string kioskFileUserKey(const std::optional<std::string>& userKey) {
  if (!userKey) return {};
  const std::string& text = *userKey;
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  std::string key = text.substr(begin, end - begin);
  // The cast to unsigned char matters, because std::tolower is undefined for negative values other
  // than EOF, which a plain char beyond ASCII can give.
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

std::string durationText(std::chrono::milliseconds duration) {
  const auto total = duration.count();
  const bool negative = total < 0;
  const long long ms = negative ? -total : total;
  char out[48];
  // For example, 3,661,500 ms gives "1:01:01.500000"; hours are not wrapped at 24.
  std::snprintf(out, sizeof out, "%s%lld:%02lld:%02lld.%06lld", negative ? "-" : "", ms / 3'600'000, (ms / 60'000) % 60,
                (ms / 1000) % 60, (ms % 1000) * 1000);
  return out;
}

}  // namespace tevra::presentation::my_app
