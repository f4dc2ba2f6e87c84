/*
 * Builds the widget both statistics charts stand in, a stack with a loading, an empty and a chart
 * page, and switches it to match each state it is handed. The constructor creates the three pages
 * once; show() then picks one and, for the chart page only, updates the heading, plot and legend.
 * The plot lives as long as the frame, while the legend is rebuilt when its series or the compact
 * flag change. A state without a chart leaves the chart page's widgets as they last were.
 */
#include "tevra/presentation/features/insights/charts/statistics_chart_frame.h"

#include <cairomm/context.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/flowboxchild.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include <algorithm>
#include <utility>

#include "ulvi_common/presentation/charts/view/chart_view.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::insights {

namespace {

// The plot: the width the chart asks for is its natural width, never its minimum, so a chart sized from the
// window still fits the half-width card it stands in beside its sibling.
class StatisticsPlot final : public charts::ChartView {
 public:
  using ChartView::ChartView;
  // Takes -1 for no width of its own. An unchanged value returns early, so repeated builds at the
  // same width cause no new layout pass.
  void setNaturalWidth(int px) {
    if (px == natural_) return;
    natural_ = px;
    queue_resize();
  }

 protected:
  // A wish of 500 reports minimum 120 and natural 500, a wish of 80 reports 80 for both, and -1
  // reports 0 for both, leaving the width to the row.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    minimum = natural_ > 0 ? std::min(natural_, 120) : 0;
    natural = std::max(natural_, minimum);
  }

 private:
  int natural_ = -1;
};

// The colour sample of a legend chip: a square for bars, a short thick bar for curves.
class StatisticsLegendMarker final : public Gtk::DrawingArea {
 public:
  StatisticsLegendMarker(charts::Color color, LegendMarker shape) : color_(color), shape_(shape) {
    if (shape_ == LegendMarker::square)
      set_size_request(12, 12);
    else
      set_size_request(18, 12);
    set_valign(Gtk::ALIGN_CENTER);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width(), h = get_allocated_height();
    cr->set_source_rgba(color_.r, color_.g, color_.b, color_.a);
    // The allocation can exceed the requested size, so the mark is centred in it. A line in an 18
    // by 12 area starts at x 0, y 4.5 and is 3 high.
    if (shape_ == LegendMarker::square)
      cr->rectangle((w - 12) / 2, (h - 12) / 2, 12, 12);
    else
      cr->rectangle((w - 18) / 2, (h - 3) / 2, 18, 3);
    cr->fill();
    return true;
  }

 private:
  charts::Color color_;
  LegendMarker shape_;
};

// Hands back the page it was given, so the call can stand inside stack_->add().
Gtk::Widget* centredPage(Gtk::Box* page) {
  page->set_valign(Gtk::ALIGN_CENTER);
  page->set_halign(Gtk::ALIGN_CENTER);
  page->set_margin_top(24);
  page->set_margin_bottom(24);
  return page;
}

}  // namespace

StatisticsChartFrame::StatisticsChartFrame(ChartFrameOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), options_(std::move(options)) {
  set_name(options_.key);
  get_style_context()->add_class("statistics-chart");
  stack_ = ui::named<Gtk::Stack>(options_.key + "Content");
  // Lets the stack take the height of the page on view, so the short loading and empty pages don't
  // reserve the chart's height.
  stack_->set_homogeneous(false);
  stack_->set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);

  auto* loading = ui::named<Gtk::Box>(options_.key + "Loading", Gtk::ORIENTATION_VERTICAL, 8);
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  spinner->set_size_request(32, 32);
  spinner->start();
  loading->pack_start(*spinner, Gtk::PACK_SHRINK);
  auto* loadingText = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.loading_data"));
  loadingText->get_style_context()->add_class("secondary-text");
  loading->pack_start(*loadingText, Gtk::PACK_SHRINK);
  stack_->add(*centredPage(loading), "loading");

  auto* empty = ui::named<Gtk::Box>(options_.key + "Empty", Gtk::ORIENTATION_VERTICAL, 6);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(options_.emptyIcon, Gtk::ICON_SIZE_DIALOG);
  icon->get_style_context()->add_class("dim-label");
  empty->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* emptyTitle = Gtk::make_managed<Gtk::Label>(ui::tr("insights.statistics.no_data_available"));
  emptyTitle->get_style_context()->add_class("statistics-chart-empty-title");
  empty->pack_start(*emptyTitle, Gtk::PACK_SHRINK);
  auto* emptyDetail = Gtk::make_managed<Gtk::Label>(ui::tr(options_.emptyDetailKey));
  emptyDetail->get_style_context()->add_class("secondary-text");
  emptyDetail->set_line_wrap(true);
  emptyDetail->set_justify(Gtk::JUSTIFY_CENTER);
  empty->pack_start(*emptyDetail, Gtk::PACK_SHRINK);
  stack_->add(*centredPage(empty), "empty");

  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  heading_ = ui::named<Gtk::Label>(options_.key + "Heading", ui::tr(options_.headingKey));
  heading_->set_xalign(0);
  heading_->get_style_context()->add_class("statistics-chart-heading");
  // Keeps show_all() from revealing the heading, here and when a parent calls it later; only
  // show() decides between it and the axis title.
  heading_->set_no_show_all(true);
  page->pack_start(*heading_, Gtk::PACK_SHRINK);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  axisTitle_ = ui::named<Gtk::Label>(options_.key + "AxisTitle", ui::tr("insights.statistics.amount_of_events"));
  axisTitle_->set_angle(90);
  axisTitle_->get_style_context()->add_class("secondary-text");
  axisTitle_->set_no_show_all(true);
  row->pack_start(*axisTitle_, Gtk::PACK_SHRINK);
  plot_ = ui::named<StatisticsPlot>(options_.key + "Plot", 320);
  plot_->get_accessible()->set_name(ui::tr(options_.headingKey));
  row->pack_start(*plot_, Gtk::PACK_EXPAND_WIDGET);
  page->pack_start(*row, Gtk::PACK_SHRINK);
  // An empty box that holds the legend's place under the plot, since show() replaces the legend
  // itself.
  legendHolder_ = ui::named<Gtk::Box>(options_.key + "Legend", Gtk::ORIENTATION_VERTICAL, 0);
  page->pack_start(*legendHolder_, Gtk::PACK_SHRINK);
  stack_->add(*page, "chart");

  pack_start(*stack_, Gtk::PACK_SHRINK);
  // A GTK stack switches only to a page that is itself visible, so the pages have to be shown
  // before the first show().
  show_all();
}

