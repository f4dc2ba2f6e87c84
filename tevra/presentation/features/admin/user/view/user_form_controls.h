#pragma once

// The user dialogs' shared controls. Each shows the values it is given and holds none of its own: a change goes
// to its callback, and the owner passes the new value back through the setter.
//   - RoleOptionsSwitcher: the Medical, Admin and Medical Admin cards, enabled by UserAdminRules.
//   - LanguageDropdown: English, French, Dutch; a stored code is shown through normalize.
//   - ReportTypeSection: the weekly and monthly report switches (_SwitchTile lines).

#include <functional>
#include <string>
#include <string_view>

#include "tevra/presentation/features/admin/user/store/user_admin_rules.h"

namespace Gtk {
class Widget;
}

namespace tevra::admin::user {

struct RoleOptionsSwitcherOptions {
  std::string selectedRole;  // a role key; one outside the three selects no card
  std::function<void(const std::string&)> onChanged;
  UserAdminPermissions permissions;  // which cards can be chosen
};
// A managed switcher named `key`; its cards are "<key>:Medical", "<key>:Admin" and "<key>:Medical Admin".
Gtk::Widget* roleOptionsSwitcher(std::string_view key, RoleOptionsSwitcherOptions options);
void setRoleOptionsSelected(Gtk::Widget& switcher, const std::string& roleKey);
void setRoleOptionsPermissions(Gtk::Widget& switcher, const UserAdminPermissions& permissions);

class LanguageDropdown {
 public:
  // "en", "fr" or "nl" (see normalizeLanguageCode).
  static std::string normalize(std::string_view code);
};
// A managed drop-down named `key`, labelled "preferred_language" unless `showLabel` is false.
Gtk::Widget* languageDropdown(std::string_view key, const std::string& code,
                              std::function<void(const std::string&)> onChanged, bool showLabel = true);
void setLanguageDropdownValue(Gtk::Widget& dropdown, const std::string& code);

// A managed section named `key`: the heading "tevra.report_type" and the two switches "<key>:weekly" and
// "<key>:monthly".
Gtk::Widget* reportTypeSection(std::string_view key, bool weekly, bool monthly, std::function<void(bool)> onWeekly,
                               std::function<void(bool)> onMonthly);
void setReportTypeValues(Gtk::Widget& section, bool weekly, bool monthly);

}  // namespace tevra::admin::user
