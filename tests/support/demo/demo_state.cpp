/*
 * Builds the demonstration's organizations, rooms, users, channels, alerts and invitations from a
 * seed and a clock value, then offers the lookups and changes the request handlers work with. The
 * constructor depends on its order: generator draws and the shared oid counter run through it, so
 * a step inserted midway alters what follows. Records refer to each other by oid, never by
 * pointer. Alerts are kept oldest first, which alertsOf relies on, and room changes go through
 * touch, which raises the versions of the room and its unit.
 */
#include "tests/support/demo/demo_state.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace tevra::demo {
namespace {

// In the same unit as kMinute, and so as the createdAt and expiresAt times.
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

// A small generator of our own: std:: distributions differ between standard libraries, and the fixture
// must be the same everywhere.
class Rng {
 public:
  // The state must never be zero, or next() would return zero forever. The 32-bit seed alters only
  // the low half of the constant, so the high half keeps it nonzero for any seed. The first draw
  // is discarded.
  explicit Rng(std::uint32_t seed) : s_(0x9E3779B97F4A7C15ull ^ seed) { next(); }
  // An xorshift step: three shifts folded back into the state. Their order and widths define the
  // sequence, so changing one changes the whole fixture.
  std::uint64_t next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    return s_;
  }
  // 0 .. n-1
  std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }
  // The list must not be empty, since below(0) returns 0 and there would be no element at that
  // index. Each pick costs exactly one draw.
  template <class T>
  const T& pick(const std::vector<T>& v) {
    return v[below(v.size())];
  }

 private:
  std::uint64_t s_;
};

// A name is chosen by the draw modulo the list's size. Adding one renames users but does not shift
// the later draws.
const std::vector<std::string> kFirstNames{"Alix",  "Bastien", "Chloé", "Dries", "Elise", "Fenna", "Gaspard",
                                           "Hanne", "Ilias",   "Jade",  "Kobe",  "Lotte", "Mila",  "Noah"};
const std::vector<std::string> kLastNames{"Arendt",   "Bosmans", "Claes",   "Dubois", "Everaert", "Fontaine",
                                          "Goossens", "Hermans", "Lambert", "Maes",   "Peeters",  "Renard"};

// The recipe for one organization. Units times roomsPerUnit should cover the nine showcase
// conditions, plus eight more when onboarding is set; with fewer rooms, some conditions would find
// no room.
struct OrgPlan {
  const char* label;
  const char* name;
  Home home;
  bool onboarding;
  bool maker;
  std::vector<const char*> units;
  int roomsPerUnit;
};

// The special conditions every client organization shows at least once.
const std::vector<Condition> kShowcase{Condition::offline,     Condition::disabled,  Condition::setup,
                                       Condition::fall,        Condition::bedExit,   Condition::longTermMissing,
                                       Condition::noBedReturn, Condition::callBurst, Condition::snoozed};
// Repeated entries act as weights: three of five draws give a sleeping room.
const std::vector<Condition> kPostures{Condition::sleeping, Condition::sleeping, Condition::sleeping,
                                       Condition::walking, Condition::sitting};

}  // namespace

// The switch has no default, so a compiler can warn about a condition added without a name. The
// final "?" answers values outside the enumeration.
const char* conditionName(Condition c) {
  switch (c) {
    case Condition::sleeping:
      return "sleeping";
    case Condition::walking:
      return "walking";
    case Condition::sitting:
      return "sitting";
    case Condition::offline:
      return "offline";
    case Condition::disabled:
      return "disabled";
    case Condition::setup:
      return "setup";
    case Condition::fall:
      return "fall";
    case Condition::bedExit:
      return "bed exit";
    case Condition::longTermMissing:
      return "long-term missing";
    case Condition::noBedReturn:
      return "no bed return";
    case Condition::callBurst:
      return "call burst";
    case Condition::snoozed:
      return "snoozed";
    case Condition::handling:
      return "handling";
  }
  return "?";
}

// Tells which conditions come with a current alert; the constructor creates one for each room
// where this is true. Snoozed and handling count as well, since the alert still belongs to the
// room.
bool isAlertCondition(Condition c) {
  switch (c) {
    case Condition::fall:
    case Condition::bedExit:
    case Condition::longTermMissing:
    case Condition::noBedReturn:
    case Condition::callBurst:
    case Condition::snoozed:
    case Condition::handling:
      return true;
    default:
      return false;
  }
}

