#pragma once

// The tickets store against a loopback broker: one FakeServer whose base URL is the broker's, a core-server
// client built by the application's client factory (so the authentication interceptor picks the user JWT,
// else the kiosk JWT, of a real token store), the plain requests through the tree's helper, virtual time for
// the 60 s bound and the HTTP stack's timers.

#include <functional>
#include <memory>
#include <string>

#include "base/async/task.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "tevra/presentation/features/ticketing/store/ticketing_servers.h"
#include "tevra/presentation/features/ticketing/store/tickets_store.h"

namespace tevra::presentation::features::ticketing::test {

class FixtureServers;

class TicketsStoreTest : public ulvi::api::test::ApiTest {
 protected:
  void SetUp() override;

  // A store on the broker client (or with none registered).
  std::shared_ptr<TicketsStore> newStore();
  void withoutBrokerClient();
  // Puts `client` in the broker client's place (it may forward to brokerClient()).
  void replaceBrokerClient(std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> client);
  std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> brokerClient() const;

  // Runs the sockets on the real loop and the scheduler's due work (no virtual time passes) until done.
  void pumpUntil(tevra::test::FunctionRef<bool()> done);
  template <class T>
  T pump(base::async::Task<T> task) {
    pumpUntil(tevra::test::taskReady(task));
    return task.get();
  }
  void pump(base::async::Task<void> task) {
    pumpUntil(tevra::test::taskReady(task));
    task.get();
  }

  tevra::test::FakeServer server;
  std::string brokerUrl;
  std::shared_ptr<FixtureServers> servers;
};

}  // namespace tevra::presentation::features::ticketing::test
