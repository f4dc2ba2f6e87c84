#pragma once

// Finds the playable URL of an alert's event video. The alert may be known to several server instances, so
// its own instance is asked first, then the broker (when the edition enables it), the logistic instance and
// the open API, each once; on the way the alert is enriched with what the answers say of it (call list, date,
// handling details). Never throws.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json_fwd.h"
#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/domain/usecase/base_use_case.h"

namespace ulvi {
class ObservableAlert;
}

namespace ulvi::usecase {

struct GetVideoUrlParams {
  std::shared_ptr<ObservableAlert> alert{};

  std::string toString() const;
  // Identity of the alert record.
  friend bool operator==(const GetVideoUrlParams&, const GetVideoUrlParams&) = default;
};

struct GetVideoUrlResult {
  bool success = false;
  std::optional<std::string> videoUrl{};
  std::optional<std::string> error{};

  static GetVideoUrlResult succeeded(std::string url) { return {true, std::move(url), std::nullopt}; }
  static GetVideoUrlResult failure(std::string error) { return {false, std::nullopt, std::move(error)}; }
  base::json::Json toJson() const;
  friend bool operator==(const GetVideoUrlResult&, const GetVideoUrlResult&) = default;
};

// The servers the lookup may ask, as the running edition configures them.
struct VideoServers {
  bool editionActive = false;
  bool brokerEnabled = false;
  std::string brokerUrl;
  std::string logisticUrl;
  std::string openapiUrl;
};

class GetVideoUrlUseCase : public BaseUseCase<GetVideoUrlResult, GetVideoUrlParams> {
 public:
  // One instance the lookup tries.
  struct Instance {
    ApiType type = ApiType::unknown;
    std::string url;
    std::string name;
    friend bool operator==(const Instance&, const Instance&) = default;
  };

  // Default: KarvoApp::currentApp and the configured broker URL, read at each call. The clients are those
  // registered in the service locator under each instance's URL.
  explicit GetVideoUrlUseCase(std::function<VideoServers()> servers = {}) : servers_(std::move(servers)) {}
  base::async::Task<GetVideoUrlResult> execute(GetVideoUrlParams params) override;

  // The alert's own instance, then broker, logistic and open API, each URL once.
  static std::vector<Instance> instancesFor(ApiType alertType, const std::string& alertUrl,
                                            const VideoServers& servers);

 private:
  std::function<VideoServers()> servers_;
};

}  // namespace ulvi::usecase
