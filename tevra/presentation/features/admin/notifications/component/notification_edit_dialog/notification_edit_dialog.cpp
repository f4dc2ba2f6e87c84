/*
 * Runs the sliding dialog in which one notification channel is edited, created, tested or deleted.
 * The opening function finds the stores, shows the dialog and waits for its closing value. The
 * dialog first loads the channel into the edit store; its sections write to that store, and
 * reactions on it drive the buttons and the footer's warning. Closing, saving, testing and
 * deleting run as detached coroutines, which take a liveness token before they wait and consult it
 * before they touch the dialog again. A successful save or deletion closes the dialog with true.
 */
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/notification_edit_dialog.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include <any>
#include <chrono>
#include <string>
#include <tuple>
#include <utility>

#include "base/async/combinators.h"
#include "base/async/scheduler.h"
#include "tevra/presentation/features/admin/notifications/component/notification_delete_dialog.h"
#include "tevra/presentation/features/admin/notifications/component/notification_dialog_sections.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/notification_test_dialogs.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"
#include "tevra/presentation/features/admin/notifications/component/one_signal_dialogs.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/domain/usecase/notificationChannel/test_notification_channel_use_case.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tevra_popup.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/services/request_failure.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"
#include "ulvi_common/utils/trim.h"

namespace tevra::admin::notifications {

namespace {

using ChannelPtr = std::shared_ptr<ulvi::ObservableNotificationChannel>;

// How long the saved state stays visible before the dialog closes. The success snack bar in onSave
// is shown for the same 2000 ms, written there as its own number.
constexpr auto kCloseAfterSave = std::chrono::milliseconds(2000);

class NotificationEditDialog final : public Gtk::Overlay {
 public:
  // options.store must not be null, since it is dereferenced here, and it is not owned: whoever
  // opens the dialog keeps it alive. The channel store may be null, which leaves deletion without
  // effect.
  NotificationEditDialog(ui::DialogHandle handle, ui::OverlayHost& host, ChannelPtr channel, bool isNew,
                         NotificationEditDialogOptions options)
      : handle_(std::move(handle)),
        host_(host),
        channel_(std::move(channel)),
        isNew_(isNew),
        store_(*options.store),
        channels_(options.channels),
        scheduler_(options.scheduler ? *options.scheduler : host.scheduler()),
        channelServices_(std::move(options.channelServices)),
        popups_(std::make_shared<ulvi::PopupStore>(scheduler_)) {
    set_name("notificationEditDialog");
    get_style_context()->add_class("notification-edit-dialog");
    // The store first, so that the first drawing already shows the channel; a new channel starts with the
    // kinds 0 to 4 whatever its type.
    store_.initialize(channel_);
    // Also has to come before body(): the event tabs copy the selected kinds when they are made
    // and would otherwise show a different selection from the store's.
    if (isNew_) store_.setSelectedEvents({0, 1, 2, 3, 4});

    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    column->pack_start(*header(), Gtk::PACK_SHRINK);
    column->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    column->pack_start(*body(), Gtk::PACK_EXPAND_WIDGET);
    column->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    column->pack_start(*footer(), Gtk::PACK_SHRINK);
    add(*column);
    column_ = column;
    // Messages are laid over the column and so do not move the form. Being outside column_, the
    // popup also stays sensitive while a save disables the column.
    popup_ = ui::makeBoundTevraPopup(*popups_);
    popup_->set_halign(Gtk::ALIGN_END);
    popup_->set_valign(Gtk::ALIGN_START);
    popup_->set_margin_top(20);
    popup_->set_margin_end(20);
    add_overlay(*popup_);
    // The footer's reactions are already set up at this point. Its warning and test button are
    // marked no_show_all, so this call does not overrule the visibility chosen for them.
    show_all();

    // While a save runs the dialog takes no input.
    scope_.react([this] { return store_.isSaving(); }, [this](bool saving) { column_->set_sensitive(!saving); });
    // Escape: a pop attempt.
    handle_.onPopAttempt([this, alive = scope_.token()] {
      // Takes the same way as the close and cancel buttons, so Escape also asks about unsaved
      // changes and does nothing during a save.
      if (alive) onClose().detach();
    });
  }

