// Any bytes as a NetworkManager keyfile, as one captured from a device or kept in a customization: the section
// reader, the Wi-Fi credentials reader, the preparation for deployment and the install command never crash.
// Credentials that were read and hold no control character write a keyfile that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ulvi_common/domain/entity/network/keyfile_sections.h"
#include "ulvi_common/domain/entity/network/network_config_customization.h"

namespace {

using ulvi::KeyfileSections;
using ulvi::NetworkConfigCustomization;

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Every key listed is found with the value listed: a later value replaced an earlier one.
  const KeyfileSections sections = KeyfileSections::parse(text);
  for (const auto& section : sections.sections()) {
    check(sections.section(section.name) == &section);
    for (const auto& [key, value] : section.entries) check(sections.value(section.name, key) == value);
  }

  (void)NetworkConfigCustomization::interfaceForKeyfile(text);
  const std::string prepared = NetworkConfigCustomization::prepareCapturedKeyfile(text);
  // A [connection] section always names the placeholder as its interface once prepared.
  if (sections.section("connection"))
    check(prepared.find(NetworkConfigCustomization::kInterfacePlaceholder) != std::string::npos);
  try {
    (void)NetworkConfigCustomization::buildApplyKeyfileCommand(prepared, "fuzz", std::nullopt);
    (void)NetworkConfigCustomization::buildApplyKeyfileCommand(prepared, "fuzz", "10.0.0.2/24");
  } catch (const std::invalid_argument&) {
    // A NUL in the keyfile's id: documented.
  }

  const auto config = NetworkConfigCustomization::parseNmConnection(text);
  if (!config) return 0;
  const std::string name = sections.value("connection", "id").value_or("fuzz");
  if (NetworkConfigCustomization::findInvalidValue(name, *config)) return 0;
  std::string written;
  try {
    written = NetworkConfigCustomization::buildNmConnection(name, *config);
  } catch (const ulvi::InvalidKeyfileValue&) {
    std::abort();  // findInvalidValue found nothing to refuse
  }
  const auto again = NetworkConfigCustomization::parseNmConnection(written);
  check(again.has_value());
  check(again->ssid == config->ssid && again->security == config->security && again->hidden == config->hidden);
  // An absent key is written as an empty one.
  check(again->passkey.value_or("") == config->passkey.value_or(""));
  if (config->security == ulvi::WifiSecurityType::A802)
    check(again->username.value_or("") == config->username.value_or(""));
  return 0;
}
