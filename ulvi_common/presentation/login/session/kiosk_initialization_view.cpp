/*
 * Builds the screen a kiosk shows while it checks its servers: a headline with progress, a row per
 * server, an error panel, and buttons to retry or set up the network. The view keeps no state of
 * the check: reactions copy the store's phase, message, attempt count, server results and error
 * into the widgets, and the buttons call the store or the handlers in the options. Rows are
 * created once from the store's server list and matched by index afterwards, so that list has to
 * keep its order. Destroying the view disposes its store. A warm-up function builds and lays out
 * the same view offscreen, then discards it.
 */
#include "ulvi_common/presentation/login/session/kiosk_initialization_view.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/offscreenwindow.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/net/http_client.h"
#include "ulvi_common/presentation/login/session/store/kiosk_initialization_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"

namespace ulvi {
namespace {

// Drawn into the row marks' pixbufs when they are made, so the style sheet's text color does not
// affect them.
constexpr std::uint32_t kGreen = 0xFF2E7D32;
constexpr std::uint32_t kRed = 0xFFB72844;

// `text` with "{count}" replaced by `count`.
std::string withCount(std::string text, int count) {
  // Replaces the first mark: "Attempt {count}" with 3 gives "Attempt 3". A text without the mark
  // comes back unchanged.
  const std::string mark = "{count}";
  if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), std::to_string(count));
  return text;
}

std::string withoutHttps(const std::string& url) { return url.starts_with("https://") ? url.substr(8) : url; }

// Gives the translated reason alone when no URL failed, else the reason, a colon and one URL per
// line: "Reason:\nu1\nu2". The URLs keep their scheme here, unlike in the server rows.
std::string errorText(const KioskCheckError& error) {
  std::string text = ui::tr(error.reasonKey);
  if (error.failedUrls.empty()) return text;
  text += ":\n";
  for (std::size_t i = 0; i < error.failedUrls.size(); ++i) {
    // The break goes before every URL but the first, so the text does not end in an empty line.
    if (i) text += "\n";
    text += error.failedUrls[i];
  }
  return text;
}

// One server's row: a spinner (not answered yet), a check mark or an error mark, then the URL.
class ServerRow final : public Gtk::Box {
 public:
  // The index becomes part of the widget names, which keeps them distinct between rows: row 0 has
  // "kioskServerSpinner0", row 1 "kioskServerSpinner1".
  ServerRow(std::size_t index, const std::string& url) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8) {
    const std::string n = std::to_string(index);
    set_name("kioskServerRow" + n);
    spinner_ = ui::named<Gtk::Spinner>("kioskServerSpinner" + n);
    spinner_->get_style_context()->add_class("prerendered-spinner");  // 16 px, shown at every kiosk start
    ok_ = ui::named<Gtk::Image>("kioskServerReachable" + n, ui::CachedSvgIcons::instance().pixbuf(
                                                                ui::iconAsset("check-circle-outline"), 18, kGreen));
    failed_ = ui::named<Gtk::Image>("kioskServerUnreachable" + n,
                                    ui::CachedSvgIcons::instance().pixbuf(ui::iconAsset("error-outline"), 18, kRed));
    auto* label = ui::named<Gtk::Label>("kioskServerUrl" + n, withoutHttps(url));
    label->get_style_context()->add_class("monospace");
    label->set_xalign(0);
    for (Gtk::Widget* w :
         {static_cast<Gtk::Widget*>(spinner_), static_cast<Gtk::Widget*>(ok_), static_cast<Gtk::Widget*>(failed_)}) {
      pack_start(*w, Gtk::PACK_SHRINK);
      // Keeps the view's show_all() from revealing the spinner and both marks at once; they stay
      // hidden until show() picks one.
      w->set_no_show_all(true);
    }
    pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  }
  // Makes the spinner or one of the two marks visible, according to `reach`. The name hides
  // Gtk::Widget::show() for calls made through a ServerRow.
  void show(ServerReach reach) {
    spinner_->set_visible(reach == ServerReach::unknown);
    if (reach == ServerReach::unknown) {
      spinner_->start();
    } else {
      // A hidden spinner is stopped as well, so it does not go on animating unseen.
      spinner_->stop();
    }
    ok_->set_visible(reach == ServerReach::reachable);
    failed_->set_visible(reach == ServerReach::unreachable);
  }

 private:
  Gtk::Spinner* spinner_ = nullptr;
  Gtk::Image* ok_ = nullptr;
  Gtk::Image* failed_ = nullptr;
};

