/*
 * Builds the slide dialogs for starting and for editing an onboarding project, and hands them to
 * the dialog manager. Each dialog is a box that owns a state object: the widgets read it inside
 * observers, which rebuild their part when it changes, and handlers write back to it. Writes from
 * a widget that its own observer would rebuild go through later(), so that the widget is not
 * replaced while its signal is still running. Saving, creating and inviting run as detached
 * coroutines that check a scope token after each wait before they touch the dialog again. The
 * scope must therefore end before the state does.
 */
#include "tevra/presentation/features/admin/sotra/onboarding/widgets/onboarding_project_dialogs.h"

#include <atkmm/object.h>
#include <glib.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/expander.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/frame.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <gtkmm/togglebutton.h>

#include <utility>

#include "base/async/scheduler.h"
#include "tevra/presentation/features/admin/sotra/onboarding/widgets/task_assignment_matrix.h"
#include "ulvi_common/presentation/features/org_settings/odoo_ticketing_block.h"
#include "ulvi_common/presentation/ui/dropdown_button.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/widgets/karvo_text_form_field.h"

namespace tevra::admin::sotra {
namespace {

// The position here must equal the enum's numeric value: the dropdowns mark the entry at
// static_cast<std::size_t>(state_.phase()) and map a pick back through kPhases[i]. With live at
// index 2, picking the third entry stores live, and live marks the third entry again.
constexpr OnboardingPhase kPhases[] = {OnboardingPhase::setup, OnboardingPhase::commissioning, OnboardingPhase::live,
                                       OnboardingPhase::archived};

std::string phaseKey(OnboardingPhase phase) {
  // Indexed by the enum's numeric value with no range check, so a new phase needs a key here, in
  // enum order, as well as an entry in kPhases.
  static const char* kKeys[] = {"sotra.setup.phase.setup", "sotra.setup.phase.commissioning", "sotra.setup.phase.live",
                                "sotra.setup.phase.archived"};
  return kKeys[static_cast<int>(phase)];
}

std::string connectivityKey(std::optional<ConnectivityStrategy> strategy) {
  // "Not chosen" is an empty optional rather than an enum value, so it has to be answered before
  // *strategy is read. The table below covers the enum values alone, starting with wifi at 0.
  if (!strategy) return "sotra.setup.connectivity.unset";
  static const char* kKeys[] = {"sotra.setup.connectivity.wifi", "sotra.setup.connectivity.ethernet",
                                "sotra.setup.connectivity.advanced"};
  return kKeys[static_cast<int>(*strategy)];
}

Gtk::Label* onboardingText(const std::string& text, std::initializer_list<const char*> classes = {}) {
  // The label is managed: the container it is packed into owns it, so callers pack the result at
  // once and do not delete it.
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  for (const char* c : classes) label->get_style_context()->add_class(c);
  return label;
}

// A section's title and hint.
void onboardingSection(Gtk::Box& body, const std::string& titleKey, const std::string& hintKey = {}) {
  // Titles and hints are passed as translation keys and resolved here. An empty hint key leaves
  // out the hint row altogether.
  auto* title = onboardingText(ui::tr(titleKey), {"onboarding-section-title"});
  title->set_margin_top(12);
  body.pack_start(*title, Gtk::PACK_SHRINK);
  if (!hintKey.empty()) body.pack_start(*onboardingText(ui::tr(hintKey), {"dim-label"}), Gtk::PACK_SHRINK);
}

// A drop-down of translated entries; `choose` gets the index of the chosen one.
Gtk::Widget& onboardingDropdown(const std::string& key, const std::string& accessibleKey,
                                std::vector<std::string> labels, std::size_t selected, bool enabled,
                                std::function<void(std::size_t)> choose) {
  ui::CommonDropdownOptions o;
  o.items = labels;
  // An index past the end is tolerated: the button then has an empty caption and no entry is
  // marked as selected.
  o.label = selected < labels.size() ? labels[selected] : std::string();
  o.isSelected = [labels, selected](const std::string& item) {
    return selected < labels.size() && item == labels[selected];
  };
  // The button reports a pick as its text, so the index is found again by comparing labels. Labels
  // within one list must therefore differ, also after translation: choose runs for each index
  // whose text matches. The labels are captured by value because the menu is used long after this
  // function has returned.
  o.onSelect = [labels, choose = std::move(choose)](const std::string& item) {
    for (std::size_t i = 0; i < labels.size(); ++i)
      if (labels[i] == item) choose(i);
  };
  o.width = 260;
  o.showBorder = true;
  auto& widget = ui::asWidget(*ui::commonDropdownButton(key, std::move(o)));
  widget.set_sensitive(enabled);
  widget.get_accessible()->set_name(ui::tr(accessibleKey));
  widget.set_halign(Gtk::ALIGN_START);
  return widget;
}

// The header row: title and close button.
Gtk::Box* onboardingHeader(const std::string& titleKey, Gtk::Button*& close, const std::string& closeKey) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->pack_start(*onboardingText(ui::tr(titleKey), {"title-medium"}), Gtk::PACK_EXPAND_WIDGET);
  // Handed back through the reference parameter, so that the dialog can connect the click through
  // its own scope and disable the button during a save.
  close = ui::named<Gtk::Button>(closeKey);
  close->set_image_from_icon_name("window-close-symbolic", Gtk::ICON_SIZE_BUTTON);
  close->set_relief(Gtk::RELIEF_NONE);
  close->get_accessible()->set_name(ui::tr("common.dialog.close"));
  row->pack_end(*close, Gtk::PACK_SHRINK);
  return row;
}

std::string onboardingDateText(const std::optional<ulvi::wire::DateTime>& at) {
  if (!at) return "—";
  // Held as instants; shown on this machine's clock.
  const auto seconds = at->micros / 1'000'000;
  // A value marked utc is shifted to local time. One without the mark already holds wall-clock
  // time, so it is read as UTC, which adds no offset. For 3'600'000'000 micros the result is 01:00
  // without the mark, and 03:00 with it where local time is two hours ahead.
  GDateTime* shown = at->utc ? g_date_time_new_from_unix_local(seconds) : g_date_time_new_from_unix_utc(seconds);
  // GLib returns null for a time outside the range it supports; the dash used for a missing date
  // stands in for it.
  if (!shown) return "—";
  gchar* text = g_date_time_format(shown, "%x %H:%M");
  // The formatted text is a separate allocation, so the date can be released before the text is
  // used. The text itself must be released with g_free, after it has been copied.
  g_date_time_unref(shown);
  std::string out = text ? text : "—";
  g_free(text);
  return out;
}

// The chips of the people a dialog offers, in a flow box.
template <class IsOn, class Toggle>
std::unique_ptr<Gtk::Widget> onboardingChips(const std::string& prefix, const std::vector<OnboardingPerson>& people,
                                             const std::string& emptyKey, bool enabled, IsOn isOn, Toggle toggle) {
  // Counts the chips really added, not the people passed in: a list made up of people without an
  // id still ends in the empty text below.
  int shown = 0;
  auto flow = std::make_unique<Gtk::FlowBox>();
  flow->set_selection_mode(Gtk::SELECTION_NONE);
  flow->set_max_children_per_line(6);
  for (const auto& person : people) {
    // The id forms the widget name and is what toggle reports, so a person without one cannot be
    // offered as a choice.
    if (person.id.empty()) continue;
    auto* chip = ui::named<Gtk::ToggleButton>(prefix + person.id, userLabel(person));
    chip->get_style_context()->add_class("onboarding-chip");
    // Set before the toggled signal is connected. The other way round, building a chip for a
    // selected person would report a change nobody made, and that change could trigger another
    // rebuild.
    chip->set_active(isOn(person.id));
    chip->set_sensitive(enabled);
    // The id is copied into the handler, since the list of people need not outlive the build. The
    // raw chip pointer is fine because the handler belongs to that chip's own signal.
    chip->signal_toggled().connect([chip, toggle, id = person.id] { toggle(id, chip->get_active()); });
    flow->add(*chip);
    ++shown;
  }
  // An empty flow box would look like a gap, so a dimmed text takes its place.
  if (shown == 0) {
    auto box = std::make_unique<Gtk::Box>();
    box->pack_start(*onboardingText(ui::tr(emptyKey), {"dim-label", "italic"}), Gtk::PACK_SHRINK);
    box->show_all();
    return box;
  }
  flow->show_all();
  return flow;
}

// ---- the start dialog ----

class InitProjectDialog final : public Gtk::Box {
 public:
  // The constructor builds the whole widget tree first and connects signals and reactions last,
  // because the reactions use the widget pointers filled in on the way.
  InitProjectDialog(ui::DialogHandle handle, std::string label, OnboardingDialogServices services)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
        handle_(std::move(handle)),
        state_(std::move(label), std::move(services)) {
    set_name("initProjectDialog");
    get_style_context()->add_class("onboarding-dialog");
    set_margin_top(16);
    set_margin_bottom(16);
    set_margin_start(16);
    set_margin_end(16);
    Gtk::Button* close = nullptr;
    pack_start(*onboardingHeader("sotra.setup.init.title", close, "initProjectClose"), Gtk::PACK_SHRINK);
    pack_start(*onboardingText(ui::tr("sotra.setup.init.subtitle"), {"dim-label"}), Gtk::PACK_SHRINK);

    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    onboardingSection(*body, "sotra.setup.edit.field.phase");
    // The dropdown keeps the selection it was built with, so it is built again when the phase or
    // the saving flag changes.
    body->pack_start(*observe([this] {
      std::vector<std::string> labels;
      for (auto p : kPhases) labels.push_back(ui::tr(phaseKey(p)));
      auto box = std::make_unique<Gtk::Box>();
      box->pack_start(onboardingDropdown("initProjectPhase", "sotra.setup.edit.field.phase", labels,
                                         static_cast<std::size_t>(state_.phase()), !state_.saving(),
                                         [this](std::size_t i) { later([this, i] { state_.setPhase(kPhases[i]); }); }),
                      Gtk::PACK_SHRINK);
      // GTK widgets start hidden, and a rebuild happens after the dialog's own show_all(), so each
      // builder must show what it made.
      box->show_all();
      return box;
    }),
                     Gtk::PACK_SHRINK);

    onboardingSection(*body, "sotra.setup.init.existing_users.title", "sotra.setup.init.existing_users.hint");
    body->pack_start(*observe([this] {
      // The selection lives in the state and not in the chips: isOn reads it at each rebuild, and
      // a toggle writes the new value for that id.
      return onboardingChips(
          "initUserChip:", state_.eligibleUsers(), "sotra.setup.init.existing_users.empty", !state_.saving(),
          [this](const std::string& id) { return state_.isSelected(id); },
          [this](const std::string& id, bool on) { later([this, id, on] { state_.setSelected(id, on); }); });
    }),
                     Gtk::PACK_SHRINK);

    onboardingSection(*body, "sotra.setup.init.invite.title", "sotra.setup.init.invite.hint");
    auto* inviteRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* emailBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    emailBox->pack_start(*onboardingText(ui::tr("sotra.setup.init.invite.email")), Gtk::PACK_SHRINK);
    ulvi::KarvoTextFormFieldOptions emailOptions;
    // Written straight to the state, without later(): the entry is built once, outside the
    // observers, so typing does not replace it.
    emailOptions.onChanged = [this](const std::string& text) { state_.setInviteEmail(text); };
    email_ = ulvi::karvoTextFormField("initInviteEmail", std::move(emailOptions));
    email_->set_input_purpose(Gtk::INPUT_PURPOSE_EMAIL);
    email_->get_accessible()->set_name(ui::tr("sotra.setup.init.invite.email"));
    email_->set_width_chars(28);
    emailBox->pack_start(*email_, Gtk::PACK_SHRINK);
    inviteRow->pack_start(*emailBox, Gtk::PACK_SHRINK);
    auto* roleBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    roleBox->pack_start(*onboardingText(ui::tr("sotra.setup.init.invite.role")), Gtk::PACK_SHRINK);
    roleBox->pack_start(*observe([this] {
      auto box = std::make_unique<Gtk::Box>();
      // The role is stored as a number and offered as two entries: 11 is index 1 and 4 is index 0.
      // Any role other than 11 is shown as the first entry. Both directions of this mapping must
      // be changed together.
      box->pack_start(
          onboardingDropdown("initInviteRole", "sotra.setup.init.invite.role", {"admin", "medAdmin"},
                             state_.inviteRole() == 11 ? 1 : 0, !state_.saving(),
                             [this](std::size_t i) { later([this, i] { state_.setInviteRole(i == 1 ? 11 : 4); }); }),
          Gtk::PACK_SHRINK);
      box->show_all();
      return box;
    }),
                        Gtk::PACK_SHRINK);
    inviteRow->pack_start(*roleBox, Gtk::PACK_SHRINK);
    body->pack_start(*inviteRow, Gtk::PACK_SHRINK);

    onboardingSection(*body, "sotra.setup.init.matrix.title", "sotra.setup.init.matrix.hint");
    // The return type is spelled out because the branches return pointers to different widget
    // types, which a lambda cannot deduce on its own.
    body->pack_start(*observe([this]() -> std::unique_ptr<Gtk::Widget> {
      auto columns = state_.columns();
      if (columns.empty()) {
        auto box = std::make_unique<Gtk::Box>();
        box->pack_start(*onboardingText(ui::tr("sotra.setup.init.matrix.empty"), {"dim-label", "italic"}),
                        Gtk::PACK_SHRINK);
        box->show_all();
        return box;
      }
      TaskAssignmentMatrixOptions o;
      o.columns = std::move(columns);
      o.assignments = state_.assignments();
      o.enabled = !state_.saving();
      // The matrix reports its whole map. It is copied into the deferred call because the matrix
      // that sent it may be replaced before that call runs.
      o.onChanged = [this](const TaskAssignments& map) { later([this, map] { state_.applyMatrixChange(map); }); };
      return makeTaskAssignmentMatrix(std::move(o));
    }),
                     Gtk::PACK_SHRINK);
    scroll->add(*body);
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);