namespace {
// Conditions without a type of their own, such as a call burst or a snoozed room, count as falls,
// type 5.
int alertTypeOf(Condition c) {
  switch (c) {
    case Condition::bedExit:
      return 4;
    case Condition::longTermMissing:
      return 7;
    case Condition::noBedReturn:
      return 11;
    default:
      return 5;
  }
}
}  // namespace

// The counter is shared with newUuid, so a number is not used twice, whatever the prefix. It is
// written in hexadecimal with at least six digits: 26 with "room" gives "room-00001a". An extra
// call therefore shifts the oids made after it.
std::string DemoState::newOid(const std::string& prefix) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%06llx", static_cast<unsigned long long>(++counter_));
  return prefix + "-" + buf;
}

// Has the shape of a version 4 UUID, but the last twelve digits are the counter, so it is
// predictable and repeats from run to run.
std::string DemoState::newUuid() {
  char buf[40];
  std::snprintf(buf, sizeof buf, "00000000-0000-4000-8000-%012llx", static_cast<unsigned long long>(++counter_));
  return buf;
}

// The same seed and now give the same fixture. New data belongs at the end, or on a generator of
// its own, and should take new oids last; otherwise existing names, conditions and oids change.
DemoState::DemoState(std::uint32_t seed, std::int64_t now) {
  Rng rng(seed);
  const std::vector<OrgPlan> plans{
      {"karvo", "Karvo", Home::core, false, true, {"Atelier"}, 4},
      {"tilleuls", "Résidence Les Tilleuls", Home::core, false, false, {"Aile Nord", "Aile Sud", "Unité Iris"}, 10},
      {"beaulieu", "Maison Beaulieu", Home::openapi, false, false, {"Rez-de-jardin", "Premier", "Deuxième"}, 10},
      {"horizon", "Résidence Horizon", Home::core, true, false, {"Bloc A", "Bloc B", "Bloc C"}, 10},
  };
  // Runs on across the organizations and is raised before use, so the first sensor gets 1001.
  int serial = 1000;
  for (const auto& plan : plans) {
    organizations.push_back(
        DemoOrganization{newOid("org"), plan.label, plan.name, plan.home, plan.onboarding, plan.maker, 1});
    // Conditions of this organization's rooms: the showcase, then ordinary postures.
    const int total = static_cast<int>(plan.units.size()) * plan.roomsPerUnit;
    // The showcase goes in first and postures fill the rest. Tilleuls has 30 rooms, so 9 special
    // ones and 21 postures; Horizon has 9, then 8 more in setup, then 13 postures.
    std::vector<Condition> conditions;
    if (!plan.maker) conditions = kShowcase;
    if (plan.onboarding)  // rooms still being installed
      for (int i = 0; i < 8; ++i) conditions.push_back(Condition::setup);
    while (static_cast<int>(conditions.size()) < total) conditions.push_back(rng.pick(kPostures));
    // A Fisher-Yates shuffle from the end: each place swaps with one at or before it. It scatters
    // the special conditions over the units.
    for (std::size_t i = conditions.size(); i > 1; --i) std::swap(conditions[i - 1], conditions[rng.below(i)]);

    int number = 100;
    // Walks through the shuffled conditions across all units. The filling loop above guarantees at
    // least one entry per room.
    std::size_t next = 0;
    for (const char* unit : plan.units) {
      DemoRoomset rs{newOid("rs"), unit, plan.label, {}, 1};
      // Moves to the next hundred for each unit: the first holds 101 to 110, then 110 / 100 + 1 =
      // 2 gives 200 and the second starts at 201.
      number = (number / 100 + 1) * 100;
      for (int r = 0; r < plan.roomsPerUnit; ++r) {
        DemoRoom room;
        room.oid = newOid("room");
        room.label = "Chambre " + std::to_string(++number);
        room.roomsetOid = rs.oid;
        room.organizationLabel = plan.label;
        room.position = r;
        room.condition = conditions[next++];
        // Seventeen characters and the terminating zero.
        char mac[18];
        // One draw supplies all four variable bytes. The leading 02 marks the address as locally
        // administered.
        const auto m = rng.next();
        std::snprintf(mac, sizeof mac, "02:5a:%02x:%02x:%02x:%02x", static_cast<unsigned>(m & 0xff),
                      static_cast<unsigned>((m >> 8) & 0xff), static_cast<unsigned>((m >> 16) & 0xff),
                      static_cast<unsigned>((m >> 24) & 0xff));
        room.macAddress = mac;
        room.serialNumber = "DEMO-" + std::to_string(++serial);
        room.admissionId = serial;
        // One to 180 minutes ago. Rooms with a current alert get the alert's time instead, further
        // down.
        room.conditionSince = now - static_cast<std::int64_t>(rng.below(180) + 1) * kMinute;
        if (room.condition == Condition::disabled) room.fallDetection = room.bedExitDetection = false;
        // Membership is held on both sides, here as an ordered list and in the room as roomsetOid
        // and position. moveRoom has to keep the two in agreement.
        rs.roomOids.push_back(room.oid);
        rooms.emplace(room.oid, room);
      }
      roomsets.push_back(std::move(rs));
    }

    // Users of the listed roles, and the notification channels, a message and a Wi-Fi configuration.
    const std::string domain = std::string(plan.label) + ".demo.example";
    // The notification channels of a client organization, with settings an administrator would give them:
    // a night call on the first care unit, an SMS on half of the second's rooms, a webhook by night on the
    // third, an e-mail by day on the first two, and one disabled call. The third unit is uncovered by day and
    // half of the second by night, so the coverage banner has something to say. No draw of the generator.
    auto addChannels = [&](const std::string& org, const std::string& mailDomain) {
      // The organization's units must already be in roomsets, so this is called after the loop
      // that creates them.
      const auto units = roomsetsOf(org);
      // Gives null past the last unit, which turns into an empty scope list below instead of a
      // read out of range.
      auto unit = [&](std::size_t i) { return i < units.size() ? units[i] : nullptr; };
      auto whole = [&](std::size_t i) {
        // A scope with an empty room list stands for the whole unit.
        std::vector<DemoChannelScope> out;
        if (auto* u = unit(i)) out.push_back({u->oid, {}});
        return out;
      };
      // The switches go by position; the first three are on for each channel made here.
      const std::array<bool, 8> alerts{true, true, true, false, false, false, false, false};
      auto add = [&](int type, std::string label, std::string target, bool enabled, std::string description,
                     std::vector<DemoChannelScope> scopes, std::vector<DemoChannelWindow> schedule) {
        DemoChannel c{newUuid(), org, type, std::move(label), std::move(target), enabled, std::move(description), 1};
        c.scopes = std::move(scopes);
        c.switches = alerts;
        c.schedule = std::move(schedule);
        channels.push_back(std::move(c));
      };
      // The window runs from 21:00 to 07:00, across midnight. The number appears both as the
      // target and inside the JSON settings, and the two have to stay the same.
      add(0, "Appel de nuit", "+32470000001", true,
          R"({"phoneNumber":"+32470000001","countryCode":"+32","iso2":"BE","language":"fr","repeat":1,)"
          R"("text":"Alerte dans une chambre, merci de vous y rendre."})",
          whole(0), {{21, 0, 7, 0, {}}});
      // The night call also relays sensors needing reorientation and defective ones, set by another tool (the
      // dialog offers neither for a call): a save from the dialog must keep them.
      channels.back().switches[6] = channels.back().switches[7] = true;
      std::vector<DemoChannelScope> someRooms;
      if (auto* u = unit(1)) {
        DemoChannelScope scope{u->oid, {}};
        // Half is rounded down: of ten rooms the first five are covered.
        for (std::size_t r = 0; r < u->roomOids.size() / 2; ++r) scope.roomOids.push_back(u->roomOids[r]);
        someRooms.push_back(std::move(scope));
      }
      add(1, "SMS " + std::string(unit(1) ? unit(1)->label : "de nuit"), "+32470000002", true,
          R"({"PhoneNumber":"+32470000002","CountryCode":"+32","Language":"fr","Text":"Alerte {room}"})",
          std::move(someRooms), {});
      add(2, "Webhook astreinte", "https://astreinte." + mailDomain + "/alertes", true,
          R"({"ExecuteFromSensor":false,"Url":"https://astreinte.)" + mailDomain +
              R"(/alertes","Verb":"POST","Content":"{\"room\":\"{room}\"}","AuthenticationType":"Basic",)"
              R"("BasicAuthentication":"astreinte","BasicPassword":"demo-hook-pass","HeadersContent":null})",
          whole(2), {{19, 0, 8, 0, {}}});
      // Joins the scopes of the first two units into one channel, which rings from 07:00 to 21:00.
      std::vector<DemoChannelScope> dayUnits = whole(0);
      for (auto& scope : whole(1)) dayUnits.push_back(std::move(scope));
      add(3, "E-mail équipe de jour", "equipe@" + mailDomain, true,
          R"({"Body":"Alerte dans une chambre","Subject":"Alerte capteur","EMailAddress":"equipe@)" + mailDomain +
              R"(","Template":"Alerte dans une chambre","Recipient":"equipe@)" + mailDomain + R"("})",
          std::move(dayUnits), {{7, 0, 21, 0, {}}});
      add(0, "Appel direction", "+32470000009", false, R"({"phoneNumber":"+32470000009","countryCode":"+32"})", {}, {});
    };
    // A braced list is evaluated from left to right, so the oid, first name and last name are
    // always made in that order. As arguments of a function call the two draws could change places
    // between compilers.
    auto addUser = [&](const std::string& name, int role) {
      DemoUser u{
          newOid("user"), name + "@" + domain, rng.pick(kFirstNames), rng.pick(kLastNames), role, plan.label, 1, {}};
      users.push_back(u);
    };
    if (plan.maker) {
      addUser("support", 5);
      addUser("ops", 5);
    } else {
      // Some of these names are used again below: "admin" creates the invitations, "medadmin" gets
      // limited rights and "infirmier" is recorded as the one who handled past alerts.
      addUser("kiosk", 0);
      addUser("infirmier", 2);
      addUser("infirmiere", 2);
      addUser("medecin", 3);
      addUser("admin", 4);
      addUser("medadmin", 11);
      addChannels(plan.label, domain);
      messages.push_back(DemoMessage{newOid("msg"), plan.label, "Maintenance planifiée",
                                     "Les capteurs seront mis à jour dimanche entre 2 h et 4 h.", "", "", "maintenance",
                                     false});
      wifi.push_back(DemoWifi{newOid("wifi"), plan.label, std::string("Demo-") + plan.label});
    }
  }

  // 90 days of alerts, oldest first; the rooms showing an alert get theirs last, as their current one.
  std::map<std::string, std::vector<const DemoRoom*>> roomsByOrg;  // rooms that were in service
  // Rooms still in setup have no past, and the maker's rooms raise no alerts. The pointers stay
  // good because no room is added or removed from here on.
  for (const auto& [oid, room] : rooms)
    if (!organization(room.organizationLabel)->maker && room.condition != Condition::setup)
      roomsByOrg[room.organizationLabel].push_back(&room);
  // From the oldest day to yesterday, with two to seven alerts per organization and day.
  for (std::int64_t day = 90; day >= 1; --day) {
    std::vector<DemoAlert> ofDay;
    for (const auto& [label, orgRooms] : roomsByOrg) {
      const int count = static_cast<int>(rng.below(6)) + 2;
      for (int i = 0; i < count; ++i) {
        const DemoRoom* room = orgRooms[rng.below(orgRooms.size())];
        // Weighted by repetition: of seven entries two are falls, three are bed exits, and types 7
        // and 11 have one each.
        static const std::vector<int> kTypes{5, 5, 4, 4, 4, 7, 11};
        DemoAlert a;
        a.id = newOid("alert");
        a.roomOid = room->oid;
        a.roomsetOid = room->roomsetOid;
        a.organizationLabel = room->organizationLabel;
        a.type = rng.pick(kTypes);
        // A random minute within the 24 hours that began day days ago. For day 1 the latest
        // possible time is one minute before now.
        a.createdAt = now - day * kDay + static_cast<std::int64_t>(rng.below(24 * 60)) * kMinute;
        a.handledAt = a.createdAt + static_cast<std::int64_t>(rng.below(12) + 1) * kMinute;
        a.handledBy = "infirmier@" + room->organizationLabel + ".demo.example";
        // On average one alert in ten is false.
        a.trueAlert = rng.below(10) != 0;
        a.calls = static_cast<int>(rng.below(3)) + 1;
        ofDay.push_back(a);
      }
    }
    // The day's alerts come grouped by organization, so they are put in time order. The days do
    // not overlap, which leaves the joined list oldest first.
    std::sort(ofDay.begin(), ofDay.end(), [](const auto& x, const auto& y) { return x.createdAt < y.createdAt; });
    alerts.insert(alerts.end(), ofDay.begin(), ofDay.end());
  }
  for (auto& [oid, room] : rooms) {
    // The other rooms have no current alert, and their alertId stays unset.
    if (!isAlertCondition(room.condition)) continue;
    DemoAlert a;
    a.id = newOid("alert");
    a.roomOid = room.oid;
    a.roomsetOid = room.roomsetOid;
    a.organizationLabel = room.organizationLabel;
    a.type = alertTypeOf(room.condition);
    // Two to 21 minutes ago.
    a.createdAt = now - static_cast<std::int64_t>(rng.below(20) + 2) * kMinute;
    a.snoozed = room.condition == Condition::snoozed;
    a.calls = room.condition == Condition::callBurst ? 6 : 1;
    // handlingAt without handledAt is what tells a call burst from an ordinary alert; setSnoozed
    // tests it to leave the condition alone.
    if (room.condition == Condition::callBurst) a.handlingAt = a.createdAt + kMinute;
    room.conditionSince = a.createdAt;
    // Linked by id because the vector still grows and is sorted again, either of which would break
    // a pointer.
    room.alertId = a.id;
    alerts.push_back(a);
  }
  // Current alerts were appended in room order and can be older than the last ones of the history,
  // so the whole list is sorted once more. alertsOf needs it oldest first.
  std::stable_sort(alerts.begin(), alerts.end(),
                   [](const auto& x, const auto& y) { return x.createdAt < y.createdAt; });

  // Added after the rest, from a generator of their own, so the fixture above stays what it was.
  Rng extra(seed ^ 0x5EEDu);
  for (auto& [oid, room] : rooms) {
    if (organization(room.organizationLabel)->maker) continue;
    // Drawn for each client room before its home is looked at. Of the four outcomes, 3 leaves a
    // core room without any schedule, and on the open API only 0 sets one.
    const auto pick = extra.below(4);
    if (organization(room.organizationLabel)->home == Home::openapi) {
      // Bed exit watched at night only, every day.
      if (pick == 0)
        room.openapiBedExitRanges =
            R"([{"startHourLocalTime":21,"startMinuteLocalTime":0,"endHourLocalTime":7,"endMinuteLocalTime":0}])";
      continue;
    }
    // The hours are given twice, as text and as numbers, and both have to say the same.
    static const char* kNight =
        R"({"alwaysEnabled":false,"items":[{"enableAllDays":true,"enabledDays":[],)"
        R"("startTime":"21:00","endTime":"07:00","start_hour":21,"start_minute":0,"end_hour":7,"end_minute":0,)"
        R"("alwaysEnabled":false}]})";
    static const char* kAlways = R"({"alwaysEnabled":true,"items":null})";
    if (pick == 0) room.bedExitSchedule = kNight;
    if (pick == 1) room.longTermMissingSchedule = kAlways;
    if (pick == 2) {
      room.noBedReturnSchedule = kNight;
      room.noBedReturnThreshold = 30;
    }
  }
  for (const auto& org : organizations) {
    if (org.maker) continue;
    const DemoUser* admin = user("admin@" + org.label + ".demo.example");
    const auto sets = roomsetsOf(org.label);
    DemoInvitation open;
    // Left empty if the organization has no such user.
    open.creatorOid = admin ? admin->oid : std::string();
    open.email = "nouvelle.recrue@" + org.label + ".demo.example";
    open.organizationLabel = org.label;
    open.role = 2;
    if (!sets.empty()) open.roomsetOids = {sets.front()->oid};
    // Made two days ago and valid for seven, so it has five days left.
    invite(open, now - 2 * kDay);
    DemoInvitation used = open;
    used.email = "ancien.stagiaire@" + org.label + ".demo.example";
    used.role = 3;
    used.roomsetOids.clear();
    // Accepted one day after it was made. The returned reference is used at once, because the next
    // invitation may move the vector.
    invite(used, now - 20 * kDay).usedAt = now - 19 * kDay;
  }
  // The open API organizations' notification users: a night call and an SMS by day.
  for (const auto& org : organizations) {
    if (org.maker || org.home != Home::openapi) continue;
    // Unlike addUser this draws no names, so it takes oids but leaves the generators alone.
    auto add = [&](const std::string& name, const std::string& first, const std::string& phone, bool call,
                   DemoChannelWindow range) {
      DemoUser u{
          newOid("user"), name + "@notifications." + org.label + ".demo.example", first, "", 2, org.label, 1, {}};
      u.notificationUser = true;
      u.phone = phone;
      u.isCall = call;
      u.ranges = {range};
      users.push_back(std::move(u));
    };
    add("garde-nuit", "Garde de nuit", "+32470000021", true, {21, 0, 7, 0, {}});
    add("sms-jour", "SMS de jour", "+32470000022", false, {7, 0, 21, 0, {}});
  }
  // One more open invitation per organization, expiring within a day (made last, so the oids above keep theirs).
  for (const auto& org : organizations) {
    if (org.maker) continue;
    const DemoUser* admin = user("admin@" + org.label + ".demo.example");
    DemoInvitation late;
    late.creatorOid = admin ? admin->oid : std::string();
    late.email = "derniere.chance@" + org.label + ".demo.example";
    late.organizationLabel = org.label;
    late.role = 3;
    // Seven days of validity from this moment end 20 hours after now.
    invite(late, now - 7 * kDay + 20 * kHour);
  }
  // The core organizations' rights on their care units: every person on every unit, but the medical
  // administrator on the first unit only. Tilleuls also keeps a stock unit "_Stock" (no rooms, every person on
  // it), with an oid of its own so that the seeded oids stay what they were. No draw, no new oid.
  for (const auto& org : organizations) {
    if (org.maker || org.home != Home::core) continue;
    // Added before the unit pointers are collected below, since growing the vector could
    // invalidate them.
    if (org.label == "tilleuls") roomsets.push_back(DemoRoomset{"rs-stock-tilleuls", "_Stock", org.label, {}, 1});
    const DemoUser* medadmin = user("medadmin@" + org.label + ".demo.example");
    const auto units = roomsetsOf(org.label);
    // Starts at the second unit. The first keeps an unset list, which means everyone, the medical
    // administrator included; units whose label starts with "_" are left the same way.
    for (std::size_t i = 1; i < units.size(); ++i) {
      if (units[i]->label.starts_with("_")) continue;
      std::vector<std::string> people;
      // The comparison is by address, which works because users does not change in this loop.
      for (const auto& u : users)
        if (u.organizationLabel == org.label && !u.notificationUser && &u != medadmin) people.push_back(u.oid);
      // Looked up again by oid because roomsetsOf returns pointers to const.
      roomset(units[i]->oid)->personsWithRights = std::move(people);
    }
    // Must follow the lists above, from which it works out each user's coreRights.
    syncCoreRights(org.label);
  }
  // In each client organization on the core server, the first online room's sensor sits on the guests'
  // network instead of the one its configuration names (the installer's force-up has something to do), and so
  // did the first offline room's when it was last heard of.
  for (const auto& org : organizations) {
    if (org.maker || org.home != Home::core) continue;
    bool online = false, offline = false;
    for (const DemoRoomset* rs : roomsetsOf(org.label)) {
      if (rs->label.starts_with("_")) continue;
      for (auto& [oid, room] : rooms) {
        if (room.roomsetOid != rs->oid) continue;
        // Picks the flag for the room's kind, so each organization gets one misplaced online
        // sensor and one misplaced offline sensor at most.
        bool& placed = room.condition == Condition::offline ? offline : online;
        if (placed) continue;
        room.wifiSsid = "Invites-" + org.label;
        placed = true;
      }
    }
  }
  // Horizon's offline room holds a sensor whose serial the records mark missing ("wtf"); like every sensor it
  // was last heard of with a Wi-Fi address.
  for (auto& [oid, room] : rooms)
    if (room.organizationLabel == "horizon" && room.condition == Condition::offline) {
      // Only the serial is replaced; the room keeps its MAC address.
      room.serialNumber = "wtf";
      break;
    }
}

