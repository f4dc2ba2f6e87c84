/*
 * Draws one collapsible section of sensors: a header button over either a matrix with a column per
 * WiFi configuration (wide) or a stack of cards (narrow). A header click only toggles the shared
 * section state; a reaction on that state calls setExpanded(), which builds the content and starts
 * the row slices. Rows are added, replaced, dropped and finally deleted in time-limited slices on
 * the scheduler, so one vector of wanted entries and one of shown entries are compared position by
 * position. update() takes new options and decides between keeping the content, refreshing single
 * rows and building everything again. Separately, a placement pass follows the page's scroller and
 * unmaps rows far from its window, while the configuration cells and Bluetooth markers redraw
 * themselves through observers.
 */
#include "tevra/presentation/features/admin/sotra/sensors/screen/roomset_matrix_section.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>
#include <gtkmm/viewport.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "base/async/scheduler.h"
#include "tevra/presentation/features/admin/sotra/sensors/store/matrix_section_state.h"
#include "tevra/services/discovery/sensor_discovery_service.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/table_layout.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/bench_probe.h"

namespace tevra::admin::sotra::sensors {
namespace {

// A unit's rows are built, and let go when it closes, a slice a loop turn: a row is some twenty widgets, about
// 3 ms to build and 2 ms to let go, so 200 rows at once held the loop 300–450 ms. A slice ends after its budget
// (or its count of rows), and the next waits a millisecond so that the frame (the new rows measured and painted)
// comes between two slices.
constexpr std::size_t kRowsPerFrame = 100;
// The budget is checked between rows, not within one, so a slice may overrun by the row it is on.
// At 3 ms a row, rows start at 0, 3, 6 and 9 ms and the check at 12 ms stops the slice: four rows,
// and some fifty slices for 200 sensors.
constexpr std::chrono::milliseconds kSliceBudget{10};
constexpr std::chrono::milliseconds kSliceGap{1};
// Rows farther than this from the page's window are built but not mapped: closing a unit unmaps only the rows
// near the window (with a screen reader's bus each widget unmapped is a message: 200 rows, 70-190 ms).
constexpr int kMappedMargin = 600;

// The identity columns, the header's and every row's: room, serial, LAN MAC, WLAN MAC, link, IP, state. The
// room names the sensor and the addresses are read whole: each keeps at least its text's width, and a wide
// window shares out the rest by weight instead of leaving it empty at the end.
constexpr const char* kMatrixColumnKeys[] = {"sotra.sensors.matrix.col.room",    "sotra.sensors.matrix.col.serial",
                                             "sotra.sensors.matrix.col.lan_mac", "sotra.sensors.matrix.col.wlan_mac",
                                             "sotra.sensors.matrix.col.conn",    "sotra.sensors.matrix.col.ip",
                                             "sotra.sensors.matrix.col.online"};
// One immutable layout is shared by the header row and every matrix row, which is what keeps their
// columns in line. Its seven entries must stay in the order of kMatrixColumnKeys and of the cells
// in buildRow(). The minimums and fixed widths add up to 150 + 120 + 150 + 150 + 92 + 130 + 84 =
// 876 pixels.
std::shared_ptr<const ui::TableLayout> identityLayout() {
  static const auto layout =
      std::make_shared<const ui::TableLayout>(ui::TableLayout{.columns = {{.weight = 3, .minWidth = 150},
                                                                          {.weight = 2, .minWidth = 120},
                                                                          {.weight = 2, .minWidth = 150},
                                                                          {.weight = 2, .minWidth = 150},
                                                                          {.width = 92},
                                                                          {.weight = 2, .minWidth = 130},
                                                                          {.width = 84}},
                                                              .spacing = 0});
  return layout;
}
// Used for the header's pills and for the cells below them; the two must agree or the
// configuration columns drift apart. Two configurations add 320 pixels to the identity part.
constexpr int kConfigColumn = 160;
constexpr int kIdentityInset = 10;  // the room off the section's edge, in the header as in the rows

// A width of zero or less leaves the label to size itself from its text, which is what the cells
// inside a TableRow use, since the layout sets their width. A null cls adds no style class.
Gtk::Label* matrixText(const std::string& text, int width, const char* cls = nullptr) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  if (width > 0) {
    // Exactly the column's width: a longer text is cut, never pushes the next column.
    label->set_max_width_chars(1);
    label->set_size_request(width, -1);
  }
  if (cls) label->get_style_context()->add_class(cls);
  return label;
}

Gtk::Image* matrixIcon(const char* name) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_MENU);
  return image;
}

