#pragma once

// OnboardingProjectStore: one onboarding project per organization label, read and written on the broker's
// "/api/onboarding-project/<label>" (the label one percent-encoded path segment), refetched on every
// "onboarding:project_updated" event of the core stream, and pushed into the organization record
// (ObservableOrganization::setOnboardingProjectOverride) so that screens reading the organization switch at once.
// A process-wide lazy singleton (registerOnboardingProjectStore).
//
// At most one GET per label runs at a time. An event that comes while its label is being fetched marks the
// label, and the label is fetched once more when the running fetch ends. A fetch that began before a save
// of the same label that has since completed writes nothing: the save's answer is the newer one. The cache
// changes only by a server's answer; failures are logged, `fetch` never reports and `save` answers false. A
// read that got no usable answer (a refusal, no answer, no JWT) marks the label (`readFailed`), and the next
// `getOrFetch` of the label asks again.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/rx/observable_map.h"
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_project.h"

namespace ulvi {
class FleetStoreInterface;
namespace api {
class PlainHttpClient;
}
namespace di {
class ServiceLocator;
}
namespace sse {
class OnboardingProjectEventBus;
}
}  // namespace ulvi

namespace tevra::admin::sotra {

class OnboardingProjectStore {
 public:
  struct Services {
    // Default: KarvoApiService::activeBrokerUrl of the locator's service (the configured broker URL without one).
    std::function<std::string()> brokerUrl{};
    // Default: the locator's TokenStore user JWT for the URL (none when absent or empty).
    std::function<std::optional<std::string>(const std::string&)> userJwt{};
    // Default: a PlainHttpClient over the platform's HTTP stack.
    std::shared_ptr<ulvi::api::PlainHttpClient> http{};
    // Whose organizations get the override. Default: the locator's FleetStoreInterface at each push.
    std::shared_ptr<ulvi::FleetStoreInterface> fleet{};
    // Default: the locator's bus, when registered.
    std::shared_ptr<ulvi::sse::OnboardingProjectEventBus> events{};
  };

  OnboardingProjectStore();
  explicit OnboardingProjectStore(Services services);
  ~OnboardingProjectStore();
  OnboardingProjectStore(const OnboardingProjectStore&) = delete;
  OnboardingProjectStore& operator=(const OnboardingProjectStore&) = delete;

  // The cached project at once; a label not yet cached gets the default (cached) and a fetch in the background.
  OnboardingProject getOrFetch(const std::string& organizationLabel);
  // Tracked read of the cache.
  std::optional<OnboardingProject> project(const std::string& organizationLabel) const;
  // Whether the server has answered for the label (its project, or 204: none), so the cached value is not just
  // the default put in while waiting. Tracked.
  bool isFetched(const std::string& organizationLabel) const;
  // Whether the label's last read got no usable answer (cleared by the next one that does). Tracked.
  bool readFailed(const std::string& organizationLabel) const;
  const base::rx::ObservableMap<std::string, OnboardingProject>& projectsByOrgLabel() const;

  base::async::Task<void> fetch(std::string organizationLabel);
  // Writes the project under its own label; true when the server stored it and answered it.
  base::async::Task<bool> save(OnboardingProject project);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

void registerOnboardingProjectStore(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::admin::sotra
