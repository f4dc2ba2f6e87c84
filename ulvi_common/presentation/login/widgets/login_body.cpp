/*
 * Builds the scrollable login page: a centred column with the logo, one of three views and the
 * footer. Two inputs drive it. Size changes go through layoutFor, which sets widths and redraws
 * the logo or footer only when their form changes; the flags of UserStore go through viewOf to
 * showView, which swaps the middle part. Buttons in a view do not switch it themselves: they call
 * UserStore, and the reaction on its flags brings up the next view.
 */
#include "ulvi_common/presentation/login/widgets/login_body.h"

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/viewport.h>

#include <cmath>

#include "base/async/scheduler.h"
#include "base/rx/batch.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/login/fields_validator_store.h"
#include "ulvi_common/presentation/login/widgets/login_footer.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace ulvi {
namespace {

// Widths below kSmall count as small, from there up to but not including kMedium as medium, and
// the rest as wide.
constexpr double kSmall = 600;
constexpr double kMedium = 1000;
constexpr int kSmallMargin = 24;
constexpr std::string_view kLogo = "assets/icons/v2/karvo_logo.svg";
// The logo's proportions (its view box is 240 x 64).
constexpr double kLogoAspect = 64.0 / 240.0;

enum class View { signIn, forgotPassword, linkSent };

// The order matters: when both flags are set, the confirmation of the sent link wins over the form
// that asked for it.
View viewOf(const UserStore& users) {
  if (users.showingResetSuccess()) return View::linkSent;
  if (users.showingForgotPassword()) return View::forgotPassword;
  return View::signIn;
}

Gtk::Label* text(std::string_view key, const std::string& value, const char* cls) {
  auto* label = ui::named<Gtk::Label>(key, value);
  label->set_justify(Gtk::JUSTIFY_CENTER);
  label->set_line_wrap(true);
  label->get_style_context()->add_class(cls);
  return label;
}

// Owns the current view, its form and the footer through unique_ptr, while the slots only place
// them. Destroying such a widget also takes it out of its slot.
class LoginBody final : public Gtk::ScrolledWindow {
 public:
  // p_.form.users must point to a store that outlives this widget, since the reactions and button
  // handlers keep a reference to it.
  explicit LoginBody(LoginBodyParams params) : p_(std::move(params)) {
    set_name("loginBody");
    set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    auto* centre = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    content_ = ui::named<Gtk::Box>("loginBodyContent", Gtk::ORIENTATION_VERTICAL, 24);
    content_->set_halign(Gtk::ALIGN_CENTER);
    content_->set_valign(Gtk::ALIGN_CENTER);
    content_->set_vexpand(true);
    content_->get_style_context()->add_class("login-body");
    top_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    content_->pack_start(*top_, Gtk::PACK_SHRINK);
    logo_ = ui::named<Gtk::Image>("loginLogo");
    content_->pack_start(*logo_, Gtk::PACK_SHRINK);
    UserStore& users = *p_.form.users;
    viewSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    content_->pack_start(*viewSlot_, Gtk::PACK_SHRINK);
    footerSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    footerSlot_->set_margin_bottom(48);
    content_->pack_start(*footerSlot_, Gtk::PACK_SHRINK);
    centre->pack_start(*content_, Gtk::PACK_EXPAND_WIDGET);
    add(*centre);
    show_all();
    scope_.connect(signal_size_allocate(), [this](Gtk::Allocation& a) { layoutFor(a.get_width(), a.get_height()); });
    if (p_.versionText) {
      scope_.react(p_.versionText, [this](const std::string& version) {
        if (version == version_) return;
        version_ = version;
        // A version that arrives before the footer exists is only remembered; the layout below
        // then builds the footer with it.
        if (footer_) buildFooter();
      });
    }
    // Gives the page a logo and footer before GTK has allocated any size. The stored size starts
    // at -1, so 0 by 0 counts as a change.
    layoutFor(0, 0);
    // The view changes on the next turn of the loop: the change usually comes from a button of the view shown,
    // which must not be destroyed while it emits.
    scope_.react([&users] { return viewOf(users); },
                 [this](View v) {
                   if (!viewChild_) {
                     showView(v);
                     return;
                   }
                   scope_.keep(base::async::Scheduler::current().post([this, v] { showView(v); }));
                 });
  }

