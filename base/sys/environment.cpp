/*
 * Looks up environment variables behind a replaceable process-wide object, either from the real
 * process or from an in-memory map. The installed pointer is borrowed and must outlive its
 * installation; null selects the real environment.
 */
#include "base/sys/environment.h"

#include <unistd.h>

#include <cstdlib>

namespace base::sys {
namespace {
Environment* installedEnvironment = nullptr;
}  // namespace

Environment& Environment::current() {
  if (installedEnvironment) return *installedEnvironment;
  static SystemEnvironment system;
  return system;
}

Environment* Environment::setCurrent(Environment* e) {
  auto* previous = installedEnvironment;
  installedEnvironment = e;
  return previous;
}

std::optional<std::string> SystemEnvironment::get(std::string_view name) const {
  // getenv needs a terminated string, which a string_view does not promise. A variable set to an
  // empty value comes back as an empty string, not as nullopt.
  const std::string key(name);
  if (const char* v = std::getenv(key.c_str())) return std::string(v);
  return std::nullopt;
}

std::vector<std::string> SystemEnvironment::names() const {
  std::vector<std::string> out;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    // Cuts at the first '=', so "A=b=c" yields "A"; an entry without one is kept whole.
    out.emplace_back(text.substr(0, text.find('=')));
  }
  return out;
}

void FakeEnvironment::set(std::string name, std::string value) { values_[std::move(name)] = std::move(value); }

void FakeEnvironment::unset(std::string_view name) {
  // The map's transparent comparison finds a string_view without building a key; an absent name is
  // a no-op.
  if (auto it = values_.find(name); it != values_.end()) values_.erase(it);
}

std::optional<std::string> FakeEnvironment::get(std::string_view name) const {
  if (auto it = values_.find(name); it != values_.end()) return it->second;
  return std::nullopt;
}

std::vector<std::string> FakeEnvironment::names() const {
  std::vector<std::string> out;
  for (const auto& [name, value] : values_) out.push_back(name);
  return out;
}

}  // namespace base::sys
