/*
 * Builds the Wi-Fi part of the network page: the scan button, the name field with its drop-down of
 * networks, the password, and the enterprise box with its user name. Input goes to the store
 * through callbacks, and reactions on the store's cells bring changes back to the widgets. The
 * drop-down shows when two things hold together, the field being in use and some network matching
 * its text, and both meet in placeDropDown(). A picked row passes through the store and returns as
 * the field's text. Loop thread only, like the store.
 */
#include "ulvi_common/presentation/features/network_config/wifi_network_form.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include <string>
#include <utility>

#include "base/async/scheduler.h"
#include "ulvi_common/presentation/features/network_config/network_page_parts.h"
#include "ulvi_common/presentation/features/network_config/store/network_config_page_store.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/presentation/widgets/karvo_text_form_field.h"

namespace ulvi {
namespace {

using Store = NetworkConfigPageStore;
// The form stores the drop-down on the name field under this key and ssidDropDownOf() looks it up
// there, so both must use the same one.
constexpr const char* kDropDownKey = "tevra-ssid-drop-down";
// How long the list outlives the loss of focus. Focus that comes back within this time leaves it
// open.
constexpr base::async::Millis kHideDelay{150};

const char* signalIcon(int signal) {
  // The upper bands include their limits: 66 is excellent, 65 and 33 are ok, 32 is weak.
  if (signal >= 66) return "network-wireless-signal-excellent-symbolic";
  if (signal >= 33) return "network-wireless-signal-ok-symbolic";
  return "network-wireless-signal-weak-symbolic";
}

// The style class that goes with the icon. The limits must stay equal to those of signalIcon(), or
// a row's colour and bars would disagree.
const char* signalLook(int signal) {
  if (signal >= 66) return "signal-strong";
  if (signal >= 33) return "signal-medium";
  return "signal-weak";
}

// The widget shares ownership of the store, while its child widgets are managed and belong to
// their containers. Handlers that capture the form are mostly tied to scope_ and end with it. The
// text fields' callbacks hold just a weak pointer to the store, so they neither need the form nor
// keep the store alive.
class WifiNetworkForm final : public Gtk::Box {
 public:
  explicit WifiNetworkForm(std::shared_ptr<Store> store)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), store_(std::move(store)) {
    set_name("wifiNetworkForm");
    auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    head->pack_start(*heading("tevra.network.wifi_config"), Gtk::PACK_EXPAND_WIDGET);
    scan_ = ui::named<Gtk::Button>("wifiScanButton");
    scan_->get_accessible()->set_name(ui::tr("tevra.network.wifi_config"));
    auto* scanInner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    scanIcon_ = networkIcon("view-refresh-symbolic", 16);
    scanSpinner_ = Gtk::make_managed<Gtk::Spinner>();
    // Keeps the show_all() at the end of the constructor from revealing the spinner. The scanning
    // reaction decides when it shows.
    scanSpinner_->set_no_show_all(true);
    scanInner->pack_start(*scanIcon_, Gtk::PACK_SHRINK);
    scanInner->pack_start(*scanSpinner_, Gtk::PACK_SHRINK);
    scan_->add(*scanInner);
    // Not awaited: the outcome arrives through the store's cells, and the store itself ignores a
    // press while a scan runs.
    scope_.connect(scan_->signal_clicked(), [this] { store_->scanNetworks().detach(); });
    head->pack_start(*scan_, Gtk::PACK_SHRINK);
    pack_start(*head, Gtk::PACK_SHRINK);

    // The network name, its arrow and its drop-down.
    pack_start(*label("tevra.network.wifi_network"), Gtk::PACK_SHRINK);
    auto* nameRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    ssid_ = karvoTextFormField("ssidField", {.onChanged = [weak = std::weak_ptr<Store>(store_)](const std::string& t) {
                                 if (auto s = weak.lock()) s->onSsidTextChanged(t);
                               }});
    ssid_->get_accessible()->set_name(ui::tr("tevra.network.wifi_network"));
    nameRow->pack_start(*ssid_, Gtk::PACK_EXPAND_WIDGET);
    arrow_ = ui::named<Gtk::Button>("ssidDropDownButton");
    arrow_->get_accessible()->set_name(ui::tr("tevra.network.wifi_network"));
    arrow_->set_can_focus(false);  // a press must not take the focus from the field it toggles
    arrowIcon_ = networkIcon("pan-down-symbolic", 16);
    arrow_->set_image(*arrowIcon_);
    // The arrow moves the focus and does not touch the list: the focus handlers below open or
    // close it, so there is one path for a click on the arrow and a click in the field.
    scope_.connect(arrow_->signal_clicked(), [this] {
      if (ssid_->has_focus()) {
        if (auto* w = dynamic_cast<Gtk::Window*>(get_toplevel())) w->unset_focus();
      } else {
        ssid_->grab_focus();
      }
    });
    nameRow->pack_start(*arrow_, Gtk::PACK_SHRINK);
    pack_start(*nameRow, Gtk::PACK_SHRINK);
    scope_.connect(ssid_->signal_focus_in_event(), [this](GdkEventFocus*) {
      onFocusChanged(true);
      // False leaves the event unhandled, so other handlers still receive it.
      return false;
    });
    scope_.connect(ssid_->signal_focus_out_event(), [this](GdkEventFocus*) {
      onFocusChanged(false);
      return false;
    });
    // The false connects this handler ahead of the entry's own. Run after it, onKey() would find
    // the text already edited and remove a second character.
    keyHandler_ = ssid_->signal_key_press_event().connect(sigc::mem_fun(*this, &WifiNetworkForm::onKey), false);
    scope_.keep(keyHandler_);

    // The password and its eye.
    pack_start(*label("tevra.network.password"), Gtk::PACK_SHRINK);
    auto* passwordRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    // The text goes straight into a plain member of the store: there is no cell for it and no
    // reaction that writes it back to the field.
    password_ = karvoTextFormField("passwordField", {.onChanged =
                                                         [weak = std::weak_ptr<Store>(store_)](const std::string& t) {
                                                           if (auto s = weak.lock())
                                                             s->setText(Store::Field::password, t);
                                                         },
                                                     .obscureText = true});
    password_->get_accessible()->set_name(ui::tr("tevra.network.password"));
    passwordRow->pack_start(*password_, Gtk::PACK_EXPAND_WIDGET);
    auto* eye = ui::named<Gtk::Button>("passwordVisibilityButton");
    // A press on the eye leaves the focus where it is, so typing can go on.
    eye->set_can_focus(false);
    eye->get_accessible()->set_name(ui::tr("tevra.network.password"));
    auto* eyeIcon = networkIcon("view-reveal-symbolic", 16);
    eye->set_image(*eyeIcon);
    scope_.connect(eye->signal_clicked(), [this] { store_->togglePasswordHidden(); });
    passwordRow->pack_start(*eye, Gtk::PACK_SHRINK);
    pack_start(*passwordRow, Gtk::PACK_SHRINK);
    scope_.react([this] { return store_->passwordHidden(); },
                 [this, eyeIcon](bool hidden) {
                   password_->set_visibility(!hidden);
                   // The icon tells the present state, not what a press would do: the concealed
                   // eye stands for a hidden password.
                   eyeIcon->set_from_icon_name(hidden ? "view-conceal-symbolic" : "view-reveal-symbolic",
                                               Gtk::ICON_SIZE_BUTTON);
                 });

    auto* enterprise = ui::named<Gtk::CheckButton>("enterpriseCheckbox", ui::tr("tevra.network.enterprise_network"));
    pack_start(*enterprise, Gtk::PACK_SHRINK);
    // Bound both ways: a click sets the store's flag, and a network picked from the list ticks or
    // clears the box through the same flag.
    ui::bindActive(
        scope_, *enterprise, [this] { return store_->enterprise(); }, [this](bool on) { store_->setEnterprise(on); });

    usernamePart_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    usernamePart_->pack_start(*label("tevra.network.username"), Gtk::PACK_SHRINK);
    auto* username =
        karvoTextFormField("usernameField", {.onChanged = [weak = std::weak_ptr<Store>(store_)](const std::string& t) {
                             if (auto s = weak.lock()) s->setText(Store::Field::username, t);
                           }});
    username->get_accessible()->set_name(ui::tr("tevra.network.username"));
    usernamePart_->pack_start(*username, Gtk::PACK_SHRINK);
    pack_start(*usernamePart_, Gtk::PACK_SHRINK);

    // The drop-down: non-modal, so the field keeps the focus and the keyboard keeps typing into it.
    // Managed: it lives and goes with the field it points to.
    dropDown_ = Gtk::make_managed<Gtk::Popover>(*ssid_);
    dropDown_->set_name("ssidDropDown");
    // A plain pointer that owns nothing. It lets code that has only the field reach its drop-down.
    ssid_->set_data(kDropDownKey, dropDown_);
    dropDown_->set_modal(false);
    dropDown_->set_position(Gtk::POS_BOTTOM);
    dropDown_->get_style_context()->add_class("ssid-drop-down");
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    // No sideways scrolling: the list takes the width its rows need. Its height follows the rows
    // up to 250 pixels, and beyond that it scrolls.
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->set_propagate_natural_height(true);
    scroller->set_max_content_height(250);
    // The rows are drawn by an observer, so a new scan or a changed name rebuilds the list without
    // any call from this form.
    scroller->add(*Gtk::manage(new ui::Observer([this] { return rows(); })));
    dropDown_->add(*scroller);
    // Shows the contents only. The popover itself stays hidden until placeDropDown() shows it.
    scroller->show_all();
    // Follows whether any row is left, not which ones: going from five matches to three is the
    // observer's work, going to none closes the list.
    scope_.react([this] { return !store_->filteredNetworks().empty(); },
                 [this](bool any) {
                   anyNetwork_ = any;
                   placeDropDown();
                 });

    show_all();
    // From here on a show_all() from outside passes this part by, so the page cannot reveal the
    // user name while the enterprise box is clear.
    usernamePart_->set_no_show_all(true);
    scope_.react([this] { return store_->enterprise(); },
                 [this](bool on) {
                   if (on) {
                     ui::revealChildren(*usernamePart_);
                   } else {
                     usernamePart_->hide();
                   }
                 });
    scope_.react([this] { return store_->scanning(); },
                 [this](bool scanning) {
                   // The button is greyed out during a scan, and the spinner takes the place of
                   // its icon.
                   scan_->set_sensitive(!scanning);
                   scanIcon_->set_visible(!scanning);
                   scanSpinner_->set_visible(scanning);
                   if (scanning) {
                     scanSpinner_->start();
                   } else {
                     scanSpinner_->stop();
                   }
                 });
  }

