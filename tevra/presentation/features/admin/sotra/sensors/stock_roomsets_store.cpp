/*
 * Loads an organization's roomsets over HTTP and keeps those whose label passes
 * isStockRoomsetLabel, one map entry per organization label. fetchForOrg reserves the label and
 * raises the loading flag, awaits the request while gathering its outcome in locals, then
 * publishes that outcome in one action. The constructor fills in the services not supplied and
 * watches the fleet's organization list, whose emptying runs clear. The clears counter is how a
 * load still running learns that its result is no longer wanted.
 */
#include "tevra/presentation/features/admin/sotra/sensors/stock_roomsets_store.h"

#include <exception>
#include <utility>

#include "base/net/url.h"
#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "base/rx/observable_map.h"
#include "base/rx/reaction.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/core/models/interfaces/fleet_store_interface.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::sotra {
namespace {

// A query component as forms write it: percent-encoded, a space as "+".
std::string queryComponent(const std::string& value) {
  std::string out = base::net::encodeQueryValue(value);
  // Each hit shrinks from three characters to one, so the search goes on right after the "+":
  // "a%20b%20c" becomes "a+b%20c" with the hit at 1, and the next is found at 3.
  for (auto at = out.find("%20"); at != std::string::npos; at = out.find("%20", at + 1)) out.replace(at, 3, "+");
  return out;
}

}  // namespace

// The cells and the bookkeeping, shared with the loads still running (which may end after a clear).
struct StockRoomsetsStore::Shared {
  base::rx::ObservableMap<std::string, std::vector<StockRoomsetDto>> byOrg{"_StockRoomsetsStore._byOrg"};
  base::rx::Observable<bool> isLoading{false, "_StockRoomsetsStore.isLoading"};
  base::rx::Observable<std::optional<std::string>> error{std::nullopt, "_StockRoomsetsStore.error"};
  // Labels with a request under way. It bars a second request for the same label, and isLoading is
  // worked out from it.
  std::set<std::string> inFlight;
  unsigned clears = 0;  // a load that began before the last clear writes nothing
};

StockRoomsetsStore::StockRoomsetsStore() : StockRoomsetsStore(Services{}) {}

StockRoomsetsStore::StockRoomsetsStore(Services services)
    : services_(std::move(services)), shared_(std::make_shared<Shared>()) {
  // The defaults are functions, so the URLs and the token are read anew at each load, not frozen
  // at construction.
  if (!services_.brokerUrl) {
    services_.brokerUrl = [] {
      return ulvi::AppConfig::read("API_ulvicoreBrokerEu_url", ulvi::defaults::ulvicoreBrokerEuUrl);
    };
  }
  if (!services_.logisticUrl) {
    services_.logisticUrl = [] {
      const auto* edition = ulvi::KarvoApp::currentApp();
      return edition ? edition->API_ulvicoreLogistic_url() : std::string();
    };
  }
  if (!services_.userJwt) {
    services_.userJwt = [](const std::string& baseUrl) -> std::optional<std::string> {
      auto tokens = ulvi::di::ServiceLocator::current().tryGet<ulvi::TokenStore>();
      if (!tokens) return std::nullopt;
      auto jwt = tokens->getUserJWT(baseUrl);
      // An empty token counts as none, which lets fetchForOrg go on to its second URL.
      if (!jwt || jwt->empty()) return std::nullopt;
      return jwt;
    };
  }
  if (!services_.http) services_.http = std::make_shared<ulvi::api::PlainHttpClient>(nullptr);
  if (!services_.fleet) services_.fleet = ulvi::di::ServiceLocator::current().tryGet<ulvi::FleetStoreInterface>();
  if (services_.fleet) {
    // The effect captures this bare, so it must not outlive the store. clearedReaction_ is the
    // last member declared and therefore the first destroyed, while shared_ still exists.
    clearedReaction_ = base::rx::reaction([fleet = services_.fleet] { return fleet->organizationList().empty(); },
                                          [this](bool empty) {
                                            if (empty) clear();
                                          });
  }
}

StockRoomsetsStore::~StockRoomsetsStore() = default;

bool StockRoomsetsStore::isLoading() const { return shared_->isLoading.get(); }
const std::optional<std::string>& StockRoomsetsStore::error() const { return shared_->error.get(); }

