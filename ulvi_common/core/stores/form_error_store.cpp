/*
 * Holds an optional error key per form field and derives from them one flag per form, true while a
 * field of that form has an error.
 */
#include "ulvi_common/core/stores/form_error_store.h"

#include "base/rx/batch.h"
#include "ulvi_common/utils/debug_dump.h"

namespace ulvi {
namespace {
std::string show(const FormErrorStore::Error& e) { return e ? *e : "none"; }
}  // namespace

FormErrorStore::FormErrorStore()
    : userEmail_(std::nullopt, "FormErrorStore.userEmail"),
      password_(std::nullopt, "FormErrorStore.password"),
      confirmPassword_(std::nullopt, "FormErrorStore.confirmPassword"),
      hasErrorsInLogin_([this] { return userEmail_.get().has_value() || password_.get().has_value(); },
                        "FormErrorStore.hasErrorsInLogin"),
      hasErrorsInRegister_(
          [this] {
            // || stops at the first error, so with an e-mail error the password is not read; the
            // result could not change until the e-mail error goes anyway.
            return userEmail_.get().has_value() || password_.get().has_value() || confirmPassword_.get().has_value();
          },
          "FormErrorStore.hasErrorsInRegister"),
      hasErrorInForgotPassword_([this] { return userEmail_.get().has_value(); },
                                "FormErrorStore.hasErrorInForgotPassword") {}

std::string FormErrorStore::toString() const {
  // The flags are read with get(), which is tracked; untracked() keeps a reaction that logs this
  // store from depending on them.
  return base::rx::untracked([&] {
    return DebugDump::lines()
        .line("userEmail", show(userEmail_.peek()))
        .line("password", show(password_.peek()))
        .line("confirmPassword", show(confirmPassword_.peek()))
        .add("hasErrorsInLogin", hasErrorsInLogin_.get())
        .add("hasErrorsInRegister", hasErrorsInRegister_.get())
        .add("hasErrorInForgotPassword", hasErrorInForgotPassword_.get())
        .text();
  });
}

}  // namespace ulvi