// The sighting names the room's host, or its matched room is this one; no host name, no marker.
bool seenOverBluetooth(const SensorFacts& sensor, const services::discovery::NearbySensorList& nearby) {
  if (!sensor.hostname || sensor.hostname->empty()) return false;
  for (const auto& entry : nearby) {
    // An entry that is empty or was not sighted over Bluetooth proves nothing here, even if its
    // room matches.
    if (!entry || !entry->bluetoothResult) continue;
    if (entry->bluetoothResult->hostname == *sensor.hostname) return true;
    // The sensor must have an oid of its own before the two are compared, so a sensor without one
    // cannot match a room that has none either.
    if (entry->room && sensor.oid && entry->room->oid() == sensor.oid) return true;
  }
  return false;
}

// The header's pills name the configurations: their names count, not only their identifiers.
bool sameConfigurations(const std::vector<ulvi::WifiConfiguration>& a, const std::vector<ulvi::WifiConfiguration>& b) {
  // The four-iterator form also compares the lengths, so an added or removed configuration counts
  // as a change. Order counts too: the same two configurations swapped read as different, and
  // update() then builds the content again.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const auto& x, const auto& y) { return x.oid == y.oid && x.name == y.name; });
}

// Lives on the scheduler's loop: the slices, the placement pass and the teardown are callbacks
// that capture this, and their handles are members so that they belong to the section. The content
// is owned through content_ or leaving_, while the widgets inside it are managed by their
// containers.
class RoomsetMatrixSection final : public RoomsetMatrixSectionView {
 public:
  explicit RoomsetMatrixSection(RoomsetMatrixSectionOptions options)
      : RoomsetMatrixSectionView(Gtk::ORIENTATION_VERTICAL),
        options_(std::move(options)),
        scheduler_(options_.scheduler ? *options_.scheduler : base::async::Scheduler::current()) {
    // Read from options_, not from the parameter, which has already been moved from. The same
    // holds for scheduler_ above, which relies on options_ being declared before it.
    const auto& section = options_.section;
    set_name("roomsetMatrixSection_" + section.key);
    get_style_context()->add_class("matrix-section");
    if (section.stock) get_style_context()->add_class("matrix-section-stock");
    configurations_ = sortedConfigurations(options_.configurations);

    auto* header = header_ = ui::named<Gtk::Button>("roomsetMatrixSectionHeader_" + section.key);
    header->set_relief(Gtk::RELIEF_NONE);
    header->get_style_context()->add_class("matrix-section-header");
    // A stock section's title is a translation key, any other title is shown as it stands.
    // update() makes the same choice when the title changes.
    const std::string title = section.stock ? ui::tr(section.title) : section.title;
    header->get_accessible()->set_name(title);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    line->pack_start(*matrixIcon(section.stock ? "package-x-generic-symbolic" : "folder-symbolic"), Gtk::PACK_SHRINK);
    auto* name = title_ = matrixText(title, -1, "matrix-section-title");
    line->pack_start(*name, Gtk::PACK_SHRINK);
    auto* count = count_ =
        ui::named<Gtk::Label>("roomsetMatrixSectionCount_" + section.key, std::to_string(section.sensors.size()));
    count->get_style_context()->add_class(section.stock ? "pill-orange" : "pill-teal");
    line->pack_start(*count, Gtk::PACK_SHRINK);
    chevron_ = matrixIcon("pan-down-symbolic");
    line->pack_end(*chevron_, Gtk::PACK_SHRINK);
    header->add(*line);
    pack_start(*header, Gtk::PACK_SHRINK);
    // The click changes only the state; the reaction set up at the end of the constructor does the
    // opening. options_.state is read at the time of the click, so it is the one from the latest
    // update().
    scope_.connect(header->signal_clicked(), [this] { options_.state->toggle(); });

    body_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    // Keeps the show_all() below from revealing the body of a closed section. From here on only
    // setExpanded() sets its visibility, and the content needs a show_all() of its own.
    body_->set_no_show_all(true);
    pack_start(*body_, Gtk::PACK_SHRINK);
    show_all();
    scope_.react([this] { return options_.state->expanded(); }, [this](bool open) { setExpanded(open); });
  }

