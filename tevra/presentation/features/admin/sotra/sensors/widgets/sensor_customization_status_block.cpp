#include "tevra/presentation/features/admin/sotra/sensors/widgets/sensor_customization_status_block.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <utility>

#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/force_apply_dialog.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/panel_parts.h"
#include "ulvi_common/core/extensions/date_time_helper.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra {
namespace {

using delivery::ActionResult;
using delivery::RoomFacts;
using delivery::WifiAction;
using delivery::WifiActionStore;

std::string withValue(std::string text, std::string_view placeholder, const std::string& value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
  return text;
}

Gtk::Image* blockIcon(const char* name, const char* tone) {
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  if (tone) icon->get_style_context()->add_class(tone);
  return icon;
}

Gtk::Widget* pendingTile(const delivery::PendingRow& row, delivery::Time now) {
  const bool requested = row.implementation.status == 2;
  const char* tone = requested ? "tone-orange" : "tone-teal";
  auto* tile = ui::named<Gtk::Box>("customizationPendingTile", Gtk::ORIENTATION_HORIZONTAL, 10);
  tile->get_style_context()->add_class("tinted-tile");
  tile->get_style_context()->add_class(tone);
  tile->pack_start(*blockIcon(requested ? "alarm-symbolic" : "preferences-system-time-symbolic", tone),
                   Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* name = ui::named<Gtk::Label>("customizationPendingName", row.status.name);
  name->set_xalign(0);
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  name->get_style_context()->add_class("title-small");
  texts->pack_start(*name, Gtk::PACK_SHRINK);
  const auto time = delivery::timeOf(row.implementation);
  const std::string age = time ? delivery::formatAge(*time, now, [](const std::string& k) { return ui::tr(k); }) : "—";
  std::string line = withValue(ui::tr(requested ? "sotra.sensors.customization.pending.in_progress"
                                                : "sotra.sensors.customization.pending.todo"),
                               "{age}", age);
  if (requested) line = withValue(std::move(line), "{attempt}", std::to_string(row.implementation.attemptCount));
  auto* detail = panelText(line, "secondary-text");
  detail->set_name("customizationPendingLine");
  texts->pack_start(*detail, Gtk::PACK_SHRINK);
  tile->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  auto* pill = ui::named<Gtk::Label>(
      "customizationPendingPill",
      ui::tr(requested ? "sotra.sensors.customization.status.requested" : "sotra.sensors.customization.status.todo"));
  pill->get_style_context()->add_class("filled-pill");
  pill->get_style_context()->add_class(tone);
  pill->set_valign(Gtk::ALIGN_CENTER);
  tile->pack_end(*pill, Gtk::PACK_SHRINK);
  return tile;
}

class StatusBlockView final : public Gtk::Box {
 public:
  StatusBlockView(ulvi::di::ServiceLocator& locator, ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room,
                  StatusBlockOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6), host_(host), room_(std::move(room)), options_(std::move(options)) {
    set_name("sensorCustomizationStatusBlock");
    if (!options_.statuses) {
      auto store = locator.get<ulvi::CustomizationStore>();
      options_.statuses = [store] { return store->customizationStatuses().items(); };
    }
    if (!options_.actions) options_.actions = WifiActionStore::Services::fromLocator(locator, room_);
    if (!options_.forceApply) {
      delivery::ForceApplyStore::Services s;
      s.room = [room = room_] { return room ? RoomFacts::of(*room) : RoomFacts{}; };
      options_.forceApply = std::move(s);
    }
    if (!options_.now) options_.now = [] { return base::sys::Clock::current().now(); };
    // Statuses compare by oid alone, so every change of what the rows read counts, not the values' equality.
    scope_.react(
        [this] {
          const auto facts = room_ ? RoomFacts::of(*room_) : RoomFacts{};
          rows_ = delivery::statusRowsFor(facts.roomId(), options_.statuses());
          return ++generation_;
        },
        [this](std::uint64_t) { rebuild(rows_); });
  }
  ~StatusBlockView() override {
    if (tileStore_) tileStore_->dispose();
  }

 private:
  void rebuild(const delivery::StatusRows& rows) {
    rowsScope_ = std::make_unique<ui::Scope>();
    for (auto* child : get_children()) {
      remove(*child);
      delete child;  // managed children are not freed by remove()
    }
    set_visible(!rows.empty());
    if (rows.empty()) {
      if (tileStore_) tileStore_->dispose();
      tileStore_.reset();
      return;
    }
    auto* heading =
        ui::named<Gtk::Label>("customizationStatusHeading", ui::tr("sotra.sensors.edit.section.customization_status"));
    heading->set_xalign(0);
    heading->get_style_context()->add_class("title-small");
    pack_start(*heading, Gtk::PACK_SHRINK);
    const auto now = options_.now();
    for (const auto& row : rows.pending) pack_start(*pendingTile(row, now), Gtk::PACK_SHRINK);
    if (rows.lastApplied) {
      // The tile's state (busy, last failure) stays while the same configuration is the last applied one.
      if (!tileStore_ || tileStore_->customization().oid != rows.lastApplied->status.oid) {
        if (tileStore_) tileStore_->dispose();
        tileStore_ = WifiActionStore::create(rows.lastApplied->status, *options_.actions);
      }
      pack_start(*lastAppliedTile(*rows.lastApplied), Gtk::PACK_SHRINK);
    } else if (tileStore_) {
      tileStore_->dispose();
      tileStore_.reset();
    }
    show_all();
  }

  Gtk::Widget* lastAppliedTile(const delivery::LastAppliedRow& row) {
    auto& scope = *rowsScope_;
    const auto facts = base::rx::untracked([&] { return room_ ? RoomFacts::of(*room_) : RoomFacts{}; });
    const bool online = facts.online();
    auto* tile = ui::named<Gtk::Box>("customizationLastApplied", Gtk::ORIENTATION_VERTICAL, 6);
    tile->get_style_context()->add_class("grey-tile");
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    line->pack_start(*blockIcon("emblem-ok-symbolic", "tone-teal"), Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* name = ui::named<Gtk::Label>("customizationLastAppliedName", row.status.name);
    name->set_xalign(0);
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    name->get_style_context()->add_class("semibold");
    texts->pack_start(*name, Gtk::PACK_SHRINK);
    const auto& when = row.implementation.lastStatusChange;
    const std::string applied = when ? ulvi::DateTimeHelper::formatUtcToLocal(*when, "d MMM y HH:mm") : "—";
    auto* appliedLabel =
        panelText(withValue(ui::tr("sotra.sensors.customization.applied"), "{when}", applied), "secondary-text");
    appliedLabel->set_name("customizationLastAppliedWhen");
    texts->pack_start(*appliedLabel, Gtk::PACK_SHRINK);
    line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);

    auto store = tileStore_;
    const std::string disabled = ui::tr("sotra.sensors.customization.force_apply.disabled");
    if (!delivery::isOnTarget(delivery::parseTargetSsid(row.status.data), facts.knownSsid())) {
      auto* force = ui::named<Gtk::Button>("customizationForceApply");
      force->set_relief(Gtk::RELIEF_NONE);
      force->get_style_context()->add_class("teal-text");
      auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
      auto* bolt = blockIcon("weather-storm-symbolic", nullptr);
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->set_no_show_all(true);
      inner->pack_start(*bolt, Gtk::PACK_SHRINK);
      inner->pack_start(*spinner, Gtk::PACK_SHRINK);
      inner->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("sotra.sensors.customization.force_apply.action")),
                        Gtk::PACK_SHRINK);
      force->add(*inner);
      force->set_tooltip_text(online ? ui::tr("sotra.sensors.customization.force_apply.tooltip") : disabled);
      ui::bind(scope, force->property_sensitive(), [store, online] { return online && !store->busy(); });
      scope.react([store] { return store->busy(); },
                  [bolt, spinner](bool busy) {
                    bolt->set_visible(!busy);
                    spinner->set_visible(busy);
                    if (busy) {
                      spinner->start();
                    } else {
                      spinner->stop();
                    }
                  });
      scope.connect(force->signal_clicked(), [this] { onAction(WifiAction::up).detach(); });
      line->pack_start(*force, Gtk::PACK_SHRINK);
    }
    auto* remove = ui::named<Gtk::Button>("customizationWifiDelete");
    remove->set_relief(Gtk::RELIEF_NONE);
    remove->add(*blockIcon("user-trash-symbolic", "tone-red"));
    remove->set_tooltip_text(online ? ui::tr("sotra.sensors.customization.wifi_delete.tooltip") : disabled);
    remove->get_accessible()->set_name(ui::tr("sotra.sensors.customization.wifi_delete.tooltip"));
    ui::bind(scope, remove->property_sensitive(), [store, online] { return online && !store->busy(); });
    scope.connect(remove->signal_clicked(), [this] { onAction(WifiAction::delete_).detach(); });
    line->pack_start(*remove, Gtk::PACK_SHRINK);
    tile->pack_start(*line, Gtk::PACK_SHRINK);

    auto* errorBox = ui::named<Gtk::Box>("customizationErrorBox", Gtk::ORIENTATION_HORIZONTAL, 8);
    errorBox->get_style_context()->add_class("error-box");
    errorBox->set_no_show_all(true);
    auto* errorIcon = blockIcon("dialog-error-symbolic", "tone-red");
    errorIcon->show();
    errorIcon->show();
    errorBox->pack_start(*errorIcon, Gtk::PACK_SHRINK);
    auto* error = ui::named<Gtk::Label>("customizationError");
    error->set_xalign(0);
    error->set_line_wrap(true);
    error->get_style_context()->add_class("error-text");
    error->show();
    errorBox->pack_start(*error, Gtk::PACK_EXPAND_WIDGET);
    scope.react([store] { return store->error(); },
                [errorBox, error](const std::optional<std::string>& e) {
                  error->set_text(e.value_or(""));
                  errorBox->set_visible(e.has_value());
                });
    tile->pack_start(*errorBox, Gtk::PACK_SHRINK);
    return tile;
  }

