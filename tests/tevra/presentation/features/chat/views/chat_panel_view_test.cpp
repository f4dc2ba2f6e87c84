// The chat panel and its button on a display, over the real chat store and REST client, whose HTTP answers
// are scripted here and come back at once; the loop is the manual scheduler.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/net/http_client.h"
#include "base/rx/batch.h"
#include "base/rx/observable_map.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/chat/chat_overlay.h"
#include "tevra/presentation/features/chat/chat_widget.h"
#include "ulvi_common/constants/package_info.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/chat/chat_api_service.h"
#include "ulvi_common/data/network/apis/chat/chat_sse_client.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/chat/chat_store.h"
#include "ulvi_common/presentation/ui/floating_button_room.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/utils/karvo_app.h"

namespace tevra::presentation::features::chat {
namespace {

using base::async::Task;

// Answers by "METHOD path" at once; anything else is a 404. Keeps what was sent.
class ScriptedHttp final : public base::net::HttpClient {
 public:
  Task<base::net::HttpResponse> send(base::net::HttpRequest request) override {
    const std::string path = request.url.substr(request.url.find("/api/"));
    // Recorded before the lookup, so a request that ends in a 404 is in the log too. The body goes
    // into the log line but not into the lookup key: a test can check what was sent while the
    // answer depends on method and path alone.
    sent.push_back(request.method + " " + path + (request.body.empty() ? "" : " " + request.body));
    auto it = answers.find(request.method + " " + path);
    base::net::HttpResponse response;
    response.status = it == answers.end() ? 404 : it->second.first;
    response.body = it == answers.end() ? std::string() : it->second.second;
    co_return response;
  }
  // Not a coroutine: the exception leaves the call itself, before there is a Task to await.
  Task<std::unique_ptr<base::net::HttpStream>> openStream(base::net::HttpRequest) override {
    throw std::runtime_error("no stream here");
  }
  // Read at each send, so a test can replace an answer between two requests.
  std::map<std::string, std::pair<int, std::string>> answers;
  std::vector<std::string> sent;
};

// One reply carries both new messages, the customer's and the bot's. The bot's content puts bold
// markers, a link and a script tag in one text, so a single answer shows how each of them is
// treated.
constexpr const char* kBotAnswer =
    R"({"customerMessage":{"id":"m1","conversationId":"c1","senderType":0,"content":"Comment consulter mes statistiques ?"},
        "botMessage":{"id":"m2","conversationId":"c1","senderType":1,
                      "content":"Ouvrez **Statistiques** ou [ce lien](/insights/statistics). <script>x()</script>"}})";

// Who is logged in and the current organization, as the overlay reads them.
class FakeChatSession final : public ulvi::UserStoreInterface, public ulvi::CurrentOrganizationInterface {
 public:
  // Reads an observable instead of a plain flag, so that a test can change the login inside an
  // action and expect the overlay to follow.
  bool isLoggedIn() const override { return loggedIn.get(); }
  bool isKioskLoggedIn() const override { return false; }
  const base::rx::ObservableMap<std::string, std::shared_ptr<ulvi::User>>& loggedInUsers() const override {
    return users;
  }
  std::shared_ptr<ulvi::User> kioskUser() const override { return nullptr; }
  std::shared_ptr<ulvi::ObservableOrganization> currentOrganization() const override { return organization.get(); }

  base::rx::Observable<bool> loggedIn{true};
  base::rx::Observable<std::shared_ptr<ulvi::ObservableOrganization>> organization{nullptr};
  base::rx::ObservableMap<std::string, std::shared_ptr<ulvi::User>> users;
};

