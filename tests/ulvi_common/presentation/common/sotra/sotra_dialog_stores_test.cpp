// The two stock dialogs' states against a loopback broker, on virtual time for the typing pause: what is
// asked and when, which answer is kept, and the path from form (or order choice) to report.
#include <glib.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/ulvi_common/presentation/common/sotra/sotra_fixture.h"
#include "ulvi_common/presentation/common/sotra/sotra_add_from_stock_dialog_store.h"
#include "ulvi_common/presentation/common/sotra/sotra_swap_dialog_store.h"

namespace ulvi::sotra::test {
namespace {

using base::json::Json;
using tevra::test::RecordedRequest;
using tevra::test::Reply;

// The network is real but time is not: requests travel through the GLib loop to the loopback
// server, while the typing pause passes only when a test moves the scheduler on.
class SotraDialogStoreTest : public SotraApiTest {
 protected:
  SotraDialogStoreTest() {
    // A serial is in stock when it starts with "STK"; held serials answer when the test releases them.
    server.route("GET", "/broker/sotra/sensor/*", [this](const RecordedRequest& req) {
      // What remains between the fixed prefix and suffix is the serial:
      // /broker/sotra/sensor/STK-1/resolve has 34 characters, and 34 - 21 - 8 leaves the 5 of
      // STK-1.
      const auto serial = req.path.substr(
          std::string("/broker/sotra/sensor/").size(),
          req.path.size() - std::string("/broker/sotra/sensor/").size() - std::string("/resolve").size());
      Reply reply = serial.rfind("STK", 0) == 0
                        ? Reply::json(Json{{"serial", serial}, {"valid", true}, {"type", "sotra-v3"}}.dump())
                        : Reply::json(Json{{"serial", serial}, {"valid", false}, {"reason", "not_in_stock"}}.dump());
      // The release function is stored once the server holds the reply, so its presence in the map
      // tells a test that the request has arrived, and calling it lets the answer go.
      if (held.contains(serial))
        reply.hold = [this, serial](std::function<void()> release) { releases[serial] = release; };
      return reply;
    });
  }

  // Runs the loop until `done`, with no virtual time passing.
  void pump(tevra::test::FunctionRef<bool()> done) {
    // A fatal assertion leaves only this helper, not the test that called it, so the test goes on
    // after a failed wait.
    ASSERT_TRUE(tevra::test::pumpGlib([&] {
      scheduler.runUntilIdle();
      return done();
    }));
  }
  // Lets what an answer resumes run to its end.
  void settle() {
    // Serves checks that something did not happen, where there is no condition to wait for. Each
    // round runs the due tasks and one GLib step that does not block, since either can make work
    // for the other.
    for (int i = 0; i < 10; ++i) {
      scheduler.runUntilIdle();
      g_main_context_iteration(nullptr, FALSE);
    }
  }
  void type(SotraSwapDialogStore& store, const std::string& text) { store.onSerial(text); }
  void pause() { scheduler.advance(SotraSwapDialogStore::kResolveDebounce); }
  std::size_t resolves() const {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.method == "GET" && r.path.find("/resolve") != std::string::npos;
    return n;
  }