class KioskInitializationView final : public Gtk::Overlay {
 public:
  KioskInitializationView(std::shared_ptr<KioskInitializationStore> store, KioskInitializationViewOptions options)
      : store_(std::move(store)), options_(std::move(options)) {
    set_name("kioskInitializationWidget");
    get_style_context()->add_class("kiosk-initialization");
    // Captured by the handlers and reactions below; `store_` keeps it valid until `scope_` has
    // dropped them.
    KioskInitializationStore& s = *store_;

    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    add(*scroller);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    column->set_halign(Gtk::ALIGN_CENTER);
    // Centers the column when the window is taller than its content; in a lower window the
    // scroller takes over.
    column->set_valign(Gtk::ALIGN_CENTER);
    column->set_size_request(450, -1);
    column->set_margin_top(32);
    column->set_margin_bottom(32);
    scroller->add(*column);

    auto* errorBadge = ui::named<Gtk::Image>("kioskInitializationErrorBadge");
    errorBadge->set_from_icon_name("network-wireless-offline-symbolic", Gtk::ICON_SIZE_DIALOG);
    errorBadge->get_style_context()->add_class("kiosk-error-badge");
    auto* spinner = ui::named<Gtk::Spinner>("kioskInitializationSpinner");
    spinner->set_size_request(48, 48);
    spinner->get_style_context()->add_class("prerendered-spinner");  // drawn at 32 px, GTK's largest for it
    auto* title = ui::named<Gtk::Label>("kioskInitializationTitle", ui::tr("tevra.kiosk_initialization"));
    title->get_style_context()->add_class("headline-small");
    auto* status = ui::named<Gtk::Label>("kioskInitializationStatus");
    status->set_line_wrap(true);
    status->set_justify(Gtk::JUSTIFY_CENTER);
    auto* attempt = ui::named<Gtk::Label>("kioskInitializationAttempt");
    attempt->get_style_context()->add_class("dim-label");
    for (Gtk::Widget* w :
         {static_cast<Gtk::Widget*>(errorBadge), static_cast<Gtk::Widget*>(spinner), static_cast<Gtk::Widget*>(title),
          static_cast<Gtk::Widget*>(status), static_cast<Gtk::Widget*>(attempt)})
      column->pack_start(*w, Gtk::PACK_SHRINK);

    auto* servers = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    servers->get_style_context()->add_class("kiosk-server-panel");
    auto* heading = ui::named<Gtk::Label>("kioskServerStatusHeading", ui::tr("tevra.kiosk.server_status"));
    heading->set_xalign(0);
    heading->get_style_context()->add_class("title-small");
    servers->pack_start(*heading, Gtk::PACK_SHRINK);
    const auto& list = s.servers();
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Row i belongs to server i of the list. The reaction on the servers relies on this and does
      // not compare URLs.
      rows_.push_back(Gtk::make_managed<ServerRow>(i, list[i].url));
      servers->pack_start(*rows_.back(), Gtk::PACK_SHRINK);
    }
    column->pack_start(*servers, Gtk::PACK_SHRINK);

    auto* errorPanel = ui::named<Gtk::Box>("kioskInitializationErrorPanel", Gtk::ORIENTATION_HORIZONTAL, 8);
    errorPanel->get_style_context()->add_class("kiosk-error-panel");
    auto* warning = Gtk::make_managed<Gtk::Image>();
    warning->set_from_icon_name("dialog-warning-symbolic", Gtk::ICON_SIZE_BUTTON);
    auto* errorTexts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    errorTexts->pack_start(
        *ui::named<Gtk::Label>("kioskInitializationCheckNetwork", ui::tr("tevra.kiosk.check_network")),
        Gtk::PACK_SHRINK);
    auto* details = ui::named<Gtk::Label>("kioskInitializationErrorDetails");
    details->set_xalign(0);
    details->set_line_wrap(true);
    errorTexts->pack_start(*details, Gtk::PACK_SHRINK);
    errorPanel->pack_start(*warning, Gtk::PACK_SHRINK);
    errorPanel->pack_start(*errorTexts, Gtk::PACK_EXPAND_WIDGET);
    column->pack_start(*errorPanel, Gtk::PACK_SHRINK);