// Each test gets its own store over the scripted client, with the button and the panel side by
// side in one shown window. The constructor scripts a success for the requests of a normal
// conversation, from listing to closing; a test that wants a failure overwrites the entry
// afterwards.
class ChatPanelViewTest : public ::testing::Test {
 protected:
  ChatPanelViewTest() {
    http->answers["GET /api/chat/conversations"] = {200, "[]"};
    http->answers["POST /api/chat/conversations"] = {
        200, R"({"id":"c1","organizationLabel":"tilleuls","userId":"u1","status":0})"};
    http->answers["GET /api/chat/conversations/c1/messages"] = {200, "[]"};
    http->answers["POST /api/chat/conversations/c1/messages"] = {200, kBotAnswer};
    http->answers["POST /api/chat/conversations/c1/read"] = {200, ""};
    http->answers["POST /api/chat/conversations/c1/rate"] = {
        200, R"({"id":"c1","organizationLabel":"tilleuls","userId":"u1","status":0,"rating":4})"};
    http->answers["POST /api/chat/conversations/c1/close"] = {
        200, R"({"id":"c1","organizationLabel":"tilleuls","userId":"u1","status":3})"};
    ulvi::chat::ChatApiServiceConfig config;
    // Only the part of the URL from "/api/" on matters to ScriptedHttp, so this host is never
    // contacted.
    config.baseUrl = "https://broker.example";
    config.token = [] { return std::string("jwt"); };
    config.http = http;
    ulvi::ChatStore::Options options;
    options.sessionIdentity = [] { return std::optional<std::string>("u1"); };
    // The stream client gets the same scripted client as the API service, so opening a stream ends
    // in openStream() above and not on the network.
    options.makeStream = [this](std::string baseUrl, std::function<std::string()> token) {
      return ulvi::chat::ChatSSEClient::create(std::move(baseUrl), std::move(token), {.http = http});
    };
    store = std::make_shared<ulvi::ChatStore>(std::make_shared<ulvi::chat::ChatApiService>(config), options);
    ChatLinkTargets links;
    links.route = [this](const std::string& l) { routed.push_back(l); };
    links.browser = [this](const std::string& l) { browsed.push_back(l); };
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    button = makeChatFloatingButton(*store);
    panel = makeChatPanel(*store, links, &manual);
    box->pack_start(*button, Gtk::PACK_SHRINK);
    box->pack_start(*panel, Gtk::PACK_EXPAND_WIDGET);
    window.set_default_size(400, 560);
    window.add(*box);
    window.show_all();
  }
  // The order matters: the window lets go of the box first, then the widgets built from *store are
  // destroyed, then the store itself. Tasks still queued run last, while the scheduler and the
  // scripted client still exist.
  ~ChatPanelViewTest() override {
    window.remove();
    panel.reset();
    button.reset();
    store.reset();
    manual.runUntilIdle();
  }
  // Runs the manual queue dry before flushing the toolkit, so widget work that a queued task
  // causes is still done within the same call.
  void settle() {
    manual.runUntilIdle();
    ui::test::flush();
  }
  template <class T>
  T& find(const char* key) {
    return ui::test::find<T>(*panel, key);
  }
  std::string lastSent() const { return http->sent.empty() ? std::string() : http->sent.back(); }

  base::async::ManualScheduler manual;
  // Has to stand after the scheduler it refers to. Members are built in this order and destroyed
  // in reverse, so it is in place before the constructor's body makes the store, and gone before
  // the scheduler is.
  base::async::ScopedScheduler installed{manual};
  std::shared_ptr<ScriptedHttp> http = std::make_shared<ScriptedHttp>();
  std::shared_ptr<ulvi::ChatStore> store;
  std::vector<std::string> routed, browsed;
  Gtk::Window window;
  // Held here although the box shows them, which is why the destructor empties the window before
  // it resets them.
  std::unique_ptr<Gtk::Widget> button, panel;
};

TEST_F(ChatPanelViewTest, AStarterPromptCarriesThePageWithoutItsTokenAndTheAnswerShowsItsScriptAsText) {
  EXPECT_TRUE(button->get_visible());
  EXPECT_FALSE(panel->get_visible());
  // The fixture's find() searches below the panel only; the button is its sibling and needs the
  // free function.
  ui::test::find<Gtk::Button>(*button, "chatFloatingButton").clicked();
  settle();
  EXPECT_FALSE(button->get_visible());
  ASSERT_TRUE(panel->get_visible());

  // A landing page is recorded without its query: its token never reaches support.
  store->setCurrentRoute(std::string("/app/sessions/reset?token=secret-1&i=e"));
  find<Gtk::Button>("chatStarterPrompt0").clicked();
  settle();
  // The adjacent raw strings join into one log line as send() writes it: method, path, a space and
  // the body. Of the route only the part before the question mark is left, so the second parameter
  // is gone as well as the token.
  EXPECT_NE(std::find(http->sent.begin(), http->sent.end(),
                      R"(POST /api/chat/conversations/c1/messages {"content":"chat.starter.statistics",)"
                      R"("userContext":"/app/sessions/reset"})"),
            http->sent.end());
  // Looks through the whole log, not just the message, so a token in any other request of the
  // conversation fails too.
  for (const auto& line : http->sent) EXPECT_EQ(line.find("secret-1"), std::string::npos) << line;

  // Messages are numbered from 0: the customer's question is first in the scripted reply, so the
  // bot's answer is number 1.
  auto& answer = find<Gtk::TextView>("chatMessageText1");
  const std::string text = answer.get_buffer()->get_text();
  // The two checks pull in opposite directions: the tag has to survive character by character,
  // while the bold markers have to be used up by the formatting.
  EXPECT_NE(text.find("<script>x()</script>"), std::string::npos) << text;
  EXPECT_EQ(text.find("**"), std::string::npos) << text;
}

