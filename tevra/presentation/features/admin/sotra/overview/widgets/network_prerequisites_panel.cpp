/*
 * Builds a scrolling panel of three sections that tell a customer's network administrator what to
 * allow, and offers the values for copying. The constructor reads the organization once, without
 * tracking, and derives the server address and the list of sensor entries from it. The widgets are
 * filled from these values and nothing updates them later, so the panel has to be opened anew to
 * show a change. Copy buttons carry their own copy of the text they put on the clipboard. Closing
 * goes through the dialog handle given at construction.
 */
#include "tevra/presentation/features/admin/sotra/overview/widgets/network_prerequisites_panel.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <string>
#include <utility>

#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/sotra/network/model/network_prerequisites.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/clipboard.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/karvo_app.h"

namespace tevra::admin::sotra::network {
namespace {

// Wraps by default, for the explanatory texts; callers whose text must stay on one line turn the
// wrapping off.
Gtk::Label* prereqText(const std::string& text, std::initializer_list<const char*> classes = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  for (const char* c : classes) label->get_style_context()->add_class(c);
  return label;
}

// Replaces the first occurrence only and returns the text unchanged when the token is absent.
// "Open {url} first" with the value "host" becomes "Open host first".
std::string replacedText(std::string text, const std::string& token, const std::string& value) {
  if (auto at = text.find(token); at != std::string::npos) text.replace(at, token.size(), value);
  return text;
}

// A monospace text and a copy glyph; a press copies the text, without confirmation.
Gtk::Button* copyableLine(const std::string& key, const std::string& text, bool large) {
  auto* button = ui::named<Gtk::Button>(key);
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_halign(Gtk::ALIGN_START);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* value = prereqText(text, {"prereq-mono", large ? "prereq-mono-large" : "prereq-mono-small"});
  // An address broken over two lines would be hard to read and compare.
  value->set_line_wrap(false);
  row->pack_start(*value, Gtk::PACK_SHRINK);
  auto* glyph = Gtk::make_managed<Gtk::Image>();
  glyph->set_from_icon_name("edit-copy-symbolic", Gtk::ICON_SIZE_MENU);
  row->pack_start(*glyph, Gtk::PACK_SHRINK);
  button->add(*row);
  // The button contains a box instead of a plain label, so a screen reader is given the text
  // explicitly.
  button->get_accessible()->set_name(text);
  // The lambda holds a copy of the text, because the parameter is a reference that may be gone by
  // the time of the press.
  button->signal_clicked().connect([text] { ui::Clipboard::current().setText(text); });
  return button;
}

// Returns the section's box with the heading in place; the caller packs the content below it.
// `action` may be null, and the heading then has no button at its end.
Gtk::Box* prereqSection(const char* icon, const std::string& titleKey, Gtk::Widget* action) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  box->get_style_context()->add_class("prereq-section");
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* glyph = Gtk::make_managed<Gtk::Image>();
  glyph->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  head->pack_start(*glyph, Gtk::PACK_SHRINK);
  head->pack_start(*prereqText(ui::tr(titleKey), {"prereq-title"}), Gtk::PACK_EXPAND_WIDGET);
  if (action) head->pack_end(*action, Gtk::PACK_SHRINK);
  box->pack_start(*head, Gtk::PACK_SHRINK);
  return box;
}

// The edition's own broker address, without the environment's override.
std::string defaultBrokerAddress() {
  // Without a running app object the built-in default address is used.
  if (const auto* app = ulvi::KarvoApp::currentApp()) return app->API_ulvicoreBrokerEu_url();
  return std::string(ulvi::defaults::ulvicoreBrokerEuUrl);
}

// All the work is in the constructor: the panel keeps no members of its own.
class NetworkPrerequisitesPanel final : public Gtk::Box {
 public:
  explicit NetworkPrerequisitesPanel(ui::DialogHandle handle) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12) {
    set_name("networkPrereqsPanel");
    set_margin_top(16);
    set_margin_bottom(16);
    set_margin_start(16);
    set_margin_end(16);
    // What the organization is now; the panel does not follow later changes.
    auto fleet = ulvi::di::ServiceLocator::current().tryGet<ulvi::FleetStore>();
    const auto organization = base::rx::untracked([&] { return fleet ? fleet->currentOrganization() : nullptr; });
    // Computed inside untracked() as well, because the helpers may read observable values of the
    // organization.
    const auto [address, entries] = base::rx::untracked([&] {
      return std::pair(prerequisitesServerAddress(organization.get(), defaultBrokerAddress()),
                       sensorMacEntries(macSourcesOf(organization.get())));
    });

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    header->pack_start(*prereqText(ui::tr("sotra.setup.prereq.title"), {"title-medium"}), Gtk::PACK_EXPAND_WIDGET);
    auto* close = ui::named<Gtk::Button>("networkPrereqsClose");
    close->set_image_from_icon_name("window-close-symbolic", Gtk::ICON_SIZE_BUTTON);
    close->set_relief(Gtk::RELIEF_NONE);
    close->get_accessible()->set_name(ui::tr("common.dialog.close"));
    // The lambda keeps its own copy of the handle, so the button can close the dialog after this
    // constructor has returned.
    close->signal_clicked().connect([handle] { handle.close(); });
    header->pack_end(*close, Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);

    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    // No horizontal scrolling: the texts wrap to the panel's width and only the height scrolls.
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    scroll->add(*body);
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);