    auto* retry = ui::named<Gtk::Button>("kioskInitializationRetryButton", ui::tr("tevra.kiosk.retry_now"));
    retry->set_image_from_icon_name("view-refresh-symbolic", Gtk::ICON_SIZE_BUTTON);
    retry->set_always_show_image(true);
    retry->get_style_context()->add_class("suggested-action");
    column->pack_start(*retry, Gtk::PACK_SHRINK);
    auto* connectivity =
        ui::named<Gtk::Button>("kioskInitializationConnectivityButton", ui::tr("tevra.kiosk.setup_connectivity"));
    connectivity->set_image_from_icon_name("network-wireless-symbolic", Gtk::ICON_SIZE_BUTTON);
    connectivity->set_always_show_image(true);
    connectivity->get_style_context()->add_class("kiosk-connectivity-button");
    // Without a handler the button stays visible but disabled.
    connectivity->set_sensitive(static_cast<bool>(options_.openNetworkConfig));
    column->pack_start(*connectivity, Gtk::PACK_SHRINK);

    // The copyright box in the bottom-left corner; a tap calls the version-tap handler.
    auto* corner = ui::named<Gtk::EventBox>("kioskInitializationCopyright");
    corner->get_style_context()->add_class("kiosk-copyright-box");
    corner->set_halign(Gtk::ALIGN_START);
    corner->set_valign(Gtk::ALIGN_END);
    corner->set_margin_start(12);
    corner->set_margin_bottom(12);
    corner->add(*ui::copyrightFooter("kioskInitializationFooter"));
    // An overlay child and not part of the column, so it keeps its corner while the column
    // scrolls.
    add_overlay(*corner);

    // Must run before the flags are set: show_all() passes over a flagged widget with all its
    // children, which would leave the icon and texts inside the error panel hidden even when the
    // panel is shown. From the loop on, the reactions alone decide about these five widgets.
    show_all();
    for (Gtk::Widget* w :
         {static_cast<Gtk::Widget*>(errorBadge), static_cast<Gtk::Widget*>(spinner), static_cast<Gtk::Widget*>(attempt),
          static_cast<Gtk::Widget*>(errorPanel), static_cast<Gtk::Widget*>(retry)})
      w->set_no_show_all(true);

    // A retry takes the same path as the first check at the end of this constructor.
    scope_.connect(retry->signal_clicked(), [&s] { s.checkConnectivity(); });
    scope_.connect(connectivity->signal_clicked(), [this] {
      if (options_.openNetworkConfig) options_.openNetworkConfig();
    });
    scope_.connect(corner->signal_button_release_event(), [this](GdkEventButton*) {
      if (options_.onVersionTap) options_.onVersionTap();
      // Marks the release as handled, so it does not travel on to the parent widgets.
      return true;
    });

    scope_.react([&s] { return s.phase(); },
                 [errorBadge, spinner, title, status](KioskConnectionState phase) {
                   // Every phase other than error counts as progress here: spinner on, badge off,
                   // headline and status in their normal color.
                   const bool error = phase == KioskConnectionState::error;
                   errorBadge->set_visible(error);
                   spinner->set_visible(!error);
                   if (error) {
                     spinner->stop();
                   } else {
                     spinner->start();
                   }
                   for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(title), static_cast<Gtk::Widget*>(status)}) {
                     if (error) {
                       w->get_style_context()->add_class("error");
                     } else {
                       w->get_style_context()->remove_class("error");
                     }
                   }
                 });
    // An empty key means no message and clears the label without asking for a translation.
    scope_.react([&s] { return s.statusMessageKey(); },
                 [status](const std::string& key) { status->set_text(key.empty() ? std::string() : ui::tr(key)); });
    scope_.react([&s] { return s.attemptCount(); },
                 [attempt](int count) {
                   // The first attempt goes unmentioned: a count of 1 hides the label, a count of
                   // 2 shows it.
                   attempt->set_visible(count > 1);
                   attempt->set_text(withCount(ui::tr("tevra.kiosk.attempt_count"), count));
                 });
    scope_.react([&s] { return s.servers(); },
                 [this](const std::vector<KioskServerStatus>& all) {
                   // Bounded by both sizes: servers beyond the rows made in the constructor are
                   // ignored, and rows beyond the list keep their last mark.
                   for (std::size_t i = 0; i < all.size() && i < rows_.size(); ++i) rows_[i]->show(all[i].reach);
                 });
    scope_.react(
        [&s] {
          // Combines three store values so that panel, details and retry button change together.
          // Outside the error phase, or while details are held back, the error is passed on as
          // empty, which also clears the old text.
          const bool shown = s.phase() == KioskConnectionState::error && s.showDetails();
          return std::make_pair(shown, shown ? s.error() : std::nullopt);
        },
        [errorPanel, details, retry](const std::pair<bool, std::optional<KioskCheckError>>& v) {
          // The panel needs an error to describe, the retry button does not: with details shown
          // but no error set, only the button appears.
          errorPanel->set_visible(v.first && v.second.has_value());
          details->set_text(v.second ? errorText(*v.second) : std::string());
          retry->set_visible(v.first);
        });

    // Comes last, when all reactions are in place, so that even the first changes of the check
    // reach the widgets.
    if (options_.startCheck) s.checkConnectivity();
  }

  // Ends the store's work with the view, even if someone else still holds the store, so a store
  // cannot serve a second view afterwards. This body runs before the members go, while reactions
  // and widgets still exist.
  ~KioskInitializationView() override { store_->dispose(); }

 private:
  std::shared_ptr<KioskInitializationStore> store_;
  KioskInitializationViewOptions options_;
  std::vector<ServerRow*> rows_;  // managed children, non-owning
  ui::Scope scope_;               // last: reactions and connections go first
};