    error_ = ui::named<Gtk::Label>("initProjectError");
    error_->set_xalign(0);
    error_->get_style_context()->add_class("error");
    // Keeps the show_all() further down from revealing an empty error line; the reaction on
    // error() shows the label when there is a key. The spinner is marked in the same way, and both
    // marks must be set before that show_all().
    error_->set_no_show_all(true);
    pack_start(*error_, Gtk::PACK_SHRINK);

    auto* footer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    footer->set_halign(Gtk::ALIGN_END);
    auto* cancel = ui::named<Gtk::Button>("initProjectCancel", ui::tr("common.action.cancel"));
    // Built empty: a label given here and removed later would stay alive, held by its wrapper.
    create_ = ui::named<Gtk::Button>("initProjectCreate");
    create_->get_style_context()->add_class("suggested-action");
    createIcon_ = Gtk::make_managed<Gtk::Image>();
    createIcon_->set_from_icon_name("starred-symbolic", Gtk::ICON_SIZE_BUTTON);
    spinner_ = Gtk::make_managed<Gtk::Spinner>();
    auto* createContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    createContent->pack_start(*createIcon_, Gtk::PACK_SHRINK);
    createContent->pack_start(*spinner_, Gtk::PACK_SHRINK);
    createContent->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("sotra.setup.init.action.create")),
                              Gtk::PACK_SHRINK);
    create_->add(*createContent);
    create_->get_accessible()->set_name(ui::tr("sotra.setup.init.action.create"));
    spinner_->set_no_show_all(true);
    footer->pack_start(*cancel, Gtk::PACK_SHRINK);
    footer->pack_start(*create_, Gtk::PACK_SHRINK);
    pack_start(*footer, Gtk::PACK_SHRINK);
    show_all();

    scope_.connect(close->signal_clicked(), [this] { handle_.close(); });
    scope_.connect(cancel->signal_clicked(), [this] { handle_.close(); });
    // The click handler cannot wait, so the coroutine is detached and carries its own check that
    // the dialog still exists.
    scope_.connect(create_->signal_clicked(), [this] { onCreate().detach(); });
    // Covers the widgets that are built once. The dropdowns, chips and matrix read saving() in
    // their builders and are disabled by being rebuilt. Close and cancel are blocked too, so these
    // buttons cannot dismiss the dialog while a create is running.
    scope_.react([this] { return state_.saving(); },
                 [this, close, cancel](bool saving) {
                   for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(close), static_cast<Gtk::Widget*>(cancel),
                                          static_cast<Gtk::Widget*>(create_), static_cast<Gtk::Widget*>(email_)})
                     w->set_sensitive(!saving);
                   createIcon_->set_visible(!saving);
                   spinner_->set_visible(saving);
                   if (saving) spinner_->start();
                 });
    // The state holds a translation key, not a finished text. Without a key the label is both
    // hidden and emptied.
    scope_.react([this] { return state_.error(); },
                 [this](const std::optional<std::string>& key) {
                   error_->set_visible(key.has_value());
                   error_->set_text(key ? ui::tr(*key) : std::string());
                 });
  }

 private:
  // Managed, so the container that it is packed into owns the observer along with its builder.
  ui::Observer* observe(ui::Observer::Builder builder) { return Gtk::make_managed<ui::Observer>(std::move(builder)); }

  // Changes made from a widget that the change rebuilds wait for the handler to return.
  void later(std::function<void()> fn) {
    // Two things guard the deferred call: the scope keeps hold of the posted task, and the token
    // tells whether the dialog still exists when the task runs. fn captures the dialog's this, so
    // it must not run once the token is dead.
    auto alive = scope_.token();
    scope_.keep(base::async::Scheduler::current().post([alive, fn = std::move(fn)] {
      if (alive) fn();
    }));
  }

  base::async::Task<void> onCreate() {
    // A second click that arrives before the button is disabled must not start a second create.
    if (state_.saving()) co_return;
    // Taken before the wait, since afterwards this may be gone and scope_ could no longer be
    // asked.
    auto alive = scope_.token();
    auto creating = state_.create();
    const bool created = co_await creating;
    // From here on members are used again, so this check has to stay directly behind the wait.
    if (!alive) co_return;
    // A failed create leaves the dialog open with its input intact, so that the user can try
    // again.
    if (created) handle_.close();
  }

  ui::DialogHandle handle_;
  InitProjectState state_;
  // These pointers do not own anything: the widget tree does. They are filled in by the
  // constructor and kept for the reactions.
  Gtk::Entry* email_ = nullptr;
  Gtk::Label* error_ = nullptr;
  Gtk::Button* create_ = nullptr;
  Gtk::Image* createIcon_ = nullptr;
  Gtk::Spinner* spinner_ = nullptr;
  // Declared last so that it is destroyed first: members go in reverse order, and the connections,
  // reactions and deferred calls held here use the state and the widget pointers above.
  ui::Scope scope_;
};