 private:
  Gtk::Label* label(const char* key) {
    auto* l = Gtk::make_managed<Gtk::Label>(ui::tr(key));
    l->set_xalign(0);
    return l;
  }

  // Gaining the focus opens the list at once and drops a pending hide. Losing it turns the arrow
  // at once, but closes the list only after the delay.
  void onFocusChanged(bool focused) {
    arrowIcon_->set_from_icon_name(focused ? "pan-up-symbolic" : "pan-down-symbolic", Gtk::ICON_SIZE_BUTTON);
    if (focused) {
      hideTimer_.cancel();
      open_ = true;
      placeDropDown();
      return;
    }
    hideTimer_ = base::async::Scheduler::current().after(kHideDelay, [this] {
      // Asked again when the timer fires, since the field may have the focus back by then.
      if (ssid_->has_focus()) return;
      open_ = false;
      placeDropDown();
    });
  }

  // Shown while the field is in use and some network matches what it holds: never an empty box.
  void placeDropDown() {
    // Hiding for want of a match leaves open_ set. Typing a letter that matches nothing closes the
    // list, and removing it brings the list back without a new focus event.
    if (!open_ || !anyNetwork_) {
      dropDown_->hide();
      return;
    }
    // Pointed at the whole field: where there is no room below it, the list opens above the field rather
    // than over it, and the field being typed into stays in sight.
    dropDown_->set_pointing_to(Gdk::Rectangle(0, 0, ssid_->get_allocated_width(), ssid_->get_allocated_height()));
    // At least 300 pixels wide: a field of 240 gets a list of 300, a field of 420 one of 420. The
    // -1 leaves the height to the contents.
    dropDown_->set_size_request(std::max(ssid_->get_allocated_width(), 300), -1);
    dropDown_->show();
  }

