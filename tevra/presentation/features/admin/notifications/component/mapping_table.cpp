/*
 * Builds an editable two-column table over a list of rows that a store owns, and the three
 * specifications that tie such tables to the notification edit store. The table watches the number
 * of rows and keeps one row widget for each position. A row widget reads its cells from the list
 * and sends typed text back by position and column through the specification's callbacks, so the
 * store remains the one place where the data lives. Serial columns can also offer known serials
 * while the user types, matched by serial or by room label.
 */
#include "tevra/presentation/features/admin/notifications/component/mapping_table.h"

#include <atkmm/object.h>
#include <glibmm/ustring.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/entry.h>
#include <gtkmm/entrycompletion.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/separator.h>

#include <utility>

#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::notifications {

namespace {

constexpr std::uint32_t kRemoveRed = 0xFFDC2626;

// The columns of the suggestion list. They get their positions from the add calls: the serial is
// column 0 and the label column 1.
class SerialColumns final : public Gtk::TreeModelColumnRecord {
 public:
  SerialColumns() {
    add(serial);
    add(label);
  }
  Gtk::TreeModelColumn<Glib::ustring> serial;
  Gtk::TreeModelColumn<Glib::ustring> label;
};

// One record for all tables, made at first use. Filling, matching and picking must use the same
// column objects, as these carry the positions in the model.
const SerialColumns& serialColumns() {
  static const SerialColumns columns;
  return columns;
}

// The cell of row `index`, column `column`, as the list holds it now ("" past its end); a tracked read.
std::string cellAt(const base::rx::ObservableList<MapRow>& rows, std::size_t index, std::size_t column) {
  const auto& all = rows.items();
  // Row widgets and the table's count both follow the list, so a widget may still read a position
  // that was just removed; it gets an empty text, whichever runs first.
  if (index >= all.size()) return {};
  const auto& cells = all[index]->items();
  return column < cells.size() ? cells[column] : std::string();
}

// One row, by position: its fields show whatever row is at `index`.
class MappingRow final : public Gtk::Box {
 public:
  MappingRow(const MappingTableSpec& spec, std::size_t index)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), spec_(spec), index_(index) {
    get_style_context()->add_class("mapping-row");
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    // Widget names count from 0 and the spoken names from 1: the first row of
    // "notification_ext_int_map" has the field "notification_ext_int_map_key:0", and its
    // accessible name ends in 1.
    const std::string at = ":" + std::to_string(index);
    key_ = ui::named<Gtk::Entry>(spec.key + "_key" + at);
    value_ = ui::named<Gtk::Entry>(spec.key + "_value" + at);
    for (auto* e : {key_, value_}) {
      e->set_has_frame(false);
      e->set_hexpand(true);
      e->get_style_context()->add_class("mapping-cell");
    }
    key_->set_placeholder_text(spec.keyHint);
    value_->set_placeholder_text(spec.valueHint);
    key_->get_accessible()->set_name(spec.keyHeader + " " + std::to_string(index + 1));
    value_->get_accessible()->set_name(spec.valueHeader + " " + std::to_string(index + 1));
    line->pack_start(*key_, Gtk::PACK_EXPAND_WIDGET);
    auto* rule = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL);
    rule->set_size_request(1, 28);
    rule->set_valign(Gtk::ALIGN_CENTER);
    line->pack_start(*rule, Gtk::PACK_SHRINK);
    line->pack_start(*value_, Gtk::PACK_EXPAND_WIDGET);
    auto* remove = ui::named<Gtk::Button>(spec.key + "_remove" + at);
    remove->set_relief(Gtk::RELIEF_NONE);
    // The same width as the blank at the end of the table's header strip, so the headings stand
    // over their fields.
    remove->set_size_request(36, -1);
    remove->set_tooltip_text(ui::tr("admin.notification.mapping.remove"));
    remove->get_accessible()->set_name(ui::tr("admin.notification.mapping.remove") + " " + std::to_string(index + 1));
    remove->set_image(*ui::tevraSvgPicture(ui::iconAsset("close"), 16, kRemoveRed));
    line->pack_start(*remove, Gtk::PACK_SHRINK);
    pack_start(*line, Gtk::PACK_SHRINK);
    divider_ = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
    // The table calls show_all() on each new row; without this the divider would appear under the
    // last row too.
    divider_->set_no_show_all(true);
    pack_start(*divider_, Gtk::PACK_SHRINK);
    if (spec.suggestions) addSuggestions();