  // Compares first and moves afterwards: `was` refers into options_, so once the new options are
  // moved in, the old values are gone. The title and count are refreshed even while the section is
  // closed, because the header is always there.
  void update(RoomsetMatrixSectionOptions options) override {
    auto& was = options_.section;
    const auto& now = options.section;
    if (now.title != was.title || now.stock != was.stock) {
      const std::string title = now.stock ? ui::tr(now.title) : now.title;
      title_->set_text(title);
      header_->get_accessible()->set_name(title);
    }
    if (now.sensors.size() != was.sensors.size()) count_->set_text(std::to_string(now.sensors.size()));
    // What the content's frame depends on: matrix or cards, the configuration columns, and rows or
    // the empty notice. Going from 0 to 3 sensors, for example, changes the frame, since an empty
    // section has no rows_ box to add to; going from 3 to 4 does not, and only the rows are
    // compared.
    const bool sameContent = options.wide == options_.wide &&
                             sameConfigurations(options.configurations, options_.configurations) &&
                             now.sensors.empty() == was.sensors.empty() && now.emptyKey == was.emptyKey;
    const bool sameSensors = now.sensors == was.sensors;
    options_ = std::move(options);
    if (!sameContent) configurations_ = sortedConfigurations(options_.configurations);
    if (!content_ || (sameContent && sameSensors)) return;  // closed: built as it opens
    if (!sameContent) {
      // content_ is set only while the section is open, so this rebuilds an open section and never
      // opens a closed one.
      setExpanded(true);
      return;
    }
    // The rows that read the same where they stand stay; the others follow a slice a turn.
    sorted_ = sortedForMatrix(options_.section.sensors);
    // Comparison starts again from the first position, and the slice still waiting for the
    // previous list is let go, so that one chain of slices works on the new order. Rows that
    // already match are passed over in buildSlice().
    next_ = 0;
    slice_ = {};
    buildSlice();
  }

 private:
  // Serves for opening, closing and rebuilding, since the old content is taken leave of first in
  // each case. The order matters: letGo() needs rows_ before it is cleared, and the two row
  // vectors must be emptied because the teardown will delete the widgets they point to.
  void setExpanded(bool open) {
    chevron_->set_from_icon_name(open ? "pan-up-symbolic" : "pan-down-symbolic", Gtk::ICON_SIZE_MENU);
    slice_ = {};
    if (content_) letGo(std::move(content_), rows_);
    rows_ = nullptr;
    rowWidgets_.clear();
    shownEntries_.clear();
    body_->set_visible(open);
    if (!open) return;  // a closed section builds nothing
    // The old content may still be in body_, hidden and losing its rows, while the new one is
    // packed beside it. The rows are not there yet when show_all() runs, so buildSlice() shows
    // each one as it adds it.
    content_ = buildContent();
    body_->pack_start(*content_, Gtk::PACK_SHRINK);
    content_->show_all();
    next_ = 0;
    sorted_ = sortedForMatrix(options_.section.sensors);
    buildSlice();
  }

  // Leaves rows_ null for an empty section; buildSlice(), placeRows() and letGo() all take that as
  // having no rows to handle. Otherwise rows_ is created here, empty, and filled by the slices.
  std::unique_ptr<Gtk::Widget> buildContent() {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    box->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    if (options_.section.sensors.empty()) {
      auto* empty = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
      empty->set_name("roomsetMatrixSectionEmpty_" + options_.section.key);
      empty->set_margin_top(16);
      empty->set_margin_bottom(16);
      empty->pack_start(*matrixIcon("network-offline-symbolic"), Gtk::PACK_SHRINK);
      auto* text = Gtk::make_managed<Gtk::Label>(ui::tr(options_.section.emptyKey));
      text->get_style_context()->add_class("dim-label");
      empty->pack_start(*text, Gtk::PACK_SHRINK);
      box->pack_start(*empty, Gtk::PACK_SHRINK);
      return box;
    }
    rows_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    // Fires in the middle of layout, whenever the rows are given a new size, so it only queues the
    // placement; the mapping is changed on a later turn.
    rows_->signal_size_allocate().connect([this](Gtk::Allocation&) { queuePlaceRows(); });
    if (!options_.wide) {
      rows_->set_spacing(8);
      box->pack_start(*rows_, Gtk::PACK_SHRINK);
      return box;
    }
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    // Scrolls sideways only: the matrix takes its full height and the page does the vertical
    // scrolling. placeRows() depends on this policy to tell this scroller from the page's own.
    scroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
    scroll->set_propagate_natural_height(true);
    auto* matrix = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    matrix->set_name("roomsetMatrix_" + options_.section.key);
    ui::markTable(*matrix);
    matrix->pack_start(*buildHeaderRow(), Gtk::PACK_SHRINK);
    matrix->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    matrix->pack_start(*rows_, Gtk::PACK_SHRINK);
    scroll->add(*matrix);
    box->pack_start(*scroll, Gtk::PACK_SHRINK);
    return box;
  }

