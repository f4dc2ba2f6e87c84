#pragma once

// How a syncer names the server it talks to: the generated REST service, its base URL and the server kind.

#include <string>
#include <string_view>

#include "ulvi_common/api/karvo_api_service.h"

namespace ulvi::syncer {

// The server kind: the open API server, the core server's logistic instance, or its broker instance.
enum class ULVIAPIType { OpenAPI, UlviCore, Broker };

// "ULVIAPIType.OpenAPI", "ULVIAPIType.UlviCore", "ULVIAPIType.Broker".
std::string_view toString(ULVIAPIType type);

// Immutable once made. `url` is the source key under which the syncer files what this server reports, and
// the key of the server's JWTs in the token store.
struct ULVIAPI {
  api::KarvoApiService::Client client;
  std::string url;
  ULVIAPIType type = ULVIAPIType::UlviCore;
};

}  // namespace ulvi::syncer
