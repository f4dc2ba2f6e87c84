/*
 * Turns a list of step results into a column of rows, each with a status mark beside its texts.
 * The column is a snapshot: it keeps no link to the list, so a caller with new results builds a
 * new one.
 */
#include "ulvi_common/presentation/common/sotra/sotra_step_report.h"

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <string>

#include "ulvi_common/presentation/common/sotra/sotra_swap_dialog_store.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace ulvi::sotra {
namespace {

// Loading is handled first because it needs a running spinner, while the other states share one
// image path that differs only in icon and style class.
Gtk::Widget* mark(SotraStepStatus status) {
  if (status == SotraStepStatus::loading) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(16, 16);
    spinner->start();
    return spinner;
  }
  // The pending look is the starting value and the switch overrides it, so pending, like any
  // status without a case of its own, ends up with it.
  const char* icon = "radio-symbolic";
  const char* look = "sotra-step-pending";
  switch (status) {
    case SotraStepStatus::ok:
      icon = "emblem-ok-symbolic";
      look = "sotra-step-ok";
      break;
    case SotraStepStatus::error:
      icon = "dialog-error-symbolic";
      look = "sotra-step-error";
      break;
    case SotraStepStatus::skipped:
      icon = "list-remove-symbolic";
      look = "sotra-step-skipped";
      break;
    default:
      break;
  }
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  image->get_style_context()->add_class(look);
  return image;
}

}  // namespace

Gtk::Widget* sotraStepReport(std::string_view key, const std::vector<SotraStepView>& steps) {
  auto* column = ui::named<Gtk::Box>(key, Gtk::ORIENTATION_VERTICAL, 8);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const auto& step = steps[i];
    // With the key "sotraSwapSteps" the first row is named sotraSwapSteps_0 and its detail
    // sotraSwapSteps_0_detail.
    auto* row = ui::named<Gtk::Box>(std::string(key) + "_" + std::to_string(i), Gtk::ORIENTATION_HORIZONTAL, 10);
    auto* glyph = mark(step.status);
    // Equal sizes make the labels line up whatever the mark, and the top alignment keeps the mark
    // beside the first line when a label wraps.
    glyph->set_size_request(24, 24);
    glyph->set_valign(Gtk::ALIGN_START);
    row->pack_start(*glyph, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* label = Gtk::make_managed<Gtk::Label>(step.label);
    label->set_xalign(0);
    label->set_line_wrap(true);
    label->get_style_context()->add_class("sotra-step-label");
    if (step.status == SotraStepStatus::error) label->get_style_context()->add_class("sotra-step-label-error");
    texts->pack_start(*label, Gtk::PACK_SHRINK);
    if (step.detail && !step.detail->empty()) {
      // A detail may be a known reason code, which is shown translated, or free text, which has no
      // label and is shown as received.
      const auto reason = sotraKnownReasonLabel(*step.detail);
      auto* detail = ui::named<Gtk::Label>(std::string(key) + "_" + std::to_string(i) + "_detail",
                                           reason ? ui::tr(*reason) : *step.detail);
      detail->set_xalign(0);
      detail->set_line_wrap(true);
      detail->get_style_context()->add_class("sotra-step-detail");
      texts->pack_start(*detail, Gtk::PACK_SHRINK);
    }
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    column->pack_start(*row, Gtk::PACK_SHRINK);
  }
  column->show_all();
  return column;
}

}  // namespace ulvi::sotra
