#pragma once

// The page's texts with their "{name}" parts filled in.

#include <string>
#include <string_view>

namespace ulvi {

struct ProvisioningMessage;

// `text` with every "{name}" replaced by `value`.
std::string fillIn(std::string text, std::string_view name, const std::string& value);
// The user text of a store message, in the interface language.
std::string provisioningText(const ProvisioningMessage& message);

}  // namespace ulvi
