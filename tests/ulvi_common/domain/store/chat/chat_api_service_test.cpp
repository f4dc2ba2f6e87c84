// The support chat's REST client against a loopback server: what each operation sends, the headers and the
// answer handling.
#include "ulvi_common/data/network/apis/chat/chat_api_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "ulvi_common/api/admin_session_interface.h"
#include "ulvi_common/api/http_client_with_timeout.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi::chat::test {
namespace {

using tevra::test::FakeServer;
using tevra::test::RecordedRequest;
using tevra::test::Reply;

// The system proxy is switched off so that requests to the loopback server go straight to it,
// whatever the machine's proxy settings are.
std::shared_ptr<base::net::HttpClient> loopbackHttp() {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return std::make_shared<api::HttpClientWithTimeout>(std::make_shared<base::net::SoupHttpClient>(options));
}

// Status 1 and the four fields here are enough for the conversation decoder; the same text serves
// alone for a single answer and inside brackets for a list.
const char* kConversation = R"({"id":"c1","organizationLabel":"org","userId":"u1","status":1})";
const char* kMessage = R"({"id":"m1","conversationId":"c1","senderType":1,"content":"hello"})";

class ChatApiServiceTest : public ::testing::Test {
 protected:
  ChatApiServiceTest() {
    server.route("GET", "/api/chat/conversations", Reply::json(std::string("[") + kConversation + "]"));
    server.route("POST", "/api/chat/conversations", Reply::json(kConversation));
    // The trailing wildcard has to cover a further segment too, because typing, read,
    // request-agent, close and rate are all answered from this one route.
    server.route("POST", "/api/chat/conversations/*", Reply::json(kConversation));
    server.route("GET", "/api/chat/conversations/*/messages", Reply::json(std::string("[") + kMessage + "]"));
    // Sending is answered with a wrapper object holding customerMessage, not with a bare message
    // as in the list above, so it needs a route of its own.
    server.route("POST", "/api/chat/conversations/*/messages",
                 Reply::json(std::string(R"({"customerMessage":)") + kMessage + "}"));
  }

  // With the defaults the token and language getters give empty text and the administrator getter
  // gives nothing, which is the case with no optional headers. The lambdas hold copies of the
  // arguments, so the service may outlive them, but it must not outlive the fixture's server if it
  // is to send anything.
  ChatApiService make(std::string token = "", std::optional<std::string> admin = std::nullopt,
                      std::string language = "") {
    ChatApiServiceConfig config;
    config.baseUrl = server.baseUrl();
    config.token = [token] { return token; };
    config.adminOrganization = [admin] { return admin; };
    config.language = [language] { return language; };
    config.http = loopbackHttp();
    return ChatApiService(std::move(config));
  }

  // Drives the task on the GLib loop until it finishes and hands back its result. A failure inside
  // the task comes out of this call as an exception, which the EXPECT_THROW and try blocks below
  // rely on.
  template <class T>
  T run(base::async::Task<T> task) {
    return tevra::test::driveGlib(task);
  }

