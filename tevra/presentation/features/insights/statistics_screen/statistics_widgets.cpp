/*
 * Builds the cards and tiles of the statistics page and runs its tooltips. A press on a tile's
 * info icon creates a card that observes the store and passes it to the manager, which places it
 * on the root overlay at the pointer. The manager's state is one static object shared by the
 * application, and showing a card first takes down the current one, so at most one is up. Cards
 * close through a callback when the pointer leaves them. The store is passed as a raw pointer and
 * must outlive the tiles and cards built over it.
 */
#include "tevra/presentation/features/insights/statistics_screen/statistics_widgets.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <map>
#include <utility>

#include "tevra/presentation/features/insights/store/statistics_screen_model.h"
#include "ulvi_common/domain/store/alert/statistics/statistics_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::insights {

namespace {

// Returns a managed label, so the container it is packed into owns it. A null class adds no style.
Gtk::Label* statsLabel(const std::string& text, const char* cssClass = nullptr) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  if (cssClass) l->get_style_context()->add_class(cssClass);
  return l;
}

// A card on the overlay: the card itself owned here, its connections cut before it goes.
struct TooltipEntry {
  std::unique_ptr<Gtk::EventBox> card;
  std::unique_ptr<Gtk::Widget> content;
  std::vector<sigc::connection> connections;
  ~TooltipEntry() { takeOff(); }
  // The card goes before its content: the content is the card's child but is owned here, so it has
  // to be alive while the card is taken apart. A second call finds null pointers and does nothing,
  // which lets the destructor call this after an explicit removal.
  void takeOff() {
    for (auto& c : connections) c.disconnect();
    connections.clear();
    // Destroying the card takes it off the overlay.
    card.reset();
    content.reset();
  }
  bool onScreen() const { return card != nullptr; }
};

// The map owns the entries by key, and `current` merely points at the latest. An entry that was
// taken off stays in the map, emptied, until its key is used again or everything is cleared, so
// being in the map does not mean being on screen.
struct TooltipState {
  std::map<std::string, std::shared_ptr<TooltipEntry>> entries;
  std::weak_ptr<TooltipEntry> current;
};

TooltipState& tooltipState() {
  // Created on first use and kept until the program ends, so it outlasts any page; a page that
  // closes has to clear its tooltips itself.
  static TooltipState state;
  return state;
}

// The pointer to member selects which figure to read, so one function serves average, median and
// deviation. A missing model and a missing figure both give "0s".
std::string responseFigure(const std::optional<ulvi::SimpleStatsModel>& model,
                           std::optional<ulvi::TimeData> ulvi::SimpleStatsModel::*figure) {
  if (!model || !((*model).*figure)) return "0s";
  return ((*model).*figure)->toDisplayString();
}

// The card shell both tooltips share: raised, white, 250 px, closing when the pointer leaves it.
std::unique_ptr<Gtk::Widget> tooltipCard(const char* key, Gtk::Widget* body, std::function<void()> onClose) {
  auto card = std::make_unique<Gtk::EventBox>();
  card->set_name(key);
  // A card over the page, as a tooltip is: assistive technology reads it as one, not as part of the page.
  card->get_accessible()->set_role(Atk::ROLE_TOOL_TIP);
  card->get_style_context()->add_class("statistics-tooltip");
  // The width is a minimum, and -1 leaves the height to the content.
  card->set_size_request(kStatisticsTooltipWidth, -1);
  card->add_events(Gdk::LEAVE_NOTIFY_MASK);
  card->signal_leave_notify_event().connect([onClose = std::move(onClose)](GdkEventCrossing* e) {
    // GDK also reports a leave when the pointer moves into a child window of the card; that is the
    // inferior case, and the card must stay open then. Closing waits for the idle loop because
    // onClose can destroy this very card, which must not happen while its own signal is being
    // handled. The idle slot holds a copy of the callback, so it survives the card.
    if (e->detail != GDK_NOTIFY_INFERIOR && onClose) Glib::signal_idle().connect_once(onClose);
    return false;
  });
  body->set_margin_start(16);
  body->set_margin_end(16);
  body->set_margin_top(12);
  body->set_margin_bottom(12);
  card->add(*body);
  card->show_all();
  return card;
}

}  // namespace

