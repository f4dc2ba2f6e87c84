/*
 * Builds the world that fleet use cases run in: a logged-in admin, access rights that allow every
 * roomset, and a fleet store, all registered in the service locator. Helpers then add
 * organizations, roomsets and rooms, each with the per-URL source records from which its server is
 * told. They build on each other: an organization comes first, then a roomset in it, then a room
 * in both. The source keys are overridden for the life of the fixture and released by its
 * destructor.
 */
#include "tests/ulvi_common/domain/usecase/fleet_use_case_fixture.h"

#include "base/net/soup_http_client.h"
#include "base/rx/observable_map.h"
#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/security/password_manager.h"
#include "ulvi_common/utils/key_value_secret_store.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi::usecase::test {

namespace {

// Login state follows from the map: the session counts as logged in as long as it holds a user.
struct AdminSession : UserStoreInterface {
  base::rx::ObservableMap<std::string, std::shared_ptr<User>> users;
  bool isLoggedIn() const override { return !users.empty(); }
  bool isKioskLoggedIn() const override { return false; }
  const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& loggedInUsers() const override { return users; }
  std::shared_ptr<User> kioskUser() const override { return nullptr; }
};

// Takes access rights out of the tests by granting every roomset, whatever the user.
struct SeeEverything : UserAccessRightsServiceInterface {
  bool userCanAccessRoomset(const ObservableRoomset&, const std::optional<std::string>&,
                            const std::optional<std::string>&, const std::optional<std::vector<std::string>>&,
                            std::optional<std::int64_t>) const override {
    return true;
  }
};

}  // namespace

// Members are built in the order declared, so storage must stay ahead of passwords, which is
// constructed from it.
struct FleetUseCaseTest::World {
  InMemoryKeyValueSecretStore storage;
  PasswordManager passwords{storage};
  std::shared_ptr<AdminSession> session = std::make_shared<AdminSession>();
};

// Asks the locator that is current at the time of the call, with the URL as the name, so a client
// registered later in a test is found too.
std::shared_ptr<ulvi_api::SwaggerUlvicore> LocatorClients::ulvicoreAt(const std::string& baseUrl) const {
  return di::ServiceLocator::current().tryGet<ulvi_api::SwaggerUlvicore>(baseUrl);
}

std::shared_ptr<ulvi_api::Swagger> LocatorClients::openapiAt(const std::string& baseUrl) const {
  return di::ServiceLocator::current().tryGet<ulvi_api::Swagger>(baseUrl);
}

// The admin has role 5 and is put into the session before the session is registered, so whoever
// resolves it finds someone logged in.
FleetUseCaseTest::FleetUseCaseTest() : world_(std::make_shared<World>()) {
  SourceKeys::setOverride(SourceKeys{.openapi = openUrl, .broker = brokerUrl, .logistic = coreUrl});
  auto admin = std::make_shared<User>(world_->storage, world_->passwords);
  admin->withOid("admin").withRole(5);
  world_->session->users.set("admin", admin);
  locator.registerSingleton<UserStoreInterface>(world_->session);
  locator.registerSingleton<UserAccessRightsServiceInterface>(std::make_shared<SeeEverything>());
  // One fleet object serves both interfaces, so an organization made current by a helper is seen
  // through either.
  locator.registerSingleton<FleetStoreInterface>(fleet);
  locator.registerSingleton<CurrentOrganizationInterface>(fleet);
  clients->openUrl = openUrl;
  clients->logisticUrl = coreUrl;
}

// The override is static and would otherwise carry these URLs into the next test.
FleetUseCaseTest::~FleetUseCaseTest() { SourceKeys::setOverride(std::nullopt); }

// The organization created last becomes the current one, so with several of them the order of
// calls matters.
std::shared_ptr<ObservableOrganization> FleetUseCaseTest::coreOrg(const std::string& label) {
  auto org = std::make_shared<ObservableOrganization>();
  org->setOrganizationLabel(label);
  // The record filed under coreUrl is what ties the organization to the core server.
  org->SourceDTO_ErpData().set(coreUrl, ulvicore::Organization{.readyToMigrate = true});
  fleet->orgs.push_back(org);
  fleet->current.set(org);
  return org;
}

std::shared_ptr<ObservableOrganization> FleetUseCaseTest::openOrg(const std::string& label) {
  auto org = std::make_shared<ObservableOrganization>();
  org->setOrganizationLabel(label);
  // The entry under openUrl is what counts here; its fields keep their defaults.
  org->SourceDTO_Organization().set(openUrl, openapi::PutRoomsetCreateRequest{});
  fleet->orgs.push_back(org);
  fleet->current.set(org);
  return org;
}

// Links the roomset to its organization twice, as an object in the list and as an oid in the
// references for the server's URL. Neither step checks for duplicates, so a second call with the
// same oid adds it again.
std::shared_ptr<ObservableRoomset> FleetUseCaseTest::roomsetOf(const std::shared_ptr<ObservableOrganization>& org,
                                                               const std::string& oid, const std::string& label) {
  auto rs = std::make_shared<ObservableRoomset>(fleet);
  rs->setOid(oid);
  rs->setOrganizationLabel(org->organizationLabel());
  const std::string url = org->apiInstanceUrl().value_or("");
  // The kind of record follows the organization's API type, so the organization needs its own
  // source record first.
  if (org->apiInstanceType() == ApiType::ulvicore) {
    rs->SourceDTO_Roomset().set(url, ulvicore::Roomset{.label = label, .oid = oid});
  } else {
    rs->SourceDTO_Roomset().set(url, openapi::PutRoomsetCreateRequest{.oid = oid, .label = label});
  }
  org->dtoRoomsets().push_back(rs);
  // Works on a copy of the list and sets it back whole, which keeps the references already there.
  auto refs = refsOf(org->SourceDTO_RoomsetRefs(), url);
  refs.push_back(oid);
  org->SourceDTO_RoomsetRefs().set(url, refs);
  return rs;
}

// Puts the same room object into the organization and the roomset, so a change made through one is
// seen through the other. The references are filed under coreUrl whatever the organization, so
// this suits those from coreOrg.
std::shared_ptr<ObservableRoom> FleetUseCaseTest::roomIn(const std::shared_ptr<ObservableOrganization>& org,
                                                         const std::shared_ptr<ObservableRoomset>& roomset,
                                                         const std::string& oid) {
  auto room = coreRoom(oid);
  room->setOid(oid);
  org->allRooms().push_back(room);
  roomset->dtoRooms().push_back(room);
  auto refs = refsOf(roomset->SourceDTO_RoomRefs(), coreUrl);
  refs.push_back(oid);
  roomset->SourceDTO_RoomRefs().set(coreUrl, refs);
  return room;
}

// The URL serves both as the client's base address and as its name in the locator, which is how
// ulvicoreAt finds it.
std::shared_ptr<ulvi_api::SwaggerUlvicore> FleetUseCaseTest::registerCoreClient(const std::string& url) {
  base::net::SoupHttpClientOptions options;
  // Requests must reach the loopback server directly, whatever proxy the machine has set.
  options.useSystemProxy = false;
  auto client = ulvi_api::SwaggerUlvicore::create(url, std::make_shared<base::net::SoupHttpClient>(options), {});
  locator.registerSingleton<ulvi_api::SwaggerUlvicore>(client, url);
  return client;
}

}  // namespace ulvi::usecase::test