// Tells whether a person has access to a unit. An unset list means everyone in the organization
// and an empty list nobody. Notification users and people of other organizations are refused
// before the list is read.
bool DemoState::personHasRights(const DemoRoomset& rs, const DemoUser& person) const {
  if (person.organizationLabel != rs.organizationLabel || person.notificationUser) return false;
  if (!rs.personsWithRights) return true;
  return std::find(rs.personsWithRights->begin(), rs.personsWithRights->end(), person.oid) !=
         rs.personsWithRights->end();
}

// Recomputes the coreRights of an organization's persons from its units. Call it after changing a
// unit's personsWithRights, or the users keep their former rights.
void DemoState::syncCoreRights(const std::string& organizationLabel) {
  const auto units = roomsetsOf(organizationLabel);
  for (auto& u : users) {
    if (u.organizationLabel != organizationLabel || u.notificationUser) continue;
    std::vector<std::string> rights;
    for (const auto* rs : units)
      if (personHasRights(*rs, u)) rights.push_back(rs->oid);
    // Rights on all units are stored as an empty list. With three units, a person on two of them
    // gets those two oids, and a person on all three gets none.
    u.coreRights = rights.size() == units.size() ? std::vector<std::string>{} : std::move(rights);
  }
}

// Stores a copy of the request with its own oid, token and dates, so values the caller set for
// these are overwritten. The returned reference holds only until invitations grows again.
DemoInvitation& DemoState::invite(const DemoInvitation& request, std::int64_t now) {
  DemoInvitation inv = request;
  // Must come before the token, which is written from the counter this call raised: both then
  // carry the same number, as in "inv-0000a3" and "demo-invite-0000a3".
  inv.oid = newOid("inv");
  char token[40];
  // Readable in logs of the demo only; real tokens are the server's secret.
  std::snprintf(token, sizeof token, "demo-invite-%06llx", static_cast<unsigned long long>(counter_));
  inv.token = token;
  inv.createdAt = now;
  inv.expiresAt = now + 7 * kDay;
  invitations.push_back(std::move(inv));
  return invitations.back();
}

