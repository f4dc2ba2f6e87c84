/*
 * Orders and searches a list of zone names without changing the caller's list: sortedTimeZones
 * copies it and moves up to two names to the front, and filterTimeZones then removes what
 * zoneMatches rejects.
 */
#include "tevra/presentation/features/admin/care_units/model/timezone_order.h"

#include <algorithm>
#include <cctype>

#include "base/i18n/local_time.h"

namespace tevra::admin::care_units {
namespace {

// Zone names are ASCII: a plain lower case is the whole of it.
std::string lower(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

void moveToFront(std::vector<std::string>& list, const std::string& name) {
  const auto it = std::find(list.begin(), list.end(), name);
  // The rotation shifts the names before the match by one and keeps their order: moving C in [A,
  // B, C] gives [C, A, B].
  if (it != list.end()) std::rotate(list.begin(), it, it + 1);
}

}  // namespace

std::string systemTimeZone() {
  if (auto id = base::i18n::localTimeZoneIdIfKnown()) return *id;
  return std::string(kDefaultTimeZone);
}

std::vector<std::string> sortedTimeZones(const std::vector<std::string>& offered, const std::string& selected,
                                         const std::string& system) {
  std::vector<std::string> list = offered;
  moveToFront(list, system);
  // The last name moved ends up first, so the selected zone must come second here: [A, B, C] with
  // system B and selected C becomes [B, A, C], then [C, B, A].
  if (selected != system) moveToFront(list, selected);
  return list;
}

bool zoneMatches(std::string_view name, std::string_view text) {
  return text.empty() || lower(name).find(lower(text)) != std::string::npos;
}

std::vector<std::string> filterTimeZones(const std::vector<std::string>& offered, const std::string& selected,
                                         const std::string& system, std::string_view text) {
  std::vector<std::string> list = sortedTimeZones(offered, selected, system);
  std::erase_if(list, [&](const std::string& name) { return !zoneMatches(name, text); });
  return list;
}

}  // namespace tevra::admin::care_units
