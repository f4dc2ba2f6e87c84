// The permission disclaimer on the display over a secure storage whose writes the test answers.
#include "tevra/presentation/my_app/modern_permission_disclaimer_screen.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <deque>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/my_app/permission_disclaimer/modern_permission_disclaimer_store.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/key_value_secret_store.h"

namespace tevra::presentation::my_app {
namespace {

// An edition whose two requirements are set by the test, so that one fixture covers both the case
// with permissions and the case without.
class ConsentEdition final : public ulvi::KarvoApp {
 public:
  ConsentEdition(bool push, bool bluetooth) : push_(push), bluetooth_(bluetooth) {}
  std::string packageName() const override { return "consent"; }
  std::string appName() const override { return "Consent"; }
  bool requiresPushNotificationPermission() const override { return push_; }
  bool requiresBluetoothPermission() const override { return bluetooth_; }

 private:
  bool push_;
  bool bluetooth_;
};

// Each write waits until the test answers it, with success or an error.
struct HeldStorage final : ulvi::KeyValueSecretStore {
  // Writes wait in the order they were made. The key is kept so that a test can check it; the
  // value is dropped.
  std::deque<std::pair<std::string, base::async::Completer<void>>> writes;
  base::async::Task<std::optional<std::string>> read(std::string) override {
    // Reads are answered at once with no value, so no permission counts as accepted when the
    // screen opens.
    base::async::Completer<std::optional<std::string>> c;
    c.complete(std::nullopt);
    return c.future();
  }
  base::async::Task<void> write(std::string key, std::string) override {
    writes.emplace_back(std::move(key), base::async::Completer<void>());
    return writes.back().second.future();
  }
  // Answers the oldest write and returns its key. There must be one waiting, as front() on an
  // empty deque is undefined. The entry is moved out and removed before it is completed, so that
  // code resumed by the completion may write again without disturbing it.
  std::string answer(std::exception_ptr error = nullptr) {
    auto [key, completer] = std::move(writes.front());
    writes.pop_front();
    if (error) {
      completer.completeError(error);
    } else {
      completer.complete();
    }
    return key;
  }
};

// The store and screen come after the storage and edition they depend on. The service reaches the
// edition through a callback into this fixture, so the fixture must not be moved.
struct DisclaimerFixture {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  std::shared_ptr<HeldStorage> storage = std::make_shared<HeldStorage>();
  ConsentEdition edition;
  int accepted = 0;
  std::shared_ptr<ModernPermissionDisclaimerStore> store;
  std::unique_ptr<Gtk::Widget> screen;

  DisclaimerFixture(bool push, bool bluetooth) : edition(push, bluetooth) {
    auto service =
        std::make_shared<ulvi::PermissionService>(storage, [this]() -> const ulvi::KarvoApp& { return edition; });
    store = ModernPermissionDisclaimerStore::create(service, [this] { ++accepted; });
    screen = makeModernPermissionDisclaimerScreen(store);
  }
  // The screen is destroyed while the store and scheduler still exist, and the run afterwards
  // finishes what is queued.
  ~DisclaimerFixture() {
    screen.reset();
    scheduler.runUntilIdle();
  }
  template <class T>
  T& find(const std::string& key) {
    return ui::test::find<T>(*screen, key);
  }
  bool has(const std::string& key) { return !ui::test::findAll(*screen, key).empty(); }
  // Runs everything that can run after the click. A write held by the storage is still unanswered
  // when this returns, so the test can look at the screen in the middle of a request.
  void press(const std::string& key) {
    find<Gtk::Button>(key).clicked();
    scheduler.runUntilIdle();
  }
};

TEST(ModernPermissionDisclaimerScreenTest, AcceptsOneRequestAtATimeAndReportsAllAcceptedOnce) {
  DisclaimerFixture f(true, true);
  EXPECT_FALSE(f.find<Gtk::Widget>("disclaimerError").get_visible());

  f.press("authorizeButton_pushNotifications");
  // While the request runs nothing can be pressed.
  EXPECT_FALSE(f.find<Gtk::Button>("authorizeButton_pushNotifications").get_sensitive());
  EXPECT_FALSE(f.find<Gtk::Button>("authorizeButton_bluetooth").get_sensitive());
  EXPECT_FALSE(f.find<Gtk::Button>("openSettingsButton").get_sensitive());
  EXPECT_FALSE(f.find<Gtk::Button>("exitAppButton").get_sensitive());
  // The result is checked right after the answer, without another scheduler run, so the completion
  // must reach the screen directly.
  EXPECT_EQ(f.storage->answer(), "push_notifications_accepted");
  EXPECT_TRUE(f.has("acceptedMark_pushNotifications"));
  EXPECT_TRUE(f.find<Gtk::Button>("authorizeButton_bluetooth").get_sensitive());
  // One of the two permissions is accepted by now, which is not enough for the callback.
  EXPECT_EQ(f.accepted, 0);

  // A failed write shows the error with its detail and leaves the row to try again.
  f.press("authorizeButton_bluetooth");
  f.storage->answer(std::make_exception_ptr(std::runtime_error("disk full")));
  EXPECT_TRUE(f.find<Gtk::Widget>("disclaimerError").get_visible());
  // The text joins the message key and the exception's own words with a colon, so "disk full"
  // reaches the user.
  EXPECT_EQ(f.find<Gtk::Label>("disclaimerErrorText").get_text(),
            "common.permission.disclaimer.request_failed: disk full");
  EXPECT_EQ(f.accepted, 0);

  // Trying again hides the old error as soon as the request starts, before its write is answered.
  f.press("authorizeButton_bluetooth");
  EXPECT_FALSE(f.find<Gtk::Widget>("disclaimerError").get_visible());
  EXPECT_EQ(f.storage->answer(), "bluetooth_accepted");
  // The failed attempt did not count: the callback comes once, when the last missing permission is
  // stored.
  EXPECT_EQ(f.accepted, 1);
  EXPECT_TRUE(f.has("acceptedMark_bluetooth"));
}

TEST(ModernPermissionDisclaimerScreenTest, AnEditionWithoutRequirementsSaysSoAndNeverCallsBack) {
  // With nothing required there is nothing left to accept, yet this does not count as all
  // accepted, so the callback stays silent.
  DisclaimerFixture f(false, false);
  EXPECT_TRUE(f.has("disclaimerNoPermissions"));
  EXPECT_FALSE(f.has("disclaimerRequirements"));
  f.press("openSettingsButton");
  EXPECT_EQ(f.accepted, 0);
}

}  // namespace
}  // namespace tevra::presentation::my_app
