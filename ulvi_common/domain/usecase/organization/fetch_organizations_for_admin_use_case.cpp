/*
 * Queries up to three servers together and merges two organization lists into one, using the third
 * answer only for display names. Each request runs in its own tracking task, which stores the
 * answer in a local slot and updates a shared progress table; a timer re-emits that table while
 * requests are pending. Once all tasks have ended, each answer is turned into summaries and the
 * merge settles labels known to both lists. An unusable answer counts as an empty contribution, so
 * the later steps need no special case for it.
 */
#include "ulvi_common/domain/usecase/organization/fetch_organizations_for_admin_use_case.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "base/async/combinators.h"
#include "base/async/scheduler.h"
#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/store/auth/interfaces/api_clients_interface.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

namespace {

using base::json::Json;
constexpr const char* kPrefix = "FetchOrganizationsForAdminUseCase: ";
constexpr base::async::Millis kProgressPeriod{250};

void logUser(const std::string& message) { Logger::instance().user(kPrefix + message); }
void logError(const std::string& message, LogError error = {}) {
  Logger::instance().userError(kPrefix + message, std::move(error));
}

// The per-server progress table; every emit hands the observer copies.
class Progress {
 public:
  // The clock starts at construction and is shared by all entries, so "elapsedMs" counts from the
  // start of the whole fetch. The scheduler is held by reference and must outlive this object.
  Progress(base::async::Scheduler& scheduler, FetchOrganizationsForAdminUseCase::StatusCallback callback)
      : scheduler_(scheduler), start_(scheduler.now()), callback_(std::move(callback)) {}

  // The returned index stays valid because entries are never removed or reordered; the order of
  // the calls is the order the observer sees.
  std::size_t add(std::string name, std::string url) {
    entries_.push_back(
        Json{{"name", std::move(name)}, {"url", std::move(url)}, {"status", "waiting"}, {"elapsedMs", 0}});
    return entries_.size() - 1;
  }

  // Freezes the entry's time, since `emit` advances waiting entries only: a server done at 400 ms
  // keeps 400 while a waiting one shows 500 at the next tick.
  void finish(std::size_t index, bool ready) {
    entries_[index]["status"] = ready ? "ready" : "error";
    entries_[index]["elapsedMs"] = elapsedMs();
    emit();
  }

  // Does nothing without an observer. Otherwise waiting entries get one common elapsed time before
  // the copy is handed out.
  void emit() {
    if (!callback_) return;
    const std::int64_t elapsed = elapsedMs();
    for (auto& entry : entries_)
      if (entry["status"] == "waiting") entry["elapsedMs"] = elapsed;
    try {
      callback_(std::vector<Json>(entries_));
    } catch (const std::exception& e) {
      // The observer is a screen's; its failure must not cost the list.
      logError("progress observer threw", e);
    }
  }

  bool hasObserver() const { return static_cast<bool>(callback_); }

 private:
  std::int64_t elapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(scheduler_.now() - start_).count();
  }

  base::async::Scheduler& scheduler_;
  base::async::TimePoint start_;
  FetchOrganizationsForAdminUseCase::StatusCallback callback_;
  std::vector<Json> entries_;
};

// One server's request: its entry ends "ready" or "error" when the answer (or failure) comes, and the answer
// is kept for the merge; a failure keeps none.
template <class Answer>
base::async::Task<void> track(Progress* progress, std::size_t index, std::string name,
                              base::async::Task<rest::Response<Answer>> request,
                              std::optional<rest::Response<Answer>>* answer) {
  // Standard exceptions end here, so a server that fails still completes its task normally and
  // cannot spoil the common wait for the others.
  try {
    auto response = co_await std::move(request);
    // Read before the response is moved away. A response with an error status is kept as well, so
    // its status can be logged later; only an exception leaves the slot empty.
    const bool ready = response.isSuccessful();
    *answer = std::move(response);
    progress->finish(index, ready);
  } catch (const std::exception& e) {
    logError(name + " threw", e);
    progress->finish(index, false);
  }
}

