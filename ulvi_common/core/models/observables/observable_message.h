/*
 * Gives each plain value of a message an Observable cell of its own, read through an inline getter
 * and, except for the language variants of title and content, written through an inline setter.
 * The server records themselves sit beside these cells in a source map, and two Computed cells
 * derive the chosen record and the organization label. A whole record comes in through
 * updateFromMessageDto, while a setter changes one cell and leaves related cells as they are.
 * Expiry and activity are plain methods instead of cells, because both depend on the clock.
 */
#pragma once

// One organization message of the core server, holding one record's values in its own fields. Dismissal
// and click counts are local to this client and survive later updates from the server.

#include <cstdint>
#include <optional>
#include <string>

#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/core/models/observables/source_map.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/message.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {

// A new object keeps "no value" apart from "empty value": optional cells start at nullopt, the ids
// and the source URL at empty text, numbers at 0 and flags at false. Before any update title() is
// nullopt while messageId() is "", so test the first with has_value() and the second with empty().
class ObservableMessage {
 public:
  // The two Computed cells have no initializer in this header, unlike the Observable cells, so
  // what they compute is set up by the constructor, outside this header.
  ObservableMessage();
  // Declared here and defined elsewhere, so that files including this header do not each generate
  // the destruction of several dozen cells.
  ~ObservableMessage();
  // Declaring the copy members also keeps the compiler from adding move members, so an object
  // stays at the address where it was built. Code that must pass one on has to use a reference or
  // a pointer.
  ObservableMessage(const ObservableMessage&) = delete;
  ObservableMessage& operator=(const ObservableMessage&) = delete;

