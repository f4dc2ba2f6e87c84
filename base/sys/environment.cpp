#include "base/sys/environment.h"

#include <cstdlib>

namespace base::sys {
namespace {
Environment* installed = nullptr;
}  // namespace

Environment& Environment::current() {
  if (installed) return *installed;
  static SystemEnvironment system;
  return system;
}

Environment* Environment::setCurrent(Environment* e) {
  auto* previous = installed;
  installed = e;
  return previous;
}

std::optional<std::string> SystemEnvironment::get(std::string_view name) const {
  const std::string key(name);
  if (const char* v = std::getenv(key.c_str())) return std::string(v);
  return std::nullopt;
}

void FakeEnvironment::set(std::string name, std::string value) { values_[std::move(name)] = std::move(value); }

void FakeEnvironment::unset(std::string_view name) {
  if (auto it = values_.find(name); it != values_.end()) values_.erase(it);
}

std::optional<std::string> FakeEnvironment::get(std::string_view name) const {
  if (auto it = values_.find(name); it != values_.end()) return it->second;
  return std::nullopt;
}

}  // namespace base::sys