// A member that is missing, null or of another type gives nothing: `{"label": 5}` has no text
// label.
std::optional<std::string> textMember(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// An empty text is blank too, as the search then finds nothing.
bool isBlank(const std::string& text) { return text.find_first_not_of(" \t\n\v\f\r") == std::string::npos; }

// Label to logistic partner name.
std::map<std::string, std::string> displayNames(
    const std::optional<rest::Response<ulvicore::ULVIResponseIEnumerableOrganizationName>>& answer) {
  std::map<std::string, std::string> names;
  // An empty slot means that there was no logistic client or that the request threw, which `track`
  // has already logged, so nothing is logged again.
  if (!answer) return names;
  if (!answer->isSuccessful() || !answer->body) {
    logUser("logistic /organization/list unavailable (status=" + std::to_string(answer->statusCode()) +
            ") — openapi displayNames will fall back to labels");
    return names;
  }
  for (const auto& organization : answer->body->data) {
    // Without a usable name the label gets no entry, and the open API organization is later listed
    // without a display name.
    if (!organization.organizationLabel || !organization.erpPartnerName || isBlank(*organization.erpPartnerName))
      continue;
    // As received, spaces included; a later entry of the same label wins.
    names[*organization.organizationLabel] = *organization.erpPartnerName;
  }
  return names;
}

std::vector<OrganizationSummary> brokerSummaries(const std::optional<rest::Response<Json>>& answer) {
  std::vector<OrganizationSummary> out;
  // An empty slot returns silently: either the broker was not asked or its failure is already in
  // the log.
  if (!answer) return out;
  if (!answer->isSuccessful() || !answer->body) {
    logError("broker request failed (status=" + std::to_string(answer->statusCode()) + ")");
    return out;
  }
  // The list may arrive as a JSON array or as a string holding one, so `[{"label":"A"}]` and its
  // quoted form give the same entries. Other shapes are logged and contribute nothing.
  Json list;
  const Json& body = *answer->body;
  if (body.is_array()) {
    list = body;
  } else if (body.is_string()) {
    auto parsed = base::json::tryParseJsonLenient(body.get<std::string>());
    if (!parsed || !parsed->is_array()) {
      logError("broker body string is not JSON list");
      return out;
    }
    list = std::move(*parsed);
  } else {
    logError(std::string("broker") + " unexpected body type " + body.type_name());
    return out;
  }
  for (const auto& element : list) {
    if (!element.is_object()) continue;
    auto label = textMember(element, "label");
    if (!label) {
      // One bad entry must not cost the administrator the whole list.
      logUser("broker organization without a label skipped");
      continue;
    }
    // The fallback "unknown" matters for the merge: an entry without a source gives way to an open
    // API entry of the same label, as only "ulvicore" takes precedence.
    OrganizationSummary summary{*label, textMember(element, "displayName"),
                                textMember(element, "source").value_or("unknown"),
                                textMember(element, "onboardingPhase")};
    // A display name equal to the label adds nothing, so it is dropped: label "North" with name
    // "North" is kept as label alone.
    if (summary.displayName == summary.label) summary.displayName.reset();
    out.push_back(std::move(summary));
  }
  return out;
}

std::vector<OrganizationSummary> openapiSummaries(
    const std::optional<rest::Response<openapi::ReportOrganizationsWithStatsGet$Response>>& answer,
    const std::map<std::string, std::string>& names) {
  std::vector<OrganizationSummary> out;
  if (!answer) return out;
  if (!answer->isSuccessful() || !answer->body) {
    logError("openapi /report/organizations-with-stats failed (status=" + std::to_string(answer->statusCode()) + ")");
    return out;
  }
  // A successful answer may still hold a null list, so this needs its own check before the loop
  // dereferences it.
  if (!answer->body->data) {
    logError("openapi body has no data list (got null)");
    return out;
  }
  for (const auto& item : *answer->body->data) {
    if (!item.organizationLabel || item.organizationLabel->empty()) {
      logUser("openapi organization without a label skipped");
      continue;
    }
    // Matched on the exact label, case and spaces included. These entries carry no onboarding
    // phase.
    const auto name = names.find(*item.organizationLabel);
    out.push_back(OrganizationSummary{*item.organizationLabel,
                                      name == names.end() ? std::nullopt : std::optional<std::string>(name->second),
                                      "openapi", std::nullopt});
  }
  return out;
}

// Example: broker A (source "ulvicore"), B and C (source "unknown"), open API A, B and D. The
// result is A and C from the broker, then B and D from the open API. Duplicates within one list
// are not removed.
std::vector<OrganizationSummary> merge(const std::vector<OrganizationSummary>& broker,
                                       const std::vector<OrganizationSummary>& open) {
  // The pointers refer to elements of `broker`, which is not changed while they are in use. When
  // the broker repeats a label, its last entry decides whether the open API's one is left out.
  std::map<std::string, const OrganizationSummary*> brokerByLabel;
  for (const auto& summary : broker) brokerByLabel[summary.label] = &summary;
  std::set<std::string> openLabels;
  for (const auto& summary : open) openLabels.insert(summary.label);

  std::vector<OrganizationSummary> result;
  for (const auto& summary : broker)
    if (summary.source == "ulvicore" || !openLabels.contains(summary.label)) result.push_back(summary);
  for (const auto& summary : open) {
    const auto held = brokerByLabel.find(summary.label);
    if (held != brokerByLabel.end() && held->second->source == "ulvicore") continue;
    result.push_back(summary);
  }
  return result;
}

}  // namespace

