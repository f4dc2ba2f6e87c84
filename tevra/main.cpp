// The application library's entry: the engine calls tevra_app_main once, on the main loop.
#include <gtkmm/container.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>
#include <openssl/crypto.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "base/json/json.h"
#include "base/sys/machine_paths.h"
#include "engine/host.h"
#include "tevra/presentation/my_app/app_startup.h"
#include "ulvi_common/constants/test_server.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/login/session/kiosk_initialization_view.h"
#include "ulvi_common/presentation/login/store/splash_store.h"
#include "ulvi_common/presentation/ui/row_names.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/services/kiosk/test_machine.h"
#include "ulvi_common/services/language/language_manager_service.h"
#include "ulvi_common/utils/bench_probe.h"

namespace {

// The rest of the look is loaded by then even if no frame of the root view was painted (a hidden window).
constexpr int kStylesLatestMs = 1000;

// Until the edition settings decide it, the kiosk presentation follows the same marker files as
// the launcher.
bool kioskMarkerPresent() {
  const auto& paths = base::sys::MachinePaths::current();
  std::error_code ec;
  return std::filesystem::exists(paths.resolve("/root/.karvo_serial"), ec) ||
         std::filesystem::exists(paths.inHome(".karvo_serial"), ec);
}

// What the shell's neighbours give the root view and the start-up.
tevra::presentation::my_app::AppStartupHooks appStartupHooks() {
  tevra::presentation::my_app::AppStartupHooks hooks;
  return hooks;
}

// What starts before the start-up's steps, once: from the early entry when the host has one (before GTK's start),
// else from the main entry.
void prepareOnce() {
  static bool prepared = false;
  if (std::exchange(prepared, true)) return;
  // libcrypto stays up until the process is gone: its own exit handler would tear it down while a worker still
  // derives a key or decrypts, and the worker pool's exit would then wait on a lock nobody releases. Its
  // configuration is read here, on this thread, not at the worker's first use: it reads the environment, which
  // GDK's start changes.
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT | OPENSSL_INIT_LOAD_CONFIG, nullptr);
  ulvi::installTestStorageFaults();
  ulvi::installTestClock();
  ulvi::installTestMachine();
  // Its worker's 15-20 ms (the first key derivation's provider set-up, the self-test's flushed rewrites) then run
  // beside GTK's start and the start-up's first steps instead of holding up the language step. Its result is
  // taken on the loop.
  ulvi::KarvoSecureStorage::instance().openAhead();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void tevra_app_prepare() { prepareOnce(); }

extern "C" __attribute__((visibility("default"))) int tevra_app_main(engine::Host* host) {
  if (!host || !host->container()) return 1;
  prepareOnce();
  // The interface's texts (two files, some 2,400 keys) read and parsed on a worker while the activation and the
  // start-up's first steps run, for the language a first start most likely picks: the edition, whose languages
  // decide it, starts later (it logs and writes its files), so the built-in list stands in for them. A saved
  // choice is known once the storage is open; the language step prepares that one instead when it differs.
  // Not from the early entry: beside GTK's start, the parse's blocks interleave with GTK's and stay resident.
  const auto& languages = ulvi::LanguageManagerService::instance();
  ulvi::KarvoLocalizationService::instance().prepare(
      languages.firstLanguage(ulvi::LanguageManagerService::builtInLanguages()));
  ulvi::bench_probe::start();
  Gtk::Main::init_gtkmm_internals();
  ui::loadStartStyles();
  ui::nameRowsByTheirTexts();

  const bool kiosk = kioskMarkerPresent();
  // The desktop decodes alert report pages back to back: it keeps the parser of a large answer for the next.
  if (!kiosk) base::json::setKeptParseBytes(base::json::kDesktopKeptParseBytes);
  Gtk::Container* container = Glib::wrap(host->container());
  if (auto* window = dynamic_cast<Gtk::Window*>(container->get_toplevel())) {
    window->get_style_context()->add_class("tevra");
    ui::setKioskPresentation(*window, kiosk);
    ui::trackWidthClass(*window);
  }
  // The start-up runs on the loop from here; the root view replaces the container's content when it is ready.
  tevra::presentation::my_app::startApplication(*host, *container, appStartupHooks());
  // The rest of the look once the root view's first screen, the splash, is painted: nothing else shows before.
  // A kiosk's first screen after the splash is the kiosk check's view, built and painted while the check runs:
  // made once ahead in the splash, it finds GTK's classes, its fonts and its icons ready.
  // Only while the splash shows: later it would hold the loop for nothing.
  std::function<void(Gtk::Widget&)> warmUp;
  if (kiosk) {
    warmUp = [](Gtk::Widget& window) {
      auto splash = ulvi::di::ServiceLocator::current().tryGet<ulvi::SplashStore>();
      if (splash && splash->isLoading()) ulvi::warmUpKioskInitializationView(window);
    };
  }
  ui::loadStylesOnceShown(*container, "myApp", kStylesLatestMs, std::move(warmUp));
  return 0;
}