TEST_F(ChatPanelViewTest, AFailedSendGivesItsTextBackAndBlanksSendNothing) {
  ui::test::find<Gtk::Button>(*button, "chatFloatingButton").clicked();
  settle();
  find<Gtk::Button>("chatStartConversation").clicked();
  settle();
  auto& field = find<Gtk::Entry>("chatMessageField");
  ASSERT_TRUE(field.get_visible());

  // Opening the panel and starting the conversation have already sent requests, so only what
  // follows is counted. A size is kept and not an iterator, since the log may reallocate as it
  // grows.
  const auto before = http->sent.size();
  field.set_text("   ");
  find<Gtk::Button>("chatSendButton").clicked();
  settle();
  EXPECT_EQ(field.get_text(), "   ");
  // The brace matters: a posted message is logged with its JSON body after the path, whereas
  // fetching the messages has no body and ends at "/messages". A refresh therefore does not count
  // as a send.
  EXPECT_EQ(std::count_if(http->sent.begin() + static_cast<long>(before), http->sent.end(),
                          [](const std::string& s) { return s.find("/messages {") != std::string::npos; }),
            0);

  // Replaces the fixture's success for this one request; the conversation itself was started with
  // the normal answers.
  http->answers["POST /api/chat/conversations/c1/messages"] = {500, "down"};
  field.set_text("Mon capteur est hors-ligne");
  find<Gtk::Button>("chatSendButton").clicked();
  settle();
  // Read after settle(), so this is the field's final content once the failure has been handled,
  // whatever it held while the request ran.
  EXPECT_EQ(field.get_text(), "Mon capteur est hors-ligne");
}

TEST_F(ChatPanelViewTest, FourStarsAndABlankCommentRateWithoutCommentThenClose) {
  ui::test::find<Gtk::Button>(*button, "chatFloatingButton").clicked();
  settle();
  find<Gtk::Button>("chatStartConversation").clicked();
  settle();
  find<Gtk::Button>("chatCloseConversation").clicked();
  // No settle() is needed between these presses: clicked() emits the signal at once, and its
  // handlers have run when it returns.
  find<Gtk::Button>("chatRatingStar4").clicked();
  find<Gtk::Entry>("chatRatingComment").set_text("  ");
  const auto before = http->sent.size();
  find<Gtk::Button>("chatCloseConfirm").clicked();
  settle();
  const std::vector<std::string> after(http->sent.begin() + static_cast<long>(before), http->sent.end());
  // Stops the test before the entries are indexed. More requests may follow the two; only the
  // first two and their order are fixed.
  ASSERT_GE(after.size(), 2u);
  // The trailing space shows that a body follows, since send() adds it only then. The close
  // request is compared as a whole line below and so must have no body.
  EXPECT_TRUE(after[0].starts_with("POST /api/chat/conversations/c1/rate ")) << after[0];
  EXPECT_NE(after[0].find(R"("comment":null)"), std::string::npos) << after[0];
  EXPECT_NE(after[0].find(R"("rating":4)"), std::string::npos) << after[0];
  EXPECT_EQ(after[1], "POST /api/chat/conversations/c1/close");
  // The confirmation stays in the widget tree after closing, so its visibility is what has to be
  // checked.
  EXPECT_FALSE(find<Gtk::Widget>("chatCloseConfirmation").get_visible());
}

