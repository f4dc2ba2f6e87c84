/*
 * Builds the chat panel and the floating button as GTK widgets that mirror one ChatStore. The
 * panel's header and body come from builder functions run by two observers, while the input row
 * and the close confirmation are built once in the constructor and then adjusted by reactions on
 * scope_. User actions go out as store calls, mostly through later() or a detached coroutine, and
 * come back as changed store values that redraw the parts. Because a call can outlast the panel,
 * code that resumes after an await checks a token from scope_ before it touches a member.
 */
#include "tevra/presentation/features/chat/chat_widget.h"

#include <atkmm/object.h>
#include <cairomm/context.h>
#include <gdkmm/cursor.h>
#include <gdkmm/frameclock.h>
#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/async/scheduler.h"
#include "tevra/presentation/features/chat/state/chat_panel_state.h"
#include "ulvi_common/domain/store/chat/chat_store.h"
#include "ulvi_common/presentation/rich_text/markdown_to_rich_document.h"
#include "ulvi_common/presentation/rich_text/view/rich_text_view.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/label_text.h"

namespace tevra::presentation::features::chat {

namespace {

using base::async::Task;
using ulvi::ChatStore;

// Both pointers refer to string literals: icon is an icon theme name, and welcome() passes text
// through ui::tr before it shows or sends it.
struct StarterPrompt {
  const char* icon;
  const char* text;
};
// Translation keys: the question is shown and sent in the interface language.
constexpr std::array<StarterPrompt, 4> kStarterPrompts{{
    {"x-office-presentation-symbolic", "chat.starter.statistics"},
    {"network-offline-symbolic", "chat.starter.sensor_offline"},
    {"preferences-system-notifications-symbolic", "chat.starter.notifications"},
    {"contact-new-symbolic", "chat.starter.add_user"},
}};

// Blank input must return early, since substr would throw when given npos as its start. For "  hi
// \n" first is 2 and the last non-blank index is 3, so 3 - 2 + 1 = 2 characters remain. onSend()
// uses the result only to detect blank text and sends the text as typed.
std::string trimmedText(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// The status's plain name, as the recent list shows it.
const char* statusName(ulvi::ConversationStatus status) {
  // The active case leaves the switch for the final return, which also gives a name to a value
  // outside the listed ones.
  switch (status) {
    case ulvi::ConversationStatus::waitingAgent:
      return "waitingAgent";
    case ulvi::ConversationStatus::agentActive:
      return "agentActive";
    case ulvi::ConversationStatus::closed:
      return "closed";
    case ulvi::ConversationStatus::active:
      break;
  }
  return "active";
}

// The pixel size overrides the nominal button size given with the icon name. The image is managed,
// so the container it is packed into owns it.
Gtk::Image* chatIcon(const char* name, int pixels) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(pixels);
  return image;
}

// The button has no text of its own, so the tooltip doubles as its accessible name; without it a
// screen reader would have nothing to announce.
Gtk::Button* iconButton(const std::string& key, const char* icon, const std::string& tooltip) {
  auto* button = ui::named<Gtk::Button>(key);
  button->set_image(*chatIcon(icon, 18));
  button->set_tooltip_text(tooltip);
  button->get_accessible()->set_name(tooltip);
  button->set_relief(Gtk::RELIEF_NONE);
  button->get_style_context()->add_class("chat-header-button");
  return button;
}

// Drives the two typing animations below. GTK drops a tick callback together with its widget,
// which is why the callers may capture their own this and keep no handle for stopping it.
class Ticking {
 public:
  // Runs `onFrame` with the frame clock's time (seconds) on every frame while `widget` is shown.
  static void start(Gtk::Widget& widget, std::function<void(double)> onFrame) {
    // The frame clock counts microseconds, hence the division by 1e6. Returning true keeps the
    // callback registered for the next frame.
    widget.add_tick_callback([onFrame = std::move(onFrame)](const Glib::RefPtr<Gdk::FrameClock>& clock) {
      onFrame(static_cast<double>(clock->get_frame_time()) / 1e6);
      return true;
    });
  }
};

// The header's pulsing status text: 800 ms forth, 800 ms back, opacity 0.4 to 1.
class TypingText final : public Gtk::Label {
 public:
  explicit TypingText(const std::string& text) : Gtk::Label(text) {
    set_name("chatTypingText");
    get_style_context()->add_class("chat-typing-text");
    set_xalign(0);
    // The phase comes from the shared frame clock and not from the label's creation, so a label
    // made anew by a header rebuild carries on at the same point of the pulse. At t = 0.4 the
    // value is 0.5 and the opacity 0.7 on the way up; at t = 1.2 it is (1.6 - 1.2) / 0.8 = 0.5
    // again on the way down.
    Ticking::start(*this, [this](double seconds) {
      const double t = std::fmod(seconds, 1.6);
      set_opacity(typingTextOpacity(t < 0.8 ? t / 0.8 : (1.6 - t) / 0.8));
    });
  }
};

// Three grey dots, each rising and falling a third of a 1200 ms cycle after its left neighbour.
class TypingDots final : public Gtk::DrawingArea {
 public:
  TypingDots() {
    set_name("chatTypingDots");
    // Each dot has a slot 11 pixels wide: a 7 pixel dot with 2 pixels on either side. The height
    // of 11 holds the 7 pixel dot, its travel of 2 pixels and 2 pixels above it.
    set_size_request(3 * 11, 11);
    Ticking::start(*this, [this](double seconds) {
      // value_ is the position in the cycle, from 0 up to but not including 1. on_draw() only
      // reads it, so each frame stores it first and then asks for a redraw.
      value_ = std::fmod(seconds, 1.2) / 1.2;
      queue_draw();
    });
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    cr->set_source_rgb(0x75 / 255.0, 0x75 / 255.0, 0x75 / 255.0);  // grey 600
    for (int i = 0; i < 3; ++i) {
      const double x = 2 + 3.5 + 11.0 * i;
      // typingDotRise() returns 0 to 2 pixels, so the centre moves between 7.5 at rest and 5.5 at
      // the top. With the radius of 3.5 the dot spans 4 to 11 at rest and 2 to 9 at the top, which
      // stays inside the height. The centres lie at x = 5.5, 16.5 and 27.5.
      const double y = 2 + 3.5 + 2 - typingDotRise(value_, i);
      cr->arc(x, y, 3.5, 0, 2 * M_PI);
      cr->fill();
    }
    return true;
  }