DemoInvitation* DemoState::invitation(const std::string& token) {
  for (auto& i : invitations)
    if (i.token == token) return &i;
  return nullptr;
}

// Turns an invitation into an account with the invitation's address, role and organization; the
// caller supplies only the names.
const DemoUser* DemoState::acceptInvitation(const std::string& token, const std::string& firstName,
                                            const std::string& lastName, std::int64_t now) {
  DemoInvitation* inv = invitation(token);
  // Refuses an unknown, used or expired token, and an address that already has an account. An
  // invitation is still accepted at the exact moment it expires.
  if (!inv || inv->usedAt || inv->expiresAt < now || user(inv->email)) return nullptr;
  inv->usedAt = now;
  users.push_back(DemoUser{newOid("user"), inv->email, firstName, lastName, inv->role, inv->organizationLabel, 1, {}});
  return &users.back();
}

// Like the other vector lookups here, this scans from the start and returns a pointer into the
// vector, or null. The pointer holds only until records are added or removed.
const DemoOrganization* DemoState::organization(const std::string& label) const {
  for (const auto& o : organizations)
    if (o.label == label) return &o;
  return nullptr;
}

// Rooms are held in a map by oid, so no scan is needed.
DemoRoom* DemoState::room(const std::string& oid) {
  auto it = rooms.find(oid);
  return it == rooms.end() ? nullptr : &it->second;
}

