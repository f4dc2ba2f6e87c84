/*
 * Builds one ticket's screen as a GTK widget tree whose content follows a TicketsStore. Control
 * runs in a loop: a click calls a store operation, the operation changes observable fields, and
 * the observers and reactions that read those fields rebuild or show and hide their part, so
 * handlers do not patch the tree with results. Header, followers bar and thread are rebuilt whole
 * on a change, while the reply composer is built once and only toggled. Loading starts after the
 * widget is first mapped. Coroutines that outlive the screen are held off by a liveness token
 * checked after each await.
 */
#include "tevra/presentation/features/ticketing/ticket_detail_screen.h"

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>
#include <gtkmm/textview.h>

#include <charconv>

#include "base/json/json.h"
#include "tevra/presentation/features/ticketing/components/ticket_card.h"
#include "tevra/presentation/features/ticketing/store/tickets_store.h"
#include "tevra/presentation/features/ticketing/utils/delta_to_html.h"
#include "tevra/presentation/features/ticketing/utils/ticket_texts.h"
#include "tevra/services/desktop/url_launcher.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/presentation/rich_text/html_to_rich_document.h"
#include "ulvi_common/presentation/rich_text/view/rich_text_editor.h"
#include "ulvi_common/presentation/rich_text/view/rich_text_view.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/label_text.h"

namespace tevra::presentation::features::ticketing {

namespace {

// Screen name passed with the user actions. The screen-open event uses a different form that
// carries the id, for ticket 42 "ticketing_detail/42".
constexpr const char* kDetailScreen = "ticketing";

// The pixel size overrides the icon size given with the name, so ICON_SIZE_BUTTON is only a formal
// argument here. The image is managed: the container it is packed into takes ownership.
Gtk::Image* iconImage(const char* name, int size) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(size);
  return image;
}

// A button with an icon (or a progress ring while `busy`) and a text.
Gtk::Button* busyButton(const char* key, const char* icon, const std::string& text, bool busy, int ring) {
  // The busy state is fixed at construction. A caller shows a change by building a new button,
  // which the header and the followers bar do because they read the store's busy flags while being
  // built.
  auto* button = ui::named<Gtk::Button>(key);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  if (busy) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(ring, ring);
    spinner->start();
    box->pack_start(*spinner, Gtk::PACK_SHRINK);
  } else {
    box->pack_start(*iconImage(icon, 16), Gtk::PACK_SHRINK);
  }
  box->pack_start(*Gtk::make_managed<Gtk::Label>(text), Gtk::PACK_SHRINK);
  button->add(*box);
  // The child is a box and not a plain label, so the accessible name is set explicitly for screen
  // readers.
  button->get_accessible()->set_name(text);
  // An insensitive button emits no clicks, which keeps a second request from being started here
  // while the first is running.
  button->set_sensitive(!busy);
  return button;
}

// Receives links clicked in message bodies. With no launcher instance the click does nothing, and
// the launch is not awaited, so its outcome is not reported.
void openLink(const std::string& address) {
  if (auto launcher = ::tevra::services::desktop::UrlLauncher::instance()) launcher->launch(address).detach();
}