std::string toString(StatisticsTooltipType type) {
  return type == StatisticsTooltipType::callResponseTime ? "StatisticsTooltipType.callResponseTime"
                                                         : "StatisticsTooltipType.alertResponseTime";
}

// Takes over `child`, which must not be null. The compact flag picks the smaller of each pair of
// spacings, for instance a margin of 8 instead of 16.
std::unique_ptr<Gtk::Widget> makeStatisticsWidgetWrapper(std::unique_ptr<Gtk::Widget> child, const std::string& title,
                                                         double windowWidth) {
  const bool compact = ui::widthClass(windowWidth) == ui::WidthClass::sizeM;
  auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, compact ? 16 : 24);
  card->get_style_context()->add_class("statistics-card");
  const int margin = compact ? 8 : 16;
  card->set_margin_start(margin);
  card->set_margin_end(margin);
  card->set_margin_top(margin);
  card->set_margin_bottom(margin);
  auto* heading = statsLabel(title, "statistics-card-title");
  heading->set_margin_start(compact ? 4 : 8);
  heading->set_margin_top(compact ? 16 : 24);
  card->pack_start(*heading, Gtk::PACK_SHRINK);
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  inner->set_margin_start(compact ? 8 : 16);
  inner->set_margin_end(compact ? 8 : 16);
  inner->set_margin_bottom(compact ? 16 : 24);
  // The child is a managed widget of the card from here on.
  inner->pack_start(*Gtk::manage(child.release()), Gtk::PACK_EXPAND_WIDGET);
  card->pack_start(*inner, Gtk::PACK_EXPAND_WIDGET);
  card->show_all();
  return card;
}

