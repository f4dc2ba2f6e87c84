/*
 * Builds the setup screen as one scrolled column whose content is rebuilt by an observer whenever
 * the model values or the window width it read change. The model's appearance picks a spinner, an
 * empty text, a start view, a checklist or the live dashboard, and rows and buttons are made anew
 * on each build. Clicks don't act inside the signal: they are posted to the scheduler, guarded by
 * a scope token, and then open a panel, change route or start a detached coroutine that saves
 * through the model. State that must outlast a rebuild, such as the model, the width and the
 * dashboard states, lives in the screen object and not in widgets.
 */
#include "tevra/presentation/features/admin/sotra/setup/sotra_setup_screen.h"

#include <atkmm/object.h>
#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>

#include "base/async/scheduler.h"
#include "base/i18n/date_format.h"
#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "base/rx/reaction.h"
#include "tevra/presentation/features/admin/sotra/dashboard/live_dashboard.h"
#include "tevra/presentation/features/admin/sotra/onboarding/widgets/onboarding_project_dialogs.h"
#include "tevra/presentation/features/admin/sotra/overview/widgets/network_prerequisites_panel.h"
#include "tevra/presentation/features/admin/sotra/setup/setup_panels.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/session_router_interface.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/store/customization/wifi_configuration_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::sotra::setup {
namespace {

// Widths in pixels. kColumnWidth caps the width that buildBody requests for the content. Below
// kCompact the header title shrinks and the bottom buttons stack, so 599 is compact and 600 is
// not.
constexpr int kColumnWidth = 760;
constexpr int kCompact = 600;

// Replaces only the first occurrence of the token and returns the text unchanged when the token is
// absent, so a translation that leaves out a placeholder still shows.
std::string setupReplaced(std::string text, const std::string& token, const std::string& value) {
  if (auto at = text.find(token); at != std::string::npos) text.replace(at, token.size(), value);
  return text;
}

// The text is set as plain text, so characters such as & or < in names need no escaping here. The
// label is managed: the container it is packed into owns it.
Gtk::Label* setupText(const std::string& text, std::initializer_list<const char*> classes = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  for (const char* c : classes) label->get_style_context()->add_class(c);
  return label;
}

Gtk::Image* setupGlyph(const char* icon, const char* colourClass = nullptr,
                       Gtk::IconSize size = Gtk::ICON_SIZE_BUTTON) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, size);
  if (colourClass) image->get_style_context()->add_class(colourClass);
  return image;
}

// _ProgressGlyph.
Gtk::Image* progressGlyph(ProgressKind kind) {
  switch (kind) {
    case ProgressKind::done:
      return setupGlyph("emblem-ok-symbolic", "setup-primary");
    case ProgressKind::partial:
      return setupGlyph("radio-checked-symbolic", "setup-tertiary");
    case ProgressKind::todo:
      break;
  }
  return setupGlyph("radio-symbolic", "setup-outline");
}

