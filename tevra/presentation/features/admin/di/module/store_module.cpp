/*
 * Registers the administration screens' stores, and the video player's, with the service locator
 * by calling each feature's own register function in turn. No store is looked up here, and the
 * calls share nothing but the locator.
 */
#include "tevra/presentation/features/admin/di/module/store_module.h"

#include "tevra/presentation/features/admin/care_units/components/edit_room_dialog/store/edit_room_dialog_store.h"
#include "tevra/presentation/features/admin/care_units/store/add_care_unit_store.h"
#include "tevra/presentation/features/admin/care_units/store/care_units_store.h"
#include "tevra/presentation/features/admin/care_units/store/edit_care_unit_store.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_project_store.h"
#include "tevra/presentation/features/admin/user/store/user_edit_dialog_store.h"
#include "tevra/presentation/features/admin/user/store/user_invite_dialog_store.h"
#include "tevra/presentation/features/admin/user/store/users_screen_store.h"
#include "tevra/presentation/features/video_player/store/video_player_store.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace tevra::admin {

// The locator is a reference and a coroutine does not copy what it refers to, so it must live
// until the task has finished.
base::async::Task<void> StoreModule::configureStoreModuleInjection(ulvi::di::ServiceLocator& locator) {
  // In the order of the screens that use them; each screen's store joins here as the screen is built.
  care_units::registerEditRoomDialogStore(locator);
  notifications::registerNotificationEditDialogStore(locator);
  video_player::registerVideoPlayerStore(locator);
  care_units::registerCareUnitsStore(locator);
  care_units::registerAddCareUnitStore(locator);
  care_units::registerEditCareUnitStore(locator);
  user::registerUsersScreenStore(locator);
  user::registerUserEditDialogStore(locator);
  user::registerUserInviteDialogStore(locator);
  sotra::registerOnboardingProjectStore(locator);
  // Nothing above is awaited. This statement is what makes the function a coroutine, so that
  // callers get a task to await like any other start-up step.
  co_return;
}

}  // namespace tevra::admin
