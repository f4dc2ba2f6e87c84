#include "ulvi_common/core/models/observables/observable_message.h"

#include <algorithm>
#include <cctype>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/model_time.h"

namespace ulvi {

namespace {

constexpr const char* kName = "_ObservableMessage";
std::string nameOf(const char* member) { return std::string(kName) + "." + member; }

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string text(const std::string& v) { return v; }
std::string text(bool v) { return v ? "true" : "false"; }
std::string text(std::int64_t v) { return std::to_string(v); }
std::string text(const std::optional<std::string>& v) { return v ? *v : std::string("null"); }
std::string text(const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : std::string("null"); }
std::string text(const std::optional<wire::DateTime>& v) { return v ? wire::formatDateTime(*v) : "null"; }
std::string list(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& e : v) s += (s.empty() ? "" : ", ") + e;
  return "[" + s + "]";
}

// The record's value when it has one, else the current one.
template <class T>
T keep(const std::optional<T>& record, const T& current) {
  return record ? *record : current;
}
template <class T>
std::optional<T> keep(const std::optional<T>& record, const std::optional<T>& current) {
  return record ? record : current;
}

}  // namespace

ObservableMessage::ObservableMessage()
    : bestSourceDTO_(
          [this]() -> std::optional<ulvicore::MessageDto> {
            auto first = firstEntry(sourceMessage_);
            if (!first) return std::nullopt;
            return std::move(first->second);
          },
          nameOf("bestSourceDTO")),
      organizationLabel_(
          [this]() -> std::string {
            const auto& type = scopeEntityType_.get();
            if (!type || lower(*type) != "organization") return std::string();
            return scopeEntityId_.get().value_or(std::string());
          },
          nameOf("organizationLabel")) {}

bool ObservableMessage::isExpired() const {
  const auto& expiry = expiresAt_.get();
  return expiry && isPast(*expiry);
}

bool ObservableMessage::isActive() const {
  if (isDismissed_.get() || isExpired()) return false;
  const auto& category = messageCategory_.get();
  if (category && lower(*category) == "counterinfo") {
    const auto& counter = counterValue_.get();
    return counter && *counter > 0;
  }
  return true;
}

void ObservableMessage::updateFromMessageDto(const ulvicore::MessageDto& r, const std::string& sourceUrl) {
  base::rx::action(nameOf("updateFromMessageDto"), [&] {
    setMessageId(keep(r.id, messageId_.peek()));
    setMessageCode(keep(r.messageCode, messageCode_.peek()));
    setSeverity(keep(r.severity, severity_.peek()));
    setTitle(keep(r.title, title_.peek()));
    setContent(keep(r.content, content_.peek()));
    setScope(keep(r.scope, scope_.peek()));
    setScopeEntityType(keep(r.scopeEntityType, scopeEntityType_.peek()));
    setScopeEntityId(keep(r.scopeEntityId, scopeEntityId_.peek()));
    setRecipientType(std::nullopt);
    setRecipientRoleCode(std::nullopt);
    setRecipientUserIds(std::nullopt);
    setActionType(keep(r.actionType, actionType_.peek()));
    setActionData(keep(r.actionData, actionData_.peek()));
    setDismissOnAction(keep(r.dismissOnAction, dismissOnAction_.peek()));
    setExpiresAt(keep(r.expiresAt, expiresAt_.peek()));
    setCreatedAt(keep(r.createdAt, createdAt_.peek()));
    setUpdatedAt(std::nullopt);
    setCreatedByUserId(std::nullopt);
    setMessageCategory(keep(r.category, messageCategory_.peek()));
    setIsDynamic(keep(r.isDynamic, isDynamic_.peek()));
    setCounterQuery(std::nullopt);
    setCounterScope(std::nullopt);
    setCounterValue(keep(r.counterValue, counterValue_.peek()));
    setCounterLastUpdated(std::nullopt);
    setRefreshIntervalMinutes(std::nullopt);
    setImpressionCount(keep(r.impressionCount, impressionCount_.peek()));
    setFirstImpressionAt(keep(r.firstImpressionAt, firstImpressionAt_.peek()));
    setLastImpressionAt(keep(r.lastImpressionAt, lastImpressionAt_.peek()));
    setClickedAt(keep(r.clickedAt, clickedAt_.peek()));
    setDismissedAt(keep(r.dismissedAt, dismissedAt_.peek()));
    setIsResolved(keep(r.isResolved, isResolved_.peek()));
    setResolvedAt(keep(r.resolvedAt, resolvedAt_.peek()));
    setEffectiveAt(keep(r.effectiveAt, effectiveAt_.peek()));
    // Refilled in place: holders of the list keep following it.
    unwatchedAlertIds_.replaceAll(r.unwatchedAlertIds);
    setSourceUrl(sourceUrl);
    setLastFetchedAt(localNow());
  });
}

