// The ticket screens and the rich-text editor on a display, against a loopback broker.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/textbuffer.h>
#include <gtkmm/textview.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/window.h>

#include "base/json/json.h"
#include "tests/tevra/presentation/features/ticketing/tickets_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/ticketing/components/ticket_create_dialog.h"
#include "tevra/presentation/features/ticketing/ticket_detail_screen.h"
#include "tevra/presentation/features/ticketing/tickets_screen.h"
#include "tevra/presentation/features/ticketing/utils/delta_to_html.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/rich_text/view/rich_text_editor.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::presentation::features::ticketing::test {
namespace {

using tevra::test::Reply;
using ulvi::rich_text::RichTextEditor;

TicketTracking quietTracking() { return TicketTracking{.screenOpen = {}, .userAction = {}}; }

// Goes from the editor's document through its JSON delta to HTML, so an expectation on the result
// covers the editor and the converter together.
std::string editorHtml(const RichTextEditor& editor) { return deltaToHtml(deltaFromJson(editor.toDelta())); }

// Inserts at the cursor as typing does, respecting whether the text there is editable. One call is
// one insertion, so a format toggled between two calls applies from the second on.
void type(RichTextEditor& editor, const std::string& text) {
  editor.textView().get_buffer()->insert_interactive_at_cursor(text);
}

TEST(RichTextEditorView, TypedFormatsBecomeTheDeltaAndUndoTakesFormattingBack) {
  Gtk::Window window;
  ulvi::rich_text::RichTextEditorOptions options;
  // The toolbar's widgets are found below under names that begin with this key, such as
  // "editorBold", so changing it means changing the lookups.
  options.key = "editor";
  RichTextEditor editor(options);
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  box.pack_start(editor.toolbar(), Gtk::PACK_SHRINK);
  box.pack_start(editor.area(), Gtk::PACK_EXPAND_WIDGET);
  window.add(box);
  window.show_all();
  auto& bold = ui::test::find<Gtk::ToggleButton>(box, "editorBold");
  auto& bullets = ui::test::find<Gtk::Button>(box, "editorBulletList");

  type(editor, "a");
  // Nothing is selected, so the click sets the format of what is typed next. The second click
  // switches it off before the line break, and only "b" comes out bold.
  bold.clicked();
  type(editor, "b");
  bold.clicked();
  type(editor, "\n");
  // The cursor is already on a new line here, so that line becomes the first bullet and "ab" above
  // it stays a paragraph.
  bullets.clicked();
  type(editor, "one");
  type(editor, "\n");  // a new line of a list stays in the list
  type(editor, "two");
  EXPECT_EQ(editorHtml(editor), "<p>a<strong>b</strong></p><ul><li>one</li><li>two</li></ul>");

  // Formatting a selection, then undoing it: the text stays, the bold goes.
  editor.setDelta(base::json::Json::array({base::json::Json{{"insert", "ab\n"}}}));
  auto buffer = editor.textView().get_buffer();
  // Offsets 1 to 2 cover just the "b" of "ab".
  buffer->select_range(buffer->get_iter_at_offset(1), buffer->get_iter_at_offset(2));
  bold.clicked();
  EXPECT_EQ(editorHtml(editor), "<p>a<strong>b</strong></p>");
  ui::test::find<Gtk::Button>(box, "editorUndo").clicked();
  EXPECT_EQ(editorHtml(editor), "<p>ab</p>");
  ui::test::find<Gtk::Button>(box, "editorRedo").clicked();
  EXPECT_EQ(editorHtml(editor), "<p>a<strong>b</strong></p>");

  // The link button takes web and mail addresses only.
  EXPECT_FALSE(editor.applyLink("javascript:alert(1)"));
  EXPECT_EQ(editorHtml(editor), "<p>a<strong>b</strong></p>");
  EXPECT_TRUE(editor.applyLink("https://karvo.example/"));

  // Ctrl+B, Ctrl+I and Ctrl+U do what the toolbar's buttons do.
  editor.setDelta(base::json::Json::array({base::json::Json{{"insert", "abc\n"}}}));
  // `buffer` was fetched before this setDelta, so the editor has to refill the same buffer. If it
  // gave the view a new one, these selections would act on text no longer shown.
  buffer->select_range(buffer->get_iter_at_offset(0), buffer->get_iter_at_offset(1));
  // The keys are sent to the window, which passes them to the focused widget; without focus on the
  // text view the shortcuts would not reach the editor.
  editor.textView().grab_focus();
  ui::test::sendKey(window, GDK_KEY_b, GDK_CONTROL_MASK);
  buffer->select_range(buffer->get_iter_at_offset(1), buffer->get_iter_at_offset(2));
  ui::test::sendKey(window, GDK_KEY_i, GDK_CONTROL_MASK);
  buffer->select_range(buffer->get_iter_at_offset(2), buffer->get_iter_at_offset(3));
  ui::test::sendKey(window, GDK_KEY_u, GDK_CONTROL_MASK);
  EXPECT_EQ(editorHtml(editor), "<p><strong>a</strong><em>b</em><u>c</u></p>");
  // The toolbar has to follow the selection's format also when it was set from the keyboard.
  EXPECT_TRUE(ui::test::find<Gtk::ToggleButton>(box, "editorUnderline").get_active());

  // The box and the editor's widgets inside it are locals, so they are taken out of the window
  // while all of them still exist.
  window.remove();
}

// Adds a window with an overlay host to the store fixture, so that screens, dialogs and snack bars
// appear as real widgets that tests find by name. Screens replace the host's content; dialogs open
// on top of it.
class TicketViewsTest : public TicketsStoreTest {
 protected:
  void SetUp() override {
    // The base goes first because it fills `servers`, which newStore() needs.
    TicketsStoreTest::SetUp();
    panel = std::make_unique<ui::PanelController>();
    // The host is built on a reference to the panel controller, so the controller has to exist
    // first and outlive it. Its earlier declaration and the explicit host.reset() in TearDown keep
    // that order.
    host = std::make_unique<ui::OverlayHost>(*panel);
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(1280, 800);
    window->add(*host);
  }
  void TearDown() override {
    // The host leaves the window before either is destroyed, and the widgets are gone before the
    // base fixture is torn down.
    window->remove();
    host.reset();
    window.reset();
    TicketsStoreTest::TearDown();
  }

