/*
 * Parses leniently first and checks the kind afterwards, so a list or bare number ends like broken
 * text.
 */
#include "ulvi_common/api/syncer/sp/report_ng_body.h"

#include "base/json/json.h"

namespace ulvi::sp {

std::optional<base::json::Json> parseReportNgBody(std::string_view text) {
  auto parsed = base::json::tryParseJsonLenient(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return parsed;
}

}  // namespace ulvi::sp
