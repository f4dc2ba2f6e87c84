// Login and logout sequences across the three servers, through the login use case and the session store's
// logout over one token store: afterwards, the JWTs a request to each server could still carry, in memory and in
// the secure storage. A person's token must neither outlive their session nor go with the next person's
// requests; a kiosk's own kiosk JWTs outlive a carer's logout on the kiosk.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/ulvi_common/domain/store/auth/login_fakes.h"
#include "ulvi_common/domain/usecase/auth/login_use_case_impl.h"

namespace tevra::test::session {
namespace {

struct Step {
  enum Kind {
    storedUserJwts,   // `who`'s user JWTs of `servers` in the secure storage, from an earlier run
    storedKioskJwts,  // the kiosk account's kiosk JWTs of `servers` in the secure storage
    start,            // the program starts and loads the stored JWTs
    kioskAccount,     // the kiosk account of "home" logs in on `servers`
    login,            // `who` logs in through the form; `servers` accept with `role`
    logout,
  };
  Kind kind;
  std::string who{};
  std::vector<std::string> servers{};
  std::int64_t role = 2;
};

struct SessionRow {
  const char* name;
  bool linuxKiosk;
  std::vector<Step> steps;
  std::map<std::string, std::string> userJwts;  // server -> the user JWT held in memory
  std::vector<std::string> storedUserJwts;      // servers with a user JWT in the secure storage
  std::vector<std::string> kioskJwts;           // servers with a kiosk JWT in memory
};

void PrintTo(const SessionRow& row, std::ostream* os) { *os << row.name; }

const std::vector<std::string> kAll{"open", "broker", "logistic"};

const SessionRow kSessionRows[] = {
    {"ADesktopStartThenALoginThatOneServerAccepts",
     false,
     {{Step::storedUserJwts, "p", kAll}, {Step::start}, {Step::login, "q", {"broker"}}},
     {{"broker", "jwt-q-broker"}},
     {"broker"},
     {}},
    {"ADesktopStartALoginThenItsLogout",
     false,
     {{Step::storedUserJwts, "p", kAll}, {Step::start}, {Step::login, "q", {"broker"}}, {Step::logout}},
     {},
     {},
     {}},
    {"APersonThenAnotherOnFewerServers",
     false,
     {{Step::login, "p", kAll}, {Step::login, "q", {"logistic"}}},
     {{"logistic", "jwt-q-logistic"}},
     {"logistic"},
     {}},
    {"TheKioskAccountThroughTheFormThenALogout",
     false,
     {{Step::login, "k", {"broker", "logistic"}, 0}, {Step::logout}},
     {},
     {},
     {}},
    {"ADesktopLogoutEndsTheKioskJwtsLoadedAtStart",
     false,
     {{Step::storedKioskJwts, "", kAll}, {Step::start}, {Step::login, "p", {"broker"}}, {Step::logout}},
     {},
     {},
     {}},
    {"AKioskKeepsItsOwnJwtsThroughACarersLogout",
     true,
     {{Step::storedUserJwts, "p", kAll},
      {Step::start},
      {Step::kioskAccount, "", {"broker", "logistic"}},
      {Step::login, "q", {"broker", "logistic"}},
      {Step::logout}},
     {},
     {},
     {"broker", "logistic"}},
};

class SessionTokensTest : public LoginTest, public testing::WithParamInterface<SessionRow> {
 protected:
  static const std::string& urlOf(const std::string& server) {
    return server == "open" ? kOpenapi : server == "broker" ? kBroker : kLogistic;
  }
  static std::string jwtOf(const std::string& who, const std::string& server) { return "jwt-" + who + "-" + server; }

  void login(const Step& step) {
    api_ = std::make_shared<FakeLoginApiClients>();
    auto answerFor = [&](const std::string& server) {
      for (const auto& s : step.servers)
        if (s == server) return AuthAnswer::accept(authData(step.who, step.role, "home", jwtOf(step.who, server)));
      return AuthAnswer::refuse(401);
    };
    api_->openapiClient->answer = answerFor("open");
    api_->brokerClient->answer = answerFor("broker");
    api_->logisticClient->answer = answerFor("logistic");
    ulvi::LoginUseCaseOptions o;
    o.serverKeys = [] { return ulvi::SourceKeys::current(); };
    o.readUser = boundReader();
    o.errorDisplay = errorDisplay_;
    o.syncers = syncers_;
    ulvi::LoginUseCaseImpl useCase(api_, tokenStore_, preferences_, std::move(o));
    ASSERT_TRUE(run(useCase.execute(ulvi::LoginParams{step.who + "@home", "secret", "home"})));
  }

  void perform(const Step& step, ulvi::UserStore& store) {
    switch (step.kind) {
      case Step::storedUserJwts:
        for (const auto& s : step.servers)
          run(storage_->write(ulvi::TokenStore::userJwtKey(urlOf(s)), jwtOf(step.who, s)));
        break;
      case Step::storedKioskJwts:
        for (const auto& s : step.servers)
          run(storage_->write(ulvi::TokenStore::kioskJwtKey(urlOf(s)), jwtOf("kiosk", s)));
        break;
      case Step::start:
        run(tokenStore_->loadStoredJWT());
        break;
      case Step::kioskAccount:
        for (const auto& s : step.servers) holdKioskUser(urlOf(s), makeUser("kiosk@home", 0, "home"));
        store.setIsKioskable(true);
        break;
      case Step::login:
        login(step);
        break;
      case Step::logout:
        run(store.logout());
        break;
    }
    scheduler_.runUntilIdle();  // the storage writes and deletes nobody awaits
  }
};

TEST_P(SessionTokensTest, NoTokenOutlivesItsSessionOrGoesWithTheNextPersonsRequests) {
  const SessionRow& row = GetParam();
  linuxKiosk_ = row.linuxKiosk;
  auto& store = makeStore();
  for (const auto& step : row.steps) perform(step, store);

  std::map<std::string, std::string> userJwts;
  std::vector<std::string> stored, kiosk;
  for (const auto& s : kAll) {
    if (auto jwt = tokenStore_->getUserJWT(urlOf(s))) userJwts[s] = *jwt;
    if (run(storage_->read(ulvi::TokenStore::userJwtKey(urlOf(s))))) stored.push_back(s);
    if (tokenStore_->getKioskJWT(urlOf(s))) kiosk.push_back(s);
  }
  EXPECT_EQ(userJwts, row.userJwts) << "user JWTs in memory";
  EXPECT_EQ(stored, row.storedUserJwts) << "user JWTs in the secure storage";
  EXPECT_EQ(kiosk, row.kioskJwts) << "kiosk JWTs in memory";
  // Only the servers holding a JWT of the session hold a person's record, and only the session's person.
  for (const auto& [url, user] : tokenStore_->users().peek()) {
    EXPECT_TRUE(tokenStore_->getUserJWT(url)) << url;
    EXPECT_EQ(tokenStore_->getUserJWT(url), user->jwt()) << url;
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, SessionTokensTest, testing::ValuesIn(kSessionRows),
                         [](const testing::TestParamInfo<SessionRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tevra::test::session
