#pragma once

// OrganizationMessageBanner: above the kiosk's room grid, the first active message addressed to the current
// organization as a whole, as a strip coloured by severity with its title, text, action and close button.
// Each newly shown message slides down and fades in (500 ms); closing plays it out, then dismisses the
// message. Nothing (no space) while there is no such message.

#include <functional>
#include <memory>

#include "tevra/presentation/features/kiosk/message_banner/store/organization_message_banner_store.h"

namespace Gtk {
class Widget;
}

namespace tevra::kiosk::banner {

struct OrganizationMessageBannerOptions {
  // None given (no messages function): the service locator's message store and router, and the url launcher.
  BannerServices services{};
  // Shows a notice; none: a snack bar of the overlay host the banner is in.
  std::function<void(Gtk::Widget& context, const Notice& notice)> showNotice{};
};

inline constexpr base::async::Millis kBannerAnimation{500};

// Keys: "organizationMessageBanner" (the whole, always there), "messageBannerStrip", "messageBannerTitle",
// "messageBannerContent", "messageBannerAction", "messageBannerClose", "messageBannerRevealer".
std::unique_ptr<Gtk::Widget> makeOrganizationMessageBanner(OrganizationMessageBannerOptions options = {});

}  // namespace tevra::kiosk::banner