  // popups_ is a shared pointer, so dropping it need not end the popup store; dispose() does so
  // together with the dialog.
  ~NotificationEditDialog() override { popups_->dispose(); }

 private:
  Gtk::Widget* header() {
    auto* row = ui::named<Gtk::Box>("notification_dialog_header", Gtk::ORIENTATION_HORIZONTAL, 8);
    row->get_style_context()->add_class("notification-dialog-header");
    // Taken from the channel and not from the edit store, so typing a new label leaves the title
    // alone until onSave() updates it. An existing channel with an empty label gets the "add"
    // title too.
    const std::string title = channel_->label().empty() ? ui::tr("tevra.add_notification") : channel_->label();
    auto* label = ui::named<Gtk::Label>("notification_dialog_title", title);
    title_ = label;
    handle_.setTitle(title);  // what a screen reader announces the panel as
    label->set_xalign(0);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->get_style_context()->add_class("title-medium");
    row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    // The presence of an id, not isNew_, decides whether there is something to delete.
    if (channel_->id()) {
      auto* remove = ui::named<Gtk::Button>("notification_dialog_delete_button", ui::tr("tevra.notification_delete"));
      remove->set_image(*ui::tevraSvgPicture(ui::iconAsset("org-delete-outline"), 18));
      remove->set_always_show_image(true);
      remove->set_relief(Gtk::RELIEF_NONE);
      remove->get_style_context()->add_class("notification-delete-action");
      // A click handler cannot await, so the coroutine is detached and runs on by itself.
      // Connecting through the scope ties the handler to the dialog's life.
      scope_.connect(remove->signal_clicked(), [this] { onDelete().detach(); });
      row->pack_start(*remove, Gtk::PACK_SHRINK);
      row->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
    }
    auto* close = ui::named<Gtk::Button>("notification_dialog_close_button");
    close->set_image(*ui::tevraSvgPicture(ui::iconAsset("close"), 20));
    close->set_relief(Gtk::RELIEF_NONE);
    // The button shows only an icon, so a screen reader needs this name.
    close->get_accessible()->set_name(ui::tr("common.dialog.action.close"));
    scope_.connect(close->signal_clicked(), [this] { onClose().detach(); });
    row->pack_end(*close, Gtk::PACK_SHRINK);
    return row;
  }

  Gtk::Widget* body() {
    auto* scroll = ui::named<Gtk::ScrolledWindow>("notification_dialog_body");
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* sections = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24);
    sections->set_margin_top(24);
    sections->set_margin_bottom(24);
    sections->set_margin_start(24);
    sections->set_margin_end(24);
    // The phone and country handlers and labelNextFocus are left empty; the sections then write
    // those two values directly to the store.
    NotificationSectionsContext context;
    // A widget without a layout yet reports a width of 1 in GTK, so anything up to 1 is replaced
    // by 1280. A real width such as 480 is passed on and selects the narrow layouts.
    context.width = host_.get_allocated_width() > 1 ? host_.get_allocated_width() : 1280;
    // The validity reports reach the store only while the dialog lives.
    context.onValidationChanged = [this](bool valid) {
      if (scope_.mounted()) store_.setPhoneValid(valid);
    };
    // Decided once while the dialog is built: unlike the test button in the footer, the sections
    // do not come and go if these values change later.
    if (store_.isUlviCore() || store_.isOneSignalChannel())
      sections->pack_start(*channelStatusSection(store_), Gtk::PACK_SHRINK);
    // A OneSignal channel gets its own two sections in place of the label section and the one with
    // the type tabs. The three sections after the branch are common to both.
    if (store_.isOneSignalChannel()) {
      sections->pack_start(*oneSignalGeneralPropertiesSection(), Gtk::PACK_SHRINK);
      sections->pack_start(*oneSignalPropertiesSection(context.onValidationChanged), Gtk::PACK_SHRINK);
    } else {
      sections->pack_start(*generalPropertiesSection(store_, context), Gtk::PACK_SHRINK);
      sections->pack_start(*channelPropertiesSection(store_, context), Gtk::PACK_SHRINK);
    }
    sections->pack_start(*trigEventsSection(store_), Gtk::PACK_SHRINK);
    sections->pack_start(*trigRoomScopeSection(store_, context), Gtk::PACK_SHRINK);
    sections->pack_start(*timeScheduleSection(store_, context), Gtk::PACK_SHRINK);
    scroll->add(*sections);
    return scroll;
  }

