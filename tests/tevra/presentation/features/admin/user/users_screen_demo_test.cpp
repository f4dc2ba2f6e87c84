// The users screen over the demonstration server: the administrator of "tilleuls" sees the organization's people
// without the kiosk account, finds the nurses by a search in capitals, deletes "medecin" through its
// confirmation (gone on the server and from the list), and invites "nouvelle@…" as Admin with two care units
// (what the server holds, and the pending invitations listing it). The layouts by width, and the same invitation
// and deletion as the administrator of "beaulieu" on the open API.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/container.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <stdexcept>

#include "tests/support/demo/demo_server.h"
#include "tests/support/demo/demo_state.h"
#include "tests/support/net/fake_server.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/admin/user/flexible_input_text_field.h"
#include "tevra/presentation/features/admin/user/store/user_invite_dialog_store.h"
#include "tevra/presentation/features/admin/user/store/users_screen_store.h"
#include "tevra/presentation/features/admin/user/view/users_screen.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/sp/user/sp_user.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/ulviuser/ulvi_user_store.h"
#include "ulvi_common/domain/usecase/user/invitation_use_cases.h"
#include "ulvi_common/domain/usecase/user/user_use_cases.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::test {
namespace {

class UsersScreenDemoTest : public AdminDemoTest {
 protected:
  void wire() {
    // The session's token on the logistic instance too, where core accounts are deleted (the app signs in there).
    if (auto jwt = tokens->getUserJWT(server->brokerUrl())) tokens->setUserJWT(server->logisticUrl(), *jwt);
    auto servers = [this] {
      ulvi::usecase::AccountServers s;
      s.editionActive = true;
      s.brokerEnabled = true;
      s.broker = apiService->broker();
      s.logistic = apiService->logistic();
      s.openapi = apiService->openapi();
      s.brokerUrl = server->brokerUrl();
      s.logisticUrl = server->logisticUrl();
      s.openapiUrl = server->openapiUrl();
      return s;
    };
    locator.registerSingleton<ulvi::usecase::DeleteUserUseCase>(
        std::make_shared<ulvi::usecase::DeleteUserUseCase>(fleet, users, servers));
    locator.registerSingleton<ulvi::usecase::SendInvitationUsecase>(
        std::make_shared<ulvi::usecase::SendInvitationUsecase>(fleet, servers));
    user::registerUsersScreenStore(locator);
    // The users store asks every server of the session for the invitations (on opening, after a resend).
    locator.registerSingleton<ulvi::api::KarvoApiService>(apiService);
  }
  void open(int width = 1280, int height = 800) {
    user::UsersScreenOptions o;
    o.scheduler = &scheduler_;
    // The session here is no login store: the administrator may grant every care unit, as the app decides.
    o.inviteStore = [this] {
      auto services = user::userInviteDialogServices(locator);
      services.mayGrantEveryCareUnit = [] { return true; };
      return std::make_shared<user::UserInviteDialogStore>(std::move(services));
    };
    show(user::makeUsersScreen(locator, o), width, height);
    settle();
  }
  void settle() {
    for (int i = 0; i < 3; ++i) {
      scheduler_.runUntilIdle();
      ui::test::flush();
    }
  }
  Gtk::Widget& page() { return *host->content(); }

  // The e-mails the list shows, in its order (rows or cards).
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    auto& list = ui::test::find<Gtk::Container>(page(), "usersList");
    for (auto* item : list.get_children()) {
      // Rows carry their user as a key, cards as their name.
      const std::string name = ui::keyOf(*item).empty() ? std::string(item->get_name()) : ui::keyOf(*item);
      for (const std::string prefix : {"user_row_", "user_card_"})
        if (item->get_mapped() && name.rfind(prefix, 0) == 0) out.push_back(name.substr(prefix.size()));
    }
    return out;
  }
  Gtk::Widget* itemOf(const std::string& email) {
    for (const char* prefix : {"user_row_", "user_card_"}) {
      auto all = ui::test::findAll(page(), prefix + email);
      if (!all.empty() && all.front()->get_mapped()) return all.front();
    }
    return nullptr;
  }
  template <class T>
  T& newest(const std::string& key) {
    auto all = ui::test::findAll(*host, key);
    if (all.empty()) throw std::runtime_error("no " + key);
    return *static_cast<T*>(all.back());
  }
  bool held(const std::string& email) { return server->state().user(email) != nullptr; }
  const tevra::demo::DemoInvitation* invitation(const std::string& email) {
    for (const auto& i : server->state().invitations)
      if (i.email == email && !i.usedAt) return &i;
    return nullptr;
  }
  std::string unitOid(const std::string& organization, const std::string& label) {
    for (const auto* rs : server->state().roomsetsOf(organization))
      if (rs->label == label) return rs->oid;
    return {};
  }

