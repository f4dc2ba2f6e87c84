/*
 * Builds an alert from its starting values, compares two alerts, and derives from type, status and
 * moderation result how an alert is listed. Texts that many alerts repeat go through a
 * process-wide set per text type, so the record stores pointers and compares them by address. The
 * derived values are worked out at each call through the observed accessors, which makes a
 * derivation that calls them depend on the alert. Children are alerts too, so the comparison walks
 * down the tree.
 */
#include "ulvi_common/core/models/observables/observable_alert.h"

#include <array>
#include <mutex>
#include <typeinfo>
#include <unordered_set>

#include "ulvi_common/utils/debug_dump.h"

namespace ulvi {

namespace {

constexpr const char* kAlertName = "_ObservableAlert";

// Values held once for the process; a node-based set, so what it hands out never moves.
template <class T>
struct SharedValues {
  // Guards both the lookup and the insert; the pointer handed out is then read without the lock,
  // since elements are not changed or erased.
  std::mutex mutex;  // alerts may be made off the loop
  std::unordered_set<T> values;

  const T* of(T v) {
    std::lock_guard lock(mutex);
    // insert returns the element already there when an equal value exists, so the second "Room 1"
    // gets the address of the first and the new copy is dropped.
    return &*values.insert(std::move(v)).first;
  }
};

template <class T>
SharedValues<T>& sharedValues() {
  // There is one set per T: a std::string and an optional holding the same text have different
  // addresses, and only pointers of the same type are ever compared.
  static auto* values = new SharedValues<T>();  // never destroyed: alerts may outlive static destruction
  return *values;
}

std::string text(const wire::DateTime& v) { return wire::formatDateTime(v); }
std::string text(const std::optional<wire::DateTime>& v) { return v ? text(*v) : std::string("null"); }
std::string text(const std::optional<TwilioList>& v) { return v ? base::json::dumpJson(base::json::Json(*v)) : "null"; }
// Lists the children by id instead of dumping them whole: ids a1 and a2 give "[a1, a2]", an empty
// list "[]", and a null child shows as "null".
std::string text(const std::optional<AlertList>& v) {
  if (!v) return "null";
  std::string ids;
  for (const auto& a : *v) ids += (ids.empty() ? "" : ", ") + (a ? a->id() : std::string("null"));
  return "[" + ids + "]";
}

}  // namespace

std::string toString(AlertStatus s) {
  // Indexed by the enum's numeric value, so the order here must follow the enumerators and a new
  // status needs its name added at the matching place.
  static constexpr std::array<const char*, 8> names = {"sensorOnline",    "sensorDisabled", "sensorOffline",
                                                       "sensorSetup",     "fallAlert",      "bedExit",
                                                       "longTermMissing", "noBedReturn"};
  return std::string("AlertStatus.") + names[static_cast<std::size_t>(s)];
}

// Setting the starting values notifies nobody and leaves changeCount alone; only the revision
// count moves, through the initializer of revision_. The fields not listed here start absent or
// false and are filled by their setters.
ObservableAlert::ObservableAlert(AlertInit init)
    : id_(std::move(init.id)),
      type_(std::move(init.type)),
      roomset_(shared(std::move(init.roomset))),
      roomsetOid_(shared(std::move(init.roomsetOid))),
      room_(shared(std::move(init.room))),
      organizationLabel_(shared(std::move(init.organizationLabel))),
      status_(shared(std::move(init.status))),
      isTest_(init.isTest),
      children_(std::move(init.children)),
      apiType_(init.apiType),
      instanceUrl_(shared(std::move(init.instanceUrl))),
      fallId_(std::move(init.fallId)),
      alertHandlingCreatedAt_(std::move(init.alertHandlingCreatedAt)),
      takenInChargeAt_(std::move(init.takenInChargeAt)),
      handledBy_(std::move(init.handledBy)),
      handledCode_(init.handledCode),
      endedAt_(std::move(init.endedAt)),
      endedBy_(std::move(init.endedBy)),
      snoozedAt_(std::move(init.snoozedAt)),
      snoozedBy_(std::move(init.snoozedBy)),
      moderationResult_(init.moderationResult),
      undated_(init.undated),
      date_(init.date),
      twilioList_(std::move(init.twilioList)),
      atom_(kAlertName) {}

ObservableAlert::~ObservableAlert() = default;

const std::string* ObservableAlert::shared(std::string v) { return sharedValues<std::string>().of(std::move(v)); }

const std::optional<std::string>* ObservableAlert::shared(std::optional<std::string> v) {
  return sharedValues<std::optional<std::string>>().of(std::move(v));
}

// Runs from cheap to costly: identity, kind, stored fields, overridable readers, then the
// children. A field added to the record must be added here as well, or two alerts that differ in
// it would pass as the same.
bool ObservableAlert::holdsSameAs(const ObservableAlert& other) const {
  if (this == &other) return true;
  // The exact kind must match, so an override of sameOwnValues can rely on `other` being of its
  // own class.
  if (typeid(*this) != typeid(other)) return false;
  using base::rx::detail::equalValues;
  // The shared texts are the process's one copy of each value: equal texts have one address.
  const bool fields =
      id_ == other.id_ && type_ == other.type_ && roomset_ == other.roomset_ && roomsetOid_ == other.roomsetOid_ &&
      room_ == other.room_ && organizationLabel_ == other.organizationLabel_ && status_ == other.status_ &&
      isTest_ == other.isTest_ && apiType_ == other.apiType_ && instanceUrl_ == other.instanceUrl_ &&
      fallId_ == other.fallId_ && groupKey_ == other.groupKey_ && clientHiddenAt_ == other.clientHiddenAt_ &&
      clientHiddenBy_ == other.clientHiddenBy_ && alertHandlingCreatedAt_ == other.alertHandlingCreatedAt_ &&
      takenInChargeAt_ == other.takenInChargeAt_ && handledBy_ == other.handledBy_ &&
      handledCode_ == other.handledCode_ && endedAt_ == other.endedAt_ && endedBy_ == other.endedBy_ &&
      snoozedAt_ == other.snoozedAt_ && snoozedBy_ == other.snoozedBy_ &&
      moderationResult_ == other.moderationResult_ && ulvicoreAlertId_ == other.ulvicoreAlertId_ &&
      ulvicoreCaptureId_ == other.ulvicoreCaptureId_ && undated_ == other.undated_ && roomOid_ == other.roomOid_ &&
      coveringAlertId_ == other.coveringAlertId_ && isValidated_ == other.isValidated_;
  // These values are read through the virtual accessors because a derived kind may compute them;
  // comparing the base members would miss such a difference.
  if (!fields || hasVideo() != other.hasVideo() || videoAvailable() != other.videoAvailable() ||
      !equalValues(date(), other.date()) || !equalValues(twilioList(), other.twilioList()) ||
      video() != other.video() || !sameOwnValues(other))
    return false;
  // An absent list and an empty list count as different.
  if (children_.has_value() != other.children_.has_value()) return false;
  if (!children_) return true;
  const auto& mine = *children_;
  const auto& theirs = *other.children_;
  if (mine.size() != theirs.size()) return false;
  // Children are compared by position, so the same children in another order are not the same.
  for (std::size_t i = 0; i < mine.size(); ++i) {
    // Covers a shared child and also two null entries, so past this line at most one side is null.
    if (mine[i] == theirs[i]) continue;
    if (!mine[i] || !theirs[i] || !mine[i]->holdsSameAs(*theirs[i])) return false;
  }
  return true;
}

bool ObservableAlert::isReviewing() const {
  const auto& s = status();
  // An absent status equals neither text, and an absent moderation result counts as false.
  return (s == "Unconfirmed" || s == "UN") && moderationResult().value_or(false);
}

bool ObservableAlert::isListableType() const {
  const auto t = type();
  return t == AlertType::bedExit || t == AlertType::fall || t == AlertType::longTermMissing ||
         t == AlertType::noBedReturn;
}

// Decides by status, where unlisted texts are visible. "UN" or "Unknown" needs a moderation result
// of true: "UN" with none is hidden, "UN" with true is shown. "Unconfirmed" is in neither list and
// is shown whatever the moderation result.
bool ObservableAlert::isVisibleInEventList() const {
  const auto& s = status();
  if (!s) return true;
  if (*s == "FA" || *s == "False Alert" || *s == "HIDDEN" || *s == "PREC" || *s == "RISK") return false;
  if (*s == "UN" || *s == "Unknown") return moderationResult().value_or(false);
  return true;
}

std::string ObservableAlert::getTypeString() const {
  // The switch has no default, so a compiler that checks switches over enums can point out a newly
  // added type; unknown leaves through the common return below.
  switch (type().value()) {
    case AlertType::Value::noBedReturn:
      return "No Bed Return";
    case AlertType::Value::longTermMissing:
      return "Long Term Missing";
    case AlertType::Value::fall:
      return "Fall";
    case AlertType::Value::bedExit:
      return "Bed Exit";
    case AlertType::Value::orientationChange:
      return "Orientation Change";
    case AlertType::Value::unknown:
      break;
  }
  return "Unknown";
}

// Reads through the accessors, so the dump shows what an overriding kind reports, and calling it
// inside a derivation makes that derivation depend on the alert. The free toString is qualified
// with ulvi:: because this member hides it by name.
std::string ObservableAlert::toString() const {
  return DebugDump()
      .line("id", id())
      .add("hasVideo", hasVideo())
      .add("videoAvailable", videoAvailable())
      .line("type", type().toString())
      .line("date", text(date()))
      .line("twilioList", text(twilioList()))
      .line("roomset", roomset())
      .line("roomsetOid", roomsetOid())
      .add("room", room())
      .line("organizationLabel", organizationLabel())
      .add("status", status())
      .add("isTest", isTest())
      .line("children", text(children()))
      .add("apiType", ulvi::toString(apiType()))
      .line("instanceUrl", instanceUrl())
      .add("fallId", fallId())
      .add("groupKey", groupKey())
      .line("clientHiddenAt", text(clientHiddenAt()))
      .add("clientHiddenBy", clientHiddenBy())
      .line("alertHandlingCreatedAt", text(alertHandlingCreatedAt()))
      .line("takenInChargeAt", text(takenInChargeAt()))
      .add("handledBy", handledBy())
      .add("handledCode", handledCode())
      .line("endedAt", text(endedAt()))
      .add("endedBy", endedBy())
      .line("snoozedAt", text(snoozedAt()))
      .add("snoozedBy", snoozedBy())
      .add("moderationResult", moderationResult())
      .add("ulvicoreAlertId", ulvicoreAlertId())
      .add("ulvicoreCaptureId", ulvicoreCaptureId())
      .line("captureId", captureId())
      .line("video", video())
      .add("isReviewing", isReviewing())
      .add("isListableType", isListableType())
      .add("isVisibleInEventList", isVisibleInEventList())
      .block();
}

}  // namespace ulvi