  // Backspace and Delete edit the name here (the field does not edit again); every other key goes on.
  bool onKey(GdkEventKey* event) {
    if (event->type != GDK_KEY_PRESS) return false;
    const bool backspace = event->keyval == GDK_KEY_BackSpace;
    // The keypad's Delete has its own key code and is treated like the main one.
    if (!backspace && event->keyval != GDK_KEY_Delete && event->keyval != GDK_KEY_KP_Delete) return false;
    int start = 0, end = 0;
    // Without a selection both ends are the cursor, which ssidKeyEdit() takes as a request to
    // remove one character. GTK counts these positions in characters, as that method expects.
    if (!ssid_->get_selection_bounds(start, end)) start = end = ssid_->get_position();
    const auto edit =
        Store::ssidKeyEdit(ssid_->get_text(), start, end, backspace ? Store::SsidKey::backspace : Store::SsidKey::del);
    // The edit was declined, so the key goes on to the field's own handling.
    if (!edit.handled) return false;
    if (edit.text) {
      ssid_->set_text(*edit.text);  // its change notification reports the text
      // After set_text(), which moves the cursor: with "cafe" and the cursor at 4, Backspace sets
      // "caf" and then puts the cursor at 3.
      ssid_->set_position(edit.cursor);
    }
    // Also when nothing was removed, as for Backspace at the start: the field must not act on the
    // key again.
    return true;
  }

