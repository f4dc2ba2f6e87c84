#include "tevra/presentation/features/admin/sotra/sensors/screen/sotra_sensors_screen.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <ctime>
#include <exception>
#include <map>
#include <utility>
#include <vector>

#include "base/async/scheduler.h"
#include "base/rx/computed.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "tevra/presentation/features/admin/sotra/sensors/screen/install_sensor_panel.h"
#include "tevra/presentation/features/admin/sotra/sensors/screen/roomset_matrix_section.h"
#include "tevra/presentation/features/admin/sotra/sensors/store/mac_addresses_export.h"
#include "tevra/presentation/features/admin/sotra/sensors/store/matrix_section_state.h"
#include "tevra/presentation/features/admin/sotra/sensors/store/sotra_sensors_rules.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/installer_status_chips.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/sensor_edit_panel.h"
#include "tevra/services/discovery/sensor_discovery_service.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/store/customization/wifi_configuration_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/customization/customization_status_use_cases.h"
#include "ulvi_common/domain/usecase/customization/customization_use_cases.h"
#include "ulvi_common/presentation/common/sotra/sotra_dialogs.h"
#include "ulvi_common/presentation/ui/dropdown_button.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/save_file_dialog.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/services/organization/stock_fleet_hydrator.h"
#include "ulvi_common/utils/bench_probe.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::sotra::sensors {
namespace {

constexpr int kNarrowBelow = 600;

enum class Mode { loading, empty, content };

std::string withValue(std::string text, const char* placeholder, const std::string& value) {
  const std::string p(placeholder);
  for (auto at = text.find(p); at != std::string::npos; at = text.find(p, at + value.size()))
    text.replace(at, p.size(), value);
  return text;
}

Gtk::Button* toolbarButton(const std::string& key, const char* textKey, const char* icon, bool primary) {
  auto* button = ui::named<Gtk::Button>(key, ui::tr(textKey));
  button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  button->set_always_show_image(true);
  if (primary)
    button->get_style_context()->add_class("suggested-action");
  else
    button->set_relief(Gtk::RELIEF_NONE);
  return button;
}

class SotraSensorsScreen final : public Gtk::Box {
 public:
  SotraSensorsScreen(ulvi::di::ServiceLocator& locator, SotraSensorsScreenOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
        locator_(locator),
        options_(std::move(options)),
        scheduler_(options_.scheduler ? *options_.scheduler : base::async::Scheduler::current()),
        fleet_(locator.get<ulvi::FleetStore>()),
        wifi_(locator.get<ulvi::WifiConfigurationStore>()),
        statuses_(locator.get<ulvi::CustomizationStore>()),
        users_(locator.tryGet<ulvi::UserStore>()) {
    set_name("sotraSensorsScreen");
    set_margin_top(8);
    set_margin_start(12);
    set_margin_end(12);
    filter_.set(sensorFilterFromQuery(options_.filter.value_or(std::string())));
    if (locator.isRegistered<services::discovery::SensorDiscoveryService>())
      discovery_ = locator.get<services::discovery::SensorDiscoveryService>();
    states_ = std::make_unique<MatrixSectionStates>(matrixServices());
    // Loaded already when the fleet is not loading now: the spinner is for the first load only.
    firstLoadDone_.set(!fleet_->sp_loading());

    spinner_ = ui::named<Gtk::Spinner>("sotraSensorsLoading");
    spinner_->set_halign(Gtk::ALIGN_CENTER);
    spinner_->set_valign(Gtk::ALIGN_CENTER);
    spinner_->set_size_request(32, 32);
    spinner_->set_no_show_all(true);
    pack_start(*spinner_, Gtk::PACK_EXPAND_WIDGET);
    empty_ = ui::named<Gtk::Label>("sotraSensorsEmpty", ui::tr("sotra.sensors.empty"));
    empty_->set_no_show_all(true);
    pack_start(*empty_, Gtk::PACK_EXPAND_WIDGET);

    // In a sideways scroller of its own: a narrow window still fits the page (the cards below 600 px).
    auto* toolbarScroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    toolbarScroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
    toolbarScroll->set_propagate_natural_width(true);
    toolbarScroll->set_propagate_natural_height(true);
    toolbar_ = buildToolbar();
    toolbarScroll->add(*toolbar_);
    toolbarFrame_ = toolbarScroll;
    pack_start(*toolbarScroll, Gtk::PACK_SHRINK);
    filterObserver_ = std::make_unique<ui::Observer>([this] { return buildFilterBar(); });
    filterBar_ = filterObserver_.get();
    pack_start(*filterBar_, Gtk::PACK_SHRINK);
    scroll_ = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll_->set_name("sotraSensorsSections");
    scroll_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    column_ = ui::named<Gtk::Box>("sotraSensorsColumn", Gtk::ORIENTATION_VERTICAL, 8);
    scroll_->add(*column_);
    pack_start(*scroll_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
    // The care units are read (every sensor's values: some 30 ms at 2,000 sensors) and their sections made on
    // the next turn, apart from the press that opened the screen and the page it let go; a post runs ahead of
    // the redraw, so the first frame shows them. Each later reading comes a turn after what changed (a fleet's
    // answer, a filter, a resize) rather than inside it. The sections follow each reading in place: a care
    // unit's section stays while the unit does.
    firstReading_ = scheduler_.post([this] {
      scope_.keep(base::rx::reaction(
          [this] {
            return SectionsInput{sections_.get(), wifi_->wifiConfigurationsByCurrentOrg(), wide_.get()};
          },
          [this](const SectionsInput& input) { applySections(input); },
          {.fireImmediately = true,
           .equals = base::rx::neverEqual,
           .name = "SotraSensorsScreen.sections",
           .scheduler = &scheduler_,
           .later = true}));
    });

    scope_.keep(base::rx::reaction([this] { return fleet_->sp_loading(); },
                                   [this](bool loading) {
                                     if (loading) return;
                                     firstLoadDone_.set(true);
                                     // The fleet's syncer may not have been there at the first try; once hydrated this
                                     // asks nothing.
                                     hydrate();
                                   }));
    scope_.react([this] { return mode(); }, [this](Mode m) { showMode(m); });
    scope_.react(
        [this] {
          const auto shown = shown_.get();
          return shown && shown->toInstallId.has_value();
        },
        [this](bool has) { addFromStock_->set_sensitive(has); });
    scope_.react([this] { return users_ && users_->isKarvoAdmin(); },
                 [this](bool admin) { addFromStock_->set_visible(admin); });
    scope_.connect(signal_size_allocate(), [this](Gtk::Allocation&) { onResized(); });

    refetch();
    scope_.keep(base::rx::reaction(
        [this]() -> std::optional<std::string> {
          const auto organization = fleet_->currentOrganization();
          return organization ? std::optional<std::string>(organization->organizationLabel()) : std::nullopt;
        },
        [this](const std::optional<std::string>& label) {
          if (label) refetch();
        },
        {.name = "SotraSensorsScreen.currentOrgChanged"}));
  }

 private:
  std::shared_ptr<const MatrixServices> matrixServices() {
    auto s = std::make_shared<MatrixServices>();
    auto* loc = &locator_;
    s->install = [loc](ulvi::usecase::InstallCustomizationParams params) {
      return loc->get<ulvi::usecase::InstallCustomizationUseCase>()->execute(std::move(params));
    };
    s->retry = [loc](std::string id) -> base::async::Task<bool> {
      ulvi::usecase::RetryImplementationUseCase useCase(loc->get<ulvi::usecase::CustomizationServers>());
      co_return co_await useCase.execute(std::move(id));
    };
    s->reloadStatuses = [statuses = statuses_]() { return statuses->loadCustomizationStatuses(true); };
    s->organizationLabel = [fleet = fleet_]() -> std::optional<std::string> {
      const auto organization = fleet->currentOrganization();
      return organization ? std::optional<std::string>(organization->organizationLabel()) : std::nullopt;
    };
    // The states stop calling once the screen goes (the registry detaches them first).
    s->toast = [this](const std::string& key, bool success) { ui::showOverlayToast(*this, key, success); };
    return s;
  }

  void refetch() {
    const auto organization = fleet_->currentOrganization();
    if (!organization) return;
    hydrate();
    [](std::shared_ptr<ulvi::CustomizationStore> statuses,
       std::shared_ptr<ulvi::WifiConfigurationStore> wifi) -> base::async::Task<void> {
      try {
        auto loading = statuses->loadCustomizationStatuses(false);
        auto configurations = wifi->loadWifiConfigurations();
        co_await std::move(loading);
        co_await std::move(configurations);
      } catch (...) {
        ulvi::Logger::instance().userError("SotraSensorsScreen: refresh failed", std::current_exception());
      }
    }(statuses_, wifi_)
                                                                  .detach();
  }

  void hydrate() {
    const auto organization = fleet_->currentOrganization();
    if (!organization) return;
    if (auto hydrator = locator_.tryGet<ulvi::StockFleetHydrator>())
      hydrator->hydrateInBackground(organization->organizationLabel());
  }

  Mode mode() const {
    if (fleet_->sp_loading() && !firstLoadDone_.get()) return Mode::loading;
    // Before the first reading (the turn after the screen is made) the content, still without sections.
    const auto shown = shown_.get();
    return shown && shown->empty ? Mode::empty : Mode::content;
  }

  void showMode(Mode m) {
    spinner_->set_visible(m == Mode::loading);
    if (m == Mode::loading)
      spinner_->start();
    else
      spinner_->stop();
    empty_->set_visible(m == Mode::empty);
    // Shown with everything in them at construction; only their own visibility changes here.
    for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{toolbarFrame_, filterBar_, scroll_})
      w->set_visible(m == Mode::content);
    addFromStock_->set_visible(users_ && base::rx::untracked([this] { return users_->isKarvoAdmin(); }));
  }

  void onResized() {
    auto* top = get_toplevel();
    const int width = top && top->get_is_toplevel() ? top->get_allocated_width() : get_allocated_width();
    const bool wide = width >= kNarrowBelow;
    if (wide == wide_.peek() || resizePending_) return;
    // Not during the allocation itself: the rebuild asks for a new size.
    resizePending_ = true;
    resize_ = scheduler_.post([this] {
      resizePending_ = false;
      onResizedLater();
    });
  }

  void onResizedLater() {
    auto* top = get_toplevel();
    const int width = top && top->get_is_toplevel() ? top->get_allocated_width() : get_allocated_width();
    wide_.set(width >= kNarrowBelow);
  }

  Gtk::Box* buildToolbar() {
    auto* bar = ui::named<Gtk::Box>("sotraSensorsToolbar", Gtk::ORIENTATION_HORIZONTAL, 6);
    bar->set_halign(Gtk::ALIGN_END);
    auto* exportMacs =
        toolbarButton("sotraSensorsExportMacs", "sotra.overview.action.export_macs", "document-save-symbolic", false);
    scope_.connect(exportMacs->signal_clicked(), [this] { exportMacWhitelist().detach(); });
    bar->pack_start(*exportMacs, Gtk::PACK_SHRINK);
    auto* careUnits =
        toolbarButton("sotraSensorsCareUnits", "sotra.sensors.action.manage_care_units", "folder-symbolic", false);
    scope_.connect(careUnits->signal_clicked(), [this] {
      if (options_.navigate) options_.navigate("/admin/care-units");
    });
    bar->pack_start(*careUnits, Gtk::PACK_SHRINK);
    addFromStock_ = toolbarButton("sotraSensorsAddFromStock", "sotra.add.action", "list-add-symbolic", false);
    addFromStock_->set_no_show_all(true);
    scope_.connect(addFromStock_->signal_clicked(), [this] { addFromStock().detach(); });
    bar->pack_start(*addFromStock_, Gtk::PACK_SHRINK);
    auto* install = toolbarButton("sotraSensorsInstall", "sotra.sensors.install.action", "list-add-symbolic", true);
    scope_.connect(install->signal_clicked(), [this] { openInstallWizard().detach(); });
    bar->pack_start(*install, Gtk::PACK_SHRINK);
    hotspotChip_ = makeWakeHotspotChip(locator_);
    if (hotspotChip_) bar->pack_start(*hotspotChip_, Gtk::PACK_SHRINK);
    btChip_ = makeBtDiscoveryStatusChip(locator_, &scheduler_);
    if (btChip_) bar->pack_start(*btChip_, Gtk::PACK_SHRINK);
    return bar;
  }

  std::unique_ptr<Gtk::Widget> buildFilterBar() {
    const auto current = filter_.get();
    ui::CommonDropdownOptions o;
    for (auto f : kSensorFilters) o.items.push_back(ui::tr(sensorFilterLabelKey(f)));
    const auto currentLabel = ui::tr(sensorFilterLabelKey(current));
    o.isSelected = [currentLabel](const std::string& item) { return item == currentLabel; };
    o.onSelect = [this](const std::string& item) {
      auto chosen = SensorFilter::all;
      for (auto f : kSensorFilters)
        if (ui::tr(sensorFilterLabelKey(f)) == item) chosen = f;
      // The list closes with this choice; the bar is rebuilt on a later turn.
      filterChange_ = scheduler_.post([this, chosen] { filter_.set(chosen); });
    };
    o.label = current == SensorFilter::all ? ui::tr("sotra.sensors.filter.placeholder") : currentLabel;
    o.showBorder = true;
    o.width = 220;
    if (current != SensorFilter::all) {
      auto* check = Gtk::make_managed<Gtk::Image>();
      check->set_from_icon_name("object-select-symbolic", Gtk::ICON_SIZE_MENU);
      o.leading = check;
      o.backgroundClass = "filter-active";
    }
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    box->set_name("sotraSensorsFilterBar");
    auto& dropdown = ui::asWidget(*ui::commonDropdownButton("sotraSensorsFilter", std::move(o)));
    box->pack_start(dropdown, Gtk::PACK_SHRINK);
    box->show_all();
    return box;
  }

  struct SectionsInput {
    std::shared_ptr<const SensorSections> sections;
    std::vector<ulvi::WifiConfiguration> configurations;
    bool wide = true;
  };

  // Each care unit's section made once and updated after (an open one keeps the rows that read the same); the
  // sections of units gone let go; the order as the reading gives it.
  void applySections(const SectionsInput& input) {
    std::map<std::string, std::unique_ptr<RoomsetMatrixSectionView>> was;
    was.swap(sectionViews_);
    int at = 0;
    bool changed = false;
    for (const auto& section : input.sections->sections) {
      RoomsetMatrixSectionOptions o;
      o.section = section;
      o.configurations = input.configurations;
      o.state = states_->of(section.key);
      o.statuses = statuses_;
      o.discovery = discovery_;
      o.wide = input.wide;
      o.scheduler = &scheduler_;
      o.onTap = [this](std::shared_ptr<ulvi::ObservableRoom> room) {
        if (auto* host = ui::OverlayHost::of(*this)) openSensorEditPanel(*host, std::move(room)).detach();
      };
      auto kept = was.find(section.key);
      std::unique_ptr<RoomsetMatrixSectionView> view;
      if (kept != was.end()) {
        view = std::move(kept->second);
        was.erase(kept);
        view->update(std::move(o));
      } else {
        view = makeRoomsetMatrixSection(std::move(o));
        column_->pack_start(*view, Gtk::PACK_SHRINK);
        view->show_all();
        changed = true;
      }
      if (sectionAt(at) != view.get()) {
        column_->reorder_child(*view, at);
        changed = true;
      }
      ++at;
      sectionViews_.emplace(section.key, std::move(view));
    }
    for (auto& [key, view] : was) column_->remove(*view);
    changed = changed || !was.empty();
    was.clear();
    shown_.set(input.sections);
    if (ulvi::bench_probe::on()) {
      std::size_t sensors = 0;
      for (const auto& section : input.sections->sections) sensors += section.sensors.size();
      ulvi::bench_probe::mark("sensors units " + std::to_string(input.sections->sections.size()) + " sensors " +
                              std::to_string(sensors) + (changed ? "" : " in place"));
    }
  }

  Gtk::Widget* sectionAt(int position) {
    const auto children = column_->get_children();
    return position < static_cast<int>(children.size()) ? children[static_cast<std::size_t>(position)] : nullptr;
  }

  base::async::Task<void> openInstallWizard() {
    auto* host = ui::OverlayHost::of(*this);
    if (!host) co_return;
    auto statuses = statuses_;
    auto shown = InstallSensorPanel::show(*host, locator_);
    co_await std::move(shown);
    // The installation just asked for shows as a requested cell once the statuses are read again.
    co_await statuses->loadCustomizationStatuses(true);
  }

  base::async::Task<void> addFromStock() {
    const auto sections = shown_.peek();
    auto* host = ui::OverlayHost::of(*this);
    if (!host || !sections || !sections->toInstallId) co_return;
    auto opening = ulvi::sotra::SotraAddFromStockDialog::show(*host, sections->toInstallLabel, *sections->toInstallId);
    (void)co_await std::move(opening);
  }

  base::async::Task<void> exportMacWhitelist() {
    const auto organization = fleet_->currentOrganization();
    if (!organization) co_return;
    auto alive = scope_.token();
    const auto rows = macRows(macRoomFacts(*organization));
    const auto now = std::chrono::system_clock::to_time_t(base::sys::Clock::current().now());
    std::tm local{};
    localtime_r(&now, &local);
    const auto fileName =
        macFileName(organization->organizationLabel(), local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    auto dialog = options_.saveDialog ? options_.saveDialog(*this) : ui::makeSaveFileDialog(*this);
    auto* host = ui::OverlayHost::of(*this);
    auto show = [alive, host](MacExportMessage m) {
      if (!alive || !host) return;  // the screen is gone: nothing to tell
      std::string text = m.key.empty() ? m.text : ui::tr(m.key);
      if (!m.key.empty()) text = withValue(withValue(text, "{count}", m.text), "{error}", m.text);
      const auto kind = m.kind == MacExportMessage::Kind::warning   ? ui::SnackBarKind::warning
                        : m.kind == MacExportMessage::Kind::info    ? ui::SnackBarKind::info
                        : m.kind == MacExportMessage::Kind::success ? ui::SnackBarKind::success
                                                                    : ui::SnackBarKind::error;
      host->showSnackBarText(text, kind);
    };
    auto exporting = exportMacAddresses(rows, fileName, std::move(dialog), std::move(show));
    co_await std::move(exporting);
  }

  ulvi::di::ServiceLocator& locator_;
  SotraSensorsScreenOptions options_;
  base::async::Scheduler& scheduler_;
  std::shared_ptr<ulvi::FleetStore> fleet_;
  std::shared_ptr<ulvi::WifiConfigurationStore> wifi_;
  std::shared_ptr<ulvi::CustomizationStore> statuses_;
  std::shared_ptr<ulvi::UserStore> users_;
  std::shared_ptr<services::discovery::SensorDiscoveryService> discovery_;
  base::rx::Observable<SensorFilter> filter_{SensorFilter::all, "_SotraSensorsScreenState._filter"};
  base::rx::Observable<bool> firstLoadDone_{false, "_SotraSensorsScreenState.firstLoadDone"};
  base::rx::Observable<bool> wide_{true, "_SotraSensorsScreenState.wide"};
  base::rx::Computed<std::shared_ptr<const SensorSections>> sections_{
      [this] {
        const auto organization = fleet_->currentOrganization();
        std::vector<std::shared_ptr<ulvi::ObservableRoomset>> roomsets;
        if (organization)
          if (const auto list = organization->adminRoomsets()) roomsets = list->items();
        return std::make_shared<const SensorSections>(groupSensors(careUnitInputs(roomsets), filter_.get()));
      },
      "SotraSensorsScreen.sections", [](const auto&, const auto&) { return false; }};
  // The reading the sections show (none before the first).
  base::rx::Observable<std::shared_ptr<const SensorSections>> shown_{nullptr, "_SotraSensorsScreenState.shown"};
  std::unique_ptr<MatrixSectionStates> states_;
  std::unique_ptr<Gtk::Widget> hotspotChip_;
  std::unique_ptr<Gtk::Widget> btChip_;
  Gtk::Spinner* spinner_ = nullptr;
  Gtk::Label* empty_ = nullptr;
  Gtk::Box* toolbar_ = nullptr;
  Gtk::Widget* toolbarFrame_ = nullptr;
  Gtk::Widget* filterBar_ = nullptr;
  Gtk::ScrolledWindow* scroll_ = nullptr;
  Gtk::Button* addFromStock_ = nullptr;
  bool resizePending_ = false;
  base::async::TimerHandle resize_;
  base::async::TimerHandle filterChange_;
  base::async::TimerHandle firstReading_;
  // Owned here, after what their builders read: they stop before it goes.
  std::unique_ptr<ui::Observer> filterObserver_;
  Gtk::Box* column_ = nullptr;
  // The sections shown, by key; column_ holds them in order.
  std::map<std::string, std::unique_ptr<RoomsetMatrixSectionView>> sectionViews_;
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeSotraSensorsScreen(ulvi::di::ServiceLocator& locator,
                                                    SotraSensorsScreenOptions options) {
  const bool frame = options.frame;
  auto screen = std::make_unique<SotraSensorsScreen>(locator, std::move(options));
  if (!frame) return screen;
  return ui::makeKarvoScaffold(std::move(screen), {.title = "sotra.drawer.sensors", .backgroundClass = ""});
}

}  // namespace tevra::admin::sotra::sensors
