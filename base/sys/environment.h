#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base::sys {

// Where process-environment variables are read. Read live on every call: nothing is cached.
class Environment {
 public:
  virtual ~Environment() = default;
  virtual std::optional<std::string> get(std::string_view name) const = 0;
  // The names of the variables set now, in no particular order.
  virtual std::vector<std::string> names() const = 0;

  // The installed environment, else the real process environment.
  static Environment& current();
  // Installs `e` (nullptr restores the real one) and returns the previous one (nullptr when it was the real one).
  static Environment* setCurrent(Environment* e);
};

// The real process environment (getenv), read live.
class SystemEnvironment final : public Environment {
 public:
  std::optional<std::string> get(std::string_view name) const override;
  std::vector<std::string> names() const override;
};

// A map for tests. Starts empty: nothing of the real environment shows through.
class FakeEnvironment final : public Environment {
 public:
  FakeEnvironment() = default;
  FakeEnvironment(std::initializer_list<std::pair<const std::string, std::string>> values) : values_(values) {}

  void set(std::string name, std::string value);
  void unset(std::string_view name);
  std::optional<std::string> get(std::string_view name) const override;
  std::vector<std::string> names() const override;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

// Installs an environment for a scope (tests).
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(Environment& e) : previous_(Environment::setCurrent(&e)) {}
  ~ScopedEnvironment() { Environment::setCurrent(previous_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  Environment* previous_;
};

}  // namespace base::sys
