/*
 * Drives the network page store without widgets and judges it by its state and by the order and
 * number of commands it ran. An apply goes from the typed fields to a keyfile and nmcli, waits two
 * seconds, checks the connection, reloads the interfaces and asks for the page to close three
 * seconds after success. started() takes a store past its first load and then clears the recorded
 * calls, so later counts cover only the action under test. Commands are matched by their full
 * argument list, and time moves only when a test advances the scheduler.
 */
#include "ulvi_common/presentation/features/network_config/store/network_config_page_store.h"

#include <filesystem>

#include "tests/ulvi_common/presentation/features/network_config/store/network_page_fixture.h"

namespace ulvi {
namespace {

namespace fs = std::filesystem;
using base::async::Millis;
using base::sys::FakeProcessRunner;
using Argv = std::vector<std::string>;
using Store = NetworkConfigPageStore;

// Lists networks for the drop-down. Applying uses a different command, with the SSID field alone
// and a forced rescan, so the two can be scripted and counted apart.
const Argv kScan = {"nmcli", "-t", "-f", "SSID,SIGNAL,SECURITY", "dev", "wifi", "list"};
const Argv kSaved = {"nmcli", "-t", "-f", "NAME,UUID,TYPE,AUTOCONNECT", "con", "show"};
// Finds which profile is active on which device, the first step of setting a static address. A
// count of zero therefore shows that no address was applied.
const Argv kActiveByDevice = {"nmcli", "-t", "-f", "UUID,DEVICE", "connection", "show", "--active"};

// Builds stores over the shared fixture and counts close requests in closed_, since there is no
// page here to close.
class NetworkConfigPageStoreTest : public test::NetworkPageTest {
 protected:
  // With confirmDelete left empty, deleteSavedConnection() goes ahead without asking.
  std::shared_ptr<Store> make() {
    return std::make_shared<Store>(Store::Options{.network = &network_,
                                                  .info = &info_,
                                                  .isLinuxKiosk = [] { return true; },
                                                  .scheduler = &scheduler_,
                                                  .close = [this] { ++closed_; },
                                                  .confirmDelete = {}});
  }
  // The page after its start, in Wi-Fi mode on "wlp2s0".
  std::shared_ptr<Store> started() {
    // The first load selects the wired interface, so the wireless one is picked by hand. Calls are
    // cleared last, otherwise the load's own commands would count towards the test.
    auto s = make();
    run(s->initialize());
    s->selectInterface("wlp2s0");
    runner_->clearCalls();
    return s;
  }
  // "Office" in range, its profile brought up.
  void officeInRange() {
    // Both answers are needed for a full connection: the rescan must list the name, and bringing
    // the profile up must succeed.
    runner_->respond({"nmcli", "-t", "-f", "SSID", "dev", "wifi", "list", "--rescan", "yes"},
                     FakeProcessRunner::ok("Office\nResidence-Staff\n"));
    runner_->respond({"nmcli", "con", "up", "id", "Office"}, FakeProcessRunner::ok());
  }
  // Gives -1 for a command that never ran. As -1 is below every real index, a caller comparing
  // order must first check that the earlier command was found.
  int firstIndexOf(const Argv& argv) const {
    const auto all = argvs();
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i] == argv) return static_cast<int>(i);
    return -1;
  }

  int closed_ = 0;
};

TEST_F(NetworkConfigPageStoreTest, StartLoadsInterfacesThenScansThenSavedProfiles) {
  auto s = make();
  run(s->initialize());
  // The iwgetid call marks the loading of the interfaces. With this index at least 0, the two
  // comparisons below also prove that the scan and the profile list ran.
  const int interfaces = firstIndexOf({"iwgetid", "-r", "wlp2s0"});
  const int scan = firstIndexOf(kScan);
  const int saved = firstIndexOf(kSaved);
  ASSERT_GE(interfaces, 0);
  EXPECT_LT(interfaces, scan);
  EXPECT_LT(scan, saved);

  ASSERT_EQ(s->interfaces().size(), 2u);
  EXPECT_EQ(s->selectedInterface(), "enp3s0");  // the first one
  EXPECT_FALSE(s->wifiMode());
  EXPECT_TRUE(s->isOnline());
  // One row per SSID, the strongest signal at the place of its first sighting; the hidden one is not listed.
  EXPECT_EQ(s->scannedNetworks(),
            (std::vector<NetworkEntry>{
                {"Residence-Staff", false, 82, false}, {"Office", false, 70, false}, {"Campus", true, 55, false}}));
  ASSERT_EQ(s->savedProfiles().size(), 2u);
  EXPECT_EQ(s->savedProfiles()[0].name, "Residence-Staff");
  EXPECT_TRUE(s->savedProfiles()[0].isActive);

  s->selectInterface("wlp2s0");
  EXPECT_TRUE(s->wifiMode());
}

