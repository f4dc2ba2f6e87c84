/*
 * Builds two dialog widgets and returns each as a unique_ptr, with a DialogHandle through which
 * the dialog closes itself. In the larger one the fields write to a shared store, and reactions
 * held by the scope read the store back into the title, the name error, the buttons, the zone and
 * the second feature tile. Its save is a coroutine that may resume after the widget is gone, so it
 * works on its own copies. The delete dialog has no store and only calls the callback it was
 * given. Both declare the scope last, so that its handlers are dropped before the members they
 * use.
 */
#include "tevra/presentation/features/admin/care_units/view/care_unit_dialogs.h"

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include <utility>

#include "base/async/task.h"
#include "tevra/presentation/features/admin/care_units/feature_tile.h"
#include "tevra/presentation/features/admin/care_units/model/timezone_order.h"
#include "tevra/presentation/features/admin/care_units/store/add_care_unit_store.h"
#include "tevra/presentation/features/admin/care_units/timezone_dropdown.h"
#include "tevra/presentation/features/admin/user/flexible_input_text_field.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tevra_popup.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"

namespace tevra::admin::care_units {

namespace {

// The button shows only a picture, so the one text serves both as the tooltip and as the name a
// screen reader reads.
Gtk::Button* iconButton(std::string_view key, std::string_view asset, const std::string& accessibleName) {
  auto* button = ui::named<Gtk::Button>(key);
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_image(*ui::tevraSvgPicture(ui::iconAsset(asset), 20));
  button->set_tooltip_text(accessibleName);
  button->get_accessible()->set_name(accessibleName);
  return button;
}

class AddCareUnitDialog final : public Gtk::Overlay {
 public:
  // `options.store` must not be null, since it is used at once; `options.popups` may be.
  AddCareUnitDialog(ui::DialogHandle handle, AddCareUnitDialogOptions options)
      : handle_(std::move(handle)), options_(std::move(options)) {
    set_name("addCareUnitDialog");
    get_style_context()->add_class("add-care-unit-dialog");
    store_ = options_.store.get();
    // Comes before the widgets, because the zone list and the feature tiles take their first
    // values from the store's record. The number returned stands for this opening and goes back to
    // endOpening() in the destructor.
    opening_ = store_->initialize();
    auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);

    // Header: back arrow (narrow and medium), title following the name, close button (wide).
    auto* header = ui::named<Gtk::Box>("AddCareUnitDialogHeader", Gtk::ORIENTATION_HORIZONTAL, 8);
    header->get_style_context()->add_class("dialog-header");
    header->set_margin_start(16);
    header->set_margin_end(16);
    header->set_margin_top(12);
    header->set_margin_bottom(12);
    // Exactly one of back_ and close_ is made, by `wide`; the other stays null, which is why the
    // sensitivity reaction below tests both.
    if (!options_.wide) {
      back_ = iconButton("care_unit_dialog_back_button", "arrow_back", ui::tr("common.dialog.action.cancel"));
      scope_.connect(back_->signal_clicked(), [this] {
        store_->reset();
        handle_.close();
      });
      header->pack_start(*back_, Gtk::PACK_SHRINK);
    }
    title_ = ui::named<Gtk::Label>("care_unit_dialog_title");
    title_->set_xalign(0);
    title_->set_ellipsize(Pango::ELLIPSIZE_END);
    title_->get_style_context()->add_class("title-large");
    header->pack_start(*title_, Gtk::PACK_EXPAND_WIDGET);
    if (options_.wide) {
      close_ = iconButton("care_unit_dialog_close_button", "close", ui::tr("common.dialog.action.cancel"));
      scope_.connect(close_->signal_clicked(), [this] { handle_.close(); });
      header->pack_end(*close_, Gtk::PACK_SHRINK);
    }
    page->pack_start(*header, Gtk::PACK_SHRINK);
    page->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);

