#pragma once

// The client of the bash command templates on the Pellam API: listing with a 10-minute cache, and create,
// update and delete. Its own HTTP client; the token comes from the Pivar relay's Pellam chain. Loop thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/domain/entity/bash/bash_template.h"

namespace base::net {
class HttpClient;
}

namespace ulvi {

class TokenStore;

namespace di {
class ServiceLocator;
}

class BashTemplateService : public std::enable_shared_from_this<BashTemplateService> {
 public:
  static constexpr base::async::Millis kCacheFor{600000};

  struct Options {
    std::string pellamUrl = std::string(defaults::pellamUrl);
    // Default: the locator's TokenStore.
    std::shared_ptr<TokenStore> tokens;
    // Default: a SoupHttpClient (10 s to connect, 30 s to receive).
    std::shared_ptr<base::net::HttpClient> client;
  };

  static std::shared_ptr<BashTemplateService> create(Options options);

  // Errors are std::runtime_error with the message the dialogs show after "Exception: ".
  base::async::Task<std::vector<BashTemplate>> getTemplates(HardwareType hardware,
                                                            std::optional<bool> isActive = std::nullopt,
                                                            bool useCache = true);
  // Nothing when the answer has no body (the cache is then kept).
  base::async::Task<std::optional<BashTemplate>> createTemplate(std::string label, std::string command,
                                                                HardwareType hardware,
                                                                std::optional<std::string> description,
                                                                std::int64_t timeoutMs, bool isActive);
  base::async::Task<std::optional<BashTemplate>> updateTemplate(std::string id, std::string label, std::string command,
                                                                HardwareType hardware,
                                                                std::optional<std::string> description,
                                                                std::int64_t timeoutMs, bool isActive);
  // False on a client error.
  base::async::Task<bool> deleteTemplate(std::string id);

 private:
  explicit BashTemplateService(Options options);

  struct Answer;
  base::async::Task<Answer> send(std::string method, std::string pathAndQuery, std::optional<std::string> body);
  base::async::Task<std::optional<BashTemplate>> write(std::string method, std::string path, std::string body,
                                                       std::string what);
  void clearCache();

  Options options_;
  std::optional<std::vector<BashTemplate>> cache_;
  std::optional<base::async::TimePoint> cachedAt_;
};

void registerBashTemplateService(di::ServiceLocator& locator, std::string pellamUrl = std::string(defaults::pellamUrl));

}  // namespace ulvi