const DemoRoomset* DemoState::roomset(const std::string& oid) const {
  for (const auto& r : roomsets)
    if (r.oid == oid) return &r;
  return nullptr;
}

DemoRoomset* DemoState::roomset(const std::string& oid) {
  for (auto& r : roomsets)
    if (r.oid == oid) return &r;
  return nullptr;
}

DemoUser* DemoState::userByOid(const std::string& oid) {
  for (auto& u : users)
    if (u.oid == oid) return &u;
  return nullptr;
}

DemoChannel* DemoState::channel(const std::string& oid) {
  for (auto& c : channels)
    if (c.oid == oid) return &c;
  return nullptr;
}

// Moves a room to a place in a unit of the same organization, which may be its current one. The
// place counts after removal: in [a, b, c], moving a to 2 first leaves [b, c] and then gives [b,
// c, a].
bool DemoState::moveRoom(const std::string& roomOid, const std::string& roomsetOid, std::int64_t position) {
  DemoRoom* r = room(roomOid);
  DemoRoomset* to = roomset(roomsetOid);
  // Checked before anything changes, so a refused move leaves both units intact.
  if (!r || !to || to->organizationLabel != r->organizationLabel) return false;
  if (DemoRoomset* from = roomset(r->roomsetOid)) {
    std::erase(from->roomOids, roomOid);
    ++from->version;
    // Closes the gap so that positions again run from 0. Each oid in the list must belong to an
    // existing room, since the lookup is not tested.
    for (std::size_t i = 0; i < from->roomOids.size(); ++i) room(from->roomOids[i])->position = std::int64_t(i);
  }
  // Makes sure the room cannot appear twice in the target; it does nothing if the oid is not
  // there.
  std::erase(to->roomOids, roomOid);
  // A negative position becomes 0, and one past the end appends the room.
  const auto at = static_cast<std::size_t>(std::clamp<std::int64_t>(position, 0, std::int64_t(to->roomOids.size())));
  to->roomOids.insert(to->roomOids.begin() + static_cast<std::ptrdiff_t>(at), roomOid);
  for (std::size_t i = 0; i < to->roomOids.size(); ++i) room(to->roomOids[i])->position = std::int64_t(i);
  // Has to precede touch, which finds the unit to raise through this field. The unit the room left
  // was raised above.
  r->roomsetOid = to->oid;
  touch(*r);
  return true;
}