// Defined here because the header only forward-declares Gtk::FlowBox, and destroying legend_ needs
// the complete type.
StatisticsChartFrame::~StatisticsChartFrame() = default;

void StatisticsChartFrame::show(const ChartFrameState& state) {
  // These names must match the ones the constructor gave to stack_->add().
  const char* page = state.content == ChartContent::loading ? "loading"
                     : state.content == ChartContent::chart ? "chart"
                                                            : "empty";
  stack_->set_visible_child(page);
  if (state.content != ChartContent::chart) return;

  heading_->set_visible(state.ownHeading);
  axisTitle_->set_visible(!state.ownHeading);
  // The cast holds because the constructor always creates plot_ as a StatisticsPlot. Fractions are
  // cut: 640.7 becomes 640.
  static_cast<StatisticsPlot*>(plot_)->setNaturalWidth(state.width ? static_cast<int>(*state.width) : -1);
  // The width request stays unset, so the small minimum from get_preferred_width_vfunc() still
  // applies.
  plot_->set_size_request(-1, static_cast<int>(state.height));
  // A plot with its own width is centred, since filling would stretch it past that width; without
  // one it expands over the row.
  plot_->set_halign(state.width ? Gtk::ALIGN_CENTER : Gtk::ALIGN_FILL);
  plot_->set_hexpand(!state.width.has_value());
  // Without a spec the plot keeps the last one it was given.
  if (state.spec) plot_->setSpec(*state.spec);
  plot_->get_accessible()->set_description(state.description);

  // Both branches yield a temporary vector, which the reference keeps alive to the end of the
  // function.
  const auto& chips = state.legend ? *state.legend : std::vector<LegendChip>{};
  // Sizes are compared first because std::equal reads as many entries from the second list as the
  // first one has. Chips match by series alone, so a new colour or name for the same series
  // doesn't rebuild them.
  const bool same = chips.size() == shownLegend_.size() && shownCompact_ == state.compact &&
                    std::equal(chips.begin(), chips.end(), shownLegend_.begin(),
                               [](const LegendChip& a, const LegendChip& b) { return a.series == b.series; });
  // The test of legend_ makes the first chart build a legend even when the list is empty and not
  // compact, which equals the initial fields.
  if (legend_ && same) return;
  shownLegend_ = chips;
  shownCompact_ = state.compact;
  // The box is not managed by its container: legend_ owns it, and replacing it deletes the old
  // one, which also takes it out of legendHolder_.
  legend_ = std::make_unique<Gtk::FlowBox>();
  legend_->set_selection_mode(Gtk::SELECTION_NONE);
  legend_->set_homogeneous(false);
  legend_->set_halign(Gtk::ALIGN_CENTER);
  legend_->set_column_spacing(12);
  legend_->set_row_spacing(4);
  legend_->set_max_children_per_line(8);
  // Centred, the box would take its narrowest width, one chip a line: keep two side by side. No more: the
  // chips' width is the box's least, and four longer names (French, Dutch) would widen the whole page.
  legend_->set_min_children_per_line(std::min<guint>(static_cast<guint>(chips.size()), 2));
  for (const auto& chip : chips) {
    // The index is unchecked, so chip.series must be 0 to 3. The entry's key names the chip and
    // its style class.
    const auto& series = statisticsSeries()[static_cast<std::size_t>(chip.series)];
    auto* box = ui::named<Gtk::Box>(options_.key + "Legend." + series.key, Gtk::ORIENTATION_HORIZONTAL, 6);
    box->get_style_context()->add_class("statistics-legend-chip");
    if (state.compact) {
      box->get_style_context()->add_class("tinted");
      box->get_style_context()->add_class(std::string("series-") + series.key);
    }
    box->pack_start(*Gtk::make_managed<StatisticsLegendMarker>(chip.color, options_.marker), Gtk::PACK_SHRINK);
    box->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr(chip.nameKey)), Gtk::PACK_SHRINK);
    // FlowBox wraps the chip in a FlowBoxChild, and that wrapper is what takes keyboard focus; the
    // loop at the end turns it off there.
    legend_->add(*box);
  }
  legendHolder_->pack_start(*legend_, Gtk::PACK_SHRINK);
  // Needed for each new legend, because the constructor's show_all() ran before it existed.
  legend_->show_all();
  // The chips say nothing to press.
  legend_->foreach ([](Gtk::Widget& child) { child.set_can_focus(false); });
}

}  // namespace tevra::insights
