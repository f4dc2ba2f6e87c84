/*
 * Builds the GTK widgets for an organization's Odoo ticketing settings: a partner search with
 * chips, and rows of integer values that open a small dialog. The block reads the shared
 * organization JSON, and both a picked partner list and a submitted number go through the same
 * save coroutine, which reports in a snack bar and then has the rows built again. Parts that
 * change are drawn by ui::Observer builders, from the picker's store or from a version counter.
 * Dialogs, saves and idle callbacks can finish after their widget is gone, so they share an alive
 * flag with it and test it before they touch the widget.
 */
#include "ulvi_common/presentation/features/org_settings/odoo_ticketing_block.h"

#include <giomm/appinfo.h>
#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/expander.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/popover.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include <array>
#include <exception>

#include "base/json/json.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/translate.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::org_settings {

namespace {

// A click on a button in the results list takes the focus from the search field. Hiding the list
// at once would remove the button before the release completes the click.
constexpr base::async::Millis kBlurGrace{150};

void addClass(Gtk::Widget& w, const char* name) { w.get_style_context()->add_class(name); }

// Runs inside a button's clicked handler, so a failed launch is logged here and no exception goes
// on into the signal code.
void defaultLaunch(const std::string& url) {
  try {
    Gio::AppInfo::launch_default_for_uri(url);
  } catch (const Glib::Error& e) {
    Logger::instance().ui("Impossible d'ouvrir " + url + ": " + e.what().raw());
  }
}

// Without an OverlayHost around the context the message is dropped silently, so callers must not
// rely on it having been seen.
void snack(Gtk::Widget& context, const std::string& text, ui::SnackBarKind kind, base::async::Millis duration) {
  if (auto* host = ui::OverlayHost::of(context)) host->showSnackBar(text, kind, duration);
}

// A text asked for in a small dialog; none when cancelled. `check` refuses a text with a notice and keeps
// the dialog open.
base::async::Task<std::optional<std::string>> askText(Gtk::Widget& context, std::string title, std::string fieldLabel,
                                                      std::string hint, std::string initial, std::string cancel,
                                                      std::string ok,
                                                      std::function<bool(const std::string&)> check = {}) {
  // The context serves only to find the host, before the first suspension. The strings and check
  // are taken by value because a coroutine copies such parameters into its frame, where they last
  // until the dialog ends.
  auto* host = ui::OverlayHost::of(context);
  if (!host) co_return std::nullopt;
  // Started before the co_await: g++ 12 destroys a capturing lambda of a co_await expression twice.
  // As large as its one field and two buttons: a centred window of the default size was mostly empty.
  auto shown = ui::TevraDialogManager::showAlertDialog(
      *host,
      [=](ui::DialogHandle dialog) -> std::unique_ptr<Gtk::Widget> {
        auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
        box->set_name("odooTextDialog");
        box->set_border_width(20);
        box->set_size_request(400, -1);
        auto* heading = ui::named<Gtk::Label>("odooTextDialogTitle", title);
        addClass(*heading, "title-medium");
        box->pack_start(*heading, Gtk::PACK_SHRINK);
        if (!fieldLabel.empty()) box->pack_start(*Gtk::make_managed<Gtk::Label>(fieldLabel), Gtk::PACK_SHRINK);
        auto* entry = ui::named<Gtk::Entry>("odooTextDialogEntry");
        entry->set_placeholder_text(hint);
        entry->set_text(initial);
        // Only a hint for on-screen keyboards and input methods: GTK still accepts other
        // characters, so the numeric rule has to come from check.
        entry->set_input_purpose(Gtk::INPUT_PURPOSE_NUMBER);
        // Callers may pass an empty fieldLabel, as TicketingBlock::edit does; the title then names
        // the entry for screen readers.
        entry->get_accessible()->set_name(fieldLabel.empty() ? title : fieldLabel);
        box->pack_start(*entry, Gtk::PACK_SHRINK);
        auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        buttons->set_halign(Gtk::ALIGN_END);
        auto* no = ui::named<Gtk::Button>("odooTextDialogCancel", cancel);
        auto* yes = ui::named<Gtk::Button>("odooTextDialogOk", ok);
        // Shared by the OK button and Enter in the entry. The box is captured as a plain pointer
        // because its ownership leaves with the return below, and the copies of this lambda sit on
        // signals of the box's own children.
        const auto submit = [dialog, entry, check, box = box.get()] {
          const std::string text = entry->get_text();
          if (check && !check(text)) {
            snack(*box, ui::tr("odoo.invalid_integer"), ui::SnackBarKind::error, base::async::Millis(2000));
            return;
          }
          dialog.close(text);
        };
        // Closing without a value is what marks a cancel; the code after the co_await recognises
        // it by the missing string.
        no->signal_clicked().connect([dialog] { dialog.close(); });
        yes->signal_clicked().connect(submit);
        entry->signal_activate().connect(submit);
        buttons->pack_start(*no, Gtk::PACK_SHRINK);
        buttons->pack_start(*yes, Gtk::PACK_SHRINK);
        box->pack_start(*buttons, Gtk::PACK_SHRINK);
        box->show_all();
        entry->grab_focus();
        return box;
      },
      "OdooTextDialog");
  const auto result = co_await std::move(shown);
  // The pointer form of any_cast gives null instead of throwing when the any is empty or holds
  // another type, so each close without a string becomes nullopt. An accepted empty text still
  // comes back as a string.
  if (const auto* text = std::any_cast<std::string>(&result)) co_return *text;
  co_return std::nullopt;
}

// Search field, floating result list and chips of the chosen partners, all fed by one
// OdooPartnerPickerStore. Typing goes to the store, and the four observers redraw their own part
// from it. The search entry stands outside the observers, so a redraw does not cost it its text,
// cursor or focus.
class PartnerPicker final : public Gtk::Box {
 public:
  PartnerPicker(PartnerIds ids, std::function<void(const PartnerIds&)> onChanged, OdooTicketingOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6),
        options_(std::move(options)),
        scheduler_(options_.scheduler ? *options_.scheduler : base::async::Scheduler::current()),
        store_(OdooPartnerPickerStore::create(std::move(ids), std::move(onChanged), options_.broker, &scheduler_)),
        alive_(std::make_shared<bool>(true)) {
    set_name("odooPartnerPicker");
    // Chips and result rows call options_.launch without testing it for empty, so the default has
    // to be in place before they can be clicked.
    if (!options_.launch) options_.launch = defaultLaunch;
    top_ = std::make_unique<ui::Observer>([this] { return buildTop(); });
    pack_start(*top_, Gtk::PACK_SHRINK);

    auto* field = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    search_ = ui::named<Gtk::SearchEntry>("odooPartnerSearch");
    search_->set_placeholder_text(ui::tr("odoo.search_hint"));
    search_->get_accessible()->set_name(ui::tr("odoo.search_hint"));
    search_->signal_changed().connect([this] { store_->onSearchChanged(search_->get_text().raw()); });
    // Coming back within the grace period cancels the pending hide: focus lost at 0 ms and
    // regained at 100 ms leaves the list open. Returning false lets GTK's own focus handling run
    // as well.
    search_->signal_focus_in_event().connect([this](GdkEventFocus*) {
      blur_.cancel();
      if (!store_->results().empty()) popover_->popup();
      return false;
    });
    search_->signal_focus_out_event().connect([this](GdkEventFocus*) {
      // The focus is tested again when the timer fires, since the state at that moment decides and
      // not the one when the field was left.
      blur_ = scheduler_.after(kBlurGrace, [this] {
        if (!search_->has_focus()) popover_->popdown();
      });
      return false;
    });
    field->pack_start(*search_, Gtk::PACK_EXPAND_WIDGET);
    // The return type is spelled out because the branches return nullptr and a Spinner pointer,
    // from which no common type could be deduced. The spinner shows itself, as it can be built
    // long after the constructor's show_all().
    busy_ = std::make_unique<ui::Observer>([this]() -> std::unique_ptr<Gtk::Widget> {
      if (!store_->searching()) return nullptr;
      auto spinner = std::make_unique<Gtk::Spinner>();
      spinner->set_name("odooSearching");
      spinner->start();
      spinner->show();
      return spinner;
    });
    field->pack_start(*busy_, Gtk::PACK_SHRINK);
    pack_start(*field, Gtk::PACK_SHRINK);

    bottom_ = std::make_unique<ui::Observer>([this] { return buildBottom(); });
    pack_start(*bottom_, Gtk::PACK_SHRINK);

    // Made first and attached after: made with its field, GTK's popover table sinks the floating reference
    // before gtkmm takes its own, and both would release the one reference.
    popover_ = std::make_unique<Gtk::Popover>();
    popover_->set_relative_to(*search_);
    popover_->set_name("odooPartnerResults");
    // A modal popover would take the keyboard from the search field as soon as it opened; this one
    // lets the user go on typing while results arrive.
    popover_->set_modal(false);
    popover_->set_position(Gtk::POS_BOTTOM);
    results_ = std::make_unique<ui::Observer>([this] { return buildResults(); });
    // Shown here: the popover is no child of the picker, so the picker's show_all() does not reach it, and the
    // list popped up empty.
    results_->show();
    popover_->add(*results_);
    // Where the floating list can be found from the field (it is no child of the picker).
    search_->set_data("odoo-results", popover_.get());
    show_all();
  }
  // Clears the flag before the members are destroyed. Idle callbacks and coroutines hold their own
  // shared_ptr to it, so they can still read it afterwards and stop.
  ~PartnerPicker() override { *alive_ = false; }