// Member order matters in this class: the constructor's initializers read options_ after it has
// taken the moved argument, and scope_ must be destroyed before everything its reactions touch.
class TicketDetailScreen final : public Gtk::Box {
 public:
  // The parameter is moved into options_ first, so the later initializers read the member and not
  // the emptied parameter. This works because options_ is declared before store_ and tracking_.
  explicit TicketDetailScreen(TicketDetailScreenOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        options_(std::move(options)),
        store_(options_.store ? options_.store : TicketsStore::create()),
        tracking_(options_.tracking ? *options_.tracking : defaultTicketTracking()),
        editor_({.key = "ticketReplyEditor",
                 .headingButton = false,
                 .quoteButton = false,
                 .dividers = false,
                 .placeholder = ui::tr("ticketing.reply.hint"),
                 .minHeight = 64,
                 .maxHeight = 160}) {
    set_name("ticketDetailScreen");
    get_style_context()->add_class("ticket-detail");
    build();
    if (tracking_.screenOpen) tracking_.screenOpen("ticketing_detail/" + std::to_string(options_.ticketId));
    // A widget can be mapped many times, for example when a container hides and shows it again.
    // The flag limits loading to the first time, so a later map does not fetch the ticket again.
    scope_.connect(signal_map(), [this] {
      if (loadedOnce_) return;
      loadedOnce_ = true;
      // Loading is put off to an idle callback, so mapping finishes before the store's fields
      // begin to change. Returning false removes the callback after one run. The two loads run
      // independently, and neither waits for the other.
      firstLoad_ = Glib::signal_idle().connect([this] {
        store_->loadDetail(options_.ticketId).detach();
        store_->loadFollowers(options_.ticketId).detach();
        return false;
      });
    });
  }

  // Both idle callbacks capture this, and one may still be queued when the screen goes away.
  // Disconnecting them here keeps the main loop from calling into a destroyed object.
  ~TicketDetailScreen() override {
    firstLoad_.disconnect();
    scrollLater_.disconnect();
  }

 private:
  std::int64_t id() const { return options_.ticketId; }

  // Creates the three alternative views (spinner, error, content) side by side, then wires the
  // reactions that show one of them. The reactions use the member pointers set above them, so the
  // widgets must exist first.
  void build() {
    loading_ = ui::named<Gtk::Spinner>("ticketDetailLoading");
    loading_->set_size_request(40, 40);
    loading_->set_halign(Gtk::ALIGN_CENTER);
    loading_->set_valign(Gtk::ALIGN_CENTER);
    loading_->start();
    pack_start(*loading_, Gtk::PACK_EXPAND_WIDGET);

    errorView_ = ui::named<Gtk::Box>("ticketDetailError", Gtk::ORIENTATION_VERTICAL, 12);
    errorView_->set_halign(Gtk::ALIGN_CENTER);
    errorView_->set_valign(Gtk::ALIGN_CENTER);
    auto* errorIcon = iconImage("dialog-error-symbolic", 48);
    errorView_->pack_start(*errorIcon, Gtk::PACK_SHRINK);
    errorText_ = ui::named<Gtk::Label>("ticketDetailErrorText");
    errorView_->pack_start(*errorText_, Gtk::PACK_SHRINK);
    auto* back = busyButton("ticketDetailBackButton", "go-previous-symbolic", ui::tr("ticketing.back.list"), false, 14);
    back->set_halign(Gtk::ALIGN_CENTER);
    back->signal_clicked().connect([this] { leave(); });
    errorView_->pack_start(*back, Gtk::PACK_SHRINK);
    pack_start(*errorView_, Gtk::PACK_EXPAND_WIDGET);

    main_ = ui::named<Gtk::Box>("ticketDetailContent", Gtk::ORIENTATION_VERTICAL);
    // The observers cover separate parts, so a change in followers rebuilds the bar without
    // touching the thread, and a closing flag redraws only the header.
    header_ = std::make_unique<ui::Observer>([this] { return header(); });
    main_->pack_start(*header_, Gtk::PACK_SHRINK);
    followers_ = std::make_unique<ui::Observer>([this] { return followersBar(); });
    main_->pack_start(*followers_, Gtk::PACK_SHRINK);
    threadScroller_ = ui::named<Gtk::ScrolledWindow>("ticketThreadScroller");
    threadScroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    thread_ = std::make_unique<ui::Observer>([this] { return thread(); });
    threadScroller_->add(*thread_);
    main_->pack_start(*threadScroller_, Gtk::PACK_EXPAND_WIDGET);
    // The composer sits outside any observer. A rebuild would lose the draft and the cursor, so it
    // is hidden and shown instead.
    composer_ = composer();
    main_->pack_start(*composer_, Gtk::PACK_SHRINK);
    pack_start(*main_, Gtk::PACK_EXPAND_WIDGET);
    // The order matters: show_all skips a widget flagged no-show-all, so the inner widgets are
    // shown first and the flag is set afterwards. From then on a show_all by a parent cannot
    // reveal a view that the reaction below has hidden.
    show_all();
    for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{loading_, errorView_, main_, composer_})
      w->set_no_show_all(true);

    scope_.react(
        [this] {
          // States are 0 for the spinner, 1 for the error view and 2 for the content. A loaded
          // ticket wins over the loading flag, so a reload keeps the content on screen and does
          // not flash the spinner.
          const bool has = store_->openTicket().has_value();
          const int state = has ? 2 : store_->isDetailLoading() ? 0 : 1;
          // The short circuit means the optional is dereferenced only when it holds a ticket.
          const bool closed = has && store_->openTicket()->ticket.isClosed;
          return std::make_pair(state, closed);
        },
        [this](const std::pair<int, bool>& s) {
          loading_->set_visible(s.first == 0);
          errorView_->set_visible(s.first == 1);
          main_->set_visible(s.first == 2);
          // An open ticket gives (2, false) and shows the composer. A closed one gives (2, true),
          // which keeps the thread readable but takes the reply box away.
          composer_->set_visible(s.first == 2 && !s.second);
        });
    // The text follows every error the store reports, but it can be seen only while the error view
    // is shown. Without a message it reads as "not found".
    scope_.react([this] { return store_->errorMessage(); },
                 [this](const std::optional<std::string>& message) {
                   errorText_->set_text(message ? *message : ui::tr("ticketing.detail.notfound"));
                 });
    scope_.react([this] { return store_->isPostingMessage(); }, [this](bool posting) { setPosting(posting); });
  }

