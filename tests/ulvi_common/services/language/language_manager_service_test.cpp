/*
 * Checks the language service against an in-memory store and a fake process environment, so the
 * result depends on values the test sets. Each test sets locale variables or stored values first,
 * then builds a service through make() and reads the outcome from its return value and from the
 * store. Services built in one test share that store, which is how a later service can see what an
 * earlier one saved.
 */
#include "ulvi_common/services/language/language_manager_service.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "base/sys/environment.h"
#include "ulvi_common/utils/key_value_secret_store.h"

namespace {

using ulvi::LanguageManagerService;

// A secret store whose reads or writes can be made to fail.
class FlakyStore final : public ulvi::KeyValueSecretStore {
 public:
  base::async::Task<std::optional<std::string>> read(std::string key) override {
    if (failReads) throw std::runtime_error("storage locked");
    if (auto it = values.find(key); it != values.end()) co_return it->second;
    co_return std::nullopt;
  }
  base::async::Task<void> write(std::string key, std::string value) override {
    // Counted before the failure check, so a write that throws is counted too and a count of zero
    // means no write was even tried.
    ++writes;
    if (failWrites) throw std::runtime_error("disk full");
    values[std::move(key)] = std::move(value);
    co_return;
  }
  std::map<std::string, std::string> values;
  bool failReads = false;
  bool failWrites = false;
  int writes = 0;
};

template <class T>
T now(base::async::Task<T> task) {
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and would not compile in
  // a function that returns T.
  EXPECT_TRUE(task.isReady());  // the stores here answer at once
  if constexpr (std::is_void_v<T>) {
    task.get();
  } else {
    return T(task.get());
  }
}

class LanguageManagerServiceTest : public testing::Test {
 protected:
  LanguageManagerService make(std::vector<std::string> supported = {"en", "fr", "nl"}) {
    // The lambda holds its own copy of the list, since the parameter is gone once make() returns.
    return LanguageManagerService({.storage = store_, .supportedLanguages = [supported] { return supported; }});
  }
  std::optional<std::string> saved() const {
    auto it = store_->values.find(std::string(LanguageManagerService::kStorageKey));
    if (it == store_->values.end()) return std::nullopt;
    return it->second;
  }

  std::shared_ptr<FlakyStore> store_ = std::make_shared<FlakyStore>();
  base::sys::FakeEnvironment env_;
  // Declared after env_, so the override is set up after the fake environment exists and is undone
  // before it is destroyed.
  base::sys::ScopedEnvironment scopedEnv_{env_};
};

TEST_F(LanguageManagerServiceTest, TheFirstStartFixesTheSystemLanguageWhenSupportedElseEnglish) {
  env_.set("LANG", "de_DE.UTF-8");
  // "de" is not among en, fr and nl, so English is chosen and saved as well.
  EXPECT_EQ(now(make().getLanguage()), "en");
  EXPECT_EQ(saved(), "en");

  // Without this the saved "en" would be found, and French would not be detected.
  store_->values.clear();
  env_.set("LANG", "fr_FR.UTF-8");
  auto service = make();
  EXPECT_EQ(now(service.getLanguage()), "fr");
  EXPECT_EQ(saved(), "fr");

  // Later starts keep the saved code whatever the system says now.
  env_.set("LANG", "nl_NL.UTF-8");
  EXPECT_EQ(now(service.getLanguage()), "fr");
}

TEST_F(LanguageManagerServiceTest, ASavedCodeIsReturnedEvenWhenTheEditionNoLongerSupportsIt) {
  store_->values[std::string(LanguageManagerService::kStorageKey)] = "pt";
  env_.set("LANG", "fr_FR.UTF-8");
  EXPECT_EQ(now(make().getLanguage()), "pt");
  // A saved code ends the lookup: "fr" is supported and set in LANG, yet nothing is written back
  // over "pt".
  EXPECT_EQ(store_->writes, 0);
}

TEST_F(LanguageManagerServiceTest, ChangeLanguageSavesOnlySupportedCodes) {
  auto service = make();
  now(service.changeLanguage("de"));
  // An unsupported code is dropped without an exception and leaves the store empty.
  EXPECT_EQ(saved(), std::nullopt);
  now(service.changeLanguage("nl"));
  EXPECT_EQ(saved(), "nl");
  // The built-in list applies when the supported list says so.
  auto wide = make(LanguageManagerService::builtInLanguages());
  now(wide.changeLanguage("de"));
  EXPECT_EQ(saved(), "de");
}

TEST_F(LanguageManagerServiceTest, StorageFailuresGiveALanguageAndNeverRaise) {
  env_.set("LANG", "fr_FR.UTF-8");
  store_->failReads = true;
  EXPECT_EQ(now(make().getLanguage()), "en");
  EXPECT_EQ(store_->writes, 0);  // an unreadable store is not overwritten

  store_->failReads = false;
  store_->failWrites = true;
  // Detection still works when its result cannot be saved. The unreadable store above gave "en"
  // instead, although LANG was the same.
  EXPECT_EQ(now(make().getLanguage()), "fr");
  EXPECT_NO_THROW(now(make().changeLanguage("nl")));
}

TEST_F(LanguageManagerServiceTest, SystemLanguageFollowsTheLocaleVariablesPrecedence) {
  struct Case {
    std::map<std::string, std::string> vars;
    std::string expected;
  };
  // LC_ALL wins over LC_MESSAGES, which wins over LANG: with pt_BR, da_DK and it_IT@euro the
  // answer is "it". "da" and "it" are not in make()'s default list, so detection reports the
  // system's language without filtering it by what is supported.
  const std::vector<Case> cases{
      {{}, "en"},
      {{{"LANG", "nl_BE.UTF-8"}}, "nl"},
      {{{"LANG", "FR"}}, "fr"},
      {{{"LANG", "pt_BR"}, {"LC_MESSAGES", "da_DK.UTF-8"}}, "da"},
      {{{"LANG", "pt_BR"}, {"LC_MESSAGES", "da_DK"}, {"LC_ALL", "it_IT@euro"}}, "it"},
      {{{"LANG", "fr_FR"}, {"LC_ALL", ""}}, "fr"},  // an empty variable takes no part
      {{{"LANG", "fr_FR"}, {"LC_ALL", "C"}}, "en"},
      {{{"LANG", "POSIX"}}, "en"},
  };
  for (const auto& c : cases) {
    // A fresh environment per case keeps one case's variables out of the next.
    base::sys::FakeEnvironment env;
    for (const auto& [name, value] : c.vars) env.set(name, value);
    base::sys::ScopedEnvironment scoped(env);
    EXPECT_EQ(make().detectSystemLanguage(), c.expected) << testing::PrintToString(c.vars);
  }
}

}  // namespace
