#pragma once

// SotraStepReport: the steps of a server operation, one row each in the order received: a status mark 24
// wide (pending, loading, ok, error, skipped), the label in semi-bold (red for an error) and, when not empty,
// the detail in small grey text under it. An empty list shows nothing.
#include <string_view>
#include <vector>

#include "ulvi_common/presentation/common/sotra/sotra_api.h"

namespace Gtk {
class Widget;
}

namespace ulvi::sotra {

// Managed; rows are named `key` + "_" + the step's index.
Gtk::Widget* sotraStepReport(std::string_view key, const std::vector<SotraStepView>& steps);

}  // namespace ulvi::sotra
