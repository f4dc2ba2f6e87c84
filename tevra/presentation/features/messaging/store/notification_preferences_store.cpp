/*
 * Loads and saves the two notification switches of an organization and publishes the result
 * through observables. Edited values sit beside a copy of the last stored ones, and the computed
 * hasChanges_ compares the two pairs. A load fills both pairs, a setter touches the edited pair,
 * and a successful save moves the stored pair up to what was sent. A reaction on the organization
 * label starts a fresh load, and a running load number lets an outdated answer be recognized after
 * the await. Failures end up as text in errorMessage_ and are not thrown to the caller.
 */
#include "tevra/presentation/features/messaging/store/notification_preferences_store.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/notification_preference.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::messaging {

namespace {

// The store's own failures read as the exceptions they stand for.
std::runtime_error failure(const std::string& text) { return std::runtime_error("Exception: " + text); }

const char* flag(bool v) { return v ? "true" : "false"; }

}  // namespace

// The constructor is private, so the object is built with new here. Following the organization has
// to wait until the shared_ptr owns the store, because weak_from_this() yields an empty pointer
// inside the constructor.
std::shared_ptr<NotificationPreferencesStore> NotificationPreferencesStore::create(
    std::shared_ptr<ulvi::api::KarvoApiService> api, std::shared_ptr<ulvi::CurrentOrganizationInterface> fleet) {
  std::shared_ptr<NotificationPreferencesStore> store(
      new NotificationPreferencesStore(std::move(api), std::move(fleet)));
  store->followOrganization();
  return store;
}

NotificationPreferencesStore::NotificationPreferencesStore(std::shared_ptr<ulvi::api::KarvoApiService> api,
                                                           std::shared_ptr<ulvi::CurrentOrganizationInterface> fleet)
    : api_(std::move(api)),
      fleet_(std::move(fleet)),
      hasChanges_(
          [this] {
            // Tracked reads, so a change to any of the four values makes the result stale.
            // Switching email from true to false gives true; switching it back gives false again.
            return enableEmailNotifications_.get() != originalEnableEmail_.get() ||
                   enablePushNotifications_.get() != originalEnablePush_.get();
          },
          "NotificationPreferencesStore.hasChanges") {}

NotificationPreferencesStore::~NotificationPreferencesStore() = default;

void NotificationPreferencesStore::followOrganization() {
  // The store owns the reaction through its disposer, so a strong pointer in the callback would
  // form a cycle and keep the store alive forever.
  std::weak_ptr<NotificationPreferencesStore> weak = weak_from_this();
  organizationReaction_ = base::rx::reaction(
      [this] { return currentOrganizationLabel(); },
      [weak](const std::optional<std::string>& label) {
        // With no organization left the views say so themselves; there is nothing to load.
        if (!label || label->empty()) return;
        // Nobody awaits this load. It holds its own reference to the store and turns exceptions
        // into errorMessage_, so it can run detached.
        if (auto self = weak.lock()) self->loadPreferences().detach();
      },
      base::rx::ReactionOptions<std::optional<std::string>>{.name = "NotificationPreferencesStore.organization"});
}

std::shared_ptr<ulvi::ObservableOrganization> NotificationPreferencesStore::currentOrganization() const {
  return fleet_ ? fleet_->currentOrganization() : nullptr;
}

std::optional<std::string> NotificationPreferencesStore::currentOrganizationLabel() const {
  const auto org = currentOrganization();
  if (!org) return std::nullopt;
  return org->organizationLabel();
}

// Picks the client anew for each request, so a change of active broker takes effect with the next
// load or save. The result can be null, and both callers turn that into an error message.
std::shared_ptr<ulvi::ulvi_api::SwaggerUlvicore> NotificationPreferencesStore::client() const {
  if (!api_) return nullptr;
  if (auto broker = api_->ulvicoreClient(api_->activeBrokerUrl())) return broker;
  return api_->logistic();
}

