/*
 * Each of the two coroutines at the end gives the dialog manager a builder for a GTK box and then
 * waits until that dialog is closed. The first box keeps its picks as indexes into lists taken
 * from the store and closes with the room id and alert code behind them. The second draws what a
 * TestTrackingModel reports; the model is started once the box is wired up and stopped before it
 * closes. In both, observers rebuild the parts whose shape depends on a value, while reactions
 * update widgets that stay in place. Clicks coming from a rebuilt part take effect through the
 * scheduler, one turn later.
 */
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/notification_test_dialogs.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <gtkmm/textview.h>

#include <any>
#include <utility>

#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/test_tracking/test_tracking_model.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/dropdown_button.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::notifications {

namespace {

// These tint the icons only. Step labels and connectors get their look from the style classes set
// in trackingTimeline.
constexpr std::uint32_t kTrackingTeal = 0xFF4CB3B3;
constexpr std::uint32_t kTrackingGreen = 0xFF10B981;
constexpr std::uint32_t kTrackingRed = 0xFFEF4444;
constexpr std::uint32_t kTrackingGrey = 0xFFD1D5DB;
constexpr std::uint32_t kTrackingNavy = 0xFF102444;

// The row is a managed widget: the caller has to pack it into a container, which then owns it.
Gtk::Box* testDialogTitleRow(const char* icon, const std::string& titleKey) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  row->pack_start(*ui::tevraSvgPicture(ui::iconAsset(icon), 24, kTrackingTeal), Gtk::PACK_SHRINK);
  auto* title = Gtk::make_managed<Gtk::Label>(ui::tr(titleKey));
  title->set_xalign(0);
  title->get_style_context()->add_class("title-medium");
  row->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

Gtk::Label* testDialogCaption(const std::string& key) {
  auto* label = Gtk::make_managed<Gtk::Label>(ui::tr(key));
  label->set_xalign(0);
  label->get_style_context()->add_class("notification-form-caption");
  return label;
}

// ---- configuration ----

class NotificationTestConfigDialog final : public Gtk::Box {
 public:
  // The order matters: the lists come first, then the initial picks that index them, then the
  // observers that draw both, and last the reactions, which need the finished widgets.
  NotificationTestConfigDialog(ui::DialogHandle handle, NotificationEditDialogStore& store,
                               base::async::Scheduler& scheduler)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), handle_(std::move(handle)), scheduler_(scheduler) {
    // Taken once: the lists do not follow the form while the dialog is open.
    base::rx::untracked([&] {
      // peek() inside untracked() reads the store without subscribing whatever is building this
      // dialog to it.
      alerts_ = _buildAlertOptions(store.selectedEvents().peek());
      rooms_ = _buildRoomOptions(store.selectedCareUnits().peek(), store.selectedRooms().peek(),
                                 store.availableCareUnitsList().peek());
    });
    // Each pick is an index into its list, or none. While either is none the start button stays
    // insensitive.
    alert_.set(initialAlertChoice(alerts_));
    room_.set(initialRoomChoice(rooms_));

    set_name("notificationTestConfigDialog");
    get_style_context()->add_class("notification-test-dialog");
    set_margin_top(24);
    set_margin_bottom(24);
    set_margin_start(24);
    set_margin_end(24);
    set_size_request(440, -1);
    pack_start(*testDialogTitleRow("org-science", "admin.notification.test_config.title"), Gtk::PACK_SHRINK);

    pack_start(*testDialogCaption("admin.notification.test_config.select_alert_type"), Gtk::PACK_SHRINK);
    std::vector<std::string> alertLabels;
    // The labels keep the order of alerts_, so an index into one is an index into the other;
    // choice() and onStart() rely on this. The same holds for roomNames and rooms_.
    for (const auto& a : alerts_) alertLabels.push_back(ui::tr(a.labelKey));
    // The builder reads alert_ through choice(), so a new pick redraws this drop-down and leaves
    // the room's alone.
    alertChoice_ = std::make_unique<ui::Observer>([this, alertLabels] {
      return choice("notification_test_alert_dropdown", alertLabels, alert_,
                    "admin.notification.test_config.select_alert_type");
    });
    pack_start(*alertChoice_, Gtk::PACK_SHRINK);

    pack_start(*testDialogCaption("admin.notification.test_config.select_room"), Gtk::PACK_SHRINK);
    std::vector<std::string> roomNames;
    for (const auto& r : rooms_) roomNames.push_back(r.name);
    roomChoice_ = std::make_unique<ui::Observer>([this, roomNames] {
      return choice("notification_test_room_dropdown", roomNames, room_, "admin.notification.test_config.select_room");
    });
    pack_start(*roomChoice_, Gtk::PACK_SHRINK);

    // What the test still needs, while it cannot start: the button alone, greyed out, says nothing.
    auto* missing = ui::named<Gtk::Label>("notification_test_missing");
    missing->set_xalign(0);
    missing->set_line_wrap(true);
    missing->get_style_context()->add_class("field-error");
    // Keeps the show_all() below from revealing the label; only the reaction that sets its text
    // decides whether it is visible.
    missing->set_no_show_all(true);
    pack_start(*missing, Gtk::PACK_SHRINK);

    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    buttons->set_halign(Gtk::ALIGN_END);
    buttons->set_margin_top(12);
    auto* cancel = ui::named<Gtk::Button>("notification_test_cancel_button", ui::tr("cancel"));
    auto* start =
        ui::named<Gtk::Button>("notification_test_start_button", ui::tr("admin.notification.test_config.start_test"));
    start->get_style_context()->add_class("suggested-action");
    buttons->pack_start(*cancel, Gtk::PACK_SHRINK);
    buttons->pack_start(*start, Gtk::PACK_SHRINK);
    pack_start(*buttons, Gtk::PACK_SHRINK);
    show_all();

    // Closing without a value is what makes showNotificationTestConfigDialog answer none.
    scope_.connect(cancel->signal_clicked(), [this] { handle_.close(); });
    scope_.connect(start->signal_clicked(), [this] { onStart(); });
    scope_.react([this] { return alert_.get().has_value() && room_.get().has_value(); },
                 [start](bool ready) { start->set_sensitive(ready); });
    // One reason is shown at a time, the most basic first: with no rooms at all and no alert
    // chosen, the text is no_room and not alert_missing. An empty key means nothing is missing and
    // hides the label.
    scope_.react(
        [this]() -> std::string {
          if (rooms_.empty()) return "admin.notification.test_config.no_room";
          if (!room_.get()) return "admin.notification.test_config.room_missing";
          if (!alert_.get()) return "admin.notification.test_config.alert_missing";
          return {};
        },
        [missing](const std::string& key) {
          missing->set_text(key.empty() ? std::string() : ui::tr(key));
          missing->set_visible(!key.empty());
        });
    // Escape, as a tap beside it, is a cancel.
    handle_.onPopAttempt([handle = handle_] { handle.close(); });
  }