  Gtk::Popover& popover() { return *popover_; }

 private:
  std::unique_ptr<Gtk::Widget> buildTop() {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    if (store_->hydrating()) {
      auto* bar = ui::named<Gtk::ProgressBar>("odooHydrating");
      bar->set_size_request(-1, 2);
      bar->pulse();
      box->pack_start(*bar, Gtk::PACK_SHRINK);
    }
    const auto& selected = store_->selected();
    if (!selected.empty()) {
      auto* chips = ui::named<Gtk::FlowBox>("odooPartnerChips");
      chips->set_selection_mode(Gtk::SELECTION_NONE);
      chips->set_column_spacing(6);
      chips->set_row_spacing(6);
      for (const auto& p : selected) chips->add(*chip(p));
      box->pack_start(*chips, Gtk::PACK_SHRINK);
    }
    box->show_all();
    return box;
  }

  Gtk::Widget* chip(const ulvicore::OdooPartnerSummary& p) {
    auto* chip = ui::named<Gtk::Box>("odooPartnerChip", Gtk::ORIENTATION_HORIZONTAL, 2);
    addClass(*chip, "odoo-chip");
    // An empty optional does not compare equal to false, so only a partner explicitly marked
    // inactive is struck through.
    const bool inactive = p.active == false;
    auto* open = Gtk::make_managed<Gtk::Button>();
    open->set_relief(Gtk::RELIEF_NONE);
    auto* text = Gtk::make_managed<Gtk::Label>();
    // set_markup() parses its text, so a name holding & or < would break the label if it were not
    // escaped before the tags are added.
    const std::string label = Glib::Markup::escape_text(chipLabel(p));
    text->set_markup(inactive ? "<s>" + label + "</s>" : label);
    open->add(*text);
    open->set_tooltip_text(partnerTooltip(p));
    // Copied because p refers to an element of the store's selection, which can change while the
    // chip's handler is still connected.
    const auto url = p.odooUrl;
    open->signal_clicked().connect([this, url] {
      if (openableUrl(url)) options_.launch(*url);
    });
    chip->pack_start(*open, Gtk::PACK_SHRINK);
    auto* remove = ui::named<Gtk::Button>("odooPartnerChipRemove", "×");
    remove->set_relief(Gtk::RELIEF_NONE);
    remove->get_accessible()->set_name(ui::tr("odoo.remove") + " " + chipLabel(p));
    const std::int64_t id = p.id.value_or(0);
    // Removing the id changes the selection, which rebuilds the chips and with them this very
    // button. Waiting for an idle turn lets its clicked signal finish first.
    remove->signal_clicked().connect([this, id] { later([this, id] { store_->remove(id); }); });
    chip->pack_start(*remove, Gtk::PACK_SHRINK);
    return chip;
  }

