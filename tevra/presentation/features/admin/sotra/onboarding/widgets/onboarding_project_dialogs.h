#pragma once

// The onboarding project's two slide-in dialogs: InitProjectDialog starts an organization's project (phase,
// leads among its administrators, one invitee, the task matrix; "InitOnboardingProject"), and
// EditOnboardingProjectDialog changes an existing one (phase, connectivity, leads, invitations sent at once,
// the matrix, the dates and the organization's Odoo ticketing settings; "EditOnboardingProject"). Both save
// through the onboarding project store and stay open, with the error shown, when the save fails.

#include <memory>
#include <string>

#include "base/async/task.h"
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_dialog_state.h"

namespace Gtk {
class Widget;
}
namespace ui {
class DialogHandle;
class OverlayHost;
}  // namespace ui

namespace tevra::admin::sotra {

// Keys: "initProjectDialog", "initProjectClose", "initProjectPhase", "initUserChip:<id>", "initInviteEmail",
// "initInviteRole", "initProjectError", "initProjectCancel", "initProjectCreate"; the matrix's own.
std::unique_ptr<Gtk::Widget> makeInitProjectDialog(ui::DialogHandle handle, std::string organizationLabel,
                                                   OnboardingDialogServices services = {});
// Keys: "editProjectDialog", "editProjectClose", "editProjectPhase", "editProjectConnectivity",
// "editLeadChip:<id>", "editInviteEmail", "editInviteRole", "editInviteSend", "editInviteError",
// "editInviteSent", "editProjectDates", "editOrgSettings", "editProjectError", "editProjectCancel",
// "editProjectSave".
std::unique_ptr<Gtk::Widget> makeEditOnboardingProjectDialog(ui::OverlayHost& host, ui::DialogHandle handle,
                                                             OnboardingProject project,
                                                             OnboardingDialogServices services = {});

// Open the dialogs as slide dialogs and end when they close.
base::async::Task<void> showInitProjectDialog(ui::OverlayHost& host, std::string organizationLabel,
                                              OnboardingDialogServices services = {});
base::async::Task<void> showEditOnboardingProjectDialog(ui::OverlayHost& host, OnboardingProject project,
                                                        OnboardingDialogServices services = {});

}  // namespace tevra::admin::sotra
