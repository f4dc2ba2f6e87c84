#pragma once

// The Odoo ticketing settings of an organization without widgets: the partner picker's state (partners
// resolved from their ids, a search 300 ms after typing pauses, the selection reported as ids) and the block's
// one-field saves into the organization record its owner fetched. Requests go to the broker's core-server
// client. Late answers are dropped: a search older than the latest, and a hydration once the user changed the
// selection meanwhile (that change is saved and resolves again).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "base/rx/observable.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/onboarding_project.h"

namespace ulvi::ulvi_api {
class SwaggerUlvicore;
}

namespace ulvi::org_settings {

using PartnerIds = std::vector<std::int64_t>;

// A whole decimal number with an optional sign, spaces around it ignored; none for anything else ("12.5", "").
std::optional<std::int64_t> parseInteger(std::string_view text);
// A manual partner id: a whole number above 0.
std::optional<std::int64_t> parseManualId(std::string_view text);
// Same length and the same id at each position.
bool sameIds(const PartnerIds& a, const PartnerIds& b);
// "<name> (<id>)"; a partner without a name shows its id alone.
std::string chipLabel(const ulvicore::OdooPartnerSummary& partner);
// The chip's tooltip lines (e-mail, parent, city, VAT, creation date, "ARCHIVED"), then "Click to open in Odoo".
std::string partnerTooltip(const ulvicore::OdooPartnerSummary& partner);
// Only http and https URLs are opened.
bool openableUrl(const std::optional<std::string>& url);

// The broker's client. Default (when empty): KarvoApiService's client under the broker base URL.
using BrokerClient = std::function<std::shared_ptr<ulvi_api::SwaggerUlvicore>()>;

class OdooPartnerPickerStore : public std::enable_shared_from_this<OdooPartnerPickerStore> {
 public:
  static constexpr base::async::Millis kDebounce{300};
  using Partner = ulvicore::OdooPartnerSummary;

  static std::shared_ptr<OdooPartnerPickerStore> create(PartnerIds initialIds,
                                                        std::function<void(const PartnerIds&)> onChanged,
                                                        BrokerClient broker = {},
                                                        base::async::Scheduler* scheduler = nullptr);
  ~OdooPartnerPickerStore();

  // The owner's ids again; resolved anew only when they differ.
  void setInitialIds(PartnerIds ids);
  // The search field's text.
  void onSearchChanged(std::string_view text);
  void select(const Partner& partner);
  void remove(std::int64_t id);
  // A partner typed by id; the snack-bar text when it cannot be added, none otherwise.
  base::async::Task<std::optional<std::string>> addManualId(std::string text);

  // Tracked reads.
  const std::vector<Partner>& selected() const { return selected_.get(); }
  const std::vector<Partner>& results() const { return results_.get(); }
  bool searching() const { return searching_.get(); }
  bool hydrating() const { return hydrating_.get(); }
  const std::optional<std::string>& errorText() const { return errorText_.get(); }
  bool isSelected(std::int64_t id) const;
  // Searches sent so far, and their answers received (applied or dropped).
  int searchesSent() const { return sent_; }
  int searchAnswers() const { return answers_; }

 private:
  OdooPartnerPickerStore(PartnerIds initialIds, std::function<void(const PartnerIds&)> onChanged, BrokerClient broker,
                         base::async::Scheduler* scheduler);
  void hydrate();
  void runSearch(std::string text);
  void emitChange();

  PartnerIds initialIds_;
  std::function<void(const PartnerIds&)> onChanged_;
  BrokerClient broker_;
  base::async::Scheduler* scheduler_;
  base::async::TimerHandle debounce_;
  int searches_ = 0;  // the latest search's number; an answer of another is dropped
  int sent_ = 0;
  int answers_ = 0;
  int selectionChanges_ = 0;
  base::rx::Observable<std::vector<Partner>> selected_{{}, "OdooPartnerPicker.selected"};
  base::rx::Observable<std::vector<Partner>> results_{{}, "OdooPartnerPicker.results"};
  base::rx::Observable<bool> searching_{false, "OdooPartnerPicker.searching"};
  base::rx::Observable<bool> hydrating_{false, "OdooPartnerPicker.hydrating"};
  base::rx::Observable<std::optional<std::string>> errorText_{std::nullopt, "OdooPartnerPicker.errorText"};
};

// The ticketing keys of the block, in the order shown.
inline constexpr std::string_view kPartnerIdsKey = "odooTicketingPartnerIds";

// The organization id of the PUT path: "id" when its text is not empty, else "label"; none when neither.
std::optional<std::string> organizationIdOf(const base::json::Json& organization);
// The body holding the label and the one setting `key` (a ticketing key).
ulvicore::AdminOrganizationUpdateDto ticketingUpdate(const std::string& label, std::string_view key,
                                                     const std::variant<std::int64_t, PartnerIds>& value);
// Saves one setting with PUT /admin/entities/enriched/organizations/{id}; on a 2xx answer the value goes into
// `organization` under `key`. Throws with the failure's text ("Organization ID null", "broker indisponible",
// "HTTP <status>: <body>") and leaves `organization` as it was.
base::async::Task<void> saveTicketingSetting(std::shared_ptr<base::json::Json> organization, std::string key,
                                             std::variant<std::int64_t, PartnerIds> value, BrokerClient broker = {});

}  // namespace ulvi::org_settings