void ObservableMessage::markDismissed() {
  base::rx::action(nameOf("markDismissed"), [&] {
    setIsDismissed(true);
    setDismissedAt(localNow());
  });
}

void ObservableMessage::incrementClickCount() {
  base::rx::action(nameOf("incrementClickCount"), [&] { setClickCount(clickCount_.peek() + 1); });
}

void ObservableMessage::incrementImpressionCount() {
  base::rx::action(nameOf("incrementImpressionCount"), [&] { setImpressionCount(impressionCount_.peek() + 1); });
}

std::string ObservableMessage::toString() const {
  auto keys = [this] {
    std::vector<std::string> k;
    for (const auto& [key, v] : sourceMessage_.peek()) k.push_back(key);
    return list(k);
  };
  const std::string lines[] = {
      "messageId: " + text(messageId_.peek()),
      "messageCode: " + text(messageCode_.peek()),
      "severity: " + text(severity_.peek()),
      "title: " + text(title_.peek()),
      "content: " + text(content_.peek()),
      "titleEn: " + text(titleEn_.peek()),
      "titleFr: " + text(titleFr_.peek()),
      "titleNl: " + text(titleNl_.peek()),
      "titleDe: " + text(titleDe_.peek()),
      "contentEn: " + text(contentEn_.peek()),
      "contentFr: " + text(contentFr_.peek()),
      "contentNl: " + text(contentNl_.peek()),
      "contentDe: " + text(contentDe_.peek()),
      "scope: " + text(scope_.peek()),
      "scopeEntityType: " + text(scopeEntityType_.peek()),
      "scopeEntityId: " + text(scopeEntityId_.peek()),
      "recipientType: " + text(recipientType_.peek()),
      "recipientRoleCode: " + text(recipientRoleCode_.peek()),
      "recipientUserIds: " + text(recipientUserIds_.peek()),
      "actionType: " + text(actionType_.peek()),
      "actionData: " + text(actionData_.peek()),
      "dismissOnAction: " + text(dismissOnAction_.peek()),
      "expiresAt: " + text(expiresAt_.peek()),
      "createdAt: " + text(createdAt_.peek()),
      "updatedAt: " + text(updatedAt_.peek()),
      "createdByUserId: " + text(createdByUserId_.peek()),
      "isDismissed: " + text(isDismissed_.peek()),
      "dismissedAt: " + text(dismissedAt_.peek()),
      "impressionCount: " + text(impressionCount_.peek()),
      "clickCount: " + text(clickCount_.peek()),
      "messageCategory: " + text(messageCategory_.peek()),
      "isDynamic: " + text(isDynamic_.peek()),
      "counterQuery: " + text(counterQuery_.peek()),
      "counterScope: " + text(counterScope_.peek()),
      "counterValue: " + text(counterValue_.peek()),
      "counterLastUpdated: " + text(counterLastUpdated_.peek()),
      "refreshIntervalMinutes: " + text(refreshIntervalMinutes_.peek()),
      "isResolved: " + text(isResolved_.peek()),
      "resolvedAt: " + text(resolvedAt_.peek()),
      "effectiveAt: " + text(effectiveAt_.peek()),
      "firstImpressionAt: " + text(firstImpressionAt_.peek()),
      "lastImpressionAt: " + text(lastImpressionAt_.peek()),
      "clickedAt: " + text(clickedAt_.peek()),
      "sourceUrl: " + text(sourceUrl_.peek()),
      "lastFetchedAt: " + text(lastFetchedAt_.peek()),
      "unwatchedAlertIds: " + list(unwatchedAlertIds_.peek()),
      "SourceDTO_Message: " + keys(),
      std::string("bestSourceDTO: ") + (bestSourceDTO() ? "present" : "null"),
      "organizationLabel: " + organizationLabel(),
  };
  std::string out;
  for (const auto& l : lines) out += (out.empty() ? "" : ",\n") + l;
  return out + "\n    ";
}

}  // namespace ulvi
