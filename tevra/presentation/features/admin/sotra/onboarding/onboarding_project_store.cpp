/*
 * Keeps a cache of onboarding projects by label in a Shared block and exchanges them with the
 * broker over GET and PUT. A read hands back what is cached, starting a fetch when there is
 * nothing yet or the last read failed; bus events lead to the same fetch. An object answered to a
 * fetch or a save goes into the cache first and then into the matching organization record. The
 * bookkeeping in Shared settles which answer may write when requests for one label overlap. Both
 * coroutines hold their own reference to Shared, so a request still running can finish after the
 * store is gone.
 */
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_project_store.h"

#include <exception>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "base/async/broadcast.h"
#include "base/json/json.h"
#include "base/net/url.h"
#include "base/rx/batch.h"
#include "base/rx/observable_set.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/api/syncer/sse/onboarding_project_event_bus.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/core/models/interfaces/fleet_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/onboarding_project.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::sotra {

// The cells and the bookkeeping, shared with the requests still running.
struct OnboardingProjectStore::Shared {
  Services services;
  base::rx::ObservableMap<std::string, OnboardingProject> projects{"_OnboardingProjectStore.projectsByOrgLabel"};
  base::rx::ObservableSet<std::string> fetched{"_OnboardingProjectStore.fetched"};
  // Labels whose last read got no usable answer; the next read asks again.
  base::rx::ObservableSet<std::string> failed{"_OnboardingProjectStore.failed"};
  // A label stays here for the whole run of fetch, repeat rounds included, not just for one
  // request.
  std::set<std::string> inFlight;
  std::set<std::string> fetchAgain;             // an event came while the label's fetch ran
  std::map<std::string, unsigned> savesDone{};  // per label: saves that wrote the cache
  base::async::Subscription events;

  void put(const std::string& label, OnboardingProject project) {
    base::rx::action("_OnboardingProjectStore._put", [&] { projects.set(label, std::move(project)); });
  }

  void markFetched(const std::string& label) {
    base::rx::action("_OnboardingProjectStore._put", [&] { fetched.add(label); });
  }

  void markRead(const std::string& label, bool ok) {
    base::rx::action("_OnboardingProjectStore._markRead", [&] {
      if (ok)
        failed.erase(label);
      else
        failed.add(label);
    });
  }

  // The organization record shows the project at once. Built from what the tolerant reader made of the
  // answer, so a camelCase answer gives the same record as a PascalCase one.
  void pushOrgOverride(const std::string& label, const OnboardingProject& project) {
    try {
      // Without a supplied fleet store the locator is asked at each push, so one registered after
      // this store was built is still found.
      auto fleet =
          services.fleet ? services.fleet : ulvi::di::ServiceLocator::current().tryGet<ulvi::FleetStoreInterface>();
      std::shared_ptr<ulvi::ObservableOrganization> org;
      // The search runs on a copy of the list, read untracked so that looking for the record does
      // not make the caller depend on the organization list. The first record with the label wins.
      if (fleet)
        for (const auto& o : base::rx::untracked([&] { return fleet->organizationList().toVector(); }))
          if (o && o->organizationLabel() == label) {
            org = o;
            break;
          }
      // Thrown only to reach the handler below: a missing organization is logged like any other
      // failure, and the cache entry written before the push stays valid.
      if (!org) throw std::runtime_error("org not found");
      org->setOnboardingProjectOverride(project.toDto());
    } catch (const std::exception& e) {
      ulvi::Logger::instance().userError("OnboardingProjectStore._pushOrgOverride failed", e.what());
    }
  }
};

OnboardingProjectStore::OnboardingProjectStore() : OnboardingProjectStore(Services{}) {}

