#pragma once

// The three source keys of the running edition: the open API server and the core server's broker and
// logistic instances. Absent while no edition is running.

#include <optional>
#include <string>
#include <string_view>

namespace ulvi {

struct SourceKeys {
  std::optional<std::string> openapi;
  std::optional<std::string> broker;
  std::optional<std::string> logistic;
  // The edition talks to the broker instance of the core server.
  bool usesBroker = false;

  bool isCore(std::string_view key) const { return (broker && key == *broker) || (logistic && key == *logistic); }
  bool isOpenapi(std::string_view key) const { return openapi && key == *openapi; }

  // The keys of KarvoApp::currentApp(), or the override.
  static SourceKeys current();
  // Replaces what current() answers (tests); nullopt restores the edition's.
  static void setOverride(std::optional<SourceKeys> keys);
};

}  // namespace ulvi
