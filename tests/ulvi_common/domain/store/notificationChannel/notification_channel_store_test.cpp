#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/rx/observable.h"
#include "tests/support/drive.h"
#include "ulvi_common/api/syncer/sync_manager.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/notificationChannel/delete_notification_channel_use_case_interface.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi::test {
namespace {

using base::json::Json;

// Holds no organization until the fixture's constructor sets one. Tests reach through it to change
// the organization the store sees.
struct Fleet final : CurrentOrganizationInterface {
  base::rx::Observable<std::shared_ptr<ObservableOrganization>> current{nullptr};
  std::shared_ptr<ObservableOrganization> currentOrganization() const override { return current.get(); }
};

// Plays the server's part in a deletion: the test picks the outcome beforehand and afterwards
// reads which identifiers were asked for.
struct Deleter final : DeleteNotificationChannelUseCaseInterface {
  enum class Answer { deleted, refused, throws } answer = Answer::deleted;
  std::vector<std::string> ids;
  base::async::Task<bool> execute(DeleteNotificationChannelParams params) override {
    // Recorded before the outcome is decided, so refused and failing attempts count too.
    ids.push_back(params.notificationId);
    // Thrown inside a coroutine, this is handed to the task's promise and does not leave the call
    // to execute() directly.
    if (answer == Answer::throws) throw std::runtime_error("connection refused");
    co_return answer == Answer::deleted;
  }
};

// Used only for failure messages, where labels say more than the pointers being compared.
std::vector<std::string> labels(const std::vector<ChannelPtr>& channels) {
  std::vector<std::string> out;
  for (const auto& c : channels) out.push_back(c->label());
  return out;
}

class NotificationChannelStoreTest : public ::testing::Test {
 protected:
  // The body runs after all members are initialized, so the callbacks can read fleet and deleter
  // through this.
  NotificationChannelStoreTest() {
    NotificationChannelStoreServices s;
    s.fleet = [this] { return fleet; };
    s.deleteUseCase = [this] { return deleter; };
    // A plain pointer: the lock is declared before the store and therefore outlives it.
    s.syncLock = &lock;
    s.syncers = [] { return std::vector<std::shared_ptr<syncer::KarvoDataSyncer>>{}; };
    store = std::make_unique<NotificationChannelStore>(s);
    auto organization = std::make_shared<ObservableOrganization>();
    organization->setOrganizationLabel("acme");
    // Set only after the store exists, so the store has to follow the current organization rather
    // than rely on one at construction.
    fleet->current.set(organization);
  }

  // Feeds the map in as a record reported by the given server. The source matters to the filtered
  // list, which shows only records of the organization's own server.
  static ChannelPtr channel(Json map, const std::string& source = "https://broker.test") {
    auto c = std::make_shared<ObservableNotificationChannel>();
    c->updateSourceDTONotificationChannel(source, map);
    return c;
  }