// ---- the edit dialog ----

class EditOnboardingProjectDialog final : public Gtk::Box {
 public:
  // The host is kept by reference for the confirmation opened in onRemovePending(), so it must
  // outlive the dialog. The project is moved into the state, which is what the widgets read from
  // then on.
  EditOnboardingProjectDialog(ui::OverlayHost& host, ui::DialogHandle handle, OnboardingProject project,
                              OnboardingDialogServices services)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
        host_(host),
        handle_(std::move(handle)),
        state_(std::move(project), std::move(services)) {
    set_name("editProjectDialog");
    get_style_context()->add_class("onboarding-dialog");
    set_margin_top(16);
    set_margin_bottom(16);
    set_margin_start(16);
    set_margin_end(16);
    Gtk::Button* close = nullptr;
    pack_start(*onboardingHeader("sotra.setup.edit.title", close, "editProjectClose"), Gtk::PACK_SHRINK);

    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);

    onboardingSection(*body, "sotra.setup.edit.field.phase");
    body->pack_start(*observe([this] {
      std::vector<std::string> labels;
      for (auto p : kPhases) labels.push_back(ui::tr(phaseKey(p)));
      auto box = std::make_unique<Gtk::Box>();
      // Passed as enabled throughout: in this dialog a running save disables the save button and
      // leaves the fields usable.
      box->pack_start(onboardingDropdown("editProjectPhase", "sotra.setup.edit.field.phase", labels,
                                         static_cast<std::size_t>(state_.phase()), true,
                                         [this](std::size_t i) { later([this, i] { state_.setPhase(kPhases[i]); }); }),
                      Gtk::PACK_SHRINK);
      box->show_all();
      return box;
    }),
                     Gtk::PACK_SHRINK);

