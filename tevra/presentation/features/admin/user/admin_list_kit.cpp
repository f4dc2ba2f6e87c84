/*
 * Builds the shared pieces of the administration list screens and decides which layout a window
 * width gets. A screen lets ListLayoutState follow its allocations, then assembles a search field,
 * header, scroller and rows or cards from the functions here. Header and rows line up through one
 * size group that the screen passes to both endListTableHeader and listRowActions. Parts returned
 * as raw pointers are managed widgets that belong to the container they are packed into, while
 * rows, cards and the popup come as unique_ptr and stay the caller's.
 */
#include "tevra/presentation/features/admin/user/admin_list_kit.h"

#include <atkmm/object.h>
#include <gtkmm/image.h>
#include <gtkmm/separator.h>

#include <utility>

#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/tevra_popup.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/presentation/widgets/karvo_text_form_field.h"
#include "ulvi_common/utils/label_text.h"

namespace tevra::admin {

// The sizeM test comes first, so narrow windows get cards whatever `labelledFrom` is. With
// `labelledFrom` at sizeM, no width gives iconActions: sizeM gives cards and the classes above it
// labelled actions.
ListLayout listLayoutFor(double width, ui::WidthClass labelledFrom) {
  const auto size = ui::widthClass(width);
  if (size == ui::WidthClass::sizeM) return ListLayout::cards;
  if (size < labelledFrom) return ListLayout::iconActions;
  return ListLayout::textActions;
}

// Both this state and the screen are captured by reference, so they must outlive the scope's
// connection and the posted turn.
void ListLayoutState::follow(Gtk::Widget& screen, ui::Scope& scope, base::async::Scheduler& scheduler) {
  scope.connect(screen.signal_size_allocate(), [this, &screen, &scheduler](Gtk::Allocation&) {
    // The cast drops the fraction before the class is chosen: a width of 599.6 is judged as 599.
    // The posted turn below must cut it the same way, or the two could disagree at a breakpoint.
    const ListLayout next = listLayoutFor(static_cast<int>(ui::contextWidth(screen)), labelledFrom_);
    // While a turn is pending, further allocations post nothing, so a drag across a breakpoint
    // costs one relayout.
    if (next == layout_.peek() || pending_) return;
    pending_ = true;
    relayout_ = scheduler.post([this, &screen] {
      pending_ = false;
      // The width is measured again instead of using `next`, since the window may have changed
      // size between the allocation and this turn. If it went back, the old layout is simply set
      // again.
      layout_.set(listLayoutFor(static_cast<int>(ui::contextWidth(screen)), labelledFrom_));
    });
  });
}

// Without the ellipsis the label asks for the full width of its cut text, which then widens the
// row.
Gtk::Label* listCell(std::string_view key, const std::string& text, bool ellipsize) {
  auto* label = ui::named<Gtk::Label>(key, ulvi::labelText(text));
  label->set_xalign(0);
  if (ellipsize) {
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_single_line_mode(true);
  }
  return label;
}

Gtk::Entry* listSearchField(std::string_view key, std::function<void(const std::string&)> onChanged) {
  auto* search = ulvi::karvoTextFormField(key, {.onChanged = std::move(onChanged)});
  search->set_placeholder_text(ui::tr("tevra.search"));
  // A placeholder is no label, so screen readers get the same text as the field's name.
  search->get_accessible()->set_name(ui::tr("tevra.search"));
  search->set_icon_from_pixbuf(ui::CachedSvgIcons::instance().pixbuf(ui::iconAsset("search"), 18),
                               Gtk::ENTRY_ICON_PRIMARY);
  return search;
}

Gtk::Button* listAddIconButton(std::string_view key, std::string_view textKey) {
  auto* button = ui::named<Gtk::Button>(key);
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_image(*ui::tevraSvgPicture(ui::iconAsset("add"), 22));
  const std::string text = ui::tr(textKey);
  // The button shows no text, so the translated text serves both as accessible name and as
  // tooltip.
  button->get_accessible()->set_name(text);
  button->set_tooltip_text(text);
  return button;
}

// `row` is an output: whatever it pointed to before is replaced. It belongs to the returned box
// and is valid only as long as that box is.
Gtk::Box* listTableHeader(std::string_view key, Gtk::Box*& row) {
  auto* header = ui::named<Gtk::Box>(key, Gtk::ORIENTATION_VERTICAL);
  row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->get_style_context()->add_class("notifications-table-header");
  header->pack_start(*row, Gtk::PACK_SHRINK);
  header->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  return header;
}

// The cell is empty, so its width comes from the group alone; it must be the group given to
// listRowActions. Packed from the end, it stays at the edge where the rows have their actions.
void endListTableHeader(Gtk::Box& row, const Glib::RefPtr<Gtk::SizeGroup>& group) {
  auto* actionsTitle = Gtk::make_managed<Gtk::Box>();
  group->add_widget(*actionsTitle);
  row.pack_end(*actionsTitle, Gtk::PACK_SHRINK);
}

// `list` and `area` are outputs owned by the returned scroller. As it never scrolls sideways, the
// content's minimum width becomes the scroller's own, so long cells need their ellipsis to let the
// window shrink.
Gtk::ScrolledWindow* listScroller(std::string_view listKey, Gtk::Box*& list, Gtk::Box*& area) {
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  area = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  list = ui::named<Gtk::Box>(listKey, Gtk::ORIENTATION_VERTICAL, 0);
  area->pack_start(*list, Gtk::PACK_SHRINK);
  scroller->add(*area);
  return scroller;
}

namespace {

void asListItem(Gtk::Widget& item, std::string_view name, const std::string& accessibleName) {
  item.set_name(std::string(name));
  item.get_accessible()->set_role(Atk::ROLE_LIST_ITEM);
  item.get_accessible()->set_name(accessibleName);
}

}  // namespace

// The caller must keep the returned pointer while the row is shown: destroying it takes the row
// out of its container.
std::unique_ptr<Gtk::Box> listRow(std::string_view name, const std::string& accessibleName) {
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->get_style_context()->add_class("notification-row");
  asListItem(*row, name, accessibleName);
  return row;
}

std::unique_ptr<Gtk::Box> listCard(std::string_view name, const std::string& accessibleName,
                                   Gtk::Orientation orientation, int spacing) {
  auto card = std::make_unique<Gtk::Box>(orientation, spacing);
  card->get_style_context()->add_class("notification-card");
  asListItem(*card, name, accessibleName);
  return card;
}

// Sets neither widget name nor accessible name, unlike listRow; the screen gives those for the
// entry the row currently shows.
void styleListRow(Gtk::Box& row) {
  row.get_style_context()->add_class("notification-row");
  row.get_accessible()->set_role(Atk::ROLE_LIST_ITEM);
}

// The comparison uses the cut text because that is what the label holds; against the uncut text, a
// long entry would be set again on each call. raw() compares bytes, whereas Glib::ustring's own
// operators collate by locale and may find different texts equal.
void setListCell(Gtk::Label& cell, const std::string& text) {
  const std::string shown = ulvi::labelText(text);
  if (cell.get_text().raw() != shown) cell.set_text(shown);
}

// Positions count from 0: 0 and 2 stay plain, 1 and 3 are tinted. The class is also removed,
// because a reused row may move from an odd to an even position.
void tintListRow(Gtk::Widget& row, int position) {
  auto context = row.get_style_context();
  if (position % 2 == 1)
    context->add_class("notification-row-tinted");
  else
    context->remove_class("notification-row-tinted");
}

Gtk::Box* listRowActions(const Glib::RefPtr<Gtk::SizeGroup>& group) {
  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  actions->set_halign(Gtk::ALIGN_END);
  actions->set_valign(Gtk::ALIGN_CENTER);
  group->add_widget(*actions);
  return actions;
}

// Without a label the icon is drawn at 20 instead of 18 and `text` reaches the user only through
// the accessible name, which is therefore set in both cases.
Gtk::Button* listActionButton(std::string_view key, std::string_view asset, const std::string& text, bool labelled) {
  auto* button = ui::named<Gtk::Button>(key);
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_image(*ui::tevraSvgPicture(ui::iconAsset(asset), labelled ? 18 : 20));
  if (labelled) {
    button->set_label(text);
    // GTK may hide a button's image once it has a label, depending on the desktop's settings; this
    // keeps the icon.
    button->set_always_show_image(true);
  }
  button->get_accessible()->set_name(text);
  return button;
}

// bodyKey, titleKey and textKey only name the widgets; title and text are what gets translated and
// shown.
Gtk::Widget* listEmptyBody(const ListEmptyTexts& texts) {
  auto* body = ui::named<Gtk::Box>(texts.bodyKey, Gtk::ORIENTATION_VERTICAL, 8);
  body->set_valign(Gtk::ALIGN_CENTER);
  body->set_halign(Gtk::ALIGN_CENTER);
  body->set_margin_top(48);
  body->pack_start(*ui::tevraSvgPicture(ui::iconAsset("search"), 48, 0xFF9CA3AF), Gtk::PACK_SHRINK);
  auto* title = ui::named<Gtk::Label>(texts.titleKey, ui::tr(texts.title));
  title->get_style_context()->add_class("title-medium");
  body->pack_start(*title, Gtk::PACK_SHRINK);
  auto* text = ui::named<Gtk::Label>(texts.textKey, ui::tr(texts.text));
  text->get_style_context()->add_class("dim-label");
  body->pack_start(*text, Gtk::PACK_SHRINK);
  return body;
}

std::unique_ptr<Gtk::Widget> listPopup(ulvi::PopupStore& popups, int margin) {
  auto popup = ui::makeBoundTevraPopup(popups);
  // The end side follows the text direction: right in left-to-right languages, left in
  // right-to-left ones.
  popup->set_halign(Gtk::ALIGN_END);
  popup->set_valign(Gtk::ALIGN_START);
  popup->set_margin_top(margin);
  popup->set_margin_end(margin);
  return popup;
}

// The barrier label is used as given, so the caller passes it already translated.
ui::DialogOptions listDeleteDialogOptions(std::string barrierLabel) {
  ui::DialogOptions options;
  options.placement = ulvi::DialogPlacement::centred;
  options.fitContent = true;
  options.barrierLabel = std::move(barrierLabel);
  return options;
}

}  // namespace tevra::admin