OnboardingProjectStore::OnboardingProjectStore(Services services) : shared_(std::make_shared<Shared>()) {
  // The defaults for the URL and the token are functions that ask the locator at each call, so
  // every request uses the broker and token of that moment.
  if (!services.brokerUrl) {
    services.brokerUrl = [] {
      auto api = ulvi::di::ServiceLocator::current().tryGet<ulvi::api::KarvoApiService>();
      return api ? api->activeBrokerUrl()
                 : ulvi::AppConfig::read("API_ulvicoreBrokerEu_url", std::string(ulvi::defaults::ulvicoreBrokerEuUrl));
    };
  }
  if (!services.userJwt) {
    services.userJwt = [](const std::string& baseUrl) -> std::optional<std::string> {
      auto tokens = ulvi::di::ServiceLocator::current().tryGet<ulvi::TokenStore>();
      if (!tokens) return std::nullopt;
      auto jwt = tokens->getUserJWT(baseUrl);
      if (!jwt || jwt->empty()) return std::nullopt;
      return jwt;
    };
  }
  if (!services.http) services.http = std::make_shared<ulvi::api::PlainHttpClient>(nullptr);
  if (!services.events) {
    // Unlike the URL and the token, the bus is looked up once, here. It has to be registered
    // before the store is built for events to arrive.
    auto& locator = ulvi::di::ServiceLocator::current();
    if (locator.isRegistered<ulvi::sse::OnboardingProjectEventBus>())
      services.events = locator.get<ulvi::sse::OnboardingProjectEventBus>();
  }
  // The services must be in place before listening starts, because an event leads straight to
  // fetch, which calls them.
  shared_->services = std::move(services);
  if (auto bus = shared_->services.events) {
    try {
      // The subscription is stored in Shared, so a strong reference in its callback would form a
      // cycle and keep Shared alive for good.
      std::weak_ptr<Shared> weak = shared_;
      shared_->events = bus->stream().listen([this, weak](const ulvi::sse::OnboardingProjectEvent& event) {
        if (event.organizationLabel.empty() || weak.expired()) return;
        fetch(event.organizationLabel).detach();  // failures are logged inside
      });
    } catch (const std::exception&) {
      // Without the events the cache is refreshed by saves only.
    }
  }
}

// A running request can keep Shared, and with it the subscription, alive longer than the store.
// The callback calls fetch through `this`, so it has to be cut off here and not left to the
// release of Shared.
OnboardingProjectStore::~OnboardingProjectStore() { shared_->events.cancel(); }

const base::rx::ObservableMap<std::string, OnboardingProject>& OnboardingProjectStore::projectsByOrgLabel() const {
  return shared_->projects;
}

std::optional<OnboardingProject> OnboardingProjectStore::project(const std::string& organizationLabel) const {
  return shared_->projects.lookup(organizationLabel);
}

bool OnboardingProjectStore::isFetched(const std::string& organizationLabel) const {
  return shared_->fetched.contains(organizationLabel);
}

bool OnboardingProjectStore::readFailed(const std::string& organizationLabel) const {
  return shared_->failed.contains(organizationLabel);
}

OnboardingProject OnboardingProjectStore::getOrFetch(const std::string& organizationLabel) {
  if (auto cached = base::rx::untracked([&] { return shared_->projects.lookup(organizationLabel); })) {
    shared_->projects.get(organizationLabel);  // the caller follows the entry
    // A read that failed is not the last word: this read asks again (one request at a time).
    const bool retry = base::rx::untracked([&] { return shared_->failed.contains(organizationLabel); });
    // The in-flight test matters: calling fetch during a running one would mark the label for
    // another round and so cause an extra GET, although a read brings no news of a change.
    if (retry && !shared_->inFlight.contains(organizationLabel)) fetch(organizationLabel).detach();
    return *cached;
  }
  auto fallback = OnboardingProject::defaultFor(organizationLabel);
  // The default is stored before the request begins, so an answer can replace it but not be
  // overwritten by it. It also makes the next read find an entry and not start a second fetch. The
  // label is not marked fetched, which is how isFetched tells the default from an answer.
  shared_->put(organizationLabel, fallback);
  fetch(organizationLabel).detach();
  return fallback;
}

