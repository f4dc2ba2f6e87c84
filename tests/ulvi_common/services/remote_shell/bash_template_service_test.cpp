// The bash template client against a loopback Pellam API; the cache on virtual time.
#include "ulvi_common/services/bash_template_service.h"

#include <gtest/gtest.h>

#include "base/net/soup_http_client.h"
#include "tests/ulvi_common/services/remote_shell/remote_shell_fixture.h"

namespace ulvi::test {
namespace {

using base::async::Millis;
using base::async::Task;
using tevra::test::Reply;

// The URLs as the client sent them (the fake server records decoded paths).
class UrlRecorder final : public base::net::HttpClient {
 public:
  explicit UrlRecorder(std::shared_ptr<base::net::HttpClient> inner) : inner_(std::move(inner)) {}
  std::vector<std::string> urls;
  Task<base::net::HttpResponse> send(base::net::HttpRequest request) override {
    urls.push_back(request.url);
    return inner_->send(std::move(request));
  }
  Task<std::unique_ptr<base::net::HttpStream>> openStream(base::net::HttpRequest request) override {
    return inner_->openStream(std::move(request));
  }

 private:
  std::shared_ptr<base::net::HttpClient> inner_;
};

std::string templateJson(const std::string& id, int hardware, bool active) {
  return R"({"id":")" + id + R"(","label":"L","command":"uptime","hardware":)" + std::to_string(hardware) +
         R"(,"description":null,"timeoutMs":5000,"createdAt":"2026-01-01T00:00:00.000Z",)"
         R"("updatedAt":"2026-01-01T00:00:00.000Z","createdBy":null,"updatedBy":null,"isActive":)" +
         (active ? "true" : "false") + "}";
}

class BashTemplateServiceTest : public RemoteShellTest {
 protected:
  void SetUp() override {
    RemoteShellTest::SetUp();
    logIn();
    recorder = std::make_shared<UrlRecorder>(loopbackClient());
    BashTemplateService::Options o;
    o.pellamUrl = pellam.baseUrl();
    o.tokens = tokens;
    o.client = recorder;
    service = BashTemplateService::create(std::move(o));
    pellam.route("GET", "/bashtemplate",
                 Reply::json("[" + templateJson("t1", 1, true) + "," + templateJson("t2", 2, true) + "," +
                             templateJson("t3", 1, false) + "]"));
  }
  std::vector<std::string> ids(const std::vector<BashTemplate>& list) {
    std::vector<std::string> out;
    for (const auto& t : list) out.push_back(t.id);
    return out;
  }
  std::shared_ptr<UrlRecorder> recorder;
  std::shared_ptr<BashTemplateService> service;
};

TEST_F(BashTemplateServiceTest, ListingQueriesAndTheTenMinuteCache) {
  struct Case {
    HardwareType hardware;
    std::optional<bool> isActive;
    std::string query;
  };
  for (const auto& c :
       {Case{HardwareType::unknown, std::nullopt, ""}, Case{HardwareType::unknown, false, "isActive=false"},
        Case{HardwareType::kiosk, true, "hardware=1&isActive=true"}}) {
    SCOPED_TRACE(c.query);
    pellam.clearRequests();
    auto list = await(service->getTemplates(c.hardware, c.isActive, false));
    EXPECT_EQ(ids(list), (std::vector<std::string>{"t1", "t2", "t3"})) << "as the server sent them";
    ASSERT_EQ(pellam.requests().size(), 1u);
    EXPECT_EQ(pellam.requests()[0].query, c.query);
    EXPECT_EQ(pellam.requests()[0].headers.get("Authorization"), "Bearer jwt-broker");
  }

  // Within 600 s: the cached templates of the hardware asked, active ones only, without a request.
  pellam.clearRequests();
  scheduler_.advance(Millis(599999));
  EXPECT_EQ(ids(await(service->getTemplates(HardwareType::kiosk))), (std::vector<std::string>{"t1"}));
  EXPECT_EQ(ids(await(service->getTemplates(HardwareType::unknown))), (std::vector<std::string>{"t1", "t2"}));
  EXPECT_TRUE(pellam.requests().empty());
  scheduler_.advance(Millis(1));
  (void)await(service->getTemplates(HardwareType::kiosk));
  EXPECT_EQ(pellam.requests().size(), 1u);
}

TEST_F(BashTemplateServiceTest, WritesSendTheBodyInOrderAndClearTheCacheOnlyWithAnAnswer) {
  (void)await(service->getTemplates(HardwareType::unknown));
  pellam.route("POST", "/bashtemplate", Reply::text(""));
  EXPECT_EQ(await(service->createTemplate("L", "ls -la", HardwareType::orbbecPersee2, std::nullopt, 3000, true)),
            std::nullopt);
  EXPECT_EQ(pellam.requestsTo("/bashtemplate").back().body,
            R"({"label":"L","command":"ls -la","hardware":3,"description":null,"timeoutMs":3000,"isActive":true})");
  pellam.clearRequests();
  (void)await(service->getTemplates(HardwareType::unknown));
  EXPECT_TRUE(pellam.requests().empty()) << "a create without body keeps the cache";

  pellam.route("PUT", "/bashtemplate/*", Reply::json(templateJson("a/b", 3, true)));
  auto updated = await(service->updateTemplate("a/b", "L", "ls", HardwareType::orbbecPersee2, "d", 3000, true));
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->id, "a/b");
  EXPECT_EQ(recorder->urls.back(), pellam.url("/bashtemplate/a%2Fb"));
  (void)await(service->getTemplates(HardwareType::unknown));
  EXPECT_EQ(pellam.requestsTo("/bashtemplate").size(), 1u) << "an update with an answer clears the cache";

  pellam.route("DELETE", "/bashtemplate/*", Reply::text("", 204));
  EXPECT_TRUE(await(service->deleteTemplate("x y/z")));
  EXPECT_EQ(recorder->urls.back(), pellam.url("/bashtemplate/x%20y%2Fz"));
  pellam.route("DELETE", "/bashtemplate/*", Reply::text("", 500));
  EXPECT_FALSE(await(service->deleteTemplate("t1")));

  pellam.route("POST", "/bashtemplate", Reply::json("{}", 503));
  try {
    (void)await(service->createTemplate("L", "ls", HardwareType::kiosk, std::nullopt, 1, true));
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Failed to create bash template: HTTP status 503");
  }
}

TEST_F(BashTemplateServiceTest, TheTokenComesFromThePellamChain) {
  tokens->clearUserJWT(std::string(defaults::ulvicoreBrokerEuUrl));
  tokens->clearUserJWT(std::string(defaults::openapiUrl));
  EXPECT_THROW(
      {
        try {
          (void)await(service->deleteTemplate("t1"));
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "No authentication token available");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_TRUE(pellam.requests().empty());
  // Only a user JWT of another server: the primary user JWT serves.
  tokens->setUserJWT("https://other.example.com", "jwt-other");
  (void)await(service->getTemplates(HardwareType::unknown));
  EXPECT_EQ(pellam.requests().back().headers.get("Authorization"), "Bearer jwt-other");
}

}  // namespace
}  // namespace ulvi::test
