#include "ulvi_common/presentation/ui/dropdown_button.h"

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/gesturemultipress.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/window.h>

#include <memory>
#include <utility>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "ulvi_common/core/extensions/overlay_manager.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/let_go_later.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/shell_chrome.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace ui {

namespace {

constexpr std::uint32_t kNavy = 0xFF102444;
constexpr std::uint32_t kTeal = 0xFF4CB3B3;

// Rows are owned by the list (not managed: removing a managed widget would not delete it).
std::unique_ptr<Gtk::Button> rowButton(const std::string& key) {
  auto row = std::make_unique<Gtk::Button>();
  row->set_name(key);
  row->set_relief(Gtk::RELIEF_NONE);
  row->get_style_context()->add_class("dropdown-row");
  return row;
}

Gtk::Label* rowLabel(const std::string& text, const char* cls) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->get_style_context()->add_class(cls);
  return label;
}

}  // namespace

// The button and its list. The list is a popover that stays with the button (it follows it when it
// moves) and is only hidden on close: rows are never destroyed from inside their own click, only when the
// list is filled again on opening or on a change of the search text.
class DropdownButton : public Gtk::Button {
 public:
  DropdownButton(std::string key, Gtk::Widget* leading, const std::string& label, int width, int height, int listWidth,
                 int listMaxHeight)
      : key_(std::move(key)), listWidth_(listWidth), listMaxHeight_(listMaxHeight) {
    set_name(key_);
    auto style = get_style_context();
    style->add_class("dropdown-button");
    set_size_request(width, height);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    if (leading) row->pack_start(*leading, Gtk::PACK_SHRINK);
    auto* text = named<Gtk::Label>(key_ + "Label", label);
    text->set_xalign(0);
    text->set_ellipsize(Pango::ELLIPSIZE_END);
    text->get_style_context()->add_class("dropdown-label");
    row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
    row->pack_end(*tevraSvgPicture(iconAsset("arrow-drop-down"), 20, kNavy), Gtk::PACK_SHRINK);
    add(*row);
    signal_clicked().connect([this] { toggle(); });
  }

  ~DropdownButton() override { stopList(); }

  bool isOpen() const { return open_; }
  Gtk::Widget* content() const { return open_ && list_ ? &list_->frame : nullptr; }

  void toggle() { open_ ? close() : open(); }

  void open() {
    if (open_) return;
    open_ = true;
    fill();
    // Left-aligned under the button: the popover centres on this rectangle, which is as wide as the list.
    Gdk::Rectangle under(0, get_allocated_height(), listWidth_, 1);
    auto& popover = list().popover;
    popover.set_pointing_to(under);
    popover.show();
    watchOutsideClicks();
  }

  void close() {
    if (!open_) return;
    open_ = false;
    outsideClicks_.reset();
    disposeRows_ = {};
    if (list_) list_->popover.hide();
    closed();
  }

 protected:
  // Follows nothing more (its teardown's first step; also when let go later).
  void stopList() {
    ulvi::OverlayManager::instance().unregisterCloseCallback(this);
    outsideClicks_.reset();
    disposeRows_ = {};
    open_ = false;  // an unmap during the teardown finds nothing to close
    if (list_) list_->popover.hide();
  }

  // Fills the list for an opening.
  virtual void fill() = 0;
  virtual void closed() {}

  void on_map() override {
    Gtk::Button::on_map();
    if (!registered_) {
      registered_ = true;
      ulvi::OverlayManager::instance().registerCloseCallback(this, [this] { close(); });
    }
  }

  void on_unmap() override {
    close();
    Gtk::Button::on_unmap();
  }

  // Each row removes itself from the list as it goes.
  void clearList() { rows_.clear(); }

  template <class T>
  T* append(std::unique_ptr<T> widget) {
    T* raw = widget.get();
    list().rows->pack_start(*raw, Gtk::PACK_SHRINK);
    raw->show_all();
    rows_.push_back(std::move(widget));
    return raw;
  }

