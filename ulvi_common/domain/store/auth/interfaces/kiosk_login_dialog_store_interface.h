#pragma once

// The kiosk login dialog, closed after a successful login.

namespace ulvi {

class KioskLoginDialogStoreInterface {
 public:
  virtual ~KioskLoginDialogStoreInterface() = default;
  virtual void setShouldCloseDialog() = 0;
};

}  // namespace ulvi
