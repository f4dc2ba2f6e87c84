#include "tevra/presentation/features/sessions/store/landing_stores.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

#include "base/async/combinators.h"
#include "base/rx/batch.h"
#include "base/sys/environment.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/utils/character_count.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::presentation::features::sessions {

namespace {

using base::async::Task;
using namespace ulvi::usecase;

std::string landingTrim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

std::string failureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

void prepare(LandingServices& services) {
  if (!services.scheduler) services.scheduler = &base::async::Scheduler::current();
  if (!services.translate) services.translate = [](std::string_view key) { return std::string(key); };
  if (!services.popups) services.popups = std::make_shared<ulvi::PopupStore>(*services.scheduler);
}

bool offered(const std::string& code) { return code == "en" || code == "fr" || code == "nl"; }

}  // namespace

std::string platformLanguage(const base::sys::Environment& environment) {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    auto value = environment.get(name);
    if (!value || value->empty()) continue;
    std::string locale = value->substr(0, value->find(':'));  // LANGUAGE lists several
    locale = locale.substr(0, locale.find_first_of("_.@-"));
    std::transform(locale.begin(), locale.end(), locale.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!locale.empty()) return locale;
  }
  return {};
}

// ---- invitation ----

InvitationLandingStore::InvitationLandingStore(std::optional<std::string> token, Services services)
    : token_(std::move(token)), services_((prepare(services), std::move(services))), scheduler_(*services_.scheduler) {}

InvitationLandingStore::~InvitationLandingStore() = default;

std::string InvitationLandingStore::tr(std::string_view key) const { return services_.translate(key); }

void InvitationLandingStore::open() {
  try {
    const auto& environment = services_.environment ? *services_.environment : base::sys::Environment::current();
    const std::string code = platformLanguage(environment);
    if (offered(code)) chooseLanguage(code);
  } catch (...) {
    ulvi::Logger::instance().userError("Error detecting browser language");
  }
  validateToken().detach();
}

void InvitationLandingStore::chooseLanguage(std::string code) {
  base::rx::runInAction("chooseLanguage", [&] { selectedLanguage_.set(code); });
  if (services_.changeLanguage) services_.changeLanguage(std::move(code)).detach();
}

void InvitationLandingStore::signIn() {
  if (services_.navigate) services_.navigate("/login");
}

void InvitationLandingStore::showError() {
  const auto& message = errorMessage_.peek();
  services_.popups->showError(message ? *message : tr("tevra.sessions.error.generic"));
}

void InvitationLandingStore::fail(std::string message) {
  base::rx::runInAction("validateToken", [&] { errorMessage_.set(std::move(message)); });
  showError();
  leave_ = scheduler_.after(kLeaveDelay, [this] {
    if (services_.navigate) services_.navigate("/");
  });
}

Task<void> InvitationLandingStore::validateToken() {
  std::weak_ptr<int> alive = alive_;
  if (!token_ || token_->empty()) {
    fail(tr("tevra.sessions.invitation.no_valid_token"));
    co_return;
  }
  std::optional<CheckInvitationResult> result;
  std::exception_ptr failure;
  try {
    // Made before the await: a temporary inside a co_await expression is destroyed twice by this compiler.
    CheckInvitationParams params{.token = *token_};
    auto checking = services_.check(std::move(params));
    result = co_await std::move(checking);
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired()) co_return;
  if (failure) {
    fail(failureText(failure));
    co_return;
  }
  if (!result->success || !result->info) {
    fail(result->error ? *result->error : tr("tevra.sessions.invitation.invalid_token"));
    co_return;
  }
  if (const auto& preferred = result->info->preferredLanguage) {
    base::rx::runInAction("validateToken", [&] { selectedLanguage_.set(*preferred); });
    if (services_.changeLanguage) {
      try {
        auto changing = services_.changeLanguage(*preferred);
        co_await std::move(changing);
      } catch (...) {
        // The page goes on in the language it has.
      }
      if (alive.expired()) co_return;
    }
    auto settling = base::async::delay(kLanguageSettle, base::async::CancellationToken{}, scheduler_);
    co_await std::move(settling);
    if (alive.expired()) co_return;
  }
  base::rx::runInAction("validateToken", [&] {
    tokenValid_.set(true);
    details_.set(result->info);
  });
}