  // The popover and what it holds, made at the first opening (or when a subclass adds to the frame): a
  // dropdown on a page that is never opened costs the page nothing of it.
  struct List {
    // Declared outside in, so each goes before what holds it.
    Gtk::Popover popover;
    Gtk::Box frame{Gtk::ORIENTATION_VERTICAL};  // the search field (if any) above the scrolled rows
    Gtk::ScrolledWindow scroller;
    Gtk::Box* rows = nullptr;  // managed, in scroller
  };
  List& list() {
    if (list_) return *list_;
    list_ = std::make_unique<List>();
    auto& l = *list_;
    l.rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    l.rows->set_size_request(listWidth_, -1);
    l.scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    l.scroller.set_propagate_natural_height(true);
    l.scroller.set_max_content_height(listMaxHeight_);
    l.scroller.add(*l.rows);
    l.frame.pack_end(l.scroller, Gtk::PACK_EXPAND_WIDGET);
    l.frame.show_all();
    l.popover.add(l.frame);
    l.popover.set_name(key_ + "List");
    l.popover.get_style_context()->add_class("dropdown-list");
    l.popover.set_modal(false);  // outside clicks reach what lies beneath; the capture below closes the list
    l.popover.set_position(Gtk::POS_BOTTOM);
    l.popover.set_relative_to(*this);
    return l;
  }
  Gtk::Box& listFrame() { return list().frame; }

  std::string key_;
  int listWidth_;
  int listMaxHeight_;
  std::unique_ptr<List> list_;
  std::vector<std::unique_ptr<Gtk::Widget>> rows_;
  base::rx::Disposer disposeRows_;

 private:
  // A press anywhere in the window that is neither in the list nor on this button closes the list; the
  // press goes on to what it was for (the gesture never claims it).
  void watchOutsideClicks() {
    auto* top = dynamic_cast<Gtk::Window*>(get_toplevel());
    if (!top) return;
    outsideClicks_ = Gtk::GestureMultiPress::create(*top);
    outsideClicks_->set_propagation_phase(Gtk::PHASE_CAPTURE);
    outsideClicks_->set_button(0);
    outsideClicks_->signal_pressed().connect([this](int, double, double) {
      const GdkEvent* event = outsideClicks_->get_last_event(outsideClicks_->get_current_sequence());
      GtkWidget* target = event ? gtk_get_event_widget(const_cast<GdkEvent*>(event)) : nullptr;
      GtkWidget* popover = GTK_WIDGET(list().popover.gobj());
      const bool inside =
          target && (target == popover || gtk_widget_is_ancestor(target, popover) || target == GTK_WIDGET(gobj()) ||
                     gtk_widget_is_ancestor(target, GTK_WIDGET(gobj())));
      if (!inside) close();
    });
  }

  Glib::RefPtr<Gtk::GestureMultiPress> outsideClicks_;
  bool open_ = false;
  bool registered_ = false;
};

namespace {

class CommonDropdown final : public DropdownButton {
 public:
  explicit CommonDropdown(std::string key, CommonDropdownOptions o)
      : DropdownButton(std::move(key), o.leading, o.label, o.width, o.height, o.width, 300), o_(std::move(o)) {
    auto style = get_style_context();
    if (o_.showBorder) style->add_class("bordered");
    if (!o_.backgroundClass.empty()) style->add_class(o_.backgroundClass);
    onStop(*this, [this] {
      stop();
      stopList();
    });
  }
  ~CommonDropdown() override { stop(); }

  void stop() {
    *alive_ = false;
    disposeRows_ = {};  // its reaction reads this one's choices
    refill_.disconnect();
  }

 private:
  struct Mark {
    std::string item;
    Gtk::Image* image;
  };

  void fill() override {
    if (!o_.listItems) {
      fillRows();
      return;
    }
    // While open, the rows follow the choices; made again after the turn, never from inside a row's own click.
    disposeRows_ = base::rx::reaction([this] { return o_.listItems(); },
                                      [this](const std::vector<std::string>& items) {
                                        if (items == items_) return;
                                        items_ = items;
                                        if (refill_) return;
                                        refill_ = Glib::signal_idle().connect([this] {
                                          refill_.disconnect();
                                          if (isOpen()) fillRows();
                                          return false;
                                        });
                                      });
    items_ = base::rx::untracked([this] { return o_.listItems(); });
    fillRows();
  }

  void closed() override { refill_.disconnect(); }

  const std::vector<std::string>& items() const { return o_.listItems ? items_ : o_.items; }