    // Body: the general properties, then the features.
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24);
    body->set_margin_start(24);
    body->set_margin_end(24);
    body->set_margin_top(24);
    body->set_margin_bottom(24);
    auto* properties = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    user::FlexibleInputTextFieldOptions name;
    // The field's own check passes any text and its verdict is dropped: the error under the field
    // comes from the store's nameError() instead.
    name.isValid = [] { return true; };
    name.onValidityChanged = [](bool) {};
    name.onChanged = [this](const std::string& text) { store_->setLabel(text); };
    name.label = "tevra.name";
    name_ = user::requiredInputFieldWithStyles("care_unit_dialog_name_field", std::move(name));
    properties->pack_start(*name_, Gtk::PACK_SHRINK);
    nameError_ = ui::named<Gtk::Label>("care_unit_dialog_name_error");
    nameError_->set_xalign(0);
    nameError_->get_style_context()->add_class("field-error");
    // Kept out of show_all(), so that the label takes up room only while its reaction has an error
    // to show.
    nameError_->set_no_show_all(true);
    properties->pack_start(*nameError_, Gtk::PACK_SHRINK);
    TimezoneDropdownOptions zone;
    zone.selected = selectedZone();
    // The offered zones are read once, here. The selection is live: a pick goes to the store and
    // comes back through the selectedZone() reaction below.
    zone.offered = store_->timezones();
    zone.onChanged = [this](const std::string& picked) { store_->setTimezone(picked); };
    zone.label = ui::tr("tevra.care_unit_timezone");
    zone_ = timezoneDropdown("care_unit_dialog_timezone", std::move(zone));
    properties->pack_start(*zone_, Gtk::PACK_SHRINK);
    body->pack_start(*ui::dialogSection("care_unit_dialog_properties", "admin.general.properties", *properties),
                     Gtk::PACK_SHRINK);
    features_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    buildFeatures();
    body->pack_start(*ui::dialogSection("care_unit_dialog_features", "admin.features.title", *features_),
                     Gtk::PACK_SHRINK);
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    // Only the height scrolls; the body has to fit the panel's width.
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->add(*body);
    page->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);

    // Footer.
    page->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    auto* footer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    footer->set_halign(Gtk::ALIGN_END);
    footer->set_margin_start(24);
    footer->set_margin_end(24);
    footer->set_margin_top(12);
    footer->set_margin_bottom(12);
    cancel_ = ui::named<Gtk::Button>("care_unit_dialog_cancel_button", ui::tr("common.dialog.action.cancel"));
    cancel_->get_style_context()->add_class("outlined-button");
    scope_.connect(cancel_->signal_clicked(), [this] {
      store_->reset();
      handle_.close();
    });
    save_ = ui::named<Gtk::Button>("care_unit_dialog_save_button", ui::tr("tevra.save"));
    save_->get_style_context()->add_class("suggested-action");
    save_->set_size_request(-1, 44);
    // save() returns a task; detaching it lets the request run on after the click handler has
    // returned.
    scope_.connect(save_->signal_clicked(), [this] { save().detach(); });
    footer->pack_start(*cancel_, Gtk::PACK_SHRINK);
    footer->pack_start(*save_, Gtk::PACK_SHRINK);
    page->pack_start(*footer, Gtk::PACK_SHRINK);
    add(*page);

    // The banner lies over the page and not in its box, so showing it moves nothing. popup_ owns
    // it, unlike the managed widgets around it.
    if (options_.popups) {
      popup_ = ui::makeBoundTevraPopup(*options_.popups);
      popup_->set_halign(Gtk::ALIGN_END);
      popup_->set_valign(Gtk::ALIGN_START);
      popup_->set_margin_top(20);
      popup_->set_margin_end(20);
      add_overlay(*popup_);
    }
    show_all();

    scope_.react(
        [this] {
          // A record labelled "Ward 3" gives the title "Ward 3"; no record or an empty label gives
          // the translated "admin.care_unit.new".
          const auto& pending = store_->createdRoomset();
          return pending && !pending->label.empty() ? pending->label : ui::tr("admin.care_unit.new");
        },
        [this](const std::string& title) {
          title_->set_text(title);
          handle_.setTitle(title);  // what a screen reader announces the panel as
        });
    scope_.react([this] { return store_->nameError(); },
                 [this](const std::optional<std::string>& key) {
                   nameError_->set_text(key ? ui::tr(*key) : std::string());
                   nameError_->set_visible(key.has_value());
                 });
    // The two values travel as a pair because Save needs both. With (true, false) Save and Cancel
    // can be clicked, with (false, false) only Cancel, and with (true, true) neither, so a running
    // request cannot be left by these buttons.
    scope_.react([this] { return std::make_pair(store_->canSave(), store_->isLoading()); },
                 [this](const std::pair<bool, bool>& state) {
                   save_->set_sensitive(state.first && !state.second);
                   cancel_->set_sensitive(!state.second);
                   if (back_) back_->set_sensitive(!state.second);
                   if (close_) close_->set_sensitive(!state.second);
                 });
    scope_.react(
        [this] {
          const auto& pending = store_->createdRoomset();
          return pending && pending->featureCloseFollowUpEnabled.value_or(false);
        },
        [this](bool enabled) {
          always_->set_visible(enabled);
          // show_all() passed over this tile with everything inside it, so making the tile visible
          // is not enough: its children have to be shown too.
          if (enabled) ui::revealChildren(*always_);
        });
    scope_.react([this] { return store_->isLoading(); }, [this](bool loading) { features_->set_sensitive(!loading); });
    scope_.react([this] { return selectedZone(); },
                 [this](const std::string& zone) { setTimezoneDropdownSelected(*zone_, zone); });
    // The name field takes the focus once the panel is drawn.
    focus_ = Glib::signal_idle().connect([this] {
      // Returning false makes the idle callback run once only.
      user::fieldEntry(*name_).grab_focus();
      return false;
    });
  }

  // The idle callback captures `this`, so it is cancelled in case the dialog goes before it ran.
  // The scope is released before endOpening(), so that a change the store makes there cannot reach
  // widgets being destroyed.
  ~AddCareUnitDialog() override {
    focus_.disconnect();
    scope_.release();
    store_->endOpening(opening_);
  }

 private:
  // Falls back to kDefaultTimeZone when there is no record or the record has no zone, so the
  // dropdown is given a name in either case. It feeds both the first selection and the reaction
  // that follows it.
  std::string selectedZone() const {
    const auto& pending = store_->createdRoomset();
    return pending && pending->timezone ? *pending->timezone : std::string(kDefaultTimeZone);
  }

  // Both switches are made once, with the values of the fresh record; the second shows while the first is on.
  void buildFeatures() {
    const auto& pending = store_->createdRoomset();
    features_->pack_start(
        *featureTile("care_unit_dialog_close_follow_up", ui::tr("admin.follow_up.enable_close"), std::nullopt,
                     pending ? pending->featureCloseFollowUpEnabled.value_or(false) : false,
                     [this](bool on) {
                       // A change during a request is not passed on, so the record is not altered
                       // by a tile while it is being saved. The box holding the tiles is made
                       // insensitive for the same time.
                       if (!store_->isLoading()) store_->setFeatureCloseFollowUpEnabled(on);
                     }),
        Gtk::PACK_SHRINK);
    // A missing value counts as on here, but as off for the first switch. A record with neither
    // value starts with the first tile off and this one on, yet hidden until the first is switched
    // on.
    always_ = featureTile("care_unit_dialog_always_available", ui::tr("admin.follow_up.always_available"),
                          ui::tr("admin.follow_up.always_available_hint"),
                          pending ? pending->featureCloseFollowUpAlways.value_or(true) : true, [this](bool on) {
                            if (!store_->isLoading()) store_->setFeatureCloseFollowUpAlways(on);
                          });
    // Leaves the tile's visibility to the reaction on featureCloseFollowUpEnabled, which
    // show_all() would otherwise override.
    always_->set_no_show_all(true);
    features_->pack_start(*always_, Gtk::PACK_SHRINK);
  }

  // The dialog may be destroyed while the request runs. The scope's token, the popups and the
  // handle are therefore copied into the coroutine before the await, and no member is touched
  // after it.
  base::async::Task<void> save() {
    // A second click during a running request starts nothing.
    if (store_->isLoading()) co_return;
    auto alive = scope_.token();
    auto popups = options_.popups;
    auto handle = handle_;
    const bool created = co_await store_->createRoomset();
    if (!alive) co_return;
    if (created) {
      // Only success closes the dialog. After a failure it stays open with its entries, so the
      // user can try again.
      handle.close(true);  // the list says it was created, once
    } else if (popups) {
      popups->showError("tevra.something_went_wrong");
    }
  }

  ui::DialogHandle handle_;
  AddCareUnitDialogOptions options_;
  // Borrowed from options_.store, which keeps the store alive as long as the dialog.
  AddCareUnitStore* store_ = nullptr;
  int opening_ = 0;
  // The raw widget pointers from here on own nothing: the widgets belong to the containers they
  // were packed into.
  Gtk::Button* back_ = nullptr;
  Gtk::Button* close_ = nullptr;
  Gtk::Label* title_ = nullptr;
  Gtk::Widget* name_ = nullptr;
  Gtk::Label* nameError_ = nullptr;
  Gtk::Widget* zone_ = nullptr;
  Gtk::Box* features_ = nullptr;
  Gtk::Widget* always_ = nullptr;
  Gtk::Button* cancel_ = nullptr;
  Gtk::Button* save_ = nullptr;
  std::unique_ptr<Gtk::Widget> popup_;
  sigc::connection focus_;
  ui::Scope scope_;  // last
};