    onboardingSection(*body, "sotra.setup.edit.field.connectivity");
    body->pack_start(*observe([this] {
      // The empty choice takes position 0, so positions are one ahead of the enum values: ethernet
      // is 1 in connectivityKey()'s table but 2 here. Selection and pick therefore both go through
      // this list and not through a cast.
      const std::vector<std::optional<ConnectivityStrategy>> choices{
          std::nullopt, ConnectivityStrategy::wifi, ConnectivityStrategy::ethernet, ConnectivityStrategy::advanced};
      std::vector<std::string> labels;
      // Stays at 0, the "unset" entry, unless a later choice matches.
      std::size_t selected = 0;
      for (std::size_t i = 0; i < choices.size(); ++i) {
        labels.push_back(ui::tr(connectivityKey(choices[i])));
        if (choices[i] == state_.connectivity()) selected = i;
      }
      auto box = std::make_unique<Gtk::Box>();
      // The handler takes its own copy of the choices, because the builder's local list is gone by
      // the time an entry is picked.
      box->pack_start(
          onboardingDropdown(
              "editProjectConnectivity", "sotra.setup.edit.field.connectivity", labels, selected, true,
              [this, choices](std::size_t i) { later([this, c = choices[i]] { state_.setConnectivity(c); }); }),
          Gtk::PACK_SHRINK);
      box->show_all();
      return box;
    }),
                     Gtk::PACK_SHRINK);

