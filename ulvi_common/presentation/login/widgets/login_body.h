#pragma once

// LoginBody: the login page's scrolling, centred column: logo, title, subtitle, the current view (sign-in,
// forgotten password, link sent) and the login footer, at a width that follows the window's width class.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ulvi_common/presentation/login/widgets/login_forms.h"

namespace Gtk {
class Widget;
}

namespace ulvi {

class LanguageStore;

struct LoginBodyParams {
  // What the sign-in form gets (its forgotten-password action is the body's own).
  LoginFormParams form;
  LanguageStore* languages = nullptr;
  // The version text (a tracked read: the footer follows it).
  std::function<std::string()> versionText{};
  std::function<void()> onVersionTap{};
};

// Named "loginBody"; the column "loginBodyContent", the logo "loginLogo", the texts "loginTitle" and
// "loginSubtitle", the link-sent address "loginResetEmail".
std::unique_ptr<Gtk::Widget> makeLoginBody(LoginBodyParams params);

// The column's width for a screen `width` wide: all of it under 600, half under 1000, 0.3 from 1000 on.
double loginContentWidth(double width);
// The logo's width: 45 % of the screen under 600, 20 % under 1000; none (natural size) from 1000 on.
std::optional<double> loginLogoWidth(double width);

}  // namespace ulvi
