/*
 * Shows where one customization stands in each room and lets the user retry, deploy, read the
 * history or open a room's sensor panel. An observer runs build(), which reads the stores and the
 * section's own observables and creates all rows anew; handlers change those observables or call a
 * use case, and a successful request is followed by a reload of the store. A timer reloads the
 * statuses as well, and a change of width switches between table and cards. Requests outlive a
 * rebuild and may outlive the section, so after a wait the coroutines check the scope's token
 * before they touch members.
 */
#include "tevra/presentation/features/admin/sotra/overview/widgets/deployment_list_section.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include <set>
#include <utility>

#include "base/async/scheduler.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/customization/customization_status_use_cases.h"
#include "ulvi_common/domain/usecase/customization/customization_use_cases.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/table_layout.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/translate.h"
#include "ulvi_common/utils/label_text.h"

namespace tevra::admin::sotra::network {
namespace {

constexpr base::async::Millis kRefreshPeriod{10000};
// Compared with the context's width, not the section's own: 599 gives cards, while 600 gives the
// table if the section itself is wide enough.
constexpr int kCompactBelow = 600;

// One opener shared by all sections. As a function-local static it is created on first use, so it
// can be set from any start-up code without depending on initialization order.
SensorPanelOpener& sensorPanelOpener() {
  static SensorPanelOpener opener;
  return opener;
}

// An ellipsized label asks for a width of about one character, so a long text is cut instead of
// widening its column. Pass false for ellipsize where the text must stay whole, as the pill and
// the summary do.
Gtk::Label* text(const std::string& value, const char* styleClass = nullptr, bool ellipsize = true) {
  auto* label = Gtk::make_managed<Gtk::Label>(ulvi::labelText(value));
  label->set_xalign(0);
  if (ellipsize) {
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_width_chars(1);
  }
  if (styleClass) label->get_style_context()->add_class(styleClass);
  return label;
}

// The order of the checks matters: a pending save wins over whatever status the row has, and the
// test for a missing implementation must come before the switch that dereferences it. A pending
// row with status 4 is violet, not red.
const char* pillClass(const DeploymentRow& row) {
  if (row.pendingSave) return "deploy-pill-violet";
  if (!row.implementation) return "deploy-pill-grey";
  switch (row.implementation->status) {
    case 3:
      return "deploy-pill-teal";
    case 4:
      return "deploy-pill-red";
    default:
      return "deploy-pill-orange";
  }
}

Gtk::Widget* statusPill(const DeploymentRow& row) {
  auto* pill = text(ui::tr(row.statusKey()), "deploy-pill", false);
  pill->get_style_context()->add_class(pillClass(row));
  // Keeps the pill as wide as its text; by default it would fill the whole table cell.
  pill->set_halign(Gtk::ALIGN_START);
  pill->set_name("deploymentStatusPill");
  return pill;
}

// Only 1 and -1 have a colour and a tooltip of their own. Any other value, such as 0, gives a grey
// dot without a tooltip, like a missing one.
Gtk::Widget* onlineDot(const std::optional<std::int64_t>& online, bool tooltip) {
  auto* dot = Gtk::make_managed<Gtk::Label>("●");
  dot->get_style_context()->add_class(!online         ? "deploy-dot-grey"
                                      : *online == 1  ? "deploy-dot-teal"
                                      : *online == -1 ? "deploy-dot-red"
                                                      : "deploy-dot-grey");
  if (tooltip && online && (*online == 1 || *online == -1))
    dot->set_tooltip_text(ui::tr(*online == 1 ? "sotra.overview.sensors.online" : "sotra.overview.sensors.offline"));
  return dot;
}

// A missing value and anything up to 1 show a dash, and values above 100 are capped. So 130 reads
// "100%" in teal, 65 and 33 are orange, and 32 is red.
Gtk::Widget* signalCell(const std::optional<std::int64_t>& signal) {
  if (!signal || *signal <= 1) return text("–", "deploy-muted");
  const auto v = std::min<std::int64_t>(*signal, 100);
  auto* label = text(std::to_string(v) + "%", v >= 66   ? "deploy-signal-teal"
                                              : v >= 33 ? "deploy-signal-orange"
                                                        : "deploy-signal-red");
  return label;
}

class DeploymentListSection final : public Gtk::Box {
 public:
  DeploymentListSection(ulvi::di::ServiceLocator& locator, DeploymentListOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
        locator_(locator),
        options_(std::move(options)),
        scheduler_(options_.scheduler ? *options_.scheduler : base::async::Scheduler::current()),
        store_(locator.get<ulvi::CustomizationStore>()),
        fleet_(locator.get<ulvi::FleetStore>()) {
    set_name("deploymentListSection");
    get_style_context()->add_class("deployment-list");
    observer_ = std::make_unique<ui::Observer>([this] { return build(); });
    pack_start(*observer_, Gtk::PACK_SHRINK);
    // Switching the layout rebuilds the children, which must not happen while GTK is still
    // allocating sizes, so the change is posted to the scheduler. The pending flag folds a burst
    // of allocations into one post, and the width is measured again when the post runs because it
    // may have changed since.
    scope_.connect(signal_size_allocate(), [this](Gtk::Allocation&) {
      if (compactNow() == compact_.peek() || relayoutPending_) return;
      relayoutPending_ = true;
      scope_.keep(scheduler_.post([this] {
        relayoutPending_ = false;
        compact_.set(compactNow());
      }));
    });
    start();
    show_all();
  }

 private:
  // Cards in a small window, and where the table's columns would not hold their texts whole (the
  // configuration form's side panel).
  bool compactNow() const {
    // GTK reports a width of 1 before the first allocation, hence the test for more than 1: a
    // section not yet laid out is judged by its context alone. The table's column widths add up to
    // 994 before spacing, so a section given 900 shows cards even in a wide window.
    return ui::contextWidth(*this) < kCompactBelow ||
           (get_allocated_width() > 1 && get_allocated_width() < deploymentTableLayout()->minimumWidth());
  }

  void start() {
    // When statuses are already held, or another load is under way, the first reload is silent
    // like the periodic ones; otherwise it is an ordinary load.
    const bool held = !store_->customizationStatuses().peek().empty();
    reload(held || store_->isLoading()).detach();
    scope_.keep(scheduler_.every(kRefreshPeriod, [this, alive = scope_.token()] {
      if (alive) reload(true).detach();
    }));
  }

  base::async::Task<void> reload(bool silent) {
    // The coroutine holds its own reference, so the store stays alive until the load ends even if
    // the section is destroyed meanwhile.
    auto store = store_;
    co_await store->loadCustomizationStatuses(silent);
  }

  // Runs again whenever something it read has changed, and starts from an empty box each time.
  // Nothing may be kept in the row widgets themselves: what has to survive a rebuild, such as open
  // drawers and running requests, lives in the section's observables.
  std::unique_ptr<Gtk::Widget> build() {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    if (store_->isLoading()) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      spinner->set_halign(Gtk::ALIGN_CENTER);
      box->pack_start(*spinner, Gtk::PACK_SHRINK);
      box->show_all();
      return box;
    }
    const auto organization = fleet_->currentOrganization();
    const auto status = statusFor(store_->customizationStatuses().items(), options_.customizationId);
    // Both filters are optional observables. Without them the list is built for no scope and no
    // roomset, which is the case in the preview.
    const DeployScope scope = options_.scope ? options_.scope->get() : DeployScope::none;
    const auto roomsetId = options_.roomsetId ? options_.roomsetId->get() : std::nullopt;
    // Row state: read here so a toggle or a retry rebuilds.
    const auto expanded = expanded_.get();
    const auto running = running_.get();
    const bool compact = compact_.get();
    const DeploymentList list = buildDeploymentList(status, organization.get(), scope, roomsetId, &ui::translate);

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    header->pack_start(*text(ui::tr(list.mode == DeploymentMode::preview ? "sotra.wifi_form.deployments.title.preview"
                                                                         : "sotra.wifi_form.deployments.title"),
                             "deploy-title"),
                       Gtk::PACK_EXPAND_WIDGET);
    // The lengths 6 and 7 are those of "{done}" and "{total}". A template "{done}/{total}" with 3
    // of 5 done becomes "3/5"; a translation that lacks a placeholder is left as it is.
    std::string summary = ui::tr("sotra.wifi_form.deployments.summary");
    if (auto at = summary.find("{done}"); at != std::string::npos) summary.replace(at, 6, std::to_string(list.done));
    if (auto at = summary.find("{total}"); at != std::string::npos) summary.replace(at, 7, std::to_string(list.total));
    auto* summaryLabel = text(summary, "deploy-muted", false);
    summaryLabel->set_name("deploymentSummary");
    header->pack_end(*summaryLabel, Gtk::PACK_SHRINK);
    box->pack_start(*header, Gtk::PACK_SHRINK);

    if (list.rows.empty()) {
      box->pack_start(*text(ui::tr("sotra.wifi_form.deployments.empty"), "deploy-muted"), Gtk::PACK_SHRINK);
      box->show_all();
      return box;
    }
    if (!compact) {
      auto* columns = ui::named<ui::TableRow>("deploymentColumns", deploymentTableLayout());
      // Seven headings for eight columns: the history column at the end has none. Their order has
      // to match the layout and the cells in rowWidget().
      const char* heads[] = {"sotra.wifi_form.deployments.col.room",   "sotra.wifi_form.deployments.col.serial",
                             "sotra.wifi_form.deployments.col.ip",     "sotra.wifi_form.deployments.col.mac",
                             "sotra.wifi_form.deployments.col.signal", "sotra.wifi_form.deployments.col.status",
                             "sotra.wifi_form.deployments.col.action"};
      int at = 0;
      for (const char* key : heads) columns->attach(*text(ui::tr(key), "deploy-col"), at++);
      columns->setHeader();
      ui::markTable(*box);
      box->pack_start(*columns, Gtk::PACK_SHRINK);
      box->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    }
    // Travels through the row to its Deploy button, where deploy() makes the request's label from
    // it; it stays empty when the customization has no status.
    const std::string statusName = status ? status->name : std::string();
    int index = 0;
    for (const auto& row : list.rows) {
      box->pack_start(*rowWidget(row, compact, index++,
                                 running.count(row.implementation ? row.implementation->id : "") > 0, statusName),
                      Gtk::PACK_SHRINK);
      if (expanded.count(row.key)) {
        box->pack_start(*historyDrawer(row), Gtk::PACK_SHRINK);
        // An open drawer uses up an index too, so it counts in the alternating tint: with row 0
        // open, the next row gets index 2 and stays untinted.
        ++index;
      }
    }
    box->show_all();
    return box;
  }