  // Declared first because the scoped scheduler and the lock below refer to it; members are
  // destroyed in reverse order.
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scopedScheduler{scheduler};
  di::ServiceLocator locator;
  di::ScopedServiceLocator scoped{locator};
  std::shared_ptr<Fleet> fleet = std::make_shared<Fleet>();
  std::shared_ptr<Deleter> deleter = std::make_shared<Deleter>();
  syncer::SyncManager lock{&scheduler};
  std::unique_ptr<NotificationChannelStore> store;
};

TEST_F(NotificationChannelStoreTest, ADeletionTheServerDidNotMakeKeepsTheChannel) {
  using A = Deleter::Answer;
  for (auto [answer, kept] : {std::pair{A::refused, true}, std::pair{A::throws, true}, std::pair{A::deleted, false}}) {
    SCOPED_TRACE(static_cast<int>(answer));
    // A kept channel would otherwise stay for the next round and make the expected size of 1
    // wrong.
    store->observableNotificationChannels().clear();
    const auto c = channel({{"id", "c1"}, {"label", "Night phone"}});
    store->observableNotificationChannels().push_back(c);
    deleter->answer = answer;
    // The task's result mirrors the list: true only when the channel is gone. A thrown error comes
    // out as false and does not escape to the caller.
    EXPECT_EQ(tevra::test::drive(scheduler, store->deleteNotificationChannel(c)), !kept);
    EXPECT_EQ(store->observableNotificationChannels().size(), kept ? 1u : 0u);
  }
  EXPECT_EQ(deleter->ids, (std::vector<std::string>{"c1", "c1", "c1"}));

  // Without an identifier there is nothing to delete on a server: only that record goes.
  const auto ghost = channel({{"label", "ghost"}});
  // Neither record has an identifier, so removing by comparing identifiers would take both. The
  // other one staying shows that the given object itself is removed.
  const auto otherGhost = channel({{"label", "other ghost"}});
  store->observableNotificationChannels().push_back(ghost);
  store->observableNotificationChannels().push_back(otherGhost);
  EXPECT_TRUE(tevra::test::drive(scheduler, store->deleteNotificationChannel(ghost)));
  EXPECT_EQ(store->observableNotificationChannels().toVector(), std::vector<ChannelPtr>{otherGhost});
  // Still the three from the loop: the deleter was not asked about the ghost.
  EXPECT_EQ(deleter->ids.size(), 3u);
}

TEST_F(NotificationChannelStoreTest, RecentChannelsReplaceOnlyByComputedId) {
  const auto a = channel({{"id", "a"}, {"label", "Same"}});
  const auto noId = channel({{"label", "Same"}});
  store->updateRecentNotificationChannelsFromSP({a, noId});
  const auto aAgain = channel({{"id", "a"}, {"label", "Renamed"}});
  const auto b = channel({{"id", "b"}, {"label", "Same"}});
  const auto noIdAgain = channel({{"label", "Same"}});
  // The list starts as a, noId. The incoming a takes the first place; b shares a label with noId
  // but has a new id, so it is appended; the second record without an id matches nothing, not even
  // the equal-looking noId, and is appended as well.
  store->updateRecentNotificationChannelsFromSP({aAgain, b, noIdAgain});
  EXPECT_EQ(store->observableNotificationChannels().toVector(), (std::vector<ChannelPtr>{aAgain, noId, b, noIdAgain}));
}

TEST_F(NotificationChannelStoreTest, TheFilteredListShowsTheOrganizationsIdentifiedChannelsOnItsServer) {
  // The override is static and would reach tests that run later, so the last line of this test
  // takes it back.
  SourceKeys::setOverride(SourceKeys{"https://open.test", "https://broker.test", "https://logistic.test", true});
  // This report makes the broker address the organization's server, which the assertion confirms
  // before the filter relies on it.
  fleet->current.get()->SourceDTO_ErpData().set("https://broker.test", ulvicore::Organization{.readyToMigrate = true});
  ASSERT_EQ(fleet->current.get()->apiInstanceUrl(), "https://broker.test");
  // Core-server channels: their identifiers have the UUID shape.
  auto acme = [](const char* id, const char* label) {
    Json map = {{"label", label}, {"organizationLabel", "acme"}};
    // One character completes the twelve digits of the last group. An empty id leaves the key out
    // altogether, giving a record without an identifier.
    if (*id) map["id"] = std::string("00000000-0000-4000-8000-00000000000") + id;
    return map;
  };
  const auto beta = channel(acme("b", "beta"));
  const auto alpha = channel(acme("a", "Alpha"));
  const auto gamma = channel(acme("c", "gamma"));
  store->updateRecentNotificationChannelsFromSP({
      beta, alpha, gamma, channel(acme("", "Alpha ghost")),  // no identifier
      channel({{"id", "00000000-0000-4000-8000-00000000000f"},
               {"label", "Alpha"},
               {"organizationLabel", "other"}}),              // another organization
      channel(acme("e", "Alpha open"), "https://open.test"),  // the other server's record
  });

  // They came in as beta, alpha, gamma and are listed by label.
  EXPECT_EQ(store->filteredNotifications(), (std::vector<ChannelPtr>{alpha, beta, gamma}))
      << testing::PrintToString(labels(store->filteredNotifications()));
  // Matching ignores case: "AL" finds "Alpha". The three left-out records also contain "Alpha", so
  // this shows too that a search does not bring them back.
  store->setSearchQuery("AL");
  EXPECT_EQ(store->filteredNotifications(), std::vector<ChannelPtr>{alpha})
      << testing::PrintToString(labels(store->filteredNotifications()));
  store->setSearchQuery("nobody");
  EXPECT_TRUE(store->filteredNotifications().empty());
  // Switching drops the search text as well as the list, whereas clearing, tested below, keeps the
  // text.
  store->switchContext();
  EXPECT_EQ(store->searchQuery(), "");
  EXPECT_TRUE(store->observableNotificationChannels().empty());
  SourceKeys::setOverride(std::nullopt);
}

TEST_F(NotificationChannelStoreTest, ClearingEmptiesListLoadingAndErrorUnlessTheOrganizationIsSyncing) {
  store->observableNotificationChannels().push_back(channel({{"id", "a"}, {"label", "Ann's phone"}}));
  store->setIsLoading(true);
  store->setError(std::string("Error during sync: x"));
  store->setSearchQuery("ann");

  // Holding the lock under the current organization's label is what marks it as syncing.
  auto token = lock.tryAcquireLock("acme");
  ASSERT_TRUE(token);
  store->clearNotifications();
  EXPECT_EQ(store->observableNotificationChannels().size(), 1u);

  // The same call now takes effect, so the lock alone held it back.
  lock.releaseLock(*token);
  store->clearNotifications();
  EXPECT_TRUE(store->observableNotificationChannels().empty());
  EXPECT_FALSE(store->isLoading());
  EXPECT_EQ(store->error(), std::nullopt);
  EXPECT_EQ(store->searchQuery(), "ann");
}

}  // namespace
}  // namespace ulvi::test

namespace ulvi {
namespace {

// The event streams find the very lists the store holds.
TEST(NotificationChannelStoreRegistrationTest, TheStreamsReachTheStoresList) {
  di::ServiceLocator locator;
  // The store and the stream interface must resolve to one list. Comparing addresses proves it,
  // where equal contents would also pass for two separate empty lists.
  registerNotificationChannelStore(locator);
  auto store = locator.get<NotificationChannelStore>();
  EXPECT_EQ(&locator.get<syncer::StreamChannelListInterface>()->observableNotificationChannels(),
            &store->observableNotificationChannels());
}

}  // namespace
}  // namespace ulvi