  // The getters for the plain cells hand out a reference instead of a copy. Take a copy of the
  // value if it must stay the same across a later set on that cell.
  const std::string& messageId() const { return messageId_.get(); }
  // Setters take their argument by value and move it on, so a caller giving up a temporary or a
  // moved string pays for no extra copy. For the numeric and bool setters the move is an ordinary
  // copy.
  void setMessageId(std::string v) { messageId_.set(std::move(v)); }
  const std::string& messageCode() const { return messageCode_.get(); }
  void setMessageCode(std::string v) { messageCode_.set(std::move(v)); }
  const std::int64_t& severity() const { return severity_.get(); }
  void setSeverity(std::int64_t v) { severity_.set(std::move(v)); }
  const std::optional<std::string>& title() const { return title_.get(); }
  void setTitle(std::optional<std::string> v) { title_.set(std::move(v)); }
  const std::optional<std::string>& content() const { return content_.get(); }
  void setContent(std::optional<std::string> v) { content_.set(std::move(v)); }
  // The four title and four content variants have getters but no setters, so outside code cannot
  // change them one by one. Only the class itself can write these cells.
  const std::optional<std::string>& titleEn() const { return titleEn_.get(); }
  const std::optional<std::string>& titleFr() const { return titleFr_.get(); }
  const std::optional<std::string>& titleNl() const { return titleNl_.get(); }
  const std::optional<std::string>& titleDe() const { return titleDe_.get(); }
  const std::optional<std::string>& contentEn() const { return contentEn_.get(); }
  const std::optional<std::string>& contentFr() const { return contentFr_.get(); }
  const std::optional<std::string>& contentNl() const { return contentNl_.get(); }
  const std::optional<std::string>& contentDe() const { return contentDe_.get(); }
  const std::optional<std::string>& scope() const { return scope_.get(); }
  void setScope(std::optional<std::string> v) { scope_.set(std::move(v)); }
  const std::optional<std::string>& scopeEntityType() const { return scopeEntityType_.get(); }
  void setScopeEntityType(std::optional<std::string> v) { scopeEntityType_.set(std::move(v)); }
  const std::optional<std::string>& scopeEntityId() const { return scopeEntityId_.get(); }
  void setScopeEntityId(std::optional<std::string> v) { scopeEntityId_.set(std::move(v)); }
  const std::optional<std::string>& recipientType() const { return recipientType_.get(); }
  void setRecipientType(std::optional<std::string> v) { recipientType_.set(std::move(v)); }
  // An absent code and a code of 0 are different values here, so check has_value() and not the
  // number's truth.
  const std::optional<std::int64_t>& recipientRoleCode() const { return recipientRoleCode_.get(); }
  void setRecipientRoleCode(std::optional<std::int64_t> v) { recipientRoleCode_.set(std::move(v)); }
  // The ids are held as one piece of text and not as a list. A caller that needs single ids has to
  // take the text apart, and setRecipientUserIds replaces the whole text.
  const std::optional<std::string>& recipientUserIds() const { return recipientUserIds_.get(); }
  void setRecipientUserIds(std::optional<std::string> v) { recipientUserIds_.set(std::move(v)); }
  const std::optional<std::string>& actionType() const { return actionType_.get(); }
  void setActionType(std::optional<std::string> v) { actionType_.set(std::move(v)); }
  const std::optional<std::string>& actionData() const { return actionData_.get(); }
  void setActionData(std::optional<std::string> v) { actionData_.set(std::move(v)); }
  const bool& dismissOnAction() const { return dismissOnAction_.get(); }
  void setDismissOnAction(bool v) { dismissOnAction_.set(std::move(v)); }
  const std::optional<wire::DateTime>& expiresAt() const { return expiresAt_.get(); }
  void setExpiresAt(std::optional<wire::DateTime> v) { expiresAt_.set(std::move(v)); }
  const std::optional<wire::DateTime>& createdAt() const { return createdAt_.get(); }
  void setCreatedAt(std::optional<wire::DateTime> v) { createdAt_.set(std::move(v)); }
  const std::optional<wire::DateTime>& updatedAt() const { return updatedAt_.get(); }
  void setUpdatedAt(std::optional<wire::DateTime> v) { updatedAt_.set(std::move(v)); }
  const std::optional<std::string>& createdByUserId() const { return createdByUserId_.get(); }
  void setCreatedByUserId(std::optional<std::string> v) { createdByUserId_.set(std::move(v)); }
  // The flag and dismissedAt are two independent cells. setIsDismissed(true) alone leaves
  // dismissedAt at its old value, nullopt on a new object, so a caller using the raw setters has
  // to write both.
  const bool& isDismissed() const { return isDismissed_.get(); }
  void setIsDismissed(bool v) { isDismissed_.set(std::move(v)); }
  const std::optional<wire::DateTime>& dismissedAt() const { return dismissedAt_.get(); }
  void setDismissedAt(std::optional<wire::DateTime> v) { dismissedAt_.set(std::move(v)); }
  // This count, firstImpressionAt and lastImpressionAt are three separate cells.
  // setImpressionCount stores exactly the number given, with no addition and no change to either
  // time; clickCount and clickedAt are separate in the same way.
  const std::int64_t& impressionCount() const { return impressionCount_.get(); }
  void setImpressionCount(std::int64_t v) { impressionCount_.set(std::move(v)); }
  const std::int64_t& clickCount() const { return clickCount_.get(); }
  void setClickCount(std::int64_t v) { clickCount_.set(std::move(v)); }
  const std::optional<std::string>& messageCategory() const { return messageCategory_.get(); }
  void setMessageCategory(std::optional<std::string> v) { messageCategory_.set(std::move(v)); }
  const bool& isDynamic() const { return isDynamic_.get(); }
  void setIsDynamic(bool v) { isDynamic_.set(std::move(v)); }
  const std::optional<std::string>& counterQuery() const { return counterQuery_.get(); }
  void setCounterQuery(std::optional<std::string> v) { counterQuery_.set(std::move(v)); }
  const std::optional<std::string>& counterScope() const { return counterScope_.get(); }
  void setCounterScope(std::optional<std::string> v) { counterScope_.set(std::move(v)); }
  // nullopt means that no count is held, which differs from a count of 0. Reading it with
  // value_or(0) merges the two cases.
  const std::optional<std::int64_t>& counterValue() const { return counterValue_.get(); }
  void setCounterValue(std::optional<std::int64_t> v) { counterValue_.set(std::move(v)); }
  const std::optional<wire::DateTime>& counterLastUpdated() const { return counterLastUpdated_.get(); }
  void setCounterLastUpdated(std::optional<wire::DateTime> v) { counterLastUpdated_.set(std::move(v)); }
  // Held in whole minutes, as the name of the cell says; nullopt means that no interval is set and
  // is not the same as an interval of 0.
  const std::optional<std::int64_t>& refreshIntervalMinutes() const { return refreshIntervalMinutes_.get(); }
  void setRefreshIntervalMinutes(std::optional<std::int64_t> v) { refreshIntervalMinutes_.set(std::move(v)); }
  // Like the dismissal pair, isResolved and resolvedAt are written separately: clearing the flag
  // through its setter does not clear the time.
  const bool& isResolved() const { return isResolved_.get(); }
  void setIsResolved(bool v) { isResolved_.set(std::move(v)); }
  const std::optional<wire::DateTime>& resolvedAt() const { return resolvedAt_.get(); }
  void setResolvedAt(std::optional<wire::DateTime> v) { resolvedAt_.set(std::move(v)); }
  const std::optional<wire::DateTime>& effectiveAt() const { return effectiveAt_.get(); }
  void setEffectiveAt(std::optional<wire::DateTime> v) { effectiveAt_.set(std::move(v)); }
  const std::optional<wire::DateTime>& firstImpressionAt() const { return firstImpressionAt_.get(); }
  void setFirstImpressionAt(std::optional<wire::DateTime> v) { firstImpressionAt_.set(std::move(v)); }
  const std::optional<wire::DateTime>& lastImpressionAt() const { return lastImpressionAt_.get(); }
  void setLastImpressionAt(std::optional<wire::DateTime> v) { lastImpressionAt_.set(std::move(v)); }
  const std::optional<wire::DateTime>& clickedAt() const { return clickedAt_.get(); }
  void setClickedAt(std::optional<wire::DateTime> v) { clickedAt_.set(std::move(v)); }
  // Not optional, unlike the other descriptive texts, so empty text is what a reader gets until a
  // URL has been set.
  const std::string& sourceUrl() const { return sourceUrl_.get(); }
  void setSourceUrl(std::string v) { sourceUrl_.set(std::move(v)); }
  const std::optional<wire::DateTime>& lastFetchedAt() const { return lastFetchedAt_.get(); }
  void setLastFetchedAt(std::optional<wire::DateTime> v) { lastFetchedAt_.set(std::move(v)); }
  // Changed in place, never replaced.
  base::rx::ObservableList<std::string>& unwatchedAlertIds() { return unwatchedAlertIds_; }
  // Through a const message the list can only be read; adding or removing ids needs the overload
  // above, which hands out the live list and not a copy.
  const base::rx::ObservableList<std::string>& unwatchedAlertIds() const { return unwatchedAlertIds_; }
  // Hands out the live map, so a change made through this reference changes the input of
  // bestSourceDTO. The plain cells such as title_ store their own values and are not computed from
  // the map.
  SourceMap<ulvicore::MessageDto>& SourceDTO_Message() { return sourceMessage_; }
  const SourceMap<ulvicore::MessageDto>& SourceDTO_Message() const { return sourceMessage_; }

