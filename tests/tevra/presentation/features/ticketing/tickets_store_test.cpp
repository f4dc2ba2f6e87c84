/*
 * Checks the tickets store against a fake broker: what it sends, how it reads the answers, and
 * which state it shows afterwards. A test registers routes, makes a store, pumps its tasks to
 * their end, then compares the store's state with the requests the server recorded. Registering a
 * route again replaces its answer, which is how one test moves from success to failure. List and
 * single-ticket operations go through the broker client, whereas serial lookups and the diagnostic
 * ticket are sent directly and need a user token. Tests that swap or remove the broker client do
 * so before making the store.
 */
#include "tevra/presentation/features/ticketing/store/tickets_store.h"

#include <gtest/gtest.h>

#include <deque>

#include "base/async/completer.h"
#include "base/json/json.h"
#include "tests/tevra/presentation/features/ticketing/tickets_fixture.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/ticket.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/ulvicore_report_operations.h"

namespace tevra::presentation::features::ticketing::test {
namespace {

using namespace std::chrono_literals;
using tevra::test::RecordedRequest;
using tevra::test::Reply;

constexpr const char* kNoBroker = "Bad state: common.broker_unavailable";

// Holds each list answer of the real client until the test releases it.
class HeldListAnswers final : public ulvi::ulvi_api::UlvicoreReportOperations {
 public:
  explicit HeldListAnswers(std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> inner)
      : inner_(std::move(inner)) {}
  base::async::Task<ulvi::rest::Response<std::vector<ulvicore::TicketListItemDto>>> ticketingGet(
      std::optional<std::string> scope, std::optional<std::string> status) override {
    // The gate is queued before the first suspension, so its index is the order of the calls:
    // gates[0] belongs to the first list request whatever order the answers come in. This copy and
    // the queue's element share their state, so completing the queued one resumes the call.
    base::async::Completer<void> gate = gates.emplace_back();
    auto response = co_await inner_->ticketingGet(std::move(scope), std::move(status));
    // Counts answers that have arrived but may still be held. Waiting on it lets a test have
    // several answers in hand before it picks the order of release.
    ++answered;
    co_await gate.future();
    co_return response;
  }
  std::deque<base::async::Completer<void>> gates;
  int answered = 0;

 protected:
  // The operations not overridden here have no REST client to work with, so one that asks for it
  // fails loudly instead of sending an unheld request.
  ulvi::rest::RestClient& restClient() const override { throw std::logic_error("only the list is held"); }