 private:
  // Builds one drop-down afresh for the current pick. The labels are captured by value because the
  // callbacks outlive this call; chosen is captured by reference, which holds because it is a
  // member of the dialog.
  std::unique_ptr<Gtk::Widget> choice(const std::string& key, const std::vector<std::string>& labels,
                                      base::rx::Observable<std::optional<std::size_t>>& chosen,
                                      const std::string& placeholderKey) {
    // get() and not peek(): this read is what ties the surrounding observer to the pick.
    const std::optional<std::size_t> index = chosen.get();
    const std::string current = index ? labels[*index] : ui::tr(placeholderKey);
    auto* dropdown = ui::commonDropdownButton(
        key, {.items = labels,
              .isSelected = [index, labels](const std::string& item) { return index && labels[*index] == item; },
              .onSelect =
                  [this, &chosen, labels](const std::string& item) {
                    // On the next turn: the pick comes from a row of the drop-down this choice rebuilds.
                    for (std::size_t i = 0; i < labels.size(); ++i)
                      if (labels[i] == item) {
                        pendingPick_ = scheduler_.post([&chosen, i] { chosen.set(i); });
                        return;
                      }
                  },
              .label = current,
              .leading = nullptr,
              .width = 392,
              .height = 36,
              .multiSelect = false,
              .showBorder = true,
              .showSelectAllNone = false,
              .backgroundClass = "",
              .onSelectAll = {},
              .onSelectNone = {}});
    // The observer takes ownership of a unique_ptr, while the drop-down comes as a plain pointer,
    // so a box that can be owned is put around it.
    auto holder = std::make_unique<Gtk::Box>();
    holder->pack_start(ui::asWidget(*dropdown), Gtk::PACK_SHRINK);
    holder->show_all();
    return holder;
  }

