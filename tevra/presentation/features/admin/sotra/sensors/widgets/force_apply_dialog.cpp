/*
 * Asks for a yes or no before a configuration is forced onto a sensor. show() starts the store,
 * opens a ForceApplyView on it and turns the dialog's answer into a bool. The view builds its
 * title and buttons once, but rebuilds the body with the network cards and banners whenever the
 * store's scan state or best hit changes. Both buttons only close the dialog with their answer;
 * applying the configuration is left to the caller. The view disposes the store when it is
 * destroyed.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/force_apply_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <any>
#include <utility>

#include "tevra/presentation/features/admin/sotra/sensors/delivery/force_apply_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/panel_parts.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra {
namespace {

using delivery::ForceApplyStore;
using delivery::SignalTone;

// There is no default case, so a compiler can warn when SignalTone gains a value. The value none
// leaves the switch and gets grey.
const char* signalToneClass(SignalTone tone) {
  switch (tone) {
    case SignalTone::good:
      return "tone-teal";
    case SignalTone::fair:
      return "tone-orange";
    case SignalTone::poor:
      return "tone-red";
    case SignalTone::none:
      break;
  }
  return "tone-grey";
}

// The icon is managed, so the container it is packed into owns it. Without a tone no class is
// added and the icon takes the colour of its surroundings.
Gtk::Image* forceApplyIcon(const char* name, const char* tone = nullptr) {
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  if (tone) icon->get_style_context()->add_class(tone);
  return icon;
}

// One network card: its label, SSID and, at the right, the scan state or the signal pill.
struct SsidCard {
  // Also the prefix for the names of the inner widgets, such as "forceApplyTargetSsid" or
  // "forceApplyTargetSignalText", so the two cards in one dialog stay distinguishable.
  std::string key;  // "forceApplyTarget" or "forceApplyCurrent"
  std::string labelKey;
  std::optional<std::string> ssid;
  // Shown as a percentage; empty means that no signal is known, which is different from 0.
  std::optional<std::int64_t> signal;
  // Scanning takes precedence over failed, and failed over the signal, so exactly one of the three
  // appears at the right edge.
  bool scanning = false;
  bool failed = false;
  const char* accent = "tone-teal";
  bool highlighted = false;

  // Copies all it needs into managed widgets and keeps no reference to the struct, so a temporary
  // SsidCard can be built from and dropped at once. The caller has to pack the returned box into a
  // container, which then owns it.
  Gtk::Box* build() const {
    auto* card = ui::named<Gtk::Box>(key, Gtk::ORIENTATION_HORIZONTAL, 10);
    card->get_style_context()->add_class(highlighted ? "ssid-card-highlighted" : "ssid-card");
    card->get_style_context()->add_class(accent);
    card->pack_start(*forceApplyIcon("network-wireless-symbolic", accent), Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(*panelText(ui::tr(labelKey), "caption"), Gtk::PACK_SHRINK);
    // A missing SSID and an empty one both show as a dash, so the line never collapses.
    auto* name = ui::named<Gtk::Label>(key + "Ssid", ssid && !ssid->empty() ? *ssid : "—");
    name->set_xalign(0);
    // A long network name is cut with an ellipsis instead of widening the card.
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    name->get_style_context()->add_class("ssid-mono");
    texts->pack_start(*name, Gtk::PACK_SHRINK);
    card->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    if (scanning) {
      auto* spinner = ui::named<Gtk::Spinner>(key + "Scanning");
      spinner->start();
      card->pack_end(*spinner, Gtk::PACK_SHRINK);
    } else if (failed) {
      auto* problem = forceApplyIcon("dialog-warning-symbolic", "tone-grey");
      problem->set_name(key + "Failed");
      card->pack_end(*problem, Gtk::PACK_SHRINK);
    } else {
      // A signal of 72 shows "72%" beside the bars icon. An empty one shows a dash and a question
      // mark, and its tone also comes from signalTone(), which is called with the empty optional.
      const char* tone = signalToneClass(delivery::signalTone(signal));
      auto* pill = ui::named<Gtk::Box>(key + "Signal", Gtk::ORIENTATION_HORIZONTAL, 4);
      pill->get_style_context()->add_class("signal-pill");
      pill->get_style_context()->add_class(tone);
      pill->pack_start(
          *forceApplyIcon(signal ? "network-cellular-signal-good-symbolic" : "dialog-question-symbolic", tone),
          Gtk::PACK_SHRINK);
      auto* value = ui::named<Gtk::Label>(key + "SignalText", signal ? std::to_string(*signal) + "%" : "–");
      value->get_style_context()->add_class("tabular");
      pill->pack_start(*value, Gtk::PACK_SHRINK);
      card->pack_end(*pill, Gtk::PACK_SHRINK);
    }
    return card;
  }
};

// The tone class goes on both the box and its icon, so that the two match; key becomes the widget
// name.
Gtk::Box* infoBanner(const char* key, const char* tone, const char* iconName, const std::string& text) {
  auto* box = ui::named<Gtk::Box>(key, Gtk::ORIENTATION_HORIZONTAL, 8);
  box->get_style_context()->add_class("info-banner");
  box->get_style_context()->add_class(tone);
  box->pack_start(*forceApplyIcon(iconName, tone), Gtk::PACK_SHRINK);
  box->pack_start(*panelText(text), Gtk::PACK_EXPAND_WIDGET);
  return box;
}

class ForceApplyView final : public Gtk::Box {
 public:
  ForceApplyView(std::shared_ptr<ForceApplyStore> store, ui::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), store_(std::move(store)), handle_(std::move(handle)) {
    set_name("forceApplyDialog");
    get_style_context()->add_class("sotra-dialog");
    set_size_request(520, -1);
    set_border_width(24);  // the dialog's frame has no padding of its own: the texts touched its edges
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    auto* bolt = forceApplyIcon("weather-storm-symbolic", "tone-orange");
    bolt->get_style_context()->add_class("icon-square");
    header->pack_start(*bolt, Gtk::PACK_SHRINK);
    auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* title = panelText(ui::tr("sotra.sensors.customization.force_apply.title"), "title-medium");
    title->set_name("forceApplyTitle");
    titles->pack_start(*title, Gtk::PACK_SHRINK);
    titles->pack_start(*panelText(store_->customization().name, "secondary-text"), Gtk::PACK_SHRINK);
    header->pack_start(*titles, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*header, Gtk::PACK_SHRINK);

    // The changing part has a box of its own, so a rebuild leaves the header and the buttons, with
    // their focus, untouched. It must exist before the reaction below, which fills it.
    body_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    pack_start(*body_, Gtk::PACK_SHRINK);
    // The tuple decides when to rebuild; its values are ignored, as buildBody() reads the store
    // again. Nothing else calls buildBody(), so the first fill comes from here too.
    scope_.react(
        [store = store_] {
          return std::tuple{store->scanning(), store->scanFailed(), store->best()};
        },
        [this](const auto&) { buildBody(); });

    auto* actions = panelActions();
    auto* cancel = ui::named<Gtk::Button>("forceApplyCancel", ui::tr("sotra.wifi_form.action.cancel"));
    // The handle is captured by value, so the click does not go through the view that close() may
    // take down.
    scope_.connect(cancel->signal_clicked(), [handle = handle_] { handle.close(false); });
    actions->pack_start(*cancel, Gtk::PACK_SHRINK);
    auto* confirm = ui::named<Gtk::Button>("forceApplyConfirm");
    confirm->get_style_context()->add_class("suggested-action");
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    inner->pack_start(*forceApplyIcon("weather-storm-symbolic"), Gtk::PACK_SHRINK);
    inner->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("sotra.sensors.customization.force_apply.confirm")),
                      Gtk::PACK_SHRINK);
    confirm->add(*inner);
    // Always enabled: the installer may know better than one scan.
    scope_.connect(confirm->signal_clicked(), [handle = handle_] { handle.close(true); });
    actions->pack_start(*confirm, Gtk::PACK_SHRINK);
    pack_start(*actions, Gtk::PACK_SHRINK);
    show_all();
  }
  // Runs for a dismissed dialog as well as for an answered one, so the store does not stay active
  // behind it.
  ~ForceApplyView() override { store_->dispose(); }

 private:
  void buildBody() {
    // get_children() returns a separate vector, so removing children does not disturb the loop.
    for (auto* child : body_->get_children()) {
      body_->remove(*child);
      delete child;  // managed children are not freed by remove()
    }
    const auto& s = *store_;
    // Only this card receives the scan flags, because the scan looks for the target network.
    body_->pack_start(*SsidCard{"forceApplyTarget", "sotra.sensors.customization.force_apply.target", s.targetSsid(),
                                s.targetSignal(), s.scanning(), s.scanFailed(), "tone-teal", true}
                           .build(),
                      Gtk::PACK_SHRINK);
    // Both scan flags are false, so this card shows its signal pill even while the target card is
    // still spinning.
    body_->pack_start(*SsidCard{"forceApplyCurrent", "sotra.sensors.customization.force_apply.current", s.currentSsid(),
                                s.currentSignal(), false, false, "tone-grey", false}
                           .build(),
                      Gtk::PACK_SHRINK);
    body_->pack_start(*infoBanner("forceApplyWarning", "tone-orange", "dialog-warning-symbolic",
                                  ui::tr("sotra.sensors.customization.force_apply.warning")),
                      Gtk::PACK_SHRINK);
    // The two notes below are independent of each other; both appear when both conditions hold.
    if (s.sameSsid())
      body_->pack_start(*infoBanner("forceApplySameSsid", "tone-grey", "dialog-information-symbolic",
                                    ui::tr("sotra.sensors.customization.force_apply.same_ssid")),
                        Gtk::PACK_SHRINK);
    if (s.notVisible())
      body_->pack_start(*infoBanner("forceApplyNotVisible", "tone-red", "network-wireless-offline-symbolic",
                                    ui::tr("sotra.sensors.customization.force_apply.not_visible")),
                        Gtk::PACK_SHRINK);
    // New GTK widgets start hidden, and the constructor's show_all() does not reach those added by
    // a later rebuild.
    body_->show_all();
  }

  std::shared_ptr<ForceApplyStore> store_;
  ui::DialogHandle handle_;
  Gtk::Box* body_ = nullptr;
  // Members are destroyed in reverse order, so the reaction that calls buildBody() ends before
  // body_ and store_ are gone.
  ui::Scope scope_;  // last
};

}  // namespace

base::async::Task<bool> ForceApplyDialog::show(ui::OverlayHost& host, std::shared_ptr<ForceApplyStore> store) {
  // Started before the dialog opens, so the first build of the body already reads a started store.
  store->start();
  auto opening = ui::TevraDialogManager::showAlertDialog(
      host, [store](ui::DialogHandle handle) { return std::make_unique<ForceApplyView>(store, handle); },
      "ForceApplyDialog");
  const std::any answer = co_await opening;
  // The pointer form of any_cast gives null instead of throwing when the dialog ended without a
  // bool. close(true) gives true; close(false) and an empty answer both give false.
  const bool* yes = std::any_cast<bool>(&answer);
  co_return yes&&* yes;
}

}  // namespace tevra::admin::sotra
