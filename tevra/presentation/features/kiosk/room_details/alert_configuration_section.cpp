/*
 * Builds the widget for one detection from a snapshot of its state. The constructor decides once
 * which parts exist, and the handlers read the same snapshot, so a new state needs a new section.
 * A tap meets the innermost control first; one that the header leaves unhandled climbs to the
 * section itself, which explains a disabled detection. Refusals take two routes: the switch and a
 * disabled section report to the popup store, while mode and threshold choices go through
 * onRefused.
 */
#include "tevra/presentation/features/kiosk/room_details/alert_configuration_section.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/core/theme/width_class.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/dropdown_button.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/presentation/widgets/time_schedule/time_schedule_editor.h"

namespace tevra::kiosk {

namespace {

using Type = AlertConfigurationSectionType;
constexpr std::uint32_t kNavy = 0xFF102444;

const char* iconOf(Type t) {
  switch (t) {
    case Type::ltm:
      return "assets/icons/v2/long-term-missing.svg";
    case Type::nbr:
      return "assets/icons/v2/icon-no-bed-return.svg";
    case Type::bedExit:
      break;
  }
  return "assets/icons/v2/icon-bed-exit.svg";
}

Gtk::Image* icon(std::string_view asset, int size) {
  return Gtk::make_managed<Gtk::Image>(ui::CachedSvgIcons::instance().pixbuf(asset, size, kNavy));
}

// Calls a copy: the caller may build the section again from inside the call.
template <class F, class... A>
void call(const F& f, A&&... args) {
  // The callback is usually a member of the section's own options. If it causes the section to be
  // destroyed, running the member itself would destroy a function in mid-call. For the same reason
  // callers touch no member after this returns. A callback left unset is skipped.
  auto copy = f;
  if (copy) copy(std::forward<A>(args)...);
}

class Section final : public Gtk::EventBox {
 public:
  explicit Section(AlertConfigurationSectionOptions o) : o_(std::move(o)) {
    const auto& s = o_.state;
    const std::string name(nameOf(s.type));
    set_name("alert_section_" + name);
    get_style_context()->add_class("alert-section");
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    // The section is only dimmed, not made insensitive: GTK delivers no clicks to an insensitive
    // widget, and the handler below could then not show the reason.
    if (s.isDisabled) {
      set_opacity(0.5);
      if (s.disabledReason) set_tooltip_text(ui::tr(*s.disabledReason));
    }
    // A tap that no control inside took.
    signal_button_release_event().connect([this](GdkEventButton* e) {
      // Returning false lets the event travel on to the parents, whether or not the refusal was
      // shown.
      if (e->button == 1 && o_.state.isDisabled) showRefusalAsError();
      return false;
    });
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    column->pack_start(*header(name), Gtk::PACK_SHRINK);
    // A disabled section stays closed even when its state says the options are visible.
    if (s.optionsVisible && !s.isDisabled) column->pack_start(*optionsArea(name), Gtk::PACK_SHRINK);
    add(*column);
    show_all();
  }

 private:
  void showRefusalAsError() {
    // Without a popup store the refusal is dropped silently.
    if (o_.popupStore) o_.popupStore->showError(o_.state.refusalKey());
  }