// The store of the view made ahead never sends: its view starts no check.
class NoHttpClient final : public base::net::HttpClient {
 public:
  // Throws at the call itself and not when the task is awaited: without a co_ keyword in its body
  // this is a plain function, not a coroutine.
  base::async::Task<base::net::HttpResponse> send(base::net::HttpRequest) override {
    throw std::logic_error("the view made ahead sends nothing");
  }
  base::async::Task<std::unique_ptr<base::net::HttpStream>> openStream(base::net::HttpRequest) override {
    throw std::logic_error("the view made ahead sends nothing");
  }
};

}  // namespace

// Makes the real view once with a store that cannot send, lays it out at the window's size and
// discards it. What GTK and the shared icon cache keep from this is ready when the real view is
// made.
void warmUpKioskInitializationView(Gtk::Widget& window) {
  Gtk::Widget* top = window.get_toplevel();
  const int width = top->get_allocated_width();
  const int height = top->get_allocated_height();
  // GTK reports a size of 1 by 1 until a widget is first laid out, so a call made before that does
  // nothing.
  if (width <= 1 || height <= 1) return;
  KioskInitializationStore::Options storeOptions;
  storeOptions.http = std::make_shared<NoHttpClient>();
  storeOptions.kioskAuth = [] { return std::shared_ptr<KioskAuthServiceInterface>(); };
  KioskInitializationViewOptions options;
  // Essential here: with a check started, the store would call the client above, which throws.
  options.startCheck = false;
  options.openNetworkConfig = [] {};  // made as the real one is: enabled
  auto view = makeKioskInitializationView(KioskInitializationStore::create(std::move(storeOptions)), options);
  Gtk::OffscreenWindow offscreen;
  // The window's classes (the kiosk presentation, its width class) select the same styles.
  auto classes = top->get_style_context()->list_classes();
  for (const auto& c : classes) offscreen.get_style_context()->add_class(c);
  offscreen.set_default_size(width, height);
  offscreen.add(*view);
  offscreen.show_all();
  Gtk::Allocation allocation(0, 0, width, height);
  // Forces the layout now; otherwise it would wait for a turn of the main loop, and the window is
  // gone before that.
  offscreen.size_allocate(allocation);
  // The view belongs to the unique_ptr, not to the window. Taking it out first lets the window,
  // destroyed first as the later local, go without it; the view then disposes its own store.
  offscreen.remove();
}

std::unique_ptr<Gtk::Widget> makeKioskInitializationView(std::shared_ptr<KioskInitializationStore> store,
                                                         KioskInitializationViewOptions options) {
  return std::make_unique<KioskInitializationView>(std::move(store), std::move(options));
}

// The store is made with default options and handed straight to the view, so the caller gets no
// access to it and it is disposed with the widget.
std::unique_ptr<Gtk::Widget> makeKioskInitializationWidget(KioskInitializationViewOptions options) {
  return makeKioskInitializationView(KioskInitializationStore::create({}), std::move(options));
}

}  // namespace ulvi
