#include "ulvi_common/presentation/login/widgets/login_footer.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <exception>

#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

constexpr double kHorizontalFrom = 1000;

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// One row per supported language; a tap switches the interface's language and closes the dialog.
class LanguageDialog final : public Gtk::Box {
 public:
  LanguageDialog(LanguageStore& languages, ui::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), languages_(languages), handle_(std::move(handle)) {
    set_name("languageSelectorDialog");
    get_style_context()->add_class("language-dialog");
    auto* title = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    title->pack_start(*Gtk::make_managed<Gtk::Image>("preferences-desktop-locale-symbolic", Gtk::ICON_SIZE_BUTTON),
                      Gtk::PACK_SHRINK);
    auto* titleText = ui::named<Gtk::Label>("languageSelectorTitle", ui::tr("auth.login.change_language"));
    titleText->get_style_context()->add_class("title-medium");
    title->pack_start(*titleText, Gtk::PACK_SHRINK);
    pack_start(*title, Gtk::PACK_SHRINK);

    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroll->set_size_request(-1, 300);
    auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    const std::string current = languages_.locale();
    for (const auto& language : languages_.supportedLanguages()) {
      auto* row = ui::named<Gtk::Button>("languageRow_" + language.code);
      row->set_relief(Gtk::RELIEF_NONE);
      row->get_style_context()->add_class("language-option");
      auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      auto* badge = Gtk::make_managed<Gtk::Label>(language.flagCode);
      badge->get_style_context()->add_class("language-badge");
      content->pack_start(*badge, Gtk::PACK_SHRINK);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      auto* name = Gtk::make_managed<Gtk::Label>(language.name);
      name->set_halign(Gtk::ALIGN_START);
      auto* code = Gtk::make_managed<Gtk::Label>(upper(language.code));
      code->set_halign(Gtk::ALIGN_START);
      code->get_style_context()->add_class("secondary-text");
      texts->pack_start(*name, Gtk::PACK_SHRINK);
      texts->pack_start(*code, Gtk::PACK_SHRINK);
      content->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      if (language.code == current) {
        name->get_style_context()->add_class("language-current");
        content->pack_end(
            *ui::named<Gtk::Image>("languageCurrentMark", "object-select-symbolic", Gtk::ICON_SIZE_BUTTON),
            Gtk::PACK_SHRINK);
      }
      row->add(*content);
      row->get_accessible()->set_name(language.name);  // a button holding a box has no name of its own
      scope_.connect(row->signal_clicked(), [this, language] { choose(language); });
      list->pack_start(*row, Gtk::PACK_SHRINK);
    }
    scroll->add(*list);
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
    // A fixed text, as the dialog always had.
    auto* cancel = ui::named<Gtk::Button>("languageDialogCancel", ui::tr("common.cancel"));
    cancel->set_relief(Gtk::RELIEF_NONE);
    cancel->set_halign(Gtk::ALIGN_END);
    scope_.connect(cancel->signal_clicked(), [this] { handle_.close(); });
    pack_start(*cancel, Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  void choose(const Language& language) {
    auto& log = logger();
    log.ui("Selected language: " + language.name);
    log.ui("Selected locale: " + language.code);
    log.ui("Selected code: " + language.flagCode);
    languages_.changeLanguage(language.code).detach();
    handle_.close();
  }

  LanguageStore& languages_;
  ui::DialogHandle handle_;
  ui::Scope scope_;  // last
};

class LoginFooter final : public Gtk::Box {
 public:
  explicit LoginFooter(LoginFooterParams params) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), params_(std::move(params)) {
    set_name("loginFooter");
    get_style_context()->add_class("login-footer");
    const bool horizontal = loginFooterIsHorizontal(params_.width);
    auto* layout = ui::named<Gtk::Box>(horizontal ? "loginFooterHorizontal" : "loginFooterVertical",
                                       horizontal ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL, 8);
    auto* copyright = tappable("loginFooterCopyright", ui::copyrightLine());
    Gtk::Widget* version = nullptr;
    const std::string versionLabel = loginFooterVersionLabel(params_.versionText);
    if (!versionLabel.empty()) version = tappable("loginFooterVersion", versionLabel);
    Gtk::Widget* selector = params_.languages ? languageButton() : nullptr;
    if (horizontal) {
      copyrightLabel_->set_ellipsize(Pango::ELLIPSIZE_END);
      copyrightLabel_->set_xalign(0);
      layout->pack_start(*copyright, Gtk::PACK_EXPAND_WIDGET);
      auto* right = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      if (version) right->pack_start(*version, Gtk::PACK_SHRINK);
      if (selector) right->pack_start(*selector, Gtk::PACK_SHRINK);
      layout->pack_end(*right, Gtk::PACK_SHRINK);
    } else {
      layout->set_halign(Gtk::ALIGN_CENTER);
      if (selector) layout->pack_start(*selector, Gtk::PACK_SHRINK);
      auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      lines->pack_start(*copyright, Gtk::PACK_SHRINK);
      if (version) lines->pack_start(*version, Gtk::PACK_SHRINK);
      layout->pack_start(*lines, Gtk::PACK_SHRINK);
    }
    pack_start(*layout, Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  // A small grey label whose taps go to the version-tap callback.
  Gtk::Widget* tappable(const std::string& key, const std::string& text) {
    auto* box = Gtk::make_managed<Gtk::EventBox>();
    auto* label = ui::named<Gtk::Label>(key, text);
    label->get_style_context()->add_class("label-small");
    label->get_style_context()->add_class("secondary-text");
    box->add(*label);
    if (!copyrightLabel_) copyrightLabel_ = label;
    if (params_.onVersionTap) {
      scope_.connect(box->signal_button_press_event(), [this](GdkEventButton*) {
        params_.onVersionTap();
        return true;
      });
    }
    return box;
  }

  Gtk::Widget* languageButton() {
    auto* button = ui::named<Gtk::Button>("languageSelectorButton");
    button->get_style_context()->add_class("language-selector-button");
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    content->pack_start(*Gtk::make_managed<Gtk::Image>("preferences-desktop-locale-symbolic", Gtk::ICON_SIZE_BUTTON),
                        Gtk::PACK_SHRINK);
    content->pack_start(*ui::named<Gtk::Label>("languageSelectorLabel", currentLanguageLabel(*params_.languages)),
                        Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::make_managed<Gtk::Image>("pan-down-symbolic", Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
    button->add(*content);
    scope_.connect(button->signal_clicked(), [this] { openLanguageDialog(); });
    return button;
  }

  void openLanguageDialog() {
    auto* host = ui::OverlayHost::of(*this);
    if (!host) return;
    LanguageStore* languages = params_.languages;
    ui::DialogOptions options;
    options.placement = DialogPlacement::centred;
    options.width = 360;
    ui::DialogBuilder build = [languages](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
      return std::make_unique<LanguageDialog>(*languages, std::move(handle));
    };
    host->openDialog(std::move(build), std::move(options)).detach();
  }

  LoginFooterParams params_;
  Gtk::Label* copyrightLabel_ = nullptr;
  ui::Scope scope_;  // last
};

class BackToLoginButton final : public Gtk::Button {
 public:
  explicit BackToLoginButton(std::function<void()> onPressed) {
    set_name("backToLoginButton");
    set_relief(Gtk::RELIEF_NONE);
    set_halign(Gtk::ALIGN_CENTER);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    content->pack_start(*Gtk::make_managed<Gtk::Image>("go-previous-symbolic", Gtk::ICON_SIZE_BUTTON),
                        Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("tevra.back_to_login")), Gtk::PACK_SHRINK);
    add(*content);
    scope_.connect(signal_clicked(), std::move(onPressed));
  }

 private:
  ui::Scope scope_;  // last
};

}  // namespace

std::string loginFooterVersionLabel(const std::string& versionText) {
  return versionText.empty() ? std::string() : "Version " + versionText;
}

bool loginFooterIsHorizontal(double width) { return width >= kHorizontalFrom; }

std::string currentLanguageLabel(const LanguageStore& languages) {
  try {
    std::string label = languages.getLanguage();
    if (!label.empty()) return label;
    const auto supported = languages.supportedLanguages();
    const std::string locale = languages.locale();
    for (const auto& l : supported)
      if (l.code == locale) return l.name;
    if (!supported.empty()) return supported.front().name;
  } catch (const std::exception&) {
    // A store that cannot say: the default below.
  }
  return "English";
}

std::unique_ptr<Gtk::Widget> makeLoginFooter(LoginFooterParams params) {
  return std::make_unique<LoginFooter>(std::move(params));
}

Gtk::Widget* backToLoginButton(std::function<void()> onPressed) {
  return Gtk::make_managed<BackToLoginButton>(std::move(onPressed));
}

}  // namespace ulvi