// The overlay over a page: the layer comes with a current organization and goes with the logout; an open dialog
// moves the button to the left; each route change records the shown location (a landing page's without its
// query).
TEST_F(ChatPanelViewTest, TheOverlayFollowsTheSessionTheDialogsAndTheRouter) {
  // A window holds a single child, so the fixture's box has to leave before the overlay can be
  // added.
  window.remove();
  auto session = std::make_shared<FakeChatSession>();
  auto panels = std::make_shared<ui::PanelController>();
  ui::OverlayHost host(*panels);
  ui::Navigator navigator(host);
  ulvi::di::ServiceLocator locator;
  // The overlay gets the fixture's store through the locator, which lets the test read the
  // recorded route straight from that store.
  locator.registerSingleton<ulvi::ChatStore>(store);
  std::string location = "/home";
  ChatOverlayOptions options;
  options.locator = &locator;
  options.linuxKiosk = false;
  options.session = session;
  options.organization = session;
  options.panels = panels;
  // Captured by reference: the test changes the string and the overlay sees the new value the next
  // time it asks.
  options.currentLocation = [&location] { return location; };
  options.navigator = &navigator;
  options.scheduler = &manual;
  auto overlay = makeChatOverlay(std::make_unique<Gtk::Box>(), std::move(options));
  window.resize(1280, 800);
  window.add(*overlay);
  window.show_all();
  settle();
  // An empty result means that no such widget is in the tree at all, which is more than being
  // hidden.
  EXPECT_TRUE(ui::test::findAll(*overlay, "chatFloatingButton").empty());  // no organization yet

  base::rx::runInAction("test", [&] { session->organization.set(std::make_shared<ulvi::ObservableOrganization>()); });
  settle();
  // The window's size comes back from the X server when it has time: the place is measured against the width the
  // overlay has now, so a busy machine still sized at the fixture's 400 pixels measures the same rule.
  auto onTheRight = [&] {
    window.check_resize();  // the layout now, not at the frame clock's next tick
    ui::test::flush();
    // An overlay's child lies in a window of its own: its place is found through the overlay's coordinates.
    auto& area = ui::test::find<Gtk::Widget>(*overlay, "chatFloatingButtonArea");
    int x = -1, y = -1;
    area.translate_coordinates(*overlay, 0, 0, x, y);
    // Compares the button's centre with the middle of the overlay. With an overlay 400 wide, an
    // area 56 wide at x = 320 has its centre at 348, beyond 200, and so counts as on the right.
    return x + area.get_allocated_width() / 2 > overlay->get_allocated_width() / 2;
  };
  EXPECT_TRUE(onTheRight());
  // The location is recorded although nothing has been navigated yet.
  EXPECT_EQ(store->currentRoute(), "/home");
  panels->pushDialog();
  EXPECT_FALSE(onTheRight());
  panels->popDialog();
  EXPECT_TRUE(onTheRight());

  // Changed before show(), so the callback and the navigator agree on the new location by the time
  // the route change is recorded.
  location = "/app/sessions/invitation?token=s3cret";
  navigator.show(location, [] { return std::make_unique<Gtk::Box>(); });
  EXPECT_EQ(store->currentRoute(), "/app/sessions/invitation");

  base::rx::runInAction("test", [&] { session->loggedIn.set(false); });
  settle();
  EXPECT_TRUE(ui::test::findAll(*overlay, "chatFloatingButton").empty());
  EXPECT_TRUE(ui::test::findAll(*overlay, "chatPanel").empty());
  // The overlay is a local and ends with this test, while the window belongs to the fixture; it is
  // taken out before it is destroyed.
  window.remove();
}

