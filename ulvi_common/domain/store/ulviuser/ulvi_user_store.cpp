/*
 * Holds the user and invitation lists, merges received batches into them by identifier, and
 * derives the active, expired and used invitations from them. Batches come in through the FromSP
 * methods; refreshInvitations fetches from the API clients one after another and feeds the same
 * invitation merge, while refresh delegates to the user sync use case. Merges work on a copy and
 * publish it with one replaceAll inside an action, so readers see the finished list. Replaced
 * users are released over later scheduler turns to keep the merge short.
 */
#include "ulvi_common/domain/store/ulviuser/ulvi_user_store.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/async/scheduler.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/user/force_user_sync_use_case_interface.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

// The unsigned char parameter matters: std::tolower is undefined for negative values, which bytes
// of non-ASCII text can be where char is signed.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The locator is asked when the returned function is called, not when it is made, so a store can
// be built before its collaborators are registered.
template <class T>
std::function<std::shared_ptr<T>()> fromLocator() {
  return [] { return di::ServiceLocator::current().get<T>(); };
}

}  // namespace

ULVIUserStore::ULVIUserStore(ULVIUserStoreServices services)
    : services_(std::move(services)),
      activeInvitations_(
          [this] {
            // An invitation whose address already belongs to a listed user is no longer active,
            // whatever the case of its letters. Users with an absent or empty address are left
            // out, so they cannot hide an invitation.
            std::set<std::string> userEmails;
            for (const auto& user : users_)
              if (auto email = user->email(); email && !email->empty()) userEmails.insert(lower(*email));
            std::vector<InvitationPtr> out;
            for (const auto& invitation : invitations_)
              if (invitation->isActive() && !userEmails.contains(lower(invitation->email()))) out.push_back(invitation);
            return out;
          },
          "_ULVIUserStore.activeInvitations"),
      expiredInvitations_(
          [this] {
            std::vector<InvitationPtr> out;
            for (const auto& invitation : invitations_)
              if (invitation->isExpired()) out.push_back(invitation);
            return out;
          },
          "_ULVIUserStore.expiredInvitations"),
      usedInvitations_(
          [this] {
            std::vector<InvitationPtr> out;
            for (const auto& invitation : invitations_)
              if (invitation->isUsed()) out.push_back(invitation);
            return out;
          },
          "_ULVIUserStore.usedInvitations") {
  // Functions passed in are kept and only the empty ones are filled, so a caller can replace a
  // single collaborator.
  if (!services_.session) services_.session = fromLocator<UserStoreInterface>();
  if (!services_.fleet) services_.fleet = fromLocator<CurrentOrganizationInterface>();
  if (!services_.apiService) services_.apiService = fromLocator<api::KarvoApiService>();
  if (!services_.forceUserSync) services_.forceUserSync = fromLocator<ForceUserSyncUseCaseInterface>();
}

void ULVIUserStore::setIsLoading(bool value) {
  base::rx::action("_ULVIUserStore.setIsLoading", [&] { isLoading_.set(value); });
}

void ULVIUserStore::setLoadingProgress(double value) {
  base::rx::action("_ULVIUserStore.setLoadingProgress", [&] { loadingProgress_.set(value); });
}

void ULVIUserStore::setError(std::optional<std::string> value) {
  base::rx::action("_ULVIUserStore.setError", [&] { error_.set(std::move(value)); });
}

// One action covers all five changes, so an observer does not meet cleared users beside the
// previous organization's invitations.
void ULVIUserStore::SwitchContext() {
  base::rx::action("_ULVIUserStore.SwitchContext", [&] {
    users_.clear();
    invitations_.clear();
    isLoading_.set(false);
    loadingProgress_.set(0.0);
    error_.set(std::nullopt);
  });
}

// Replaces the whole list: held invitations missing from the batch disappear, unlike in
// updateRecentInvitationsFromSP.
void ULVIUserStore::updateInvitationsFromSP(std::vector<InvitationPtr> incoming) {
  base::rx::action("_ULVIUserStore.updateInvitationsFromSP", [&] { invitations_.replaceAll(std::move(incoming)); });
}