  Gtk::Widget* header(const std::string& name) {
    const auto& s = o_.state;
    auto* tap = ui::named<Gtk::EventBox>("alert_section_header_" + name);
    tap->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    tap->signal_button_release_event().connect([this](GdkEventButton* e) {
      if (e->button != 1) return false;
      // Saving is tested before disabled: returning true swallows the tap, so a section that is
      // both saving and disabled neither opens nor shows an error.
      if (o_.state.isSaving) return true;
      if (o_.state.isDisabled) return false;  // the section shows why
      call(o_.onToggleOptions);
      return true;
    });
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->pack_start(*icon(iconOf(s.type), 32), Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* title = ui::named<Gtk::Label>("alert_section_title_" + name, o_.title);
    title->set_halign(Gtk::ALIGN_START);
    title->get_style_context()->add_class("alert-section-title");
    texts->pack_start(*title, Gtk::PACK_SHRINK);
    // The summary stands in for the options while they are closed. A disabled section gets neither
    // the summary nor the link, as its options cannot be opened.
    if (!s.optionsVisible && !s.isDisabled) {
      auto* summary = ui::named<Gtk::Label>("alert_section_summary_" + name,
                                            configurationSummary(s.isAlwaysEnabled, s.scheduleItems).text());
      summary->set_halign(Gtk::ALIGN_START);
      summary->set_line_wrap(true);
      summary->get_style_context()->add_class("dim-label");
      auto* link = ui::named<Gtk::Button>("alert_section_custom_settings_" + name,
                                          ui::tr("tevra.room.detection.custom_settings"));
      link->set_relief(Gtk::RELIEF_NONE);
      link->set_halign(Gtk::ALIGN_START);
      link->get_style_context()->add_class("link-underlined");
      link->signal_clicked().connect([this] {
        if (!o_.state.isSaving) call(o_.onToggleOptions);
      });
      texts->pack_start(*summary, Gtk::PACK_SHRINK);
      texts->pack_start(*link, Gtk::PACK_SHRINK);
    }
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    // Children added with pack_end line up from the right edge inwards, so the arrow is outermost
    // and the switch or spinner sits to its left.
    auto* arrow = icon(s.optionsVisible ? "assets/icons/v2/arrow_top.svg" : "assets/icons/v2/arrow_bottom.svg", 24);
    row->pack_end(*arrow, Gtk::PACK_SHRINK);
    // While the toggle is under way the spinner takes the place of the switch, so no second toggle
    // can be started from here.
    if (s.isToggling) {
      auto* spinner = ui::named<Gtk::Spinner>("alert_section_spinner_" + name);
      spinner->start();
      row->pack_end(*spinner, Gtk::PACK_SHRINK);
    } else {
      // The value the switch passes is ignored. onToggle only asks for a change, and the switch of
      // the next section built shows isEnabled as it is then.
      auto* switcher = ui::customSwitcher("alert_section_toggle_" + name, s.isEnabled, [this](bool) {
        if (o_.state.isSaving) return;
        if (o_.state.isDisabled) return showRefusalAsError();
        call(o_.onToggle);
      });
      auto& w = ui::asWidget(*switcher);
      w.set_valign(Gtk::ALIGN_CENTER);
      w.get_accessible()->set_name(o_.title);  // the switch shows a knob only: the detection names it
      row->pack_end(w, Gtk::PACK_SHRINK);
    }
    tap->add(*row);
    return tap;
  }

  // A mode or threshold choice: refused (with the dialog) while the detection is off or saving.
  bool refused() {
    if (!o_.state.refusesChoices()) return false;
    // With the detection off and no disabledReason, the key is
    // "common.dialog.sensor_must_be_enabled". The true returned below tells the caller to stop.
    call(o_.onRefused, o_.state.refusalKey());
    return true;
  }

  Gtk::Widget* optionsArea(const std::string& name) {
    const auto& s = o_.state;
    // An overlay lets the saving spinner lie over the options without moving them.
    auto* overlay = ui::named<Gtk::Overlay>("alert_section_options_" + name);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    // Dimmed but still clickable, so that a refused choice can be explained.
    if (s.refusesChoices()) column->set_opacity(0.5);
    if (s.hasThreshold) column->pack_start(*thresholdDropdown(name), Gtk::PACK_SHRINK);
    column->pack_start(
        *ulvi::schedule::customRadioTile("alert_section_always_" + name, {.isSelected = s.isAlwaysEnabled,
                                                                          .title = ui::tr("tevra.always_enabled"),
                                                                          .onTap =
                                                                              [this] {
                                                                                if (!refused())
                                                                                  call(o_.onSelectAlwaysEnabled);
                                                                              }}),
        Gtk::PACK_SHRINK);
    // isSelected is the opposite of the always-on tile's, so exactly one of the two modes is
    // marked. While always on is selected the tile gets an empty list, even if the state still
    // holds ranges. Only the mode selection passes through refused(); the item callbacks are
    // handed on as they are, along with isSaving.
    ulvi::schedule::TimeSettingsRadioTileOptions ranges{
        .singleRangeOnly = s.isOpenApiRoom,
        .isSelected = !s.isAlwaysEnabled,
        .isSaving = s.isSaving,
        .width = o_.width,
        .onSelect =
            [this] {
              if (!refused()) call(o_.onSelectCustomSchedule);
            },
        .items = s.isAlwaysEnabled ? std::vector<ulvi::TimescheduleItem>{} : s.scheduleItems,
        .onAddItem = o_.onAddTimeRange,
        .onDeleteItem = o_.onRemoveTimeRange,
        .onItemChanged = o_.onScheduleEdited,
        .onTimeEdited = o_.onTimeEdited,
    };
    column->pack_start(*ulvi::schedule::timeSettingsRadioTile(std::move(ranges)), Gtk::PACK_SHRINK);
    overlay->add(*column);
    // During a toggle the header already shows a spinner, so this one appears only for other
    // saves.
    if (s.isSaving && !s.isToggling) {
      auto* spinner = ui::named<Gtk::Spinner>("alert_section_saving_" + name);
      spinner->set_halign(Gtk::ALIGN_CENTER);
      spinner->set_valign(Gtk::ALIGN_CENTER);
      spinner->set_size_request(32, 32);
      spinner->start();
      overlay->add_overlay(*spinner);
    }
    return overlay;
  }

  Gtk::Widget* thresholdDropdown(const std::string& name) {
    const auto& s = o_.state;
    // Shared with the onSelect handler, which runs long after this method has returned. The list
    // shown and the list searched are therefore the same.
    auto options = std::make_shared<std::vector<ThresholdOption>>(thresholdOptions());
    ui::CommonDropdownOptions d;
    for (const auto& option : *options) d.items.push_back(option.text);
    // A threshold outside the list still gets its own text: 7 shows the text for 7 minutes
    // although no row offers it.
    d.label = s.threshold ? thresholdText(*s.threshold) : ui::tr("tevra.threshold");
    d.width = thresholdListWidth(o_.width);
    d.height = 50;
    d.showBorder = true;
    // The option's own minutes: its text is never read back.
    d.onSelect = [this, options](const std::string& text) {
      auto it =
          std::find_if(options->begin(), options->end(), [&](const ThresholdOption& o) { return o.text == text; });
      // An unknown text is dropped before refused() is asked, so it opens no dialog. The search
      // takes the first equal text, so each option needs a distinct one.
      if (it == options->end() || refused()) return;
      call(o_.onThresholdChanged, it->minutes);
    };
    auto& button = ui::asWidget(*ui::commonDropdownButton("alert_section_threshold_" + name, std::move(d)));
    button.set_halign(Gtk::ALIGN_START);
    return &button;
  }

  AlertConfigurationSectionOptions o_;
};

}  // namespace

int thresholdListWidth(double width) {
  // The share applies to the window's width and the result is held between 150 and 300. At a share
  // of 0.5, a width of 500 gives 250, while 200 gives 100 and is raised to 150. At the full share,
  // 400 is cut to 300.
  double share = 0.5;
  const auto c = theme::widthClassOf(width);
  if (c == theme::WidthClass::sizeM) share = 1.0;
  if (c == theme::WidthClass::sizeL) share = 0.7;
  return static_cast<int>(std::clamp(width * share, 150.0, 300.0));
}

std::unique_ptr<Gtk::Widget> makeAlertConfigurationSection(AlertConfigurationSectionOptions options) {
  return std::make_unique<Section>(std::move(options));
}

}  // namespace tevra::kiosk
