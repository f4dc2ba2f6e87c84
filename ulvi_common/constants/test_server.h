#pragma once

// The local test-server switch: scripts/run and the end-to-end tests point the program at the demonstration
// server on loopback ports. With "TEVRA_TEST_SERVER" set to "1", the open API and Pellam base URLs come from
// "TEVRA_TEST_OPENAPI_URL" and "TEVRA_TEST_PELLAM_URL" (the core URLs have their own settings). Only plain
// http(s) URLs on a loopback host are taken, so the switch can never send a session to another machine.
// Off by default; read live, like every setting.
#include <optional>
#include <string>
#include <string_view>

namespace ulvi {

bool testServerEnabled();
// The URL under `key` when the switch is on and the value is a loopback http(s) base URL, else nothing.
std::optional<std::string> testServerUrl(std::string_view key);
// "http://127.0.0.1:PORT", "http://localhost", "https://[::1]:PORT" and the like: scheme http or https, host
// 127.0.0.1, localhost or ::1, an optional port, no path, query, user or trailing slash.
bool isLoopbackBaseUrl(std::string_view url);
// With the switch on and "TEVRA_TEST_STORAGE_FAULTS" naming a control file, installs base/storage's write-fault
// seam over that file (base/storage/write_fault.h): the fault suite makes the data folder read-only or full while
// the program runs. Otherwise does nothing. Called once at start.
void installTestStorageFaults();
// With the switch on and "TEVRA_TEST_TODAY" a date ("2026-12-29"), installs a wall clock shifted by whole
// days so that the program's UTC date is that day (the time of day runs on): the end-to-end tests reach what
// depends on the day of the month (a range picker at the end of a month) whatever day they run. Otherwise
// does nothing. Called once at start.
void installTestClock();

}  // namespace ulvi