InvitationLandingStore::FieldErrors InvitationLandingStore::validate(const Form& form, const std::string& language) {
  FieldErrors errors;
  if (ulvi::characterCount(form.firstName) == 1) errors.firstName = "tevra.sessions.invitation.firstname_min_length";
  if (ulvi::characterCount(form.lastName) == 1) errors.lastName = "tevra.sessions.invitation.lastname_min_length";
  if (language.empty()) errors.language = "tevra.sessions.invitation.language_required";
  if (form.password.empty()) {
    errors.password = "tevra.sessions.invitation.password_required";
  } else if (ulvi::characterCount(form.password) < 6) {
    errors.password = "tevra.sessions.invitation.password_min_length";
  }
  if (form.confirmation.empty()) {
    errors.confirmation = "tevra.sessions.invitation.password_confirm_required";
  } else if (form.confirmation != form.password) {
    errors.confirmation = "tevra.sessions.invitation.password_confirm_match";
  }
  return errors;
}

Task<InvitationLandingStore::FieldErrors> InvitationLandingStore::accept(Form form) {
  auto errors = validate(form, selectedLanguage_.peek());
  if (errors.any() || processing_.peek() || !details_.peek()) co_return errors;
  std::weak_ptr<int> alive = alive_;
  base::rx::runInAction("processInvitation", [&] {
    processing_.set(true);
    errorMessage_.set(std::nullopt);
  });
  const auto& info = *details_.peek();
  AcceptInvitationParams params{.token = token_.value_or(""),
                                .firstName = landingTrim(form.firstName),
                                .lastName = landingTrim(form.lastName),
                                .password = form.password,
                                .language = selectedLanguage_.peek(),
                                .apiType = info.apiType,
                                .apiUrl = info.apiUrl};
  std::optional<AcceptInvitationResult> result;
  bool threw = false;
  try {
    auto accepting = services_.accept(std::move(params));
    result = co_await std::move(accepting);
  } catch (...) {
    threw = true;
  }
  if (alive.expired()) co_return FieldErrors{};
  if (threw) {
    ulvi::Logger::instance().userError("Error processing invitation");
    base::rx::runInAction("processInvitation",
                          [&] { errorMessage_.set(tr("tevra.sessions.error.processing_invitation_support")); });
    showError();
  } else if (result->success) {
    services_.popups->showSuccess(tr("tevra.sessions.success.password_set"));
    if (services_.navigate) services_.navigate("/login");
  } else {
    base::rx::runInAction("processInvitation", [&] {
      errorMessage_.set(result->error ? *result->error : tr("tevra.sessions.error.processing_invitation"));
    });
    showError();
  }
  if (!alive.expired()) base::rx::runInAction("processInvitation", [&] { processing_.set(false); });
  co_return FieldErrors{};
}

// ---- password reset ----

ResetPasswordLandingStore::ResetPasswordLandingStore(std::optional<std::string> token,
                                                     std::optional<std::string> instance, Services services)
    : token_(std::move(token)),
      instance_(std::move(instance)),
      services_((prepare(services), std::move(services))),
      scheduler_(*services_.scheduler) {}

ResetPasswordLandingStore::~ResetPasswordLandingStore() {
  if (opened_ && services_.tracking.close) services_.tracking.close();
}

std::string ResetPasswordLandingStore::tr(std::string_view key) const { return services_.translate(key); }

void ResetPasswordLandingStore::open() {
  if (opened_) return;
  opened_ = true;
  if (services_.tracking.open) services_.tracking.open(kScreenName);
  validateToken().detach();
}

