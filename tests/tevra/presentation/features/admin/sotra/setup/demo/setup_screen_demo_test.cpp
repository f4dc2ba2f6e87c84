// The Sotra setup screen over the real stores against the in-process demonstration server: horizon's checklist
// with the demonstration's counts, the strategy picker, a refused go-live and then a live dashboard whose stale
// card delivers again; tilleuls's live dashboard with its tickets; the picker's layout at 900 and 899 px; the
// prerequisites' copy-all.
#include <atkmm/object.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/container.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <functional>
#include <set>
#include <sstream>

#include "base/json/json.h"
#include "tests/support/demo/demo_faults.h"
#include "tests/support/demo/demo_network.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/net/fake_server.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_project.h"
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_project_store.h"
#include "tevra/presentation/features/admin/sotra/overview/widgets/network_prerequisites_panel.h"
#include "tevra/presentation/features/admin/sotra/setup/setup_panels.h"
#include "tevra/presentation/features/admin/sotra/setup/sotra_setup_screen.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/store/customization/wifi_configuration_store.h"
#include "ulvi_common/domain/usecase/customization/customization_use_case_registration.h"
#include "ulvi_common/presentation/ui/clipboard.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::test {
namespace {

using sotra::OnboardingPhase;
using sotra::OnboardingProject;

// The widgets under `w` whose key starts with `prefix`.
void collect(Gtk::Widget& w, const std::string& prefix, std::vector<Gtk::Widget*>& out) {
  // rfind with position 0 can match at the very start only, which makes this a prefix test. The
  // widget passed in is tested too, not just what lies below it.
  if (w.get_name().rfind(prefix, 0) == 0) out.push_back(&w);
  // forall, unlike foreach, also visits the children a container counts as internal, so composite
  // widgets are searched as well. Parents land in `out` before their children.
  if (auto* c = dynamic_cast<Gtk::Container*>(&w)) c->forall([&](Gtk::Widget& child) { collect(child, prefix, out); });
}

// Drives the whole screen through widget keys. Each helper looks its widget up afresh, so a row
// that the screen rebuilds between two steps leaves no stale pointer in a test.
class SetupScreenDemoTest : public AdminDemoTest {
 protected:
  // `beforeShow` runs once signed in, before the screen's first read.
  void open(const std::string& organization, const std::function<void()>& beforeShow = {}) {
    signInAdmin(organization);
    // Signing in has returned by now, so a fault set here meets the screen's own reads and not the
    // sign-in.
    if (beforeShow) beforeShow();
    // The services, use cases and stores all go into the locator before the screen is built from
    // it below.
    locator.registerSingleton<ulvi::api::KarvoApiService>(apiService);
    locator.registerSingleton<ulvi::TokenStore>(tokens);
    ulvi::usecase::registerCustomizationUseCases(locator);
    ulvi::registerCustomizationStore(locator);
    ulvi::registerWifiConfigurationStore(locator);
    sotra::registerOnboardingProjectStore(locator);
    sotra::setup::SetupScreenOptions o;
    o.scheduler = &scheduler_;
    o.frame = false;
    show(sotra::setup::makeSotraSetupScreen(locator, o));
  }
  Gtk::Widget& root() { return *window; }
  // findAll gives an empty list for a missing key, which makes this usable as a polling condition
  // while the screen is still loading.
  bool has(const std::string& key) { return !ui::test::findAll(root(), key).empty(); }
  // Expects the label to be on screen. The waits below put has() before it in the same condition,
  // and && keeps this lookup from running too early.
  std::string value(const std::string& code) {
    return ui::test::find<Gtk::Label>(root(), "setupRowValue:" + code).get_text();
  }
  // Counts only the nine codes listed here, each has() adding 0 or 1. A row with a new code stays
  // uncounted until it is added to the list.
  std::size_t rows() {
    std::size_t n = 0;
    for (const char* code : {"users", "care_units", "connectivity_strategy", "wifi_configurations", "configured",
                             "labelled", "oriented", "production_validated", "notification_channels"})
      n += has(std::string("setupRow:") + code);
    return n;
  }
  // clicked() emits the signal from code without asking whether a user could press the button, so
  // the wait for a sensitive widget is what keeps the click realistic. It also lets dialogs and
  // pickers appear between two presses.
  void press(const std::string& key) {
    pumpUntil([&] { return has(key) && ui::test::find<Gtk::Widget>(root(), key).get_sensitive(); });
    ui::test::find<Gtk::Button>(root(), key).clicked();
  }
  // Reads what the server holds rather than the client's store, which proves that a save arrived.
  // at() throws when the organization has no project.
  OnboardingProject held(const std::string& organization) {
    return OnboardingProject::fromJson(base::json::Json::parse(server->state().onboardingProjects.at(organization)));
  }
  // Lets the stores' loads end before the test does.
  void quiet() {
    // Three flags are needed because the customization store reports the load of its list and the
    // load of its statuses separately.
    pumpUntil([this] {
      return !locator.get<ulvi::WifiConfigurationStore>()->isLoading() &&
             !locator.get<ulvi::CustomizationStore>()->isLoading() &&
             !locator.get<ulvi::CustomizationStore>()->isLoadingStatuses();
    });
  }
};

TEST_F(SetupScreenDemoTest, HorizonGoesFromItsChecklistToTheLiveDashboard) {
  open("horizon");
  // Waits for the final text, not just for a row: the figures come from several asynchronous
  // loads, and the checks that follow read them without waiting again.
  pumpUntil([&] { return has("setupRow:users") && value("configured") == "24/30"; });
  EXPECT_EQ(value("users"), "6");
  EXPECT_EQ(value("care_units"), "3");
  EXPECT_EQ(value("connectivity_strategy"), "sotra.setup.connectivity.wifi");  // texts are keys here
  EXPECT_EQ(rows(), 8u);  // no production row for the organization's own administrator
  // The lead holds users, the invited installer labelled; nobody holds production validation.
  EXPECT_TRUE(has("setupRowAssignees:users"));
  EXPECT_TRUE(has("setupRowAssignees:labelled"));
  // Pending assignments are keyed by e-mail address, as an invited person is not listed by user id
  // there.
  EXPECT_EQ(held("horizon").pendingTaskAssignments.count("installateur@horizon.demo.example"), 1u);

  // The strategy picker: Ethernet is saved and the Wi-Fi row goes.
  press("setupRow:connectivity_strategy");
  press("strategyCard:ethernet");
  pumpUntil([&] {
    return has("setupRowValue:connectivity_strategy") &&
           value("connectivity_strategy") == "sotra.setup.connectivity.ethernet";
  });
  // The row's new text shows the client side; this shows that the server stored the same choice.
  EXPECT_EQ(held("horizon").connectivityStrategy, sotra::ConnectivityStrategy::ethernet);
  // Eight rows less the Wi-Fi one.
  EXPECT_EQ(rows(), 7u);

  // A refused go-live: the error toast, and the checklist stays.
  server->applyFault(tevra::demo::DemoFault{.kind = tevra::demo::FaultKind::serverErrors, .server = "broker"});
  press("setupGoLive");
  press("confirmButton");
  // The toast marks the end of the refused attempt. Checking the checklist and the phase before it
  // would pass without proving anything.
  pumpUntil([&] { return host->toastCount() > 0; });
  EXPECT_TRUE(has("setupChecklist"));
  EXPECT_EQ(held("horizon").phase, OnboardingPhase::setup);
  // The fault has to go before the second attempt, which would otherwise be refused like the
  // first.
  server->liftFaults();

  press("setupGoLive");
  press("confirmButton");
  pumpUntil([&] { return has("liveDashboard"); });
  EXPECT_EQ(held("horizon").phase, OnboardingPhase::live);
  EXPECT_FALSE(has("setupChecklist"));

  // The outdated configuration: its card and the pulse chip follow the server's statuses.
  tevra::demo::DemoCustomization* demo = nullptr;
  // Keeps a pointer to the server's own entry, hence the loop by reference: the edits made through
  // it further down must reach the server, and a copy would not.
  for (auto& c : server->network().customizations)
    if (c.organizationLabel == "horizon" && c.name == "Demo-horizon") demo = &c;
  // Fatal, since the next line dereferences the pointer.
  ASSERT_TRUE(demo);
  const std::string card = "dashStale:" + demo->oid;
  pumpUntil([&] { return has(card); });
  // The accessible name joins the text key and the count, here 3, which must agree with the number
  // of room chips in the card and with the rooms sent by the redeploy.
  EXPECT_EQ(ui::test::find<Gtk::Widget>(root(), "dashPulse:stale").get_accessible()->get_name(),
            "sotra.dashboard.pulse.stale 3");
  EXPECT_EQ(ui::test::findAll(root(), "dashStaleChip").size(), 3u);

  press("dashStaleRedeploy:" + demo->oid);
  pumpUntil([&] { return !server->brokerServer().requestsTo("/customization/request").empty(); });
  // back() is the latest request to this path, the one the press has just caused.
  const auto sent = base::json::Json::parse(server->brokerServer().requestsTo("/customization/request").back().body);
  EXPECT_EQ(sent["roomId"].size(), 3u);
  // Once the rooms run the current version, the reloaded statuses have no card left.
  pumpUntil([&] { return demo->requests.size() > 0 && !demo->requests.back().roomIds.empty(); });
  // Only the deliveries belonging to the newest request are changed. Giving them the
  // configuration's own hash is what stops their rooms from counting as outdated.
  for (auto& impl : demo->implementations)
    if (impl.requestId == demo->requests.back().id) {
      impl.status = 3;
      impl.hash = demo->hash;
      impl.settles = false;
      impl.changedAt = impl.createdAt + 1;
    }
  // Lets any load already running finish, so that the one started next is sure to read the edited
  // deliveries.
  quiet();
  // The task is kept in a variable and polled until it is ready, so it is not dropped halfway.
  auto reloading = locator.get<ulvi::CustomizationStore>()->loadCustomizationStatuses();
  pumpUntil([&] { return reloading.isReady(); });
  pumpUntil([&] { return !has(card) && !has("dashPulse:stale"); });
  quiet();
}

// No project on the server (204): the not-started view, without the start button for the customer's own
// administrator.
// A broker refusing the first read of the project: the screen says so and keeps the writes off; once the broker
// answers again, "Retry" reads the project and the writes come back.
TEST_F(SetupScreenDemoTest, AFailedReadOfTheProjectIsShownAndRetried) {
  // The fault is in place before the screen is shown, which makes the very first read of the
  // project fail.
  open("horizon", [&] {
    server->applyFault(tevra::demo::DemoFault{.kind = tevra::demo::FaultKind::serverErrors, .server = "broker"});
  });
  // Both are awaited together: go-live is still drawn after a failed read, only insensitive.
  pumpUntil([&] { return has("setupReadFailed") && has("setupGoLive"); });
  EXPECT_EQ(ui::test::find<Gtk::Label>(root(), "setupReadFailedText").get_text(), ui::tr("sotra.setup.read_failed"));
  EXPECT_FALSE(ui::test::find<Gtk::Widget>(root(), "setupGoLive").get_sensitive());
  server->liftFaults();
  press("setupReadRetry");
  pumpUntil([&] { return !has("setupReadFailed") && has("setupGoLive"); });
  EXPECT_TRUE(ui::test::find<Gtk::Widget>(root(), "setupGoLive").get_sensitive());
  quiet();
}

TEST_F(SetupScreenDemoTest, WithoutAProjectTheCustomersAdministratorHasNothingToStart) {
  // Removed before the screen opens, so its first read already finds nothing.
  server->state().onboardingProjects.erase("horizon");
  open("horizon");
  pumpUntil([&] { return has("setupNotStarted"); });
  // The absences are checked after the not-started view has appeared; on a screen still loading
  // they would hold trivially.
  EXPECT_FALSE(has("setupInitProject"));
  EXPECT_FALSE(has("setupChecklist"));
  quiet();
}

TEST_F(SetupScreenDemoTest, TilleulsShowsItsLiveDashboardWithItsOpenTickets) {
  open("tilleuls");
  pumpUntil([&] { return has("liveDashboard") && has("dashPulse:tickets"); });
  // The chip can be there before the tickets have been read, so a second wait follows for the text
  // with the count.
  pumpUntil([&] {
    return ui::test::find<Gtk::Widget>(root(), "dashPulse:tickets").get_accessible()->get_name() ==
           "sotra.dashboard.pulse.tickets 2";
  });
  std::vector<Gtk::Widget*> lines;
  // The colon in the prefix matters: collect starts at "dashTickets" itself, which "dashTicket"
  // alone would match and count as a third line.
  collect(ui::test::find<Gtk::Widget>(root(), "dashTickets"), "dashTicket:", lines);
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_FALSE(has("setupGoLive"));
  quiet();
}

TEST_F(SetupScreenDemoTest, StrategyCardsStandSideBySideFrom900Pixels) {
  signInAdmin("horizon");
  // An empty box is enough, as the picker is shown on the overlay host and needs no setup screen
  // behind it.
  show(std::make_unique<Gtk::Box>(), 900, 800);
  auto picker = sotra::setup::showConnectivityStrategyPicker(*host, sotra::ConnectivityStrategy::wifi, {});
  pumpUntil([&] { return has("strategyCards"); });
  // Looked up at each call, so the orientation read is that of the box currently on screen.
  auto cards = [&] { return dynamic_cast<Gtk::Box*>(&ui::test::find<Gtk::Widget>(root(), "strategyCards")); };
  EXPECT_EQ(cards()->get_orientation(), Gtk::ORIENTATION_HORIZONTAL);
  EXPECT_TRUE(ui::test::find<Gtk::Widget>(root(), "strategyCard:wifi").get_style_context()->has_class("chosen"));
  // One pixel below the limit stacks the cards, and going back to 900 shows that the change works
  // in both directions.
  resize(899, 800);
  pumpUntil([&] { return cards()->get_orientation() == Gtk::ORIENTATION_VERTICAL; });
  resize(900, 800);
  pumpUntil([&] { return cards()->get_orientation() == Gtk::ORIENTATION_HORIZONTAL; });
  ui::test::find<Gtk::Button>(root(), "strategyPickerClose").clicked();
  // Closing the picker is what completes its task.
  pumpUntil([&] { return picker.isReady(); });
}

// Keeps each text in order, so a test can check how often something was copied as well as what.
struct RecordingClipboard : ui::Clipboard {
  std::vector<std::string> texts;
  void setText(const std::string& text) override { texts.push_back(text); }
};

TEST_F(SetupScreenDemoTest, CopyAllPutsEachMacAddressOnceOnTheClipboard) {
  signInAdmin("horizon");
  show(std::make_unique<Gtk::Box>());
  RecordingClipboard clipboard;
  auto* previous = ui::Clipboard::setCurrent(&clipboard);
  auto panel = sotra::network::showNetworkPrerequisites(*host);
  pumpUntil([&] { return has("networkPrereqsPanel"); });
  // A set, because the panel may show one address in several places.
  std::set<std::string> shown;
  for (auto* w : ui::test::findAll(root(), "networkPrereqsMac")) shown.insert(w->get_accessible()->get_name());
  // Without this, an empty panel and an empty copy would compare as equal.
  ASSERT_FALSE(shown.empty());
  ui::test::find<Gtk::Button>(root(), "networkPrereqsCopyAll").clicked();
  ASSERT_EQ(clipboard.texts.size(), 1u);
  std::vector<std::string> copied;
  std::istringstream lines(clipboard.texts[0]);
  for (std::string line; std::getline(lines, line);) copied.push_back(line);
  EXPECT_EQ(std::set<std::string>(copied.begin(), copied.end()), shown);
  // The set comparison hides repeats: with A and B shown, a copy of A, B, A gives the same set but
  // 3 lines against 2.
  EXPECT_EQ(copied.size(), shown.size());  // each address once
  ui::test::find<Gtk::Button>(root(), "networkPrereqsServer").clicked();
  // Had the button copied nothing, back() would still be the address list, which does not start
  // with "http".
  EXPECT_EQ(clipboard.texts.back().rfind("http", 0), 0u);
  ui::Clipboard::setCurrent(previous);
  ui::test::find<Gtk::Button>(root(), "networkPrereqsClose").clicked();
  pumpUntil([&] { return panel.isReady(); });
}

}  // namespace
}  // namespace tevra::admin::test