  // Run by an observer, so the store fields read here decide when it runs again: the open ticket,
  // and the closing or the reopening flag depending on whether the ticket is closed.
  std::unique_ptr<Gtk::Widget> header() {
    const auto& ticket = store_->openTicket();
    auto bar = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    bar->set_name("ticketDetailHeader");
    bar->get_style_context()->add_class("ticket-detail-header");
    auto* leaveButton = ui::named<Gtk::Button>("ticketDetailLeaveButton");
    leaveButton->set_relief(Gtk::RELIEF_NONE);
    leaveButton->set_image(*iconImage(options_.inPanel ? "window-close-symbolic" : "go-previous-symbolic", 18));
    const std::string tip = ui::tr(options_.inPanel ? "common.dialog.close" : "ticketing.back.list");
    leaveButton->set_tooltip_text(tip);
    leaveButton->get_accessible()->set_name(tip);
    leaveButton->set_valign(Gtk::ALIGN_CENTER);
    leaveButton->signal_clicked().connect([this] { leave(); });
    bar->pack_start(*leaveButton, Gtk::PACK_SHRINK);
    // Without a ticket the bar holds only the leave button, and everything below may rely on a
    // loaded ticket.
    if (!ticket) {
      bar->show_all();
      return bar;
    }
    const Ticket& t = ticket->ticket;
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* title = ui::named<Gtk::Label>(
        "ticketDetailTitle", ulvi::labelText(ticketTitle(t, [](std::string_view key) { return ui::tr(key); })));
    title->set_xalign(0);
    // GTK applies the line limit only to a label that both wraps and ellipsizes, so these three
    // settings belong together: a long title takes two lines and then ends in an ellipsis.
    title->set_line_wrap(true);
    title->set_lines(2);
    title->set_ellipsize(Pango::ELLIPSIZE_END);
    title->get_style_context()->add_class("title-medium");
    texts->pack_start(*title, Gtk::PACK_SHRINK);
    auto* sub = ui::named<Gtk::Label>(
        "ticketDetailStage",
        "#" + std::to_string(t.id) + " · " +
            ticketStageText(t.stageName, t.isClosed, [](std::string_view key) { return ui::tr(key); }));
    sub->set_xalign(0);
    sub->get_style_context()->add_class("dim-label");
    texts->pack_start(*sub, Gtk::PACK_SHRINK);
    bar->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    Gtk::Button* action = nullptr;
    // Exactly one of the two actions is built, so the button always matches the ticket's current
    // state.
    if (!t.isClosed) {
      action = busyButton("ticketCloseButton", "emblem-ok-symbolic", ui::tr("ticketing.action.close"),
                          store_->isClosingTicket(), 14);
      action->signal_clicked().connect([this] { closeOrReopen(false).detach(); });
    } else {
      action = busyButton("ticketReopenButton", "changes-allow-symbolic", ui::tr("ticketing.action.reopen"),
                          store_->isReopeningTicket(), 14);
      action->signal_clicked().connect([this] { closeOrReopen(true).detach(); });
    }
    action->get_style_context()->add_class("suggested-action");
    action->set_valign(Gtk::ALIGN_CENTER);
    bar->pack_end(*action, Gtk::PACK_SHRINK);
    bar->show_all();
    return bar;
  }

