// The notification channel dialog's sections mounted together, as the dialog's body stacks them, over the
// dialog store loaded from the demonstration server's organizations and seeded channels: the type tabs each
// server generation and role offers, the trigger kinds' own order, the webhook URL and e-mail verdicts, the
// mapping tables by position and their integer check, both scope selectors, the advanced call settings' inherited
// choice and the schedule edited by index.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/entrycompletion.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/textview.h>
#include <gtkmm/togglebutton.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/rx/observable.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/admin/notifications/component/notification_dialog_sections.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::test {
namespace {

using notifications::CareUnitPtr;
using notifications::NotificationEditDialogStore;
using notifications::RoomSelectionMode;

class NotificationSectionsDemoTest : public AdminDemoTest {
 protected:
  void open(const std::string& organization) {
    signInAdmin(organization);
    notifications::NotificationEditDialogServices s;
    s.currentOrganization = [this] { return fleet->currentOrganization(); };
    s.allRooms = [this] { return fleet->allRooms(); };
    s.isKarvoAdmin = [this] { return maker.get(); };
    s.userRole = [] { return std::optional<std::int64_t>(4); };
    s.locale = [] { return std::string("fr"); };
    s.oneSignalStore = [] { return std::shared_ptr<ulvi::OneSignalStore>(); };
    s.scheduler = &scheduler_;
    store = std::make_unique<NotificationEditDialogStore>(std::move(s));
  }

  // A new channel as the dialog opens it: the kinds 0 to 4 chosen.
  void openNew() {
    store->initialize(std::make_shared<ulvi::ObservableNotificationChannel>());
    store->setSelectedEvents({0, 1, 2, 3, 4});
  }
  void openSeeded(const std::string& label) {
    for (const auto& c : channels->observableNotificationChannels())
      if (c->label() == label) return store->initialize(c);
    FAIL() << "no channel " << label;
  }

  // The six sections in the body's order.
  void mount() {
    auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24);
    notifications::NotificationSectionsContext context;
    context.width = 1280;
    body->pack_start(*notifications::channelStatusSection(*store), Gtk::PACK_SHRINK);
    body->pack_start(*notifications::generalPropertiesSection(*store, context), Gtk::PACK_SHRINK);
    body->pack_start(*notifications::channelPropertiesSection(*store, context), Gtk::PACK_SHRINK);
    body->pack_start(*notifications::trigEventsSection(*store), Gtk::PACK_SHRINK);
    body->pack_start(*notifications::trigRoomScopeSection(*store, context), Gtk::PACK_SHRINK);
    body->pack_start(*notifications::timeScheduleSection(*store, context), Gtk::PACK_SHRINK);
    show(std::move(body));
  }

  Gtk::Widget& page() { return *host->content(); }
  template <class T>
  T& find(const std::string& key) {
    return ui::test::find<T>(page(), key);
  }
  std::vector<std::string> keysWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& k : ui::test::keys(page()))
      if (k.rfind(prefix, 0) == 0) out.push_back(k.substr(prefix.size()));
    return out;
  }
  std::vector<std::string> selectedTabs(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& k : keysWith(prefix))
      if (find<Gtk::ToggleButton>(prefix + k).get_active()) out.push_back(k);
    return out;
  }
  void type(const std::string& key, const std::string& text) { find<Gtk::Entry>(key).set_text(text); }
  bool shown(const std::string& key) { return find<Gtk::Widget>(key).is_visible(); }
  // Shown with every container up to the page: what a person can see once the page is on screen.
  bool shownInPage(const std::string& key) {
    for (Gtk::Widget* w = &find<Gtk::Widget>(key); w && w != &page(); w = w->get_parent())
      if (!w->get_visible()) return false;
    return true;
  }
  static std::vector<std::vector<std::string>> cells(const base::rx::ObservableList<notifications::MapRow>& rows) {
    std::vector<std::vector<std::string>> out;
    for (const auto& r : rows.peek()) out.push_back(r->peek());
    return out;
  }
  // The first care unit by label that has rooms.
  CareUnitPtr unitWithRooms() {
    CareUnitPtr best;
    for (const auto& u : store->availableCareUnitsList().peek())
      if (!u->rooms.empty() && (!best || u->label < best->label)) best = u;
    return best;
  }

  base::rx::Observable<bool> maker{false};
  std::unique_ptr<NotificationEditDialogStore> store;
};