  void deleteThroughDialog(const std::string& email) {
    auto* item = itemOf(email);
    ASSERT_TRUE(item) << email;
    ui::test::find<Gtk::Button>(*item, "userDeleteButton").clicked();
    pumpUntil([&] { return host->dialogCount() == 1; });
    settle();
    newest<Gtk::Button>("user_delete_confirm_button").clicked();
    pumpUntil([&] { return host->dialogCount() == 0; });
    settle();
  }

  // Invites `email` as Admin, without the care unit `dropped`.
  void invite(const std::string& email, const std::string& dropped) {
    ui::test::findAll(page(), "users_invite_button").back()->activate();
    pumpUntil([&] { return host->dialogCount() == 1; });
    settle();
    auto& send = newest<Gtk::Button>("user_invite_dialog_invite_button");
    EXPECT_FALSE(send.get_sensitive());
    auto& field = user::fieldEntry(newest<Gtk::Widget>("user_invite_dialog_email_field"));
    field.set_text("not an address");
    settle();
    EXPECT_FALSE(send.get_sensitive());
    field.set_text(email);
    settle();
    EXPECT_TRUE(send.get_sensitive());
    newest<Gtk::RadioButton>("user_invite_dialog_role:Admin").set_active(true);
    settle();
    // Every offered care unit starts chosen: the dropped one's chip is closed.
    bool removed = false;
    for (int n = 0; !removed; ++n) {
      auto chips = ui::test::findAll(*host, "user_invite_dialog_care_unitsChipRemove:" + std::to_string(n));
      if (chips.empty()) break;
      if (chips.back()->get_accessible()->get_name().find(dropped) == std::string::npos) continue;
      static_cast<Gtk::Button*>(chips.back())->clicked();
      removed = true;
    }
    ASSERT_TRUE(removed) << dropped;
    settle();
    send.clicked();
    pumpUntil([&] { return invitation(email) != nullptr; });
    // The dialog refreshes the invitations half a second later, then closes.
    pumpUntil([&] {
      scheduler_.advance(base::async::Millis{100});
      return host->dialogCount() == 0;
    });
    settle();
  }
};

TEST_F(UsersScreenDemoTest, ListsSearchesDeletesAndInvitesOnTheCore) {
  signInAdmin();
  wire();
  open();
  auto shown = listed();
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"admin@tilleuls.demo.example", "infirmier@tilleuls.demo.example",
                                             "infirmiere@tilleuls.demo.example", "medadmin@tilleuls.demo.example",
                                             "medecin@tilleuls.demo.example"}));
  auto& search = ui::test::find<Gtk::Entry>(page(), "usersSearchField");
  search.set_text("INFIRM");
  settle();
  shown = listed();
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"infirmier@tilleuls.demo.example", "infirmiere@tilleuls.demo.example"}));
  search.set_text("nobody");
  settle();
  EXPECT_TRUE(ui::test::find<Gtk::Widget>(page(), "EmptyUsersBody").get_mapped());
  EXPECT_FALSE(ui::test::find<Gtk::Widget>(page(), "PendingInvitationsSection").get_mapped());
  search.set_text("");
  settle();

  deleteThroughDialog("medecin@tilleuls.demo.example");
  pumpUntil([&] { return !held("medecin@tilleuls.demo.example"); });
  pumpUntil([&] { return !itemOf("medecin@tilleuls.demo.example"); });
  EXPECT_TRUE(itemOf("infirmier@tilleuls.demo.example"));

  invite("nouvelle@tilleuls.demo.example", "Unité Iris");
  const auto* made = invitation("nouvelle@tilleuls.demo.example");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->role, 4);
  EXPECT_EQ(made->roomsetOids,
            (std::vector<std::string>{unitOid("tilleuls", "Aile Nord"), unitOid("tilleuls", "Aile Sud")}));
  // The user store's invitation refresh needs the API service, which stays out of this locator: the syncer's next
  // full sync brings the invitation, and the section lists it.
  auto sync = userSync->performFullSync();
  pumpUntil([&] { return sync.isReady(); });
  pumpUntil([&] {
    settle();
    return !ui::test::findAll(page(), "pending_invitation_nouvelle@tilleuls.demo.example").empty();
  });
}