  std::unique_ptr<Gtk::Widget> followersBar() {
    // Copied into a plain vector, the form handed to the text helper. Reading the list here also
    // lets the observer follow changes to it.
    std::vector<TicketFollower> followers(store_->followers().begin(), store_->followers().end());
    const bool following = store_->isFollowing();
    const bool toggling = store_->isTogglingFollow();
    auto bar = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    bar->set_name("ticketFollowersBar");
    bar->get_style_context()->add_class("ticket-followers-bar");
    // This icon shows the current state, while the button further down shows what a click would
    // change it to. The same two icons therefore appear in opposite order.
    bar->pack_start(
        *iconImage(following ? "preferences-system-notifications-symbolic" : "notifications-disabled-symbolic", 18),
        Gtk::PACK_SHRINK);
    auto* text = ui::named<Gtk::Label>(
        "ticketFollowersText",
        followersText(followers, ui::tr("ticketing.followers.you"), ui::tr("ticketing.followers.empty")));
    text->set_xalign(0);
    text->set_ellipsize(Pango::ELLIPSIZE_END);
    text->set_single_line_mode(true);
    bar->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
    auto* button =
        busyButton("ticketFollowButton",
                   following ? "notifications-disabled-symbolic" : "preferences-system-notifications-symbolic",
                   ui::tr(following ? "ticketing.action.unsubscribe" : "ticketing.action.subscribe"), toggling, 14);
    button->set_relief(Gtk::RELIEF_NONE);
    // The handler holds the store and the id by value and does not refer to the screen, so the
    // detached toggle needs nothing from it.
    auto store = store_;
    const std::int64_t ticketId = id();
    button->signal_clicked().connect([store, ticketId] { store->toggleFollow(ticketId).detach(); });
    bar->pack_end(*button, Gtk::PACK_SHRINK);
    bar->show_all();
    return bar;
  }

  // Returns a managed column that the caller must pack. Own messages sit on the right and others
  // on the left, with a 48 pixel margin on the opposite side, so even a wide bubble shows whose it
  // is.
  static Gtk::Widget* bubble(const std::string& author, const std::optional<DateTime>& date, const std::string& html,
                             bool own, const std::vector<TicketAttachment>& attachments) {
    auto* column = ui::named<Gtk::Box>("ticketMessage", Gtk::ORIENTATION_VERTICAL, 4);
    column->set_halign(own ? Gtk::ALIGN_END : Gtk::ALIGN_START);
    column->set_margin_bottom(12);
    if (own)
      column->set_margin_start(48);
    else
      column->set_margin_end(48);
    std::string meta = author;
    if (date) meta += " · " + formatTicketDate(*date, ulvi::currentLocale());
    auto* metaLabel = ui::named<Gtk::Label>("ticketMessageMeta", meta);
    metaLabel->set_halign(own ? Gtk::ALIGN_END : Gtk::ALIGN_START);
    metaLabel->get_style_context()->add_class("dim-label");
    metaLabel->get_style_context()->add_class("caption");
    column->pack_start(*metaLabel, Gtk::PACK_SHRINK);
    auto* frame = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    frame->get_style_context()->add_class("ticket-bubble");
    frame->get_style_context()->add_class(own ? "ticket-bubble-own" : "ticket-bubble-other");
    // Bodies may arrive with their markup entity-encoded. They are decoded before parsing, since
    // otherwise the reader would see the tags as literal text.
    const auto document = ulvi::rich_text::richDocumentFromBody(decodeHtmlIfEntityEncoded(html));
    auto* body = ulvi::rich_text::makeRichTextView("ticketMessageBody", document, {.onLink = openLink});
    frame->pack_start(*body, Gtk::PACK_SHRINK);
    for (const auto& attachment : attachments) {
      auto* row = ui::named<Gtk::Box>("ticketAttachment", Gtk::ORIENTATION_HORIZONTAL, 6);
      row->pack_start(*iconImage("mail-attachment-symbolic", 14), Gtk::PACK_SHRINK);
      row->pack_start(*Gtk::make_managed<Gtk::Label>(attachment.name), Gtk::PACK_SHRINK);
      frame->pack_start(*row, Gtk::PACK_SHRINK);
    }
    column->pack_start(*frame, Gtk::PACK_SHRINK);
    return column;
  }

