/*
 * Each save is a coroutine that folds its ending, whether success, refusal or a caught exception,
 * into one SaveOutcome. The move starts from a display label, turns it back into a roomset through
 * careUnitLabel, and hands room, roomset and organization to the use case. The spoken texts go
 * through the edit store instead: first its three setters, then save(). saveRoomSetChange does not
 * call reannounceRoomsets, so refreshing the lists after a move is a separate step for the caller.
 */
#include "tevra/presentation/features/kiosk/room_details_dialog/store/room_details_actions.h"

#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/care_units/components/edit_room_dialog/store/edit_room_dialog_store.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/store/room_details_rules.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/domain/usecase/room/move_room_to_roomset_use_case.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::kiosk::details {

namespace {
// These two helpers set the success flag and the popup type together, so the two cannot contradict
// each other.
SaveOutcome failed(std::string message) { return {false, std::move(message), ulvi::TevraPopupType::error}; }
SaveOutcome succeeded(std::string message) { return {true, std::move(message), ulvi::TevraPopupType::success}; }
}  // namespace

base::async::Task<SaveOutcome> saveRoomSetChange(std::shared_ptr<ulvi::ObservableRoom> room, std::string label,
                                                 std::shared_ptr<ulvi::CurrentOrganizationInterface> fleet,
                                                 std::shared_ptr<ulvi::usecase::MoveRoomToRoomsetUseCase> move) {
  ulvi::smartPrint("🔍 DEBUG: _saveRoomSetChange appelé avec: " + label);
  try {
    // A null fleet takes the same path as a missing current organization, and both answer with the
    // organization_not_found key.
    auto org = fleet ? fleet->currentOrganization() : nullptr;
    if (!org) {
      ulvi::smartPrint("❌ DEBUG: currentOrganization est null");
      co_return failed("tevra.organization_not_found");
    }
    ulvi::smartPrint("✅ DEBUG: currentOrganization trouvé: " + org->organizationLabel());
    std::shared_ptr<ulvi::ObservableRoomset> target;
    if (auto sets = org->roomSets()) {
      for (const auto& roomset : *sets) {
        // The comparison uses the function that availableCareUnits builds its entries with, so a
        // picked entry finds its roomset again, even one listed by its oid for want of a label.
        // When two roomsets share a label, the first in the organization's order wins.
        if (roomset && careUnitLabel(*roomset) == label) {
          target = roomset;
          break;
        }
      }
    }
    // The throw ends in the catch below, so the user sees the general error key while the precise
    // reason goes only to the log.
    if (!target) throw std::runtime_error("Target care unit not found");
    ulvi::smartPrint("✅ DEBUG: targetRoomset trouvé: " + careUnitLabel(*target));
    ulvi::usecase::MoveRoomToRoomsetParameters params{
        .room = room, .targetRoomset = target, .currentOrganization = org};
    ulvi::smartPrint("✅ DEBUG: paramètres créés");
    ulvi::smartPrint("🚀 DEBUG: appel de _moveRoomUseCase.execute");
    if (!move) throw std::runtime_error("no move use case");
    auto moving = move->execute(std::move(params));
    const auto result = co_await moving;
    ulvi::smartPrint(std::string("✅ DEBUG: usecase exécuté, résultat: ") + (result.success ? "true" : "false"));
    if (result.success) co_return succeeded("tevra.room_moved_successfully");
    co_return failed(result.message);
  } catch (const std::exception& e) {
    ulvi::smartPrint(std::string("❌ DEBUG: Erreur dans _saveRoomSetChange: ") + e.what());
  }
  // Reached only after the catch, because each path through the try block returns or throws.
  co_return failed("tevra.something_went_wrong");
}

void reannounceRoomsets(ulvi::ObservableOrganization& org) {
  auto sets = org.roomSets();
  if (!sets) return;
  // The copy has to be taken before clear(), since `sets` is the live list and would have nothing
  // left to put back.
  auto copy = sets->toVector();
  // Clearing and refilling share one action, so observers get them as one batch rather than
  // meeting an empty list in between.
  base::rx::action("RoomDetailsDialogBody._saveRoomSetChange", [&] {
    sets->clear();
    sets->addAll(copy);
  });
}

base::async::Task<SaveOutcome> saveSpokenTextOverrides(std::shared_ptr<admin::care_units::EditRoomDialogStore> store,
                                                       std::string en, std::string fr, std::string nl) {
  if (!store) co_return failed("tevra.something_went_wrong");
  // All three texts are set on every save, so the caller must pass the existing text of a language
  // for which it shows no field. The values are not rolled back here if the save fails.
  store->setSpoketTextEng(std::move(en));
  store->setSpoketTextFr(std::move(fr));
  store->setSpoketTextNl(std::move(nl));
  bool ok = false;
  try {
    // A false answer and an exception give the same outcome.
    ok = co_await store->save();
  } catch (const std::exception&) {
    ok = false;
  }
  co_return ok ? succeeded("tevra.spoken_text_saved_successfully") : failed("tevra.something_went_wrong");
}

}  // namespace tevra::kiosk::details