  Gtk::Widget* footer() {
    auto* column = ui::named<Gtk::Box>("notification_dialog_footer", Gtk::ORIENTATION_VERTICAL, 8);
    column->get_style_context()->add_class("notification-dialog-footer");
    auto* warning = ui::named<Gtk::Label>("notification_dialog_validation");
    warning->set_xalign(1);
    warning->set_line_wrap(true);
    warning->get_style_context()->add_class("field-error");
    // Hidden from show_all(); the last reaction of this function shows it when there is something
    // to say.
    warning->set_no_show_all(true);
    column->pack_start(*warning, Gtk::PACK_SHRINK);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    buttons->set_halign(Gtk::ALIGN_END);
    auto* cancel = ui::named<Gtk::Button>("notification_dialog_cancel_button", ui::tr("common.dialog.action.cancel"));
    auto* test = ui::tevraButton("notification_dialog_test_button", "admin.notification.test", ui::iconAsset("phone"),
                                 [this] { onTest().detach(); });
    // Shown by the organization's generation alone: the dialog's show_all leaves it to the reaction below.
    test->show_all();
    // The order matters: show_all() on a widget with this flag does nothing, so the button's
    // children have to be shown first.
    test->set_no_show_all(true);
    auto* save = ui::named<Gtk::Button>("notification_dialog_save_button", ui::tr("tevra.save_changes"));
    save->get_style_context()->add_class("suggested-action");
    buttons->pack_start(*cancel, Gtk::PACK_SHRINK);
    buttons->pack_start(*test, Gtk::PACK_SHRINK);
    buttons->pack_start(*save, Gtk::PACK_SHRINK);
    column->pack_start(*buttons, Gtk::PACK_SHRINK);
    scope_.connect(cancel->signal_clicked(), [this] { onClose().detach(); });
    scope_.connect(save->signal_clicked(), [this] { onSave().detach(); });
    // The test exists only for organizations of the core server.
    scope_.react([this] { return store_.isUlviCore(); }, [test](bool core) { test->set_visible(core); });
    // A channel that could not be read is not tested either: the draft would be the form's defaults (the
    // footer's warning says why).
    scope_.react([this] { return std::tuple(store_.isSaving(), isTestLoading_.get(), store_.loadFailed()); },
                 [test](const std::tuple<bool, bool, bool>& s) {
                   const auto& [saving, testing, unreadable] = s;
                   // A running save and a running test both block the button, but only the test
                   // marks it busy.
                   test->set_sensitive(!saving && !testing && !unreadable);
                   ui::setTevraButtonBusy(*test, testing);
                 });

    // Everything this reaction draws, read as one value, so that the warning, the buttons, the
    // label and the tooltip describe the same moment. The defaulted comparison covers all the
    // fields; a new one is included without further work.
    struct State {
      bool dirty, canSave, saving, saved;
      std::optional<std::string> message;
      bool operator==(const State&) const = default;
    };
    scope_.react(
        [this] {
          return State{store_.isFormDirty(), store_.canSave(), store_.isSaving(), store_.savedSuccessfully(),
                       store_.validationMessage()};
        },
        [warning, cancel, save](const State& s) {
          // A message alone is not enough: it is shown only while it stands in the way of saving.
          const bool showWarning = !s.canSave && s.message;
          warning->set_text(showWarning ? ui::tr(*s.message) : std::string());
          warning->set_visible(showWarning);
          cancel->set_sensitive(!s.saving);
          // An untouched form is not saved even when it is valid: dirty == false with canSave ==
          // true leaves the button insensitive.
          const bool enabled = s.dirty && s.canSave && !s.saving;
          save->set_sensitive(enabled);
          // The next edit makes the form dirty again and brings back the "save changes" label,
          // even if the store still reports the earlier save.
          save->set_label(ui::tr(s.saved && !s.dirty ? "notification.saved" : "tevra.save_changes"));
          // An insensitive button explains itself: by the validation message if there is one,
          // otherwise by the general text, which an untouched form without a message gets as well.
          save->set_tooltip_text(enabled     ? ui::tr("tevra.save_changes")
                                 : s.message ? ui::tr(*s.message)
                                             : ui::tr("tevra.form_incomplete"));
        });
    return column;
  }

