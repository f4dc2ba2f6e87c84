#pragma once

// The statistics store's own log lines, shared by its files (statistics_store.cpp, statistics_store_loading.cpp).
#include <cstdint>
#include <optional>
#include <string>

namespace ulvi::statistics_detail {

// A debug line of the store.
void debug(const std::string& message);
// A count as the log shows it: the number, or "null".
std::string text(const std::optional<std::int64_t>& v);

}  // namespace ulvi::statistics_detail
