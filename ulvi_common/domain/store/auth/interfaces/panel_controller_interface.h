#pragma once

// The application shell's slide-in panel, hidden after a login.

namespace ulvi {

class PanelControllerInterface {
 public:
  virtual ~PanelControllerInterface() = default;
  virtual void hidePanel() = 0;
};

}  // namespace ulvi