 private:
  // Width-dependent parts: the column's width, the logo's, the 5 % blank on top and the footer's layout.
  void layoutFor(int width, int height) {
    // The size requests set below can cause another allocation; one of the same size ends here
    // instead of going round again.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    const double w = width;
    const bool small = w < kSmall;
    const int margin = small ? kSmallMargin : 0;
    // A 500 wide window gives 500 - 2 * 24 = 452, an 800 wide one 400 and a 1200 wide one 360. At
    // width 0 the margins would make it -48, hence the lower bound.
    const int column = std::max(0, static_cast<int>(std::lround(loginContentWidth(w))) - 2 * margin);
    content_->set_margin_start(margin);
    content_->set_margin_end(margin);
    content_->set_size_request(column, -1);
    top_->set_size_request(-1, static_cast<int>(std::lround(0.05 * height)));
    const auto logoWidth = loginLogoWidth(w);
    // 0 stands for the logo's natural size, used on wide windows; a scaled logo is at least 1
    // pixel wide. At 500 the logo is 225 by 60, at 800 it is 160 by 42, the height being cut to
    // whole pixels.
    const int logoPixels = logoWidth ? std::max(1, static_cast<int>(std::lround(*logoWidth))) : 0;
    // logoSet_ is needed because logoPixels_ starts at 0, which also means natural size: a first
    // wide layout would otherwise look unchanged and draw nothing.
    if (logoPixels != logoPixels_ || !logoSet_) {
      logoPixels_ = logoPixels;
      logoSet_ = true;
      auto& icons = ui::CachedSvgIcons::instance();
      if (ui::CachedSvgIcons::exists(kLogo)) {
        auto pixbuf = logoWidth ? icons.pixbuf(kLogo, logoPixels,
                                               std::max(1, static_cast<int>(logoPixels * kLogoAspect)), std::nullopt)
                                : icons.pixbuf(kLogo);
        logo_->set(pixbuf);
      }
    }
    const bool horizontal = loginFooterIsHorizontal(w);
    // Resizing within one arrangement keeps the footer; it is rebuilt only when it turns between
    // horizontal and vertical, or when the version changes.
    if (!footer_ || horizontal != footerHorizontal_) {
      footerHorizontal_ = horizontal;
      buildFooter();
    }
  }

  void buildFooter() {
    // The old footer goes before the new one is made, so the slot never holds two.
    footer_.reset();
    footer_ = makeLoginFooter({.languages = p_.languages,
                               .versionText = version_,
                               .onVersionTap = p_.onVersionTap,
                               .width = static_cast<double>(std::max(width_, 0))});
    footerSlot_->pack_start(*footer_, Gtk::PACK_SHRINK);
    footer_->show_all();
  }

  void showView(View v) {
    // A view already shown is left alone, so its form keeps what was typed. viewChild_ is tested
    // too, because shown_ starts as signIn before anything has been built.
    if (viewChild_ && v == shown_) return;
    shown_ = v;
    // Untracked, so that values read while building, such as the reset e-mail, do not become
    // dependencies of a reaction that runs this.
    auto next = base::rx::untracked([&] { return buildView(v); });
    // The new view is complete before this assignment destroys the old one, and it is packed only
    // afterwards.
    viewChild_ = std::move(next);
    viewSlot_->pack_start(*viewChild_, Gtk::PACK_SHRINK);
  }

