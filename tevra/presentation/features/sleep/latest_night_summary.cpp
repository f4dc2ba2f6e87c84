/*
 * Builds the card that shows one room's latest analysed night, and keeps it in step with the room
 * and the load. A reaction on the room's oid tells the store which room to show; the store's
 * observables then make an Observer call build() again. build() turns the store's state into one
 * fresh widget tree: a spinner, a message card for a failure or an empty result, or the night
 * card. The helpers above it are stateless builders, and the two drawing areas paint from values
 * copied in at construction. The numbers and pixel blocks come from the pure functions of the
 * store's header, so this code holds layout and colours only.
 */
#include "tevra/presentation/features/sleep/latest_night_summary.h"

#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/spinner.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "base/rx/reaction.h"
#include "ulvi_common/constants/sleep_colors.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::sleep {

namespace {

using ulvi::SleepColors;
using ulvi::StableStateCategory;

// Colours are packed as 0xAARRGGBB, the layout that setSource and hex take apart; kLightBlue
// serves both the interrupted quality and the awakenings tile.
constexpr std::uint32_t kLightBlue = 0xFF64B5F6;
constexpr std::uint32_t kRingGrey = 0xFFE3E6E8;
constexpr std::uint32_t kBarGrey = 0xFFECEFF1;
constexpr std::uint32_t kErrorRed = 0xFFE53935;
constexpr std::uint32_t kMutedGrey = 0xFFB0BEC5;

void addClass(Gtk::Widget& w, const char* name) { w.get_style_context()->add_class(name); }

// Cairo wants channels in 0..1, so each byte is shifted down and divided by 255: 0xFF64B5F6 gives
// red 0x64 = 100, about 0.39. `alpha` multiplies the colour's own alpha byte rather than replacing
// it.
void setSource(const Cairo::RefPtr<Cairo::Context>& cr, std::uint32_t argb, double alpha = 1.0) {
  cr->set_source_rgba(((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                      ((argb >> 24) & 0xFF) / 255.0 * alpha);
}

// Pango markup takes the colour as "#RRGGBB", so the alpha byte is masked off: 0xFF64B5F6 becomes
// "#64B5F6". Without the mask eight digits would be printed and cut short by the buffer.
std::string hex(std::uint32_t argb) {
  // One '#', six digits and the terminating zero fill the 8 bytes exactly.
  char out[8];
  std::snprintf(out, sizeof out, "#%06X", static_cast<unsigned>(argb & 0xFFFFFF));
  return out;
}

// Good and agitated nights borrow the colours of the matching bed states, so ring, badge and
// chronogram agree. Interrupted leaves the switch and takes the fallback after it; qualityKey has
// the same shape, and a new quality needs a case in both.
std::uint32_t qualityColor(SleepQualityIndex q) {
  switch (q) {
    case SleepQualityIndex::good:
      return SleepColors::forCategory(StableStateCategory::laidInBed);
    case SleepQualityIndex::agitated:
      return SleepColors::forCategory(StableStateCategory::agitatedInBed);
    case SleepQualityIndex::interrupted:
      break;
  }
  return kLightBlue;
}

const char* qualityKey(SleepQualityIndex q) {
  switch (q) {
    case SleepQualityIndex::good:
      return "tevra.sleep.quality.good";
    case SleepQualityIndex::agitated:
      return "tevra.sleep.quality.agitated";
    case SleepQualityIndex::interrupted:
      break;
  }
  return "tevra.sleep.quality.interrupted";
}

// The text is parsed as Pango markup, so callers must escape whatever may hold '<' or '&';
// statTile does so for its value, while the score passes digits only.
Gtk::Label* markupLabel(std::string_view key, const std::string& markup) {
  auto* l = ui::named<Gtk::Label>(key);
  l->set_markup(markup);
  return l;
}

// Shared by the failure and no-data states. `key` names the card and, with "Title" added, its
// title ("sleepFailed" gives "sleepFailedTitle"); `textKey` is the body label's widget name,
// whereas `titleKey` is a translation key. `text` arrives already translated.
std::unique_ptr<Gtk::Widget> messageCard(const char* key, const char* icon, std::uint32_t color, const char* titleKey,
                                         const std::string& text, const char* textKey) {
  auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  card->set_name(key);
  addClass(*card, "sleep-card");
  card->pack_start(*ui::tevraSvgPicture(ui::iconAsset(icon), 32, color), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* title = ui::named<Gtk::Label>(std::string(key) + "Title", ui::tr(titleKey));
  addClass(*title, "title-small");
  auto* body = ui::named<Gtk::Label>(textKey, text);
  // A failure text can carry a long technical detail; wrapping keeps it from widening the card.
  body->set_line_wrap(true);
  for (auto* l : {title, body}) {
    l->set_xalign(0);
    texts->pack_start(*l, Gtk::PACK_SHRINK);
  }
  card->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  // GTK 3 widgets start hidden, so the finished tree has to be shown before it is handed over.
  card->show_all();
  return card;
}

// The score ring: a grey full ring with the efficiency's share in the quality colour, round ends.
class ScoreRing final : public Gtk::DrawingArea {
 public:
  ScoreRing(double efficiency, std::uint32_t color) : efficiency_(efficiency), color_(color) {
    set_size_request(160, 160);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    constexpr double kStroke = 11;
    const double w = get_allocated_width(), h = get_allocated_height();
    // Cairo centres a stroke on its path, so half the stroke is taken off the radius: at 160 px,
    // 80 - 5.5 = 74.5, and the ring's outer edge lands on 80, inside the widget.
    const double r = std::min(w, h) / 2 - kStroke / 2;
    cr->set_line_width(kStroke);
    setSource(cr, kRingGrey);
    cr->arc(w / 2, h / 2, r, 0, 2 * std::numbers::pi);
    cr->stroke();
    // At zero the arc is left out altogether, since round caps could still paint a dot for an arc
    // without length. The grey stroke() above has already cleared its path, so no line joins the
    // two arcs.
    if (efficiency_ > 0) {
      cr->set_line_cap(Cairo::LINE_CAP_ROUND);
      setSource(cr, color_);
      // Angle 0 points to three o'clock and grows clockwise on screen, so -π/2 starts the arc at
      // the top. An efficiency of 0.25 ends it at angle 0, a quarter turn later.
      const double start = -std::numbers::pi / 2;
      cr->arc(w / 2, h / 2, r, start, start + 2 * std::numbers::pi * efficiency_);
      cr->stroke();
    }
    return true;
  }

 private:
  // A share in 0..1 where 1 closes the circle. on_draw does not limit it; scoreCard passes a
  // percentage already limited by efficiencyPercent.
  double efficiency_;
  std::uint32_t color_;
};

// The ring is the overlay's main child and the texts are a centred box laid over it, so the labels
// need no knowledge of the ring's geometry.
std::unique_ptr<Gtk::Widget> scoreCard(const ulvicore::NightSleepDto& night) {
  const auto quality = qualityIndex(night.quality);
  const std::uint32_t color = qualityColor(quality);
  const int percent = efficiencyPercent(night.sleepEfficiency);
  auto overlay = std::make_unique<Gtk::Overlay>();
  overlay->set_name("sleepScoreCard");
  // The ring gets the rounded percentage, not the raw efficiency, so arc and number match: 0.876
  // shows 88 and draws 0.88 of the circle.
  overlay->add(*Gtk::make_managed<ScoreRing>(percent / 100.0, color));
  auto* middle = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  middle->set_halign(Gtk::ALIGN_CENTER);
  middle->set_valign(Gtk::ALIGN_CENTER);
  middle->pack_start(
      *markupLabel("sleepScorePercent", "<span size='xx-large' weight='bold'>" + std::to_string(percent) + "</span>"),
      Gtk::PACK_SHRINK);
  auto* caption = ui::named<Gtk::Label>("sleepEfficiencyCaption", ui::tr("tevra.sleep.efficiency"));
  addClass(*caption, "label-small");
  middle->pack_start(*caption, Gtk::PACK_SHRINK);
  auto* badge = ui::named<Gtk::Label>("sleepQualityLabel");
  // The "33" appended to the six digits is an alpha byte, 0x33 / 255 = 0.2, which gives the badge
  // a pale tint of its own text colour. The translated text is escaped because it sits inside
  // markup.
  badge->set_markup("<span foreground='" + hex(color) + "' background='" + hex(color) + "33'> " +
                    Glib::Markup::escape_text(ui::tr(qualityKey(quality))) + " </span>");
  middle->pack_start(*badge, Gtk::PACK_SHRINK);
  auto* subtitle = ui::named<Gtk::Label>(
      "sleepScoreSubtitle", fmtMinutes(night.timeInBedMinutes.value_or(0)) + " " + ui::tr("tevra.sleep.in_bed_short"));
  addClass(*subtitle, "label-small");
  middle->pack_start(*subtitle, Gtk::PACK_SHRINK);
  overlay->add_overlay(*middle);
  overlay->set_size_request(160, 160);
  overlay->set_valign(Gtk::ALIGN_START);
  return overlay;
}

// Returns a managed widget that the container it is added to will own. `width` is a minimum
// request, and the height of -1 leaves the natural height in force.
Gtk::Widget* statTile(const char* labelKey, const std::string& value, const char* icon, std::uint32_t color,
                      int width) {
  auto* tile = ui::named<Gtk::Box>("sleepTile", Gtk::ORIENTATION_VERTICAL, 6);
  addClass(*tile, "sleep-tile");
  tile->set_size_request(width, -1);
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  head->pack_start(*ui::tevraSvgPicture(ui::iconAsset(icon), 18, color), Gtk::PACK_SHRINK);
  auto* label = ui::named<Gtk::Label>("sleepTileLabel", ui::tr(labelKey));
  // Lets a long translation shrink to an ellipsis instead of pushing the tile past its requested
  // width.
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_xalign(0);
  addClass(*label, "label-small");
  head->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  tile->pack_start(*head, Gtk::PACK_SHRINK);
  auto* shown = markupLabel("sleepTileValue",
                            "<span size='x-large' weight='bold'>" + Glib::Markup::escape_text(value) + "</span>");
  shown->set_xalign(0);
  tile->pack_start(*shown, Gtk::PACK_SHRINK);
  return tile;
}

// The night's states over the bar's width; light grey where nothing is drawn.
class Chronogram final : public Gtk::DrawingArea {
 public:
  explicit Chronogram(std::vector<SleepSegment> segments) : segments_(std::move(segments)) {
    set_name("sleepChronogram");
    set_size_request(-1, 24);
  }

 protected:
  // Blocks are worked out again on each draw from the current width, so they stay in proportion
  // when the bar is resized. They are painted in list order over the grey, so a later segment
  // covers an earlier one where they overlap.
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width(), h = get_allocated_height();
    setSource(cr, kBarGrey);
    cr->rectangle(0, 0, w, h);
    cr->fill();
    for (const auto& b : chronogramBlocks(segments_, w)) {
      setSource(cr, SleepColors::forCode(b.code));
      cr->rectangle(b.left, 0, b.width, h);
      cr->fill();
    }
    return true;
  }

 private:
  std::vector<SleepSegment> segments_;
};

// `width` is the space for the whole card and only decides the tile layout. The segments are
// converted once and feed both the bed-exit count and the chronogram.
std::unique_ptr<Gtk::Widget> nightCard(const ulvicore::NightSleepDto& night, double width) {
  const auto segments = localSegments(night);
  auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  card->set_name("sleepNightCard");
  addClass(*card, "sleep-card");
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* title = ui::named<Gtk::Label>("sleepTitle", ui::tr("tevra.sleep.last_night"));
  addClass(*title, "title-medium");
  header->pack_start(*title, Gtk::PACK_SHRINK);
  // A night without a date gets no date label, although latestNight ranks such a night as if it
  // were dated 1970.
  if (night.date) {
    auto* date = ui::named<Gtk::Label>("sleepNightDate", nightDateText(*night.date));
    addClass(*date, "label-small");
    header->pack_start(*date, Gtk::PACK_SHRINK);
  }
  card->pack_start(*header, Gtk::PACK_SHRINK);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  // release() gives up the unique_ptr and manage() passes ownership to the row; keeping both
  // owners would delete the score card twice.
  row->pack_start(*Gtk::manage(scoreCard(night).release()), Gtk::PACK_SHRINK);
  auto* tiles = ui::named<Gtk::FlowBox>("sleepStatsRow");
  tiles->set_selection_mode(Gtk::SELECTION_NONE);
  tiles->set_column_spacing(12);
  tiles->set_row_spacing(12);
  tiles->set_homogeneous(true);
  // What is left beside the 160 px score ring and the row's 16 px spacing.
  const double available = width - 160 - 16;
  // Narrow cards get two tiles per line that share the space less one 12 px gap, but not under 60
  // px. A width of 500 leaves 324, so (324 - 12) / 2 = 156; a width of 700 leaves 524, which is
  // past the limit, so tiles ask for 150 and up to four share a line.
  const int tileWidth = available < 520 ? std::max(60, static_cast<int>((available - 12) / 2)) : 150;
  tiles->set_max_children_per_line(available < 520 ? 2 : 4);
  tiles->add(*statTile("tevra.sleep.tile.time_in_bed", fmtMinutes(night.timeInBedMinutes.value_or(0)), "sleep_icon",
                       SleepColors::forCategory(StableStateCategory::laidInBed), tileWidth));
  tiles->add(*statTile("tevra.sleep.tile.awakenings", std::to_string(night.awakenings.value_or(0)), "eye_icon",
                       kLightBlue, tileWidth));
  tiles->add(*statTile("tevra.sleep.tile.bed_exits", std::to_string(bedExits(segments)), "walking-icon",
                       SleepColors::forCategory(StableStateCategory::bedExit), tileWidth));
  tiles->add(*statTile("tevra.sleep.tile.falls", std::to_string(night.falls.value_or(0)), "warning_icon",
                       SleepColors::forCategory(StableStateCategory::fall), tileWidth));
  row->pack_start(*tiles, Gtk::PACK_EXPAND_WIDGET);
  card->pack_start(*row, Gtk::PACK_SHRINK);

  // Without usable segments the title, bar, hour scale and legend are all left out, while the
  // tiles above still show, with 0 bed exits.
  if (!segments.empty()) {
    auto* chronoTitle = ui::named<Gtk::Label>("sleepChronogramTitle", ui::tr("tevra.sleep.chronogram"));
    chronoTitle->set_xalign(0);
    addClass(*chronoTitle, "title-small");
    card->pack_start(*chronoTitle, Gtk::PACK_SHRINK);
    card->pack_start(*Gtk::make_managed<Chronogram>(segments), Gtk::PACK_SHRINK);
    auto* scale = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    scale->set_homogeneous(true);
    for (const char* hour : {"18h", "20h", "22h", "00h", "02h", "04h", "06h"}) {
      auto* l = Gtk::make_managed<Gtk::Label>(hour);
      addClass(*l, "label-small");
      scale->pack_start(*l, Gtk::PACK_EXPAND_WIDGET);
    }
    card->pack_start(*scale, Gtk::PACK_SHRINK);
    auto* legend = ui::named<Gtk::FlowBox>("sleepLegend");
    legend->set_selection_mode(Gtk::SELECTION_NONE);
    legend->set_max_children_per_line(6);
    // These are segment codes, coloured through the same forCode as the bar, so a square matches
    // its blocks; 44 is also the code that bedExits counts.
    const std::array<std::pair<int, const char*>, 6> entries{{{30, "tevra.sleep.legend.in_bed"},
                                                              {31, "tevra.sleep.legend.agitated"},
                                                              {10, "tevra.sleep.legend.out_of_bed"},
                                                              {44, "tevra.sleep.legend.bed_exit"},
                                                              {40, "tevra.sleep.legend.fall"},
                                                              {-1, "tevra.sleep.legend.no_data"}}};
    for (const auto& [code, key] : entries) {
      auto* entry = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
      auto* square = Gtk::make_managed<Gtk::Label>();
      square->set_markup("<span foreground='" + hex(SleepColors::forCode(code)) + "'>■</span>");
      entry->pack_start(*square, Gtk::PACK_SHRINK);
      auto* label = Gtk::make_managed<Gtk::Label>(ui::tr(key));
      addClass(*label, "label-small");
      entry->pack_start(*label, Gtk::PACK_SHRINK);
      legend->add(*entry);
    }
    card->pack_start(*legend, Gtk::PACK_SHRINK);
  }
  card->show_all();
  return card;
}

// Owns the store and the Observer. Both lambdas capture `this`, which holds because the reaction
// and the Observer are members of the same object.
class LatestNightSummary final : public Gtk::Box {
 public:
  LatestNightSummary(std::shared_ptr<ulvi::ObservableRoom> room, LatestNightServices services)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        room_(std::move(room)),
        store_(LatestNightStore::create(std::move(services))) {
    set_name("latestNightSummary");
    // The Observer is set up before the reaction, whose immediate first run already calls showRoom
    // and so changes the store's state.
    body_ = std::make_unique<ui::Observer>([this] { return build(); });
    pack_start(*body_, Gtk::PACK_EXPAND_WIDGET);
    // Only the oid is compared, so a null room and a room without an oid look the same: both reach
    // showRoom as nullopt and end in the failure card.
    roomReaction_ = base::rx::reaction([this] { return room_ ? room_->oid() : std::nullopt; },
                                       [this](const std::optional<std::string>& oid) { store_->showRoom(oid); },
                                       base::rx::ReactionOptions<std::optional<std::string>>{
                                           .fireImmediately = true, .name = "LatestNightSummary.room"});
    show_all();
  }

 private:
  // The order of the tests matters. Loading comes first, so the changes reload and finish make
  // while it is set stay behind the spinner; the error comes next; a missing night without an
  // error means there is no data.
  std::unique_ptr<Gtk::Widget> build() {
    if (store_->loading()) {
      auto box = std::make_unique<Gtk::Box>();
      box->set_name("sleepLoading");
      box->set_size_request(-1, 160);
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      box->set_center_widget(*spinner);
      box->show_all();
      return box;
    }
    if (const auto& error = store_->error()) {
      // The reason in a sentence the carer can act on; the technical detail after it.
      std::string text = ui::tr("tevra.sleep.failed_subtitle");
      // A translation may place the detail itself: "Failed: {detail}" with "HTTP 500" reads
      // "Failed: HTTP 500". One without the placeholder gets it appended, as in "Failed (HTTP
      // 500)", so the reason is not lost. Only the first placeholder is replaced.
      if (const auto at = text.find("{detail}"); at != std::string::npos) {
        text.replace(at, std::string_view("{detail}").size(), *error);
      } else {
        text += " (" + *error + ")";
      }
      return messageCard("sleepFailed", "error_icon", kErrorRed, "tevra.sleep.failed_title", text, "sleepFailedText");
    }
    const auto& night = store_->night();
    if (!night)
      return messageCard("sleepNoData", "sleep_icon", kMutedGrey, "tevra.sleep.no_data_title",
                         ui::tr("tevra.sleep.no_data_subtitle"), "sleepNoDataText");
    // GTK 3 reports a width of 1 until the widget has had its first allocation; 700 then stands
    // in, so that an early build does not squeeze the tiles to their minimum.
    const double width = get_allocated_width() > 1 ? get_allocated_width() : 700;
    return nightCard(*night, width);
  }

  // Members are destroyed in reverse order, so the reaction and the Observer go before the store
  // that their lambdas use. Keep the store declared above them.
  std::shared_ptr<ulvi::ObservableRoom> room_;
  std::shared_ptr<LatestNightStore> store_;
  std::unique_ptr<ui::Observer> body_;
  base::rx::Disposer roomReaction_;
};

}  // namespace

// The class stays private to this unit; callers get a plain Gtk::Widget and own it.
std::unique_ptr<Gtk::Widget> makeLatestNightSummary(std::shared_ptr<ulvi::ObservableRoom> room,
                                                    LatestNightServices services) {
  return std::make_unique<LatestNightSummary>(std::move(room), std::move(services));
}

}  // namespace tevra::sleep
