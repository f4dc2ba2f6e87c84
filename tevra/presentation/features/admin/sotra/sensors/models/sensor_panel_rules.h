#pragma once

// The tests the move and swap panels share: which care units are stock-like, which identifiers are the core
// server's, and the message a panel shows after a failure.
#include <optional>
#include <string>
#include <string_view>

namespace tevra::admin::sotra {

// "^(_|e2e[-_])", case-insensitive; false for a missing label.
bool isStockLikeLabel(const std::optional<std::string>& label);
// A UUID, 8-4-4-4-12 hex digits in any case: core-server rooms carry such identifiers, open API rooms do not.
bool isUlvicoreOid(std::string_view id);

// A panel's failure: the text of `key` with every "{0}" replaced by `arg`, or `arg` itself without a key.
struct PanelError {
  std::string key;
  std::string arg;
  std::string text(std::string (*translate)(std::string_view)) const;
  friend bool operator==(const PanelError&, const PanelError&) = default;
};

}  // namespace tevra::admin::sotra