 private:
  double value_ = 0;
};

// Aligned to the end, so beside a tall bubble the avatar sits at the bottom and not in the middle.
Gtk::Widget* avatar(bool bot) {
  auto* box = ui::named<Gtk::Box>(bot ? "chatBotAvatar" : "chatAgentAvatar", Gtk::ORIENTATION_HORIZONTAL);
  box->get_style_context()->add_class("chat-avatar");
  box->get_style_context()->add_class(bot ? "chat-avatar-bot" : "chat-avatar-agent");
  box->set_valign(Gtk::ALIGN_END);
  box->pack_start(*chatIcon(bot ? "computer-symbolic" : "avatar-default-symbolic", 16), Gtk::PACK_EXPAND_WIDGET);
  return box;
}

// The panel is an overlay: the card with header, body and input row is its main child, and the
// close confirmation lies above it as a second layer that is hidden until asked for.
class ChatPanelView final : public Gtk::Overlay {
 public:
  // The order matters. inputRow() and closeConfirmation() fill the raw widget pointers that the
  // reactions at the end dereference, so the reactions have to be registered after both.
  ChatPanelView(ChatStore& store, ChatLinkTargets links, base::async::Scheduler& scheduler)
      : store_(store), links_(std::move(links)), scheduler_(scheduler), state_(&scheduler) {
    set_name("chatPanel");
    // A window of its own over the page, to a screen reader too.
    get_accessible()->set_role(Atk::ROLE_DIALOG);
    get_accessible()->set_name(ui::tr("chat.title"));
    auto* card = ui::named<Gtk::Box>("chatPanelCard", Gtk::ORIENTATION_VERTICAL);
    card->get_style_context()->add_class("chat-panel");
    header_ = std::make_unique<ui::Observer>([this] { return header(); });
    card->pack_start(*header_, Gtk::PACK_SHRINK);
    body_ = std::make_unique<ui::Observer>([this] { return body(); });
    card->pack_start(*body_, Gtk::PACK_EXPAND_WIDGET);
    card->pack_start(*inputRow(), Gtk::PACK_SHRINK);
    add(*card);
    confirmation_ = closeConfirmation();
    add_overlay(*confirmation_);
    // show_all() has to come before set_no_show_all(true), because GTK ignores show_all() on a
    // widget that has the flag. With the flag set afterwards, a show_all() on a parent cannot
    // reveal a closed chat, an unwanted input row or the confirmation; their visibility is left to
    // the reactions and to showConfirmation().
    show_all();
    set_no_show_all(true);
    inputRow_->set_no_show_all(true);
    confirmation_->set_no_show_all(true);
    confirmation_->hide();
    scope_.react([this] { return store_.isChatOpen(); }, [this](bool open) { set_visible(open); });
    // The welcome view has its own buttons for starting a conversation, so the input row appears
    // only when there is one to write to.
    scope_.react([this] { return store_.hasActiveConversation(); },
                 [this](bool active) { inputRow_->set_visible(active); });
    scope_.react([this] { return store_.isSending(); },
                 [this](bool sending) {
                   // With both the field and the button insensitive, neither Enter nor a click can
                   // start a second send while the first is running. The icon and the spinner take
                   // turns in the same button.
                   field_->set_sensitive(!sending);
                   field_->set_placeholder_text(ui::tr(sending ? "chat.sending" : "chat.type_message"));
                   send_->set_sensitive(!sending);
                   sendIcon_->set_visible(!sending);
                   sendSpinner_->set_visible(sending);
                   sendSpinner_->property_active() = sending;
                 });
  }
  // The idle handler captures this and is not registered with scope_, so it has to be disconnected
  // by hand or it could run after the panel is gone.
  ~ChatPanelView() override { scrollIdle_.disconnect(); }

