// The Logging, Stores and data tree views on a real window over an overlay host, on virtual time: a line logged
// after the Logging tab opened, the Stores tab without an organization, a refresh outlived by the overlay, the
// translation report dialog, and the data tree of a two-source organization.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/expander.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/manual_scheduler.h"
#include "base/async/scheduler.h"
#include "base/json/json.h"
#include "base/rx/observable.h"
#include "base/rx/observable_map.h"
#include "base/sys/clock.h"
#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset_records.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/services/debug_overlay/debug_overlay_service.h"
#include "ulvi_common/services/debug_overlay/tabs/data_tree_view.h"
#include "ulvi_common/services/debug_overlay/tabs/syncers_tab.h"
#include "ulvi_common/utils/key_value_secret_store.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi::debug_overlay {
namespace {

using base::json::Json;

// Signed in, but no organization ever arrives.
struct AdminSession final : FleetSessionInterface {
  // Stays null unless a test sets it. The fixture stores its own user here, while the syncer card
  // test leaves it null, so user() then returns null although isLoggedIn() is true.
  std::shared_ptr<User> admin;
  bool isLoggedIn() const override { return true; }
  bool isKioskLoggedIn() const override { return false; }
  std::shared_ptr<User> user() const override { return admin; }
  std::shared_ptr<User> kioskUser() const override { return nullptr; }
  std::optional<std::string> userOrgLabel() const override { return std::nullopt; }
  bool isKioskable() const override { return false; }
  bool isKarvoAdmin() const override { return false; }
};

// Keeps nothing: a read answers nullopt even after a write to the same key, so no stored state can
// pass from one test to another.
struct MemoryStorage final : KeyValueSecretStore {
  base::async::Task<std::optional<std::string>> read(std::string) override { co_return std::nullopt; }
  base::async::Task<void> write(std::string, std::string) override { co_return; }
};

// Every label's text under `root`, "|"-separated.
std::string labelsOf(Gtk::Widget& root) {
  // Visits a widget before its children and does not look at visibility, so hidden labels count
  // too. A row with the labels "Roomsets:" and "0" becomes "Roomsets:|0|", which lets a test match
  // a caption together with the value right after it.
  std::string all;
  // A std::function because the lambda has to call itself by name.
  std::function<void(Gtk::Widget&)> walk = [&](Gtk::Widget& x) {
    if (auto* l = dynamic_cast<Gtk::Label*>(&x)) all += l->get_text() + "|";
    // forall also visits the internal children that a container adds for itself.
    if (auto* c = dynamic_cast<Gtk::Container*>(&x)) c->forall([&](Gtk::Widget& ch) { walk(ch); });
  };
  walk(root);
  return all;
}

// Calls fn on an expander before going into its children, so nested expanders are visited too,
// whether or not the outer one is unfolded.
void forEachExpander(Gtk::Widget& root, const std::function<void(Gtk::Expander&)>& fn) {
  if (auto* e = dynamic_cast<Gtk::Expander*>(&root)) fn(*e);
  if (auto* c = dynamic_cast<Gtk::Container*>(&root)) c->forall([&](Gtk::Widget& ch) { forEachExpander(ch, fn); });
}

// The overlay service is one instance for the whole process and outlives each fixture, so the
// constructor points it at this fixture's members and the destructor takes them away again.
class AdminTabsViewTest : public ::testing::Test {
 protected:
  AdminTabsViewTest() {
    window_.set_default_size(1280, 800);
    host_->setContent(std::make_unique<Gtk::Label>("below"));
    window_.add(*host_);
    window_.show_all();
    // The store gets the plain addresses of scheduler_ and locator_. Both are declared above
    // fleet_, so the fixture's own reference to the store goes before they do.
    FleetStoreServices s;
    auto session = std::make_shared<AdminSession>();
    session->admin = admin_;
    s.session = session;
    s.secureStorage = std::make_shared<MemoryStorage>();
    s.isLinuxKiosk = [] { return false; };
    s.scheduler = &scheduler_;
    s.locator = &locator_;
    fleet_ = std::make_shared<FleetStore>(std::move(s));
    // The factory captures this, so it must be replaced before the fixture is gone; the destructor
    // does that with an empty set of sources.
    service().setSources([this] {
      DebugOverlaySources src;
      src.user = [this] { return admin_; };
      src.isLoggedIn = [] { return true; };
      src.isLinuxKiosk = [] { return false; };
      // Copies the callback assigned above. Placed before that assignment, it would copy an empty
      // function.
      src.access.user = src.user;
      src.fleetCacheStats = []() -> base::async::Task<Json> { co_return Json::object(); };
      src.clearAlertCaches = []() -> base::async::Task<void> { co_return; };
      src.fleetStore = fleet_;
      src.logger = &logger_;
      src.localization = &localization_;
      return src;
    });
  }
  // The order matters: the overlay is hidden first, the turn of zero milliseconds lets the host
  // drop the closed layer, and only then are the sources emptied, while the members they refer to
  // still exist.
  ~AdminTabsViewTest() override {
    service().hideDebugOverlay();
    scheduler_.advance(base::async::Millis(0));
    service().setSources({});
  }

