#include "ulvi_common/constants/test_server.h"

#include <cctype>

#include "base/storage/write_fault.h"
#include "base/sys/environment.h"

namespace ulvi {

bool testServerEnabled() {
  const auto value = base::sys::Environment::current().get("TEVRA_TEST_SERVER");
  return value && *value == "1";
}

bool isLoopbackBaseUrl(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("http://")) {
    rest = url.substr(7);
  } else if (url.starts_with("https://")) {
    rest = url.substr(8);
  } else {
    return false;
  }
  std::string_view host;
  std::string_view port;
  if (rest.starts_with("[::1]")) {
    host = "::1";
    rest.remove_prefix(5);
  } else {
    const auto colon = rest.find(':');
    host = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon);
    if (host != "127.0.0.1" && host != "localhost") return false;
  }
  if (!rest.empty()) {
    if (rest.front() != ':') return false;
    port = rest.substr(1);
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return !host.empty();
}

std::optional<std::string> testServerUrl(std::string_view key) {
  if (!testServerEnabled()) return std::nullopt;
  auto value = base::sys::Environment::current().get(std::string(key));
  if (!value || !isLoopbackBaseUrl(*value)) return std::nullopt;
  return value;
}

void installTestStorageFaults() {
  if (!testServerEnabled()) return;
  const auto control = base::sys::Environment::current().get("TEVRA_TEST_STORAGE_FAULTS");
  if (!control || control->empty()) return;
  base::storage::setWriteFaultSource(base::storage::controlFileWriteFaults(*control));
}

}  // namespace ulvi
