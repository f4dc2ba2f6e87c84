#include "ulvi_common/presentation/kiosk/provisioning/kiosk_provisioning_texts.h"

#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_store.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace ulvi {

std::string fillIn(std::string text, std::string_view name, const std::string& value) {
  const std::string mark = "{" + std::string(name) + "}";
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
    text.replace(at, mark.size(), value);
  return text;
}

std::string provisioningText(const ProvisioningMessage& message) {
  return fillIn(ui::tr(message.key), "error", message.errorIsKey ? ui::tr(message.error) : message.error);
}

}  // namespace ulvi
