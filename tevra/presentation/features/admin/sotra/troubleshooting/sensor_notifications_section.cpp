/*
 * Shows the notification buckets as a two-column grid of cards and rebuilds it when the store's
 * tracked values change. The observer calls build(), which creates a fresh grid and cards; a
 * change of width only restyles the existing ones through applyLook(). Button clicks end in
 * onAction(), which calls the option callbacks or the orientation opener shared by the whole
 * process. The section disposes its store when destroyed but does not start it.
 */
#include "tevra/presentation/features/admin/sotra/troubleshooting/sensor_notifications_section.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include <utility>
#include <vector>

#include "base/async/scheduler.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/sensor_edit_panel.h"
#include "tevra/presentation/features/admin/sotra/troubleshooting/model/sensor_notifications.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/session_router_interface.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra::troubleshooting {

namespace {

// One opener per process, empty until setOrientationAssistantOpener fills it. It is returned by
// reference so that the setter can assign to it.
OrientationAssistantOpener& orientationOpener() {
  static OrientationAssistantOpener opener;
  return opener;
}

// Above this width the grid breathes and the cards are taller.
constexpr int kWideFrom = 801;

// Sizes in pixels. cardHeight is applied as a size request, which GTK treats as a minimum.
struct GridLook {
  int rowSpacing, columnSpacing, cardHeight;
};
constexpr GridLook kWide{24, 24, 360};
constexpr GridLook kNarrow{12, 16, 220};

// The label is managed, so the container it is packed into owns it. Wrapping matters inside the
// lists, which do not scroll sideways.
Gtk::Label* notificationLabel(const std::string& text, const char* styleClass = nullptr) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  l->set_line_wrap(true);
  if (styleClass) l->get_style_context()->add_class(styleClass);
  return l;
}

class SensorNotificationsSection final : public Gtk::Box {
 public:
  SensorNotificationsSection(std::shared_ptr<SensorNotificationsStore> store, SensorNotificationsSectionOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), store_(std::move(store)), options_(std::move(options)) {
    set_name("sensorNotificationsSection");
    if (!options_.navigate) {
      // The route change runs in a later scheduler turn, after the click handler has returned. The
      // closure holds the route and not the section, so it may run once the section is gone;
      // without a registered router nothing happens.
      options_.navigate = [](std::string route) {
        base::async::Scheduler::current()
            .post([route = std::move(route)] {
              if (auto router = ulvi::di::ServiceLocator::current().tryGet<ulvi::SessionRouterInterface>())
                router->go(route);
            })
            .detach();
      };
    }
    if (!options_.openSensorEdit) {
      options_.openSensorEdit = [](ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room) {
        openSensorEditPanel(host, std::move(room), "SensorEdit").detach();
      };
    }
    observer_ = std::make_unique<ui::Observer>([this] { return build(); });
    pack_start(*observer_, Gtk::PACK_SHRINK);
    scope_.connect(signal_size_allocate(), [this](Gtk::Allocation& a) { onWidth(a.get_width()); });
    show_all();
  }

  // Stops the store's reaction and makes it drop a ticket answer still on its way, even if someone
  // else holds the store.
  ~SensorNotificationsSection() override { store_->dispose(); }

 private:
  std::unique_ptr<Gtk::Widget> build() {
    // Both are reset before the early return, so that applyLook never touches widgets of an
    // earlier build.
    grid_ = nullptr;
    cards_.clear();
    // Without an organization there is no grid at all, rather than a grid of empty cards.
    if (!store_->hasOrganization()) return nullptr;
    const auto buckets = store_->notifications();
    auto grid = std::make_unique<Gtk::Grid>();
    grid->set_name("sensorNotificationsGrid");
    grid->set_column_homogeneous(true);
    // Filled row by row: bucket 0 is at column 0, row 0, bucket 1 beside it, and bucket 6 alone at
    // column 0, row 3.
    for (std::size_t i = 0; i < buckets.size(); ++i)
      grid->attach(*card(buckets[i]), static_cast<int>(i % 2), static_cast<int>(i / 2));
    // Must come before applyLook, which reads grid_. The pointer stays valid after the return
    // because only ownership of the grid moves.
    grid_ = grid.get();
    applyLook();
    grid->show_all();
    return grid;
  }

