#pragma once

// The user edit dialog's five sections, each a SectionCard over UserEditDialogStore: personal information
// (the e-mail read-only, the two names), password (a reset link for an existing user, a field for a new one),
// role (RoleOptionsSwitcher under UserAdminRules), access scope (CareUnitSelector) and mail reports (language and
// the two report switches). They hold no state: every value comes from the store through the dialog's scope and
// every edit goes to a store setter.

#include <functional>
#include <memory>

#include "tevra/presentation/features/admin/user/store/user_admin_rules.h"

namespace Gtk {
class Widget;
}
namespace ui {
class Scope;
}
namespace ulvi {
class ObservableUlviUser;
}

namespace tevra::admin::user {

class UserEditDialogStore;

struct UserEditSectionsContext {
  UserEditDialogStore& store;
  ui::Scope& scope;  // the dialog's: reactions and connections end with it
  std::shared_ptr<ulvi::ObservableUlviUser> user;
  UserAdminPermissions permissions;
  std::function<void()> onSendResetLink;
};

// Managed sections, named "user_edit_personal_information", "user_edit_password", "user_edit_role",
// "user_edit_access_scope" and "user_edit_mail_reports". Fields inside: "user_edit_dialog_email_field",
// "user_edit_dialog_first_name_field", "user_edit_dialog_last_name_field", "user_edit_dialog_password_field",
// "user_edit_dialog_send_reset_link", "user_edit_dialog_role", "user_edit_dialog_care_units",
// "user_edit_dialog_language" and "user_edit_dialog_reports".
Gtk::Widget* personalInformationSection(const UserEditSectionsContext& context);
Gtk::Widget* passwordSection(const UserEditSectionsContext& context);
Gtk::Widget* roleSection(const UserEditSectionsContext& context);
Gtk::Widget* userAccessScopeSection(const UserEditSectionsContext& context);
Gtk::Widget* mailReportsSection(const UserEditSectionsContext& context);

}  // namespace tevra::admin::user
