// The channel status, label, channel properties, triggering events and time schedule sections of the
// notification channel dialog. The room scope section is in roomset_scope_selector.cpp, the type forms in
// notification_channel_forms.cpp and webhook_channel_form.cpp.
#include "tevra/presentation/features/admin/notifications/component/notification_dialog_sections.h"

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"
#include "tevra/presentation/features/admin/notifications/component/notification_form_kit.h"
#include "tevra/presentation/features/admin/user/flexible_input_text_field.h"
#include "tevra/presentation/features/admin/user/section_card.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/presentation/widgets/time_schedule/time_schedule_editor.h"

namespace tevra::admin::notifications {

namespace {

using admin::user::sectionCard;

// Shared by the section functions at the end of the file: it translates the title and wraps the
// content, while the key goes through unchanged as the card's name.
Gtk::Widget* card(std::string_view key, std::string_view titleKey, Gtk::Widget& child) {
  return sectionCard(key, ui::tr(titleKey), std::nullopt, child);
}

// ---- channel status ----

constexpr std::uint32_t kEnabledGreen = 0xFF10B981;
constexpr std::uint32_t kDisabledGrey = 0xFF6B7280;

// Builds its widgets once and repaints them in show(). A tap on the switch only writes the store;
// the icon, texts and style class follow from the store's enabled flag, so a change made elsewhere
// is drawn in the same way.
class ChannelStatusSection final : public Gtk::Box {
 public:
  explicit ChannelStatusSection(NotificationEditDialogStore& store)
      : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12), store_(store) {
    set_name("notification_status_row");
    get_style_context()->add_class("channel-status-row");
    auto* iconBox = Gtk::make_managed<Gtk::Box>();
    iconBox->get_style_context()->add_class("channel-status-icon");
    icon_ = Gtk::make_managed<Gtk::Image>();
    iconBox->pack_start(*icon_, Gtk::PACK_EXPAND_PADDING);
    iconBox->set_valign(Gtk::ALIGN_CENTER);
    pack_start(*iconBox, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    title_ = ui::named<Gtk::Label>("notification_status_title");
    title_->set_xalign(0);
    title_->get_style_context()->add_class("channel-status-title");
    text_ = ui::named<Gtk::Label>("notification_status_text");
    text_->set_xalign(0);
    text_->set_line_wrap(true);
    text_->get_style_context()->add_class("dim-label");
    texts->pack_start(*title_, Gtk::PACK_SHRINK);
    texts->pack_start(*text_, Gtk::PACK_SHRINK);
    texts->set_valign(Gtk::ALIGN_CENTER);
    pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    switcher_ = ui::customSwitcher("notification_status_switch", store_.enabled(),
                                   [this](bool value) { store_.setEnabled(value); });
    auto& sw = ui::asWidget(*switcher_);
    sw.set_valign(Gtk::ALIGN_CENTER);
    pack_end(sw, Gtk::PACK_SHRINK);
    // Has to come after the widgets are made, because show() uses all of them and is the only
    // place that sets the icon, the two texts and the state class.
    scope_.react([this] { return store_.enabled(); }, [this](bool on) { show(on); });
  }

 private:
  void show(bool on) {
    auto style = get_style_context();
    // Takes the opposite class away first, so the row carries one of the two at a time: for on ==
    // true "disabled" goes and "enabled" comes.
    style->remove_class(on ? "disabled" : "enabled");
    style->add_class(on ? "enabled" : "disabled");
    icon_->set(ui::CachedSvgIcons::instance().pixbuf(ui::iconAsset(on ? "notifications-active" : "notifications-off"),
                                                     24, on ? kEnabledGreen : kDisabledGrey));
    title_->set_text(ui::tr(on ? "admin.channel.status.enabled_title" : "admin.channel.status.disabled_title"));
    text_->set_text(
        ui::tr(on ? "admin.channel.status.enabled_description" : "admin.channel.status.disabled_description"));
    // Brings the switch along when the flag changed by some other way than a tap on it.
    ui::setSwitcherValue(*switcher_, on);
    // The switch has no text of its own, so a screen reader gets the current title as its name.
    // This must follow the title's set_text above, or the name would be one state behind.
    ui::asWidget(*switcher_).get_accessible()->set_name(title_->get_text());
  }

  NotificationEditDialogStore& store_;
  Gtk::Image* icon_ = nullptr;
  Gtk::Label* title_ = nullptr;
  Gtk::Label* text_ = nullptr;
  ui::CustomSwitcher* switcher_ = nullptr;
  // Members are destroyed in reverse order of declaration. Being last, the scope ends its
  // reactions before the pointers that they use go away; a member added below it would lose that
  // protection.
  ui::Scope scope_;  // last
};

// ---- general properties ----

class GeneralPropertiesSection final : public Gtk::Box {
 public:
  GeneralPropertiesSection(NotificationEditDialogStore& store, const NotificationSectionsContext& context)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), store_(store) {
    admin::user::FlexibleInputTextFieldOptions o;
    o.text = store_.name();
    o.nextFocus = context.labelNextFocus;
    // The store's emailValid flag carries the verdict of this label field here, whatever its name
    // suggests. The dialog's onSave reads the same flag for a channel without an id.
    o.isValid = [this] { return store_.emailValid(); };
    o.onValidityChanged = [this](bool valid) { store_.setEmailValid(valid); };
    o.onChanged = [this](const std::string& text) { store_.setName(text); };
    o.label = "common.field.label";
    o.validationType = admin::user::FieldValidationType::required;
    field_ = admin::user::requiredInputFieldWithStyles("notification_dialog_label_field", std::move(o));
    pack_start(*field_, Gtk::PACK_SHRINK);
    // A new opening of the store shows its label; the user's own edits are already there.
    scope_.react([this] { return store_.name(); },
                 [this](const std::string& name) {
                   auto& entry = admin::user::fieldEntry(*field_);
                   // Typing calls setName, which runs this reaction with a text the entry already
                   // holds, for example "Ward" against "Ward". Setting it again would reset the
                   // cursor in the middle of typing, so only a differing text is written.
                   if (entry.get_text() != name) entry.set_text(name);
                 });
  }

