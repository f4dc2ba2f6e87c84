/*
 * Turns typed text, JSON records and partner ids into the state and requests behind the ticketing
 * settings. The picker store keeps a list of chosen partners: hydrate() fills it from ids,
 * select(), remove() and addManualId() change it, and emitChange() reports the result as ids. Its
 * counters tell late answers from current ones, and its coroutines hold the store weakly, so a
 * shared_ptr must own the store before it sends a request. The block's saves go a separate way:
 * saveTicketingSetting() finds the organization's id, sends a body built by ticketingUpdate() and
 * then updates the shared record.
 */
#include "ulvi_common/presentation/features/org_settings/store/odoo_ticketing_store.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <stdexcept>

#include "base/json/json.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/character_count.h"

namespace ulvi::org_settings {

namespace {

// The default looks up the service and the active broker URL at call time, so a broker change is
// picked up by the next request. It yields null while the service is not registered, which the
// callers here test before use.
BrokerClient brokerOrDefault(BrokerClient broker) {
  if (broker) return broker;
  return []() -> std::shared_ptr<ulvi_api::SwaggerUlvicore> {
    auto& locator = di::ServiceLocator::current();
    if (!locator.isRegistered<api::KarvoApiService>()) return nullptr;
    auto apis = locator.get<api::KarvoApiService>();
    return apis->ulvicoreClient(apis->activeBrokerUrl());
  };
}

// Ids 12 and 7 give "12,7"; the comma goes in front of an id once out holds something, so an empty
// list gives an empty string.
std::string joinIds(const PartnerIds& ids) {
  std::string out;
  for (const auto id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
  return out;
}

std::string dayOf(const wire::DateTime& t) { return wire::formatDateTime(t).substr(0, 10); }

}  // namespace

// from_chars skips no spaces and takes no plus sign, so both are removed first: " +42 " gives 42.
// A number that does not fit 64 bits sets error, and for "12.5" end stops at the point, before the
// end of the text, so both give none.
std::optional<std::int64_t> parseInteger(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n\r");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t\n\r") - first + 1);
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> parseManualId(std::string_view text) {
  const auto id = parseInteger(text);
  if (!id || *id <= 0) return std::nullopt;
  return id;
}

// Order counts: {1, 2} and {2, 1} differ, so setInitialIds() resolves a reordered list again.
bool sameIds(const PartnerIds& a, const PartnerIds& b) { return a == b; }

std::string chipLabel(const ulvicore::OdooPartnerSummary& p) {
  const std::string id = std::to_string(p.id.value_or(0));
  return p.name && !p.name->empty() ? *p.name + " (" + id + ")" : "(" + id + ")";
}

std::string partnerTooltip(const ulvicore::OdooPartnerSummary& p) {
  std::vector<std::string> lines;
  const auto add = [&](const char* label, const std::optional<std::string>& v) {
    if (v && !v->empty()) lines.push_back(std::string(label) + *v);
  };
  add("Email: ", p.email);
  add("Parent: ", p.parentName);
  add("City: ", p.city);
  add("VAT: ", p.vat);
  if (p.createDate) lines.push_back("Created: " + dayOf(*p.createDate));
  if (p.active == false) lines.push_back("ARCHIVED");
  lines.push_back("Click to open in Odoo");
  std::string out;
  for (const auto& l : lines) out += (out.empty() ? "" : "\n") + l;
  return out;
}

bool openableUrl(const std::optional<std::string>& url) {
  if (!url) return false;
  std::string lower(*url);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return (lower.starts_with("http://") && lower.size() > 7) || (lower.starts_with("https://") && lower.size() > 8);
}

// ---- the picker ----

std::shared_ptr<OdooPartnerPickerStore> OdooPartnerPickerStore::create(PartnerIds initialIds,
                                                                       std::function<void(const PartnerIds&)> onChanged,
                                                                       BrokerClient broker,
                                                                       base::async::Scheduler* scheduler) {
  // The constructor is private, so make_shared cannot reach it. hydrate() runs afterwards because
  // weak_from_this() gives an empty pointer until a shared_ptr owns the store.
  std::shared_ptr<OdooPartnerPickerStore> store(
      new OdooPartnerPickerStore(std::move(initialIds), std::move(onChanged), std::move(broker), scheduler));
  store->hydrate();
  return store;
}

OdooPartnerPickerStore::OdooPartnerPickerStore(PartnerIds initialIds, std::function<void(const PartnerIds&)> onChanged,
                                               BrokerClient broker, base::async::Scheduler* scheduler)
    : initialIds_(std::move(initialIds)),
      onChanged_(std::move(onChanged)),
      broker_(brokerOrDefault(std::move(broker))),
      scheduler_(scheduler ? scheduler : &base::async::Scheduler::current()) {}

OdooPartnerPickerStore::~OdooPartnerPickerStore() = default;

// After emitChange() the owner's copy of the new ids compares equal here, so the echo causes no
// second request.
void OdooPartnerPickerStore::setInitialIds(PartnerIds ids) {
  if (sameIds(ids, initialIds_)) return;
  initialIds_ = std::move(ids);
  hydrate();
}

bool OdooPartnerPickerStore::isSelected(std::int64_t id) const {
  const auto& s = selected_.get();
  return std::any_of(s.begin(), s.end(), [id](const Partner& p) { return p.id == id; });
}

// Resolves initialIds_ into partners with one request and replaces the selection. The ids and the
// change counter are copied at the start and compared when the answer arrives; a differing value
// means the answer belongs to an older state.
void OdooPartnerPickerStore::hydrate() {
  if (initialIds_.empty()) {
    selected_.set({});
    return;
  }
  auto api = broker_();
  if (!api) {
    errorText_.set(ulvi::tr("common.broker_unavailable"));
    return;
  }
  hydrating_.set(true);
  // State is passed as arguments because they are copied into the coroutine frame, while captures
  // would die with the temporary lambda at the end of this statement, before the answer arrives.
  [](std::weak_ptr<OdooPartnerPickerStore> weak, std::shared_ptr<ulvi_api::SwaggerUlvicore> api, PartnerIds ids,
     int changesAtStart) -> base::async::Task<void> {
    std::optional<std::vector<Partner>> partners;
    std::optional<std::string> error;
    try {
      const auto r = co_await api->adminOdooPartnersGet(joinIds(ids));
      if (!r.isSuccessful() || !r.body)
        error = ulvi::tr("odoo.error.partners") + " (HTTP " + std::to_string(r.statusCode()) + ")";
      else
        partners = *r.body;
    } catch (const std::exception& e) {
      error = ulvi::tr("odoo.error.partners") + ": " + e.what();
    }
    // The store may have been destroyed during the request; nothing of it may be touched before
    // this lock succeeds.
    auto self = weak.lock();
    if (!self) co_return;
    if (error) self->errorText_.set(error);
    // The user changed the selection meanwhile: that change stands (it was saved and resolves again).
    if (partners && self->selectionChanges_ == changesAtStart && ids == self->initialIds_) {
      // Restores the order of ids, whatever the order of the answer: ids 7, 3, 9 answered with 3
      // and 7 give 7, 3. An id without a partner in the answer is left out.
      std::map<std::int64_t, Partner> byId;
      for (auto& p : *partners)
        if (p.id) byId.emplace(*p.id, std::move(p));
      std::vector<Partner> chosen;
      for (const auto id : ids)
        if (auto it = byId.find(id); it != byId.end()) chosen.push_back(it->second);
      self->selected_.set(std::move(chosen));
    }
    self->hydrating_.set(false);
  }(weak_from_this(), std::move(api), initialIds_, selectionChanges_)
                                .detach();
}

void OdooPartnerPickerStore::onSearchChanged(std::string_view text) {
  debounce_.cancel();
  const auto first = text.find_first_not_of(' ');
  const std::string trimmed =
      first == std::string_view::npos ? "" : std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
  // Trimming comes first, so " a " counts as one character and clears the list without a request.
  if (characterCount(trimmed) < 2) {
    ++searches_;  // an answer still on its way no longer counts
    results_.set({});
    searching_.set(false);
    return;
  }
  // Set before the delay, so the busy state also covers the 300 ms wait.
  searching_.set(true);
  std::weak_ptr<OdooPartnerPickerStore> weak = weak_from_this();
  debounce_ = scheduler_->after(kDebounce, [weak, trimmed] {
    if (auto self = weak.lock()) self->runSearch(trimmed);
  });
}

void OdooPartnerPickerStore::runSearch(std::string text) {
  auto api = broker_();
  if (!api) {
    errorText_.set(ulvi::tr("common.broker_unavailable"));
    searching_.set(false);
    return;
  }
  // Numbers the request. If search 4 is still unanswered when search 5 starts, the answer to 4
  // finds searches_ at 5 and is dropped, even if it arrives last.
  const int search = ++searches_;
  ++sent_;
  [](std::weak_ptr<OdooPartnerPickerStore> weak, std::shared_ptr<ulvi_api::SwaggerUlvicore> api, std::string text,
     int search) -> base::async::Task<void> {
    std::optional<std::vector<Partner>> found;
    std::optional<std::string> error;
    try {
      const auto r = co_await api->adminOdooPartnersSearchGet(text);
      if (!r.isSuccessful() || !r.body)
        error = ulvi::tr("odoo.error.search") + " (HTTP " + std::to_string(r.statusCode()) + ")";
      else
        found = *r.body;
    } catch (const std::exception& e) {
      error = std::string("Recherche: ") + e.what();
    }
    auto self = weak.lock();
    if (self) ++self->answers_;
    if (!self || self->searches_ != search) co_return;  // gone, or a newer search follows
    if (error) self->errorText_.set(error);
    if (found) self->results_.set(std::move(*found));
    self->searching_.set(false);
  }(weak_from_this(), std::move(api), std::move(text), search)
                        .detach();
}

// Adds a partner, reports the new ids and ends the search. A partner without an id or already
// chosen changes nothing and is not reported.
void OdooPartnerPickerStore::select(const Partner& partner) {
  if (!partner.id || isSelected(*partner.id)) return;
  // The copy must be made before results_ is emptied below, since partner may refer to an element
  // of results().
  selected_.update([&](auto& s) { s.push_back(partner); });
  debounce_.cancel();
  // An answer still on its way would otherwise fill the list again.
  ++searches_;
  results_.set({});
  searching_.set(false);
  emitChange();
}

void OdooPartnerPickerStore::remove(std::int64_t id) {
  selected_.update([&](auto& s) { std::erase_if(s, [id](const Partner& p) { return p.id == id; }); });
  emitChange();
}

// Raising the counter makes a hydration in progress drop its answer. initialIds_ is set before the
// callback, so an owner that calls setInitialIds() from inside it finds equal ids and starts no
// request.
void OdooPartnerPickerStore::emitChange() {
  ++selectionChanges_;
  PartnerIds ids;
  for (const auto& p : selected_.peek())
    if (p.id) ids.push_back(*p.id);
  // The owner saves these and hands them back; they are what is shown already.
  initialIds_ = ids;
  if (onChanged_) onChanged_(ids);
}

// Looks the id up first, so the selection gets the partner's data and not a bare number. Text that
// is not a positive whole number ends without a request or a message; an HTTP failure and an empty
// answer share the not-found text.
base::async::Task<std::optional<std::string>> OdooPartnerPickerStore::addManualId(std::string text) {
  const auto id = parseManualId(text);
  if (!id) co_return std::nullopt;
  auto api = broker_();
  if (!api) co_return ulvi::tr("common.broker_unavailable");
  std::weak_ptr<OdooPartnerPickerStore> weak = weak_from_this();
  try {
    const auto r = co_await api->adminOdooPartnersGet(std::to_string(*id));
    auto self = weak.lock();
    if (!self) co_return std::nullopt;
    if (r.isSuccessful() && r.body && !r.body->empty()) {
      self->select(r.body->front());
      co_return std::nullopt;
    }
    co_return ulvi::tr("odoo.error.not_found") + ": " + std::to_string(*id);
  } catch (const std::exception& e) {
    co_return ulvi::tr("odoo.error") + ": " + e.what();
  }
}

// ---- the block ----

std::optional<std::string> organizationIdOf(const base::json::Json& organization) {
  if (!organization.is_object()) return std::nullopt;
  // A numeric id such as 17 becomes the text "17" through dumpJson(); null and a missing key count
  // as absent.
  const auto text = [&](const char* key) -> std::optional<std::string> {
    const auto it = organization.find(key);
    if (it == organization.end() || it->is_null()) return std::nullopt;
    return it->is_string() ? it->get<std::string>() : base::json::dumpJson(*it);
  };
  if (auto id = text("id"); id && !id->empty()) return id;
  return text("label");
}

// Fills the label and one more field, leaving the others as constructed. A number under an unknown
// key, or under the partner key, throws instead of giving a body without the setting.
ulvicore::AdminOrganizationUpdateDto ticketingUpdate(const std::string& label, std::string_view key,
                                                     const std::variant<std::int64_t, PartnerIds>& value) {
  ulvicore::AdminOrganizationUpdateDto body{.label = label};
  if (const auto* ids = std::get_if<PartnerIds>(&value)) {
    if (key == kPartnerIdsKey) body.odooTicketingPartnerIds = *ids;
    return body;
  }
  const std::int64_t v = std::get<std::int64_t>(value);
  if (key == "odooTicketingTeamId")
    body.odooTicketingTeamId = v;
  else if (key == "odooTicketingInProgressStageId")
    body.odooTicketingInProgressStageId = v;
  else if (key == "odooTicketingSolvedStageId")
    body.odooTicketingSolvedStageId = v;
  else if (key == "odooTicketingUpdateTemplateId")
    body.odooTicketingUpdateTemplateId = v;
  else if (key == "odooTicketingDelayCreateMinutes")
    body.odooTicketingDelayCreateMinutes = v;
  else if (key == "odooTicketingDelayUpdateMinutes")
    body.odooTicketingDelayUpdateMinutes = v;
  else if (key == "odooTicketingOfflineThresholdMinutes")
    body.odooTicketingOfflineThresholdMinutes = v;
  else
    throw std::invalid_argument("not a ticketing setting: " + std::string(key));
  return body;
}

// Checks the id and the client before the request and writes to the record after it, so a failure
// has nothing to undo. The shared_ptr argument keeps the record alive while the request runs.
base::async::Task<void> saveTicketingSetting(std::shared_ptr<base::json::Json> organization, std::string key,
                                             std::variant<std::int64_t, PartnerIds> value, BrokerClient broker) {
  const auto id = organizationIdOf(*organization);
  if (!id) throw std::runtime_error("Organization ID null");
  auto api = brokerOrDefault(std::move(broker))();
  if (!api) throw std::runtime_error("broker indisponible");
  std::string label;
  if (const auto it = organization->find("label"); it != organization->end() && it->is_string())
    label = it->get<std::string>();
  const auto r =
      co_await api->adminEntitiesEnrichedOrganizationsOrganizationIdPut(*id, ticketingUpdate(label, key, value));
  if (!r.isSuccessful())
    throw std::runtime_error("HTTP " + std::to_string(r.statusCode()) + ": " + r.error.value_or(r.bodyString));
  if (const auto* ids = std::get_if<PartnerIds>(&value))
    (*organization)[key] = *ids;
  else
    (*organization)[key] = std::get<std::int64_t>(value);
}

}  // namespace ulvi::org_settings
