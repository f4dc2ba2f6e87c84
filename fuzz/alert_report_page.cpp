// The core server's alert report page decoded from any text straight into alert rows gives what the former path
// gives (the text parsed into a Json, each row's map converted): a page exactly when that gives a body, the same
// paging and compact values, and row by row the same alert or the same failure and date errors.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/json/json.h"
#include "ulvi_common/api/syncer/sp/alert/ulvicore_alert.h"
#include "ulvi_common/api/syncer/sp/report_ng_body.h"

namespace {

using base::json::Json;
using ulvi::syncer::DecodedUlviCoreRow;

void check(bool ok) {
  if (!ok) std::abort();
}

const Json* member(const Json* holder, const char* key, bool object) {
  if (!holder || !holder->is_object()) return nullptr;
  const auto it = holder->find(key);
  if (it == holder->end() || (object && !it->is_object())) return nullptr;
  return &*it;
}

void sameRow(const DecodedUlviCoreRow& a, const DecodedUlviCoreRow& b) {
  check(a.row.has_value() == b.row.has_value() && a.error == b.error && a.id == b.id && a.dateErrors == b.dateErrors);
  if (!a.row) return;
  const auto& x = *a.row;
  const auto& y = *b.row;
  check(x.init.id == y.init.id && x.init.date == y.init.date && x.init.type == y.init.type &&
        x.init.room == y.init.room && x.init.roomset == y.init.roomset && x.init.status == y.init.status &&
        x.init.twilioList == y.init.twilioList && x.init.moderationResult == y.init.moderationResult &&
        x.init.alertHandlingCreatedAt == y.init.alertHandlingCreatedAt && x.children.size() == y.children.size() &&
        x.video == y.video && x.hasVideo == y.hasVideo && x.videoAvailable == y.videoAvailable &&
        x.groupKey == y.groupKey && x.clientHiddenAt == y.clientHiddenAt && x.clientHiddenBy == y.clientHiddenBy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto page = ulvi::syncer::decodeUlviCoreReportPage(text);
  const auto body = ulvi::sp::parseReportNgBody(text);
  check(page.has_value() == body.has_value());
  if (!page) return 0;
  const Json* dataValue = member(&*body, "data", true);
  const Json* pagination = member(dataValue, "pagination", true);
  const Json* alerts = member(dataValue, "alerts", false);
  check(page->alertsIsList == (alerts && alerts->is_array()));
  const Json* total = member(pagination, "totalCount", false);
  check(page->totalCount.has_value() == (total && total->is_number_integer()));
  const Json* statistics = member(dataValue, "statistics", true);
  check(page->statistics.has_value() == (statistics != nullptr));
  if (statistics) check(*page->statistics == *statistics);
  if (!page->alertsIsList) return 0;
  check(page->rows.size() == alerts->size());
  for (std::size_t i = 0; i < page->rows.size(); ++i)
    sameRow(page->rows[i], ulvi::syncer::decodeUlviCoreRow((*alerts)[i]));
  return 0;
}
