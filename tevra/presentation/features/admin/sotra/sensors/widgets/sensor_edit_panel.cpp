/*
 * Builds the sensor side panel as a fixed header above one scrolling column and keeps it in step
 * with a shared SensorLabelEditor. The free functions turn a SensorValues snapshot into plain
 * widgets that subscribe to nothing; SensorEditPanelView wraps them in observers that rebuild them
 * and holds the bindings in its Scope. A save runs from the entry or the save button through
 * save() to the editor, whose saving state locks the entry and the close, discard and save buttons
 * meanwhile. openSensorEditPanel puts the view in a slide dialog and waits until it closes.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/sensor_edit_panel.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <utility>

#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_edit_rules.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_label_editor.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/quick_bt_toolbox.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/sensor_actions_section.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/sensor_customization_status_block.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/clipboard.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra {

namespace {

// The label is managed, so the container it is packed into owns and deletes it. Wrapping is on by
// default because the panel's column cannot scroll sideways; callers that want a long text cut
// short set ellipsizing on top.
Gtk::Label* sepText(const std::string& text, std::initializer_list<const char*> classes = {}) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  l->set_line_wrap(true);
  for (const char* c : classes) l->get_style_context()->add_class(c);
  return l;
}

Gtk::Image* sepIcon(const char* name, Gtk::IconSize size = Gtk::ICON_SIZE_BUTTON) {
  auto* i = Gtk::make_managed<Gtk::Image>();
  i->set_from_icon_name(name, size);
  return i;
}

// "label · value" with the value in monospace and a copy button that puts the value on the clipboard.
Gtk::Widget* copyableMono(ui::OverlayHost& host, ui::AliveToken alive, const std::string& name,
                          const std::string& label, const std::string& value, bool bold) {
  // The row's name is the prefix for its parts: "sensorSerial" gives "sensorSerial.value" and
  // "sensorSerial.copy", so each row on the panel needs a name of its own.
  auto* row = ui::named<Gtk::Box>(name, Gtk::ORIENTATION_HORIZONTAL, 4);
  row->pack_start(*sepText(label + " · "), Gtk::PACK_SHRINK);
  auto* v = sepText(value, {"monospace"});
  if (bold) v->get_style_context()->add_class("semibold");
  v->set_name(name + ".value");
  v->set_selectable(true);
  row->pack_start(*v, Gtk::PACK_SHRINK);
  auto* copy = ui::named<Gtk::Button>(name + ".copy");
  copy->set_image_from_icon_name("edit-copy-symbolic");
  copy->set_relief(Gtk::RELIEF_NONE);
  // The button shows only an icon, so the label text is what a screen reader has to go by.
  copy->get_accessible()->set_name(label);
  // The host is held by reference, so the alive token is checked before it is touched. The
  // clipboard write needs neither and happens on each click; the one-second snack bar is skipped
  // once the panel's scope has ended.
  copy->signal_clicked().connect([&host, alive, label, value] {
    ui::Clipboard::current().setText(value);
    if (alive) host.showSnackBarText(label + " · " + value, ui::SnackBarKind::neutral, base::async::Millis(1000));
  });
  row->pack_start(*copy, Gtk::PACK_SHRINK);
  return row;
}

// Grey leaves the switch and shares the final return, so a value outside the four cases also ends
// up grey. There is no default branch, which lets a compiler with switch warnings point out a
// newly added colour.
const char* signalClass(SignalColour c) {
  switch (c) {
    case SignalColour::teal:
      return "signal-teal";
    case SignalColour::orange:
      return "signal-orange";
    case SignalColour::red:
      return "signal-red";
    case SignalColour::grey:
      break;
  }
  return "signal-grey";
}

// signalBar() decides the number of lit bars, the colour and the text; this only draws them. The
// optional is passed on unchecked, so the case of no signal is settled there too.
Gtk::Widget* signalBarWidget(std::optional<std::int64_t> signal) {
  const auto bar = signalBar(signal);
  auto* row = ui::named<Gtk::Box>("wifiSignalBar", Gtk::ORIENTATION_HORIZONTAL, 2);
  static constexpr int kHeights[] = {4, 7, 10, 13};
  for (int i = 0; i < 4; ++i) {
    auto* b = Gtk::make_managed<Gtk::Box>();
    b->set_size_request(4, kHeights[i]);
    // Bars of different heights are aligned at the bottom, so they rise like steps from a common
    // base line.
    b->set_valign(Gtk::ALIGN_END);
    // With lit = 2 and orange, bars 0 and 1 (4 and 7 pixels high) get "signal-orange" and bars 2
    // and 3 get "signal-unlit". A lit of 0 leaves all four unlit, while the text beside them still
    // takes the colour.
    b->get_style_context()->add_class(i < bar.lit ? signalClass(bar.colour) : "signal-unlit");
    b->get_style_context()->add_class("signal-bar");
    row->pack_start(*b, Gtk::PACK_SHRINK);
  }
  auto* text = sepText(bar.text, {signalClass(bar.colour), "tabular"});
  text->set_name("wifiSignalText");
  text->set_margin_start(6);
  row->pack_start(*text, Gtk::PACK_SHRINK);
  return row;
}

// Works on a copy of the values, so the card stays as built until the observer in the constructor
// makes a new one. The host and token are only passed through to the copy buttons.
Gtk::Widget* identityCard(ui::OverlayHost& host, ui::AliveToken alive, const SensorValues& v) {
  auto* card = ui::named<Gtk::Box>("sensorIdentityCard", Gtk::ORIENTATION_HORIZONTAL, 12);
  card->get_style_context()->add_class("sensor-card");
  card->pack_start(*sepIcon("computer-symbolic", Gtk::ICON_SIZE_DND), Gtk::PACK_SHRINK);
  auto* col = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  // Trimming comes before the empty test, so a hostname of nothing but blanks shows the dash as
  // well.
  const auto host_name = trimBlanks(v.hostname);
  auto* hostLabel = sepText(host_name.empty() ? "—" : host_name, {"monospace", "semibold"});
  hostLabel->set_name("sensorHostname");
  hostLabel->set_ellipsize(Pango::ELLIPSIZE_END);
  col->pack_start(*hostLabel, Gtk::PACK_SHRINK);
  // A serial that cannot be normalized still gets a line saying it is unknown, whereas the two MAC
  // rows below are simply left out when isShownMac() rejects them. What is shown and copied is the
  // normalized serial, not the raw field.
  if (const auto serial = normalizedSerial(v.serial))
    col->pack_start(
        *copyableMono(host, alive, "sensorSerial", ui::tr("sotra.sensors.edit.field.serial"), *serial, false),
        Gtk::PACK_SHRINK);
  else
    col->pack_start(*sepText(ui::tr("sotra.sensors.edit.serial.unknown"), {"secondary-text"}), Gtk::PACK_SHRINK);
  if (isShownMac(v.lanMac))
    col->pack_start(
        *copyableMono(host, alive, "sensorLanMac", ui::tr("sotra.sensors.edit.field.lan_mac"), v.lanMac, false),
        Gtk::PACK_SHRINK);
  if (isShownMac(v.wlanMac))
    col->pack_start(
        *copyableMono(host, alive, "sensorWlanMac", ui::tr("sotra.sensors.edit.field.wlan_mac"), v.wlanMac, false),
        Gtk::PACK_SHRINK);
  card->pack_start(*col, Gtk::PACK_EXPAND_WIDGET);
  // There are three outcomes: a state that is neither online nor offline gets a grey dot and dash,
  // so an unknown state is not passed off as offline.
  const auto pill = onlinePill(v.isOnline);
  auto* pillLabel = sepText(pill == OnlinePill::online    ? "● " + ui::tr("sotra.overview.sensors.online")
                            : pill == OnlinePill::offline ? "● " + ui::tr("sotra.overview.sensors.offline")
                                                          : std::string("● —"),
                            {pill == OnlinePill::online    ? "pill-teal"
                             : pill == OnlinePill::offline ? "pill-red"
                                                           : "pill-grey"});
  pillLabel->set_name("sensorOnlinePill");
  pillLabel->set_valign(Gtk::ALIGN_START);
  card->pack_end(*pillLabel, Gtk::PACK_SHRINK);
  return card;
}

// Draws the entries in the order networkEntries() returns them, one card each.
Gtk::Widget* networkCards(ui::OverlayHost& host, ui::AliveToken alive, const SensorValues& v) {
  const auto entries = networkEntries(v);
  auto* box = ui::named<Gtk::Box>("sensorNetworkCards", Gtk::ORIENTATION_VERTICAL, 8);
  // Without entries a single grey card replaces the list, and the early return leaves out the
  // section title too.
  if (entries.empty()) {
    auto* empty = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    empty->get_style_context()->add_class("sensor-card-grey");
    empty->pack_start(*sepIcon("network-wireless-offline-symbolic"), Gtk::PACK_SHRINK);
    empty->pack_start(*sepText(ui::tr("sotra.sensors.edit.network.empty"), {"secondary-text"}), Gtk::PACK_SHRINK);
    box->pack_start(*empty, Gtk::PACK_SHRINK);
    return box;
  }
  box->pack_start(*sepText(ui::tr("sotra.sensors.edit.network.section"), {"title-small"}), Gtk::PACK_SHRINK);
  for (const auto& e : entries) {
    // The kind goes into the widget names, as in "netCard.wifi", "netIp.wifi" and
    // "netPrimary.wifi". These tell cards apart only as long as no kind occurs twice. Anything
    // that is neither ethernet nor wifi is treated as lte here and in the icon and title choices
    // below, so a new kind needs a branch in all three.
    const char* kind = e.kind == NetKind::ethernet ? "ethernet" : e.kind == NetKind::wifi ? "wifi" : "lte";
    auto* card = ui::named<Gtk::Box>(std::string("netCard.") + kind, Gtk::ORIENTATION_VERTICAL, 4);
    card->get_style_context()->add_class(e.isPrimary ? "net-card-primary" : "net-card");
    auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    top->pack_start(*sepIcon(e.kind == NetKind::ethernet ? "network-wired-symbolic"
                             : e.kind == NetKind::wifi   ? "network-wireless-symbolic"
                                                         : "network-cellular-symbolic"),
                    Gtk::PACK_SHRINK);
    std::string title = ui::tr(e.kind == NetKind::ethernet ? "sotra.sensors.edit.network.ethernet"
                               : e.kind == NetKind::wifi   ? "sotra.sensors.edit.network.wifi"
                                                           : "sotra.sensors.edit.network.lte");
    // An entry with the SSID "Ward" gets the translated kind followed by " · Ward"; without an
    // SSID the kind stands alone.
    if (!e.ssid.empty()) title += " · " + e.ssid;
    auto* t = sepText(title, {"semibold"});
    t->set_ellipsize(Pango::ELLIPSIZE_END);
    top->pack_start(*t, Gtk::PACK_EXPAND_WIDGET);
    if (e.isPrimary) {
      auto* badge = sepText(ui::tr("sotra.sensors.edit.network.primary"), {"net-primary-badge"});
      badge->set_name(std::string("netPrimary.") + kind);
      top->pack_end(*badge, Gtk::PACK_SHRINK);
    }
    card->pack_start(*top, Gtk::PACK_SHRINK);
    card->pack_start(*copyableMono(host, alive, std::string("netIp.") + kind, "IP", e.ip, true), Gtk::PACK_SHRINK);
    // Signal, BSSID and specs are drawn for Wi-Fi alone, which is why the name "netBssid" carries
    // no kind. The BSSID may be absent or empty, and both leave its row out.
    if (e.kind == NetKind::wifi) {
      card->pack_start(*signalBarWidget(e.signal), Gtk::PACK_SHRINK);
      if (e.bssid && !e.bssid->empty())
        card->pack_start(*copyableMono(host, alive, "netBssid", "BSSID", *e.bssid, false), Gtk::PACK_SHRINK);
      if (const auto specs = wifiSpecs(e); !specs.empty()) {
        auto* s = sepText(specs, {"secondary-text"});
        s->set_lines(2);
        card->pack_start(*s, Gtk::PACK_SHRINK);
      }
    }
    box->pack_start(*card, Gtk::PACK_SHRINK);
  }
  return box;
}

// The panel's root widget. Most callbacks capture the editor's shared pointer instead of the view;
// those that capture the view are tied to its scope, its dialog handle or its child widgets.
class SensorEditPanelView : public Gtk::Box {
 public:
  SensorEditPanelView(ui::DialogHandle handle, ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room,
                      std::shared_ptr<SensorLabelEditor> editor)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        handle_(std::move(handle)),
        host_(host),
        room_(std::move(room)),
        editor_(editor ? std::move(editor) : SensorLabelEditor::create(room_)) {
    set_name("sensorEditPanel");
    // An attempt to dismiss the dialog is ignored while a save runs. This covers the ways out that
    // do not go through the two close buttons, which are made insensitive for the same time.
    handle_.onPopAttempt([this] {
      if (!editor_->saving()) handle_.close();
    });
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    header->set_border_width(12);
    header->pack_start(*sepText(ui::tr("sotra.sensors.edit.title"), {"title-medium"}), Gtk::PACK_EXPAND_WIDGET);
    auto* close = ui::named<Gtk::Button>("sensorEditClose");
    close->set_image_from_icon_name("window-close-symbolic");
    close->set_relief(Gtk::RELIEF_NONE);
    close->set_tooltip_text(ui::tr("sotra.sensors.edit.action.close"));
    close->get_accessible()->set_name(ui::tr("sotra.sensors.edit.action.close"));
    scope_.connect(close->signal_clicked(), [this] { handle_.close(); });
    ui::bind(scope_, close->property_sensitive(), [e = editor_] { return !e->saving(); });
    header->pack_end(*close, Gtk::PACK_SHRINK);
    // The header is packed beside the scroller, not inside it, so the title and close button stay
    // in view while the column scrolls.
    pack_start(*header, Gtk::PACK_SHRINK);

    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    column->set_border_width(16);
    column->pack_start(*labelRow(), Gtk::PACK_SHRINK);
    auto* error = ui::named<Gtk::Label>("sensorEditError");
    error->set_xalign(0);
    error->set_line_wrap(true);
    error->get_style_context()->add_class("error-text");
    // Keeps the show_all() at the end of the constructor from revealing an empty error line; the
    // reaction below alone decides whether it is visible.
    error->set_no_show_all(true);
    scope_.react([e = editor_] { return e->error(); },
                 [error, e = editor_](const std::optional<std::string>& text) {
                   // The editor's error is either a translation key, looked up here, or finished
                   // text shown as it is. Without an error the label is emptied and hidden.
                   error->set_text(text ? (e->errorIsKey() ? ui::tr(*text) : *text) : std::string());
                   error->set_visible(text.has_value());
                 });
    column->pack_start(*error, Gtk::PACK_SHRINK);
    // The cards are built from the room's values at each save outcome, not subscribed to the room.
    auto* cards = Gtk::make_managed<ui::Observer>([this, alive = scope_.token()]() -> std::unique_ptr<Gtk::Widget> {
      (void)editor_->saving();
      (void)editor_->originalLabel();
      // The two discarded reads above are there to subscribe: a change of saving() in either
      // direction or a new originalLabel() rebuilds the cards. Reading the room untracked keeps
      // its fields from becoming triggers as well.
      const auto values = base::rx::untracked([&] { return SensorValues::fromRoom(*room_); });
      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
      box->pack_start(*identityCard(host_, alive, values), Gtk::PACK_SHRINK);
      box->pack_start(*networkCards(host_, alive, values), Gtk::PACK_SHRINK);
      // A rebuilt box arrives long after the constructor's show_all(), so it has to show its own
      // children.
      box->show_all();
      return box;
    });
    column->pack_start(*cards, Gtk::PACK_SHRINK);
    // release() gives up the unique_ptr's ownership and manage() hands the widget to the column,
    // which then deletes it. Dropping release() would leave two owners. The next two sections are
    // handed over the same way.
    column->pack_start(
        *Gtk::manage(makeSensorCustomizationStatusBlock(ulvi::di::ServiceLocator::current(), host_, room_).release()),
        Gtk::PACK_SHRINK);
    column->pack_start(*Gtk::manage(makeQuickBtToolbox(host_, room_).release()), Gtk::PACK_SHRINK);
    column->pack_start(*Gtk::manage(makeSensorActionsSection(host_, room_).release()), Gtk::PACK_SHRINK);
    // The history follows a save and a pushed orientation or calibration.
    auto* history = Gtk::make_managed<ui::Observer>([this] {
      (void)editor_->originalLabel();
      (void)room_->lastOrientedDate();
      (void)room_->lastCalibratedDate();
      // Whatever else the section reads is untracked, so only the three values read above cause a
      // rebuild.
      return base::rx::untracked([&] { return makeSensorHistorySection(*room_); });
    });
    column->pack_start(*history, Gtk::PACK_SHRINK);
    auto* bottom = ui::named<Gtk::Button>("sensorEditCloseBottom", ui::tr("sotra.sensors.edit.action.close"));
    bottom->set_relief(Gtk::RELIEF_NONE);
    bottom->set_halign(Gtk::ALIGN_END);
    scope_.connect(bottom->signal_clicked(), [this] { handle_.close(); });
    ui::bind(scope_, bottom->property_sensitive(), [e = editor_] { return !e->saving(); });
    column->pack_start(*bottom, Gtk::PACK_SHRINK);
    scroller->add(*column);
    pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }
  // The editor is disposed whether the panel created it or received it, so a caller that passes
  // one in cannot count on it after the panel is gone.
  ~SensorEditPanelView() override { editor_->dispose(); }

 private:
  // Called once from the constructor body, when editor_ and scope_ already exist; the bindings
  // made here depend on both.
  Gtk::Widget* labelRow() {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* field = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    field->pack_start(*sepText(ui::tr("sotra.sensors.edit.field.label"), {"field-label"}), Gtk::PACK_SHRINK);
    auto* entry = ui::named<Gtk::Entry>("sensorEditLabel");
    entry->get_accessible()->set_name(ui::tr("sotra.sensors.edit.field.label"));
    // The binding runs both ways: typing goes to the editor, and a text changed in the editor
    // comes back to the entry. That is why the discard button only has to call the editor.
    ui::bindText(
        scope_, *entry, [e = editor_] { return e->text(); },
        [e = editor_](std::string t) { e->setText(std::move(t)); });
    ui::bind(scope_, entry->property_sensitive(), [e = editor_] { return !e->saving(); });
    // Enter on an unchanged label does nothing. The task is detached because a signal handler
    // cannot wait for it, and the insensitive entry keeps a second Enter from starting another
    // save meanwhile.
    scope_.connect(entry->signal_activate(), [this] {
      if (editor_->dirty()) save().detach();
    });
    field->pack_start(*entry, Gtk::PACK_SHRINK);
    row->pack_start(*field, Gtk::PACK_EXPAND_WIDGET);
    auto* discard = ui::named<Gtk::Button>("sensorEditDiscard");
    discard->set_image_from_icon_name("edit-undo-symbolic");
    discard->set_tooltip_text(ui::tr("sotra.wifi_form.action.cancel"));
    discard->get_accessible()->set_name(ui::tr("sotra.wifi_form.action.cancel"));
    discard->set_valign(Gtk::ALIGN_END);
    discard->set_no_show_all(true);
    scope_.connect(discard->signal_clicked(), [e = editor_] { e->discard(); });
    // Made without a text: the icon, spinner and text box is its one child. A label the button made itself, once
    // wrapped by gtkmm (Bin::remove asks for it), stays alive when taken out.
    auto* save = ui::named<Gtk::Button>("sensorEditSave");
    save->get_style_context()->add_class("suggested-action");
    save->set_valign(Gtk::ALIGN_END);
    save->set_no_show_all(true);
    auto* saveBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* icon = sepIcon("document-save-symbolic");
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    // Keeps the saveBox->show_all() below from showing the spinner before a save has begun.
    spinner->set_no_show_all(true);
    saveBox->pack_start(*icon, Gtk::PACK_SHRINK);
    saveBox->pack_start(*spinner, Gtk::PACK_SHRINK);
    saveBox->pack_start(*sepText(ui::tr("sotra.wifi_form.action.save")), Gtk::PACK_SHRINK);
    save->add(*saveBox);
    // The button is excluded from show_all(), which therefore never reaches its children. They are
    // shown here, or the button would appear empty once it becomes visible.
    saveBox->show_all();
    save->get_accessible()->set_name(ui::tr("sotra.wifi_form.action.save"));
    // The local variable save hides the method of that name, so the call needs this->.
    scope_.connect(save->signal_clicked(), [this] { this->save().detach(); });
    scope_.react(
        [e = editor_] {
          // Both states are read as one pair, so a single reaction sets the whole row. Clean and
          // idle hides both buttons; dirty and idle shows them usable with the icon; dirty and
          // saving shows them greyed out, with the spinner in place of the icon.
          return std::pair{e->dirty(), e->saving()};
        },
        [discard, save, icon, spinner](const std::pair<bool, bool>& s) {
          discard->set_visible(s.first);
          save->set_visible(s.first);
          discard->set_sensitive(!s.second);
          save->set_sensitive(!s.second);
          icon->set_visible(!s.second);
          spinner->set_visible(s.second);
          // The animation is stopped along with hiding the spinner, so it does not keep running
          // unseen.
          if (s.second)
            spinner->start();
          else
            spinner->stop();
        });
    row->pack_start(*discard, Gtk::PACK_SHRINK);
    row->pack_start(*save, Gtk::PACK_SHRINK);
    return row;
  }

  // The panel may be destroyed while the save is pending, so the token and host are copied into
  // the coroutine's frame first and no member is touched after the co_await.
  base::async::Task<void> save() {
    auto alive = scope_.token();
    auto& host = host_;
    auto saving = editor_->save();
    const bool saved = co_await saving;
    // A failed save shows no snack bar; the error label follows the editor's error() instead.
    // Unlike the copy message, this text is passed as a translation key.
    if (saved && alive) host.showSnackBar("sotra.sensors.edit.saved", ui::SnackBarKind::success);
  }

  ui::DialogHandle handle_;
  // Held by reference, so the overlay host has to outlive the panel.
  ui::OverlayHost& host_;
  // Declared before editor_ because the constructor's fallback creates the editor from room_, and
  // members are initialized in order of declaration.
  std::shared_ptr<ulvi::ObservableRoom> room_;
  std::shared_ptr<SensorLabelEditor> editor_;
  // Declared last, so it is destroyed first and ends the connections and bindings while the
  // members they use still exist.
  ui::Scope scope_;
};

}  // namespace

// With a null editor, the default, the view creates one for the room; passing one lets the caller
// supply its own.
std::unique_ptr<Gtk::Widget> makeSensorEditPanel(ui::DialogHandle handle, ui::OverlayHost& host,
                                                 std::shared_ptr<ulvi::ObservableRoom> room,
                                                 std::shared_ptr<SensorLabelEditor> editor) {
  return std::make_unique<SensorEditPanelView>(std::move(handle), host, std::move(room), std::move(editor));
}

// The room and barrier are taken by value because the coroutine's frame must keep them across the
// wait. The host is only referenced and has to live until the dialog closes.
base::async::Task<void> openSensorEditPanel(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room,
                                            std::string barrier) {
  // No editor is passed on, so each opening starts with a fresh one. The dialog's result is
  // discarded: callers learn only that the panel has closed, not whether a label was saved.
  auto shown = ui::TevraDialogManager::showSlideDialog(
      host, [&host, room](ui::DialogHandle handle) { return makeSensorEditPanel(std::move(handle), host, room); },
      std::move(barrier));
  (void)co_await shown;
}

}  // namespace tevra::admin::sotra