TEST_F(NotificationSectionsDemoTest, CoreTypeTabsFollowTheRoleAndTheStoresType) {
  open("tilleuls");
  openSeeded("E-mail équipe de jour");
  mount();
  using V = std::vector<std::string>;
  const std::string tab = "notification_type_tab_";
  EXPECT_EQ(keysWith(tab), (V{"twilio_call", "twilio_sms", "email", "webhook", "onesignal", "push"}));
  // A loaded e-mail channel is typed "mail": the e-mail tab and form, filled from the channel.
  EXPECT_EQ(selectedTabs(tab), V{"email"});
  EXPECT_EQ(find<Gtk::Entry>("notification_email_form_recipient_field").get_text(), "equipe@tilleuls.demo.example");
  EXPECT_FALSE(shown("notification_email_form_recipient_error"));
  // The sensor kinds are offered for e-mail.
  EXPECT_EQ(keysWith("notification_event_tab_"), (V{"0", "1", "2", "3", "4", "5"}));

  maker.set(true);
  EXPECT_EQ(keysWith(tab), (V{"twilio_call", "twilio_sms", "email", "webhook", "iq_messenger", "microsoft_teams",
                              "alert_script", "onesignal", "push"}));
  EXPECT_EQ(selectedTabs(tab), V{"email"});

  // A tap selects at once; a tap on the selected tab reports nothing (the form is not rebuilt).
  find<Gtk::ToggleButton>(tab + "webhook").clicked();
  EXPECT_EQ(store->channelTypeIndex(), "webhook");
  EXPECT_EQ(selectedTabs(tab), V{"webhook"});
  auto* form = &find<Gtk::Widget>("notification_webhook_form");
  find<Gtk::ToggleButton>(tab + "webhook").clicked();
  EXPECT_EQ(selectedTabs(tab), V{"webhook"});
  EXPECT_EQ(&find<Gtk::Widget>("notification_webhook_form"), form);
  // A type without settings here shows no form.
  find<Gtk::ToggleButton>(tab + "push").clicked();
  EXPECT_TRUE(ui::test::findAll(page(), "notification_type_form").empty());

  // A type whose tab is not offered: no tab selected, its form still shown.
  maker.set(false);
  store->setChannelTypeIndex("alert_script");
  EXPECT_TRUE(selectedTabs(tab).empty());
  EXPECT_NO_THROW(find<Gtk::Widget>("notification_script_form"));
}