  // Returns the host, which contains the screen, as the root for lookups. The ticket may not have
  // arrived yet, so callers pump until the store holds it before they look at widgets that depend
  // on it.
  Gtk::Widget& showDetail(std::shared_ptr<TicketsStore> store, std::int64_t id) {
    TicketDetailScreenOptions options;
    options.ticketId = id;
    options.inPanel = true;
    options.store = std::move(store);
    options.tracking = quietTracking();
    host->setContent(makeTicketDetailScreen(std::move(options)));
    window->show_all();
    ui::test::flush();
    return *host;
  }

  std::unique_ptr<ui::PanelController> panel;
  std::unique_ptr<ui::OverlayHost> host;
  std::unique_ptr<Gtk::Window> window;
};

constexpr const char* kClosedTicket =
    R"({"Id":7,"Subject":"Facturation: Invoice","IsClosed":true,"StageName":"Résolu","DescriptionHtml":"<p>d</p>",
        "Messages":[{"Id":1,"BodyHtml":"<script>alert('hidden')</script><p>Hello <b>there</b></p>","IsMine":false}]})";
constexpr const char* kFourFollowers =
    R"([{"Id":1,"Name":"Ann"},{"Id":2,"Name":"Me","IsMe":true},{"Id":3,"Name":"Bob"},{"Id":4,"Name":"Cy"}])";