  Gtk::Widget* buildHeaderRow() {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    row->get_style_context()->add_class("matrix-header");
    auto* identity = Gtk::make_managed<ui::TableRow>(identityLayout());
    identity->get_style_context()->add_class("matrix-identity");
    identity->set_margin_start(kIdentityInset);
    // The addresses stay whole: a narrow window scrolls the matrix rather than cut them.
    identity->set_size_request(identityLayout()->minimumWidth(), -1);
    int at = 0;
    // The headings are attached in key order, one per column of the shared layout.
    for (const char* key : kMatrixColumnKeys) identity->attach(*matrixText(ui::tr(key), -1, "matrix-heading"), at++);
    identity->setHeader();
    row->pack_start(*identity, Gtk::PACK_EXPAND_WIDGET);
    for (const auto& configuration : configurations_) {
      auto* pill = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
      pill->set_size_request(kConfigColumn, -1);
      auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
      inner->get_style_context()->add_class("pill-teal");
      inner->pack_start(*matrixIcon("network-wireless-symbolic"), Gtk::PACK_SHRINK);
      auto* name = matrixText(configuration.name, -1);
      name->set_max_width_chars(16);
      inner->pack_start(*name, Gtk::PACK_SHRINK);
      pill->pack_start(*inner, Gtk::PACK_SHRINK);
      row->pack_start(*pill, Gtk::PACK_SHRINK);
    }
    return row;
  }

  // A slice now, the next one on a later turn: the page paints before a long section is complete. A row whose
  // place shows the same sensor read the same is kept; one that reads otherwise is built again in its place,
  // and the rows past the end go.
  void buildSlice() {
    // There is nothing to fill in a closed or an empty section.
    if (!rows_) return;
    const auto start = scheduler_.now();
    std::size_t done = 0;
    const auto sliceOver = [&] {
      // The done > 0 test lets the first row through whatever the clock says, so each slice makes
      // progress even when a single row takes longer than the budget.
      return done >= kRowsPerFrame || (done > 0 && scheduler_.now() - start >= kSliceBudget);
    };
    for (; next_ < sorted_.size(); ++next_) {
      // A kept row does not count towards the slice, so a list of 200 in which one sensor changed
      // is finished in a single slice with one row built. When the slice ends on the next line,
      // next_ still points to the row not yet built, and the following slice resumes there.
      if (next_ < rowWidgets_.size() && shownEntries_[next_] == sorted_[next_]) continue;
      if (sliceOver()) break;
      auto* row = options_.wide ? buildRow(next_, sorted_[next_]) : buildCard(sorted_[next_]);
      rows_->pack_start(*row, Gtk::PACK_SHRINK);
      if (next_ < rowWidgets_.size()) {
        // The new row was packed at the end; it is moved to its place before the old one, now just
        // after it, is removed. That keeps the children of rows_ in the same order as rowWidgets_.
        rows_->reorder_child(*row, static_cast<int>(next_));
        dropRow(rowWidgets_[next_]);
        rowWidgets_[next_] = row;
        shownEntries_[next_] = sorted_[next_];
      } else {
        rowWidgets_.push_back(row);
        shownEntries_.push_back(sorted_[next_]);
      }
      row->show_all();
      ++done;
    }
    // Surplus rows go only once every wanted position has been handled, and from the end, so that
    // the indexes of the rest hold. With 5 rows shown and 3 wanted, the rows at 4 and then 3 are
    // dropped, within the same budget as the building.
    while (next_ >= sorted_.size() && rowWidgets_.size() > sorted_.size() && !sliceOver()) {
      dropRow(rowWidgets_.back());
      rowWidgets_.pop_back();
      shownEntries_.pop_back();
      ++done;
    }
    // Added, replaced or removed rows may shift what lies near the window; a slice that changed
    // nothing needs no new placement.
    if (done > 0) queuePlaceRows();
    // Another slice is needed while rows are missing or surplus ones remain. The probe's mark is
    // set only when neither is the case, that is, when the section is complete.
    if (next_ < sorted_.size() || rowWidgets_.size() > sorted_.size())
      slice_ = scheduler_.after(kSliceGap, [this] { buildSlice(); });
    else if (ulvi::bench_probe::on())
      ulvi::bench_probe::mark("sensors rows " + std::to_string(sorted_.size()));
  }

