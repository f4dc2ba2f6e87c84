// FleetStore: the organization list the session may see, and the organizations' summaries (display name,
// source, onboarding phase).
#include <algorithm>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/onboarding_project.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

// ---- organization list and summaries ----

void FleetStore::appendOrganization(OrganizationPtr organization) {
  // Adds to the end without the session filter that setOrganizationList applies; a null pointer is
  // ignored.
  if (organization) organizationList_.push_back(std::move(organization));
}

// Replaces the list with the part of the input that the session may see, in input order. A
// logged-in user takes precedence over a kiosk; with neither, the list is emptied.
void FleetStore::setOrganizationList(std::vector<OrganizationPtr> organizations) {
  base::rx::action("_FleetStore.setOrganizationList", [&] {
    std::vector<OrganizationPtr> kept;
    const auto* session = services_.session.get();
    auto user = sessionUser();
    auto kiosk = sessionKioskUser();
    if (session && session->isLoggedIn() && user) {
      // Empty when the user has no label. The match below therefore also tests that the label
      // exists; otherwise an organization with an empty label would pass as the user's own.
      const std::string own = user->organizationLabel().value_or(std::string());
      std::vector<std::string> extra;
      if (user->extraOrganization())
        for (const auto& e : *user->extraOrganization())
          if (e.organizationLabel && !e.organizationLabel->empty()) extra.push_back(*e.organizationLabel);
      std::string extraText = "[";
      for (std::size_t i = 0; i < extra.size(); ++i) extraText += (i ? ", " : "") + extra[i];
      extraText += "]";
      logger().syncer("FleetStore: Filtering organizations for user: " + own);
      logger().syncer("FleetStore: User extra organizations: " + extraText);
      const bool admin = session->isKarvoAdmin();
      for (const auto& o : organizations) {
        if (!o) continue;
        const auto& label = o->organizationLabel();
        // With own label "A", extra label "B" and input {A, B, C}, an ordinary user keeps A and B,
        // while an admin keeps all three. The admin test comes last so that the log gives the more
        // specific reason.
        if (user->organizationLabel() && label == own) {
          logger().syncer("FleetStore: Added user organization: " + label);
          kept.push_back(o);
        } else if (std::find(extra.begin(), extra.end(), label) != extra.end()) {
          logger().syncer("FleetStore: Added extra organization: " + label);
          kept.push_back(o);
        } else if (admin) {
          logger().syncer("FleetStore: Added organization for Karvo admin: " + label);
          kept.push_back(o);
        }
      }
      logger().syncer("FleetStore: Filtered " + std::to_string(organizations.size()) + " organizations to " +
                      std::to_string(kept.size()));
    } else if (session && session->isKioskLoggedIn() && kiosk && kiosk->organizationLabel()) {
      // Reached only when no logged-in user was found. The kiosk sees just the organizations whose
      // label equals its own.
      const std::string k = *kiosk->organizationLabel();
      logger().syncer("FleetStore: KIOSK-ONLY MODE - Filtering organizations for kioskUser: " + k);
      for (const auto& o : organizations) {
        if (o && o->organizationLabel() == k) {
          logger().syncer("FleetStore: Added kiosk organization: " + k);
          kept.push_back(o);
        }
      }
      logger().syncer("FleetStore: Filtered " + std::to_string(organizations.size()) + " organizations to " +
                      std::to_string(kept.size()) + " for kiosk mode");
    } else {
      logger().syncer("FleetStore: No user or kiosk logged in, clearing organization list");
    }
    // Swapped in once, after filtering, so observers do not see a half-filled list.
    organizationList_.replaceAll(std::move(kept));
  });
}

// The match is exact, case included: "Live" is recognised, "live" is not. Unknown text gives the
// same empty result as missing text, and callers treat the two alike.
std::optional<ulvicore::OnboardingPhase> onboardingPhaseFromString(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  if (*text == "Setup") return ulvicore::OnboardingPhase::setup;
  if (*text == "Commissioning") return ulvicore::OnboardingPhase::commissioning;
  if (*text == "Live") return ulvicore::OnboardingPhase::live;
  if (*text == "Archived") return ulvicore::OnboardingPhase::archived;
  return std::nullopt;
}

