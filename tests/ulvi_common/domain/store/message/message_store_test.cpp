// The organization message store over a core-server client against a loopback server.
#include "ulvi_common/domain/store/message/message_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "base/async/manual_scheduler.h"
#include "base/net/soup_http_client.h"
#include "base/rx/batch.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "ulvi_common/core/models/observables/observable_message.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"

namespace ulvi::test {
namespace {

using tevra::test::FakeServer;
using tevra::test::Reply;

std::string answer(const std::string& messages) { return R"({"data":{"Messages":[)" + messages + "]}}"; }

std::string counter(int value, const std::string& ids) {
  return R"({"id":"n1","category":"CounterInfo","severity":2,"scopeEntityType":"Organization",)"
         R"("scopeEntityId":"org-label","counterValue":)" +
         std::to_string(value) + R"(,"unwatchedAlertIds":[)" + ids + "]}";
}

// Whether the store's dismissal went through (it fails to its caller on a refusal).
base::async::Task<bool> accepted(MessageStore& store, std::string id) {
  try {
    auto dismissing = store.dismissMessage(std::move(id));
    co_await dismissing;
  } catch (...) {
    co_return false;
  }
  co_return true;
}

class MessageStoreTest : public ::testing::Test {
 protected:
  MessageStoreTest() {
    base::net::SoupHttpClientOptions http;
    http.useSystemProxy = false;
    client = ulvi_api::SwaggerUlvicore::create(coreUrl, std::make_shared<base::net::SoupHttpClient>(http), {});
    org->setOrganizationLabel("org-label");
    org->setOid("org-oid");
    MessageStore::Options options;
    options.client = [this] { return client; };
    options.currentOrganization = [this] { return currentOrg.get(); };
    options.language = [] { return std::optional<std::string>("fr"); };
    options.sessionOpen = [this] { return sessionOpen.get(); };
    store = std::make_unique<MessageStore>(options);
  }

  void fetch() {
    auto task = store->fetchMessages();
    tevra::test::driveGlib(task);
  }
  std::shared_ptr<ObservableMessage> message(const std::string& id) const {
    for (const auto& m : store->observableMessages())
      if (m->messageId() == id) return m;
    return nullptr;
  }

