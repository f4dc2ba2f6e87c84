/*
 * Supplies the edition objects and the answers that depend on build constants. Each instance()
 * builds its object on the first call and returns that same one afterwards, so references to it
 * stay valid until static destruction.
 */
#include "ulvi_common/utils/karvo_editions.h"

#include <algorithm>
#include <cctype>

#include "ulvi_common/constants/build_config.h"

namespace ulvi {
namespace {
std::string loweredEdition(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
}  // namespace

const Tevra& Tevra::instance() {
  static const Tevra app;
  return app;
}
std::string Tevra::packageName() const { return std::string(kLauncherApplicationId); }
std::string Tevra::WebUrl() const {
  // Read on every call, not cached: while there is no package info the public address is given,
  // and a later call can differ. A version such as "1.4.0-Develop" is lowered first and so selects
  // the development address.
  auto info = packageInfo();
  if (info && loweredEdition(info->version).find("develop") != std::string::npos)
    return std::string(defaults::developWebUrl);
  return std::string(defaults::publicWebUrl);
}

const Sotra& Sotra::instance() {
  static const Sotra app;
  return app;
}

const Halden& Halden::instance() {
  static const Halden app;
  return app;
}
std::string Halden::API_openapi_url() const { return std::string(defaults::internalOpenapiUrl); }
std::string Halden::API_ulvicoreLogistic_url() const { return std::string(defaults::ulvicoreLogisticUrl); }

const Drenik& Drenik::instance() {
  static const Drenik app;
  return app;
}

const Quillet& Quillet::instance() {
  static const Quillet app;
  return app;
}
std::string Quillet::API_openapi_url() const { return std::string(defaults::internalOpenapiUrl); }
std::string Quillet::API_ulvicoreLogistic_url() const { return std::string(defaults::ulvicoreLogisticUrl); }

const Brannow& Brannow::instance() {
  static const Brannow app;
  return app;
}
std::string Brannow::API_ulvicoreLogistic_url() const { return std::string(defaults::ulvicoreLogisticUrl); }

}  // namespace ulvi
