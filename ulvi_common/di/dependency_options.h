#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "base/async/task.h"

namespace ulvi {
class KarvoSecureStorage;
}

namespace ulvi::di {

class ServiceLocator;

// What the start-up registration takes from the machine; every member may stay empty.
struct DependencyOptions {
  // Whether this is a kiosk machine, asked once per run; default KarvoApp::isLinuxKiosk.
  std::function<bool()> isLinuxKiosk{};
  // The preferences file; default base::storage::defaultPreferencesPath().
  std::filesystem::path preferencesPath{};
  // The secure storage of the token store and the language choice; default the process's.
  std::shared_ptr<KarvoSecureStorage> secureStorage{};
};

// ServiceLocator::configureDependencies on `locator` with `options`. A run again (after a failed start) keeps
// every registration and object made before and registers only what is missing.
base::async::Task<void> configureDependencies(ServiceLocator& locator, DependencyOptions options = {});

}  // namespace ulvi::di