  // Rebuilds the whole conversation whenever the open ticket changes. Without a ticket it returns
  // an empty list, which the hidden content view never shows.
  std::unique_ptr<Gtk::Widget> thread() {
    auto list = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    list->set_name("ticketThread");
    list->set_margin_start(16);
    list->set_margin_end(16);
    list->set_margin_top(12);
    const auto& ticket = store_->openTicket();
    if (ticket) {
      // The description opens the thread as if it were the first message. It is always drawn as an
      // own bubble, without attachments, and is left out when absent or empty.
      if (ticket->descriptionHtml && !ticket->descriptionHtml->empty())
        list->pack_start(*bubble(ticket->ticket.authorName.value_or("—"), ticket->ticket.createDate,
                                 *ticket->descriptionHtml, true, {}),
                         Gtk::PACK_SHRINK);
      for (const auto& message : ticket->messages) {
        // Name first, then the sender's e-mail, then a dash. A message with no name and the e-mail
        // "a@b" is headed "a@b".
        const std::string author = message.authorName ? *message.authorName : message.emailFrom.value_or("—");
        list->pack_start(
            *bubble(author, message.date, message.bodyHtml.value_or(""), message.isMine, message.attachments),
            Gtk::PACK_SHRINK);
      }
    }
    list->show_all();
    return list;
  }