  // scoped is built from scheduler, so it is declared after it and destroyed before it.
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  // Serials whose answers wait. Fill it before the pause ends, since the server looks here when
  // the request comes in.
  std::set<std::string> held;
  std::map<std::string, std::function<void()>> releases;
};

TEST_F(SotraDialogStoreTest, SwapResolvesTheTrimmedSerialAfterThePauseAndShowsTheReport) {
  server.route("POST", "/broker/sotra/sensor/swap",
               Reply::json(R"({"overall":"ok","steps":[{"key":"move","label":"Moved","status":"ok"}]})"));
  auto store = SotraSwapDialogStore::create("room-1", api(), scheduler);
  type(*store, "S");
  type(*store, "  STK-101 ");
  // verifying is true from the keystroke on, before any request has left, and confirming is off
  // for as long as the pause lasts.
  EXPECT_TRUE(store->verifying());
  EXPECT_FALSE(store->canConfirm());
  // Checks the pause from both sides: nothing at 299 ms, the request at 299 + 1 = 300 ms.
  scheduler.advance(base::async::Millis(299));
  EXPECT_EQ(resolves(), 0u);
  scheduler.advance(base::async::Millis(1));
  pump([&] { return !store->verifying(); });
  EXPECT_EQ(resolves(), 1u);  // the pause asked once, for the last text only
  ASSERT_TRUE(store->resolved());
  EXPECT_TRUE(store->resolved()->valid);
  EXPECT_TRUE(store->canConfirm());

  auto submitting = store->submit();
  // submit sets this before the loop runs again, so confirming is already off while the request is
  // on its way.
  EXPECT_TRUE(store->submitting());
  EXPECT_FALSE(store->canConfirm());
  pump([&] { return submitting.isReady(); });
  // The request carries the trimmed serial, while the field keeps its text as typed, spaces
  // included.
  EXPECT_EQ(Json::parse(server.requestsTo("/broker/sotra/sensor/swap").at(0).body),
            Json::parse(R"({"roomOid":"room-1","newSerial":"STK-101"})"));
  ASSERT_TRUE(store->result());
  EXPECT_EQ(store->result()->steps.size(), 1u);
  EXPECT_TRUE(store->closeValue());
  type(*store, "STK-102");  // the report never goes back to the form
  EXPECT_EQ(store->serialText(), "  STK-101 ");
}

TEST_F(SotraDialogStoreTest, ALateAnswerForAnOlderTextIsDropped) {
  held = {"STK-OLD"};
  auto store = SotraSwapDialogStore::create("room-1", api(), scheduler);
  type(*store, "STK-OLD");
  pause();
  // Without this wait the older request might not have reached the server when the text changes,
  // and there would be no late answer to drop.
  pump([&] { return releases.contains("STK-OLD"); });
  type(*store, "SOLD-1");
  pause();
  pump([&] { return store->resolved().has_value(); });
  releases["STK-OLD"]();  // the valid answer for the older text arrives last
  // answered counts the answers that reached the client, so 2 means the old one is in, and settle
  // gives the store time to act on it. If it were kept, canConfirm would turn true for STK-OLD
  // while the field says SOLD-1.
  pump([&] { return http->answered == 2; });
  settle();
  ASSERT_TRUE(store->resolved());
  EXPECT_EQ(store->resolved()->serial, "SOLD-1");
  EXPECT_EQ(sotraReasonLabel(store->resolved()->reason), "sotra.reason.not_in_stock");
  EXPECT_FALSE(store->canConfirm());

  type(*store, "   ");  // cleared: no hint, nothing running
  EXPECT_FALSE(store->resolved());
  EXPECT_FALSE(store->verifying());
}

// Four reasons have a label of their own; status texts, network texts and no reason at all share
// the invalid label.
TEST_F(SotraDialogStoreTest, ReasonLabels) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases{
      {"not_found", "sotra.reason.not_found"},       {"not_a_sensor", "sotra.reason.not_a_sensor"},
      {"not_in_stock", "sotra.reason.not_in_stock"}, {"empty", "sotra.reason.empty"},
      {"http_404", "sotra.reason.invalid"},          {"network: refused", "sotra.reason.invalid"},
      {std::nullopt, "sotra.reason.invalid"}};
  for (const auto& [reason, key] : cases) EXPECT_EQ(sotraReasonLabel(reason), key) << reason.value_or("none");
}

TEST_F(SotraDialogStoreTest, AFailedSwapShowsTheErrorReportAndClosesWithFalse) {
  // The status decides although {} is readable JSON: the record carries http_500, and an overall
  // of "error" makes the dialog close with false.
  server.route("POST", "/broker/sotra/sensor/swap", Reply::json("{}", 500));
  auto store = SotraSwapDialogStore::create("room-1", api(), scheduler);
  type(*store, "STK-1");
  pause();
  pump([&] { return store->canConfirm(); });
  auto submitting = store->submit();
  pump([&] { return submitting.isReady(); });
  EXPECT_EQ(store->result(), (SotraSwapResult{"error", "http_500", {}}));
  EXPECT_FALSE(store->submitting());
  EXPECT_FALSE(store->closeValue());
}

TEST_F(SotraDialogStoreTest, AddWithoutOrdersOpensOnTheFormAndSendsTheFilledRows) {
  server.route("GET", "/broker/sotra/roomset/*", Reply::json(R"({"orders":[]})"));
  server.route("POST", "/broker/sotra/sensor/add-from-stock", Reply::json(R"({"overall":"partial","items":[]})"));
  auto store = SotraAddFromStockDialogStore::create("rs-1", api());
  EXPECT_EQ(store->phase(), SotraAddFromStockDialogStore::Phase::loading);
  auto starting = store->start();
  pump([&] { return starting.isReady(); });
  EXPECT_EQ(store->phase(), SotraAddFromStockDialogStore::Phase::form);
  ASSERT_EQ(store->rows().size(), 1u);
  EXPECT_FALSE(store->canConfirm());

  // Rows are addressed by id, not by position, and the ids are read afresh for each call because a
  // removal can leave a different row behind.
  store->removeRow(store->rows().peek()[0]->id);  // the only row: one empty row stays
  ASSERT_EQ(store->rows().size(), 1u);
  // One row and four more make five: 1 and 3 get a serial, 4 gets only spaces, 0 and 2 stay
  // untouched. serials trims the texts and skips the blank ones, which leaves two entries.
  for (int i = 0; i < 4; ++i) store->addRow();
  store->setRowText(store->rows().peek()[1]->id, " STK-1 ");
  store->setRowText(store->rows().peek()[3]->id, "STK-1");
  store->setRowText(store->rows().peek()[4]->id, "   ");
  EXPECT_EQ(store->serials(), (std::vector<std::string>{"STK-1", "STK-1"}));  // duplicates stay
  auto submitting = store->submit();
  EXPECT_FALSE(store->canConfirm());
  pump([&] { return submitting.isReady(); });
  // No order was chosen, so the body has no origin key at all.
  EXPECT_EQ(Json::parse(server.requestsTo("/broker/sotra/sensor/add-from-stock").at(0).body),
            Json::parse(R"({"roomsetOid":"rs-1","serials":["STK-1","STK-1"]})"));
  EXPECT_EQ(store->phase(), SotraAddFromStockDialogStore::Phase::report);
  // A partial outcome closes with true as well, not just "ok".
  EXPECT_TRUE(store->closeValue());
}

TEST_F(SotraDialogStoreTest, AnOrderGivesItsRowsAndTravelsAsTheOrigin) {
  server.route("GET", "/broker/sotra/roomset/*",
               Reply::json(R"({"orders":[{"origin":"SO-2026-014","lines":[{"typeLabel":"Sotra v3","quantity":3}]}]})"));
  server.route("POST", "/broker/sotra/sensor/add-from-stock", Reply::json(R"({"items":[]})"));
  auto store = SotraAddFromStockDialogStore::create("rs-1", api());
  auto starting = store->start();
  pump([&] { return starting.isReady(); });
  EXPECT_EQ(store->phase(), SotraAddFromStockDialogStore::Phase::orderChoice);
  // The order's quantity sets the number of rows, here 3. One filled row is enough to submit.
  store->pickOrder(0);
  EXPECT_EQ(store->phase(), SotraAddFromStockDialogStore::Phase::form);
  EXPECT_EQ(store->rows().size(), 3u);
  store->setRowText(store->rows().peek()[0]->id, "STK-1");
  auto submitting = store->submit();
  pump([&] { return submitting.isReady(); });
  EXPECT_EQ(Json::parse(server.requestsTo("/broker/sotra/sensor/add-from-stock").at(0).body)["origin"], "SO-2026-014");
  EXPECT_EQ(store->result()->overall, "error");  // "overall" missing
  EXPECT_FALSE(store->closeValue());

  auto spontaneous = SotraAddFromStockDialogStore::create("rs-1", api());
  auto loading = spontaneous->start();
  pump([&] { return loading.isReady(); });
  // Passing no order means adding without one: a single row to start with, and nothing to send as
  // the origin.
  spontaneous->pickOrder(std::nullopt);
  EXPECT_EQ(spontaneous->rows().size(), 1u);
  EXPECT_FALSE(spontaneous->chosenOrder());
}

TEST_F(SotraDialogStoreTest, AnAddDialogClosedWhileLoadingDropsTheAnswer) {
  server.route("GET", "/broker/sotra/roomset/*",
               [](const RecordedRequest&) { return Reply::json(R"({"orders":[{"origin":"SO-1","lines":[]}]})"); });
  auto store = SotraAddFromStockDialogStore::create("rs-1", api());
  auto starting = store->start();
  // The loop has not run since start, so the answer cannot have been applied yet. The task still
  // runs to its end after dispose, but the store stays as it was, loading and without orders.
  store->dispose();
  pump([&] { return starting.isReady(); });
  EXPECT_TRUE(store->loading());
  EXPECT_TRUE(store->orders().empty());
}

}  // namespace
}  // namespace ulvi::sotra::test
