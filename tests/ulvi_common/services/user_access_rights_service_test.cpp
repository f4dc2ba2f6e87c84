/*
 * Checks who may see which roomset. A table runs the access rule through both its static form and
 * its service object, a second test filters a list and reads the log, and a third puts the real
 * service into the model world and reads an organization's visible roomsets. The roomsets are tied
 * to organizations by label, and that link decides which server's rule applies.
 */
#include "ulvi_common/services/user_access_rights_service.h"

#include <gtest/gtest.h>

#include "tests/ulvi_common/core/models/model_fakes.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_roomset_records.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::test {
namespace {

using Rights = std::optional<std::vector<std::string>>;

// Two organizations: "home" served by the core server's logistic instance, "elder" by the open API.
struct RightsWorld : ModelWorld {
  // With no argument the base world receives an empty service pointer; only the last test passes
  // the real implementation, because there the organization itself has to apply the rule.
  explicit RightsWorld(std::shared_ptr<UserAccessRightsServiceInterface> service = {})
      : ModelWorld(false, std::move(service)) {
    home->setOrganizationLabel("home");
    // This record makes "home" a core organization. "elder" gets none, so its roomsets are judged
    // by the open API rule.
    home->SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = true});
    elder->setOrganizationLabel("elder");
    fleet->orgs.push_back(home);
    fleet->orgs.push_back(elder);
  }
  // The roomset's own oid and the oid inside its record are set separately, so a test can make
  // them differ and see which one is compared.
  std::shared_ptr<ObservableRoomset> roomset(const std::string& oid, const std::string& label, RoomsetSource record,
                                             const std::string& key) {
    auto rs = std::make_shared<ObservableRoomset>();
    rs->setOid(oid);
    rs->setOrganizationLabel(label);
    rs->SourceDTO_Roomset().set(key, std::move(record));
    return rs;
  }
  std::shared_ptr<ObservableOrganization> home = std::make_shared<ObservableOrganization>();
  std::shared_ptr<ObservableOrganization> elder = std::make_shared<ObservableOrganization>();
};

TEST(UserAccessRightsService, RuleTable) {
  RightsWorld w;
  // The two oids differ on purpose: rights with "core-id" must match and rights with "rs-core"
  // must not.
  auto core = w.roomset("rs-core", "home", ulvicore::Roomset{.label = "C", .oid = "core-id"}, kLogistic);
  // A record without an oid: the roomset's own oid is matched against the rights.
  auto bare = w.roomset("rs-bare", "home", ulvicore::Roomset{.label = "B"}, kLogistic);
  auto live =
      w.roomset("rs-live", "home", ulvicore::PutRoomsetCreateRequest{.label = "L", .oid = "live-id"}, kLogistic);
  auto open = w.roomset("rs-open", "elder",
                        openapi::PutRoomsetCreateRequest{
                            .oid = "rs-open", .label = "O", .authorizedUserOIDList = std::vector<std::string>{"u1"}},
                        kOpen);
  auto openFree =
      w.roomset("rs-free", "elder", openapi::PutRoomsetCreateRequest{.oid = "rs-free", .label = "F"}, kOpen);
  // Holds the same kind of record under the same key as core, but no organization is labelled
  // "nowhere", so it has no server kind.
  auto orphan = w.roomset("rs-orphan", "nowhere", ulvicore::Roomset{.label = "X", .oid = "x"}, kLogistic);
  ASSERT_EQ(core->apiType(), ApiType::ulvicore);
  ASSERT_EQ(open->apiType(), ApiType::openAPI);
  ASSERT_EQ(orphan->apiType(), std::nullopt);

  // Role 0 is a kiosk, 2 a nurse and 5 a maker administrator. Rights{} means absent rights, which
  // differs from a list that is present but empty; the table covers both.
  struct Case {
    const char* name;
    std::shared_ptr<ObservableRoomset> roomset;
    std::optional<std::string> oid;
    std::optional<std::string> label;
    Rights rights;
    std::optional<std::int64_t> role;
    bool expected;
  };
  // The rows pin an order of checks. Maker label and maker role pass first, even without an oid or
  // a server kind. A kiosk with a label is then decided by that label alone. Only after that is an
  // oid required, and the server kind chooses the rule: core compares the rights with the
  // roomset's oid, the open API looks for the user in the record's list. So "u2" is refused by the
  // open roomset although its rights are absent.
  const std::vector<Case> cases = {
      {"maker organization in any case, without oid", orphan, std::nullopt, "KarVo", Rights{{"none"}}, 2, true},
      {"maker administrator role", orphan, std::nullopt, "home", Rights{{"none"}}, 5, true},
      {"kiosk of the roomset's organization, whatever its rights", core, std::nullopt, "home", Rights{{"none"}}, 0,
       true},
      {"kiosk of another organization", core, "k", "elder", Rights{}, 0, false},
      {"kiosk label compared with its case", core, "k", "Home", Rights{}, 0, false},
      {"kiosk without label is judged as a user", core, "k", std::nullopt, Rights{}, 0, true},
      {"no oid", core, std::nullopt, "home", Rights{}, 2, false},
      {"core: rights hold the record's oid", core, "u1", "home", Rights{{"core-id"}}, 2, true},
      {"core: rights hold only the roomset's own oid", core, "u1", "home", Rights{{"rs-core"}}, 2, false},
      {"core: rights hold another roomset", core, "u1", "home", Rights{{"other"}}, 2, false},
      {"core: empty rights restrict nothing", core, "u1", "home", Rights{std::vector<std::string>{}}, 2, true},
      {"core: absent rights restrict nothing", core, "u1", "home", std::nullopt, 2, true},
      {"core: record without oid falls back to the roomset's oid", bare, "u1", "home", Rights{{"rs-bare"}}, 2, true},
      {"core creation record is a core roomset", live, "u1", "home", Rights{{"live-id"}}, 2, true},
      {"absent role is not a kiosk", core, "u1", "elder", Rights{}, std::nullopt, true},
      {"open: user listed", open, "u1", "elder", Rights{{"none"}}, 2, true},
      {"open: user not listed", open, "u2", "elder", std::nullopt, 2, false},
      {"open: empty list restricts nothing", openFree, "u2", "elder", Rights{{"none"}}, 2, true},
      {"no server kind", orphan, "u1", "home", Rights{}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UserAccessRightsService::userCanAccessRoomset(*c.roomset, c.oid, c.label, c.rights, c.role), c.expected);
    // The service object has to give the same answer as the static function in each case.
    EXPECT_EQ(UserAccessRightsServiceImpl().userCanAccessRoomset(*c.roomset, c.oid, c.label, c.rights, c.role),
              c.expected);
  }
}