  base::async::Task<void> onAction(WifiAction action) {
    auto alive = scope_.token();
    auto store = tileStore_;
    if (!store) co_return;
    auto& host = host_;
    std::function<base::async::Task<bool>()> confirm;
    if (action == WifiAction::up) {
      auto forceApply = delivery::ForceApplyStore::create(store->customization(), *options_.forceApply);
      confirm = [&host, forceApply]() { return ForceApplyDialog::show(host, forceApply); };
    } else {
      const std::string name = store->customization().name;
      confirm = [&host, name]() {
        ui::ConfirmButtons buttons{.cancelKey = "common.cancel",
                                   .confirmKey = "sotra.sensors.customization.wifi_delete.confirm_action"};
        return ui::showConfirm(host, "sotra.sensors.customization.wifi_delete.title",
                               withValue(ui::tr("sotra.sensors.customization.wifi_delete.confirm"), "{name}", name),
                               buttons);
      };
    }
    auto running = store->run(action, std::move(confirm));
    const auto result = co_await running;
    if (!alive || !result) co_return;
    if (result->success) {
      host.showSnackBarText(result->text, ui::SnackBarKind::success, base::async::Millis(3000));
    } else {
      host.showSnackBarText(result->text, ui::SnackBarKind::error, base::async::Millis(8000));
    }
  }

  ui::OverlayHost& host_;
  std::shared_ptr<ulvi::ObservableRoom> room_;
  StatusBlockOptions options_;
  std::shared_ptr<WifiActionStore> tileStore_;
  std::unique_ptr<ui::Scope> rowsScope_;
  delivery::StatusRows rows_;
  std::uint64_t generation_ = 0;
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeSensorCustomizationStatusBlock(ulvi::di::ServiceLocator& locator,
                                                                ui::OverlayHost& host,
                                                                std::shared_ptr<ulvi::ObservableRoom> room,
                                                                StatusBlockOptions options) {
  return std::make_unique<StatusBlockView>(locator, host, std::move(room), std::move(options));
}

}  // namespace tevra::admin::sotra