// Runs one or more GET rounds for the label. The label is taken by value because the coroutine may
// outlive the caller's string.
base::async::Task<void> OnboardingProjectStore::fetch(std::string organizationLabel) {
  auto shared = shared_;
  if (shared->inFlight.contains(organizationLabel)) {
    shared->fetchAgain.insert(organizationLabel);
    co_return;
  }
  shared->inFlight.insert(organizationLabel);
  for (bool again = true; again;) {
    // Cleared before the request goes out, so an event arriving while it runs sets the mark again
    // and gets its own round. Clearing it afterwards would lose that event. Several events during
    // one round add up to a single further round.
    shared->fetchAgain.erase(organizationLabel);
    // Taken anew in each round. If the count is 2 here and a save finishes during the GET, it is 3
    // when the answer comes, and that answer is dropped. The next round starts from 3 and may
    // write again.
    const unsigned savesBefore = shared->savesDone[organizationLabel];
    bool ok = false;
    try {
      const std::string baseUrl = shared->services.brokerUrl();
      auto jwt = shared->services.userJwt(baseUrl);
      // A supplied userJwt may return an empty token, which only the default one filters out, so
      // both cases are tested.
      if (!jwt || jwt->empty()) {
        ulvi::Logger::instance().userError("OnboardingProjectStore.fetch: no JWT for " + baseUrl);
      } else {
        auto http = shared->services.http;
        auto sending = http->send(
            "GET", baseUrl + "/api/onboarding-project/" + base::net::encodePathSegment(organizationLabel), *jwt);
        auto response = co_await sending;
        // Must come before the range test, since 204 also lies within 200 to 299 and its empty
        // body would be taken for an unreadable answer. The cached value is left as it is.
        if (response.status == 204) {
          ok = true;
          shared->markFetched(organizationLabel);
        } else if (response.status < 200 || response.status > 299) {
          ulvi::Logger::instance().userError("OnboardingProjectStore.fetch HTTP " + std::to_string(response.status));
        } else {
          const auto decoded = base::json::parseJsonLenient(response.body);
          // Set from the answer alone, before the save count is compared: a GET overtaken by a
          // save was still a successful read and must not mark the label as failed.
          ok = decoded.is_object();
          if (!ok) ulvi::Logger::instance().userError("OnboardingProjectStore.fetch: unreadable answer");
          if (ok && shared->savesDone[organizationLabel] == savesBefore) {
            auto project = OnboardingProject::fromJson(decoded);
            // The project is written before the fetched mark, so the mark does not appear while
            // the old value is still in place.
            base::rx::action("_OnboardingProjectStore.fetch", [&] {
              shared->put(organizationLabel, project);
              shared->fetched.add(organizationLabel);
            });
            shared->pushOrgOverride(organizationLabel, project);
          }
        }
      }
    } catch (const std::exception& e) {
      ulvi::Logger::instance().userError("OnboardingProjectStore.fetch failed", e.what());
    }
    // Reached on every outcome handled above, caught exceptions included. With several rounds the
    // last one decides what readFailed says.
    shared->markRead(organizationLabel, ok);
    // There is no co_await between this test and the removal from inFlight, so an event handled on
    // the same thread cannot fall between them and be missed.
    again = shared->fetchAgain.contains(organizationLabel);
  }
  shared->inFlight.erase(organizationLabel);
}

// Sends the project and caches the server's version of it, not the one passed in. The cache is
// untouched until the answer arrives, so a failed save has nothing to roll back.
base::async::Task<bool> OnboardingProjectStore::save(OnboardingProject project) {
  auto shared = shared_;
  const std::string label = project.organizationLabel;
  try {
    const std::string baseUrl = shared->services.brokerUrl();
    auto jwt = shared->services.userJwt(baseUrl);
    if (!jwt || jwt->empty()) {
      ulvi::Logger::instance().userError("OnboardingProjectStore.save: no JWT for " + baseUrl);
      co_return false;
    }
    auto http = shared->services.http;
    auto sending = http->send("PUT", baseUrl + "/api/onboarding-project/" + base::net::encodePathSegment(label), *jwt,
                              base::json::dumpJson(project.toPutBody()));
    auto response = co_await sending;
    if (response.status < 200 || response.status > 299) {
      ulvi::Logger::instance().userError("OnboardingProjectStore.save HTTP " + std::to_string(response.status));
      co_return false;
    }
    const auto decoded = base::json::parseJsonLenient(response.body);
    // A success status whose body is not an object still answers true, but leaves the cache and
    // the save count alone, so a fetch running meanwhile may still write its answer.
    if (decoded.is_object()) {
      auto saved = OnboardingProject::fromJson(decoded);
      // Raised in the same stretch as the cache write, with no suspension between them, so a fetch
      // that resumes later sees both or neither.
      ++shared->savesDone[label];
      base::rx::action("_OnboardingProjectStore.save", [&] {
        shared->put(label, saved);
        shared->fetched.add(label);
      });
      shared->pushOrgOverride(label, saved);
    }
    co_return true;
  } catch (const std::exception& e) {
    ulvi::Logger::instance().userError("OnboardingProjectStore.save failed", e.what());
  }
  co_return false;
}

void registerOnboardingProjectStore(ulvi::di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<OnboardingProjectStore>(
      [] { return std::make_shared<OnboardingProjectStore>(); });
}

}  // namespace tevra::admin::sotra
