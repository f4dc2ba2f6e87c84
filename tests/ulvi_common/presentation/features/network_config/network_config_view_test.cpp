// The kiosk network page and the connectivity dialog on a real window, over the kiosk services on a temporary
// machine root and a scripted process runner, on virtual time. View tests load no translation table, so texts
// read as their keys.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/window.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/drive.h"
#include "tests/support/source_dir.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/presentation/features/network_config/store/network_page_fixture.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/presentation/dialogs/network_connectivity_dialog.h"
#include "ulvi_common/presentation/features/network_config/network_config_screen.h"
#include "ulvi_common/presentation/features/network_config/store/network_config_page_store.h"
#include "ulvi_common/presentation/features/network_config/wifi_network_form.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"

namespace ulvi::test {
namespace {

namespace fs = std::filesystem;
using base::async::Millis;
using base::sys::FakeProcessRunner;

// Puts a real window with an overlay host on top of the store fixture, so the page and dialog
// tests below share one way to open, advance and inspect. Widgets are looked up by key under the
// host, and nothing moves until a test calls step().
class NetworkConfigViewTest : public NetworkPageTest {
 protected:
  // The label stands in for the page underneath, so layerCount() is 0 before a test opens
  // anything. The window has to be shown, because is_visible() also looks at a widget's parents.
  NetworkConfigViewTest() {
    window_.set_default_size(1280, 800);
    host_->setContent(std::make_unique<Gtk::Label>("below"));
    window_.add(*host_);
    window_.show_all();
  }
  // The order matters. Dialogs close and the scheduler drains while the host still exists, so
  // tasks waiting on a dialog can finish. The host then leaves the window before it is destroyed,
  // and a second drain runs whatever its destruction queued. The keyboard service is shared by the
  // whole process, so it is reset to keep submit handlers out of the next test.
  ~NetworkConfigViewTest() override {
    host_->closeAllDialogs();
    scheduler_.runUntilIdle();
    window_.remove();
    host_.reset();
    scheduler_.runUntilIdle();
    VirtualKeyboardService::resetForTesting();
  }
  // close and confirmDelete stay empty, so the tests see the closing and the delete question that
  // come with openNetworkConfigPage itself. The flag is captured by value because the function
  // outlives this call.
  NetworkConfigPageStoreOptions storeOptions(bool kiosk = true) {
    return {.network = &network_,
            .info = &info_,
            .isLinuxKiosk = [kiosk] { return kiosk; },
            .scheduler = &scheduler_,
            .close = {},
            .confirmDelete = {}};
  }
  // The returned task becomes ready when the page closes, which is how tests tell a finished page
  // from one that is merely hidden. The zero step lets the first load run, so the cards and
  // profiles are there when this returns.
  base::async::Task<void> openPage(bool kiosk = true) {
    auto t = openNetworkConfigPage(*host_, storeOptions(kiosk));
    step(Millis(0));
    return t;
  }
  // Timers come first, then the work they queued, then GTK. Flushing last means the widgets
  // already show what the tasks changed when a test reads them.
  void step(Millis d) {
    scheduler_.advance(d);
    scheduler_.runUntilIdle();
    ui::test::flush();
  }
  template <class T>
  T& find(std::string_view key) {
    return ui::test::find<T>(*host_, key);
  }
  // Asks whether the widget was built at all. Use it for absence, and shown() for a widget that
  // exists but may be hidden.
  bool has(std::string_view key) { return !ui::test::findAll(*host_, key).empty(); }
  // True only if the widget and all its parents are visible, so a field inside a hidden section
  // counts as not shown.
  bool shown(std::string_view key) { return find<Gtk::Widget>(key).is_visible(); }
  // A file that can't be opened reads as an empty string, so a missing keyfile fails the caller's
  // text check rather than throwing.
  std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Declared before the host, which takes a reference to it: members are built in this order and
  // destroyed in reverse.
  ui::PanelController panel_;
  std::unique_ptr<ui::OverlayHost> host_ = std::make_unique<ui::OverlayHost>(panel_, scheduler_);
  Gtk::Window window_;
};

TEST_F(NetworkConfigViewTest, ThePageListsInterfacesNetworksAndProfilesAndEthernetHidesTheWifiPart) {
  auto page = openPage();
  EXPECT_EQ(host_->layerCount(), 1);
  EXPECT_TRUE(has("interfaceCard_enp3s0"));
  EXPECT_TRUE(has("interfaceCard_wlp2s0"));
  EXPECT_TRUE(find<Gtk::RadioButton>("interfaceRadio_enp3s0").get_active());
  EXPECT_TRUE(has("savedProfile_Residence-Staff"));
  EXPECT_TRUE(has("savedProfile_Guest"));
  EXPECT_EQ(find<Gtk::Label>("networkStatusText").get_text(), "tevra.network.online");
  // The first interface is wired: Ethernet mode, the Wi-Fi part hidden, the IP part shown.
  EXPECT_TRUE(find<Gtk::RadioButton>("ethernetModeRadio").get_active());
  EXPECT_FALSE(shown("ssidField"));
  EXPECT_TRUE(shown("dhcpRadio"));

  find<Gtk::RadioButton>("interfaceRadio_wlp2s0").set_active(true);
  step(Millis(0));
  EXPECT_TRUE(find<Gtk::RadioButton>("wifiModeRadio").get_active());
  EXPECT_TRUE(shown("ssidField"));
  EXPECT_FALSE(shown("usernameField"));
  // The drop-down lists one row per SSID; a pick of an enterprise network shows the user name.
  find<Gtk::Entry>("ssidField").grab_focus();
  step(Millis(0));
  // The drop-down is reached through its entry and searched on its own, not through find(), which
  // starts at the host.
  auto* dropDown = ssidDropDownOf(find<Gtk::Entry>("ssidField"));
  ASSERT_NE(dropDown, nullptr);
  EXPECT_TRUE(dropDown->is_visible());
  EXPECT_EQ(ui::test::findAll(*dropDown, "ssidOption_Office").size(), 1u);
  // A name no network matches: no drop-down rather than an empty one; a match again shows it again.
  find<Gtk::Entry>("ssidField").set_text("no such network");
  step(Millis(0));
  EXPECT_FALSE(dropDown->is_visible());
  find<Gtk::Entry>("ssidField").set_text("Camp");
  step(Millis(0));
  EXPECT_TRUE(dropDown->is_visible());
  EXPECT_TRUE(ui::test::findAll(*dropDown, "ssidOption_Office").empty());
  find<Gtk::Entry>("ssidField").set_text("");
  step(Millis(0));
  ui::test::find<Gtk::Button>(*dropDown, "ssidOption_Campus").clicked();
  step(Millis(200));
  EXPECT_EQ(find<Gtk::Entry>("ssidField").get_text(), "Campus");
  EXPECT_TRUE(find<Gtk::CheckButton>("enterpriseCheckbox").get_active());
  EXPECT_TRUE(shown("usernameField"));
  EXPECT_FALSE(dropDown->is_visible());

  find<Gtk::RadioButton>("manualIpRadio").set_active(true);
  step(Millis(0));
  EXPECT_TRUE(shown("subnetMaskField"));
  find<Gtk::Button>("networkCancelButton").clicked();
  step(Millis(0));
  EXPECT_EQ(host_->layerCount(), 0);
  EXPECT_TRUE(page.isReady());
}

TEST_F(NetworkConfigViewTest, BackspaceAtTheStartAndDeleteAtTheEndAreHandledAndChangeNothing) {
  auto page = openPage();
  find<Gtk::RadioButton>("wifiModeRadio").set_active(true);
  step(Millis(0));
  auto& ssid = find<Gtk::Entry>("ssidField");
  // The key events below are sent to the window, which passes them to the focused widget, so the
  // entry needs the focus first.
  ssid.grab_focus();
  ssid.set_text("Office");
  ssid.set_position(0);
  ui::test::sendKey(window_, GDK_KEY_BackSpace);
  EXPECT_EQ(ssid.get_text(), "Office");
  // Position -1 means after the last character in GTK, so Delete finds nothing to remove. The
  // BackSpace that follows from the same place does edit, taking "Office" to "Offic", so the keys
  // are not simply swallowed.
  ssid.set_position(-1);
  ui::test::sendKey(window_, GDK_KEY_Delete);
  EXPECT_EQ(ssid.get_text(), "Office");
  ui::test::sendKey(window_, GDK_KEY_BackSpace);
  EXPECT_EQ(ssid.get_text(), "Offic");
}

TEST_F(NetworkConfigViewTest, ApplyingResidenceStaffWritesAPrivateKeyfileBringsItUpAndCloses) {
  // This rescan decides whether the network is in range. Without the name in its answer the
  // profile would only be saved and the page would stay open.
  runner_->respond({"nmcli", "-t", "-f", "SSID", "dev", "wifi", "list", "--rescan", "yes"},
                   FakeProcessRunner::ok("Residence-Staff\nOffice\n"));
  runner_->respond({"nmcli", "con", "up", "id", "Residence-Staff"}, FakeProcessRunner::ok());
  auto page = openPage();
  // Only the mode changes here. The selected interface is still the wired one, so the mode can be
  // set apart from the interface.
  find<Gtk::RadioButton>("wifiModeRadio").set_active(true);
  find<Gtk::Entry>("ssidField").set_text("Residence-Staff");
  find<Gtk::Entry>("passwordField").set_text("s3cret-Pass");
  EXPECT_FALSE(find<Gtk::Entry>("passwordField").get_visibility());
  // Enter on the on-screen keyboard applies.
  VirtualKeyboardService::instance().submitForm();
  step(Millis(0));
  // The commands have run and the store is in its two-second wait, during which a second apply
  // must not start.
  EXPECT_FALSE(find<Gtk::Button>("networkApplyButton").get_sensitive());
  step(Millis(2000));
  EXPECT_EQ(find<Gtk::Label>("networkSuccessText").get_text(), "tevra.network.success.connected");
  EXPECT_EQ(find<Gtk::Label>("networkStatusSsid").get_text(), "tevra.network.network: Residence-Staff");

  // resolve() maps the machine path into the temporary root, so the real system directory is not
  // touched.
  const auto keyfile = resolve("/etc/NetworkManager/system-connections/Residence-Staff.nmconnection");
  struct stat st {};
  ASSERT_EQ(::stat(keyfile.c_str(), &st), 0);
  // The mask drops the file type bits. 0600 leaves reading and writing to the owner alone, which
  // matters because the file holds the password as plain text.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(read(keyfile).find("psk=s3cret-Pass\n"), std::string::npos);
  EXPECT_EQ(printed().find("s3cret-Pass"), std::string::npos);
  // Command arguments can be read by other processes on the machine, so no part of the password
  // may appear in one.
  for (const auto& argv : argvs())
    for (const auto& a : argv) EXPECT_EQ(a.find("s3cret"), std::string::npos);

  // The page closes three seconds after the success text: still open at 2999 ms, gone at 3000 ms.
  step(Millis(2999));
  EXPECT_EQ(host_->layerCount(), 1);
  step(Millis(1));
  EXPECT_EQ(host_->layerCount(), 0);
  EXPECT_TRUE(page.isReady());
}

// Off the kiosk the form is not built at all, rather than hidden, and no command is run.
TEST_F(NetworkConfigViewTest, OnADesktopOnlyTheNotAvailableTextAndCancel) {
  auto page = openPage(false);
  EXPECT_TRUE(shown("networkNotAvailableText"));
  EXPECT_TRUE(shown("networkCancelButton"));
  EXPECT_FALSE(has("networkApplyButton"));
  EXPECT_FALSE(has("ssidField"));
  EXPECT_TRUE(runner_->calls().empty());
}

// The page takes over the keyboard's submit while it is open. Once it has closed, one submit must
// reach the earlier handler exactly once.
TEST_F(NetworkConfigViewTest, ClosingThePageGivesThePageBelowItsEnterBack) {
  int below = 0;
  auto loginEnter = VirtualKeyboardService::instance().setOnSubmit([&] { ++below; });
  auto page = openPage();
  find<Gtk::Button>("networkCancelButton").clicked();
  step(Millis(0));
  VirtualKeyboardService::instance().submitForm();
  EXPECT_EQ(below, 1);
}

// The question names the profile in the table's own text, and every text it shows is a key of the table.
TEST_F(NetworkConfigViewTest, DeletingASavedProfileAsksWithTheTranslatedQuestion) {
  KarvoLocalizationService translations{
      {{"packages/ulvi_common/assets/lang", fs::path(TEVRA_SOURCE_DIR) / "ulvi_common/assets/lang"}}};
  ScopedLocalizationService scoped{translations};
  auto loading = translations.loadTranslations("en");
  // The table loads asynchronously, so the GLib loop is pumped until it is present and no longer
  // loading. The page opens only afterwards, so its texts are looked up in a complete table.
  ASSERT_TRUE(tevra::test::pumpGlib([&] {
    scheduler_.runUntilIdle();
    return translations.hasTable("en") && !translations.isLoadingLocale("en");
  }));
  auto page = openPage();
  find<Gtk::Button>("savedDelete_Guest").clicked();
  step(Millis(0));
  EXPECT_EQ(find<Gtk::Label>("confirmTitle").get_text(), "Delete saved network");
  EXPECT_EQ(find<Gtk::Label>("confirmMessage").get_text(), "Delete the saved network \"Guest\"?");
  EXPECT_EQ(find<Gtk::Button>("confirmButton").get_label(), "Delete");
  // Each lookup that finds no entry is recorded, so an empty list covers the texts of the page as
  // well as those of the question.
  EXPECT_EQ(translations.getMissingKeysStats().missingKeys, std::vector<std::string>{});
  find<Gtk::Button>("cancelButton").clicked();
  step(Millis(0));
  EXPECT_TRUE(has("savedDelete_Guest"));
  // Cancelling must leave both sides alone: the row is still listed and nmcli was not asked to
  // delete.
  EXPECT_EQ(count({"nmcli", "con", "delete", "uuid", "u-guest"}), 0);
}

// Adds the dialog to the page fixture. The dialog counts in dialogCount() and the page it opens in
// layerCount(), so tests can follow the two separately.
class ConnectivityDialogViewTest : public NetworkConfigViewTest {
 protected:
  base::async::Task<void> openDialog() {
    auto t = showNetworkConnectivityDialog(
        *host_,
        {.monitor = &monitor_, .info = &info_, .scheduler = &scheduler_, .openConfigPage = [this](ui::OverlayHost& h) {
           return openNetworkConfigPage(h, storeOptions());
         }});
    step(Millis(0));
    return t;
  }
  // An output of 000 counts as a failed check and 200 as an answer. It takes three failures in a
  // row before the monitor reports the connection lost.
  void loseConnection() {
    runner_->respondToProgram("curl", FakeProcessRunner::ok("000"));
    for (int i = 0; i < 3; ++i) run(monitor_.forceCheckNow());
  }
};

TEST_F(ConnectivityDialogViewTest, AnInterfaceUpWithoutAddressAndAMachineWithoutDefaultRoute) {
  os_[1].ipv4Addresses.clear();  // wlp2s0 up, no address
  // The only route printed is the local subnet's, with no default line, so the dialog has no route
  // to list.
  runner_->respond({"ip", "route"}, FakeProcessRunner::ok("192.168.1.0/24 dev wlp2s0 proto kernel\n"));
  loseConnection();
  auto dialog = openDialog();
  EXPECT_EQ(host_->dialogCount(), 1);
  EXPECT_EQ(find<Gtk::Label>("interfaceBadge_wlp2s0").get_text(), "tevra.network.status_up_no_ip");
  EXPECT_TRUE(find<Gtk::Label>("interfaceBadge_wlp2s0").get_style_context()->has_class("warning"));
  EXPECT_EQ(find<Gtk::Label>("interfaceBadge_enp3s0").get_text(), "tevra.network.status_connected");
  bool none = false;
  // The label is searched for by its GTK type name, which a widget reports as its name when none
  // was set.
  for (auto* w : ui::test::findAll(find<Gtk::Widget>("interfaceIp_wlp2s0"), "gtkmm__GtkLabel"))
    if (auto* l = dynamic_cast<Gtk::Label*>(w); l && l->get_text() == "common.none") none = true;
  EXPECT_TRUE(none);
  EXPECT_TRUE(shown("connectivityNoRoutes"));
  // A tap beside it does nothing.
  ui::test::press(*host_->dialogBarrier(0));
  step(Millis(0));
  EXPECT_EQ(host_->dialogCount(), 1);
}

TEST_F(ConnectivityDialogViewTest, TheConnectionBackClosesTheDialogAndThePageAboveStays) {
  loseConnection();
  auto dialog = openDialog();
  find<Gtk::Button>("configureNetworkButton").clicked();
  step(Millis(0));
  EXPECT_EQ(host_->layerCount(), 1);
  // The servers answer again; the monitor's next check finds them.
  runner_->respondToProgram("curl", FakeProcessRunner::ok("200"));
  run(monitor_.forceCheckNow());
  // Three seconds covers one refresh of the dialog, enough for it to notice the connection and
  // close.
  step(Millis(3000));
  EXPECT_EQ(host_->dialogCount(), 0);
  EXPECT_TRUE(dialog.isReady());
  EXPECT_EQ(host_->layerCount(), 1);  // the user's page stays
  EXPECT_TRUE(has("networkApplyButton"));
}

}  // namespace
}  // namespace ulvi::test