  // Turns the two indexes into the ids the caller needs: with alert 2 and room 0 the dialog closes
  // with rooms_[0].id and alerts_[2].code. The check keeps an empty optional from being
  // dereferenced, whatever state the button is in.
  void onStart() {
    const auto alert = alert_.peek();
    const auto room = room_.peek();
    if (!alert || !room) return;
    handle_.close(TestConfig{rooms_[*room].id, alerts_[*alert].code});
  }

  ui::DialogHandle handle_;
  base::async::Scheduler& scheduler_;
  // Holds the pick posted by choice() until its turn comes.
  base::async::TimerHandle pendingPick_;
  std::vector<AlertOption> alerts_;
  std::vector<RoomOption> rooms_;
  base::rx::Observable<std::optional<std::size_t>> alert_{std::nullopt, "_NotificationTestConfigDialogState.alert"};
  base::rx::Observable<std::optional<std::size_t>> room_{std::nullopt, "_NotificationTestConfigDialogState.room"};
  std::unique_ptr<ui::Observer> alertChoice_;
  std::unique_ptr<ui::Observer> roomChoice_;
  // Members are destroyed in reverse order, so being last makes the scope go first, while the
  // observables and lists its reactions read still exist. New members belong above it.
  ui::Scope scope_;  // last
};

// ---- tracking ----

std::string trackingStepText(const TrackingStep& step) {
  // A step without a key carries ready text, which is shown untranslated. A label "Sent" with the
  // detail "2 devices" gives "Sent: 2 devices".
  std::string text = step.labelKey.empty() ? step.label : ui::tr(step.labelKey);
  if (step.detail) text += ": " + *step.detail;
  return text;
}

// Draws the whole column anew from the given steps and keeps nothing between calls; an empty list
// gives an empty column.
std::unique_ptr<Gtk::Widget> trackingTimeline(const std::vector<TrackingStep>& steps) {
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  column->set_name("notification_test_timeline");
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const TrackingStep& step = steps[i];
    // The first flag that is set wins: a step marked both error and completed gets the class
    // "error". The same class goes to the label and to the connector.
    const char* state = step.error ? "error" : step.completed ? "completed" : step.active ? "active" : "pending";
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* marker = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    marker->set_size_request(24, -1);
    if (step.active) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->set_size_request(18, 18);
      spinner->start();
      marker->pack_start(*spinner, Gtk::PACK_SHRINK);
    } else {
      const char* icon = step.error ? "error-outline" : step.completed ? "check-circle-outline" : "radio_off";
      const std::uint32_t colour = step.error ? kTrackingRed : step.completed ? kTrackingGreen : kTrackingGrey;
      marker->pack_start(*ui::tevraSvgPicture(ui::iconAsset(icon), 22, colour), Gtk::PACK_SHRINK);
    }
    // The last step has no connector: of three steps, 0 and 1 get one. Adding to i avoids size() -
    // 1, which would wrap round for an empty list.
    if (i + 1 < steps.size()) {
      // The connector down to the next step, in the colour of this one.
      auto* connector = Gtk::make_managed<Gtk::Box>();
      connector->set_size_request(2, 18);
      connector->set_halign(Gtk::ALIGN_CENTER);
      connector->get_style_context()->add_class("tracking-connector");
      connector->get_style_context()->add_class(state);
      marker->pack_start(*connector, Gtk::PACK_SHRINK);
    }
    row->pack_start(*marker, Gtk::PACK_SHRINK);
    // The name carries the step's position, counted from 0, so it is unique within one timeline.
    auto* label = ui::named<Gtk::Label>("notification_test_step:" + std::to_string(i), trackingStepText(step));
    label->set_xalign(0);
    label->set_valign(Gtk::ALIGN_START);
    label->set_line_wrap(true);
    label->set_max_width_chars(48);
    label->get_style_context()->add_class("tracking-step");
    label->get_style_context()->add_class(state);
    row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    column->pack_start(*row, Gtk::PACK_SHRINK);
  }
  column->show_all();
  return column;
}

