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
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/notificationChannel/delete_notification_channel_use_case_interface.h"

namespace ulvi::test {
namespace {

using base::json::Json;

struct Fleet final : CurrentOrganizationInterface {
  base::rx::Observable<std::shared_ptr<ObservableOrganization>> current{nullptr};
  std::shared_ptr<ObservableOrganization> currentOrganization() const override { return current.get(); }
};

struct Deleter final : DeleteNotificationChannelUseCaseInterface {
  enum class Answer { deleted, refused, throws } answer = Answer::deleted;
  std::vector<std::string> ids;
  base::async::Task<bool> execute(DeleteNotificationChannelParams params) override {
    ids.push_back(params.notificationId);
    if (answer == Answer::throws) throw std::runtime_error("connection refused");
    co_return answer == Answer::deleted;
  }
};

class NotificationChannelStoreTest : public ::testing::Test {
 protected:
  NotificationChannelStoreTest() {
    NotificationChannelStoreServices s;
    s.fleet = [this] { return fleet; };
    s.deleteUseCase = [this] { return deleter; };
    s.syncLock = &lock;
    s.syncers = [] { return std::vector<std::shared_ptr<syncer::KarvoDataSyncer>>{}; };
    store = std::make_unique<NotificationChannelStore>(s);
    auto organization = std::make_shared<ObservableOrganization>();
    organization->setOrganizationLabel("acme");
    fleet->current.set(organization);
  }

  static ChannelPtr channel(Json map) {
    auto c = std::make_shared<ObservableNotificationChannel>();
    c->updateSourceDTONotificationChannel("https://broker.test", map);
    return c;
  }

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
    store->observableNotificationChannels().clear();
    const auto c = channel({{"id", "c1"}, {"label", "Night phone"}});
    store->observableNotificationChannels().push_back(c);
    deleter->answer = answer;
    EXPECT_EQ(tevra::test::drive(scheduler, store->deleteNotificationChannel(c)), !kept);
    EXPECT_EQ(store->observableNotificationChannels().size(), kept ? 1u : 0u);
  }
  EXPECT_EQ(deleter->ids, (std::vector<std::string>{"c1", "c1", "c1"}));

  // Without an identifier there is nothing to delete on a server: only that record goes.
  const auto ghost = channel({{"label", "ghost"}});
  const auto otherGhost = channel({{"label", "other ghost"}});
  store->observableNotificationChannels().push_back(ghost);
  store->observableNotificationChannels().push_back(otherGhost);
  EXPECT_TRUE(tevra::test::drive(scheduler, store->deleteNotificationChannel(ghost)));
  EXPECT_EQ(store->observableNotificationChannels().toVector(), std::vector<ChannelPtr>{otherGhost});
  EXPECT_EQ(deleter->ids.size(), 3u);
}

TEST_F(NotificationChannelStoreTest, RecentChannelsReplaceOnlyByComputedId) {
  const auto a = channel({{"id", "a"}, {"label", "Same"}});
  const auto noId = channel({{"label", "Same"}});
  store->updateRecentNotificationChannelsFromSP({a, noId});
  const auto aAgain = channel({{"id", "a"}, {"label", "Renamed"}});
  const auto b = channel({{"id", "b"}, {"label", "Same"}});
  const auto noIdAgain = channel({{"label", "Same"}});
  store->updateRecentNotificationChannelsFromSP({aAgain, b, noIdAgain});
  EXPECT_EQ(store->observableNotificationChannels().toVector(), (std::vector<ChannelPtr>{aAgain, noId, b, noIdAgain}));
}

TEST_F(NotificationChannelStoreTest, ClearingEmptiesListLoadingAndErrorUnlessTheOrganizationIsSyncing) {
  store->observableNotificationChannels().push_back(channel({{"id", "a"}, {"label", "Ann's phone"}}));
  store->setIsLoading(true);
  store->setError(std::string("Error during sync: x"));
  store->setSearchQuery("ann");

  auto token = lock.tryAcquireLock("acme");
  ASSERT_TRUE(token);
  store->clearNotifications();
  EXPECT_EQ(store->observableNotificationChannels().size(), 1u);

  lock.releaseLock(*token);
  store->clearNotifications();
  EXPECT_TRUE(store->observableNotificationChannels().empty());
  EXPECT_FALSE(store->isLoading());
  EXPECT_EQ(store->error(), std::nullopt);
  EXPECT_EQ(store->searchQuery(), "ann");
}

}  // namespace
}  // namespace ulvi::test