    onboardingSection(*body, "sotra.setup.edit.field.tech_leads");
    body->pack_start(*observe([this] {
      return onboardingChips(
          "editLeadChip:", state_.people(), "sotra.setup.edit.field.tech_leads.empty", true,
          [this](const std::string& id) { return state_.isTechLead(id); },
          [this](const std::string& id, bool on) { later([this, id, on] { state_.setTechLead(id, on); }); });
    }),
                     Gtk::PACK_SHRINK);

    // Must come before the reactions are registered: it creates the entry, send button, icon,
    // spinner and invite error label that they dereference.
    buildInvite(*body);

    body->pack_start(*observe([this]() -> std::unique_ptr<Gtk::Widget> {
      auto columns = state_.columns();
      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
      if (columns.empty()) {
        box->pack_start(*onboardingText(ui::tr("sotra.setup.init.matrix.empty"), {"dim-label", "italic"}),
                        Gtk::PACK_SHRINK);
      } else {
        onboardingSection(*box, "sotra.setup.init.matrix.title");
        TaskAssignmentMatrixOptions o;
        o.columns = std::move(columns);
        o.assignments = state_.assignments();
        o.onChanged = [this](const TaskAssignments& map) { later([this, map] { state_.applyMatrixChange(map); }); };
        // Goes without later(), since the coroutine changes the state only after its confirmation
        // has been answered.
        o.onRemovePending = [this](const std::string& key) { onRemovePending(key).detach(); };
        // Turns a unique_ptr into a managed widget: release() gives up ownership and the box takes
        // it over. Without release() the matrix would be deleted at the end of this statement.
        box->pack_start(*Gtk::manage(makeTaskAssignmentMatrix(std::move(o)).release()), Gtk::PACK_SHRINK);
      }
      box->show_all();
      return box;
    }),
                     Gtk::PACK_SHRINK);

    auto* dates = ui::named<Gtk::Box>("editProjectDates", Gtk::ORIENTATION_VERTICAL, 2);
    dates->get_style_context()->add_class("onboarding-dates");
    dates->set_margin_top(12);
    // Read once, outside an observer, so the two dates show the project as it was when the dialog
    // opened.
    const auto& p = state_.project();
    dates->pack_start(
        *onboardingText(ui::tr("sotra.setup.edit.field.started_at") + " " + onboardingDateText(p.startedAt)),
        Gtk::PACK_SHRINK);
    dates->pack_start(
        *onboardingText(ui::tr("sotra.setup.edit.field.completed_at") + " " + onboardingDateText(p.completedAt)),
        Gtk::PACK_SHRINK);
    body->pack_start(*dates, Gtk::PACK_SHRINK);

