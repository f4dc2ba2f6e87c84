/*
 * Lays the event tiles out as one row of equal widths or as a grid of two columns, depending on
 * the width it is given. Both layouts get their tiles from makeEventSummaryCard, which puts the
 * wrapped title on top and the icon with its number or spinner below. The widgets keep no link to
 * the tiles passed in, so showing new counts takes a new call.
 */
#include "tevra/presentation/features/kiosk/room_summary/events_count_tiles_section.h"

#include <gtkmm/box.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::kiosk::summary {
namespace {

constexpr double kWideTiles = 1000;
constexpr int kGap = 8;

}  // namespace

Gtk::Widget* makeEventSummaryCard(std::string_view iconAsset, std::string_view title, std::size_t count,
                                  bool isLoading) {
  auto* card = ui::named<Gtk::Box>("eventSummaryCard", Gtk::ORIENTATION_VERTICAL, 8);
  card->get_style_context()->add_class("event-summary-card");
  // The title is copied here, so the caller's text need only live as long as the call.
  auto* heading = ui::named<Gtk::Label>("eventSummaryTitle", std::string(title));
  heading->get_style_context()->add_class("event-summary-title");
  heading->set_xalign(0);
  // Wrapped, never cut: a longer translation ("Langdurige afwezigheid uit bed") takes more lines, and a word
  // wider than the tile breaks inside it.
  heading->set_line_wrap(true);
  heading->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  heading->set_max_width_chars(1);  // the tile's width decides, not the text's
  card->pack_start(*heading, Gtk::PACK_SHRINK);

  auto* bottom = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  bottom->set_valign(Gtk::ALIGN_END);
  auto* square = Gtk::make_managed<Gtk::Box>();
  square->get_style_context()->add_class("event-summary-icon");
  square->pack_start(*ui::tevraSvgPicture(iconAsset, 20, 0xFF102444), Gtk::PACK_SHRINK);
  bottom->pack_start(*square, Gtk::PACK_SHRINK);
  if (isLoading) {
    auto* spinner = ui::named<Gtk::Spinner>("eventSummarySpinner");
    spinner->set_size_request(20, 20);
    spinner->start();
    bottom->pack_end(*spinner, Gtk::PACK_SHRINK);
  } else {
    auto* number = ui::named<Gtk::Label>("eventSummaryCount", std::to_string(count));
    number->get_style_context()->add_class("event-summary-count");
    bottom->pack_end(*number, Gtk::PACK_SHRINK);
  }
  // Packed from the end, so the number sits at the tile's lower edge and lines up with its
  // neighbours' even when their titles wrap to more lines.
  card->pack_end(*bottom, Gtk::PACK_SHRINK);
  return card;
}

Gtk::Widget* makeEventsCountTilesSection(const std::vector<EventTile>& tiles, bool isLoading, double width) {
  if (width >= kWideTiles) {
    auto* row = ui::named<Gtk::Box>("eventsCountTiles", Gtk::ORIENTATION_HORIZONTAL, kGap);
    row->set_homogeneous(true);
    for (const auto& t : tiles)
      row->pack_start(*makeEventSummaryCard(t.iconAsset, ui::tr(t.titleKey), t.count, false), Gtk::PACK_EXPAND_WIDGET);
    return row;
  }
  auto* grid = ui::named<Gtk::Grid>("eventsCountTiles");
  grid->set_row_spacing(kGap);
  grid->set_column_spacing(kGap);
  grid->set_column_homogeneous(true);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    auto* card = makeEventSummaryCard(tiles[i].iconAsset, ui::tr(tiles[i].titleKey), tiles[i].count, isLoading);
    // Lets the columns grow into the full width of the grid instead of staying at the cards'
    // natural size.
    card->set_hexpand(true);
    // Fills line by line: index 2 goes to column 0, row 1 and index 3 to column 1, row 1. An odd
    // number of tiles leaves the last cell empty.
    grid->attach(*card, static_cast<int>(i % 2), static_cast<int>(i / 2));
  }
  return grid;
}

}  // namespace tevra::kiosk::summary
