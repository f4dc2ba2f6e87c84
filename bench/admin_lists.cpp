// The administration lists as their screens filter them on the UI loop: the care units screen's search over
// 500 roomsets (one query that keeps about a tenth, and the empty query), then hiding the stock units; the users
// screen's users read and ordered (10,000 users of 20 organizations) and a key of its search (5,000 users of one), and
// its one-invitation-per-address over 2,000 invitations; the care unit editor's rooms section for a unit of 500 rooms:
// the opening order, one move, the alphabetical sort and the schedule summaries.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tevra/presentation/features/admin/care_units/store/care_units_store.h"
#include "tevra/presentation/features/admin/care_units/store/edit_care_unit_store.h"
#include "tevra/presentation/features/admin/care_units/store/schedule_summary.h"
#include "tevra/presentation/features/admin/user/store/pending_invitations.h"
#include "tevra/presentation/features/admin/user/store/users_screen_store.h"
#include "ulvi_common/core/models/observables/observable_invitation.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"

namespace {

using tevra::admin::care_units::RoomsetPtr;

std::vector<RoomsetPtr> roomsets(int count = 500) {
  std::vector<RoomsetPtr> out;
  for (int i = 0; i < count; ++i) {
    auto rs = std::make_shared<ulvi::ObservableRoomset>();
    rs->setOid("rs-" + std::to_string(i));
    ulvicore::Roomset record;
    record.label = (i % 25 == 0 ? "_Stock " : i % 10 == 0 ? "Unité Lys " : "Aile ") + std::to_string(i);
    record.oid = rs->oid();
    rs->SourceDTO_Roomset().set("http://core.invalid", record);
    out.push_back(std::move(rs));
  }
  return out;
}

void CareUnitsSearch(benchmark::State& state) {
  const auto all = roomsets();
  std::size_t kept = 0;
  for (auto _ : state) {
    auto shown = tevra::admin::care_units::shownCareUnits(tevra::admin::care_units::filterRoomsets(all, "LYS"));
    kept = shown.size();
    benchmark::DoNotOptimize(shown);
  }
  state.counters["shown"] = static_cast<double>(kept);
}
BENCHMARK(CareUnitsSearch)->Unit(benchmark::kMicrosecond);

void CareUnitsWithoutQuery(benchmark::State& state) {
  const auto all = roomsets();
  for (auto _ : state) {
    auto shown = tevra::admin::care_units::shownCareUnits(tevra::admin::care_units::filterRoomsets(all, ""));
    benchmark::DoNotOptimize(shown);
  }
}
BENCHMARK(CareUnitsWithoutQuery)->Unit(benchmark::kMicrosecond);

// Rooms of one unit at shuffled positions, a tenth without one; labels in no particular order.
std::vector<tevra::admin::care_units::RoomPtr> unitRooms(int count = 500) {
  std::vector<tevra::admin::care_units::RoomPtr> out;
  for (int i = 0; i < count; ++i) {
    auto room = std::make_shared<ulvi::ObservableRoom>();
    room->setOid("room-" + std::to_string(i));
    ulvicore::Room record;
    record.oid = room->oid();
    record.label = "Chambre " + std::to_string((i * 7919) % count);
    if (i % 10 != 0) record.dashboardPosition = (i * 104729) % count + 1;
    room->SourceDTO_Rooms().set("http://core.invalid", record);
    out.push_back(std::move(room));
  }
  return out;
}

void RoomsSectionModel(benchmark::State& state) {
  const auto rooms = unitRooms();
  for (auto _ : state) {
    auto opened = tevra::admin::care_units::roomsInDashboardOrder(rooms);
    auto moved = tevra::admin::care_units::movedRoom(std::move(opened), 0, 250);
    auto sorted = tevra::admin::care_units::roomsAlphabetically(std::move(moved));
    benchmark::DoNotOptimize(sorted);
  }
}
BENCHMARK(RoomsSectionModel)->Unit(benchmark::kMicrosecond);

void RoomScheduleSummaries(benchmark::State& state) {
  // Three schedule lists per room, as the rows show them: one every-day window, or two windows on named days.
  std::vector<std::vector<ulvi::TimescheduleItem>> schedules;
  for (int i = 0; i < 1500; ++i) {
    if (i % 3 == 0) {
      schedules.push_back({ulvi::TimescheduleItem(true, {}, 22, 0, 6, 30)});
    } else {
      schedules.push_back({ulvi::TimescheduleItem(false, {"monday", "tuesday", "friday"}, 8, 0, 20, 30),
                           ulvi::TimescheduleItem(false, {"saturday", "sunday"}, 0, 0, 0, 0)});
    }
  }
  for (auto _ : state) {
    for (const auto& items : schedules) {
      auto info = tevra::admin::care_units::analyzeSchedule(items);
      benchmark::DoNotOptimize(info);
    }
  }
}
BENCHMARK(RoomScheduleSummaries)->Unit(benchmark::kMicrosecond);

std::vector<tevra::admin::user::UserPtr> users(int count = 10000, int organizations = 20) {
  std::vector<tevra::admin::user::UserPtr> out;
  for (int i = 0; i < count; ++i) {
    auto u = std::make_shared<ulvi::ObservableUlviUser>();
    const std::string n = std::to_string(i);
    u->updateSourceDTOUser(
        "http://core.invalid",
        base::json::Json{{"email", "person" + n + "@org" + std::to_string(i % organizations) + ".example"},
                         {"username", "person" + n},
                         {"firstName", i % 7 == 0 ? "Infirmière" : "Anne"},
                         {"lastName", "Dubois " + std::to_string(count - i)},
                         {"organizationLabel", "org" + std::to_string(i % organizations)},
                         {"role", i % 11 == 0 ? 0 : 2}});
    out.push_back(std::move(u));
  }
  return out;
}

// The users read and ordered, as at an opening of the screen or a change of the users.
void UsersReadAndOrder(benchmark::State& state) {
  const auto all = users();
  const tevra::admin::user::UserListingScope scope{"org3", "http://core.invalid"};
  std::size_t kept = 0;
  for (auto _ : state) {
    auto listed = tevra::admin::user::prepareListedUsers(all, scope);
    kept = listed.size();
    benchmark::DoNotOptimize(listed);
  }
  state.counters["listed"] = static_cast<double>(kept);
}
BENCHMARK(UsersReadAndOrder)->Unit(benchmark::kMillisecond);

// A key of the search over 5,000 users of one organization: the users read once, then filtered by the query
// ("INFIRM", or the empty one).
void UsersSearchKey(benchmark::State& state) {
  const auto all = users(5000, 1);
  const tevra::admin::user::UserListingScope scope{"org0", "http://core.invalid"};
  const auto prepared = tevra::admin::user::prepareListedUsers(all, scope);
  const std::string query = state.range(0) ? "INFIRM" : "";
  std::size_t kept = 0;
  for (auto _ : state) {
    auto found = tevra::admin::user::foundUsers(prepared, query);
    kept = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["listed"] = static_cast<double>(kept);
  state.counters["in scope"] = static_cast<double>(prepared.size());
}
BENCHMARK(UsersSearchKey)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void UniqueInvitations(benchmark::State& state) {
  std::vector<tevra::admin::user::InvitationPtr> all;
  for (int i = 0; i < 2000; ++i) {
    auto inv = std::make_shared<ulvi::ObservableInvitation>();
    inv->setId("inv-" + std::to_string(i));
    inv->setEmail("person" + std::to_string(i % 1500) + "@org.example");
    inv->setExpiresAt(ulvi::wire::DateTime{static_cast<std::int64_t>(i) * 1'000'000, true});
    all.push_back(std::move(inv));
  }
  std::size_t kept = 0;
  for (auto _ : state) {
    auto unique = tevra::admin::user::uniqueInvitations(all);
    kept = unique.size();
    benchmark::DoNotOptimize(unique);
  }
  state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(UniqueInvitations)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
