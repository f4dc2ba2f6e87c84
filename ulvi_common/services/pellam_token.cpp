#include "ulvi_common/services/pellam_token.h"

#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi {

namespace {

std::optional<std::string> firstOf(const TokenStore& tokens, const std::string& url, std::string_view builtIn) {
  if (auto jwt = tokens.getUserJWT(url)) return jwt;
  if (auto jwt = tokens.getUserJWT(std::string(builtIn))) return jwt;
  return tokens.getPrimaryUserJWT();
}

}  // namespace

std::optional<std::string> pellamUserJwt(const TokenStore& tokens) {
  const SourceKeys keys = SourceKeys::current();
  const bool editionActive = keys.openapi || keys.broker || keys.logistic;
  const std::string configured = editionActive
                                     ? AppConfig::read("API_ulvicoreBrokerEu_url", defaults::ulvicoreBrokerEuUrl)
                                     : std::string(defaults::ulvicoreBrokerEuUrl);
  return firstOf(tokens, configured, defaults::ulvicoreBrokerEuUrl);
}

std::optional<std::string> openapiHubUserJwt(const TokenStore& tokens) {
  const SourceKeys keys = SourceKeys::current();
  return firstOf(tokens, keys.openapi.value_or(std::string(defaults::openapiUrl)), defaults::openapiUrl);
}

}  // namespace ulvi