 private:
  // Runs `action` on a later turn of the loop: a button's handler may rebuild the part the button is in.
  void later(std::function<void()> action) {
    // The token is tested when the action runs, not when it is posted. An action whose panel was
    // destroyed in between is dropped without touching the this it captured.
    scheduler_
        .post([alive = scope_.token(), action = std::move(action)] {
          if (alive) action();
        })
        .detach();
  }

  // ---- header ----

  std::unique_ptr<Gtk::Widget> header() {
    // Runs inside header_, so the store values read here and in statusLine() decide what the row
    // contains. The row is built afresh on each run, and show_all() at the end is needed because
    // new GTK 3 widgets start hidden.
    auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_name("chatHeader");
    row->get_style_context()->add_class("chat-header");
    row->pack_start(*chatIcon("audio-headset-symbolic", 22), Gtk::PACK_SHRINK);
    auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    auto* title = ui::named<Gtk::Label>("chatTitle", ui::tr("chat.title"));
    title->set_xalign(0);
    title->get_style_context()->add_class("chat-title");
    titles->pack_start(*title, Gtk::PACK_SHRINK);
    titles->pack_start(*statusLine(), Gtk::PACK_SHRINK);
    row->pack_start(*titles, Gtk::PACK_EXPAND_WIDGET);
    if (store_.hasActiveConversation()) {
      // The request for an agent is offered only while neither an agent is connected nor a request
      // is waiting.
      if (!store_.isAgentActive() && !store_.isWaitingForAgent()) {
        auto* agent = iconButton("chatTalkToAgent", "avatar-default-symbolic", ui::tr("chat.talk_to_agent"));
        // requestAgent() can change the very status that decides whether this button exists, so it
        // is put off until the click has been handled.
        scope_.connect(agent->signal_clicked(), [this] { later([this] { store_.requestAgent().detach(); }); });
        row->pack_start(*agent, Gtk::PACK_SHRINK);
      }
      auto* close = iconButton("chatCloseConversation", "emblem-ok-symbolic", ui::tr("chat.close_conversation"));
      // Only state_ and the confirmation layer change here, and header() reads neither, so the
      // click can be handled at once. The store hears of the closing later, from
      // onCloseConfirmed().
      scope_.connect(close->signal_clicked(), [this] {
        state_.showCloseConfirmation();
        showConfirmation();
      });
      row->pack_start(*close, Gtk::PACK_SHRINK);
      auto* again = iconButton("chatNewConversation", "chat-message-new-symbolic", ui::tr("chat.new_conversation"));
      scope_.connect(again->signal_clicked(), [this] { later([this] { store_.startNewConversation().detach(); }); });
      row->pack_start(*again, Gtk::PACK_SHRINK);
    }
    auto* minimise = iconButton("chatMinimize", "window-close-symbolic", ui::tr("chat.minimize"));
    scope_.connect(minimise->signal_clicked(), [this] { store_.toggleChat(); });
    row->pack_start(*minimise, Gtk::PACK_SHRINK);
    row->show_all();
    return row;
  }

  // Typing takes precedence over the connection status, and the bot over the agent if both are
  // reported. body() picks the avatar of its typing row in the same order, so the two places
  // agree.
  Gtk::Widget* statusLine() {
    Gtk::Label* line = nullptr;
    if (store_.isBotTyping()) {
      line = Gtk::make_managed<TypingText>(ui::tr("chat.bot_typing"));
    } else if (store_.isAgentTyping()) {
      line = Gtk::make_managed<TypingText>(ui::tr("chat.agent_typing"));
    } else {
      std::string text;
      if (store_.isAgentActive()) {
        text = ui::tr("chat.agent_connected");
        const auto& active = store_.activeConversation();
        // Both the conversation and its agent name may be absent; the placeholder is then replaced
        // by nothing.
        const std::string name = active && active->agentDisplayName ? *active->agentDisplayName : std::string();
        // 6 is the length of "{name}". Only the first occurrence is replaced, and a translation
        // without the placeholder is shown unchanged. With the name Ada, "{name} is here" would
        // become "Ada is here".
        if (auto at = text.find("{name}"); at != std::string::npos) text.replace(at, 6, name);
      } else if (store_.isWaitingForAgent()) {
        text = ui::tr("chat.waiting_agent");
      } else {
        text = ui::tr("chat.ai_assistant");
      }
      line = ui::named<Gtk::Label>("chatStatusLine", text);
      line->set_xalign(0);
    }
    line->get_style_context()->add_class("chat-status-line");
    return line;
  }

  // ---- body ----

