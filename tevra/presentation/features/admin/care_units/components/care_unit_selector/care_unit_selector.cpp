#include "tevra/presentation/features/admin/care_units/components/care_unit_selector/care_unit_selector.h"

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/flowboxchild.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::care_units {
namespace {

constexpr std::uint32_t kSelectorNavy = 0xFF102444;
constexpr int kListMaxHeight = 200;
constexpr int kListGap = 4;

Gtk::Image* icon(const char* asset, int size) {
  return Gtk::make_managed<Gtk::Image>(ui::CachedSvgIcons::instance().pixbuf(asset, size, kSelectorNavy));
}

class CareUnitSelector final : public Gtk::Box {
 public:
  CareUnitSelector(std::string_view key, CareUnitSelectorOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2), key_(key), options_(std::move(options)) {
    set_name(key_);
    auto* label = Gtk::make_managed<Gtk::Label>(ui::tr("admin.care_unit.title"));
    label->set_xalign(0);
    label->get_style_context()->add_class("field-label");
    pack_start(*label, Gtk::PACK_SHRINK);

    field_.set_name(key_ + "Field");
    field_.get_style_context()->add_class("care-unit-selector-field");
    field_.set_visible_window(true);
    field_.get_accessible()->set_name(ui::tr("admin.care_unit.title"));
    field_.get_accessible()->set_role(Atk::ROLE_PUSH_BUTTON);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    chips_.set_selection_mode(Gtk::SELECTION_NONE);
    chips_.set_row_spacing(8);
    chips_.set_column_spacing(8);
    chips_.set_homogeneous(false);
    chips_.set_hexpand(true);
    chips_.set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(chips_, Gtk::PACK_EXPAND_WIDGET);
    row->pack_end(arrow_, Gtk::PACK_SHRINK);
    field_.add(*row);
    field_.signal_button_press_event().connect([this](GdkEventButton* event) {
      if (event->type != GDK_BUTTON_PRESS || event->button != 1) return false;
      toggle();
      return true;
    });
    pack_start(field_, Gtk::PACK_SHRINK);

    list_.set_name(key_ + "ListRows");
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.set_propagate_natural_height(true);
    scroller_.set_max_content_height(kListMaxHeight);
    scroller_.add(list_);
    scroller_.show_all();
    popover_.add(scroller_);
    popover_.set_name(key_ + "List");
    popover_.get_style_context()->add_class("dropdown-list");
    // Taps elsewhere leave the list open: only the field, a pick or the selector's end close it.
    popover_.set_modal(false);
    popover_.set_position(Gtk::POS_BOTTOM);
    popover_.set_relative_to(field_);
    showArrow();
    fillChips();
  }

  ~CareUnitSelector() override {
    open_ = false;
    popover_.hide();
  }

  void setValues(std::vector<std::string> chosen, std::vector<std::string> offered) {
    options_.chosen = std::move(chosen);
    options_.offered = std::move(offered);
    fillChips();
    if (open_) fillList();
  }

  bool isOpen() const { return open_; }
  Gtk::Widget* content() const { return open_ ? const_cast<Gtk::ScrolledWindow*>(&scroller_) : nullptr; }

 private:
  void toggle() { open_ ? close() : open(); }

  void open() {
    open_ = true;
    fillList();
    const int width = field_.get_allocated_width();
    scroller_.set_size_request(width > 0 ? width : -1, -1);
    popover_.set_pointing_to(Gdk::Rectangle(0, field_.get_allocated_height() + kListGap, std::max(width, 1), 1));
    popover_.show();
    showArrow();
  }

  void close() {
    open_ = false;
    popover_.hide();
    showArrow();
  }

  void showArrow() {
    arrow_.set(ui::CachedSvgIcons::instance().pixbuf(
        open_ ? "assets/icons/v2/arrow_top.svg" : "assets/icons/v2/arrow_bottom.svg", 20, kSelectorNavy));
  }

  // Chips and rows are owned here and replaced only when refilled, never from inside their own click.
  void fillChips() {
    // A chip's own close mark may be what changed the list: the old chips go once its click is over.
    for (auto& chip : chipWidgets_) {
      chips_.remove(*chip);
      retired_.push_back(std::move(chip));
    }
    chipWidgets_.clear();
    if (!retired_.empty()) Glib::signal_idle().connect_once(sigc::mem_fun(*this, &CareUnitSelector::dropRetired));
    for (std::size_t i = 0; i < options_.chosen.size(); ++i) {
      const std::string& label = options_.chosen[i];
      auto* chip = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
      chip->set_name(key_ + "Chip:" + std::to_string(i));
      chip->get_style_context()->add_class("care-unit-chip");
      auto* text = Gtk::make_managed<Gtk::Label>(label);
      text->set_ellipsize(Pango::ELLIPSIZE_END);
      text->set_single_line_mode(true);
      text->set_max_width_chars(24);
      chip->pack_start(*text, Gtk::PACK_SHRINK);
      auto* remove = ui::named<Gtk::Button>(key_ + "ChipRemove:" + std::to_string(i));
      remove->set_relief(Gtk::RELIEF_NONE);
      remove->get_style_context()->add_class("chip-close");
      remove->set_image(*icon("assets/icons/v2/close.svg", 14));
      remove->get_accessible()->set_name(ui::tr("tevra.remove_care_unit") + " " + label);
      remove->signal_clicked().connect([this, label] { removeCareUnit(label); });
      chip->pack_start(*remove, Gtk::PACK_SHRINK);
      // The flow box's own child is what must go with the chip, so it is the one owned here.
      auto cell = std::make_unique<Gtk::FlowBoxChild>();
      cell->add(*chip);
      cell->set_can_focus(false);
      cell->show_all();
      chips_.add(*cell);
      chipWidgets_.push_back(std::move(cell));
    }
  }

  void fillList() {
    rowWidgets_.clear();
    const auto available = careUnitsAvailableToAdd(options_.offered, options_.chosen);
    if (available.empty()) {
      auto empty = std::make_unique<Gtk::Label>(ui::tr("tevra.all_care_units_added"));
      empty->set_name(key_ + "Empty");
      empty->get_style_context()->add_class("dropdown-empty");
      empty->set_justify(Gtk::JUSTIFY_CENTER);
      list_.pack_start(*empty, Gtk::PACK_SHRINK);
      empty->show();
      rowWidgets_.push_back(std::move(empty));
      return;
    }
    for (const auto& label : available) {
      auto row = std::make_unique<Gtk::Button>();
      row->set_name(key_ + "Option:" + label);
      row->set_relief(Gtk::RELIEF_NONE);
      row->get_style_context()->add_class("dropdown-row");
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* text = Gtk::make_managed<Gtk::Label>(label);
      text->set_xalign(0);
      text->set_ellipsize(Pango::ELLIPSIZE_END);
      line->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
      line->pack_end(*icon("assets/icons/v2/add.svg", 16), Gtk::PACK_SHRINK);
      row->add(*line);
      row->get_accessible()->set_name(label);
      row->signal_clicked().connect([this, label] { addCareUnit(label); });
      list_.pack_start(*row, Gtk::PACK_SHRINK);
      row->show_all();
      rowWidgets_.push_back(std::move(row));
    }
  }

  void dropRetired() { retired_.clear(); }

  void addCareUnit(const std::string& label) {
    const bool chosen = std::find(options_.chosen.begin(), options_.chosen.end(), label) != options_.chosen.end();
    close();
    if (chosen || !options_.onChanged) return;
    auto next = options_.chosen;
    next.push_back(label);
    options_.onChanged(std::move(next));
  }

  void removeCareUnit(const std::string& label) {
    auto next = options_.chosen;
    std::erase(next, label);
    if (options_.onChanged) options_.onChanged(std::move(next));
  }

  std::string key_;
  CareUnitSelectorOptions options_;
  bool open_ = false;
  // Declared outside in: the popover goes before what it holds, the widgets before their owners' lists.
  Gtk::Popover popover_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL};
  Gtk::EventBox field_;
  Gtk::FlowBox chips_;
  Gtk::Image arrow_;
  std::vector<std::unique_ptr<Gtk::Widget>> chipWidgets_;
  std::vector<std::unique_ptr<Gtk::Widget>> rowWidgets_;
  std::vector<std::unique_ptr<Gtk::Widget>> retired_;
};

CareUnitSelector& selectorOf(const Gtk::Widget& widget) {
  auto* selector = dynamic_cast<const CareUnitSelector*>(&widget);
  if (!selector) throw std::invalid_argument("not a CareUnitSelector");
  return const_cast<CareUnitSelector&>(*selector);
}

}  // namespace

std::vector<std::string> careUnitsAvailableToAdd(const std::vector<std::string>& offered,
                                                 const std::vector<std::string>& chosen) {
  std::vector<std::string> out;
  for (const auto& label : offered) {
    if (std::find(chosen.begin(), chosen.end(), label) == chosen.end()) out.push_back(label);
  }
  return out;
}

Gtk::Widget* careUnitSelector(std::string_view key, CareUnitSelectorOptions options) {
  return Gtk::make_managed<CareUnitSelector>(key, std::move(options));
}

void setCareUnitSelectorValues(Gtk::Widget& selector, std::vector<std::string> chosen,
                               std::vector<std::string> offered) {
  selectorOf(selector).setValues(std::move(chosen), std::move(offered));
}

bool isCareUnitListOpen(const Gtk::Widget& selector) { return selectorOf(selector).isOpen(); }

Gtk::Widget* careUnitListContent(const Gtk::Widget& selector) { return selectorOf(selector).content(); }

}  // namespace tevra::admin::care_units