TEST_F(NetworkConfigPageStoreTest, TheDropDownFiltersByNameAndAPickSetsTheEnterpriseFlag) {
  auto s = started();
  // Matching ignores case: "OFF" finds "Office".
  s->onSsidTextChanged("OFF");
  ASSERT_EQ(s->filteredNetworks().size(), 1u);
  EXPECT_EQ(s->filteredNetworks()[0].ssid, "Office");
  s->onSsidTextChanged("nothing like it");
  EXPECT_TRUE(s->filteredNetworks().empty());
  s->onSsidTextChanged("");
  EXPECT_EQ(s->filteredNetworks().size(), 3u);

  // Entry 2 is "Campus", the enterprise network, and entry 1 is "Office". Picking the second one
  // must clear the flag again, not just leave it set.
  EXPECT_EQ(s->pickNetwork(s->scannedNetworks()[2]), "Campus");
  EXPECT_TRUE(s->enterprise());
  EXPECT_EQ(s->typedSsid(), "Campus");
  s->pickNetwork(s->scannedNetworks()[1]);
  EXPECT_FALSE(s->enterprise());
}

// ssidKeyEdit is static and works on plain values, so this needs no fixture.
TEST(NetworkConfigPageStoreKeys, BackspaceAndDeleteEditTheNameThemselves) {
  using K = Store::SsidKey;
  struct Case {
    std::string text;
    int start, end;
    K key;
    bool handled;
    std::optional<std::string> out;
    int cursor;
  };
  // start and end are the two ends of the selection in either order, and equal values mean a bare
  // cursor. For "Office" with 4 and 1, characters 1 to 3 ("ffi") go, leaving "Oce" with the cursor
  // at 1. An empty out means the text stays as it is, and a negative position is not handled.
  const std::vector<Case> cases = {
      {"Office", 0, 0, K::backspace, true, std::nullopt, 0},  // nothing before: handled, unchanged
      {"Office", 6, 6, K::del, true, std::nullopt, 6},        // nothing after: handled, unchanged
      {"Office", 3, 3, K::backspace, true, "Ofice", 2},
      {"Office", 3, 3, K::del, true, "Offce", 3},
      {"Office", 1, 4, K::del, true, "Oce", 1},
      {"Office", 4, 1, K::backspace, true, "Oce", 1},
      {"Café", 4, 4, K::backspace, true, "Caf", 3},  // characters, not bytes
      {"Office", -1, 2, K::del, false, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const auto e = Store::ssidKeyEdit(c.text, c.start, c.end, c.key);
    EXPECT_EQ(e.handled, c.handled) << c.text << " " << c.start;
    EXPECT_EQ(e.text, c.out) << c.text << " " << c.start;
    // The cursor has no meaning for a key that was not handled, so it is compared only for the
    // others.
    if (c.handled) {
      EXPECT_EQ(e.cursor, c.cursor) << c.text << " " << c.start;
    }
  }
}

TEST_F(NetworkConfigPageStoreTest, ApplyConnectsOnceWaitsChecksReloadsAndClosesThreeSecondsAfterOnline) {
  auto s = started();
  officeInRange();
  s->onSsidTextChanged("Office");
  s->setText(Store::Field::password, "p");
  // The first task is kept to see when it ends. The second call must add no commands, which the
  // counts of exactly one below confirm.
  auto apply = s->connectToNetwork();
  s->connectToNetwork().detach();  // a second start while one runs is ignored
  scheduler_.runUntilIdle();
  EXPECT_TRUE(s->applying());
  // A profile of the same name is deleted before the new one is brought up.
  EXPECT_EQ(count({"nmcli", "con", "delete", "id", "Office"}), 1);
  EXPECT_EQ(count({"nmcli", "con", "up", "id", "Office"}), 1);
  EXPECT_EQ(runner_->calls().back().argv, (Argv{"nmcli", "con", "up", "id", "Office"}));  // the 2 s wait

  // One millisecond before the wait ends the last command is still nmcli, so the connection check
  // has not begun.
  scheduler_.advance(Millis(1999));
  EXPECT_EQ(runner_->calls().back().argv[0], "nmcli");
  scheduler_.advance(Millis(1));
  scheduler_.runUntilIdle();
  ASSERT_TRUE(apply.isReady());
  EXPECT_FALSE(s->applying());
  EXPECT_EQ(s->successText(), (NetworkPageMessage{"tevra.network.success.connected", {}, {}}));
  EXPECT_FALSE(s->errorText());
  EXPECT_GT(count({"iwgetid", "-r", "wlp2s0"}), 0);  // the interfaces were read again
  EXPECT_EQ(s->selectedInterface(), "enp3s0");       // and the first one is selected again
  EXPECT_EQ(s->currentSsid(), "Office");

  scheduler_.advance(Millis(2999));
  EXPECT_EQ(closed_, 0);
  scheduler_.advance(Millis(1));
  EXPECT_EQ(closed_, 1);

  // The password went into the keyfile only: no process argument, no log line holds it.
  for (const auto& argv : argvs())
    for (const auto& a : argv) EXPECT_NE(a, "p");
  // The password is a single letter, so a plain search would match almost any log line. The
  // keyfile's own form is searched for instead, and arguments are compared whole.
  EXPECT_EQ(printed().find("psk=p\n"), std::string::npos);
}

TEST_F(NetworkConfigPageStoreTest, AProfileOutOfRangeIsSavedTheListReloadsAndNoStaticAddressIsApplied) {
  auto s = started();
  // "Office" is missing from the rescan, so the profile is written but not brought up.
  runner_->respond({"nmcli", "-t", "-f", "SSID", "dev", "wifi", "list", "--rescan", "yes"},
                   FakeProcessRunner::ok("Residence-Staff\n"));
  s->onSsidTextChanged("Office");
  s->setDhcp(false);
  s->setText(Store::Field::address, "192.168.1.10");
  s->setText(Store::Field::subnetMask, "255.255.255.0");
  run(s->connectToNetwork());
  ASSERT_TRUE(s->successText());
  EXPECT_EQ(s->successText()->detail,
            "Profil WiFi enregistré. La connexion s'établira automatiquement quand le réseau sera détecté.");
  EXPECT_EQ(count(kSaved), 1);
  // The static address is meant for the connection just made. With none made, the active profile
  // is not even looked up, so another connection can't receive the address by mistake.
  EXPECT_EQ(count(kActiveByDevice), 0);
  // No connection check runs either, and the ten seconds below are well past the usual two plus
  // three.
  for (const auto& argv : argvs()) EXPECT_NE(argv[0], "curl");
  scheduler_.advance(Millis(10000));
  EXPECT_EQ(closed_, 0);  // the page stays open
}

TEST_F(NetworkConfigPageStoreTest, AStaticAddressGoesToTheActiveProfileAfterTheWifiProfileIsUp) {
  auto s = started();
  officeInRange();
  // The wired profile is listed first on purpose: the choice must go by the device, wlp2s0, and so
  // give u-office.
  runner_->respond(kActiveByDevice, FakeProcessRunner::ok("u-wired:enp3s0\nu-office:wlp2s0\n"));
  const Argv modify = {
      "nmcli",           "con",          "mod",         "u-office", "ipv4.method", "manual", "ipv4.addresses",
      "192.168.1.10/24", "ipv4.gateway", "192.168.1.1", "ipv4.dns", "9.9.9.9"};
  runner_->respond(modify, FakeProcessRunner::ok());
  runner_->respond({"nmcli", "con", "up", "u-office"}, FakeProcessRunner::ok());
  s->onSsidTextChanged("Office");
  s->setDhcp(false);
  s->setText(Store::Field::address, "192.168.1.10");
  s->setText(Store::Field::subnetMask, "255.255.255.0");
  s->setText(Store::Field::gateway, "192.168.1.1");
  s->setText(Store::Field::dns2, " 9.9.9.9 ");
  run(s->connectToNetwork());
  EXPECT_EQ(s->successText(), (NetworkPageMessage{"tevra.network.success.connected", {}, {}}));
  // The Wi-Fi profile must be up before it can be found as active. The address is then written to
  // it, and it is brought up once more so that the change takes effect.
  const int up = firstIndexOf({"nmcli", "con", "up", "id", "Office"});
  const int mod = firstIndexOf(modify);
  ASSERT_GE(up, 0);
  EXPECT_LT(up, mod);
  EXPECT_EQ(argvs()[mod + 1], (Argv{"nmcli", "con", "up", "u-office"}));
  // The profile is brought up again without being taken down first.
  for (const auto& argv : argvs()) EXPECT_FALSE(argv.size() > 2 && argv[1] == "con" && argv[2] == "down");
}

TEST_F(NetworkConfigPageStoreTest, BadInputShowsTheErrorAndChangesNothing) {
  struct Case {
    std::string ssid, address, mask;
    NetworkPageMessage error;
  };
  const std::vector<Case> cases = {
      {"Office",
       "192.168.1.10",
       "255.0.255.0",
       {"tevra.network.error.connection_failed", "Invalid subnet mask: 255.0.255.0", {}}},
      {"Office",
       "1.2.3",
       "255.255.255.0",
       {"tevra.network.error.connection_failed", "Invalid IPv4 address: 1.2.3", {}}},
      {"Office",
       "192.168.1.10",
       "",
       {"tevra.network.error.connection_failed", "Static IP requires both an address and a subnet mask", {}}},
      {"Off\nice",
       "",
       "",
       {{}, "The configuration name must not contain control characters such as line breaks or tabs.", {}}},
      {"  ", "", "", {"tevra.network.error.no_ssid_selected", {}, {}}},
      // NetworkManager refuses an SSID over 32 bytes: said before anything changes.
      {std::string(33, 'x'), "", "", {"tevra.network.error.ssid_too_long", {}, {}}},
  };
  for (const auto& c : cases) {
    // Each case gets a new store, and started() clears the shared runner, so the check for no
    // calls covers this case alone.
    auto s = started();
    s->onSsidTextChanged(c.ssid);
    s->setDhcp(c.address.empty());
    s->setText(Store::Field::address, c.address);
    s->setText(Store::Field::subnetMask, c.mask);
    run(s->connectToNetwork());
    EXPECT_FALSE(s->applying());
    ASSERT_TRUE(s->errorText()) << c.ssid << " " << c.mask;
    EXPECT_EQ(s->errorText()->key, c.error.key) << c.address << " " << c.mask;
    EXPECT_EQ(s->errorText()->detail, c.error.detail) << c.address << " " << c.mask;
    EXPECT_TRUE(runner_->calls().empty()) << c.address << " " << c.mask;
    // The directory is shared by all the cases, so a keyfile left by one would also fail those
    // after it.
    EXPECT_TRUE(fs::is_empty(resolve("/etc/NetworkManager/system-connections")));
  }
}

TEST_F(NetworkConfigPageStoreTest, DeletingAProfileRemovesItsRowOrSaysItFailed) {
  auto s = started();
  runner_->respond({"nmcli", "con", "delete", "uuid", "u-guest"}, FakeProcessRunner::ok());
  // A copy, because the deletion removes this entry from the store's list.
  const auto guest = s->savedProfiles()[1];
  run(s->deleteSavedConnection(guest));
  ASSERT_EQ(s->savedProfiles().size(), 1u);
  EXPECT_EQ(s->successText(), (NetworkPageMessage{"tevra.network.saved.deleted", {}, "Guest"}));
  // The row is dropped from the list in memory, without asking nmcli again.
  EXPECT_EQ(count(kSaved), 0);  // no reload

  // Nothing is scripted for this profile, so the command fails. The row must stay, and the error
  // names the profile.
  run(s->deleteSavedConnection(s->savedProfiles()[0]));  // nmcli refuses it
  EXPECT_EQ(s->savedProfiles().size(), 1u);
  EXPECT_EQ(s->errorText(), (NetworkPageMessage{"tevra.network.saved.delete_failed", {}, "Residence-Staff"}));
}

TEST_F(NetworkConfigPageStoreTest, AfterDisposeNothingChangesAndThePageIsNotClosed) {
  auto s = started();
  officeInRange();
  s->onSsidTextChanged("Office");
  auto apply = s->connectToNetwork();
  scheduler_.runUntilIdle();
  // The store is disposed during the two-second wait, with the commands done and the result still
  // to come.
  s->dispose();
  scheduler_.advance(Millis(10000));
  // The task still runs to its end, so whoever awaits it is not left hanging. It just no longer
  // touches the state, which is why applying() keeps its last value.
  ASSERT_TRUE(apply.isReady());
  EXPECT_TRUE(s->applying());  // the update was dropped
  EXPECT_FALSE(s->successText());
  EXPECT_EQ(closed_, 0);
}

}  // namespace
}  // namespace ulvi
