#pragma once

// The login footer (copyright line, version label, language selector), shared by the login page and the
// synchronisation screen, and the two small buttons of the login views.
#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}
namespace ulvi {
class LanguageStore;
}

namespace ulvi {

struct LoginFooterParams {
  LanguageStore* languages = nullptr;  // null: no language selector
  // "v1.4.2+57", "v?.?.?", or empty while loading (then no version label).
  std::string versionText;
  // Taps on the copyright line or the version label; none on the synchronisation screen.
  std::function<void()> onVersionTap{};
  // The screen width: the horizontal layout from 1000 on, the vertical one below.
  double width = 0;
};

// Named "loginFooter"; its layout child is "loginFooterHorizontal" or "loginFooterVertical", the version label
// "loginFooterVersion", the copyright line "loginFooterCopyright", the selector "languageSelectorButton".
std::unique_ptr<Gtk::Widget> makeLoginFooter(LoginFooterParams params);

// "Version " and the version text, or empty for an empty one.
std::string loginFooterVersionLabel(const std::string& versionText);
bool loginFooterIsHorizontal(double width);

// The label of the current language: the supported language of the current locale, else the first; "English"
// when there is none or the store fails.
std::string currentLanguageLabel(const LanguageStore& languages);

// BackToLoginButton (key "backToLoginButton"): a back arrow and "tevra.back_to_login".
Gtk::Widget* backToLoginButton(std::function<void()> onPressed);

}  // namespace ulvi
