/*
 * Exports alerts to an XLSX file from a toolbar button and reports the outcome in snack bars. A
 * press on the button takes the alert list, builds an AlertExcelDownloader and starts a detached
 * coroutine that keeps it alive until the download ends. The downloader passes the export a
 * callback that feeds a shared Messages queue, and that queue shows one message at a time on the
 * page's overlay. The queue can outlive both downloader and page, so it checks a destroyed flag
 * before touching the widget.
 */
#include "tevra/presentation/features/insights/alert_excel_downloader.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include <deque>

#include "tevra/presentation/features/insights/loading_progress_bar.h"
#include "tevra/presentation/features/insights/store/alert_export.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/save_file_dialog.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/utils/karvo_app.h"

namespace tevra::insights {

// A queue of snack bars: each is shown when the one before has had its time. The host is reached through the
// page's widget only while that widget lives.
struct AlertExcelDownloader::Messages : std::enable_shared_from_this<Messages> {
  explicit Messages(Gtk::Widget& context) : context(&context) {
    // The flag's address is both the callback's argument and the key by which the destructor
    // removes it. Whichever goes first, widget or queue, the other is left without a dangling
    // pointer.
    context.add_destroy_notify_callback(destroyed.get(), [](void* flag) -> void* {
      *static_cast<bool*>(flag) = true;
      return nullptr;
    });
  }
  ~Messages() {
    if (!*destroyed) context->remove_destroy_notify_callback(destroyed.get());
  }

  void push(ExportMessage m) {
    queue.push_back(std::move(m));
    // A running timer means a message still has its time on screen, and the new one waits for
    // showNext. Otherwise nothing would start the queue, so it is shown at once.
    if (!timer.active()) showNext();
  }

  void showNext() {
    if (queue.empty() || *destroyed) return;
    auto* host = ui::OverlayHost::of(*context);
    // With no overlay there is nowhere to show anything, so the waiting messages are dropped
    // rather than kept for later.
    if (!host) {
      queue.clear();
      return;
    }
    const ExportMessage m = std::move(queue.front());
    queue.pop_front();
    const auto kind = m.kind == ExportMessage::Kind::info      ? ui::SnackBarKind::info
                      : m.kind == ExportMessage::Kind::success ? ui::SnackBarKind::success
                                                               : ui::SnackBarKind::error;
    host->showSnackBar(m.text, kind, m.duration);
    // The queue lives as long as a message waits in it.
    timer = host->scheduler().after(m.duration, [self = shared_from_this()] { self->showNext(); });
  }

  Gtk::Widget* context;
  std::shared_ptr<bool> destroyed = std::make_shared<bool>(false);
  std::deque<ExportMessage> queue;
  base::async::TimerHandle timer;
};

AlertExcelDownloader::AlertExcelDownloader(Gtk::Widget& context, std::shared_ptr<ulvi::file_export::SaveDialog> dialog)
    : messages_(std::make_shared<Messages>(context)),
      dialog_(dialog ? std::move(dialog) : ui::makeSaveFileDialog(context)) {}

AlertExcelDownloader::~AlertExcelDownloader() = default;

base::async::Task<void> AlertExcelDownloader::downloadXls(std::vector<std::shared_ptr<ulvi::ObservableAlert>> alerts) {
  // The callback holds the queue itself and not the downloader, so messages can still arrive and
  // be shown after the downloader is gone.
  auto show = [messages = messages_](ExportMessage m) { messages->push(std::move(m)); };
  co_await downloadAlertsXlsx(std::move(alerts), dialog_, std::move(show));
}

namespace {

class EventsToolbar final : public Gtk::Box {
 public:
  explicit EventsToolbar(EventsToolbarServices s) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8), services_(std::move(s)) {
    set_name("eventsToolbar");
    chip_ = makeLoadingProgressBar(services_.progress
                                       ? services_.progress()
                                       : LoadingProgressServices::fromLocator(ulvi::di::ServiceLocator::current()));
    pack_start(*chip_, Gtk::PACK_SHRINK);
    // The width is read once, here: 400 gives the labelled button, 399 the icon button, whose
    // tooltip and accessible name carry the missing text.
    if (services_.width >= 400) {
      download_ = ui::tevraButton("eventsDownloadButton", "tevra.download", "assets/icons/v2/download.svg",
                                  [this] { onDownload(); });
    } else {
      download_ = ui::named<Gtk::Button>("eventsDownloadButton");
      download_->set_relief(Gtk::RELIEF_NONE);
      download_->add(*ui::tevraSvgPicture("assets/icons/v2/download.svg", 20));
      download_->set_tooltip_text(ui::tr("tevra.download"));
      download_->get_accessible()->set_name(ui::tr("tevra.download"));
      scope_.connect(download_->signal_clicked(), [this] { onDownload(); });
    }
    pack_end(*download_, Gtk::PACK_SHRINK);
    show_all();
    // Must follow show_all, which has to reach the button's own picture first. From here on a
    // show_all by a parent leaves the button alone, so it cannot reveal one hidden by the reaction
    // below.
    download_->set_no_show_all(true);
    // Without a user store only the isLinuxKiosk flag decides.
    scope_.react([this] { return !services_.isLinuxKiosk && !(services_.users && services_.users->isKioskLoggedIn()); },
                 [this](bool shown) { download_->set_visible(shown); });
  }

 private:
  void onDownload() {
    const auto alerts = services_.listed   ? services_.listed()
                        : services_.alerts ? services_.alerts->filteredAlerts()
                                           : ulvi::AlertStore::Alerts{};
    auto dialog = services_.saveDialog ? services_.saveDialog(*this) : nullptr;
    // One downloader per press; a second press runs a second download beside it.
    auto downloader = std::make_shared<AlertExcelDownloader>(*this, std::move(dialog));
    run(downloader, alerts).detach();
  }

  // Static, with its parameters by value: the coroutine frame owns the downloader and the alerts,
  // so the download goes on even when the toolbar is destroyed while it is suspended.
  static base::async::Task<void> run(std::shared_ptr<AlertExcelDownloader> downloader,
                                     std::vector<std::shared_ptr<ulvi::ObservableAlert>> alerts) {
    co_await downloader->downloadXls(std::move(alerts));
  }

  EventsToolbarServices services_;
  std::unique_ptr<Gtk::Widget> chip_;
  Gtk::Button* download_ = nullptr;
  // Declared last and so destroyed first, before the services its reaction reads.
  ui::Scope scope_;
};

}  // namespace

EventsToolbarServices EventsToolbarServices::fromLocator(ulvi::di::ServiceLocator& locator, double width) {
  EventsToolbarServices s;
  // Either store may be absent. The function members stay empty, which selects their defaults in
  // EventsToolbar.
  s.alerts = locator.tryGet<ulvi::AlertStore>();
  s.users = locator.tryGet<ulvi::UserStore>();
  s.isLinuxKiosk = ulvi::KarvoApp::isLinuxKiosk();
  s.width = width;
  return s;
}

std::unique_ptr<Gtk::Widget> makeEventsToolbar(EventsToolbarServices services) {
  return std::make_unique<EventsToolbar>(std::move(services));
}

}  // namespace tevra::insights