    // The readers below take this pointer and the index by value; the list it points to must
    // outlive the row.
    const auto* rows = spec_.rows;
    // Works both ways: the field follows column 0 of the row now at this index, and typed text
    // goes to update with the same index and column. The value field does so with column 1.
    ui::bindText(
        scope_, *key_, [rows, index] { return cellAt(*rows, index, 0); },
        [this](std::string text) { spec_.update(index_, 0, text); });
    ui::bindText(
        scope_, *value_, [rows, index] { return cellAt(*rows, index, 1); },
        [this](std::string text) { spec_.update(index_, 1, text); });
    // The value is marked only once its key is filled in, so a freshly added, empty row does not
    // start out red. The mark does not stop the text from reaching the store.
    if (spec.integerValues)
      ui::bindClass(scope_, *value_, "error", [rows, index] {
        return !cellAt(*rows, index, 0).empty() &&
               !NotificationEditDialogStore::isWholeMappingNumber(cellAt(*rows, index, 1));
      });
    scope_.connect(remove->signal_clicked(), [this] { spec_.remove(index_); });
  }

  void setDivider(bool on) { divider_->set_visible(on); }

 private:
  // The serials as an entry completion: the popup shows each with its room label; picking one puts the serial
  // alone in the field. Serials that other rows use are not offered.
  void addSuggestions() {
    // Filled once, when the row is made; serials added to the list later do not appear in this
    // row's popup.
    const auto& columns = serialColumns();
    auto model = Gtk::ListStore::create(columns);
    for (const auto& serial : *spec_.suggestions) {
      auto row = *model->append();
      row[columns.serial] = serial;
      std::string label;
      if (spec_.labels) {
        // Labels are optional, both as a whole and for each serial; without one the popup shows
        // the serial beside an empty cell.
        if (const auto it = spec_.labels->find(serial); it != spec_.labels->end()) label = it->second;
      }
      row[columns.label] = label;
    }
    completion_ = Gtk::EntryCompletion::create();
    completion_->set_model(model);
    // Makes the serial the text column, which also gives the popup its first cell; the label's
    // cell is packed after it.
    completion_->set_text_column(columns.serial);
    // Lets an emptied field get suggestions as well; serialMatches accepts every serial for an
    // empty text.
    completion_->set_minimum_key_length(0);
    // The popup may be wider than the narrow key field, which leaves room for the label.
    completion_->set_popup_set_width(false);
    auto* labelCell = Gtk::make_managed<Gtk::CellRendererText>();
    labelCell->property_foreground() = "#6B7280";
    labelCell->property_ellipsize() = Pango::ELLIPSIZE_END;
    completion_->pack_start(*labelCell, true);
    completion_->add_attribute(labelCell->property_text(), columns.label);
    // Replaces GTK's own matching, which compares the start of the text column alone. Used serials
    // are checked at each match, so one freed in another row is offered again.
    completion_->set_match_func([this](const Glib::ustring& typed, const Gtk::TreeModel::const_iterator& iter) {
      const std::string serial = Glib::ustring((*iter)[serialColumns().serial]);
      const std::string label = Glib::ustring((*iter)[serialColumns().label]);
      return !usedByAnotherRow(serial) && serialMatches(typed, serial, label);
    });
    scope_.connect(completion_->signal_match_selected(), [this](const Gtk::TreeModel::iterator& iter) {
      key_->set_text(Glib::ustring((*iter)[serialColumns().serial]));  // reported through the field's binding
      // Puts the cursor behind the serial, ready for further typing.
      key_->set_position(-1);
      // Tells GTK that the pick has been dealt with.
      return true;
    });
    key_->set_completion(completion_);
  }

  // Compares exactly, with upper and lower case distinct. The row's own serial does not count:
  // with A in row 0 and B in row 1, row 0 is offered A but not B.
  bool usedByAnotherRow(const std::string& serial) const {
    // Read through peek, as this is a lookup at match time and not something to follow.
    const auto& all = spec_.rows->peek();
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (i == index_) continue;
      const auto& cells = all[i]->peek();
      if (!cells.empty() && cells[0] == serial) return true;
    }
    return false;
  }

  // Refers to the table's own copy, so a row must not outlive its table.
  const MappingTableSpec& spec_;
  // Fixed for the widget's life. When an earlier entry is removed the widget stays where it is and
  // shows the entry that moved up.
  std::size_t index_;
  Gtk::Entry* key_ = nullptr;
  Gtk::Entry* value_ = nullptr;
  Gtk::Separator* divider_ = nullptr;
  Glib::RefPtr<Gtk::EntryCompletion> completion_;
  // Destroyed first, which ends the bindings before the fields they write to.
  ui::Scope scope_;  // last
};

