#pragma once

// The statistics page's building blocks: the titled card of every section, the info tile of one figure, the
// section that lays tiles out by width, the two tooltip cards and the manager that keeps at most one of them
// on the window's root overlay.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Gtk {
class Widget;
}
namespace ulvi {
class StatisticsStore;
}

namespace tevra::insights {

enum class StatisticsTooltipType { callResponseTime, alertResponseTime };
std::string toString(StatisticsTooltipType type);

// A white card with `title` above `child`; the tighter spacing below 600 px of window width.
std::unique_ptr<Gtk::Widget> makeStatisticsWidgetWrapper(std::unique_ptr<Gtk::Widget> child, const std::string& title,
                                                         double windowWidth);

struct StatisticsInfoTile {
  std::string iconAsset;
  StatisticsTooltipType tooltipType = StatisticsTooltipType::alertResponseTime;
  std::string title;
  std::string value;
  std::optional<std::string> description;  // never shown; non-empty: the info icon ("statisticsInfoIcon")
  bool loading = false;
};

// The tiles ("statisticsInfoTile", value "statisticsInfoValue", spinner "statisticsInfoLoading") in one
// column below 600 px, else in wrapping rows of at most four, each 280 px wide at least.
std::unique_ptr<Gtk::Widget> makeStatisticsInfoSection(std::vector<StatisticsInfoTile> tiles, double windowWidth,
                                                       ulvi::StatisticsStore* store);

// The response-time card ("statisticsInfoTooltip") over the store's figures, read in a reaction.
std::unique_ptr<Gtk::Widget> makeStatisticsInfoTooltip(StatisticsTooltipType type, ulvi::StatisticsStore* store,
                                                       std::function<void()> onClose);
// A titled text card ("statisticsTooltip").
std::unique_ptr<Gtk::Widget> makeStatisticsTooltip(const std::string& title, const std::string& text,
                                                   std::function<void()> onClose);

// The one statistics tooltip on screen, shared by the whole application. Cards are owned here and stand on
// the root overlay of the widget that asked; a card leaves when the pointer leaves it, another is shown, or
// the page taps free space or goes.
class StatisticsTooltipManager {
 public:
  // `x`, `y`: the pointer in the coordinates of `context`.
  static void showTooltip(Gtk::Widget& context, double x, double y, std::unique_ptr<Gtk::Widget> content,
                          const std::string& key);
  static void removeCurrentTooltip();
  static void removeAllTooltips();
  // The card on screen (for tests), or null.
  static Gtk::Widget* currentTooltip();
};

}  // namespace tevra::insights
