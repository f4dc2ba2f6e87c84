#include "ulvi_common/domain/usecase/notification/models/notification_events_models.h"

#include <stdexcept>

#include "base/json/json.h"

namespace ulvi::usecase {

namespace {

using base::json::Json;

const Json* member(const Json& json, const char* camel, const char* snake = nullptr) {
  if (auto it = json.find(camel); it != json.end() && !it->is_null()) return &*it;
  if (snake) {
    if (auto it = json.find(snake); it != json.end() && !it->is_null()) return &*it;
  }
  return nullptr;
}

std::int64_t integer(const Json& json, const char* camel, const char* snake, std::int64_t fallback) {
  const Json* v = member(json, camel, snake);
  if (!v) return fallback;
  if (!v->is_number_integer()) throw std::invalid_argument(std::string("pagination ") + camel + " is not an integer");
  return v->get<std::int64_t>();
}

bool flag(const Json& json, const char* camel, const char* snake) {
  const Json* v = member(json, camel, snake);
  if (!v) return false;
  if (!v->is_boolean()) throw std::invalid_argument(std::string("pagination ") + camel + " is not a boolean");
  return v->get<bool>();
}

}  // namespace

NotificationEventsPagination NotificationEventsPagination::fromJson(const Json& json) {
  if (!json.is_object()) throw std::invalid_argument("pagination is not an object");
  NotificationEventsPagination p;
  p.page = integer(json, "page", nullptr, 1);
  p.limit = integer(json, "limit", nullptr, 50);
  p.total = integer(json, "total", nullptr, 0);
  p.totalPages = integer(json, "totalPages", "total_pages", 0);
  p.hasNextPage = flag(json, "hasNextPage", "has_next_page");
  p.hasPrevPage = flag(json, "hasPrevPage", "has_prev_page");
  return p;
}

Json NotificationEventsPagination::toJson() const {
  return {{"page", page},
          {"limit", limit},
          {"total", total},
          {"totalPages", totalPages},
          {"hasNextPage", hasNextPage},
          {"hasPrevPage", hasPrevPage}};
}

Json GetNotificationEventsParams::toJson() const {
  Json j = Json::object();
  if (organizationLabel) j["organizationLabel"] = *organizationLabel;
  j["dateFrom"] = wire::formatDateTime(dateFrom);
  j["dateTo"] = wire::formatDateTime(dateTo);
  if (notificationType) j["notificationType"] = *notificationType;
  if (recipient && !recipient->empty()) j["recipient"] = *recipient;
  j["page"] = page;
  j["limit"] = limit;
  return j;
}

}  // namespace ulvi::usecase
