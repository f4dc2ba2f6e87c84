/*
 * Reads the test settings from the process environment and acts on them only while the switch is
 * on. One function hands out loopback server URLs; two others, run at start, put a storage fault
 * source and a shifted clock in place for the whole process. A setting that is missing or
 * malformed leaves the normal behaviour as it was.
 */
#include "ulvi_common/constants/test_server.h"

#include <cctype>
#include <chrono>
#include <cstdio>

#include "base/storage/write_fault.h"
#include "base/sys/clock.h"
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
  // The bracketed IPv6 form comes first, because the address itself has colons that the port
  // search below would stop at.
  if (rest.starts_with("[::1]")) {
    host = "::1";
    rest.remove_prefix(5);
  } else {
    const auto colon = rest.find(':');
    host = rest.substr(0, colon);
    // The colon stays in rest, so both host forms reach the same port check: "localhost:8080"
    // leaves ":8080" and "localhost" leaves nothing.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon);
    // The whole text before the first colon is compared, so "localhost/api" is refused here.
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

namespace {

class ShiftedClock final : public base::sys::Clock {
 public:
  explicit ShiftedClock(std::chrono::system_clock::duration shift) : shift_(shift) {}
  std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now() + shift_; }

 private:
  std::chrono::system_clock::duration shift_;
};

}  // namespace

void installTestClock() {
  if (!testServerEnabled()) return;
  const auto value = base::sys::Environment::current().get("TEVRA_TEST_TODAY");
  if (!value) return;
  int y = 0;
  unsigned m = 0, d = 0;
  char tail = 0;
  // The trailing %c catches leftover text: "2026-12-29" converts three items and passes,
  // "2026-12-29x" converts four and is refused.
  if (std::sscanf(value->c_str(), "%d-%u-%u%c", &y, &m, &d, &tail) != 3) return;
  const std::chrono::year_month_day day{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
  // Refuses dates that parse but do not exist, such as 2026-02-30.
  if (!day.ok()) return;
  using namespace std::chrono;
  const auto today = floor<days>(system_clock::now());
  // Static, because setCurrent is given its address and the clock must outlive this call. The
  // shift is fixed on the first pass: on 2026-03-10, "2026-03-12" gives 48 hours.
  static ShiftedClock clock(sys_days(day) - today);
  base::sys::Clock::setCurrent(&clock);
}

}  // namespace ulvi
