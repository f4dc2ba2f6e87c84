/*
 * Fills an invitation from a server's JSON map and derives whether it is expired or still active.
 * The update runs as one action over all cells, reading the keys in a fixed order with fallbacks
 * for the alternative names. Texts, numbers, flags and room sets fall back to defaults when their
 * key is missing, whereas dates keep their current value.
 */
#include "ulvi_common/core/models/observables/observable_invitation.h"

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/json_fields.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/utils/debug_dump.h"

namespace ulvi {

namespace {

std::string invitationDateText(const std::optional<wire::DateTime>& d) { return d ? wire::formatDateTime(*d) : "null"; }

// A date key: a text is parsed (absent when unreadable); anything else, or no key, keeps `current`.
std::optional<wire::DateTime> dateOr(const base::json::Json& map, const std::string& key,
                                     const std::optional<wire::DateTime>& current) {
  const auto* v = presentValue(map, key);
  // An explicit null also lands here, so it does not clear a date; a text that cannot be parsed
  // does.
  if (!v || !v->is_string()) return current;
  return wire::parseDateTime(v->get<std::string>());
}

}  // namespace

// Out of line: inline, every file that makes or drops one would compile the destruction of all its cells.
ObservableInvitation::~ObservableInvitation() = default;

// isActive reads isExpired, which reads expiresAt: an invitation without an expiry never expires
// and stays active until it is used.
ObservableInvitation::ObservableInvitation()
    : isExpired_([this] { return expiresAt_.get() && isPast(*expiresAt_.get()); }, "_ObservableInvitation.isExpired"),
      isActive_([this] { return !isUsed_.get() && !isExpired_.get(); }, "_ObservableInvitation.isActive") {}

void ObservableInvitation::updateFromApi(const base::json::Json& map, const std::string& apiSource) {
  base::rx::action("_ObservableInvitation.updateFromApi", [&] {
    auto text = jsonText(map, "oid");
    // A present "oid" wins even when it is empty, and "id" is then not read at all.
    setId(text ? *text : jsonText(map, "id").value_or(std::string()));
    setCreatorUserOid(jsonText(map, "creatorUserOid").value_or(std::string()));
    setEmail(jsonText(map, "email").value_or(std::string()));
    setTargetOrganizationLabel(jsonText(map, "targetOrganizationLabel").value_or(std::string()));
    setTargetRole(jsonInt(map, "targetRole").value_or(0));

    if (const auto* rs = presentValue(map, "targetRoomsets")) {
      if (rs->is_array()) {
        std::vector<std::string> list;
        // Elements that are not texts are kept in JSON form: ["A", 7] becomes "A" and "7".
        for (const auto& e : *rs) list.push_back(asText(e));
        setTargetRoomsets(std::move(list));
      } else if (rs->is_string()) {
        setTargetRoomsets({rs->get<std::string>()});
      }  // any other value keeps the list
    } else {
      // A missing or null key empties the list, unlike a value of an unexpected type.
      setTargetRoomsets({});
    }

    text = jsonText(map, "targetLanguage");
    setTargetLanguage(text ? *text : jsonText(map, "preferredLanguage").value_or(std::string("en")));
    // peek reads the current value without registering a dependency on the cell.
    setCreatedAt(dateOr(map, "createdAt", createdAt_.peek()));
    setExpiresAt(dateOr(map, "expiresAt", expiresAt_.peek()));
    setIsUsed(jsonBool(map, "isUsed").value_or(false));
    setUsedAt(dateOr(map, "usedAt", usedAt_.peek()));
    setApiSource(apiSource);
  });
}

std::string ObservableInvitation::toString() const {
  // The stored cells are peeked, but isExpired and isActive go through their tracked readers.
  return DebugDump()
      .add("id", id_.peek())
      .add("creatorUserOid", creatorUserOid_.peek())
      .add("email", email_.peek())
      .add("targetOrganizationLabel", targetOrganizationLabel_.peek())
      .add("targetRole", targetRole_.peek())
      .add("targetRoomsets", targetRoomsets_.peek())
      .add("targetLanguage", targetLanguage_.peek())
      .add("createdAt", invitationDateText(createdAt_.peek()))
      .add("expiresAt", invitationDateText(expiresAt_.peek()))
      .add("isUsed", isUsed_.peek())
      .add("usedAt", invitationDateText(usedAt_.peek()))
      .add("apiSource", apiSource_.peek())
      .add("isExpired", isExpired())
      .add("isActive", isActive())
      .text();
}

}  // namespace ulvi