  // ---- derived values ----
  // The first record of SourceDTO_Message.
  std::optional<ulvicore::MessageDto> bestSourceDTO() const { return bestSourceDTO_.get(); }
  // The scope's entity id for an organization-wide message, else empty text.
  std::string organizationLabel() const { return organizationLabel_.get(); }
  // Past its expiry (instants compared); the current time is not observable, so read it afresh.
  bool isExpired() const;
  // Not dismissed, not expired and, for a counter message, counting more than zero.
  bool isActive() const;

  // ---- actions ("_ObservableMessage.<name>") ----
  // Takes the server's values; the dismissal and the click count stay as they are, and a value the record
  // lacks keeps the current one.
  void updateFromMessageDto(const ulvicore::MessageDto& record, const std::string& sourceUrl);
  // The three actions below take no arguments, so the caller supplies neither a time nor a new
  // count; the setters above are the way to store a particular value.
  void markDismissed();
  void incrementClickCount();
  void incrementImpressionCount();

  std::string toString() const;

 private:
  // The second initializer is the cell's name, made of the "_ObservableMessage." prefix and the
  // name of its getter. Keep the two in step when renaming, because the compiler does not check
  // this text.
  base::rx::Observable<std::string> messageId_{std::string(), "_ObservableMessage.messageId"};
  base::rx::Observable<std::string> messageCode_{std::string(), "_ObservableMessage.messageCode"};
  // Starts at 0 and is not optional, so a message whose severity was not set reads the same as one
  // whose severity was set to 0.
  base::rx::Observable<std::int64_t> severity_{0, "_ObservableMessage.severity"};
  base::rx::Observable<std::optional<std::string>> title_{std::nullopt, "_ObservableMessage.title"};
  base::rx::Observable<std::optional<std::string>> content_{std::nullopt, "_ObservableMessage.content"};
  base::rx::Observable<std::optional<std::string>> titleEn_{std::nullopt, "_ObservableMessage.titleEn"};
  base::rx::Observable<std::optional<std::string>> titleFr_{std::nullopt, "_ObservableMessage.titleFr"};
  base::rx::Observable<std::optional<std::string>> titleNl_{std::nullopt, "_ObservableMessage.titleNl"};
  base::rx::Observable<std::optional<std::string>> titleDe_{std::nullopt, "_ObservableMessage.titleDe"};
  base::rx::Observable<std::optional<std::string>> contentEn_{std::nullopt, "_ObservableMessage.contentEn"};
  base::rx::Observable<std::optional<std::string>> contentFr_{std::nullopt, "_ObservableMessage.contentFr"};
  base::rx::Observable<std::optional<std::string>> contentNl_{std::nullopt, "_ObservableMessage.contentNl"};
  base::rx::Observable<std::optional<std::string>> contentDe_{std::nullopt, "_ObservableMessage.contentDe"};
  base::rx::Observable<std::optional<std::string>> scope_{std::nullopt, "_ObservableMessage.scope"};
  base::rx::Observable<std::optional<std::string>> scopeEntityType_{std::nullopt, "_ObservableMessage.scopeEntityType"};
  base::rx::Observable<std::optional<std::string>> scopeEntityId_{std::nullopt, "_ObservableMessage.scopeEntityId"};
  base::rx::Observable<std::optional<std::string>> recipientType_{std::nullopt, "_ObservableMessage.recipientType"};
  base::rx::Observable<std::optional<std::int64_t>> recipientRoleCode_{std::nullopt,
                                                                       "_ObservableMessage.recipientRoleCode"};
  base::rx::Observable<std::optional<std::string>> recipientUserIds_{std::nullopt,
                                                                     "_ObservableMessage.recipientUserIds"};
  base::rx::Observable<std::optional<std::string>> actionType_{std::nullopt, "_ObservableMessage.actionType"};
  base::rx::Observable<std::optional<std::string>> actionData_{std::nullopt, "_ObservableMessage.actionData"};
  base::rx::Observable<bool> dismissOnAction_{false, "_ObservableMessage.dismissOnAction"};
  base::rx::Observable<std::optional<wire::DateTime>> expiresAt_{std::nullopt, "_ObservableMessage.expiresAt"};
  base::rx::Observable<std::optional<wire::DateTime>> createdAt_{std::nullopt, "_ObservableMessage.createdAt"};
  base::rx::Observable<std::optional<wire::DateTime>> updatedAt_{std::nullopt, "_ObservableMessage.updatedAt"};
  base::rx::Observable<std::optional<std::string>> createdByUserId_{std::nullopt, "_ObservableMessage.createdByUserId"};
  // Starts false with dismissedAt_ at nullopt, so a new object begins as a message that has not
  // been dismissed.
  base::rx::Observable<bool> isDismissed_{false, "_ObservableMessage.isDismissed"};
  base::rx::Observable<std::optional<wire::DateTime>> dismissedAt_{std::nullopt, "_ObservableMessage.dismissedAt"};
  base::rx::Observable<std::int64_t> impressionCount_{0, "_ObservableMessage.impressionCount"};
  base::rx::Observable<std::int64_t> clickCount_{0, "_ObservableMessage.clickCount"};
  base::rx::Observable<std::optional<std::string>> messageCategory_{std::nullopt, "_ObservableMessage.messageCategory"};
  base::rx::Observable<bool> isDynamic_{false, "_ObservableMessage.isDynamic"};
  base::rx::Observable<std::optional<std::string>> counterQuery_{std::nullopt, "_ObservableMessage.counterQuery"};
  base::rx::Observable<std::optional<std::string>> counterScope_{std::nullopt, "_ObservableMessage.counterScope"};
  base::rx::Observable<std::optional<std::int64_t>> counterValue_{std::nullopt, "_ObservableMessage.counterValue"};
  base::rx::Observable<std::optional<wire::DateTime>> counterLastUpdated_{std::nullopt,
                                                                          "_ObservableMessage.counterLastUpdated"};
  base::rx::Observable<std::optional<std::int64_t>> refreshIntervalMinutes_{
      std::nullopt, "_ObservableMessage.refreshIntervalMinutes"};
  base::rx::Observable<bool> isResolved_{false, "_ObservableMessage.isResolved"};
  base::rx::Observable<std::optional<wire::DateTime>> resolvedAt_{std::nullopt, "_ObservableMessage.resolvedAt"};
  base::rx::Observable<std::optional<wire::DateTime>> effectiveAt_{std::nullopt, "_ObservableMessage.effectiveAt"};
  base::rx::Observable<std::optional<wire::DateTime>> firstImpressionAt_{std::nullopt,
                                                                         "_ObservableMessage.firstImpressionAt"};
  base::rx::Observable<std::optional<wire::DateTime>> lastImpressionAt_{std::nullopt,
                                                                        "_ObservableMessage.lastImpressionAt"};
  base::rx::Observable<std::optional<wire::DateTime>> clickedAt_{std::nullopt, "_ObservableMessage.clickedAt"};
  base::rx::Observable<std::string> sourceUrl_{std::string(), "_ObservableMessage.sourceUrl"};
  base::rx::Observable<std::optional<wire::DateTime>> lastFetchedAt_{std::nullopt, "_ObservableMessage.lastFetchedAt"};
  // The list and the source map take only a name, because both start empty instead of with an
  // initial value.
  base::rx::ObservableList<std::string> unwatchedAlertIds_{"_ObservableMessage.unwatchedAlertIds"};
  SourceMap<ulvicore::MessageDto> sourceMessage_{"_ObservableMessage.SourceDTO_Message"};

  // Declared after the cells and the source map on purpose of lifetime: members are built in this
  // order and destroyed in reverse, so the Computed cells go first, while everything they may read
  // still exists. Keep new Computed cells below their inputs.
  base::rx::Computed<std::optional<ulvicore::MessageDto>> bestSourceDTO_;
  base::rx::Computed<std::string> organizationLabel_;
};

}  // namespace ulvi