 private:
  NotificationEditDialogStore& store_;
  Gtk::Widget* field_ = nullptr;
  ui::Scope scope_;  // last
};

// ---- channel properties: the type tabs and the form of the type ----

enum class Offer { always, core, coreAndMaker };

// One row of the tab table. The type is the value written to the store and also the tail of the
// tab's widget name, so it must stay in step with the strings typeForm() compares.
struct TypeTab {
  const char* type;
  const char* label;  // a translation key when `translated`
  bool translated;
  const char* icon;
  // Who is offered the tab: `always` means everybody, `core` needs showAllTypes, and
  // `coreAndMaker` needs both showAllTypes and isKarvoAdmin.
  Offer offer;
};

// The order of the rows is the order of the tabs. Without showAllTypes only the two Twilio rows
// remain; with it but without isKarvoAdmin there are six tabs, and with both there are all nine.
constexpr TypeTab kTypeTabs[] = {
    {"twilio_call", "tevra.twilio_call", true, "phone", Offer::always},
    {"twilio_sms", "tevra.twilio_sms", true, "sms", Offer::always},
    {"email", "Email", false, "email-outline", Offer::core},
    {"webhook", "Webhook", false, "webhook", Offer::core},
    {"iq_messenger", "IQ Messenger", false, "message-outline", Offer::coreAndMaker},
    {"microsoft_teams", "Microsoft Teams", false, "group-outline", Offer::coreAndMaker},
    {"alert_script", "Alert Script", false, "code", Offer::coreAndMaker},
    {"onesignal", "OneSignal", false, "notifications-active", Offer::core},
    {"push", "Push Notification", false, "phone-ring", Offer::core},
};

// A channel may carry either spelling. Both lead to the "email" tab and to the e-mail form.
bool isEmailTypeName(const std::string& type) { return type == "email" || type == "mail"; }

// The tabs shown as selected follow the store's type, and a tap shows its type at once; a tap on the selected
// tab reports nothing.
class ChannelTypeTabSelector final : public Gtk::Box {
 public:
  ChannelTypeTabSelector(NotificationEditDialogStore& store, bool showAllTypes, bool isKarvoAdmin)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), store_(store) {
    set_name("notification_type_tabs");
    // Set before the chips are made, because their selection test reads it.
    selectedIndex_ = store_.channelTypeIndex();
    std::vector<ChoiceChip> chips;
    for (const auto& tab : kTypeTabs) {
      if (tab.offer != Offer::always && !showAllTypes) continue;
      if (tab.offer == Offer::coreAndMaker && !isKarvoAdmin) continue;
      // The first value is the id that both callbacks below receive, the second the widget name,
      // such as "notification_type_tab_email".
      chips.push_back({tab.type, std::string("notification_type_tab_") + tab.type,
                       tab.translated ? ui::tr(tab.label) : std::string(tab.label), ui::iconAsset(tab.icon)});
    }
    chips_ = Gtk::make_managed<ChoiceChips>(
        std::move(chips),
        [this](const std::string& type) {
          // There is no tab for "mail", so the second condition lights the "email" tab for it:
          // with selectedIndex_ == "mail" the first comparison fails for every tab and this one
          // answers for "email".
          return type == selectedIndex_ || (type == "email" && isEmailTypeName(selectedIndex_));
        },
        [this](const std::string& type) { onTabSelected(type); });
    pack_start(*chips_, Gtk::PACK_SHRINK);
    scope_.react([this] { return store_.channelTypeIndex(); },
                 [this](const std::string& type) {
                   // onTabSelected() updates selectedIndex_ before it writes the store, so its own
                   // change ends here. Only a type set from elsewhere gets as far as redrawing the
                   // chips.
                   if (type == selectedIndex_) return;
                   selectedIndex_ = type;
                   chips_->sync();
                 });
  }