TEST_F(TicketViewsTest, ClosedTicketOffersReopenWithoutComposerAndListsFollowers) {
  server.route("GET", "/ticketing/7", Reply::json(kClosedTicket));
  server.route("GET", "/ticketing/7/followers", Reply::json(kFourFollowers));
  auto store = newStore();
  auto& root = showDetail(store, 7);
  // The ticket and its followers come in separate answers, so both have to be in before the labels
  // are read.
  pumpUntil([&] { return store->openTicket().has_value() && store->followers().size() == 4; });
  ui::test::flush();

  EXPECT_TRUE(ui::test::find<Gtk::Button>(root, "ticketReopenButton").get_visible());
  EXPECT_TRUE(ui::test::findAll(root, "ticketCloseButton").empty());
  // The composer is in the tree but hidden, whereas the close button checked above is not there at
  // all. That is why one is found and the other is counted.
  EXPECT_FALSE(ui::test::find<Gtk::Widget>(root, "ticketReplyComposer").get_visible());
  // The first three followers are listed, the user's own entry "Me" being replaced by the word for
  // "you", and the rest are counted: 4 - 3 gives "+1".
  EXPECT_EQ(ui::test::find<Gtk::Label>(root, "ticketFollowersText").get_text(),
            "Ann, " + ui::tr("ticketing.followers.you") + ", Bob +1");
  // The server's stage name "Résolu" is mapped to the key ticketing.stage.solved and shown after
  // the ticket's number.
  EXPECT_EQ(ui::test::find<Gtk::Label>(root, "ticketDetailStage").get_text(), "#7 · ticketing.stage.solved");
  // The thread: the description and the message, the script's text left out.
  const auto bodies = ui::test::findAll(root, "ticketMessageBody");
  ASSERT_EQ(bodies.size(), 2u);
  const auto text = dynamic_cast<Gtk::TextView*>(bodies[1])->get_buffer()->get_text();
  EXPECT_EQ(text, "Hello there");
}

TEST_F(TicketViewsTest, DestroyingTheDetailWhileAReplyIsPostingHasNoEffect) {
  server.route("GET", "/ticketing/8", Reply::json(R"({"Id":8,"Subject":"S","IsClosed":false,"Messages":[]})"));
  server.route("GET", "/ticketing/8/followers", Reply::json("[]"));
  std::function<void()> release;
  server.route("POST", "/ticketing/8/message", [&](const tevra::test::RecordedRequest&) {
    Reply reply = Reply::json("{}");
    // The server hands over a function that lets the held reply go. The test keeps it and so
    // decides when the answer arrives.
    reply.hold = [&](std::function<void()> r) { release = std::move(r); };
    return reply;
  });
  auto store = newStore();
  auto& root = showDetail(store, 8);
  pumpUntil([&] { return store->openTicket().has_value(); });
  auto& editor = ui::test::find<Gtk::TextView>(root, "ticketReplyEditor");
  editor.get_buffer()->insert_interactive_at_cursor("hello");
  ui::test::find<Gtk::Button>(root, "ticketReplySendButton").clicked();
  // Once `release` is set, the POST has reached the server and its reply is held. Calling it while
  // still empty would throw std::bad_function_call.
  pumpUntil([&] { return static_cast<bool>(release); });
  EXPECT_TRUE(store->isPostingMessage());
  // `editor` refers to a widget of the view dropped here and must not be used afterwards. `root`
  // is the host itself and remains.
  host->setContent(nullptr);  // the view goes while the reply is on its way
  ui::test::flush();
  release();
  // The test still holds the store, so the post runs to its end and lowers the flag with no view
  // left to tell.
  pumpUntil([&] { return !store->isPostingMessage(); });
  EXPECT_EQ(server.requestsTo("/ticketing/8/message").size(), 1u);
  EXPECT_EQ(server.requestsTo("/ticketing/8/message")[0].body, R"({"BodyHtml":"<p>hello</p>","AttachmentIds":[]})");
}

