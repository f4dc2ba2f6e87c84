#include "tevra/presentation/features/admin/di/module/store_module.h"

#include "tevra/presentation/features/admin/care_units/components/edit_room_dialog/store/edit_room_dialog_store.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace tevra::admin {

base::async::Task<void> StoreModule::configureStoreModuleInjection(ulvi::di::ServiceLocator& locator) {
  // In the order of the screens that use them; each screen's store joins here as the screen is built.
  care_units::registerEditRoomDialogStore(locator);
  co_return;
}

}  // namespace tevra::admin
