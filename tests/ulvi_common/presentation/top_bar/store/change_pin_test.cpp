// The change-PIN entry's condition over a login history in memory: a history record with a PIN and a stored
// credential record, both.
#include <gtest/gtest.h>

#include "tests/ulvi_common/domain/store/login/login_history_fixture.h"
#include "ulvi_common/presentation/top_bar/store/top_bar_model.h"

namespace tevra::test {
namespace {

class ChangePin : public LoginHistoryTest {};

TEST_F(ChangePin, NeedsAPinRecordAndStoredCredentials) {
  ulvi::LoginHistoryStore::LoginFlags pinOnly;
  pinOnly.hasPin = true;
  run(store_->recordLogin(named("ana"), pinOnly));  // a flag, nothing stored
  EXPECT_TRUE(run(store_->saveEncryptedPassword(named("bob"), "secret-1", "1234", "care")));
  run(store_->saveEncryptedPasswordWithPattern(named("carl"), "secret-2", {0, 1, 2, 5}, "care"));  // no PIN
  EXPECT_FALSE(run(ulvi::pinLoginAvailable(*store_, "ana")));
  EXPECT_TRUE(run(ulvi::pinLoginAvailable(*store_, "bob")));
  EXPECT_FALSE(run(ulvi::pinLoginAvailable(*store_, "carl")));
  EXPECT_FALSE(run(ulvi::pinLoginAvailable(*store_, "nobody")));
}

}  // namespace
}  // namespace tevra::test