TEST_F(TicketViewsTest, CreateDialogForARoomPrefillsTheFactsAndTheSubject) {
  server.route("POST", "/ticketing", Reply::json(R"({"Id":321})"));
  server.route("GET", "/ticketing", Reply::json("[]"));
  auto store = newStore();
  window->show_all();
  const TicketRoomFacts room{.label = "Room 12",
                             .hostname = "sensor-12",
                             .serial = "S",
                             .roomsetLabel = "Aile Sud",
                             .organizationLabel = "tilleuls"};
  // The returned task stays pending while the dialog is open and becomes ready with the new
  // ticket's id, here 321.
  auto answer = openTicketCreateDialog(*host, store, room);
  ui::test::flush();
  EXPECT_EQ(ui::test::find<Gtk::Entry>(*host, "ticketCreateSubjectField").get_text(), "Room 12");
  EXPECT_EQ(ui::test::find<Gtk::TextView>(*host, "ticketCreateDescription").get_buffer()->get_text(),
            "Sensor info:\n  - Room: Room 12\n  - Roomset: Aile Sud\n  - Organization: tilleuls\n  - Serial: S\n"
            "  - Hostname: sensor-12\n\n");
  ui::test::find<Gtk::Button>(*host, "ticketCreateSubmitButton").clicked();
  pumpUntil([&] { return answer.isReady(); });
  EXPECT_EQ(answer.get(), std::optional<std::int64_t>(321));
  const auto posts = server.requestsTo("/ticketing");
  ASSERT_FALSE(posts.empty());
  // The list reload uses the same path as the creation, so the POST is picked by its method before
  // its body is read.
  const auto body = base::json::Json::parse(posts.front().method == "POST" ? posts.front().body : posts.back().body);
  // The field shows just "Room 12"; on sending, the serial in brackets and the prefix
  // "Configuration capteur: " are put before it.
  EXPECT_EQ(body["Subject"], "[S] Configuration capteur: Room 12");
  EXPECT_EQ(body["Priority"], 0);
}

TEST_F(TicketViewsTest, CreateAnsweredWithoutAnIdClosesWithANoticeAndSendsOnce) {
  server.route("POST", "/ticketing", Reply::json("[]"));
  server.route("GET", "/ticketing", Reply::json("[]"));
  auto store = newStore();
  window->show_all();
  auto answer = openTicketCreateDialog(*host, store, std::nullopt);
  ui::test::flush();
  auto& submit = ui::test::find<Gtk::Button>(*host, "ticketCreateSubmitButton");
  submit.clicked();  // no subject yet: nothing is sent
  EXPECT_TRUE(ui::test::find<Gtk::Label>(*host, "ticketCreateSubjectError").get_visible());
  ui::test::find<Gtk::Entry>(*host, "ticketCreateSubjectField").set_text("Invoice");
  ui::test::find<Gtk::TextView>(*host, "ticketCreateDescription").get_buffer()->insert_interactive_at_cursor("x");
  submit.clicked();
  pumpUntil([&] { return answer.isReady(); });
  // An answer of "[]" means the ticket was made but its id is unknown. The dialog therefore closes
  // with nullopt and a snack bar, and does not stay open for a second try.
  EXPECT_EQ(answer.get(), std::nullopt);
  EXPECT_EQ(host->dialogCount(), 0);
  ASSERT_NE(host->snackBar(), nullptr);
  // Posts are counted by method because the reload goes to the same path. The total of one covers
  // both the refused first click and the creation without an id.
  int posts = 0;
  for (const auto& r : server.requests()) posts += r.method == "POST" ? 1 : 0;
  EXPECT_EQ(posts, 1);
}