  // The kind's name is part of the widget names, which keeps those of different cards apart.
  Gtk::Widget* card(const SensorNotification& bucket) {
    const std::string kind(notificationKindName(bucket.kind));
    auto* card = ui::named<Gtk::Box>("notificationCard_" + kind, Gtk::ORIENTATION_VERTICAL, 8);
    card->get_style_context()->add_class("section-card");
    card->get_style_context()->add_class("sensor-notification-card");
    card->get_accessible()->set_role(Atk::ROLE_PANEL);
    card->get_accessible()->set_name(ui::tr(titleKey(bucket.kind)));
    card->pack_start(*notificationLabel(ui::tr(titleKey(bucket.kind)), "section-card-title"), Gtk::PACK_SHRINK);
    auto* figure = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* count = ui::named<Gtk::Label>("notificationCount_" + kind, std::to_string(bucket.count()));
    count->get_style_context()->add_class("sensor-notification-count");
    figure->pack_start(*count, Gtk::PACK_SHRINK);
    auto* unit = notificationLabel(ui::tr(countLabelKey(bucket.count())), "dim-label");
    // Both labels sit on the baseline so that the count and its unit line up despite different
    // styles.
    unit->set_valign(Gtk::ALIGN_BASELINE);
    count->set_valign(Gtk::ALIGN_BASELINE);
    figure->pack_start(*unit, Gtk::PACK_SHRINK);
    card->pack_start(*figure, Gtk::PACK_SHRINK);
    // The count covers rooms and stock sensors together, so the all-good line appears only when
    // both are empty.
    card->pack_start(bucket.count() == 0 ? *allGood(kind) : *lines(bucket, kind), Gtk::PACK_EXPAND_WIDGET);
    // Remembered so that applyLook can set the height, now and on later width changes.
    cards_.push_back(card);
    return card;
  }

  Gtk::Widget* allGood(const std::string& kind) {
    auto* line = ui::named<Gtk::Box>("notificationAllGood_" + kind, Gtk::ORIENTATION_HORIZONTAL, 8);
    line->set_halign(Gtk::ALIGN_CENTER);
    line->set_valign(Gtk::ALIGN_CENTER);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("emblem-ok-symbolic", Gtk::ICON_SIZE_BUTTON);
    icon->get_style_context()->add_class("sensor-notification-ok");
    line->pack_start(*icon, Gtk::PACK_SHRINK);
    line->pack_start(*notificationLabel(ui::tr("sotra.overview.notifications.bucket_all_good")), Gtk::PACK_SHRINK);
    return line;
  }

  // The bucket's lines in a list that scrolls inside the fixed-height card: rooms first, then stock sensors.
  Gtk::Widget* lines(const SensorNotification& bucket, const std::string& kind) {
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    // No horizontal scrolling, so long texts wrap; the vertical bar appears only when the lines
    // exceed the card.
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroll->set_vexpand(true);
    auto* list = ui::named<Gtk::Box>("notificationLines_" + kind, Gtk::ORIENTATION_VERTICAL);
    // Runs on across rooms and stock sensors, so a key such as "realOffline_0" is unique within
    // its card. It also keeps a separator from appearing above the first line.
    int index = 0;
    const auto addLine = [&](const LineText& text, const RoomPtr& room) {
      if (index > 0) list->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      list->pack_start(*line(bucket, text, room, kind + "_" + std::to_string(index)), Gtk::PACK_SHRINK);
      ++index;
    };
    for (const auto& room : bucket.rooms)
      if (room) addLine(roomLineText(*room), room);
    // The null room tells lineAction that this line has no room to open.
    for (const auto& sensor : bucket.stockSensors) addLine(stockLineText(sensor), nullptr);
    scroll->add(*list);
    return scroll;
  }