// Merges by id and keeps positions: held 1, 2 with incoming 2, 3 gives 1, the new 2, 3. Held
// invitations missing from the batch stay.
void ULVIUserStore::updateRecentInvitationsFromSP(std::vector<InvitationPtr> incoming) {
  base::rx::action("_ULVIUserStore.updateRecentInvitationsFromSP", [&] {
    std::vector<InvitationPtr> working = invitations_.peek();
    for (auto& invitation : incoming) {
      // The search covers invitations appended earlier in this loop, so when a batch repeats an id
      // the later one wins and no second entry appears.
      auto it = std::find_if(working.begin(), working.end(),
                             [&](const InvitationPtr& held) { return held->id() == invitation->id(); });
      if (it != working.end())
        *it = std::move(invitation);
      else
        working.push_back(std::move(invitation));
    }
    invitations_.replaceAll(std::move(working));
  });
}

namespace {

// The positions of a working list by one identifier, each key's positions in ascending order, so that the
// first held user with it is its front. Kept beside the list while a merge replaces and appends.
class PositionsByKey {
 public:
  std::optional<std::size_t> first(const std::optional<std::string>& key) const {
    if (!key) return std::nullopt;
    auto it = positions_.find(*key);
    // A key can be present with no positions, because remove leaves its emptied list in the map.
    if (it == positions_.end() || it->second.empty()) return std::nullopt;
    return it->second.front();
  }
  void add(const std::optional<std::string>& key, std::size_t at) {
    if (!key) return;
    auto& list = positions_[*key];
    // Inserted in order rather than appended, since a replacement can bring a key to a lower
    // position than those it already has: adding 3 to 2, 5 gives 2, 3, 5. Both first and remove
    // rely on this order.
    list.insert(std::lower_bound(list.begin(), list.end(), at), at);
  }
  void remove(const std::optional<std::string>& key, std::size_t at) {
    if (!key) return;
    auto it = positions_.find(*key);
    if (it == positions_.end()) return;
    auto& list = it->second;
    // Does nothing when the position is not recorded under the key.
    if (auto p = std::lower_bound(list.begin(), list.end(), at); p != list.end() && *p == at) list.erase(p);
  }

 private:
  std::unordered_map<std::string, std::vector<std::size_t>> positions_;
};

// Hands the records to the scheduler and returns; a record is destroyed there only if nobody else
// still holds it. With nothing to release, no scheduler is needed.
void letGoLater(std::vector<std::shared_ptr<void>> records) {
  records.erase(std::remove(records.begin(), records.end(), nullptr), records.end());
  if (records.empty()) return;
  // A slice a turn: 5,000 users' cells and reports let go at once are several milliseconds of one turn.
  constexpr std::size_t kPerTurn = 1000;
  auto& scheduler = base::async::Scheduler::current();
  scheduler
      .post([records = std::move(records)]() mutable {
        // Drops the last 1,000 and passes the rest on to another turn: 2,500 records shrink to
        // 1,500, then 500, then 0, and the call with the empty list ends the chain.
        const std::size_t keep = records.size() > kPerTurn ? records.size() - kPerTurn : 0;
        records.resize(keep);
        letGoLater(std::move(records));
      })
      .detach();
}

}  // namespace

void ULVIUserStore::letGoLater(std::vector<UserPtr> users) {
  // The qualification is needed because the member function hides the free one of the same name.
  // Converting to shared_ptr<void> keeps the original deleter, so users are still destroyed as
  // users.
  ulvi::letGoLater(
      std::vector<std::shared_ptr<void>>(std::make_move_iterator(users.begin()), std::make_move_iterator(users.end())));
}

