#include "ulvi_common/core/stores/form_store.h"

#include <gtest/gtest.h>

namespace ulvi {
namespace {

using Error = FormErrorStore::Error;

TEST(FormStoreTest, NewStoreHasNoErrorsAndAllowsNothing) {
  FormStore form;
  EXPECT_FALSE(form.errorStore().hasErrorsInRegister());
  EXPECT_FALSE(form.canLogin());
  EXPECT_FALSE(form.canForgetPassword());
  EXPECT_FALSE(form.canRegister());
}

TEST(FormStoreTest, ValidationTable) {
  struct Row {
    void (FormStore::*validate)(std::string_view);
    const Error& (FormErrorStore::*error)() const;
    const char* value;
    Error expected;
  };
  const Error none;
  const Row rows[] = {
      {&FormStore::validateUserEmail, &FormErrorStore::userEmail, "", "error_email_empty"},
      {&FormStore::validateUserEmail, &FormErrorStore::userEmail, "nurse@example.org", none},
      {&FormStore::validateUserEmail, &FormErrorStore::userEmail, "first.last+night@care-home.example.be", none},
      {&FormStore::validateUserEmail, &FormErrorStore::userEmail, "nurse.example.org", "error_email_invalid"},
      {&FormStore::validateUserEmail, &FormErrorStore::userEmail, "nurse@localhost", "error_email_invalid"},
      {&FormStore::validateUserEmail, &FormErrorStore::userEmail, "nurse@example.o", "error_email_invalid"},
      {&FormStore::validateUserEmail, &FormErrorStore::userEmail, ".nurse@example.org", "error_email_invalid"},
      {&FormStore::validateUserEmail, &FormErrorStore::userEmail, "nu..rse@example.org", "error_email_invalid"},
      {&FormStore::validateUserEmail, &FormErrorStore::userEmail, "nu rse@example.org", "error_email_invalid"},
      {&FormStore::validateUserEmail, &FormErrorStore::userEmail, "nurse@-example.org", "error_email_invalid"},
      {&FormStore::validateUserEmail, &FormErrorStore::userEmail, "nurse@example..org", "error_email_invalid"},
      {&FormStore::validateUserEmail, &FormErrorStore::userEmail, "a@b@example.org", "error_email_invalid"},
      {&FormStore::validateUserEmail, &FormErrorStore::userEmail, "nurse@10.0.0.1", "error_email_invalid"},
      {&FormStore::validatePassword, &FormErrorStore::password, "", "error_password_empty"},
      {&FormStore::validatePassword, &FormErrorStore::password, "12345", "error_password_short"},
      {&FormStore::validatePassword, &FormErrorStore::password, "123456", none},
      {&FormStore::validatePassword, &FormErrorStore::password, "ééééé", "error_password_short"},  // 10 bytes
      {&FormStore::validatePassword, &FormErrorStore::password, "éééééé", none},
      {&FormStore::validateConfirmPassword, &FormErrorStore::confirmPassword, "", "error_confirm_password_empty"},
      {&FormStore::validateConfirmPassword, &FormErrorStore::confirmPassword, "secret1", none},
      {&FormStore::validateConfirmPassword, &FormErrorStore::confirmPassword, "secret2", "error_password_missmatch"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    FormStore form;
    form.setPassword("secret1");
    (form.*row.validate)(row.value);
    EXPECT_EQ((form.errorStore().*row.error)(), row.expected);
  }
}

TEST(FormStoreTest, TypingValidatesEachChangeOnce) {
  FormStore form;
  auto& errors = form.errorStore();

  form.setUserId("nurse");
  EXPECT_EQ(errors.userEmail(), "error_email_invalid");
  errors.setUserEmail(std::nullopt);
  form.setUserId("nurse");  // unchanged: not validated again
  EXPECT_EQ(errors.userEmail(), std::nullopt);

  form.setUserId("nurse@example.org");
  EXPECT_EQ(errors.userEmail(), std::nullopt);
  EXPECT_TRUE(form.canForgetPassword());
  EXPECT_FALSE(form.canLogin());

  form.setPassword("12345");
  EXPECT_EQ(errors.password(), "error_password_short");
  EXPECT_FALSE(form.canLogin());
  form.setPassword("123456");
  EXPECT_EQ(errors.password(), std::nullopt);
  EXPECT_TRUE(form.canLogin());
  EXPECT_FALSE(form.canRegister());  // nothing of the store fills the confirmation

  form.setPassword("");
  EXPECT_EQ(errors.password(), "error_password_empty");
  EXPECT_TRUE(errors.hasErrorsInLogin());
  EXPECT_FALSE(errors.hasErrorInForgotPassword());
  EXPECT_FALSE(form.canLogin());

  form.setUserId("");
  EXPECT_EQ(errors.userEmail(), "error_email_empty");
  EXPECT_FALSE(form.canForgetPassword());
}

TEST(FormStoreTest, TextFormNeverShowsPasswords) {
  FormStore form;
  form.setUserId("nurse@example.org");
  form.setPassword("hunter22");
  const auto text = form.toString();
  EXPECT_NE(text.find("userEmail: nurse@example.org"), std::string::npos);
  EXPECT_NE(text.find("canLogin: true"), std::string::npos);
  EXPECT_EQ(text.find("hunter22"), std::string::npos);
}

}  // namespace
}  // namespace ulvi
