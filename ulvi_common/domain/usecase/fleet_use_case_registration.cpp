#include "ulvi_common/domain/usecase/fleet_use_case_registration.h"

#include <memory>

#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/alert/get_video_url_use_case.h"
#include "ulvi_common/domain/usecase/room/move_room_to_roomset_use_case.h"
#include "ulvi_common/domain/usecase/room/update_room_use_case.h"
#include "ulvi_common/domain/usecase/roomset/roomset_use_cases.h"
#include "ulvi_common/domain/usecase/sensor/get_preview_use_case.h"

namespace ulvi::usecase {

void registerFleetUseCases(di::ServiceLocator& locator) {
  di::ServiceLocator* l = &locator;
  auto fleet = [l] { return l->tryGet<CurrentOrganizationInterface>(); };
  locator.registerLazySingletonIfAbsent<UpdateRoomUseCase>(
      [fleet] { return std::make_shared<UpdateRoomUseCase>(fleet()); });
  locator.registerLazySingletonIfAbsent<MoveRoomToRoomsetUseCase>(
      [] { return std::make_shared<MoveRoomToRoomsetUseCase>(); });
  locator.registerLazySingletonIfAbsent<CreateRoomSetUseCase>(
      [fleet] { return std::make_shared<CreateRoomSetUseCase>(fleet()); });
  locator.registerLazySingletonIfAbsent<UpdateRoomsetUseCase>(
      [fleet] { return std::make_shared<UpdateRoomsetUseCase>(fleet()); });
  locator.registerLazySingletonIfAbsent<DeleteRoomSetUseCase>(
      [fleet] { return std::make_shared<DeleteRoomSetUseCase>(fleet()); });
  locator.registerLazySingletonIfAbsent<GetVideoUrlUseCase>([] { return std::make_shared<GetVideoUrlUseCase>(); });
  locator.registerLazySingletonIfAbsent<GetPreviewUseCaseInterface>(
      []() -> std::shared_ptr<GetPreviewUseCaseInterface> { return std::make_shared<GetPreviewUseCase>(); });
}

}  // namespace ulvi::usecase