  std::unique_ptr<Gtk::Widget> body() {
    // The list from the previous run is about to be replaced, so the pointer is cleared before any
    // branch returns. Only the branch that builds a new message list sets it again, and a scroll
    // still pending finds null and does nothing.
    list_ = nullptr;
    if (store_.isLoading()) {
      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      box->set_name("chatLoading");
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->property_active() = true;
      box->pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
      box->show_all();
      return box;
    }
    // The checks run from the least to the most available: loading hides everything else, then
    // comes the lack of a conversation, then a conversation without messages. Typing is not looked
    // at in the empty case, so the typing row needs at least one message above it.
    if (!store_.hasActiveConversation()) return welcome();
    const auto& messages = store_.messages().items();
    if (messages.empty()) {
      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
      box->set_name("chatEmptyConversation");
      box->set_valign(Gtk::ALIGN_CENTER);
      auto* icon = chatIcon("chat-message-new-symbolic", 48);
      icon->get_style_context()->add_class("dim-label");
      box->pack_start(*icon, Gtk::PACK_SHRINK);
      auto* text = Gtk::make_managed<Gtk::Label>(ui::tr("chat.empty_conversation"));
      text->get_style_context()->add_class("dim-label");
      box->pack_start(*text, Gtk::PACK_SHRINK);
      box->show_all();
      return box;
    }
    auto scroller = std::make_unique<Gtk::ScrolledWindow>();
    scroller->set_name("chatMessageList");
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    column->get_style_context()->add_class("chat-messages");
    int index = 0;
    // The index only serves to give each row and its text a distinct widget name, counted from 0
    // on every rebuild.
    for (const auto& message : messages) column->pack_start(*messageRow(message, index++), Gtk::PACK_SHRINK);
    const bool bot = store_.isBotTyping();
    if (bot || store_.isAgentTyping()) {
      auto* row = ui::named<Gtk::Box>("chatTypingRow", Gtk::ORIENTATION_HORIZONTAL, 6);
      row->pack_start(*avatar(bot), Gtk::PACK_SHRINK);
      auto* bubble = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
      bubble->get_style_context()->add_class("chat-bubble");
      bubble->get_style_context()->add_class("chat-bubble-incoming");
      bubble->pack_start(*Gtk::make_managed<TypingDots>(), Gtk::PACK_SHRINK);
      row->pack_start(*bubble, Gtk::PACK_SHRINK);
      column->pack_start(*row, Gtk::PACK_SHRINK);
    }
    scroller->add(*column);
    scroller->show_all();
    // list_ does not own the scroller; ownership passes to the observer with the return value, and
    // the address stays the same. The scroller is not on screen yet at this point, so
    // scrollToEnd() merely schedules the movement.
    list_ = scroller.get();
    scrollToEnd();
    return scroller;
  }

  // The customer's messages are packed to the end without an avatar, and all others to the start
  // with one. The margin on the opposite side keeps the bubbles from spanning the full width.
  Gtk::Widget* messageRow(const ulvi::ChatMessage& message, int index) {
    const auto sender = message.senderTypeEnum();
    const bool mine = sender == ulvi::MessageSenderType::customer;
    auto* row = ui::named<Gtk::Box>("chatMessage" + std::to_string(index), Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* bubble = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    auto style = bubble->get_style_context();
    style->add_class("chat-bubble");
    style->add_class(mine ? "chat-bubble-mine" : "chat-bubble-incoming");
    ulvi::rich_text::RichTextViewOptions options;
    // followLink() may close the chat or lead to a rebuild while the text view is still handling
    // the click, so it runs later. The target is copied because the reference does not outlast the
    // call.
    options.onLink = [this](const std::string& target) { later([this, target] { followLink(target); }); };
    bubble->pack_start(*ulvi::rich_text::makeRichTextView("chatMessageText" + std::to_string(index),
                                                          ulvi::rich_text::markdownToRichDocument(message.content),
                                                          std::move(options)),
                       Gtk::PACK_EXPAND_WIDGET);
    if (mine) {
      row->pack_end(*bubble, Gtk::PACK_EXPAND_WIDGET);
      row->set_margin_start(48);
    } else {
      // A sender that is neither the customer nor the bot gets the agent avatar.
      row->pack_start(*avatar(sender == ulvi::MessageSenderType::bot), Gtk::PACK_SHRINK);
      row->pack_start(*bubble, Gtk::PACK_EXPAND_WIDGET);
      row->set_margin_end(32);
    }
    return row;
  }

  // Shown by body() when there is no active conversation. It offers three ways into one: a starter
  // prompt, an empty new conversation, or one of the recent ones.
  std::unique_ptr<Gtk::Widget> welcome() {
    auto scroller = std::make_unique<Gtk::ScrolledWindow>();
    scroller->set_name("chatWelcome");
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    column->get_style_context()->add_class("chat-welcome");
    column->pack_start(*chatIcon("chat-message-new-symbolic", 48), Gtk::PACK_SHRINK);
    auto* title = Gtk::make_managed<Gtk::Label>(ui::tr("chat.welcome_title"));
    title->get_style_context()->add_class("chat-welcome-title");
    column->pack_start(*title, Gtk::PACK_SHRINK);
    auto* subtitle = Gtk::make_managed<Gtk::Label>(ui::tr("chat.welcome_subtitle"));
    subtitle->set_line_wrap(true);
    subtitle->set_justify(Gtk::JUSTIFY_CENTER);
    subtitle->get_style_context()->add_class("dim-label");
    column->pack_start(*subtitle, Gtk::PACK_SHRINK);
    int index = 0;
    for (const auto& prompt : kStarterPrompts) {
      auto* button = ui::named<Gtk::Button>("chatStarterPrompt" + std::to_string(index++));
      auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      content->pack_start(*chatIcon(prompt.icon, 16), Gtk::PACK_SHRINK);
      // The translated text is fixed here and used for the label, the accessible name and the
      // message, so what is sent is exactly what the button showed.
      const std::string question = ui::tr(prompt.text);
      auto* text = Gtk::make_managed<Gtk::Label>(question);
      text->set_xalign(0);
      text->set_line_wrap(true);
      content->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
      button->add(*content);
      button->get_accessible()->set_name(question);
      button->get_style_context()->add_class("chat-starter-prompt");
      // The question is copied into the handler and again into the posted action, because starting
      // a conversation replaces this view and its buttons while the action is still at work.
      scope_.connect(button->signal_clicked(),
                     [this, text = question] { later([this, text] { onStarter(text).detach(); }); });
      column->pack_start(*button, Gtk::PACK_SHRINK);
    }
    auto* start = ui::named<Gtk::Button>("chatStartConversation");
    auto* startContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    startContent->set_halign(Gtk::ALIGN_CENTER);
    startContent->pack_start(*chatIcon("list-add-symbolic", 16), Gtk::PACK_SHRINK);
    startContent->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("chat.start_conversation")), Gtk::PACK_SHRINK);
    start->add(*startContent);
    start->get_accessible()->set_name(ui::tr("chat.start_conversation"));
    start->get_style_context()->add_class("suggested-action");
    scope_.connect(start->signal_clicked(), [this] { later([this] { store_.startNewConversation().detach(); }); });
    column->pack_start(*start, Gtk::PACK_SHRINK);
    const auto& conversations = store_.conversations().items();
    if (!conversations.empty()) {
      column->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      auto* heading = Gtk::make_managed<Gtk::Label>(ui::tr("chat.recent_conversations"));
      heading->set_xalign(0);
      heading->get_style_context()->add_class("chat-recent-heading");
      column->pack_start(*heading, Gtk::PACK_SHRINK);
      // Takes the first three in the store's own order, or fewer if there are fewer: 5
      // conversations give 3 rows, 2 give 2. The heading and separator are left out when there are
      // none.
      const std::size_t shown = std::min<std::size_t>(3, conversations.size());
      for (std::size_t i = 0; i < shown; ++i) column->pack_start(*recentRow(conversations[i], i), Gtk::PACK_SHRINK);
    }
    scroller->add(*column);
    scroller->show_all();
    return scroller;
  }