TEST(UserAccessRightsService, FilterKeepsOrderAndFailsClosedWithoutAnOid) {
  RightsWorld w;
  auto a = w.roomset("a", "home", ulvicore::Roomset{.label = "A", .oid = "a"}, kLogistic);
  auto b = w.roomset("b", "elder",
                     openapi::PutRoomsetCreateRequest{
                         .oid = "b", .label = "B", .authorizedUserOIDList = std::vector<std::string>{"u9"}},
                     kOpen);
  auto c = w.roomset("c", "home", ulvicore::Roomset{.label = "C", .oid = "c"}, kLogistic);
  const std::vector<std::shared_ptr<ObservableRoomset>> all = {a, b, c};
  using S = UserAccessRightsService;
  using List = std::vector<std::shared_ptr<ObservableRoomset>>;

  Logger logger;
  // The history is read below, so the category is switched on for this logger.
  logger.setCategoryStatus("USER", true);
  // The logger is a local object, so the earlier instance has to be put back before the test ends,
  // or a dangling pointer would stay installed.
  Logger* previous = Logger::setInstance(&logger);
  EXPECT_EQ(S::filterAccessibleRoomsets(all, std::nullopt, "karvo", Rights{{"a"}}, 2, "m"), all);
  // The kiosk's label "home" selects a and c in their original order; its rights, which name only
  // b, are ignored. Neither this call nor the one above writes to the log.
  EXPECT_EQ(S::filterAccessibleRoomsets(all, "k", "home", Rights{{"b"}}, 0, "kiosk"), (List{a, c}));
  EXPECT_TRUE(logger.logHistory().empty());
  // Without an oid the list agrees with the rule: nothing is shown, and the refusal is logged.
  EXPECT_EQ(S::filterAccessibleRoomsets(all, std::nullopt, "home", Rights{{"a"}}, 2, "n"), List{});
  ASSERT_EQ(logger.logHistory().size(), 1u);
  EXPECT_EQ(logger.logHistory().back().category, "USER");
  EXPECT_EQ(logger.logHistory().back().message, "🔒 UserAccessRights: no user oid for n, no roomset shown");

  // For u1, a is missing from the rights and b lists only u9, which leaves c: three roomsets in,
  // one out, as the log line counts.
  EXPECT_EQ(S::filterAccessibleRoomsets(all, "u1", "home", Rights{{"c"}}, 2, "nurse"), (List{c}));
  ASSERT_EQ(logger.logHistory().size(), 2u);
  EXPECT_EQ(logger.logHistory().back().message, "🔒 UserAccessRights: Filtered 3 → 1 roomsets for nurse");
  Logger::setInstance(previous);
}

TEST(UserAccessRightsService, OrganizationRoomsetsFollowTheRealRule) {
  RightsWorld w(std::make_shared<UserAccessRightsServiceImpl>());
  // An organization knows a roomset in two places, the object list and the oid references stored
  // under the server's key. Both are filled here so that roomSets() finds it.
  auto add = [&](const std::string& oid, RoomsetSource record) {
    auto rs = w.roomset(oid, "home", std::move(record), kLogistic);
    w.home->dtoRoomsets().push_back(rs);
    w.home->SourceDTO_RoomsetRefs().update(kLogistic, [&](auto& refs) { refs.push_back(oid); });
  };
  add("a", ulvicore::Roomset{.label = "A", .oid = "a"});
  add("live", ulvicore::PutRoomsetCreateRequest{.label = "Live", .oid = "live"});
  // Differs from the first roomset only in its texts. The label with a leading underscore keeps it
  // off the list even for the user below whose rights restrict nothing.
  add("hidden", ulvicore::Roomset{.label = "_h", .oid = "hidden"});
  // Asks for the list anew on each call, so it reflects the user stored at that moment.
  auto visible = [&] {
    std::vector<std::string> out;
    const auto list = w.home->roomSets();
    for (const auto& rs : list->peek()) out.push_back(rs->oid());
    return out;
  };

  auto nurse = w.user(2, {"live"});
  nurse->withOrganizationLabel("home");
  w.userStore->users.set(kLogistic, nurse);
  EXPECT_EQ(visible(), std::vector<std::string>{"live"});
  w.userStore->users.set(kLogistic, w.user(2, {}));  // no rights: no restriction
  EXPECT_EQ(visible(), (std::vector<std::string>{"a", "live"}));

  // A kiosk account of another organization sees nothing of this one.
  w.userStore->users.clear();
  // The rights hold "a", which would admit an ordinary user to that roomset; the refusal comes
  // from the label "elder" not matching "home".
  auto kiosk = w.user(0, {"a"});
  kiosk->withOrganizationLabel("elder");
  w.userStore->kiosk.set(kiosk);
  EXPECT_TRUE(visible().empty());
}

}  // namespace
}  // namespace ulvi::test