    body->pack_start(*observe([this]() -> std::unique_ptr<Gtk::Widget> { return organizationSettings(); }),
                     Gtk::PACK_SHRINK);
    scroll->add(*body);
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);

    error_ = ui::named<Gtk::Label>("editProjectError");
    error_->set_xalign(0);
    error_->get_style_context()->add_class("error");
    error_->set_no_show_all(true);
    pack_start(*error_, Gtk::PACK_SHRINK);
    auto* footer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    footer->set_halign(Gtk::ALIGN_END);
    auto* cancel = ui::named<Gtk::Button>("editProjectCancel", ui::tr("common.action.cancel"));
    save_ = ui::named<Gtk::Button>("editProjectSave", ui::tr("common.action.save"));
    save_->get_style_context()->add_class("suggested-action");
    footer->pack_start(*cancel, Gtk::PACK_SHRINK);
    footer->pack_start(*save_, Gtk::PACK_SHRINK);
    pack_start(*footer, Gtk::PACK_SHRINK);
    show_all();

    scope_.connect(close->signal_clicked(), [this] { handle_.close(); });
    scope_.connect(cancel->signal_clicked(), [this] { handle_.close(); });
    scope_.connect(save_->signal_clicked(), [this] { onSave().detach(); });
    // Only the save button is disabled here; close and cancel still work during a save, which is
    // why onSave() checks its token before it closes the dialog.
    scope_.react([this] { return state_.saving(); }, [this](bool saving) { save_->set_sensitive(!saving); });
    scope_.react([this] { return state_.saveError(); },
                 [this](const std::optional<std::string>& key) {
                   error_->set_visible(key.has_value());
                   error_->set_text(key ? ui::tr(*key) : std::string());
                 });
    // Handles the invite row on its own, so an invitation being sent does not block saving. The
    // role dropdown is not listed because its builder reads sending() itself.
    scope_.react([this] { return state_.sending(); },
                 [this](bool sending) {
                   email_->set_sensitive(!sending);
                   send_->set_sensitive(!sending);
                   sendIcon_->set_visible(!sending);
                   sendSpinner_->set_visible(sending);
                   if (sending) sendSpinner_->start();
                 });
    scope_.react([this] { return state_.inviteError(); },
                 [this](const std::optional<std::string>& key) {
                   inviteError_->set_visible(key.has_value());
                   inviteError_->set_text(key ? ui::tr(*key) : std::string());
                 });
    // Carries changes made by the state, such as an emptied address, back into the entry. While
    // the user types, both texts are already equal, and skipping set_text() then leaves the cursor
    // where it is.
    scope_.react([this] { return state_.inviteEmail(); },
                 [this](const std::string& text) {
                   if (email_->get_text() != text) email_->set_text(text);
                 });
    // Started once the widgets are in place; as long as neither data nor an error has arrived,
    // organizationSettings() shows its loading row.
    loadOrganization().detach();
  }

 private:
  ui::Observer* observe(ui::Observer::Builder builder) { return Gtk::make_managed<ui::Observer>(std::move(builder)); }

  void later(std::function<void()> fn) {
    auto alive = scope_.token();
    scope_.keep(base::async::Scheduler::current().post([alive, fn = std::move(fn)] {
      if (alive) fn();
    }));
  }

  void buildInvite(Gtk::Box& body) {
    onboardingSection(body, "sotra.setup.edit.invite.title", "sotra.setup.edit.invite.hint");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* emailBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    emailBox->pack_start(*onboardingText(ui::tr("sotra.setup.edit.invite.email")), Gtk::PACK_SHRINK);
    ulvi::KarvoTextFormFieldOptions o;
    o.onChanged = [this](const std::string& text) {
      // The counterpart of the inviteEmail() reaction, which stops the two from answering each
      // other. If the state goes from "a" to "", the reaction empties the entry, this handler gets
      // "", finds it equal and writes nothing.
      if (text != state_.inviteEmail()) state_.setInviteEmail(text);
    };
    // Enter in the entry and a click on the send button both lead to sendInvite(), so its guard
    // against a second run covers both.
    o.onSubmit = [this] { sendInvite().detach(); };
    email_ = ulvi::karvoTextFormField("editInviteEmail", std::move(o));
    email_->set_input_purpose(Gtk::INPUT_PURPOSE_EMAIL);
    email_->set_width_chars(28);
    email_->get_accessible()->set_name(ui::tr("sotra.setup.edit.invite.email"));
    emailBox->pack_start(*email_, Gtk::PACK_SHRINK);
    row->pack_start(*emailBox, Gtk::PACK_SHRINK);
    auto* roleBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    roleBox->pack_start(*onboardingText(ui::tr("sotra.setup.edit.invite.role")), Gtk::PACK_SHRINK);
    roleBox->pack_start(*observe([this] {
      auto box = std::make_unique<Gtk::Box>();
      // The same mapping between list index and role number as in the start dialog: 1 for 11, 0
      // for 4.
      box->pack_start(
          onboardingDropdown("editInviteRole", "sotra.setup.edit.invite.role", {"admin", "medAdmin"},
                             state_.inviteRole() == 11 ? 1 : 0, !state_.sending(),
                             [this](std::size_t i) { later([this, i] { state_.setInviteRole(i == 1 ? 11 : 4); }); }),
          Gtk::PACK_SHRINK);
      box->show_all();
      return box;
    }),
                        Gtk::PACK_SHRINK);
    row->pack_start(*roleBox, Gtk::PACK_SHRINK);
    send_ = ui::named<Gtk::Button>("editInviteSend");
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    sendIcon_ = Gtk::make_managed<Gtk::Image>();
    sendIcon_->set_from_icon_name("mail-send-symbolic", Gtk::ICON_SIZE_BUTTON);
    sendSpinner_ = Gtk::make_managed<Gtk::Spinner>();
    sendSpinner_->set_no_show_all(true);
    content->pack_start(*sendIcon_, Gtk::PACK_SHRINK);
    content->pack_start(*sendSpinner_, Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("sotra.setup.edit.invite.action.send")),
                        Gtk::PACK_SHRINK);
    send_->add(*content);
    send_->get_accessible()->set_name(ui::tr("sotra.setup.edit.invite.action.send"));
    // The entry beside it has a caption above, so the button is aligned to the bottom to stand
    // level with the entry.
    send_->set_valign(Gtk::ALIGN_END);
    row->pack_start(*send_, Gtk::PACK_SHRINK);
    body.pack_start(*row, Gtk::PACK_SHRINK);
    scope_.connect(send_->signal_clicked(), [this] { sendInvite().detach(); });
    inviteError_ = ui::named<Gtk::Label>("editInviteError");
    inviteError_->set_xalign(0);
    inviteError_->get_style_context()->add_class("error");
    inviteError_->set_no_show_all(true);
    body.pack_start(*inviteError_, Gtk::PACK_SHRINK);
    sent_ = ui::named<Gtk::Label>("editInviteSent", ui::tr("sotra.setup.edit.invite.sent"));
    sent_->set_xalign(0);
    sent_->get_style_context()->add_class("onboarding-sent");
    // Hidden until sendInvite() shows it for a moment; no reaction drives this label.
    sent_->set_no_show_all(true);
    body.pack_start(*sent_, Gtk::PACK_SHRINK);
  }

  // Builds one of three views, tested in this order: an error wins even when data is present,
  // missing data means loading, and otherwise the editor is shown.
  std::unique_ptr<Gtk::Widget> organizationSettings() {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    box->set_name("editOrgSettings");
    box->set_margin_top(12);
    const auto& data = state_.organizationData();
    const auto& error = state_.organizationError();
    if (error) {
      auto* red = Gtk::make_managed<Gtk::Frame>();
      red->get_style_context()->add_class("onboarding-error-box");
      // The error is shown as it stands behind a translated prefix, unlike the other errors of
      // this dialog, which are translation keys.
      auto* text = onboardingText(ui::tr("sotra.setup.edit.org.error") + ": " + *error, {"error"});
      text->set_name("editOrgSettingsError");
      text->set_margin_top(8);
      text->set_margin_bottom(8);
      text->set_margin_start(8);
      text->set_margin_end(8);
      red->add(*text);
      box->pack_start(*red, Gtk::PACK_SHRINK);
    } else if (!data) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      row->pack_start(*spinner, Gtk::PACK_SHRINK);
      row->pack_start(*onboardingText(ui::tr("sotra.setup.edit.org.loading"), {"dim-label"}), Gtk::PACK_SHRINK);
      box->pack_start(*row, Gtk::PACK_SHRINK);
    } else {
      box->pack_start(*onboardingText(ui::tr("sotra.setup.edit.org.title"), {"onboarding-section-title"}),
                      Gtk::PACK_SHRINK);
      auto* card = Gtk::make_managed<Gtk::Frame>();
      auto* expander = ui::named<Gtk::Expander>("editOdooTicketing");
      auto* title = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
      auto* icon = Gtk::make_managed<Gtk::Image>();
      icon->set_from_icon_name("mail-attachment-symbolic", Gtk::ICON_SIZE_BUTTON);
      title->pack_start(*icon, Gtk::PACK_SHRINK);
      title->pack_start(*Gtk::make_managed<Gtk::Label>("Odoo Ticketing"), Gtk::PACK_SHRINK);  // untranslated: a name
      expander->set_label_widget(*title);
      // Its title is a box of an icon and a label, which gives the expander no name of its own.
      expander->get_accessible()->set_name("Odoo Ticketing");  // untranslated: a name
      // Off the card's edges, as the task matrix and the error text stand in theirs.
      expander->set_margin_top(8);
      expander->set_margin_bottom(8);
      expander->set_margin_start(8);
      expander->set_margin_end(8);
      // Copied from the loaded data on the first build only. Later rebuilds pass the same object
      // to the new block, so edits already made survive; a fresh copy each time would discard
      // them.
      if (!organization_) organization_ = std::make_shared<base::json::Json>(*data);
      expander->add(*Gtk::manage(ulvi::org_settings::makeOdooTicketingBlock(organization_).release()));
      card->add(*expander);
      box->pack_start(*card, Gtk::PACK_SHRINK);
    }
    box->show_all();
    return box;
  }

  base::async::Task<void> loadOrganization() {
    auto alive = scope_.token();
    auto loading = state_.loadOrganization();
    // Nothing after this wait uses the dialog, so there is no early return on the token as in the
    // other coroutines.
    co_await loading;
    (void)alive;  // the state drops a late answer itself
  }

  base::async::Task<void> sendInvite() {
    if (state_.sending()) co_return;
    auto alive = scope_.token();
    auto sending = state_.sendInvite();
    co_await sending;
    if (!alive) co_return;
    // The outcome is asked from the state, and only after the token check, because the state is a
    // member of the dialog.
    if (state_.takeInviteSent()) {
      sent_->show();
      // The confirmation disappears after two seconds. The timer is kept by the scope and also
      // checks the token, since the dialog may be closed before it fires.
      scope_.keep(base::async::Scheduler::current().after(std::chrono::milliseconds(2000), [this, alive] {
        if (alive) sent_->hide();
      }));
    }
  }

  // The key is taken by value: the coroutine outlives the call from the matrix, and a reference
  // could dangle while the question is open.
  base::async::Task<void> onRemovePending(std::string key) {
    auto alive = scope_.token();
    ui::ConfirmButtons buttons;
    buttons.cancelKey = "common.action.cancel";
    buttons.confirmKey = "sotra.setup.edit.invite.remove.confirm.action";
    // The key also fills the "name" placeholder, so the question says which pending entry would be
    // removed.
    auto asking = ui::showConfirm(host_, "sotra.setup.edit.invite.remove.confirm.title",
                                  "sotra.setup.edit.invite.remove.confirm.message", buttons, {{"name", key}});
    const bool yes = co_await asking;
    // Closing the dialog and declining the question end the same way: the pending entry is left
    // alone.
    if (!alive || !yes) co_return;
    state_.removePending(key);
  }

  base::async::Task<void> onSave() {
    // Runs like onCreate(): one save at a time, the token taken before the wait, and the dialog
    // closed only on success.
    if (state_.saving()) co_return;
    auto alive = scope_.token();
    auto saving = state_.save();
    const bool saved = co_await saving;
    if (!alive) co_return;
    if (saved) handle_.close();
  }

  ui::OverlayHost& host_;
  ui::DialogHandle handle_;
  EditProjectState state_;
  std::shared_ptr<base::json::Json> organization_;  // what the Odoo block edits, kept across rebuilds
  // Not owned. The invite widgets among these are set by buildInvite(), error_ and save_ by the
  // constructor itself.
  Gtk::Entry* email_ = nullptr;
  Gtk::Button* send_ = nullptr;
  Gtk::Image* sendIcon_ = nullptr;
  Gtk::Spinner* sendSpinner_ = nullptr;
  Gtk::Label* inviteError_ = nullptr;
  Gtk::Label* sent_ = nullptr;
  Gtk::Label* error_ = nullptr;
  Gtk::Button* save_ = nullptr;
  // Last member for the same reason as in the start dialog: it has to go before the state that its
  // callbacks use.
  ui::Scope scope_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeInitProjectDialog(ui::DialogHandle handle, std::string organizationLabel,
                                                   OnboardingDialogServices services) {
  // The dialog classes are local to this source file, so callers get a plain widget and steer it
  // through the handle they passed in.
  return std::make_unique<InitProjectDialog>(std::move(handle), std::move(organizationLabel), std::move(services));
}