  // The columns of the header and of every row: room, serial, IP, MAC, signal, status, action, history. The
  // room names the row and the serial, IP and MAC are read whole (and copied): each keeps at least its text's
  // width; signal, status and action take what is left.
  static std::shared_ptr<const ui::TableLayout> deploymentTableLayout() {
    // Built once and shared by the heading and all rows, which is what lines their columns up.
    static const auto layout =
        std::make_shared<const ui::TableLayout>(ui::TableLayout{.columns = {{.weight = 3, .minWidth = 150},
                                                                            {.weight = 2, .minWidth = 140},
                                                                            {.weight = 2, .minWidth = 160},
                                                                            {.weight = 2, .minWidth = 180},
                                                                            {.weight = 1, .minWidth = 44},
                                                                            {.weight = 2, .minWidth = 120},
                                                                            {.weight = 2, .minWidth = 90},
                                                                            {.width = 110}},
                                                                .spacing = 6});
    return layout;
  }

  // A missing and an empty value both show a dash and get no copy button. The label is used for
  // the button's accessible name and for the message after copying.
  Gtk::Widget* monoCell(const std::optional<std::string>& value, const char* label) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
    const bool has = value && !value->empty();
    // The copy button follows its value.
    box->pack_start(*text(has ? *value : "—", "deploy-mono"), Gtk::PACK_SHRINK);
    if (has) {
      auto* copy = Gtk::make_managed<Gtk::Button>();
      copy->set_image_from_icon_name("edit-copy-symbolic", Gtk::ICON_SIZE_MENU);
      copy->set_relief(Gtk::RELIEF_NONE);
      copy->get_accessible()->set_name(ui::tr("sotra.wifi_form.deployments.copy") + " " + label);
      // The value and label are captured as copies because the row they come from does not outlive
      // the build. The clipboard needs nothing from the section and is filled first; the token is
      // checked before the section is used to find the overlay host.
      copy->signal_clicked().connect([this, v = *value, l = std::string(label), alive = scope_.token()] {
        Gtk::Clipboard::get()->set_text(v);
        if (!alive) return;
        if (auto* host = ui::OverlayHost::of(*this))
          host->showSnackBar(l + " · " + v, ui::SnackBarKind::neutral, base::async::Millis(1000));
      });
      box->pack_start(*copy, Gtk::PACK_SHRINK);
    }
    return box;
  }