  // ---- handlers ----

  base::async::Task<void> onClose() {
    if (store_.isSaving()) co_return;
    // Nothing to lose, so no question is asked.
    if (!store_.isFormDirty()) {
      handle_.close();
      co_return;
    }
    // Has to be taken before the wait: the dialog can be gone when the answer arrives, and then
    // scope_ itself may no longer be read.
    auto alive = scope_.token();
    // Named, not temporaries of the awaited call: g++ 12 destroys those twice.
    auto question = ui::showConfirm(host_, "tevra.unsaved_changes_title", "tevra.unsaved_changes_message",
                                    ui::ConfirmButtons{"tevra.stay", "tevra.leave"});
    const bool leave = co_await question;
    if (!alive) co_return;
    if (leave) handle_.close();
  }

  // Checks run in order and the first failure is the only one reported. No request is sent until
  // all have passed.
  base::async::Task<void> onSave() {
    if (store_.isSaving()) co_return;
    // The dialog's own last guard (the save button already follows the store's validation).
    if (!store_.emailValid() && !channel_->id()) co_return popups_->showError("tevra.invalid_email_error");
    // Trimmed, so a label made of spaces counts as missing.
    if (ulvi::trimmed(store_.name()).empty()) co_return popups_->showError("tevra.label_required_error");
    // A number is optional when saving: an empty one passes, while one that was entered must have
    // been found valid. onTest() is stricter for calls and SMS.
    if (!ulvi::trimmed(store_.phoneNumber()).empty() && !store_.phoneValid())
      co_return popups_->showError("tevra.invalid_phone_number_error");
    if (store_.selectedEvents().peek().empty()) co_return popups_->showError("admin.notification.no_triggering_events");
    // One care unit or one room is enough; the save is refused only when both lists are empty.
    if (store_.selectedCareUnits().peek().empty() && store_.selectedRooms().peek().empty())
      co_return popups_->showError("admin.notification.no_scope_defined");
    // Clears the messages of an earlier attempt before the new request starts.
    popups_->reset();
    auto alive = scope_.token();
    auto saving = store_.saveNotification(channel_);
    const SaveNotificationResult result = co_await saving;
    if (!alive) co_return;  // closed while saving: the save's own effects stand
    if (!result.success) {
      // The form stays as typed; the one message is the dialog's, naming the cause when the request told it.
      if (result.why) {
        popups_->showErrorText(result.why->saveMessage());
      } else {
        popups_->showError(result.message);
      }
      co_return;
    }
    // The channel exists now: the panel, until it closes, is titled by its name, no longer "Add notification".
    if (title_ && !ulvi::trimmed(store_.name()).empty()) {
      title_->set_text(ulvi::trimmed(store_.name()));
      handle_.setTitle(title_->get_text());
    }
    // Once, where it outlives the dialog.
    const std::string message =
        isNew_ ? "tevra.notification_created_successfully" : "tevra.notification_updated_successfully";
    host_.showSnackBar(message, ui::SnackBarKind::success, std::chrono::milliseconds(2000));
    // Waits on the dialog's scheduler, so one passed in the options also governs this delay.
    auto wait = base::async::delay(kCloseAfterSave, {}, scheduler_);
    co_await wait;
    if (!alive) co_return;  // closed during the wait: not closed twice
    // The opener receives this true as the result of showNotificationEditDialog().
    handle_.close(true);
  }