Task<void> ResetPasswordLandingStore::validateToken() {
  std::weak_ptr<int> alive = alive_;
  ulvi::smartPrint("Reset password: checking the link's token for instance " + instance_.value_or("(none)"));
  ResetPasswordValidationResult outcome;
  if (!token_ || token_->empty()) {
    outcome = ResetPasswordValidationResult::invalid("No valid token found on this page.");
  } else if (!instance_ || instance_->empty()) {
    outcome = ResetPasswordValidationResult::invalid("No valid instance parameter found on this page.");
  } else {
    std::optional<CheckResetPasswordResult> check;
    std::exception_ptr failure;
    try {
      CheckResetPasswordParams params{.token = *token_, .instance = *instance_};
      auto checking = services_.check(std::move(params));
      check = co_await std::move(checking);
    } catch (...) {
      failure = std::current_exception();
    }
    if (alive.expired()) co_return;
    if (failure) {
      outcome = ResetPasswordValidationResult::invalid(failureText(failure));
    } else {
      ulvi::smartPrint(std::string("checkResetPasswordUsecase result: ") + (check->success ? "true" : "false"));
      outcome = check->success ? ResetPasswordValidationResult::fromCheck(*check)
                               : ResetPasswordValidationResult::invalid(
                                     check->error ? *check->error : std::string("Invalid reset password token."));
    }
  }
  base::rx::runInAction("validateToken", [&] { validation_.set(outcome); });
  if (!outcome.isValid) {
    showError(outcome.errorMessage);
    leave_ = scheduler_.after(kLeaveAfterRefusal, [this] {
      if (services_.navigate) services_.navigate("/");
    });
  }
}

void ResetPasswordLandingStore::showError(std::optional<std::string> message) {
  if (!message) message = errorMessage_;
  services_.popups->showError(message ? *message : tr("tevra.sessions.error.generic"));
}

void ResetPasswordLandingStore::toggleNewPasswordRevealed() {
  base::rx::runInAction("toggleNewPassword", [&] { newRevealed_.set(!newRevealed_.peek()); });
}

void ResetPasswordLandingStore::toggleConfirmationRevealed() {
  base::rx::runInAction("toggleConfirmPassword", [&] { confirmationRevealed_.set(!confirmationRevealed_.peek()); });
}

ResetPasswordLandingStore::FieldErrors ResetPasswordLandingStore::validate(const Form& form) {
  FieldErrors errors;
  if (form.password.empty()) {
    errors.password = "Password is required";
  } else if (ulvi::characterCount(form.password) < 6) {
    errors.password = "Password must be at least 6 characters";
  }
  if (form.confirmation.empty()) {
    errors.confirmation = "Password confirmation is required";
  } else if (form.confirmation != form.password) {
    errors.confirmation = "Password confirmation does not match";
  }
  return errors;
}

void ResetPasswordLandingStore::signIn() {
  if (services_.tracking.buttonClick) services_.tracking.buttonClick("sign_in_button");
  if (services_.navigate) services_.navigate("/login");
}

Task<ResetPasswordLandingStore::FieldErrors> ResetPasswordLandingStore::reset(Form form) {
  if (services_.tracking.buttonClick) services_.tracking.buttonClick("reset_password_button");
  auto errors = validate(form);
  if (errors.any() || processing_.peek()) co_return errors;
  std::weak_ptr<int> alive = alive_;
  base::rx::runInAction("processResetPassword", [&] { processing_.set(true); });
  errorMessage_.reset();
  // The one check of this opening: the form shows only once it has answered.
  const auto validation = validation_.peek();
  if (!validation || !validation->isValid) {
    base::rx::runInAction("processResetPassword", [&] { processing_.set(false); });
    co_return FieldErrors{};
  }
  ResetPasswordExecParams params{.token = token_.value_or(""), .password = form.password, .apiType = std::nullopt};
  if (validation->info && !validation->info->apiType.empty()) params.apiType = validation->info->apiType;
  std::optional<ResetPasswordExecResult> result;
  std::exception_ptr failure;
  try {
    auto resetting = services_.reset(std::move(params));
    result = co_await std::move(resetting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired()) co_return FieldErrors{};
  if (failure) {
    if (services_.tracking.error) services_.tracking.error("reset_password_exception", failureText(failure));
    ulvi::Logger::instance().userError("Error resetting password");
    errorMessage_ = tr("tevra.sessions.error.resetting_password_support");
    showError(std::nullopt);
  } else if (result->success) {
    services_.popups->showSuccess(tr("tevra.sessions.success.password_reset"));
    leave_ = scheduler_.after(kLeaveAfterSuccess, [this] {
      if (services_.navigate) services_.navigate("/login");
    });
  } else {
    if (services_.tracking.error)
      services_.tracking.error("reset_password_failed", result->error ? *result->error : std::string("Unknown error"));
    errorMessage_ = result->error ? *result->error : tr("tevra.sessions.error.resetting_password");
    showError(std::nullopt);
  }
  base::rx::runInAction("processResetPassword", [&] { processing_.set(false); });
  co_return FieldErrors{};
}

}  // namespace tevra::presentation::features::sessions