  // One button per conversation, with subject and status stacked beside an arrow. The subject is
  // also the accessible name, because the button holds a box and no label of its own.
  Gtk::Widget* recentRow(const ulvi::ChatConversation& conversation, std::size_t index) {
    auto* button = ui::named<Gtk::Button>("chatRecentConversation" + std::to_string(index));
    button->set_relief(Gtk::RELIEF_NONE);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    const std::string subject =
        conversation.subject ? ulvi::labelText(*conversation.subject) : ui::tr("chat.no_subject");
    auto* title = Gtk::make_managed<Gtk::Label>(subject);
    title->set_xalign(0);
    title->set_ellipsize(Pango::ELLIPSIZE_END);
    texts->pack_start(*title, Gtk::PACK_SHRINK);
    auto* status = Gtk::make_managed<Gtk::Label>(statusName(conversation.statusEnum()));
    status->set_xalign(0);
    status->get_style_context()->add_class("dim-label");
    texts->pack_start(*status, Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    row->pack_start(*chatIcon("go-next-symbolic", 16), Gtk::PACK_SHRINK);
    button->add(*row);
    button->get_accessible()->set_name(subject);
    // The conversation is captured by value: the parameter refers to an element of the store's
    // list, which may have changed by the time of the click or of the posted action.
    scope_.connect(button->signal_clicked(), [this, conversation] {
      later([this, conversation] { store_.selectConversation(conversation).detach(); });
    });
    return button;
  }

  // ---- input ----

  Gtk::Widget* inputRow() {
    // Built once and kept outside the observers, so text being typed and the keyboard focus
    // survive when new messages rebuild the body.
    inputRow_ = ui::named<Gtk::Box>("chatInputRow", Gtk::ORIENTATION_HORIZONTAL, 8);
    inputRow_->get_style_context()->add_class("chat-input-row");
    field_ = ui::named<Gtk::Entry>("chatMessageField");
    field_->get_style_context()->add_class("chat-message-field");
    field_->set_placeholder_text(ui::tr("chat.type_message"));
    field_->get_accessible()->set_name(ui::tr("chat.type_message"));
    // onTextChanged() decides whether enough time has passed for another notice, so the store does
    // not get one per keystroke. The connection is kept in typing_ so that setField() can block
    // it.
    typing_ = field_->signal_changed().connect([this] {
      if (state_.onTextChanged()) store_.notifyTyping();
    });
    scope_.keep(typing_);
    scope_.connect(field_->signal_activate(), [this] { onSend().detach(); });
    inputRow_->pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);
    send_ = ui::named<Gtk::Button>("chatSendButton");
    send_->get_accessible()->set_name(ui::tr("chat.send"));
    send_->get_style_context()->add_class("suggested-action");
    send_->get_style_context()->add_class("chat-send-button");
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    sendIcon_ = chatIcon("mail-send-symbolic", 18);
    sendSpinner_ = Gtk::make_managed<Gtk::Spinner>();
    // Keeps the constructor's show_all() from revealing the spinner; the isSending reaction shows
    // it when a send begins.
    sendSpinner_->set_no_show_all(true);
    content->pack_start(*sendIcon_, Gtk::PACK_SHRINK);
    content->pack_start(*sendSpinner_, Gtk::PACK_SHRINK);
    send_->add(*content);
    scope_.connect(send_->signal_clicked(), [this] { onSend().detach(); });
    inputRow_->pack_start(*send_, Gtk::PACK_SHRINK);
    return inputRow_;
  }