  FakeServer server;
};

// Runs a table of operations through one service and compares the single request that each row
// leaves at the server.
TEST_F(ChatApiServiceTest, EachOperationSendsItsMethodPathAndBody) {
  auto api = make("jwt");
  struct Case {
    // The operations return different types, so they are stored behind a common void task. Holding
    // a callable rather than a finished task also delays the request until the loop reaches that
    // row, after the list of requests was cleared.
    std::function<base::async::Task<void>()> call;
    std::string method, path, query, body;
  };
  // The task is taken by value so that it lives in the coroutine's own frame, and the lambda
  // captures nothing, so the coroutine does not depend on the closure staying alive.
  auto ignore = [](auto task) -> base::async::Task<void> { co_await task; };
  // Absent optionals are not treated alike: a missing subject or comment goes out as an explicit
  // null, while a missing userContext leaves its key out. The message list sends its paging even
  // when the caller gives none, as limit 50 and offset 0.
  const std::vector<Case> cases{
      {[&] { return ignore(api.getMyConversations()); }, "GET", "/api/chat/conversations", "", ""},
      {[&] { return ignore(api.createConversation(std::nullopt)); }, "POST", "/api/chat/conversations", "",
       R"({"subject":null})"},
      {[&] { return ignore(api.getMessages("c1")); }, "GET", "/api/chat/conversations/c1/messages", "limit=50&offset=0",
       ""},
      {[&] { return ignore(api.getMessages("c1", 30)); }, "GET", "/api/chat/conversations/c1/messages",
       "limit=30&offset=0", ""},
      {[&] { return ignore(api.sendMessage("c1", "hi")); }, "POST", "/api/chat/conversations/c1/messages", "",
       R"({"content":"hi"})"},
      {[&] { return ignore(api.sendMessage("c1", "hi", std::string("/kiosk"))); }, "POST",
       "/api/chat/conversations/c1/messages", "", R"({"content":"hi","userContext":"/kiosk"})"},
      {[&] { return api.sendTyping("c1"); }, "POST", "/api/chat/conversations/c1/typing", "", ""},
      {[&] { return api.markReadAsCustomer("c1"); }, "POST", "/api/chat/conversations/c1/read", "", ""},
      {[&] { return ignore(api.requestAgent("c1")); }, "POST", "/api/chat/conversations/c1/request-agent", "", ""},
      {[&] { return ignore(api.closeConversation("c1")); }, "POST", "/api/chat/conversations/c1/close", "", ""},
      {[&] { return ignore(api.rateConversation("c1", 4, std::nullopt)); }, "POST", "/api/chat/conversations/c1/rate",
       "", R"({"rating":4,"comment":null})"},
  };
  for (const auto& c : cases) {
    // Clearing first makes front() below the request of this row and not of an earlier one.
    server.clearRequests();
    run(c.call());
    // This must be fatal, since front() on an empty list would be undefined behaviour.
    ASSERT_EQ(server.requests().size(), 1u) << c.path;
    const RecordedRequest& r = server.requests().front();
    EXPECT_EQ(r.method, c.method) << c.path;
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(r.query, c.query) << c.path;
    EXPECT_EQ(r.body, c.body) << c.path;
    // The content type is expected on GET requests and on POSTs with an empty body as well, not
    // only where JSON is sent.
    EXPECT_EQ(r.headers.get("Content-Type").value_or(""), "application/json") << c.path;
    EXPECT_EQ(r.headers.get("Authorization").value_or(""), "Bearer jwt") << c.path;
  }
}

TEST_F(ChatApiServiceTest, OptionalHeadersGoOnlyWhenTheirGettersGiveText) {
  // Empty text counts as absent here: the token and language getters return "" and their headers
  // must be missing, not present with an empty value.
  run(make().getMyConversations());
  auto bare = server.requests().back().headers;
  EXPECT_FALSE(bare.get("Authorization"));
  EXPECT_FALSE(bare.get("X-Karvo-Admin-Org"));
  EXPECT_FALSE(bare.get("X-Karvo-Lang"));

  run(make("t", std::string("other-org"), "nl").getMyConversations());
  auto full = server.requests().back().headers;
  EXPECT_EQ(full.get("Authorization").value_or(""), "Bearer t");
  EXPECT_EQ(full.get("X-Karvo-Admin-Org").value_or(""), "other-org");
  EXPECT_EQ(full.get("X-Karvo-Lang").value_or(""), "nl");
}

// Starts as an administrator whose own organization is "karvo"; the test flips the flag on the
// live object.
struct FakeAdminSession : api::AdminSessionInterface {
  bool admin = true;
  std::optional<std::string> ownLabel = "karvo";
  bool isKarvoAdmin() const override { return admin; }
  std::optional<std::string> userOrgLabel() const override { return ownLabel; }
};

// Hands out the same observable on each call, so a label set by the test is visible to a service
// that was built earlier.
struct FakeCurrentOrganization : CurrentOrganizationInterface {
  std::shared_ptr<ObservableOrganization> org = std::make_shared<ObservableOrganization>();
  std::shared_ptr<ObservableOrganization> currentOrganization() const override { return org; }
};

// The header needs both an administrator and a selected organization that differs from the
// administrator's own. The steps go through same label, other label, then other label without the
// administrator flag, so that one condition changes at a time.
TEST_F(ChatApiServiceTest, TheBuiltServiceNamesTheAdministratorsOtherOrganizationOnly) {
  di::ServiceLocator locator;
  di::ScopedServiceLocator scoped{locator};
  auto session = std::make_shared<FakeAdminSession>();
  auto fleet = std::make_shared<FakeCurrentOrganization>();
  locator.registerSingleton<api::AdminSessionInterface>(session);
  locator.registerSingleton<CurrentOrganizationInterface>(fleet);
  auto api = makeChatApiService(locator);
  // Asks for the headers anew on each call, which shows that the label and the flag are read per
  // request and not fixed when the service is built.
  auto header = [&] {
    for (const auto& [name, value] : api->headers())
      if (name == "X-Karvo-Admin-Org") return std::optional<std::string>(value);
    return std::optional<std::string>();
  };
  fleet->org->setOrganizationLabel("karvo");
  EXPECT_FALSE(header()) << "the administrator's own organization";
  fleet->org->setOrganizationLabel("care-home");
  EXPECT_EQ(header(), "care-home");
  session->admin = false;
  EXPECT_FALSE(header()) << "not a maker administrator";
  // No token store registered: no token, so no Authorization header at all.
  EXPECT_EQ(api->headers().front().first, "Content-Type");
  // With the administrator flag now off and no language given either, the content type is the sole
  // header left.
  EXPECT_EQ(api->headers().size(), 1u);
}

TEST_F(ChatApiServiceTest, AnswersDecodeWithCapitalisedKeysAndFailuresCarryTheirStatus) {
  // Registering the same method and path again replaces the constructor's answer; the later steps
  // of this test depend on that as well.
  server.route("GET", "/api/chat/conversations",
               Reply::json(R"([{"Id":"c9","OrganizationLabel":"org","UserId":"u","Status":3,"Nested":{"Inner":1}}])"));
  auto api = make("t");
  auto list = run(api.getMyConversations());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, "c9");
  EXPECT_EQ(list[0].statusEnum(), ConversationStatus::closed);

