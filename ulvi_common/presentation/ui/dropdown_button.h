#pragma once

// The two overlay drop-down buttons: a list of texts with single or multiple choice, and the organization
// picker with search. The list opens under the button, above the page, and closes on a second button
// click, a click outside it, OverlayManager::closeAllOverlays, or the button's removal.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ulvi_common/core/extensions/organization_filter.h"

namespace Gtk {
class Widget;
}

namespace ui {

struct CommonDropdownOptions {
  std::vector<std::string> items;  // shown as they are, or as itemText gives them
  // In place of `items`, the choices of a list that changes (a fleet's rooms): read as the list opens, and followed
  // while it is open, so the button itself never has to be made again for them.
  std::function<std::vector<std::string>()> listItems;
  std::function<std::string(const std::string&)> itemText;  // what a row shows for an item (an id's label)
  std::function<bool(const std::string&)> isSelected;       // a check mark
  std::function<void(const std::string&)> onSelect;         // the owner toggles or sets its selection
  std::string label;
  Gtk::Widget* leading = nullptr;  // managed; taken over
  int width = 200;
  int height = 32;
  bool multiSelect = false;  // the list stays open after a choice
  bool showBorder = false;
  bool showSelectAllNone = false;  // with multiSelect only
  // A semantic class for the button's fill (the stylesheet gives its colour); none: transparent.
  std::string backgroundClass;
  std::function<void()> onSelectAll;   // replaces the built-in select-all
  std::function<void()> onSelectNone;  // replaces the built-in select-none
};

// One organization as the picker shows it; the top bar maps its observable organizations to these.
struct OrganizationChoice {
  std::string oid;
  ulvi::OrganizationNames names;
  std::optional<std::string> partnerType;  // the ERP partner type, for the badge
  bool hasRooms = true;                    // without rooms the row is dimmed
  bool operator==(const OrganizationChoice&) const = default;
};

struct SpecialDropdownItem {
  std::string label;
  std::string icon;  // an icon name (assets/icons/v2/<icon>.svg)
  std::function<void()> onTap;
};

struct OrganizationDropdownOptions {
  // Read while the list is built: a change of what it read rebuilds the open list.
  std::function<std::vector<OrganizationChoice>()> organizations;
  std::function<std::optional<std::string>()> currentOrganizationOid;
  std::function<void(const OrganizationChoice&)> onSelected;
  std::string label;
  Gtk::Widget* leading = nullptr;  // managed; taken over
  bool showSearch = false;
  std::vector<SpecialDropdownItem> specialItems;
};

class DropdownButton;

// UlviCommonDropdownButton and UlviOrganizationDropdownButton: managed buttons named `key`. In the list, the
// rows are named `<key>Item:<item>`, `<key>SelectAll` and `<key>SelectNone`; in the organization list
// `<key>Search`, `<key>Special:<index>` and `<key>Org:<oid>`.
DropdownButton* commonDropdownButton(std::string_view key, CommonDropdownOptions options);
DropdownButton* organizationDropdownButton(std::string_view key, OrganizationDropdownOptions options);

Gtk::Widget& asWidget(DropdownButton& dropdown);

bool isListOpen(const DropdownButton& dropdown);
void toggleList(DropdownButton& dropdown);
void closeList(DropdownButton& dropdown);
// The open list's content (null while closed), for tests and the gallery.
Gtk::Widget* listContent(const DropdownButton& dropdown);

}  // namespace ui