    auto* flux = prereqSection("network-workgroup-symbolic", "sotra.setup.prereq.flux.title", nullptr);
    // The address appears twice: within the sentence and below it as a line that can be copied.
    flux->pack_start(*prereqText(replacedText(ui::tr("sotra.setup.prereq.flux.body"), "{url}", address)),
                     Gtk::PACK_SHRINK);
    flux->pack_start(*copyableLine("networkPrereqsServer", address, true), Gtk::PACK_SHRINK);
    body->pack_start(*flux, Gtk::PACK_SHRINK);

    // Made before the section because it goes into the section's heading; it stays null when there
    // is nothing to copy.
    Gtk::Button* copyAll = nullptr;
    if (!entries.empty()) {
      copyAll = ui::named<Gtk::Button>("networkPrereqsCopyAll", ui::tr("sotra.setup.prereq.mac.copy_all"));
      copyAll->set_image_from_icon_name("edit-copy-symbolic", Gtk::ICON_SIZE_BUTTON);
      copyAll->set_always_show_image(true);
      copyAll->set_relief(Gtk::RELIEF_NONE);
      // The joined text is computed now and stored in the lambda, so it matches the entries listed
      // below.
      copyAll->signal_clicked().connect([text = copyAllMacs(entries)] { ui::Clipboard::current().setText(text); });
    }
    auto* macs = prereqSection("network-wired-symbolic", "sotra.setup.prereq.mac.title", copyAll);
    macs->pack_start(*prereqText(ui::tr("sotra.setup.prereq.mac.body"), {"prereq-muted"}), Gtk::PACK_SHRINK);
    // The heading and the explanation stay in place with no entries; a note takes the place of the
    // list.
    if (entries.empty()) {
      auto* empty = prereqText(ui::tr("sotra.setup.prereq.mac.empty"), {"prereq-italic"});
      empty->set_name("networkPrereqsMacEmpty");
      macs->pack_start(*empty, Gtk::PACK_SHRINK);
    }
    for (const auto& entry : entries) {
      auto* name = prereqText(entry.name + " · " + entry.kind, {"prereq-muted"});
      name->set_line_wrap(false);
      name->set_ellipsize(Pango::ELLIPSIZE_END);
      macs->pack_start(*name, Gtk::PACK_SHRINK);
      // All address lines share one widget name; their accessible names tell them apart.
      macs->pack_start(*copyableLine("networkPrereqsMac", entry.mac, false), Gtk::PACK_SHRINK);
    }
    body->pack_start(*macs, Gtk::PACK_SHRINK);

    auto* roaming = prereqSection("network-wireless-offline-symbolic", "sotra.setup.prereq.roaming.title", nullptr);
    roaming->pack_start(*prereqText(ui::tr("sotra.setup.prereq.roaming.body")), Gtk::PACK_SHRINK);
    body->pack_start(*roaming, Gtk::PACK_SHRINK);
    show_all();
  }
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeNetworkPrerequisitesPanel(ui::DialogHandle handle) {
  return std::make_unique<NetworkPrerequisitesPanel>(std::move(handle));
}

// Awaits the dialog's task, so a caller can wait for it or detach it, as the card and the form do.
// `host` is used by reference and must stay valid while the dialog opens.
base::async::Task<void> showNetworkPrerequisites(ui::OverlayHost& host) {
  // The panel is made only when the dialog manager calls the builder, since it needs the handle of
  // its own dialog.
  ui::DialogBuilder builder = [](ui::DialogHandle handle) { return makeNetworkPrerequisitesPanel(std::move(handle)); };
  auto showing = ui::TevraDialogManager::showSlideDialog(host, std::move(builder), "NetworkPrerequisites");
  co_await showing;
}

}  // namespace tevra::admin::sotra::network