TEST_F(NotificationSectionsDemoTest, TriggerKindsKeepTheSelectorsOwnOrder) {
  open("tilleuls");
  openNew();
  mount();
  using K = std::vector<int>;
  // A new call channel holds 0 to 4 while the core server's call tabs are 0 to 3.
  EXPECT_EQ(keysWith("notification_event_tab_"), (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(store->selectedEvents().peek(), (K{0, 1, 2, 3, 4}));
  find<Gtk::ToggleButton>("notification_event_tab_1").clicked();
  EXPECT_EQ(store->selectedEvents().peek(), (K{0, 2, 3, 4}));
  EXPECT_FALSE(find<Gtk::ToggleButton>("notification_event_tab_1").get_active());
  find<Gtk::ToggleButton>("notification_event_tab_1").clicked();
  EXPECT_EQ(store->selectedEvents().peek(), (K{0, 2, 3, 4, 1}));

  // E-mail shows the sensor kinds; back on call they hide and stay chosen.
  find<Gtk::ToggleButton>("notification_type_tab_email").clicked();
  EXPECT_TRUE(find<Gtk::ToggleButton>("notification_event_tab_4").get_active());
  find<Gtk::ToggleButton>("notification_event_tab_5").clicked();
  find<Gtk::ToggleButton>("notification_type_tab_twilio_call").clicked();
  EXPECT_TRUE(ui::test::findAll(page(), "notification_event_tab_4").empty());
  find<Gtk::ToggleButton>("notification_event_tab_0").clicked();
  EXPECT_EQ(store->selectedEvents().peek(), (K{2, 3, 4, 1, 5}));
}

TEST_F(NotificationSectionsDemoTest, WebhookUrlAndCredentials) {
  open("tilleuls");
  openNew();
  mount();
  find<Gtk::ToggleButton>("notification_type_tab_webhook").clicked();
  EXPECT_FALSE(shown("notification_webhook_url_error"));  // an empty URL says nothing at first
  struct Case {
    std::string url;
    bool valid;
  };
  for (const Case& c :
       {Case{"https://h", true}, Case{"https://h/x", true}, Case{"http://h:8080/a?b=1", true}, Case{"/x", false},
        Case{"ftp://h", false}, Case{"javascript:alert(1)", false}, Case{"https://", false}, Case{"", false}}) {
    SCOPED_TRACE(c.url);
    type("notification_webhook_url_field", c.url);
    EXPECT_EQ(store->webhookUrl(), c.url);
    EXPECT_EQ(store->phoneValid(), c.valid);
    EXPECT_EQ(shown("notification_webhook_url_error"), !c.valid);
  }

  // Credentials: only the chosen kind's fields show, the others keep their values; secrets are hidden.
  EXPECT_FALSE(shown("notification_webhook_basic_fields"));
  find<Gtk::ToggleButton>("notification_webhook_auth_basic").clicked();
  EXPECT_EQ(store->webhookAuthType(), "basicAuthentication");
  EXPECT_FALSE(find<Gtk::Entry>("notification_webhook_basic_password").get_visibility());
  type("notification_webhook_basic_password", "s3cret");
  find<Gtk::ToggleButton>("notification_webhook_auth_bearer").clicked();
  EXPECT_FALSE(shown("notification_webhook_basic_fields"));
  EXPECT_TRUE(shown("notification_webhook_bearer_fields"));
  EXPECT_TRUE(shownInPage("notification_webhook_bearer_token"));  // the part's fields show with it
  EXPECT_FALSE(find<Gtk::Entry>("notification_webhook_bearer_token").get_visibility());
  EXPECT_EQ(store->webhookBasicPassword(), "s3cret");

  // The body is kept exactly as typed.
  const std::string body = "{\n  \"event\": \"{EVENT_TEXT}\"\t }\n\n";
  find<Gtk::TextView>("notification_webhook_body_field").get_buffer()->set_text(body);
  EXPECT_EQ(store->webhookContent(), body);
  find<Gtk::ToggleButton>("notification_webhook_method_PUT").clicked();
  EXPECT_EQ(store->webhookVerb(), "PUT");
  find<Gtk::Button>("notification_webhook_execute_switch").clicked();
  EXPECT_TRUE(store->webhookExecuteFromSensor());
  EXPECT_EQ(find<Gtk::Label>("notification_webhook_execute_subtitle").get_text(),
            "admin.notification.webhook.execute.sensor");
}

TEST_F(NotificationSectionsDemoTest, EmailRecipientVerdict) {
  open("tilleuls");
  openNew();
  mount();
  find<Gtk::ToggleButton>("notification_type_tab_email").clicked();
  for (const auto& [address, valid] : std::vector<std::pair<std::string, bool>>{
           {"night+desk@care.example.museum", true}, {"a@b", false}, {"", false}, {"equipe@tilleuls.example", true}}) {
    SCOPED_TRACE(address);
    type("notification_email_form_recipient_field", address);
    EXPECT_EQ(store->emailRecipient(), address);
    EXPECT_EQ(store->phoneValid(), valid);
    EXPECT_EQ(shown("notification_email_form_recipient_error"), !valid);
  }
  type("notification_email_form_subject_field", "Alerte {ROOM_LABEL}");
  EXPECT_EQ(store->emailSubject(), "Alerte {ROOM_LABEL}");
}

TEST_F(NotificationSectionsDemoTest, AlertScriptMappingTablesByPositionAndTheIntegerCheck) {
  open("tilleuls");
  maker.set(true);
  openNew();
  store->setName("Script");
  mount();
  find<Gtk::ToggleButton>("notification_type_tab_alert_script").clicked();
  const std::string script = "#!/bin/bash\n  echo \"$ROOM_LABEL\"  \n";
  find<Gtk::TextView>("notification_script_field").get_buffer()->set_text(script);
  EXPECT_EQ(store->scriptContent(), script);
  EXPECT_TRUE(store->phoneValid());
  find<Gtk::TextView>("notification_script_field").get_buffer()->set_text("  \n ");
  EXPECT_FALSE(store->phoneValid());
  EXPECT_TRUE(shown("notification_script_error"));
  find<Gtk::TextView>("notification_script_field").get_buffer()->set_text(script);

  // Alert codes: two rows, then the first removed; the remaining fields show the row now at their place.
  const std::string codes = "notification_alert_code_map";
  EXPECT_EQ(find<Gtk::Label>(codes + "_title").get_text(), "admin.notification.mapping.codes.title (0)");
  EXPECT_FALSE(shown(codes + "_rows"));
  find<Gtk::Button>(codes + "_add").clicked();
  find<Gtk::Button>(codes + "_add").clicked();
  EXPECT_TRUE(shownInPage(codes + "_key:1"));  // the rows' list and header were left hidden once
  type(codes + "_key:0", "5");
  type(codes + "_value:0", "fall");
  type(codes + "_key:1", "7");
  type(codes + "_value:1", "exit");
  find<Gtk::Button>(codes + "_remove:0").clicked();
  EXPECT_EQ(find<Gtk::Label>(codes + "_title").get_text(), "admin.notification.mapping.codes.title (1)");
  EXPECT_EQ(find<Gtk::Entry>(codes + "_key:0").get_text(), "7");
  EXPECT_EQ(find<Gtk::Entry>(codes + "_value:0").get_text(), "exit");
  EXPECT_TRUE(ui::test::findAll(page(), codes + "_key:1").empty());
  EXPECT_EQ(cells(store->alertCodeMapRows()), (std::vector<std::vector<std::string>>{{"7", "exit"}}));
  EXPECT_FALSE(find<Gtk::Entry>(codes + "_key:0").get_completion());  // alert codes offer no serials

  // External integer IDs: a serial picked from the suggestions goes in alone; a value that is no whole number
  // marks its cell and the save is refused.
  const std::string ints = "notification_ext_int_map";
  find<Gtk::Button>(ints + "_add").clicked();
  auto& key = find<Gtk::Entry>(ints + "_key:0");
  auto completion = key.get_completion();
  ASSERT_TRUE(completion);
  const auto serials = store->availableRoomSerials();
  ASSERT_FALSE(serials.empty());
  auto model = Glib::RefPtr<Gtk::ListStore>::cast_dynamic(completion->get_model());
  ASSERT_TRUE(model);
  EXPECT_EQ(model->children().size(), serials.size());
  // As a pick in the popup does.
  gboolean handled = FALSE;
  auto picked = model->children().begin();
  g_signal_emit_by_name(completion->gobj(), "match-selected", model->gobj(), picked.gobj(), &handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(key.get_text(), serials.front());
  EXPECT_EQ(cells(store->externalRefIntMapRows()), (std::vector<std::vector<std::string>>{{serials.front(), ""}}));
  const auto units = store->availableCareUnitsList().peek();
  store->setSelectedCareUnitsNoSync({units.front()->id});
  type(ints + "_value:0", "x");
  EXPECT_TRUE(find<Gtk::Entry>(ints + "_value:0").get_style_context()->has_class("error"));
  EXPECT_EQ(store->validationMessage(), "admin.notification.invalid_integer_mapping_error");
  type(ints + "_value:0", " 42 ");
  EXPECT_FALSE(find<Gtk::Entry>(ints + "_value:0").get_style_context()->has_class("error"));
  EXPECT_EQ(store->validationMessage(), std::nullopt);

  // Without the maker's role, editing waits for the administrators' permission.
  maker.set(false);
  EXPECT_FALSE(find<Gtk::TextView>("notification_script_field").get_sensitive());
  EXPECT_EQ(find<Gtk::Label>("notification_script_hint").get_text(), "admin.notification.script.restricted");
  EXPECT_FALSE(shown("notification_script_allow_admin"));
}

TEST_F(NotificationSectionsDemoTest, CoreScopeCardsSelectTheirRoomsAndCloseWhenSwitchedOff) {
  open("tilleuls");
  openNew();
  mount();
  const auto unit = unitWithRooms();
  ASSERT_TRUE(unit);
  const std::string name = unit->label;
  const std::size_t total = unit->rooms.size();
  ASSERT_GE(total, 2u);
  // Listed by label, case ignored.
  auto labels = keysWith("notification_scope_unit_switch:");
  EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end()));

  find<Gtk::Button>("notification_scope_unit_switch:" + name).clicked();
  EXPECT_TRUE(unit->isSelected);
  EXPECT_EQ(unit->selectionMode, RoomSelectionMode::allRooms);
  EXPECT_TRUE(std::all_of(unit->rooms.begin(), unit->rooms.end(), [](const auto& r) { return r->isSelected; }));
  EXPECT_EQ(store->selectedCareUnits().peek(), std::vector<std::string>{unit->id});
  EXPECT_EQ(store->selectedRooms().peek().size(), total);

  // Custom list: the rooms open, one unticked; the count says so.
  find<Gtk::Button>("notification_scope_unit_mode:" + name).clicked();
  EXPECT_EQ(unit->selectionMode, RoomSelectionMode::customList);
  EXPECT_TRUE(unit->isExpanded);
  const auto first = unit->rooms.front();
  find<Gtk::CheckButton>("notification_scope_room:" + first->label).clicked();
  EXPECT_FALSE(first->isSelected);
  EXPECT_EQ(store->selectedRooms().peek().size(), total - 1);
  // The count row closes the list and opens it again.
  find<Gtk::Button>("notification_scope_unit_rooms:" + name).clicked();
  EXPECT_FALSE(unit->isExpanded);
  EXPECT_TRUE(ui::test::findAll(page(), "notification_scope_room:" + first->label).empty());
  find<Gtk::Button>("notification_scope_unit_rooms:" + name).clicked();
  EXPECT_FALSE(find<Gtk::CheckButton>("notification_scope_room:" + first->label).get_active());

  find<Gtk::Button>("notification_scope_unit_switch:" + name).clicked();
  EXPECT_FALSE(unit->isSelected);
  EXPECT_FALSE(unit->isExpanded);
  EXPECT_TRUE(std::none_of(unit->rooms.begin(), unit->rooms.end(), [](const auto& r) { return r->isSelected; }));
  EXPECT_TRUE(store->selectedCareUnits().peek().empty());
  EXPECT_TRUE(store->selectedRooms().peek().empty());
  EXPECT_TRUE(ui::test::findAll(page(), "notification_scope_room:" + first->label).empty());

  find<Gtk::Button>("notification_scope_select_all").clicked();
  EXPECT_TRUE(unit->isSelected);
  EXPECT_TRUE(find<Gtk::Button>("notification_scope_unit_mode:" + name).is_visible());
  find<Gtk::Button>("notification_scope_clear").clicked();
  EXPECT_TRUE(store->selectedCareUnits().peek().empty());
  EXPECT_TRUE(ui::test::findAll(page(), "notification_scope_unit_mode:" + name).empty());
}

TEST_F(NotificationSectionsDemoTest, OpenApiOffersCallAndSmsOneRangeAndAModeSwitchThatEmptiesTheScope) {
  open("beaulieu");
  openNew();
  mount();
  EXPECT_EQ(keysWith("notification_type_tab_"), (std::vector<std::string>{"twilio_call", "twilio_sms"}));
  EXPECT_EQ(keysWith("notification_event_tab_"), (std::vector<std::string>{"0", "1"}));
  // The open API's call form: the phone and the template language only.
  EXPECT_TRUE(ui::test::findAll(page(), "notification_call_retries").empty());
  EXPECT_TRUE(ui::test::findAll(page(), "notification_call_advanced").empty());

  const auto unit = unitWithRooms();
  ASSERT_TRUE(unit);
  find<Gtk::CheckButton>("notification_scope_unit:" + unit->label).clicked();
  EXPECT_EQ(store->selectedCareUnits().peek(), std::vector<std::string>{unit->label});
  EXPECT_EQ(unit->selectionMode, RoomSelectionMode::allRooms);
  find<Gtk::Button>("notification_scope_mode_switch").clicked();
  EXPECT_FALSE(unit->isSelected);
  EXPECT_TRUE(store->selectedCareUnits().peek().empty());
  EXPECT_TRUE(store->selectedRooms().peek().empty());
  // Room mode: unticking the only ticked room leaves its care unit chosen as a custom list.
  const auto room = unit->rooms.front();
  find<Gtk::CheckButton>("notification_scope_room:" + room->label).clicked();
  find<Gtk::CheckButton>("notification_scope_room:" + room->label).clicked();
  EXPECT_TRUE(unit->isSelected);
  EXPECT_EQ(unit->selectionMode, RoomSelectionMode::customList);
  EXPECT_TRUE(store->selectedRooms().peek().empty());

  // One range, neither added to nor removed.
  store->setIsAlwaysEnabled(false);
  store->addTimeSchedule(ulvi::TimescheduleItem());
  find<Gtk::Widget>("timeScheduleWidget:0");
  EXPECT_TRUE(ui::test::findAll(page(), "timeScheduleAdd").empty());
  EXPECT_TRUE(ui::test::findAll(page(), "timeScheduleDelete:0").empty());
}

TEST_F(NotificationSectionsDemoTest, CallSettingsKeepAStoredValueOutsideTheChoices) {
  open("tilleuls");
  openNew();
  store->setCallRetryDelayChoice(90);
  store->setSelectedRetries(5);
  mount();
  auto& delay = find<Gtk::ComboBoxText>("notification_call_delay");
  EXPECT_EQ(delay.get_active_id(), "inherited");
  EXPECT_EQ(store->callRetryDelaySeconds(), 90);
  EXPECT_EQ(find<Gtk::ComboBoxText>("notification_call_retries").get_active_row_number(), -1);
  EXPECT_EQ(store->selectedRetries(), 5);

  delay.set_active_id("0");
  EXPECT_EQ(store->callMaxAttempts(), 1);
  EXPECT_EQ(store->callRetryDelaySeconds(), std::nullopt);
  EXPECT_EQ(delay.get_active_id(), "0");
  delay.set_active_id("inherited");
  EXPECT_EQ(store->callMaxAttempts(), std::nullopt);
  find<Gtk::ComboBoxText>("notification_call_auto_ack").set_active_id("false");
  EXPECT_EQ(store->autoAcknowledgeOnCampaignEnd(), false);
  find<Gtk::ComboBoxText>("notification_template_language").set_active_id("nl");
  EXPECT_EQ(store->preferredLanguage(), "nl");
  find<Gtk::Button>("notification_call_amd_switch").clicked();
  EXPECT_EQ(store->answeringMachineDetection(), true);
}

TEST_F(NotificationSectionsDemoTest, StatusLabelAndScheduleSections) {
  open("tilleuls");
  openNew();
  store->setIsAlwaysEnabled(false);
  store->addTimeSchedule(ulvi::TimescheduleItem());
  store->addTimeSchedule(ulvi::TimescheduleItem(true, {}, 8, 0, 20, 0));
  mount();
  const auto first = store->timeSchedulesList().peek().at(0);
  ASSERT_EQ(store->timeSchedulesList().peek().size(), 2u);

  // An edit of the second range reaches the store at index 1.
  auto& second = find<Gtk::Widget>("timeScheduleWidget:1");
  ui::test::find<Gtk::Button>(second, "everydaySwitch").clicked();
  EXPECT_FALSE(store->timeSchedulesList().peek().at(1).everyday);
  EXPECT_TRUE(store->timeSchedulesList().peek().at(0).everyday);
  EXPECT_EQ(store->timeSchedulesList().peek().at(0).start_hour, first.start_hour);

  // Disabled: the schedule is dimmed and deaf; enabled again, usable at once.
  auto& content = find<Gtk::Widget>("notification_schedule_content");
  EXPECT_TRUE(content.get_sensitive());
  find<Gtk::Button>("notification_status_switch").clicked();
  EXPECT_FALSE(store->enabled());
  EXPECT_EQ(find<Gtk::Label>("notification_status_title").get_text(), ui::tr("admin.channel.status.disabled_title"));
  EXPECT_FALSE(content.get_sensitive());
  EXPECT_TRUE(content.get_style_context()->has_class("dimmed"));
  find<Gtk::Button>("notification_status_switch").clicked();
  EXPECT_TRUE(content.get_sensitive());

  // "Always" chosen empties the ranges; chosen again it turns off without adding one.
  ui::test::press(find<Gtk::Widget>("notification_schedule_always"));
  EXPECT_TRUE(store->isAlwaysEnabled());
  EXPECT_TRUE(store->timeSchedulesList().peek().empty());
  ui::test::press(find<Gtk::Widget>("notification_schedule_always"));
  EXPECT_FALSE(store->isAlwaysEnabled());
  EXPECT_TRUE(store->timeSchedulesList().peek().empty());

  // The label: typed into the store; emptied, the field says it is required and the store hears it.
  type("notification_dialog_label_fieldEntry", "Garde de jour");
  EXPECT_EQ(store->name(), "Garde de jour");
  EXPECT_TRUE(store->emailValid());
  type("notification_dialog_label_fieldEntry", "");
  EXPECT_FALSE(store->emailValid());
  EXPECT_TRUE(shown("notification_dialog_label_fieldError"));
}

}  // namespace
}  // namespace tevra::admin::test