  std::unique_ptr<Gtk::Widget> buildBottom() {
    auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* manual = ui::named<Gtk::Button>("odooManualId", "✎ " + ui::tr("odoo.manual_id"));
    manual->set_relief(Gtk::RELIEF_NONE);
    manual->signal_clicked().connect([this] { promptManualId(); });
    row->pack_start(*manual, Gtk::PACK_SHRINK);
    if (const auto& error = store_->errorText()) {
      auto* text = ui::named<Gtk::Label>("odooPickerError", *error);
      addClass(*text, "error-text");
      row->pack_end(*text, Gtk::PACK_SHRINK);
    }
    row->show_all();
    return row;
  }

  std::unique_ptr<Gtk::Widget> buildResults() {
    const auto& results = store_->results();
    auto list = std::make_unique<Gtk::ListBox>();
    list->set_selection_mode(Gtk::SELECTION_NONE);
    // The list is as wide as the picker but at least 300 pixels: a picker 640 wide gives 640,
    // while one that has no real allocation yet gives 300.
    list->set_size_request(std::max(300, get_allocated_width()), -1);
    for (const auto& p : results) list->append(*resultRow(p));
    list->show_all();
    // The list follows the results: shown while there are some and the field has the focus.
    later([this, shown = !results.empty()] {
      if (shown && search_->has_focus())
        popover_->popup();
      else if (!shown)
        popover_->popdown();
    });
    return list;
  }

