/*
 * Builds the dialog's header band and carries out its actions. The factory creates a Header with
 * either the wide or the narrow set of controls, and the click handlers work on references to the
 * store, the item and the options, so all three must outlive the widget. Copying starts from the
 * alert selected in the store, while downloading starts from the URL held by the player's store.
 * The outcome of copying is told through the store's popup. Values left out of the options come
 * from the running edition or the service locator.
 */
#include "tevra/presentation/features/insights/event_video_dialog/event_video_dialog_header.h"

#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <exception>
#include <utility>

#include "base/net/soup_http_client.h"
#include "tevra/presentation/features/insights/date_time_alert_row.h"
#include "tevra/presentation/features/insights/event_video_dialog/event_video_dialog.h"
#include "tevra/presentation/features/insights/utils/insights_dialog_utils.h"
#include "tevra/presentation/features/video_player/store/video_player_store.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/clipboard.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/save_file_dialog.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/utils/karvo_app.h"

namespace tevra::insights::video {

namespace {

constexpr std::uint32_t kDarkText = 0xFF102444;

// The button shows an icon alone, so the label, already translated by the caller, goes into the
// tooltip and the accessible name. The click is left for the caller to connect.
Gtk::Button* iconButton(const char* key, const char* asset, const std::string& label) {
  auto* b = ui::named<Gtk::Button>(key);
  b->set_relief(Gtk::RELIEF_NONE);
  b->add(*ui::tevraSvgPicture(asset, 20, kDarkText));
  b->set_tooltip_text(label);
  b->get_accessible()->set_name(label);
  return b;
}

// A given option wins even when it returns an empty string. Without it, having no current app also
// gives an empty string.
std::string webUrlOf(const EventVideoDialogOptions& o) {
  if (o.webUrl) return o.webUrl();
  const auto* app = ulvi::KarvoApp::currentApp();
  return app ? app->WebUrl() : std::string();
}

// Same order as webUrlOf: the option first, then the fleet store's current organization. No store
// or no organization gives an empty label instead of an error.
std::string organizationLabelOf(const EventVideoDialogOptions& o) {
  if (o.organizationLabel) return o.organizationLabel();
  auto fleet = ulvi::di::ServiceLocator::current().tryGet<ulvi::FleetStore>();
  auto organization = fleet ? fleet->currentOrganization() : nullptr;
  return organization ? organization->organizationLabel() : std::string();
}

// The wide flag picks the controls once, in the constructor; nothing here switches them later, so
// a change of layout needs a new Header.
class Header final : public Gtk::Box {
 public:
  Header(EventVideoDialogStore& store, const AlertItemModel& item, bool wide, const EventVideoDialogOptions& options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), store_(store), item_(item), options_(options) {
    set_name("eventVideoDialogHeader");
    get_style_context()->add_class("event-video-dialog-header");
    const int margin = wide ? 24 : 12;
    set_margin_start(margin);
    set_margin_end(margin);
    set_margin_top(wide ? 20 : 12);
    set_margin_bottom(12);

    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    if (!wide) {
      auto* back = iconButton("eventVideoBack", "assets/icons/v2/arrow_back.svg", ui::tr("insights.action.back"));
      scope_.connect(back->signal_clicked(), [this] { close(); });
      line->pack_start(*back, Gtk::PACK_SHRINK);
    }
    // Spacing 0 because the care unit's text already ends in the separator: care unit "North" and
    // room "12" read as "North / 12".
    auto* names = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    auto* careUnit = ui::named<Gtk::Label>("eventVideoCareUnit", item_.careUnit + " / ");
    careUnit->get_style_context()->add_class("event-video-headline");
    careUnit->set_ellipsize(Pango::ELLIPSIZE_END);
    names->pack_start(*careUnit, Gtk::PACK_SHRINK);
    auto* room = ui::named<Gtk::Button>("eventVideoRoomLink");
    room->set_relief(Gtk::RELIEF_NONE);
    auto* roomText = Gtk::make_managed<Gtk::Label>();
    // Pango markup draws the underline, so the room name is escaped first: a raw ampersand or
    // angle bracket in it would make the markup invalid. The accessible name below is plain text
    // and takes the name unescaped.
    roomText->set_markup("<u>" + Glib::Markup::escape_text(item_.room) + "</u>");
    roomText->get_style_context()->add_class("event-video-room-link");
    room->add(*roomText);
    room->get_accessible()->set_name(item_.room);
    scope_.connect(room->signal_clicked(), [this] { showRoomDetails(); });
    names->pack_start(*room, Gtk::PACK_SHRINK);
    // The names take the spare width, which pushes the actions and the close cross to the far end
    // of the line.
    line->pack_start(*names, Gtk::PACK_EXPAND_WIDGET);

    // On a kiosk neither button is created, so copyLink and downloadVideo cannot be reached from
    // the header.
    if (!onKiosk(options_)) {
      Gtk::Button* copy = nullptr;
      Gtk::Button* download = nullptr;
      // tevraButton takes the translation key and the handler itself, whereas iconButton takes
      // finished text and has its click connected through scope_.
      if (wide) {
        copy = ui::tevraButton("eventVideoCopyLink", "insights.action.copy_link", "assets/icons/v2/link.svg",
                               [this] { copyLink(); });
        download = ui::tevraButton("eventVideoDownload", "insights.action.download_video",
                                   "assets/icons/v2/download.svg", [this] { downloadVideo(); });
      } else {
        copy = iconButton("eventVideoCopyLink", "assets/icons/v2/link.svg", ui::tr("insights.action.copy_link"));
        download =
            iconButton("eventVideoDownload", "assets/icons/v2/download.svg", ui::tr("insights.action.download_video"));
        scope_.connect(copy->signal_clicked(), [this] { copyLink(); });
        scope_.connect(download->signal_clicked(), [this] { downloadVideo(); });
      }
      auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
      actions->pack_start(*copy, Gtk::PACK_SHRINK);
      actions->pack_start(*download, Gtk::PACK_SHRINK);
      line->pack_start(*actions, Gtk::PACK_SHRINK);
    }
    if (wide) {
      line->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
      auto* cross = iconButton("eventVideoClose", "assets/icons/v2/close.svg", ui::tr("common.close"));
      scope_.connect(cross->signal_clicked(), [this] { close(); });
      line->pack_start(*cross, Gtk::PACK_SHRINK);
    }
    pack_start(*line, Gtk::PACK_SHRINK);
    // The item holds date and time in one string parted by a space; the row wants them apart.
    const auto parts = splitAlertDate(item_.date);
    pack_start(*dateTimeAlertRow(parts.date, parts.time, item_.type), Gtk::PACK_SHRINK);
    // GTK 3 widgets start hidden, so the finished tree is shown in one go.
    show_all();
  }