base::async::Task<void> NotificationPreferencesStore::loadPreferences() {
  // Keeps the store alive across the await when the panel that owned it closes meanwhile.
  auto self = shared_from_this();
  const auto label = currentOrganizationLabel();
  if (!label || label->empty()) {
    errorMessage_.set(ulvi::tr("common.no_organization_selected"));
    co_return;
  }
  // Number of this load. If load 1 waits for organization A and a switch starts load 2, loads_ is
  // 2 when A's answer arrives, so load 1 leaves without writing. It also leaves isLoading_ true,
  // which load 2 clears when it ends.
  const int load = ++loads_;
  auto& log = ulvi::Logger::instance();
  log.debug("Loading notification preferences for organization: " + *label);
  {
    base::rx::Batch batch;
    isLoading_.set(true);
    errorMessage_.set(std::nullopt);
  }
  std::optional<std::string> error;
  try {
    auto api = client();
    if (!api) throw failure("ULVICore client not available");
    const auto response = co_await api->userNotificationPreferencesOrganizationLabelGet(*label);
    if (load != loads_) co_return;  // the organization changed meanwhile; its own load is under way
    log.debug("Preferences response: " + (response.body ? response.body->toString() : response.bodyString));
    if (!response.isSuccessful() || !response.body)
      throw failure("Failed to load preferences: " + response.error.value_or(response.bodyString));
    base::rx::Batch batch;
    // A successful answer without data means nothing is stored yet, and both switches start on.
    // Data with a missing field is another case: {email: true} without push gives email on and
    // push off.
    if (!response.body->data) {
      enableEmailNotifications_.set(true);
      enablePushNotifications_.set(true);
      originalEnableEmail_.set(true);
      originalEnablePush_.set(true);
      log.debug("No preferences found, using defaults");
    } else {
      const bool email = response.body->data->enableEmailNotifications.value_or(false);
      const bool push = response.body->data->enablePushNotifications.value_or(false);
      enableEmailNotifications_.set(email);
      enablePushNotifications_.set(push);
      // Setting the stored pair to the same values makes hasChanges_ false after every applied
      // load.
      originalEnableEmail_.set(email);
      originalEnablePush_.set(push);
      log.debug(std::string("✅ Loaded preferences: email=") + flag(email) + ", push=" + flag(push));
    }
    loadedLabel_ = label;
  } catch (const std::exception& e) {
    // An outdated failure must neither show its message nor end the loading state of the newer
    // load.
    if (load != loads_) co_return;
    error = e.what();
    log.apiError("Error loading notification preferences", e);
  }
  // Publishes the message and the end of loading together, so observers don't see a finished load
  // whose error is still to come.
  base::rx::Batch batch;
  if (error) errorMessage_.set(error);
  isLoading_.set(false);
}

base::async::Task<bool> NotificationPreferencesStore::savePreferences() {
  auto self = shared_from_this();
  // The current organization's label serves until a first load has succeeded; from then on
  // loadedLabel_ is set.
  const auto label = loadedLabel_ ? loadedLabel_ : currentOrganizationLabel();
  if (!label || label->empty()) {
    errorMessage_.set(ulvi::tr("common.no_organization_selected"));
    co_return false;
  }
  auto& log = ulvi::Logger::instance();
  {
    base::rx::Batch batch;
    isSaving_.set(true);
    errorMessage_.set(std::nullopt);
  }
  // Snapshot of the choices at the time of the call. If email is sent as true and switched off
  // during the request, the stored value becomes true while the edited one is false, so
  // hasChanges_ rightly stays true.
  const ulvicore::UpdateNotificationPreferencesRequest body{
      .enableEmailNotifications = enableEmailNotifications_.peek(),
      .enablePushNotifications = enablePushNotifications_.peek()};
  std::optional<std::string> error;
  try {
    auto api = client();
    if (!api) throw failure("ULVICore client not available");
    const auto response = co_await api->userNotificationPreferencesOrganizationLabelPut(*label, body);
    log.debug("Save preferences response: " + (response.body ? response.body->toString() : response.bodyString));
    // Success alone is enough here; unlike a load, a save doesn't need a body in the answer.
    if (!response.isSuccessful())
      throw failure("Failed to save preferences: " + response.error.value_or(response.bodyString));
    base::rx::Batch batch;
    originalEnableEmail_.set(body.enableEmailNotifications);
    originalEnablePush_.set(body.enablePushNotifications);
    log.debug("✅ Saved preferences successfully");
  } catch (const std::exception& e) {
    error = e.what();
    log.apiError("Error saving notification preferences", e);
  }
  base::rx::Batch batch;
  if (error) errorMessage_.set(error);
  isSaving_.set(false);
  co_return !error;
}

std::string NotificationPreferencesStore::toString() const {
  const auto org = currentOrganization();
  return std::string("isLoading: ") + flag(isLoading_.peek()) + "\nisSaving: " + flag(isSaving_.peek()) +
         "\nerrorMessage: " + errorMessage_.peek().value_or("null") +
         "\nenableEmailNotifications: " + flag(enableEmailNotifications_.peek()) +
         "\nenablePushNotifications: " + flag(enablePushNotifications_.peek()) +
         "\noriginalEnableEmail: " + flag(originalEnableEmail_.peek()) +
         "\noriginalEnablePush: " + flag(originalEnablePush_.peek()) +
         "\ncurrentOrganization: " + (org ? org->oid() : "null") +
         "\ncurrentOrganizationLabel: " + currentOrganizationLabel().value_or("null") +
         "\nhasChanges: " + flag(hasChanges_.get());
}

}  // namespace tevra::messaging