std::vector<StockRoomsetDto> StockRoomsetsStore::stockEntriesFor(const std::string& organizationLabel) const {
  // An organization not loaded yet and one loaded without stock units both read as empty here.
  return shared_->byOrg.getOr(organizationLabel, {});
}

// Leaves inFlight and isLoading alone: the running loads still end and take out their own labels.
void StockRoomsetsStore::clear() {
  base::rx::action("_StockRoomsetsStore.clear", [&] {
    shared_->byOrg.clear();
    shared_->error.set(std::nullopt);
  });
  ++shared_->clears;
}

base::async::Task<void> StockRoomsetsStore::fetchForOrg(std::string organizationLabel) {
  // The coroutine holds the shared state itself, and from the co_await on it no longer goes
  // through this, so a load can end after the store is gone.
  auto shared = shared_;
  if (organizationLabel.empty() || shared->inFlight.contains(organizationLabel)) co_return;
  // Read untracked, so a caller inside a reaction does not come to depend on the cache. An empty
  // entry counts as present and is not asked for again until a clear.
  if (base::rx::untracked([&] { return shared->byOrg.contains(organizationLabel); })) co_return;
  // Compared again at the end: a load that starts at 2 and finds 3 drops both its entry and its
  // error.
  const unsigned clears = shared->clears;
  // Reserved before the first suspension, so a call arriving during the request returns early.
  shared->inFlight.insert(organizationLabel);
  base::rx::action("_StockRoomsetsStore.fetchForOrg", [&] {
    shared->isLoading.set(true);
    shared->error.set(std::nullopt);
  });
  // What the answer writes, applied below in one action unless a clear came meanwhile.
  std::optional<std::vector<StockRoomsetDto>> entry;
  std::optional<std::string> error;
  std::string failure;
  try {
    std::string baseUrl = services_.brokerUrl();
    auto jwt = services_.userJwt(baseUrl);
    if (!jwt) {
      // baseUrl is replaced together with the token, so the request goes to the server whose token
      // it carries.
      baseUrl = services_.logisticUrl();
      jwt = baseUrl.empty() ? std::nullopt : services_.userJwt(baseUrl);
    }
    if (!jwt) {
      error = "No UlviCore JWT available";
    } else {
      auto http = services_.http;
      auto sending = http->send(
          "GET", baseUrl + "/roomset/all-for-org?organizationLabel=" + queryComponent(organizationLabel), *jwt);
      auto response = co_await sending;
      if (response.status == 403) {
        // A present but empty list gets cached, whereas an unset entry writes nothing and lets the
        // next call ask again.
        entry.emplace();
      } else if (response.status == 404 || response.status == 405) {
        ulvi::Logger::instance().user("StockRoomsetsStore: /roomset/all-for-org not deployed yet (" +
                                      std::to_string(response.status) + ") — Stock tab stays empty.");
        entry.emplace();
      } else if (response.status >= 200 && response.status <= 299) {
        auto all = parseStockRoomsetsAnswer(response.body);
        if (!all) {
          error = "Unexpected response shape";
        } else {
          entry.emplace();
          for (auto& roomset : *all)
            if (isStockRoomsetLabel(roomset.label)) entry->push_back(std::move(roomset));
        }
      } else {
        error = "HTTP " + std::to_string(response.status);
      }
    }
  } catch (const std::exception& e) {
    failure = e.what();
    error = "Error: " + failure;
  }
  if (!failure.empty())
    ulvi::Logger::instance().userError("StockRoomsetsStore: fetchForOrg(" + organizationLabel + ") failed", failure,
                                       "none");
  // Erased before isLoading is computed: with A and B running, the end of A leaves {B} and the
  // flag stays true; the end of B lowers it. This happens after a clear too.
  shared->inFlight.erase(organizationLabel);
  base::rx::action("_StockRoomsetsStore.fetchForOrg", [&] {
    if (shared->clears == clears) {
      if (entry) shared->byOrg.set(organizationLabel, std::move(*entry));
      if (error) shared->error.set(std::move(error));
    }
    shared->isLoading.set(!shared->inFlight.empty());
  });
}

void registerStockRoomsetsStore(ulvi::di::ServiceLocator& locator) {
  // The constructor's locator lookups take place when this factory runs, not at registration.
  locator.registerLazySingletonIfAbsent<StockRoomsetsStore>([] { return std::make_shared<StockRoomsetsStore>(); });
}

}  // namespace tevra::admin::sotra