  // Changes the field without reporting it as typing. Otherwise clearing it after a send, or
  // putting back a failed message, could tell the store that the user is writing.
  void setField(const std::string& text) {
    typing_.block();
    field_->set_text(text);
    typing_.unblock();
  }

  // Started by Enter or by the send button. Blank text ends it at once; other text is held in the
  // coroutine, the field is emptied before the send, and the text is still at hand if it has to be
  // put back.
  Task<void> onSend() {
    const std::string text = field_->get_text();
    if (trimmedText(text).empty()) co_return;
    setField("");
    auto alive = scope_.token();
    // Made before the await: a temporary inside a co_await expression is destroyed twice by this compiler.
    auto sending = store_.sendMessage(text);
    co_await std::move(sending);
    // The panel may have been destroyed during the await. From here on field_, store_ and list_
    // are reached through this, so the check must come first.
    if (!alive) co_return;
    // A send that failed gives its text back, unless something new was typed meanwhile.
    if (store_.error() && field_->get_text().empty()) setField(text);
    scrollToEnd();
  }

  // The text is taken by value because the coroutine goes on after its caller's copy is gone. A
  // conversation is started only if there is none, and the question is sent after that call has
  // finished.
  Task<void> onStarter(std::string text) {
    auto alive = scope_.token();
    // A local reference lets the coroutine go on after the first await without reading a member.
    // The question is therefore sent even if the panel is destroyed in between; only the scrolling
    // needs the panel and is skipped.
    ChatStore& store = store_;
    if (!store.hasActiveConversation()) co_await store.startNewConversation();
    auto sending = store.sendMessage(std::move(text));
    co_await std::move(sending);
    if (!alive) co_return;
    scrollToEnd();
  }

  // An empty callback in links_ is skipped. An in-app link also closes the chat so that the page
  // behind it can be seen, while a browser link leaves the chat open.
  void followLink(const std::string& target) {
    switch (classifyChatLink(target)) {
      case ChatLinkAction::route:
        if (links_.route) links_.route(target);
        // toggleChat() flips the state, so it is called only if the chat is still open; had the
        // route callback already closed it, a second toggle would open it again.
        if (store_.isChatOpen()) store_.toggleChat();
        break;
      case ChatLinkAction::browser:
        if (links_.browser) links_.browser(target);
        break;
      case ChatLinkAction::none:
        break;
    }
  }

  // After the next frame: the list eases to its end in 200 ms, so the newest entry stays in view.
  void scrollToEnd() {
    // Drops a request that has not run yet, so several calls in one turn of the loop lead to a
    // single scroll.
    scrollIdle_.disconnect();
    scrollIdle_ = Glib::signal_idle().connect([this] {
      // By the time this runs the body may show another view or the panel may be hidden; there is
      // then nothing to scroll. Returning false in either case makes the idle handler run once.
      if (!list_ || !list_->get_mapped()) return false;
      auto adjustment = list_->get_vadjustment();
      const double from = adjustment->get_value();
      // A negative value means that the animation has not begun. The start time is taken from the
      // first frame, so a delay before that frame does not shorten the movement.
      auto started = std::make_shared<double>(-1);
      // Captures the adjustment and the start time but not this: the callback belongs to the list
      // widget and ends with it, whatever becomes of list_.
      list_->add_tick_callback([adjustment, from, started](const Glib::RefPtr<Gdk::FrameClock>& clock) {
        const double now = static_cast<double>(clock->get_frame_time()) / 1e6;
        if (*started < 0) *started = now;
        const double t = std::clamp((now - *started) / 0.2, 0.0, 1.0);
        // Cubic easing that starts fast and slows down. Halfway, at t = 0.5, 1 - 0.125 = 0.875 of
        // the way is covered: from 100 to 500 the list then stands at 450.
        const double eased = 1 - std::pow(1 - t, 3);
        // The target is computed anew on each frame, because the height may still grow while the
        // new rows are laid out. The last frame has t = 1, lands on the current end and removes
        // the callback by returning false.
        const double to = adjustment->get_upper() - adjustment->get_page_size();
        adjustment->set_value(from + (to - from) * eased);
        return t < 1;
      });
      return false;
    });
  }

  // ---- close confirmation ----