TEST_F(TicketViewsTest, ListFollowsTheStoreAndACardOpensThePanel) {
  // The handler counts list requests and answers by status: closed gives no tickets, all fails
  // with 503, anything else gives the same two. Each state of the screen is thus reached by
  // changing the filter.
  int listAnswer = 0;
  server.route("GET", "/ticketing", [&](const tevra::test::RecordedRequest& req) {
    ++listAnswer;
    if (req.query.find("status=closed") != std::string::npos) return Reply::json("[]");
    if (req.query.find("status=all") != std::string::npos) return Reply::text("down", 503);
    return Reply::json(R"([{"Id":11,"Subject":"","Priority":7,"AuthorName":"Ann"},
                           {"Id":12,"Subject":"Facturation: Invoice","IsClosed":false,"StageName":"Nouveau"}])");
  });
  server.route("GET", "/ticketing/11", Reply::json(R"({"Id":11,"Subject":"","Messages":[]})"));
  server.route("GET", "/ticketing/11/followers", Reply::json("[]"));
  auto store = newStore();
  TicketsScreenOptions options;
  options.store = store;
  options.tracking = quietTracking();
  options.frame = false;
  host->setContent(makeTicketsScreen(ulvi::di::ServiceLocator::current(), std::move(options)));
  window->show_all();
  pumpUntil([&] { return store->tickets().size() == 2; });
  ui::test::flush();

  const auto cards = ui::test::findAll(*host, "ticketCard");
  ASSERT_EQ(cards.size(), 2u);
  // An empty subject shows "#id" as the title; the meta line ends with it too; seven stars show three.
  const auto titles = ui::test::findAll(*cards[0], "ticketCardTitle");
  EXPECT_EQ(dynamic_cast<Gtk::Label*>(titles.at(0))->get_text(), "#11");
  EXPECT_EQ(dynamic_cast<Gtk::Label&>(ui::test::find<Gtk::Label>(*cards[0], "ticketCardMeta")).get_text(), "Ann · #11");
  EXPECT_EQ(dynamic_cast<Gtk::Container&>(ui::test::find<Gtk::Widget>(*cards[0], "ticketPriorityStars"))
                .get_children()
                .size(),
            3u);
  // The second ticket has no priority, so its card has no star row at all rather than an empty
  // one.
  EXPECT_TRUE(ui::test::findAll(*cards[1], "ticketPriorityStars").empty());
  EXPECT_EQ(ui::test::find<Gtk::Label>(*cards[1], "ticketStatusBadge").get_text(), "ticketing.stage.new");

  // The list by hand: one more request, the button off while it runs.
  auto& refresh = ui::test::find<Gtk::Button>(*host, "ticketsRefreshButton");
  EXPECT_EQ(refresh.get_tooltip_text(), ui::tr("ticketing.action.refresh"));
  // Later checks compare with this count, so it does not matter how many loads the screen made on
  // opening.
  const int listed = listAnswer;
  refresh.clicked();
  EXPECT_FALSE(refresh.get_sensitive());
  // Both conditions are needed: the count rises when the server takes the request, which is before
  // the store has applied the answer.
  pumpUntil([&] { return listAnswer == listed + 1 && !store->isLoading(); });
  EXPECT_TRUE(refresh.get_sensitive());
  EXPECT_EQ(store->tickets().size(), 2u);

  store->setStatus(TicketStatusFilter::closed);
  // This wait relies on setStatus raising the loading flag before it returns. If the flag rose
  // later, the wait would end at once on the old list.
  pumpUntil([&] { return !store->isLoading(); });
  ui::test::flush();
  EXPECT_EQ(ui::test::find<Gtk::Label>(*host, "ticketsEmptyText").get_text(), ui::tr("ticketing.empty.closed"));

  store->setStatus(TicketStatusFilter::all);  // the server fails with no ticket held: the error and a retry
  pumpUntil([&] { return !store->isLoading(); });
  ui::test::flush();
  EXPECT_EQ(ui::test::find<Gtk::Label>(*host, "ticketsErrorText").get_text(), "HTTP 503");
  // The filter is still `all`, so the retry fails again with 503; what counts is that the button
  // sends exactly one more list request.
  const int before = listAnswer;
  ui::test::find<Gtk::Button>(*host, "ticketsRetryButton").clicked();
  pumpUntil([&] { return listAnswer == before + 1 && !store->isLoading(); });

  store->setStatus(TicketStatusFilter::open);
  pumpUntil([&] { return store->tickets().size() == 2; });
  ui::test::flush();
  // The cards are looked up again because the list went through the empty and the error state
  // since; the pointers in `cards` may no longer be valid.
  dynamic_cast<Gtk::Button*>(ui::test::findAll(*host, "ticketCard").at(0))->clicked();
  ui::test::flush();
  EXPECT_EQ(host->dialogCount(), 1);  // the ticket's panel
}

}  // namespace
}  // namespace tevra::presentation::features::ticketing::test