  // Only the first letter of a key is lowered, so "ID" becomes "iD" and "user_id" stays. Objects
  // directly inside a list are converted, but a list inside a list is left alone, which is why
  // {"Key":3} keeps its capital.
  const auto converted = ChatApiService::toCamelCase(base::json::parseJsonLenient(
      R"({"UserId":1,"user_id":2,"ID":3,"Obj":{"Key":1},"List":[{"Key":2},[{"Key":3}],4]})"));
  EXPECT_EQ(base::json::dumpJson(converted),
            R"({"userId":1,"user_id":2,"iD":3,"obj":{"key":1},"list":[{"key":2},[{"Key":3}],4]})");

  server.route("POST", "/api/chat/conversations/c1/close", Reply::text("no such conversation", 404));
  try {
    run(api.closeConversation("c1"));
    // Reached only if no exception was thrown; without it a close that wrongly succeeded would
    // pass unnoticed.
    ADD_FAILURE() << "a 404 must fail";
  } catch (const ChatApiError& e) {
    EXPECT_EQ(e.status(), 404);
    EXPECT_STREQ(e.what(), "Chat API error 404: no such conversation");
  }
  // A typing notice is best effort: unlike closing a conversation, a 500 from the server is
  // swallowed.
  server.route("POST", "/api/chat/conversations/c1/typing", Reply::text("boom", 500));
  EXPECT_NO_THROW(run(api.sendTyping("c1")));
  // A 204 counts as success, so the failure comes from parsing the empty body and is a JSON error,
  // not a status error.
  server.route("GET", "/api/chat/conversations", Reply::text("", 204));
  EXPECT_THROW(run(api.getMyConversations()), base::json::JsonError);
  // Valid JSON of the wrong shape, an object where a list is expected, has its own exception type.
  server.route("GET", "/api/chat/conversations", Reply::json(kConversation));
  EXPECT_THROW(run(api.getMyConversations()), ChatApiTypeError);
}

TEST_F(ChatApiServiceTest, AConversationIdStaysOnePathSegment) {
  auto api = make();
  server.clearRequests();
  // Unescaped, the slash would add a segment, the question mark would start a query and the hash
  // would cut off the rest, so the request would name another resource.
  run(api.sendTyping("a/b?c=1#d"));
  ASSERT_EQ(server.requests().size(), 1u);
  // The server decodes the escapes it received: the identifier came whole, inside the typing path.
  EXPECT_EQ(server.requests()[0].path, "/api/chat/conversations/a/b?c=1#d/typing");
  EXPECT_EQ(server.requests()[0].query, "");
  // Escaping cannot help these: an empty identifier leaves an empty segment, and dots are resolved
  // as path steps by URL handling. The exception must get through although sendTyping swallows
  // server failures.
  for (const std::string id : {"", ".", ".."}) EXPECT_THROW(run(api.sendTyping(id)), std::invalid_argument) << id;
  EXPECT_EQ(server.requests().size(), 1u) << "refused before sending";
}

}  // namespace
}  // namespace ulvi::chat::test
