#pragma once

// BashTemplateManagerDialog: the bash templates of one kind of hardware (unknown shows kiosk), with create,
// edit and delete; completes with true when a template was created, changed or deleted while it was open
// (false when closed without change, or by its host). The editor (`_BashTemplateEditorDialog`) is its own
// modal dialog above it.
// Keys: "bashTemplateManager", "bashTemplateManagerClose", "bashTemplateHardware", "bashTemplateNew",
// "bashTemplateLoading", "bashTemplateError", "bashTemplateEmpty", "bashTemplateRow" (one per template) with
// "bashTemplateEdit" and "bashTemplateDelete"; the confirmation "bashTemplateDeleteConfirm",
// "bashTemplateDeleteCancel"; the editor "bashTemplateEditor", "bashTemplateLabel", "bashTemplateLabelError",
// "bashTemplateCommand", "bashTemplateCommandError", "bashTemplateDescription", "bashTemplateEditorHardware",
// "bashTemplateTimeout", "bashTemplateTimeoutText", "bashTemplateActive", "bashTemplateEditorCancel",
// "bashTemplateSave", "bashTemplateSaveError".
#include <memory>
#include <optional>

#include "base/async/task.h"
#include "ulvi_common/domain/entity/bash/bash_template.h"

namespace ui {
class OverlayHost;
}

namespace ulvi::shell_widgets {

class BashTemplateRepository;

struct BashTemplateManagerDialog {
  static base::async::Task<bool> show(ui::OverlayHost& host, std::shared_ptr<BashTemplateRepository> repository,
                                      HardwareType hardware);
  // The editor alone: true after a save, false when cancelled.
  static base::async::Task<bool> showEditor(ui::OverlayHost& host, std::shared_ptr<BashTemplateRepository> repository,
                                            HardwareType hardware, std::optional<BashTemplate> editing);
};

}  // namespace ulvi::shell_widgets
