#pragma once

#include <string>

#include "base/async/task.h"

namespace ulvi {

// The running package as the platform reports it.
struct PackageInfo {
  std::string appName;
  std::string packageName;
  std::string version;
  std::string buildNumber;

  bool operator==(const PackageInfo&) const = default;
};

// Where the package information comes from. Loading is asynchronous, as a platform query is: it
// always gives the loop one turn before answering, so callers see the same order in tests and in
// production.
class PackageInfoSource {
 public:
  virtual ~PackageInfoSource() = default;
  virtual base::async::Task<PackageInfo> load() = 0;

  // The installed source, else the build's own information.
  static PackageInfoSource& current();
  // Installs `s` (nullptr restores the build's) and returns the previous one.
  static PackageInfoSource* setCurrent(PackageInfoSource* s);
};

// The information compiled into this build.
class BuildPackageInfoSource final : public PackageInfoSource {
 public:
  base::async::Task<PackageInfo> load() override;
};

// A chosen answer, for tests.
class FakePackageInfoSource final : public PackageInfoSource {
 public:
  explicit FakePackageInfoSource(PackageInfo info) : info_(std::move(info)) {}
  void set(PackageInfo info) { info_ = std::move(info); }
  int loadCount() const { return loads_; }
  base::async::Task<PackageInfo> load() override;

 private:
  PackageInfo info_;
  int loads_ = 0;
};

class ScopedPackageInfoSource {
 public:
  explicit ScopedPackageInfoSource(PackageInfoSource& s) : previous_(PackageInfoSource::setCurrent(&s)) {}
  ~ScopedPackageInfoSource() { PackageInfoSource::setCurrent(previous_); }
  ScopedPackageInfoSource(const ScopedPackageInfoSource&) = delete;
  ScopedPackageInfoSource& operator=(const ScopedPackageInfoSource&) = delete;

 private:
  PackageInfoSource* previous_;
};

}  // namespace ulvi