FetchOrganizationsForAdminUseCase::FetchOrganizationsForAdminUseCase(std::shared_ptr<ApiClientsInterface> clients,
                                                                     Options options)
    : clients_(std::move(clients)), options_(std::move(options)) {}

base::async::Task<std::vector<OrganizationSummary>> FetchOrganizationsForAdminUseCase::execute(
    StatusCallback onStatusUpdate) {
  try {
    // The callback in the options replaces the default keys when it is set.
    const SourceKeys keys = options_.serverKeys ? options_.serverKeys() : SourceKeys::current();
    std::shared_ptr<ulvi_api::SwaggerUlvicore> broker;
    std::shared_ptr<ulvi_api::Swagger> open;
    std::shared_ptr<ulvi_api::SwaggerUlvicore> logistic;
    // Without client access all three stay null and the empty list is returned below. The local
    // shared pointers keep the clients alive while their requests are pending.
    if (clients_) {
      if (keys.broker) broker = clients_->ulvicoreClient(*keys.broker);
      open = clients_->openapi();
      logistic = clients_->logistic();
    }
    if (!broker && !open) {
      logUser("neither broker nor openapi available");
      co_return std::vector<OrganizationSummary>{};
    }

    auto& scheduler = base::async::Scheduler::current();
    Progress progress(scheduler, std::move(onStatusUpdate));
    // Each index is set under the same client test that later guards its use, so the dereferences
    // below never meet an empty optional.
    std::optional<std::size_t> logisticEntry, brokerEntry, openEntry;
    if (logistic) logisticEntry = progress.add("ULVICore Logistic", keys.logistic.value_or(""));
    if (broker) brokerEntry = progress.add("ULVICore Broker", keys.broker.value_or(""));
    if (open) openEntry = progress.add("OpenAPI", keys.openapi.value_or(""));
    // Emitted before the requests are created, so the first table the observer gets shows each
    // server as waiting.
    progress.emit();
    base::async::TimerHandle ticks;
    // The timer's function refers to the local `progress`, so it must not run once this coroutine
    // has ended. Without an observer no timer is started.
    if (progress.hasObserver()) ticks = scheduler.every(kProgressPeriod, [&progress] { progress.emit(); });

    // The tasks write into these slots through pointers. They are declared before `requests` so
    // that they are destroyed after the tasks.
    std::optional<rest::Response<Json>> brokerAnswer;
    std::optional<rest::Response<openapi::ReportOrganizationsWithStatsGet$Response>> openAnswer;
    std::optional<rest::Response<ulvicore::ULVIResponseIEnumerableOrganizationName>> logisticAnswer;
    std::vector<base::async::Task<void>> requests;
    if (broker)
      requests.push_back(
          track(&progress, *brokerEntry, "ULVICore Broker", broker->adminReportOrganizationsGet(), &brokerAnswer));
    if (open)
      requests.push_back(track(&progress, *openEntry, "OpenAPI", open->reportOrganizationsWithStatsGet(), &openAnswer));
    if (logistic)
      requests.push_back(
          track(&progress, *logisticEntry, "ULVICore Logistic", logistic->organizationListGet(), &logisticAnswer));
    co_await base::async::whenAll(std::move(requests));
    // Nothing is waiting any more; each `finish` has already emitted its final state.
    ticks.cancel();

    // The names must be ready first, because the open API summaries take their display names from
    // them.
    const auto names = displayNames(logisticAnswer);
    const auto fromBroker = brokerSummaries(brokerAnswer);
    const auto fromOpen = openapiSummaries(openAnswer, names);
    auto result = merge(fromBroker, fromOpen);
    logUser(std::to_string(result.size()) + " orgs (broker=" + std::to_string(fromBroker.size()) +
            ", openapi=" + std::to_string(fromOpen.size()) + ", " + std::to_string(names.size()) +
            " logistic erpPartnerName enrichments applied to openapi)");
    co_return result;
  } catch (const std::exception& e) {
    // A failure outside the tracked requests, such as in obtaining the keys or clients, is logged
    // here and falls through to the empty list.
    logError("error", e);
  }
  co_return std::vector<OrganizationSummary>{};
}

}  // namespace ulvi::usecase
