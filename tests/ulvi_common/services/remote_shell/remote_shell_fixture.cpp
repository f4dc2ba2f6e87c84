#include "tests/ulvi_common/services/remote_shell/remote_shell_fixture.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/ulvi_common/data/sharedpref/memory_secure_backend.h"
#include "ulvi_common/constants/build_config.h"

namespace ulvi::test {

using tevra::test::RecordedRequest;
using tevra::test::Reply;

namespace {
std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}
}  // namespace

void RemoteShellTest::SetUp() {
  SecureStorageTest::SetUp();
  auto vault = std::make_shared<tevra::test::MemoryVault>();
  auto o = options();
  o.openEncrypted = [vault](const std::filesystem::path&, const std::string&) {
    return std::make_unique<tevra::test::MemorySecureBackend>(vault);
  };
  auto storage = makeStorage(std::move(o));
  run(storage->init());
  TokenStore::Options t;
  t.isLinuxKiosk = [] { return false; };
  tokens = std::make_shared<TokenStore>(std::move(storage), std::move(t));
}

bool RemoteShellTest::pumpUntil(tevra::test::FunctionRef<bool()> done) {
  return tevra::test::pumpGlib([&] {
    scheduler_.runUntilIdle();
    return done();
  });
}

std::shared_ptr<base::net::HttpClient> RemoteShellTest::loopbackClient() {
  base::net::SoupHttpClientOptions o;
  o.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(o);
}

PivarEndpoints RemoteShellTest::loopbackEndpoints() const {
  return PivarEndpoints{pellam.baseUrl(), openapiHub.baseUrl(), brokerHub.baseUrl()};
}

std::shared_ptr<PivarService> RemoteShellTest::makePivar(PivarEndpoints endpoints, base::async::Millis spacing) {
  PivarService::Options o;
  o.endpoints = std::move(endpoints);
  o.tokens = tokens;
  o.pellamClient = loopbackClient();
  o.commandClient = loopbackClient();
  o.commandSpacing = spacing;
  return PivarService::create(std::move(o));
}

void RemoteShellTest::logIn() {
  tokens->setUserJWT(std::string(defaults::ulvicoreBrokerEuUrl), "jwt-broker");
  tokens->setUserJWT(std::string(defaults::openapiUrl), "jwt-openapi");
}

ExecResult runOnDevice(const std::filesystem::path& folder, const std::string& command) {
  const std::string cmd = "cd " + quote(folder.string()) + " && bash -c " + quote(command) + " 2>/dev/null";
  ExecResult r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return {"", -1};
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

void serveDevices(tevra::test::FakeServer& hub, std::map<std::string, std::filesystem::path> devices) {
  hub.route("PUT", "/pivar/command", [devices](const RecordedRequest& req) {
    const auto body = base::json::Json::parse(req.body);
    auto it = devices.find(body.at("dest").get<std::string>());
    if (it == devices.end()) return Reply::json(R"({"error":"unknown device"})", 404);
    ExecResult r = runOnDevice(it->second, body.at("args").get<std::string>());
    base::json::Json answer = {{"data", {{"stdout", r.out}, {"exit_code", r.exitCode}, {"serial", it->first}}}};
    return Reply::json(answer.dump());
  });
}

}  // namespace ulvi::test