  Gtk::Widget* closeConfirmation() {
    // Built once, with the stars still lacking images; refreshStars() supplies them each time the
    // layer is shown. Since no observer rebuilds this layer, its handlers run directly and not
    // through later().
    auto* layer = ui::named<Gtk::Box>("chatCloseConfirmation", Gtk::ORIENTATION_VERTICAL);
    layer->get_style_context()->add_class("chat-close-layer");
    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    card->get_style_context()->add_class("chat-close-card");
    card->set_valign(Gtk::ALIGN_CENTER);
    card->set_halign(Gtk::ALIGN_CENTER);
    auto* title = Gtk::make_managed<Gtk::Label>(ui::tr("chat.close_title"));
    title->get_style_context()->add_class("chat-title");
    card->pack_start(*title, Gtk::PACK_SHRINK);
    auto* question = Gtk::make_managed<Gtk::Label>(ui::tr("chat.rate_question"));
    question->set_line_wrap(true);
    card->pack_start(*question, Gtk::PACK_SHRINK);
    auto* stars = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
    stars->set_halign(Gtk::ALIGN_CENTER);
    for (int n = 1; n <= 5; ++n) {
      auto* star = ui::named<Gtk::Button>("chatRatingStar" + std::to_string(n));
      star->set_relief(Gtk::RELIEF_NONE);
      star->get_style_context()->add_class("chat-star");
      star->get_accessible()->set_name(std::to_string(n) + " ★");
      // A click sets the rating to this star's number, and a click on a lower star reduces it. No
      // star leads back to no rating; only reopening the confirmation does that.
      scope_.connect(star->signal_clicked(), [this, n] {
        state_.setRating(n);
        refreshStars();
      });
      // Stars count from 1, as the rating does, and the array from 0.
      stars_[n - 1] = star;
      stars->pack_start(*star, Gtk::PACK_SHRINK);
    }
    card->pack_start(*stars, Gtk::PACK_SHRINK);
    comment_ = ui::named<Gtk::Entry>("chatRatingComment");
    comment_->set_placeholder_text(ui::tr("chat.comment_placeholder"));
    comment_->get_accessible()->set_name(ui::tr("chat.comment_placeholder"));
    // Copies each edit into state_, so close() finds the current comment without reading the
    // widget.
    scope_.connect(comment_->signal_changed(), [this] { state_.setComment(comment_->get_text()); });
    card->pack_start(*comment_, Gtk::PACK_SHRINK);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    buttons->set_halign(Gtk::ALIGN_END);
    auto* cancel = ui::named<Gtk::Button>("chatCloseCancel", ui::tr("chat.cancel"));
    cancel->set_relief(Gtk::RELIEF_NONE);
    scope_.connect(cancel->signal_clicked(), [this] {
      state_.cancelCloseConfirmation();
      confirmation_->hide();
    });
    buttons->pack_start(*cancel, Gtk::PACK_SHRINK);
    auto* close = ui::named<Gtk::Button>("chatCloseConfirm", ui::tr("chat.close"));
    close->get_style_context()->add_class("suggested-action");
    scope_.connect(close->signal_clicked(), [this] { onCloseConfirmed().detach(); });
    buttons->pack_start(*close, Gtk::PACK_SHRINK);
    card->pack_start(*buttons, Gtk::PACK_SHRINK);
    layer->pack_start(*card, Gtk::PACK_EXPAND_WIDGET);
    return layer;
  }

  // Fills the stars up to the rating: 3 gives three filled and two empty ones, 0 gives five empty
  // ones.
  void refreshStars() {
    for (int n = 1; n <= 5; ++n) {
      stars_[n - 1]->set_image(*chatIcon(n <= state_.rating() ? "starred-symbolic" : "non-starred-symbolic", 24));
      stars_[n - 1]->set_always_show_image(true);
    }
  }

  // The caller resets state_ through showCloseConfirmation() first, so a comment or rating from an
  // earlier, cancelled attempt does not reappear here.
  void showConfirmation() {
    comment_->set_text(state_.comment());
    refreshStars();
    // GTK ignores show_all() on a widget with the flag set, so it is lifted for this one call and
    // then restored, which keeps a later show_all() from outside from opening the layer.
    confirmation_->set_no_show_all(false);
    confirmation_->show_all();
    confirmation_->set_no_show_all(true);
  }

  // Takes the rating and comment out of state_ and hides the layer before the first await; after
  // that only locals are used, so no token is needed. The rating is awaited before the
  // conversation is closed, and without a rating only the closing goes out.
  Task<void> onCloseConfirmed() {
    const auto requests = state_.close();
    confirmation_->hide();
    // The store outlives the panel: the closing goes out even if the panel goes meanwhile.
    ChatStore& store = store_;
    if (requests.rating) {
      auto rating = store.rateConversation(*requests.rating, requests.comment);
      co_await std::move(rating);
    }
    co_await store.closeConversation();
  }

