/*
 * Holds what the edit panel shows of one care unit and sends each change to the server. A setting
 * goes from its edit method through editMember and editField, which put the new value into a fresh
 * copy of the live record, to send, which awaits the answer and then moves the origin forward or
 * undoes the field. Room order takes a separate path: reorders and sorts touch only the local list
 * until saveRoomPositions sends the rooms that are out of place. Both paths note the opening
 * number before they wait and compare it afterwards, so initialize must run before any edit.
 */
#include "tevra/presentation/features/admin/care_units/store/edit_care_unit_store.h"

#include <algorithm>
#include <array>
#include <limits>
#include <sstream>
#include <utility>

#include "base/async/combinators.h"
#include "base/i18n/local_time.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/care_units/store/add_care_unit_store.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/room_position_update_blocker.h"
#include "ulvi_common/domain/usecase/room/update_room_use_case.h"
#include "ulvi_common/domain/usecase/roomset/roomset_use_cases.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::care_units {

using ulvi::usecase::RoomsetUpdateData;
using ulvi::usecase::RoomUpdateData;

namespace {

// Cuts spaces, tabs and line ends from both ends and keeps those inside: for " ICU 2 " first is 1
// and last is 5, so substr(1, 5) gives "ICU 2". Blank text returns early, so last always finds a
// character.
std::string trimmedCareUnitName(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for
// negative values, which a plain char can hold for bytes above 127.
std::string lowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string roomLabelForLog(const RoomPtr& room) { return "\"" + room->label().value_or("") + "\""; }

using ulvi::ChangeOutcome;

// Turns the use case's result into a ChangeOutcome. The shared pointer and the data are taken by
// value, so the coroutine keeps both alive across its wait whatever the caller does meanwhile.
base::async::Task<ChangeOutcome> updateRoomsetThrough(std::shared_ptr<ulvi::usecase::UpdateRoomsetUseCase> useCase,
                                                      RoomsetUpdateData data) {
  // No use case: not done, and no cause to show.
  if (!useCase) co_return false;
  auto attempt = useCase->attempt(std::move(data));
  auto result = co_await std::move(attempt);
  if (result.success) co_return true;
  // A refusal without a stated cause still carries a default RequestFailure, which keeps it apart
  // from the bare false above.
  co_return result.why.value_or(ulvi::RequestFailure{});
}

// The same steps for one room's update. saveRoomPositions also calls it with a null use case to
// get a plain "not done" when no room service is set.
base::async::Task<ChangeOutcome> updateRoomThrough(std::shared_ptr<ulvi::usecase::UpdateRoomUseCase> useCase,
                                                   RoomUpdateData data) {
  if (!useCase) co_return false;
  auto attempt = useCase->attempt(std::move(data));
  auto result = co_await std::move(attempt);
  if (result.success) co_return true;
  co_return result.why.value_or(ulvi::RequestFailure{});
}

void debugLog(const std::string& line) { ulvi::Logger::instance().debug(line); }

// The members the panel edits: each one a failed send sets back from the origin, and the ones the live unit
// must show for a saved record to count as followed.
struct EditedMember {
  void (*restore)(RoomsetUpdateData& edited, const RoomsetUpdateData& origin);
  bool (*same)(const RoomsetUpdateData& a, const RoomsetUpdateData& b);
};

// Makes both functions for one member, given as a template argument. The lambdas capture nothing,
// so they convert to plain function pointers and the table below can be constexpr.
template <auto Member>
constexpr EditedMember edited() {
  return {[](RoomsetUpdateData& d, const RoomsetUpdateData& o) { d.*Member = o.*Member; },
          [](const RoomsetUpdateData& a, const RoomsetUpdateData& b) { return a.*Member == b.*Member; }};
}

// A new setting needs its entry here: without it a failed editRoomset would leave the setting
// changed in the edited record, and followSavedSettings would not notice that the live unit lacks
// it.
constexpr std::array kEditedMembers{edited<&RoomsetUpdateData::label>(), edited<&RoomsetUpdateData::timezone>(),
                                    edited<&RoomsetUpdateData::featureBedexitEnabled>(),
                                    edited<&RoomsetUpdateData::featureCloseFollowUpEnabled>(),
                                    edited<&RoomsetUpdateData::featureCloseFollowUpAlways>()};

// The edited members, as the live unit shows them.
bool showsSettings(const RoomsetUpdateData& live, const RoomsetUpdateData& sent) {
  return std::all_of(kEditedMembers.begin(), kEditedMembers.end(),
                     [&](const EditedMember& m) { return m.same(live, sent); });
}

// The update use case rewrites only a best record it sent itself (a roomset body); a unit read from the short
// poll keeps its old values until the next poll or stream message. The saved record then stands in for it, as a
// stream's roomset body does, so the header, the list and the next edit read what the server holds.
void followSavedSettings(ulvi::ObservableRoomset& unit, const RoomsetUpdateData& sent) {
  const auto best = unit.getBest();
  // A unit with no best record has no source whose form could be followed, so it is left as it is.
  if (!best) return;
  try {
    // The live unit already shows all that was sent, so writing the record again is skipped.
    if (showsSettings(RoomsetUpdateData::fromObservableRoomset(unit), sent)) return;
  } catch (const std::exception&) {
    return;
  }
  // The saved record goes in with the same kind of body as the unit's present best source, core or
  // open API.
  if (ulvi::isCoreRoomset(*best)) {
    unit.updateSourceDTORoomset(ulvi::RoomsetSource(sent.toUlvicoreRequest()));
  } else {
    unit.updateSourceDTORoomset(ulvi::RoomsetSource(sent.toOpenapiRequest()));
  }
}

}  // namespace

std::vector<RoomPtr> roomsInDashboardOrder(std::vector<RoomPtr> rooms) {
  // Each position read once: outside a reaction a room's computed values are worked out at every read.
  std::vector<std::pair<double, RoomPtr>> keyed;
  keyed.reserve(rooms.size());
  for (auto& room : rooms) {
    // A missing room or a room without a position gets infinity and so sorts behind every number.
    // Positions 3, none, 1 come out as 1, 3, none.
    const auto p = room ? room->currentDashboardPosition() : std::nullopt;
    keyed.emplace_back(p ? static_cast<double>(*p) : std::numeric_limits<double>::infinity(), std::move(room));
  }
  // Stable, so rooms with equal keys, among them all those without a position, keep the order they
  // came in.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<RoomPtr> out;
  out.reserve(keyed.size());
  for (auto& [position, room] : keyed) out.push_back(std::move(room));
  return out;
}

std::vector<RoomPtr> roomsAlphabetically(std::vector<RoomPtr> rooms) {
  std::vector<std::pair<std::string, RoomPtr>> keyed;
  keyed.reserve(rooms.size());
  // The key is built once per room, before the pointer is moved into the pair, so the sort does
  // not read labels again. A missing room gets the empty key, as an unlabelled one does.
  for (auto& room : rooms) keyed.emplace_back(lowerAscii(room ? room->label().value_or("") : ""), std::move(room));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<RoomPtr> out;
  out.reserve(keyed.size());
  for (auto& [key, room] : keyed) out.push_back(std::move(room));
  return out;
}

std::vector<RoomPtr> movedRoom(std::vector<RoomPtr> rooms, std::size_t from, std::size_t to) {
  // `to` may equal the size, which means a drop behind the last room; `from` must name an existing
  // room.
  if (from >= rooms.size() || to > rooms.size()) return rooms;
  RoomPtr room = rooms[from];
  rooms.erase(rooms.begin() + static_cast<std::ptrdiff_t>(from));
  // Taking the room out shifts everything behind it down by one. In A B C D, moving from 0 to 2
  // leaves B C D, `to` becomes 1, and the result is B A C D; with `to` 4 it becomes 3 and A ends
  // up last.
  if (to > from) --to;
  rooms.insert(rooms.begin() + static_cast<std::ptrdiff_t>(to), std::move(room));
  return rooms;
}

EditCareUnitStore::EditCareUnitStore(EditCareUnitStoreServices services) : services_(std::move(services)) {}

EditCareUnitStore::~EditCareUnitStore() = default;

std::optional<std::string> EditCareUnitStore::nameProblem(const std::string& name) const {
  // Without an isMakerAdmin service the user counts as no maker administrator, so the stricter
  // naming rule applies.
  auto problem = careUnitNameProblem(name, services_.isMakerAdmin && services_.isMakerAdmin());
  if (problem) return problem;
  const auto unit = roomset_.peek();
  // The current name is compared after trimming, so added outer spaces alone are no change. The
  // empty string still is a problem to callers: they test whether the optional holds something,
  // not whether the text is empty.
  if (unit && unit->label() == trimmedCareUnitName(name)) return std::string();
  return std::nullopt;
}

// Reads the live unit's rooms anew each time; no unit or no room list gives an empty vector. Both
// initialize and discardLocalRoomPositions start the local order from it.
std::vector<RoomPtr> EditCareUnitStore::currentRooms() const {
  const auto unit = roomset_.peek();
  const auto rooms = unit ? unit->rooms() : nullptr;
  return rooms ? roomsInDashboardOrder(rooms->peek()) : std::vector<RoomPtr>{};
}

int EditCareUnitStore::initialize(std::shared_ptr<ulvi::ObservableRoomset> roomset) {
  // Raised before anything else, so a send still waiting from an earlier opening finds a different
  // number when it resumes and leaves the new state alone.
  ++opening_;
  base::rx::action("EditCareUnitStore.initialize", [&] {
    // Must come before currentRooms() below, which reads the rooms from roomset_.
    roomset_.set(roomset);
    std::optional<RoomsetUpdateData> settings;
    try {
      if (roomset) settings = RoomsetUpdateData::fromObservableRoomset(*roomset);
    } catch (const std::exception& e) {
      // A unit without a server record: nothing to edit but its rooms.
      debugLog(std::string("EditCareUnitStore: ") + e.what());
    }
    // Origin and edited start out equal, so hasChanges() is false. When both stay empty, the
    // settings methods return "not done" at once, while the room list still works.
    origin_.set(settings);
    edited_.set(settings);
    zones_.set(services_.zoneNames ? services_.zoneNames() : base::i18n::timeZoneIds());
    localRooms_.replaceAll(currentRooms());
    unsavedPositions_.set(false);
  });
  return opening_;
}

void EditCareUnitStore::endOpening(int opening) {
  // If opening 2 has begun before panel 1 is gone, endOpening(1) compares 1 with 2 and does
  // nothing, so the new panel keeps its state.
  if (opening == opening_) reset();
}

// Leaves opening_ as it is. A late answer after a close is recognised by the null roomset_, and
// since such an answer returns before it clears loading_, the flag is cleared here.
void EditCareUnitStore::reset() {
  base::rx::action("EditCareUnitStore.reset", [&] {
    zones_.set({});
    localRooms_.clear();
    origin_.set(std::nullopt);
    edited_.set(std::nullopt);
    roomset_.set(nullptr);
    loading_.set(false);
    unsavedPositions_.set(false);
  });
}

void EditCareUnitStore::setIsLoading(bool loading) { loading_.set(loading); }

// Builds the two functions editField needs from one member pointer. The value is captured in the
// closure, so it outlives this call's argument.
template <auto Member, class Value>
base::async::Task<ChangeOutcome> EditCareUnitStore::editMember(Value value, KeepOnFailure keep) {
  // Does nothing by default: with KeepOnFailure::yes the edited record keeps the new value after a
  // failure.
  Field restore = [](RoomsetUpdateData&, const RoomsetUpdateData&) {};
  if (keep == KeepOnFailure::no) restore = edited<Member>().restore;
  auto task = editField([value = std::move(value)](RoomsetUpdateData& d) { d.*Member = value; }, std::move(restore));
  co_return co_await std::move(task);
}

base::async::Task<ChangeOutcome> EditCareUnitStore::editRoomsetName(std::string name) {
  const std::string label = trimmedCareUnitName(name);
  // Any problem stops the rename before a request, the empty string for a blank or unchanged name
  // included.
  if (nameProblem(label)) co_return false;
  // A refused or unanswered rename keeps the typed name in the field: the message says why, and the name can be
  // sent again as it is (after an answer that did not read, the server may already hold it).
  auto task = editMember<&RoomsetUpdateData::label>(label, KeepOnFailure::yes);
  co_return co_await std::move(task);
}

base::async::Task<ChangeOutcome> EditCareUnitStore::editTimezone(std::string zone) {
  // No coroutine of its own: the value is moved into editMember's parameters and its task is
  // handed on. The three switches below work the same way.
  return editMember<&RoomsetUpdateData::timezone>(std::move(zone));
}

base::async::Task<ChangeOutcome> EditCareUnitStore::editRoomsetBedExitEnabled(bool enabled) {
  return editMember<&RoomsetUpdateData::featureBedexitEnabled>(enabled);
}

base::async::Task<ChangeOutcome> EditCareUnitStore::editRoomsetCloseFollowUpEnabled(bool enabled) {
  return editMember<&RoomsetUpdateData::featureCloseFollowUpEnabled>(enabled);
}

base::async::Task<ChangeOutcome> EditCareUnitStore::editRoomsetCloseFollowUpAlways(bool always) {
  return editMember<&RoomsetUpdateData::featureCloseFollowUpAlways>(always);
}

base::async::Task<ChangeOutcome> EditCareUnitStore::editRoomset() {
  if (!edited_.peek()) co_return false;
  // All edited members are sent here without reading the live record first, so a failure sets all
  // of them back from the origin, not just one.
  auto task = send(*edited_.peek(), [](RoomsetUpdateData& d, const RoomsetUpdateData& o) {
    for (const EditedMember& m : kEditedMembers) m.restore(d, o);
  });
  co_return co_await std::move(task);
}

base::async::Task<ChangeOutcome> EditCareUnitStore::editField(std::function<void(RoomsetUpdateData&)> apply,
                                                              Field restore) {
  // No settings record was read at the opening, so there is nothing to change or send.
  if (!edited_.peek()) co_return false;
  // The live record, read now: what others changed since the opening goes out as they left it.
  RoomsetUpdateData data = *edited_.peek();
  if (const auto unit = roomset_.peek()) {
    try {
      data = RoomsetUpdateData::fromObservableRoomset(*unit);
    } catch (const std::exception& e) {
      debugLog(std::string("EditCareUnitStore: the edited settings go out as they stand: ") + e.what());
    }
  }
  apply(data);
  // Set before the request goes out, so the panel shows the new value while it waits. The record
  // is the live one plus this change: a name kept from a failed rename does not travel along with,
  // say, a time zone change.
  edited_.set(data);
  auto task = send(std::move(data), std::move(restore));
  co_return co_await std::move(task);
}

// Sends one whole record and settles the state by the answer. Failures and exceptions both end as
// an outcome that is not done, so callers need no catch of their own.
base::async::Task<ChangeOutcome> EditCareUnitStore::send(RoomsetUpdateData data, Field restore) {
  const int opening = opening_;
  setIsLoading(true);
  // Stays false if no updateRoomset service is set, and the send then ends like any other failure.
  ChangeOutcome outcome = false;
  try {
    if (services_.updateRoomset) {
      // Passes a copy, because data is needed again after the wait as the new origin.
      auto task = services_.updateRoomset(data);
      outcome = co_await std::move(task);
    }
  } catch (const std::exception& e) {
    ulvi::Logger::instance().useCaseError("Error updating roomset", ulvi::LogError(e.what()));
    outcome = false;
  } catch (...) {
    outcome = false;
  }
  const bool ok = outcome.done();
  // An answer after the panel closed (or another opened) belongs to no opening: it changes nothing here.
  if (opening != opening_ || !roomset_.peek()) co_return outcome;
  base::rx::action("EditCareUnitStore.editRoomset", [&] {
    if (ok) {
      if (const auto unit = roomset_.peek()) followSavedSettings(*unit, data);
      // The edited record is not touched: it already holds what was sent, or a newer edit made
      // during the wait, which must stay.
      origin_.set(data);
    } else {
      resetEditedField(restore);
    }
    loading_.set(false);
  });
  co_return outcome;
}

// Undoes through `restore` only. If the time zone failed and a switch was changed meanwhile, the
// zone returns to the origin's value and the switch keeps its new one. Without an origin the field
// gets the default record's value.
void EditCareUnitStore::resetEditedField(const Field& restore) {
  if (!edited_.peek()) return;
  RoomsetUpdateData next = *edited_.peek();
  restore(next, origin_.peek() ? *origin_.peek() : RoomsetUpdateData{});
  edited_.set(std::move(next));
}

void EditCareUnitStore::handleLocalRoomReorder(std::size_t oldIndex, std::size_t newIndex) {
  const auto& rooms = localRooms_.peek();
  // The same bounds as in movedRoom, tested here too so that an ignored move neither marks the
  // order as unsaved nor logs anything.
  if (oldIndex >= rooms.size() || newIndex > rooms.size()) return;
  // Copied before the list is replaced, since `rooms` refers to that list and the log line below
  // still needs the room.
  const RoomPtr room = rooms[oldIndex];
  // The index where the room really ends up: from 1 with a drop at 4 it lands at 3. It serves the
  // log only, as movedRoom makes its own correction.
  const std::size_t adjusted = newIndex > oldIndex ? newIndex - 1 : newIndex;
  base::rx::action("EditCareUnitStore.handleLocalRoomReorder", [&] {
    localRooms_.replaceAll(movedRoom(localRooms_.peek(), oldIndex, newIndex));
    unsavedPositions_.set(true);
  });
  debugLog("Local reorder: moved " + roomLabelForLog(room) + " from " + std::to_string(oldIndex) + " to " +
           std::to_string(adjusted));
}

void EditCareUnitStore::sortLocalRoomsAlphabetically() {
  base::rx::action("EditCareUnitStore.sortLocalRoomsAlphabetically", [&] {
    localRooms_.replaceAll(roomsAlphabetically(localRooms_.peek()));
    // Set even if the list was in this order already; saveRoomPositions then finds no room out of
    // place and sends nothing for it.
    unsavedPositions_.set(true);
  });
  debugLog("Local rooms sorted alphabetically");
}

void EditCareUnitStore::discardLocalRoomPositions() {
  base::rx::action("EditCareUnitStore.discardLocalRoomPositions", [&] {
    // Takes the order from the live rooms as they are now, not as they were when the panel opened.
    localRooms_.replaceAll(currentRooms());
    unsavedPositions_.set(false);
  });
  debugLog("Local room positions discarded");
}

void EditCareUnitStore::markReordering() {
  if (services_.markReordering) {
    services_.markReordering();
  } else {
    ulvi::RoomPositionUpdateBlocker::markReorderingHappened();
  }
}

base::async::Task<ChangeOutcome> EditCareUnitStore::saveRoomPositions() {
  // Nothing moved counts as saved, without a request or a loading state.
  if (!unsavedPositions_.peek()) co_return true;
  const int opening = opening_;
  setIsLoading(true);
  ChangeOutcome allSaved = true;
  try {
    // Before the first request, so that the synchronisation is already held back while the
    // positions change one by one.
    markReordering();
    std::vector<base::async::Task<ChangeOutcome>> requests;
    const std::vector<RoomPtr> rooms = localRooms_.peek();
    for (std::size_t i = 0; i < rooms.size(); ++i) {
      // Positions count from 1. If A B C D at 1 to 4 becomes B C A D, then B goes to 1, C to 2 and
      // A to 3, while D already is at 4 and is skipped. A room without a position never equals its
      // target, so it is sent.
      const auto target = static_cast<std::int64_t>(i + 1);
      if (!rooms[i] || rooms[i]->currentDashboardPosition() == target) continue;
      debugLog("Saving position: " + roomLabelForLog(rooms[i]) + " -> " + std::to_string(target));
      RoomUpdateData update;
      update.room = rooms[i];
      update.dashboardPosition = target;
      requests.push_back(services_.updateRoom ? services_.updateRoom(std::move(update))
                                              : updateRoomThrough(nullptr, std::move(update)));
    }
    auto all = base::async::whenAll(std::move(requests));
    auto outcomes = co_await std::move(all);
    // Again: the requests can outlast the blocker's window, and the next poll may still carry old positions.
    markReordering();
    for (auto& outcome : outcomes) {
      // Stops at the first failure, so later ones do not replace its cause. A task that ended
      // without a value counts as failed with no cause.
      if (!allSaved.done()) break;
      if (!outcome.hasValue()) {
        allSaved = false;
      } else if (!outcome.value().done()) {
        allSaved = outcome.value();
      }
    }
  } catch (const std::exception& e) {
    ulvi::Logger::instance().useCaseError("Error saving room positions", ulvi::LogError(e.what()));
    allSaved = false;
  }
  // As in send: an answer for a closed or replaced opening must not clear the flags of the present
  // one.
  if (opening != opening_ || !roomset_.peek()) co_return allSaved;
  if (allSaved.done()) {
    unsavedPositions_.set(false);
    debugLog("All room positions saved successfully, local order maintained");
  } else {
    // The unsaved mark and the local order stay, so saving can be tried again; the next try
    // compares each room's position afresh and skips those that by then match.
    ulvi::Logger::instance().useCaseError("Some room position updates failed");
  }
  setIsLoading(false);
  co_return allSaved;
}

std::string EditCareUnitStore::toString() const {
  auto settings = [](const std::optional<RoomsetUpdateData>& d) { return d ? d->toString() : std::string("null"); };
  std::ostringstream out;
  out << "isLoading: " << (loading_.peek() ? "true" : "false") << "\n";
  out << "localRooms: [";
  for (std::size_t i = 0; i < localRooms_.peek().size(); ++i)
    out << (i ? ", " : "") << localRooms_.peek()[i]->oid().value_or("null");
  out << "]\n";
  out << "hasUnsavedPositionChanges: " << (unsavedPositions_.peek() ? "true" : "false") << "\n";
  out << "timezones: " << zones_.peek().size() << " zones\n";
  out << "editedRoomset: " << settings(edited_.peek()) << "\n";
  out << "originRoomset: " << settings(origin_.peek()) << "\n";
  out << "roomset: " << (roomset_.peek() ? roomset_.peek()->oid() : std::string("null")) << "\n";
  out << "hasChanges: " << (edited_.peek() != origin_.peek() ? "true" : "false");
  return out.str();
}

// The closures keep a reference to the locator, so it must outlive the store. They look up their
// use case at each call, so one registered later is found and an absent one gives "not done".
// zoneNames and markReordering stay unset, which selects the built-in time-zone list and the
// shared blocker.
void registerEditCareUnitStore(ulvi::di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<EditCareUnitStore>([&locator] {
    EditCareUnitStoreServices s;
    s.updateRoomset = [&locator](RoomsetUpdateData data) {
      return updateRoomsetThrough(locator.tryGet<ulvi::usecase::UpdateRoomsetUseCase>(), std::move(data));
    };
    s.updateRoom = [&locator](RoomUpdateData data) {
      return updateRoomThrough(locator.tryGet<ulvi::usecase::UpdateRoomUseCase>(), std::move(data));
    };
    s.isMakerAdmin = [&locator] {
      auto users = locator.tryGet<ulvi::UserStore>();
      // Without a user store the answer is no, so the name rule for ordinary users holds.
      return users && users->isKarvoAdmin();
    };
    return std::make_shared<EditCareUnitStore>(std::move(s));
  });
}

}  // namespace tevra::admin::care_units