void ULVIUserStore::updateRecentUsersFromSP(std::vector<UserPtr> incoming) {
  // The users replaced are let go on later turns, not in the merge's.
  std::vector<UserPtr> replaced;
  base::rx::action("_ULVIUserStore.updateRecentUsersFromSP", [&] {
    std::vector<UserPtr> working = users_.peek();
    // Which report is best is the same for every user of the list: read once, not once per user.
    const bool migrated = ObservableUlviUser::currentOrganizationIsMigrated();
    // Each user's identifiers read once, from its report: comparing every incoming user with every held one
    // through the computed cells made 25 million copies of optional texts at 5,000 users.
    std::vector<UserIdentity> keys;
    // Room for the case where every incoming user is new, so that keys does not reallocate during
    // the merge.
    keys.reserve(working.size() + incoming.size());
    PositionsByKey byId, byName;
    // From here on keys[i] holds the identity under which working[i] is indexed. The loop below
    // must keep the list, keys and both indexes in step.
    for (std::size_t i = 0; i < working.size(); ++i) {
      keys.push_back(working[i]->identity(migrated));
      byId.add(keys.back().id, i);
      byName.add(keys.back().username, i);
    }
    for (auto& user : incoming) {
      auto identity = user->identity(migrated);
      // An absent identifier or name is no identity: two users without one are not the same user.
      const auto byIdAt = byId.first(identity.id);
      const auto byNameAt = byName.first(identity.username);
      std::optional<std::size_t> at = byIdAt;
      // The lower position wins, as in a scan from the front for the first user matching by id or
      // by name. With the id found at 7 and the name at 3, position 3 is taken.
      if (byNameAt && (!at || *byNameAt < *at)) at = byNameAt;
      // The same object is tested first, which spares comparing a user with itself.
      if (at && (working[*at] == user || working[*at]->holdsSameAs(*user))) {
        // The held user reported again unchanged: kept, so that the list, and whatever reads it, stays as it is.
        if (working[*at] != user) replaced.push_back(std::move(user));
        continue;
      }
      if (at) {
        // The old keys go first because the new report may carry another id or name. Left behind,
        // they would make a later incoming user match this position by an identity it no longer
        // has.
        byId.remove(keys[*at].id, *at);
        byName.remove(keys[*at].username, *at);
        replaced.push_back(std::exchange(working[*at], std::move(user)));
      } else {
        at = working.size();
        working.push_back(std::move(user));
        // A blank entry keeps keys as long as working; the real identity is stored at the end of
        // the pass.
        keys.emplace_back();
      }
      // Indexed before the identity is moved into keys, as the move may empty its texts. Indexing
      // at once also lets a later user of the same batch match this one.
      byId.add(identity.id, *at);
      byName.add(identity.username, *at);
      keys[*at] = std::move(identity);
    }
    users_.replaceAll(std::move(working));
  });
  letGoLater(std::move(replaced));
}

base::async::Task<void> ULVIUserStore::refresh() { return refreshBody(); }

base::async::Task<void> ULVIUserStore::refreshBody() {
  // Resolved before the loading flag is raised, so a failed lookup leaves the flag untouched. The
  // local pointer keeps the use case alive while it is awaited.
  auto useCase = services_.forceUserSync();
  setIsLoading(true);
  try {
    co_await useCase->execute();
  } catch (...) {
    // The flag is lowered on failure as well, and the exception goes on to the caller, whereas
    // refreshInvitations logs its errors.
    setIsLoading(false);
    throw;
  }
  setIsLoading(false);
}

std::shared_ptr<UserStoreInterface> ULVIUserStore::session() { return services_.session(); }
std::shared_ptr<CurrentOrganizationInterface> ULVIUserStore::fleet() { return services_.fleet(); }
std::shared_ptr<api::KarvoApiService> ULVIUserStore::apiService() { return services_.apiService(); }

base::async::Task<void> ULVIUserStore::refreshInvitations() {
  try {
    // The checks and lookups made before the client loop can throw too; those exceptions end here
    // as a log entry, so the caller sees a normal completion.
    co_await refreshInvitationsBody();
  } catch (const std::exception& e) {
    logger().userError("Error in refreshInvitations", e);
  }
}