  Gtk::Widget* actionButton(const DeploymentRow& row, bool running, const std::string& statusName) {
    if (row.showsRetry()) {
      auto* b = ui::named<Gtk::Button>("deploymentRetry", ui::tr("sotra.wifi_form.deployments.action.retry"));
      b->get_style_context()->add_class("deploy-action");
      b->set_sensitive(!running);
      b->signal_clicked().connect([this, id = row.implementation->id] { retry(id).detach(); });
      return b;
    }
    if (row.showsDeploy() && row.roomId) {
      auto* b = ui::named<Gtk::Button>("deploymentDeploy", ui::tr("sotra.wifi_form.deployments.action.deploy"));
      b->get_style_context()->add_class("deploy-action");
      // Read with get() during the build, so that the button is redrawn when deploy() adds or
      // removes its room.
      const bool busy = deploying_.get().count(*row.roomId) > 0;
      b->set_sensitive(!busy);
      b->signal_clicked().connect([this, room = *row.roomId, statusName] { deploy(room, statusName).detach(); });
      return b;
    }
    // A row without an action keeps an action's height: a row whose Deploy goes once it is requested (or whose
    // Retry comes) moves none of the rows under it. The stand-in is an action drawn as one, unseen and inert, so
    // it measures as the theme draws the real ones; a screen reader passes it by.
    auto* room = Gtk::make_managed<Gtk::Button>(ui::tr("sotra.wifi_form.deployments.action.deploy"));
    room->get_style_context()->add_class("deploy-action");
    room->set_opacity(0);
    room->set_sensitive(false);
    room->set_can_focus(false);
    if (auto accessible = room->get_accessible()) {
      accessible->set_role(Atk::ROLE_FILLER);
      accessible->set_name("");
    }
    return room;
  }

