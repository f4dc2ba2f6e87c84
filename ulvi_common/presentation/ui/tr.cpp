#include "ulvi_common/presentation/ui/tr.h"

#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/presentation/ui/translate.h"

namespace ui {

std::string tr(std::string_view key, ulvi::SourceLocation caller) { return ulvi::tr(key, caller); }

std::string withArguments(std::string text, const TextArguments& arguments) {
  for (const auto& [name, value] : arguments) {
    const std::string mark = "{" + name + "}";
    // Past each value put in, so a value that holds a mark is not replaced again.
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
      text.replace(at, mark.size(), value);
    }
  }
  return text;
}

std::string translateWith(std::string_view key, const TextArguments& arguments, ulvi::SourceLocation caller) {
  return withArguments(ui::tr(key, caller), arguments);
}

}  // namespace ui
