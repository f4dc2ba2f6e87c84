/*
 * Runs the notification preferences store through the real API service and HTTP client against
 * four loopback servers, with the current organization in an observable the tests can set. A test
 * scripts the server's answers first, since make() creates the store and loads once before handing
 * it over. After that it flips switches, saves or changes the organization, and compares the
 * store's state with the requests the fake broker recorded. Answers come in through the GLib loop
 * and the manual scheduler together, so waiting goes through pump() for a task or settle() for a
 * condition.
 */
#include "tevra/presentation/features/messaging/store/notification_preferences_store.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "base/rx/observable.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"

namespace tevra::messaging {
namespace {

using tevra::test::RecordedRequest;
using tevra::test::Reply;

// Starts with no organization. Reading through the observable is what lets a store react when a
// test sets `current`, as the organization change test needs.
struct FakeCurrentOrganization final : ulvi::CurrentOrganizationInterface {
  base::rx::Observable<std::shared_ptr<ulvi::ObservableOrganization>> current{nullptr};
  std::shared_ptr<ulvi::ObservableOrganization> currentOrganization() const override { return current.get(); }
};

// The label and the oid differ ("tilleuls" against "org-tilleuls"), so a request built on the oid
// would miss the scripted routes, which are keyed by label.
std::shared_ptr<ulvi::ObservableOrganization> organization(const std::string& label) {
  auto o = std::make_shared<ulvi::ObservableOrganization>();
  o->setOrganizationLabel(label);
  o->setOid("org-" + label);
  return o;
}

// The order in SetUp matters: server addresses first, then the API service initialized to the end,
// then the organization, so that the first load in make() has both a client and a label to ask
// for.
class NotificationPreferencesStoreTest : public ulvi::api::test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    useServers(logistic_.baseUrl(), broker_.baseUrl(), openapi_.baseUrl(), pellam_.baseUrl());
    ulvi::api::ApiClientFactory::Options o;
    o.newHttpClient = [] {
      base::net::SoupHttpClientOptions s;
      // Keeps loopback requests independent of the proxy settings of the machine running the
      // tests.
      s.useSystemProxy = false;
      return std::make_shared<base::net::SoupHttpClient>(s);
    };
    apis_ = std::make_shared<ulvi::api::KarvoApiService>(std::make_shared<ulvi::api::ApiClientFactory>(tokens, o));
    pump(apis_->initialize());
    fleet_->current.set(organization("tilleuls"));
  }
  void TearDown() override {
    // The clients go while the base fixture they were built on is still up.
    apis_->disposeClients();
    ApiTest::TearDown();
  }

  // Turns the scheduler and the GLib loop until the task is ready, then hands over its value. A
  // timeout throws instead of using ASSERT, which can't be used in a function that returns a
  // value.
  template <class T>
  T pump(base::async::Task<T> task) {
    if (!tevra::test::pumpGlib([&] {
          scheduler_.runUntilIdle();
          return task.isReady();
        }))
      throw std::runtime_error("task did not finish");
    if constexpr (std::is_void_v<T>) {
      task.get();
    } else {
      return T(task.get());
    }
  }
  // Until `done` holds (the loopback answer is in).
  void settle(tevra::test::FunctionRef<bool()> done) {
    // ASSERT leaves settle() alone, not the calling test, so callers repeat the expectations that
    // matter after it.
    ASSERT_TRUE(tevra::test::pumpGlib([&] {
      scheduler_.runUntilIdle();
      return done();
    }));
  }
  // An empty `data` gives a reply without that field, which stands for "no record". Otherwise
  // `data` is pasted in as raw JSON and must be valid by itself. A second call for the same label
  // replaces the first answer.
  static void answers(tevra::test::FakeServer& server, const std::string& label, const std::string& data) {
    server.route("GET", "/user/notification-preferences/" + label,
                 Reply::json(data.empty() ? R"({"status":200})" : R"({"status":200,"data":)" + data + "}"));
  }
  std::shared_ptr<NotificationPreferencesStore> make() {
    auto store = NotificationPreferencesStore::create(apis_, fleet_);
    pump(store->loadPreferences());
    return store;
  }

  tevra::test::FakeServer openapi_, logistic_, broker_, pellam_;
  std::shared_ptr<ulvi::api::KarvoApiService> apis_;
  std::shared_ptr<FakeCurrentOrganization> fleet_ = std::make_shared<FakeCurrentOrganization>();
};

// A missing record and a missing switch differ: without a record both switches are on, while a
// record that omits one leaves that one off.
TEST_F(NotificationPreferencesStoreTest, WhatTheServerHoldsBecomesTheChoices) {
  // No record: both on, nothing to save.
  answers(broker_, "tilleuls", "");
  auto store = make();
  EXPECT_TRUE(store->enableEmailNotifications());
  EXPECT_TRUE(store->enablePushNotifications());
  EXPECT_FALSE(store->hasChanges());
  EXPECT_FALSE(store->isLoading());

  // A record without the push switch: push off.
  answers(broker_, "tilleuls", R"({"EnableEmailNotifications":true})");
  pump(store->loadPreferences());
  EXPECT_TRUE(store->enableEmailNotifications());
  EXPECT_FALSE(store->enablePushNotifications());

  // hasChanges() compares values with the loaded ones and doesn't remember edits: on, off and on
  // again leaves nothing to save.
  store->setEnableEmail(false);
  EXPECT_TRUE(store->hasChanges());
  store->setEnableEmail(true);
  EXPECT_FALSE(store->hasChanges());
}

