#pragma once

// The demonstration carer as the kiosk fixture and the kiosk benchmark sign it in, its administrator as the
// administration screens' fixture does, and the loopback services
// their pollers and streams use (no proxy, no connection gate, no messages to fetch).

#include <memory>
#include <string>

#include "ulvi_common/api/syncer/sp/fleet/fleet_poll_services.h"

namespace base::net {
class HttpClient;
}
namespace tevra::demo {
class DemoServer;
}
namespace ulvi {
class TokenStore;
}
namespace ulvi::api {
class KarvoApiService;
}
namespace ulvi::sse {
struct EventStreamServices;
}
namespace ulvi::test {
struct FakeSession;
}

namespace tevra::faults {

std::shared_ptr<base::net::HttpClient> loopbackHttp();

// The API service over loopback, initialized, with "infirmier@tilleuls.demo.example" signed in on the broker:
// its JWT in `tokens`, the user (role 2, "tilleuls") in `session`. A refused login fails the current test and
// returns the service without a JWT.
std::shared_ptr<ulvi::api::KarvoApiService> signInDemoCarer(tevra::demo::DemoServer& server,
                                                            const std::shared_ptr<ulvi::TokenStore>& tokens,
                                                            ulvi::test::FakeSession& session);

// The same for the organization's administrator "admin@<organization>.demo.example" (role 4), signed in on the
// broker.
std::shared_ptr<ulvi::api::KarvoApiService> signInDemoAdmin(tevra::demo::DemoServer& server,
                                                            const std::shared_ptr<ulvi::TokenStore>& tokens,
                                                            ulvi::test::FakeSession& session,
                                                            const std::string& organization = "tilleuls");

ulvi::syncer::FleetPollServices loopbackPollServices();
void useLoopbackStream(ulvi::sse::EventStreamServices& services);

}  // namespace tevra::faults