class NotificationTestTrackingDialog final : public Gtk::Box {
 public:
  // The model is built from the scheduler parameter, not from scheduler_, because that member is
  // declared after model_ and is not yet initialised at this point.
  NotificationTestTrackingDialog(ui::DialogHandle handle, std::string notificationId,
                                 NotificationTestTrackingOptions options, base::async::Scheduler& scheduler)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        handle_(std::move(handle)),
        model_(std::make_unique<TestTrackingModel>(std::move(notificationId), std::move(options.services), scheduler)),
        scheduler_(scheduler) {
    set_name("notificationTestTrackingDialog");
    get_style_context()->add_class("notification-test-dialog");
    set_margin_top(24);
    set_margin_bottom(24);
    set_margin_start(24);
    set_margin_end(24);
    set_size_request(440, -1);
    pack_start(*testDialogTitleRow("notifications_icon", "admin.notification.test_tracking.title"), Gtk::PACK_SHRINK);

    timeline_ = std::make_unique<ui::Observer>([this] { return trackingTimeline(model_->_buildSteps()); });
    pack_start(*timeline_, Gtk::PACK_SHRINK);

    auto* clock = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    clock->pack_start(*ui::tevraSvgPicture(ui::iconAsset("schedule_clock"), 18, kTrackingNavy), Gtk::PACK_SHRINK);
    auto* elapsed = ui::named<Gtk::Label>("notification_test_elapsed");
    elapsed->set_xalign(0);
    clock->pack_start(*elapsed, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*clock, Gtk::PACK_SHRINK);

    details_ = std::make_unique<ui::Observer>([this] { return detailsPart(); });
    pack_start(*details_, Gtk::PACK_SHRINK);

    auto* close = ui::named<Gtk::Button>("notification_test_tracking_close_button",
                                         ui::tr("admin.notification.test_tracking.close"));
    close->set_halign(Gtk::ALIGN_END);
    pack_start(*close, Gtk::PACK_SHRINK);
    show_all();

    // The elapsed time changes often, so only the label's text is replaced and no widget is
    // rebuilt.
    scope_.react([this] { return model_->elapsedText(); },
                 [elapsed](const std::string& text) {
                   elapsed->set_text(ui::tr("admin.notification.test_tracking.elapsed") + ": " + text);
                 });
    scope_.connect(close->signal_clicked(), [this] { closeDialog(); });
    // The handler captures this, so it checks the scope's token before touching the dialog. The
    // configuration dialog's handler needs no such check, as it captures only a handle.
    handle_.onPopAttempt([this, alive = scope_.token()] {
      if (alive) closeDialog();
    });
    // Comes last so that the observers and the reaction are already in place for the model's first
    // change.
    model_->start();
  }

 private:
  // The one way out for both the button and Escape. The model is stopped first, so it does not go
  // on working for a dialog that is closing.
  void closeDialog() {
    model_->stop();
    handle_.close();
  }

