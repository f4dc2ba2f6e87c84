/*
 * Shows a centred dialog in which a sensor's orientation is guided by badges around a camera
 * frame, beside a message thread with a reply line. show() takes or builds the store, opens the
 * dialog and then starts the store's bootstrap. The view only reads the store: status, error and
 * the reply line's state are updated in place by scope reactions, while the frame area and the
 * thread are rebuilt whole by their observers. Replies go back through onSend, and the view's
 * destructor closes the store.
 */
#include "tevra/presentation/features/calibration/orientation_assistant_panel.h"

#include <atkmm/object.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdkmm/pixbuf.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "tevra/presentation/features/calibration/store/orientation_assistant_store.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/data/network/apis/chat/chat_api_service.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::calibration {

namespace {

using ulvi::OrientationDirection;

// The counter-clockwise arrow is the shared ending, so a value outside the enumerators gets it as
// well.
const char* arrowOf(OrientationDirection d) {
  switch (d) {
    case OrientationDirection::up:
      return "↑";
    case OrientationDirection::down:
      return "↓";
    case OrientationDirection::left:
      return "←";
    case OrientationDirection::right:
      return "→";
    case OrientationDirection::tiltLeft:
      return "↶";
    case OrientationDirection::tiltRight:
      return "↷";
    case OrientationDirection::rotateCw:
      return "↻";
    case OrientationDirection::rotateCcw:
      break;
  }
  return "↺";
}

// Each class returned here must also be in the list the status reaction removes in the view's
// constructor; one missing there would stay on the pill after the next change and mix two colours.
const char* statusClass(OrientationStatus status) {
  switch (status) {
    case OrientationStatus::connecting:
      return "status-connecting";
    case OrientationStatus::closed:
      return "status-closed";
    case OrientationStatus::connected:
      return "status-connected";
    case OrientationStatus::waiting:
      break;
  }
  return "status-waiting";
}

// Makes a wrapping, left-aligned label from plain text, so characters such as < or & in messages
// and notes show as they are. The label is managed: the container it is packed into owns it.
Gtk::Label* orText(const std::string& text, std::initializer_list<const char*> classes = {}) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  l->set_line_wrap(true);
  for (const char* c : classes) l->get_style_context()->add_class(c);
  return l;
}

// "← Left · 80% — note": the arrow grows with the intensity.
Gtk::Widget* guidanceBadge(const ulvi::OrientationGuidance& g) {
  // Clamped once for both the arrow size and the percentage, so 1.4 is shown as 100% with the
  // largest arrow and a negative value as 0% with the smallest.
  const double intensity = std::clamp(g.intensity, 0.0, 1.0);
  auto* pill =
      ui::named<Gtk::Box>(std::string("orientationHint.") + std::string(ulvi::orientationDirectionName(g.direction)),
                          Gtk::ORIENTATION_HORIZONTAL, 6);
  pill->get_style_context()->add_class("orientation-badge");
  pill->set_halign(Gtk::ALIGN_CENTER);
  pill->set_valign(Gtk::ALIGN_CENTER);
  auto* arrow = Gtk::make_managed<Gtk::Label>();
  // Pango markup takes the size in 1024ths of a point: intensity 0.8 gives 18 + 9.6 = 27.6 pt,
  // written as 28262. The range is 18 to 30 pt. Only fixed arrows and a number enter the markup,
  // so nothing needs escaping.
  arrow->set_markup("<span size=\"" + std::to_string(static_cast<int>((18 + 12 * intensity) * PANGO_SCALE)) +
                    "\" weight=\"bold\">" + arrowOf(g.direction) + "</span>");
  pill->pack_start(*arrow, Gtk::PACK_SHRINK);
  // Rounds to the nearest percent, so 0.256 reads 26%. The bounds are long because lround returns
  // long and clamp needs a single type.
  const int percent = static_cast<int>(std::clamp(std::lround(intensity * 100), 0L, 100L));
  std::string text = ui::tr(std::string("sotra.sensors.orientation.direction.") +
                            std::string(ulvi::orientationDirectionName(g.direction))) +
                     " · " + std::to_string(percent) + "%";
  pill->pack_start(*orText(text), Gtk::PACK_SHRINK);
  if (g.note && !g.note->empty()) {
    pill->pack_start(*orText("— " + *g.note, {"orientation-badge-note"}), Gtk::PACK_SHRINK);
    // Appended after the direction label was made from the same string, so the note is not shown
    // twice; from here on the text serves only as the accessible name, which leaves out the arrow.
    text += " — " + *g.note;
  }
  pill->get_accessible()->set_name(text);
  return pill;
}