DemoAlert* DemoState::alert(const std::string& id) {
  for (auto& a : alerts)
    if (a.id == id) return &a;
  return nullptr;
}

// The match is exact, including case; CoreRoutes::userUpdate lowercases a new address before
// asking.
const DemoUser* DemoState::user(const std::string& username) const {
  for (const auto& u : users)
    if (u.username == username) return &u;
  return nullptr;
}

std::vector<const DemoRoomset*> DemoState::roomsetsOf(const std::string& label) const {
  std::vector<const DemoRoomset*> out;
  for (const auto& r : roomsets)
    if (r.organizationLabel == label) out.push_back(&r);
  return out;
}

// Walks the list backwards, so the result is newest first as long as alerts is oldest first. Both
// time limits are inclusive.
std::vector<const DemoAlert*> DemoState::alertsOf(const std::string& label, std::int64_t since, std::int64_t to) const {
  std::vector<const DemoAlert*> out;
  for (auto it = alerts.rbegin(); it != alerts.rend(); ++it)
    if (it->organizationLabel == label && it->createdAt >= since && it->createdAt <= to) out.push_back(&*it);
  return out;
}

// Raises the room's version and that of its unit. Call it after each change to a room and before
// publishing it.
void DemoState::touch(DemoRoom& room) {
  ++room.version;
  for (auto& rs : roomsets)
    if (rs.oid == room.roomsetOid) ++rs.version;
}

