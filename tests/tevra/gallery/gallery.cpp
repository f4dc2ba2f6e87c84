#include "tests/tevra/gallery/gallery.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <vector>

#include "base/async/scheduler.h"
#include "tests/tevra/gallery/admin_kit_page.h"
#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/core/extensions/user_colors.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/dropdown_button.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tevra_popup.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"

namespace ui::gallery {

struct Gallery::Impl {
  base::async::Scheduler& scheduler;
  PanelController panel;
  std::vector<std::unique_ptr<Gtk::Widget>> owned;  // unmanaged children: destroyed after the window
  Gtk::Window window;
  OverlayHost* host = nullptr;
  std::unique_ptr<ulvi::PopupStore> popups;
  bool switchOn = true;
  AdminKitReports kit;
  explicit Impl(base::async::Scheduler& s) : scheduler(s) {}
};

namespace {

std::unique_ptr<Gtk::Widget> page(bool& switchOn, std::vector<std::unique_ptr<Gtk::Widget>>& owned) {
  auto scroller = std::make_unique<Gtk::ScrolledWindow>();
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  column->set_border_width(24);

  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  buttons->pack_start(*karvoButton("galleryButton", "common.dialog.confirm", [] {}), Gtk::PACK_SHRINK);
  buttons->pack_start(*karvoButton("galleryDisabledButton", "common.dialog.confirm", nullptr), Gtk::PACK_SHRINK);
  buttons->pack_start(*karvoTextButton("galleryTextButton", "auth.login.button.forgot_password", [] {}),
                      Gtk::PACK_SHRINK);
  column->pack_start(*buttons, Gtk::PACK_SHRINK);

  // The two drop-downs (closed; their lists open on a click).
  auto* dropdowns = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  CommonDropdownOptions rooms;
  rooms.items = {"101", "102", "103"};
  rooms.isSelected = [](const std::string& item) { return item == "102"; };
  rooms.onSelect = [](const std::string&) {};
  rooms.label = "101, 102";
  rooms.multiSelect = rooms.showSelectAllNone = rooms.showBorder = true;
  dropdowns->pack_start(asWidget(*commonDropdownButton("galleryDropdown", std::move(rooms))), Gtk::PACK_SHRINK);
  OrganizationDropdownOptions orgs;
  orgs.organizations = [] {
    return std::vector<OrganizationChoice>{{"1", {"Residence Alpha", "alpha"}, "nursing_home", true},
                                           {"2", {std::nullopt, "beta"}, "hospital", false}};
  };
  orgs.label = "Residence Alpha";
  orgs.showSearch = true;
  dropdowns->pack_start(asWidget(*organizationDropdownButton("galleryOrganizationDropdown", std::move(orgs))),
                        Gtk::PACK_SHRINK);
  column->pack_start(*dropdowns, Gtk::PACK_SHRINK);

  auto* switches = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  CustomSwitcher* on = nullptr;
  on = customSwitcher("gallerySwitchOn", switchOn, [&switchOn, &on](bool v) {
    switchOn = v;
    setSwitcherValue(*on, v);
  });
  switches->pack_start(asWidget(*on), Gtk::PACK_SHRINK);
  switches->pack_start(asWidget(*customSwitcher("gallerySwitchOff", false, [](bool) {})), Gtk::PACK_SHRINK);
  column->pack_start(*dialogSection("gallerySection", "common.date_range.this_week", *switches), Gtk::PACK_SHRINK);

  auto* icons = Gtk::make_managed<Gtk::FlowBox>();
  icons->set_max_children_per_line(16);
  for (const auto& asset : CachedSvgIcons::assets()) icons->add(*tevraSvgPicture(asset, 32));
  icons->add(*tevraSvgPicture("assets/icons/v2/missing-on-purpose.svg", 32));  // the placeholder
  column->pack_start(*icons, Gtk::PACK_SHRINK);

  auto* avatars = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  for (const char* name : {"anna", "bram", "chloe", "dries", "emma", "femke", "gilles", "hanne"})
    avatars->pack_start(
        *ulviCommonSvgPicture(iconAsset("org-person"), 28, 28, ulvi::UserColors::getColorForUsername(name)),
        Gtk::PACK_SHRINK);
  column->pack_start(*avatars, Gtk::PACK_SHRINK);

  auto* popups = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  for (auto type : {ulvi::TevraPopupType::error, ulvi::TevraPopupType::success, ulvi::TevraPopupType::info}) {
    owned.push_back(makeTevraPopup("common.error.unknown", type, [] {}));
    popups->pack_start(*owned.back(), Gtk::PACK_SHRINK);
  }
  column->pack_start(*popups, Gtk::PACK_SHRINK);
  column->pack_start(*copyrightFooter("galleryFooter"), Gtk::PACK_SHRINK);
  scroller->add(*column);
  scroller->show_all();
  return scroller;
}

std::unique_ptr<Gtk::Widget> sideContent(DialogHandle) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  box->set_border_width(24);
  auto* label = Gtk::make_managed<Gtk::Label>(tr("common.date_range.last_week"));
  box->pack_start(*dialogSection("gallerySideSection", "common.date_range.last_month", *label), Gtk::PACK_SHRINK);
  return box;
}

}  // namespace

Gallery::Gallery(base::async::Scheduler& scheduler) : impl_(std::make_unique<Impl>(scheduler)) {
  loadStyles();  // the production look
  impl_->window.set_default_size(1280, 800);
  impl_->window.get_style_context()->add_class("tevra");
  auto host = Gtk::make_managed<OverlayHost>(impl_->panel, scheduler);
  impl_->host = host;
  host->setContent(page(impl_->switchOn, impl_->owned));
  impl_->window.add(*host);
  impl_->window.show_all();
}

Gallery::~Gallery() = default;

void Gallery::showAdminKitPage() { impl_->host->setContent(adminKitPage(impl_->kit)); }

AdminKitReports& Gallery::adminKitReports() { return impl_->kit; }

Gtk::Window& Gallery::window() { return impl_->window; }

int Gallery::shoot(const std::filesystem::path& folder) {
  auto& host = *impl_->host;
  int written = 0;
  auto snap = [&](const char* name) {
    test::flush();
    if (test::saveScreenshot(impl_->window, folder / name)) ++written;
  };
  snap("gallery-page.png");
  host.showToast("common.dialog.confirm");
  host.showToast("common.error.unknown", false);
  host.showSnackBar("common.footer.version", SnackBarKind::neutral);
  impl_->popups = std::make_unique<ulvi::PopupStore>(impl_->scheduler);
  host.addPopup(*impl_->popups);
  impl_->popups->showInfo("common.date_range.custom");
  afterNextFrame(impl_->scheduler, [] {}).detach();
  snap("gallery-overlays.png");
  TevraDialogManager::showSlideDialog(host, sideContent, "GallerySide").detach();
  snap("gallery-side-dialog.png");
  showConfirm(host, "common.dialog.confirm", "common.error.unknown").detach();
  snap("gallery-centred-dialog.png");
  host.closeAllDialogs();
  showAdminKitPage();
  snap("gallery-admin-kit.png");
  return written;
}

}  // namespace ui::gallery