// Only the email switch is edited, yet the body must carry both. A successful save makes the sent
// values the new originals, which is why hasChanges() falls back to false.
TEST_F(NotificationPreferencesStoreTest, ASaveSendsBothSwitchesAndAFailedOneKeepsTheChoices) {
  answers(broker_, "tilleuls", R"({"EnableEmailNotifications":true,"EnablePushNotifications":true})");
  broker_.route("PUT", "/user/notification-preferences/tilleuls", Reply::json(R"({"status":200})"));
  auto store = make();
  store->setEnableEmail(false);
  EXPECT_TRUE(pump(store->savePreferences()));
  const auto put = broker_.requests().back();
  EXPECT_EQ(put.method, "PUT");
  // Compared as parsed JSON, so spacing in the body doesn't matter.
  EXPECT_EQ(base::json::parseJsonLenient(put.body),
            base::json::parseJsonLenient(R"({"EnableEmailNotifications":false,"EnablePushNotifications":true})"));
  EXPECT_FALSE(store->hasChanges());
  EXPECT_FALSE(store->originalEnableEmail());

  broker_.route("PUT", "/user/notification-preferences/tilleuls", Reply::json(R"({"message":"down"})", 503));
  // Push was saved as on, so after the refused save the choice (off) still differs from the
  // original and can be saved again.
  store->setEnablePush(false);
  EXPECT_FALSE(pump(store->savePreferences()));
  EXPECT_TRUE(store->hasChanges());
  EXPECT_FALSE(store->enablePushNotifications());
  EXPECT_FALSE(store->isSaving());
  // rfind with position 0 tests for a prefix. Without a message, the empty string gives npos and
  // the check fails.
  EXPECT_EQ(store->errorMessage().value_or("").rfind("Exception: Failed to save preferences: ", 0), 0u);
}

TEST_F(NotificationPreferencesStoreTest, WithoutABrokerClientTheLogisticInstanceAnswers) {
  answers(logistic_, "tilleuls", R"({"EnableEmailNotifications":false,"EnablePushNotifications":true})");
  // Set after SetUp has initialized the clients, so the store's lookup finds none for this address
  // and falls back to the logistic one.
  env_.set("API_ulvicoreBrokerEu_url", "http://127.0.0.1:9/no-broker");  // no client is held there
  auto store = make();
  EXPECT_EQ(store->errorMessage(), std::nullopt);
  // Email off and push on is neither the "no record" default nor a blank state, so these values
  // can only come from the logistic answer.
  EXPECT_FALSE(store->enableEmailNotifications());
  EXPECT_TRUE(store->enablePushNotifications());
  EXPECT_TRUE(broker_.requests().empty());
}

TEST_F(NotificationPreferencesStoreTest, AnOrganizationChangeReloadsAndSavesGoUnderTheNewLabel) {
  answers(broker_, "tilleuls", R"({"EnableEmailNotifications":true,"EnablePushNotifications":true})");
  answers(broker_, "iris", R"({"EnableEmailNotifications":false,"EnablePushNotifications":false})");
  broker_.route("PUT", "/user/notification-preferences/*", Reply::json(R"({"status":200})"));
  auto store = make();
  store->setEnableEmail(false);  // unsaved, dropped by the switch

  fleet_->current.set(organization("iris"));
  // Waiting for isLoading() alone could end before the reload begins, and email is already off
  // from the unsaved edit. Push going from on to off is what shows that the "iris" answer is in.
  settle(
      [&] { return !store->isLoading() && !store->enableEmailNotifications() && !store->enablePushNotifications(); });
  EXPECT_FALSE(store->enableEmailNotifications());
  EXPECT_FALSE(store->enablePushNotifications());
  EXPECT_FALSE(store->hasChanges());

  store->setEnablePush(true);
  // The PUT route takes any label, so the save would succeed under the old one too; the recorded
  // path is the real check.
  EXPECT_TRUE(pump(store->savePreferences()));
  EXPECT_EQ(broker_.requests().back().path, "/user/notification-preferences/iris");

  // No organization: nothing is sent.
  const auto sent = broker_.requests().size();
  fleet_->current.set(nullptr);
  EXPECT_EQ(store->errorMessage(), std::nullopt);  // the views show "no organization" themselves
  // Losing the organization sets no error by itself; an explicit load does, and ends without a
  // request.
  pump(store->loadPreferences());
  EXPECT_FALSE(store->isLoading());
  EXPECT_EQ(store->errorMessage(), "common.no_organization_selected");
  EXPECT_EQ(broker_.requests().size(), sent);
}

}  // namespace
}  // namespace tevra::messaging
