#pragma once

// The full NetworkManager editor's schema: the properties that get a labelled, typed field (in the order the
// editor shows them within a setting), the settings' order and labels, and the one-line help of further
// properties shown raw in the editor's advanced part. Labels and help texts are translation keys.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ulvi::shell_widgets {

enum class NmFieldKind { text, secret, integer, boolean, options };

// "_Kind.text", …
std::string nmFieldKindName(NmFieldKind kind);

struct NmFieldSpec {
  std::string key;       // full property name: "ipv4.method"
  std::string labelKey;  // translation keys
  NmFieldKind kind = NmFieldKind::text;
  std::vector<std::string> options;  // for `options` only
  std::string helpKey;
};

// The schema in its order.
const std::vector<NmFieldSpec>& nmSchema();
const NmFieldSpec* nmSchemaEntry(std::string_view key);
// The settings the editor orders first, in their order.
const std::vector<std::string>& nmSettingOrder();
// The label shown for a setting (translated); an unknown setting is shown by its name.
std::string nmSettingLabel(std::string_view setting);
// Listed settings first in list order, the others after them by name.
bool nmSettingLess(std::string_view a, std::string_view b);
// The English help of a property outside the schema: by full name, then by property name, then the
// secret-storage text for any "-flags" property; none otherwise.
std::optional<std::string> nmAdvancedHelpFor(std::string_view key);

}  // namespace ulvi::shell_widgets
