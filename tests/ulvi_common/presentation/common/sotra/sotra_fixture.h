#pragma once

// The stock client against a loopback server: a FakeServer as the broker, the client's base URL, JWT and
// HTTP stack given directly (every URL the client asks for is recorded as sent, before the server decodes
// it), and the GLib loop driven until a task ends.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/net/http_client.h"
#include "tests/support/net/fake_server.h"
#include "ulvi_common/presentation/common/sotra/sotra_api.h"

namespace ulvi::sotra::test {

// Records each request's URL, then sends it through the platform's stack (no proxy).
class RecordingHttp final : public base::net::HttpClient {
 public:
  RecordingHttp();
  base::async::Task<base::net::HttpResponse> send(base::net::HttpRequest request) override;
  base::async::Task<std::unique_ptr<base::net::HttpStream>> openStream(base::net::HttpRequest request) override;
  std::vector<std::string> urls;
  int answered = 0;  // answers whose head came back to the client

 private:
  std::shared_ptr<base::net::HttpClient> inner_;
};

class SotraApiTest : public ::testing::Test {
 protected:
  SotraApiTest();
  std::shared_ptr<const SotraApi> api() const { return api_; }

  tevra::test::FakeServer server;
  std::shared_ptr<RecordingHttp> http = std::make_shared<RecordingHttp>();
  std::optional<std::string> jwt = "user-jwt";

 private:
  std::shared_ptr<const SotraApi> api_;
};

}  // namespace ulvi::sotra::test