// The dialog's content. Widgets made here are managed by their containers; the view itself keeps
// the dialog handle, a share of the store and the scope that ties its callbacks to its lifetime.
class OrientationAssistantView final : public Gtk::Box {
 public:
  OrientationAssistantView(ui::OverlayHost& host, ui::DialogHandle handle,
                           std::shared_ptr<OrientationAssistantStore> store, std::string sensorName)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), handle_(std::move(handle)), store_(std::move(store)) {
    set_name("orientationAssistantPanel");
    set_border_width(24);
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("view-fullscreen-symbolic", Gtk::ICON_SIZE_DND);
    header->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    titles->pack_start(*orText(ui::tr("sotra.sensors.orientation.title"), {"title-medium"}), Gtk::PACK_SHRINK);
    titles->pack_start(*orText(sensorName, {"secondary-text"}), Gtk::PACK_SHRINK);
    header->pack_start(*titles, Gtk::PACK_EXPAND_WIDGET);
    auto* pill = ui::named<Gtk::Label>("orientationStatus");
    pill->get_style_context()->add_class("orientation-status");
    scope_.react([s = store_] { return s->status(); },
                 [pill](OrientationStatus status) {
                   pill->set_text("● " + ui::tr(orientationStatusKey(status)));
                   // The colour follows the state: orange while connecting or waiting, grey closed, teal connected.
                   auto style = pill->get_style_context();
                   for (const char* c : {"status-connecting", "status-closed", "status-connected", "status-waiting"})
                     style->remove_class(c);
                   style->add_class(statusClass(status));
                 });
    header->pack_start(*pill, Gtk::PACK_SHRINK);
    auto* close = ui::named<Gtk::Button>("orientationClose");
    close->set_image_from_icon_name("window-close-symbolic");
    close->set_relief(Gtk::RELIEF_NONE);
    close->set_tooltip_text(ui::tr("sotra.wifi_form.action.cancel"));
    close->get_accessible()->set_name(ui::tr("sotra.wifi_form.action.cancel"));
    // Only asks the dialog to close; the store is closed when the view is destroyed, so this
    // button needs no step of its own for it.
    scope_.connect(close->signal_clicked(), [h = handle_] { h.close(); });
    header->pack_end(*close, Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);

    auto* error = ui::named<Gtk::Label>("orientationError");
    error->set_xalign(0);
    error->set_line_wrap(true);
    error->get_style_context()->add_class("error-text");
    // Keeps the show_all() at the end of the constructor from revealing an empty error line; only
    // the reaction below decides whether it is visible.
    error->set_no_show_all(true);
    scope_.react([s = store_] { return s->error(); },
                 [error](const std::optional<std::string>& e) {
                   error->set_text(e.value_or(""));
                   error->set_visible(e.has_value());
                 });
    pack_start(*error, Gtk::PACK_SHRINK);

    // Read once while building, so a later resize does not switch the layout. Above 900 the frame
    // and the chat stand side by side; at exactly 900 or less the chat goes below.
    const bool wide = ui::contextWidth(host) > 900;
    auto* main = Gtk::make_managed<Gtk::Box>(wide ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL, 16);
    main->set_homogeneous(false);
    // The store is read inside buildFrameArea, so the observer can rebuild the area when the frame
    // or the guidance changes, without touching the chat and the text being typed there.
    auto* frameArea = Gtk::manage(new ui::Observer([this] { return buildFrameArea(); }));
    main->pack_start(*frameArea, Gtk::PACK_EXPAND_WIDGET);
    main->pack_start(*chatArea(), Gtk::PACK_EXPAND_WIDGET);
    pack_start(*main, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }
  // Closes the store however the dialog ends, including a store that the caller passed to show().
  ~OrientationAssistantView() override { store_->close(); }

 private:
  // Lays the badges out around the frame on the side they point to: up above, left and right
  // beside it, down below, and the tilts and rotations in a row underneath.
  std::unique_ptr<Gtk::Widget> buildFrameArea() {
    const auto frame = store_->frame();
    const auto hints = store_->guidance();
    auto hint = [&](OrientationDirection d) -> Gtk::Widget* {
      const auto it = hints.find(d);
      // An empty box stands in for a missing hint. With the sizes requested below it holds the
      // place, so the frame does not jump when a hint comes or goes.
      if (it == hints.end()) return Gtk::make_managed<Gtk::Box>();
      return guidanceBadge(it->second);
    };
    auto area = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    area->set_name("orientationFrameArea");
    auto* up = hint(OrientationDirection::up);
    up->set_size_request(-1, 56);
    area->pack_start(*up, Gtk::PACK_SHRINK);
    auto* middle = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    auto* left = hint(OrientationDirection::left);
    left->set_size_request(96, -1);
    middle->pack_start(*left, Gtk::PACK_SHRINK);
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    box->get_style_context()->add_class("orientation-frame");
    box->set_size_request(360, 270);
    if (frame && frame->picture) {
      // Fitted without cropping.
      const double s = std::min(480.0 / frame->width, 360.0 / frame->height);
      // The scale is the smaller of the two ratios: 1920x1080 gives min(0.25, 0.33), so 480x270,
      // and 320x240 grows by 1.5 to 480x360. A very flat frame such as 4000x2 would truncate to
      // height 0, which gdk-pixbuf does not accept, hence the minimum of 1.
      const int w = std::max(1, static_cast<int>(frame->width * s)),
                h = std::max(1, static_cast<int>(frame->height * s));
      auto* image = ui::named<Gtk::Image>("orientationFrame");
      // gdk_pixbuf_scale_simple returns a new reference and Glib::wrap takes it over, so no unref
      // is needed here.
      image->set(Glib::wrap(gdk_pixbuf_scale_simple(frame->picture.get(), w, h, GDK_INTERP_BILINEAR)));
      box->pack_start(*image, Gtk::PACK_EXPAND_WIDGET);
    } else {
      auto* icon = Gtk::make_managed<Gtk::Image>();
      icon->set_from_icon_name("image-x-generic-symbolic", Gtk::ICON_SIZE_DIALOG);
      box->pack_start(*icon, Gtk::PACK_EXPAND_WIDGET);
      auto* wait = orText(ui::tr("sotra.sensors.orientation.frame.empty"), {"secondary-text"});
      wait->set_xalign(0.5);
      box->pack_start(*wait, Gtk::PACK_SHRINK);
    }
    middle->pack_start(*box, Gtk::PACK_EXPAND_WIDGET);
    auto* right = hint(OrientationDirection::right);
    right->set_size_request(96, -1);
    middle->pack_start(*right, Gtk::PACK_SHRINK);
    area->pack_start(*middle, Gtk::PACK_EXPAND_WIDGET);
    auto* down = hint(OrientationDirection::down);
    down->set_size_request(-1, 56);
    area->pack_start(*down, Gtk::PACK_SHRINK);
    auto* turns = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    turns->set_halign(Gtk::ALIGN_CENTER);
    // These directions have no side of the frame to sit on, so only those present are added and no
    // place is kept for the others. The count test matters, as at() throws for a missing key.
    for (auto d : {OrientationDirection::tiltLeft, OrientationDirection::tiltRight, OrientationDirection::rotateCw,
                   OrientationDirection::rotateCcw})
      if (hints.count(d)) turns->pack_start(*guidanceBadge(hints.at(d)), Gtk::PACK_SHRINK);
    area->pack_start(*turns, Gtk::PACK_SHRINK);
    area->show_all();
    return area;
  }

  // Builds the thread and the reply line. It also sets reply_, which the send handlers and the
  // reaction below rely on, so it has to run before any of them can fire.
  Gtk::Widget* chatArea() {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    column->get_style_context()->add_class("orientation-chat");
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    // Without horizontal scrolling the bubbles have to wrap to the column's width; the thread
    // scrolls vertically only.
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroll->set_size_request(-1, 240);
    scroll->add(*Gtk::manage(new ui::Observer([this] { return buildThread(); })));
    column->pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    reply_ = ui::named<Gtk::Entry>("orientationReply");
    reply_->set_placeholder_text(ui::tr("sotra.sensors.orientation.reply.hint"));
    reply_->get_accessible()->set_name(ui::tr("sotra.sensors.orientation.reply.hint"));
    // Enter and the send button share onSend. The task is detached because a signal handler cannot
    // wait for it.
    scope_.connect(reply_->signal_activate(), [this] { onSend().detach(); });
    line->pack_start(*reply_, Gtk::PACK_EXPAND_WIDGET);
    auto* send = ui::named<Gtk::Button>("orientationSend", ui::tr("sotra.sensors.orientation.reply.send"));
    send->set_image_from_icon_name("mail-send-symbolic");
    send->set_always_show_image(true);
    send->get_style_context()->add_class("suggested-action");
    scope_.connect(send->signal_clicked(), [this] { onSend().detach(); });
    scope_.react(
        [s = store_] {
          // Both values are read together so that a change of either updates the line. Only a
          // conversation with nothing being sent enables it: {true, false} is on, {true, true} and
          // {false, false} are off. This also keeps a second reply from being started here while
          // one is under way.
          return std::pair{s->conversation().has_value(), s->sending()};
        },
        [this, send](const std::pair<bool, bool>& state) {
          reply_->set_sensitive(state.first && !state.second);
          send->set_sensitive(state.first && !state.second);
        });
    line->pack_start(*send, Gtk::PACK_SHRINK);
    column->pack_start(*line, Gtk::PACK_SHRINK);
    return column;
  }

  std::unique_ptr<Gtk::Widget> buildThread() {
    auto list = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    list->set_border_width(8);
    const auto texts = store_->texts();
    if (texts.empty()) {
      auto* empty = orText(ui::tr("sotra.sensors.orientation.thread.empty"), {"secondary-text"});
      empty->set_xalign(0.5);
      list->pack_start(*empty, Gtk::PACK_EXPAND_WIDGET);
    }
    for (const auto& m : texts) {
      // Sender types 1 and 2 go to the left as the other side; any other value, 0 or 3 for
      // instance, counts as the user's own and goes to the right.
      const bool mine = m.senderType != 1 && m.senderType != 2;
      auto* bubble = orText(m.content, {mine ? "bubble-mine" : "bubble-theirs"});
      bubble->set_name("orientationMessage");
      bubble->set_halign(mine ? Gtk::ALIGN_END : Gtk::ALIGN_START);
      bubble->set_max_width_chars(40);
      list->pack_start(*bubble, Gtk::PACK_SHRINK);
    }
    list->show_all();
    return list;
  }

  // Sends the entry's text and clears it only on success, so a reply that was not sent stays there
  // to be tried again.
  base::async::Task<void> onSend() {
    // The token and the store are copied into the coroutine before it waits, because the view can
    // be destroyed meanwhile. After the wait no member may be touched until the token has been
    // checked.
    auto alive = scope_.token();
    auto store = store_;
    auto sending = store->sendReply(reply_->get_text());
    const bool sent = co_await std::move(sending);
    if (!alive) co_return;
    if (sent) reply_->set_text("");
  }

  ui::DialogHandle handle_;
  std::shared_ptr<OrientationAssistantStore> store_;
  // Not owned; the entry belongs to the reply line's box and is set in chatArea.
  Gtk::Entry* reply_ = nullptr;
  // Declared last so that it is destroyed first, which ends the callbacks and the token of onSend
  // before the other members go.
  ui::Scope scope_;  // last
};

}  // namespace