  std::unique_ptr<Gtk::Widget> buildView(View v) {
    UserStore& users = *p_.form.users;
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    switch (v) {
      case View::linkSent: {
        box->pack_start(*text("loginTitle", ui::tr("tevra.check_your_email"), "headline-small"), Gtk::PACK_SHRINK);
        auto* subtitle = ui::named<Gtk::Box>("loginSubtitle", Gtk::ORIENTATION_VERTICAL, 4);
        subtitle->pack_start(*text("loginSubtitlePart1", ui::tr("tevra.we_have_sent_link_part_1"), "body-medium"),
                             Gtk::PACK_SHRINK);
        // Read once while the view is built; without an address the label is empty.
        subtitle->pack_start(*text("loginResetEmail", users.resetEmail().value_or(""), "login-reset-email"),
                             Gtk::PACK_SHRINK);
        subtitle->pack_start(*text("loginSubtitlePart2", ui::tr("tevra.we_have_sent_link_part_2"), "body-medium"),
                             Gtk::PACK_SHRINK);
        box->pack_start(*subtitle, Gtk::PACK_SHRINK);
        box->pack_start(*backToLoginButton([&users] { users.showLoginForm(); }), Gtk::PACK_SHRINK);
        break;
      }
      case View::forgotPassword: {
        box->pack_start(*text("loginTitle", ui::tr("tevra.forgot_password_title"), "headline-small"), Gtk::PACK_SHRINK);
        box->pack_start(*text("loginSubtitle", ui::tr("tevra.enter_email_to_receive_link"), "body-medium"),
                        Gtk::PACK_SHRINK);
        FieldsValidatorStore* validator = p_.form.validator;
        form_ = makeForgotPasswordForm({.screen = p_.form.screen,
                                        .users = &users,
                                        .validator = validator,
                                        .onBack =
                                            [validator, &users] {
                                              // The sign-in form gets the same validator, so an
                                              // e-mail marked invalid here would still be marked
                                              // there.
                                              validator->setEmailValid(true);
                                              users.showLoginForm();
                                            },
                                        .onSuccess = [&users](std::string email) { users.handleResetSuccess(email); }});
        box->pack_start(*form_, Gtk::PACK_SHRINK);
        break;
      }
      case View::signIn: {
        box->pack_start(*text("loginTitle", ui::tr("tevra.welcome_back"), "headline-small"), Gtk::PACK_SHRINK);
        box->pack_start(*text("loginSubtitle", ui::tr("tevra.please_sign_in"), "body-medium"), Gtk::PACK_SHRINK);
        // A copy, because the sign-in view can be built many times from p_.form; only the copy
        // gets the handler that opens the forgotten-password view.
        LoginFormParams form = p_.form;
        form.onForgotPassword = [&users] { users.showForgotPassword(); };
        form_ = makeLoginForm(std::move(form));
        box->pack_start(*form_, Gtk::PACK_SHRINK);
        break;
      }
    }
    box->show_all();
    return box;
  }

  LoginBodyParams p_;
  Gtk::Box* content_ = nullptr;
  Gtk::Box* top_ = nullptr;
  Gtk::Image* logo_ = nullptr;
  Gtk::Box* footerSlot_ = nullptr;
  Gtk::Box* viewSlot_ = nullptr;
  std::unique_ptr<Gtk::Widget> viewChild_;
  View shown_ = View::signIn;
  // The form of the view shown (inside viewChild_, so it goes first); the previous one goes when the next is built.
  std::unique_ptr<Gtk::Widget> form_;
  std::unique_ptr<Gtk::Widget> footer_;
  std::string version_;
  int width_ = -1, height_ = -1;
  int logoPixels_ = 0;
  bool logoSet_ = false;
  bool footerHorizontal_ = false;
  // Members are destroyed in reverse order, so the connections and reactions that capture this go
  // before the widgets they use.
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeLoginBody(LoginBodyParams params) {
  return std::make_unique<LoginBody>(std::move(params));
}

// The share drops in steps, so the column does not grow steadily: 599 stays 599, 600 gives 300,
// 999 gives 499.5 and 1000 gives 300 again.
double loginContentWidth(double width) {
  if (width < kSmall) return width;
  if (width < kMedium) return width * 0.5;
  return width * 0.3;
}

// No value means the logo keeps its natural size, which layoutFor turns into a request without
// dimensions.
std::optional<double> loginLogoWidth(double width) {
  if (width < kSmall) return width * 0.45;
  if (width < kMedium) return width * 0.2;
  return std::nullopt;
}

}  // namespace ulvi