 private:
  void onTabSelected(const std::string& type) {
    // For a channel stored as "mail", a tap on the e-mail tab counts as no change, so the stored
    // spelling is not replaced by "email".
    if (type == selectedIndex_ || (type == "email" && isEmailTypeName(selectedIndex_))) return;
    selectedIndex_ = type;
    chips_->sync();
    // Written after the local state. This write is what makes the form observer of
    // ChannelPropertiesSection build the form of the new type.
    store_.setChannelTypeIndex(type);
  }

  NotificationEditDialogStore& store_;
  std::string selectedIndex_;
  ChoiceChips* chips_ = nullptr;
  ui::Scope scope_;  // last
};

// Picks the form by type and returns it inside a named holder, or null for a type without one,
// such as "push". A new tab type that has settings needs a branch here as well as a row in
// kTypeTabs.
std::unique_ptr<Gtk::Widget> typeForm(NotificationEditDialogStore& store, const NotificationSectionsContext& context,
                                      const std::string& type, bool supportsRetries) {
  Gtk::Widget* form = nullptr;
  if (type == "twilio_call") {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    column->pack_start(*callChannelForm(store, context), Gtk::PACK_SHRINK);
    // The advanced call settings appear below the call form only when the store supports retries;
    // the SMS form has no such part.
    if (supportsRetries) column->pack_start(*callAdvancedSettings(store), Gtk::PACK_SHRINK);
    form = column;
  } else if (type == "twilio_sms") {
    form = smsChannelForm(store, context);
  } else if (isEmailTypeName(type)) {
    form = emailChannelForm(store, context);
  } else if (type == "webhook") {
    form = webhookChannelForm(store, context);
  } else if (type == "alert_script") {
    form = alertScriptChannelForm(store, context);
  }
  if (!form) return nullptr;  // the other types have no settings here
  // The form functions give raw widget pointers while the observer expects a unique_ptr. The
  // holder provides that, and the form becomes its child.
  auto holder = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  holder->set_name("notification_type_form");
  holder->pack_start(*form, Gtk::PACK_SHRINK);
  return holder;
}