// The title and the add button are always present; the frame with headings and rows is there only
// while the list has entries.
class MappingTable final : public Gtk::Box {
 public:
  explicit MappingTable(MappingTableSpec spec) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), spec_(std::move(spec)) {
    set_name(spec_.key);
    get_style_context()->add_class("mapping-table");
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    title_ = ui::named<Gtk::Label>(spec_.key + "_title");
    title_->set_xalign(0);
    title_->get_style_context()->add_class("mapping-title");
    auto* description = Gtk::make_managed<Gtk::Label>(spec_.description);
    description->set_xalign(0);
    description->set_line_wrap(true);
    description->get_style_context()->add_class("mapping-description");
    description->get_style_context()->add_class("dim-label");
    texts->pack_start(*title_, Gtk::PACK_SHRINK);
    texts->pack_start(*description, Gtk::PACK_SHRINK);
    header->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    auto* add = ui::named<Gtk::Button>(spec_.key + "_add", ui::tr("admin.notification.mapping.add"));
    add->set_relief(Gtk::RELIEF_NONE);
    add->set_image(*ui::tevraSvgPicture(ui::iconAsset("add"), 16, 0xFF4CB3B3));
    add->set_always_show_image(true);
    add->set_valign(Gtk::ALIGN_START);
    add->get_accessible()->set_name(ui::tr("admin.notification.mapping.add") + ": " + spec_.title);
    header->pack_end(*add, Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);

    frame_ = ui::named<Gtk::Box>(spec_.key + "_rows", Gtk::ORIENTATION_VERTICAL);
    frame_->get_style_context()->add_class("mapping-frame");
    auto* strip = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    strip->get_style_context()->add_class("mapping-header");
    strip->set_homogeneous(false);
    for (const auto* text : {&spec_.keyHeader, &spec_.valueHeader}) {
      auto* label = Gtk::make_managed<Gtk::Label>(*text);
      label->set_xalign(0);
      label->set_hexpand(true);
      strip->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    }
    // Stands in for the remove button's column, which has no heading.
    auto* blank = Gtk::make_managed<Gtk::Box>();
    blank->set_size_request(36, -1);
    strip->pack_start(*blank, Gtk::PACK_SHRINK);
    frame_->pack_start(*strip, Gtk::PACK_SHRINK);
    list_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    frame_->pack_start(*list_, Gtk::PACK_SHRINK);
    // Shown now: show_all() stops at a widget that is not shown with its parent, so the frame's header and
    // list stayed hidden and the added rows with them.
    strip->show_all();
    list_->show();
    frame_->set_no_show_all(true);
    pack_start(*frame_, Gtk::PACK_SHRINK);
    show_all();

    scope_.connect(add->signal_clicked(), [this] { spec_.add(); });
    // Follows the count and not the cells, so typing in a field does not run fit. The row's own
    // bindings carry the changes of its text.
    scope_.react([this] { return spec_.rows->size(); }, [this](std::size_t count) { fit(count); });
  }

 private:
  // Rows are added or dropped at the end; the others keep their fields and show the row now at their place.
  void fit(std::size_t count) {
    while (rows_.size() > count) rows_.pop_back();
    // The size before the push is the new row's index: going from 2 rows to 4 makes indexes 2 and
    // 3. Removing the first of a, b, c drops the third widget, and the other two then show b and
    // c.
    while (rows_.size() < count) {
      rows_.push_back(std::make_unique<MappingRow>(spec_, rows_.size()));
      list_->pack_start(*rows_.back(), Gtk::PACK_SHRINK);
      // The table's own show_all() ran in the constructor, before this row existed.
      rows_.back()->show_all();
    }
    // Set again for every row after each change, because the last row may have a new neighbour or
    // have lost one. Three rows get on, on, off.
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->setDivider(i + 1 < rows_.size());
    title_->set_text(spec_.title + " (" + std::to_string(count) + ")");
    // With no rows even the headings disappear, leaving the title with "(0)" and the add button.
    frame_->set_visible(count > 0);
  }

  // Declared before rows_, so it is destroyed after the rows that refer to it.
  MappingTableSpec spec_;
  Gtk::Label* title_ = nullptr;
  Gtk::Box* frame_ = nullptr;
  Gtk::Box* list_ = nullptr;
  // The table owns the row widgets, so popping one here destroys it and takes it out of the box.
  std::vector<std::unique_ptr<MappingRow>> rows_;
  ui::Scope scope_;  // last
};

}  // namespace

