// The onboarding project's start and edit dialogs over the real store, user store and invitation use case,
// against the in-process demonstration server, signed in as horizon's administrator with "horizon" current.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/window.h>

#include "base/json/json.h"
#include "tests/support/demo/demo_faults.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/net/fake_server.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_project_store.h"
#include "tevra/presentation/features/admin/sotra/onboarding/widgets/onboarding_project_dialogs.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/sse/onboarding_project_event_bus.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/onboarding_project.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"

namespace tevra::admin::test {
namespace {

using sotra::OnboardingPhase;
using sotra::OnboardingProject;
using sotra::OnboardingProjectStore;

// Puts the real project store on top of the demonstration server and counts the requests the
// broker received, so a test can check both what was saved and how often it was asked for.
class OnboardingDialogsDemoTest : public AdminDemoTest {
 protected:
  // The base sets up the server and services first, since the following lines use them. The store
  // is fetched from the locator after the services and the bus are registered.
  void SetUp() override {
    AdminDemoTest::SetUp();
    // Removed before signing in, so the organization is loaded without a project. The start test
    // relies on this when it expects no phase at first, and the edit test puts its own project
    // back.
    server->state().onboardingProjects.erase("horizon");
    signInAdmin("horizon");
    locator.registerSingleton<ulvi::api::KarvoApiService>(apiService);
    locator.registerSingleton<ulvi::TokenStore>(tokens);
    // The locator gets the same bus the fixture keeps, so an event a test emits reaches the store.
    locator.registerSingleton<ulvi::sse::OnboardingProjectEventBus>(bus);
    sotra::registerOnboardingProjectStore(locator);
    store = locator.get<OnboardingProjectStore>();
    show(std::make_unique<Gtk::Box>());
  }

  // Path and method must match exactly. Refused requests count too, which lets a test tell a retry
  // from a first try.
  std::size_t requestsTo(const std::string& path, const std::string& method) const {
    std::size_t n = 0;
    for (const auto& r : server->brokerServer().requests()) n += r.path == path && r.method == method;
    return n;
  }
  // Empty both when the organization has no project and when its project has no phase. It reads
  // the current organization, so it needs the sign-in done by SetUp.
  std::optional<ulvicore::OnboardingPhase> organizationPhase() const {
    const auto project = fleet->currentOrganization()->onboardingProject();
    return project ? project->phase : std::nullopt;
  }
  Gtk::Widget& root() { return *window; }