std::unique_ptr<Gtk::Widget> makeEditOnboardingProjectDialog(ui::OverlayHost& host, ui::DialogHandle handle,
                                                             OnboardingProject project,
                                                             OnboardingDialogServices services) {
  return std::make_unique<EditOnboardingProjectDialog>(host, std::move(handle), std::move(project),
                                                       std::move(services));
}

base::async::Task<void> showInitProjectDialog(ui::OverlayHost& host, std::string organizationLabel,
                                              OnboardingDialogServices services) {
  // The label and services are captured by value, so the builder does not depend on this
  // coroutine's parameters. Each call copies them into a new dialog and leaves the captures
  // unchanged.
  ui::DialogBuilder builder = [label = std::move(organizationLabel), services](ui::DialogHandle handle) {
    return makeInitProjectDialog(std::move(handle), label, services);
  };
  auto showing = ui::TevraDialogManager::showSlideDialog(host, std::move(builder), "InitOnboardingProject");
  co_await showing;
}

base::async::Task<void> showEditOnboardingProjectDialog(ui::OverlayHost& host, OnboardingProject project,
                                                        OnboardingDialogServices services) {
  // The host is captured by reference and ends up as a member of the dialog, so the caller must
  // keep it alive for as long as the dialog exists. The project is copied per build, so edits in
  // the dialog do not reach the captured one.
  ui::DialogBuilder builder = [&host, project = std::move(project), services](ui::DialogHandle handle) {
    return makeEditOnboardingProjectDialog(host, std::move(handle), project, services);
  };
  auto showing = ui::TevraDialogManager::showSlideDialog(host, std::move(builder), "EditOnboardingProject");
  co_await showing;
}

}  // namespace tevra::admin::sotra