 private:
  std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> inner_;
};

class TicketsStoreOnBroker : public TicketsStoreTest {
 protected:
  // Matches on the path and not on the method, so a POST to /ticketing is listed along with the
  // GETs of the list.
  std::vector<std::string> queriesOf(const std::string& path) const {
    std::vector<std::string> out;
    for (const auto& r : server.requestsTo(path)) out.push_back(r.query);
    return out;
  }
};

TEST_F(TicketsStoreOnBroker, FirstLoadAndFilterChangesSendOneListRequestEach) {
  server.route("GET", "/ticketing",
               Reply::json(R"([{"Id":1,"Subject":"Wi-Fi","IsClosed":false,"CreateDate":"2024-03-07T14:05:00Z"}])"));
  auto store = newStore();
  pump(store->loadTickets());
  ASSERT_EQ(store->tickets().size(), 1u);
  EXPECT_EQ(store->tickets()[0].subject, "Wi-Fi");
  EXPECT_TRUE(store->tickets()[0].createDate);  // written back as ISO text and read again
  EXPECT_FALSE(store->isLoading());

  // The setters start a load themselves and return no task, so the test waits on the loading flag.
  // Two of the three calls change something; with the first load that makes three requests.
  store->setStatus(TicketStatusFilter::closed);
  store->setScope(TicketScope::org);
  store->setStatus(TicketStatusFilter::closed);  // equal: nothing sent
  pumpUntil([&] { return !store->isLoading(); });
  // A request carries both filters as they stand at that moment: the change of scope still sends
  // status=closed from the change before it.
  EXPECT_EQ(queriesOf("/ticketing"), (std::vector<std::string>{"scope=mine&status=open&limit=200&offset=0",
                                                               "scope=mine&status=closed&limit=200&offset=0",
                                                               "scope=org&status=closed&limit=200&offset=0"}));
}

TEST_F(TicketsStoreOnBroker, FailedAnswersSetTheirMessages) {
  server.route("GET", "/ticketing", Reply::json(R"([{"Id":1}])"));
  auto store = newStore();
  pump(store->loadTickets());
  // One ticket has to be held first, or the empty list after the failure would prove nothing.
  ASSERT_EQ(store->tickets().size(), 1u);

  server.route("GET", "/ticketing", Reply::text("boom", 500));
  pump(store->loadTickets());
  EXPECT_TRUE(store->tickets().empty());
  EXPECT_EQ(store->errorMessage(), "HTTP 500");

  server.route("POST", "/ticketing/7/close", Reply::text("X", 409));
  // A refused close adds the response body to the status, "HTTP 409: X", while the failed list
  // load above gave "HTTP 500" without its "boom".
  EXPECT_FALSE(pump(store->closeTicket(7)));
  EXPECT_EQ(store->errorMessage(), "HTTP 409: X");
  EXPECT_FALSE(store->isClosingTicket());
  EXPECT_TRUE(server.requestsTo("/ticketing/7").empty());  // nothing reloaded

  // The followers are emptied on a refusal but never replace the screen's message.
  server.route("GET", "/ticketing/7/followers", Reply::json(R"([{"Id":3,"IsMe":true}])"));
  pump(store->loadFollowers(7));
  EXPECT_TRUE(store->isFollowing());
  server.route("GET", "/ticketing/7/followers", Reply::text("no", 403));
  pump(store->loadFollowers(7));
  EXPECT_TRUE(store->followers().empty());
  EXPECT_FALSE(store->isFollowing());
  EXPECT_EQ(store->errorMessage(), "HTTP 409: X");
}

TEST_F(TicketsStoreOnBroker, OneTicketsOperationsReloadWhatTheyChanged) {
  server.route("GET", "/ticketing", Reply::json("[]"));
  server.route("GET", "/ticketing/7", Reply::json(R"({"Id":7,"Messages":[{"Id":1}]})"));
  server.route("POST", "/ticketing/7/message", Reply::json("{}"));
  server.route("POST", "/ticketing/7/close", Reply::json("{}"));
  server.route("GET", "/ticketing/7/followers", Reply::json(R"([{"Id":3,"IsMe":true}])"));
  server.route("POST", "/ticketing/7/unfollow", Reply::json("{}"));
  auto store = newStore();
  pump(store->loadDetail(7));
  ASSERT_TRUE(store->openTicket());
  EXPECT_EQ(store->openTicket()->messages.size(), 1u);

  // Text of nothing but white space is refused before a request is made. Trimming serves that test
  // alone: " <p>x</p> " goes out with its outer spaces.
  EXPECT_FALSE(pump(store->postReply(7, "  \n ")));
  EXPECT_TRUE(server.requestsTo("/ticketing/7/message").empty());
  EXPECT_TRUE(pump(store->postReply(7, " <p>x</p> ")));
  EXPECT_EQ(server.requestsTo("/ticketing/7/message").at(0).body, R"({"BodyHtml":" <p>x</p> ","AttachmentIds":[]})");
  // One request comes from loadDetail and one from the reload after the reply.
  EXPECT_EQ(server.requestsTo("/ticketing/7").size(), 2u);  // the detail reloaded
  EXPECT_FALSE(store->isPostingMessage());

  pump(store->loadFollowers(7));
  // The direction comes from the followers already loaded: an entry with IsMe set means following,
  // so the toggle unfollows. The two follower requests are the load above and the reload after the
  // change.
  EXPECT_TRUE(pump(store->toggleFollow(7)));  // following: unfollow, then the followers again
  EXPECT_EQ(server.requestsTo("/ticketing/7/unfollow").size(), 1u);
  EXPECT_EQ(server.requestsTo("/ticketing/7/followers").size(), 2u);

  // Leaves an error message behind, so that the reload after closing has something to clear.
  server.route("GET", "/ticketing", Reply::text("", 500));
  pump(store->loadTickets());
  server.route("GET", "/ticketing", Reply::json("[]"));
  EXPECT_TRUE(pump(store->closeTicket(7)));  // reloads the detail and the list, which clears the message
  EXPECT_EQ(store->errorMessage(), std::nullopt);

  // An array is valid JSON but not a ticket, so the ticket already open stays. The 404 further
  // down is a failed load and does empty it.
  server.route("GET", "/ticketing/7", Reply::json("[1]"));
  pump(store->loadDetail(7));
  EXPECT_TRUE(store->openTicket());  // a body that is no object changes nothing
  server.route("GET", "/ticketing/7", Reply::text("gone", 404));
  pump(store->loadDetail(7));
  EXPECT_FALSE(store->openTicket());
  EXPECT_EQ(store->errorMessage(), "HTTP 404");
  EXPECT_FALSE(store->isDetailLoading());
}

TEST_F(TicketsStoreOnBroker, CreationTellsAnIdANoIdAndAFailureApart) {
  server.route("GET", "/ticketing", Reply::json("[]"));
  auto store = newStore();
  server.route("POST", "/ticketing", Reply::json(R"({"id":42})", 201));
  // The reply spells the key "id", while other replies here use "Id"; both are read.
  const auto withId = pump(store->createTicket("<p>d</p>", 2, "Subject"));
  EXPECT_EQ(withId.outcome, CreateTicketOutcome::createdWithId);
  EXPECT_EQ(withId.id, 42);
  // The creation is sent before the reload on the same path, so the first recorded request is the
  // POST.
  const auto body = base::json::parseJsonLenient(server.requestsTo("/ticketing").front().body);
  EXPECT_EQ(body.dump(), R"({"Subject":"Subject","DescriptionHtml":"<p>d</p>","Priority":2,"AttachmentIds":[]})");
  EXPECT_EQ(queriesOf("/ticketing").size(), 2u);  // the creation, then the reload

  server.route("POST", "/ticketing", Reply::json("[1]", 200));
  const auto withoutId = pump(store->createTicket("<p>d</p>", 0, "S"));
  EXPECT_EQ(withoutId.outcome, CreateTicketOutcome::createdWithoutId);
  EXPECT_TRUE(withoutId.created());
  // A creation that succeeds costs two requests, the POST and the list reload, so the second one
  // brings the total from 2 to 4.
  EXPECT_EQ(queriesOf("/ticketing").size(), 4u);

  server.route("POST", "/ticketing", Reply::json(R"({"Id":"x"})", 201));
  const auto unreadable = pump(store->createTicket("<p>d</p>", 0, "S"));
  EXPECT_EQ(unreadable.outcome, CreateTicketOutcome::createdWithoutId);  // made all the same
  // createTicketId gives nullopt although the ticket was made, so its nullopt alone does not mean
  // failure. A caller that would retry has to look at createTicket's outcome.
  EXPECT_EQ(pump(store->createTicketId("<p>d</p>", 0, "S")), std::nullopt);

  server.route("POST", "/ticketing", Reply::text("bad", 400));
  const std::size_t before = server.requestsTo("/ticketing").size();
  const auto failed = pump(store->createTicket("<p>d</p>", 0, "S"));
  EXPECT_EQ(failed.outcome, CreateTicketOutcome::failed);
  EXPECT_EQ(store->errorMessage(), "HTTP 400");
  EXPECT_EQ(server.requestsTo("/ticketing").size(), before + 1);  // no reload
}

TEST_F(TicketsStoreOnBroker, WithoutABrokerClientNothingIsSent) {
  withoutBrokerClient();
  auto store = newStore();
  pump(store->loadTickets());
  EXPECT_FALSE(store->isLoading());
  EXPECT_EQ(store->errorMessage(), kNoBroker);
  // A filter change starts a load even with no client, and that load too must lower the loading
  // flag again.
  store->setScope(TicketScope::org);
  pumpUntil([&] { return !store->isLoading(); });
  EXPECT_EQ(pump(store->createTicket("<p>d</p>", 0, "S")).outcome, CreateTicketOutcome::failed);
  EXPECT_FALSE(pump(store->toggleFollow(3)));
  EXPECT_FALSE(store->isTogglingFollow());
  EXPECT_EQ(pump(store->createTicketFromBluetoothLogs({'{', '}'}, "logs.json", {})), std::nullopt);
  EXPECT_EQ(store->errorMessage(), kNoBroker);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(TicketsStoreOnBroker, OnlyTheLatestListLoadApplies) {
  // The id tells which load was applied: 2 for a request with status=closed, 1 for the others.
  server.route("GET", "/ticketing", [](const RecordedRequest& r) {
    return Reply::json(r.query.find("status=closed") != std::string::npos ? R"([{"Id":2}])" : R"([{"Id":1}])");
  });
  auto held = std::make_shared<HeldListAnswers>(brokerClient());
  replaceBrokerClient(held);
  auto store = newStore();
  // The load runs as soon as it is called, so this one takes gates[0] and the load started by
  // setStatus takes gates[1]. Pumping `first` to its end here would hang, as its gate is still
  // shut.
  auto first = store->loadTickets();
  store->setStatus(TicketStatusFilter::closed);
  // Both answers have to be in before a gate opens; otherwise the network, and not the test, would
  // decide which comes first.
  pumpUntil([&] { return held->answered == 2; });

  held->gates[1].complete();  // the newer answer first
  pumpUntil([&] { return !store->isLoading(); });
  ASSERT_EQ(store->tickets().size(), 1u);
  EXPECT_EQ(store->tickets()[0].id, 2);

  held->gates[0].complete();  // the older one is dropped
  pumpUntil([&] { return first.isReady(); });
  EXPECT_EQ(store->tickets()[0].id, 2);

  // The other way round, the loading flag waits for the latest load.
  auto older = store->loadTickets();
  // The load before this one still asks for status=closed and takes gates[2]; this one asks for
  // all and takes gates[3], so the final list holds id 1.
  store->setStatus(TicketStatusFilter::all);
  pumpUntil([&] { return held->answered == 4; });
  held->gates[2].complete();
  pumpUntil([&] { return older.isReady(); });
  // The older load has finished, yet a newer one is pending, so the flag must stay up. Lowering it
  // at the end of whichever load finishes would show the list as settled too early.
  EXPECT_TRUE(store->isLoading());
  EXPECT_EQ(store->tickets()[0].id, 2);
  held->gates[3].complete();
  pumpUntil([&] { return !store->isLoading(); });
  EXPECT_EQ(store->tickets()[0].id, 1);
}

TEST_F(TicketsStoreOnBroker, AKioskOnlySessionGetsNoDirectRequestsButTheLogsTicketGoesOutWithTheKioskToken) {
  // With no user token stored, the two serial lookups and the diagnostic ticket end before
  // sending. The logs ticket passes through the broker client, whose interceptor falls back to the
  // kiosk token.
  tokens->setKioskJWT(brokerUrl, "kiosk-jwt");
  server.route("POST", "/ticketing/tickets/from-bluetooth-logs", Reply::json(R"({"TicketId":5})", 201));
  auto store = newStore();
  // The lookups answer with an empty result when there is no token, while the diagnostic ticket
  // also sets the error message.
  EXPECT_TRUE(pump(store->loadOpenTicketsBySerial()).empty());
  EXPECT_TRUE(pump(store->findForSerial("S1")).empty());
  EXPECT_EQ(pump(store->createTicketFromBtDiagnostic({'{', '}'}, "d.json", {}, "sum")), std::nullopt);
  EXPECT_EQ(store->errorMessage(), "no JWT for " + brokerUrl);
  EXPECT_TRUE(server.requests().empty());

  SensorTicketContext sensor;
  sensor.serial = "S1";
  sensor.orgLabel = "acme";
  const auto logs = pump(store->createTicketFromBluetoothLogs({'{', '}'}, "logs.json", sensor));
  ASSERT_TRUE(logs);
  EXPECT_EQ(logs->ticketId, 5);
  // The reply holds nothing but TicketId, so "info" is the severity given to an analysis the
  // server left out.
  EXPECT_EQ(logs->analysis.severity, "info");
  const auto sent = server.requestsTo("/ticketing/tickets/from-bluetooth-logs");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].headers.get("Authorization"), "Bearer kiosk-jwt");
  // "e30=" is Base64 for the two bytes "{}". Sensor fields that were not set are left out of
  // SensorContext rather than sent empty.
  EXPECT_EQ(sent[0].body, R"({"FileName":"logs.json","Base64Bytes":"e30=","MimeType":"application/json",)"
                          R"("SensorContext":{"Serial":"S1","OrgLabel":"acme"}})");
}

TEST_F(TicketsStoreOnBroker, DirectRequestsCarryTheUserTokenAndTheirBodiesInOrder) {
  tokens->setUserJWT(brokerUrl, "user-jwt");
  tokens->setKioskJWT(brokerUrl, "kiosk-jwt");
  server.route("GET", "/ticketing/open-by-serial",
               Reply::json(R"({"A1":{"Id":3,"Subject":"offline"},"B2":"text","C3":null})"));
  server.route("GET", "/ticketing", Reply::json(R"([{"Id":8},"x",{"id":9}])"));
  server.route("POST", "/ticketing/tickets/from-bt-diagnostic", Reply::json(R"({"TicketId":9,"Enriched":true})"));
  auto store = newStore();

  // Of the three entries only A1 is an object; the string and the null are skipped without failing
  // the whole answer, which leaves one.
  const auto open = pump(store->loadOpenTicketsBySerial());
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open.at("A1"), (OpenTicketRef{3, "offline"}));

