#include "ulvi_common/presentation/features/organization/impersonate_user_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include <optional>
#include <utility>

#include "base/async/combinators.h"
#include "ulvi_common/presentation/features/organization/store/impersonate_user_dialog_store.h"
#include "ulvi_common/presentation/features/organization/store/organization_order.h"
#include "ulvi_common/presentation/features/organization/store/organization_selector_store.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/services/debug_overlay/debug_overlay_builders.h"

namespace ulvi::organization {

namespace {

Gtk::Label* dialogLabel(const std::string& text, const char* style = nullptr) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  if (style) label->get_style_context()->add_class(style);
  return label;
}

// One user: person icon, role badge and name, the e-mail (or username), and "Log in as".
Gtk::Widget* userRow(const ImpersonateTarget& user, std::function<void()> choose) {
  auto* row = ui::named<Gtk::Button>("impersonateUser_" + user.username);
  row->set_relief(Gtk::RELIEF_NONE);
  row->get_accessible()->set_name(user.displayName());
  // A button hides its content from assistive tools: the account it logs in as is told here.
  row->get_accessible()->set_description(user.username);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  box->pack_start(*Gtk::make_managed<Gtk::Image>("avatar-default-symbolic", Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* title = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  if (user.role) {
    const auto key = roleNameKey(*user.role);
    title->pack_start(*dialogLabel(key ? ui::tr(*key) : roleLabel(*user.role), "role-badge"), Gtk::PACK_SHRINK);
  }
  title->pack_start(*dialogLabel(user.displayName()), Gtk::PACK_EXPAND_WIDGET);
  texts->pack_start(*title, Gtk::PACK_SHRINK);
  const std::string subtitle = user.email && *user.email != user.displayName() ? *user.email : user.username;
  texts->pack_start(*dialogLabel(subtitle, "dim-label"), Gtk::PACK_SHRINK);
  box->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  auto* logIn = ui::named<Gtk::Button>("impersonateLogInAs_" + user.username);
  auto* logInBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  logInBox->pack_start(*Gtk::make_managed<Gtk::Image>("system-log-out-symbolic", Gtk::ICON_SIZE_BUTTON),
                       Gtk::PACK_SHRINK);
  logInBox->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("common.impersonate_log_in_as")), Gtk::PACK_SHRINK);
  logIn->add(*logInBox);
  logIn->set_relief(Gtk::RELIEF_NONE);
  logIn->signal_clicked().connect(choose);
  box->pack_end(*logIn, Gtk::PACK_SHRINK);
  row->add(*box);
  row->signal_clicked().connect(std::move(choose));
  return row;
}

}  // namespace

base::async::Task<void> showImpersonateUserDialog(ui::OverlayHost& host,
                                                  std::shared_ptr<ImpersonateUserDialogStore> store,
                                                  std::weak_ptr<OrganizationSelectorStore> selector) {
  ui::DialogOptions options;
  options.fitContent = true;
  options.width = 560;
  store->loadUsers().detach();
  auto chosen = std::make_shared<std::optional<ImpersonateTarget>>();
  // Held, not a temporary: the dialog's own tasks end only with this one, which leaves the closing dialog's
  // stack first (below).
  auto shown = host.openDialog(
      [store, chosen](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
        auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
        box->set_name("impersonateUserDialog");
        box->set_border_width(16);
        box->set_size_request(520, -1);
        auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        header->pack_start(*Gtk::make_managed<Gtk::Image>("system-users-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR),
                           Gtk::PACK_SHRINK);
        auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
        titles->pack_start(*dialogLabel(ui::tr("common.impersonate_user_title"), "screen-title"), Gtk::PACK_SHRINK);
        titles->pack_start(*dialogLabel(store->organizationName() + " · " + store->source(), "dim-label"),
                           Gtk::PACK_SHRINK);
        header->pack_start(*titles, Gtk::PACK_EXPAND_WIDGET);
        auto* close = ui::named<Gtk::Button>("impersonateUserClose");
        close->add(*Gtk::make_managed<Gtk::Image>("window-close-symbolic", Gtk::ICON_SIZE_BUTTON));
        close->set_relief(Gtk::RELIEF_NONE);
        close->set_tooltip_text(ui::tr("common.close"));
        close->get_accessible()->set_name(ui::tr("common.close"));
        close->signal_clicked().connect([handle] { handle.close(); });
        header->pack_end(*close, Gtk::PACK_SHRINK);
        box->pack_start(*header, Gtk::PACK_SHRINK);

        // Rebuilt with the load; each build is held by the observer in a box of its own.
        auto* body = debug_overlay::observedPart("impersonateUsersBody", [store, chosen, handle]() -> Gtk::Widget* {
          if (store->loading()) {
            auto* spinner = Gtk::make_managed<Gtk::Spinner>();
            spinner->set_name("impersonateUsersLoading");
            spinner->start();
            spinner->show();
            return spinner;
          }
          auto* out = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
          if (const auto& error = store->errorText()) {
            out->set_name("impersonateUsersFailed");
            auto* failed = Gtk::make_managed<Gtk::Label>(ui::tr("common.impersonate_load_failed"));
            failed->get_style_context()->add_class("error");
            out->pack_start(*failed, Gtk::PACK_SHRINK);
            auto* detail = Gtk::make_managed<Gtk::Label>(*error);
            detail->set_name("impersonateUsersError");
            detail->get_style_context()->add_class("dim-label");
            detail->set_line_wrap(true);
            out->pack_start(*detail, Gtk::PACK_SHRINK);
            auto* retry = ui::named<Gtk::Button>("impersonateUsersRetry");
            auto* retryBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
            retryBox->pack_start(*Gtk::make_managed<Gtk::Image>("view-refresh-symbolic", Gtk::ICON_SIZE_BUTTON),
                                 Gtk::PACK_SHRINK);
            retryBox->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("common.retry")), Gtk::PACK_SHRINK);
            retry->add(*retryBox);
            retry->set_halign(Gtk::ALIGN_CENTER);
            retry->signal_clicked().connect([store] { store->loadUsers().detach(); });
            out->pack_start(*retry, Gtk::PACK_SHRINK);
            out->show_all();
            return out;
          }
          const auto& users = store->users();
          if (users.empty()) {
            out->set_name("impersonateUsersEmpty");
            out->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("common.impersonate_no_users")), Gtk::PACK_SHRINK);
            out->show_all();
            return out;
          }
          auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
          scroll->set_name("impersonateUsersList");
          scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
          scroll->set_propagate_natural_height(true);
          scroll->set_max_content_height(520);
          scroll->set_min_content_width(500);
          auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
          bool first = true;
          for (const auto& user : users) {
            if (!first) list->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
            first = false;
            list->pack_start(*userRow(user,
                                      [chosen, handle, user] {
                                        // The dialog goes first; the selector's store takes the flow on once
                                        // the dialog is gone.
                                        *chosen = user;
                                        handle.close();
                                      }),
                             Gtk::PACK_SHRINK);
          }
          scroll->add(*list);
          scroll->show_all();
          return scroll;
        });
        box->pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
        box->show_all();
        return box;
      },
      options);
  co_await shown;
  store->close();
  // On a turn of its own: the host is still finishing the dialog that just closed.
  co_await base::async::yieldOnce();
  if (!*chosen) co_return;
  if (auto s = selector.lock())
    s->impersonate(**chosen, store->organizationLabel(), store->organizationName(), store->source()).detach();
}

}  // namespace ulvi::organization