  Gtk::Widget* historyButton(const DeploymentRow& row, bool open) {
    auto* b =
        ui::named<Gtk::Button>("deploymentHistory", ui::tr(open ? "sotra.wifi_form.deployments.action.hide_history"
                                                                : "sotra.wifi_form.deployments.action.view_history"));
    b->set_relief(Gtk::RELIEF_NONE);
    b->signal_clicked().connect([this, key = row.key] {
      // Works on a copy and sets it back as a whole, which is what triggers the rebuild. erase()
      // returns 0 for a key that is not there, so the same click opens a closed drawer and closes
      // an open one. Because the set holds row keys, a drawer stays open across reloads as long as
      // its row keeps its key.
      auto next = expanded_.peek();
      if (!next.erase(key)) next.insert(key);
      expanded_.set(std::move(next));
    });
    return b;
  }

  Gtk::Widget* rowWidget(const DeploymentRow& row, bool compact, int index, bool running,
                         const std::string& statusName) {
    // peek() is enough here, since build() has already read the set with get().
    const bool open = expanded_.peek().count(row.key) > 0;
    if (!compact) {
      auto* line = ui::named<ui::TableRow>("deploymentRow", deploymentTableLayout());
      line->get_accessible()->set_role(Atk::ROLE_LIST_ITEM);
      line->get_accessible()->set_name(row.label);
      if (index % 2) line->get_style_context()->add_class("deploy-row-tint");
      auto* labelBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
      if (row.online) labelBox->pack_start(*onlineDot(row.online, true), Gtk::PACK_SHRINK);
      labelBox->pack_start(*text(row.label), Gtk::PACK_EXPAND_WIDGET);
      // One cell per layout column, in the layout's order; a new column needs a change here, in
      // the layout and in the headings.
      Gtk::Widget* cells[] = {labelBox,
                              monoCell(row.serial, "Serial"),
                              monoCell(row.ip, "IP"),
                              monoCell(row.mac, "MAC"),
                              signalCell(row.signal),
                              statusPill(row),
                              actionButton(row, running, statusName),
                              historyButton(row, open)};
      int at = 0;
      for (auto* c : cells) {
        c->set_valign(Gtk::ALIGN_CENTER);
        line->attach(*c, at++);
      }
      return tappable(line, row);
    }
    auto* card = ui::named<Gtk::Box>("deploymentCard", Gtk::ORIENTATION_VERTICAL, 2);
    card->get_accessible()->set_role(Atk::ROLE_LIST_ITEM);
    card->get_accessible()->set_name(row.label);
    card->get_style_context()->add_class("deploy-card");
    auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    if (row.online) head->pack_start(*onlineDot(row.online, false), Gtk::PACK_SHRINK);
    head->pack_start(*text(row.label, "deploy-title"), Gtk::PACK_EXPAND_WIDGET);
    head->pack_end(*statusPill(row), Gtk::PACK_SHRINK);
    card->pack_start(*head, Gtk::PACK_SHRINK);
    const std::pair<const char*, Gtk::Widget*> facts[] = {
        {"sotra.wifi_form.deployments.col.serial", monoCell(row.serial, "Serial")},
        {"sotra.wifi_form.deployments.col.ip", monoCell(row.ip, "IP")},
        {"sotra.wifi_form.deployments.col.mac", monoCell(row.mac, "MAC")},
        {"sotra.wifi_form.deployments.col.signal", signalCell(row.signal)}};
    for (const auto& [key, value] : facts) {
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
      auto* k = text(ui::tr(key), "deploy-muted");
      // A fixed width for the names makes the values of a card start at the same place.
      k->set_size_request(88, -1);
      line->pack_start(*k, Gtk::PACK_SHRINK);
      line->pack_start(*value, Gtk::PACK_EXPAND_WIDGET);
      card->pack_start(*line, Gtk::PACK_SHRINK);
    }
    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    actions->pack_start(*actionButton(row, running, statusName), Gtk::PACK_EXPAND_WIDGET);
    actions->pack_end(*historyButton(row, open), Gtk::PACK_SHRINK);
    card->pack_start(*actions, Gtk::PACK_SHRINK);
    return tappable(card, row);
  }