// Over a page with a bottom bar, in a window narrow enough that the bar's centred copyright would reach it, the
// button stands in the bar's strip: below the page's content, before the version, beside the copyright. A
// bottom sheet over the page keeps that strip empty below its content, and a page layer ends above it; the logout
// gives the room back.
TEST_F(ChatPanelViewTest, OverAPageWithABottomBarTheButtonCoversNoContentNoBarTextNoSheetRowAndNoLayer) {
  window.remove();
  // The fixed package data is in force before the app is reset and initialized, and the scope
  // object keeps it so until the test ends.
  ulvi::FakePackageInfoSource package{ulvi::PackageInfo{"tevra", "com.karvo.tevra", "2.4.1", "57"}};
  ulvi::ScopedPackageInfoSource scopedPackage{package};
  ulvi::KarvoApp::resetForTesting();
  auto loaded = std::make_shared<base::async::Task<void>>(ulvi::KarvoApp::initialize());
  // The task is polled while the manual queue is pumped, because nothing else runs its steps. The
  // test stops here if it does not become ready.
  ASSERT_TRUE(tevra::test::pumpManual(manual, [&loaded] { return loaded->isReady(); }));
  auto session = std::make_shared<FakeChatSession>();
  // Set before the overlay exists, unlike in the previous test, so the button takes part from the
  // first layout on.
  base::rx::runInAction("test", [&] { session->organization.set(std::make_shared<ulvi::ObservableOrganization>()); });
  auto panels = std::make_shared<ui::PanelController>();
  auto owned = std::make_unique<ui::OverlayHost>(*panels, manual);
  // The overlay takes the host over below, but sheets and layers are still opened through it.
  // Moving the unique_ptr does not move the host, so this reference holds as long as the overlay
  // lives.
  ui::OverlayHost& host = *owned;
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* content = Gtk::make_managed<Gtk::Box>();
  // An allocation leaves the margin out, so the content's measured lower edge lies above this gap,
  // not at the bar.
  content->set_margin_bottom(ui::kScaffoldContentMargin);
  page->pack_start(*content, Gtk::PACK_EXPAND_WIDGET);
  auto bar = ui::makeBottomBar();
  page->pack_end(*bar, Gtk::PACK_SHRINK);
  host.setContent(std::move(page));
  ulvi::di::ServiceLocator locator;
  locator.registerSingleton<ulvi::ChatStore>(store);
  ChatOverlayOptions options;
  options.locator = &locator;
  options.linuxKiosk = false;
  options.session = session;
  options.organization = session;
  options.panels = panels;
  options.scheduler = &manual;
  auto overlay = makeChatOverlay(std::move(owned), std::move(options));
  window.resize(400, 800);
  window.add(*overlay);
  window.show_all();
  struct Box {
    int x, y, width, height;
  };
  // Each box is given in the overlay's coordinates, so widgets with different parents can be
  // compared directly.
  auto measure = [&](Gtk::Widget& w) {
    int x = 0, y = 0;
    w.translate_coordinates(*overlay, 0, 0, x, y);
    return Box{x, y, w.get_allocated_width(), w.get_allocated_height()};
  };
  // The place is published after the allocation that found it, and the bar makes its room on the next one.
  auto layOut = [&] {
    // That chain takes at least two rounds; the third lays out whatever the second has changed.
    for (int i = 0; i < 3; ++i) {
      settle();
      window.check_resize();
    }
    settle();
  };
  layOut();
  // The checks below are about the narrow case, so a window of another width would prove nothing
  // here.
  ASSERT_EQ(overlay->get_allocated_width(), 400);
  const Box button = measure(ui::test::find<Gtk::Widget>(*overlay, "chatFloatingButtonArea"));
  const Box page_ = measure(*content);
  const Box version = measure(ui::test::find<Gtk::Widget>(*bar, "bottomBarVersionTapArea"));
  const Box copyright = measure(ui::test::find<Gtk::Widget>(*bar, "bottomBarCopyright"));
  // A button without a size could meet the comparisons below without having been placed.
  ASSERT_GT(button.width, 0);
  EXPECT_GE(button.y, page_.y + page_.height);
  EXPECT_LE(button.y + button.height, overlay->get_allocated_height());
  EXPECT_LE(button.x + button.width, version.x);
  EXPECT_LE(copyright.x + copyright.width, button.x);

  Gtk::Widget* rows = nullptr;
  host.openBottomSheet([&rows](ui::LayerHandle) {
    auto tall = std::make_unique<Gtk::Box>();
    // Far taller than the 800 pixel window, so the rows cannot fit and the sheet has to scroll.
    tall->set_size_request(-1, 2000);
    // Kept only for measuring; ownership goes to the host with the returned pointer.
    rows = tall.get();
    return tall;
  });
  layOut();
  ASSERT_NE(rows, nullptr);
  Gtk::Widget* scroller = rows->get_parent() ? rows->get_parent()->get_parent() : nullptr;  // viewport, then pane
  ASSERT_NE(scroller, nullptr);
  // The pane is measured and not the rows: these are 2000 high and run on beyond what is shown.
  const Box sheet = measure(*scroller);
  // The button is measured anew instead of reusing the earlier box, in case the sheet has moved
  // it.
  EXPECT_LE(sheet.y + sheet.height, measure(ui::test::find<Gtk::Widget>(*overlay, "chatFloatingButtonArea")).y);

  // A page over the page (a full-screen video) ends above the strip too.
  auto layer = std::make_unique<Gtk::Box>();
  Gtk::Widget* layerPage = layer.get();
  host.addLayer(std::move(layer));
  layOut();
  const Box over = measure(*layerPage);
  EXPECT_LE(over.y + over.height, measure(ui::test::find<Gtk::Widget>(*overlay, "chatFloatingButtonArea")).y);

  base::rx::runInAction("test", [&] { session->loggedIn.set(false); });
  settle();
  // The room is reached through a free function and not through the overlay, so a value left
  // behind would outlast this test. A default-constructed room means that none is claimed.
  EXPECT_EQ(ui::floatingButtonRoom().peek(), ui::FloatingButtonRoom{});
  window.remove();
  // The widgets go before the app state is reset.
  overlay.reset();
  ulvi::KarvoApp::resetForTesting();
}

}  // namespace
}  // namespace tevra::presentation::features::chat
