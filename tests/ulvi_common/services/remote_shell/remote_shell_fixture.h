#pragma once

// Loopback Pellam API and hubs, a token store over an in-memory secure storage, virtual time for the
// services' timers while the sockets run on the real loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/net/http_client.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/security/secure_storage_fixture.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/services/pivar_service.h"

namespace ulvi::test {

class RemoteShellTest : public tevra::test::SecureStorageTest {
 protected:
  void SetUp() override;

  // Runs the loop (and what is due on virtual time) until the task is done; no virtual time passes.
  template <class T>
  T await(base::async::Task<T> task) {
    if (!pumpUntil(tevra::test::taskReady(task))) throw std::runtime_error("task did not finish");
    if constexpr (std::is_void_v<T>) {
      task.get();
    } else {
      return T(task.get());
    }
  }
  bool pumpUntil(tevra::test::FunctionRef<bool()> done);

  std::shared_ptr<base::net::HttpClient> loopbackClient();
  // `spacing`: the pause between queued commands (none lets a test run many without moving time).
  std::shared_ptr<PivarService> makePivar(PivarEndpoints endpoints,
                                          base::async::Millis spacing = PivarService::kSpacing);
  PivarEndpoints loopbackEndpoints() const;
  // The user JWTs of the built-in broker and open API URLs.
  void logIn();

  std::shared_ptr<TokenStore> tokens;
  tevra::test::FakeServer pellam;
  tevra::test::FakeServer openapiHub;
  tevra::test::FakeServer brokerHub;
};

// Runs `command` with `bash -c` in `folder` as a sensor would; stdout only.
struct ExecResult {
  std::string out;
  int exitCode = 0;
};
ExecResult runOnDevice(const std::filesystem::path& folder, const std::string& command);

// A hub that runs each command on the device named by its "dest" (a folder) and answers in the full form.
void serveDevices(tevra::test::FakeServer& hub, std::map<std::string, std::filesystem::path> devices);

}  // namespace ulvi::test