// Opens the dialog for a room, which must not be null. A store passed in is used as it is, with no
// service looked up; otherwise one is created from the current locator.
base::async::Task<void> OrientationAssistantPanel::show(ui::OverlayHost& host,
                                                        std::shared_ptr<ulvi::ObservableRoom> room,
                                                        std::shared_ptr<OrientationAssistantStore> store) {
  // Falls back from label to serial to a dash. The fallback applies to absent values only, so a
  // label that is present but empty is kept.
  const std::string name = room->label().value_or(room->serial().value_or("—"));
  if (!store) {
    auto& locator = ulvi::di::ServiceLocator::current();
    auto chat = locator.tryGet<ulvi::chat::ChatApiService>();
    if (!chat) chat = ulvi::chat::makeChatApiService(locator);
    const auto fleet = locator.tryGet<ulvi::FleetStore>();
    // Without a fleet store or a current organization the pointer is null, and the store gets a
    // dash as the organization's label.
    const auto organization = fleet ? fleet->currentOrganization() : nullptr;
    OrientationChat services = OrientationChat::fromService(chat);
    services.scheduler = &host.scheduler();
    store = OrientationAssistantStore::create(
        std::move(services),
        {room->oid().value_or(""), name, organization ? organization->organizationLabel() : std::string("—")});
  }
  ui::DialogOptions options;
  options.placement = ulvi::DialogPlacement::centred;
  options.barrierLabel = "OrientationAssistant";
  options.borderRadius = 28;
  // Leaves 48 px of the context's width free: 800 gives 752, while from 1148 upwards the width
  // stays at 1100.
  options.width = std::min(1100.0, ui::contextWidth(host) - 48);
  // Kept in a variable rather than awaited here, since awaiting would hold back the bootstrap
  // below until the dialog's task had ended.
  auto opening = ui::TevraDialogManager::showDialog(
      host,
      [&host, store, name](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
        return std::make_unique<OrientationAssistantView>(host, std::move(handle), store, name);
      },
      options);
  // Started once the dialog is there; the store holds itself while it runs.
  store->bootstrap().detach();
  (void)co_await std::move(opening);
}

}  // namespace tevra::calibration
