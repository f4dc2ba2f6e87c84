#include "ulvi_common/core/models/observables/observable_invitation.h"

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/json_fields.h"
#include "ulvi_common/core/models/observables/model_time.h"

namespace ulvi {

namespace {

std::string dateText(const std::optional<wire::DateTime>& d) { return d ? wire::formatDateTime(*d) : "null"; }

// A date key: a text is parsed (absent when unreadable); anything else, or no key, keeps `current`.
std::optional<wire::DateTime> dateOr(const base::json::Json& map, const std::string& key,
                                     const std::optional<wire::DateTime>& current) {
  const auto* v = presentValue(map, key);
  if (!v || !v->is_string()) return current;
  return wire::parseDateTime(v->get<std::string>());
}

}  // namespace

ObservableInvitation::ObservableInvitation()
    : isExpired_([this] { return expiresAt_.get() && isPast(*expiresAt_.get()); }, "_ObservableInvitation.isExpired"),
      isActive_([this] { return !isUsed_.get() && !isExpired_.get(); }, "_ObservableInvitation.isActive") {}

void ObservableInvitation::updateFromApi(const base::json::Json& map, const std::string& apiSource) {
  base::rx::action("_ObservableInvitation.updateFromApi", [&] {
    auto text = jsonText(map, "oid");
    setId(text ? *text : jsonText(map, "id").value_or(std::string()));
    setCreatorUserOid(jsonText(map, "creatorUserOid").value_or(std::string()));
    setEmail(jsonText(map, "email").value_or(std::string()));
    setTargetOrganizationLabel(jsonText(map, "targetOrganizationLabel").value_or(std::string()));
    setTargetRole(jsonInt(map, "targetRole").value_or(0));

    if (const auto* rs = presentValue(map, "targetRoomsets")) {
      if (rs->is_array()) {
        std::vector<std::string> list;
        for (const auto& e : *rs) list.push_back(asText(e));
        setTargetRoomsets(std::move(list));
      } else if (rs->is_string()) {
        setTargetRoomsets({rs->get<std::string>()});
      }  // any other value keeps the list
    } else {
      setTargetRoomsets({});
    }

    text = jsonText(map, "targetLanguage");
    setTargetLanguage(text ? *text : jsonText(map, "preferredLanguage").value_or(std::string("en")));
    setCreatedAt(dateOr(map, "createdAt", createdAt_.peek()));
    setExpiresAt(dateOr(map, "expiresAt", expiresAt_.peek()));
    setIsUsed(jsonBool(map, "isUsed").value_or(false));
    setUsedAt(dateOr(map, "usedAt", usedAt_.peek()));
    setApiSource(apiSource);
  });
}

std::string ObservableInvitation::toString() const {
  std::string rooms;
  for (const auto& r : targetRoomsets_.peek()) rooms += (rooms.empty() ? "" : ", ") + r;
  const std::string lines[] = {
      "id: " + id_.peek(),
      "creatorUserOid: " + creatorUserOid_.peek(),
      "email: " + email_.peek(),
      "targetOrganizationLabel: " + targetOrganizationLabel_.peek(),
      "targetRole: " + std::to_string(targetRole_.peek()),
      "targetRoomsets: [" + rooms + "]",
      "targetLanguage: " + targetLanguage_.peek(),
      "createdAt: " + dateText(createdAt_.peek()),
      "expiresAt: " + dateText(expiresAt_.peek()),
      std::string("isUsed: ") + (isUsed_.peek() ? "true" : "false"),
      "usedAt: " + dateText(usedAt_.peek()),
      "apiSource: " + apiSource_.peek(),
      std::string("isExpired: ") + (isExpired() ? "true" : "false"),
      std::string("isActive: ") + (isActive() ? "true" : "false"),
  };
  std::string out;
  for (const auto& l : lines) out += (out.empty() ? "" : ",\n") + l;
  return out;
}

}  // namespace ulvi
