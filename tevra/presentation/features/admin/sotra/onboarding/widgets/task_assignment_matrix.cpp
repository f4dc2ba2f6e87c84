/*
 * Draws a scrolling grid of check boxes, a row for each task code and a column for each person,
 * once, from the options it is handed. Cell toggles and preset links both work the same way: they
 * compute a new assignments map from the stored one and pass it to onChanged, leaving the stored
 * map as it was. The owner therefore has to rebuild the widget with the new map after each change,
 * or the next change starts from the old one. Without columns the factory returns a hidden box
 * instead of the grid.
 */
#include "tevra/presentation/features/admin/sotra/onboarding/widgets/task_assignment_matrix.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/frame.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra {
namespace {

// Requested by both the column header and every cell below it, so that the two stay aligned.
constexpr int kColumnWidth = 160;

class TaskAssignmentMatrix final : public Gtk::Frame {
 public:
  // Grid row 0 holds the headings, row 1 the separator and the tasks start at row 2; column 0
  // holds the task names, so person c sits in column c + 1. With three people the separator spans
  // four columns.
  explicit TaskAssignmentMatrix(TaskAssignmentMatrixOptions options) : options_(std::move(options)) {
    set_name("taskAssignmentMatrix");
    get_style_context()->add_class("task-matrix");
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    // With the vertical policy at never, the card takes its height from the grid and scrolls
    // sideways alone.
    scroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
    scroll->set_propagate_natural_height(true);
    auto* grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_row_spacing(4);
    grid->set_column_spacing(0);
    grid->set_margin_top(8);
    grid->set_margin_bottom(8);
    grid->set_margin_start(8);
    grid->set_margin_end(8);

    auto* corner = Gtk::make_managed<Gtk::Label>(ui::tr("sotra.setup.matrix.task"));
    corner->set_xalign(0);
    corner->set_valign(Gtk::ALIGN_END);
    corner->get_style_context()->add_class("task-matrix-heading");
    grid->attach(*corner, 0, 0);
    for (std::size_t c = 0; c < options_.columns.size(); ++c)
      grid->attach(*header(options_.columns[c]), static_cast<int>(c) + 1, 0);
    auto* line = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
    grid->attach(*line, 0, 1, static_cast<int>(options_.columns.size()) + 1, 1);

    for (std::size_t r = 0; r < kTaskCodes.size(); ++r) {
      const std::string code = kTaskCodes[r];
      const int row = static_cast<int>(r) + 2;
      auto* label = Gtk::make_managed<Gtk::Label>(ui::tr("sotra.setup.row." + code));
      label->set_xalign(0);
      label->set_margin_end(12);
      grid->attach(*label, 0, row);
      for (std::size_t c = 0; c < options_.columns.size(); ++c) {
        const auto& column = options_.columns[c];
        auto* cell = ui::named<Gtk::CheckButton>("matrixCell:" + column.key + ":" + code);
        cell->set_halign(Gtk::ALIGN_CENTER);
        cell->set_size_request(kColumnWidth, -1);
        const auto it = options_.assignments.find(column.key);
        // Set before the toggled handler is connected, so drawing the initial state reports no
        // change. A person missing from the map gets an unchecked column.
        cell->set_active(it != options_.assignments.end() && it->second.contains(code));
        cell->set_sensitive(options_.enabled);
        cell->get_accessible()->set_name(label->get_text() + " – " + column.label);
        // The key and code are captured by value because the loop variables are gone by the time
        // of a toggle.
        cell->signal_toggled().connect([this, cell, key = column.key, code] {
          if (!options_.enabled || !options_.onChanged) return;
          options_.onChanged(toggleTask(options_.assignments, key, code, cell->get_active()));
        });
        grid->attach(*cell, static_cast<int>(c) + 1, row);
      }
    }
    scroll->add(*grid);
    add(*scroll);
    show_all();
  }