// Two separate observers keep the tabs and the form apart: a new type replaces the form but leaves
// the tab selector, with its own selection, in place.
class ChannelPropertiesSection final : public Gtk::Box {
 public:
  ChannelPropertiesSection(NotificationEditDialogStore& store, const NotificationSectionsContext& context)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), store_(store), context_(withDefaultHandlers(store, context)) {
    pack_start(*formCaption(ui::tr("admin.channel.type")), Gtk::PACK_SHRINK);
    tabs_ = std::make_unique<ui::Observer>([this]() -> std::unique_ptr<Gtk::Widget> {
      // These two reads are the observer's dependencies and so must stay outside untracked(). The
      // selector reads the channel type while it is built; if that were tracked, each change of
      // type would rebuild the tabs.
      const bool all = store_.isUlviCore();
      const bool maker = store_.isKarvoAdmin();
      return base::rx::untracked([&] { return std::make_unique<ChannelTypeTabSelector>(store_, all, maker); });
    });
    pack_start(*tabs_, Gtk::PACK_SHRINK);
    // Only the type (and what the call form offers) rebuilds the form: its fields follow the store themselves.
    form_ = std::make_unique<ui::Observer>([this]() -> std::unique_ptr<Gtk::Widget> {
      // Read out here for the same reason. If a form's own reads were tracked, typing into a field
      // could rebuild the form and take the focus away from that field.
      const std::string type = store_.channelTypeIndex();
      const bool retries = store_.supportsRetries();
      return base::rx::untracked([&] { return typeForm(store_, context_, type, retries); });
    });
    pack_start(*form_, Gtk::PACK_SHRINK);
  }

 private:
  NotificationEditDialogStore& store_;
  // A copy, because the observer builds further forms long after the constructor has returned,
  // when the caller's context may no longer exist.
  NotificationSectionsContext context_;
  // Owned by this class rather than managed by the box. Both observers are destroyed before
  // context_, which the form builder uses, and before the box that shows them.
  std::unique_ptr<ui::Observer> tabs_;
  std::unique_ptr<ui::Observer> form_;
};

// ---- triggering events ----

struct EventTab {
  // The number kept in the store's selectedEvents. build() also decides by it whether the tab is
  // offered.
  int kind;
  const char* label;
  const char* asset;
};

// build() filters by number, not by row: a new row with a kind of 4 or more would fall under the
// sensor condition.
constexpr EventTab kEventTabs[] = {
    {0, "common.alert.type.fall", "assets/icons/v2/fall-alert-icon.svg"},
    {1, "common.alert.type.bedexit", "assets/icons/v2/icon-bed-exit.svg"},
    {2, "common.alert.type.longtermmissing", "assets/icons/v2/long-term-missing.svg"},
    {3, "common.alert.type.nobedreturn", "assets/icons/v2/icon-no-bed-return.svg"},
    {4, "admin.channel.status.sensor_up", "assets/icons/v2/long-term-missing.svg"},
    {5, "admin.channel.status.sensor_down", "assets/icons/v2/long-term-missing.svg"},
};