TEST_F(UsersScreenDemoTest, TheLayoutsByWidth) {
  signInAdmin();
  wire();
  open();
  const std::string nurse = "infirmier@tilleuls.demo.example";
  auto labelled = [&] { return !ui::test::find<Gtk::Button>(*itemOf(nurse), "userDeleteButton").get_label().empty(); };
  EXPECT_TRUE(labelled());
  resize(1199, 800);
  settle();
  ASSERT_TRUE(itemOf(nurse));
  EXPECT_EQ(ui::keyOf(*itemOf(nurse)), "user_row_" + nurse);
  EXPECT_FALSE(labelled());
  resize(600, 800);
  settle();
  EXPECT_EQ(ui::keyOf(*itemOf(nurse)), "user_row_" + nurse);
  resize(599, 800);
  settle();
  ASSERT_TRUE(itemOf(nurse));
  EXPECT_EQ(itemOf(nurse)->get_name(), "user_card_" + nurse);
  resize(1200, 800);
  settle();
  EXPECT_TRUE(labelled());
}

TEST_F(UsersScreenDemoTest, ResendsAfterItsConfirmationAndInvitesFromANarrowScreen) {
  signInAdmin();
  wire();
  open();
  const std::string recruit = "nouvelle.recrue@tilleuls.demo.example";
  auto count = [&] {
    return std::count_if(server->state().invitations.begin(), server->state().invitations.end(),
                         [&](const tevra::demo::DemoInvitation& i) { return i.email == recruit; });
  };
  const auto before = count();
  // A cancelled confirmation sends nothing; a confirmed one sends the invitation again.
  newest<Gtk::Button>("resend_invitation_" + recruit).clicked();
  pumpUntil([&] { return host->dialogCount() == 1; });
  newest<Gtk::Button>("cancelButton").clicked();
  pumpUntil([&] { return host->dialogCount() == 0; });
  settle();
  EXPECT_EQ(count(), before);
  newest<Gtk::Button>("resend_invitation_" + recruit).clicked();
  pumpUntil([&] { return host->dialogCount() == 1; });
  newest<Gtk::Button>("confirmButton").clicked();
  pumpUntil([&] { return count() == before + 1; });
  // The sent invitation shows its success; half a second later the section asks every server for the invitations
  // again, and the store holds the new one once the broker (asked last) has answered: the resend has ended.
  pumpUntil([&] {
    for (auto* w : ui::test::findAll(page(), "tevraPopupMessage"))
      if (static_cast<Gtk::Label*>(w)->get_text() == ui::tr("tevra.user_invited_successfully")) return true;
    return false;
  });
  auto fetches = [&] {
    const auto all = server->brokerServer().requestsTo("/user/invitation");
    return std::count_if(all.begin(), all.end(), [](const auto& r) { return r.method == "GET"; });
  };
  auto stored = [&] {
    const auto all = users->invitations().peek();
    return std::count_if(all.begin(), all.end(), [&](const auto& i) { return i->email() == recruit; });
  };
  const auto fetched = fetches();
  const auto storedBefore = stored();
  scheduler_.advance(base::async::Millis(500));
  pumpUntil([&] { return fetches() > fetched && stored() > storedBefore; });

  // Below 600 the invite dialog slides in from the add icon; Cancel closes it and sends nothing.
  resize(599, 800);
  settle();
  const auto invitations = server->state().invitations.size();
  ui::test::findAll(page(), "users_invite_button").front()->activate();
  pumpUntil([&] { return host->dialogCount() == 1; });
  settle();
  EXPECT_TRUE(newest<Gtk::Widget>("user_invite_dialog_email_field").get_mapped());
  newest<Gtk::Button>("user_invite_dialog_cancel_button").clicked();
  pumpUntil([&] { return host->dialogCount() == 0; });
  EXPECT_EQ(server->state().invitations.size(), invitations);
}

TEST_F(UsersScreenDemoTest, InvitesAndDeletesOnTheOpenApi) {
  signInAdmin("beaulieu");
  wire();
  open();
  ASSERT_TRUE(itemOf("medecin@beaulieu.demo.example"));
  EXPECT_FALSE(itemOf("kiosk@beaulieu.demo.example"));
  invite("nouvelle@beaulieu.demo.example", "Premier");
  const auto* made = invitation("nouvelle@beaulieu.demo.example");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->role, 4);
  deleteThroughDialog("medecin@beaulieu.demo.example");
  pumpUntil([&] { return !held("medecin@beaulieu.demo.example") && !itemOf("medecin@beaulieu.demo.example"); });
}

}  // namespace
}  // namespace tevra::admin::test