  void fillRows() {
    clearList();
    marks_.clear();
    if (o_.multiSelect && o_.showSelectAllNone) {
      auto both = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
      both->set_homogeneous(true);
      auto* all = named<Gtk::Button>(key_ + "SelectAll", tr("common.dropdown.select_all"));
      auto* none = named<Gtk::Button>(key_ + "SelectNone", tr("common.dropdown.select_none"));
      for (auto* b : {all, none}) {
        b->set_relief(Gtk::RELIEF_NONE);
        b->get_style_context()->add_class("dropdown-select-all-none");
        both->pack_start(*b);
      }
      all->signal_clicked().connect([this] { selectAll(); });
      none->signal_clicked().connect([this] { selectNone(); });
      append(std::move(both));
      append(std::make_unique<Gtk::Separator>())->get_style_context()->add_class("dropdown-divider");
    }
    for (const auto& item : items()) {
      auto row = rowButton(key_ + "Item:" + item);
      auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
      box->pack_start(*rowLabel(o_.itemText ? o_.itemText(item) : item, "dropdown-item"), Gtk::PACK_EXPAND_WIDGET);
      auto* mark = tevraSvgPicture(iconAsset("check"), 18, kTeal);
      box->pack_end(*mark, Gtk::PACK_SHRINK);
      row->add(*box);
      row->signal_clicked().connect([this, item] { choose(item); });
      append(std::move(row));
      mark->set_no_show_all(true);
      marks_.push_back({item, mark});
    }
    refreshMarks();
  }

  // The owner may rebuild what holds this dropdown to show a choice (a form's chosen value, a row of filters
  // that depend on each other): its handler is called last, and nothing of this, the row's handler included,
  // is touched once it has destroyed this.
  void choose(const std::string& item) {
    const std::string chosen = item;
    const auto onSelect = o_.onSelect;
    if (!o_.multiSelect) close();
    const auto alive = alive_;
    if (onSelect) onSelect(chosen);
    if (*alive && o_.multiSelect) refreshMarks();
  }

  // The owner holds the selection; the marks follow it after every choice.
  void refreshMarks() {
    for (const auto& m : marks_) m.image->set_visible(selected(m.item));
  }

  bool selected(const std::string& item) const { return o_.isSelected && o_.isSelected(item); }

  void selectAll() {
    const auto alive = alive_;
    if (o_.onSelectAll) {
      const auto onSelectAll = o_.onSelectAll;
      onSelectAll();
    } else {
      const auto list = o_.listItems ? base::rx::untracked([this] { return o_.listItems(); }) : o_.items;
      for (const auto& item : list)
        if (*alive && !selected(item) && o_.onSelect) o_.onSelect(item);
    }
    if (*alive) refreshMarks();
  }

  void selectNone() {
    const auto alive = alive_;
    if (o_.onSelectNone) {
      const auto onSelectNone = o_.onSelectNone;
      onSelectNone();
    } else {
      const auto list = o_.listItems ? base::rx::untracked([this] { return o_.listItems(); }) : o_.items;
      for (const auto& item : list)
        if (*alive && selected(item) && o_.onSelect) o_.onSelect(item);
    }
    if (*alive) refreshMarks();
  }

  CommonDropdownOptions o_;
  std::vector<std::string> items_;  // listItems as the open list shows them
  sigc::connection refill_;
  std::vector<Mark> marks_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The shell's text field, which a kiosk types into through the on-screen keyboard; a plain entry without one.
Gtk::Entry* makeSearchField(const std::string& key) {
  const auto chrome = shellChrome();
  if (chrome->searchField) {
    if (auto* field = chrome->searchField(key)) return field;
  }
  return named<Gtk::Entry>(key);
}

class OrganizationDropdown final : public DropdownButton {
 public:
  explicit OrganizationDropdown(std::string key, OrganizationDropdownOptions o)
      : DropdownButton(std::move(key), o.leading, o.label, 200, 32, 320, 400), o_(std::move(o)) {
    onStop(*this, [this] { stopList(); });  // its list's reaction is all it follows
    get_style_context()->add_class("bordered");
    if (o_.showSearch) {
      search_ = makeSearchField(key_ + "Search");
      search_->set_placeholder_text(tr("common.dropdown.search"));
      search_->get_accessible()->set_name(tr("common.dropdown.search"));  // a placeholder names nothing
      search_->set_icon_from_icon_name("system-search-symbolic", Gtk::ENTRY_ICON_PRIMARY);
      search_->get_style_context()->add_class("dropdown-search");
      search_->signal_changed().connect([this] {
        if (isOpen()) fillRows();
      });
      listFrame().pack_start(*search_, Gtk::PACK_SHRINK);
      search_->show();
    }
  }