  base::async::ManualScheduler manual;
  base::async::ScopedScheduler installed{manual};
  FakeServer server;
  const std::string coreUrl = server.url("/core");
  std::shared_ptr<ulvi_api::SwaggerUlvicore> client;
  std::shared_ptr<ObservableOrganization> org = std::make_shared<ObservableOrganization>();
  base::rx::Observable<std::shared_ptr<ObservableOrganization>> currentOrg{org};
  base::rx::Observable<bool> sessionOpen{true};
  std::unique_ptr<MessageStore> store;
};

TEST_F(MessageStoreTest, AWatchMadeHereOutlivesFetchesUntilTheServerCatchesUp) {
  server.route("GET", "/core/message", Reply::json(answer(counter(3, R"("a","b","x")"))));
  fetch();
  EXPECT_EQ(server.requests().back().query, "organizationLabel=org-label&lang=fr");
  ASSERT_EQ(store->currentOrganizationMessages().size(), 1u) << "scoped by the organization's label";

  store->markAlertAsWatched("x");
  auto n1 = message("n1");
  EXPECT_EQ(n1->counterValue(), 2);
  EXPECT_EQ(store->getAllUnwatchedAlertIds(), (std::set<std::string>{"a", "b"}));

  fetch();  // the server still lists x
  EXPECT_EQ(n1->counterValue(), 2);
  EXPECT_EQ(store->getAllUnwatchedAlertIds(), (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(store->locallyWatchedAlerts(), (std::set<std::string>{"x"}));

  server.route("GET", "/core/message", Reply::json(answer(counter(2, R"("a","b")"))));
  fetch();
  EXPECT_TRUE(store->locallyWatchedAlerts().empty()) << "the server caught up";

  store->markAlertAsWatched("a");
  store->markAlertAsWatched("b");
  EXPECT_EQ(n1->counterValue(), 0);
  EXPECT_TRUE(store->activeMessages().empty()) << "a counter at 0 is not shown";
  EXPECT_EQ(store->observableMessages().size(), 1u);
}

TEST_F(MessageStoreTest, AnAnswerThatFailsKeepsTheMessagesHeld) {
  server.route("GET", "/core/message", Reply::json(answer(counter(1, R"("a")"))));
  fetch();
  ASSERT_EQ(store->observableMessages().size(), 1u);

  for (const auto& reply : {Reply::json(R"({"data":{"Messages":"not a list"}})"), Reply::text("<html>", 200),
                            Reply::json(R"({"error":"down"})", 500)}) {
    server.route("GET", "/core/message", reply);
    fetch();
    EXPECT_TRUE(store->errorMessage().has_value()) << reply.body;
    EXPECT_FALSE(store->isLoading());
    EXPECT_EQ(store->observableMessages().size(), 1u) << reply.body;
    EXPECT_EQ(message("n1")->counterValue(), 1);
  }
  EXPECT_EQ(store->errorMessage().value_or(""), R"(Failed to fetch messages: {"error":"down"})");

  store = nullptr;
  MessageStore::Options none;
  none.client = [] { return nullptr; };
  store = std::make_unique<MessageStore>(none);
  fetch();
  EXPECT_EQ(store->errorMessage(), "ULVICore client not available");
}

// One message that does not read costs that message only (its held copy stays as it was), and a flag of the wrong
// type reads as absent: the other messages are shown.
TEST_F(MessageStoreTest, AMessageThatDoesNotReadCostsItselfOnly) {
  server.route("GET", "/core/message", Reply::json(answer(counter(1, R"("a")"))));
  fetch();
  server.route("GET", "/core/message",
               Reply::json(answer(R"({"id":"n1","category":"CounterInfo","counterValue":"two"},)"
                                  R"({"id":"m2","title":"Hello","isResolved":1},null,)"
                                  R"({"id":"m3","title":"World"})")));
  fetch();
  EXPECT_FALSE(store->errorMessage().has_value());
  EXPECT_EQ(store->observableMessages().size(), 3u);
  EXPECT_EQ(message("n1")->counterValue(), 1);
  ASSERT_TRUE(message("m2"));
  ASSERT_TRUE(message("m3"));
}

TEST_F(MessageStoreTest, OnlyHttpLinksAreOfferedAsActions) {
  struct Case {
    std::string type, data;
    bool offered;
  };
  const std::vector<Case> cases{
      {"url", "https://example.org/help", true}, {"EXTERNAL_LINK", "http://example.org", true},
      {"url", "javascript:alert(1)", false},     {"external_link", "file:///etc/passwd", false},
      {"url", "https://exa mple.org", false},    {"url", "", false},
      {"navigate", "/admin/sensors", true},
  };
  std::string records;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (i) records += ",";
    records += R"({"id":"m)" + std::to_string(i) + R"(","actionType":")" + cases[i].type + R"(","actionData":")" +
               cases[i].data + R"("})";
  }
  server.route("GET", "/core/message", Reply::json(answer(records)));
  fetch();
  ASSERT_EQ(store->activeMessages().size(), cases.size()) << "every message is kept";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(MessageStore::offersAction(*message("m" + std::to_string(i))), cases[i].offered)
        << cases[i].type << " " << cases[i].data;
  }
}

TEST_F(MessageStoreTest, ADismissalTheServerAcceptsHidesThatMessageOnlyAndAFetchDoesNotBringItBack) {
  const std::string two = R"({"id":"m1","title":"One"},{"id":"m2","title":"Two"})";
  server.route("GET", "/core/message", Reply::json(answer(two)));
  fetch();
  ASSERT_EQ(store->activeMessages().size(), 2u);
  auto dismiss = [&](const std::string& id) {
    auto task = accepted(*store, id);
    return tevra::test::driveGlib(task);
  };

  server.route("POST", "/core/message/m1/dismiss", Reply::json(R"({"error":"down"})", 500));
  EXPECT_FALSE(dismiss("m1")) << "a refusal fails to the caller";
  EXPECT_EQ(store->activeMessages().size(), 2u) << "and the message stays";

  server.route("POST", "/core/message/m1/dismiss", Reply::json(R"({"data":{}})"));
  EXPECT_TRUE(dismiss("m1"));
  ASSERT_EQ(store->activeMessages().size(), 1u);
  EXPECT_EQ(store->activeMessages()[0]->messageId(), "m2");

  fetch();  // the server still lists it
  ASSERT_EQ(store->activeMessages().size(), 1u);
  EXPECT_EQ(store->activeMessages()[0]->messageId(), "m2");
}

TEST_F(MessageStoreTest, TheEndOfTheSessionClearsMessagesAndWatchesButAnOrganizationChangeDoesNot) {
  server.route("GET", "/core/message", Reply::json(answer(counter(3, R"("a","b","x")"))));
  fetch();
  store->markAlertAsWatched("x");
  base::rx::runInAction([&] { currentOrg.set(nullptr); });
  EXPECT_EQ(store->observableMessages().size(), 1u);
  EXPECT_TRUE(store->currentOrganizationMessages().empty());

  base::rx::runInAction([&] { sessionOpen.set(false); });
  EXPECT_TRUE(store->observableMessages().empty());
  EXPECT_TRUE(store->locallyWatchedAlerts().empty());
}

}  // namespace
}  // namespace ulvi::test
