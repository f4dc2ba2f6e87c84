// The orientation assistant over the demonstration server's support chat, signed in as tilleuls' administrator:
// opening it closes the room's older open orientation conversation and opens a fresh one; a typed reply is held by
// the server; closing it closes the conversation.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>

#include "tests/faults/support/demo_carer.h"
#include "tests/support/demo/demo_server.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/calibration/orientation_assistant_panel.h"
#include "tevra/presentation/features/calibration/store/orientation_assistant_store.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/data/network/apis/chat/chat_api_service.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"

namespace tevra::admin::test {
namespace {

// The fixture turns the chat's coroutine calls into plain blocking ones, so the test can look at
// the server's side between two steps of the panel. The test fills `chat` itself after signing in,
// and mine() needs it set.
class OrientationAssistantDemoTest : public AdminDemoTest {
 protected:
  template <class T>
  T run(base::async::Task<T> task) {
    // The result lands in this local through a reference held by the detached coroutine, so run
    // must not return before the value is there; the pump below waits for exactly that.
    std::optional<T> out;
    // The task and the result are passed as parameters, not captured: the closure is a temporary
    // that dies at the end of this statement, while parameters live on in the coroutine's frame.
    [](base::async::Task<T> t,
       std::optional<T>& o) -> base::async::Task<void> { o = co_await std::move(t); }(std::move(task), out).detach();
    pumpUntil([&] { return out.has_value(); });
    return std::move(*out);
  }
  std::vector<ulvi::ChatConversation> mine() { return run(chat->getMyConversations()); }

  std::shared_ptr<ulvi::chat::ChatApiService> chat;
};

TEST_F(OrientationAssistantDemoTest, OpeningClosesTheOlderConversationAndAReplyIsHeld) {
  signInAdmin("tilleuls");
  show(std::make_unique<Gtk::Box>());
  ulvi::chat::ChatApiServiceConfig config;
  config.baseUrl = server->brokerUrl();
  // The token is looked up whenever the service calls this, not once at set-up; with no token
  // stored it gives an empty string.
  config.token = [t = tokens, url = server->brokerUrl()] { return t->getUserJWT(url).value_or(""); };
  config.http = tevra::faults::loopbackHttp();
  chat = std::make_shared<ulvi::chat::ChatApiService>(config);
  std::shared_ptr<ulvi::ObservableRoom> room;
  for (const auto& r : fleet->currentOrganization()->rooms())
    if (r && r->label() == "Chambre 204") room = r;
  ASSERT_TRUE(room);
  const std::string oid = room->oid().value_or("");
  // The subject carries the room's marker, "[orientation:<oid>]", by which the assistant
  // recognises a conversation as this room's.
  const auto older = run(chat->createConversation("[orientation:" + oid + "] Chambre 204 @ tilleuls"));

  auto services = tevra::calibration::OrientationChat::fromService(chat);
  services.scheduler = &host->scheduler();
  auto store = tevra::calibration::OrientationAssistantStore::create(
      std::move(services), {oid, "Chambre 204", fleet->currentOrganization()->organizationLabel()});
  auto opened = tevra::calibration::OrientationAssistantPanel::show(*host, room, store);
  // The closed status of the older conversation is checked right after this wait, so the store has
  // to close it before it publishes the fresh one.
  pumpUntil([&] { return store->conversation().has_value(); });
  const auto fresh = store->conversation()->id;
  for (const auto& c : mine()) {
    if (c.id == older.id) {
      EXPECT_EQ(c.statusEnum(), ulvi::ConversationStatus::closed);
    }
    if (c.id == fresh) {
      EXPECT_EQ(c.subject, "[orientation:" + oid + "] Chambre 204 @ tilleuls");
    }
  }

  // The outer spaces must be gone from the message the server holds, which is compared without
  // them.
  ui::test::find<Gtk::Entry>(*host, "orientationReply").set_text("  Je suis devant le capteur  ");
  ui::test::find<Gtk::Button>(*host, "orientationSend").clicked();
  // Each pass reads the messages anew, and run pumps the loop inside this outer pump.
  pumpUntil([&] {
    for (const auto& m : run(chat->getMessages(fresh, 30)))
      if (m.content == "Je suis devant le capteur") return true;
    return false;
  });
  // Waited for separately, since the server can hold the message before its answer has reached the
  // panel.
  pumpUntil([&] { return ui::test::find<Gtk::Entry>(*host, "orientationReply").get_text().empty(); });

  ui::test::find<Gtk::Button>(*host, "orientationClose").clicked();
  pumpUntil([&] { return opened.isReady(); });
  // The panel's task can end before the server has recorded the close, so the status is polled; a
  // list without the conversation counts as not yet.
  pumpUntil([&] {
    for (const auto& c : mine())
      if (c.id == fresh) return c.statusEnum() == ulvi::ConversationStatus::closed;
    return false;
  });
}

}  // namespace
}  // namespace tevra::admin::test
