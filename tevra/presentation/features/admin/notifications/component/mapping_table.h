#pragma once

// The mapping tables of the alert-script form (internal to the dialog's sections): editable two-column lists of
// key and value rows over one of the store's row lists. Rows are kept by position: after a removal each row's
// fields show the row now at their place. The serial tables offer the organization's sensor serials as keys.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"

namespace Gtk {
class Widget;
}

namespace tevra::admin::notifications {

struct MappingTableSpec {
  std::string key;  // widget keys: "<key>_title", "<key>_add", "<key>_key:<i>", "<key>_value:<i>", "<key>_remove:<i>"
  std::string title;
  std::string description;
  std::string keyHeader;
  std::string valueHeader;
  std::string keyHint;
  std::string valueHint;
  const base::rx::ObservableList<MapRow>* rows = nullptr;
  std::function<void()> add;
  std::function<void(std::size_t)> remove;
  std::function<void(std::size_t, std::size_t, const std::string&)> update;
  // Offered as keys with their room labels; none: a plain key field.
  std::shared_ptr<const std::vector<std::string>> suggestions;
  std::shared_ptr<const std::map<std::string, std::string>> labels;
  bool integerValues = false;  // a value that is no whole number marks its cell
};

MappingTableSpec alertCodeTable(NotificationEditDialogStore& store);
MappingTableSpec externalRefIntTable(NotificationEditDialogStore& store,
                                     std::shared_ptr<const std::vector<std::string>> serials,
                                     std::shared_ptr<const std::map<std::string, std::string>> labels);
MappingTableSpec externalRefStrTable(NotificationEditDialogStore& store,
                                     std::shared_ptr<const std::vector<std::string>> serials,
                                     std::shared_ptr<const std::map<std::string, std::string>> labels);

// A managed table named `spec.key`.
Gtk::Widget* mappingTable(MappingTableSpec spec);

// Whether a serial is offered for `typed` (lower-cased, it is part of the serial or of its room label; every
// serial when nothing is typed).
bool serialMatches(const std::string& typed, const std::string& serial, const std::string& label);

}  // namespace tevra::admin::notifications