class DeleteCareUnitDialog final : public Gtk::Box {
 public:
  DeleteCareUnitDialog(ui::DialogHandle handle, std::function<void()> onDelete, std::optional<std::string> name)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), handle_(std::move(handle)), onDelete_(std::move(onDelete)) {
    set_name("deleteCareUnitDialog");
    get_style_context()->add_class("care-unit-delete-dialog");
    set_size_request(350, -1);
    auto* icon = ui::tevraSvgPicture(ui::iconAsset("org-delete-outline"), 40, 0xFFDC2626);
    icon->set_halign(Gtk::ALIGN_START);
    auto* title = ui::named<Gtk::Label>("deleteCareUnitTitle", ui::tr("tevra.delete_care_unit"));
    // Taken from the label, so that the announced title and the one shown are the same text.
    handle_.setTitle(title->get_text());
    title->set_xalign(0);
    title->get_style_context()->add_class("title-large");
    // Markup-escaped: the name is the server's text.
    auto* question = ui::named<Gtk::Label>("deleteCareUnitQuestion");
    if (name) {
      // The three texts are escaped one by one and only the name is put in bold italics. A name
      // such as "A & B" unescaped would make the markup invalid. The space before the name is
      // added here; what follows the name comes from the suffix.
      std::string markup = Glib::Markup::escape_text(ui::tr("tevra.delete_care_unit_question_prefix")) + " <b><i>" +
                           Glib::Markup::escape_text(*name) + "</i></b>";
      // The suffix carries the language's own spacing and question mark ("?", " ?", " echt verwijderen?").
      markup += Glib::Markup::escape_text(ui::tr("tevra.delete_care_unit_question_suffix"));
      question->set_markup(markup);
    } else {
      question->set_text(ui::tr("tevra.delete_care_unit_question"));
    }
    question->set_line_wrap(true);
    question->set_max_width_chars(40);
    question->set_xalign(0);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    buttons->set_halign(Gtk::ALIGN_END);
    buttons->set_homogeneous(true);
    auto* cancel = ui::named<Gtk::Button>("deleteCareUnitCancel", ui::tr("common.dialog.action.cancel"));
    auto* confirm = ui::named<Gtk::Button>("delete_care_unit_confirm_button", ui::tr("tevra.delete"));
    confirm->get_style_context()->add_class("notification-delete-confirm");
    // The default is Cancel and not the button that deletes.
    ui::setDialogDefault(*cancel);
    scope_.connect(cancel->signal_clicked(), [this] { handle_.close(false); });
    scope_.connect(confirm->signal_clicked(), [this] { handleDelete(); });
    buttons->pack_start(*cancel, Gtk::PACK_EXPAND_WIDGET);
    buttons->pack_start(*confirm, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*icon, Gtk::PACK_SHRINK);
    pack_start(*title, Gtk::PACK_SHRINK);
    pack_start(*question, Gtk::PACK_SHRINK);
    pack_end(*buttons, Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  // Starts the deletion and closes at once; the opener reports how it ended.
  void handleDelete() {
    // The callback is the opener's code and may bring the dialog down, so what follows it uses
    // this local copy and not the member.
    const auto handle = handle_;
    try {
      if (onDelete_) onDelete_();
    } catch (...) {
      // An exception while starting the deletion gives the opener the same answer as a cancel.
      handle.close(false);
      return;
    }
    handle.close(true);
  }

  ui::DialogHandle handle_;
  std::function<void()> onDelete_;
  ui::Scope scope_;  // last
};

}  // namespace

// The caller owns the returned widget; the handle passed in has to be the one that closes it,
// since the dialog knows no other way to close.
std::unique_ptr<Gtk::Widget> makeAddCareUnitDialog(ui::DialogHandle handle, AddCareUnitDialogOptions options) {
  return std::make_unique<AddCareUnitDialog>(std::move(handle), std::move(options));
}

std::unique_ptr<Gtk::Widget> makeDeleteCareUnitDialog(ui::DialogHandle handle, std::function<void()> onDelete,
                                                      std::optional<std::string> displayName) {
  return std::make_unique<DeleteCareUnitDialog>(std::move(handle), std::move(onDelete), std::move(displayName));
}

}  // namespace tevra::admin::care_units
