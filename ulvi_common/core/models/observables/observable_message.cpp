/*
 * Keeps a message record in step with what a server sends and decides whether the message should
 * still be shown. An update merges the transfer object into the cells: values it carries replace
 * the current ones, values it lacks are kept, and a fixed group of fields is reset. The dismissed
 * flag and the click count are changed by local actions and left alone by the update. Expiry is
 * checked against the clock at each call, while the best source and the organization label are
 * computed from other cells.
 */
#include "ulvi_common/core/models/observables/observable_message.h"

#include <algorithm>
#include <cctype>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/utils/debug_dump.h"

namespace ulvi {

namespace {

constexpr const char* kMessageName = "_ObservableMessage";
std::string messageMember(const char* member) { return std::string(kMessageName) + "." + member; }

// tolower needs a value in the range of unsigned char, hence the lambda's parameter type; a
// negative char passed directly would be undefined behaviour.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string messageDateText(const std::optional<wire::DateTime>& v) { return v ? wire::formatDateTime(*v) : "null"; }

// The record's value when it has one, else the current one.
template <class T>
T keep(const std::optional<T>& record, const T& current) {
  // For cells that hold a plain value. A present zero, false or empty text still replaces: with 3
  // held, a record value of 0 gives 0 and an absent one gives 3.
  return record ? *record : current;
}
// For cells that are optional themselves. Overload resolution prefers it there as the more
// specialized template. Since an absent record value keeps the old one, an update cannot clear
// such a field.
template <class T>
std::optional<T> keep(const std::optional<T>& record, const std::optional<T>& current) {
  return record ? record : current;
}

}  // namespace

// Out of line: inline, every file that makes or drops one would compile the destruction of all its cells.
ObservableMessage::~ObservableMessage() = default;

ObservableMessage::ObservableMessage()
    : bestSourceDTO_(
          [this]() -> std::optional<ulvicore::MessageDto> {
            auto first = firstEntry(sourceMessage_);
            // With no source held there is no best one.
            if (!first) return std::nullopt;
            return std::move(first->second);
          },
          messageMember("bestSourceDTO")),
      organizationLabel_(
          [this]() -> std::string {
            const auto& type = scopeEntityType_.get();
            // The label is the scope's entity id, but only for an organization scope, compared
            // without regard to case: type "Organization" with id "north" gives "north", type
            // "room" gives an empty text.
            if (!type || lower(*type) != "organization") return std::string();
            return scopeEntityId_.get().value_or(std::string());
          },
          messageMember("organizationLabel")) {}

// A plain method rather than a computed value, so the clock is read afresh each time. A message
// without an expiry never expires.
bool ObservableMessage::isExpired() const {
  const auto& expiry = expiresAt_.get();
  return expiry && isPast(*expiry);
}

// Dismissal and expiry overrule everything else. After that only messages of the counter category
// have a further condition.
bool ObservableMessage::isActive() const {
  if (isDismissed_.get() || isExpired()) return false;
  const auto& category = messageCategory_.get();
  if (category && lower(*category) == "counterinfo") {
    const auto& counter = counterValue_.get();
    // A counter message needs a positive count: 2 is active, while 0 or an absent value is not.
    return counter && *counter > 0;
  }
  return true;
}

// Merges one server record into this message. The action groups the writes, and current values are
// read with peek so that the update itself depends on nothing.
void ObservableMessage::updateFromMessageDto(const ulvicore::MessageDto& r, const std::string& sourceUrl) {
  base::rx::action(messageMember("updateFromMessageDto"), [&] {
    setMessageId(keep(r.id, messageId_.peek()));
    setMessageCode(keep(r.messageCode, messageCode_.peek()));
    setSeverity(keep(r.severity, severity_.peek()));
    setTitle(keep(r.title, title_.peek()));
    setContent(keep(r.content, content_.peek()));
    setScope(keep(r.scope, scope_.peek()));
    setScopeEntityType(keep(r.scopeEntityType, scopeEntityType_.peek()));
    setScopeEntityId(keep(r.scopeEntityId, scopeEntityId_.peek()));
    // The fields set to nullopt here and below take nothing from the record and are cleared at
    // each update, so a value set on them elsewhere lasts only until the next one.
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
    // A count carried by the record replaces the local one, including impressions added by
    // incrementImpressionCount since the last update.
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
    // Source and fetch time are overwritten unconditionally: they describe the latest update, not
    // the message.
    setSourceUrl(sourceUrl);
    setLastFetchedAt(localNow());
  });
}

void ObservableMessage::markDismissed() {
  base::rx::action(messageMember("markDismissed"), [&] {
    // The flag is what isActive checks, and updateFromMessageDto does not write it, so a local
    // dismissal outlasts later updates. The time beside it may be replaced by the record's own
    // dismissedAt.
    setIsDismissed(true);
    setDismissedAt(localNow());
  });
}

void ObservableMessage::incrementClickCount() {
  // Counts from the peeked value; the server update does not touch this counter.
  base::rx::action(messageMember("incrementClickCount"), [&] { setClickCount(clickCount_.peek() + 1); });
}

void ObservableMessage::incrementImpressionCount() {
  base::rx::action(messageMember("incrementImpressionCount"), [&] { setImpressionCount(impressionCount_.peek() + 1); });
}

std::string ObservableMessage::toString() const {
  // Prints just the keys of the source map, which keeps the whole transfer objects out of the
  // dump.
  auto keys = [this] {
    std::vector<std::string> k;
    for (const auto& [key, v] : sourceMessage_.peek()) k.push_back(key);
    return debugText(k);
  };
  // Cells are peeked so that dumping a message registers no dependency on them; bestSourceDTO and
  // organizationLabel are read through their accessors.
  return DebugDump()
      .add("messageId", messageId_.peek())
      .add("messageCode", messageCode_.peek())
      .add("severity", severity_.peek())
      .add("title", title_.peek())
      .add("content", content_.peek())
      .add("titleEn", titleEn_.peek())
      .add("titleFr", titleFr_.peek())
      .add("titleNl", titleNl_.peek())
      .add("titleDe", titleDe_.peek())
      .add("contentEn", contentEn_.peek())
      .add("contentFr", contentFr_.peek())
      .add("contentNl", contentNl_.peek())
      .add("contentDe", contentDe_.peek())
      .add("scope", scope_.peek())
      .add("scopeEntityType", scopeEntityType_.peek())
      .add("scopeEntityId", scopeEntityId_.peek())
      .add("recipientType", recipientType_.peek())
      .add("recipientRoleCode", recipientRoleCode_.peek())
      .add("recipientUserIds", recipientUserIds_.peek())
      .add("actionType", actionType_.peek())
      .add("actionData", actionData_.peek())
      .add("dismissOnAction", dismissOnAction_.peek())
      .line("expiresAt", messageDateText(expiresAt_.peek()))
      .line("createdAt", messageDateText(createdAt_.peek()))
      .line("updatedAt", messageDateText(updatedAt_.peek()))
      .add("createdByUserId", createdByUserId_.peek())
      .add("isDismissed", isDismissed_.peek())
      .line("dismissedAt", messageDateText(dismissedAt_.peek()))
      .add("impressionCount", impressionCount_.peek())
      .add("clickCount", clickCount_.peek())
      .add("messageCategory", messageCategory_.peek())
      .add("isDynamic", isDynamic_.peek())
      .add("counterQuery", counterQuery_.peek())
      .add("counterScope", counterScope_.peek())
      .add("counterValue", counterValue_.peek())
      .line("counterLastUpdated", messageDateText(counterLastUpdated_.peek()))
      .add("refreshIntervalMinutes", refreshIntervalMinutes_.peek())
      .add("isResolved", isResolved_.peek())
      .line("resolvedAt", messageDateText(resolvedAt_.peek()))
      .line("effectiveAt", messageDateText(effectiveAt_.peek()))
      .line("firstImpressionAt", messageDateText(firstImpressionAt_.peek()))
      .line("lastImpressionAt", messageDateText(lastImpressionAt_.peek()))
      .line("clickedAt", messageDateText(clickedAt_.peek()))
      .add("sourceUrl", sourceUrl_.peek())
      .line("lastFetchedAt", messageDateText(lastFetchedAt_.peek()))
      .add("unwatchedAlertIds", unwatchedAlertIds_.peek())
      .line("SourceDTO_Message", keys())
      .line("bestSourceDTO", bestSourceDTO() ? "present" : "null")
      .line("organizationLabel", organizationLabel())
      .block();
}

}  // namespace ulvi
