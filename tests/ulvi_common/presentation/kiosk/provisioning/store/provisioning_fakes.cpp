/*
 * Builds the users and organizations of the provisioning tests and plays the session and the use
 * case behind the page. A login is recorded at once, but `person` changes only 10 ms later, and
 * not at all without `onLogin`. The organization wait takes 100 ms and throws if
 * `organizationsFailure` is set. The use case records its parameters before any delay, so a
 * request still running already counts as a call.
 */
#include "tests/ulvi_common/presentation/kiosk/provisioning/store/provisioning_fakes.h"

#include <stdexcept>

#include "base/async/combinators.h"
#include "base/json/json.h"

namespace ulvi::test {

std::shared_ptr<User> makeUser(const std::string& email, int role, const std::string& organization,
                               std::optional<std::string> jwt, std::string oid) {
  base::json::Json j{{"oid", oid}, {"username", email}, {"email", email}, {"role", role}};
  // An empty organization leaves the key out of the JSON altogether.
  if (!organization.empty()) j["organizationLabel"] = organization;
  if (jwt) j["jwt"] = *jwt;
  return std::make_shared<User>(User::fromJson(j));
}

std::shared_ptr<ObservableOrganization> makeOrganization(const std::string& label, const std::string& oid) {
  auto organization = std::make_shared<ObservableOrganization>();
  organization->setOrganizationLabel(label);
  organization->setOid(oid);
  return organization;
}

bool FakeProvisioningSession::isKarvoAdmin() const {
  // Role 5 on either user is enough; the organization is not looked at.
  for (const auto& user : {person.get(), kiosk.get()})
    if (user && user->role() == std::optional<std::int64_t>(5)) return true;
  return false;
}

base::async::Task<void> FakeProvisioningSession::login(std::string username, std::string password,
                                                       std::string organizationLabel) {
  logins.push_back({username, password, organizationLabel});
  co_await base::async::delay(base::async::Millis(10));
  if (onLogin) person.set(onLogin(username, password));
}

base::async::Task<void> FakeProvisioningSession::waitForOrganizations() {
  co_await base::async::delay(base::async::Millis(100));
  if (organizationsFailure) throw std::runtime_error(*organizationsFailure);
}

base::async::Task<KioskProvisioningService::Result> FakeUpdateUseCase::execute(
    usecase::UpdateKioskDefaultOrganizationParams params) {
  calls.push_back(params);
  if (delay.count() > 0) co_await base::async::delay(delay);
  co_return answer;
}

}  // namespace ulvi::test