// Makes a new alert the room's current one, replacing any other. The room must exist, as the
// lookup is dereferenced untested, and now must not lie before the last alert's time, because the
// alert is appended without sorting.
const DemoAlert& DemoState::raiseAlert(const std::string& roomOid, Condition condition, std::int64_t now) {
  DemoRoom& r = *room(roomOid);
  DemoAlert a;
  a.id = newOid("alert");
  a.roomOid = r.oid;
  a.roomsetOid = r.roomsetOid;
  a.organizationLabel = r.organizationLabel;
  a.type = alertTypeOf(condition);
  a.createdAt = now;
  alerts.push_back(a);
  r.condition = condition;
  r.conditionSince = now;
  r.alertId = a.id;
  touch(r);
  return alerts.back();
}

// Closes the room's current alert in the user's name. A second call returns false and keeps the
// first person and time.
bool DemoState::takeInCharge(const std::string& roomOid, const std::string& username, std::int64_t now) {
  DemoRoom* r = room(roomOid);
  if (!r || !r->alertId || r->condition == Condition::handling) return false;
  DemoAlert* a = alert(*r->alertId);
  if (!a || a->handledAt) return false;
  a->handledAt = now;
  a->handledBy = username;
  // A handled alert is no longer paused, so the mark is removed along with it.
  a->snoozed = false;
  // The room keeps its alertId while it is being handled; settle removes it.
  r->condition = Condition::handling;
  r->conditionSince = now;
  touch(*r);
  return true;
}

// Returns true only if the alert's mark really changed. Without a current alert, or with one
// already handled, nothing is touched and no version is raised.
bool DemoState::setSnoozed(const std::string& roomOid, bool snoozed) {
  DemoRoom* r = room(roomOid);
  if (!r || !r->alertId) return false;
  DemoAlert* a = alert(*r->alertId);
  if (!a || a->handledAt || a->snoozed == snoozed) return false;
  a->snoozed = snoozed;
  // A call burst stays one, its calls paused or not.
  if (!a->handlingAt) r->condition = snoozed ? Condition::snoozed : (a->type == 5 ? Condition::fall : r->condition);
  touch(*r);
  return true;
}

// Ends the episode by giving the room an ordinary posture and dropping its link to the alert. The
// alert itself stays in the history. An unknown room is ignored.
void DemoState::settle(const std::string& roomOid, Condition posture, std::int64_t now) {
  DemoRoom* r = room(roomOid);
  if (!r) return;
  r->condition = posture;
  r->conditionSince = now;
  r->alertId.reset();
  touch(*r);
}

}  // namespace tevra::demo