 private:
  Gtk::Widget* header(const TaskAssignmentColumn& column) {
    auto* box = ui::named<Gtk::Box>("matrixColumn:" + column.key, Gtk::ORIENTATION_VERTICAL, 2);
    box->set_size_request(kColumnWidth, -1);
    // The close mark exists only when a callback was given, which is why its click handler checks
    // enabled but not the callback.
    if (column.isPending && options_.onRemovePending) {
      auto* remove = ui::named<Gtk::Button>("matrixRemove:" + column.key, "×");
      remove->set_relief(Gtk::RELIEF_NONE);
      remove->set_halign(Gtk::ALIGN_END);
      remove->set_tooltip_text(ui::tr("sotra.setup.edit.invite.remove.tooltip"));
      remove->get_accessible()->set_name(ui::tr("sotra.setup.edit.invite.remove.tooltip") + " " + column.label);
      remove->set_sensitive(options_.enabled);
      remove->signal_clicked().connect([this, key = column.key] {
        if (options_.enabled) options_.onRemovePending(key);
      });
      box->pack_start(*remove, Gtk::PACK_SHRINK);
    }
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(column.isPending ? "mail-unread-symbolic" : "avatar-default-symbolic",
                             Gtk::ICON_SIZE_LARGE_TOOLBAR);
    box->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* label = Gtk::make_managed<Gtk::Label>(column.label);
    label->set_line_wrap(true);
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    // The line limit works together with wrapping and ellipsizing: a long name fills two lines and
    // is then cut with an ellipsis, so it cannot stretch the header's height.
    label->set_lines(2);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_max_width_chars(18);
    label->set_justify(Gtk::JUSTIFY_CENTER);
    label->get_style_context()->add_class("task-matrix-person");
    box->pack_start(*label, Gtk::PACK_SHRINK);
    if (column.roleLabel && !column.roleLabel->empty()) {
      auto* role = Gtk::make_managed<Gtk::Label>(*column.roleLabel);
      role->set_ellipsize(Pango::ELLIPSIZE_END);
      role->get_style_context()->add_class("dim-label");
      role->get_style_context()->add_class("task-matrix-role");
      box->pack_start(*role, Gtk::PACK_SHRINK);
    }
    auto* presets = Gtk::make_managed<Gtk::FlowBox>();
    presets->set_selection_mode(Gtk::SELECTION_NONE);
    presets->set_homogeneous(false);
    presets->set_max_children_per_line(4);
    for (TaskPreset preset : kTaskPresets) {
      // The preset's key serves twice, as the translation key of the link's text and as the last
      // part of the widget's name.
      const std::string key = presetKey(preset);
      auto* link = ui::named<Gtk::Button>("matrixPreset:" + column.key + ":" + key, ui::tr(key));
      link->set_relief(Gtk::RELIEF_NONE);
      link->get_style_context()->add_class("link");
      link->get_style_context()->add_class("task-matrix-preset");
      link->get_accessible()->set_name(ui::tr(key) + " – " + column.label);
      link->set_sensitive(options_.enabled);
      link->signal_clicked().connect([this, preset, k = column.key] {
        if (options_.enabled && options_.onChanged) options_.onChanged(applyPreset(options_.assignments, k, preset));
      });
      presets->add(*link);
    }
    box->pack_start(*presets, Gtk::PACK_SHRINK);
    return box;
  }

  TaskAssignmentMatrixOptions options_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeTaskAssignmentMatrix(TaskAssignmentMatrixOptions options) {
  if (options.columns.empty()) {
    auto empty = std::make_unique<Gtk::Box>();
    empty->set_name("taskAssignmentMatrix");
    // Keeps a parent's show_all() from revealing the placeholder. It carries the grid's name, so a
    // lookup by name finds a widget in both cases.
    empty->set_no_show_all(true);
    empty->hide();
    return empty;
  }
  return std::make_unique<TaskAssignmentMatrix>(std::move(options));
}

}  // namespace tevra::admin::sotra
