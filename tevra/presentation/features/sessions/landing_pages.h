#pragma once

// The public landing pages of the e-mailed links: "/app/sessions/invitation" (InvitationLandingPage) and
// "/app/sessions/reset" (ResetPasswordLandingPage). Each page owns its store and opens it once shown.

#include <memory>
#include <optional>
#include <string>

#include "tevra/presentation/features/sessions/store/landing_stores.h"

namespace Gtk {
class Widget;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::presentation::features::sessions {

std::unique_ptr<Gtk::Widget> makeInvitationLandingPage(std::unique_ptr<InvitationLandingStore> store);
std::unique_ptr<Gtk::Widget> makeResetPasswordLandingPage(std::unique_ptr<ResetPasswordLandingStore> store);

// The stores over the locator's use cases, LanguageStore, PopupStore and usage tracking; `navigate` is the
// router's.
std::unique_ptr<InvitationLandingStore> makeInvitationLandingStore(ulvi::di::ServiceLocator& locator,
                                                                   std::optional<std::string> token,
                                                                   std::function<void(const std::string&)> navigate);
std::unique_ptr<ResetPasswordLandingStore> makeResetPasswordLandingStore(
    ulvi::di::ServiceLocator& locator, std::optional<std::string> token, std::optional<std::string> instance,
    std::function<void(const std::string&)> navigate);

}  // namespace tevra::presentation::features::sessions