  ChatStore& store_;
  ChatLinkTargets links_;
  base::async::Scheduler& scheduler_;
  ChatPanelState state_;
  // Each observer holds its part of the card and runs header() or body() to produce the content.
  std::unique_ptr<ui::Observer> header_;
  std::unique_ptr<ui::Observer> body_;
  // The pointers from here to list_ own nothing: the widgets belong to the containers they are
  // packed into. Those of the input row and the confirmation are set once in the constructor and
  // stay for the panel's life.
  Gtk::Box* inputRow_ = nullptr;
  Gtk::Entry* field_ = nullptr;
  Gtk::Button* send_ = nullptr;
  Gtk::Image* sendIcon_ = nullptr;
  Gtk::Spinner* sendSpinner_ = nullptr;
  Gtk::Widget* confirmation_ = nullptr;
  std::array<Gtk::Button*, 5> stars_{};
  Gtk::Entry* comment_ = nullptr;
  Gtk::ScrolledWindow* list_ = nullptr;  // the message list while it is shown
  sigc::connection typing_;
  // The scroll waiting to run, if there is one. Disconnecting an empty or finished connection has
  // no effect, so scrollToEnd() and the destructor need no check.
  sigc::connection scrollIdle_;
  // Members are destroyed in reverse order, so scope_ goes first, while the state, the observers
  // and the connections that its handlers use still exist.
  ui::Scope scope_;  // last
};

// The counterpart of the panel: visible exactly while the chat is closed, so one of the two is on
// screen at a time. The badge lies over the button as an overlay child.
class ChatFloatingButtonView final : public Gtk::Overlay {
 public:
  explicit ChatFloatingButtonView(ChatStore& store) : store_(store) {
    set_name("chatFloatingButtonArea");
    auto* button = ui::named<Gtk::Button>("chatFloatingButton");
    button->get_style_context()->add_class("chat-floating-button");
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    content->pack_start(*chatIcon("audio-headset-symbolic", 18), Gtk::PACK_SHRINK);
    auto* label = Gtk::make_managed<Gtk::Label>(ui::tr("chat.support"));
    label->get_style_context()->add_class("chat-floating-label");
    content->pack_start(*label, Gtk::PACK_SHRINK);
    button->add(*content);
    button->get_accessible()->set_name(ui::tr("chat.support"));
    // The cursor belongs to the button's Gdk window, which exists only once the button is
    // realized; setting it in the constructor would find no window.
    scope_.connect(button->signal_realize(), [button] {
      if (auto window = button->get_window()) window->set_cursor(Gdk::Cursor::create(button->get_display(), "pointer"));
    });
    scope_.connect(button->signal_clicked(), [this] { store_.toggleChat(); });
    add(*button);
    badge_ = ui::named<Gtk::Label>("chatUnreadBadge");
    // The count is the button's description to a screen reader; the badge drawn over the button repeats it.
    badge_->get_accessible()->set_role(Atk::ROLE_REDUNDANT_OBJECT);
    badge_->get_style_context()->add_class("chat-unread-badge");
    badge_->set_halign(Gtk::ALIGN_END);
    badge_->set_valign(Gtk::ALIGN_START);
    badge_->set_margin_top(2);
    badge_->set_margin_end(2);
    add_overlay(*badge_);
    // Lets pointer events through the badge, so a click on the number still reaches the button
    // beneath it.
    set_overlay_pass_through(*badge_, true);
    // Same order as in the panel: everything is shown first, then the flags keep a show_all() on a
    // parent from revealing the button while the chat is open or a badge without a count.
    show_all();
    set_no_show_all(true);
    badge_->set_no_show_all(true);
    scope_.react([this] { return store_.isChatOpen(); }, [this](bool open) { set_visible(!open); });
    // The count is capped before it is narrowed to int, because a larger 64-bit value would not
    // fit. 5000000000 becomes 1000, and the badge shows "99+" from 100 on anyway.
    scope_.react([this] { return chatBadgeText(static_cast<int>(std::min<std::int64_t>(store_.unreadCount(), 1000))); },
                 [this, button](const std::optional<std::string>& text) {
                   // No text means nothing unread: label and description are emptied together and
                   // the badge is hidden, so a screen reader does not go on announcing an old
                   // count.
                   badge_->set_text(text.value_or(""));
                   button->get_accessible()->set_description(text.value_or(""));
                   badge_->set_visible(text.has_value());
                 });
  }

 private:
  ChatStore& store_;
  Gtk::Label* badge_ = nullptr;
  // Destroyed first, as in the panel, so the reactions end before the members they use.
  ui::Scope scope_;  // last
};

}  // namespace

// The panel keeps a reference to the store and, through later(), to the scheduler, so both must
// outlive it. The link callbacks are moved in and belong to the panel.
std::unique_ptr<Gtk::Widget> makeChatPanel(ChatStore& store, ChatLinkTargets links, base::async::Scheduler* scheduler) {
  return std::make_unique<ChatPanelView>(store, std::move(links),
                                         scheduler ? *scheduler : base::async::Scheduler::current());
}

// Only a reference to the store is kept, so the store must outlive the button.
std::unique_ptr<Gtk::Widget> makeChatFloatingButton(ChatStore& store) {
  return std::make_unique<ChatFloatingButtonView>(store);
}

}  // namespace tevra::presentation::features::chat
