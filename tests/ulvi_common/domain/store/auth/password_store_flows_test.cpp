/*
 * Drives the password side of the user store: the views of the login screen, the request for a
 * reset mail and the change of a password. Most of it runs on the fakes of SessionTest, which
 * record the parameters they get and fail on demand. The language test puts in a real language
 * store, with real translations and preferences, to follow one change of language from the store
 * to the next reset request.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/source_dir.h"
#include "tests/ulvi_common/domain/store/auth/session_fakes.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/localization/language_settings.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/services/language/language_manager_service.h"
#include "ulvi_common/utils/karvo_app.h"

namespace tevra::test::session {
namespace {

using PasswordStoreFlowsTest = SessionTest;

// Form, confirmation and login exclude each other, so each step checks the flags it turns off as
// well as the one it turns on. The address belongs to the confirmation and has to vanish with it.
TEST_F(PasswordStoreFlowsTest, TheForgottenPasswordViewsMoveBetweenFormConfirmationAndLogin) {
  auto& store = makeStore();
  store.showForgotPassword();
  EXPECT_TRUE(store.showingForgotPassword());
  EXPECT_FALSE(store.showingResetSuccess());

  store.handleResetSuccess("nurse@home.test");
  EXPECT_FALSE(store.showingForgotPassword());
  EXPECT_TRUE(store.showingResetSuccess());
  EXPECT_EQ(store.resetEmail(), "nurse@home.test");

  // Asking again after a sent reset clears the confirmation and its address.
  store.showForgotPassword();
  EXPECT_TRUE(store.showingForgotPassword());
  EXPECT_FALSE(store.showingResetSuccess());
  EXPECT_EQ(store.resetEmail(), std::nullopt);

  store.handleResetSuccess("nurse@home.test");
  // Back to the login form from the confirmation: all four view flags must be off, including the
  // two of the new-password views.
  store.showLoginForm();
  EXPECT_FALSE(store.showingForgotPassword());
  EXPECT_FALSE(store.showingResetSuccess());
  EXPECT_FALSE(store.showingConfirmNewPassword());
  EXPECT_FALSE(store.showingPasswordChanged());
  EXPECT_EQ(store.resetEmail(), std::nullopt);

  store.setSendingResetPasswordEmail(true);
  store.setPasswordChanging(true);
  EXPECT_TRUE(store.isSendingResetPasswordEmail());
  EXPECT_TRUE(store.isPasswordChanging());
}

TEST_F(PasswordStoreFlowsTest, AResetRequestCarriesTheLanguageAndTheEditionsWebAddress) {
  auto& store = makeStore();
  // Set after makeStore() and still honoured, so the language is read when the request is made.
  language_->language = "nl";
  // The edition is known once its package information has loaded.
  run(ulvi::KarvoApp::initialize());
  const ulvi::KarvoApp* app = ulvi::KarvoApp::currentApp();
  ASSERT_NE(app, nullptr);
  run(store.resetPasswordRequest("nurse@home.test"));
  // An assertion that ends the test, because the lines below index calls[0].
  ASSERT_EQ(resetPassword_->calls.size(), 1u);
  EXPECT_EQ(resetPassword_->calls[0].email, "nurse@home.test");
  EXPECT_EQ(resetPassword_->calls[0].language, "nl");
  EXPECT_EQ(resetPassword_->calls[0].linkBaseUrl, app->WebUrl());

  // The fake records the call and then throws; the store must hand the failure to its caller
  // rather than swallow it.
  resetPassword_->answer.failure = "no server";
  EXPECT_THROW(run(store.resetPasswordRequest("nurse@home.test")), std::runtime_error);
}

// The "current_language" preference as the settings repository keeps it.
struct PreferenceLanguage final : ulvi::LanguageSettings {
  explicit PreferenceLanguage(std::shared_ptr<ulvi::SharedPreferenceHelper> h) : helper(std::move(h)) {}
  std::optional<std::string> currentLanguage() const override { return helper->currentLanguage(); }
  // Not a coroutine: it hands the helper's own task to the caller.
  base::async::Task<void> changeLanguage(std::string code) override { return helper->changeLanguage(std::move(code)); }
  // Shared with the test, which reads the saved key back through the same helper.
  std::shared_ptr<ulvi::SharedPreferenceHelper> helper;
};

TEST_F(PasswordStoreFlowsTest, AChangeOfLanguageReachesTheTextsBothSavedKeysAndTheSession) {
  // Created before the language store, which is given only a bare pointer to it.
  ulvi::KarvoLocalizationService translations(
      {{"packages/ulvi_common/assets/lang", std::filesystem::path(TEVRA_SOURCE_DIR) / "ulvi_common/assets/lang"}});
  ulvi::ScopedLocalizationService scopedTranslations(translations);
  auto helper = std::make_shared<ulvi::SharedPreferenceHelper>(
      run(ulvi::SharedPreferenceHelper::openPreferences(dir() / "prefs" / "shared_preferences.json")));
  ulvi::LanguageManagerService::Options manager;
  manager.storage = storage_;
  manager.supportedLanguages = [] { return std::vector<std::string>{"en", "fr", "nl"}; };
  ulvi::LanguageStore::Services services;
  services.settings = std::make_shared<PreferenceLanguage>(helper);
  services.manager = std::make_shared<ulvi::LanguageManagerService>(manager);
  services.localization = &translations;
  auto language = std::make_shared<ulvi::LanguageStore>(std::move(services));
  locator_.registerSingleton(language);
  // The real store takes the place of language_ before the user store is built, so reset requests
  // read their language from it.
  auto& store = makeStore([&](ulvi::UserStoreServices& s) { s.languageStore = language; });
  // English has to be loaded before the text is kept in `before`; the comparison after the change
  // relies on it.
  run(translations.loadTranslations("en"));
  // The language store finishes its start on the scheduler, so the scheduler is turned until it
  // reports ready.
  ASSERT_TRUE(tevra::test::pumpManual(scheduler_, [&] { return language->isInitialized(); }));
  EXPECT_EQ(language->locale(), "en");
  const std::string before = ulvi::tr("common.permission.disclaimer.authorize");

  // The region is dropped on the way: "nl_BE" goes in, and both saved keys and the reset request
  // show "nl".
  run(language->changeLanguage("nl_BE"));
  EXPECT_NE(ulvi::tr("common.permission.disclaimer.authorize"), before);
  EXPECT_EQ(ulvi::tr("common.permission.disclaimer.authorize"), "Toestaan");
  // The two keys live in different places, this one in the secure storage and "current_language"
  // in the shared preferences, so each is read from its own.
  EXPECT_EQ(run(storage_->read("user_selected_language")), "nl");
  EXPECT_EQ(helper->getString("current_language"), "nl");
  run(store.resetPasswordRequest("nurse@home.test"));
  ASSERT_EQ(resetPassword_->calls.size(), 1u);
  EXPECT_EQ(resetPassword_->calls[0].language, "nl");
}

// A change that some server missed still counts as done and gives true; only an exception means
// that it failed.
TEST_F(PasswordStoreFlowsTest, AChangeGivesTrueOrPassesTheFailureOnAfterLoggingIt) {
  auto& store = makeStore();
  changePassword_->answer.result.failedServers = {"Broker"};
  EXPECT_TRUE(run(store.changePassword("old-secret", "new-secret")));
  // Changed, but the screen is told which server still takes the old password.
  EXPECT_EQ(store.passwordChangeFailedServers(), std::vector<std::string>{"Broker"});
  ASSERT_EQ(changePassword_->calls.size(), 1u);
  EXPECT_EQ(changePassword_->calls[0].oldPassword, "old-secret");
  EXPECT_EQ(changePassword_->calls[0].newPassword, "new-secret");

  changePassword_->answer.failure = "Old password incorrect";
  // Caught by hand instead of with EXPECT_THROW, because the text must arrive unchanged.
  // ADD_FAILURE covers the case in which nothing is thrown.
  try {
    run(store.changePassword("wrong", "new-secret"));
    ADD_FAILURE() << "the change should fail";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Old password incorrect");
  }
  EXPECT_TRUE(printed("Error in user_store"));
  // "Broker" from the first change must not linger after the second has failed.
  EXPECT_TRUE(store.passwordChangeFailedServers().empty());
}

}  // namespace
}  // namespace tevra::test::session