  // The outer spaces are trimmed and the inner one is percent-encoded, so "  S 1 " goes out as
  // "S%201". In the answer the string "x" is skipped, which leaves ids 8 and 9.
  const auto found = pump(store->findForSerial("  S 1 "));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].id, 9);
  EXPECT_EQ(server.requestsTo("/ticketing").at(0).query, "scope=org&status=any&serial=S%201&limit=10");
  EXPECT_TRUE(pump(store->findForSerial("   ")).empty());

  SensorTicketContext onlySerial;
  onlySerial.serial = "S1";
  const auto diagnostic = pump(store->createTicketFromBtDiagnostic({'{', '}'}, "d.json", onlySerial, "weak signal"));
  ASSERT_TRUE(diagnostic);
  EXPECT_TRUE(diagnostic->enriched);
  const auto sent = server.requestsTo("/ticketing/tickets/from-bt-diagnostic").at(0);
  // This body uses camelCase keys, whereas the logs ticket uses PascalCase ones such as
  // "FileName", so the two cannot share one serializer unchanged.
  EXPECT_EQ(sent.body, R"({"fileName":"d.json","base64Bytes":"e30=","mimeType":"application/json",)"
                       R"("summary":"weak signal","sensorContext":{"serial":"S1"}})");
  // Both tokens are stored, and the user's is the one sent.
  for (const auto& r : server.requests()) EXPECT_EQ(r.headers.get("Authorization"), "Bearer user-jwt") << r.path;
  EXPECT_EQ(sent.headers.get("Content-Type"), "application/json");
  EXPECT_EQ(server.requests().size(), 3u);  // the blank serial sent nothing

  // A 200 with an empty body is still a failure, because there is no result to decode. A 502 is
  // reported by its status after the endpoint's name, without the body "nope".
  server.route("POST", "/ticketing/tickets/from-bt-diagnostic", Reply::text("", 200));
  EXPECT_EQ(pump(store->createTicketFromBtDiagnostic({}, "d.json", {}, "s")), std::nullopt);
  EXPECT_TRUE(store->errorMessage());  // the decoding failure's text
  server.route("POST", "/ticketing/tickets/from-bt-diagnostic", Reply::text("nope", 502));
  EXPECT_EQ(pump(store->createTicketFromBtDiagnostic({}, "d.json", {}, "s")), std::nullopt);
  EXPECT_EQ(store->errorMessage(), "from-bt-diagnostic HTTP 502");
}