  // The whole row opens the room's sensor panel. Its buttons have windows of their own: a press on one is
  // theirs alone, so the row takes only presses on its own window.
  Gtk::Widget* tappable(Gtk::Widget* row, const DeploymentRow& facts) {
    // A row without a room, or built while no opener is set, stays unwrapped and ignores taps. An
    // opener set later reaches the rows at their next build.
    if (!facts.roomId || !sensorPanelOpener()) return row;
    auto* tap = ui::named<Gtk::EventBox>("deploymentRowOpen");
    tap->add(*row);
    tap->signal_button_press_event().connect([this, tap, room = *facts.roomId](GdkEventButton* event) {
      // Takes plain presses of the primary button. Other events, including the extra
      // GDK_2BUTTON_PRESS of a double click, return false and travel on to the parent widgets.
      if (event->type != GDK_BUTTON_PRESS || event->button != 1 || event->window != tap->get_window()->gobj())
        return false;
      openSensor(room);
      return true;
    });
    return tap;
  }

  // Looks the room up by id at the moment of the tap, so the panel gets the current organization's
  // room object and not one remembered from the build. If the room has gone since, or there is no
  // overlay host, nothing happens.
  void openSensor(const std::string& roomId) {
    const auto organization = fleet_->currentOrganization();
    auto* host = ui::OverlayHost::of(*this);
    if (!organization || !host || !sensorPanelOpener()) return;
    for (const auto& room : organization->allRooms().peek())
      if (room && room->oid() == roomId) {
        sensorPanelOpener()(*host, room);
        return;
      }
  }

