/*
 * Chooses the process-wide package information source and implements the loads of the build's and
 * the chosen one. The installed pointer is not owned, so its source must stay alive until it is
 * replaced.
 */
#include "ulvi_common/constants/package_info.h"

#include "base/async/combinators.h"
#include "ulvi_common/constants/build_config.h"

namespace ulvi {
namespace {
PackageInfoSource* installed = nullptr;
}  // namespace

PackageInfoSource& PackageInfoSource::current() {
  if (installed) return *installed;
  static BuildPackageInfoSource build;
  return build;
}

PackageInfoSource* PackageInfoSource::setCurrent(PackageInfoSource* s) {
  auto* previous = installed;
  installed = s;
  return previous;
}

base::async::Task<PackageInfo> BuildPackageInfoSource::load() {
  co_await base::async::yieldOnce();
  co_return buildPackageInfo();
}

base::async::Task<PackageInfo> FakePackageInfoSource::load() {
  // Counted before the yield, so loadCount() includes a started load that has not answered yet.
  ++loads_;
  co_await base::async::yieldOnce();
  co_return info_;
}

}  // namespace ulvi