  base::async::Task<void> onTest() {
    auto& log = ulvi::Logger::instance();
    log.debug(std::string("[TEST_NOTIF] _handleTest called. isSaving=") + (store_.isSaving() ? "true" : "false") +
              ", _isTestLoading=" + (isTestLoading_.peek() ? "true" : "false"));
    // The button is insensitive in these states as well; this check keeps the handler correct by
    // itself. peek() is used because a handler has nothing to subscribe to.
    if (store_.isSaving() || isTestLoading_.peek()) {
      log.debug("[TEST_NOTIF] Aborting: isSaving or isTestLoading");
      co_return;
    }
    if (store_.loadFailed()) {
      popups_->showError("admin.notification.load_failed_error");
      co_return;
    }
    auto alive = scope_.token();
    // Named, not temporaries of the awaited call: g++ 12 destroys those twice.
    auto asking = showNotificationTestConfigDialog(host_, store_);
    const std::optional<TestConfig> config = co_await asking;
    // Tested before the liveness token, which is possible because this branch uses only the logger
    // and nothing of the dialog.
    if (!config) {
      log.debug("[TEST_NOTIF] User cancelled config dialog");
      co_return;
    }
    if (!alive) co_return;
    log.debug("[TEST_NOTIF] Config: roomOid=" + config->roomOid + ", alertType=" + std::to_string(config->alertType));
    const std::string type = store_.channelTypeIndex();
    // A test call or SMS needs a recipient, so here an empty number is refused too. The other
    // types skip this check.
    if ((type == "twilio_call" || type == "twilio_sms") &&
        (ulvi::trimmed(store_.phoneNumber()).empty() || !store_.phoneValid())) {
      popups_->showError("tevra.invalid_phone_number_error");
      co_return;
    }
    log.debug("[TEST_NOTIF] Starting draft test (no save)");
    // Blocks a second test while this one runs. The returns further down happen only when the
    // dialog is gone; the remaining outcomes, including a caught exception, reach the reset at the
    // end.
    isTestLoading_.set(true);
    try {
      ulvi::usecase::TestNotificationChannelUseCase useCase(channelServices_);
      const bool available = useCase.isTestAvailable();
      log.debug(std::string("[TEST_NOTIF] isTestAvailable=") + (available ? "true" : "false"));
      if (!available) {
        log.debug("[TEST_NOTIF] Test not available for current API type");
        popups_->showError("admin.notification.test_unavailable");
      } else {
        log.debug("[TEST_NOTIF] Calling useCase.executeDraft with roomOid=" + config->roomOid +
                  ", alertType=" + std::to_string(config->alertType) + "...");
        // The request is built from the edit store, so the test uses the values in the form,
        // including unsaved ones.
        auto sending = useCase.executeDraft(store_.buildUlviCoreTestRequestJson(), config->alertType, config->roomOid);
        const ulvi::usecase::NotificationChannelTestResult result = co_await sending;
        log.debug(std::string("[TEST_NOTIF] Result: success=") + (result.success ? "true" : "false") +
                  ", message=" + result.message);
        if (!alive) co_return;  // closed meanwhile: nothing of the dialog is touched
        if (result.success) {
          std::string id;
          if (result.responseData && result.responseData->is_object()) {
            // Only a string under "data" counts as an id: {"data": "n1"} gives "n1", while a
            // number or a missing key leaves it empty and the plain "sent" message is shown below.
            auto data = result.responseData->find("data");
            if (data != result.responseData->end() && data->is_string()) id = data->get<std::string>();
          }
          log.debug("[TEST_NOTIF] notificationId=" + (id.empty() ? std::string("null") : id) +
                    " (from responseData type=" +
                    (result.responseData ? std::string(result.responseData->type_name()) : std::string("null")) + ")");
          if (!id.empty()) {
            log.debug("[TEST_NOTIF] Opening tracking dialog");
            // The loading flag stays set while the tracking dialog is open, so the test button is
            // busy until that one closes.
            auto tracking = showNotificationTestTrackingDialog(host_, id, {channelServices_, &scheduler_});
            co_await tracking;
            if (!alive) co_return;
          } else {
            popups_->showSuccess("admin.notification.test_sent");
          }
        } else {
          popups_->showError(result.message);
        }
      }
    } catch (const std::exception& e) {
      log.debug(std::string("[TEST_NOTIF] Exception: ") + e.what());
      // The exception can arrive after the dialog was closed, when popups_ must not be touched any
      // more.
      if (!alive) co_return;
      popups_->showError("admin.notification.test_failed");
    }
    isTestLoading_.set(false);
  }