  // Runs inside the observer: reading filteredNetworks() here is what ties the list to the scan
  // result and the typed name. Each run builds a new box, and the old rows go.
  std::unique_ptr<Gtk::Widget> rows() {
    auto list = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    list->set_name("ssidDropDownList");
    bool first = true;
    for (const auto& n : store_->filteredNetworks()) {
      if (!first) list->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      first = false;
      // The SSID makes the widget name distinct, as the store keeps one entry per SSID.
      auto* row = ui::named<Gtk::Button>("ssidOption_" + n.ssid);
      row->set_relief(Gtk::RELIEF_NONE);
      // A press on a row must not take the focus from the field, which would start the hide timer
      // before the click is complete.
      row->set_can_focus(false);
      row->get_accessible()->set_name(n.ssid);
      auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* icon = networkIcon(signalIcon(n.signal), 18);
      icon->get_style_context()->add_class(signalLook(n.signal));
      inner->pack_start(*icon, Gtk::PACK_SHRINK);
      auto* name = Gtk::make_managed<Gtk::Label>(n.ssid);
      name->set_xalign(0);
      if (n.current) name->get_style_context()->add_class("title-small");
      inner->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
      inner->pack_start(*Gtk::make_managed<Gtk::Label>(std::to_string(n.signal) + "%"), Gtk::PACK_SHRINK);
      row->add(*inner);
      // Connected directly, not through scope_: the connection ends with its row, while the scope
      // would gather one for each row of each rebuild. The entry is copied because the list it
      // comes from is a temporary.
      row->signal_clicked().connect([this, n] { pick(n); });
      list->pack_start(*row, Gtk::PACK_SHRINK);
    }
    list->show_all();
    return list;
  }

  void pick(const NetworkEntry& n) {
    // On the next turn: the rows are rebuilt from what the pick changes.
    base::async::Scheduler::current()
        .post([this, n, alive = scope_.token()] {
          // The form may have been destroyed between the click and this turn. The token tells so
          // before any member is touched.
          if (!alive) return;
          // The store takes the name and the enterprise flag first, and the field then shows the
          // name it returns.
          ssid_->set_text(store_->pickNetwork(n));
          // Hidden at once, not after the delay. Dropping the focus next starts the timer, which
          // also clears open_.
          dropDown_->hide();
          if (auto* w = dynamic_cast<Gtk::Window*>(get_toplevel())) w->unset_focus();
        })
        .detach();
  }

  std::shared_ptr<Store> store_;
  // The pointers below own nothing: the widgets are managed by their containers and are valid
  // while the form lives.
  Gtk::Entry* ssid_ = nullptr;
  Gtk::Entry* password_ = nullptr;
  Gtk::Button* scan_ = nullptr;
  Gtk::Image* scanIcon_ = nullptr;
  Gtk::Spinner* scanSpinner_ = nullptr;
  Gtk::Button* arrow_ = nullptr;
  Gtk::Image* arrowIcon_ = nullptr;
  Gtk::Box* usernamePart_ = nullptr;
  Gtk::Popover* dropDown_ = nullptr;
  bool open_ = false;        // the field has (or just had) the focus
  bool anyNetwork_ = false;  // some network matches the field
  sigc::connection keyHandler_;
  // The pending hide. A new focus cancels it, and another loss of focus replaces it.
  base::async::TimerHandle hideTimer_;
  ui::Scope scope_;  // last: reactions and connections go first
};

}  // namespace

// The way to create the form, whose class is private to this file. The caller owns the widget, and
// the form keeps its share of the store.
std::unique_ptr<Gtk::Widget> makeWifiNetworkForm(std::shared_ptr<NetworkConfigPageStore> store) {
  return std::make_unique<WifiNetworkForm>(std::move(store));
}

// Gives null for a widget on which no drop-down was stored. The result belongs to the form and
// must not be deleted or used after the field is gone.
Gtk::Widget* ssidDropDownOf(Gtk::Widget& ssidField) {
  return static_cast<Gtk::Widget*>(ssidField.get_data(kDropDownKey));
}

}  // namespace ulvi