  Gtk::Widget* historyDrawer(const DeploymentRow& row) {
    auto* box = ui::named<Gtk::Box>("deploymentHistoryDrawer", Gtk::ORIENTATION_VERTICAL, 2);
    box->get_style_context()->add_class("deploy-history");
    if (row.history.empty()) {
      box->pack_start(*text(ui::tr("sotra.wifi_form.deployments.history.empty"), "deploy-muted"), Gtk::PACK_SHRINK);
      return box;
    }
    // Server dates are UTC: shown on the local clock.
    for (const auto& e : row.history) {
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
      line->pack_start(*text("•", "deploy-muted"), Gtk::PACK_SHRINK);
      auto* date = text(eventDateText(e.eventDate), "deploy-mono");
      // A common width for the dates, so that the messages beside them line up.
      date->set_size_request(140, -1);
      line->pack_start(*date, Gtk::PACK_SHRINK);
      line->pack_start(*text(e.message ? humanizeEvent(*e.message, [](std::string_view k) { return ui::tr(k); }) : "—"),
                       Gtk::PACK_EXPAND_WIDGET);
      box->pack_start(*line, Gtk::PACK_SHRINK);
    }
    return box;
  }

  // Takes the id by value because the coroutine runs on after the button that started it has been
  // rebuilt. The id enters running_ before the first wait, so a second tap on the same
  // implementation returns at once and the button is drawn insensitive.
  base::async::Task<void> retry(std::string id) {
    if (id.empty() || running_.peek().count(id)) co_return;
    {
      auto next = running_.peek();
      next.insert(id);
      running_.set(std::move(next));
    }
    // Taken before the wait; afterwards it is the only way to tell whether this still points to a
    // live section.
    auto alive = scope_.token();
    ulvi::usecase::RetryImplementationUseCase useCase(locator_.get<ulvi::usecase::CustomizationServers>());
    auto store = store_;
    const bool ok = co_await useCase.execute(id);
    if (!alive) co_return;
    {
      // Reads the set afresh instead of reusing the copy from before the wait: other retries may
      // have started or ended meanwhile, and writing the old copy back would undo their changes.
      auto next = running_.peek();
      next.erase(id);
      running_.set(std::move(next));
    }
    if (auto* host = ui::OverlayHost::of(*this))
      host->showSnackBar(ok ? "sotra.wifi_form.deployments.retry.success" : "sotra.wifi_form.deployments.retry.failed",
                         ok ? ui::SnackBarKind::success : ui::SnackBarKind::error, base::async::Millis(2000));
    // The id has already been released here, so the button can be pressed again while the statuses
    // are still loading. The local store reference is used because the section may go away during
    // this wait.
    if (ok) co_await store->loadCustomizationStatuses(true);
  }