  // The token goes before any member or child widget is destroyed, so a weak reference to it has
  // already expired, unless someone else shares it, when the teardown begins.
  ~Header() override { mounted_.reset(); }

 private:
  void close() {
    if (options_.onClose) options_.onClose();
  }

  // A given openRoomDetails gets the whole item; otherwise the room is found by its label alone.
  // An exception from either ends here and does not leave the click handler.
  void showRoomDetails() {
    try {
      if (options_.openRoomDetails)
        options_.openRoomDetails(*this, item_);
      else
        openInsightsRoomDetailsByLabel(*this, item_.room);
    } catch (...) {
      // Nothing is shown for a room that cannot be opened.
    }
  }

  // Needs a selected alert with a non-empty video, checked before the clipboard is touched.
  // Building the link and setting the clipboard share one try, so a throw from either shows the
  // copy error and the success message is skipped.
  void copyLink() {
    const auto selected = store_.selected();
    const std::string video = selected ? selected->video() : std::string();
    if (video.empty()) {
      store_.popup().showError(ui::tr("insights.video.not_available"));
      return;
    }
    try {
      ui::Clipboard::current().setText(sharedVideoLink(webUrlOf(options_), video, organizationLabelOf(options_)));
      store_.popup().showSuccess(ui::tr("insights.action.link_copied"));
    } catch (...) {
      store_.popup().showError(ui::tr("insights.action.copy_failed"));
    }
  }

  // The URL is the one the player's store holds at the click, not one derived from the selected
  // alert. Without a store it is empty and is passed on to downloadEventVideo as it is.
  void downloadVideo() {
    auto player = options_.playerStore ? options_.playerStore
                                       : ulvi::di::ServiceLocator::current().tryGet<video_player::VideoPlayerStore>();
    const std::string url = player ? player->videoUrl() : std::string();
    // A copy, so the client and the dialog filled in here serve this download only and options_
    // stays untouched. Services given in the options are kept.
    auto services = options_.download;
    if (!services.http) services.http = std::make_shared<base::net::SoupHttpClient>();
    if (!services.dialog) services.dialog = ui::makeSaveFileDialog(*this);
    // Detached, so the click handler does not wait for the download. It is given the popup and the
    // mounted_ token, not a pointer to this header.
    downloadEventVideo(url, store_.popupPtr(), mounted_, std::move(services)).detach();
  }

  EventVideoDialogStore& store_;
  const AlertItemModel& item_;
  const EventVideoDialogOptions& options_;
  // The number in it has no meaning: only the token's lifetime counts, as a sign that the header
  // still exists.
  std::shared_ptr<int> mounted_ = std::make_shared<int>(0);
  ui::Scope scope_;
};

}  // namespace

// An explicit option decides, false included, so a caller can have the actions even on a kiosk
// machine. Otherwise the machine is checked before the account, and having no user store counts as
// no kiosk account.
bool onKiosk(const EventVideoDialogOptions& options) {
  if (options.kiosk) return *options.kiosk;
  if (ulvi::KarvoApp::isLinuxKiosk()) return true;
  auto users = ulvi::di::ServiceLocator::current().tryGet<ulvi::UserStore>();
  return users && users->isKioskLoggedIn();
}

std::unique_ptr<Gtk::Widget> makeEventVideoDialogHeader(EventVideoDialogStore& store, const AlertItemModel& item,
                                                        bool wide, const EventVideoDialogOptions& options) {
  return std::make_unique<Header>(store, item, wide, options);
}

}  // namespace tevra::insights::video
