#include "ulvi_common/constants/build_config.h"

#include "ulvi_common/constants/package_info.h"

// The build passes these per edition; the defaults describe a development build of the main edition.
#ifndef TEVRA_PACKAGE_APP_NAME
#define TEVRA_PACKAGE_APP_NAME "tevra"
#endif
#ifndef TEVRA_PACKAGE_NAME
#define TEVRA_PACKAGE_NAME "com.karvo.tevra"
#endif
#ifndef TEVRA_PACKAGE_VERSION
#define TEVRA_PACKAGE_VERSION "0.1.0"
#endif
#ifndef TEVRA_PACKAGE_BUILD_NUMBER
#define TEVRA_PACKAGE_BUILD_NUMBER "1"
#endif

namespace ulvi {

PackageInfo buildPackageInfo() {
  return PackageInfo{TEVRA_PACKAGE_APP_NAME, TEVRA_PACKAGE_NAME, TEVRA_PACKAGE_VERSION, TEVRA_PACKAGE_BUILD_NUMBER};
}

}  // namespace ulvi
