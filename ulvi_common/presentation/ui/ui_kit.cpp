#include "ulvi_common/presentation/ui/ui_kit.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>
#include <gtkmm/togglebutton.h>

#include "base/i18n/local_time.h"
#include "base/sys/clock.h"
#include "ulvi_common/constants/package_info.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace ui {

namespace {

// Common base of the two karvo buttons, which differ in CSS class and shape. An empty callback
// makes the button insensitive; the test for it has to come before the callback is moved into the
// signal.
Gtk::Button* button(std::string_view key, std::string_view textKey, std::function<void()> onPressed, const char* cls) {
  auto* b = named<Gtk::Button>(key, tr(textKey));
  b->get_style_context()->add_class(cls);
  b->set_sensitive(static_cast<bool>(onPressed));
  // The slot lives and dies with the button and captures nothing of a view.
  if (onPressed) b->signal_clicked().connect(std::move(onPressed));
  return b;
}

}  // namespace

Gtk::Button* karvoButton(std::string_view key, std::string_view textKey, std::function<void()> onPressed) {
  auto* b = button(key, textKey, std::move(onPressed), "karvo-button");
  b->set_size_request(-1, 56);
  return b;
}

Gtk::Button* karvoTextButton(std::string_view key, std::string_view textKey, std::function<void()> onPressed) {
  auto* b = button(key, textKey, std::move(onPressed), "karvo-text-button");
  b->set_relief(Gtk::RELIEF_NONE);
  return b;
}

namespace {

// The label and the spinner of a TevraButton, found again by a busy change.
class TevraButton final : public Gtk::Button {
 public:
  // The label and spinner are members and not managed widgets, so setBusy can reach them without a
  // search and they live as long as the button.
  TevraButton(std::string_view textKey, std::string_view iconAsset, std::function<void()> onPressed)
      : onPressed_(std::move(onPressed)) {
    get_style_context()->add_class("tevra-button");
    set_relief(Gtk::RELIEF_NONE);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_halign(Gtk::ALIGN_CENTER);
    if (!iconAsset.empty()) row->pack_start(*tevraSvgPicture(iconAsset, 20), Gtk::PACK_SHRINK);
    label_.set_text(tr(textKey));
    row->pack_start(label_, Gtk::PACK_SHRINK);
    // Keeps a show_all on the page from revealing the spinner of an idle button; setBusy shows it
    // explicitly.
    spinner_.set_no_show_all(true);
    row->pack_start(spinner_, Gtk::PACK_SHRINK);
    add(*row);
    // The name is set on the button itself, so a screen reader still has it while the label is
    // hidden behind the spinner.
    get_accessible()->set_name(label_.get_text());
    set_sensitive(static_cast<bool>(onPressed_));
    signal_clicked().connect([this] {
      // A busy button stays sensitive and still emits clicked, so the press has to be dropped
      // here.
      if (!busy_ && onPressed_) onPressed_();
    });
  }

  void setBusy(bool busy) {
    busy_ = busy;
    label_.set_visible(!busy);
    spinner_.set_visible(busy);
    if (busy)
      spinner_.start();
    else
      spinner_.stop();
  }
  bool busy() const { return busy_; }

 private:
  std::function<void()> onPressed_;
  Gtk::Label label_;
  Gtk::Spinner spinner_;
  bool busy_ = false;
};

}  // namespace

Gtk::Button* tevraButton(std::string_view key, std::string_view textKey, std::string_view iconAsset,
                         std::function<void()> onPressed) {
  return named<TevraButton>(key, textKey, iconAsset, std::move(onPressed));
}

void setTevraButtonBusy(Gtk::Button& button, bool busy) {
  // A button of another kind is left as it is; tevraButtonBusy answers false for one.
  if (auto* b = dynamic_cast<TevraButton*>(&button)) b->setBusy(busy);
}

bool tevraButtonBusy(const Gtk::Button& button) {
  const auto* b = dynamic_cast<const TevraButton*>(&button);
  return b && b->busy();
}

// The flag has to be off for show_all to act on the part at all. It is set again afterwards, so
// that once the part is hidden, a show_all on its parent does not bring it back. The part ends
// with the flag on, whatever it was before.
void revealChildren(Gtk::Widget& part) {
  part.set_no_show_all(false);
  part.show_all();
  part.set_no_show_all(true);
}

Gtk::Widget* dialogSection(std::string_view key, std::string_view titleKey, Gtk::Widget& child) {
  auto* section = named<Gtk::Box>(key, Gtk::ORIENTATION_VERTICAL, 24);
  section->get_style_context()->add_class("dialog-section");
  auto* title = Gtk::make_managed<Gtk::Label>(tr(titleKey));
  title->set_xalign(0);
  title->get_style_context()->add_class("dialog-section-title");
  section->pack_start(*title, Gtk::PACK_SHRINK);
  section->pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  return section;
}