// Rebuilds the summaries in order of first appearance, with the last duplicate winning: A=1, B=2,
// A=3 becomes A=3, B=2.
void FleetStore::replaceSummaries(const std::vector<OrganizationSummary>& summaries) {
  summaries_.clear();
  for (const auto& s : summaries) {
    auto it = std::find_if(summaries_.begin(), summaries_.end(), [&](const auto& e) { return e.first == s.label; });
    if (it != summaries_.end())
      it->second = s;
    else
      summaries_.emplace_back(s.label, s);
  }
}

// Builds new organization objects from the summaries alone and replaces the whole list, without
// the session filter. It marks the store initialized but does not choose a current organization.
void FleetStore::populateOrganizationsLight(std::vector<OrganizationSummary> summaries) {
  base::rx::action("_FleetStore.populateOrganizationsLight", [&] {
    logger().user("FleetStore: populateOrganizationsLight — " + std::to_string(summaries.size()) + " orgs (no SP yet)");
    replaceSummaries(summaries);
    std::vector<OrganizationPtr> orgs;
    orgs.reserve(summaries.size());
    for (const auto& s : summaries) {
      auto o = std::make_shared<ObservableOrganization>();
      o->setOrganizationLabel(s.label);
      // An unrecognised phase needs no clearing here, because the object is new and has had no
      // override set.
      if (auto phase = onboardingPhaseFromString(s.onboardingPhase))
        o->setOnboardingProjectOverride(ulvicore::OnboardingProjectDto{.organizationLabel = s.label, .phase = phase});
      orgs.push_back(std::move(o));
    }
    organizationList_.replaceAll(std::move(orgs));
    initialized_.set(true);
  });
}

// Unlike populateOrganizationsLight, this changes the organizations already in the list, so
// pointers held elsewhere stay valid. A label that is not in the list only updates its summary.
void FleetStore::updateOrganizationSummaries(std::vector<OrganizationSummary> summaries) {
  base::rx::action("_FleetStore.updateOrganizationSummaries", [&] {
    replaceSummaries(summaries);
    for (const auto& s : summaries) {
      auto o = findInList(s.label);
      if (!o) continue;
      // A phase that is missing or unknown clears the override, so that one set by an earlier
      // update does not linger.
      if (auto phase = onboardingPhaseFromString(s.onboardingPhase))
        o->setOnboardingProjectOverride(ulvicore::OnboardingProjectDto{.organizationLabel = s.label, .phase = phase});
      else
        o->setOnboardingProjectOverride(std::nullopt);
    }
  });
}

// An empty result can mean that no summary carries this label.
std::optional<std::string> FleetStore::getOrganizationDisplayName(const std::string& label) const {
  for (const auto& [key, s] : summaries_)
    if (key == label) return s.displayName;
  return std::nullopt;
}

// Tells two cases apart: a known label with an empty source gives "unknown", while a label without
// a summary gives no value.
std::optional<std::string> FleetStore::getOrganizationSource(const std::string& label) const {
  for (const auto& [key, s] : summaries_)
    if (key == label) return s.source.empty() ? std::string("unknown") : s.source;
  return std::nullopt;
}

// Returns the first exact match and skips null entries; nullptr means not found, so callers test
// the result before using it.
OrganizationPtr FleetStore::findByLabel(const std::vector<OrganizationPtr>& list, const std::string& label) {
  for (const auto& o : list)
    if (o && o->organizationLabel() == label) return o;
  return nullptr;
}

// Untracked, so a reaction that calls this does not come to depend on the organization list.
OrganizationPtr FleetStore::findInList(const std::string& label) const {
  return base::rx::untracked([&] { return findByLabel(organizationList_.peek(), label); });
}

}  // namespace ulvi