  // Returns an empty box while the model has no details to show, so the observer always has a
  // widget to hold. Its reads of the model are what cause it to run again.
  std::unique_ptr<Gtk::Widget> detailsPart() {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    if (!model_->showsDetails()) return box;
    const bool expanded = model_->detailsExpanded();
    std::string text = ui::tr("admin.notification.test_tracking.details");
    // 7 is the length of "{count}". With 3 events "Details ({count})" becomes "Details (3)"; a
    // translation without the placeholder is left as it is.
    if (auto at = text.find("{count}"); at != std::string::npos)
      text.replace(at, 7, std::to_string(model_->rawEvents().size()));
    auto* toggle = ui::named<Gtk::Button>("notification_test_details_toggle");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    row->pack_start(*label, Gtk::PACK_SHRINK);
    row->pack_start(*ui::tevraSvgPicture(ui::iconAsset(expanded ? "arrow_top" : "arrow_bottom"), 16, kTrackingNavy),
                    Gtk::PACK_SHRINK);
    toggle->add(*row);
    toggle->set_relief(Gtk::RELIEF_NONE);
    toggle->set_halign(Gtk::ALIGN_START);
    // The button holds a box and not a plain label, so its accessible name is set by hand.
    toggle->get_accessible()->set_name(text);
    // Flipped on the next turn: the press comes from the button this rebuild replaces.
    toggle->signal_clicked().connect(
        [this] { pendingToggle_ = scheduler().post([this] { model_->toggleDetails(); }); });
    box->pack_start(*toggle, Gtk::PACK_SHRINK);
    if (expanded) {
      auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
      scroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
      // A short list takes only the height it needs; beyond 250 pixels it stops growing and
      // scrolls.
      scroll->set_propagate_natural_height(true);
      scroll->set_max_content_height(250);
      auto* events = ui::named<Gtk::TextView>("notification_test_details_text");
      events->set_editable(false);
      events->set_monospace(true);
      events->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
      events->get_buffer()->set_text(model_->_formatRawEvents());
      events->get_style_context()->add_class("tracking-details");
      events->get_accessible()->set_name(text);  // the events the toggle above opened
      scroll->add(*events);
      box->pack_start(*scroll, Gtk::PACK_SHRINK);
    }
    box->show_all();
    return box;
  }

  base::async::Scheduler& scheduler() const { return scheduler_; }

  ui::DialogHandle handle_;
  // Declared above the observers and the scope, which read it, so it is destroyed after them.
  std::unique_ptr<TestTrackingModel> model_;
  base::async::Scheduler& scheduler_;
  base::async::TimerHandle pendingToggle_;
  std::unique_ptr<ui::Observer> timeline_;
  std::unique_ptr<ui::Observer> details_;
  ui::Scope scope_;  // last
};

}  // namespace

// host and store are references held across the wait, so the caller must keep both alive until the
// task has finished.
base::async::Task<std::optional<TestConfig>> showNotificationTestConfigDialog(ui::OverlayHost& host,
                                                                              NotificationEditDialogStore& store) {
  NotificationEditDialogStore* edited = &store;
  base::async::Scheduler* scheduler = &host.scheduler();
  ui::DialogBuilder build = [edited, scheduler](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<NotificationTestConfigDialog>(std::move(handle), *edited, *scheduler);
  };
  auto shown = ui::TevraDialogManager::showAlertDialog(host, std::move(build), "NotificationTestConfig");
  const std::any result = co_await shown;
  // The pointer form of any_cast gives null for an empty or different value instead of throwing,
  // so a cancel ends up as none.
  if (const auto* config = std::any_cast<TestConfig>(&result)) co_return *config;
  co_return std::nullopt;
}

// The id and the options are taken by value because a coroutine may outlast its caller's
// temporaries.
base::async::Task<void> showNotificationTestTrackingDialog(ui::OverlayHost& host, std::string notificationId,
                                                           NotificationTestTrackingOptions options) {
  base::async::Scheduler* scheduler = options.scheduler ? options.scheduler : &host.scheduler();
  // The lambda is not mutable, so the id and options are copied into the dialog and the builder
  // keeps its own.
  ui::DialogBuilder build = [id = std::move(notificationId), options,
                             scheduler](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<NotificationTestTrackingDialog>(std::move(handle), id, options, *scheduler);
  };
  auto shown = ui::TevraDialogManager::showAlertDialog(host, std::move(build), "NotificationTestTracking");
  // Only the closing is awaited; this dialog has no answer to pass on.
  co_await shown;
}

}  // namespace tevra::admin::notifications