std::unique_ptr<Gtk::Widget> makeStatisticsInfoSection(std::vector<StatisticsInfoTile> tiles, double windowWidth,
                                                       ulvi::StatisticsStore* store) {
  const bool compact = ui::widthClass(windowWidth) == ui::WidthClass::sizeM;
  const int n = static_cast<int>(tiles.size());
  auto flow = std::make_unique<Gtk::FlowBox>();
  flow->set_name("statisticsInfoSection");
  flow->set_selection_mode(Gtk::SELECTION_NONE);
  flow->set_homogeneous(true);
  flow->set_row_spacing(8);
  flow->set_column_spacing(8);
  flow->set_min_children_per_line(1);
  // The tile count is held between 2 and 4: one tile gives 2 columns, three give 3, and six give
  // 4, with the last two wrapping to a second row.
  flow->set_max_children_per_line(compact ? 1 : std::clamp(n, 2, 4));
  // The flow box shares each row out among at most four (two for a lone tile, so it takes half the width);
  // a tile is never narrower than the minimum.
  const int tileWidth = compact ? -1 : kInfoTileMinWidth;
  for (auto& tile : tiles) {
    auto* box = ui::named<Gtk::Box>("statisticsInfoTile", Gtk::ORIENTATION_HORIZONTAL, 12);
    box->get_style_context()->add_class("statistics-tile");
    box->set_size_request(tileWidth, -1);
    auto* plate = Gtk::make_managed<Gtk::Image>(ui::CachedSvgIcons::instance().pixbuf(tile.iconAsset, 24));
    plate->get_style_context()->add_class("statistics-icon-plate");
    plate->set_size_request(48, 48);
    plate->set_valign(Gtk::ALIGN_CENTER);
    box->pack_start(*plate, Gtk::PACK_SHRINK);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    auto* title = statsLabel(tile.title, "statistics-tile-title");
    title->set_lines(2);
    title->set_line_wrap(true);
    title->set_ellipsize(Pango::ELLIPSIZE_END);
    column->pack_start(*title, Gtk::PACK_SHRINK);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    // While the figures are awaited a spinner stands in place of the value, so no outdated or
    // empty number is shown.
    if (tile.loading) {
      auto* spinner = ui::named<Gtk::Spinner>("statisticsInfoLoading");
      spinner->set_size_request(28, 28);
      spinner->start();
      row->pack_start(*spinner, Gtk::PACK_SHRINK);
    } else {
      auto* value = ui::named<Gtk::Label>("statisticsInfoValue", tile.value);
      value->get_style_context()->add_class("statistics-tile-value");
      // The number alone says little when read aloud, so the accessible name puts the title before
      // it.
      value->get_accessible()->set_name(tile.title + ": " + tile.value);
      row->pack_start(*value, Gtk::PACK_SHRINK);
    }
    if (tile.description && !tile.description->empty()) {
      // An image has no window of its own to receive presses, so the event box around it supplies
      // one.
      auto* icon = ui::named<Gtk::EventBox>("statisticsInfoIcon");
      icon->add(*Gtk::make_managed<Gtk::Image>("dialog-information-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR));
      icon->get_style_context()->add_class("statistics-info-icon");
      icon->get_accessible()->set_name(tile.title);
      icon->get_accessible()->set_role(Atk::ROLE_PUSH_BUTTON);
      icon->add_events(Gdk::BUTTON_PRESS_MASK);
      const auto type = tile.tooltipType;
      // On the press, not the release: the card opens under the pointer.
      icon->signal_button_press_event().connect([icon, type, store](GdkEventButton* e) {
        // The press position is relative to the icon, so the icon goes along as the context. The
        // icons of all tiles share one key, so each new card replaces the previous map entry
        // instead of adding another.
        StatisticsTooltipManager::showTooltip(
            *icon, e->x, e->y,
            makeStatisticsInfoTooltip(type, store, [] { StatisticsTooltipManager::removeCurrentTooltip(); }),
            "info_widget_Info");
        // Claims the press. Otherwise it would travel up to the page's tap area, whose handler
        // removes all tooltips, and the card would vanish as soon as it opened.
        return true;
      });
      row->pack_start(*icon, Gtk::PACK_SHRINK);
    }
    column->pack_start(*row, Gtk::PACK_SHRINK);
    box->pack_start(*column, compact ? Gtk::PACK_EXPAND_WIDGET : Gtk::PACK_SHRINK);
    flow->add(*box);
  }
  flow->show_all();
  return flow;
}

// The body is an observer that reads the store itself, so a card that is open while new figures
// arrive updates in place. With a null store, or before there are statistics, its three lines read
// "0s".
std::unique_ptr<Gtk::Widget> makeStatisticsInfoTooltip(StatisticsTooltipType type, ulvi::StatisticsStore* store,
                                                       std::function<void()> onClose) {
  auto* body = Gtk::make_managed<ui::Observer>([type, store]() -> std::unique_ptr<Gtk::Widget> {
    const auto stats = store ? store->statistics() : nullptr;
    std::optional<ulvi::SimpleStatsModel> model;
    if (stats)
      model = type == StatisticsTooltipType::alertResponseTime ? stats->alertResponseTime : stats->callResponseTime;
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    box->pack_start(*statsLabel(ui::tr(type == StatisticsTooltipType::alertResponseTime
                                           ? "insights.statistics.median_alert_response"
                                           : "insights.statistics.median_call_response"),
                                "statistics-tooltip-title"),
                    Gtk::PACK_SHRINK);
    auto line = [&](const char* key, const char* name, std::optional<ulvi::TimeData> ulvi::SimpleStatsModel::*figure) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      row->pack_start(*statsLabel(ui::tr(key)), Gtk::PACK_EXPAND_WIDGET);
      auto* value = ui::named<Gtk::Label>(name, responseFigure(model, figure));
      row->pack_end(*value, Gtk::PACK_SHRINK);
      box->pack_start(*row, Gtk::PACK_SHRINK);
    };
    line("common.statistics.average", "statisticsTooltipAverage", &ulvi::SimpleStatsModel::average);
    line("common.statistics.median", "statisticsTooltipMedian", &ulvi::SimpleStatsModel::median);
    line("insights.statistics.standard_deviation", "statisticsTooltipDeviation",
         &ulvi::SimpleStatsModel::standardDeviation);
    box->show_all();
    return box;
  });
  return tooltipCard("statisticsInfoTooltip", body, std::move(onClose));
}

std::unique_ptr<Gtk::Widget> makeStatisticsTooltip(const std::string& title, const std::string& text,
                                                   std::function<void()> onClose) {
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  body->pack_start(*statsLabel(title, "statistics-tooltip-title"), Gtk::PACK_SHRINK);
  auto* textLabel = statsLabel(text);
  textLabel->set_line_wrap(true);
  // The card's width is just a minimum, so a long text would stretch it; the limit of 30
  // characters makes the label wrap instead.
  textLabel->set_max_width_chars(30);
  body->pack_start(*textLabel, Gtk::PACK_SHRINK);
  return tooltipCard("statisticsTooltip", body, std::move(onClose));
}

// Takes over `content` and places it near the pointer. The current card is removed before the
// checks, so a call that fails for want of an overlay, content or translatable coordinates leaves
// no tooltip up.
void StatisticsTooltipManager::showTooltip(Gtk::Widget& context, double x, double y,
                                           std::unique_ptr<Gtk::Widget> content, const std::string& key) {
  removeCurrentTooltip();
  auto* host = ui::OverlayHost::of(context);
  if (!host || !content) return;
  int hx = 0, hy = 0;
  // The pointer arrives in the coordinates of the widget that asked, while the card is placed in
  // those of the overlay host.
  if (!context.translate_coordinates(*host, static_cast<int>(x), static_cast<int>(y), hx, hy)) return;
  const double width = host->get_allocated_width(), height = host->get_allocated_height();
  const auto corner = statisticsTooltipCorner(hx, hy, width, height);
  auto entry = std::make_shared<TooltipEntry>();
  entry->card = std::make_unique<Gtk::EventBox>();
  entry->card->set_name("statisticsTooltipLayer");
  entry->card->set_visible_window(false);
  // Aligned to the start on both axes, the card keeps its own size and the margins act as its x
  // and y position. A negative corner is raised to 0, so -12 puts the card at the edge.
  entry->card->set_halign(Gtk::ALIGN_START);
  entry->card->set_valign(Gtk::ALIGN_START);
  entry->card->set_margin_start(std::max(0, static_cast<int>(corner.x)));
  entry->card->set_margin_top(std::max(0, static_cast<int>(corner.y)));
  entry->content = std::move(content);
  entry->card->add(*entry->content);
  host->add_overlay(*entry->card);
  entry->card->show_all();
  auto& state = tooltipState();
  // Must come before the next line, which moves `entry` away and leaves it null. The map then
  // holds the owning reference that keeps the weak one valid.
  state.current = entry;
  state.entries[key] = std::move(entry);
}

// Does nothing when no card was shown or its entry is gone. lock() holds the entry for as long as
// it is being taken off.
void StatisticsTooltipManager::removeCurrentTooltip() {
  if (auto current = tooltipState().current.lock()) current->takeOff();
  tooltipState().current.reset();
}

// Also drops the emptied entries that removeCurrentTooltip() leaves in the map. It may be called
// with nothing on screen, as happens on a tap without an open card.
void StatisticsTooltipManager::removeAllTooltips() {
  auto& state = tooltipState();
  for (auto& [key, entry] : state.entries)
    if (entry->onScreen()) entry->takeOff();
  state.entries.clear();
  state.current.reset();
}

// Returns the content that was passed in, not the layer around it. An entry can still exist after
// its card was taken off, hence the second check.
Gtk::Widget* StatisticsTooltipManager::currentTooltip() {
  auto current = tooltipState().current.lock();
  return current && current->onScreen() ? current->content.get() : nullptr;
}

}  // namespace tevra::insights