// Ignores case and finds the text anywhere: "r12" matches the serial "SENSOR123", and "bath"
// matches a label "Bathroom 2". An empty text matches everything.
bool serialMatches(const std::string& typed, const std::string& serial, const std::string& label) {
  const std::string needle = Glib::ustring(typed).lowercase();
  if (needle.empty()) return true;
  return Glib::ustring(serial).lowercase().find(needle) != std::string::npos ||
         Glib::ustring(label).lowercase().find(needle) != std::string::npos;
}

// The callbacks and the row pointer refer to the store itself, so it must outlive the table made
// from this specification; the same goes for the two functions below. No suggestions are set, so
// the codes are typed freely.
MappingTableSpec alertCodeTable(NotificationEditDialogStore& store) {
  MappingTableSpec s;
  s.key = "notification_alert_code_map";
  s.title = ui::tr("admin.notification.mapping.codes.title");
  s.description = ui::tr("admin.notification.mapping.codes.description");
  s.keyHeader = ui::tr("admin.notification.mapping.codes.key");
  s.keyHint = "5";
  s.valueHeader = ui::tr("admin.notification.mapping.codes.value");
  s.valueHint = "fall";
  s.rows = &store.alertCodeMapRows();
  s.add = [&store] { store.addAlertCodeMapRow(); };
  s.remove = [&store](std::size_t i) { store.removeAlertCodeMapRow(i); };
  s.update = [&store](std::size_t i, std::size_t c, const std::string& v) { store.updateAlertCodeMapRow(i, c, v); };
  return s;
}

// Null serials leave the key field without a completion. Null labels still allow one, with empty
// label cells.
MappingTableSpec externalRefIntTable(NotificationEditDialogStore& store,
                                     std::shared_ptr<const std::vector<std::string>> serials,
                                     std::shared_ptr<const std::map<std::string, std::string>> labels) {
  MappingTableSpec s;
  s.key = "notification_ext_int_map";
  s.title = ui::tr("admin.notification.mapping.int.title");
  s.description = ui::tr("admin.notification.mapping.int.description");
  s.keyHeader = ui::tr("admin.notification.mapping.serial");
  s.keyHint = "SENSOR123";
  s.valueHeader = ui::tr("admin.notification.mapping.int.value");
  s.valueHint = "42";
  s.rows = &store.externalRefIntMapRows();
  s.add = [&store] { store.addExternalRefIntMapRow(); };
  s.remove = [&store](std::size_t i) { store.removeExternalRefIntMapRow(i); };
  s.update = [&store](std::size_t i, std::size_t c, const std::string& v) {
    store.updateExternalRefIntMapRow(i, c, v);
  };
  s.suggestions = std::move(serials);
  s.labels = std::move(labels);
  // Turns on the error mark for values that are not whole numbers; this is the only one of the
  // three tables to set it.
  s.integerValues = true;
  return s;
}

// Offers the same kind of serial suggestions as the table above, but takes any text as the value
// and marks none as an error.
MappingTableSpec externalRefStrTable(NotificationEditDialogStore& store,
                                     std::shared_ptr<const std::vector<std::string>> serials,
                                     std::shared_ptr<const std::map<std::string, std::string>> labels) {
  MappingTableSpec s;
  s.key = "notification_ext_str_map";
  s.title = ui::tr("admin.notification.mapping.str.title");
  s.description = ui::tr("admin.notification.mapping.str.description");
  s.keyHeader = ui::tr("admin.notification.mapping.serial");
  s.keyHint = "SENSOR123";
  s.valueHeader = ui::tr("admin.notification.mapping.str.value");
  s.valueHint = ui::tr("admin.notification.mapping.str.hint");
  s.rows = &store.externalRefStrMapRows();
  s.add = [&store] { store.addExternalRefStrMapRow(); };
  s.remove = [&store](std::size_t i) { store.removeExternalRefStrMapRow(i); };
  s.update = [&store](std::size_t i, std::size_t c, const std::string& v) {
    store.updateExternalRefStrMapRow(i, c, v);
  };
  s.suggestions = std::move(serials);
  s.labels = std::move(labels);
  return s;
}

// The table is managed, so the container it is added to owns it.
Gtk::Widget* mappingTable(MappingTableSpec spec) { return Gtk::make_managed<MappingTable>(std::move(spec)); }

}  // namespace tevra::admin::notifications