// A toggle button, so that a screen reader hears a switch and whether it is on, and Space switches it as a
// press does. The owner holds the value: a press only asks for the other one, through `onToggle`, and the
// switch shows what setValue says.
class CustomSwitcher final : public Gtk::ToggleButton {
 public:
  CustomSwitcher(bool value, std::function<void(bool)> onToggle) : onToggle_(std::move(onToggle)) {
    get_style_context()->add_class("custom-switcher");
    set_size_request(60, 34);
    auto* track = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    knob_ = Gtk::make_managed<Gtk::EventBox>();
    knob_->get_style_context()->add_class("knob");
    knob_->set_size_request(28, 28);
    mark_ = Gtk::make_managed<Gtk::Image>();
    knob_->add(*mark_);
    track->pack_start(*knob_, Gtk::PACK_EXPAND_WIDGET);  // halign moves it
    add(*track);
    // Example with the held value false: a press makes the button active and emits toggled;
    // show(false) sets it back, and the toggled from that is swallowed by showing_; then
    // onToggle_(true) runs. If the owner answers with setValue(true), the switch turns on; if it
    // does nothing, the switch stays off.
    signal_toggled().connect([this] {
      if (showing_) return;
      // The press turned the button over: back to the held value until the owner says otherwise.
      show(value_);
      if (onToggle_) onToggle_(!value_);
    });
    // Comes last because it needs the knob and mark to exist. With an initial true it emits
    // toggled, which showing_ keeps from reaching onToggle_.
    setValue(value);
  }

  // Stores the value before anything is drawn, then brings the active state, CSS class, knob side
  // and mark in line with it. It does not call onToggle_, so an owner may call it from inside that
  // callback without a loop.
  void setValue(bool value) {
    value_ = value;
    show(value);
    auto style = get_style_context();
    style->remove_class(value ? "off" : "on");
    style->add_class(value ? "on" : "off");
    knob_->set_halign(value ? Gtk::ALIGN_END : Gtk::ALIGN_START);
    mark_->set(
        CachedSvgIcons::instance().pixbuf(iconAsset(value ? "check" : "close"), 18, value ? 0xFF4CB3B3 : 0xFFFFFFFF));
  }
  bool value() const { return value_; }

 private:
  // Sets the button's state without it counting as a press. set_active emits toggled before it
  // returns, so the flag needs to be up just around that call.
  void show(bool value) {
    if (get_active() == value) return;
    showing_ = true;
    set_active(value);
    showing_ = false;
  }

  std::function<void(bool)> onToggle_;
  Gtk::EventBox* knob_ = nullptr;
  Gtk::Image* mark_ = nullptr;
  bool value_ = false;
  bool showing_ = false;  // the button set to the held value: no press
};

CustomSwitcher* customSwitcher(std::string_view key, bool value, std::function<void(bool)> onToggle) {
  return named<CustomSwitcher>(key, value, std::move(onToggle));
}
void setSwitcherValue(CustomSwitcher& switcher, bool value) { switcher.setValue(value); }
bool switcherValue(const CustomSwitcher& switcher) { return switcher.value(); }
Gtk::Widget& asWidget(CustomSwitcher& switcher) { return switcher; }

// For example, "1.4.2" with build "37" gives "v1.4.2+37", while build "0" or an empty build gives
// "v1.4.2".
std::string versionText(const std::string& version, const std::string& buildNumber) {
  std::string text = "v" + version;
  if (!buildNumber.empty() && buildNumber != "0") text += "+" + buildNumber;
  return text;
}

std::string copyrightLine() { return "\u00A9 " + currentYear() + " " + tr("common.footer.copyright"); }

// The clock's time is converted to local time before the year is taken, so around New Year the
// result follows the local date and not UTC.
std::string currentYear() { return std::to_string(base::i18n::toLocal(base::sys::Clock::current().now()).year); }

namespace {

class CopyrightFooter final : public Gtk::Box {
 public:
  CopyrightFooter() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2) {
    get_style_context()->add_class("copyright-footer");
    auto* line = named<Gtk::Label>("copyrightFooterLine", copyrightLine());
    version_ = named<Gtk::Label>("copyrightFooterVersion");
    // The version label stays out of a show_all until lookUp has a text for it, so no blank line
    // appears meanwhile.
    version_->set_no_show_all(true);
    for (auto* l : {line, version_}) {
      l->get_style_context()->add_class("label-small");
      pack_start(*l, Gtk::PACK_SHRINK);
    }
    // Started last, since lookUp writes to version_. Nobody awaits the detached task, which is why
    // it handles a failed lookup itself.
    lookUp().detach();
  }

 private:
  base::async::Task<void> lookUp() {
    // The token is taken before the await, while the footer surely exists. Afterwards it is a
    // local of the coroutine and can be asked even when the footer is gone.
    auto alive = scope_.token();
    std::string text;
    try {
      const auto info = co_await ulvi::PackageInfoSource::current().load();
      text = versionText(info.version, info.buildNumber);
    } catch (const std::exception&) {
      text = "v?.?.?";
    }
    // Stands after the catch, so it covers a failed lookup too; from here on members are used,
    // which needs a living footer.
    if (!alive) co_return;  // the footer went while the lookup ran
    version_->set_text(tr("common.footer.version") + " " + text);
    version_->show();
  }

  Gtk::Label* version_ = nullptr;
  Scope scope_;
};

}  // namespace

Gtk::Widget* copyrightFooter(std::string_view key) { return named<CopyrightFooter>(key); }

}  // namespace ui
