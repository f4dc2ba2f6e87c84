#include "ulvi_common/domain/store/login/badge_uid_hash.h"

#include "base/crypto/digest.h"

namespace ulvi {

std::string hashBadgeUid(std::string_view badgeUid) { return base::crypto::sha256Hex(badgeUid); }

}  // namespace ulvi