TEST_F(TicketsStoreOnBroker, AStalledDirectRequestFailsAfterSixtySeconds) {
  tokens->setUserJWT(brokerUrl, "user-jwt");
  server.route("POST", "/ticketing/tickets/from-bt-diagnostic", Reply::json("{}").after(1h));
  auto store = newStore();
  auto task = store->createTicketFromBtDiagnostic({}, "d.json", {}, "s");
  // The clock moves only after the request has reached the server, so the wait being measured is
  // the one for the answer.
  ASSERT_TRUE(server.waitForRequests(1));
  scheduler_.advance(59s);
  // The condition is true at once, so this runs the work due at 59 s and returns. A bound that
  // fired too early would then show in the next check.
  pumpUntil([] { return true; });
  EXPECT_FALSE(task.isReady());
  // 59 s + 1 s reaches the 60 s bound exactly.
  scheduler_.advance(1s);
  EXPECT_EQ(pump(std::move(task)), std::nullopt);
  ASSERT_TRUE(store->errorMessage());
  EXPECT_NE(store->errorMessage()->find("no answer within 60 s"), std::string::npos) << *store->errorMessage();
  // The message may end up on a screen, so the token's text must not be in it.
  EXPECT_EQ(store->errorMessage()->find("user-jwt"), std::string::npos);
}

}  // namespace
}  // namespace tevra::presentation::features::ticketing::test