  // Guarded like retry: two taps on one room send one request.
  base::async::Task<void> deploy(std::string roomId, std::string statusName) {
    const auto organization = fleet_->currentOrganization();
    // Without a current organization there is no label to send with the request, so nothing is
    // marked as busy and nothing is sent.
    if (!organization || deploying_.peek().count(roomId)) co_return;
    {
      auto next = deploying_.peek();
      next.insert(roomId);
      deploying_.set(std::move(next));
    }
    auto alive = scope_.token();
    auto useCase = locator_.get<ulvi::usecase::InstallCustomizationUseCase>();
    auto store = store_;
    ulvi::usecase::InstallCustomizationParams params;
    params.customizationId = options_.customizationId;
    // A status named "Lobby" gives "manual-Lobby"; without a status the label is just "manual-".
    params.label = "manual-" + statusName;
    params.currentOrgLabel = organization->organizationLabel();
    params.roomIds = std::vector<std::string>{roomId};
    const auto result = co_await useCase->execute(std::move(params));
    if (!alive) co_return;
    if (auto* host = ui::OverlayHost::of(*this))
      host->showSnackBar(
          result.success ? "sotra.wifi_form.deployments.deploy.success" : "sotra.wifi_form.deployments.deploy.failed",
          result.success ? ui::SnackBarKind::success : ui::SnackBarKind::error, base::async::Millis(2000));
    // Unlike retry(), the room stays marked as busy until the reload has finished, so its Deploy
    // button does not come alive between the answer and the refreshed rows. That adds a second
    // wait, hence the second check of the token. A failed request skips the reload and frees the
    // room straight away.
    if (result.success) co_await store->loadCustomizationStatuses(true);
    if (!alive) co_return;
    auto next = deploying_.peek();
    next.erase(roomId);
    deploying_.set(std::move(next));
  }

  // Held by reference, like the scheduler below, so both must outlive the section.
  ulvi::di::ServiceLocator& locator_;
  DeploymentListOptions options_;
  base::async::Scheduler& scheduler_;
  std::shared_ptr<ulvi::CustomizationStore> store_;
  std::shared_ptr<ulvi::FleetStore> fleet_;
  // The three sets hold different keys: row keys for open drawers, implementation ids for retries
  // and room ids for deployments.
  base::rx::Observable<std::set<std::string>> expanded_{{}, "_DeploymentListSectionState.expanded"};
  base::rx::Observable<std::set<std::string>> running_{{}, "_DeploymentListSectionState.running"};
  base::rx::Observable<std::set<std::string>> deploying_{{}, "_DeploymentListSectionState.deploying"};
  base::rx::Observable<bool> compact_{false, "_DeploymentListSectionState.compact"};
  bool relayoutPending_ = false;
  // Declared after the observables that build() reads, so it is destroyed before them.
  std::unique_ptr<ui::Observer> observer_;
  // Being the last member it is destroyed first, which ends the size handler, the timer and the
  // posted relayout while everything they use still exists.
  ui::Scope scope_;  // last
};

}  // namespace

// Replaces the opener for all sections at once. With an empty one, rows already wrapped ignore a
// tap because openSensor() checks again.
void setSensorPanelOpener(SensorPanelOpener opener) { sensorPanelOpener() = std::move(opener); }

std::unique_ptr<Gtk::Widget> makeDeploymentListSection(ulvi::di::ServiceLocator& locator,
                                                       DeploymentListOptions options) {
  return std::make_unique<DeploymentListSection>(locator, std::move(options));
}

// The same section with neither scope nor roomset. A null scheduler falls back to the current one
// in the constructor.
std::unique_ptr<Gtk::Widget> makeDeploymentPreview(ulvi::di::ServiceLocator& locator, std::string customizationId,
                                                   base::async::Scheduler* scheduler) {
  return std::make_unique<DeploymentListSection>(
      locator, DeploymentListOptions{.customizationId = std::move(customizationId), .scheduler = scheduler});
}

}  // namespace tevra::admin::sotra::network