  // The rows within kMappedMargin of the page's window mapped, the others kept laid out but unmapped.
  void queuePlaceRows() {
    // Folds requests together: scrolling, resizing and new rows can all ask within one turn, and a
    // single pass answers them.
    if (place_.active()) return;
    place_ = scheduler_.post([this] { placeRows(); });
  }
  void placeRows() {
    // The section may have been closed since the pass was queued, which leaves rows_ null. An
    // unmapped box is skipped as well.
    if (!rows_ || rowWidgets_.empty() || !rows_->get_mapped()) return;
    if (!pageScroller_) {
      // Walks outwards from the rows to the nearest scroller that may scroll vertically, which
      // passes over the matrix's own. If there is none yet, the search is repeated at the next
      // pass.
      for (Gtk::Widget* w = rows_->get_parent(); w && !pageScroller_; w = w->get_parent())
        if (auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(w)) {
          Gtk::PolicyType horizontal{}, vertical{};
          scroller->get_policy(horizontal, vertical);
          if (vertical != Gtk::POLICY_NEVER) pageScroller_ = scroller;
        }
      if (!pageScroller_) return;
      // A scroll, or a window grown taller (the page size changes, not the position).
      scope_.connect(pageScroller_->get_vadjustment()->signal_value_changed(), [this] { queuePlaceRows(); });
      // Connected only in the pass that finds the scroller; as pageScroller_ is kept, closing and
      // reopening the section adds no second pair of handlers.
      scope_.connect(pageScroller_->get_vadjustment()->signal_changed(), [this] { queuePlaceRows(); });
    }
    Gtk::Widget* content = pageScroller_->get_child();
    // GTK puts a viewport around a child that cannot scroll by itself. The offset is measured
    // against the widget inside it, so y is the rows' place in the whole page and does not change
    // with scrolling.
    if (auto* viewport = dynamic_cast<Gtk::Viewport*>(content)) content = viewport->get_child();
    int x = 0, y = 0;
    if (!content || !rows_->translate_coordinates(*content, 0, 0, x, y)) return;
    const auto adjustment = pageScroller_->get_vadjustment();
    // Turns the window into the coordinates of rows_. With the page scrolled to 1000, a page size
    // of 800 and the rows starting at 400, top is 1000 - 400 - 600 = 0 and bottom is 1000 + 800 -
    // 400 + 600 = 2000; rows that touch this range are mapped.
    const double top = adjustment->get_value() - y - kMappedMargin;
    const double bottom = adjustment->get_value() + adjustment->get_page_size() - y + kMappedMargin;
    for (Gtk::Widget* row : rowWidgets_) {
      const auto a = row->get_allocation();
      int rowX = 0, rowY = 0;
      // A height of 1 or less means that the row has not been laid out yet and its position says
      // nothing; the next allocation of rows_ queues another pass.
      if (a.get_height() <= 1 || !row->translate_coordinates(*rows_, 0, 0, rowX, rowY)) continue;
      const bool near = rowY + a.get_height() >= top && rowY <= bottom;
      // A row that is not child-visible keeps its allocation, so the page's height and the scroll
      // position stay as they are.
      if (row->get_child_visible() != near) row->set_child_visible(near);
    }
  }

  // Leaves rowWidgets_ and shownEntries_ alone: the caller must replace or pop the pointer
  // straight afterwards, since it no longer points to a widget.
  void dropRow(Gtk::Widget* row) {
    rows_->remove(*row);
    delete row;  // managed, but a managed widget taken out of its container is the taker's to delete
  }

  // The rows of a closed section let go a slice a turn, then what held them. Taken out of the page at once, all
  // its widgets went in one turn (some 100 ms at 200 rows): it stays, hidden, until its rows are gone.
  void letGo(std::unique_ptr<Gtk::Widget> content, Gtk::Box* rows) {
    if (!rows) {  // an empty section's few widgets
      // The widget is taken out of body_ first; the unique_ptr then deletes it as the function
      // returns.
      body_->remove(*content);
      return;
    }
    // Hidden at once, so the section looks closed while its rows are still being deleted, and kept
    // from being shown again by a show_all() further up.
    content->set_no_show_all(true);
    content->hide();
    leaving_.push_back({std::move(content), rows});
    // One teardown timer serves all the contents that are leaving; if it is already waiting, the
    // new one is simply next in line.
    if (!teardown_.active()) teardown_ = scheduler_.after(kSliceGap, [this] { letGoSlice(); });
  }
  // Empties the oldest content first and may go on to the next within the same slice, as the count
  // and the clock are shared. At 2 ms a row, five rows go before the 10 ms are used up, so 200
  // rows take about forty slices.
  void letGoSlice() {
    const auto start = scheduler_.now();
    std::size_t gone = 0;
    while (!leaving_.empty()) {
      auto& first = leaving_.front();
      // A copy of the list of children, so removing rows does not disturb the loop.
      auto children = first.rows->get_children();
      for (auto it = children.rbegin(); it != children.rend(); ++it, ++gone) {
        if (gone >= kRowsPerFrame || (gone > 0 && scheduler_.now() - start >= kSliceBudget)) break;
        Gtk::Widget* row = *it;
        first.rows->remove(*row);
        delete row;  // managed, but a managed widget taken out of its container is the taker's to delete
      }
      // Rows left over mean that the slice ended early; the content stays at the front until the
      // next one. Only an emptied content is taken out of body_ and deleted.
      if (!first.rows->get_children().empty()) break;
      body_->remove(*first.content);
      leaving_.erase(leaving_.begin());
    }
    if (!leaving_.empty()) teardown_ = scheduler_.after(kSliceGap, [this] { letGoSlice(); });
  }