  std::shared_ptr<ulvi::sse::OnboardingProjectEventBus> bus = std::make_shared<ulvi::sse::OnboardingProjectEventBus>();
  std::shared_ptr<OnboardingProjectStore> store;
};

TEST_F(OnboardingDialogsDemoTest, StartInvitesOnceSavesTheProjectAndARefusedSaveKeepsTheDialog) {
  ASSERT_EQ(fleet->currentOrganization()->organizationLabel(), "horizon");
  EXPECT_FALSE(organizationPhase());
  const auto* lead = server->state().user("admin@horizon.demo.example");
  ASSERT_TRUE(lead);

  // The first save is refused by the broker; the dialog's store call is the real one.
  int saves = 0;
  // The save is wrapped rather than replaced, so the fault goes on just before the first request
  // leaves and the invitation, sent outside this wrapper, is not refused by it.
  sotra::OnboardingDialogServices services;
  services.save = [this, &saves](OnboardingProject project) -> base::async::Task<bool> {
    // The counter is a local captured by reference, so a save must not outlive the test; the wait
    // for the dialog's result covers that.
    if (saves++ == 0)
      server->applyFault(tevra::demo::DemoFault{.kind = tevra::demo::FaultKind::serverErrors, .server = "broker"});
    auto saving = store->save(std::move(project));
    const bool saved = co_await saving;
    // Lifted after the answer has come, whether saved or refused. Earlier, the first request could
    // succeed; left on, the second click would fail too.
    server->liftFaults();
    co_return saved;
  };
  auto dialog = sotra::showInitProjectDialog(*host, "horizon", services);
  // The chips appear once the users have loaded, so the click has to wait for the one that carries
  // this user's oid.
  pumpUntil([&] { return !ui::test::findAll(root(), "initUserChip:" + lead->oid).empty(); });
  ui::test::find<Gtk::ToggleButton>(root(), "initUserChip:" + lead->oid).set_active(true);
  // Choosing the user adds the matching column of task cells. The invited address gets its own
  // column below, keyed by its lower-case form though it was typed in mixed case.
  pumpUntil([&] { return !ui::test::findAll(root(), "matrixCell:" + lead->oid + ":users").empty(); });
  ui::test::find<Gtk::Entry>(root(), "initInviteEmail").set_text("It@Horizon.demo.example");
  pumpUntil([&] { return !ui::test::findAll(root(), "matrixColumn:it@horizon.demo.example").empty(); });

  ui::test::find<Gtk::Button>(root(), "initProjectCreate").clicked();
  pumpUntil([&] { return ui::test::find<Gtk::Label>(root(), "initProjectError").get_visible(); });
  // The label is compared with the translation key itself, so this check does not depend on a
  // language.
  EXPECT_EQ(ui::test::find<Gtk::Label>(root(), "initProjectError").get_text(), "sotra.setup.init.error.save_failed");
  EXPECT_EQ(requestsTo("/user/invitation", "PUT"), 1u);
  // The result becomes ready when the dialog closes, so not ready here means the refused save left
  // it open.
  EXPECT_FALSE(dialog.isReady());

  ui::test::find<Gtk::Button>(root(), "initProjectCreate").clicked();
  pumpUntil([&] { return dialog.isReady(); });
  EXPECT_EQ(requestsTo("/user/invitation", "PUT"), 1u);  // the retry invites nobody again
  // One PUT was refused and one accepted; the server records both.
  EXPECT_EQ(requestsTo("/api/onboarding-project/horizon", "PUT"), 2u);
  EXPECT_EQ(organizationPhase(), ulvicore::OnboardingPhase::setup);  // at once, from the save's answer
  const auto stored =
      OnboardingProject::fromJson(base::json::Json::parse(server->state().onboardingProjects.at("horizon")));
  // A person with an account is saved by user id, while the one just invited has no id here and
  // stays listed by address.
  EXPECT_EQ(stored.techLeadUserIds, std::vector<std::string>{lead->oid});
  EXPECT_EQ(stored.pendingTechLeadEmails, std::vector<std::string>{"it@horizon.demo.example"});
  EXPECT_EQ(stored.taskAssignments.at(lead->oid).size(), 9u);

  // The stream's event (here handed to the bus as the core stream does) fetches the project once more.
  const auto gets = requestsTo("/api/onboarding-project/horizon", "GET");
  bus->emit({"horizon"});
  // The request is awaited before the store's fetched state, because that state may still be the
  // one from before the event. The count taken before emitting makes exactly one more GET the
  // condition.
  pumpUntil([&] { return requestsTo("/api/onboarding-project/horizon", "GET") == gets + 1; });
  pumpUntil([&] { return store->isFetched("horizon"); });
  EXPECT_EQ(organizationPhase(), ulvicore::OnboardingPhase::setup);
}

// The organization's administration record is for the maker's staff: horizon's administrator sees the settings'
// error box, and the rest of the dialog works as usual.
TEST_F(OnboardingDialogsDemoTest, EditShowsTheOrganizationSettingsOutcomeAndSavesTheNewPhase) {
  // The project starts in the Setup phase, so finding commissioning later proves the dialog
  // changed it.
  server->state().onboardingProjects["horizon"] =
      R"({"OrganizationLabel":"horizon","Phase":"Setup","TechLeadUserIds":[],"History":[]})";
  store->getOrFetch("horizon");
  // The project is dereferenced when the dialog opens, so its fetch has to end first.
  pumpUntil([&] { return store->isFetched("horizon"); });
  auto dialog = sotra::showEditOnboardingProjectDialog(*host, *store->project("horizon"));
  pumpUntil([&] { return requestsTo("/admin/entities/enriched/organizations/horizon", "GET") == 1; });
  // The settings load apart from the project. The wait needs both signs of a refusal: the error
  // box is there and the ticketing field is not.
  pumpUntil([&] {
    auto& settings = ui::test::find<Gtk::Widget>(root(), "editOrgSettings");
    return ui::test::findAll(settings, "editOdooTicketing").empty() &&
           !ui::test::findAll(root(), "editOrgSettingsError").empty();
  });
  EXPECT_NE(ui::test::find<Gtk::Label>(root(), "editOrgSettingsError").get_text().find("HTTP 403"), std::string::npos);

  dynamic_cast<Gtk::Button&>(ui::test::find<Gtk::Widget>(root(), "editProjectPhase")).clicked();
  // The menu items are keyed by the phase's translation key, so the choice does not depend on the
  // displayed language.
  ui::test::find<Gtk::Button>(root(), "editProjectPhaseItem:sotra.setup.phase.commissioning").clicked();
  pumpUntil([] { return true; });  // the choice lands on the next loop turn
  ui::test::find<Gtk::Button>(root(), "editProjectSave").clicked();
  pumpUntil([&] { return dialog.isReady(); });
  const auto stored =
      OnboardingProject::fromJson(base::json::Json::parse(server->state().onboardingProjects.at("horizon")));
  // The new phase is checked in three places: the server's stored JSON, the store's copy and the
  // organization's own project. The last two must follow the save without another fetch being
  // asked for here.
  EXPECT_EQ(stored.phase, OnboardingPhase::commissioning);
  EXPECT_EQ(store->project("horizon")->phase, OnboardingPhase::commissioning);
  EXPECT_EQ(organizationPhase(), ulvicore::OnboardingPhase::commissioning);
}

}  // namespace
}  // namespace tevra::admin::test