  base::async::Task<void> onDelete() {
    // channels_ is null when neither the opener nor the locator supplied a channel store; the
    // delete button then does nothing.
    if (store_.isSaving() || !channels_) co_return;
    auto alive = scope_.token();
    ui::DialogOptions options;
    options.placement = ulvi::DialogPlacement::centred;
    options.fitContent = true;
    options.barrierLabel = "NotificationDelete";
    auto* channels = channels_;
    auto* popups = popups_.get();
    // Copies for the lambdas below, which therefore do not capture `this`: the confirmation can
    // outlast this dialog.
    auto self = handle_;
    auto channel = channel_;
    auto answer = ui::TevraDialogManager::showDialog(
        host_,
        [channel, channels, popups, self, alive](ui::DialogHandle handle) {
          NotificationDeleteDialogOptions o{channel, channels, popups, {}};
          o.onDeleted = [handle, self, channels, alive] {
            // The list is refreshed first, then the confirmation closes, and this dialog closes
            // last, provided it still exists.
            channels->refresh();
            handle.close(true);
            if (alive) self.close(true);
          };
          return makeNotificationDeleteDialog(handle, std::move(o));
        },
        std::move(options));
    co_await answer;  // the deletion closes this dialog itself
  }

  ui::DialogHandle handle_;
  ui::OverlayHost& host_;
  ChannelPtr channel_;
  bool isNew_;
  NotificationEditDialogStore& store_;
  ulvi::NotificationChannelStore* channels_;
  base::async::Scheduler& scheduler_;
  ulvi::usecase::NotificationChannelServices channelServices_;
  // Declared after scheduler_ because members are initialised in this order and the popup store is
  // made from that reference.
  std::shared_ptr<ulvi::PopupStore> popups_;
  // Observable rather than a plain bool, so that the footer's reaction redraws the test button
  // when it changes.
  base::rx::Observable<bool> isTestLoading_{false, "_NotificationEditDialogState._isTestLoading"};
  Gtk::Box* column_ = nullptr;
  Gtk::Label* title_ = nullptr;
  // Declared after popups_ and so destroyed before it, as the popup is bound to that store.
  std::unique_ptr<Gtk::Widget> popup_;
  // Destroyed first, which ends the reactions and signal handlers while the widgets and stores
  // they use still exist.
  ui::Scope scope_;  // last
};

}  // namespace

base::async::Task<std::optional<bool>> showNotificationEditDialog(ui::OverlayHost& host, ChannelPtr channel, bool isNew,
                                                                  NotificationEditDialogOptions options) {
  // Openers outside the notifications screen (the events screen, an alert's history) pass no stores: the
  // locator's are used, held here for as long as the dialog is shown.
  auto& locator = ulvi::di::ServiceLocator::current();
  std::shared_ptr<NotificationEditDialogStore> ownStore;
  std::shared_ptr<ulvi::NotificationChannelStore> ownChannels;
  if (!options.store) {
    ownStore = locator.tryGet<NotificationEditDialogStore>();
    if (!ownStore) {
      ulvi::Logger::instance().ui("NotificationEditDialog: no edit store registered");
      // Nothing was shown in this case; the caller gets the same empty result as for a dialog that
      // closes without a bool.
      co_return std::nullopt;
    }
    options.store = ownStore.get();
  }
  // A missing channel store does not stop the dialog from opening, unlike a missing edit store.
  if (!options.channels) {
    ownChannels = locator.tryGet<ulvi::NotificationChannelStore>();
    options.channels = ownChannels.get();
  }
  ui::OverlayHost* where = &host;
  ui::DialogBuilder build = [where, channel, isNew, options](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<NotificationEditDialog>(handle, *where, channel, isNew, options);
  };
  auto shown = ui::TevraDialogManager::showSlideDialog(host, std::move(build), "NotifEdit");
  const std::any result = co_await shown;
  // The pointer form of any_cast gives null instead of throwing when the result is empty or of
  // another type, so only a real bool is passed on.
  if (const bool* closed = std::any_cast<bool>(&result)) co_return *closed;
  co_return std::nullopt;
}

}  // namespace tevra::admin::notifications