// The since line of the header: when the project entered its phase, and by whom for the maker's staff.
std::optional<std::string> sinceLine(const OnboardingProject& project, bool makerAdmin) {
  // No transition into the current phase on record means no line at all, and header() then packs
  // nothing in its place.
  const auto entry = project.lastTransitionToCurrentPhase();
  if (!entry) return std::nullopt;
  std::string date;
  // A date that can't be formatted costs only this line: the exception stops here instead of
  // leaving the column's build, so the rest of the header still appears.
  try {
    const auto at = std::chrono::system_clock::time_point(std::chrono::microseconds(entry->changedAt.micros));
    date = base::i18n::formatDateSkeleton(at, "yMMMMd", ulvi::currentLocale());
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // The date goes in first and the user name last, so a name that happens to contain "{date}" is
  // shown as it is. A missing or empty name falls through to the wording without a user.
  if (makerAdmin && entry->changedByUsername && !entry->changedByUsername->empty())
    return setupReplaced(setupReplaced(ui::tr("sotra.setup.header.since_by"), "{date}", date), "{user}",
                         *entry->changedByUsername);
  return setupReplaced(ui::tr("sotra.setup.header.since"), "{date}", date);
}

// One object per shown screen. Lambdas throughout capture this, so work that may finish after the
// screen is gone has to check a scope token before it touches a member.
class SotraSetupScreen final : public Gtk::Box {
 public:
  // The order of the members matters to this list: scheduler_ reads options before it is moved
  // into options_, and model_ reads options_.sources after that move. Reordering the fields would
  // break one or the other.
  SotraSetupScreen(ulvi::di::ServiceLocator& locator, SetupScreenOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        locator_(locator),
        scheduler_(options.scheduler ? *options.scheduler : base::async::Scheduler::current()),
        options_(std::move(options)),
        model_(std::make_shared<SetupScreenModel>(options_.sources ? *options_.sources
                                                                   : SetupSources::fromLocator(locator))),
        fleet_(locator.tryGet<ulvi::FleetStore>()) {
    set_name("sotraSetupScreen");
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* outer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    // buildBody runs inside the observer, so every observable it reads with tracking, in the
    // helpers it calls as well, becomes a reason to rebuild the whole column.
    column_ = std::make_unique<ui::Observer>([this] { return buildBody(); });
    column_->set_hexpand(true);
    column_->set_halign(Gtk::ALIGN_FILL);
    column_->set_margin_top(12);
    column_->set_margin_bottom(24);
    column_->set_margin_start(12);
    column_->set_margin_end(12);
    outer->set_center_widget(*column_);
    scroll->add(*outer);
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);

    // The first load happens here when an organization is already known; the reaction below covers
    // one that arrives or changes later. The read is untracked so that code building this screen
    // inside its own observer does not come to depend on the current organization.
    if (base::rx::untracked([&] { return fleet_ && fleet_->currentOrganization(); })) load();
    scope_.keep(base::rx::reaction(
        [this]() -> std::optional<std::string> {
          // Tracks the organization's label and not the object. Without a fleet store or an
          // organization the value is nullopt, and the effect skips it, so losing the organization
          // loads nothing.
          const auto organization = fleet_ ? fleet_->currentOrganization() : nullptr;
          return organization ? std::optional<std::string>(organization->organizationLabel()) : std::nullopt;
        },
        [this](const std::optional<std::string>& label) {
          if (label) load();
        },
        {.name = "SotraSetupScreen.currentOrgChanged"}));
    scope_.connect(signal_size_allocate(), [this](Gtk::Allocation&) {
      const int width = static_cast<int>(ui::contextWidth(*this));
      // peek reads without subscribing. Allocations that leave the width unchanged stop here;
      // otherwise each layout pass, including those caused by a rebuild, would post another task.
      if (width == width_.peek()) return;
      // Setting width_ rebuilds the column, which must not happen in the middle of GTK's
      // allocation, so it is posted. The width is measured again when the task runs: if a resize
      // queued several tasks, each one stores the width of that moment and not an outdated one.
      later([this] { width_.set(static_cast<int>(ui::contextWidth(*this))); });
    });
    show_all();
  }

  ~SotraSetupScreen() override {
    // The scope goes first, so posted tasks, the reaction and the size handler are cut off while
    // the members they use still exist. The column follows, since its builder and its buttons call
    // back into this object.
    scope_.release();
    column_.reset();
  }

 private:
  void load() {
    // The stores come in as parameters because a coroutine keeps its parameters in its own frame,
    // whereas captures would live in this temporary closure and be gone after the first
    // suspension. The body uses nothing of the screen, so it may go on running after the screen is
    // destroyed.
    [](std::shared_ptr<ulvi::WifiConfigurationStore> wifi,
       std::shared_ptr<ulvi::CustomizationStore> customizations) -> base::async::Task<void> {
      // The loads run one after another, and the first to throw ends the sequence: if the Wi-Fi
      // configurations fail, neither the customizations nor their statuses are requested. The task
      // is detached, so nobody awaits it and the failure is only logged. A store that isn't
      // registered is skipped.
      try {
        if (wifi) {
          auto loading = wifi->loadWifiConfigurations();
          co_await loading;
        }
        if (customizations) {
          auto loading = customizations->loadCustomizations();
          co_await loading;
          auto statuses = customizations->loadCustomizationStatuses();
          co_await statuses;
        }
      } catch (const std::exception& e) {
        ulvi::Logger::instance().userError(std::string("SotraSetupScreen: load failed: ") + e.what());
      }
    }(locator_.tryGet<ulvi::WifiConfigurationStore>(), locator_.tryGet<ulvi::CustomizationStore>())
                                                                        .detach();
  }

  // Handlers run on the next loop turn: what they change rebuilds the widget that was pressed.
  void later(std::function<void()> fn) {
    // The token is tested when the task runs, not when it is posted, so a task still queued when
    // the screen goes away does nothing. The handle of the post is kept in the scope as well.
    auto alive = scope_.token();
    scope_.keep(scheduler_.post([alive, fn = std::move(fn)] {
      if (alive) fn();
    }));
  }
  // The router is looked up when the task runs, through the current locator and not locator_.
  // Without a registered router the tap has no effect.
  void go(const std::string& route) {
    later([route] {
      if (auto router = ulvi::di::ServiceLocator::current().tryGet<ulvi::SessionRouterInterface>()) router->go(route);
    });
  }
  // Looked up on each use and may be null, so callers test it before they open a dialog or show a
  // message.
  ui::OverlayHost* host() { return ui::OverlayHost::of(*this); }
  void toast(const std::string& key) {
    if (auto* h = host()) h->showToast(key, false);
  }

  std::unique_ptr<Gtk::Widget> buildBody() {
    // get subscribes the build to the width, unlike peek in the size handler; this is what makes a
    // resize lay the column out again.
    const int width = width_.get();
    auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    // The 24 stands for the column's start and end margins of 12 each. A width of 1280 gives
    // min(760, 1256) = 760, 600 gives 576, and 10 gives 1, because max keeps the request positive.
    // The scroller never scrolls sideways, so the request has to follow the window.
    body->set_size_request(std::min(kColumnWidth, std::max(1, width - 24)), -1);
    const auto appearance = model_->appearance();
    // Leaving the dashboard drops its states, so the next time it appears it starts fresh and
    // loads its tickets again. Rebuilds that stay on the dashboard keep them.
    if (appearance != SetupAppearance::dashboard) {
      dashboard_.reset();
      staleStates_.clear();
    }
    switch (appearance) {
      case SetupAppearance::loading: {
        auto* spinner = ui::named<Gtk::Spinner>("setupSpinner");
        spinner->start();
        spinner->set_size_request(32, 32);
        body->pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
        break;
      }
      case SetupAppearance::noOrganization:
        body->pack_start(*ui::named<Gtk::Label>("setupEmpty", ui::tr("sotra.sensors.empty")), Gtk::PACK_EXPAND_WIDGET);
        break;
      case SetupAppearance::notStarted:
        // A failed read can land on this view as well as on the checklist and the dashboard, so
        // the retry line is offered in each of them.
        if (model_->projectReadFailed()) body->pack_start(*readFailedLine(), Gtk::PACK_SHRINK);
        body->pack_start(*notStartedView(), Gtk::PACK_SHRINK);
        break;
      case SetupAppearance::checklist:
      case SetupAppearance::dashboard: {
        const auto project = model_->project();
        if (model_->projectReadFailed()) body->pack_start(*readFailedLine(), Gtk::PACK_SHRINK);
        body->pack_start(*header(project, width), Gtk::PACK_SHRINK);
        if (appearance == SetupAppearance::dashboard) {
          body->pack_start(*dashboardBody(width), Gtk::PACK_SHRINK);
          break;
        }
        body->pack_start(*prereqsTile(), Gtk::PACK_SHRINK);
        body->pack_start(*checklistCard(project), Gtk::PACK_SHRINK);
        body->pack_start(*bottomCtas(project, width), Gtk::PACK_SHRINK);
        break;
      }
    }
    body->show_all();
    return body;
  }

  // Why the writes are off after a failed read of the project, and a way to read it again.
  Gtk::Widget* readFailedLine() {
    auto* row = ui::named<Gtk::Box>("setupReadFailed", Gtk::ORIENTATION_HORIZONTAL, 8);
    row->get_style_context()->add_class("setup-read-failed");
    row->pack_start(*setupGlyph("dialog-warning-symbolic", "setup-tertiary"), Gtk::PACK_SHRINK);
    auto* text = setupText(ui::tr("sotra.setup.read_failed"), {"field-error"});
    text->set_name("setupReadFailedText");
    row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
    auto* retry = ui::named<Gtk::Button>("setupReadRetry", ui::tr("sotra.setup.read_failed.retry"));
    retry->set_valign(Gtk::ALIGN_CENTER);
    retry->signal_clicked().connect([this] { later([this] { model_->retryProjectRead(); }); });
    row->pack_end(*retry, Gtk::PACK_SHRINK);
    return row;
  }

  // _NotStartedView.
  Gtk::Widget* notStartedView() {
    auto* view = ui::named<Gtk::Box>("setupNotStarted", Gtk::ORIENTATION_VERTICAL, 12);
    view->set_halign(Gtk::ALIGN_CENTER);
    // The smaller of the two wins, 540 at present, so the view stays narrower than the full
    // column.
    view->set_size_request(std::min(540, kColumnWidth), -1);
    view->set_margin_top(48);
    view->pack_start(*setupGlyph("send-to-symbolic", "setup-primary", Gtk::ICON_SIZE_DIALOG), Gtk::PACK_SHRINK);
    auto* title = setupText(model_->displayName(), {"title-large"});
    title->set_xalign(0.5);
    title->set_justify(Gtk::JUSTIFY_CENTER);
    view->pack_start(*title, Gtk::PACK_SHRINK);
    const bool maker = model_->makerAdmin();
    auto* text =
        setupText(ui::tr(maker ? "sotra.setup.not_started.karvo" : "sotra.setup.not_started.other"), {"dim-label"});
    text->set_xalign(0.5);
    text->set_justify(Gtk::JUSTIFY_CENTER);
    view->pack_start(*text, Gtk::PACK_SHRINK);
    // Only the maker's staff get the button that creates a project; others see a text of their own
    // and no action.
    if (maker) {
      auto* start = ui::named<Gtk::Button>("setupInitProject", ui::tr("sotra.setup.action.init_project"));
      start->set_image_from_icon_name("list-add-symbolic", Gtk::ICON_SIZE_BUTTON);
      start->set_always_show_image(true);
      start->get_style_context()->add_class("suggested-action");
      start->set_halign(Gtk::ALIGN_CENTER);
      start->signal_clicked().connect([this] {
        // The host and the organization label are read when the task runs, so the dialog opens for
        // the organization that is current then.
        later([this] {
          if (auto* h = host()) showInitProjectDialog(*h, model_->organizationLabel()).detach();
        });
      });
      view->pack_start(*start, Gtk::PACK_SHRINK);
    }
    return view;
  }

  // _Header.
  Gtk::Widget* header(const OnboardingProject& project, int width) {
    auto* row = ui::named<Gtk::Box>("setupHeader", Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* title = setupText(model_->displayName(), {width < kCompact ? "title-medium" : "title-large"});
    title->set_name("setupHeaderTitle");
    texts->pack_start(*title, Gtk::PACK_SHRINK);
    auto* phase = setupText(ui::tr(phaseKey(project.phase)), {"setup-phase"});
    phase->set_name("setupPhase");
    texts->pack_start(*phase, Gtk::PACK_SHRINK);
    const bool maker = model_->makerAdmin();
    if (auto since = sinceLine(project, maker)) {
      auto* line = setupText(*since, {"dim-label"});
      line->set_name("setupSince");
      texts->pack_start(*line, Gtk::PACK_SHRINK);
    }
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    if (maker) {
      auto* edit = ui::named<Gtk::Button>("setupEditProject");
      edit->set_image_from_icon_name("document-edit-symbolic", Gtk::ICON_SIZE_BUTTON);
      edit->set_relief(Gtk::RELIEF_NONE);
      edit->set_valign(Gtk::ALIGN_START);
      edit->set_tooltip_text(ui::tr("sotra.setup.action.edit_project"));
      edit->get_accessible()->set_name(ui::tr("sotra.setup.action.edit_project"));
      edit->set_sensitive(model_->canWrite());
      edit->signal_clicked().connect([this] { openEdit(); });
      row->pack_end(*edit, Gtk::PACK_SHRINK);
    }
    return row;
  }

  void openEdit() {
    later([this] {
      // Checked again although the edit and invite buttons are insensitive without write access:
      // the state can change between the build and this task. The project is also read now and not
      // captured at build, so the dialog starts from the latest one.
      if (!model_->canWrite()) return;
      if (auto* h = host())
        showEditOnboardingProjectDialog(*h, base::rx::untracked([&] { return model_->project(); })).detach();
    });
  }

  // NetworkPrereqsTile.
  Gtk::Widget* prereqsTile() {
    auto* tile = ui::named<Gtk::Button>("setupPrereqsTile");
    tile->get_style_context()->add_class("setup-card");
    tile->set_relief(Gtk::RELIEF_NONE);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    row->pack_start(*setupGlyph("network-workgroup-symbolic", "setup-primary"), Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(*setupText(ui::tr("sotra.setup.prereq.cta"), {"setup-bold"}), Gtk::PACK_SHRINK);
    texts->pack_start(*setupText(ui::tr("sotra.setup.prereq.cta.sub"), {"dim-label"}), Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    row->pack_end(*setupGlyph("go-next-symbolic"), Gtk::PACK_SHRINK);
    tile->add(*row);
    tile->get_accessible()->set_name(ui::tr("sotra.setup.prereq.cta"));
    tile->signal_clicked().connect([this] {
      later([this] {
        if (auto* h = host()) network::showNetworkPrerequisites(*h).detach();
      });
    });
    return tile;
  }

  // _ChecklistCard: the rows, the guide under the row in focus.
  Gtk::Widget* checklistCard(const OnboardingProject& project) {
    auto* card = ui::named<Gtk::Box>("setupChecklist", Gtk::ORIENTATION_VERTICAL, 0);
    card->get_style_context()->add_class("setup-card");
    // The rows are fetched once per build, so the index that focusRow returns refers to the same
    // list that the loop walks.
    const auto rows = model_->rows();
    const auto focus = focusRow(rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i > 0) card->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      card->pack_start(*checklistTile(rows[i], project), Gtk::PACK_SHRINK);
      // At most one guide appears, right under the focused row, and none when that row has no
      // guide key.
      if (focus == i && rows[i].guideKey) card->pack_start(*guideBubble(ui::tr(*rows[i].guideKey)), Gtk::PACK_SHRINK);
    }
    return card;
  }

  // _GuideBubble.
  Gtk::Widget* guideBubble(const std::string& text) {
    auto* box = ui::named<Gtk::Box>("setupGuide", Gtk::ORIENTATION_HORIZONTAL, 8);
    box->get_style_context()->add_class("setup-guide");
    box->set_margin_start(36);
    box->set_margin_end(8);
    box->set_margin_bottom(8);
    box->pack_start(*setupGlyph("dialog-information-symbolic", "setup-primary", Gtk::ICON_SIZE_MENU), Gtk::PACK_SHRINK);
    box->pack_start(*setupText(text, {"setup-muted-small"}), Gtk::PACK_EXPAND_WIDGET);
    box->get_accessible()->set_name(text);
    return box;
  }

  // _ChecklistTile.
  Gtk::Widget* checklistTile(const ChecklistRow& row, const OnboardingProject& project) {
    auto* tile = ui::named<Gtk::Button>("setupRow:" + row.code);
    tile->set_relief(Gtk::RELIEF_NONE);
    tile->get_style_context()->add_class("setup-row");
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    box->pack_start(*progressGlyph(row.progress), Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    const std::string label = ui::tr(row.labelKey);
    auto* title = setupText({});
    const bool done = row.progress == ProgressKind::done;
    // The label is escaped before the tags are added, as set_markup would otherwise read an & or <
    // in a translation as markup. A row that is both mine and done ends up as <s><b>label</b></s>.
    std::string markup = Glib::Markup::escape_text(label);
    if (row.mine) markup = "<b>" + markup + "</b>";
    if (done) markup = "<s>" + markup + "</s>";
    title->set_markup(markup);
    if (done) title->get_style_context()->add_class("setup-muted");
    texts->pack_start(*title, Gtk::PACK_SHRINK);
    std::string assigned;
    if (!row.assignees.empty()) {
      std::string names;
      // The separator is put before every name but the first, so A and B become "A, B".
      for (const auto& n : row.assignees) names += (names.empty() ? "" : ", ") + n;
      assigned = setupReplaced(ui::tr("sotra.setup.assignee"), "{names}", names);
      auto* line = setupText(assigned, {"setup-muted-small"});
      line->set_line_wrap(false);
      line->set_ellipsize(Pango::ELLIPSIZE_END);
      line->set_name("setupRowAssignees:" + row.code);
      texts->pack_start(*line, Gtk::PACK_SHRINK);
    }
    box->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    // A value is either a translation key or ready text, and valueIsKey says which; ready text
    // must not go through the translation.
    const std::string valueText = row.valueIsKey ? ui::tr(row.value) : row.value;
    auto* value = setupText(valueText, {"setup-value", "setup-muted"});
    value->set_line_wrap(false);
    value->set_name("setupRowValue:" + row.code);
    box->pack_start(*value, Gtk::PACK_SHRINK);
    box->pack_start(*setupGlyph("go-next-symbolic"), Gtk::PACK_SHRINK);
    tile->add(*box);
    tile->get_accessible()->set_name(label);
    // What the row reads besides its name: its value, then who is assigned.
    tile->get_accessible()->set_description(assigned.empty() ? valueText : valueText + " | " + assigned);
    // No write over a project the server has not answered yet.
    if (row.action == RowAction::strategyPicker) tile->set_sensitive(model_->canWrite());
    // Row and strategy are copied into the handler, because the references passed in belong to the
    // build and are gone by the time of a click. The inner lambda copies them again, since the
    // task may run after this button has been replaced.
    tile->signal_clicked().connect([this, row, strategy = project.connectivityStrategy] {
      later([this, row, strategy] { runAction(row, strategy); });
    });
    return tile;
  }

  // Runs from a posted task, once the click handler has returned. Without an overlay host nothing
  // happens, not even for a plain route.
  void runAction(const ChecklistRow& row, std::optional<ConnectivityStrategy> strategy) {
    auto* h = host();
    if (!h) return;
    switch (row.action) {
      case RowAction::route:
        go(row.route);
        return;
      case RowAction::strategyPicker: {
        // The button's sensitivity dates from the last build, so write access is checked again
        // before the picker opens.
        if (!model_->canWrite()) return;
        auto alive = scope_.token();
        // The picker belongs to the overlay host and may call back after this screen is gone,
        // hence the token test before saveStrategy touches the object.
        showConnectivityStrategyPicker(*h, strategy, [this, alive](ConnectivityStrategy chosen) {
          if (alive) saveStrategy(chosen).detach();
        }).detach();
        return;
      }
      case RowAction::wifiPanel:
        showSetupWifiConfigurationsPanel(*h, locator_, &scheduler_).detach();
        return;
      case RowAction::sensorsLabelled:
        openSensors(*h, SensorsPanel::labelled);
        return;
      case RowAction::sensorsOriented:
        openSensors(*h, SensorsPanel::oriented);
        return;
      case RowAction::sensorsValidated:
        openSensors(*h, SensorsPanel::productionValidated);
        return;
    }
  }

  void openSensors(ui::OverlayHost& h, SensorsPanel panel) {
    const auto spec = sensorsPanelSpec(panel);
    SetupSensorsListOptions o;
    o.title = ui::tr(spec.titleKey);
    o.hint = ui::tr(spec.hintKey);
    o.installOnTap = spec.installOnTap;
    // The panel calls entries on each of its builds and can stay open longer than the screen. The
    // weak pointer keeps it from holding the model alive; once the model is gone the list is
    // simply empty.
    std::weak_ptr<SetupScreenModel> weak = model_;
    o.entries = [weak, panel] {
      auto model = weak.lock();
      return model ? model->sensorEntries(panel) : std::vector<SetupSensorEntry>{};
    };
    showSetupSensorsListPanel(h, std::move(o)).detach();
  }

  base::async::Task<void> saveStrategy(ConnectivityStrategy chosen) {
    // Token and model are copied into the coroutine's frame before it suspends: the shared pointer
    // keeps the model alive until the save ends, and the token tells whether the screen is still
    // there to show the error. Success shows no message here.
    auto alive = scope_.token();
    auto model = model_;
    // Passes the project as it is now, not as it was when the picker opened, so changes that
    // arrived in between are what the new strategy is applied to.
    auto saving = model->chooseStrategy(base::rx::untracked([&] { return model->project(); }), chosen);
    const bool saved = co_await saving;
    if (alive && !saved) toast("sotra.setup.connectivity.error");
  }

  // _BottomCtas.
  Gtk::Widget* bottomCtas(const OnboardingProject& project, int width) {
    const bool compact = width < kCompact;
    auto* box = ui::named<Gtk::Box>("setupCtas", compact ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL, 8);
    if (!compact) box->set_halign(Gtk::ALIGN_END);
    // allDone only changes the wording here and in the confirmation. An unfinished checklist
    // doesn't block going live.
    const bool all = model_->allDone();
    auto* goLive = ui::named<Gtk::Button>(
        "setupGoLive", ui::tr(all ? "sotra.setup.action.go_live" : "sotra.setup.action.go_live_partial"));
    goLive->set_image_from_icon_name("send-to-symbolic", Gtk::ICON_SIZE_BUTTON);
    goLive->set_always_show_image(true);
    goLive->get_style_context()->add_class("suggested-action");
    // Held back until the project is read: a go-live over the default project would erase it.
    goLive->set_sensitive(model_->canWrite());
    goLive->signal_clicked().connect(
        [this, project] { later([this, project] { confirmAndGoLive(project).detach(); }); });
    Gtk::Button* invite = nullptr;
    if (model_->makerAdmin()) {
      invite = ui::named<Gtk::Button>("setupInvite", ui::tr("sotra.setup.action.invite_tech_lead"));
      invite->set_image_from_icon_name("contact-new-symbolic", Gtk::ICON_SIZE_BUTTON);
      invite->set_always_show_image(true);
      invite->set_sensitive(model_->canWrite());
      // Inviting opens the same project dialog as the edit button in the header.
      invite->signal_clicked().connect([this] { openEdit(); });
    }
    // Stacked, the main action comes first, on top; side by side it comes last, at the end edge.
    if (compact) {
      box->pack_start(*goLive, Gtk::PACK_SHRINK);
      if (invite) box->pack_start(*invite, Gtk::PACK_SHRINK);
    } else {
      if (invite) box->pack_start(*invite, Gtk::PACK_SHRINK);
      box->pack_start(*goLive, Gtk::PACK_SHRINK);
    }
    return box;
  }

  // _confirmAndGoLive: asks with the body that fits, then saves the shown project as live.
  base::async::Task<void> confirmAndGoLive(OnboardingProject project) {
    auto alive = scope_.token();
    auto* h = host();
    auto model = model_;
    // Tested again when the task runs, since the organization or write access may have gone after
    // the button was built. Each case ends quietly without a dialog.
    if (!h || !model->organization() || !model->canWrite()) co_return;
    const bool all = base::rx::untracked([&] { return model->allDone(); });
    auto asking =
        ui::showConfirm(*h, "sotra.setup.go_live.confirm.title",
                        all ? "sotra.setup.go_live.confirm.body.all_done" : "sotra.setup.go_live.confirm.body.partial",
                        ui::ConfirmButtons{"common.action.cancel", "sotra.setup.action.go_live"});
    const bool confirmed = co_await asking;
    // The screen may be closed while the question is open. In that case nothing is saved, even if
    // the answer was yes.
    if (!alive || !confirmed) co_return;
    auto saving = model->goLive(std::move(project));
    const bool saved = co_await saving;
    if (alive && !saved) toast("sotra.setup.go_live.error");
  }

  Gtk::Widget* dashboardBody(int width) {
    // Created on the first dashboard build and reused by later rebuilds, so a resize doesn't load
    // the tickets again. buildBody resets it when another appearance takes over.
    if (!dashboard_) {
      dashboard_ = dashboard::LiveDashboardState::create(options_.tickets);
      // Once per appearance of the dashboard.
      std::weak_ptr<dashboard::LiveDashboardState> weak = dashboard_;
      // The load is posted so that it doesn't change observables while the column is still being
      // built from them. The weak pointer lets it lapse if the dashboard was left in the meantime.
      later([weak] {
        if (auto state = weak.lock()) state->loadTickets().detach();
      });
    }
    dashboard::LiveDashboardContext c;
    // The context points straight at members of this screen, so a dashboard widget built from it
    // must not outlive the screen; the destructor drops the column for that reason too.
    c.model = model_.get();
    c.state = dashboard_;
    c.staleStates = &staleStates_;
    c.makeStaleState = [this] { return dashboard::StaleRedeployState::create(options_.redeploy); };
    c.windowWidth = width;
    c.go = [this](const std::string& route) { go(route); };
    c.later = [this](std::function<void()> fn) { later(std::move(fn)); };
    auto alive = scope_.token();
    // Guarded by a token, unlike go and later above it: later carries its own, and go works
    // through later.
    c.snack = [this, alive](const std::string& text) {
      if (!alive) return;
      if (auto* h = host()) h->showSnackBarText(text, ui::SnackBarKind::success);
    };
    return Gtk::manage(dashboard::makeLiveDashboard(c).release());  // the body box owns it
  }

  ulvi::di::ServiceLocator& locator_;
  base::async::Scheduler& scheduler_;
  SetupScreenOptions options_;
  std::shared_ptr<SetupScreenModel> model_;
  std::shared_ptr<ulvi::FleetStore> fleet_;
  // Starts at 1280, so the build before the first allocation uses the wide layout.
  base::rx::Observable<int> width_{1280, "SotraSetupScreen.width"};
  std::shared_ptr<dashboard::LiveDashboardState> dashboard_;
  // Kept here so that these states survive rebuilds of the dashboard; the dashboard gets a pointer
  // to the map and makes new entries through makeStaleState.
  std::map<std::string, std::shared_ptr<dashboard::StaleRedeployState>> staleStates_;
  std::unique_ptr<ui::Observer> column_;
  // Members are destroyed in reverse order, so being last makes the scope the first to go, ahead
  // of everything its tasks and reactions use.
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeSotraSetupScreen(ulvi::di::ServiceLocator& locator, SetupScreenOptions options) {
  // Read before options is moved into the screen. With frame unset the caller gets the bare
  // screen; otherwise the scaffold takes ownership of it.
  const bool frame = options.frame;
  auto screen = std::make_unique<SotraSetupScreen>(locator, std::move(options));
  if (!frame) return screen;
  return ui::makeKarvoScaffold(std::move(screen), {.title = "sotra.setup.title", .backgroundClass = ""});
}

}  // namespace tevra::admin::sotra::setup