// Keeps its own insertion-ordered set of kinds, taken from the store when it is made: a toggled kind goes to
// the end, and kinds without a tab (the sensor kinds of another type) stay in it.
class TrigEventsTabSelector final : public Gtk::Box {
 public:
  explicit TrigEventsTabSelector(NotificationEditDialogStore& store)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), store_(store) {
    set_name("notification_event_tabs");
    // Duplicates are dropped because onTabToggled() erases a single match: with {1, 1} a tap would
    // leave one 1 behind and the tab would stay selected. peek() reads the list without
    // subscribing to it.
    for (int kind : store_.selectedEvents().peek())
      if (std::find(selectedIndices_.begin(), selectedIndices_.end(), kind) == selectedIndices_.end())
        selectedIndices_.push_back(kind);
    tabs_ = std::make_unique<ui::Observer>([this]() -> std::unique_ptr<Gtk::Widget> {
      // A change of any of these three rebuilds the tabs. The selection survives that, since it is
      // held in selectedIndices_ and not in the chips.
      const bool longTerm = store_.supportsLongTermExit();
      const bool noBedReturn = store_.supportsNoBedReturn();
      const bool sensor = store_.supportsSensorStatus();
      return base::rx::untracked([&] { return build(longTerm, noBedReturn, sensor); });
    });
    pack_start(*tabs_, Gtk::PACK_SHRINK);
  }

 private:
  std::unique_ptr<Gtk::Widget> build(bool longTerm, bool noBedReturn, bool sensor) {
    std::vector<ChoiceChip> chips;
    for (const auto& tab : kEventTabs) {
      // Kinds 0 and 1 pass in any case. With longTerm true and the other two false, the tabs are
      // 0, 1 and 2.
      if ((tab.kind == 2 && !longTerm) || (tab.kind == 3 && !noBedReturn) || (tab.kind >= 4 && !sensor)) continue;
      // The chip carries the kind as text, and the callbacks below turn it back with std::stoi;
      // this works because the id is made by std::to_string.
      chips.push_back({std::to_string(tab.kind), "notification_event_tab_" + std::to_string(tab.kind),
                       ui::tr(tab.label), tab.asset});
    }
    return std::make_unique<ChoiceChips>(
        std::move(chips),
        [this](const std::string& kind) {
          return std::find(selectedIndices_.begin(), selectedIndices_.end(), std::stoi(kind)) != selectedIndices_.end();
        },
        [this](const std::string& kind) { onTabToggled(std::stoi(kind)); });
  }

  // Removes the kind if present and appends it otherwise. From {0, 1, 2} a tap on 1 gives {0, 2},
  // and a second tap gives {0, 2, 1}.
  void onTabToggled(int kind) {
    auto it = std::find(selectedIndices_.begin(), selectedIndices_.end(), kind);
    if (it != selectedIndices_.end()) {
      selectedIndices_.erase(it);
    } else {
      selectedIndices_.push_back(kind);
    }
    // Replaces the whole list in the store. It may be empty here; the dialog's onSave is what
    // refuses a channel without events.
    store_.setSelectedEvents(selectedIndices_);
  }

  NotificationEditDialogStore& store_;
  std::vector<int> selectedIndices_;
  std::unique_ptr<ui::Observer> tabs_;
};

// ---- time schedule ----

class TimeScheduleSection final : public Gtk::Overlay {
 public:
  TimeScheduleSection(NotificationEditDialogStore& store, const NotificationSectionsContext& context)
      : store_(store), width_(context.width) {
    content_ = ui::named<Gtk::Box>("notification_schedule_content", Gtk::ORIENTATION_VERTICAL, 8);
    content_->get_style_context()->add_class("notification-schedule-content");
    content_->set_margin_bottom(16);
    options_ = std::make_unique<ui::Observer>([this]() -> std::unique_ptr<Gtk::Widget> {
      const bool always = store_.isAlwaysEnabled();
      const bool multiple = store_.supportsMultipleTimeSchedules();
      const bool saving = store_.isSaving();
      // The list is copied while the observer is tracking, so a change in it rebuilds the options.
      // build() then works on this copy alone.
      std::vector<ulvi::TimescheduleItem> items = store_.timeSchedulesList().toVector();
      return base::rx::untracked([&] { return build(always, multiple, saving, std::move(items)); });
    });
    content_->pack_start(*options_, Gtk::PACK_SHRINK);
    add(*content_);
    spinner_ = ui::named<Gtk::Spinner>("notification_schedule_saving");
    spinner_->set_halign(Gtk::ALIGN_CENTER);
    spinner_->set_valign(Gtk::ALIGN_CENTER);
    spinner_->set_size_request(32, 32);
    // Keeps the dialog's show_all() from revealing the spinner; its visibility belongs to the
    // reaction below.
    spinner_->set_no_show_all(true);
    add_overlay(*spinner_);
    // Disabled or saving: half transparent (the stylesheet animates it) and deaf to input.
    scope_.react([this] { return std::pair<bool, bool>(store_.enabled(), store_.isSaving()); },
                 [this](const std::pair<bool, bool>& state) {
                   // A disabled channel gives {false, false}: dimmed without a spinner. A running
                   // save gives {true, true}: dimmed with one.
                   const bool usable = state.first && !state.second;
                   content_->set_sensitive(usable);
                   auto style = content_->get_style_context();
                   if (usable) {
                     style->remove_class("dimmed");
                   } else {
                     style->add_class("dimmed");
                   }
                   spinner_->set_visible(state.second);
                   if (state.second) {
                     spinner_->start();
                   } else {
                     spinner_->stop();
                   }
                 });
  }