 private:
  void fill() override {
    // While open, the rows follow the organizations and the current one.
    disposeRows_ = base::rx::reaction(
        [this] {
          return std::make_pair(o_.organizations ? o_.organizations() : std::vector<OrganizationChoice>{},
                                o_.currentOrganizationOid ? o_.currentOrganizationOid() : std::nullopt);
        },
        [this](const auto& now) {
          orgs_ = now.first;
          current_ = now.second;
          fillRows();
        },
        {.fireImmediately = true});
  }

  void closed() override {
    if (search_) search_->set_text("");  // the next opening lists every organization
  }

  void fillRows() {
    clearList();
    for (std::size_t i = 0; i < o_.specialItems.size(); ++i) {
      const auto& special = o_.specialItems[i];
      auto row = rowButton(key_ + "Special:" + std::to_string(i));
      auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      box->pack_start(*tevraSvgPicture(iconAsset(special.icon), 20, kTeal), Gtk::PACK_SHRINK);
      box->pack_start(*rowLabel(special.label, "dropdown-special"), Gtk::PACK_EXPAND_WIDGET);
      row->add(*box);
      row->signal_clicked().connect([this, onTap = special.onTap] {
        close();
        if (onTap) onTap();
      });
      append(std::move(row));
    }
    std::vector<ulvi::OrganizationNames> names;
    names.reserve(orgs_.size());
    for (const auto& org : orgs_) names.push_back(org.names);
    const std::string search = search_ ? std::string(search_->get_text()) : std::string();
    for (std::size_t index : ulvi::filterAndSortOrganizations(names, search)) {
      const OrganizationChoice& org = orgs_[index];
      auto row = rowButton(key_ + "Org:" + org.oid);
      auto style = row->get_style_context();
      style->add_class("dropdown-org-row");
      if (!org.hasRooms) style->add_class("dimmed");
      if (current_ && *current_ == org.oid) style->add_class("current");
      const auto type = ulvi::organizationTypeInfo(org.partnerType);
      auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* icon = tevraSvgPicture(iconAsset("org-" + std::string(type.icon)), 22, type.color);
      icon->get_style_context()->add_class("dropdown-org-icon");
      box->pack_start(*icon, Gtk::PACK_SHRINK);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      texts->pack_start(*rowLabel(ulvi::organizationTitle(org.names), "dropdown-org-title"), Gtk::PACK_SHRINK);
      if (auto subtitle = ulvi::organizationSubtitle(org.names))
        texts->pack_start(*rowLabel(*subtitle, "dropdown-org-subtitle"), Gtk::PACK_SHRINK);
      box->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      row->add(*box);
      row->signal_clicked().connect([this, org] {
        close();
        if (o_.onSelected) o_.onSelected(org);
      });
      append(std::move(row));
    }
  }

  OrganizationDropdownOptions o_;
  Gtk::Entry* search_ = nullptr;
  std::vector<OrganizationChoice> orgs_;
  std::optional<std::string> current_;
};

}  // namespace

DropdownButton* commonDropdownButton(std::string_view key, CommonDropdownOptions options) {
  return Gtk::make_managed<CommonDropdown>(std::string(key), std::move(options));
}

DropdownButton* organizationDropdownButton(std::string_view key, OrganizationDropdownOptions options) {
  return Gtk::make_managed<OrganizationDropdown>(std::string(key), std::move(options));
}

Gtk::Widget& asWidget(DropdownButton& dropdown) { return dropdown; }
bool isListOpen(const DropdownButton& dropdown) { return dropdown.isOpen(); }
void toggleList(DropdownButton& dropdown) { dropdown.toggle(); }
void closeList(DropdownButton& dropdown) { dropdown.close(); }
Gtk::Widget* listContent(const DropdownButton& dropdown) { return dropdown.content(); }

}  // namespace ui