  Gtk::Widget* roomName(const SensorEntry& entry, int width) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    if (width > 0) box->set_size_request(width, -1);
    box->pack_start(*matrixText(roomNameOf(entry.facts), -1, "matrix-room-name"), Gtk::PACK_SHRINK);
    if (options_.discovery && entry.facts.hostname) {
      auto discovery = options_.discovery;
      const auto facts = entry.facts;
      // The observer redraws the marker alone when the list of sightings changes, without building
      // the row again. It holds copies of the service pointer and the facts, because the entry
      // passed in belongs to a list that the next update replaces. Returning null shows no marker.
      auto* marker = Gtk::make_managed<ui::Observer>([discovery, facts]() -> std::unique_ptr<Gtk::Widget> {
        if (!seenOverBluetooth(facts, discovery->bluetoothSensors())) return nullptr;
        auto image = std::make_unique<Gtk::Image>();
        image->set_from_icon_name("bluetooth-active-symbolic", Gtk::ICON_SIZE_MENU);
        image->set_tooltip_text(ui::tr("sotra.sensors.bluetooth_visible"));
        image->get_style_context()->add_class("bluetooth-visible");
        return image;
      });
      box->pack_start(*marker, Gtk::PACK_SHRINK);
    }
    return box;
  }

  Gtk::Widget* onlineState(const SensorFacts& facts, int width) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    if (width > 0) box->set_size_request(width, -1);
    // A state that is neither online nor offline gets its own dot and a dash, so that an unknown
    // sensor is not mistaken for an offline one.
    const auto state = onlineStateOf(facts);
    auto* dot = Gtk::make_managed<Gtk::Label>("●");
    dot->get_style_context()->add_class(state == OnlineState::online    ? "online-dot"
                                        : state == OnlineState::offline ? "offline-dot"
                                                                        : "unknown-dot");
    box->pack_start(*dot, Gtk::PACK_SHRINK);
    box->pack_start(*matrixText(state == OnlineState::online    ? ui::tr("sotra.overview.sensors.online")
                                : state == OnlineState::offline ? ui::tr("sotra.overview.sensors.offline")
                                                                : std::string("—"),
                                -1),
                    Gtk::PACK_SHRINK);
    return box;
  }

  Gtk::Button* identityButton(const SensorEntry& entry, const std::string& key) {
    auto* button = ui::named<Gtk::Button>(key);
    button->set_relief(Gtk::RELIEF_NONE);
    button->get_style_context()->add_class("matrix-identity-button");
    button->get_accessible()->set_name(roomNameOf(entry.facts));
    auto room = entry.room;
    auto tap = options_.onTap;
    // Captures copies of the room and the callback, not the entry. Without either of them the
    // button is still there, but a click does nothing.
    scope_.connect(button->signal_clicked(), [room, tap] {
      if (tap && room) tap(room);
    });
    return button;
  }

  Gtk::Widget* buildRow(std::size_t position, const SensorEntry& entry) {
    const auto& f = entry.facts;
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    row->get_style_context()->add_class(position % 2 == 1 ? "matrix-row-odd" : "matrix-row");
    // The oid names the row; a sensor without one takes its position, so the fourth row is then
    // "sensorMatrixRow_3".
    auto* button = identityButton(entry, "sensorMatrixRow_" + f.oid.value_or(std::to_string(position)));
    auto* identity = Gtk::make_managed<ui::TableRow>(identityLayout());
    identity->set_margin_start(kIdentityInset);
    // The addresses stay whole: a narrow window scrolls the matrix rather than cut them.
    identity->set_size_request(identityLayout()->minimumWidth(), -1);
    // In the order of the headings; a cell moved here must be moved in kMatrixColumnKeys and
    // identityLayout() too.
    Gtk::Widget* cells[] = {roomName(entry, -1),
                            matrixText(liveOrDash(f.serial), -1, "monospace"),
                            matrixText(liveOrDash(f.lanMac), -1, "monospace"),
                            matrixText(liveOrDash(f.wlanMac), -1, "monospace"),
                            connection(f, -1),
                            matrixText(ipAddressOf(f), -1, "monospace"),
                            onlineState(f, -1)};
    int at = 0;
    for (auto* c : cells) identity->attach(*c, at++);
    button->add(*identity);
    row->pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
    for (const auto& configuration : configurations_) {
      // Outside the identity button, so that the deploy and retry buttons in it are not nested in
      // another button.
      auto* cell = configCell(entry, configuration);
      cell->set_size_request(kConfigColumn, -1);
      row->pack_start(*cell, Gtk::PACK_SHRINK);
    }
    return row;
  }

  Gtk::Widget* connection(const SensorFacts& f, int width) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    if (width > 0) box->set_size_request(width, -1);
    const bool wifi = routesOverWifi(f);
    box->pack_start(*matrixIcon(wifi ? "network-wireless-symbolic" : "network-wired-symbolic"), Gtk::PACK_SHRINK);
    box->pack_start(*matrixText(wifi ? "WiFi" : "Ethernet", -1), Gtk::PACK_SHRINK);
    return box;
  }

  // The narrow form of a row. There is no header above the cards, so each value and each
  // configuration carries its own label, and the configuration cells are the same as the matrix's.
  Gtk::Widget* buildCard(const SensorEntry& entry) {
    const auto& f = entry.facts;
    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    card->get_style_context()->add_class("sensor-card");
    auto* button = identityButton(entry, "sensorCard_" + f.oid.value_or(roomNameOf(f)));
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    top->pack_start(*roomName(entry, -1), Gtk::PACK_SHRINK);
    top->pack_end(*onlineState(f, -1), Gtk::PACK_SHRINK);
    inner->pack_start(*top, Gtk::PACK_SHRINK);
    auto line = [inner](const char* key, const std::string& value, bool mono) {
      auto* l = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
      l->pack_start(*matrixText(ui::tr(key), 96, "dim-label"), Gtk::PACK_SHRINK);
      // An empty value is shown as a dash, so the line does not look unfinished.
      l->pack_start(*matrixText(value.empty() ? "—" : value, -1, mono ? "monospace" : nullptr), Gtk::PACK_SHRINK);
      inner->pack_start(*l, Gtk::PACK_SHRINK);
    };
    line("sotra.sensors.matrix.col.conn", routesOverWifi(f) ? "WiFi" : "Ethernet", false);
    line("sotra.sensors.matrix.col.serial", liveOrDash(f.serial), true);
    line("sotra.sensors.matrix.col.lan_mac", liveOrDash(f.lanMac), true);
    line("sotra.sensors.matrix.col.wlan_mac", liveOrDash(f.wlanMac), true);
    line("sotra.sensors.matrix.col.ip", ipAddressOf(f), true);
    button->add(*inner);
    card->pack_start(*button, Gtk::PACK_SHRINK);
    if (!configurations_.empty()) {
      card->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      for (const auto& configuration : configurations_) {
        auto* l = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
        l->pack_start(*matrixIcon("network-wireless-symbolic"), Gtk::PACK_SHRINK);
        l->pack_start(*matrixText(configuration.name, -1, "teal-text"), Gtk::PACK_SHRINK);
        auto* cell = configCell(entry, configuration);
        cell->set_size_request(150, -1);
        l->pack_end(*cell, Gtk::PACK_SHRINK);
        card->pack_start(*l, Gtk::PACK_SHRINK);
      }
    }
    return card;
  }

  // Rebuilt alone when the statuses, the section's running actions or its reloads change.
  Gtk::Widget* configCell(const SensorEntry& entry, const ulvi::WifiConfiguration& configuration) {
    // The builder runs again long after this call, so it captures copies of what it needs and
    // neither this nor the entry. Reading state->version() inside it, with the result discarded,
    // is what ties the cell to the state's changes.
    auto state = options_.state;
    auto statuses = options_.statuses;
    const auto oid = entry.facts.oid;
    // Settled when the row is built. An unknown state counts as not online, and the cell then
    // offers no retry.
    const bool online = entry.facts.isOnline && *entry.facts.isOnline == 1;
    const std::string suffix = oid.value_or("") + "_" + configuration.oid;
    return Gtk::make_managed<ui::Observer>(
        [state, statuses, oid, online, configuration, suffix]() -> std::unique_ptr<Gtk::Widget> {
          (void)state->version();
          // Without a statuses store there is nothing to decide from, and the cell shows a default
          // CellDecision.
          const auto decision =
              statuses ? decideCell(oid, configuration.oid, statuses->customizationStatuses().items()) : CellDecision{};
          auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
          box->set_name("sensorCell_" + suffix);
          using K = CellDecision::Kind;
          if (decision.kind == K::deploy) {
            // Running deployments are looked up by sensor and configuration together, so one in
            // progress turns the spinner in its own cell and leaves the other cells of the row
            // usable.
            const bool running = state->deploying(deployKey(oid, configuration.oid));
            auto* deploy = ui::named<Gtk::Button>("sensorCellDeploy_" + suffix);
            deploy->set_relief(Gtk::RELIEF_NONE);
            deploy->get_style_context()->add_class("compact-teal");
            auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
            if (running) {
              auto* spin = Gtk::make_managed<Gtk::Spinner>();
              spin->start();
              inner->pack_start(*spin, Gtk::PACK_SHRINK);
            } else {
              inner->pack_start(*matrixIcon("mail-send-symbolic"), Gtk::PACK_SHRINK);
            }
            inner->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("sotra.wifi_form.deployments.action.deploy")),
                              Gtk::PACK_SHRINK);
            deploy->add(*inner);
            deploy->get_accessible()->set_name(ui::tr("sotra.wifi_form.deployments.action.deploy") + " " +
                                               configuration.name);
            // Blocks a second click while the first deployment is still running.
            deploy->set_sensitive(!running);
            // The task is detached and the state captured by value, so the action does not depend
            // on this button, which is replaced when the cell redraws.
            deploy->signal_clicked().connect(
                [state, oid, configuration] { state->deploy(oid, configuration.oid, configuration.name).detach(); });
            box->pack_start(*deploy, Gtk::PACK_SHRINK);
            return box;
          }
          // Whatever is neither to be deployed, installed nor failed reads as requested.
          const char* text = decision.kind == K::installed ? "sotra.sensors.matrix.cell.installed"
                             : decision.kind == K::failed  ? "sotra.wifi_form.deployments.status.failed"
                                                           : "sotra.wifi_form.deployments.status.requested";
          auto* pill = ui::named<Gtk::Label>("sensorCellPill_" + suffix, ui::tr(text));
          pill->get_style_context()->add_class(decision.kind == K::installed ? "pill-teal"
                                               : decision.kind == K::failed  ? "pill-red"
                                                                             : "pill-orange");
          box->pack_start(*pill, Gtk::PACK_SHRINK);
          // Retry is offered for a failed and for a requested installation alike, but only to a
          // sensor that was online when its row was built; an installed one shows its pill alone.
          if (decision.kind != K::installed && online) {
            const bool running = state->retrying(decision.implementationId);
            auto* retry = ui::named<Gtk::Button>("sensorCellRetry_" + suffix);
            retry->set_relief(Gtk::RELIEF_NONE);
            retry->get_style_context()->add_class("compact-teal");
            if (running) {
              auto* spin = Gtk::make_managed<Gtk::Spinner>();
              spin->start();
              retry->add(*spin);
            } else {
              retry->set_label(ui::tr("sotra.wifi_form.deployments.action.retry"));
            }
            retry->set_sensitive(!running);
            const auto id = decision.implementationId;
            retry->signal_clicked().connect([state, id] { state->retry(id).detach(); });
            box->pack_start(*retry, Gtk::PACK_SHRINK);
          }
          box->show_all();
          return box;
        });
  }

  RoomsetMatrixSectionOptions options_;
  base::async::Scheduler& scheduler_;
  std::vector<ulvi::WifiConfiguration> configurations_;
  // The order wanted, against which buildSlice() checks the rows shown. Positions below next_ are
  // already done; the rest may still show the previous list.
  std::vector<SensorEntry> sorted_;
  std::size_t next_ = 0;
  Gtk::Button* header_ = nullptr;
  Gtk::Label* title_ = nullptr;
  Gtk::Label* count_ = nullptr;
  Gtk::Image* chevron_ = nullptr;
  Gtk::Box* body_ = nullptr;
  Gtk::Box* rows_ = nullptr;
  // The rows built in rows_, in order, and the sensor each shows as it read when built.
  std::vector<Gtk::Widget*> rowWidgets_;
  // Kept the same length as rowWidgets_: both are pushed, replaced, popped and cleared together,
  // and the slices index them with the same position.
  std::vector<SensorEntry> shownEntries_;
  // Not managed, so that it can be handed to leaving_ and deleted only after its rows. It is null
  // while the section is closed, which update() reads as having nothing to refresh.
  std::unique_ptr<Gtk::Widget> content_;
  base::async::TimerHandle slice_;
  base::async::TimerHandle place_;
  Gtk::ScrolledWindow* pageScroller_ = nullptr;  // the page's vertical scroller, found once
  // Contents of closed sections still holding rows, and the rows' box of each.
  struct Leaving {
    std::unique_ptr<Gtk::Widget> content;
    Gtk::Box* rows = nullptr;
  };
  // Holds several entries when the section is closed and opened again, or rebuilt, faster than the
  // rows can be deleted. The rows pointer of each stays valid as long as its content does.
  std::vector<Leaving> leaving_;
  base::async::TimerHandle teardown_;
  // Members are destroyed in reverse order, so the connections and the reaction go first, while
  // the widgets and options that their callbacks use still exist.
  ui::Scope scope_;  // last
};

}  // namespace

// Callers hold only the view interface, through which update() is reached; the class itself stays
// private to these sources.
std::unique_ptr<RoomsetMatrixSectionView> makeRoomsetMatrixSection(RoomsetMatrixSectionOptions options) {
  return std::make_unique<RoomsetMatrixSection>(std::move(options));
}

}  // namespace tevra::admin::sotra::sensors