 private:
  std::unique_ptr<Gtk::Widget> build(bool always, bool multiple, bool saving,
                                     std::vector<ulvi::TimescheduleItem> items) {
    auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    // The tap turns the flag over, using the store's value at that moment and not the one this
    // tile was built with.
    column->pack_start(
        *ulvi::schedule::customRadioTile("notification_schedule_always",
                                         {.isSelected = always,
                                          .title = ui::tr("tevra.always_enabled"),
                                          .onTap = [this] { store_.setIsAlwaysEnabled(!store_.isAlwaysEnabled()); }}),
        Gtk::PACK_SHRINK);
    ulvi::schedule::TimeSettingsRadioTileOptions ranges;
    ranges.singleRangeOnly = !multiple;
    // Both tiles are drawn from the same flag, so exactly one of them is selected.
    ranges.isSelected = !always;
    ranges.isSaving = saving;
    ranges.width = width_;
    ranges.onSelect = [this] {
      // One action around both writes, so that observers see the cleared flag together with the
      // first item and not a range list that is still empty.
      base::rx::action("TimeScheduleSection.scheduled", [this] {
        store_.setIsAlwaysEnabled(false);
        // Choosing ranges with none in the list would leave nothing to edit, so a default item is
        // added. Existing ranges are kept as they are.
        if (store_.timeSchedulesList().peek().empty()) store_.addTimeSchedule(ulvi::TimescheduleItem());
      });
    };
    ranges.items = std::move(items);
    if (multiple) {  // a single range can neither be added to nor removed
      ranges.onAddItem = [this] { store_.addTimeSchedule(ulvi::TimescheduleItem()); };
      ranges.onDeleteItem = [this](std::size_t index, const ulvi::TimescheduleItem&) {
        store_.removeTimeSchedule(index);
      };
    }
    // The index is the item's address in the store. It holds because the tile was given the items
    // in the store's own order.
    ranges.onItemChanged = [this](std::size_t index, const ulvi::TimescheduleItem& item) {
      store_.updateTimeSchedule(index, item);
    };
    column->pack_start(*ulvi::schedule::timeSettingsRadioTile(std::move(ranges)), Gtk::PACK_SHRINK);
    return column;
  }

  NotificationEditDialogStore& store_;
  // Taken once from the context; a window resized later does not change it.
  double width_;
  Gtk::Box* content_ = nullptr;
  Gtk::Spinner* spinner_ = nullptr;
  std::unique_ptr<ui::Observer> options_;
  ui::Scope scope_;  // last
};

}  // namespace

// Untracked, so that a caller building this inside an observer does not come to depend on the
// store's fields. The section's own reactions and observers still follow them.
Gtk::Widget* channelStatusSection(NotificationEditDialogStore& store) {
  return base::rx::untracked([&] {
    return card("notification_status_section", "admin.channel.status", *Gtk::make_managed<ChannelStatusSection>(store));
  });
}

Gtk::Widget* generalPropertiesSection(NotificationEditDialogStore& store, const NotificationSectionsContext& context) {
  return base::rx::untracked([&] {
    return card("notification_general_section", "admin.general.properties",
                *Gtk::make_managed<GeneralPropertiesSection>(store, context));
  });
}

Gtk::Widget* channelPropertiesSection(NotificationEditDialogStore& store, const NotificationSectionsContext& context) {
  return base::rx::untracked([&] {
    return card("notification_channel_properties_section", "admin.channel.properties",
                *Gtk::make_managed<ChannelPropertiesSection>(store, context));
  });
}

// Call this only after the store has its selected events, because the selector copies them when it
// is made.
Gtk::Widget* trigEventsSection(NotificationEditDialogStore& store) {
  return base::rx::untracked([&] {
    return card("notification_events_section", "tevra.triggering_events",
                *Gtk::make_managed<TrigEventsTabSelector>(store));
  });
}

Gtk::Widget* timeScheduleSection(NotificationEditDialogStore& store, const NotificationSectionsContext& context) {
  return base::rx::untracked([&] {
    return card("notification_schedule_section", "tevra.time_schedules",
                *Gtk::make_managed<TimeScheduleSection>(store, context));
  });
}

}  // namespace tevra::admin::notifications