  static ModularDebugOverlayService& service() { return ModularDebugOverlayService::instance(); }
  // Looks the overlay up by widget name on each call, so after a reopening it gives the new
  // overlay and not a reference to the closed one. An overlay must be showing.
  Gtk::Widget& overlay() { return ui::test::find<Gtk::Widget>(*host_, "debugOverlay"); }
  // The tab button's name is "debugOverlayTab" plus the title, so "Logging" clicks
  // "debugOverlayTabLogging". The returned body belongs to the overlay now open; after hiding it,
  // call open() again instead of keeping the reference.
  Gtk::Widget& open(const char* title, const char* body) {
    service().showDebugOverlay(*host_);
    ui::test::find<Gtk::Button>(overlay(), std::string("debugOverlayTab") + title).clicked();
    return ui::test::find<Gtk::Widget>(overlay(), body);
  }
  // Without a snack bar this is the empty string, so a search for an expected text fails as a
  // normal check instead of dereferencing null.
  std::string snackText() { return host_->snackBar() ? labelsOf(*host_->snackBar()) : ""; }

  base::async::ManualScheduler scheduler_;
  // Declared right after the scheduler it refers to, so it is built before the members below and
  // destroyed after them.
  base::async::ScopedScheduler scoped_{scheduler_};
  Logger logger_{scheduler_};
  di::ServiceLocator locator_;
  // The loader answers nullopt for whatever path it is given, so no translation text comes from a
  // file. The report test relies on this for its missing key.
  KarvoLocalizationService localization_{
      {}, [](std::filesystem::path) -> base::async::Task<std::optional<std::string>> { co_return std::nullopt; }};
  std::shared_ptr<User> admin_ = std::make_shared<User>(
      User::fromJson(Json{{"username", "support"}, {"role", 5}, {"organizationLabel", "karvo"}}));
  std::shared_ptr<FleetStore> fleet_;
  ui::PanelController panel_;
  Gtk::Window window_;
  // Declared last and so destroyed first, before the window that contains it and before the panel
  // controller and scheduler it was built with.
  std::unique_ptr<ui::OverlayHost> host_ = std::make_unique<ui::OverlayHost>(panel_, scheduler_);
};

TEST_F(AdminTabsViewTest, LoggingTabShowsALineWrittenAfterItOpened) {
  auto& tab = open("Logging", "loggingTab");
  // Advancing by zero runs the work already due without moving virtual time, which lets the tab's
  // first load finish.
  scheduler_.advance(base::async::Millis(0));
  auto& viewer = ui::test::find<Gtk::Stack>(tab, "loggingViewer");
  EXPECT_EQ(viewer.get_visible_child_name(), "empty");
  EXPECT_NE(labelsOf(tab).find("Log Categories (12)"), std::string::npos) << labelsOf(tab);
  // Before any entry every category came from the load's snapshot: no badge.
  EXPECT_EQ(labelsOf(tab).find("|NEW|"), std::string::npos);

  logger_.alwaysError("written after the opening");
  scheduler_.advance(base::async::Millis(0));
  EXPECT_EQ(viewer.get_visible_child_name(), "entries");
  auto model = ui::test::find<Gtk::TreeView>(tab, "loggingEntries").get_model();
  // An assertion that stops the test, because the lines below read the first row, and an empty
  // model has none.
  ASSERT_EQ(model->children().size(), 1u);
  Glib::ustring message;
  // Column 2 holds the message. The check searches inside it, so a prefix or suffix around the
  // logged text does no harm.
  model->children().begin()->get_value(2, message);
  EXPECT_NE(message.raw().find("written after the opening"), std::string::npos);

  // There is no scheduler turn between the click and the checks, so clearing has to empty this
  // same model and bring back the empty page at once.
  ui::test::find<Gtk::Button>(tab, "loggingClearButton").clicked();
  EXPECT_EQ(model->children().size(), 0u);
  EXPECT_EQ(viewer.get_visible_child_name(), "empty");
  EXPECT_NE(snackText().find("Log buffer cleared"), std::string::npos);
  ui::test::find<Gtk::Button>(tab, "loggingExportButton").clicked();
  EXPECT_NE(snackText().find("Log export functionality not yet implemented"), std::string::npos);
}

TEST_F(AdminTabsViewTest, StoresTabWithoutOrganizationAndARefreshOutlivedByTheOverlay) {
  auto& tab = open("Stores", "storesTab");
  const auto text = labelsOf(tab);
  // Each "caption|value|" pair matches only when the value's label directly follows its caption,
  // so a right value in the wrong row fails.
  for (const char* shown :
       {"Current Organization:|None|", "Hosting API Type:|??|", "Hosting API url:|null|", "Roomsets:|0|", "SP Max:|12|",
        "SP Delay:|12ms|", "No organization selected", "No organization loaded"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in " << text;

  // No organization comes: the wait would fail after 30 s, but the overlay closes first.
  ui::test::find<Gtk::Button>(tab, "storesRefreshButton").clicked();
  // One second of waiting, then 31 more after the overlay closes, makes 32 s. That is past the 30
  // s limit, so the failure has come due when the missing snack bar is checked.
  scheduler_.advance(base::async::Millis(1000));
  service().hideDebugOverlay();
  scheduler_.advance(base::async::Millis(31000));
  EXPECT_EQ(host_->snackBar(), nullptr);
  EXPECT_EQ(host_->layerCount(), 0);

  // Open, the same failure is reported.
  auto& again = open("Stores", "storesTab");
  ui::test::find<Gtk::Button>(again, "storesRefreshButton").clicked();
  scheduler_.advance(base::async::Millis(31000));
  // Only the fixed start of the message is compared, since the reason follows it.
  EXPECT_NE(snackText().find("Error refreshing stores: "), std::string::npos) << snackText();
}

TEST_F(AdminTabsViewTest, TranslationReportListsAMissingKeyAndEmptiesAfterPrinting) {
  auto& tab = open("Stores", "storesTab");
  auto& report = ui::test::find<Gtk::Button>(tab, "storesTranslationReportButton");
  // With nothing collected yet, the button answers with a snack bar and opens no dialog.
  report.clicked();
  EXPECT_EQ(host_->dialogCount(), 0);
  EXPECT_NE(snackText().find("Aucune clé de traduction manquante"), std::string::npos);

  (void)localization_.get("stores.missing_key", "en", SourceLocation::current("ulvi_common/stores.cpp", 7));
  report.clicked();
  // Must hold before dialogFrame(0) is dereferenced on the next line.
  ASSERT_EQ(host_->dialogCount(), 1);
  auto& dialog = *host_->dialogFrame(0);
  const auto text = labelsOf(dialog);
  EXPECT_NE(text.find("🚨 Rapport des clés manquantes (1)|"), std::string::npos) << text;
  EXPECT_NE(text.find("❌ \"stores.missing_key\"|"), std::string::npos);
  EXPECT_NE(text.find("stores.cpp"), std::string::npos);
  ui::test::find<Gtk::Button>(dialog, "translationReportPrint").clicked();
  // Virtual time for the dialog to close before the dialogs are counted.
  scheduler_.advance(base::async::Millis(400));
  EXPECT_EQ(host_->dialogCount(), 0);
  EXPECT_NE(snackText().find("Rapport affiché dans la console et collecteur réinitialisé"), std::string::npos);
  // Printing also emptied the collector, so the third click behaves like the first and opens no
  // dialog.
  EXPECT_EQ(localization_.getMissingKeysStats().totalMissing, 0u);
  report.clicked();
  EXPECT_EQ(host_->dialogCount(), 0);
}

TEST_F(AdminTabsViewTest, DataTreeCountsEachSourcesRoomsetsAndReferences) {
  const std::string a = "http://127.0.0.1:1001", b = "http://127.0.0.1:1002";
  // The override is static state shared by the whole process, so it has to be undone before
  // another test runs. The records below use the logistic and broker addresses; none uses the
  // openapi one.
  SourceKeys::setOverride(SourceKeys{.openapi = "http://127.0.0.1:1000", .broker = b, .logistic = a});
  // A destructor undoes the override on whichever way the test leaves, an early return included.
  struct Restore {
    ~Restore() { SourceKeys::setOverride(std::nullopt); }
  } restore;
  ObservableOrganization org;
  org.setOrganizationLabel("tilleuls");
  // Adds one record that has data under a single source. The oid is set both on the record and in
  // the source's data; the label may be absent, as for "west".
  auto roomset = [&](const std::string& source, const std::string& oid, std::optional<std::string> label) {
    auto rs = std::make_shared<ObservableRoomset>();
    rs->setOid(oid);
    rs->SourceDTO_Roomset().set(source, ulvicore::Roomset{.label = label, .oid = oid});
    org.dtoRoomsets().push_back(rs);
  };
  roomset(a, "east", "Aile Est");
  roomset(a, "west", std::nullopt);
  roomset(b, "north", "Nord");
  // "ghost" is referenced by the first source but has no record: a ref, not a roomset.
  org.SourceDTO_RoomsetRefs().set(a, {"east", "west", "ghost"});
  org.SourceDTO_RoomsetRefs().set(b, {"north"});

  Gtk::Box holder;
  holder.pack_start(*makeDataTreeView(org));
  const auto text = labelsOf(holder);
  EXPECT_NE(text.find("🏢 tilleuls|"), std::string::npos) << text;
  // The first source has two records, "east" and "west", but three refs because of "ghost". The
  // total of 3 counts the records of both sources, 2 + 1, which is why the second source shows the
  // same total beside its single roomset.
  EXPECT_NE(text.find("🌐 " + a + "|2 roomsets (refs: 3, total: 3)|"), std::string::npos) << text;
  EXPECT_NE(text.find("🌐 " + b + "|1 roomsets (refs: 1, total: 3)|"), std::string::npos) << text;
  EXPECT_NE(text.find("• Raw refs: east, west, ghost|"), std::string::npos);
  // Refs are added up over the sources, 3 + 1, so "ghost" counts here.
  EXPECT_NE(text.find("• Total refs across all sources: 4|"), std::string::npos);
  EXPECT_NE(text.find("🏥 Aile Est|0 rooms (source: " + a + ")|"), std::string::npos);
  EXPECT_NE(text.find("🏥 west|"), std::string::npos);  // no label: its oid
  EXPECT_NE(text.find("Aucune room trouvée pour cette source"), std::string::npos);
  int expanders = 0;
  forEachExpander(holder, [&](Gtk::Expander& e) {
    ++expanders;
    EXPECT_FALSE(e.get_expanded());
  });
  // One for the organization, two for the sources and three for the roomsets, 6 in all and all
  // folded at first. "ghost" has no record and adds none.
  EXPECT_EQ(expanders, 1 + 2 + 3);
}

// The card test finds both values again: the address in the card's title and the type in its
// "Type" row.
syncer::ULVIAPI brokerApi() {
  syncer::ULVIAPI api;
  api.url = "http://127.0.0.1:4100";
  api.type = syncer::ULVIAPIType::Broker;
  return api;
}

// Sets just the scheduler and the session; the other fields keep their defaults.
syncer::SyncerEnvironment environmentOn(base::async::Scheduler& scheduler,
                                        std::shared_ptr<FleetSessionInterface> session) {
  syncer::SyncerEnvironment env;
  env.scheduler = &scheduler;
  env.session = std::move(session);
  return env;
}

// Adds only kind() to the base syncer, and the card's title begins with that kind's name.
struct PollingSyncer final : syncer::KarvoDataSyncer {
  PollingSyncer(base::async::Scheduler& scheduler, std::shared_ptr<FleetSessionInterface> session)
      : KarvoDataSyncer(brokerApi(), true, false, nullptr, environmentOn(scheduler, std::move(session))) {}
  syncer::SyncerKind kind() const override { return syncer::SyncerKind::UlvicoreSPFleet; }
};

TEST_F(AdminTabsViewTest, SyncerCardFollowsItsSyncerOnTheOneSecondClockWithoutBeingRebuilt) {
  // Two times are at work here: the fake clock says what time it is, and the scheduler decides
  // when timers fire. tick() has to move both.
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock{clock};
  auto syncer = std::make_shared<PollingSyncer>(scheduler_, std::make_shared<AdminSession>());
  Gtk::Box holder;
  holder.pack_start(*makeSyncerCard(syncer));
  // shown() starts from the holder's own visible flag, so without this call it would return an
  // empty string for every row.
  holder.show_all();
  auto tick = [&](int seconds) {
    for (int i = 0; i < seconds; ++i) {
      // The clock moves before the scheduler, so a refresh that fires in this step already reads
      // the new second. Going one second at a time gives the card its refreshes one by one, as in
      // real use.
      clock.advance(std::chrono::seconds(1));
      scheduler_.advance(base::async::Millis(1000));
    }
  };
  // Returns an empty string both for a row that is hidden and for one that does not exist. If
  // several rows match, the last one visited wins.
  auto shown = [&](const std::string& label) {
    // The value beside a shown "label:".
    std::string value;
    std::function<void(Gtk::Widget&, bool)> walk = [&](Gtk::Widget& x, bool visible) {
      // get_visible() tells only about the widget itself, so the parent's state is passed down; a
      // row inside a hidden box counts as hidden.
      visible = visible && x.get_visible();
      if (auto* box = dynamic_cast<Gtk::Box*>(&x)) {
        auto children = box->get_children();
        // A row is a box with exactly two children, caption and value. For "SP Position" the
        // caption is "SP Position:" and the result is "0/12".
        if (visible && children.size() == 2)
          if (auto* l = dynamic_cast<Gtk::Label*>(children[0]); l && l->get_text() == label + ":")
            if (auto* v = dynamic_cast<Gtk::Label*>(children[1])) value = v->get_text();
      }
      if (auto* c = dynamic_cast<Gtk::Container*>(&x)) c->forall([&](Gtk::Widget& ch) { walk(ch, visible); });
    };
    walk(holder, true);
    return value;
  };
  // Short polling on: active from the start.
  EXPECT_NE(labelsOf(holder).find("UlvicoreSPFleet (http://127.0.0.1:4100)|Active|"), std::string::npos)
      << labelsOf(holder);
  EXPECT_EQ(shown("Type"), "Broker");
  EXPECT_EQ(shown("SP Position"), "0/12");
  EXPECT_EQ(shown("SP Dernier"), "");  // never polled
  EXPECT_EQ(shown("Last sync"), "");   // never initialised
  // The address is kept to compare at the end: a rebuilt card would have another title label.
  auto* title = &ui::test::find<Gtk::Label>(holder, "syncerTitle");

  syncer->setSp_position(3);
  syncer->setSp_last(clock.now() - std::chrono::seconds(5));
  syncer->markAsInitialized();
  // No tick has passed since the setters ran, so the card must follow them at once and not only on
  // its one-second refresh.
  EXPECT_EQ(shown("SP Position"), "3/12");
  EXPECT_EQ(shown("SP Dernier"), "5s");
  EXPECT_EQ(shown("Next sync"), "Dans 60s");
  EXPECT_EQ(shown("Initialized"), "true");
  tick(10);
  // The poll was set 5 s before the start, so 10 ticks make it 15 s old, and the 60 s countdown is
  // down to 50.
  EXPECT_EQ(shown("SP Depuis"), "15s");
  EXPECT_EQ(shown("Last sync"), "10s");
  EXPECT_EQ(shown("Next sync"), "Dans 50s");
  tick(60);
  // Now 70 s have passed since initialisation. The poll is 75 s old and shows as whole minutes,
  // "1m". The sync that was due at 60 s is behind, so the countdown has begun again with a longer
  // wait.
  EXPECT_EQ(shown("SP Dernier"), "1m");
  EXPECT_EQ(shown("Next sync"), "Dans 59m");
  EXPECT_EQ(&ui::test::find<Gtk::Label>(holder, "syncerTitle"), title);  // the same card throughout
  // Done while the fake clock and the scheduler still exist.
  syncer->dispose();
}

}  // namespace
}  // namespace ulvi::debug_overlay