base::async::Task<void> ULVIUserStore::refreshInvitationsBody() {
  logger().user("🔄 refreshInvitations: Début du rafraîchissement des invitations");
  if (!session()->isLoggedIn()) {
    logger().user("❌ refreshInvitations: Utilisateur non connecté");
    co_return;
  }
  const auto organization = fleet()->currentOrganization();
  if (!organization) {
    logger().user("❌ refreshInvitations: Organisation courante null");
    co_return;
  }
  // A copy, so the requests for all clients use this label even if the current organization
  // changes while one is awaited.
  const std::string label = organization->organizationLabel();
  if (label.empty()) {
    logger().user("❌ refreshInvitations: Label d'organisation manquant: " + label);
    co_return;
  }
  logger().user("✅ refreshInvitations: Organisation: " + label);

  // A copy: the map may change while a request waits.
  std::vector<std::pair<std::string, api::KarvoApiService::Client>> clients;
  for (const auto& [url, client] : apiService()->clients().peek()) clients.emplace_back(url, client);

  for (const auto& [url, client] : clients) {
    // A failure is confined to its client: it is logged with the URL and the next client is still
    // asked.
    try {
      if (const auto* open = std::get_if<std::shared_ptr<ulvi_api::Swagger>>(&client)) {
        logger().user("🔍 refreshInvitations: Client " + url + " - Type: Swagger");
        auto task = (*open)->userInvitationGet(label);
        auto response = co_await std::move(task);
        logger().user("📡 refreshInvitations: Réponse OpenAPI - Status: " + std::to_string(response.statusCode()) +
                      ", Successful: " + (response.isSuccessful() ? "true" : "false"));
        // Points into response.body, so the response must stay alive and unchanged until the loop
        // over the elements is done. It remains null unless the request succeeded with an object
        // whose "data" is an array.
        const base::json::Json* data = nullptr;
        if (response.isSuccessful() && response.body && response.body->is_object()) {
          auto it = response.body->find("data");
          if (it != response.body->end() && it->is_array()) data = &*it;
        }
        if (!data) {
          logger().user("❌ refreshInvitations: OpenAPI - Réponse échouée ou données vides");
          continue;
        }
        logger().user("✅ refreshInvitations: OpenAPI - " + std::to_string(data->size()) + " invitations reçues");
        std::vector<InvitationPtr> list;
        for (const auto& element : *data) {
          // One unreadable element is logged and skipped, and the others are still merged.
          try {
            auto invitation = std::make_shared<ObservableInvitation>();
            invitation->updateFromApi(element, "openapi");
            list.push_back(std::move(invitation));
          } catch (const std::exception& e) {
            const auto oid = element.is_object() && element.contains("oid") ? element["oid"].dump() : "?";
            logger().userError("Skipping unreadable OpenAPI invitation " + oid, e);
          }
        }
        // Counted before the list is moved into the merge.
        const auto count = list.size();
        // Merged rather than replaced, because a replacement would discard what the clients asked
        // earlier have just delivered.
        updateRecentInvitationsFromSP(std::move(list));
        logger().user("✅ refreshInvitations: OpenAPI - " + std::to_string(count) + " invitations traitées");
      } else if (const auto* core = std::get_if<std::shared_ptr<ulvi_api::SwaggerUlvicore>>(&client)) {
        logger().user("🔍 refreshInvitations: Client " + url + " - Type: SwaggerUlvicore");
        auto task = (*core)->userInvitationGet(label);
        auto response = co_await std::move(task);
        logger().user("📡 refreshInvitations: Réponse ULVICore - Status: " + std::to_string(response.statusCode()) +
                      ", Successful: " + (response.isSuccessful() ? "true" : "false"));
        if (!response.isSuccessful() || !response.body) {
          logger().user("❌ refreshInvitations: ULVICore - Réponse échouée ou données vides");
          continue;
        }
        const auto& rows = response.body->data;
        logger().user("✅ refreshInvitations: ULVICore - " + std::to_string(rows.size()) + " invitations reçues");
        std::vector<InvitationPtr> list;
        for (const auto& row : rows) {
          // A row that throws leaves the loop before the merge, so none of this client's rows are
          // added; the outer handler logs it.
          auto invitation = std::make_shared<ObservableInvitation>();
          invitation->updateFromApi(row.toJson(), "ulvicore");
          list.push_back(std::move(invitation));
        }
        const auto count = list.size();
        updateRecentInvitationsFromSP(std::move(list));
        logger().user("✅ refreshInvitations: ULVICore - " + std::to_string(count) + " invitations traitées");
      } else {
        logger().user("⚠️ refreshInvitations: Type d'API non reconnu pour " + url + " - Type: SwaggerPellam");
      }
    } catch (const std::exception& e) {
      logger().userError("Error refreshing invitations from " + url, e);
    }
  }
}

void registerULVIUserStore(di::ServiceLocator& locator) {
  di::ServiceLocator* l = &locator;
  // Built without services, so the constructor's defaults apply and collaborators come from the
  // locator that is current at each call.
  locator.registerLazySingleton<ULVIUserStore>([] { return std::make_shared<ULVIUserStore>(); });
  // This and the following registrations resolve to the one store above, so all interfaces share
  // its lists. The locator is held by plain pointer and must outlive these functions.
  locator.registerLazySingleton<UserListSwitchInterface>([l] { return l->get<ULVIUserStore>(); });
  locator.registerLazySingleton<UserListStoreSessionInterface>([l] { return l->get<ULVIUserStore>(); });
  locator.registerLazySingleton<syncer::UserListRefreshInterface>([l] { return l->get<ULVIUserStore>(); });
  locator.registerLazySingleton<syncer::StreamUserListInterface>([l] { return l->get<ULVIUserStore>(); });
}

}  // namespace ulvi
