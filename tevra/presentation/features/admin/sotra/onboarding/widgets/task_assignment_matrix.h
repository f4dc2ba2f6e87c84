#pragma once

// TaskAssignmentMatrix: the grid in which the project dialogs share the nine set-up tasks out between people —
// tasks as rows, people as 160 px columns in a card that scrolls sideways, a check box per cell and four preset
// links above each column. It holds no state: it shows the map it is given and hands every change back as a
// whole new map (the owner rebuilds it).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tevra/presentation/features/admin/sotra/onboarding/task_assignment.h"

namespace Gtk {
class Widget;
}

namespace tevra::admin::sotra {

struct TaskAssignmentMatrixOptions {
  std::vector<TaskAssignmentColumn> columns;
  TaskAssignments assignments;
  std::function<void(const TaskAssignments&)> onChanged;
  bool enabled = true;
  // Given: pending columns get a close mark that calls it with the column's key.
  std::function<void(const std::string&)> onRemovePending{};
};

// Keys: "taskAssignmentMatrix"; per column "matrixColumn:<key>", "matrixPreset:<key>:<preset key>",
// "matrixRemove:<key>"; per cell "matrixCell:<key>:<code>". No column: an empty, hidden box.
std::unique_ptr<Gtk::Widget> makeTaskAssignmentMatrix(TaskAssignmentMatrixOptions options);

}  // namespace tevra::admin::sotra