  Gtk::Widget* composer() {
    auto* box = ui::named<Gtk::Box>("ticketReplyComposer", Gtk::ORIENTATION_VERTICAL, 6);
    box->get_style_context()->add_class("ticket-reply-composer");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    // In a narrow panel the toolbar scrolls sideways instead of forcing the row wider. Passing on
    // the natural height keeps the scroller as tall as the toolbar, as it never scrolls
    // vertically.
    auto* tools = Gtk::make_managed<Gtk::ScrolledWindow>();
    tools->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
    tools->set_propagate_natural_height(true);
    tools->add(editor_.toolbar());
    row->pack_start(*tools, Gtk::PACK_EXPAND_WIDGET);
    send_ = ui::named<Gtk::Button>("ticketReplySendButton");
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    sendIcon_ = iconImage("mail-send-symbolic", 18);
    sendRing_ = Gtk::make_managed<Gtk::Spinner>();
    sendRing_->set_size_request(16, 16);
    // Icon and ring are both packed for good, and setPosting() shows one or the other. The button
    // itself is never rebuilt.
    content->pack_start(*sendIcon_, Gtk::PACK_SHRINK);
    content->pack_start(*sendRing_, Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("ticketing.action.reply_send")), Gtk::PACK_SHRINK);
    send_->add(*content);
    send_->get_accessible()->set_name(ui::tr("ticketing.action.reply_send"));
    send_->get_style_context()->add_class("suggested-action");
    send_->set_valign(Gtk::ALIGN_CENTER);
    send_->signal_clicked().connect([this] { sendReply().detach(); });
    row->pack_end(*send_, Gtk::PACK_SHRINK);
    box->pack_start(*row, Gtk::PACK_SHRINK);
    auto* frame = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    frame->get_style_context()->add_class("ticket-reply-box");
    frame->pack_start(editor_.area(), Gtk::PACK_EXPAND_WIDGET);
    editor_.textView().get_accessible()->set_name(ui::tr("ticketing.reply.hint"));
    box->pack_start(*frame, Gtk::PACK_SHRINK);
    return box;
  }

  // Swaps the icon for the ring and blocks the button while a reply is under way, then puts both
  // back. It does nothing until composer() has created the widgets.
  void setPosting(bool posting) {
    if (!send_) return;
    send_->set_sensitive(!posting);
    sendIcon_->set_visible(!posting);
    sendRing_->set_visible(posting);
    if (posting)
      sendRing_->start();
    else
      sendRing_->stop();
    // Keeps a later show_all from revealing the idle ring next to the icon.
    sendRing_->set_no_show_all(true);
  }

  void leave() {
    if (options_.onLeave) options_.onLeave();
  }

  // Takes either a translation key or a ready message from the store. Without an overlay host
  // above this widget nothing is shown.
  void snack(const std::string& key) {
    if (auto* host = ui::OverlayHost::of(*this)) host->showSnackBar(key, ui::SnackBarKind::error);
  }

  // The editor's delta goes through JSON into the HTML that the store sends. The draft is cleared
  // only after success, so a failed reply stays in the editor for another try.
  base::async::Task<void> sendReply() {
    if (editor_.isEmpty()) co_return;
    const std::string html = deltaToHtml(deltaFromJson(editor_.toDelta()));
    if (tracking_.userAction)
      tracking_.userAction("ticketing_reply", kDetailScreen, "ticketId=" + std::to_string(id()));
    // The screen may be destroyed while the request runs. The token tells whether it still exists,
    // and the local store pointer keeps the store alive for the call. After the await, no member
    // may be touched before the token is checked.
    auto alive = scope_.token();
    auto store = store_;
    const bool ok = co_await store->postReply(id(), html);
    if (!alive) co_return;
    if (!ok) {
      snack("ticketing.reply.failure");
      co_return;
    }
    editor_.clear();
    // The scroll waits for an idle moment so the rebuilt thread can be laid out and the adjustment
    // can take its new range. With an upper bound of 1500 and a page of 600 the value becomes 900,
    // the very bottom.
    scrollLater_ = Glib::signal_idle().connect([this] {
      auto adjustment = threadScroller_->get_vadjustment();
      adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
      return false;
    });
  }

  // One path for both directions, with the same lifetime rule as sendReply(): token and store are
  // taken before the await. Success needs no message, because the header and composer follow the
  // store.
  base::async::Task<void> closeOrReopen(bool reopen) {
    if (tracking_.userAction)
      tracking_.userAction(reopen ? "ticketing_reopen_ticket" : "ticketing_close_ticket", kDetailScreen,
                           "ticketId=" + std::to_string(id()));
    auto alive = scope_.token();
    auto store = store_;
    auto request = reopen ? store->reopenTicket(id()) : store->closeTicket(id());
    const bool ok = co_await std::move(request);
    if (ok || !alive) co_return;
    // The store's own message is preferred, and the generic key for the direction is used only
    // when there is none.
    const auto& message = store->errorMessage();
    snack(message ? *message : std::string(reopen ? "ticketing.reopen.failure" : "ticketing.close.failure"));
  }

  TicketDetailScreenOptions options_;
  std::shared_ptr<TicketsStore> store_;
  TicketTracking tracking_;
  ulvi::rich_text::RichTextEditor editor_;
  // Plain pointers to widgets owned by the containers they are packed in, so nothing here deletes
  // them.
  Gtk::Spinner* loading_ = nullptr;
  Gtk::Box* errorView_ = nullptr;
  Gtk::Label* errorText_ = nullptr;
  Gtk::Box* main_ = nullptr;
  // These capture this and read store_. Being declared after it, they are destroyed before it.
  std::unique_ptr<ui::Observer> header_;
  std::unique_ptr<ui::Observer> followers_;
  std::unique_ptr<ui::Observer> thread_;
  Gtk::ScrolledWindow* threadScroller_ = nullptr;
  Gtk::Widget* composer_ = nullptr;
  Gtk::Button* send_ = nullptr;
  Gtk::Image* sendIcon_ = nullptr;
  Gtk::Spinner* sendRing_ = nullptr;
  bool loadedOnce_ = false;
  sigc::connection firstLoad_;
  sigc::connection scrollLater_;
  // Members are destroyed in reverse order, so this one goes first and ends the reactions while
  // the store and the widgets' observers still exist.
  ui::Scope scope_;  // last
};

}  // namespace

// The whole text must be a number: "42" gives 42, while "42a", " 42", "+42", an empty text and a
// value too large for 64 bits all give 0. A minus sign is accepted, so "-5" gives -5.
std::int64_t ticketIdFromRoute(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

std::unique_ptr<Gtk::Widget> makeTicketDetailScreen(TicketDetailScreenOptions options) {
  // Read before the options are moved into the screen, because the moved-from object should not be
  // consulted afterwards.
  const bool inPanel = options.inPanel;
  auto screen = std::make_unique<TicketDetailScreen>(std::move(options));
  if (inPanel) return screen;
  return ui::makeKarvoScaffold(std::move(screen), {.title = "admin.page.title.ticketing", .backgroundClass = ""});
}

}  // namespace tevra::presentation::features::ticketing