  Gtk::Widget* line(const SensorNotification& bucket, const LineText& text, const RoomPtr& room,
                    const std::string& key) {
    auto* row = ui::named<Gtk::Box>("notificationLine_" + key, Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_margin_top(6);
    row->set_margin_bottom(6);
    row->get_accessible()->set_role(Atk::ROLE_LIST_ITEM);
    row->get_accessible()->set_name(text.title);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(*notificationLabel(text.title), Gtk::PACK_SHRINK);
    if (text.subtitle) texts->pack_start(*notificationLabel(*text.subtitle, "dim-label"), Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    // Worked out at build time and captured by value in the click handler, which thus holds the
    // room itself and does not depend on the bucket.
    const LineAction action = lineAction(bucket, room);
    // No button that would do nothing: the orientation assistant is offered once the application set it.
    const bool offered = action.kind != LineActionKind::none &&
                         (action.kind != LineActionKind::orientationAssistant || orientationOpener());
    if (offered) {
      auto* button = ui::named<Gtk::Button>("notificationAction_" + key, ui::tr(actionKey(bucket.kind)));
      button->set_relief(Gtk::RELIEF_NONE);
      button->set_valign(Gtk::ALIGN_CENTER);
      button->get_style_context()->add_class("sensor-notification-action");
      // The button lives in the observer's child, which this section owns and destroys first.
      button->signal_clicked().connect([this, action] { onAction(action); });
      row->pack_end(*button, Gtk::PACK_SHRINK);
    }
    return row;
  }

  void onAction(const LineAction& action) {
    switch (action.kind) {
      case LineActionKind::none:
        return;
      case LineActionKind::navigate:
        options_.navigate(action.route);
        return;
      case LineActionKind::orientationAssistant:
        // The opener is checked again because it can be replaced between the build and the click;
        // without an overlay host the click does nothing.
        if (auto* host = ui::OverlayHost::of(*this); host && orientationOpener())
          orientationOpener()(*host, action.room);
        return;
      case LineActionKind::sensorEditPanel:
        if (auto* host = ui::OverlayHost::of(*this)) options_.openSensorEdit(*host, action.room);
        return;
    }
  }

  void onWidth(int width) {
    const bool wide = width >= kWideFrom;
    // Allocations are frequent, and only crossing the limit matters: 800 is narrow, 801 is wide.
    if (wide == wide_) return;
    // Updated before posting, so further allocations on the same side post nothing more, and
    // applyLook uses the latest value when it runs.
    wide_ = wide;
    // Not while GTK allocates: the new spacing and heights go in on the next turn.
    auto alive = scope_.token();
    // The token guards against the section being destroyed before this turn comes.
    scope_.keep(base::async::Scheduler::current().post([this, alive] {
      if (alive) applyLook();
    }));
  }

  // Called by build() for new widgets and by onWidth() for existing ones. Without an organization
  // grid_ is null and cards_ is empty, so it changes nothing.
  void applyLook() {
    const GridLook& look = wide_ ? kWide : kNarrow;
    if (grid_) {
      grid_->set_row_spacing(look.rowSpacing);
      grid_->set_column_spacing(look.columnSpacing);
    }
    // A width of -1 requests none, leaving the column width to the homogeneous grid.
    for (auto* card : cards_) card->set_size_request(-1, look.cardHeight);
  }

  std::shared_ptr<SensorNotificationsStore> store_;
  SensorNotificationsSectionOptions options_;
  // Starts wide, so a first allocation of 801 or more needs no restyling, while a narrower one
  // schedules it.
  bool wide_ = true;
  Gtk::Grid* grid_ = nullptr;     // the observer's child, non-owning
  std::vector<Gtk::Box*> cards_;  // its cards, non-owning
  std::unique_ptr<ui::Observer> observer_;
  ui::Scope scope_;  // last
};

}  // namespace

// Lines already built are not redrawn by this call; they gain or lose the assistant's button at
// the next build.
void setOrientationAssistantOpener(OrientationAssistantOpener opener) { orientationOpener() = std::move(opener); }

// `store` must not be null: the section uses it without a check, including in its destructor.
std::unique_ptr<Gtk::Widget> makeSensorNotificationsSection(std::shared_ptr<SensorNotificationsStore> store,
                                                            SensorNotificationsSectionOptions options) {
  return std::make_unique<SensorNotificationsSection>(std::move(store), std::move(options));
}

}  // namespace tevra::admin::sotra::troubleshooting