  Gtk::Widget* resultRow(const ulvicore::OdooPartnerSummary& p) {
    auto* row = ui::named<Gtk::Box>("odooResultRow", Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_border_width(6);
    const bool inactive = p.active == false;
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* name = Gtk::make_managed<Gtk::Label>();
    const std::string shown = Glib::Markup::escape_text(p.name && !p.name->empty() ? *p.name : ui::tr("odoo.no_name"));
    name->set_markup(inactive ? "<s>" + shown + "</s> <small>" +
                                    Glib::Markup::escape_text(ui::tr("odoo.archived")).raw() + "</small>"
                              : "<b>" + shown + "</b>");
    name->set_xalign(0);
    texts->pack_start(*name, Gtk::PACK_SHRINK);
    // Empty parts leave no stray separator: with no email, a parent named Parent and the city
    // Lyon, the line reads "← Parent • Lyon". With all three empty the label is left out.
    std::string detail;
    for (const auto& part :
         {p.email.value_or(""), p.parentName ? "← " + *p.parentName : std::string(), p.city.value_or("")})
      if (!part.empty()) detail += (detail.empty() ? "" : " • ") + part;
    if (!detail.empty()) {
      auto* d = Gtk::make_managed<Gtk::Label>(detail);
      d->set_xalign(0);
      texts->pack_start(*d, Gtk::PACK_SHRINK);
    }
    // The id is appended in every case, so this line is never empty: id 42 without VAT number and
    // creation date gives "id 42".
    std::string mono;
    if (p.vat && !p.vat->empty()) mono = "VAT " + *p.vat;
    if (p.createDate)
      mono += (mono.empty() ? "" : " • ") + ("since " + wire::formatDateTime(*p.createDate).substr(0, 7));
    mono += (mono.empty() ? "" : " • ") + ("id " + std::to_string(p.id.value_or(0)));
    auto* m = Gtk::make_managed<Gtk::Label>();
    m->set_markup("<tt>" + Glib::Markup::escape_text(mono) + "</tt>");
    m->set_xalign(0);
    texts->pack_start(*m, Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    auto* open = ui::named<Gtk::Button>("odooResultOpen", "↗");
    open->set_tooltip_text(ui::tr("odoo.open_in_odoo"));
    // The button is greyed out under the same test that its handler makes before it reads *url.
    open->set_sensitive(openableUrl(p.odooUrl));
    const auto url = p.odooUrl;
    open->signal_clicked().connect([this, url] {
      if (openableUrl(url)) options_.launch(*url);
    });
    row->pack_end(*open, Gtk::PACK_SHRINK);
    // Reading the selection while the row is built lets a chosen partner show a check mark in
    // place of the add button.
    if (p.id && store_->isSelected(*p.id)) {
      row->pack_end(*ui::named<Gtk::Label>("odooResultChosen", "✓"), Gtk::PACK_SHRINK);
    } else {
      auto* add = ui::named<Gtk::Button>("odooResultAdd", "+");
      add->set_tooltip_text(ui::tr("odoo.add"));
      add->get_accessible()->set_name(ui::tr("odoo.add") + " " + chipLabel(p));
      // The partner is captured by value, because clearing the search and selecting can replace
      // both the result list that p refers to and this button. For the same reason the work waits
      // for an idle turn.
      add->signal_clicked().connect([this, p] {
        later([this, p] {
          // Clearing the entry emits its changed signal, so the store receives the empty search
          // before the selection.
          search_->set_text("");
          store_->select(p);
        });
      });
      row->pack_end(*add, Gtk::PACK_SHRINK);
    }
    return row;
  }

  void promptManualId() {
    // The lambda captures nothing and gets its values as parameters: those are copied into the
    // coroutine frame, whereas captures would stay in the temporary closure, which is gone after
    // this statement.
    [](PartnerPicker* self, std::shared_ptr<bool> alive) -> base::async::Task<void> {
      const auto text =
          co_await askText(*self, ui::tr("odoo.manual_id_title"), ui::tr("odoo.partner_id"),
                           ui::tr("odoo.partner_id_hint"), "", ui::tr("common.cancel_button"), ui::tr("odoo.add"));
      // The text is empty after a cancel, and the flag is false if the picker was destroyed while
      // the dialog was open; self may not be read in that case.
      if (!text || !*alive) co_return;
      // Holding the store here keeps it alive across the next co_await even if the picker goes
      // away. The flag is therefore tested a second time before self is used for the notice.
      auto store = self->store_;
      const auto notice = co_await store->addManualId(*text);
      if (notice && *alive) snack(*self, *notice, ui::SnackBarKind::error, base::async::Millis(4000));
    }(this, alive_)
                                                                .detach();
  }

  template <class F>
  void later(F fn) {
    // Runs fn once, when the main loop is next idle, and drops it if the widget has gone by then.
    // Use it for changes that would destroy the widget whose signal is being handled.
    Glib::signal_idle().connect_once([alive = alive_, fn = std::move(fn)] {
      if (*alive) fn();
    });
  }

  // The order of these members matters: scheduler_ is initialised from options_, and store_ from
  // both. On destruction the observers go before the store they read, and the popover before the
  // results_ observer placed in it.
  OdooTicketingOptions options_;
  base::async::Scheduler& scheduler_;
  std::shared_ptr<OdooPartnerPickerStore> store_;
  std::shared_ptr<bool> alive_;
  Gtk::SearchEntry* search_ = nullptr;
  std::unique_ptr<ui::Observer> top_, busy_, bottom_, results_;
  std::unique_ptr<Gtk::Popover> popover_;
  // Declared last and so destroyed first, ahead of the popover that its callback uses.
  base::async::TimerHandle blur_;
};

// The pointers refer to string literals, so a Setting can be copied into signal handlers and
// coroutines without owning text. label is a translation key and key the field in the organization
// JSON. fallback is only displayed while the field is unset; this code does not write it to the
// record.
struct Setting {
  const char* label;
  const char* key;
  std::optional<std::int64_t> fallback;
};

// The position counts: buildRows() puts entry 0 in plain view and the remaining ones under the
// expander.
constexpr std::array<Setting, 7> kSettings{
    {{"odoo.setting.team_id", "odooTicketingTeamId", 1},
     {"odoo.setting.in_progress_stage_id", "odooTicketingInProgressStageId", std::nullopt},
     {"odoo.setting.solved_stage_id", "odooTicketingSolvedStageId", std::nullopt},
     {"odoo.setting.update_template_id", "odooTicketingUpdateTemplateId", std::nullopt},
     {"odoo.setting.delay_create", "odooTicketingDelayCreateMinutes", 30},
     {"odoo.setting.delay_update", "odooTicketingDelayUpdateMinutes", 60},
     {"odoo.setting.offline_threshold", "odooTicketingOfflineThresholdMinutes", 20}}};

// A missing key, null, a string or a fractional number all count as unset. Callers rely on this
// test before they read the value as an int64.
bool isSet(const base::json::Json& org, const std::string& key) {
  const auto it = org.find(key);
  return it != org.end() && it->is_number_integer();
}

// Holds the partner picker and the setting rows over one shared organization record. The picker is
// created once and keeps its own state, while the rows are rebuilt after each successful save.
class TicketingBlock final : public Gtk::Box {
 public:
  TicketingBlock(std::shared_ptr<base::json::Json> organization, OdooTicketingOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
        organization_(std::move(organization)),
        options_(std::move(options)),
        alive_(std::make_shared<bool>(true)) {
    set_name("odooTicketingBlock");
    auto* caption = ui::named<Gtk::Label>("odooPartnersCaption", ui::tr("odoo.partners"));
    caption->set_xalign(0);
    addClass(*caption, "title-small");
    pack_start(*caption, Gtk::PACK_SHRINK);
    // options_ is copied into the picker and not moved, because save() still needs its broker.
    // Each change of the picker's ids is saved as the whole list.
    picker_ = makeOdooPartnerPicker(
        partnerIds(), [this](const PartnerIds& ids) { save(std::string(kPartnerIdsKey), ids); }, options_);
    pack_start(*picker_, Gtk::PACK_SHRINK);
    rows_ = std::make_unique<ui::Observer>([this] { return buildRows(); });
    pack_start(*rows_, Gtk::PACK_SHRINK);
    show_all();
  }
  ~TicketingBlock() override { *alive_ = false; }

 private:
  // A missing key or a value that is no array gives an empty list, and elements that are not
  // integers are skipped: [7, "x", 9] gives 7 and 9.
  PartnerIds partnerIds() const {
    PartnerIds out;
    if (const auto it = organization_->find(std::string(kPartnerIdsKey)); it != organization_->end() && it->is_array())
      for (const auto& v : *it)
        if (v.is_number_integer()) out.push_back(v.get<std::int64_t>());
    return out;
  }

  Gtk::Widget* row(const Setting& s) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* label = Gtk::make_managed<Gtk::Label>(ui::tr(s.label));
    label->set_xalign(0);
    label->set_size_request(200, -1);
    row->pack_start(*label, Gtk::PACK_SHRINK);
    auto* value = ui::named<Gtk::Button>(std::string("odooSetting_") + s.key);
    value->set_relief(Gtk::RELIEF_NONE);
    // A stored value is shown in the normal colour; a default or the dash is grey, so the user can
    // tell what has really been set.
    const bool set = isSet(*organization_, s.key);
    auto* text = ui::named<Gtk::Label>(std::string("odooSettingValue_") + s.key);
    const std::string shown = Glib::Markup::escape_text(settingText(*organization_, s.key, s.fallback)) + " ✎";
    text->set_markup(set ? shown : "<span foreground='#9E9E9E'>" + shown + "</span>");
    value->add(*text);
    value->get_accessible()->set_name(ui::tr(s.label) + " " + settingText(*organization_, s.key, s.fallback));
    // The setting is copied into the handler, as s is only a reference parameter of this call.
    value->signal_clicked().connect([this, s] { edit(s); });
    row->pack_start(*value, Gtk::PACK_SHRINK);
    return row;
  }

  std::unique_ptr<Gtk::Widget> buildRows() {
    // The result is not used: the read ties this builder to the counter that save() raises. The
    // organization is plain JSON, so without it the rows would keep their old texts after a save.
    version_.get();
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    box->pack_start(*row(kSettings[0]), Gtk::PACK_SHRINK);
    auto* advanced = ui::named<Gtk::Expander>("odooAdvanced", ui::tr("odoo.advanced"));
    // A rebuild makes a new expander, which would otherwise close under the user after every save
    // made inside it. The state is a plain bool, so toggling the expander does not itself cause a
    // rebuild.
    advanced->set_expanded(advancedOpen_);
    advanced->property_expanded().signal_changed().connect(
        [this, advanced] { advancedOpen_ = advanced->get_expanded(); });
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    for (std::size_t i = 1; i < kSettings.size(); ++i) inner->pack_start(*row(kSettings[i]), Gtk::PACK_SHRINK);
    advanced->add(*inner);
    box->pack_start(*advanced, Gtk::PACK_SHRINK);
    box->show_all();
    return box;
  }

  void edit(const Setting& s) {
    // An unset value opens an empty entry, so the default appears as a hint and not as text to
    // submit. With the creation delay unset, the entry is empty and the hint ends in ": 30".
    const std::string current =
        isSet(*organization_, s.key) ? std::to_string((*organization_)[s.key].get<std::int64_t>()) : "";
    Logger::instance().debug(std::string("[odoo-ticketing] open int dialog for \"") + ui::tr(s.label) +
                             "\" current=" + (current.empty() ? "null" : current));
    [](TicketingBlock* self, std::shared_ptr<bool> alive, Setting s, std::string current) -> base::async::Task<void> {
      // Named, not temporaries of the co_await (g++ 12 destroys a capturing lambda there twice).
      std::function<bool(const std::string&)> check = [label = ui::tr(s.label)](const std::string& t) {
        const auto parsed = parseInteger(t);
        Logger::instance().debug("[odoo-ticketing] \"" + label + "\" submit raw=\"" + t +
                                 "\" parsed=" + (parsed ? std::to_string(*parsed) : "null"));
        return parsed.has_value();
      };
      auto asked =
          askText(*self, ui::tr("odoo.edit") + " " + ui::tr(s.label), "",
                  s.fallback ? ui::tr("odoo.default") + ": " + std::to_string(*s.fallback) : ui::tr("odoo.enter_value"),
                  current, ui::tr("common.cancel_button"), ui::tr("common.save_button"), std::move(check));
      const auto text = co_await std::move(asked);
      // The block can be destroyed while the dialog is open, so the flag comes before any use of
      // self.
      if (!*alive) co_return;
      Logger::instance().debug(std::string("[odoo-ticketing] \"") + ui::tr(s.label) +
                               "\" dialog closed result=" + text.value_or("null"));
      // Dereferencing the parse result relies on check having accepted this same text with the
      // same parser before the dialog could close with it. A cancel carries no text and saves
      // nothing.
      if (text) self->save(s.key, *parseInteger(*text));
    }(this, alive_, s, current)
                                                                                                 .detach();
  }

  // Stores either one integer or the full partner list under key. The coroutine holds its own
  // copies of the key, value and broker and a share of the organization, so a save that has
  // started can finish after the block is gone; only the feedback is then skipped.
  void save(std::string key, std::variant<std::int64_t, PartnerIds> value) {
    [](TicketingBlock* self, std::shared_ptr<bool> alive, std::shared_ptr<base::json::Json> org, std::string key,
       std::variant<std::int64_t, PartnerIds> value, BrokerClient broker) -> base::async::Task<void> {
      std::optional<std::string> error;
      try {
        co_await saveTicketingSetting(org, key, value, broker);
      } catch (const std::exception& e) {
        // The coroutine is detached, so no caller would receive the exception; its text is kept
        // for the snack bar instead.
        error = e.what();
        Logger::instance().debug("[odoo-ticketing] _save ERROR field=" + key + " error=" + *error);
      }
      if (!*alive) co_return;
      // After a failure the counter stays as it is, so the rows are not rebuilt.
      if (error) {
        snack(*self, ui::tr("odoo.error") + ": " + *error, ui::SnackBarKind::error, base::async::Millis(4000));
        co_return;
      }
      snack(*self, ui::tr("odoo.saved"), ui::SnackBarKind::success, base::async::Millis(2000));
      // Any new value triggers the rebuild; peek() reads the old one without making this code an
      // observer of it.
      self->version_.set(self->version_.peek() + 1);
    }(this, alive_, organization_, std::move(key), std::move(value), options_.broker)
                                                                                 .detach();
  }

  std::shared_ptr<base::json::Json> organization_;
  OdooTicketingOptions options_;
  std::shared_ptr<bool> alive_;
  bool advancedOpen_ = false;
  // Declared before rows_, so the observer that follows the counter is destroyed first.
  base::rx::Observable<int> version_{0, "OdooTicketingBlock.version"};
  std::unique_ptr<Gtk::Widget> picker_;
  std::unique_ptr<ui::Observer> rows_;
};

}  // namespace

// A stored 5 gives "5"; an unset field with fallback 30 gives the translated default text
// containing 30; an unset field without fallback gives a dash. The isSet() test must come first,
// because the record is const and indexing it cannot create a missing key.
std::string settingText(const base::json::Json& organization, const std::string& key,
                        const std::optional<std::int64_t>& fallback) {
  if (isSet(organization, key)) return std::to_string(organization[key].get<std::int64_t>());
  return fallback ? ui::translateWith("odoo.default_value", {{"value", std::to_string(*fallback)}}) : "—";
}

std::unique_ptr<Gtk::Widget> makeOdooPartnerPicker(PartnerIds initialIds,
                                                   std::function<void(const PartnerIds&)> onChanged,
                                                   OdooTicketingOptions options) {
  return std::make_unique<PartnerPicker>(std::move(initialIds), std::move(onChanged), std::move(options));
}

std::unique_ptr<Gtk::Widget> makeOdooTicketingBlock(std::shared_ptr<base::json::Json> organization,
                                                    OdooTicketingOptions options) {
  return std::make_unique<TicketingBlock>(std::move(organization), std::move(options));
}

}  // namespace ulvi::org_settings
